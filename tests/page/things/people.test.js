// A rigged person blending the pilot model's poses.
import { describe, test, before } from 'node:test';
import assert from 'node:assert/strict';
import { Quaternion } from 'three';
import { loadModel, model } from '../../../page/scripts/things/assets.js';
import { Person, KIT } from '../../../page/scripts/things/people.js';
import { servePage } from './serve.js';
import { useSeed, useSystem } from '../fixtures/random.js';

before(async () => { servePage(); await loadModel('pilot'); });

const round = (mix) => Object.fromEntries(Object.entries(mix).map(([k, v]) => [k, Math.round(v * 1000) / 1000]));
// Plays a pose every 1/60 s for `secs` seconds from clock t0; returns the clock reached.
function run(p, name, speed, secs, t0 = 0) {
  const n = Math.round(secs * 60);
  for (let i = 0; i <= n; i++) p.play(name, t0 + i / 60, speed);
  return t0 + n / 60;
}

describe('moving at a ground speed', () => {
  // speed -> the mix it settles to, and which way the cycle's phase runs.
  const cases = [
    [0, { stand: 1 }, 0],
    [1.4, { walk: 1 }, 1],
    [3.8, { run: 1 }, 1],
    [6, { run: 1 }, 1],
    [-1, { walk: 0.714, stand: 0.286 }, -1],
  ];
  for (const [speed, mix, way] of cases) {
    test(`at ${speed} m/s`, () => {
      const p = new Person(null);
      const t = run(p, 'move', speed, 3);
      assert.deepEqual(round(p.mix), mix);
      const ph = p.ph;
      p.play('move', t + 0.05, speed);
      const step = ((p.ph - ph + 1.5) % 1) - 0.5;
      assert.equal(Math.sign(Math.round(step * 1e6)), way, `phase went from ${ph} to ${p.ph}`);
      for (const b of p.bones) assert.ok(Number.isFinite(b.quaternion.w) && Math.abs(b.quaternion.length() - 1) < 1e-6);
    });
  }

  test('the legs swing over a walking cycle', () => {
    const p = new Person(null);
    const thigh = p.bones[p.id.thighL];
    const seen = [];
    for (let i = 0; i <= 60; i++) { p.play('move', i / 60, 1.4); seen.push(thigh.quaternion.x); }
    assert.ok(Math.max(...seen) - Math.min(...seen) > 0.2, 'the thigh swings');
  });
});

describe('changing pose', () => {
  test('leaves about 5 % of the old pose after a third of a second', () => {
    const p = new Person(null);
    let t = run(p, 'stand', 0, 1);
    t = run(p, 'kneel', 0, 0.33, t + 1 / 60);
    assert.ok(p.mix.stand > 0.04 && p.mix.stand < 0.06, `stand at ${p.mix.stand}`);
    assert.ok(Math.abs(p.mix.kneel + p.mix.stand - 1) < 1e-9);
    run(p, 'kneel', 0, 2, t + 1 / 60);
    assert.deepEqual(Object.keys(p.mix), ['kneel'], 'a faded pose leaves the mix');
    assert.ok(Math.abs(p.bones[0].position.y - (p.hip - 0.2441)) < 1e-6, 'the hips sink to the kneel');
  });

  test('jumps to the first pose it is given', () => {
    const p = new Person(null);
    p.play('sit', 5);
    assert.deepEqual(p.mix, { sit: 1 });
    assert.equal(p.t, 5);
  });

  test('an unknown pose plays the standing one', () => {
    for (const name of ['moonwalk', 'constructor', '__proto__', undefined]) {
      const p = new Person(null);
      run(p, 'wave', 0, 1);
      run(p, name, 0, 2, 1);
      assert.deepEqual(round(p.mix), { stand: 1 }, String(name));
    }
  });

  test('an empty mix keeps the rest pose and the hip height', () => {
    const p = new Person(null);
    p.play('fall', 0);
    p.mix = {};
    p.pose();
    assert.equal(p.bones[0].position.y, p.hip);
    for (const b of p.bones) assert.ok(b.quaternion.equals(new Quaternion()));
  });

  test('a clock that runs back or jumps ahead moves at most 0.1 s', () => {
    const p = new Person(null);
    run(p, 'stand', 0, 1, 10);
    p.play('wave', 9);
    assert.equal(p.mix.stand, 1, 'a clock going back is no time');
    assert.ok(!(p.mix.wave > 0));
    p.play('wave', 100);
    assert.ok(Math.abs(p.mix.wave - (1 - Math.exp(-0.9))) < 1e-9, `wave at ${p.mix.wave}`);
  });
});

describe('making and freeing a person', () => {
  test('wears the parts of its kit, tinted where asked', () => {
    for (const [kit, parts] of Object.entries(KIT)) {
      const p = new Person(null, { kit, suit: [2, 1, 0.5] });
      const { groups } = model('pilot').d;
      assert.deepEqual(p.mesh.geometry.groups.map((g) => g.start), parts.map((n) => groups[n][0]), kit);
      assert.deepEqual(p.mesh.material[p.mesh.geometry.groups[0].materialIndex].color.toArray(), [2, 1, 0.5]);
      assert.equal(p.mesh.material.length, 2, 'the tinted suit and one plain material');
    }
  });

  test('places every bone at its rest position and the root in the mesh', () => {
    const p = new Person(null);
    const { bones } = model('pilot').d;
    assert.equal(p.bones.length, 21);
    assert.equal(p.bones[0].parent, p.mesh);
    p.mesh.updateMatrixWorld(true);
    bones.forEach((b, i) => {
      const at = p.bones[i].getWorldPosition(p.bones[i].position.clone());
      assert.ok(at.distanceTo({ x: b.at[0], y: b.at[1], z: b.at[2] }) < 1e-6, b.n);
    });
    assert.equal(p.hip, bones[0].at[1]);
    assert.ok(p.mesh.castShadow && p.mesh.receiveShadow);
  });

  test('the seed comes from the game random source', () => {
    useSeed(7);
    const a = new Person(null).seed;
    useSeed(7);
    const b = new Person(null).seed;
    useSystem();
    assert.equal(a, b);
    assert.ok(Number.isInteger(a) && a >= 0 && a <= 9);
  });

  test('dispose frees its own materials and skeleton, never the shared geometry or maps', () => {
    const p = new Person(null, { helmet: [1.5, 1.45, 1.4] });
    const freed = [];
    const watch = (o, name) => o.addEventListener('dispose', () => freed.push(name));
    const { g, tex } = model('pilot');
    watch(g, 'shared geometry');
    watch(p.mesh.geometry, 'piece geometry');
    for (const [k, t] of Object.entries(tex)) watch(t, k);
    p.mesh.material.forEach((m, i) => watch(m, 'material ' + i));
    let skeleton = 0;
    const own = p.skeleton.dispose.bind(p.skeleton);
    p.skeleton.dispose = () => { skeleton++; own(); };
    p.dispose();
    assert.deepEqual(freed.sort(), ['material 0', 'material 1']);
    assert.equal(skeleton, 1);
    // The next person still draws from the kept buffers.
    assert.equal(new Person(null).mesh.geometry.attributes.position, g.attributes.position);
  });
});
