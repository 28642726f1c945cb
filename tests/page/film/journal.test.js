// The film journal over the headless world: each kind of moment just below and just
// above what notes it, the scores, gaps and tails, the footage cut around a moment,
// the hand-over of the log, and what another machine may send.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { call, updateComms, clearComms } from '../../../page/scripts/audio/comms.js';
import { journal, take, worth, MOMENT, CAP, LEAD, FRAMES, CALLS, NAME } from '../../../page/scripts/film/journal.js';
import { plan } from '../../../page/scripts/film/story.js';
import { W, S, rec, DT, emit, sky, jet, aim, heading, hold, missile, move, numbers } from './journal-fixture.js';

const T = { timeout: 60000 };
const END = ['kill', 'steal', 'down'];
const of = (log, kind) => log.moments.filter((m) => m.kind === kind);
const near = (a, b, e = 1e-6) => Math.abs(a - b) <= e;
const deg = (d) => (d * Math.PI) / 180;

// Flies a row: `set` at the start, `warm` seconds of plain flight, `go`, then `secs`
// more with `each` after every frame; the log taken at the end.
function fly(row) {
  const me = sky();
  const w = { me };
  if (row.set) row.set(w);
  W.run(row.warm === undefined ? 2 : row.warm);
  if (row.go) row.go(w);
  const n = Math.round((row.secs || 0) / DT);
  for (let i = 0; i < n; i++) { W.frame(); if (row.each) row.each(w, (i + 1) * DT); }
  w.worth = worth();
  w.log = take();
  return w;
}

