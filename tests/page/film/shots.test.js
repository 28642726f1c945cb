// The frames around an instant, one plane's state in a moment's footage, the seven
// picture finders (each where it must fire and just where it must not) and the
// search of every moment for pictures.
import { describe, test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3, Quaternion } from 'three';
import { heights, HB } from '../fixtures/world.js';
import { setClouds } from '../../../page/scripts/world/sight.js';
import { U, SUN } from '../../../page/scripts/render/gl.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { at as framesAt } from '../../../page/scripts/film/frames.js';
import { at, FIND, scout, fog, clear } from '../../../page/scripts/film/shots.js';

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
  test('holes in the list never throw: no answer, or no blend', () => {
    for (const G of [[null, { t: 1 }, 7, { t: 3 }], [{ t: 0 }, { t: NaN }, { t: 2 }], [{}, {}]]) {
      for (const t of [-1, 0, 0.5, 1, 1.5, 2.5, 3, 9, NaN]) {
        const w = framesAt(G, t);
        if (w === null) continue;
        assert.ok(typeof w.a === 'object' && w.a && typeof w.b === 'object' && w.b, `frames at ${t}`);
        assert.ok(w.k >= 0 && w.k <= 1, `blend ${w.k} at ${t}`);
      }
    }
    assert.equal(framesAt([null, { t: 1 }], 0.5), null, 'a hole where the frame is wanted');
  });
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
    for (const f of [[null, { t: 1, p: [row(7, 0, 0, 0)] }], [{ t: 0, p: 'x' }, null], [{ t: 0 }, { t: NaN, p: [] }]]) {
      for (const t of [-1, 0, 0.5, 1]) {
        const st = at({ f }, 7, t);
        assert.ok(st === null || [st.p.x, st.p.y, st.p.z, st.q.w].every(Number.isFinite), `no NaN at ${t}`);
      }
    }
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

// ---- The finders, over a world made for them -----------------------------------------

// Flat snow at the bases' own height (so their levelling changes nothing), with a wall
// of rock 3200 m high east of x 31500 for z 15000..30000, and a low ridge of 1230 m
// at the same x for z 2000..9000. The sun stands to the west-south-west (−x, +z).
function scene(x, z) {
  const ramp = (x0, x1, h0, h1) => h0 + (h1 - h0) * Math.min(1, Math.max(0, (x - x0) / (x1 - x0)));
  if (z >= 15000 && z <= 30000) return x < 34000 ? ramp(31500, 31800, HB, 3200) : ramp(34000, 34300, 3200, HB);
  if (z >= 2000 && z <= 9000) return x < 32000 ? ramp(31500, 31800, HB, 1230) : ramp(32000, 32300, 1230, HB);
  return HB;
}
// A bank of cloud over x 9680..12720, z 28800..35200 (full inside, thinning over one
// 160 m cell outside), dense from 3100 m up; no cloud anywhere else.
function clouds() {
  const cov = new Float32Array(256 * 256);
  for (let j = 180; j < 220; j++) for (let i = 60; i < 80; i++) cov[j * 256 + i] = 1;
  setClouds(cov, new Float32Array(32 ** 3).fill(1));
}

// A plane's state as `at` gives it: at p, flying along v at g.
const state = (p, v, g = 1, hp = 100) => ({ p: new Vector3(...p), v: new Vector3(...v), q: new Quaternion(), g, hp, side: 0 });
// The start, middle and end of a 4 s stretch flying straight from b − 2v to b + 2v.
function stretch(b, v, g = [1, 1, 1]) {
  const [x, y, z] = b, [vx, vy, vz] = v;
  return [state([x - 2 * vx, y - 2 * vy, z - 2 * vz], v, g[0]), state(b, v, g[1]), state([x + 2 * vx, y + 2 * vy, z + 2 * vz], v, g[2])];
}
const mid = () => 0.5;
const NORTH = [0, 0, -200], EAST = [200, 0, 0], SOUTH = [0, 0, 200];

