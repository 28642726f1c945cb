// The storm on the headless world: where its eye ends and how it walks, what it does
// to jets outside it, how deep the camera is in it and how that re-lights the sky,
// and that its look never changes how a seeded match goes, whatever the frame rate.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { calls, rolling, terrain } from '../fixtures/world.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { U } from '../../../page/scripts/render/gl.js';
import { on } from '../../../page/scripts/core/plug.js';
import { relight } from '../../../page/scripts/features/sky.js';
import * as storm from '../../../page/scripts/seat/storm.js';
import { sit } from '../../../page/scripts/seat/seats.js';
import { fromEye } from '../../../page/scripts/seat/game.js';

const { L, S } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);
const rgb = (c) => [c.r, c.g, c.b];
const closeAll = (a, b, e, what) => a.forEach((v, i) => close(v, b[i], e * Math.max(1, Math.abs(b[i])), `${what}[${i}]`));

// A gentle slope running down toward +x around x = 10240 (a quarter of the tile).
const slope = (x) => 1200 + 500 * Math.cos((2 * Math.PI * x) / 40960);

describe('where the eye ends and how it walks', () => {
  for (const [what, height, at] of [
    ['rolling valleys, the match\'s own centre', rolling, null],
    ['a slope falling toward +x', slope, [10240, 8000]],
    ['the game\'s terrain', terrain(), [6000, -9000]],
  ]) {
    test(`the end point on ${what}: lower than the centre, 900 to 3500 m out`, () => {
      F.match({ seed: 3, height });
      if (at) storm.start(at[0], at[1]);
      const p = storm.plan;
      const d = Math.hypot(p.ex - p.x, p.ez - p.z);
      assert.ok(d >= 900 && d <= 3500, `end point ${d} m out`);
      assert.ok(groundH(p.ex, p.ez) < groundH(p.x, p.z), `end at ${groundH(p.ex, p.ez)} m, centre at ${groundH(p.x, p.z)} m`);
      if (height === slope) assert.ok(p.ex - p.x > 1500, `downhill: ${p.ex - p.x} m along +x`);
      assert.deepEqual([L.zone.x, L.zone.z], [p.x, p.z], 'the eye starts at the centre');
    });
  }

  test('the eye walks with the rounds and jumps to its end when settled; the storm is called once, in round 2', () => {
    F.match({ seed: 4 });
    const p = storm.plan, ro = L.ro;
    const at = (k) => [p.x + (p.ex - p.x) * k, p.z + (p.ez - p.z) * k];
    const line = "The storm's moving in!";
    const times = () => calls.filter((c) => c.text === line).length;
    let two = false;
    for (const [n, ph, moveT, k] of [
      [1, 'scramble', 9, 9 / 26 / 4], [1, 'call', 26, 0.25], [1, 'rest', 60, 0.25],
      [2, 'scramble', 0, 0.25], [2, 'scramble', 13, 0.375], [3, 'call', 30, 0.75], [4, 'rest', 26, 1],
      [4, 'intro', 0, 1], [2, 'final', 0, 1], [1, 'scramble', -5, 0],
    ]) {
      Object.assign(ro, { n, ph, moveT });
      storm.step(F.DT);
      const [x, z] = at(k);
      close(L.zone.x, x, 1e-6, `x in round ${n} ${ph} at ${moveT} s`);
      close(L.zone.z, z, 1e-6, `z in round ${n} ${ph} at ${moveT} s`);
      two = two || n === 2;
      assert.equal(times(), two ? 1 : 0, `the call in round ${n} ${ph}`);
    }
    assert.equal(times(), 1);
    Object.assign(ro, { n: 1, ph: 'scramble', moveT: 0 });
    storm.step(F.DT);
    storm.settle();
    assert.deepEqual([L.zone.x, L.zone.z], [p.ex, p.ez]);
    L.still = 2;
    storm.step(F.DT);
    assert.deepEqual([L.zone.x, L.zone.z], [p.ex, p.ez], 'nothing moves while time stands still');
  });
});

// Puts a pilot in an empty jet `far` metres outside the wall (negative: inside), 800 m up.
function seatAt(P, far, bearing) {
  const jet = F.empties().find((p) => !p.pilot);
  sit(P, jet);
  const r = L.zone.r + far;
  jet.pos.set(L.zone.x + Math.cos(bearing) * r, 0, L.zone.z + Math.sin(bearing) * r);
  jet.pos.y = groundH(jet.pos.x, jet.pos.z) + 800;
  jet.hp = 100;
  return jet;
}

