// Stunts in a loaded run: what repeats in a chain are worth, how fast a long chain has
// to be fed, halving, banking and losing it, the film a boarding adds, the grades,
// the director's quiet time, the time factor (freeze, slow motion, the jump's held
// breath, the phases off the seat) and what flying is watched for: the snow, the
// walls, buzzed jets and missiles that missed.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { said, calls } from '../fixtures/world.js';
import * as st from '../../../page/scripts/take/stunts.js';
import { wipe } from '../../../page/scripts/take/leap.js';

const { S, K, key } = F;
const DT = F.DT;

// A run with nothing around: no pack, no munitions, high above the snow, open walls.
function quiet() {
  F.take();
  K.pack.length = 0;
  S.msls.length = 0;
  K.agl = 200; K.edge[0] = 99; K.edge[1] = 99; K.lat = 0;
  K.stop = 0;
  return S.me;
}
// Steps only the stunts (the world stands still) for the seconds given.
function steps(seconds, each) {
  const n = Math.round(seconds / DT);
  for (let i = 0; i < n; i++) { if (each) each(i); st.step(DT); }
}
const feedChain = (n, id = 'gun') => { for (let i = 0; i < n; i++) st.stunt(id); };

beforeEach(() => { F.storage.clear(); for (const k of Object.keys(key)) delete key[k]; });

describe('what a stunt is worth', () => {
  test('repeats in one chain are worth less, rounded to tens (halves up)', () => {
    const cases = [
      // [id, count, worth of the first, second and third in one chain]
      ['gun', 1, [150, 120, 90]],
      ['steal', 1, [600, 460, 380]],
      ['skim', 1, [40, 30, 30]],
      ['avalanche', 2, [1600, 1230, 1000]],
    ];
    for (const [id, count, want] of cases) {
      quiet();
      assert.deepEqual(want.map(() => st.stunt(id, count)), want, id);
      assert.equal(K.chain.base, want.reduce((a, b) => a + b), id);
      assert.equal(K.chain.n, 3);
      assert.equal(st.chainWorth(), 3 * K.chain.base);
    }
  });

  test('a stunt scores only in a loaded run being played, before the take is done', () => {
    const cases = [
      ['playing', () => {}, 150],
      ['paused', () => { S.mode = 'pause'; }, 0],
      ['take done', () => { K.over = 'done'; }, 0],
      ['finishing the chain', () => { K.over = 'last'; }, 150],
      ['no run', () => { K.on = false; }, 0],
      ['unknown id', () => {}, 0, 'nope'],
    ];
    for (const [what, set, v, id = 'gun'] of cases) {
      quiet();
      set();
      assert.equal(st.stunt(id), v, what);
      assert.equal(!!K.chain, v > 0, what);
    }
  });

  test('notices keep the last five, newest last; nerve and the jet grow with each stunt', () => {
    const me = quiet();
    K.nerve = 0.9;
    me.hp = 50;
    const ids = ['gun', 'hook', 'ram', 'steal', 'hop', 'gold'];
    for (const id of ids) st.stunt(id);
    assert.deepEqual(K.pops.map((p) => p.id), ids.slice(1));
    assert.deepEqual(K.pops.map((p) => p.big), [false, true, true, false, true]);
    assert.equal(K.pops[4].name, 'The golden jet');
    st.stunt('buzz', 1, { name: 'Buzzed the giant' });
    assert.equal(K.pops[4].name, 'Buzzed the giant');
    assert.equal(K.nerve, 1, 'nerve held to 1');
    assert.ok(me.hp > 50 + 6 * 4 && me.hp <= 100, `mended to ${me.hp}`);
    me.hp = 99;
    st.stunt('gold');
    assert.equal(me.hp, 100, 'never above 100');
    assert.deepEqual([K.list.gun, K.list.gold, K.topN], [1, 2, 8]);
  });
});

