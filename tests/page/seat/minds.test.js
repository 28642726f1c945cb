// The rivals: who they are when cast, whom they chase, the jets sent to a stranded
// human, how jets fly before a fight, strafing, the decisions, truces and begging,
// and the one-line-at-a-time radio with every line recorded in the voice pack.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import * as F from './fixture.js';
import { calls } from '../fixtures/world.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { norm, enter, has } from '../../../page/scripts/audio/radio.js';
import { sit } from '../../../page/scripts/seat/seats.js';
import { fromEye } from '../../../page/scripts/seat/game.js';
import * as M from '../../../page/scripts/seat/minds.js';

const { L, S, storage } = F;
const DT = F.DT;

// The roll and the personalities, as the players know them.
const ROSTER = [
  ['Viper', 'Ice'], ['Moose', 'Hothead'], ['Pickles', 'Coward'], ['Duchess', 'Ice'], ['Sarge', 'Old Man'],
  ['Biscuit', 'Joker'], ['Havoc', 'Hothead'], ['Lucky', 'Joker'], ['Grandpa', 'Old Man'], ['Noodle', 'Coward'],
  ['Frost', 'Ice'], ['Diesel', 'Hothead'], ['Peanut', 'Coward'], ['Smokes', 'Old Man'], ['Jinx', 'Joker'],
  ['Mamba', 'Ice'], ['Tank', 'Hothead'], ['Twitch', 'Coward'], ['Whiskey', 'Old Man'], ['Zippy', 'Joker'],
  ['Raven', 'Ice'], ['Bones', 'Old Man'], ['Turbo', 'Hothead'], ['Waffles', 'Joker'], ['Hammer', 'Hothead'],
  ['Ghost', 'Ice'], ['Pops', 'Old Man'], ['Bambi', 'Coward'], ['Rooster', 'Joker'],
];
// Personality: [base skill, jumpiness, begging].
const WAYS = { Hothead: [0.72, 1.6, 0], Coward: [0.5, 0.35, 1], Ice: [0.86, 0.7, 0.1], Joker: [0.64, 2, 0.5], 'Old Man': [0.78, 0.5, 0.4] };
const ALL = ROSTER.map((_, i) => i);

const lines = (who) => calls.filter((c) => c.who === who);
const big = (text) => L.feed.some((n) => n.text === text && n.big);

// Jet p placed at the eye plus (x, z), y above the terrain there, heading h, at speed sp.
function put(p, x, z, y = 1500, h = 0, sp = 220) {
  const px = L.zone.x + x, pz = L.zone.z + z;
  p.place(px, groundH(px, pz) + y, pz, h, sp);
  return p;
}
const heading = (from, to) => Math.atan2(to.pos.x - from.pos.x, -(to.pos.z - from.pos.z));

// The player on foot at the eye plus (x, z).
function onFoot(x = 0, z = 0) {
  const me = L.me;
  if (me.plane) { me.plane.pilot = null; me.plane = null; }
  me.ph = 'foot';
  me.t = 0;
  me.pos.set(L.zone.x + x, 0, L.zone.z + z);
  me.pos.y = groundH(me.pos.x, me.pos.z) + 1;
  me.vel.set(0, 0, 0);
  return me;
}

// Every jet in the air but those kept, sent far out of anybody's reach.
function clearJets(keep = []) {
  for (const p of S.planes) if (p !== L.dummy && !keep.includes(p)) p.pos.x += 60000;
}

beforeEach(() => {
  storage.removeItem('skarvel.rivals');
  S.diff = 1;
  F.match({ seed: 23 });
  calls.length = 0;
});

