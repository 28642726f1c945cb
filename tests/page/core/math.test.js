import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as M from '../../../page/scripts/core/math.js';
import { useSeed, useSystem } from '../fixtures/random.js';

test('wrap brings any coordinate into [0, 40960)', () => {
  for (const [v, want] of [[-1, 40959], [40960, 0], [0, 0], [81921, 1], [-40960, 0], [-81920.5, 40959.5], [20480, 20480]]) {
    assert.equal(M.wrap(v), want, `wrap(${v})`);
  }
  const w = M.wrap(-1e-12);
  assert.ok(w >= 0 && w < 40960, 'a tiny negative stays inside the tile');
});

test('near picks the copy nearest the reference, the lower one at half a tile', () => {
  for (const [v, r, want] of [[40000, 100, -960], [100, 40000, 41060], [5 + 20480, 5, 5 - 20480],
    [5 - 20480, 5, 5 - 20480], [300, 200, 300], [123, -40960 * 3, 123 - 40960 * 3]]) {
    assert.equal(M.near(v, r), want, `near(${v}, ${r})`);
  }
});

test('dur says a duration in tens of seconds or half minutes', () => {
  for (const [s, want] of [[30, 'thirty seconds'], [5, 'twenty seconds'], [0, 'twenty seconds'],
    [104, 'ninety seconds'], [105, 'two minutes'], [135, 'two and a half minutes'],
    [165, 'three minutes'], [900, 'five minutes'], [1e9, 'five minutes']]) {
    assert.equal(M.dur(s), want, `dur(${s})`);
  }
});

test('secs says a count-down in fives, capitalised', () => {
  for (const [s, want] of [[0.2, 'Five'], [-4, 'Five'], [10, 'Ten'], [11, 'Fifteen'], [21, 'Twenty five'],
    [40, 'Forty'], [66, 'Seventy'], [300, 'Seventy']]) {
    assert.equal(M.secs(s), want, `secs(${s})`);
  }
});

test('clamp, lerp, ease, r1 and r3', () => {
  assert.equal(M.clamp(-2, 0, 1), 0);
  assert.equal(M.clamp(2, 0, 1), 1);
  assert.ok(Number.isNaN(M.clamp(NaN, 0, 1)), 'NaN passes through');
  assert.equal(M.lerp(10, 20, 0.25), 12.5);
  assert.equal(M.ease(0, 1), 0);
  assert.ok(Math.abs(M.ease(2, 0.5) - (1 - Math.exp(-1))) < 1e-15);
  // Two half steps move as far as one whole step.
  const half = M.ease(3, 0.05), whole = M.ease(3, 0.1);
  assert.ok(Math.abs(1 - (1 - half) ** 2 - whole) < 1e-12);
  for (const [x, a, b] of [[0.05, 0.1, 0.05], [-0.05, -0, -0.05], [1.25, 1.3, 1.25], [2.0005, 2, 2.001]]) {
    assert.equal(M.r1(x), a, `r1(${x})`);
    assert.equal(M.r3(x), b, `r3(${x})`);
  }
});

test('words, axes and scratch', () => {
  assert.equal(M.NUMS.length, 13);
  assert.equal(M.NUMS[12], 'twelve');
  assert.deepEqual([M.TENS[0], M.TENS[1], M.TENS[2], M.TENS[9]], ['', '', 'twenty', 'ninety']);
  assert.equal(M.cap('overlord'), 'Overlord');
  assert.deepEqual([M.X.toArray(), M.Y.toArray(), M.Z.toArray()], [[1, 0, 0], [0, 1, 0], [0, 0, 1]]);
  assert.throws(() => M.Y.set(0, 0, 1), TypeError, 'the axes cannot be overwritten by mistake');
  assert.deepEqual(M.v3().toArray(), [0, 0, 0]);
  assert.deepEqual(M.v3(1).toArray(), [1, 0, 0]);
  assert.notEqual(M.v3(), M.v3());
  for (const t of [M.t1, M.t2, M.t3, M.t4, M.t5]) assert.ok(t.isVector3);
  assert.ok(M.q1.isQuaternion && M.qi.isQuaternion);
});

test('a seeded source repeats rnd and pick; rnd stays in [-a, a)', () => {
  const draw = () => Array.from({ length: 200 }, () => [M.rnd(3), M.pick(['a', 'b', 'c'])]);
  useSeed(42);
  const one = draw();
  useSeed(42);
  const two = draw();
  useSystem();
  assert.deepEqual(one, two);
  for (const [r, p] of one) {
    assert.ok(r >= -3 && r < 3);
    assert.ok(['a', 'b', 'c'].includes(p));
  }
  const g = M.seeded(7);
  for (let i = 0; i < 1000; i++) { const v = g(); assert.ok(v >= 0 && v < 1); }
  const z = M.seeded(0);
  assert.notEqual(z(), z(), 'seed 0 still moves');
});
