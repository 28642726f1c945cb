// Weapon looks drawn into a recording effects target: what each explosion, impact and
// muzzle throws by surface, the spark pool's limit, beams kept and drawn, trails laid
// and faded, plumes pooled, and friends' copies that jump or carry garbage.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3, Object3D } from 'three';
import * as F from './fixture.js';
import {
  fx, surface, blowUp, impact, trail, endTrail, ageTrails, beam, drawBeams, clearBeams, streak, drawSparks, clearSparks,
  flame, setFlame, freeFlame, canopy, BOOMS, IMPACTS, MUZZLES, TRAILS,
} from '../../../page/scripts/arms/look.js';
import { sparkCount, MAX_SPARKS } from '../../../page/scripts/arms/look-sparks.js';
import { beamsDrawn, beamsKept } from '../../../page/scripts/arms/look-beams.js';
import { ribbonCounts, FADE } from '../../../page/scripts/arms/look-trails.js';
import { plumeCounts } from '../../../page/scripts/arms/look-plume.js';
import { reseedLooks } from '../../../page/scripts/arms/look-random.js';
import { launch, munitions, drop, hearMunition, report, remotes, clearMunitions, MAX_REMOTE_EACH } from '../../../page/scripts/arms/sim.js';
import { world as baseWorld } from '../../../page/scripts/world/base.js';

const { S, rem } = F;
const DT = 1 / 60;
const SURFACES = ['snow', 'ice', 'rock', 'concrete', 'metal', 'air'];
const v3 = (x = 0, y = 0, z = 0) => new Vector3(x, y, z);

// An effects target that keeps every puff and spark it is given.
function recorder() {
  const R = {
    puffs: [], sparks: [],
    P: { add(x, y, z, vx, vy, vz, o) { R.puffs.push({ x, y, z, vx, vy, vz, ...o }); return 0; } },
    spark(p, v, life, c, w) { R.sparks.push({ p: { x: p.x, y: p.y, z: p.z }, v: { x: v.x, y: v.y, z: v.z }, life, c, w }); },
    clear() { R.puffs.length = 0; R.sparks.length = 0; },
  };
  return R;
}

function assertFinite(R, what) {
  for (const p of R.puffs) {
    for (const k of ['x', 'y', 'z', 'vx', 'vy', 'vz', 'life', 's0', 's1']) assert.ok(Number.isFinite(p[k]), `${what}: puff ${k} ${p[k]}`);
  }
  for (const s of R.sparks) {
    for (const k of ['x', 'y', 'z']) assert.ok(Number.isFinite(s.p[k]) && Number.isFinite(s.v[k]), `${what}: spark ${k}`);
    assert.ok(s.life > 0, `${what}: spark life ${s.life}`);
  }
}

// What a crater throws up falls back hard: the only puffs with that gravity.
const fountainOf = (R) => R.puffs.filter((p) => p.grav === -11).length;

function ground() {
  F.fresh({ height: F.flat(600) });
  reseedLooks(11);
}