describe('what the storm does to jets outside the eye', () => {
  test('scorch by distance outside the wall, for a rival and for the player; nothing inside', () => {
    F.match({ seed: 6 });
    storm.step(F.DT);
    const cases = [
      // pilot, metres outside the wall, hp a second
      [L.P[0], 1500, 5.2], [L.P[1], 1500, 4], [L.P[2], 0, 2], [L.P[3], 4500, 6], [L.P[4], 9000, 6],
      [L.P[5], -5, 0], [L.P[6], -2000, 0],
    ].map(([P, far, rate], i) => ({ P, far, rate, jet: seatAt(P, far, i * 0.9) }));
    S.ice = 0.5;
    S.shake = 0;
    const dt = 0.25;
    storm.step(dt);
    for (const c of cases) close((100 - c.jet.hp) / dt, c.rate, 1e-6, `${c.P.name} ${c.far} m outside`);
    assert.equal(S.shake, 0.3);
    close(S.ice, 0.5 + 0.09 * dt, 1e-9, 'canopy ice');
    S.ice = 0.84;
    storm.step(dt);
    assert.equal(S.ice, 0.85, 'ice grows to 0.85 at most');
    S.ice = 0.95;
    storm.step(dt);
    assert.equal(S.ice, 0.95, 'ice above that is left as it is');
    // A pilot out of his jet is not the storm's to burn here.
    const [, rival] = cases;
    rival.P.ph = 'fall';
    const hp = rival.jet.hp;
    storm.step(dt);
    assert.equal(rival.jet.hp, hp);
  });

  test('a radius that is not a number burns nobody', () => {
    F.match({ seed: 6 });
    storm.step(F.DT);
    const jet = seatAt(L.P[1], 1000, 0);
    L.zone.r = NaN;
    storm.step(0.5);
    assert.equal(jet.hp, 100);
  });
});

describe('how deep the camera is in the storm, and the sky it leaves', () => {
  // The camera `far` metres outside the wall (negative: inside), 1500 m up, for `seconds` of 60 Hz frames.
  function camAt(far, seconds, base = null) {
    const c = S.cam.position;
    c.set(L.zone.x + L.zone.r + far, 1500, L.zone.z);
    for (let i = 0; i < seconds * 60; i++) storm.frame(base, 1 / 60);
  }

  test('depth 0 at 220 m inside the wall, 1 at 220 m outside; the sky darkened by it and put back', () => {
    F.match({ seed: 8 });
    relight(null);
    const base = { sun: rgb(U.uSunE.value), amb: rgb(U.uAmb.value), hor: rgb(U.uHor.value), sky: rgb(U.uSkyMul.value), haz: U.uHaz.value };
    camAt(-220, 5);
    assert.equal(storm.inside(), 0);
    camAt(0, 5);
    close(storm.inside(), 0.5, 1e-4, 'at the wall');
    camAt(220, 8);
    close(storm.inside(), 1, 1e-6, '220 m outside');
    const { wall, veil } = storm.meshes();
    assert.ok(wall.visible && veil.visible, 'wall and veil shown');
    close(veil.material.uniforms.uVeil.value, 0.96, 1e-6, 'veil strength');
    closeAll(rgb(U.uSunE.value), base.sun.map((v) => v * 0.18), 1e-3, 'sun');
    closeAll(rgb(U.uAmb.value), base.amb.map((v) => v * 0.65), 1e-3, 'ambient');
    closeAll(rgb(U.uHor.value), base.hor.map((v) => v * 0.55), 1e-3, 'horizon');
    closeAll(rgb(U.uSkyMul.value), base.sky.map((v) => v * 0.55), 1e-3, 'sky');
    close(U.uHaz.value, base.haz * 27, 0.02, 'haze');
    // Over the match's golden light, the storm's darkness is laid on top of it.
    const gold = { sun: [1.3, 0.78, 0.46], amb: [0.8, 0.72, 0.74], sky: [1.1, 0.8, 0.62], haze: 1.4 };
    camAt(220, 1, gold);
    closeAll(rgb(U.uSunE.value), base.sun.map((v, i) => v * gold.sun[i] * 0.18), 1e-3, 'golden sun');
    close(U.uHaz.value, base.haz * 1.4 * 27, 0.03, 'golden haze');
    // Back in the eye with no light of the match's own: the sky's own light, exactly.
    camAt(-2000, 8);
    assert.ok(storm.inside() < 0.003);
    assert.ok(!veil.visible, 'no veil in the eye');
    assert.deepEqual([rgb(U.uSunE.value), rgb(U.uAmb.value), rgb(U.uHor.value), rgb(U.uSkyMul.value), U.uHaz.value],
      [base.sun, base.amb, base.hor, base.sky, base.haz]);
    // Stopped deep in the storm: hidden, depth 0, the sky put back.
    camAt(3000, 8, gold);
    storm.stop();
    assert.deepEqual([wall.visible, veil.visible, storm.inside()], [false, false, 0]);
    assert.deepEqual(rgb(U.uSunE.value), base.sun);
  });

  test('the wall stands at the eye\'s copy nearest the camera, its foot at 500 m, as wide as the radius', () => {
    F.match({ seed: 8 });
    const { wall } = storm.meshes();
    S.cam.position.set(L.zone.x + 40960 - 300, 900, L.zone.z - 40960);
    storm.frame(null, 1 / 60);
    assert.deepEqual([wall.position.x, wall.position.y, wall.position.z], [L.zone.x + 40960, 500, L.zone.z - 40960]);
    assert.deepEqual([wall.scale.x, wall.scale.y, wall.scale.z], [L.zone.r, 6400, L.zone.r]);
    L.zone.r = 0;
    storm.frame(null, 1 / 60);
    assert.equal(wall.scale.x, 1, 'at least 1 across');
    assert.equal(wall.parent, S.fxs);
    assert.equal(wall.geometry.parameters.radialSegments, 160);
    assert.ok(wall.geometry.parameters.openEnded);
  });

  test('relight lays each multiplier over the sky\'s own light, never over the last look; null puts it back', () => {
    relight(null);
    const own = { sun: rgb(U.uSunE.value), amb: rgb(U.uAmb.value), hor: rgb(U.uHor.value), sky: rgb(U.uSkyMul.value), haz: U.uHaz.value };
    const times = (a, m) => a.map((v, i) => v * (Array.isArray(m) ? m[i] : m));
    for (const [what, l, want] of [
      ['sun only', { sun: [0.5, 1, 2] }, { sun: [0.5, 1, 2] }],
      ['ambient and haze', { amb: [0.2, 0.3, 0.4], haz: 3 }, { amb: [0.2, 0.3, 0.4], haz: 3 }],
      ['sky: horizon and tint', { sky: [0.9, 0.8, 0.7] }, { hor: [0.9, 0.8, 0.7], sky: [0.9, 0.8, 0.7] }],
      ['all of them', { sun: [2, 2, 2], amb: [3, 3, 3], sky: [4, 4, 4], haz: 5 },
        { sun: [2, 2, 2], amb: [3, 3, 3], hor: [4, 4, 4], sky: [4, 4, 4], haz: 5 }],
      ['a bad channel counts 1', { sun: [NaN, 'x', 0.5], haz: Infinity }, { sun: [1, 1, 0.5] }],
      ['nothing', {}, {}],
    ]) {
      relight(l);
      relight(l);
      const m = { sun: 1, amb: 1, hor: 1, sky: 1, haz: 1, ...want };
      closeAll(rgb(U.uSunE.value), times(own.sun, m.sun), 1e-6, what + ': sun');
      closeAll(rgb(U.uAmb.value), times(own.amb, m.amb), 1e-6, what + ': ambient');
      closeAll(rgb(U.uHor.value), times(own.hor, m.hor), 1e-6, what + ': horizon');
      closeAll(rgb(U.uSkyMul.value), times(own.sky, m.sky), 1e-6, what + ': sky');
      close(U.uHaz.value, own.haz * m.haz, 1e-9, what + ': haze');
    }
    relight(null);
    assert.deepEqual([rgb(U.uSunE.value), rgb(U.uAmb.value), rgb(U.uHor.value), rgb(U.uSkyMul.value), U.uHaz.value],
      [own.sun, own.amb, own.hor, own.sky, own.haz]);
  });
});

