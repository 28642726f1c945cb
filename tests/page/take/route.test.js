// The day's route on the shipped height field: the same seed always gives the same
// bytes, its points are evenly spaced with sane rooms and gentle turns, `at` and
// `find` hold at the ends, far off the line and across the world tile's border; the
// beam keeps one node per key, the cheaper, or at equal cost the first made.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as W from '../fixtures/world.js';
import { Route, STEP, keep, search, dsin, dcos, spot, lcg } from '../../../page/scripts/take/route.js';

W.heights(W.terrain());
const A = new Route(20270115);
const A2 = new Route(20270115);
const B = new Route(20270116);

const bytes = (a) => Buffer.from(a.buffer, a.byteOffset, a.byteLength);
const heading = (dx, dz) => Math.atan2(dx, -dz);
const wrap = (a) => a - 2 * Math.PI * Math.round(a / (2 * Math.PI));

describe('the route from a seed', () => {
  test('the same seed gives the same bytes; another day another route', () => {
    for (const k of ['x', 'z', 'y', 'l', 'r']) assert.ok(bytes(A[k]).equals(bytes(A2[k])), k);
    assert.equal(A.sum(), A2.sum());
    assert.notEqual(A.sum(), B.sum());
    assert.ok(Math.abs(A.x[10] - B.x[10]) + Math.abs(A.z[10] - B.z[10]) > 1, 'another start');
    assert.ok(A.x instanceof Float64Array && A.z instanceof Float64Array);
    assert.ok(A.y instanceof Float32Array && A.l instanceof Float32Array && A.r instanceof Float32Array);
    assert.equal(A.seed, 20270115);
  });

  test('evenly spaced, rooms 60..420, turns within the search\'s 0.16 rad, the line never under the ground', () => {
    for (const R of [A, B]) {
      assert.equal(R.len, (R.n - 2) * STEP);
      assert.ok(R.len > 60000 && R.len <= 62100, `length ${R.len}`);
      for (let i = 1; i < R.n; i++) {
        const d = Math.sqrt((R.x[i] - R.x[i - 1]) ** 2 + (R.z[i] - R.z[i - 1]) ** 2);
        // 60 m along the smoothed line: the chord across a bend of at most 0.16 rad is at least 60 cos 0.08.
        assert.ok(d <= STEP + 1e-9 && d >= STEP * Math.cos(0.08), `points ${i - 1} and ${i} are ${d} m apart`);
      }
      for (let i = 0; i < R.n; i++) {
        for (const side of ['l', 'r']) assert.ok(R[side][i] >= 60 && R[side][i] <= 420, `${side}[${i}] = ${R[side][i]}`);
        assert.ok(R.y[i] >= W.groundH(R.x[i], R.z[i]) - 1e-3, `line under the ground at ${i}`);
      }
      for (let i = 2; i < R.n; i++) {
        const a = heading(R.x[i - 1] - R.x[i - 2], R.z[i - 1] - R.z[i - 2]), b = heading(R.x[i] - R.x[i - 1], R.z[i] - R.z[i - 1]);
        assert.ok(Math.abs(wrap(b - a)) <= 0.16, `turn of ${wrap(b - a)} rad at ${i}`);
      }
    }
  });

  test('the seed\'s generator and the own sine and cosine', () => {
    const d = lcg(0);
    assert.equal(d(), 1013904223 / 2 ** 32);
    for (let x = -40; x <= 40; x += 0.173) {
      assert.ok(Math.abs(dsin(x) - Math.sin(x)) < 1e-15 && Math.abs(dcos(x) - Math.cos(x)) < 1e-15, String(x));
    }
    assert.ok(Number.isNaN(dsin(Infinity)) && Number.isNaN(dcos(NaN)));
  });
});