test('every explosion and impact by every surface: finite, and craters only on the ground', () => {
  ground();
  const R = recorder(), p = v3(1000, 600.5, 1000), v = v3(40, -5, 200);
  // name, size, throws a crater on the ground (and never off it)
  const booms = [['fireball', 1, false], ['pop', 0.3, false], ['flak', 0.6, false], ['flakbig', 1, false],
    ['ground', 0.4, true], ['bomb', 1.9, true], ['snow', 0.5, true], ['split', 0.3, false], ['emp', 1, false]];
  assert.deepEqual(booms.map((b) => b[0]), Object.keys(BOOMS));
  for (const [name, k, crater] of booms) {
    for (const surf of SURFACES) {
      R.clear();
      blowUp(R, name, p, v, k, surf);
      assertFinite(R, `${name} on ${surf}`);
      assert.ok(R.puffs.length > 0, `${name} on ${surf} shows something`);
      const onGround = surf !== 'air' && surf !== 'metal';
      // The snow boom throws snow in the air as well.
      const want = crater && (onGround || name === 'snow');
      assert.equal(fountainOf(R) > 0, want, `${name} on ${surf}: crater`);
    }
  }
  // impact, surfaces that throw a crater
  const impacts = [['none', []], ['blast', []], ['bullet', []], ['shell', ['snow', 'ice', 'rock', 'concrete']],
    ['bomblet', ['snow', 'ice', 'rock', 'concrete']], ['burn', []], ['pierce', ['snow', 'ice', 'rock', 'concrete']]];
  assert.deepEqual(impacts.map((b) => b[0]), Object.keys(IMPACTS));
  for (const [name, craters] of impacts) {
    for (const surf of SURFACES) {
      R.clear();
      impact(R, name, p, surf === 'metal' ? v : null, surf);
      assertFinite(R, `${name} on ${surf}`);
      assert.equal(fountainOf(R) > 0, craters.includes(surf), `${name} on ${surf}: crater`);
      if (name === 'none' || name === 'blast') assert.equal(R.puffs.length + R.sparks.length, 0, name);
    }
  }
  // Unknown names: the fireball, and no impact; bad points and sizes draw nothing.
  R.clear(); blowUp(R, 'nope', p, v, 1, 'air'); assert.ok(R.puffs.length > 20, 'an unknown boom is the fireball');
  R.clear(); impact(R, 'nope', p, v, 'metal'); assert.equal(R.puffs.length, 0);
  for (const [q, k] of [[v3(NaN, 0, 0), 1], [p, NaN], [p, 0], [null, 1]]) {
    R.clear();
    blowUp(R, 'flakbig', q, v, k, 'air');
    assertFinite(R, `boom at ${q && q.x} size ${k}`);
  }
  R.clear(); blowUp(R, 'ground', p, v3(NaN, 1, 1), 1, 'snow'); assertFinite(R, 'a velocity of NaN');
});

test('a flakbig of size 1 throws 60 sparks and nine arms of seven puffs', () => {
  ground();
  const R = recorder(), p = v3(0, 3000, 0);
  blowUp(R, 'flakbig', p, v3(), 1, 'air');
  assert.equal(R.sparks.length, 60);
  const arms = R.puffs.filter((q) => q.a === 0.7 && q.alb === 0.07);
  assert.equal(arms.length, 63);
  // Seven along each direction, 10 to 40 m out in steps of 5 m.
  for (let a = 0; a < 9; a++) {
    const arm = arms.slice(a * 7, a * 7 + 7);
    const d = v3(arm[0].x, arm[0].y - 3000, arm[0].z).normalize();
    arm.forEach((q, i) => {
      const r = v3(q.x, q.y - 3000, q.z);
      assert.ok(Math.abs(r.length() - (i + 2) * 5) < 1e-6, `arm ${a} puff ${i} at ${r.length()}`);
      assert.ok(r.normalize().dot(d) > 0.9999, `arm ${a} puff ${i} off its line`);
    });
  }
});

test('bullets: no sparks on snow, sparks half the time on rock, always on metal', () => {
  ground();
  const R = recorder(), p = v3(0, 600, 0);
  const runs = 600;
  const share = (surf) => {
    let n = 0;
    for (let i = 0; i < runs; i++) { R.clear(); impact(R, 'bullet', p, null, surf); if (R.sparks.length) { n++; assert.equal(R.sparks.length, 2); } }
    return n / runs;
  };
  assert.equal(share('snow'), 0);
  const rock = share('rock');
  assert.ok(rock > 0.42 && rock < 0.58, `rock ${rock}`);
  assert.equal(share('metal'), 1);
  // Dust on snow is whiter than the snow's own albedo says; elsewhere it is the surface's.
  R.clear(); impact(R, 'bullet', p, null, 'snow'); assert.equal(R.puffs[0].alb, 0.85);
  R.clear(); impact(R, 'bullet', p, null, 'rock'); assert.equal(R.puffs[0].alb, 0.3);
});

