// Sight: cloud density from a page copy of the cloud textures, what blocks a line of
// sight, the sun, and why one pilot cannot see another.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { setClouds, cloudAt, blocked, sunBlind, canSee, cloudsRead } from '../../../page/scripts/world/sight.js';
import { SUN, CB, CT, U } from '../../../page/scripts/render/gl.js';

afterEach(() => { setClouds(null, null); U.uCov.value = 0; U.uNight.value = 0; });

const copy = (cover, noise) => setClouds(new Float32Array(256 * 256).fill(cover), new Float32Array(32 ** 3).fill(noise));
const layer = (h) => CB + h * (CT - CB);

test('cloud density: nothing before the copy or outside the layer; thick cloud where cover and noise are full', () => {
  assert.equal(cloudsRead(), false);
  assert.equal(cloudAt(0, layer(0.2), 0), 0, 'no copy yet');
  copy(1, 1);
  const rows = [
    // height share in the layer, density
    [-0.01, 0], [0.2, 1], [0.3, 1], [1.01, 0],
  ];
  for (const [h, want] of rows) assert.equal(cloudAt(5000, layer(h), 7000), want, `at ${h} of the layer`);
  assert.equal(cloudAt(5000, CB - 1, 7000), 0, 'below the base');
  assert.equal(cloudAt(NaN, layer(0.2), 0), 0, 'a point that is not finite');
  copy(0.2, 1);
  assert.equal(cloudAt(5000, layer(0.2), 7000), 0, 'thin cover below 0.3');
  U.uCov.value = 0.8;
  assert.ok(cloudAt(5000, layer(0.2), 7000) > 0, "the sky's extra cover fills it");
  // The copy wraps with the world tile.
  copy(1, 1);
  assert.equal(cloudAt(5000 + 40960 * 3, layer(0.2), -7000), cloudAt(5000, layer(0.2), 40960 - 7000));
});

test('blocked: a ridge, a cloud or nothing between two points', () => {
  F.fresh({ height: (x, z) => (Math.abs(z - 10000) < 80 ? 3500 : 600) });
  const a = new Vector3(5000, 2000, 9000), b = new Vector3(5000, 2000, 11000);
  assert.equal(blocked(a, b), 'RIDGE');
  assert.equal(blocked(new Vector3(5000, 2000, 9960), new Vector3(5000, 2000, 9990)), '', 'within 60 m no ridge counts');
  F.fresh({ height: F.flat(600) });
  assert.equal(blocked(a, b), '', 'open sky');
  copy(1, 1);
  const c = new Vector3(5000, layer(0.2), 9000), d = new Vector3(5000, layer(0.2), 9200);
  assert.equal(blocked(c, d), 'CLOUD', '200 m of thick cloud');
  assert.equal(blocked(c, new Vector3(5000, layer(0.2), 9080)), '', 'less than 95 m of it');
  assert.equal(blocked(a, b), '', 'a line below the layer never meets it');
});

test('the sun: within a few degrees of it, and what a pilot cannot see', () => {
  F.fresh({ height: F.flat(600) });
  const p = { pos: new Vector3(0, 2000, 0), f: new Vector3(0, 0, -1) };
  const at = (d, dir) => ({ pos: p.pos.clone().addScaledVector(dir, d), burn: 0 });
  const off = (deg) => SUN.clone().applyAxisAngle(new Vector3(0, 1, 0), deg / 57.3);
  assert.equal(sunBlind(p.pos, at(1000, off(3)).pos, 4), true);
  assert.equal(sunBlind(p.pos, at(1000, off(6)).pos, 4), false);
  const ahead = new Vector3(0, 0, -1), behind = new Vector3(0, 0, 1);
  const rows = [
    // target, alert, night, reason
    [at(100, behind), false, 0, ''],
    [at(1000, off(5)), false, 0, 'SUN'],
    [at(500, off(5)), true, 0, ''],
    [at(2000, ahead), false, 0.8, 'DARK'],
    [at(2000, ahead), true, 0.8, ''],
    [{ ...at(2000, ahead), burn: 1 }, false, 0.8, ''],
    [{ ...at(2000, ahead), arms: { gun: { on: false, was: true } } }, false, 0.8, ''],
    [{ ...at(2000, ahead), arms: { gun: { on: false, was: false } } }, false, 0.8, 'DARK'],
    [at(400, behind), false, 0, 'BLIND SPOT'],
    [at(400, behind), true, 0, ''],
    [at(300, behind), false, 0, ''],
    [{ ...at(1000, ahead), hide: () => 'CLOAK' }, true, 0, 'CLOAK'],
  ];
  for (const [t, alert, night, want] of rows) {
    U.uNight.value = night;
    assert.equal(canSee(p, t, alert), want, `${t.pos.toArray().map(Math.round)} alert ${alert} night ${night}`);
  }
});