// [name, kind, row, moments expected, check on the one noted]
const THRESHOLDS = [
  ['hit of 11 damage', 'hit', { go: ({ me }) => emit('hurt', me, 11, jet({ z: 800 }), 'gun') }, 0],
  ['hit of 11.5 damage', 'hit', { go: ({ me }) => emit('hurt', me, 11.5, jet({ z: 800 }), 'gun') }, 1,
    (m) => { assert.ok(near(m.score, 34 + 11.5)); assert.equal(m.how, 'gun'); assert.equal(m.vic, 'me'); }],
  ['hit of 80 scores at most 50 more', 'hit', { go: ({ me }) => emit('hurt', me, 80, null, 'missile') }, 1,
    (m) => { assert.equal(m.score, 84); assert.equal(m.by, -99); assert.equal(m.how, 'missile'); }],
  ...[[94, 1], [96, 0]].map(([off, n]) => [`missile passing ${off} m off`, 'near', {
    go: (w) => { w.m = missile({ x: off, z: -1000, v: [0, 0, 300], tgt: w.me, o: jet({ id: 77, z: -3000, dir: [0, 0, 1] }) }); },
    secs: 3, each: (w) => move(w.m),
  }, n, (m) => { assert.equal(m.d, 94); assert.ok(near(m.score, 48 + 1 / 3, 0.05)); assert.equal(m.by, 77);
    assert.ok(near(m.tc, m.t - 0.25, 0.05), `closest ${m.tc} before it was away ${m.t}`); }]),
  ['missile passing 94 m off after a hit taken', 'near', {
    go: (w) => { w.m = missile({ x: 94, z: -1000, tgt: w.me, o: jet({ z: -3000, dir: [0, 0, 1] }) }); },
    secs: 3, each: (w, t) => { move(w.m); if (near(t, 1, DT / 2)) w.me.hurt(5, null, 'gun'); },
  }, 0],
  // Missiles that came and went leave no trace: the one after them is followed.
  ['a missile passing 94 m off after twenty that went', 'near', {
    go: (w) => {
      const o = jet({ z: -3000, dir: [0, 0, 1] });
      for (let i = 0; i < 20; i++) { missile({ x: 3000, z: -5000, tgt: w.me, o }); W.frame(); S.msls.length = 0; }
      w.m = missile({ x: 94, z: -1000, tgt: w.me, o });
    },
    secs: 3, each: (w) => move(w.m),
  }, 1],
  ['missile gone before it is 60 m past its closest', 'near', {
    go: (w) => { w.m = missile({ x: 94, z: -1000, tgt: w.me, o: jet({ z: -3000, dir: [0, 0, 1] }) }); },
    secs: 3, each: (w, t) => { move(w.m); if (near(t, 1.9, DT / 2)) S.msls.length = 0; },
  }, 0],
  ...[[189, 71, 1], [191, 71, 0], [150, 69, 0], [150, 71, 1]].map(([off, v, n]) => [
    `head-on pass ${off} m off closing at ${250 + v} m/s`, 'merge',
    { go: () => jet({ id: 5, x: off, z: -1500, dir: [0, 0, 1], sp: v }), secs: 6 }, n,
    (m) => { assert.equal(m.d, off); assert.ok(near(m.score, 26 + (190 - off) / 6, 0.01)); assert.equal(m.by, 5);
      assert.ok(near(m.tc, 2 + 1500 / (250 + v), 0.02), `closest at ${m.tc}`);
      assert.ok(m.t >= m.tc && m.t - m.tc < DT, `noted at the pass: ${m.t} for ${m.tc}`); }]),
  // Slow planes, so the geometry holds still while the clock runs.
  ...[
    ['500 m behind for 3.4 s', 500, 0, 0, 3.4, 0], ['500 m behind for 3.6 s', 500, 0, 0, 3.6, 1],
    ['990 m behind', 990, 0, 0, 4, 1], ['1010 m behind', 1010, 0, 0, 4, 0],
    ['19° off his nose', 500, 19, 0, 4, 1], ['21° off his nose', 500, 21, 0, 4, 0],
    ['noses 72° apart', 500, 0, 72, 4, 1], ['noses 73° apart', 500, 0, 73, 4, 0],
  ].map(([name, d, cone, apart, secs, n]) => [`enemy ${name}`, 'tailed', {
    go: ({ me }) => { aim(me, ...heading(deg(apart)), 1); jet({ id: 9, z: d, dir: heading(deg(cone)), sp: 1 }); }, secs,
  }, n, (m) => { assert.equal(m.by, 9); assert.equal(m.vic, 'me'); assert.equal(m.score, 30); }]),
  ['two enemies on the tail, 2 s each', 'tailed', {
    go: (w) => { aim(w.me, 0, 0, -1, 1); w.a = jet({ z: 500, sp: 1 }); }, secs: 4,
    each: (w, t) => { if (near(t, 2, DT / 2)) { w.a.gone = true; jet({ z: 600, sp: 1 }); } },
  }, 0],
  ...[[3.9, 0], [4.1, 1]].map(([secs, n]) => [`on his target's tail for ${secs} s`, 'chase', {
    go: ({ me }) => { aim(me, 0, 0, -1, 1); S.target = jet({ id: 4, z: -400, sp: 1 }); }, secs,
  }, n, (m) => { assert.equal(m.vic, 4); assert.equal(m.by, 'me'); assert.equal(m.score, 26); }]),
  ['on the tail of one not his target', 'chase', { go: ({ me }) => { aim(me, 0, 0, -1, 1); jet({ z: -400, sp: 1 }); }, secs: 5 }, 0],
  ...[
    [89, 230, 2, 1], [91, 230, 2, 0], [80, 211, 2, 1], [80, 209, 2, 0], [80, 230, 1.3, 0], [80, 230, 1.5, 1],
  ].map(([agl, sp, secs, n]) => [`${agl} m over the snow at ${sp} m/s for ${secs} s`, 'low', {
    go: ({ me }) => { aim(me, 0, 0, -1, sp); hold(me, agl); }, secs,
  }, n, (m) => { assert.equal(m.d, agl); assert.equal(m.vic, -99); assert.equal(m.by, -99); assert.equal(m.score, 40); }]),
  ['low and fast while landing', 'low', { go: ({ me }) => { me.ldg = true; hold(me, 60); }, secs: 2 }, 0],
  ...[[7.5, 0], [7.7, 1]].map(([g, n]) => [`pulling ${g} g`, 'pull', { go: ({ me }) => { me.g = g; }, secs: 0.5 }, n,
    (m) => { assert.ok(near(m.score, 16 + g)); assert.equal(m.vic, -99); }]),
  ...[[0, 4.9, 0], [0, 5.1, 1], [0.41, 6, 0], [0.39, 6, 1]].map(([y, secs, n]) => [
    `nose at ${y} for ${secs} s of the log`, 'calm', {
      warm: 0, go: ({ me }) => aim(me, 0, y, -Math.sqrt(1 - y * y), 250), secs,
    }, n, (m) => { assert.equal(m.score, 5); assert.equal(m.vic, -99); assert.equal(m.tail, 2); }]),
];

