// Effects in Node: the particle slots, drawing order and culling, the explosion's
// cap, tints, the tracer batch's capacity and a ribbon's ageing.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { Particles, Tracers, Ribbon, boom, packTint } from '../../../page/scripts/render/fx.js';

const CAM = new Vector3(0, 0, 0), FWD = new Vector3(0, 0, -1);
const PUFF = { life: 5, s0: 1, s1: 3 };

test('the 6501st particle overwrites a live one; the live count stays 6500', () => {
  const P = new Particles(null);
  for (let i = 0; i < 6500; i++) P.add(0, 0, -10 - i, 0, 0, 0, PUFF);
  assert.equal(P.n, 6500);
  const slot = P.add(0, 99, -5, 0, 0, 0, PUFF);
  assert.equal(P.n, 6500);
  assert.ok(slot >= 0 && slot < 6500 && P.p[slot * 3 + 1] === 99);
});

test('particles age out by swapping, sort far to near, and those behind the camera are not drawn', () => {
  const P = new Particles(null);
  P.add(0, 0, -50, 0, 0, 0, PUFF);
  P.add(0, 0, 20, 0, 0, 0, PUFF); // behind
  P.add(0, 0, -5, 0, 0, 0, { life: 0.05, s0: 1, s1: 1 }); // dies this frame
  P.add(0, 0, -20, 0, 0, 0, PUFF);
  P.update(0.1, CAM, FWD);
  assert.equal(P.n, 3);
  assert.equal(P.drawn, 2);
  const A = P.iA.array;
  assert.deepEqual([A[2], A[6]], [-50, -20], 'farthest first');
  assert.ok(P.p.subarray(0, 9).every(Number.isFinite));
  // Drag slows, gravity lifts.
  const Q = new Particles(null);
  Q.add(0, 0, -10, 10, 0, 0, { life: 9, s0: 1, s1: 1, drag: 1, grav: 2 });
  Q.update(1, CAM, FWD);
  assert.ok(Math.abs(Q.v[0] - 10 * Math.exp(-1)) < 1e-5 && Math.abs(Q.v[1] - 2) < 1e-6);
});

test('a boom is one flash, fire and smoke, 26 of each per k rounded up, and k is capped', () => {
  for (const [k, n] of [[1, 53], [0.5, 27], [0.01, 3], [0, 0], [Number.NaN, 53], [1e9, 1 + 2 * 156]]) {
    const P = new Particles(null);
    boom(P, new Vector3(0, 0, -100), new Vector3(10, 0, 0), k);
    assert.equal(P.n, n, `k ${k}`);
  }
  const P = new Particles(null);
  boom(P, new Vector3(0, 0, -100), null, 1);
  assert.ok(P.d[5] > 5 && P.d[2] === 90, 'the first is the flash');
});

test('tints pack exactly and are clamped to 0..1 first', () => {
  assert.equal(packTint(null), 0);
  assert.equal(packTint([1, 1, 1]), 255 * 65536 + 255 * 256 + 254 + 1);
  assert.equal(packTint([2, -1, Number.NaN]), packTint([1, 0, 0]));
  assert.equal(Math.fround(packTint([1, 1, 1])), packTint([1, 1, 1]));
});

test('put beyond the batch capacity does nothing until the next begin', () => {
  const T = new Tracers(null, 2);
  T.begin();
  for (let i = 0; i < 5; i++) T.put(i, 0, 0, i, 1, 0, 0.1, 1, 1, 1);
  T.end();
  assert.equal(T.n, 2);
  assert.equal(T.geo.instanceCount, 2);
  assert.deepEqual(Array.from(T.iA.array.subarray(0, 8)), [0, 0, 0, 0.1, 1, 0, 0, 0.1].map(Math.fround));
  T.begin();
  T.put(7, 0, 0, 7, 1, 0, 0.1, 1, 1, 1);
  assert.equal(T.n, 1);
});

test('a ribbon grows a point per step, ages without new points and hides once its last point is too old', () => {
  const R = new Ribbon(null, 5);
  for (let i = 0; i < 8; i++) R.update(0.05, i, 0, 0, 1, 0.1, 0.5, 1, 0.035);
  assert.equal(R.m, 5, 'capped at n points');
  assert.equal(R.pts[0], 7, 'newest first');
  assert.equal(R.pts[5] - R.pts[6 + 5], 7, 'u grows by 7 a point');
  assert.ok(R.mesh.visible);
  // Within one step the head moves instead.
  R.update(0.01, 9, 0, 0, 1, 0.1, 0.5, 1, 0.035);
  assert.equal(R.m, 5);
  assert.equal(R.pts[0], 9);
  for (let i = 0; i < 10; i++) R.update(0.05, null, 0, 0, 0, 0.1, 0.5, 1);
  assert.equal(R.m, 5, 'still young enough');
  assert.ok(R.aw.array.every(Number.isFinite));
  for (let i = 0; i < 20; i++) R.update(0.05, null, 0, 0, 0, 0.1, 0.5, 1);
  assert.equal(R.m, 0);
  assert.equal(R.mesh.visible, false);
  R.update(0.05, 1, 2, 3, 1, 0.1, 0.5, 1);
  R.clear();
  assert.equal(R.m, 0);
  R.dispose();
});
