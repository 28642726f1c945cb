// Paint fitting: a JS reference of the fitted projection against every airframe's
// fit, which jets are fitted in which schemes, unsound paint fields, and the cockpit
// swapped into the cockpit scene.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Scene } from 'three';
import { AIRCRAFT } from '../../../page/scripts/aircraft/index.js';
import { airframe } from '../../../page/scripts/aircraft/model.js';
import { makeCraft, fitOf, sit, COCKPITS } from '../../../page/scripts/aircraft/build.js';
import { cockpitOf } from '../../../page/scripts/aircraft/cockpit.js';
import { S } from '../../../page/scripts/core/state.js';

const smooth = (a, b, x) => { const t = Math.min(1, Math.max(0, (x - a) / (b - a))); return t * t * (3 - 2 * t); };

// The projection the skin shader applies, in scheme metres: [ux, vw] on top, [vf, ys] on the side.
function project(f, x, y, z) {
  const [ax, ay, az, aw] = f.a, [bx, by, bz, bw] = f.b, [cx, cy] = f.c;
  const vf = z * bx + by;
  const X = Math.abs(x);
  const ux = X < ax ? (X * ay) / ax : 3.7 + (X - az) * aw;
  const vw = vf + (2.8 + (z - bz) * aw - vf) * smooth(ax, ax + 0.9, X);
  const ys = y < bw ? y * cx : 1 + (y - bw) * cy;
  return { ux, vw, vf, ys };
}

test('every airframe lays the scheme nose to nose, tail to tail and wing middle to wing middle', () => {
  for (const def of AIRCRAFT) {
    const air = airframe(def);
    const f = fitOf(air), p = air.plan;
    assert.ok([...f.a, ...f.b, ...f.c].every(Number.isFinite), def.id);
    assert.ok(Math.abs(project(f, 0, 0, p.nose).vf + 9.6) < 1e-9, `${def.id} nose`);
    assert.ok(Math.abs(project(f, 0, 0, p.tail).vf - 9.6) < 1e-9, `${def.id} tail`);
    const [wx, wz] = p.wing;
    const m = project(f, wx, 0, wz);
    if (wx >= p.body + 0.9) assert.ok(Math.abs(m.ux - 3.7) < 1e-9 && Math.abs(m.vw - 2.8) < 1e-9, `${def.id} wing middle ${m.ux}, ${m.vw}`);
    else assert.ok(Math.abs(m.ux - 3.7) < 1e-9, `${def.id} wing middle ${m.ux}`);
    // Continuous where the body becomes wing.
    const a = project(f, p.body - 1e-7, 0, 0).ux, b = project(f, p.body + 1e-7, 0, 0).ux;
    assert.ok(Math.abs(a - b) < 1e-5, `${def.id} at the body's edge ${a} / ${b}`);
    // Up to the spine the side view runs 0..1, the fins above it.
    assert.ok(Math.abs(project(f, 0, p.spine - 1e-9, 0).ys - 1) < 1e-6);
  }
});

test('the classic jets wear their own side\'s schemes unfitted and the other side\'s fitted', () => {
  const lancer = AIRCRAFT.find((d) => d.id === 'lancer'), talon = AIRCRAFT.find((d) => d.id === 'talon'), wisp = AIRCRAFT.find((d) => d.id === 'wisp');
  const fitted = (d, skin) => !!makeCraft(d, null, skin).mats.skin.userData.haze.uFa;
  assert.equal(fitted(lancer, 'grey'), false);
  assert.equal(fitted(lancer, 'tiger'), false);
  assert.equal(fitted(lancer, 'foe'), true);
  assert.equal(fitted(talon, 'foe'), false);
  assert.equal(fitted(talon, 'ace'), false);
  assert.equal(fitted(talon, 'grey'), true);
  assert.equal(fitted(wisp, 'grey'), true);
  assert.equal(fitted(wisp, 'foe'), true);
});

test('paint fields at or below 0 fall back to the measured outline', () => {
  const base = AIRCRAFT.find((d) => d.id === 'wisp');
  const def = { ...base, id: 'wisp-bad-paint', paint: { body: 0, half: -2, spine: Number.NaN, wing: [0, 1] } };
  const air = airframe(def);
  const p = air.plan, f = fitOf(air);
  assert.ok(p.body >= 0.6 && p.half > 4 && p.spine > 0 && p.wing[0] > p.body, JSON.stringify(p));
  assert.ok([...f.a, ...f.b, ...f.c].every(Number.isFinite));
});

test('sit puts one cockpit in the scene; the same aircraft again changes nothing, another swaps it', () => {
  const keep = S.cpScene;
  S.cpScene = new Scene();
  try {
    const lancer = AIRCRAFT.find((d) => d.id === 'lancer'), talon = AIRCRAFT.find((d) => d.id === 'talon');
    const a = sit(lancer);
    assert.equal(sit(lancer), a);
    assert.deepEqual(S.cpScene.children, [a]);
    const b = sit(talon);
    assert.notEqual(a, b);
    assert.deepEqual(S.cpScene.children, [b]);
    assert.equal(S.cockpit, b);
    assert.equal(cockpitOf({ id: 'odd-style', cockpit: { eye: [0, 1, -4], style: 'no such style' } }).userData.style, COCKPITS.classic);
    for (const st of Object.keys(COCKPITS)) assert.equal(cockpitOf({ id: 'style-' + st, cockpit: { style: st } }).userData.style, COCKPITS[st]);
  } finally {
    S.cpScene = keep;
  }
  S.cpScene = null;
  assert.equal(sit(AIRCRAFT[0]), null, 'no cockpit scene, nothing to do');
  S.cpScene = keep;
});