describe('the chain', () => {
  test('each stunt gives the chain less time to be fed: 2.2 s at twelve, 1.5 s from sixteen on', () => {
    const cases = [[1, 4.4], [6, 3.4], [12, 2.2], [15, 1.6], [16, 1.5], [25, 1.5]];
    for (const [n, max] of cases) {
      quiet();
      feedChain(n, 'skim');
      assert.ok(Math.abs(K.chain.max - max) < 1e-9 && K.chain.t === K.chain.max, `${n}: ${K.chain.max}`);
    }
  });

  test('an unfed chain banks when its time runs out: slower outside a jet and in slow motion', () => {
    const cases = [
      // [chain length, phase, slow motion, seconds it lasts]
      [12, 'fly', false, 2.2], [16, 'fly', false, 1.5], [12, 'ride', false, 2.2 / 0.36],
      [16, 'leap', false, 1.5 / 0.36], [12, 'fly', true, 2.2 / 0.5],
    ];
    for (const [n, ph, slow, lasts] of cases) {
      quiet();
      feedChain(n);
      K.ph = ph;
      let banked = null;
      steps(lasts + 0.2, (i) => { K.slow = slow; if (!K.chain && banked === null) banked = i * DT; });
      const what = `${n} in ${ph}${slow ? ', slow' : ''}`;
      assert.ok(banked !== null && Math.abs(banked - lasts) < 2 * DT, `${what}: banked after ${banked}`);
      assert.equal(K.bankN, n, what);
    }
  });

  test('shot down at seven the chain goes on with three; the snow loses it, worth kept for the screen', () => {
    const cases = [[7, 3], [2, 1], [1, 1], [9, 4]];
    for (const [n, left] of cases) {
      quiet();
      feedChain(n, 'skim');
      const base = K.chain.base;
      st.halve();
      assert.deepEqual([K.chain.n, K.chain.base, K.halfT], [left, base, 0], `${n}`);
    }
    const me = quiet();
    feedChain(7, 'gun');
    st.halve();
    const worth = st.chainWorth();
    wipe(me.pos, false);
    assert.deepEqual([K.chain, K.lostChain, K.score], [null, worth, 0]);
  });

  test('banking adds the worth to the score and keeps the best; a big one makes the director talk', () => {
    const me = quiet();
    const n0 = calls.length;
    K.run = 3.5;
    assert.equal(st.bank(), 0, 'nothing to bank');
    feedChain(3, 'gun');
    assert.equal(st.bank(), 360 * 3);
    assert.deepEqual([K.score, K.banked, K.bankN, K.bankT, K.bestChain, K.chain], [1080, 1080, 3, 3.5, 1080, null]);
    assert.equal(calls.length, n0, 'quiet below 12,000');
    feedChain(6, 'gold');
    const v = st.chainWorth();
    K.chain.t = 99;
    steps(5.1);
    st.bank();
    assert.equal(K.score, 1080 + v);
    assert.equal(K.bestChain, v);
    const last = calls[calls.length - 1].text;
    assert.ok(['Beautiful!', 'Keep rolling! Keep rolling!', "Don't you dare cut!"].includes(last), last);
    assert.equal(st.bank(), 0, 'nothing to bank');
    assert.ok(me.alive);
  });

  test('boarding adds film: steals 4, 3, 2, then 1 s each; the gold jet 15 s; the giant by the steals so far', () => {
    quiet();
    const seq = [
      ['steal', 4], ['steal', 3], ['gold', 15], ['steal', 2], ['bigSteal', 2], ['steal', 1], ['steal', 1], ['gold', 15],
    ];
    for (const [id, s] of seq) {
      const c0 = K.clock;
      st.stunt(id);
      assert.equal(st.bonus(id), s, id);
      assert.ok(Math.abs(K.clock - c0 - s) < 1e-9);
      assert.deepEqual(K.bonus, { s, t: 0 });
    }
    quiet();
    assert.equal(st.extra('bigSteal'), 5, 'the giant before any steal');
    assert.equal(st.extra('hook'), 0);
  });
});

describe('grades and the director', () => {
  test('the grade is the last whose score is not above it', () => {
    const cases = [
      [0, 'Extra', 'Stunt double'], [24999, 'Extra', 'Stunt double'], [25000, 'Stunt double', 'Lead'],
      [499999, 'Lead', 'Star'], [1999999, 'Star', 'Legend'], [2000000, 'Legend', null], [9e9, 'Legend', null],
      [NaN, 'Extra', 'Stunt double'], [-5, 'Extra', 'Stunt double'],
    ];
    for (const [s, g, next] of cases) {
      assert.equal(st.grade(s).name, g, String(s));
      assert.equal(st.nextGrade(s) ? st.nextGrade(s).name : null, next, String(s));
    }
  });

  test('he keeps quiet for 5 s after speaking unless the line has priority', () => {
    quiet();
    steps(5.1);
    const n0 = calls.length;
    assert.equal(st.say('Beautiful!'), true);
    steps(4.9);
    assert.equal(st.say('Boom! Yes!'), false, 'within 5 s');
    assert.equal(st.say('Cut!', 1), true, 'priority');
    steps(5.05);
    assert.equal(st.say('Boom! Yes!'), true, 'after 5 s');
    assert.deepEqual(calls.slice(n0).map((c) => c.text), ['Beautiful!', 'Cut!', 'Boom! Yes!']);
  });

  test('a big stunt always has a line from its own list, the gold jet over anything', () => {
    quiet();
    steps(5.1);
    for (const id of ['steal', 'bomb', 'gold']) {
      const n0 = calls.length;
      st.stunt(id);
      const c = calls.slice(n0).filter((x) => x.who === 'Director');
      assert.equal(c.length, 1, id);
      assert.ok(st.CALLS[id].includes(c[0].text), `${id}: ${c[0].text}`);
      steps(5.1);
    }
    st.say('Cut!', 1);
    const n0 = calls.length;
    st.stunt('gold');
    assert.equal(calls.slice(n0).length, 1, 'gold speaks within the quiet time');
    assert.ok(st.LINES[0].words.includes("Don't you dare cut!"));
    for (const l of Object.values(st.CALLS).flat()) assert.ok(st.LINES[0].words.includes(l), l);
  });
});

