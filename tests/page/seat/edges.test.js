// Last Seat's edge cases, in tables where they share a shape: who bails out of a
// wreck, how long a canopy takes, who may grab what and when, the four ways, the
// parachute and the cold, the squad's drop, the final's locked seats, truces and the
// mode's answers.
import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { fly } from '../modes/fixture.js';
import { said } from '../fixtures/world.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { ask, on } from '../../../page/scripts/core/plug.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { sit } from '../../../page/scripts/seat/seats.js';
import * as B from '../../../page/scripts/seat/bodies.js';

const { L, S } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);
const rival = (k = 1) => L.P[k];
const jetOf = (k) => F.empties()[k];
const big = (text) => L.feed.some((n) => n.text === text && n.big);
const boards = [];
on('board', (p, from, r) => boards.push([p, from, r]));

// Pilot P kneeling on jet p, nothing pried yet.
function mount(P, p) {
  B.hook(P, p);
  P.ph = 'ride';
  P.t = 0;
  P.grip = 1;
  P.prying = 0;
  P.buckT = 99;
}

// The seconds a rider holds on before the seat is his (or Infinity).
function pryTime(P, p, pry) {
  let t = 0;
  while (P.ph === 'ride' && !P.fin && t < 6) { B.ride(P, F.DT, pry, 0, false); t += F.DT; }
  return P.ph === 'fly' || P.fin ? t : Infinity;
}

beforeEach(() => F.match({ seed: 11 }));
afterEach(() => { setRandom(seeded(1)); F.alone(); });

describe('out of a wreck', () => {
  // [who, kind, round phase, wired, random draw, gets out, ending]
  const cases = [
    ['player', 'gun', 'scramble', false, 0.99, true, ''],
    ['player', 'missile', 'call', false, 0.99, true, ''],
    ['player', 'crash', 'scramble', false, 0, false, 'mountain'],
    ['player', 'avalanche', 'scramble', false, 0, false, 'jet'],
    ['player', 'missile', 'intro', false, 0, false, 'jet'],
    ['player', 'gun', 'final', false, 0, false, 'jet'],
    ['rival', 'missile', 'scramble', false, 0.49, true, ''],
    ['rival', 'missile', 'scramble', false, 0.51, false, 'jet'],
    ['rival', 'crash', 'scramble', false, 0.11, true, ''],
    ['rival', 'crash', 'scramble', false, 0.13, false, 'mountain'],
    ['rival', 'avalanche', 'scramble', false, 0, false, 'jet'],
    ['rival', 'gun', 'scramble', true, 0, false, 'jet'],
  ];
  for (const [who, kind, ph, wired, draw, lucky, how] of cases) {
    test(`${who}, ${kind}, ${ph}${wired ? ', wired' : ''}, draw ${draw}: ${lucky ? 'bails out' : how}`, () => {
      const P = who === 'player' ? L.me : rival();
      const p = jetOf(0);
      sit(P, p);
      L.ro.ph = ph;
      if (wired) p.wired = 1e-9;
      setRandom(() => draw);
      if (kind === 'crash') p.kill(null, 'crash');
      else p.kill(L.P[2].plane || L.dummy, kind);
      assert.equal(P.alive, lucky);
      if (lucky) {
        assert.deepEqual([P.ph, P.why, P.plane], ['fall', 'shot', null]);
        if (P.me) assert.equal(S.me, L.dummy);
      } else assert.equal(P.how, how);
    });
  }

  test('a friend\'s jet lost to a crash is a crash, not a missile', () => {
    const Q = rival();
    const p = jetOf(0);
    sit(Q, p);
    Q.ally = true;
    p.foe = false;
    setRandom(() => 0.3);
    p.kill(null, 'crash');
    assert.equal(Q.how, 'mountain');
  });
});