describe('at and find', () => {
  const R = A;
  const pl = spot();
  test('at holds at both ends; a non-finite s is 0', () => {
    const cases = [
      // [s, expected point index (fractional)]
      [-500, 0], [0, 0], [NaN, 0], [Infinity, 0], [R.len + 5000, R.n - 2.001], [1e12, R.n - 2.001], [90, 1.5],
    ];
    for (const [s, k] of cases) {
      R.at(s, null, pl);
      const i = Math.floor(k), f = k - i;
      assert.ok(Math.abs(pl.p.x - (R.x[i] + (R.x[i + 1] - R.x[i]) * f)) < 1e-6, `x at ${s}`);
      assert.ok(Math.abs(pl.p.z - (R.z[i] + (R.z[i + 1] - R.z[i]) * f)) < 1e-6, `z at ${s}`);
      assert.ok(Math.abs(Math.hypot(pl.d.x, pl.d.z) - 1) < 1e-9 && pl.d.y === 0, `unit direction at ${s}`);
      assert.ok(Math.abs(pl.r.x + pl.d.z) < 1e-12 && Math.abs(pl.r.z - pl.d.x) < 1e-12, 'right of the direction');
      assert.equal(pl.left, R.l[i]);
      assert.equal(pl.right, R.r[i]);
    }
  });

  test('find: on the line, beside it, far off, across the tile border, with a bad position or s0', () => {
    const s = 20000;
    const p = R.at(s, null, pl).p.clone();
    const off = p.clone().addScaledVector(pl.r, 90);
    const cases = [
      // [what, position, s0, check]
      ['on the line', p, s - 300, (v) => Math.abs(v - s) < 1],
      ['90 m right of it', off, s + 200, (v) => Math.abs(v - s) < 1],
      ['one tile east', { x: p.x + 40960, z: p.z }, s, (v) => Math.abs(v - s) < 1],
      ['one tile south-west', { x: p.x - 40960, z: p.z + 40960 }, s + 500, (v) => Math.abs(v - s) < 1],
      ['far off, within the window', { x: p.x + 15000, z: p.z + 9000 }, s, (v) => v >= s - 600 - 120 && v <= s + 1500 + 60],
      ['NaN position', { x: NaN, z: 0 }, 7000, (v) => v === 7000],
      ['no position', null, -40, (v) => v === 0],
      ['s0 beyond the end', p, R.len + 9000, (v) => v >= R.len - 120 && v <= R.len],
      ['s0 before the start', p, -9000, (v) => v >= 0 && v <= 60],
      ['NaN s0', R.at(300, null, pl).p.clone(), NaN, (v) => Math.abs(v - 300) < 1],
    ];
    for (const [what, pos, s0, ok] of cases) {
      const v = R.find(pos, s0);
      assert.ok(Number.isFinite(v) && v >= 0 && v <= R.len && ok(v), `${what}: ${v}`);
    }
  });

  test('at brings the point to the copy nearest the reference', () => {
    const a = R.at(12345, null, spot()).p;
    const b = R.at(12345, { x: a.x + 40960 * 2 + 100, z: a.z - 40960 }, pl).p;
    assert.ok(Math.abs(b.x - (a.x + 40960 * 2)) < 1e-6 && Math.abs(b.z - (a.z - 40960)) < 1e-6);
  });
});

describe('the beam', () => {
  const n = (x, z, h, c, k) => ({ x, z, h, c, k });
  test('one node per rounded key: the cheaper, or at equal cost the first made; at most the beam\'s size', () => {
    const cases = [
      // [what, nodes, kept (by k)]
      ['different keys, by cost', [n(0, 0, 0, 3, 0), n(500, 0, 0, 1, 1), n(0, 500, 0, 2, 2)], [1, 2, 0]],
      ['same key, cheaper kept', [n(10, 10, 0.02, 5, 0), n(-20, 30, -0.05, 4, 1)], [1]],
      ['same key, equal cost, first made', [n(10, 10, 0, 4, 0), n(-20, 30, 0, 4, 1)], [0]],
      ['halves round up', [n(65, 0, 0, 1, 0), n(194, 0, 0, 2, 1), n(64.9, 0, 0, 3, 2)], [0, 2]],
      ['heading keys at 5 x h', [n(0, 0, 0.099, 1, 0), n(0, 0, 0.101, 2, 1)], [0, 1]],
    ];
    for (const [what, made, want] of cases) assert.deepEqual(keep(made.slice()).map((m) => m.k), want, what);
    const many = Array.from({ length: 230 }, (_, i) => n(i * 200, 0, 0, 230 - i, i));
    const got = keep(many, 46);
    assert.equal(got.length, 46);
    assert.equal(got[0].k, 229);
  });

  test('on flat ground the five turns of one leg share a key and the straight one stays', () => {
    W.heights(W.flat(600));
    const r = search(12000, 24000, 0, 1);
    assert.equal(r.pts.length, 2);
    assert.equal(r.pts[1].w, 0);
    W.heights(W.terrain());
  });
});
