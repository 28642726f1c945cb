// The match clock on seeded solo matches with the real step: the rounds' phases and
// their seconds, the storm's radius, the twists drawn, last call's condemned jets, the
// horn, the final's ring and its storm, and a match played on to the last one flying.
// The twists at work: shells and lightning, the Switch, the light, what is drawn, and
// frame-time chance that leaves the simulation alone.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { said } from '../fixtures/world.js';
import { near } from '../../../page/scripts/core/math.js';
import { on } from '../../../page/scripts/core/plug.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { jets } from '../../../page/scripts/seat/game.js';
import { sit } from '../../../page/scripts/seat/seats.js';
import { die } from '../../../page/scripts/seat/bodies.js';
import * as R from '../../../page/scripts/seat/rounds.js';
import { STILL, DARK, FLASH, timers } from '../../../page/scripts/seat/twists.js';

const { L, S } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);
const news = (text, big) => L.feed.some((n) => n.text === text && (big === undefined || n.big === big));
const living = () => L.P.filter((P) => P.alive);
const rivals = () => L.P.filter((P) => P.alive && !P.me);
const blasts = [];
on('hurt', (p, d, from, how) => { if (how === 'blast' && L.on) blasts.push([d, from]); });
const fromEye = (p) => Math.hypot(near(L.zone.x, p.x) - p.x, near(L.zone.z, p.z) - p.z);

// The player in an empty jet, and a guard run after every step that keeps that jet
// whole and clear of the ground and, before each call, the rivals' jets more worn
// than his, so the test's own pilot is never the one condemned.
function seatMe() {
  const p = F.empties()[0];
  sit(L.me, p);
  return p;
}
function guard() {
  const q = L.me.plane;
  if (q) {
    q.hp = 100;
    const g = groundH(q.pos.x, q.pos.z);
    if (q.pos.y < g + 800) q.pos.y = g + 800;
  }
  if (L.ro.ph === 'scramble') for (const o of S.planes) if (o !== q && o.pilot && o.hp > 80) o.hp = 80;
}
const run = (done, seconds, what) => {
  const t = F.W.until(done, seconds, F.DT, guard);
  if (t === Infinity) throw new Error(`never happened within ${seconds} s: ${what}`);
  return L.t;
};
const at = (ph, n, seconds) => run(() => L.ro.ph === ph && (n === undefined || L.ro.n === n), seconds, `${ph}${n ? ' of round ' + n : ''}`);