describe('prying the canopy', () => {
  // [rider, pilot underneath, seconds]
  const cases = [
    ['player', 'nobody', 0.2],
    ['rival', 'nobody', 0.2],
    ['player', 'rival', 1.05],
    ['rival', 'rival', 1.05],
    ['player', 'human', 2.3],
    ['rival', 'human', 3.1],
  ];
  for (const [rider, under, s] of cases) {
    test(`${rider} on a jet with ${under} in it: ${s} s`, () => {
      const P = rider === 'player' ? L.me : rival(1);
      const p = jetOf(0);
      p.held = true;
      if (under === 'rival') sit(rival(2), p);
      if (under === 'human') { rival(2).peer = 'friend'; sit(rival(2), p); }
      mount(P, p);
      close(pryTime(P, p, true), s, 1.5 * F.DT, 'seconds to open');
    });
  }

  test('letting go of Space closes the canopy again', () => {
    const p = jetOf(0);
    sit(rival(2), p);
    mount(L.me, p);
    for (let i = 0; i < 30; i++) B.ride(L.me, F.DT, true, 0, false);
    const half = L.me.prying;
    for (let i = 0; i < 30; i++) B.ride(L.me, F.DT, false, 0, false);
    assert.ok(half > 0.4 && L.me.prying < half - 0.4);
  });
});

describe('what is in reach', () => {
  test('no rival grabs a jet with a human in it before 40 s; after, he may', () => {
    const p = jetOf(0);
    sit(L.me, p);
    const Q = rival(3);
    Q.ph = 'fall';
    Q.pos.copy(p.pos).y += 40;
    Q.t = 9;
    for (const [t, can] of [[10, false], [39.9, false], [40, true]]) {
      L.t = t;
      for (const o of S.planes) if (o !== p && o !== L.dummy) o.gone = true;
      assert.equal(B.reach(Q) === p, can, 'at ' + t + ' s');
    }
  });

  // [what, set-up, grabbable by the player]
  const cases = [
    ['an empty jet', () => {}, true],
    ['a wired jet', (p) => { p.wired = 0.5; }, false],
    ['the jet just left', (p) => { L.me.notNow = p; L.me.t = 1; }, false],
    ['the jet left 2.5 s ago', (p) => { L.me.notNow = p; L.me.t = 2.6; }, true],
    ['a jet somebody rides', (p) => { mount(rival(4), p); }, false],
    ['an ally\'s jet', (p) => { sit(rival(4), p); rival(4).ally = true; }, false],
    ['a condemned jet', (p) => { p.doom = true; }, true],
    ['a dead jet', (p) => { p.alive = false; }, false],
    ['beyond 410 m', (p) => { p.pos.y = L.me.pos.y - 420; }, false],
  ];
  for (const [what, set, can] of cases) {
    test(`the player and ${what}: ${can ? 'in reach' : 'not'}`, () => {
      const p = jetOf(0);
      for (const o of S.planes) if (o !== p && o !== L.dummy) o.gone = true;
      L.me.t = 9;
      p.pos.copy(L.me.pos).y -= 200;
      set(p);
      assert.equal(B.reach(L.me) === p, can);
    });
  }
});

describe('taking the seat', () => {
  test('the four ways: each new one counts, all four give full nerve once and start again', () => {
    const me = L.me;
    const lines = [];
    boards.length = 0;
    const list = F.empties().slice(0, 5);
    for (let w = 0; w < 5; w++) {
      const p = list[w];
      sit(rival(w + 1), p);
      mount(me, p);
      me.style = w % 4;
      me.nerve = 0.2;
      B.take(me, p);
      lines.push(L.feed[L.feed.length - 1].text);
      assert.equal(me.plane, p);
      if (w === 3) assert.equal(me.nerve, 1);
      assert.equal(rival(w + 1).plane, null);
    }
    assert.deepEqual(lines, ['Ejected him', 'Dumped him. 2 of 4', 'Over the side. 3 of 4', 'All four ways: full nerve', 'Ejected him']);
    assert.ok(said('Every way there is! I\'m crying!'));
    assert.equal(me.steals, 5);
    assert.deepEqual(boards.map(([p, from, r]) => [list.indexOf(p), list.indexOf(from), r.own, r.gold]),
      [[0, 0, false, false], [1, 0, false, false], [2, 1, false, false], [3, 2, false, false], [4, 3, false, false]]);
    // Left hanging: the old pilot rides the same jet and tries to get it back.
    const O = rival(4);
    assert.deepEqual([O.ph, O.host === list[3], O.grip, O.buckT], ['ride', true, 0.55, 9]);
  });

  test('the player chooses how he leaves once the canopy is open; after 1.5 s the first way unused', () => {
    const p = jetOf(0);
    sit(rival(1), p);
    mount(L.me, p);
    L.me.ways.add(0);
    while (!L.me.fin) B.ride(L.me, F.DT, true, 0, false);
    let t = 0;
    while (L.me.fin && t < 3) { B.ride(L.me, F.DT, true, 0, false); t += F.DT; }
    close(t, 1.5, 1.5 * F.DT, 'seconds to the default way');
    assert.equal(L.me.style, 1);
    assert.equal(L.me.plane, p);
  });

  test('a rival who takes the player\'s jet', () => {
    const p = jetOf(0);
    sit(L.me, p);
    mount(rival(1), p);
    rival(1).style = 0;
    B.take(rival(1), p);
    assert.deepEqual([L.me.ph, L.me.why, S.me, rival(1).stole], ['fall', 'thrown', L.dummy, true]);
    assert.ok(big(rival(1).name + ' stole your jet') && said('He stole your jet!'));
  });
});