describe('cast', () => {
  const GRUDGES = { Viper: 3, Moose: 1, Pickles: 0.5, Duchess: 9, Sarge: 2.5, Rooster: 2 };
  // [difficulty, skill added]
  for (const [diff, extra] of [[0, -0.14], [1, 0], [2, 0.12]]) {
    test(`all 29 on difficulty ${diff}: the roll in order, skill ${extra} and held, hate from the grudges`, () => {
      storage.setItem('skarvel.rivals', JSON.stringify(GRUDGES));
      S.diff = diff;
      const spread = [];
      for (let seed = 1; seed <= 4; seed++) {
        setRandom(seeded(seed));
        const list = M.cast(ALL, 1);
        assert.deepEqual(list.map((R) => [R.name, R.who]), ROSTER);
        list.forEach((R, j) => {
          const [skill, jumpy, beg] = WAYS[R.who];
          assert.deepEqual([R.i, R.side, R.jumpy, R.beg], [j + 1, 100 + j, jumpy, beg], R.name);
          const lo = Math.max(0.36, skill + extra - 0.08), hi = Math.min(1, skill + extra + 0.08);
          assert.ok(R.skill >= lo - 1e-12 && R.skill <= hi + 1e-12, `${R.name}: skill ${R.skill} outside ${lo}..${hi}`);
          spread.push(R.skill - (skill + extra));
          assert.equal(R.hate, Math.min(1, 0.34 * (GRUDGES[R.name] || 0)), R.name);
          assert.ok(R.nerve >= 0.15 && R.nerve <= 0.5, R.name);
        });
      }
      // The draw spreads around the base, not stuck at it.
      const open = spread.filter((d) => Math.abs(d) < 0.079);
      assert.ok(Math.max(...open) > 0.04 && Math.min(...open) < -0.04, 'skills both sides of the base');
    });
  }

  // [what, roll list, humans, names cast, first i]
  const cases = [
    ['a lead\'s list of 100,000 for a squad of four', Array.from({ length: 100000 }, (_, i) => i % 29), 4, 26, 4],
    ['junk indices read as the first of the roll', [-1, 29, 'Moose', null, 3.5, 1e9, 5, {}], 1, ['Viper', 'Viper', 'Viper', 'Viper', 'Viper', 'Viper', 'Biscuit', 'Viper'], 1],
    ['not a list', { length: 1e9 }, 1, 0, 0],
    ['humans that are not a number count as none', [1, 2], 'four', ['Moose', 'Pickles'], 0],
    ['thirty humans leave no places', ALL, 30, 0, 0],
    ['more humans than places', ALL, 1e6, 0, 0],
  ];
  for (const [what, rolls, humans, names, first] of cases) {
    test(what, () => {
      const list = M.cast(rolls, humans);
      if (Array.isArray(names)) assert.deepEqual(list.map((R) => R.name), names);
      else assert.equal(list.length, names);
      assert.ok(list.length + Math.max(0, Math.min(30, Number(humans) || 0)) <= 30, 'no more rivals than places');
      if (list.length) assert.equal(list[0].i, first);
      list.forEach((R, j) => assert.equal(R.side, 99 + R.i, `${j}`));
    });
  }
});

describe('a lead\'s list of rivals', () => {
  const JUNK = [NaN, 'Viper', null, {}, [], -1, 29, 1e9, 5.5, true, 3, Infinity];
  // [what, the list, the rivals' names]
  const cases = [
    ['junk entries read as the roll\'s first', JUNK, JUNK.map((k) => (k === 3 ? 'Duchess' : 'Viper'))],
    ['100,000 entries', Array.from({ length: 100000 }, (_, i) => (i * 7) % 40), null],
  ];
  for (const [what, list, names] of cases) {
    test(what, () => {
      storage.setItem('skarvel.rivals', '{"Viper":9,"Duchess":"x"}');
      F.match({ seed: 4 });
      // A guest's match: the lead's people, list and start.
      F.link.seed = { people: [['peer0', 'P0', 'grey'], ['peer1', 'P1', 'grey']], cast: list, where: [0, 0, 0, 0] };
      F.mode.start();
      assert.equal(F.link.seed, null);
      const rivals = L.P.slice(2);
      assert.ok(L.P.length <= 30, `${L.P.length} pilots`);
      if (names) assert.deepEqual(rivals.map((R) => R.name), names);
      else assert.equal(rivals.length, 28);
      for (const R of rivals) {
        assert.ok(R.hate >= 0 && R.hate <= 1, `${R.name}: hate ${R.hate}`);
        assert.ok(R.skill >= 0.36 && R.skill <= 1 && typeof R.who === 'string', R.name);
      }
      assert.deepEqual(rivals.map((R) => R.side), rivals.map((_, j) => 101 + j));
    });
  }
});

