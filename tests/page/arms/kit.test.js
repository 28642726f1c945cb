// The weapon workshop: what `build` shares, one mesh per part with one material,
// named parts at their origins, launchers' tube layouts, per-vertex materials and
// texture coordinates, the paint canvases and their tools' bounds on silly sizes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { canvas } from '../../../page/scripts/aircraft/paint.js';

// A canvas whose context counts every drawing call and fails past a bound, so a paint
// loop that would run away fails here instead of hanging the test.
const LIMIT = 400000;
function recorder() {
  const log = { calls: 0, fills: [] };
  const ctx = new Proxy({}, {
    get(t, k) {
      if (k in t) return t[k];
      if (k === 'createLinearGradient') return () => ({ addColorStop() {} });
      return (...a) => {
        if (++log.calls > LIMIT) throw new Error(`more than ${LIMIT} drawing calls`);
        if (k === 'fillRect') log.fills.push([typeof t.fillStyle === 'string' ? t.fillStyle : 'gradient', ...a.map((v) => Math.round(v * 100) / 100)]);
      };
    },
    set(t, k, v) { t[k] = v; return true; },
  });
  return { log, make: (w, h) => ({ width: w, height: h, getContext: () => ctx }) };
}
const paintRec = recorder();
canvas.make = paintRec.make;

const { ARMS, armsFeature } = await import('../../../page/scripts/arms/index.js');
const { build, warm, extent, mouths, drop, MATS, Kit } = await import('../../../page/scripts/arms/kit.js');
const { paintTools, paintSize } = await import('../../../page/scripts/arms/kit-paint.js');
const TEMPLATE = (await import('../../../page/scripts/arms/TEMPLATE.js')).default;

const byId = (id) => ARMS.find((a) => a.id === id);
const meshes = (g) => { const out = []; g.traverse((o) => { if (o.isMesh) out.push(o); }); return out; };
const near = (a, b, e = 1e-4) => Math.abs(a - b) < e;

test('builds share: the same shade shares geometry and material, another shade the geometry only', () => {
  const a = byId('keystone');
  const s1 = { value: 1 }, s2 = { value: 0.4 };
  const [x, y, z, bare1, bare2] = [build(a, s1), build(a, s1), build(a, s2), build(a), build(a)];
  const m = [x, y, z, bare1, bare2].map(meshes);
  assert.equal(m[0].length, 3, 'body and the two wings');
  for (let i = 0; i < 3; i++) {
    assert.equal(m[0][i].geometry, m[1][i].geometry);
    assert.equal(m[0][i].geometry, m[2][i].geometry);
    assert.equal(m[0][i].material, m[1][i].material);
    assert.notEqual(m[0][i].material, m[2][i].material);
  }
  assert.equal(m[3][0].material, m[4][0].material, 'builds without a shade share the flat shade');
  assert.equal(m[3][0].material.userData.haze.uShade.value, 1);
  assert.equal(m[2][0].material.userData.haze.uShade, s2, 'the jet shade reaches the shading');
  assert.ok(m[0].every((q) => q.userData.keep && q.geometry.userData.keep && q.castShadow && q.receiveShadow));
  // A kind without its own builder is the model itself.
  assert.equal(meshes(build(a, s1, 'pod'))[0].geometry, m[0][0].geometry);
});