describe('the grab', () => {
  // [hooked from, height above the snow, "Last second"]
  const cases = [['falling', 60, true], ['falling', 90, false], ['on foot', 1, false]];
  for (const [from, h, last] of cases) {
    test(`hooked ${from} at ${h} m: ${last ? '' : 'no '}"Last second"`, () => {
      const me = L.me;
      const p = jetOf(0);
      const g = groundH(me.pos.x, me.pos.z);
      me.pos.y = g + h;
      me.ph = from === 'on foot' ? 'foot' : 'fall';
      p.held = true;
      p.pos.set(me.pos.x + 40, g + 150, me.pos.z);
      B.hook(me, p);
      F.wait(() => me.ph === 'ride', 2, 'the cable reeled in');
      assert.equal(big('Last second'), last);
    });
  }
});

describe('falling and the cold', () => {
  test('the parachute opens by itself at 150 m and the pilot lands on his feet', () => {
    const me = L.me;
    L.t = 30;
    me.why = 'jump';
    me.t = 5;
    const g = groundH(me.pos.x, me.pos.z);
    me.pos.y = g + 400;
    me.vel.set(0, -64, 0);
    let at = NaN;
    F.wait(() => { if (me.chute && Number.isNaN(at)) at = me.pos.y - groundH(me.pos.x, me.pos.z); return me.ph === 'foot'; }, 60, 'the landing');
    assert.ok(at <= 150 && at > 148, 'opened at ' + at);
    close(me.pos.y, groundH(me.pos.x, me.pos.z), 1e-3, 'on the snow');
  });

  test('a step that carries the body metres below the snow still lands it', () => {
    const me = L.me;
    L.t = 30;
    me.why = 'jump';
    me.chute = true;
    const g = groundH(me.pos.x, me.pos.z);
    me.pos.y = g + 0.5;
    me.vel.set(0, -200, 0);
    F.W.frame();
    assert.equal(me.ph, 'foot');
  });

  // [who, seconds of warmth]
  for (const [who, s] of [['player', 100], ['rival', 62]]) {
    test(`the ${who} freezes after ${s} s on foot`, () => {
      const P = who === 'player' ? L.me : rival(5);
      for (const Q of L.P) if (Q !== P && Q !== L.me) Q.ph = 'fly';
      P.ph = 'foot';
      P.pos.set(L.zone.x, 0, L.zone.z);
      P.pos.y = groundH(P.pos.x, P.pos.z);
      P.cool = 1e9;
      for (const o of S.planes) if (o !== L.dummy) o.gone = true;
      const t = F.wait(() => !P.alive, s + 5, 'the cold');
      close(t, s, 2 * F.DT, 'seconds of warmth');
      assert.equal(P.how, 'snow');
    });
  }
});

