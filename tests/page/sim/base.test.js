// The base table and its pure functions: nearest base across the world tile, base
// coordinates both ways, the glide path, and the strips levelled in the height field.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { BASES, BLD, HB, HL, TD, SLOPE, SPOT, nearest, local, world, pathY } from '../../../page/scripts/world/base.js';

const TILE = 40960;
const near = (a, b, eps = 1e-6) => Math.abs(a - b) < eps;

test('the four bases with their runway directions, and the buildings', () => {
  const rows = [['Northlight', 6560, 12940, 1.83], ['Glacier', 18200, 34800, 5.06], ['Anvil', 24420, 6540, 0.93], ['Frostgate', 39500, 37560, 5.99]];
  assert.deepEqual(BASES.map((b) => [b.name, b.x, b.z, b.h]), rows);
  for (const b of BASES) {
    assert.ok(near(b.c, Math.sin(b.h)) && near(b.s, -Math.cos(b.h)), b.name);
  }
  assert.deepEqual([HB, HL, TD, SPOT[0], SPOT[1]], [829, 1150, -850, 0, 95]);
  assert.ok(near(SLOPE, Math.tan(4.5 * Math.PI / 180)));
  assert.equal(BLD.length, 12);
  assert.deepEqual(Object.values(BLD[5]), [140, 186, 7, 7, 27, 'tower']);
  assert.deepEqual(BLD.map((b) => b.kind).filter((k, i, l) => l.indexOf(k) === i), ['arch', 'hangar', 'tower', 'block', 'tank', 'dome', 'truck', 'truck2']);
});

test('nearest: the closest site across the world tile', () => {
  const rows = [
    [{ x: 6000, z: 12000 }, 'Northlight'],
    [{ x: 6560 + TILE, z: 12940 - 2 * TILE }, 'Northlight'],
    [{ x: 500, z: 500 }, 'Frostgate'],          // across both tile edges from (39500, 37560)
    [{ x: 18000, z: -6000 }, 'Glacier'],         // 34800 − 40960 = −6160
    [{ x: 24000, z: 7000 }, 'Anvil'],
  ];
  for (const [p, want] of rows) assert.equal(nearest(p).name, want, JSON.stringify(p));
});

test('base coordinates: along the runway heading and to its right, at any copy of the site', () => {
  for (const b of BASES) {
    const ahead = { x: b.x + 100 * b.c, z: b.z + 100 * b.s };
    const l = local(b, ahead);
    assert.ok(near(l.a, 100) && near(l.r, 0), b.name);
    // Right of the heading h is the direction (cos h, sin h).
    const right = local(b, { x: b.x + 50 * Math.cos(b.h), z: b.z + 50 * Math.sin(b.h) });
    assert.ok(near(right.a, 0) && near(right.r, 50), b.name);
    for (const [a, r] of [[-1150, 0], [TD, -30], [SPOT[0], SPOT[1]], [2500, 400]]) {
      for (const ref of [null, { x: b.x + TILE, z: b.z - TILE }]) {
        const w = world(b, a, r, 900, ref, new Vector3());
        assert.equal(w.y, 900);
        const back = local(b, w);
        assert.ok(near(back.a, a, 1e-6) && near(back.r, r, 1e-6), `${b.name} ${a} ${r}`);
        if (ref) assert.ok(Math.abs(w.x - ref.x) < 3000 && Math.abs(w.z - ref.z) < 3000, 'placed at the copy nearest ref');
      }
    }
  }
});

test('the glide path: 1.95 m above the strip from the touchdown point on, rising at 4.5° before it', () => {
  const rows = [[TD, HB + 1.95], [0, HB + 1.95], [HL, HB + 1.95], [TD - 1000, HB + 1.95 + 1000 * SLOPE], [TD - 3900, HB + 1.95 + 3900 * SLOPE]];
  for (const [a, y] of rows) assert.ok(near(pathY(a), y), String(a));
});

test('flattening: the strip at HB, the land natural 150 m out, a smooth blend between, across the tile edge', () => {
  W.heights(W.flat(500));
  const at = (b, a, r) => { const p = world(b, a, r, 0, null, new Vector3()); return W.groundH(p.x, p.z); };
  for (const b of BASES) {
    for (const [a, r] of [[0, 0], [-1200, -60], [1200, 240], [-HL, 0], [HL, 100]]) {
      assert.ok(near(at(b, a, r), HB, 1e-3), `${b.name} strip at ${a}, ${r}: ${at(b, a, r)}`);
    }
    for (const [a, r] of [[0, 430], [0, -260], [HL + 80 + 180, 0], [-(HL + 80 + 180), 100]]) {
      assert.ok(near(at(b, a, r), 500, 1e-3), `${b.name} land at ${a}, ${r}: ${at(b, a, r)}`);
    }
    const mid = at(b, 0, 260 + 75);
    assert.ok(mid > 500 + 0.3 * (HB - 500) && mid < 500 + 0.7 * (HB - 500), `${b.name} blend ${mid}`);
  }
  W.heights(W.rolling);
});
