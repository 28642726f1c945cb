// The moving lights: the pool of twelve flashes, their fade, the four strongest as seen
// from the camera in the shared uniforms, the explosions' and light events' figures,
// the night's burners, motors and flares, and what bad numbers do.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { emit } from '../../../page/scripts/core/plug.js';
import { S, rem } from '../../../page/scripts/core/state.js';
import { U } from '../../../page/scripts/render/gl.js';
import { flash, flashes, fadeOf, rank, age, clear, lights, MAX_FLASHES } from '../../../page/scripts/features/lights.js';

const v = (x, y, z) => new Vector3(x, y, z);
const live = () => flashes.filter((f) => f.on);
// The uniforms as plain lists: [x, y, z, radius] and [r, g, b].
const uniforms = () => Array.from({ length: U.uPN.value }, (_, i) => [U.uPL.value[i].toArray(), U.uPC.value[i].toArray()]);
const near = (a, b, e = 1e-9) => Math.abs(a - b) <= e * Math.max(1, Math.abs(b));

beforeEach(() => {
  W.reset({ seed: 3 });
  clear();
  U.uNight.value = 0;
  S.cam.position.set(0, 0, 0);
});

describe('flashes', () => {
  test('a thirteenth flash drops the oldest; the others keep their places', () => {
    for (let i = 0; i < MAX_FLASHES; i++) flash(v(i, 0, 0), 1);
    age(0.1);
    flash(v(99, 0, 0), 1);
    const xs = live().map((f) => f.x).sort((a, b) => a - b);
    assert.deepEqual(xs, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99]);
    flash(v(100, 0, 0), 1);
    assert.ok(!live().some((f) => f.x === 1), 'then the next oldest');
    assert.equal(live().length, MAX_FLASHES);
  });

  test('held at full, then fading as the square of what is left, out after hold + life', () => {
    const f = flash(v(0, 0, 0), 10, { hold: 0.2, life: 0.5 });
    const rows = [[0.1, 1], [0.2, 1], [0.45, 0.25], [0.6, 0.04], [0.7, 0]];
    let t = 0;
    for (const [at, want] of rows) {
      age(at - t);
      t = at;
      assert.ok(near(fadeOf(f), want, 1e-9), `at ${at} s: ${fadeOf(f)}`);
    }
    age(0.01);
    assert.equal(f.on, false);
  });

  test('bad numbers: a point or strength that is not finite is dropped, a short life is 0.05 s, defaults fill the rest', () => {
    for (const [p, k] of [[v(NaN, 0, 0), 1], [v(0, Infinity, 0), 1], [null, 1], [{ x: 1, y: 2 }, 1], [{ x: '1', y: 2, z: 3 }, 1],
      [v(0, 0, 0), NaN], [v(0, 0, 0), Infinity], [v(0, 0, 0), '5']]) {
      assert.equal(flash(p, k), null, JSON.stringify([p, k]));
    }
    assert.equal(live().length, 0);
    const rows = [
      [{ life: 0 }, 0.05], [{ life: -3 }, 0.05], [{ life: NaN }, 0.7], [{ life: 0.01 }, 0.05], [undefined, 0.7], [{ life: 2 }, 2],
    ];
    for (const [o, life] of rows) {
      clear();
      const f = flash(v(0, 0, 10), 100, o);
      assert.equal(f.life, life, JSON.stringify(o));
      for (let i = 0; i < 5; i++) {
        age(0.013);
        rank(0, 0, 0);
        for (const [pl, pc] of uniforms()) for (const x of [...pl, ...pc]) assert.ok(Number.isFinite(x), `${JSON.stringify(o)}: ${x}`);
      }
    }
    clear();
    const f = flash(v(1, 2, 3), 5, { c: [NaN, -1, 0.5], r: -4, hold: NaN });
    assert.deepEqual([f.r, f.g, f.b, f.rad, f.hold, f.life], [1, 0.55, 0.5, 60, 0, 0.7]);
  });
});

