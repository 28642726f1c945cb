// The firing range in the headless world over the game's own terrain: options held to
// their bounds, the stated errors, every kind of scene, the trigger, the quiet rules
// that end a run, the hit log, how targets fly, and the test console it joins.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { plug, ask, each } from '../../../page/scripts/core/plug.js';
import { key } from '../../../page/scripts/core/state.js';
import { arm } from '../../../page/scripts/arms/index.js';
import { shift } from '../../../page/scripts/sim/step.js';
import { launch as fire } from '../../../page/scripts/arms/sim.js';
import {
  feature, range, stage, tick, rangeEnd, scene, options, findSlope, weaponOf, SPIRAL, QUIET,
} from '../../../page/scripts/arms/range.js';

const { S } = W;
// Registered here as the page registers it under its test flag (its place is fixed by id).
plug(feature);

const TIME = { timeout: 120000 };
const real = () => W.reset({ height: W.terrain(), seed: 7 });
const flatDist = (a, b) => Math.hypot(a.x - b.x, a.z - b.z);
const headingOf = (p) => Math.atan2(p.f.x, -p.f.z);
const angle = (a, b) => Math.abs(Math.atan2(Math.sin(a - b), Math.cos(a - b)));

test('options: defaults by kind, and anything non-finite, huge or of the wrong type held', () => {
  const cases = [
    // [weapon, options, what must come out]
    ['cannon', {}, { dist: 600, n: 1, seconds: 30, at: 'air', diff: 1, move: 'straight', shots: 1, from: 1500 }],
    ['icicle', {}, { dist: 1000, at: 'air' }],
    ['sunlance', {}, { dist: 900 }],
    ['longshot', {}, { dist: 5000 }],
    ['heat', {}, { dist: 5000 }],      // its seeker reaches 6.5 km
    ['whiplash', {}, { dist: 1500 }],
    ['hound', {}, { dist: 1500 }],     // 6 km is not beyond 6 km
    ['sledge', {}, { at: 'ground' }],
    ['bomblet', {}, { at: 'ground' }],
    ['flares', {}, { at: 'air' }],
    ['cannon', { seconds: 1e9, n: 1e6, dist: 1e12, pairs: 99, diff: 7 }, { seconds: 300, n: 12, dist: 20000, pairs: 6, diff: 2 }],
    ['cannon', { seconds: NaN, n: Infinity, dist: -Infinity, off: NaN, sp: NaN }, { seconds: 30, n: 1, dist: 600, off: 0, sp: 250 }],
    ['cannon', { seconds: -5, n: 0, dist: 0, tsp: 0, hp: -1 }, { seconds: 1 / 60, n: 1, dist: 30, tsp: 60, hp: 1 }],
    ['cannon', { seconds: '20', n: '3', move: 'loop', at: 'moon', by: 'friend', face: 'away', wx: 'hail' },
      { seconds: 30, n: 1, move: 'straight', at: 'air', by: '', face: '', wx: '' }],
    ['cannon', { n: 3.9, shots: 2.5, diff: 0.5 }, { n: 3, shots: 2, diff: 0 }],
    ['cannon', { flares: 'constructor' }, { flares: true }],
    ['cannon', { flares: 'heat' }, { flares: true }],
    ['cannon', { flares: 'chaff' }, { flares: 'chaff' }],
    ['cannon', { aim: 0, keep: 1, jet: 'yes' }, { aim: true, keep: false, jet: false }],
  ];
  for (const [id, o, want] of cases) {
    const got = options(arm(id), o);
    for (const k of Object.keys(want)) assert.equal(got[k], want[k], `${id} ${JSON.stringify(o)}: ${k}`);
  }
  // Not a record at all: every default.
  for (const o of [null, 5, 'dist', [1, 2], undefined]) assert.equal(options(arm('cannon'), o).dist, 600);
  // An option inherited rather than given is not read.
  assert.equal(options(arm('cannon'), Object.create({ dist: 100 })).dist, 600);
});