describe('how fast time runs', () => {
  // Asks for the time factor for the seconds given, with the player's own step.
  const ask = (seconds, each) => {
    let ts = NaN;
    for (let i = 0; i < Math.round(seconds / DT); i++) { if (each) each(i); ts = st.time(DT); }
    return ts;
  };

  test('the factor of each phase, a freeze, after the take and outside play', () => {
    const cases = [
      // [what, set-up, factor after 1.5 s]
      ['flying', () => {}, 1],
      ['on the cable', () => { K.ph = 'reel'; }, 0.75],
      ['riding', () => { K.ph = 'ride'; }, 0.8],
      ['climbing in', () => { K.ph = 'take'; }, 0.6],
      ['wiped', () => { K.ph = 'wipe'; }, 0.35],
      ['the take over', () => { S.mode = 'over'; }, 0.32],
      ['paused', () => { S.mode = 'pause'; K.ts = 0.5; }, 1],
    ];
    for (const [what, set, want] of cases) {
      quiet();
      set();
      const ts = ask(1.5);
      assert.ok(Math.abs(ts - want) < 0.003, `${what}: ${ts}`);
    }
    quiet();
    K.ts = 1;
    K.stop = 0.09;
    const got = [];
    for (let i = 0; i < 7; i++) got.push(st.time(DT));
    assert.deepEqual(got.slice(0, 6), Array(6).fill(0.03), 'held at once, for 0.09 s of real time');
    assert.ok(got[6] > 0.03 && K.stop === 0, 'then time speeds up again');
  });

  test('slow motion: X needs more than 0.06 nerve to start; once on it lasts until the nerve is empty', () => {
    const cases = [
      // [nerve, key held, phase, slow motion after one step]
      [0.05, 'KeyX', 'fly', false], [0.06, 'KeyX', 'fly', false], [0.07, 'KeyX', 'fly', true],
      [0.5, 'PadLB', 'leap', true], [0.5, null, 'fly', false], [0.5, 'KeyX', 'wipe', false],
    ];
    for (const [nerve, code, ph, on] of cases) {
      quiet();
      K.nerve = nerve;
      K.ph = ph;
      if (code) key[code] = true;
      st.time(DT);
      assert.equal(K.slow, on, `${nerve} ${code} ${ph}`);
      if (code) delete key[code];
    }
    quiet();
    K.nerve = 0.2;
    key.KeyX = true;
    let off = null;
    const ts = ask(0.2 / 0.21 + 0.3, (i) => { if (!K.slow && off === null && i > 0) off = i * DT; });
    assert.ok(off !== null && Math.abs(off - 0.2 / 0.21) < 2 * DT, `on until empty: off after ${off}`);
    assert.equal(K.nerve, 0);
    assert.ok(ts > 0.5, 'speeding up again');
    K.nerve = 0.05;
    ask(0.5);
    assert.equal(K.slow, false, 'does not start again at 0.05');
    K.nerve = 0.5;
    assert.ok(Math.abs(ask(1) - 0.3) < 0.003, 'wants 0.3');
  });

  test('a held breath as the player jumps, then the ground starts coming', () => {
    const cases = [
      // [seconds of run, seconds since the jump, factor]
      [0, 0.6, 0.4], [150, 0.6, 0.6], [75, 1, 0.5], [300, 1.1, 0.6], [0, 3.2, 0.9], [150, 3.2, 0.9],
    ];
    for (const [run, air, want] of cases) {
      quiet();
      K.run = run;
      K.ph = 'leap';
      const ts = ask(air);
      assert.ok(Math.abs(ts - want) < 0.01, `${run} s in, ${air} s of air: ${ts}`);
    }
  });
});