describe('the final and the squad', () => {
  test('V in the final does not leave the jet', () => {
    const p = jetOf(0);
    sit(L.me, p);
    L.ro.ph = 'final';
    F.tap('KeyV');
    assert.equal(L.me.plane, p);
    assert.ok(big('No more jumping. Fight'));
    L.ro.ph = 'scramble';
    F.tap('KeyV');
    assert.deepEqual([L.me.ph, L.me.why], ['fall', 'jump']);
  });

  test('four humans drop side by side 7 m apart behind the rivals, 26 rivals with them', () => {
    F.link.people = [['peer0', 'Viper', 'grey'], ['peer1', 'P1', 'grey'], ['peer2', 'P2', 'grey'], ['peer3', 'P3', 'grey']];
    fly('last', { seed: 2, pilots: 4 });
    assert.equal(S.game, F.mode);
    assert.equal(L.P.length, 30);
    assert.deepEqual(L.P.slice(0, 4).map((P) => [P.name, P.side, P.pos.y]), [['You', 50, 4356], ['P1', 51, 4356], ['P2', 52, 4356], ['P3', 53, 4356]]);
    for (let i = 1; i < 4; i++) close(L.P[i].pos.distanceTo(L.P[i - 1].pos), 7, 1e-6, 'apart');
    assert.ok(L.P.slice(4).every((P) => P.side >= 103 && !P.peer));
    F.link.people = [];
  });
});

describe('truces', () => {
  function offer() {
    const Q = L.P.find((P) => P.beg >= 0.5 && !P.me);
    const p = jetOf(0), mine = jetOf(1);
    sit(L.me, mine);
    sit(Q, p);
    p.hp = 55;
    p.hurt(10, mine, 'gun');
    return { Q, p, mine };
  }

  test('a rival who begs offers one; it lapses after 6 s', () => {
    const { Q } = offer();
    assert.equal(L.offer && L.offer.P, Q);
    assert.equal(Q.asked, true);
    F.W.run(6.1);
    assert.equal(L.offer, null);
    assert.equal(Q.ally, false);
  });

  test('Y makes him an ally; shooting him breaks it at once', () => {
    const { Q, p, mine } = offer();
    F.tap('KeyY');
    assert.deepEqual([Q.ally, Q.hate, p.foe], [true, 0, false]);
    assert.ok(big(Q.name + ' is with you, for now'));
    assert.equal(ask('offLimits', p), true);
    p.hurt(1, mine, 'gun');
    assert.deepEqual([Q.ally, Q.hate, p.foe], [false, 1, Q.side]);
  });
});

describe('the mode\'s answers', () => {
  test('canHurt', () => {
    const p = jetOf(0);
    sit(L.me, p);
    const cases = [
      [L.dummy, 'scramble', null, false],
      [p, 'scramble', null, undefined],
      [jetOf(1), 'rest', null, false],
      [jetOf(1), 'intro', null, false],
      [jetOf(1), 'final', null, undefined],
      [p, 'final', { win: true, t: 0 }, false],
    ];
    for (const [q, ph, over, want] of cases) {
      L.ro.ph = ph;
      L.over = over;
      assert.equal(ask('canHurt', q, null, 'gun', 5), want, `${q === L.dummy ? 'dummy' : q === p ? 'mine' : 'other'} in ${ph}`);
    }
  });

  test('air: 0 at 900 m inside the wall, 1.1 at 600 m outside, smooth between', () => {
    const at = (d) => ({ pos: { x: L.zone.x + d, y: 3000, z: L.zone.z } });
    const r = L.zone.r;
    assert.equal(ask('air', at(r - 900)), 0);
    close(ask('air', at(r - 150)), 0.55, 1e-9, 'half way');
    close(ask('air', at(r + 600)), 1.1, 1e-9, 'full');
    assert.equal(ask('air', at(r + 3000)), 1.1);
  });

  test('hush: only the Director, Overlord and the match\'s pilots speak', () => {
    const cases = [['Director', false], ['Overlord', false], [rival(3).name, false], ['You', false],
      ['Tower', true], ['Skarvel Two', true]];
    for (const [who, hushed] of cases) assert.equal(ask('hush', who), hushed, who);
    F.mode.reset();
    assert.equal(ask('hush', 'Tower'), undefined, 'outside a match');
  });

  test('a mission put in its place ends the match and gives the jet back', () => {
    S.game = null;
    F.W.frame();
    assert.equal(L.on, false);
    assert.equal(S.me.away, false);
    assert.equal(ask('flyme', F.DT), undefined);
  });
});