describe('the look never changes the match', () => {
  // 30 s of a seeded match stepped at 60 Hz, with the storm's frames drawn at `fps` in
  // between from deep inside the storm; the eye and every jet's health each second.
  function play(fps) {
    F.match({ seed: 11 });
    Object.assign(L.ro, { r: 600, from: 600, to: 600 });
    L.zone.r = 600;
    for (let i = 0; i < 4; i++) seatAt(L.P[i], 800 + 700 * i, 1.3 * i);
    const lights = { n: 0 };
    seen = lights;
    const trace = [];
    let sim = 0, drawn = 0, flashes = 0;
    for (let s = 0; s < 30 * 60; s++) {
      F.W.frame(F.DT);
      sim += F.DT;
      S.cam.position.set(L.zone.x + L.zone.r + 1800, 1400, L.zone.z);
      while (drawn + 1 / fps <= sim + 1e-9) {
        storm.frame(null, 1 / fps);
        drawn += 1 / fps;
        if (storm.meshes().wall.material.uniforms.uFlash.value > 0) flashes++;
      }
      if (s % 60 === 59) trace.push([L.zone.x, L.zone.z, ...S.planes.map((p) => [p.alive, p.hp])]);
    }
    return { trace, flashes, lights: lights.n, specks: S.parts.n };
  }
  let seen = null;
  on('light', () => { if (seen) seen.n++; });

  test('a seeded match\'s eye and scorch are the same at 30 and at 144 frames a second', () => {
    const a = play(30), b = play(144);
    assert.ok(a.flashes > 0 && b.flashes > 0 && a.lights > 0 && b.lights > 0 && a.specks > 0, 'the look ran: flashes, lightning, snow');
    const burnt = a.trace[a.trace.length - 1].slice(2).filter(([alive, hp]) => !alive || hp < 100).length;
    assert.ok(burnt >= 4, `${burnt} jets burnt`);
    assert.notDeepEqual(a.trace[0].slice(0, 2), a.trace[29].slice(0, 2), 'the eye walked');
    assert.deepEqual(b.trace, a.trace);
    assert.ok(fromEye(S.cam.position) > L.zone.r);
  });
});