test('each kind just below and just above what notes it', T, () => {
  for (const [name, kind, row, n, check] of THRESHOLDS) {
    const { log } = fly(row);
    const list = of(log, kind);
    assert.equal(list.length, n, `${name}: ${list.length} ${kind} moments`);
    if (n && check) check(list[0]);
    for (const m of list) {
      assert.equal(m.tail, MOMENT[kind].tail, `${name}: tail`);
      for (const k of MOMENT[kind].own) assert.ok(k in m, `${name}: field ${k}`);
      assert.ok(m.f.length >= FRAMES, `${name}: ${m.f.length} frames`);
    }
  }
});

test('the kinds as data: caps, gaps and tails', () => {
  assert.deepEqual(
    Object.entries(MOMENT).map(([k, v]) => [k, v.cap, v.gap, v.tail, v.score]),
    [['kill', 5, 0, 5, 40], ['hit', 2, 4, 3, 34], ['near', 2, 9, 3, 48], ['merge', 2, 9, 3, 26], ['tailed', 1, 9, 3, 30],
      ['chase', 2, 9, 3, 26], ['low', 1, 9, 3, 40], ['pull', 2, 9, 3, 16], ['lost', 2, 0, 4, 58], ['down', 1, 0, 4, 200],
      ['calm', 1, 9, 2, 5], ['steal', 2, 0, 3, 120]]);
  assert.deepEqual(CAP, Object.fromEntries(Object.entries(MOMENT).map(([k, v]) => [k, v.cap])));
  assert.equal(LEAD, 11);
  assert.equal(CALLS, 60);
});

// [name, how, shooter ('me', 'friend' or none), claimed, score]
const KILLS = [
  ['gun kill by the player', 'gun', 'me', false, 104],
  ['missile kill of the claimed target', 'missile', 'me', true, 138],
  ['avalanche', 'avalanche', null, false, 110],
  ['crash', 'crash', null, false, 40],
  ['gun kill by a friend', 'gun', 'friend', false, 54],
  ['missile kill by nobody', 'missile', null, false, 48],
  ['a friend kills the claimed target', 'gun', 'friend', true, 54],
];

