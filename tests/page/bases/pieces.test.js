// The set pieces: their size, the handles missions use, sound geometry, and
// freeing one without taking the sculpted models' shared buffers with it.
import { describe, test, before } from 'node:test';
import assert from 'node:assert/strict';
import { Box3, Scene } from 'three';
import { servePage } from '../things/serve.js';
import { loadModel, model } from '../../../page/scripts/things/assets.js';
import { Person } from '../../../page/scripts/things/people.js';
import { bomber, radarSite, leviathan, helicopter, survivor, free, LAMPS } from '../../../page/scripts/things/models.js';

before(async () => { servePage(); await loadModel('pilot'); await loadModel('heli'); });

const named = (g, name) => { const l = []; g.traverse((o) => { if (o.name === name) l.push(o); }); return l; };
const box = (objs) => { const b = new Box3(); for (const o of objs) b.expandByObject(o); return b; };
const near = (a, b, eps = 0.05) => Math.abs(a - b) <= eps;

describe('set pieces', () => {
  test('the bomber is 46 m long with its exhausts in order', () => {
    const g = bomber(null);
    const hull = box(named(g, 'hull'));
    assert.ok(near(hull.min.z, -23) && near(hull.max.z, 23), `${hull.min.z}..${hull.max.z}`);
    assert.deepEqual(Object.keys(g.userData), ['engines']);
    assert.deepEqual(g.userData.engines.map((v) => v.toArray()), [[7.5, -1.2, 1.1], [-7.5, -1.2, 1.1], [15, -1.2, 6.1], [-15, -1.2, 6.1]]);
    const wings = box(named(g, 'wing'));
    assert.ok(near(wings.max.x, 27) && near(wings.min.x, -27));
  });

  test('the carrier spans ±150 m, its hull −96..92 m; engines, turrets, core, orb, doors', () => {
    const g = leviathan(null);
    const all = new Box3().setFromObject(g), hull = box(named(g, 'hull'));
    assert.ok(near(all.min.x, -150, 0.5) && near(all.max.x, 150, 0.5));
    assert.ok(near(hull.min.z, -96) && near(hull.max.z, 92));
    const u = g.userData;
    assert.deepEqual(Object.keys(u), ['engines', 'turrets', 'core', 'orb', 'doors']);
    assert.deepEqual(u.engines.map((e) => e.at.toArray()), [[44, -7, 52], [-44, -7, 52], [76, -5, 60], [-76, -5, 60], [108, -2, 70], [-108, -2, 70]]);
    for (const e of u.engines) assert.ok(e.group.isObject3D && e.fire.isMesh);
    assert.equal(u.turrets.length, 8);
    assert.deepEqual(u.turrets.map((t) => t.s), [1, 1, 1, 1, 1, -1, -1, -1]);
    assert.deepEqual(u.turrets[0].at.toArray(), [0, 13.6, -58]);
    assert.deepEqual(u.turrets[7].at.toArray(), [0, -15.6, 60]);
    assert.equal(u.doors.length, 2);
    assert.equal(named(g, 'hullLight').length, 46);
    assert.equal(named(g, 'deckMark').length, 9);
  });

  test('the radar site, the helicopter and the survivor keep their handles in order', () => {
    assert.deepEqual(Object.keys(radarSite(null, { value: 0.5 }).userData), ['dish', 'gun', 'barrel']);
    const h = helicopter(null);
    assert.deepEqual(Object.keys(h.userData).slice(0, 4), ['parked', 'guest', 'spin', 'lamps']);
    assert.equal(h.userData.guest.visible, false);
    assert.equal(h.userData.lamps, LAMPS);
    assert.deepEqual(LAMPS.map((l) => l[4]), [false, false, false, true, true]);
    assert.equal(named(h, 'blurMain').length, 1);
    assert.equal(named(h, 'blade').length, 4);
    const parked = helicopter(null, { parked: true });
    assert.equal(parked.userData.guest, null);
    assert.equal(named(parked, 'blurMain').length, 0, 'no blur discs on the ground');
    const s = survivor(null);
    assert.deepEqual(Object.keys(s.userData), ['chute', 'person']);
    assert.ok(s.userData.person instanceof Person);
    assert.equal(named(s, 'line').length, 28);
    assert.equal(named(s, 'riser').length, 4);
  });

  test('spin turns both rotors and poses the crew; every attribute is finite', () => {
    const h = helicopter(null);
    const r0 = h.userData.rotor.rotation.y, t0 = h.userData.tail.rotation.y;
    h.userData.spin(0.1, 1);
    assert.ok(near(h.userData.rotor.rotation.y - r0, 2.7, 1e-9) && near(h.userData.tail.rotation.y - t0, 12.4, 1e-9));
    for (const g of [h, bomber(null), radarSite(null), leviathan(null), survivor(null)]) {
      g.traverse((o) => {
        if (!o.isMesh) return;
        for (const [k, a] of Object.entries(o.geometry.attributes)) {
          for (let i = 0; i < a.array.length; i++) if (!Number.isFinite(a.array[i])) assert.fail(`${g.name} ${o.name} ${k}[${i}]`);
        }
      });
    }
  });

  test('free takes a piece out and disposes only what it owns', () => {
    const scene = new Scene();
    const keep = helicopter(null, { parked: true }), go = helicopter(null);
    scene.add(keep, go);
    const shared = model('heli').g.attributes.position, pilot = model('pilot').g.attributes.position;
    const gone = [];
    go.traverse((o) => { if (o.isMesh) o.geometry.addEventListener('dispose', (e) => gone.push(e.target)); });
    free(go);
    assert.equal(go.parent, null);
    assert.ok(gone.length >= 2, 'its own blur discs');
    for (const g of gone) {
      assert.notEqual(g.attributes.position, shared, 'a piece over the helicopter model was disposed');
      assert.notEqual(g.attributes.position, pilot, 'a person over the pilot model was disposed');
    }
    assert.equal(keep.parent, scene);
  });
});

describe('posing', () => {
  test('a pose the model lacks plays the standing pose instead of throwing', () => {
    const p = new Person(null, { kit: 'crew' });
    for (const name of ['dance', undefined, 7, '__proto__']) {
      assert.doesNotThrow(() => p.play(name, 1));
      assert.ok(p.mix.stand > 0);
    }
    p.play('kneel', 2);
    for (let i = 1; i < 120; i++) p.play('kneel', 2 + i / 60);
    assert.ok(Math.abs(p.bones[0].position.y - (p.hip - 0.2441)) < 1e-3);
  });
});
