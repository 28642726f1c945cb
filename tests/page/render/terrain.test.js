// The committed terrain images as the page reads them, against the generator's
// own numbers, and what the game needs of the ground they describe.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { N, groundH, setHeights } from '../../../page/scripts/render/world.js';
import { BASES, HB, HL } from '../../../page/scripts/world/base.js';
import { committedHeights, samples } from './terrain-files.js';

let png, h;
before(() => {
  ({ png, h } = committedHeights());
  setHeights(h);
});
after(() => setHeights(new Float32Array(N * N)));

test('the height image is 2048 x 2048 8-bit RGB, plain, blue unused', () => {
  assert.deepEqual([png.width, png.height, png.depth, png.colorType, png.interlace], [2048, 2048, 8, 2, 0]);
  let blue = 0;
  for (let i = 2; i < png.rgb.length; i += 3) blue |= png.rgb[i];
  assert.equal(blue, 0);
});

test('decoded heights equal the generator\'s and groundH returns them on the grid', () => {
  const table = samples();
  assert.ok(table.length >= 64);
  for (const [i, j, eighths] of table) {
    assert.equal(h[j * N + i], eighths / 8, `sample (${i}, ${j})`);
    assert.equal(groundH(i * 20, j * 20), eighths / 8);
    assert.equal(groundH(i * 20 - 40960, j * 20 + 81920), eighths / 8, 'a tile away');
  }
});

test('every base strip is level at HB', () => {
  for (const b of BASES) {
    for (let a = -HL; a <= HL; a += 50)
      for (const r of [-20, 0, 20, 90, 150, 250]) {
        const x = b.x + a * b.c - r * b.s, z = b.z + a * b.s + r * b.c;
        assert.equal(groundH(x, z), HB, `${b.name} at ${a} along, ${r} right`);
      }
  }
});

// The canyon mission's search for radar sites: a seeded search for flat valley
// floors under 1000 m between high walls, at three distances.
test('low valleys with walls lie where the canyon sites are searched', () => {
  let s = 1234;
  const next = () => (s = (s * 16807) % 2147483647) / 2147483647;
  const near = (d) => d - Math.round(d / 40960) * 40960;
  const sites = [];
  for (const want of [7600, 12500, 17500]) {
    let best = null;
    for (let k = 0; k < 900; k++) {
      const ang = next() * Math.PI * 2, dist = want + (next() * 2 - 1) * 1300;
      const x = 9000 + Math.cos(ang) * dist, z = 14000 + Math.sin(ang) * dist;
      const g = groundH(x, z);
      if (g > 1000) continue;
      if (sites.some((p) => Math.hypot(near(p.x - x), near(p.z - z)) < 7000)) continue;
      if (BASES.some((b) => Math.hypot(near(b.x - x), near(b.z - z)) < 3500)) continue;
      const walls = groundH(x + 1500, z) + groundH(x - 1500, z) + groundH(x, z + 1500) + groundH(x, z - 1500);
      const rough = Math.abs(groundH(x + 25, z) - groundH(x - 25, z)) + Math.abs(groundH(x, z + 25) - groundH(x, z - 25));
      const score = 0.002 * walls - 0.8 * rough;
      if (!best || score > best.score) best = { x, z, g, walls, score };
    }
    assert.ok(best, `a valley floor about ${want} m out`);
    sites.push(best);
  }
  for (const p of sites) assert.ok(p.walls / 4 > p.g + 150, `walls ${p.walls / 4} above a floor at ${p.g}`);
});
