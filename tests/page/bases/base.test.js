// The base models in Node: lights and their rules, what shows at which distance,
// the walker, wrecks, where the buildings stand, the paint's JavaScript layout.
import { describe, test, before } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { servePage } from '../things/serve.js';
import { loadModel } from '../../../page/scripts/things/assets.js';
import { U } from '../../../page/scripts/render/gl.js';
import { groundH } from '../../../page/scripts/render/world.js';
import {
  makeBase, BASES, BLD, HB, HL, TD, SLOPE, pathY, world, local, walker, layout, glideAngle,
} from '../../../page/scripts/world/base.js';
import { use } from './fields.js';

// Mountains all round, levelled under the strips as the loader does.
const hills = (x, z) => 1400 + 500 * Math.sin(x / 900) * Math.cos(z / 1300);

before(async () => { use(hills); servePage(); await loadModel('pilot'); await loadModel('heli'); });

const N0 = BASES[0], G1 = BASES[1];
const at = (b, a, r, y) => world(b, a, r, y, null, new Vector3());

// A tracer batch that keeps what it was given.
function batch() {
  return {
    l: [], put(ax, ay, az, bx, by, bz, w, r, g, b) { this.l.push({ ax, ay, az, bx, by, bz, w, r, g, b }); },
    begin() { this.l.length = 0; },
  };
}
const white = (s) => s.g > 0.5 * s.r;
function glide(base, b, a, dy = 0) {
  const trc = batch();
  const deg = (Math.atan(SLOPE) * 180) / Math.PI + dy;
  const y = pathY(TD) + Math.tan((deg * Math.PI) / 180) * (TD - a);
  base.lights(trc, at(b, a, 0, y), 3);
  // The four glide-slope lights sit 0.6 m up, r −34 to −49.
  return trc.l.filter((s) => Math.abs(s.ay - HB - 0.6) < 1e-6 && Math.abs(s.w - 0.45) < 1e-9).map(white);
}

describe('lights', () => {
  test('87 streaks near a base, none past 11 km, every one finite and upright', () => {
    const base = makeBase(null, null, null, null);
    const trc = batch();
    base.lights(trc, at(N0, -5000, 0, 1400), 0);
    assert.equal(trc.l.length, 87);
    for (const s of trc.l) {
      assert.ok([s.ax, s.ay, s.az, s.bx, s.by, s.bz, s.r, s.g, s.b].every(Number.isFinite));
      assert.ok(s.ax === s.bx && s.az === s.bz && Math.abs(s.by - s.ay - 1.4 * s.w) < 1e-9);
    }
    trc.begin();
    base.lights(trc, at(N0, -11100, 0, 1400), 0);
    assert.equal(trc.l.length, 0);
  });

  test('the approach flash runs toward the strip with two dark steps in twelve', () => {
    const base = makeBase(null, null, null, null);
    const bright = [];
    for (let s = 0; s < 12; s++) {
      const trc = batch();
      base.lights(trc, at(N0, -4000, 0, 1200), (s + 0.5) / 14);
      const burn = trc.l.filter((x) => x.r > 150);
      const along = burn.map((x) => Math.round(local(N0, { x: x.ax, z: x.az }).a));
      bright.push(along.length ? along[0] : null);
      if (along.length) assert.ok(along.every((a) => a === along[0]), 'a whole row at once');
    }
    assert.deepEqual(bright, [null, ...[10, 9, 8, 7, 6, 5, 4, 3, 2, 1].map((i) => -HL - 45 * i), null]);
  });

  test('approach lights stand 1 m over the ground under each, the beacon flashes on the tower', () => {
    const base = makeBase(null, null, null, null);
    const trc = batch();
    base.lights(trc, at(G1, -3000, 0, 1000), 0.1);
    const app = trc.l.filter((s) => local(G1, { x: s.ax, z: s.az }).a < -HL - 10);
    assert.equal(app.length, 16);
    for (const s of app) assert.ok(Math.abs(s.ay - groundH(s.ax, s.az) - 1) < 1e-3);
    const beacon = (t) => { const b = batch(); base.lights(b, at(G1, -3000, 0, 1000), t); return b.l.find((s) => Math.abs(s.ay - HB - 32.5) < 1e-6); };
    assert.equal(beacon(0.3).r, 60);
    assert.equal(beacon(1.0).r, 4);
    assert.equal(beacon(1.7).r, 60);
    const p = local(G1, { x: beacon(0).ax, z: beacon(0).az });
    assert.ok(Math.abs(p.a - 140) < 1e-6 && Math.abs(p.r - 186) < 1e-6);
  });

  test('on the glide path two white and two red from 6 km to 150 m; 1 degree off, all four alike', () => {
    const base = makeBase(null, null, null, null);
    for (const b of BASES) {
      for (const d of [6000, 3000, 1100, 600, 170, 150]) {
        assert.deepEqual(glide(base, b, TD - d), [true, true, false, false], `${b.name} at ${d} m`);
        assert.deepEqual(glide(base, b, TD - d, 1), [true, true, true, true], `high at ${d} m`);
        assert.deepEqual(glide(base, b, TD - d, -1), [false, false, false, false], `low at ${d} m`);
      }
    }
    assert.ok(Math.abs(glideAngle(N0, at(N0, TD - 1000, 0, pathY(TD - 1000))) - 4.5) < 1e-9);
  });
});