test('an id that is not exactly a weapon fails with its name in double quotes; a failed stage leaves the scene up', TIME, () => {
  real();
  const kept = stage('cannon', {});
  assert.equal(kept.id, 'cannon');
  const t = scene.targets[0];
  for (const id of ['constructor', 'toString', '__proto__', 'hasOwnProperty', 'Cannon', 'cannon ', '', 'ember']) {
    assert.throws(() => stage(id), { message: `no weapon called "${id}"` }, id);
    assert.throws(() => range(id, { seconds: 1 }), { message: `no weapon called "${id}"` }, id);
  }
  assert.throws(() => stage(42), { message: 'no weapon called "42"' });
  assert.throws(() => stage(undefined), { message: 'no weapon called "undefined"' });
  assert.throws(() => stage({ toString() { throw new Error('boom'); } }), { message: 'no weapon called "object"' });
  assert.throws(() => stage('x'.repeat(1e6)), { message: `no weapon called "${'x'.repeat(200)}…"` });
  assert.equal(weaponOf('constructor'), null);
  assert.equal(scene.on, true);
  assert.equal(scene.targets[0], t);
  assert.ok(S.planes.includes(t) && t.alive);
  rangeEnd();
});

test('the slope search: a loaded face with open air downhill, or the stated error once the spiral ends', TIME, () => {
  real();
  const f = findSlope(9000, 14000);
  assert.ok(f, 'the game\'s terrain has a loaded face');
  assert.ok(W.av.loaded(f.x, f.z));
  const h = W.groundH(f.x, f.z);
  assert.ok(W.groundH(f.x + f.dx * 700, f.z + f.dz * 700) <= h - 100);
  assert.ok(W.groundH(f.x + f.dx * 1500, f.z + f.dz * 1500) <= h - 350);
  const r = Math.hypot(f.x - 9000, f.z - 14000);
  assert.ok(r >= SPIRAL.from - 1 && r <= SPIRAL.to, `${r} m out`);
  // Rolling valleys nowhere above 1250 m: the spiral runs out at 30 km and says so.
  W.reset({ height: W.rolling });
  stage('cannon', {});
  const before = scene.targets[0];
  const t0 = performance.now();
  assert.equal(findSlope(9000, 14000), null);
  assert.throws(() => stage('whiteout', { at: 'slope' }), { message: 'no loaded slope found' });
  assert.ok(performance.now() - t0 < 20000, 'the search ends');
  assert.equal(scene.targets[0], before, 'the old scene is still up');
  rangeEnd();
});