test('every weapon: one mesh per drawn part, one material per build, named parts at their origins', () => {
  const named = { hornet: ['spin'], keystone: ['wingR', 'wingL'], scatter: ['doorR', 'doorL'], sunlance: ['eye'], hound: ['wingR', 'wingL'] };
  for (const a of ARMS) {
    warm(a);
    for (const what of ['model', 'pod', 'shell']) {
      if (what !== 'model' && typeof a[what] !== 'function') continue;
      const g = build(a, undefined, what);
      const list = meshes(g);
      assert.ok(list.length >= 1, `${a.id} ${what}: something drawn`);
      assert.equal(new Set(list.map((q) => q.material)).size, 1, `${a.id} ${what}: one material`);
      assert.equal(g.children.length, list.length, `${a.id} ${what}: meshes = parts`);
      const want = what === 'model' ? named[a.id] || [] : [];
      assert.deepEqual(Object.keys(g.userData.part), want, `${a.id} ${what}: named parts`);
      for (const p of list) {
        const pos = p.geometry.attributes.position.array;
        assert.ok(pos.every(Number.isFinite), `${a.id}: finite vertices`);
        assert.equal(p.geometry.attributes.mr.count, p.geometry.attributes.position.count);
      }
    }
  }
  // The turning parts pivot where they were drawn: the barrels round the axis, the
  // wings at their hinges; the keystone's wings swing out 1.25 rad either way.
  const k = build(byId('keystone'));
  const { wingR, wingL } = k.userData.part;
  assert.ok(wingR.position.y > 0.2 && near(wingR.position.z, -0.22), 'the hinge on top of the strongback');
  byId('keystone').pose(k, 5, 0);
  assert.deepEqual([wingR.rotation.y, wingL.rotation.y], [1.25, -1.25]);
  wingR.updateMatrixWorld(true);
  const tip = new Vector3(), box = wingR.geometry.boundingBox;
  tip.set(0, 0, box.max.z).applyMatrix4(wingR.matrixWorld);
  assert.ok(tip.x > 0.5, `the right wing opens to the right (${tip.x})`);
  assert.deepEqual(build(byId('hornet')).userData.part.spin.position.toArray(), [0, 0, 0]);
});

test('a part drawn away from its origin: vertices made relative to it, the box from where it was drawn', () => {
  const def = { id: 'partfix', model(k) { k.ball(0.1, 0, 0, 0, 'grey'); k.part('p', [1, 2, 3], (k) => k.ball(0.2, 1, 2, 3, 'steel')); } };
  const g = build(def);
  const p = g.userData.part.p;
  assert.deepEqual(p.position.toArray(), [1, 2, 3]);
  const c = p.geometry.boundingSphere.center;
  assert.ok(near(c.x, 0, 1e-3) && near(c.y, 0, 1e-3) && near(c.z, 0, 1e-3), c.toArray().join());
  const e = extent(def);
  assert.ok(near(e.x1, 1.2, 1e-2) && near(e.y1, 2.2, 1e-2) && near(e.z1, 3.2, 1e-2) && near(e.x0, -0.1, 1e-2), JSON.stringify(e));
});

test('launcher tubes: the centre, an inner circle and an outer one, by count', () => {
  // n, radius, expected [tubes at the centre, on 0.41 r, on 0.52 r, on 0.62 r, on 0.79 r]
  const cases = [[1, 0.2, [1, 0, 0, 0, 0]], [3, 0.2, [0, 0, 3, 0, 0]], [4, 0.3, [0, 0, 4, 0, 0]], [6, 0.2, [1, 0, 0, 5, 0]],
    [7, 0.2, [1, 0, 0, 6, 0]], [14, 0.205, [1, 6, 0, 0, 7]], [16, 0.2, [1, 6, 0, 0, 9]]];
  for (const [n, r, want] of cases) {
    const def = { id: `pod${n}`, model(k) { k.ball(0.05); }, pod(k) { k.pod(n, { r, len: 1.2 }); } };
    const m = mouths(def);
    assert.equal(m.length, n, `${n} mouths`);
    const ring = [0, 0.41, 0.52, 0.62, 0.79].map((f) => m.filter((q) => near(Math.hypot(q[0], q[1]), f * r, 1e-6)).length);
    assert.deepEqual(ring, want, `${n} tubes`);
    assert.ok(m.every((q) => near(q[2], -0.6)), 'mouths on the front face');
  }
  // In order: the centre first, then the inner circle, then the outer; the hail's own pod.
  const h = mouths(byId('hail'));
  assert.deepEqual(h.map((q) => Math.round(Math.hypot(q[0], q[1]) * 1000)), [0, ...Array(6).fill(82), ...Array(9).fill(158)]);
  assert.ok(h.every((q) => near(q[2], -0.725)));
  assert.equal(mouths(byId('heat')).length, 0, 'no launcher, no mouths');
});

