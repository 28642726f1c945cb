// The long valleys the chase mode flies: the day's route search (a beam search
// over the height field that prefers low ground between walls) must find long
// low lines through the committed terrain, whatever the day's seed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { N, groundH, setHeights } from '../../../page/scripts/render/world.js';
import { BASES } from '../../../page/scripts/world/base.js';
import { committedHeights } from './terrain-files.js';

before(() => setHeights(committedHeights().h));
after(() => setHeights(new Float32Array(N * N)));

const near = (d) => d - Math.round(d / 40960) * 40960;
const clamp = (v, a, b) => Math.max(a, Math.min(b, v));

function nearBase(x, z) {
  let best = null, bd = Infinity;
  for (const b of BASES) {
    const dx = near(x - b.x), dz = near(z - b.z), d = dx * dx + dz * dz;
    if (d < bd) { bd = d; best = { a: dx * b.c + dz * b.s, r: -dx * b.s + dz * b.c }; }
  }
  return Math.abs(best.a) < 2600 && Math.abs(best.r) < 1500;
}

function beam(x, z, heading, legs) {
  let nodes = [{ x, z, g: groundH(x, z), h: heading, w: 0, c: 0, parent: null }];
  for (let i = 0; i < legs; i++) {
    const made = [];
    for (const n of nodes)
      for (const t of [-0.16, -0.08, 0, 0.08, 0.16]) {
        const w = 0.55 * n.w + 0.45 * t, a = n.h + w;
        const X = n.x + Math.sin(a) * 150, Z = n.z - Math.cos(a) * 150, g = groundH(X, Z);
        const sx = Math.cos(a), sz = Math.sin(a);
        const side = (k) => Math.max(groundH(X + k * 260 * sx, Z + k * 260 * sz) - g,
          0.6 * (groundH(X + k * 560 * sx, Z + k * 560 * sz) - g));
        const wl = side(-1), wr = side(1);
        const wall = clamp(wl, -60, 240) + clamp(wr, -60, 240) - 0.25 * Math.abs(wl - wr);
        const climb = Math.abs(g - n.g) / 150;
        let c = n.c + (g - 700) / 620 + Math.max(0, g - 2000) / 90 - wall / 62 + 1.1 * Math.abs(w) +
          9 * Math.max(0, climb - 0.32);
        if (i % 4 === 0) {
          if (nearBase(X, Z)) c += 9;
          let k = 0;
          for (let p = n.parent; p; p = p.parent, k++)
            if (k > 14 && k % 3 === 0 && Math.abs(near(p.x - X)) < 900 && Math.abs(near(p.z - Z)) < 900) c += 5;
        }
        made.push({ x: X, z: Z, g, h: a, w, c, parent: n });
      }
    made.sort((p, q) => p.c - q.c); // stable: equal costs keep their order
    const seen = new Set();
    nodes = [];
    for (const m of made) {
      const key = `${Math.floor(m.x / 130 + 0.5)},${Math.floor(m.z / 130 + 0.5)},${Math.floor(5 * m.h + 0.5)}`;
      if (seen.has(key)) continue;
      seen.add(key);
      nodes.push(m);
      if (nodes.length === 46) break;
    }
  }
  const path = [];
  for (let p = nodes[0]; p; p = p.parent) path.unshift(p);
  return { path, mean: nodes[0].c / legs };
}

function route(seed, length = 62000) {
  let n = seed >>> 0;
  const draw = () => (n = (Math.imul(n, 1664525) + 1013904223) >>> 0) / 4294967296;
  let best = null;
  for (let t = 0; t < 5; t++) {
    let low = null;
    for (let k = 0; k < 260; k++) {
      const x = draw() * 40960, z = draw() * 40960, g = groundH(x, z);
      if (!low || g < low.g) low = { x, z, g };
    }
    const tryRoute = beam(low.x, low.z, draw() * 6.283, 46);
    if (!best || tryRoute.mean < best.mean) best = tryRoute;
  }
  const start = best.path[6];
  return beam(start.x, start.z, start.h, Math.ceil(length / 150)).path;
}

test('the route search keeps most of 62 km low in the valleys, for any day', () => {
  for (const seed of [20261231, 20270101, 7]) {
    const path = route(seed);
    const heights = path.map((p) => p.g).sort((a, b) => a - b);
    const median = heights[heights.length >> 1], high = heights[Math.floor(heights.length * 0.75)];
    assert.equal(path.length, 415, 'every leg found ground');
    assert.ok(median < 1000, `seed ${seed}: median height ${median}`);
    assert.ok(high < 1400, `seed ${seed}: a quarter of the route above ${high}`);
    assert.ok(heights[Math.floor(heights.length * 0.1)] < 840, `seed ${seed}: along the frozen valley floors`);
  }
});