test('kill scores, and the fields taken from the fight', T, () => {
  for (const [name, how, shooter, claimed, score] of KILLS) {
    const w = fly({
      go: (w) => {
        const foe = jet({ id: 31, z: -900, name: 'Viper' });
        const friend = jet({ foe: false, id: 'p7', x: 400, name: 'Skarvel Two' });
        if (claimed) S.mine = foe;
        foe.struck = { arm: { id: 'heat' }, mid: 'x9', dir: { x: 0, y: 0, z: 1 } };
        foe.pos.y = 600 + 1400;
        emit('hurt', w.me, 30, foe, 'gun');
        const mate = jet({ foe: false, id: 'p8', x: -400, name: 'Skarvel Three' });
        mate.kill(foe, 'missile');
        foe.kill(shooter === 'me' ? w.me : shooter === 'friend' ? friend : null, how);
      },
      secs: 6,
    });
    const [k] = of(w.log, 'kill');
    assert.ok(k, name);
    assert.ok(near(k.score, score), `${name}: score ${k.score}`);
    assert.equal(k.how, how, name);
    assert.equal(k.mine, shooter === 'me', name);
    assert.equal(k.ally, shooter === 'friend' ? 'Skarvel Two' : '', name);
    assert.equal(k.paid, 30, name);
    assert.equal(k.owed, 'Skarvel Three', name);
    assert.equal(k.low, true, `${name}: 1400 m over the snow is low`);
    assert.equal(k.ace, false, name);
    const crash = how === 'crash' || how === 'avalanche';
    assert.deepEqual([k.arm, k.mid, k.dir], crash ? [null, null, null] : ['heat', 'x9', [0, 0, 1]], name);
    assert.equal(k.vic, 31);
    assert.equal(k.by, shooter === 'me' ? 'me' : shooter === 'friend' ? 'p7' : -99, name);
    assert.deepEqual(w.log.lost, [{ name: 'Skarvel Three', by: 31 }], name);
    assert.equal(of(w.log, 'lost')[0].how, 'missile', name);
    assert.equal(w.log.hurtBy.get(31), 30, name);
  }
  // High up and an ace.
  const w = fly({ go: (w) => { const foe = jet({ id: 3, z: -900 }); foe.ace = true; foe.pos.y = 600 + 1600; foe.kill(w.me, 'gun'); }, secs: 6 });
  const [k] = of(w.log, 'kill');
  assert.deepEqual([k.ace, k.low, k.paid, k.owed, k.ally], [true, false, 0, '', '']);
});

// [name, seconds since the leap, golden, giant, score]
const STEALS = [
  ['a quick leap', 2, false, false, 130],
  ['a golden jet', 2, true, false, 210],
  ['a giant, long after the leap', 9, false, true, 120],
  ['a leap 9 s before', 9, false, false, 60],
];

test('steals: scores, fields, the jet left and the new jet named Bandit', T, () => {
  for (const [name, ago, gold, giant, score] of STEALS) {
    let at = 0;
    const w = fly({
      go: (w) => {
        at = rec.t;
        emit('board', jet({ id: 12, z: -60, name: 'Ferro' }), w.me, { leapt: at - ago, hooked: at - 0.5, own: false, gold, giant });
      },
      warm: 10, secs: 4,
    });
    const [s] = of(w.log, 'steal');
    assert.ok(s, name);
    assert.equal(s.score, score, name);
    assert.deepEqual([s.me, s.vic, s.by, s.from, s.own, s.gold, s.giant], [12, 12, -99, 'me', false, gold, giant], name);
    assert.ok(near(s.leapt, at - ago) && near(s.hooked, at - 0.5), name);
    assert.equal(w.log.cast.get(12).name, 'Bandit', name);
    assert.equal(w.log.cast.get('me').name, 'Skarvel One', name);
  }
  for (const [name, o] of [['its own jet', { own: true, leapt: 5 }], ['no leap', { leapt: 0 }], ['a leap not a number', { leapt: NaN }],
    ['no fields', null]]) {
    const w = fly({ go: (w) => emit('board', jet({ z: -60 }), w.me, o), secs: 4 });
    assert.equal(of(w.log, 'steal').length, 0, name);
  }
});

test('a sixth kill pushes out the lowest of the five kept', T, () => {
  const w = fly({
    go: (w) => {
      const friend = jet({ foe: false, id: 'p2', x: 300 });
      KILLS.slice(0, 6).forEach(([, how, shooter, claimed], i) => {
        const foe = jet({ id: 40 + i, x: 100 * i, z: -900 });
        if (claimed) S.mine = foe;
        foe.kill(shooter === 'me' ? w.me : shooter === 'friend' ? friend : null, how);
      });
    },
    secs: 6,
  });
  const kills = of(w.log, 'kill');
  assert.equal(kills.length, 5);
  assert.deepEqual(kills.map((k) => k.score).sort((a, b) => a - b), [48, 54, 104, 110, 138]);
  assert.ok(!kills.some((k) => k.how === 'crash'), 'the crash, worth 40, is gone');
});