test('every muzzle, with or without a moving shooter, stays finite and moves with it', () => {
  ground();
  const R = recorder(), p = v3(0, 2000, 0), f = v3(0, 0, -1);
  for (const name of Object.keys(MUZZLES)) {
    for (const o of [null, {}, { vel: v3(0, 0, -250) }]) {
      for (let i = 0; i < 20; i++) MUZZLES[name](R, p, f, 1, o);
      assertFinite(R, `${name} shooter ${JSON.stringify(o)}`);
      if (o && o.vel && name === 'lance') assert.ok(R.puffs.every((q) => q.vz === -250), 'the glow rides with the jet');
      R.clear();
    }
  }
  // Straight up has no level side: the heavy gun's smoke still goes somewhere finite.
  MUZZLES.heavy(R, p, v3(0, 1, 0), 1, { vel: v3(0, 200, 0) });
  MUZZLES.rail(R, p, v3(0, 1, 0), 1, null);
  assertFinite(R, 'fired straight up');
});

test('sparks: 420 kept, then the oldest 40 go; they fade, fall and die in the ground', () => {
  ground();
  clearSparks();
  const p = v3(0, 2000, 0);
  for (let i = 0; i < MAX_SPARKS; i++) fx.spark(p, v3(i, 0, 0), 5);
  assert.equal(sparkCount(), 420);
  fx.spark(p, v3(999, 0, 0), 5);
  assert.equal(sparkCount(), 381);
  // Garbage makes no spark.
  fx.spark(v3(NaN, 0, 0), v3(), 1); fx.spark(p, v3(0, Infinity, 0), 1); fx.spark(p, v3(), 0);
  assert.equal(sparkCount(), 381);
  // The oldest went: the first left is the 41st made.
  const puts = [];
  const trc = { put: (...a) => puts.push(a) };
  drawSparks(DT, trc);
  assert.equal(puts.length, 381);
  assert.ok(Math.abs(puts[0][0] - 40 * DT * Math.exp(-1.5 * DT)) < 1e-3, `oldest kept moves at 40 m/s: ${puts[0][0]}`);
  const w0 = puts[0][6], r0 = puts[0][7];
  assert.ok(Math.abs(w0 - 0.05) < 1e-6, 'default width');
  clearSparks();
  // One spark: its colour dims, red last; it falls; it dies at the end of its life.
  fx.spark(p, v3(0, 0, 0), 1, [40, 20, 10], 0.1);
  let last = null, steps = 0;
  while (sparkCount() && steps < 200) { puts.length = 0; drawSparks(DT, trc); if (puts.length) last = puts[0]; steps++; }
  assert.ok(steps >= 59 && steps <= 61, `a 1 s spark lives 1 s: ${steps} steps`);
  assert.ok(last[7] < 40 * 0.01 && last[8] / 20 < last[7] / 40, 'faded, green faster than red');
  assert.ok(last[1] < 2000 - 3, 'fell');
  assert.ok(r0 > 0);
  // Into the ground it dies at once.
  fx.spark(v3(0, 601, 0), v3(0, -200, 0), 5);
  for (let i = 0; i < 3; i++) drawSparks(DT, null);
  assert.equal(sparkCount(), 0);
});