test('air, ground and slope scenes: where the jet and the targets are, and what they carry', TIME, () => {
  real();
  // In the air: heading 5.2 at 250 m/s from (9000, 14000) at 4300 m; targets dist + 30 i
  // out, turned to alternate sides, 70 m further aside each, facing the player with "at".
  stage('heat', { n: 3, off: 20, dist: 2000, face: 'at', hp: 250 });
  const me = S.me;
  assert.deepEqual([Math.round(me.pos.x), Math.round(me.pos.y), Math.round(me.pos.z), Math.round(me.sp)], [9000, 4300, 14000, 250]);
  assert.ok(angle(headingOf(me), 5.2) < 1e-6);
  const side = new Vector3(-me.f.z, 0, me.f.x).normalize();
  scene.targets.forEach((t, i) => {
    const s = i % 2 ? -1 : 1;
    const b = 5.2 + s * 20 * Math.PI / 180;
    const want = new Vector3(me.pos.x + Math.sin(b) * (2000 + 30 * i), 4300, me.pos.z - Math.cos(b) * (2000 + 30 * i))
      .addScaledVector(side, 70 * i * s);
    assert.ok(t.pos.distanceTo(want) < 1e-6, `target ${i}`);
    assert.ok(t.foe && t.hp === 250 && Math.abs(t.sp - 250) < 1e-9);
    assert.ok(angle(headingOf(t), Math.atan2(me.pos.x - t.pos.x, -(me.pos.z - t.pos.z))) < 1e-6, `target ${i} faces the player`);
  });
  // The weapon on the first two stations, the cannon and flares in the other slots.
  assert.deepEqual(me.arms.load, { gun: 'cannon', s1: 'heat', s2: 'heat', decoy: 'flares' });
  assert.equal(S.target, scene.targets[0]);
  // A gun-slot weapon takes the gun slot unless it is podded; pairs widen the stations.
  stage('sunlance', {});
  assert.deepEqual(S.me.arms.load, { gun: 'sunlance', decoy: 'flares' });
  stage('hammer', { pod: true, pairs: 2 });
  assert.deepEqual(S.me.arms.load, { gun: 'cannon', s1: 'hammer', s2: 'hammer', s3: 'hammer', s4: 'hammer', decoy: 'flares' });
  stage('tagalong', {});
  assert.deepEqual(S.me.arms.load, { gun: 'cannon', decoy: 'tagalong' });
  stage('bomblet', {});
  assert.deepEqual(S.me.arms.load, { gun: 'cannon', s1: 'bomblet', s2: 'bomblet', decoy: 'flares' }, 'fitted without the tag check');

  // On the ground: buildings "Range" 6 m up at dist + 1500 + 60 i ahead and 40 i aside,
  // the player `alt` above the highest ground on the way.
  stage('sledge', { n: 2, alt: 500 });
  const b = scene.targets;
  assert.deepEqual(b.map((p) => [p.name, p.r, p.hp, p.prop]), [['Range', 12, 300, true], ['Range', 12, 300, true]]);
  b.forEach((p, i) => {
    assert.ok(Math.abs(p.pos.y - W.groundH(p.pos.x, p.pos.z) - 6) < 1e-6);
    assert.ok(Math.abs(flatDist(p.pos, S.me.pos) - Math.hypot(1500 + 1500 + 60 * i, 40 * i)) < 1e-6, `building ${i}`);
    assert.ok(S.props.includes(p) && scene.meshes[i].parent === S.scene);
  });
  let top = -Infinity;
  for (let i = 0; i < 12; i++) {
    const k = i / 11;
    top = Math.max(top, W.groundH(S.me.pos.x + (b[1].pos.x - S.me.pos.x) * k, S.me.pos.z + (b[1].pos.z - S.me.pos.z) * k));
  }
  assert.ok(Math.abs(S.me.pos.y - top - 500) < 1e-6);
  // With `jet`, enemy jets held 22 m above the ground where the buildings would be: they
  // stay put and never fire.
  stage('cannon', { at: 'ground', jet: true, n: 2, seconds: 2 });
  const held = scene.targets.map((p) => p.pos.clone());
  for (let i = 0; i < 120; i++) tick();
  scene.targets.forEach((p, i) => {
    assert.ok(!p.prop && p.alive && p.pos.distanceTo(held[i]) < 1e-9, `jet ${i} held`);
    assert.ok(Math.abs(p.pos.y - W.groundH(p.pos.x, p.pos.z) - 22) < 1e-6);
    assert.equal(p.gun, false);
  });
  assert.equal(S.bullets.filter((x) => scene.targets.includes(x.o)).length, 0);

  // Under a loaded face: the player 2100 m downhill and 420 m above it, nose on it; the
  // jet 60 m up, 420 m downhill of it.
  stage('whiteout', { at: 'slope' });
  const f = scene.face, j = scene.targets[0];
  assert.ok(Math.abs(flatDist(S.me.pos, f) - 2100) < 1e-6 && Math.abs(S.me.pos.y - f.y - 420) < 1e-6);
  const toFace = new Vector3(f.x, f.y, f.z).sub(S.me.pos).normalize();
  assert.ok(S.me.f.dot(toFace) > 0.9999, 'flying at it');
  assert.ok(Math.abs(flatDist(j.pos, f) - 420) < 1e-6 && Math.abs(j.pos.y - W.groundH(j.pos.x, j.pos.z) - 60) < 1e-6);
  rangeEnd();
});