// [name, kind, trigger at a time after the start, first and second time, moments]
const GAPS = [
  ['hits 3.9 s apart', 'hit', (w) => emit('hurt', w.me, 20, null, 'gun'), 3.9, 1],
  ['hits 4.1 s apart', 'hit', (w) => emit('hurt', w.me, 20, null, 'gun'), 4.1, 2],
  ['pulls 8.9 s apart', 'pull', (w) => { w.me.g = 8; }, 8.9, 1],
  ['pulls 9.1 s apart', 'pull', (w) => { w.me.g = 8; }, 9.1, 2],
  ['kills in one step', 'kill', (w) => jet({ z: -900 }).kill(w.me, 'gun'), 0, 2],
  ['friends lost in one step', 'lost', () => jet({ foe: false, z: 500 }).kill(null, 'gun'), 0, 2],
];

test('gaps: the least time between two of a kind', T, () => {
  for (const [name, kind, fire, apart, n] of GAPS) {
    let second = false;
    const w = fly({
      go: (w) => { fire(w); if (apart === 0) fire(w); },
      secs: apart + 5,
      each: (w, t) => {
        if (kind === 'pull') w.me.g = 1;
        if (!second && apart > 0 && t >= apart - DT / 2) { second = true; fire(w); }
      },
    });
    assert.equal(of(w.log, kind).length, n, name);
  }
});

// [kind, what notes it]
const TAILS = [
  ['kill', (w) => jet({ z: -900 }).kill(w.me, 'gun')],
  ['hit', (w) => emit('hurt', w.me, 20, null, 'gun')],
  ['pull', (w) => { w.me.g = 8; }],
  ['lost', () => jet({ foe: false, z: 500 }).kill(null, 'missile')],
  ['down', (w) => w.me.kill(jet({ z: 900 }), 'missile')],
  ['steal', (w) => emit('board', jet({ z: -60 }), w.me, { leapt: rec.t - 1, hooked: rec.t - 0.3, own: false })],
];

test('tails: the footage runs from 11 s before a moment to its tail', T, () => {
  for (const [kind, fire] of TAILS) {
    const w = fly({ warm: 13, go: fire, secs: 7, each: (w) => { w.me.g = 1; } });
    const [m] = of(w.log, kind);
    assert.ok(m, kind);
    const first = m.f[0].t, last = m.f[m.f.length - 1].t;
    assert.ok(first >= m.t - LEAD && first < m.t - LEAD + 1 / 40, `${kind}: first frame ${first} for ${m.t}`);
    assert.ok(last <= m.t + m.tail && last > m.t + m.tail - 1 / 40, `${kind}: last frame ${last}, tail ${m.tail}`);
    assert.ok(Math.abs(m.f.length - 45 * (LEAD + m.tail)) <= 2, `${kind}: ${m.f.length} frames`);
  }
  // The calm moment, 2 s of tail, comes by itself 5 s into the log.
  const [c] = of(fly({ warm: 0, secs: 9 }).log, 'calm');
  assert.ok(c.f[c.f.length - 1].t <= c.t + 2 && c.f[c.f.length - 1].t > c.t + 2 - 1 / 40);
});

test('a moment keeps the events of its window and every avalanche', T, () => {
  const w = fly({
    warm: 0,
    go: (w) => {
      W.run(0.5); rec.event('av', { p: [0, 900, 0], c: 300 });
      W.run(0.5); rec.event('boom', { p: [1, 2, 3], v: [0, 0, 0], s: 1, tag: 'early' });
      W.run(11.5); rec.event('boom', { p: [1, 2, 3], v: [0, 0, 0], s: 1, tag: 'late' });
      W.run(0.5); jet({ z: -900 }).kill(w.me, 'gun');
    },
    secs: 6,
  });
  const [k] = of(w.log, 'kill');
  const tags = k.e.map((e) => e.tag || e.k);
  assert.ok(tags.includes('av'), 'the avalanche of 12.5 s before');
  assert.ok(!tags.includes('early'), 'a boom 12 s before is outside');
  assert.ok(tags.includes('late'), 'a boom 0.5 s before');
  assert.ok(k.e.every((e) => e.k === 'av' || (e.t >= k.t - LEAD && e.t <= k.t + k.tail)));
});

