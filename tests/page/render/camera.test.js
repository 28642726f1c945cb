// The main camera: it stays put without a jet, keeps off the ground in the chase
// view and when a plug-in places it, looks at a target only when one lives, orbits
// in the menus and sits at the eye in the cockpit.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Quaternion } from 'three';
import * as W from '../fixtures/world.js';
import { camera } from '../../../page/scripts/render/camera.js';
import { plug } from '../../../page/scripts/core/plug.js';

const { S, key, groundH } = W;
let placing = false;
plug({ id: 'camera-test', ask: { camera: () => (placing ? true : undefined) } });

function fresh(o = {}) {
  W.reset();
  S.view = 0;
  S.padK = 0;
  S.lookX = 0; S.lookY = 0;
  return W.addMe(o);
}

test('with no jet the camera stays where it is', () => {
  fresh();
  S.me = null;
  S.cam.position.set(1, 2, 3);
  assert.equal(camera(0.016), false);
  assert.deepEqual(S.cam.position.toArray(), [1, 2, 3]);
});

test('the chase camera keeps 3 m above the ground, 1.2 m when a plug-in places it', () => {
  const me = fresh({ x: 4000, z: 4000, y: 800 });
  const g = groundH(4000, 4000);
  me.pos.y = g + 0.5;
  for (let i = 0; i < 30; i++) camera(0.016);
  assert.ok(S.cam.position.y >= groundH(S.cam.position.x, S.cam.position.z) + 3 - 1e-6);
  placing = true;
  try {
    S.cam.position.set(4000, g - 50, 4000);
    assert.equal(camera(0.016), false);
    assert.ok(Math.abs(S.cam.position.y - (g + 1.2)) < 1e-6);
  } finally { placing = false; }
});

test('V with no live target turns nothing, and the look blend falls at 5 a second', () => {
  fresh();
  for (let i = 0; i < 200; i++) camera(0.016);
  const q = S.cam.quaternion.clone();
  S.padK = 1;
  key.KeyV = true;
  S.target = null;
  camera(0.1);
  assert.ok(Math.abs(S.padK - 0.5) < 1e-9);
  camera(0.1);
  assert.ok(Math.abs(S.padK) < 1e-9);
  // A dead target counts as none.
  S.target = { alive: false, pos: S.me.pos.clone().setX(S.me.pos.x + 500) };
  for (let i = 0; i < 5; i++) camera(0.016);
  delete key.KeyV;
  assert.ok(S.cam.quaternion.angleTo(q) < 0.01, 'still looking ahead');
  // A live one pulls the view round.
  key.KeyV = true;
  S.target = { alive: true, pos: S.me.pos.clone().setX(S.me.pos.x + 2000) };
  for (let i = 0; i < 40; i++) camera(0.016);
  delete key.KeyV;
  assert.ok(S.padK === 1 && S.cam.quaternion.angleTo(q) > 0.5);
});

test('the menus orbit at 46 degrees; the cockpit view sits at the eye with the body hidden', () => {
  const me = fresh();
  S.mode = 'demo';
  assert.equal(camera(0.016), false);
  assert.equal(S.cam.fov, 46);
  const d = S.cam.position.distanceTo(me.pos);
  assert.ok(d > 20 && d < 30, `orbit at ${d} m`);
  S.mode = 'play';
  S.view = 1;
  assert.equal(camera(0.016), true);
  const eye = me.J.eye.clone().applyQuaternion(me.q).add(me.pos);
  assert.ok(S.cam.position.distanceTo(eye) < 1e-6);
  assert.equal(me.J.body.visible, false);
  S.view = 0;
  assert.equal(camera(0.016), false);
  assert.equal(me.J.body.visible, true);
  assert.ok(new Quaternion().copy(S.cam.quaternion).length() > 0.99);
});