describe('the four lights', () => {
  test('the four strongest by k·r²/(d²+1e4) go to the uniforms, strongest first, colour × strength × 0.05', () => {
    // [x, strength, radius]: scores 1e8/(d²+1e4) with the camera at 0.
    const rows = [[100, 1, 100], [1000, 50, 100], [0, 0.1, 10], [300, 10, 100], [5000, 1000, 100], [200, 4, 100]];
    const score = ([x, k, r]) => (k * r * r) / (x * x + 1e4);
    for (const [x, k, r] of rows) flash(v(x, 0, 0), k, { r, c: [1, 0.5, 0.25] });
    assert.equal(rank(0, 0, 0), 4);
    const want = [...rows].sort((a, b) => score(b) - score(a)).slice(0, 4);
    const got = uniforms();
    assert.equal(U.uPN.value, 4);
    want.forEach(([x, k, r], i) => {
      assert.deepEqual(got[i][0], [x, 0, 0, r], `light ${i}`);
      assert.ok(got[i][1].every((c, j) => near(c, [1, 0.5, 0.25][j] * k * 0.05)), `light ${i}: colour`);
    });
    // Seen from elsewhere the order changes.
    rank(5000, 0, 0);
    assert.deepEqual(uniforms()[0][0], [5000, 0, 0, 100]);
  });

  test('fewer than four: just those; none: zero', () => {
    flash(v(1, 1, 1), 2);
    flash(v(2, 2, 2), 3);
    assert.equal(rank(0, 0, 0), 2);
    clear();
    assert.equal(rank(0, 0, 0), 0);
    assert.equal(U.uPN.value, 0);
  });

  test('at night: a burner 11 m behind its jet, a motor\'s own light, the first burning flare; by day none of them', () => {
    const p = W.add({ x: 0, y: 500, z: 0, h: 0 });
    p.burn = 1;
    const off = W.add({ x: 50, y: 500, z: 0, h: 0 });
    off.burn = 0.1;
    const motor = { pos: v(0, 0, 300), on: 1, arm: { look: { light: { c: [1, 0.6, 0.3], k: 260, r: 14 } } } };
    const cold = { pos: v(0, 0, 310), on: 0.02, arm: { look: { light: { c: [1, 0.6, 0.3], k: 260, r: 14 } } } };
    const friend = { pos: v(0, 0, -300), on: 0.5, arm: { look: { light: { c: [0.5, 0.5, 1], k: 100, r: 12 } } } };
    const flare = (x, t) => ({ p: v(x, 0, 0), t, life: 3.6, a: { decoy: { as: 'flare' } } });
    S.msls.push(motor, cold);
    rem.set('x1', friend);
    S.flares.push({ p: v(-90, 0, 0), t: 1, life: 26, a: { decoy: { as: 'tow' } } }, flare(-100, -0.1), flare(-200, 1.8), flare(-300, 1));
    U.uNight.value = 0;
    assert.equal(rank(0, 500, 0), 0, 'by day');
    U.uNight.value = 1;
    rank(0, 500, 0);
    const got = uniforms();
    const at = (x, y, z) => got.find((l) => near(l[0][0], x, 1e-6) && near(l[0][1], y, 1e-6) && near(l[0][2], z, 1e-6));
    const b = at(p.pos.x - 11 * p.f.x, p.pos.y - 11 * p.f.y, p.pos.z - 11 * p.f.z);
    assert.ok(b && b[0][3] === 9 && b[1][0] >= 55 * 0.9 * 0.05 - 1e-9 && b[1][0] <= 55 * 1.1 * 0.05 + 1e-9, 'the burner');
    assert.ok(at(0, 0, 300) && near(at(0, 0, 300)[1][0], 260 * 0.05), 'the motor');
    assert.ok(at(0, 0, -300) && near(at(0, 0, -300)[1][2], 100 * 0.7 * 0.05), 'the friend\'s motor');
    const fl = at(-200, 0, 0);
    assert.ok(fl && fl[0][3] === 26 && near(fl[1][0], 900 * 0.5 * 0.05), 'the first burning flare');
    assert.equal(got.length, 4);
    assert.ok(!at(0, 0, 310) && !at(-300, 0, 0) && !at(-100, 0, 0) && !at(-90, 0, 0), 'nothing else');
    rem.clear();
  });

  test('a beam lights the point it rests on, by day and more at night; a beam that is off, or a gun, lights nothing', () => {
    const light = { c: [0.25, 0.8, 1], k: 220, r: 16 };
    const p = W.add({ x: 0, y: 500, z: 0, h: 0 });
    const beam = { arm: { kind: 'beam', look: { light } }, lit: v(0, 450, -600) };
    const off = { arm: { kind: 'beam', look: { light } }, lit: null };
    const gun = { arm: { kind: 'gun', look: { light } }, lit: v(0, 450, -700) };
    const bad = { arm: { kind: 'beam', look: { light } }, lit: v(NaN, 0, 0) };
    p.arms = { groups: [beam, off, gun, bad] };
    for (const [night, k] of [[0, 0.35], [1, 1.35]]) {
      U.uNight.value = night;
      assert.equal(rank(0, 500, 0), 1, `one light at night ${night}`);
      const [[at, c]] = uniforms();
      assert.deepEqual(at, [0, 450, -600, 16]);
      assert.ok(near(c[1], 0.8 * 220 * k * 0.05), `strength at night ${night}: ${c}`);
    }
    p.alive = false;
    assert.equal(rank(0, 500, 0), 0, 'a shot-down plane\'s beam is gone');
  });
});