test('beams: the newest ten drawn, a keyed beam one picture, nothing behind the camera, no NaN', () => {
  ground();
  clearBeams();
  S.cam.position.set(0, 0, 0); S.cam.rotation.set(0, 0, 0); S.cam.updateMatrixWorld();
  const A = v3(0, 0, -10), B = v3(0, 0, -400);
  for (let i = 0; i < 11; i++) beam(A, B, [5, 34, 60], 0.1);
  drawBeams(DT);
  assert.equal(beamsDrawn(), 10, 'ten of eleven');
  drawBeams(DT);
  assert.equal(beamsKept(), 0, 'a beam of life 0 lasts one frame');
  // Three steps of a held beam in one frame: one line.
  const key = {};
  for (let i = 0; i < 3; i++) beam(A, v3(i, 0, -400), null, 0.16, 0, key);
  drawBeams(DT);
  assert.equal(beamsKept(), 1);
  assert.equal(beamsDrawn(), 1);
  // Held on through more frames, still one.
  for (let f = 0; f < 5; f++) { beam(A, B, null, 0.16, 0, key); drawBeams(DT); }
  assert.equal(beamsDrawn(), 1);
  clearBeams();
  // Wholly behind the camera: not drawn. Half behind: cut, and every number finite.
  beam(v3(0, 0, 10), v3(5, 0, 50), null, 0.1);
  drawBeams(DT);
  assert.equal(beamsDrawn(), 0);
  beam(v3(0, 0, 0.3), v3(0, 0, 0.3), null, 0.1); // a point at the camera
  beam(v3(0, 0, 10), v3(0, 0, -50), null, 0, 0); // width 0, life 0
  beam(v3(NaN, 0, 0), B, null, 0.1);             // garbage is not kept
  drawBeams(DT);
  assert.equal(beamsDrawn(), 1);
  const mesh = S.fxs.children.find((c) => c.geometry && c.geometry.attributes.aB);
  const at = mesh.geometry.attributes;
  // The first strip: every number finite.
  for (const k of ['position', 'aB', 'aW', 'aC']) {
    const arr = at[k].array;
    for (let i = 0; i < 50 * at[k].itemSize; i++) assert.ok(Number.isFinite(arr[i]), `${k}[${i}] ${arr[i]}`);
  }
  assert.ok(Math.abs(at.position.array[2] + 0.6) < 1e-4, `cut 0.6 m ahead: ${at.position.array[2]}`);
  assert.ok(at.aW.array[0] > 0, 'width 0 drawn with a width');
  clearBeams();
  // A rail streak lingers 0.8 s and lays vapour rings up to 620 m.
  const R = recorder();
  streak(R, A, v3(0, 0, -2000), {});
  let frames = 0;
  while (beamsKept() && frames < 200) { drawBeams(DT); frames++; }
  assert.ok(frames >= 48 && frames <= 50, `streak frames ${frames}`);
  assert.ok(R.puffs.length > 20 && R.puffs.every((q) => q.z <= -16 + 1e-6 && q.z >= -630 - 3), 'rings from 6 m to 620 m out');
});

test('trails: puffs while burning and for the tail, vapour from 0.6 s unpowered, the cap, and a mine asleep', () => {
  ground();
  const R = recorder();
  const lay = (m, T, steps, cap = 40) => {
    const out = [];
    const p0 = v3(), p1 = v3();
    for (let i = 0; i < steps; i++) {
      p0.copy(m.pos); m.pos.addScaledVector(m.v, DT); p1.copy(m.pos); m.t += DT;
      const n = R.puffs.length;
      trail(R, m, { trail: T }, m.arm.motor, p0, p1, cap, 1, DT);
      out.push(R.puffs.length - n);
    }
    return out;
  };
  const mun = (motor, sp = 300) => ({ t: 0, on: 0, pos: v3(0, 2000, 0), v: v3(0, 0, -sp), f: v3(0, 0, -1), arm: { motor }, wake: undefined });
  // A heat seeker: burn 3.08 s from 0.12 s, then 0.4 s of tail.
  const heat = lay(mun({ type: 'boost', delay: 0.12, burn: 3.08 }), 'smoke', 240);
  const when = (arr) => arr.map((n, i) => (n ? (i + 1) * DT : 0)).filter(Boolean);
  const t = when(heat);
  assert.ok(t[0] > 0.12 && t[0] < 0.16, `first puff ${t[0]}`);
  assert.ok(t.at(-1) > 3.5 && t.at(-1) < 3.62, `last puff ${t.at(-1)}`);
  const total = heat.reduce((a, b) => a + b, 0);
  assert.ok(Math.abs(total - (3.48 * 300) / 4.2) < 4, `a puff every 4.2 m: ${total}`);
  assertFinite(R, 'smoke');
  assert.ok(R.puffs.every((q) => Math.abs(q.vz - 8) <= 1.4 + 1e-9), 'pushed back along the nose at 8 m/s');
  // A glide bomb has no motor: vapour from 0.6 s on.
  R.clear();
  const glide = lay(mun({ type: 'glide', delay: 0.45 }, 250), 'vapour', 180);
  const g = when(glide);
  assert.ok(g.length > 10 && g[0] > 0.6, `vapour first at ${g[0]}`);
  // A sleeping mine lays nothing; awake it does.
  R.clear();
  const mine = mun({ type: 'hang', burn: 4 }, 300);
  assert.equal(lay(mine, 'whip', 60).reduce((a, b) => a + b, 0), 0);
  mine.wake = mine.t;
  assert.ok(lay(mine, 'whip', 60).reduce((a, b) => a + b, 0) > 0);
  // A jump of 50 km lays at most the cap, along the newest stretch.
  R.clear();
  const j = mun({ type: 'boost', burn: 5 });
  j.t = 1;
  trail(R, j, { trail: 'smoke' }, j.arm.motor, v3(0, 2000, 0), v3(0, 2000, -50000), 12, 1, DT);
  assert.equal(R.puffs.length, 12);
  assert.ok(R.puffs.every((q) => q.z < -49900), 'the newest stretch');
  // Not finite: nothing, and the next step goes on.
  R.clear();
  trail(R, j, { trail: 'smoke' }, j.arm.motor, v3(NaN, 0, 0), v3(0, 2000, 0), 40, 1, DT);
  assert.equal(R.puffs.length, 0);
  assert.ok(Object.isFrozen(TRAILS));
  // The same through the flight: a glide bomb dropped from a jet.
  clearMunitions();
  const me = F.addMe({ x: 10000, y: 3000, z: 20000, h: 0, sp: 250 });
  const live = S.parts;
  S.parts = R.P;
  try {
    const b = launch(F.arm('keystone'), me, null, { quiet: true });
    let first = 0;
    for (let i = 0; i < 150 && !first; i++) { R.clear(); munitions(DT); if (R.puffs.some((q) => q.a === 0.2 && q.alb === 1)) first = b.t; }
    assert.ok(first > 0.6 && first < 1.5, `a dropped glide bomb's vapour from ${first} s`);
  } finally {
    S.parts = live;
    clearMunitions();
  }
});