describe('a seeded solo match, round by round', () => {
  test('the clock: call at 36 s, horn at 56 s, round two at 62 s with one twist, the storm half closed 13 s later', () => {
    F.match({ seed: 3 });
    F.W.run(0.5);
    seatMe();
    assert.deepEqual([L.ro.n, L.ro.ph, L.ro.tw, L.zone.r], [1, 'scramble', [], 5000]);
    close(at('call', 1, 40), 36, 2 * F.DT, 'last call');
    assert.ok(said('Last call! Find a seat!'));
    assert.equal(L.ro.len, 20);
    close(at('rest', 1, 25), 56, 2 * F.DT, 'the horn');
    assert.ok(said('Time!'));
    close(at('scramble', 2, 10), 62, 2 * F.DT, 'round two');
    assert.ok(said('Round two!'));
    assert.equal(L.ro.tw.length, 1);
    assert.equal(L.ro.twist, L.ro.tw[0]);
    assert.ok(S.planes.some((p) => p.gold && p.name === 'Golden jet' && p.alive), 'a golden jet came in');
    const start = L.t;
    run(() => L.t >= start + 13, 14, 'thirteen seconds of the close');
    close(L.zone.r, 4350, 1, 'the radius half way');
  });

  test('twists: none in round one, one in round two, two in rounds three and four, five a match, never lightning with avalanches', () => {
    for (let seed = 1; seed <= 12; seed++) {
      F.match({ seed });
      const drawn = [];
      const planes = S.planes.length;
      // Every phase cut to one step; nobody has sat down yet, so no horn finishes anyone.
      F.W.until(() => {
        if (L.ro.ph === 'scramble' && !drawn[L.ro.n - 1]) {
          const n = L.ro.n;
          drawn[n - 1] = [...L.ro.tw];
          const gold = S.planes.filter((p) => p.gold && p.alive);
          assert.equal(gold.length, n === 1 ? 0 : 1, `seed ${seed}: golden jets in round ${n}`);
          // A golden and an empty jet each round after the first, thirty being alive.
          assert.equal(S.planes.length, planes + 2 * (n - 1), `seed ${seed}: jets brought in by round ${n}`);
          for (const p of gold) close(p.sp, 150, 1e-9, 'the golden jet\'s speed');
          // Nobody has scored: the bounty goes to the first pilot, the player.
          assert.deepEqual(L.P.filter((P) => P.bounty), L.ro.tw.includes('bounty') ? [L.me] : [], `seed ${seed}: the bounty`);
          if (L.ro.tw.includes('bounty')) assert.ok(news('The bounty is on you', true));
        }
        L.ro.t = Math.min(L.ro.t, F.DT / 2);
        return L.ro.ph === 'intro';
      }, 2);
      assert.equal(L.ro.ph, 'intro', `seed ${seed}: the final's introduction after round four`);
      assert.deepEqual(drawn.map((t) => t.length), [0, 1, 2, 2], `seed ${seed}: ${JSON.stringify(drawn)}`);
      const all = drawn.flat();
      assert.equal(new Set(all).size, 5, `seed ${seed}: five different twists`);
      assert.ok(all.every((id) => R.TWISTS[id]), 'known ids');
      for (const t of drawn) assert.ok(!(t.includes('bolts') && t.includes('slides')), `seed ${seed}: ${t}`);
      assert.equal(living().length, 30, `seed ${seed}: nobody lost at a horn without seats`);
    }
  });

  // [pilots alive, health of the seated rivals' jets, seats kept, rivals' jets condemned]
  const calls = [
    [22, [90, 90, 90, 90, 90, 90, 90, 90, 90, 90], 18, []],
    [3, [60, 95], 2, [0]],
  ];
  for (const [A, hp, keep, doomed] of calls) {
    test(`last call with ${A} alive: ${keep} seats kept, empty jets condemned first; the horn`, () => {
      F.match({ seed: 4 });
      F.W.run(0.3);
      const mine = seatMe();
      const R0 = rivals();
      for (const P of R0.slice(A - 1)) die(P, 'horn', null, true);
      assert.equal(living().length, A);
      const sat = R0.slice(0, hp.length).map((P, k) => {
        const p = F.empties()[0];
        sit(P, p);
        p.hp = hp[k];
        return p;
      });
      for (const P of L.P) P.cool = 1e9;
      L.ro.t = F.DT / 2;
      F.W.frame();
      assert.equal(L.ro.ph, 'call');
      const list = jets();
      const cond = list.filter((p) => p.doom);
      assert.equal(cond.length, list.length - keep, 'condemned = jets - keep');
      assert.deepEqual(sat.map((p, k) => (p.doom ? k : -1)).filter((k) => k >= 0), doomed, 'rivals\' jets condemned');
      assert.ok(!mine.doom, 'the least worn jet kept');
      const empty = list.filter((p) => !p.pilot);
      assert.equal(cond.filter((p) => !p.pilot).length, Math.min(empty.length, cond.length), 'empty jets first');
      assert.ok(said('Last call! Find a seat!') && news('Last call', true));
      // The horn.
      const before = living().length;
      const kills = L.P.map((P) => P.kills);
      L.ro.t = F.DT / 2;
      F.W.frame();
      assert.equal(L.ro.ph, 'rest');
      const after = living();
      assert.ok(after.every((P) => R.seated(P)), 'every living pilot is seated');
      const lost = before - after.length;
      assert.equal(lost, A - 1 - hp.length + doomed.length);
      assert.ok(news(lost + ' without a seat', false), 'the news of the lost');
      assert.ok(L.P.filter((P) => !P.alive && P.how === 'horn').every((P) => P.by === null));
      F.W.run(0.1 + 0.09 * cond.length);
      // (With two left the final's introduction may clear them away first.)
      assert.ok(cond.every((p) => !p.alive || p.gone), 'every condemned jet blew up');
      assert.deepEqual(L.P.map((P) => P.kills), kills, 'nobody credited');
      assert.ok(after.every((P) => P.plane && P.plane.hp > 0));
    });
  }

  test('a horn with nobody seated finishes nobody', () => {
    F.match({ seed: 6 });
    F.W.run(0.3);
    assert.ok(L.P.every((P) => !R.seated(P)));
    L.ro.ph = 'call';
    L.ro.t = F.DT / 2;
    F.W.frame();
    assert.equal(L.ro.ph, 'rest');
    assert.equal(living().length, 30);
    assert.ok(!L.feed.some((n) => n.text.endsWith('without a seat')));
  });

  test('played on: the final\'s ring, its storm to nothing, and the last one flying', () => {
    F.match({ seed: 3 });
    F.W.run(0.5);
    seatMe();
    at('intro', undefined, 400);
    const fin = living();
    assert.ok(fin.length >= 2 && fin.includes(L.me));
    assert.deepEqual(L.ro.cast.map((P) => P.name), fin.filter((P) => !P.me).map((P) => P.name));
    assert.deepEqual([L.ro.tw, L.zone.r, R.shells.length], [[], 3200, 0]);
    for (const P of fin) {
      const p = P.plane;
      assert.ok(p && p.alive && !p.gone && !p.away, P.name + ' flies');
      close(fromEye(p.pos), 2100, 5, P.name + ' on the ring');
      close(p.vel.length(), 230, 1, P.name + '\'s speed');
      assert.ok(p.pos.y - groundH(p.pos.x, p.pos.z) > 500, P.name + ' over the terrain');
      assert.ok(p.hp === 100 && !p.doom && !p.gold && p.foe === (P.me ? false : P.side));
    }
    assert.ok(S.planes.every((p) => p === L.dummy || p.gone || fin.some((P) => P.plane === p)), 'every other jet gone');
    assert.ok(said('The final. No more truces.'));
    // Nobody fights in this test: the rivals' jets hold still, every jet stays whole.
    const hold = () => { guard(); for (const P of fin) if (P.plane && !P.me) { P.plane.held = true; P.plane.hp = 100; } };
    const final = F.W.until(() => L.ro.ph === 'final', 8, F.DT, hold);
    assert.notEqual(final, Infinity, 'the final after the introduction');
    assert.ok(news('Fight', true));
    // [seconds into the final, radius]
    for (const [on, r] of [[40, 2075], [100, 950], [140, 470], [169.4 + F.DT, 0]]) {
      assert.notEqual(F.W.until(() => L.ro.on >= on, on + 1, F.DT, hold), Infinity, `${on} s into the final`);
      close(L.zone.r, r, 1, `the radius ${on} s in`);
    }
    F.W.until(() => false, 3, F.DT, hold);
    assert.equal(L.zone.r, 0, 'the storm stays closed');
    for (const P of rivals()) die(P, 'shot', L.me);
    F.W.frame();
    assert.ok(L.over && L.over.win, 'the player won');
    assert.ok(said('Last one flying! Cut! Print it!') && news('Last one flying', true));
  });
});