describe('the events and the plug-in', () => {
  test('boom: strength 700 × min(2.5, k + 0.4), radius 50 + 60k, life 0.55 + 0.5k', () => {
    for (const k of [0, 0.3, 1, 2.1, 4]) {
      clear();
      emit('boom', v(0, 0, 0), k);
      const [f] = live();
      assert.deepEqual([f.k, f.rad, f.life, f.hold], [700 * Math.min(2.5, k + 0.4), 50 + 60 * k, 0.55 + 0.5 * k, 0], `k ${k}`);
      assert.deepEqual([f.r, f.g, f.b], [1, 0.55, 0.25]);
    }
    for (const k of [NaN, Infinity, 'big', -5]) { clear(); emit('boom', v(0, 0, 0), k); }
    assert.ok(live().every((f) => Number.isFinite(f.rad) && f.rad >= 50), 'a bad size never makes a bad light');
  });

  test('light: 900 × k with the record\'s colour, radius and life, or one record in k\'s place', () => {
    const rows = [
      [[2, { c: [0.5, 0.6, 1], r: 300, life: 1.2 }], [1800, 0.5, 300, 1.2]],
      [[{ k: 5, c: [0.62, 0.72, 1], r: 900, life: 0.3 }], [4500, 0.62, 900, 0.3]],
      [[1.5], [1350, 1, 60, 0.7]],
      [[], [900, 1, 60, 0.7]],
    ];
    for (const [args, [k, r, rad, life]] of rows) {
      clear();
      emit('light', v(0, 0, 0), ...args);
      const [f] = live();
      assert.deepEqual([f.k, f.r, f.rad, f.life], [k, r, rad, life], JSON.stringify(args));
    }
    clear();
    emit('light', v(0, 0, 0), NaN);
    emit('light', v(0, 0, 0), { k: 'x' });
    emit('light', { x: NaN }, 1);
    assert.equal(live().length, 0);
  });

  test('a world shift moves every flash once; a reset clears them; a frame ranks from the camera', () => {
    flash(v(30000, 10, -30000), 1);
    lights.run.shift(40960, -40960);
    assert.deepEqual([live()[0].x, live()[0].z], [30000 - 40960, -30000 + 40960]);
    S.cam.position.set(30000 - 40960, 10, -30000 + 40960);
    lights.run.frame(0.01);
    assert.equal(U.uPN.value, 1);
    lights.run.reset();
    assert.deepEqual([live().length, U.uPN.value], [0, 0]);
    // A solo pause holds the flashes.
    const f = flash(v(0, 0, 0), 1, { life: 0.1 });
    S.mode = 'pause';
    for (let i = 0; i < 30; i++) lights.run.frame(0.016);
    assert.ok(f.on && f.t === 0, 'held while paused');
    S.mode = 'play';
    for (let i = 0; i < 30; i++) lights.run.frame(0.016);
    assert.equal(f.on, false);
  });
});
