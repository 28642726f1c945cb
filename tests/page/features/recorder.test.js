import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { Recorder } from '../../../page/scripts/features/replay-director.js';
import { plane, munition } from '../fixtures/records.js';

const run = (r, seconds, dt, planes = [], msls = [], each) => {
  const n = Math.round(seconds / dt);
  for (let i = 0; i < n; i++) { if (each) each(r, i); r.step(dt, planes, msls); }
};

test('at most 45 frames a second and at most one a step', () => {
  for (const [dt, perSecond] of [[1 / 20, 20], [1 / 30, 30], [1 / 45, 45], [1 / 60, 45], [1 / 144, 45], [0.2, 5]]) {
    const r = new Recorder();
    let most = 0;
    for (let i = 0, n = Math.round(4 / dt); i < n; i++) {
      const before = r.f.length;
      r.step(dt, [plane()], []);
      most = Math.max(most, r.f.length - before);
    }
    assert.equal(most, 1, `dt ${dt}: never two frames in one step`);
    // Count over the last two seconds, away from the start.
    const rate = r.f.filter((x) => x.t > r.t - 2 - 1e-9).length / 2;
    assert.ok(Math.abs(rate - perSecond) <= 0.5, `dt ${dt}: ${rate} frames a second`);
  }
});

test('frames cover the last 19 s; events 19 s, avalanches 60 s', () => {
  const r = new Recorder();
  const at = new Vector3(10, 20, 30);
  run(r, 80, 1 / 60, [plane()], [], (rr, i) => {
    if (i % 60 === 0) rr.event('boom', { p: at, v: [0, 0, 0], s: 1 });
    if (i % 600 === 0) rr.event('av', { p: at, c: 260 });
  });
  const f = r.f;
  assert.ok(f[0].t >= r.t - 19 - 1e-9, 'nothing older than 19 s');
  assert.ok(f[0].t <= r.t - 19 + 1 / 45 + 1e-9, 'nothing within 19 s dropped');
  assert.ok(Math.abs(f.length - 19 * 45) <= 1);
  const booms = r.e.filter((e) => e.k === 'boom'), avs = r.e.filter((e) => e.k === 'av');
  assert.ok(booms.every((e) => e.t >= r.t - 19 - 1e-9) && booms.length >= 18 && booms.length <= 20);
  assert.ok(avs.every((e) => e.t >= r.t - 60 - 1e-9) && avs.length === 6, `${avs.length} avalanches kept`);
  assert.ok(r.e.every((e, i, l) => i === 0 || l[i - 1].t <= e.t), 'events oldest first');
});

test('a frame: every plane in the fight, the person outside a jet, every munition', () => {
  const r = new Recorder();
  const p = plane({ id: 7, pos: new Vector3(1, 2, 3), hp: 55, foe: true, sf: { el: 0.2, rl: -0.1 }, sp: 250, g: 3, burn: 1, aoa: 0.1 });
  const dead = plane({ id: 8, alive: false, hp: 0, wingOff: 1, sf: undefined });
  const skipped = [plane({ id: 9, gone: true }), plane({ id: 10, gs: 'roll' }), plane({ id: 11, away: true })];
  const m = munition({ id: 'x3', pos: new Vector3(4, 5, 6), f: new Vector3(0, 1, 0), t: 1.5, sp: 400 });
  const remotes = new Map([['ab3', { id: 'ab3', pos: new Vector3(7, 8, 9), f: new Vector3(1, 0, 0), t: 2, sp: 500, arm: 5 }]]);
  r.who = () => ({ pos: new Vector3(0, 100, 0), q: { x: 0, y: 0, z: 0, w: 1 }, pose: 2 });
  r.step(1 / 30, [p, dead, ...skipped], [m], remotes);
  const [fr] = r.f;
  assert.deepEqual(fr.p.map((row) => row[0]), [7, 8]);
  assert.deepEqual(fr.p[0], [7, 1, 2, 3, 0, 0, 0, 1, 0, 0, -230, 3, 1, 55, 1, 0.1, 0.2, -0.1, -1, 250]);
  assert.equal(fr.p[1][13], -1, 'health -1 once dead');
  assert.deepEqual(fr.p[1].slice(16, 19), [0, 0, 1]);
  assert.deepEqual(fr.j, [0, 100, 0, 0, 0, 0, 1, 2]);
  assert.deepEqual(fr.m, [['x3', 4, 5, 6, 0, 1, 0, 1.5, 'me', 400, 'heat'], ['ab3', 7, 8, 9, 1, 0, 0, 2, 0, 500, 5]]);
  r.who = () => null;
  r.step(1 / 30, [p], []);
  assert.equal('j' in r.f[1], false);
});

test('a numbered side is recorded as that number, so rivals stay apart in a replay', () => {
  const r = new Recorder();
  const sides = [false, true, 3, 7, 904];
  r.step(1 / 30, sides.map((foe, i) => plane({ id: i + 1, foe })), []);
  assert.deepEqual(r.f[0].p.map((row) => row[14]), [0, 1, 3, 7, 904]);
});

