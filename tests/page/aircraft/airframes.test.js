// Every aircraft's airframe: finite attributes, stations and nozzles, wheels on the
// ground, an outline that matches its size, mirrored wings, the pieces damage and
// flight read, and a second plane of a type that adds no geometry.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Box3, Vector3 } from 'three';
import { AIRCRAFT } from '../../../page/scripts/aircraft/index.js';
import { airframe } from '../../../page/scripts/aircraft/model.js';
import { makeCraft, cost, park } from '../../../page/scripts/aircraft/build.js';

const meshes = (o) => { const out = []; o.traverse((m) => { if (m.isMesh) out.push(m); }); return out; };
const within = (v, want, k = 0.1) => Math.abs(v - want) <= k * want;

for (const def of AIRCRAFT) {
  test(`${def.id}: a sound airframe of its size`, () => {
    const air = airframe(def);
    air.root.updateMatrixWorld(true);
    for (const m of meshes(air.root)) {
      for (const [name, a] of Object.entries(m.geometry.attributes)) {
        assert.ok(a.array.every(Number.isFinite), `${m.parent.name}/${m.userData.mat} ${name} is finite`);
      }
      if (m.userData.mat === 'parts') for (const n of ['color', 'rm', 'po', 'no']) assert.ok(m.geometry.attributes[n], n);
    }
    // Stations and nozzle exits where the definition puts them.
    for (const st of def.stations) {
      const s = air.J.stations[st.id];
      assert.ok(s && s.node, st.id);
      const p = s.node.getWorldPosition(new Vector3());
      assert.ok(p.distanceTo(new Vector3(...st.at)) < 1e-5, `${st.id} at ${p.toArray()}`);
    }
    assert.equal(air.J.engines.length, def.engines.length);
    air.J.engines.forEach((e, i) => assert.deepEqual(e.at, def.engines[i].at));
    // Wheels rest on y = -height with the gear down.
    const g = new Box3().setFromObject(air.nodes.gear);
    assert.ok(Math.abs(g.min.y + def.gear.height) < 0.01, `lowest wheel ${g.min.y}`);
    // The painted outline within 10 % of the size (height from the ground up).
    const b = new Box3();
    const v = new Vector3();
    for (const s of air.skins) for (let i = 0; i < s.g.attributes.position.count; i++) b.expandByPoint(v.fromBufferAttribute(s.g.attributes.position, i));
    const sz = def.size;
    assert.ok(within(b.max.z - b.min.z, sz.length), `length ${b.max.z - b.min.z} of ${sz.length}`);
    assert.ok(within(b.max.x - b.min.x, sz.span), `span ${b.max.x - b.min.x} of ${sz.span}`);
    assert.ok(within(b.max.y + def.gear.height, sz.height), `height ${b.max.y + def.gear.height} of ${sz.height}`);
    // The wings mirror each other.
    const R = new Box3().setFromObject(air.nodes.wingR), L = new Box3().setFromObject(air.nodes.wingL);
    assert.ok(Math.abs(R.max.x + L.min.x) < 1e-4 && Math.abs(R.min.x + L.max.x) < 1e-4 && Math.abs(R.max.y - L.max.y) < 1e-4, 'wings mirrored');
    assert.equal(meshes(air.nodes.wingR).reduce((n, m) => n + m.geometry.attributes.position.count, 0),
      meshes(air.nodes.wingL).reduce((n, m) => n + m.geometry.attributes.position.count, 0));
    // Pieces other parts read.
    for (const f of def.damage.tail || []) assert.ok(air.nodes[f], `tail piece ${f}`);
    assert.ok(air.J.tips.length === 2 && air.J.tips.every((t) => t.slice(0, 3).every(Number.isFinite)));
    const c = cost(def);
    assert.ok(c.calls > 5 && c.calls < 60 && c.tris > 2000, JSON.stringify(c));
    const P = air.plan;
    assert.ok(['nose', 'tail', 'half', 'body', 'belly', 'spine', 'top'].every((k) => Number.isFinite(P[k])) && P.wing.every(Number.isFinite));
  });
}

test('the swinging panels, the bays and the steering nozzles are where flight and weapons look', () => {
  const byId = (id) => airframe(AIRCRAFT.find((d) => d.id === id));
  assert.equal(byId('halberd').J.sweep.length, 2);
  assert.deepEqual(Object.keys(byId('umbra').J.bays).sort(), ['aft', 'main']);
  assert.deepEqual(Object.keys(byId('nimbus').J.bays), ['main']);
  assert.equal(byId('mantis').J.surf.filter((s) => s.kind === 'vector3d').length, 2);
  for (const id of ['lancer', 'talon', 'nimbus']) assert.deepEqual(AIRCRAFT.find((d) => d.id === id).damage.tail, []);
});

test('a second plane of a type shares every geometry and adds none', () => {
  for (const def of AIRCRAFT) {
    const a = makeCraft(def, null, 'grey'), b = makeCraft(def, null, 'foe');
    const ga = meshes(a.root).map((m) => m.geometry), gb = meshes(b.root).map((m) => m.geometry);
    assert.equal(ga.length, gb.length);
    ga.forEach((g, i) => assert.equal(g, gb[i]));
    assert.ok(meshes(a.root).every((m) => m.userData.keep), 'marked so disposing a plane keeps the geometry');
    assert.notEqual(a.mats.skin, b.mats.skin, 'each plane wears its own materials');
  }
});

test('the model record holds what flight, weapons and effects read', () => {
  const def = AIRCRAFT.find((d) => d.id === 'halberd');
  const J = makeCraft(def, null, 'grey');
  assert.equal(J.gear.visible, false);
  assert.ok(J.body === J.nodes.nose && J.canopy && J.canopy.userData.mat === 'glass' && J.bow && J.pilot);
  assert.equal(J.wings[0], J.nodes.wingL);
  assert.equal(J.jets.length, 2);
  assert.ok(J.jets.every((j) => j.o && j.kind && j.exit.every(Number.isFinite)));
  assert.equal(J.rails.length, def.stations.filter((s) => s.id !== 'gun' && s.id !== 'decoy').length);
  // The wingtips ride on the swinging panels.
  assert.ok(J.tips.every((t) => t.o === J.nodes.swingR || t.o === J.nodes.swingL));
  assert.ok(J.tipLamps[1].length > 0, 'lamps out at the right tip');
  assert.ok(J.surf.every((s) => s.o && s.o.isObject3D));
  park(J);
  assert.ok(J.gear.visible && J.legs.every((l) => l.o.rotation.x === 0));
  const U = makeCraft(AIRCRAFT.find((d) => d.id === 'umbra'), null, 'grey');
  assert.ok(Object.values(U.bays).every((b) => b.n && b.n.visible === false && b.doors.length === 2 && b.open === 0));
});
