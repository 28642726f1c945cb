// The airframe kit: pieces and their mirrors, moving edges and their gaps, the
// surface probe, stations with pylons, the outline without a wing, hinges that
// keep their line, and the cut of a surface table.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Box3, Quaternion, Vector3 } from 'three';
import { Kit, cut, airframe } from '../../../page/scripts/aircraft/model.js';
import { box } from '../../../page/scripts/aircraft/shapes.js';

const def = (o = {}) => ({ id: 'kit-' + Math.random(), size: { length: 16, span: 10, height: 4 }, gear: { height: 2, custom: true }, engines: [], stations: [], cockpit: { eye: [0, 1, -4] }, ...o });
const listOn = (k, name, mat = 'skin') => (k.parts.get(k.nodes[name]) || new Map()).get(mat) || [];
const boxOf = (g) => new Box3().setFromBufferAttribute(g.attributes.position);
const ST = [[1, 0, 3, 0, 0.3], [5, 2, 3.5, 0, 0.1]];

test('a paired part on wingR lands mirrored on wingL; on the hull both copies stay on the hull', () => {
  const k = new Kit(def());
  k.mesh(box(1, 1, 1, 3, 0, 0), 'skin', { on: 'wingR', pair: true });
  k.mesh(box(1, 1, 1, 2, 0, 0), 'skin', { pair: true });
  const r = boxOf(listOn(k, 'wingR')[0]), l = boxOf(listOn(k, 'wingL')[0]);
  assert.ok(Math.abs(r.min.x - 2.5) < 1e-6 && Math.abs(l.max.x + 2.5) < 1e-6, `right ${r.min.x}, left ${l.max.x}`);
  const hull = listOn(k, 'hull');
  assert.equal(hull.length, 2);
  assert.deepEqual(hull.map((g) => Math.round(boxOf(g).min.x * 10) / 10).sort(), [-2.5, 1.5]);
});

test('flaps over the whole trailing edge leave no fixed strip; gaps of 0.03 m or less are not filled', () => {
  for (const [flaps, strips] of [[[[1, 5]], 0], [[[1, 2.98], [3.0, 5]], 0], [[[1, 2.9], [3.0, 5]], 1], [[[1.5, 5]], 1]]) {
    const k = new Kit(def());
    k.wing({ st: ST, flaps });
    assert.equal(listOn(k, 'wingR').length, 1 + strips, JSON.stringify(flaps));
    assert.equal(listOn(k, 'wingL').length, 1 + strips);
    assert.equal(k.J.surf.length, 2 * flaps.length);
  }
});

test('skinAt reads the painted surface above and below, and 0 where there is none', () => {
  const k = new Kit(def());
  k.loft([[-2, 0, 0, 0.5, 0.4, 0.3, 2], [2, 0, 0, 0.5, 0.4, 0.3, 2]], { seg: 24, sub: 2 });
  assert.ok(Math.abs(k.skinAt(0, 0, 1) - 0.4) < 0.01);
  assert.ok(Math.abs(k.skinAt(0, 0, -1) + 0.3) < 0.01);
  assert.equal(k.skinAt(3, 0, 1), 0);
  assert.equal(k.skinAt(0, 5, -1), 0);
});

test('custom gear gets no wheels from the kit; other gear stands on y = -height', () => {
  const a = airframe(def({ id: 'custom-gear' }));
  assert.equal(a.J.legs.length, 0);
  assert.equal(a.nodes.gear.children.length, 0);
  const b = airframe(def({ id: 'kit-gear', gear: { height: 2.2, nose: { z: -4, r: 0.3 }, main: { x: 1.5, z: 1, r: 0.4, twin: true, tandem: true } } }));
  assert.equal(b.J.legs.length, 3);
  b.root.updateMatrixWorld(true);
  const bb = new Box3().setFromObject(b.nodes.gear);
  assert.ok(Math.abs(bb.min.y + 2.2) < 0.005, `lowest point ${bb.min.y}`);
});