test('shift keeps recorded positions continuous across a re-centring', () => {
  const r = new Recorder();
  const p = plane({ id: 1, pos: new Vector3(30700, 500, -30700), vel: new Vector3(300, 0, -300) });
  const m = munition({ pos: new Vector3(30700, 500, -30700) });
  const dt = 1 / 45;
  for (let i = 0; i < 90; i++) {
    p.pos.addScaledVector(p.vel, dt);
    m.pos.copy(p.pos);
    if (p.pos.x > 30720) {   // the world moves back one tile in x and forward one in z
      p.pos.x -= 40960; p.pos.z += 40960; m.pos.copy(p.pos);
      r.shift(40960, -40960);
    }
    r.step(dt, [p], [m]);
    if (i === 45) r.event('rail', { p: p.pos, q: new Vector3(p.pos.x + 100, 0, p.pos.z), a: 16, by: 1 });
  }
  const xs = r.f.map((fr) => fr.p[0][1]), zs = r.f.map((fr) => fr.p[0][3]);
  for (let i = 1; i < xs.length; i++) {
    assert.ok(Math.abs(xs[i] - xs[i - 1] - 300 * dt) < 1e-6, `x continuous at frame ${i}`);
    assert.ok(Math.abs(zs[i] - zs[i - 1] + 300 * dt) < 1e-6, `z continuous at frame ${i}`);
  }
  assert.ok(xs[xs.length - 1] > 40960 * 0.75, 'recorded x went on past the re-centring');
  assert.ok(r.f.every((fr) => fr.m[0][1] === fr.p[0][1]));
  const [rail] = r.e;
  assert.ok(Math.abs(rail.p[0] - xs[45]) < 1e-6 && Math.abs(rail.q[0] - rail.p[0] - 100) < 1e-6);
});

test('a kill becomes a clip after its 5 s tail, with 13 s before it', () => {
  const r = new Recorder();
  const shooter = plane({ id: 'me', foe: false });
  const victim = plane({ id: 3, struck: { arm: 'heat', mid: 'x9', dir: new Vector3(0, 0, -1) } });
  run(r, 20, 1 / 60, [shooter, victim], [], (rr, i) => { if (i % 120 === 0) rr.event('gun', { p: [0, 0, 0] }); });
  r.event('av', { p: [0, 0, 0], c: 260 });
  run(r, 10, 1 / 60, [shooter, victim], []);
  const tKill = r.t;
  r.kill(victim, shooter, 'missile', 85);
  run(r, 4.9, 1 / 60, [shooter, victim]);
  assert.equal(r.clips.length, 0, 'not a clip before its tail');
  assert.equal(r.ready(), false);
  run(r, 0.2, 1 / 60, [shooter, victim]);
  assert.equal(r.ready(), true);
  const [c] = r.clips;
  assert.deepEqual({ t: c.t, vic: c.vic, by: c.by, how: c.how, score: c.score, arm: c.arm, mid: c.mid, dir: c.dir },
    { t: tKill, vic: 3, by: 'me', how: 'missile', score: 85, arm: 'heat', mid: 'x9', dir: [0, 0, -1] });
  assert.ok(c.f.every((fr) => fr.t > tKill - 13) && c.f[0].t <= tKill - 13 + 1 / 45 + 1e-9);
  assert.ok(c.f[c.f.length - 1].t >= tKill + 5 - 1e-9);
  const guns = c.e.filter((e) => e.k === 'gun');
  assert.ok(guns.length > 0 && guns.every((e) => e.t > tKill - 13));
  assert.equal(c.e.filter((e) => e.k === 'av').length, 1, 'the avalanche 10 s before is kept');
  assert.ok(c.e[0].k === 'av' || c.e[0].t > tKill - 13);
});

test('crashes and avalanches carry no weapon; no shooter is -99', () => {
  for (const how of ['crash', 'avalanche']) {
    const r = new Recorder();
    r.kill(plane({ id: 4, struck: { arm: 'heat', mid: 'x1', dir: [1, 0, 0] } }), null, how, 10);
    assert.deepEqual([r.req[0].by, r.req[0].arm, r.req[0].mid, r.req[0].dir], [-99, null, null, null]);
  }
});

test('only the three best clips survive', () => {
  const cases = [
    { scores: [50, 90, 70], want: [90, 70, 50] },
    { scores: [50, 90, 70, 30], want: [90, 70, 50] },
    { scores: [50, 90, 70, 80], want: [90, 80, 70] },
    { scores: [60, 60, 60, 60], want: [60, 60, 60] },
    { scores: [10], want: [10] },
    // A list is several kills in one step (one blast): each is weighed against the best three.
    { scores: [100, 50, 40, [90, 60]], want: [100, 90, 60] },
    { scores: [[30, 20, 80, 70, 10]], want: [80, 70, 30] },
  ];
  for (const c of cases) {
    const r = new Recorder();
    let id = 100;
    c.scores.forEach((s) => {
      for (const one of [].concat(s)) r.kill(plane({ id: id++ }), null, 'gun', one);
      run(r, 6, 1 / 30);
    });
    assert.deepEqual(r.clips.map((x) => x.score), c.want, c.scores.join(','));
    if (c.scores.length === 4 && c.scores[0] === 60) assert.deepEqual(r.clips.map((x) => x.vic), [100, 101, 102], 'ties keep the earlier');
  }
});