// [name, kill time, seconds flown after it before the hand-over, worth and kept]
const EARLY = [
  ['a kill at 1.2 s taken at once', 1.2, 0, false],
  ['a kill at 1.2 s flown past its tail', 1.2, 6, false],
  ['a kill at 1.5 s taken at once', 1.5, 0, true],
  ['a kill at 1.5 s flown past its tail', 1.5, 6, true],
  ['a kill at 3 s taken within its tail', 3, 1, true],
];

test('a kill with too little flight before it never reaches a film; worth says the same as the log', T, () => {
  for (const [name, at, after, kept] of EARLY) {
    const w = fly({ warm: at, go: (w) => jet({ z: -900 }).kill(w.me, 'gun'), secs: after });
    assert.equal(w.worth, kept, `${name}: worth`);
    assert.equal(w.log.moments.some((m) => END.includes(m.kind)), kept, `${name}: kept`);
  }
  // Nothing but hits, pulls and calm: no film.
  const w = fly({ warm: 6, go: (w) => { emit('hurt', w.me, 30, null, 'gun'); w.me.g = 9; }, secs: 5 });
  assert.equal(w.worth, false);
  assert.ok(w.log.moments.length >= 3 && !w.log.moments.some((m) => END.includes(m.kind)));
});

// What `worth` promises, the editor keeps: a log worth a film plans one, any other none.
const LOGS = [
  ...EARLY.map(([name, at, after]) => [name, { warm: at, go: (w) => jet({ z: -900 }).kill(w.me, 'gun'), secs: after }]),
  ['shot down at 4 s', { warm: 4, go: (w) => w.me.kill(jet({ z: 900 }), 'missile'), secs: 1 }],
  ['shot down at 1 s', { warm: 1, go: (w) => w.me.kill(jet({ z: 900 }), 'missile'), secs: 6 }],
  ['a steal at 6 s', { warm: 6, go: (w) => emit('board', jet({ z: -60 }), w.me, { leapt: rec.t - 1, hooked: rec.t - 0.3, own: false }), secs: 4 }],
  ['hits and a hard pull', { warm: 6, go: (w) => { emit('hurt', w.me, 30, jet({ z: 800 }), 'gun'); w.me.g = 9; }, secs: 4 }],
];

test('a log worth a film plans one, and only such a log', T, () => {
  for (const [name, row] of LOGS) {
    const w = fly(row);
    const film = plan(w.log, { seed: 7 });
    assert.equal(film !== null, w.worth, `${name}: worth ${w.worth}, film ${film ? film.kind : null}`);
  }
});

test('take hands over the log with the waiting moments and starts afresh', T, () => {
  const me = sky();
  const foe = jet({ id: 21, z: -900, name: 'Hawk' });
  W.run(3);
  foe.kill(me, 'gun');
  W.run(1);
  const at = rec.t;
  assert.equal(worth(), true, 'a waiting kill is worth a film');
  const log = take();
  const [k] = of(log, 'kill');
  assert.ok(k && k.f[k.f.length - 1].t <= at, 'kept before its tail, with the footage so far');
  assert.deepEqual([log.sky, log.mode, log.me, log.wave, log.start], ['day', S.gameId, 'me', S.wave, 0]);
  assert.deepEqual(log.end, { hp: me.hp, msl: me.msl, ammo: me.ammo, alive: true });
  assert.ok(Math.abs(log.date - Date.now()) < 60000);
  assert.deepEqual(new Set(log.cast.keys()), new Set([21, 'me']));
  assert.equal(log.cast.get(21).name, 'Hawk');
  assert.equal(log.cast.get(21).craft, foe.craft.id);
  assert.deepEqual(log.cast.get('me').load, me.arms.load);
  assert.notEqual(log.cast.get('me').load, me.arms.load, 'a copy of the loadout');
  assert.equal(log.hp, 100);
  // The kill is not kept twice, and the fresh log begins at the hand-over.
  W.run(6);
  assert.equal(worth(), false);
  const next = take();
  assert.equal(of(next, 'kill').length, 0);
  assert.ok(near(next.start, at));
  assert.equal(journal.take, take);
});