describe('what flying is watched for', () => {
  test('the snow: skimming after 0.2 s low, a stunt after 0.35 s, then the chain grows by 70 a second', () => {
    quiet();
    K.agl = 20;
    steps(0.25);
    assert.equal(K.skim, true);
    assert.equal(K.chain, null);
    steps(0.15);
    assert.equal(K.pops[0].id, 'skim');
    const b0 = K.chain.base, t0 = K.lowT;
    K.chain.t = 1;
    steps(1);
    assert.ok(Math.abs(K.chain.base - b0 - 70) < 1.5, `grew ${K.chain.base - b0}`);
    assert.ok(Math.abs(K.chain.t - (1 + 0.1)) < 0.02, `fed to ${K.chain.t}`);
    assert.ok(Math.abs(K.lowT - t0 - 1) < 0.02);
    assert.equal(K.list.skim, 1, 'scored once a chain');
    K.agl = 60;
    st.step(DT);
    assert.equal(K.skim, false);
  });

  test('a wing tip near the wall on the jet\'s side threads it, at most every 2.2 s, below 140 m', () => {
    const cases = [
      // [left, right gap, metres right of the line, height above ground, threads in 5 s]
      [20, 99, -30, 80, 3], [99, 28, 30, 80, 3], [99, 20, -30, 80, 0], [36, 99, -30, 80, 0], [12, 99, -30, 150, 0],
    ];
    for (const [l, r, lat, agl, n] of cases) {
      quiet();
      K.edge[0] = l; K.edge[1] = r; K.lat = lat; K.agl = agl;
      steps(5, () => { if (K.chain) K.chain.t = 9; });
      assert.equal(K.list.thread || 0, n, `${l} ${r} ${lat} ${agl}`);
    }
  });

  test('a pack jet within 30 m is buzzed, once in 5 s per jet; not a ghost', () => {
    for (const [role, d, n] of [['runner', 25, 2], ['runner', 35, 0], ['ghost', 10, 0]]) {
      F.take();
      const me = S.me;
      const e = K.pack[0];
      K.pack.length = 1;
      S.msls.length = 0;
      K.agl = 200;
      e.role = role;
      steps(6, () => { e.p.pos.copy(me.pos); e.p.pos.x += d; if (K.chain) K.chain.t = 9; });
      assert.equal(K.list.buzz || 0, n, `${role} at ${d} m`);
      if (n) assert.ok(said('Closer! Get closer!'));
    }
  });

  test('a missile that passes at 60 m and flies on scores once, only without damage meanwhile', () => {
    const cases = [
      // [closest pass, damage on the way, still aimed at the player, scores]
      [60, false, true, 1], [60, true, true, 0], [60, false, false, 0], [85, false, true, 0], [79, false, true, 1],
    ];
    for (const [pass, hurt, aimed, n] of cases) {
      const me = quiet();
      const m = { pos: new Vector3(), tgt: me };
      S.msls.push(m);
      // From 900 m ahead past the jet at `pass` metres and on to 900 m behind.
      steps(2, (i) => {
        m.pos.set(me.pos.x + pass, me.pos.y, me.pos.z - 900 + i * 15);
        if (i === 30 && hurt) me.hp -= 5;
        if (i === 55 && !aimed) m.tgt = null;
        if (K.chain) K.chain.t = 9;
      });
      assert.equal(K.list.close || 0, n, `${pass} m, hurt ${hurt}, aimed ${aimed}`);
      assert.equal(m.nearS, pass <= 80 ? 2 : 1, 'decided once it passed within 80 m');
    }
  });

  test('past 12 s of a run without snow on the lens the director asks for it, once', () => {
    const cases = [[11, 0, 0], [13, 0, 1], [13, 2, 0]];
    for (const [run, lowT, n] of cases) {
      quiet();
      steps(5.1);
      K.run = run; K.lowT = lowT;
      const n0 = calls.length;
      steps(6);
      const c = calls.slice(n0).filter((x) => x.text === 'Lower! I want snow on the lens!');
      assert.equal(c.length, n, `${run} s, ${lowT} s low`);
    }
  });

  test('the watch is off outside the cockpit and outside play', () => {
    for (const set of [() => { K.ph = 'ride'; }, () => { S.mode = 'pause'; }]) {
      quiet();
      set();
      K.agl = 10; K.edge[0] = 12; K.lat = -30;
      steps(1);
      assert.deepEqual([K.chain, K.skim], [null, false]);
    }
  });
});

describe('the stored record', () => {
  test('numbers that are not finite, or absent, read as 0; set merges', () => {
    const cases = [
      [{}, [0, 0, 0, 0, 0, []]],
      [{ all: 'x', day: null, d: Infinity, runs: -1, leaps: NaN, nd: '1', notes: 'gold' }, [0, 0, 0, 0, 0, []]],
      [{ all: 5, leaps: 3, nd: 20270115, notes: ['gold', 7, 'x8', 'low', 'c100'] }, [5, 0, 0, 0, 3, ['gold', 'x8', 'low']]],
    ];
    for (const [stored, want] of cases) {
      F.storage.setItem('skarvel.take', JSON.stringify(stored));
      const b = st.best.get();
      assert.deepEqual([b.all, b.day, b.d, b.runs, b.leaps, b.notes], want, JSON.stringify(stored));
    }
    st.best.set({ runs: 2 });
    assert.deepEqual([st.best.get().runs, st.best.get().all], [2, 5]);
  });
});