describe('update', () => {
  const by = (base, name) => base.g.getObjectByName(name);
  test('the group, the crew and the helicopter show by distance and height', () => {
    const base = makeBase(null, null, null, null);
    assert.equal(base.crew.length, 5);
    const cases = [
      // along, right, height: group, crew, helicopter
      [-8900, 0, HB + 800, true, false, false],
      [-9100, 0, HB + 800, false, null, null],
      [-700, 90, HB + 300, true, true, true],
      [-700, 90, HB + 510, true, false, true],
      [-950, 90, HB + 100, true, false, true],
      [-3100, 126, HB + 800, true, false, true],
      [-3700, 0, HB + 800, true, false, false],
    ];
    for (const [a, r, y, g, crew, heli] of cases) {
      base.update(at(N0, a, r, y));
      const what = `at ${a}, ${r}, ${y}`;
      assert.equal(base.g.visible, g, what + ': group');
      if (crew !== null) assert.equal(by(base, 'crew').visible, crew, what + ': crew');
      if (heli !== null) assert.equal(base.heli.visible, heli, what + ': helicopter');
    }
  });

  test('the group stands at the nearest site, turned to its runway, at the copy nearest the camera', () => {
    const base = makeBase(null, null, null, null);
    for (const b of BASES) {
      const cam = at(b, -2000, 40, 1500);
      cam.x += 40960;
      base.update(cam);
      assert.equal(base.at, b);
      base.g.updateMatrixWorld(true);
      for (const d of BLD) {
        const w = base.g.localToWorld(new Vector3(d.r, 0, -d.a));
        const want = world(b, d.a, d.r, HB, cam, new Vector3());
        assert.ok(w.distanceTo(want) < 1e-6, `${b.name} ${d.kind}`);
      }
    }
  });

  test('the walker goes between two aircraft and back at 1.5 m/s, facing the way he walks', () => {
    const cases = [[0, -48, 0], [12, -30, 0], [24, -12, 0], [36, -30, Math.PI], [48, -48, 0]];
    for (const [t, a, h] of cases) {
      const w = walker(t);
      assert.ok(Math.abs(w.a - a) < 1e-9 && w.h === h, `at ${t} s`);
    }
    const base = makeBase(null, null, null, null);
    const man = base.crew.find((c) => c.pose === 'move');
    for (const [t, a] of cases) {
      U.uTime.value = t;
      base.update(at(N0, -300, 90, HB + 50));
      assert.ok(Math.abs(-man.p.mesh.position.z - a) < 1e-9);
    }
    const kneel = base.crew.find((c) => c.pose === 'kneel').p;
    assert.ok(Math.abs(kneel.bones[0].position.y - kneel.hip + 0.2441) < 1e-3, 'kneeling root');
  });
});

describe('wreck', () => {
  const meshes = (base) => base.g.children.filter((m) => m.name.startsWith('static:'));
  test('parts are merged per material; a wreck at Northlight is charcoal, squashed, and its shadow follows', () => {
    const base = makeBase(null, null, null, null);
    base.update(at(N0, -3000, 0, 1500));
    const names = meshes(base).map((m) => m.name.slice(7)).sort();
    assert.deepEqual(names, ['concrete', 'dark', 'glass', 'olive', 'snow', 'steel', 'white', 'yellow']);
    const tower = BLD.findIndex((b) => b.kind === 'tower');
    base.wreck(tower);
    assert.ok(meshes(base).some((m) => m.name === 'static:charcoal'));
    const ch = meshes(base).find((m) => m.name === 'static:charcoal').geometry;
    ch.computeBoundingBox();
    assert.ok(ch.boundingBox.max.y <= 0.32 * 33 + 1e-3 && ch.boundingBox.min.y >= -1e-3, 'squashed to 0.32');
    assert.ok(Math.abs(U.uBoxH.value[tower] - 0.32 * 27) < 1e-9);
    // Elsewhere the same building stands whole.
    base.update(at(G1, -3000, 0, 1500));
    assert.ok(!meshes(base).some((m) => m.name === 'static:charcoal'));
    base.update(at(N0, -3000, 0, 1500));
    assert.ok(meshes(base).some((m) => m.name === 'static:charcoal'));
    base.wreck(-1);
    assert.ok(!meshes(base).some((m) => m.name === 'static:charcoal'));
    assert.deepEqual(U.uBoxH.value, BLD.map((b) => b.h));
    base.wreck(99);
    base.wreck(NaN);
    assert.ok(!meshes(base).some((m) => m.name === 'static:charcoal'));
  });
});

describe('paint layout', () => {
  // a, r: asphalt, concrete, white, yellow (hard edges, 0.12 m fade, away from every edge)
  const cases = [
    [0, 10, [1, 0, 0, 0], 'the runway'],
    [0, 21.8, [1, 0, 1, 0], 'the edge line'],
    [-1010, 0, [1, 0, 1, 0], 'a centreline dash'],
    [-1045, 0, [1, 0, 0, 0], 'between dashes'],
    [-HL + 28, 0.9, [1, 0, 1, 0], 'the first threshold bar'],
    [-HL + 28, 2.7, [1, 0, 0, 0], 'between bars'],
    [TD, 9, [1, 0, 1, 0], 'an aiming block'],
    [50, 120, [0, 1, 0, 0], 'the apron'],
    [0, 97, [0, 1, 0, 1], 'the taxi line'],
    [0, 40, [0, 0, 0, 1], 'the cross line at a = 0'],
    [0, 80, [0, 1, 0, 1], 'the cross line over the apron'],
    [HL - 40, 40, [0, 1, 0, 0], 'a link taxiway'],
    [600, 97, [0, 1, 0, 1], 'the parallel taxiway'],
    [600, 60, [0, 0, 0, 0], 'snow between'],
    [HL + 50, 0, [0, 0, 0, 0], 'past the strip'],
  ];
  test('cover at points of the strip', () => {
    for (const [a, r, want, what] of cases) {
      const o = layout(a, r, 0.12);
      assert.deepEqual([o.run, o.con, o.white, o.yellow].map((v) => Math.round(v * 1000) / 1000), want, what);
    }
  });
});