test('a wisp ribbon fades 2.5 s after its munition goes, then waits in the pool (40 kept)', () => {
  ground();
  clearMunitions();
  clearSparks();
  const me = F.addMe({ x: 10000, y: 3000, z: 20000, h: 0, sp: 250 });
  const m = launch(F.arm('hail'), me, null, { quiet: true });
  for (let i = 0; i < 30; i++) munitions(DT);
  assert.ok(m.rb, 'a hail rocket flies a ribbon');
  const rb = m.rb;
  assert.ok(rb.m > 5 && rb.mesh.visible, 'with points, drawn');
  // Dropped: the ribbon stays and ages with no new points.
  const i = S.msls.indexOf(m);
  drop(m); S.msls.splice(i, 1);
  const before = ribbonCounts();
  assert.equal(before.fading, 1);
  let t = 0;
  while (ribbonCounts().fading && t < 4) { ageTrails(DT, S.msls); t += DT; }
  assert.ok(Math.abs(t - FADE) < 2 * DT, `faded for ${t} s`);
  assert.equal(rb.m, 0);
  assert.ok(ribbonCounts().idle >= 1);
  // Cleared at once when asked.
  const m2 = launch(F.arm('hail'), me, null, { quiet: true });
  for (let k = 0; k < 10; k++) munitions(DT);
  endTrail(m2, true);
  assert.equal(m2.rb, null);
  assert.equal(ribbonCounts().fading, 0);
  clearMunitions();
  // A hundred ribbons given back: forty kept.
  const ms = Array.from({ length: 100 }, () => ({ t: 1, on: 1, f: v3(0, 0, -1), arm: { motor: { type: 'boost', burn: 5 } } }));
  for (const x of ms) trail(fx, x, { trail: 'wisp' }, x.arm.motor, v3(0, 2000, 0), v3(0, 2000, -5), 40, 1, DT);
  for (const x of ms) endTrail(x, true);
  assert.equal(ribbonCounts().idle, 40);
  // A munition that leaves without ending its ribbon lets it go after a while.
  const lost = ms[0];
  trail(fx, lost, { trail: 'wisp' }, lost.arm.motor, v3(0, 2000, 0), v3(0, 2000, -5), 40, 1, DT);
  for (let k = 0; k < 40 + FADE / DT; k++) ageTrails(DT, []);
  assert.equal(ribbonCounts().used, 0);
});