test('reset forgets kills and clips; clear forgets everything but who', () => {
  const r = new Recorder();
  const who = () => null;
  r.who = who;
  r.shift(40960, 0);
  r.event('boom', { p: [0, 0, 0] });
  r.kill(plane(), null, 'gun', 60);
  run(r, 6, 1 / 30, [plane()]);
  r.kill(plane(), null, 'gun', 60);
  r.reset();
  assert.deepEqual([r.req.length, r.clips.length], [0, 0]);
  assert.ok(r.f.length > 0 && r.e.length === 1 && r.ox === 40960);
  r.clear();
  assert.deepEqual([r.f.length, r.e.length, r.t, r.acc, r.ox, r.oz], [0, 0, 0, 0, 0, 0]);
  assert.equal(r.who, who);
});

test('an event keeps the values of the vectors it was given, not the vectors', () => {
  const r = new Recorder();
  r.shift(100, -100);
  const scratch = new Vector3(1, 2, 3);
  const e = r.event('boom', { p: scratch, v: scratch, s: 2 });
  scratch.set(9, 9, 9);
  assert.deepEqual([e.p, e.v, e.s, e.k], [[101, 2, -97], [1, 2, 3], 2, 'boom']);
});

test('kept clips and frames read earlier stay as they were once the ring wraps', () => {
  const r = new Recorder();
  const a = plane({ id: 1 }), b = plane({ id: 2 });
  const m = munition({ id: 'x1' });
  const fly = (k) => { a.pos.set(k, 1, 2); b.pos.set(-k, 3, 4); m.pos.set(k, k, k); };
  r.who = () => ({ pos: a.pos, q: a.q, pose: 1 });
  run(r, 15, 1 / 60, [a, b], [m], (rr, i) => fly(i));
  r.kill(b, a, 'missile', 60);
  run(r, 6, 1 / 60, [a, b], [m], (rr, i) => fly(1000 + i));
  const [clip] = r.clips;
  const held = r.f;
  const keep = structuredClone({ clip, held });
  // More than a whole window of different flight, with fewer planes, no munitions and
  // nobody outside a jet, so every slot those frames came from is written again.
  r.who = null;
  run(r, 25, 1 / 60, [a], [], (rr, i) => fly(5000 + i));
  assert.deepEqual(structuredClone({ clip, held }), keep);
  assert.ok(r.f.every((fr) => fr.p.length === 1 && fr.m.length === 0 && !('j' in fr) && fr.p[0][1] >= 5000),
    'reused slots show only what was written last');
});

test('a frame shows exactly the planes and munitions of its step as the numbers change', () => {
  const r = new Recorder();
  // Planes, munitions, step and seconds per stretch of flight: counts up, past
  // anything seen before, and back down; sparse frames first, so the ring is already
  // going round when denser frames make it grow.
  const stretches = [[2, 1, 0.2, 25], [30, 20, 1 / 45 + 1e-9, 8], [5, 0, 1 / 60, 8], [40, 3, 1 / 45 + 1e-9, 8], [1, 2, 1 / 30, 8]];
  const planes = Array.from({ length: 40 }, (_, i) => plane({ id: i }));
  const msls = Array.from({ length: 20 }, (_, i) => munition({ id: 'x' + i }));
  let k = 0;
  for (const [np, nm, dt, seconds] of stretches) {
    const k0 = k;
    for (let i = 0, n = Math.round(seconds / dt); i < n; i++, k++) {
      for (const p of planes) p.pos.set(k, p.id, 0);
      for (const m of msls) m.pos.set(k, 0, 0);
      r.step(dt, planes.slice(0, np), msls.slice(0, nm));
    }
    const last = r.f[r.f.length - 1];
    const at = last.p[0][1];   // the step that wrote it
    assert.ok(at >= k - 2, `${np} planes, ${nm} munitions: the last frame is from the last steps`);
    assert.deepEqual(last.p.map((row) => [row[0], row[1], row[2]]), planes.slice(0, np).map((p) => [p.id, at, p.id]));
    assert.deepEqual(last.m.map((row) => [row[0], row[1]]), msls.slice(0, nm).map((m) => [m.id, at]));
    // A step of 1/45 s or more writes a frame every step: none may go missing.
    const steps = r.f.map((fr) => fr.p[0][1]).filter((x) => x >= k0);
    if (dt > 1 / 45) {
      assert.ok(steps.length > 0 && steps[steps.length - 1] === k - 1 && steps.every((x, i) => i === 0 || x === steps[i - 1] + 1),
        `every frame of ${dt} s steps`);
    }
  }
  assert.ok(r.f.every((fr, i, l) => i === 0 || l[i - 1].t < fr.t), 'frames oldest first');
});