describe('a guest announces for itself', () => {
  // [the lead's phase and round, what this machine says, what it shows]
  const turns = [
    ['scramble', 1, null, null],
    ['scramble', 2, 'Round two!', null],
    ['call', 2, 'Last call! Find a seat!', 'Last call'],
    ['rest', 2, 'Time!', null],
    ['intro', 4, 'The final. No more truces.', null],
    ['final', 4, null, 'Fight'],
  ];
  for (const [ph, n, line, big] of turns) {
    test(`the lead's ${ph} of round ${n}: ${line || big || 'nothing new'}`, () => {
      F.match({ seed: 2 });
      F.W.run(0.2);
      const p = seatMe();
      p.hp = 40;
      if (ph === 'scramble' && n === 1) L.ro.ph = 'call';
      R.mirror([n, ph, 5, 20, 5000, 3700, 1, 0, 9, 4900], []);
      assert.deepEqual([L.ro.ph, L.ro.n, L.zone.r], [ph, n, 4900]);
      if (line) assert.ok(said(line), line);
      if (big) assert.ok(news(big, true), big);
      if (!line && !big) assert.ok(!said('Round one!') && L.feed.every((f) => f.text !== 'Last call'));
      if (ph === 'rest') close(p.hp, 85, 1e-9, 'the player patched up');
      if (ph === 'intro') assert.deepEqual(L.ro.cast.map((P) => P.name), rivals().map((P) => P.name));
    });
  }
});