test('fired at the player: the shooter carries it from behind, computer pilots use stores, and the player is unhurt', TIME, () => {
  real();
  stage('heat', { by: 'foe', n: 2, dist: 1800 });
  const me = S.me, foe = scene.targets[0];
  assert.equal(scene.shooter, foe);
  assert.equal(scene.targets.length, 2, 'the shooter is the first of the n targets');
  assert.ok(Math.abs(flatDist(foe.pos, me.pos) - 1800) < 1e-6 && me.f.dot(new Vector3().subVectors(me.pos, foe.pos).normalize()) > 0.9999);
  assert.ok(angle(headingOf(foe), headingOf(me)) < 1e-6, 'nose on');
  assert.equal(foe.arms.load.s1, 'heat');
  assert.equal(S.wave, 2);
  assert.equal(ask('drive', foe, 1 / 60), undefined, 'the shooter flies itself');
  // Hit, but never hurt: no damage flash, no lost health, however hard the hit.
  let r = null, flash = 0, low = 100;
  for (let i = 0; i < 40 * 60 && scene.quiet <= QUIET; i++) {
    r = tick();
    flash = Math.max(flash, S.dmgFx);
    low = Math.min(low, me.hp);
  }
  assert.ok(r.shots >= 1 && r.hits >= 1, JSON.stringify(r));
  assert.deepEqual([flash, low, me.alive], [0, 100, true]);
  assert.ok(r.log.every((e) => e.who === 'me' && e.arm === 'heat' && e.how === 'missile'));
  assert.equal(r.kills, 0);
  rangeEnd();
  // Its gun, counted round by round although an enemy's magazine never runs down.
  const g = range('cannon', { by: 'foe', dist: 500, seconds: 8 });
  assert.ok(g.shots > 20 && g.hits > 0 && g.left === 900, JSON.stringify({ ...g, log: g.log.length }));
});

test('quiet rules: dead targets, nothing left in the air, the seconds, and the slide kept up to 30 s', TIME, () => {
  real();
  // A gun: 1.2 s after the target dies.
  const g = range('cannon', {});
  assert.equal(g.kills, 1);
  assert.ok(Math.abs(g.t - (g.fired + g.last) - QUIET) < 0.1, JSON.stringify({ ...g, log: 0 }));
  // A missile: once it has struck and nothing it fired is left in the air.
  const m = range('heat', {});
  assert.equal(m.hits, 1);
  assert.ok(Math.abs(m.t - (m.fired + m.first) - QUIET) < 0.1);
  // A gun that never hits keeps on to the end of its seconds.
  const s = range('cannon', { aim: false, off: 60, seconds: 3 });
  assert.equal(s.hits, 0);
  assert.equal(s.t, 3);
  // Two shots: the first store gone does not end the run.
  const two = range('heat', { shots: 2, n: 2, dist: 1500 });
  assert.equal(two.shots, 2, JSON.stringify({ ...two, log: 0 }));
  // The avalanche charge: the slide runs down onto the jet.
  const w = range('whiteout', { at: 'slope' });
  assert.ok(w.slides >= 1 && w.kills === 1 && w.how === 'avalanche', JSON.stringify(w));
  // Held up while a slide runs, but no longer than 30 s after firing.
  stage('whiteout', { at: 'slope', seconds: 120 });
  const at = new Vector3().copy(scene.targets[0].pos);
  scene.held.set(scene.targets[0], at.set(at.x + 3000, at.y + 2000, at.z));
  let r = null;
  for (let i = 0; i < 120 * 60 && scene.quiet <= QUIET; i++) r = tick();
  assert.ok(r.fired !== null && r.slides >= 1);
  assert.ok(r.t > r.fired + 29.5 && r.t < r.fired + 32, JSON.stringify({ ...r, log: 0 }));
  rangeEnd();
});