test('per-vertex materials: the table, lists in its place, unknown names grey, paint from its finish', () => {
  assert.equal(Object.keys(MATS).length, 26);
  const mr = (mat, paint) => {
    const g = build({ id: `mat${JSON.stringify(mat)}${paint ? 'p' : ''}`, paint, model(k) { k.box(0.1, 0.1, 0.1, 0, 0, 0, mat); } });
    const m = meshes(g)[0].geometry.attributes;
    return [...m.color.array.slice(0, 3), ...m.mr.array.slice(0, 4)].map((v) => Math.round(v * 1000) / 1000);
  };
  assert.deepEqual(mr('lampred'), [1, 0.08, 0.03, 0, 0.3, 9, 0]);
  assert.deepEqual(mr('nosuch'), mr('grey'));
  assert.deepEqual(mr([0.5, 0.25, 0.125, 0.7, 0.2, 2]), [0.5, 0.25, 0.125, 0.7, 0.2, 2, 0]);
  assert.deepEqual(mr('paint'), [1, 1, 1, 0.12, 0.45, 0, 1]);
  assert.deepEqual(mr('paint', { finish: [0.6, 0.25] }), [1, 1, 1, 0.6, 0.25, 0, 1]);
  // Every weapon draws with two programs at most: painted and not.
  const keys = new Set(ARMS.map((a) => meshes(build(a))[0].material.customProgramCacheKey()));
  assert.equal(keys.size, 2, [...keys].join(' '));
});

test('paint: a weapon without painted parts has no textures; a painted one a colour and a bump canvas', () => {
  for (const id of ['bomblet', 'hail']) {
    assert.equal(extent(byId(id)).paint, null, id);
    const M = meshes(build(byId(id)))[0].material;
    assert.equal(M.map, null);
    assert.equal(M.bumpMap, null);
  }
  const M = meshes(build(byId('heat')))[0].material;
  assert.ok(M.map && M.bumpMap && M.map !== M.bumpMap);
  assert.equal(M.map.colorSpace, 'srgb');
  assert.equal(M.bumpMap.colorSpace, '');
  assert.deepEqual([M.map.image.width, M.map.image.height, M.bumpMap.image.width, M.bumpMap.image.height], [1024, 256, 512, 128]);
  assert.equal(M.bumpScale, 1.2);
  assert.equal(meshes(build(byId('hail'), undefined, 'pod'))[0].material.map.image.height, 1024, 'a fat pod, the canvas round it capped');
  // The painted extent is the body the definition draws in paint.
  const e = extent(byId('heat'));
  assert.deepEqual(e.paint.map((v) => Math.round(v * 1000) / 1000), [-1.2, 1.35, 0.075]);
  assert.equal(e.top, 0.075, 'hangs by its lugs');
});

test('paint coordinates: along the body, round it from the right, no triangle across the join', () => {
  const g = meshes(build(byId('longshot')))[0].geometry;
  const { position: P, uv: T, mr } = g.attributes;
  let painted = 0;
  for (let i = 0; i < P.count; i += 3) {
    if (mr.getW(i) !== 1) continue;
    painted++;
    const v = [0, 1, 2].map((k) => T.getY(i + k));
    assert.ok(Math.max(...v) - Math.min(...v) < 0.5, `triangle ${i / 3} spans the join: ${v}`);
    for (let k = 0; k < 3; k++) {
      const u = T.getX(i + k), z = P.getZ(i + k);
      assert.ok(near(u, (z + 1.25) / 3.1, 1e-4), `u ${u} at z ${z}`);
    }
  }
  assert.ok(painted > 100);
  // A vertex on top sits a quarter turn round: 1 - 0.25.
  for (let i = 0; i < P.count; i++) {
    if (mr.getW(i) === 1 && Math.abs(P.getX(i)) < 1e-6 && P.getY(i) > 0.09) assert.ok(near(T.getY(i) % 1, 0.75, 1e-4), `${T.getY(i)}`);
  }
});