describe('the twists at work', () => {
  // [where the shell bursts from the falling player, direction he is thrown]
  const throws = [[[0, 0, 0], [0, 1, 0]], [[30, 0, 0], [-1, 0, 0]], [[0, -40, 0], [0, 1, 0]]];
  for (const [off, dir] of throws) {
    test(`a shell bursting ${JSON.stringify(off)} from the falling player throws him along ${JSON.stringify(dir)}`, () => {
      F.match({ seed: 2 });
      F.W.run(0.2);
      const me = L.me;
      assert.equal(me.ph, 'fall');
      const x = me.pos.x + off[0], y = me.pos.y + off[1], z = me.pos.z + off[2];
      R.sky('g', x, z, y);
      assert.equal(R.shells.length, 1);
      const pin = () => { me.pos.set(x - off[0], y - off[1], z - off[2]); me.vel.set(0, 0, 0); };
      pin();
      F.W.until(() => R.shells.length === 0, 2.5, F.DT, () => { if (R.shells.length) pin(); });
      const v = me.vel;
      assert.ok([v.x, v.y, v.z].every(Number.isFinite), 'a finite velocity');
      const k = v.x * dir[0] + v.y * dir[1] + v.z * dir[2];
      assert.ok(k > 40, `thrown ${k} m/s along the way out`);
      close(Math.hypot(v.x - k * dir[0], v.y - k * dir[1], v.z - k * dir[2]), 0, 2, 'and not sideways');
    });
  }

  test('lightning, shells and avalanches with nothing to aim at do nothing', () => {
    F.match({ seed: 2 });
    F.W.run(0.2);
    for (const p of S.planes) if (p !== L.dummy) p.gone = true;
    L.ro.tw.push('bolts', 'guns');
    F.W.run(4);
    assert.equal(R.shells.length, 0);
    assert.equal(R.bolts(), 0);
    L.ro.tw.length = 0;
    L.ro.tw.push('slides');
    F.W.run(3);
  });

  test('a bombardment on a flying player: shells every 0.42 s, at most nine coming, blasts that blame nobody', () => {
    F.match({ seed: 2 });
    F.W.run(0.2);
    seatMe();
    L.ro.tw.push('guns');
    let most = 0;
    blasts.length = 0;
    F.W.until(() => false, 6, F.DT, () => { guard(); most = Math.max(most, R.shells.length); });
    assert.ok(most >= 3 && most <= 9, `${most} shells coming at once`);
    assert.ok(blasts.length > 0, 'some jet caught in a burst');
    assert.ok(blasts.every(([d, from]) => d > 0 && d <= 66 && from === null), JSON.stringify(blasts.map((b) => b[0])));
  });

  test('the Switch: at zero everybody trades jets, the player first', () => {
    F.match({ seed: 2 });
    F.W.run(0.2);
    const mine = seatMe();
    const [A] = rivals();
    const theirs = F.empties()[0];
    sit(A, theirs);
    L.ro.tw.push('shuffle');
    L.ro.trade = F.DT / 2;
    F.W.frame();
    assert.equal(L.me.plane, theirs);
    assert.equal(A.plane, mine);
    assert.ok(news('This was ' + A.name + '\'s jet', true));
    close(L.ro.trade, 11, F.DT, 'the next Switch');
  });

  // [what holds, the light]
  const looks = [
    ['time stopped', () => { L.still = 1; }, STILL],
    ['lights out', () => { L.ro.tw.push('dark'); timers.flick = 1; }, DARK],
    ['lights out, a flicker', () => { L.ro.tw.push('dark'); timers.flick = 0.1; }, FLASH],
    ['lights out in the breather', () => { L.ro.tw.push('dark'); L.ro.ph = 'rest'; }, 'base'],
    ['nothing', () => {}, 'base'],
  ];
  for (const [what, set, want] of looks) {
    test(`the light: ${what}`, () => {
      F.match({ seed: 2 });
      const base = { sun: [1, 1, 1] };
      set();
      assert.equal(R.light(base), want === 'base' ? base : want);
      L.still = 0;
    });
  }

  test('drawn: a shell\'s ring of twenty and its fall, a bolt\'s nine strokes, every number finite', () => {
    F.match({ seed: 2 });
    F.W.run(0.2);
    const p = seatMe();
    R.sky('g', p.pos.x, p.pos.z, p.pos.y);
    R.sky('b', p.no);
    const put = [];
    const trc = { put: (...a) => put.push(a) };
    R.lights(trc);
    assert.equal(put.length, 21 + 9);
    assert.ok(put.every((a) => a.length === 10 && a.every(Number.isFinite)));
    const ring = put.slice(0, 20);
    for (const a of ring) close(Math.hypot(a[0] - p.pos.x, a[2] - p.pos.z), 95, 1e-6, 'a full ring at first');
    assert.ok(put.slice(21).every((a) => a[6] === 1.6), 'bolt strokes');
    close(put[29][3], p.pos.x, 1e-6, 'the bolt ends at the jet');
    R.shift(1000, -500);
    const moved = [];
    R.lights({ put: (...a) => moved.push(a) });
    close(moved[0][0], put[0][0] - 1000, 1e-6, 'the ring moves with the world');
    close(moved[29][5], put[29][5] + 500, 1e-6, 'the bolt moves with the world');
  });

  test('drawing and the music take no chance from the simulation: a seeded match plays the same at any frame rate', () => {
    const play = (draws) => {
      F.match({ seed: 8 });
      L.ro.tw.push('dark', 'bolts', 'guns');
      const trc = { put() {} };
      F.W.until(() => false, 6, F.DT, () => { for (let i = 0; i < draws; i++) { R.lights(trc); R.frame(F.DT / draws); } });
      return JSON.stringify(L.P.map((P) => [P.ph, P.pos.x.toFixed(6), P.pos.y.toFixed(6)]).concat(R.shells.map((s) => s.x)));
    };
    assert.equal(play(1), play(4));
  });
});