test('the log and what a run comes to: kinds, weapons, times, damage and kills', TIME, () => {
  real();
  const cases = [
    // [weapon, options, check]
    ['heat', {}, (r) => r.hits === 1 && r.kills === 1 && r.dmg === 100 && r.how === 'missile' && r.log[0].arm === 'heat'],
    ['hail', { n: 4 }, (r) => r.shots === 8 && new Set(r.log.map((e) => e.who)).size >= 2 && r.log.every((e) => e.d <= 19)],
    ['skewer', {}, (r) => r.kills === 1 && r.first === 0 && r.how === 'gun' && r.left === 15],
    ['sunlance', {}, (r) => r.kills === 1 && r.how === 'beam' && r.hits > 3 && r.shots === 1],
    ['blackout', {}, (r) => r.how === 'emp' && r.dmg === 14 && r.kills === 0],
    ['scatter', {}, (r) => r.hits > 1 && r.log.some((e) => e.arm === 'bomblet') && r.kills === 0],
    ['sledge', {}, (r) => r.hits === 1 && r.how === 'blast' && r.dmg > 300],
    ['bomblet', { alt: 200 }, (r) => r.hits === 1 && r.log[0].arm === 'bomblet' && r.dmg === 38],
    ['flares', {}, (r) => r.shots === 1 && r.left === 11 && r.hits === 0 && r.fired !== null],
    ['mixed', {}, (r) => r.shots === 1 && r.left === 15],
  ];
  for (const [id, o, ok] of cases) {
    const r = range(id, o);
    assert.ok(ok(r), `${id} ${JSON.stringify(o)}: ${JSON.stringify(r)}`);
    assert.equal(r.dmg, Math.round(r.log.reduce((s, e) => s + e.d, 0) * 10) / 10);
    if (r.hits) assert.ok(r.first <= r.last && r.first >= 0 && r.log.every((e) => e.t >= r.fired));
    else assert.deepEqual([r.first, r.last], [null, null]);
    assert.equal(scene.on, false, `${id}: the scene is taken down`);
  }
  // A bomblet dropped too high burns out in the air: it is never let go there.
  const high = range('bomblet', { alt: 1500, seconds: 10 });
  assert.deepEqual([high.fired, high.shots], [null, 0]);
});

test('a rail goes through everyone in line, each taking 0.8 of the one before', TIME, () => {
  real();
  stage('skewer', { n: 3, dist: 800, tsp: 250 });
  const me = S.me;
  scene.targets.forEach((t, i) => {
    t.place(me.pos.x + me.f.x * (800 + 60 * i), me.pos.y, me.pos.z + me.f.z * (800 + 60 * i), headingOf(me), 250);
    t.hp = 500;
  });
  let r = null;
  for (let i = 0; i < 120 && !(r && r.hits); i++) r = tick();
  assert.deepEqual(r.log.map((e) => e.d), [105, 84, 67.2]);
  assert.equal(r.shots, 1);
  rangeEnd();
});

test('targets: straight, jinking, beaming, breaking, throwing decoys once, never firing', TIME, () => {
  real();
  const lateral = (move) => {
    stage('cannon', { move, seconds: 6, aim: false, off: 90, dist: 3000 });
    const t = scene.targets[0], h0 = headingOf(t);
    let most = 0;
    for (let i = 0; i < 240; i++) { tick(); most = Math.max(most, angle(headingOf(t), h0)); }
    return { most, y: t.pos.y };
  };
  const straight = lateral('straight'), jink = lateral('jink');
  assert.ok(straight.most < 0.01, `straight turned ${straight.most}`);
  assert.ok(jink.most > 0.1, `jink turned ${jink.most}`);
  assert.ok(Math.abs(straight.y - 4300) < 60);
  // Break: hard right once a munition is within 1500 m; beam: square across its path.
  for (const move of ['break', 'beam']) {
    stage('cannon', { move, seconds: 6, aim: false, dist: 1400 });
    const t = scene.targets[0];
    const h0 = headingOf(t);
    for (let i = 0; i < 30; i++) tick();
    assert.ok(angle(headingOf(t), h0) < 0.02, `${move}: nothing coming yet`);
    fire(arm('icicle'), S.me, null);
    for (let i = 0; i < 90; i++) tick();
    const turned = Math.atan2(Math.sin(headingOf(t) - h0), Math.cos(headingOf(t) - h0));
    if (move === 'break') assert.ok(turned > 0.3, `break turned ${turned}`);
    else assert.ok(Math.abs(turned) > 0.3, `beam turned ${turned}`);
  }
  // Decoys: once, when a munition comes within 1200 m, of the kind asked for.
  for (const [fl, as] of [[true, 'flare'], ['chaff', 'chaff']]) {
    stage('heat', { flares: fl, dist: 2500 });
    const t = scene.targets[0];
    let throws = 0, was = 0;
    for (let i = 0; i < 60 * 12 && scene.on; i++) {
      tick();
      const n = S.flares.filter((d) => d.a && d.a.decoy && d.a.decoy.as === as).length;
      if (n > was) throws++;
      was = n;
      assert.equal(t.gun, false);
    }
    assert.ok(throws >= 1 && throws <= 4, `${fl}: ${throws}`); // one throw, its decoys leaving 0.09 s or more apart
    assert.equal(scene.threw.has(t), true);
  }
  rangeEnd();
});