test('paint tools: widths floored, grime held to 0..1, loops over the circumference bounded', () => {
  const run = (fn) => {
    const r = recorder();
    const x = r.make(1024, 256).getContext(), b = r.make(512, 128).getContext();
    const { W, H, C } = paintSize(2, 0.1);
    fn(paintTools(x, b, -1, 1, C, W, H));
    return r.log;
  };
  const cases = [
    ['hazard w 0', (t) => t.hazard(-0.5, 0.5, undefined, undefined, 0)],
    ['hazard w -1', (t) => t.hazard(-0.5, 0.5, undefined, undefined, -1)],
    ['hazard w NaN, ends beyond the body', (t) => t.hazard(-1e9, 1e9, undefined, undefined, NaN)],
    ['squares s 0', (t) => t.squares(0, 0)],
    ['squares s Infinity', (t) => t.squares(0, Infinity)],
    ['grime 1e6', (t) => t.grime(1e6)],
    ['stencil w Infinity, 1e9 lines', (t) => t.stencil(0, 0.1, Infinity, 1e9)],
    ['seam w 1e9', (t) => t.seam(0, 1e9)],
    ['tri s 0', (t) => t.tri(0, 0.2, 0)],
    ['panel of NaN', (t) => t.panel(NaN, 0, 1, 1)],
  ];
  for (const [name, fn] of cases) assert.ok(run(fn).calls < 20000, name);
  // Grime past 1 is grime 1; below 0 none.
  assert.equal(run((t) => t.grime(1e6)).calls, run((t) => t.grime(1)).calls);
  assert.equal(run((t) => t.grime(-3)).calls, 0);
  // Below 5 mm a stripe or square is drawn 5 mm wide.
  assert.equal(run((t) => t.hazard(-0.5, 0.5, 'a', 'b', 0)).calls, run((t) => t.hazard(-0.5, 0.5, 'a', 'b', 0.005)).calls);
  assert.deepEqual(run((t) => t.squares(0, 0)).fills, run((t) => t.squares(0, 0.005)).fills);
  assert.notDeepEqual(run((t) => t.squares(0, 0.05)).fills, run((t) => t.squares(0, 0.005)).fills);
});

test('paint is the same every time for the same weapon: the seeded generator', () => {
  const one = () => {
    const r = recorder();
    const t = paintTools(r.make(1024, 256).getContext(), r.make(512, 128).getContext(), -1, 1, 0.6, 1024, 256);
    t.stencil(0, 0.1).grime(0.6);
    return r.log.fills;
  };
  assert.deepEqual(one(), one());
  assert.ok(one().length > 100);
});

test('a model that draws a point that is not a number is kept out of play with its reason', () => {
  const bad = { ...TEMPLATE, id: 'kitnan', model(k) { k.body(-1, 1, NaN); } };
  const errors = [];
  const log = console.error;
  console.error = (m) => errors.push(String(m));
  ARMS.push(bad);
  try {
    armsFeature.init();
  } finally {
    ARMS.pop();
    console.error = log;
  }
  assert.equal(errors.length, 1, errors.join('\n'));
  assert.match(errors[0], /^kitnan: model\(k\) failed: a point of the drawing is not a number/);
  assert.equal(bad.bad, true);
});