test('the radio: every call on air while playing, the newest 60', T, () => {
  sky();
  clearComms();
  for (let i = 0; i < 62; i++) {
    call('Tower', 'Call ' + i, { say: 'call ' + i, voice: 'Tower' });
    for (let k = 0; k < 4; k++) updateComms(1, null);
    W.frame();
  }
  S.mode = 'menu';
  call('Tower', 'Not in play');
  for (let k = 0; k < 4; k++) updateComms(1, null);
  S.mode = 'play';
  const { calls } = take();
  assert.equal(calls.length, 60);
  assert.deepEqual(calls.map((c) => c.text), Array.from({ length: 60 }, (_, i) => 'Call ' + (i + 2)));
  assert.deepEqual(Object.keys(calls[0]).sort(), ['say', 't', 'text', 'voice', 'who']);
  assert.equal(calls[0].say, 'call 2');
  assert.ok(calls.every((c, i) => i === 0 || c.t > calls[i - 1].t), 'recorder times, in order');
});

test('the lowest health of the flight', T, () => {
  const w = fly({ go: ({ me }) => { me.hp = 55; }, secs: 1, each: ({ me }, t) => { if (near(t, 0.5, DT / 2)) me.hp = 90; } });
  assert.equal(w.log.hp, 55);
});

test('hostile: bad damage, "__proto__" ids and 10 kB names', T, () => {
  const long = 'W'.repeat(10240);
  const w = fly({
    go: (w) => {
      const foe = jet({ id: '__proto__', z: -900, name: long });
      const friend = jet({ foe: false, id: 'constructor', x: 300, name: long });
      for (const d of [NaN, -5, Infinity, -Infinity, 0, '30', null, undefined, {}]) emit('hurt', w.me, d, foe, 'gun');
      emit('hurt', w.me, 1e9, foe, long);
      emit('hurt', w.me, 20, { id: {} }, 'gun');
      emit('hurt', w.me, 20, { id: '__proto__', name: 5 });
      emit('hurt', null, 20, foe);
      emit('hurt', w.me);
      friend.kill(foe, long);
      foe.struck = { arm: { id: 5 }, mid: {}, dir: [NaN, 0, 0] };
      foe.kill(w.me, 'gun');
      emit('kill', null, null, null);
      emit('kill', {}, {}, 7);
      emit('lost', { id: '__proto__' }, null, {});
      emit('down', {}, { id: NaN });
      emit('board', jet({ id: 'hasOwnProperty', z: -50, name: long }), null, { leapt: 1e308, hooked: 'soon', gold: 'yes' });
    },
    secs: 6,
  });
  const { log } = w;
  assert.equal(log.hurtBy.get('__proto__'), 1000 + 20, 'one hit counts for at most 1000');
  assert.equal(Object.getPrototypeOf(log.hurtBy), Map.prototype);
  for (const [id, e] of log.cast) {
    assert.ok(typeof e.name === 'string' && e.name.length <= NAME, `cast ${String(id)}: a name of ${e.name.length}`);
  }
  assert.equal(log.cast.get('__proto__').name, 'W'.repeat(NAME));
  assert.ok(log.lost.every((l) => typeof l.name === 'string' && l.name.length <= NAME));
  const [k] = of(log, 'kill').filter((m) => m.vic === '__proto__');
  assert.deepEqual([k.arm, k.mid, k.dir, k.paid], [null, null, null, 1020]);
  assert.ok(log.moments.every((m) => m.how === undefined || m.how.length <= 16));
  const bad = numbers(log).filter((x) => !Number.isFinite(x));
  assert.deepEqual(bad, [], 'no number that is not finite');
  assert.deepEqual(Object.keys(Object.prototype), [], 'nothing lands on the shared prototype');
});