test('hostile friends: 104 copies jumping 50 km a step or sending NaN lay at most 12 puffs each a step', () => {
  ground();
  clearMunitions();
  F.addMe({ x: 10000, y: 3000, z: 20000, h: 0, sp: 250 });
  const R = recorder();
  const live = S.parts;
  S.parts = R.P;
  try {
    const entry = (id, x, fx_ = 0, w = 1) => [id, x, 3000, 19000, fx_, 0, -1, 900, 0.5, 0, w];
    const peers = ['pa', 'pb', 'pc', 'pd'];
    const copies = [];
    for (const peer of peers) {
      for (let i = 0; i < MAX_REMOTE_EACH; i++) {
        const id = peer + i;
        const c = hearMunition(id, entry(id, 10000, 0, i % 2 ? 1 : 7), peer);
        assert.ok(c, id);
        report(c, entry(id, 10000, 0, i % 2 ? 1 : 7));
        copies.push(c);
      }
    }
    assert.equal(rem.size, 104);
    for (let s = 0; s < 30; s++) {
      for (const c of copies) {
        const x = 10000 + (s % 2 ? 50000 : -50000);
        report(c, s % 3 === 2 ? entry(c.id, NaN, NaN) : entry(c.id, x));
        c.age = 0;
      }
      R.clear();
      remotes(DT);
      assert.ok(R.puffs.length <= 12 * 104, `step ${s}: ${R.puffs.length} puffs`);
      assertFinite(R, `step ${s}`);
    }
    for (const c of copies) if (c.rb) for (let i = 0; i < c.rb.m * 6; i++) assert.ok(Number.isFinite(c.rb.pts[i]), 'ribbon point');
  } finally {
    S.parts = live;
    clearMunitions();
  }
});

test('surfaces: ice on the valley floor, concrete by a runway, snow above, rock where steep', () => {
  const h = (x, z) => (z > 20000 && z < 24000 && x > 29000 && x < 31000 ? 1000
    : z > 20000 && z < 24000 && x > 32000 && x < 34000 ? 1000 + 2 * (x - 32000) : 600);
  F.fresh({ height: h });
  const b = F.BASES[0], at = { x: 0, y: 0, z: 0 };
  const runway = (a, r) => { baseWorld(b, a, r, 0, null, at); return surface(at.x, at.z); };
  const cases = [
    ['open valley floor', surface(12000, 25000), 'ice'],
    ['flat high ground', surface(30000, 22000), 'snow'],
    ['steep high ground', surface(33000, 22000), 'rock'],
    ['on the runway', runway(0, 0), 'concrete'],
    ['1600 m along', runway(1600, 0), 'concrete'],
    ['1800 m along', runway(-1800, 0), 'ice'],
    ['300 m across', runway(200, -300), 'concrete'],
    ['340 m across', runway(200, 340), 'ice'],
    ['not a place', surface(NaN, 0), 'air'],
  ];
  for (const [what, got, want] of cases) assert.equal(got, want, what);
});

test('plumes: shown above 0.02, behind the nose by the scaled offset, pooled forty deep; the parachute rides its mine', () => {
  ground();
  const scene = new Object3D();
  const o = flame(scene, { len: 2.6, r: 0.1, at: 1.35 });
  assert.equal(o.parent, scene);
  const model = new Object3D(); model.scale.setScalar(2);
  const m = { pos: v3(0, 1000, 0), f: v3(0, 0, -1), mesh: model };
  setFlame(o, m, 0.01);
  assert.equal(o.visible, false);
  setFlame(o, m, 1);
  assert.equal(o.visible, true);
  assert.ok(o.position.distanceTo(v3(0, 1000, 2.7)) < 1e-9, `behind: ${o.position.toArray()}`);
  assert.equal(o.material.uniforms.uK.value, 3);
  setFlame(o, { pos: v3(NaN, 0, 0), f: v3() }, 1);
  assert.equal(o.visible, false, 'nowhere is not shown');
  freeFlame(o);
  assert.equal(o.parent, null);
  freeFlame(o);
  const many = Array.from({ length: 60 }, () => flame(scene, {}));
  assert.equal(many[0].material.uniforms.uLen.value, 2, 'defaults');
  for (const p of many) freeFlame(p);
  assert.equal(plumeCounts().idle, 40);
  assert.equal(scene.children.length, 0);
  const g = canopy(model);
  assert.ok(g && g.isObject3D && g.parent === model);
});