describe('picture finders', () => {
  before(() => { heights(scene); clouds(); });
  after(() => { setClouds(null, null); U.uCov.value = 0; U.uNight.value = 0; });
  afterEach(() => { U.uCov.value = 0; U.uNight.value = 0; });
  // Across the sun line: level and square to the sun's direction.
  const ACROSS = [SUN.z * 200 / Math.hypot(SUN.x, SUN.z), 0, -SUN.x * 200 / Math.hypot(SUN.x, SUN.z)];
  // Where the sun camera must stand for b: 760 m from it straight away from the sun.
  const sunPlace = (b) => [b[0] - SUN.x * 760, b[1] - SUN.y * 760, b[2] - SUN.z * 760];
  // b for which that place looks toward the sun straight through the cloud bank.
  const behindCloud = [14500 + SUN.x * 760, 2000, 29000 + SUN.z * 760];

  // [finder, what, b, v, g at a/b/c, world set-up, expected score or null, camera place or null, side]
  const cases = [
    ['wall', 'a wall of rock behind the jet, seen from 1050 m across', [30000, 1300, 24000], NORTH, , null,
      [78.5, 80.5], [28950, 1260, 24000]],
    ['wall', 'a low ridge that only the lowest ray meets', [30000, 1300, 5500], NORTH, , null, null],
    ['wall', 'open snow', [20000, 1300, 10000], NORTH, , null, null],
    ['sun', 'across the sun, clear sky', [20000, 2000, 10000], ACROSS, , null, 74, sunPlace([20000, 2000, 10000])],
    ['sun', 'cloud cover 0.1 is still clear', [20000, 2000, 10000], ACROSS, , () => { U.uCov.value = 0.1; }, 74],
    ['sun', 'cloud cover 0.11', [20000, 2000, 10000], ACROSS, , () => { U.uCov.value = 0.11; }, null],
    ['sun', 'flying along the sun line', [20000, 2000, 10000], [SUN.x * 200, 0, SUN.z * 200], , null, null],
    ['sun', 'the cloud bank between the camera and the sun', behindCloud, ACROSS, , null, null],
    ['shadow', '150 m over the snow by day', [20000, HB + 150, 10000], NORTH, , null, 76 - 150 / 8],
    ['shadow', '270 m over the snow', [20000, HB + 270, 10000], NORTH, , null, null],
    ['shadow', 'at night', [20000, HB + 150, 10000], NORTH, , () => { U.uNight.value = 0.6; }, null],
    ['shadow', 'under cloud cover 0.2', [20000, HB + 150, 10000], NORTH, , () => { U.uCov.value = 0.2; }, null],
    ['shadow', 'in the wall\'s shadow', [34600, HB + 150, 24000], NORTH, , null, null],
    ['burst', 'in the cloud, then out of it', [12800, 3300, 32000], EAST, , null, 92, [13286, 3293, 32012]],
    ['burst', 'in the cloud all through', [10400, 3300, 32000], EAST, , null, null],
    ['burst', 'clear all through', [9000, 3300, 26000], EAST, , null, null],
    ['vapor', '5.7 g then 4.6 g', [20000, 2000, 10000], NORTH, [1, 5.7, 4.6], null, 30 + 5 * 5.7],
    ['vapor', '5.6 g in the middle', [20000, 2000, 10000], NORTH, [9, 5.6, 9], null, null],
    ['vapor', '4.5 g at the end', [20000, 2000, 10000], NORTH, [9, 9, 4.5], null, null],
    ['above', 'clear, over flat snow', [20000, 2700, 10000], NORTH, , null, 24, [20000, 3130, 10000]],
    ['above', 'beside the foot of the wall: the relief counts', [31220, 1500, 24000], NORTH, , null, [41, 42.2]],
    ['above', 'the camera up in the cloud', [11000, 2700, 32000], NORTH, , null, null],
    ['above', 'over the cloud, the ground under it', [11000, 5300, 32000], NORTH, , null, null],
    ['drift', 'flying north, the sun to the west: the camera to the east', [20000, 2000, 10000], NORTH, , null, 26, null, 1],
    ['drift', 'flying south: the camera to the west', [20000, 2000, 10000], SOUTH, , null, 26, null, -1],
    ['drift', 'through the cloud', [11000, 3300, 32000], NORTH, , null, null],
    ['drift', '15 m over the snow', [20000, HB + 15, 10000], NORTH, , null, null],
  ];
  for (const [name, what, b, v, g, setup, s, p, side] of cases) {
    test(`${name}: ${what}`, () => {
      if (setup) setup();
      const [A, B, C] = stretch(b, v, g);
      const hit = FIND[name](A, B, C, mid);
      if (s === null) { assert.equal(hit, null, 'no picture'); return; }
      assert.ok(hit, 'a picture');
      if (Array.isArray(s)) assert.ok(hit.s >= s[0] && hit.s <= s[1], `score ${hit.s} in ${s}`);
      else close(hit.s, s, 1e-9, 'score');
      if (p) { close(hit.p.x, p[0], 1, 'x'); close(hit.p.y, p[1], 1, 'y'); close(hit.p.z, p[2], 1, 'z'); }
      if (p === null) assert.equal(hit.p, null, 'no camera place');
      if (side !== undefined) assert.equal(hit.side, side);
    });
  }

  // [what, from, to, clear]
  const sights = [
    ['open air', [20000, 2000, 10000], [20000, 1500, 11000], true],
    ['ending 20 m under a slope', [30000, 1300, 24000], [31520, 829 + 158 - 20, 24000], true],
    ['through the wall', [30000, 1300, 24000], [32500, 1300, 24000], false],
    ['through the cloud bank', [9000, 3300, 32000], [13500, 3300, 32000], false],
  ];
  for (const [what, a, b, ok] of sights) {
    test(`line of sight: ${what}`, () => assert.equal(clear(new Vector3(...a), new Vector3(...b)), ok));
  }
  test('cloud in the way: one thick puff counts 0.4 of its density', () => {
    // 25 samples over 4 km, of which the few inside the bank read full.
    const f = fog(new Vector3(11000, 3300, 26000), new Vector3(11000, 3300, 30000));
    assert.ok(f >= 0.4 && f < 0.6, `fog ${f}`);
    assert.equal(fog(new Vector3(11000, 2000, 32000), new Vector3(11000, 2900, 32000)), 0, 'under the layer');
  });
});