test('the plug-in: its console functions, its answers only for its own targets, its end, re-centring', TIME, () => {
  real();
  const G = (globalThis.G = {});
  try {
    feature.init();
    assert.deepEqual(Object.keys(G).sort(), ['ask', 'range', 'rangeEnd', 'stage', 'tick']);
    assert.equal(G.ask, ask);
  } finally {
    delete globalThis.G;
  }
  assert.equal(tick(), null, 'no scene, no step');
  stage('cannon', { keep: true, n: 2, diff: 2 });
  const [a, b] = scene.targets;
  assert.equal(ask('noLock', a), '');
  assert.equal(ask('noLock', S.me), undefined);
  assert.equal(ask('drive', a, 1 / 60), true);
  assert.equal(S.diff, 2);
  // Hostile steps: a NaN, a negative or a huge dt is one ordinary step at most.
  const t0 = scene.t;
  for (const dt of [NaN, -1, Infinity, 'x', 100]) tick(dt);
  assert.ok(scene.t - t0 <= 1 / 60 * 4 + 0.1 + 1e-9, `${scene.t - t0}`);
  // The world re-centred under the scene: held points and buildings move with it.
  stage('cannon', { at: 'ground', jet: true, n: 1, seconds: 2 });
  const j = scene.targets[0], before = j.pos.clone();
  shift(40960, 0);
  tick();
  assert.ok(Math.abs(j.pos.x - (before.x - 40960)) < 1e-6 && j.pos.z === before.z);
  // A new stage ends the old: its buildings, meshes and targets are gone.
  stage('sledge', {});
  const prop = scene.targets[0], mesh = scene.meshes[0];
  key.Space = true;
  stage('cannon', {});
  assert.ok(!S.props.includes(prop) && mesh.parent === null);
  assert.equal(ask('drive', j, 1 / 60), undefined);
  assert.equal(key.Space, undefined);
  // The end puts every setting back and leaves the menu's jet.
  rangeEnd();
  assert.deepEqual([S.diff, S.gameId, S.mode, scene.on], [1, 'waves', 'demo', false]);
  assert.equal(rangeEnd(), false);
  // Someone else clearing the world ends it too.
  stage('cannon', {});
  each('reset');
  assert.equal(scene.on, false);
  assert.equal(tick(), null);
});

test('a run kept for its replay, and a sky of its own, both put back at the end', TIME, () => {
  real();
  S.wx = 'auto';
  const r = range('cannon', { replay: true, wx: 'storm' });
  assert.equal(r.kills, 1);
  assert.equal(r.replay, true, 'the kill made a clip to show');
  assert.deepEqual([scene.on, S.wx], [true, 'storm']);
  assert.ok(W.until(() => S.mode === 'replay', 3) < 3, 'the replay starts');
  rangeEnd();
  assert.deepEqual([S.mode, S.rep, S.wx], ['demo', null, 'auto']);
});

test('the plug-in registers only under the page\'s test flag', () => {
  const root = fileURLToPath(new URL('../../../page/scripts/', import.meta.url));
  for (const flag of [true, false]) {
    const src = `
      globalThis.location = { search: ${JSON.stringify(flag ? '?test' : '')} };
      const { features } = await import(${JSON.stringify(root + 'core/plug.js')});
      await import(${JSON.stringify(root + 'features/index.js')});
      console.log('RANGE ' + features.some((f) => f.id === 'range'));
    `;
    const r = spawnSync(process.execPath, ['--input-type=module', '-e', src], { encoding: 'utf8', timeout: 60000 });
    assert.ok(r.stdout.includes('RANGE ' + flag), `${flag}: ${r.stdout} ${r.stderr}`);
  }
});