describe('the radio', () => {
  test('one rival line every 3 s, 0.8 s for a priority line, shared by all of them', () => {
    M.cast([0], 1);
    const A = L.P[1], B = L.P[2];
    // [match time, speaker, priority, heard]
    const seq = [
      [10, A, 0, true], [11, B, 0, false], [12.9, A, 0, false], [13, B, 0, true],
      [13.5, A, 1, false], [13.81, A, 1, true], [14.7, B, 1, true], [16, A, 0, false], [17.71, B, 0, true],
    ];
    const heard = [];
    for (const [t, P, pri] of seq) {
      L.t = t;
      const n = calls.length;
      M.talk(P, 'kill', pri);
      heard.push(calls.length > n);
    }
    assert.deepEqual(heard, seq.map((s) => s[3]));
    const c = lines(B.name)[0];
    assert.deepEqual([c.text, c.voice, c.pri], [M.SAY[B.who].kill, B.who, 0]);
    assert.equal(lines(A.name).find((x) => x.pri).pri, 1);
  });

  test('the player, a squad friend, an unknown moment and a missing pilot say nothing and keep the gap free', () => {
    M.cast([0], 1);
    L.t = 50;
    const friend = { ...L.P[1], me: false, peer: 'peer1', name: 'P1', who: '' };
    for (const [P, m] of [[L.me, 'kill'], [friend, 'kill'], [L.P[1], 'nope'], [L.P[1], '__proto__'], [null, 'kill'], [{ who: 'constructor', name: 'x' }, 'kill']]) {
      assert.equal(M.talk(P, m, 1), false);
    }
    assert.equal(calls.length, 0);
    assert.equal(M.talk(L.P[1], 'kill'), true, 'the next rival line is heard at once');
  });

  test('the Director speaks under his own name, at the priority asked', () => {
    M.say('Ten left.', 1);
    M.say('Five left.');
    assert.deepEqual(calls.map((c) => [c.who, c.text, c.pri]), [['Director', 'Ten left.', 1], ['Director', 'Five left.', 0]]);
  });

  test('every rival line and the Director\'s are recorded in the last pack, under the voice they are said with', () => {
    const base = new URL('../../../page/data/voice/', import.meta.url);
    const index = JSON.parse(fs.readFileSync(new URL('last.json', base)));
    const mp3 = fs.statSync(new URL('last.mp3', base)).size;
    // Mono, 24 kbit/s constant: the recording's length from its size.
    const duration = (mp3 * 8) / 24000;
    const loud = new Float32Array(16000 * 2);
    loud[Math.round(index[0].start * 16000)] = 0.5;
    assert.ok(enter(index, { getChannelData: () => loud, sampleRate: 16000, duration }) > 60);
    const missing = [];
    for (const R of L.P.slice(1)) {
      for (const m of ['ride', 'hurt', 'lost', 'revenge', 'kill', 'fall', 'again', 'truce', 'betray', 'mine']) {
        calls.length = 0;
        M.cast([0], 1);
        M.talk(R, m, 1);
        const c = calls[0];
        if (!has(norm(c.voice, c.say))) missing.push(`${c.voice}: ${c.say}`);
      }
    }
    const director = M.LINES.find((e) => e.voice === 'Director');
    for (const text of director.words) if (!has(norm('Director', text))) missing.push(`Director: ${text}`);
    assert.deepEqual(missing, []);
  });

  test('the Director\'s words the seats, the bodies and the mode say are the recorded ones', () => {
    const words = M.LINES.find((e) => e.voice === 'Director').words;
    const said = [];
    for (const f of ['seat/seats.js', 'seat/bodies.js', 'modes/last.js', 'modes/last-acts.js']) {
      const src = fs.readFileSync(new URL('../../../page/scripts/' + f, import.meta.url), 'utf8');
      for (const m of src.matchAll(/\bsay\(\s*(['"])((?:\\.|(?!\1).)*)\1/g)) said.push(m[2].replace(/\\(.)/g, '$1'));
    }
    assert.ok(said.length >= 8, `${said.length} calls found`);
    assert.deepEqual(said.filter((t) => !words.includes(t)), []);
  });
});

describe('target', () => {
  // Rival A chooses between the player's jet 1000 m ahead and rival B's 3000 m away;
  // chasers sit 8500 m off with the player's jet as their target.
  function scene({ t, ph = 'scramble', chasers = 0, hate = 0, was = false }) {
    const js = F.empties();
    const A = L.P[1], B = L.P[2];
    sit(L.me, js[0]);
    sit(A, js[1]);
    sit(B, js[2]);
    put(js[1], 0, 0);
    put(js[0], 0, -1000);
    put(js[2], 3000, 0);
    for (let k = 0; k < chasers; k++) {
      sit(L.P[3 + k], js[3 + k]);
      put(js[3 + k], -8500, 500 * k);
      js[3 + k].ai.tgt = js[0];
    }
    A.hate = hate;
    js[1].ai.tgt = was ? js[0] : null;
    L.t = t;
    L.ro.ph = ph;
    return { A, mine: js[0], other: js[2], jet: js[1] };
  }
  // [what, scene, the player's jet chosen]
  const cases = [
    ['the first 26 s belong to the humans', { t: 25 }, false],
    ['even for one who hates him', { t: 25, hate: 1 }, false],
    ['after 26 s the nearest is the player', { t: 27 }, true],
    ['three chasers are enough', { t: 40, chasers: 3 }, false],
    ['two chasers are not', { t: 40, chasers: 2 }, true],
    ['in the final two are', { t: 40, chasers: 2, ph: 'final' }, false],
    ['in the final one is not', { t: 40, chasers: 1, ph: 'final' }, true],
    ['one who hates him joins the crowd', { t: 40, chasers: 3, hate: 0.5 }, true],
    ['a jet already his target stays it', { t: 40, chasers: 3, was: true }, true],
  ];
  for (const [what, o, me] of cases) {
    test(what, () => {
      const s = scene(o);
      for (let k = 0; k < 20; k++) assert.equal(M.target(s.jet), me ? s.mine : s.other, `${what}, try ${k}`);
    });
  }

  test('no candidate beyond 9000 m, none of his own side, nothing for an empty jet', () => {
    const s = scene({ t: 40 });
    put(s.mine, 9500, 0);
    put(s.other, 0, 9100);
    assert.equal(M.target(s.jet), null);
    assert.equal(M.target(F.empties()[0]), null);
  });

  test('he greets the player he hates once a match', () => {
    const s = scene({ t: 40, hate: 0.4 });
    for (let k = 0; k < 4; k++) { L.t += 5; M.target(s.jet); }
    assert.deepEqual(lines(s.A.name).map((c) => [c.text, c.pri]), [[M.SAY[s.A.who].again, 1]]);
    assert.equal(s.A.met, true);
  });
});

describe('jets sent to a stranded human', () => {
  const made = (n) => S.planes.length - n;
  // [what, round phase, match time, the player's phase, seconds in it, seconds helped, a new jet, sent]
  const cases = [
    ['on foot in the scramble: one out of the storm after 5 s', 'scramble', 30, 'foot', 0, 5.1, 1, true],
    ['on foot, not yet 5 s', 'scramble', 30, 'foot', 0, 4.8, 0, false],
    ['after the siren: none', 'call', 30, 'foot', 0, 8, 0, false],
    ['in the breather: none', 'rest', 30, 'foot', 0, 8, 0, false],
    ['falling 6 s already: half a second', 'scramble', 30, 'fall', 6, 0.6, 1, true],
    ['falling in the first 15 s: none', 'scramble', 10, 'fall', 6, 4, 0, false],
    ['seated: none', 'scramble', 30, 'fly', 0, 8, 0, false],
  ];
  for (const [what, ph, t, phase, since, secs, n, sent] of cases) {
    test(what, () => {
      clearJets();
      const me = onFoot(300, 300);
      me.ph = phase;
      me.t = since;
      L.t = t;
      L.ro.ph = ph;
      const before = S.planes.length;
      for (let s = 0; s < secs; s += DT) M.help(DT);
      assert.equal(made(before), n);
      assert.equal(!!me.guest, sent);
      if (!n) return;
      const p = S.planes[S.planes.length - 1];
      assert.equal(me.guest, p);
      const dx = p.pos.x - me.pos.x, dz = p.pos.z - me.pos.z;
      assert.ok(Math.abs(Math.hypot(dx, dz) - 1900) < 1, '1900 m off');
      assert.ok(p.pos.y >= groundH(p.pos.x, p.pos.z) + 349, 'clear of the terrain');
      assert.ok(p.vel.length() > 189 && p.f.x * -dx + p.f.z * -dz > 0.99 * Math.hypot(dx, dz), 'at 190 m/s, straight at him');
      if (me.me) assert.ok(big('An empty one is coming your way'));
    });
  }

  test('after the siren an empty jet already about still comes', () => {
    const keep = F.empties()[4];
    clearJets([keep]);
    put(keep, 3000, 0, 800);
    keep.doom = false;
    const me = onFoot();
    L.t = 40;
    L.ro.ph = 'call';
    for (let s = 0; s < 5.1; s += DT) M.help(DT);
    assert.equal(me.guest, keep);
  });

  // [what, what happens, the guest kept]
  const ends = [
    ['he is seated', (me, p, other) => sit(me, other), false],
    ['he dies', (me) => { me.alive = false; }, false],
    ['somebody else takes the jet', (me, p) => sit(L.P[3], p), false],
    ['the jet is shot down', (me, p) => { p.alive = false; }, false],
    ['nothing', () => {}, true],
  ];
  for (const [what, act, kept] of ends) {
    test(`a guest ends when ${what}`, () => {
      const [p, other] = F.empties();
      clearJets([p, other]);
      put(p, 3000, 0);
      put(other, -5000, 0);
      const me = onFoot();
      L.t = 40;
      for (let s = 0; s < 5.1; s += DT) M.help(DT);
      assert.equal(me.guest, p);
      act(me, p, other);
      M.help(DT);
      assert.equal(me.guest === p, kept);
    });
  }
});

describe('empty jets', () => {
  test('one sent over flies over him once, then the errand is over', () => {
    const p = F.empties()[0];
    clearJets([p]);
    const me = onFoot();
    put(p, 2500, 0, 600, -Math.PI / 2, 150);
    me.guest = p;
    L.t = 40;
    let near = Infinity;
    for (let t = 0; me.guest && t < 40; t += DT) {
      near = Math.min(near, Math.hypot(p.pos.x - me.pos.x, p.pos.z - me.pos.z));
      M.drive(p, DT);
      L.t += DT;
    }
    assert.equal(me.guest, null, 'the errand ended');
    assert.ok(near <= 131, `it passed within ${near.toFixed(0)} m`);
    assert.ok(p.pos.y - groundH(p.pos.x, p.pos.z) > 40, 'and stayed clear of the snow');
  });

  test('a stranded rival gets one after 20 s; none when it is golden or condemned, or he is seated or dead', () => {
    // [what, the jet, the rival, the goal he is]
    const cases = [
      ['a plain jet', () => {}, () => {}, true],
      ['the golden jet', (p) => { p.gold = true; }, () => {}, false],
      ['a condemned jet', (p) => { p.doom = true; }, () => {}, false],
      ['he is dead', () => {}, (R) => { R.alive = false; }, false],
      ['he is seated', () => {}, (R, q) => sit(R, q), false],
    ];
    for (const [what, jet, rival, goal] of cases) {
      F.match({ seed: 23 });
      const [p, q] = F.empties();
      clearJets([p, q]);
      put(p, 0, 0);
      put(q, -4000, 0);
      for (const R of L.P) if (R !== L.me) { R.ph = 'fly'; R.plane = q; }
      const R = L.P[5];
      R.ph = 'foot';
      R.plane = null;
      R.pos.set(p.pos.x + 2000, groundH(p.pos.x + 2000, p.pos.z), p.pos.z);
      sit(L.me, q);
      L.t = 30;
      jet(p);
      rival(R, q);
      for (let s = 0; s < 2.1; s += DT) M.drive(p, DT);
      assert.equal(p.goal === R, goal, what);
    }
  });

  // [what happens to the rival it flies to, or to the jet]
  const ends = [
    ['he dies', (R) => { R.alive = false; }],
    ['he is seated', (R, p, q) => sit(R, q)],
    ['somebody takes the jet', (R, p) => sit(L.P[7], p)],
  ];
  for (const [what, act] of ends) {
    test(`its goal ends at once when ${what}`, () => {
      const [p, q] = F.empties();
      clearJets([p, q]);
      put(p, 0, 0);
      put(q, -4000, 0);
      for (const R of L.P) if (R !== L.me) { R.ph = 'fly'; R.plane = q; }
      const R = L.P[5];
      R.ph = 'foot';
      R.plane = null;
      R.pos.set(p.pos.x + 2000, groundH(p.pos.x + 2000, p.pos.z), p.pos.z);
      L.t = 30;
      p.look = 0;
      M.drive(p, DT);
      assert.equal(p.goal, R);
      act(R, p, q);
      M.drive(p, DT);
      assert.equal(p.goal, null);
      assert.ok(p.look > 2, 'not a new look yet');
    });
  }

  test('left alone, empty jets circle inside the eye and clear of the ground', () => {
    const ps = F.empties().slice(0, 4);
    const far = F.empties()[5];
    clearJets(ps);
    ps.forEach((p, k) => put(p, 0.8 * L.zone.r * Math.cos(k), 0.8 * L.zone.r * Math.sin(k), 700, k * 1.7, 150));
    // Nobody stranded: every rival counts as seated.
    for (const R of L.P) if (R !== L.me) { R.ph = 'fly'; R.plane = far; }
    L.t = 30;
    let worst = 0, low = Infinity;
    for (let t = 0; t < 50; t += DT) {
      for (const p of ps) {
        M.drive(p, DT);
        worst = Math.max(worst, fromEye(p.pos) / L.zone.r);
        low = Math.min(low, p.pos.y - groundH(p.pos.x, p.pos.z));
      }
      L.t += DT;
    }
    assert.ok(worst < 1, `out to ${worst.toFixed(2)} of the radius`);
    assert.ok(low > 40, `down to ${low.toFixed(0)} m above the ground`);
    assert.ok(ps.every((p) => fromEye(p.pos) < 0.75 * L.zone.r), 'drawn back toward the centre');
    assert.ok(ps.every((p) => p.sp > 120 && p.sp < 190), 'at a lazy speed');
  });
});

describe('rivals before they fight', () => {
  // Rival R in jet p at (x, z) from the eye; the player's jet far off.
  function seat(x = 0, z = 0, y = 1500) {
    const js = F.empties();
    const R = L.P[1];
    sit(R, js[1]);
    put(js[1], x, z, y);
    sit(L.me, js[0]);
    put(js[0], 0, 6000);
    L.t = 60;
    return { R, p: js[1], js };
  }
  // [what, set up, flown here, guns hot allowed]
  const cases = [
    ['the breather', () => { seat(); L.ro.ph = 'rest'; }, true],
    ['the final\'s introduction', () => { seat(); L.ro.ph = 'intro'; }, true],
    ['a condemned jet at last call', () => { const { p } = seat(); p.doom = true; L.ro.ph = 'call'; }, true],
    ['near the wall', () => { seat(L.zone.r - 300, 0); }, true],
    ['high above the mountains', () => { const { p } = seat(); p.pos.y = 3600; }, true],
    ['hunting the player on foot', () => { const { R } = seat(); onFoot(0, 3000); R.hunt = 20; R.prey = L.me; }, true],
    ['hunting a prey who got a jet', () => { const { R } = seat(); R.hunt = 20; R.prey = L.me; }, false],
    ['high in the first 30 s', () => { const { p } = seat(); p.pos.y = 3600; L.t = 20; }, false],
    ['otherwise the ordinary pilot fights', () => { seat(); }, false],
  ];
  for (const [what, setUp, flown] of cases) {
    test(what, () => {
      setUp();
      const p = L.P[1].plane;
      p.gun = true;
      assert.equal(M.drive(p, DT), flown ? true : undefined);
      if (flown && L.P[1].hunt <= 0) assert.equal(p.gun, false, 'guns cold');
    });
  }

  test('a condemned rival at last call makes for the best jet and jumps at it within 290 m', () => {
    const { R, p, js } = seat();
    p.doom = true;
    L.ro.ph = 'call';
    L.ro.t = 15;
    const empty = put(js[2], 600, 0);
    const far = put(js[3], 0, -2500);
    sit(L.P[2], far);
    M.drive(p, DT);
    assert.equal(R.want, empty, 'the empty one near him, not the flown one far off');
    put(empty, 0, -200);
    let t = 0;
    while (R.ph === 'fly' && t < 4) { M.think(DT); t += DT; }
    assert.deepEqual([R.ph, R.why, R.eyes], ['fall', 'jump', empty]);
    assert.ok(R.cool <= 0.05);
  });

  test('heading home holds until 1300 m short of the wall, and a small eye keeps its middle to fight in', () => {
    const { R, p } = seat();
    // [radius, distance from the eye, heading home after]
    const steps = [
      [5000, 4400, false], [5000, 4600, true], [5000, 3800, true], [5000, 3600, false], [5000, 3800, false],
      [950, 500, false], [950, 600, true], [950, 340, true], [950, 320, false],
    ];
    const got = steps.map(([r, d]) => { L.zone.r = r; put(p, d, 0); M.drive(p, DT); return R.home; });
    assert.deepEqual(got, steps.map((s) => s[2]));
  });
});

describe('strafing', () => {
  // Rival R running in at the player on foot from d m, level, his nose on him.
  function run0(d) {
    const me = onFoot();
    const js = F.empties();
    const R = L.P[1];
    sit(R, js[1]);
    const p = js[1];
    p.place(me.pos.x, me.pos.y + 60, me.pos.z + d, 0, 190);
    R.hunt = 26;
    R.prey = me;
    R.run = 'in';
    R.acc = 0;
    L.t = 60;
    return { R, p, me };
  }

  test('20 rounds a second, at most one round owed whatever the step, none owed pulling away', () => {
    // [step, steps, rounds at most, rounds at least]
    const cases = [[DT, 60, 21, 19], [5, 1, 1, 1], [0.5, 3, 3, 1]];
    for (const [dt, n, most, least] of cases) {
      const { p } = run0(1100);
      const b0 = S.bullets.length;
      for (let k = 0; k < n; k++) M.drive(p, dt);
      const fired = S.bullets.length - b0;
      assert.ok(fired <= most && fired >= least, `steps of ${dt} s: ${fired} rounds`);
    }
    const { R, p, me } = run0(1100);
    M.drive(p, DT);
    p.pos.z = me.pos.z + 300;
    M.drive(p, DT);
    assert.deepEqual([R.run, R.acc], ['away', 0]);
  });

  // The prey's sideways speed, m/s: the burst is centred where he was half a second ago.
  for (const run of [0, 12]) {
    test(`a burst sprayed across a prey moving sideways at ${run} m/s`, () => {
      const { p, me } = run0(1250);
      me.vel.set(run, 0, 0);
      const b0 = S.bullets.length;
      const offs = [];
      for (let k = 0; k < 150; k++) M.drive(p, DT);
      for (const b of S.bullets.slice(b0)) {
        assert.equal(b.dmg, 26);
        // Where the round crosses the prey's distance along z, across from him.
        const t = (me.pos.z - b.z) / b.vz;
        assert.ok(t > 0, 'toward him');
        offs.push(b.x + b.vx * t - me.pos.x + 0.5 * run);
      }
      assert.ok(offs.length >= 40, `${offs.length} rounds`);
      const mean = offs.reduce((a, b) => a + b, 0) / offs.length;
      const sd = Math.sqrt(offs.reduce((a, b) => a + (b - mean) ** 2, 0) / offs.length);
      assert.ok(Math.abs(mean) < 3, `centred ${mean.toFixed(1)} m from where he was`);
      assert.ok(sd > 5 && offs.every((o) => Math.abs(o) < 28), `sprayed across: ${sd.toFixed(1)} m`);
      assert.ok(offs.some((o) => Math.abs(o) < 2), 'some right on that spot');
    });
  }
});

describe('decisions', () => {
  test('a hand flare draws two hunters, at most; without it one', () => {
    // [flare burning, most hunting]
    for (const [lit, most] of [[16, 2], [0, 1]]) {
      F.match({ seed: 23 });
      const me = onFoot();
      me.lit = lit;
      L.t = 60;
      const js = F.empties();
      for (let k = 1; k <= 8; k++) {
        const R = L.P[k];
        R.hate = 1;
        sit(R, js[k]);
        put(js[k], 500 * k, 1000, 900);
      }
      let peak = 0;
      for (let t = 0; t < 40; t += DT) {
        M.think(DT);
        peak = Math.max(peak, L.P.filter((R) => R.hunt > 0).length);
      }
      assert.equal(peak, most, `flare ${lit}`);
      const H = L.P.find((R) => R.hunt > 0 || R.prey);
      assert.equal(H.prey, me);
    }
  });

  test('with two left, a truce ends in betrayal', () => {
    const R = L.P[1], p = F.empties()[1];
    sit(R, p);
    R.ally = true;
    p.foe = false;
    for (const Q of L.P) if (Q !== R && Q !== L.me) Q.alive = false;
    L.t = 100;
    for (let t = 0; t < 1.1; t += DT) M.think(DT);
    assert.deepEqual([R.ally, p.foe, R.hate, p.ai.tt], [false, R.side, 1, 0]);
    assert.deepEqual(lines(R.name).map((c) => [c.text, c.pri]), [[M.SAY[R.who].betray, 1]]);
    assert.ok(big(R.name + ' has turned on you'));
  });

  test('a rival close behind a jet jumps at it now and then, once a round', () => {
    const js = F.empties();
    const R = L.P[1], O = L.P[2];
    sit(R, js[1]);
    sit(O, js[2]);
    put(js[2], 0, -120);
    put(js[1], 0, 0);
    js[1].ai.tgt = js[2];
    R.jumpy = 2;
    js[1].hp = 30;
    L.t = 60;
    let t = 0;
    while (R.ph === 'fly' && t < 60) {
      M.think(DT);
      put(js[2], 0, -120);
      put(js[1], 0, 0);
      t += DT;
    }
    assert.deepEqual([R.ph, R.why, R.eyes, R.hop], ['fall', 'jump', js[2], true]);
  });
});

describe('begging', () => {
  // [personality, how often in 200]
  const cases = [['Coward', 200, 200], ['Hothead', 0, 0], ['Joker', 70, 130]];
  for (const [who, lo, hi] of cases) {
    test(`${who}: ${lo}..${hi} of 200`, () => {
      const R = L.P.find((P) => P.who === who);
      let n = 0;
      for (let k = 0; k < 200; k++) if (M.beg(R)) n++;
      assert.ok(n >= lo && n <= hi, `${n}`);
      R.asked = true;
      assert.equal(M.beg(R), false, 'once a round');
      R.asked = false;
      R.ally = true;
      assert.equal(M.beg(R), false, 'not in a truce');
      assert.equal(M.beg(L.me), false, 'never a human');
    });
  }

  test('a Coward the player hurts under 50 health offers a truce; a Hothead never does', () => {
    for (const [who, offers] of [['Coward', true], ['Hothead', false]]) {
      F.match({ seed: 23 });
      const R = L.P.find((P) => P.who === who);
      const [mine, p] = F.empties();
      sit(L.me, mine);
      sit(R, p);
      L.t = 60;
      for (let k = 0; k < 10 && !L.offer; k++) {
        p.hp = 52;
        R.asked = false;
        R.moaned = true;
        p.hurt(10, mine, 'gun');
      }
      assert.ok(p.hp < 50 && p.alive);
      assert.equal(L.offer ? L.offer.P : null, offers ? R : null, who);
    }
  });
});