// ---- The search of every moment -------------------------------------------------------

// A generator of numbers in [0, 1) from a seed, as a film's dice are.
function dice(seed) {
  let n = seed >>> 0;
  return () => { n = (Math.imul(n, 1664525) + 1013904223) >>> 0; return n / 4294967296; };
}

// A moment's footage at 45 frames a second from t0 to t1: plane `id` flying north at
// 2000 m over open snow pulling 6 g (and one other plane beside it); `gap` a span in
// which it is not recorded, `dies` the time from which it is dead.
function moment({ id = 'me', me, t0 = 100, t1 = 112, gap = null, dies = Infinity, x = 20000 } = {}) {
  const f = [];
  for (let i = 0; t0 + i / 45 <= t1; i++) {
    const t = t0 + i / 45, z = 10000 - 200 * (t - t0);
    const p = [row('other', x + 500, 2000, z)];
    if (!(gap && t >= gap[0] && t < gap[1])) p.push(row(id, x, 2000, z, { g: 6, hp: t >= dies ? -1 : 80 }));
    f.push({ t, p, m: [] });
  }
  return { kind: 'chase', t: t0 + 8, me, f };
}
const times = (pics, n) => pics.filter((p) => p.n === n).map((p) => Math.round(p.t * 10) / 10).sort((a, b) => a - b);

describe('the search for pictures', () => {
  before(() => { heights(scene); setClouds(null, null); });
  test('every 0.8 s from 0.6 s after the first frame to the length + 0.1 s before the last', () => {
    // 100.6 + 0.8 k up to 112 − 4 − 0.1.
    const pics = scout([moment()], 'me', 4, mid);
    assert.deepEqual(times(pics, 'vapor'), [100.6, 101.4, 102.2, 103, 103.8, 104.6, 105.4, 106.2, 107, 107.8]);
  });
  test('stretches with the plane missing at the start, middle or end, or dead at the start or end, are passed over', () => {
    // Missing over 103.1..103.9 takes out the stretches from 101.4 (middle at 103.4) and
    // 103.8 (start); dead from 109.5 every stretch ending after it.
    const pics = scout([moment({ gap: [103.1, 103.9], dies: 109.5 })], 'me', 4, mid);
    assert.deepEqual(times(pics, 'vapor'), [100.6, 102.2, 103, 104.6, 105.4]);
  });
  test('footage shorter than a stretch, or none, gives nothing', () => {
    assert.deepEqual(scout([moment({ t1: 104.5 }), { f: [] }, {}, null], 'me', 4, mid), []);
    assert.deepEqual(scout(null, 'me', 4, mid), []);
  });
  test('about the moment\'s own player, else the one given', () => {
    const pics = scout([moment({ id: 'new', me: 'new' }), moment({ id: 'me' })], 'me', 4, mid);
    assert.ok(pics.length > 0);
    for (const p of pics) assert.equal(p.id, p.m === 0 ? 'new' : 'me');
    assert.ok(pics.some((p) => p.m === 0) && pics.some((p) => p.m === 1));
  });
  test('best first, each picture whole, scores within 4 of the finder\'s', () => {
    const pics = scout([moment(), moment({ x: 24000 })], 'me', 4, dice(7));
    assert.deepEqual(new Set(pics.map((p) => p.n)), new Set(['sun', 'vapor', 'above', 'drift']));
    for (let i = 1; i < pics.length; i++) assert.ok(pics[i - 1].s >= pics[i].s, 'best first');
    const base = { sun: 74, vapor: 60, above: 24, drift: 26 };
    for (const p of pics) {
      assert.ok(Math.abs(p.s - base[p.n]) <= 4, `${p.n} scored ${p.s}`);
      assert.equal(p.len, 4);
      assert.equal(p.id, 'me');
      assert.ok(p.m === 0 || p.m === 1);
      // Only drift gives a side; sun and above place the camera, vapor and drift do not.
      assert.equal(p.side, p.n === 'drift' ? 1 : undefined, `${p.n} side`);
      if (p.n === 'sun' || p.n === 'above') assert.ok(p.p.length === 3 && p.p.every(Number.isFinite), `${p.n} place`);
      else assert.equal(p.p, undefined, `${p.n} place`);
    }
    // Not every draw lands on the same side: the dice really move the scores.
    assert.ok(new Set(pics.filter((p) => p.n === 'vapor').map((p) => p.s)).size > 1);
  });
  test('the same dice give the same pictures; other dice, other scores; no other random source', () => {
    const ms = [moment(), moment({ x: 24000 })];
    const own = Math.random;
    const boom = () => { throw new Error('a random source other than the dice'); };
    Math.random = boom;
    setRandom(boom);
    try {
      assert.deepEqual(scout(ms, 'me', 4, dice(11)), scout(ms, 'me', 4, dice(11)));
      assert.notDeepEqual(scout(ms, 'me', 4, dice(11)), scout(ms, 'me', 4, dice(12)));
    } finally {
      Math.random = own;
      setRandom(seeded(1));
    }
  });
});
