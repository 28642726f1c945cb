// The frames around an instant, one plane's state in a moment's footage, the seven
// picture finders (each where it must fire and just where it must not) and the
// search of every moment for pictures.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { at as framesAt } from '../../../page/scripts/film/frames.js';
import { at } from '../../../page/scripts/film/shots.js';

const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);

// A plane row as the recorder writes it.
function row(id, x, y, z, o = {}) {
  const q = o.q || [0, 0, 0, 1], v = o.v || [0, 0, -200];
  return [id, x, y, z, q[0], q[1], q[2], q[3], v[0], v[1], v[2], o.g ?? 1, 0, o.hp ?? 100, o.side ?? 0,
    0, 0, 0, -1, Math.hypot(v[0], v[1], v[2])];
}

describe('frames around an instant', () => {
  const F = [{ t: 1, p: [] }, { t: 2, p: [] }, { t: 2, p: [] }, { t: 4, p: [] }];
  // [what, frames, t, index of a, index of b, blend]
  const cases = [
    ['before the footage: the first frame, blend 0', F, 0, 0, 0, 0],
    ['on the first frame', F, 1, 0, 1, 0],
    ['between two frames', F, 1.25, 0, 1, 0.25],
    ['two frames of one time blend 0', F, 2, 2, 3, 0],
    ['the last span', F, 3.5, 2, 3, 0.75],
    ['on the last frame', F, 4, 3, 3, 0],
    ['after the footage: the last frame, blend 0', F, 9, 3, 3, 0],
    ['a NaN time reads as the start', F, NaN, 0, 0, 0],
    ['one frame', [F[0]], 1.5, 0, 0, 0],
  ];
  for (const [what, list, t, a, b, k] of cases) {
    test(what, () => {
      const w = framesAt(list, t);
      assert.equal(w.a, list[a], 'frame at or before');
      assert.equal(w.b, list[b], 'frame after');
      close(w.k, k, 1e-12, 'blend');
    });
  }
  test('no frames, no answer', () => {
    for (const none of [[], null, undefined, {}]) assert.equal(framesAt(none, 1), null);
  });
  test('one record reused by every call', () => {
    assert.equal(framesAt(F, 1), framesAt(F, 3));
  });
});

describe('one plane in the footage', () => {
  // Plane 7 flies 10 m in x between two frames and turns 90° about y; plane 8 is in
  // the first frame only; plane 9 dies in the second.
  const s = Math.SQRT1_2;
  const m = {
    f: [
      { t: 10, p: [row(7, 0, 1000, 0, { g: 2, side: 1 }), row(8, 5, 5, 5), row(9, 0, 0, 0)] },
      { t: 11, p: [row(7, 10, 1010, -20, { q: [0, s, 0, s], v: [100, 0, 0], g: 6 }), row(9, 1, 0, 0, { hp: -1 })] },
    ],
  };
  test('position and velocity blended, attitude turned halfway, g, health and side from the frame before', () => {
    const st = at(m, 7, 10.5);
    close(st.p.x, 5, 1e-9, 'x'); close(st.p.y, 1005, 1e-9, 'y'); close(st.p.z, -10, 1e-9, 'z');
    close(st.v.x, 50, 1e-9, 'vx'); close(st.v.z, -100, 1e-9, 'vz');
    // Halfway through 90° about y is 45°.
    close(st.q.y, Math.sin(Math.PI / 8), 1e-9, 'qy'); close(st.q.w, Math.cos(Math.PI / 8), 1e-9, 'qw');
    assert.equal(st.g, 2);
    assert.equal(st.hp, 100);
    assert.equal(st.side, 1);
  });
  // [what, id, t, x or null for no state, health]
  const cases = [
    ['on a frame: that frame', 7, 11, 10, 100],
    ['missing from the frame after: the frame before, unblended', 8, 10.5, 5, 100],
    ['missing from the frame at or before: no state', 8, 11, null],
    ['dead in the frame at or before', 9, 11, 1, -1],
    ['an unknown id', 'x', 10.5, null],
    ['just past the end of the footage', 7, 11.04, 10, 100],
    ['well before the footage', 7, 9, null],
    ['well past the footage', 7, 12, null],
    ['a NaN time', 7, NaN, null],
  ];
  for (const [what, id, t, x, hp] of cases) {
    test(what, () => {
      const st = at(m, id, t);
      if (x === null) { assert.equal(st, null); return; }
      close(st.p.x, x, 1e-9, 'x');
      assert.equal(st.hp, hp);
    });
  }
  test('a moment without footage, and rows of bad numbers, give no state', () => {
    assert.equal(at({}, 7, 10), null);
    assert.equal(at(null, 7, 10), null);
    const bad = { f: [{ t: 0, p: [[7, NaN, 0, 0]] }, { t: 1, p: [row(7, 0, 0, 0)] }] };
    assert.equal(at(bad, 7, 0.5), null);
    const q0 = { f: [{ t: 0, p: [row(7, 0, 0, 0, { q: [0, 0, 0, 0] })] }] };
    assert.deepEqual(at(q0, 7, 0).q.toArray(), [0, 0, 0, 1]);
  });
  test('one record reused, or the caller\'s own', () => {
    assert.equal(at(m, 7, 10), at(m, 7, 11));
    const own = { p: at(m, 7, 10).p.clone(), v: at(m, 7, 10).v.clone(), q: at(m, 7, 10).q.clone() };
    assert.equal(at(m, 7, 11, own), own);
    close(own.p.x, 10, 1e-9, 'own record filled');
  });
});
