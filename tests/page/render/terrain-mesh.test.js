// The terrain mesh's per-frame choices, without a graphics card: level origins,
// the ring that leaves exactly the finer level's square open, and the conifer
// switches by height above the ground.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Scene } from 'three';
import { N, makeTerrain, setHeights } from '../../../page/scripts/render/world.js';

after(() => setHeights(new Float32Array(N * N)));

// The cells of a level's index set that are left out, as a square [i0, i1) x [j0, j1).
function hole(index) {
  const used = new Set();
  const a = index.array;
  for (let t = 0; t < a.length; t += 3) {
    const i = Math.min(a[t] % 161, a[t + 1] % 161, a[t + 2] % 161);
    const j = Math.min(Math.floor(a[t] / 161), Math.floor(a[t + 1] / 161), Math.floor(a[t + 2] / 161));
    used.add(j * 160 + i);
  }
  let i0 = 160, i1 = 0, j0 = 160, j1 = 0, open = 0;
  for (let j = 0; j < 160; j++)
    for (let i = 0; i < 160; i++)
      if (!used.has(j * 160 + i)) {
        open++;
        i0 = Math.min(i0, i); i1 = Math.max(i1, i + 1); j0 = Math.min(j0, j); j1 = Math.max(j1, j + 1);
      }
  return { i0, i1, j0, j1, open };
}

test('each ring leaves open exactly the square the finer level covers', () => {
  setHeights(new Float32Array(N * N).fill(1000));
  const scene = new Scene();
  const t = makeTerrain(scene);
  assert.equal(t.levels.length, 8);
  for (const cam of [{ x: 0, z: 0 }, { x: 2559.5, z: 12800.5 }, { x: 2560.5, z: 12799.5 }, { x: -31337.7, z: 777.1 },
    { x: 19.99, z: -20.01 }]) {
    t.update({ ...cam, y: 2000 });
    assert.equal(hole(t.levels[0].geometry.index).open, 0, 'the finest level is whole');
    for (let l = 1; l < 8; l++) {
      const sp = 10 * 2 ** l, org = t.levels[l].material.uniforms.uOrg.value;
      const fine = t.levels[l - 1].material.uniforms.uOrg.value, fsp = sp / 2;
      const h = hole(t.levels[l].geometry.index);
      assert.equal(h.open, 80 * 80, `level ${l}: one square of 80 x 80 cells`);
      // World span of the hole against the finer level's whole grid.
      assert.equal(org.x + (h.i0 - 80) * sp, fine.x - 80 * fsp, `level ${l} at ${cam.x}: west edge`);
      assert.equal(org.x + (h.i1 - 80) * sp, fine.x + 80 * fsp, `level ${l}: east edge`);
      assert.equal(org.y + (h.j0 - 80) * sp, fine.y - 80 * fsp, `level ${l}: north edge`);
      assert.equal(org.y + (h.j1 - 80) * sp, fine.y + 80 * fsp, `level ${l}: south edge`);
    }
  }
});

test('conifers by height above the ground: none high up, cones lower, firs near the ground', () => {
  setHeights(new Float32Array(N * N).fill(1000));
  const t = makeTerrain(new Scene());
  const uNearT = t.trees.material.uniforms.uNearT;
  assert.equal(t.firs.material.uniforms.uNearT, uNearT, 'one radius for both kinds');
  for (const [agl, trees, firs] of [[1500, false, false], [1399, true, false], [300, true, false], [129, true, true],
    [2, true, true]]) {
    t.update({ x: 500, y: 1000 + agl, z: 700 });
    assert.deepEqual([t.trees.visible, t.firs.visible, uNearT.value], [trees, firs, firs ? 235 : 0], `${agl} m up`);
  }
});
