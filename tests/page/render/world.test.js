// The processor's questions about the ground, on small synthetic fields.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { SUN, SIZE } from '../../../page/scripts/render/gl.js';
import {
  N, CELL, groundH, sunSeen, rayGround, forestAt, forest, setHeights, setForestNoise, terrainBytes, heightMips,
} from '../../../page/scripts/render/world.js';

const field = (fn) => {
  const h = new Float32Array(N * N);
  for (let j = 0; j < N; j++) for (let i = 0; i < N; i++) h[j * N + i] = fn(i, j);
  setHeights(h);
  return h;
};
after(() => setHeights(new Float32Array(N * N)));

test('groundH repeats every tile, hits samples exactly and mixes bilinearly', () => {
  // Every sample different, so a wrong index or mix shows.
  const h = field((i, j) => 1000 + ((i * 7 + j * 13) % 97) + i / 4096);
  const at = (i, j) => h[(j & 2047) * N + (i & 2047)];
  assert.equal(CELL, 20);
  for (const [x, z] of [[0, 0], [40960, 0], [-40960, 0], [0, 40960], [81920, -40960]])
    assert.equal(groundH(x, z), at(0, 0), `groundH(${x}, ${z})`);
  for (const i of [1, 17, 1024, 2047]) assert.equal(groundH(20 * i, 40), at(i, 2), `sample ${i} exactly`);
  // x = -10 lies halfway between the last column and the first.
  assert.ok(Math.abs(groundH(-10, 0) - (at(2047, 0) + at(0, 0)) / 2) < 1e-3);
  // A quarter along x and three quarters along z: along x in both rows, then along z.
  const r0 = at(5, 9) + (at(6, 9) - at(5, 9)) * 0.25, r1 = at(5, 10) + (at(6, 10) - at(5, 10)) * 0.25;
  assert.ok(Math.abs(groundH(105, 195) - (r0 + (r1 - r0) * 0.75)) < 1e-3);
  // A hair below the tile edge is still the first sample, not the last column or row.
  for (const [x, z] of [[-1e-16, 0], [0, -1e-16], [-1e-300, -4e-16], [122880, -5e-17]])
    assert.ok(Math.abs(groundH(x, z) - at(0, 0)) < 1e-6, `groundH(${x}, ${z}) next to the first sample`);
  for (const [x, z] of [[1e300, 3], [-1e300, -1e300], [2 ** 53 + 7, 5], [-3e10, 1e15], [Number.MAX_VALUE, 0],
    [Infinity, 0], [NaN, NaN]])
    assert.ok(Number.isFinite(groundH(x, z)), `groundH(${x}, ${z}) stays finite`);
});

test('sunSeen: open ground sees the sun, a ridge toward the sun hides it, softly at the edge', () => {
  // A plain at 1000 m with one wall toward the sun (horizontal distances lo..hi from the point).
  const px = 20000, pz = 20000;
  const hor = Math.hypot(SUN.x, SUN.z);
  const wall = (lo, hi, top) => field((i, j) => {
    const along = ((i * CELL - px) * SUN.x + (j * CELL - pz) * SUN.z) / hor;
    return along > lo && along < hi ? top : 1000;
  });
  const p = { x: px, y: 1000, z: pz };
  wall(500, 700, 1000);
  assert.equal(sunSeen(p), 1, 'flat ground');
  wall(500, 700, 2500);
  assert.equal(sunSeen(p), 0, 'behind a high ridge');
  assert.equal(sunSeen({ x: px, y: 3600, z: pz }), 1, 'above every peak');
  // A narrow wall whose top sits 5 m under the sun line at one step of the march: soft.
  let t = 30;
  while (t * hor < 600) t *= 1.22;
  wall(t * hor - 25, t * hor + 25, 1000 + SUN.y * t - 5);
  const soft = sunSeen(p);
  assert.ok(Math.abs(soft - (5 / (0.03 * t + 5) + 0.5)) < 0.05, `soft edge ${soft}`);
  for (const p of [{ x: 1e300, y: 0, z: -1e300 }, { x: NaN, y: NaN, z: 0 }])
    assert.ok(Number.isFinite(sunSeen(p)), 'finite for any input');
});

test('rayGround finds the first sample under the ground, or Infinity', () => {
  field(() => 1000);
  const down = { x: 0, y: -1, z: 0 };
  // Steps 20, 40.4, 61.2, ... : the first t with 1100 - t below 1000.
  let t = 20;
  while (1100 - t >= 1000) t += 20 + 0.02 * t;
  assert.equal(rayGround({ x: 10, y: 1100, z: 10 }, down, 5000), t);
  assert.equal(rayGround({ x: 10, y: 3700, z: 10 }, { x: 0, y: 1, z: 0 }, 5000), Infinity, 'climbing above 3600 m');
  assert.equal(rayGround({ x: 10, y: 1500, z: 10 }, { x: 1, y: 0, z: 0 }, 1e9), Infinity, 'level over the plain');
  assert.equal(rayGround({ x: 10, y: 1100, z: 10 }, down, 50), Infinity, 'not within max');
  // A wall 3 km east: found within one step beyond it.
  field((i) => (i * CELL > 3000 && i * CELL < 3400 ? 2000 : 1000));
  const hit = rayGround({ x: 0, y: 1200, z: 0 }, { x: 1, y: 0, z: 0 }, 10000);
  assert.ok(hit > 3000 && hit < 3000 + 20 + 0.02 * 3000 + 1, `wall at ${hit}`);
});

test('forestAt grows trees only on gentle ground between the valley floor and the tree line', () => {
  setForestNoise(new Uint8Array(512 * 512).fill(230)); // q = 0.9: as much forest as the noise allows
  const cases = [
    [() => 832, 0, 'on the frozen valley floor'],
    [() => 825, 0, 'below it'],
    [() => 1880, 0, 'at 1880 m'],
    [() => 2400, 0, 'high up'],
    [(i) => 1200 + i * 20 * 1.3, 0, 'on a slope of flatness 0.61'],
    [() => 1100, 1, 'on flat ground at 1100 m'],
  ];
  for (const [fn, want, what] of cases) {
    field(fn);
    const f = forestAt(10240, 10240);
    if (want) assert.ok(f > 0.9, `${what}: ${f}`);
    else assert.equal(f, 0, what);
  }
  assert.equal(forest(1500, 1, 0.2), 0, 'sparse noise holds no forest');
  assert.equal(forestAt(Infinity, 3), 0);
});

test('terrain textures: normals by central differences over 40 m, light layers in place', () => {
  // A plane rising 1 m per metre along x: normal (-1, 1, 0) / sqrt 2 everywhere but the seam.
  const h = field((i) => (i > 0 && i < 2047 ? i * 20 : 0));
  const light = new Uint8Array(N * N * 3 * 4);
  const L = N * N * 4, k = (100 * N + 50) * 4;
  light[k] = 201; light[k + L] = 102; light[k + 2 * L] = 33;
  const { tn, ts } = terrainBytes(h, light);
  assert.deepEqual(Array.from(tn.slice(k, k + 4)), [Math.floor(128 - 127.5 / Math.SQRT2), 128, 102, 201]);
  assert.deepEqual(Array.from(ts.slice(k, k + 4)), [33, Math.floor(255 / Math.SQRT2), 0, 255]);
  const mips = heightMips(h);
  assert.equal(mips.length, 12);
  assert.equal(mips[11].width, 1);
  assert.equal(mips[1].data[0], (h[0] + h[1] + h[N] + h[N + 1]) / 4);
  assert.equal(SIZE, N * CELL);
});