test('a pylon from the skin just above the station, or a given height above it', () => {
  const k = new Kit(def({
    stations: [{ id: 's1', at: [3, -0.5, 2], wing: 'R', fits: ['rail'], pylon: true }, { id: 's2', at: [-3, -0.5, 2], wing: 'L', fits: ['rail'], pylon: 0.5 }],
  }));
  k.wing({ st: [[0.5, 0, 4, 0.1, 0.3], [5, 1, 4, 0.1, 0.1]] });
  const calls = [];
  const pylon = k.pylon.bind(k);
  k.pylon = (...a) => { calls.push(a.slice(0, 4)); return pylon(...a); };
  const under = k.skinAt(3, 2, -1);
  k.finish();
  assert.equal(calls.length, 2);
  assert.ok(Math.abs(calls[0][1] - (under + 0.03)) < 1e-9 && Math.abs(calls[0][2] + 0.4) < 1e-9, JSON.stringify(calls[0]));
  assert.ok(Math.abs(calls[1][1] - 0) < 1e-9 && Math.abs(calls[1][2] + 0.4) < 1e-9, JSON.stringify(calls[1]));
  assert.ok(k.J.stations.s1.node.parent && k.J.stations.s2.on === 'wingL');
});

test('without any wing table the outline still has a wing middle', () => {
  const k = new Kit(def());
  k.loft([[-8, 0, 0, 0.1, 0.1, 0.1, 2], [8, 0, 0, 1, 1, 1, 2]]);
  k.finish();
  const w = k.plan.wing;
  assert.ok(w.every(Number.isFinite));
  // The fallback table [[1, 0, 1, 0, 0.1], [2, 0, 1, 0, 0.1]]: the chord's middle is at z 0.5.
  assert.ok(Math.abs(w[1] - 0.5) < 1e-9);
  assert.ok(k.J.tips.length === 2 && k.J.tips.every((t) => t.every(Number.isFinite)));
});

test('a turned hinge keeps its line in place and its rest positions unchanged', () => {
  const k = new Kit(def());
  k.wing({ st: ST, flaps: [[1.5, 4.5]] });
  k.finish();
  const h = k.J.surf[0];
  const frame = h.o.parent;
  const mesh = h.o.children.find((o) => o.isMesh);
  const po = Float32Array.from(mesh.geometry.attributes.po.array);
  h.o.rotation.x = 0.6;
  k.root.updateMatrixWorld(true);
  const a = new Vector3(), b = new Vector3(1, 0, 0);
  h.o.localToWorld(a);
  h.o.localToWorld(b);
  assert.ok(a.distanceTo(new Vector3(...h.at)) < 1e-6, 'the hinge point stays');
  const dir = b.sub(a).normalize();
  const want = new Vector3(1, 0, 0).applyQuaternion(frame.getWorldQuaternion(new Quaternion()));
  assert.ok(dir.distanceTo(want) < 1e-6, 'the hinge line keeps its direction');
  assert.deepEqual(Array.from(mesh.geometry.attributes.po.array), Array.from(po));
  // At rest the moving piece's geometry is where its rest positions say.
  h.o.rotation.x = 0;
  k.root.updateMatrixWorld(true);
  const p = new Vector3().fromBufferAttribute(mesh.geometry.attributes.position, 7);
  mesh.localToWorld(p);
  assert.ok(p.distanceTo(new Vector3().fromBufferAttribute(mesh.geometry.attributes.po, 7)) < 1e-5);
});

test('cut interpolates both ends and keeps the rows well inside', () => {
  const st = [[0, 0, 4, 0, 0.4], [2, 1, 4, 0, 0.3], [4, 2, 4, 0, 0.2]];
  const near = (a, b) => a.length === b.length && a.every((r, i) => r.every((v, j) => Math.abs(v - b[i][j]) < 1e-9));
  assert.ok(near(cut(st, 1, 3), [[1, 0.5, 4, 0, 0.35], [2, 1, 4, 0, 0.3], [3, 1.5, 4, 0, 0.25]]));
  assert.equal(cut(st, 1.99, 3).length, 2);
  // Beyond the ends by the first or last pair.
  assert.ok(near(cut(st, 5, 6), [[5, 2.5, 4, 0, 0.15], [6, 3, 4, 0, 0.1]]));
});