test('the materials made for a shade are disposed of when the shade is dropped', () => {
  const shade = { value: 1 };
  const mats = [byId('heat'), byId('hail')].map((a) => meshes(build(a, shade))[0].material);
  const gone = [];
  for (const m of mats) m.addEventListener('dispose', () => gone.push(m));
  drop(shade);
  assert.deepEqual(gone, mats);
  assert.notEqual(meshes(build(byId('heat'), shade))[0].material, mats[0], 'a new one after');
  drop({ value: 1 }); // a shade nothing was built for
});

test('the kit chains and places: at, ring, lugs', () => {
  const k = new Kit();
  assert.equal(k.at(0, 1, 0, (q) => q.ring(4, (r) => r.box(0.1, 0.1, 0.1, 0.5, 0, 0))).lugs(-0.1, 0.1, 0.05), k);
  const xs = k.parts[0].pieces.slice(0, 4).map((p) => { p.g.computeBoundingBox(); const c = p.g.boundingBox.getCenter(new Vector3()); return [c.x, c.y].map((v) => Math.round(v * 100) / 100); });
  assert.deepEqual(xs, [[0.5, 1], [0, 1.5], [-0.5, 1], [0, 0.5]].map(([a, b]) => [a, b].map((v) => v + 0)));
  assert.equal(k.lug, 0.05);
});

test('a plane that goes takes its stores\' materials with it; another plane keeps its own', async () => {
  const W = await import('../fixtures/world.js');
  const { fit } = await import('../../../page/scripts/arms/index.js');
  W.reset();
  const a = W.addMe({ body: 'lancer', x: 0, y: 3000, z: 0, h: 0, sp: 250 });
  const b = W.add({ foe: true, x: 0, y: 3000, z: -900, h: 0, sp: 250 });
  const L = { s3: 'keystone', s4: 'hail', s1: 'heat' };
  fit(a, L, true);
  fit(b, L, true);
  const mats = (p) => [...new Set(p.arms.objs.flatMap((h) => meshes(h.o)).map((m) => m.material))];
  const ma = mats(a), mb = mats(b);
  assert.equal(ma.length, 3, 'one material per weapon and kind');
  assert.ok(ma.every((m) => !mb.includes(m)), 'each plane its own, for its own shade');
  const gone = new Set();
  for (const m of [...ma, ...mb]) m.addEventListener('dispose', () => gone.add(m));
  a.dispose();
  assert.ok(ma.every((m) => gone.has(m)), 'the gone plane\'s stores');
  assert.ok(mb.every((m) => !gone.has(m)), 'not the other plane\'s');
});

test('paint: a record is laid on in layers, a function draws with the tools itself', () => {
  const colours = (paint, id) => {
    paintRec.log.fills.length = 0;
    build({ id, paint, model(k) { k.body(-0.5, 0.5, 0.05); } });
    const seen = [];
    // The bump canvas starts mid-grey; the rest is the colour canvas.
    for (const [c] of paintRec.log.fills) if (c !== '#808080' && seen[seen.length - 1] !== c) seen.push(c);
    return seen;
  };
  // Base, then bands, hazard ground, squares, seams, marks, then grime on top.
  const rec = colours({ base: '#111111', bands: [[0.3, 0.4, '#222222']], hazard: [-0.1, 0.1], squares: [0.2], seams: [0], marks: [{ z: -0.3, clock: 0.2, c: '#333333' }], grime: 0.2 }, 'layers');
  const at = (c) => rec.indexOf(c);
  assert.ok(at('#111111') === 0 && at('#111111') < at('#222222') && at('#222222') < at('#d6a21a') && at('#d6a21a') < at('#101214')
    && at('#101214') < at('rgba(10,12,14,.62)') && at('rgba(10,12,14,.62)') < at('#333333') && at('#333333') < at('gradient'), rec.join(' '));
  assert.deepEqual(colours({}, 'plain').slice(0, 1), ['#c3c6c5'], 'the default base');
  assert.deepEqual(colours((t) => { t.band(-0.2, 0.2, '#abcdef'); }, 'drawn'), ['#c3c6c5', '#abcdef']);
});
