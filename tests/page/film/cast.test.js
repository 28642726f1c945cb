// A film's people, headless over the test world: the full pilot in his ejection seat,
// the pilot leaving a wreck under his parachute, the see-through airframe.
import { describe, test, before } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3, Quaternion, Matrix4, CustomBlending, OneFactor } from 'three';
import { reset, add, S, groundH, rolling, flat } from '../fixtures/world.js';
import { loadModel } from '../../../page/scripts/things/assets.js';
import { servePage } from '../things/serve.js';
import { Seat, Jumper, XRay, ejectionSeat, glows, FOE_SUIT, FOE_HELMET } from '../../../page/scripts/film/cast.js';
import { DEPTHS, BLADES, SPIN_BEFORE, SPIN_AFTER } from '../../../page/scripts/film/cast-xray.js';

const ALT = 2000;
const near = (a, b, e = 1e-6) => Math.abs(a - b) <= e;
const finite = (o) => o.toArray().every(Number.isFinite);

before(async () => { servePage(); await loadModel('pilot'); });

// A jet of type `body` at (x, ALT, z) whose drawn model stands where it flies.
function jet(body = 'lancer', { foe = false, x = 0, z = 0, yaw = 0 } = {}) {
  const p = add({ foe, body, x, y: ALT, z });
  p.q.setFromAxisAngle(new Vector3(0, 1, 0), yaw);
  p.axes();
  p.J.root.position.copy(p.pos);
  p.J.root.quaternion.copy(p.q);
  p.J.root.updateMatrixWorld(true);
  return p;
}

// Point (x, y, z) of plane p's model space in the world.
const onModel = (p, x, y, z) => new Vector3(x, y, z).applyQuaternion(p.J.root.quaternion).add(p.J.root.position);

// Where object o sits in the model space of plane p.
function inModel(p, o) {
  p.J.root.updateMatrixWorld(true);
  const w = new Vector3().setFromMatrixPosition(o.matrixWorld);
  return w.applyMatrix4(new Matrix4().copy(p.J.root.matrixWorld).invert());
}

// Every geometry and material that fires its dispose event, from now on.
function freed(list) {
  const seen = new Set();
  for (const x of list) x.addEventListener('dispose', () => seen.add(x));
  return seen;
}

describe('the full pilot in his seat', () => {
  test('sits in place of the cockpit figure, seat and bow, with his head at the eye; dispose gives them back', () => {
    for (const [body, foe] of [['lancer', false], ['talon', true], ['halberd', false], ['wisp', true]]) {
      reset({ height: flat(500) });
      const p = jet(body, { foe, x: 300, z: -200, yaw: 0.7 });
      const J = p.J, own = [J.pilot, J.bow].filter(Boolean);
      assert.ok(J.pilot, `${body} has a cockpit figure`);
      const s = new Seat(p);
      for (const o of own) assert.equal(o.visible, false, `${body}: ${o.name} hidden`);
      // His head bone 0.07 m under the eye and 0.1 m behind it, the seat 0.03 m under it.
      const head = inModel(p, s.person.head), e = J.eye;
      assert.ok(head.distanceTo(new Vector3(e.x, e.y - 0.07, e.z + 0.1)) < 1e-4, `${body}: head at ${head.toArray()}`);
      assert.ok(s.seat.parent === J.root && s.seat.position.equals(new Vector3(e.x, e.y - 0.03, e.z)));
      assert.ok(near(s.person.mesh.rotation.x, 0.16) && s.person.mesh.parent === J.root);
      assert.ok('sit' in s.person.mix, `${body}: sitting`);
      // An enemy's drab kit; a friend's plain one. Both lit by their own plane.
      const colours = s.person.mats.map((m) => m.color.toArray().map((v) => Math.round(v * 100) / 100).join());
      if (foe) assert.deepEqual(new Set(colours), new Set([FOE_SUIT.join(), FOE_HELMET.join(), '1,1,1']));
      else assert.deepEqual(colours, ['1,1,1']);
      for (const m of s.person.mats) assert.equal(m.userData.haze.uShade, J.shade, 'shaded with the plane\'s light');
      const seat = s.seat, man = s.person.mesh;
      s.dispose();
      for (const o of own) assert.equal(o.visible, true, `${body}: ${o.name} back`);
      assert.equal(seat.parent, null);
      assert.equal(man.parent, null);
      s.dispose();
      s.update(1, 0.1, p.pos, 1);
    }
  });

  test('the head turns toward what he watches, eased and held to its limits', () => {
    reset({ height: flat(500) });
    const p = jet('lancer', { yaw: -1.1 });
    const e = p.J.eye;
    // Watched point in the model's space (from the eye) -> the turn he settles to.
    const cases = [
      ['ahead', [0, 0, -100], 0, 0],
      ['left, a little up', [-100, 40, -100], Math.PI / 4, Math.asin(40 / Math.hypot(100, 40, 100))],
      ['far left', [-100, 0, 0], 1.35, 0],
      ['behind on the right', [60, 0, 80], -1.35, 0],
      ['straight up', [0, 100, 0], 0, 0.75],
      ['below', [0, -100, -20], 0, -0.35],
    ];
    for (const [name, [x, y, z], yaw, pitch] of cases) {
      const s = new Seat(p);
      const at = onModel(p, e.x + x, e.y + y, e.z + z);
      for (let i = 0; i < 200; i++) s.update(i / 60, 1 / 60, at, 0);
      assert.ok(near(s.yaw, yaw, 1e-3) && near(s.pitch, pitch, 1e-3), `${name}: ${s.yaw}, ${s.pitch}`);
      s.dispose();
    }
    // Eased at 1 − exp(−5 dt): one tenth of a second goes 39 % of the way.
    const s = new Seat(p);
    s.update(0, 0.1, onModel(p, e.x - 100, e.y, e.z), 0);
    assert.ok(near(s.yaw, 1.35 * (1 - Math.exp(-0.5)), 1e-9), `eased to ${s.yaw}`);
    // Nothing to watch: back to the front.
    for (let i = 0; i < 200; i++) s.update(1 + i / 60, 1 / 60, null, 0);
    assert.ok(Math.abs(s.yaw) < 1e-3 && Math.abs(s.pitch) < 1e-3);
    s.dispose();
  });

  test('the head bone turns with him, and blows throw it about', () => {
    reset({ height: flat(500) });
    const p = jet('lancer');
    const e = p.J.eye;
    // The way his face points in the model's space, after settling on a point.
    const face = (x, shaken = 0, t0 = 10) => {
      const s = new Seat(p);
      const at = onModel(p, e.x + x, e.y, e.z - 30);
      for (let i = 0; i < 120; i++) s.update(t0 + i / 60, 1 / 60, at, shaken);
      p.J.root.updateMatrixWorld(true);
      const q = s.person.head.getWorldQuaternion(new Quaternion()).premultiply(p.J.root.quaternion.clone().invert());
      s.dispose();
      return new Vector3(0, 0, -1).applyQuaternion(q);
    };
    const left = face(-60), right = face(60);
    assert.ok(left.x < right.x - 0.5, `left ${left.toArray()} right ${right.toArray()}`);
    // The same moment with and without a blow: the shaken head is elsewhere.
    const calm = face(0, 0, 3.3), shaken = face(0, 10, 3.3);
    assert.ok(calm.angleTo(shaken) > 0.05, `shaken by ${calm.angleTo(shaken)}`);
  });

  test('two seated pilots share one ejection seat; disposing one leaves the other whole', () => {
    reset({ height: flat(500) });
    const a = jet('lancer'), b = jet('talon', { foe: true, x: 100 });
    const shared = ejectionSeat();
    const gone = freed([...shared.geos, ...Object.values(shared.mats)]);
    assert.equal(Object.keys(shared.mats).length, 5);
    const sa = new Seat(a), sb = new Seat(b);
    const meshes = (s) => { const l = []; s.seat.traverse((o) => { if (o.isMesh) l.push(o); }); return l; };
    const ma = meshes(sa), mb = meshes(sb);
    assert.equal(ma.length, 22, 'chute box, headrest, 2 rails, 2 pads, backrest, 5 straps, 2 handles, 8 rivets');
    for (let i = 0; i < ma.length; i++) {
      assert.ok(ma[i] !== mb[i] && ma[i].geometry === mb[i].geometry && ma[i].material === mb[i].material);
      assert.ok(ma[i].castShadow && ma[i].receiveShadow);
    }
    assert.deepEqual(new Set(ma.map((m) => m.material)), new Set(Object.values(shared.mats)));
    sa.dispose();
    assert.equal(sa.seat, null);
    assert.ok(sb.seat.parent === b.J.root && meshes(sb).length === 22);
    assert.equal(gone.size, 0, 'nothing of the shared seat freed');
    // Even a plane freeing its whole model with the pilot still in it leaves the seat.
    b.dispose();
    sb.dispose();
    assert.equal(gone.size, 0, 'nothing of the shared seat freed');
    assert.equal(ejectionSeat(), shared);
    const sc = new Seat(jet('lancer'));
    assert.equal(meshes(sc)[0].geometry, ma[0].geometry);
    sc.dispose();
  });

  test('hostile numbers: no throw, no NaN', () => {
    reset({ height: flat(500) });
    const p = jet('lancer');
    const s = new Seat(p);
    const bad = [NaN, Infinity, -Infinity, 1e308, -1e308, undefined, null, '3', {}];
    for (const t of bad) for (const dt of bad) {
      s.update(t, dt, { x: t, y: dt, z: 0 }, t);
      s.update(t, 1 / 60, p.pos, dt);
    }
    p.J.root.position.x = NaN;
    s.update(1, 1 / 60, new Vector3(0, ALT, -100), 1);
    p.J.root.position.x = 0;
    p.J.root.quaternion.set(0, 0, 0, 0);
    s.update(1, 1 / 60, new Vector3(0, ALT, -100), 1);
    assert.ok(Number.isFinite(s.yaw) && Number.isFinite(s.pitch));
    for (const b of s.person.bones) assert.ok(finite(b.quaternion) && finite(b.position), b.name);
    assert.ok(finite(s.person.mesh.position));
    s.dispose();
    // Planes that are hardly planes.
    for (const q of [null, undefined, {}, { J: {} }, { J: { eye: { x: NaN } }, pos: new Vector3(NaN, 0, 0) }]) {
      const x = new Seat(q);
      x.update(1, 0.1, new Vector3(1, 2, 3), 1);
      assert.ok(Number.isFinite(x.yaw));
      x.dispose();
    }
  });
});

describe('the pilot leaving a wreck', () => {
  // Flies a jumper in steps of dt for `secs`, noting each step.
  function fly(j, secs, dt = 1 / 60, parts) {
    const seen = [];
    for (let i = 0; i < Math.round(secs / dt); i++) {
      j.update(dt, parts);
      seen.push({ t: j.t, o: j.o, y: j.pos.y, floor: groundH(j.pos.x, j.pos.z), v: j.vel.length(), chute: j.chute.visible, down: j.down, sx: j.chute.scale.x, sy: j.chute.scale.y });
    }
    return seen;
  }

  test('fired clear, the seat rocket puffs for 0.32 s, the canopy opens from 0.75 to 1.45 s and slows him', () => {
    reset({ height: flat(500) });
    const puffs = [];
    const parts = { add(x, y, z, vx, vy, vz, o) { puffs.push({ y, vy, heat: o.heat, life: o.life, t: j.t }); return 0; } };
    const j = new Jumper(new Vector3(0, 1500, 0), new Vector3(0, 0, -200), new Vector3(0, 1, 0), false);
    assert.ok(near(j.vel.z, -140) && near(j.vel.y, 26), 'keeps 0.7 of the velocity, 26 m/s up');
    assert.ok(near(j.yaw, 0, 1e-9), 'heading along it');
    assert.equal(j.g.parent, S.scene);
    const seen = fly(j, 4, 1 / 60, parts);
    // Puffs: three a step while the rocket burns, the first of each three hot.
    assert.ok(puffs.length > 0 && puffs.every((p) => p.t <= 0.32 + 1 / 60 + 1e-9), 'only while it burns');
    assert.equal(puffs.length % 3, 0);
    assert.deepEqual([puffs[0].heat, puffs[1].heat, puffs[2].heat], [14, 0.8, 0.8]);
    assert.ok(puffs.every((p) => p.vy === -40 && p.life === 0.5));
    for (const s of seen) {
      const want = Math.min(1, Math.max(0, (s.t - 0.75) / 0.7));
      assert.ok(near(s.o, want, 1e-9), `open ${s.o} at ${s.t}`);
      assert.equal(s.chute, s.o > 0, `chute shown only once opening, at ${s.t}`);
    }
    const at = (t) => seen.find((s) => s.t >= t - 1e-9);
    assert.ok(near(at(1.45).sy, 1, 1e-9) && near(at(3).sx, 1, 1e-9), 'full canopy');
    assert.ok(at(0.8).sx < 0.3 && at(0.8).sy < 0.4, 'a narrow bundle as it starts');
    // Slowed: well under the speed of the fall when it opened.
    assert.ok(at(4).v < 0.5 * at(0.75).v, `${at(0.75).v} -> ${at(4).v}`);
    assert.ok('hang' in j.person.mix && j.person.mix.hang > 0.9, 'hanging under it');
    j.dispose();
    assert.equal(j.g, null);
  });

  test('never below the terrain; lands, a friend waves 5 s of every 9, an enemy stands', () => {
    reset({ height: rolling });
    for (const [foe, x, z, vel] of [[false, 1200, 800, [0, -60, -90]], [true, 4000, 9000, [40, -120, 0]]]) {
      const g0 = groundH(x, z);
      const j = new Jumper(new Vector3(x, g0 + 40, z), new Vector3(...vel), new Vector3(0, 1, 0), foe);
      const seen = fly(j, 30);
      for (const s of seen) assert.ok(s.y >= s.floor - 1e-6, `at ${s.t}: ${s.y} under ${s.floor}`);
      const landed = seen.findIndex((s) => s.down);
      assert.ok(landed > 0, 'he lands');
      assert.ok(near(j.pos.y, groundH(j.pos.x, j.pos.z), 1e-6) && j.vel.length() === 0);
      assert.equal(j.chute.visible, false, 'the parachute dropped');
      assert.ok(near(j.g.rotation.x, 0) && near(j.g.rotation.z, 0) && near(j.g.rotation.y, j.yaw), 'upright, to his heading');
      // From landing: wave for 5 s, stand 4, wave again.
      const posed = (secs) => { fly(j, secs); return Object.entries(j.person.mix).sort((a, b) => b[1] - a[1])[0][0]; };
      const t0 = j.downT;
      const first = posed(2.5 - t0);
      const second = posed(5);
      const third = posed(3);
      if (foe) assert.deepEqual([first, second, third], ['stand', 'stand', 'stand']);
      else assert.deepEqual([first, second, third], ['wave', 'stand', 'wave']);
      j.dispose();
    }
  });

  test('on his back the seat fires him at the sky', () => {
    reset({ height: flat(500) });
    const j = new Jumper(new Vector3(0, 1500, 0), new Vector3(0, 0, -100), new Vector3(0.2, -0.98, 0), true);
    assert.ok(j.vel.y > 25, `up at ${j.vel.y}`);
    const k = new Jumper(new Vector3(0, 1500, 0), new Vector3(0, 0, -100), new Vector3(1, 0.2, 0).normalize(), true);
    assert.ok(k.vel.x > 24, 'rolled on his side: out to the side');
    j.dispose(); k.dispose();
  });

  test('hostile numbers: no throw, no NaN', () => {
    reset({ height: flat(500) });
    const bad = [NaN, Infinity, -Infinity, 1e308, undefined, null];
    const V = (a) => ({ x: a, y: a, z: a });
    for (const a of bad) {
      const j = new Jumper(V(a), V(a), V(a), a);
      for (const dt of [...bad, 1 / 60, 0.5]) j.update(dt, { add() {} });
      j.update(1 / 60, 'parts');
      for (let i = 0; i < 300; i++) j.update(1 / 30);
      assert.ok(finite(j.pos) && finite(j.vel) && Number.isFinite(j.o), `from ${a}`);
      assert.ok(finite(j.g.position) && finite(j.g.scale) && finite(j.chute.scale));
      j.land();
      j.dispose();
      j.dispose();
    }
  });
});

describe('the see-through airframe', () => {
  // A twin with a full pilot in it, made see-through.
  function xray(body = 'lancer') {
    reset({ height: flat(500) });
    const p = jet(body, { foe: true });
    const seat = new Seat(p);
    const before = new Map();
    p.J.root.traverse((o) => { if (o.isMesh) before.set(o, o.material); });
    const x = new XRay(p);
    return { p, seat, x, before };
  }

  // Blade j of fan f where its instance matrix puts it (in the fan's own space).
  const bladeAt = (f, j) => {
    const m = new Matrix4();
    f.set.getMatrixAt(j, m);
    return new Vector3().setFromMatrixPosition(m);
  };

  test('every mesh of the model glows: skin, the seat as bone, the pilot warm; all added, only the skin writing depth', () => {
    const { p, x, before } = xray();
    const M = glows();
    assert.equal(glows(), M, 'made once');
    for (const [o, was] of before) {
      const now = Array.isArray(o.material) ? o.material : [o.material];
      assert.ok(!Array.isArray(was) || now.length === was.length, 'as many parts');
      const want = o.userData.seat ? M.bone : o.isSkinnedMesh ? M.person : M.skin;
      assert.ok(now.every((m) => m === want), o.name);
    }
    assert.ok([...before.keys()].some((o) => o.isSkinnedMesh) && [...before.keys()].some((o) => o.userData.seat));
    for (const [k, m] of Object.entries(M)) {
      assert.equal(m.depthWrite, k === 'skin', k);
      assert.ok(m.transparent && m.blending === CustomBlending && m.blendSrc === OneFactor && m.blendDst === OneFactor, k);
    }
    // The inside is drawn before the skin and takes none of the glows meant for the model.
    p.J.root.traverse((o) => { if (o.isMesh && !before.has(o)) assert.ok(o.renderOrder < 0 && o.userData.xray, o.name); });
    x.dispose();
  });

  test('the blades are instanced: a few draws, 210 blades an engine', () => {
    for (const body of ['lancer', 'talon', 'wisp', 'halberd']) {
      const { p, x, seat } = xray(body);
      const engines = p.J.nozzles.length;
      let draws = 0, blades = 0;
      x.inside.traverse((o) => {
        if (!o.isMesh) return;
        draws++;
        if (o.name === 'blades') { blades++; assert.equal(o.count, DEPTHS.length * BLADES); assert.ok(o.isInstancedMesh); }
      });
      assert.equal(blades, engines, body);
      assert.ok(draws <= engines + 9, `${body}: ${draws} draws for ${engines} engines`);
      x.dispose(); seat.dispose();
    }
  });

  test('the inside is laid out in the airframe: fans ahead of the nozzles, cans, ribs, tank', () => {
    const { p, x, seat } = xray('lancer');
    const J = p.J, e = J.eye;
    const byName = (n) => x.inside.getObjectByName(n);
    // Extent along z and the middle of instance i of an instanced part, in model space.
    const span = (o, i) => {
      const m = new Matrix4();
      o.getMatrixAt(i, m);
      o.geometry.computeBoundingBox();
      const b = o.geometry.boundingBox.clone().applyMatrix4(m.premultiply(o.matrix));
      return { len: b.max.z - b.min.z, mid: b.getCenter(new Vector3()) };
    };
    J.nozzles.forEach(([nx, ny, nz, r], i) => {
      const f = x.fans[i];
      assert.ok(f.o.position.distanceTo(new Vector3(nx, ny, nz - 3.6)) < 1e-9, 'the fan 3.6 m ahead of its nozzle');
      assert.ok(near(span(byName('shafts'), i).len, 4.6, 1e-6));
      for (let c = 0; c < 8; c++) {
        const can = span(byName('cans'), i * 8 + c);
        assert.ok(near(can.len, 0.6, 1e-6), `a can ${can.len} m long`);
        assert.ok(near(Math.hypot(can.mid.x - nx, can.mid.y - ny), 0.55 * r, 1e-6));
      }
      // At rest every blade of a stage sits at its depth, 0.9 r out (0.55 r to 1.25 r).
      for (let j = 0; j < f.n; j++) {
        const b = bladeAt(f, j);
        assert.ok(near(b.z, DEPTHS[Math.floor(j / BLADES)], 1e-6) && near(Math.hypot(b.x, b.y), 0.9 * r, 1e-6), `blade ${j}`);
      }
    });
    const ribs = byName('ribs');
    assert.ok(ribs.count >= 3);
    for (let i = 0; i < ribs.count; i++) assert.ok(near(span(ribs, i).mid.z, e.z + 1.2 + 0.72 * i, 1e-6));
    assert.ok(span(ribs, ribs.count - 1).mid.z <= J.nozzles[0][2] - 1 + 1e-9 && span(ribs, ribs.count - 1).mid.z > J.nozzles[0][2] - 1 - 0.72);
    assert.ok(near(byName('tank').position.z, e.z + 3.6) && byName('spars').count === 10 && byName('wing tanks').count === 2);
    x.dispose(); seat.dispose();
  });

  test('the fans spin 9 rad/s before the hit and 2.5 after, the second engine the other way', () => {
    const { x } = xray('lancer');
    assert.equal(x.fans.length, 2);
    x.update(0.1, -1);
    assert.ok(near(x.fans[0].o.rotation.z, 0.1 * SPIN_BEFORE) && near(x.fans[1].o.rotation.z, -0.1 * SPIN_BEFORE));
    x.update(0.1, 0.2);
    assert.ok(near(x.fans[0].o.rotation.z, 0.1 * SPIN_BEFORE + 0.1 * SPIN_AFTER));
    x.dispose();
  });

  test('after the hit the stage nearest 1.65 m lets go first, the front stages 0.6 s later', () => {
    const { x } = xray('lancer');
    const f = x.fans[0];
    x.update(1 / 60, -0.5);
    const rest = [];
    for (let j = 0; j < f.n; j++) rest.push(bladeAt(f, j));
    // Stage by stage: which have moved out of their places x seconds after the hit.
    const moved = (since) => {
      x.update(0, since);
      return DEPTHS.map((d, s) => {
        let n = 0;
        for (let i = 0; i < BLADES; i++) if (bladeAt(f, s * BLADES + i).distanceTo(rest[s * BLADES + i]) > 1e-5) n++;
        return n;
      });
    };
    const all = BLADES, none = 0;
    // seconds since the hit -> blades moved per stage (depths −2.1 … 1.65)
    const cases = [
      [0, [none, none, none, none, none, none, none]],
      [0.03, [none, none, none, none, none, none, all]],
      [0.07, [none, none, none, none, none, all, all]],
      [0.2, [none, none, none, none, all, all, all]],
      [0.45, [none, none, none, all, all, all, all]],
      [0.55, [none, all, all, all, all, all, all]],
      [0.61, [all, all, all, all, all, all, all]],
    ];
    for (const [since, want] of cases) assert.deepEqual(moved(since), want, `${since} s after the hit`);
    // Out through the skin: every blade of the last stage far out by 2 s, none nearer the axis.
    x.update(0, 2);
    for (let i = 0; i < BLADES; i++) {
      const j = 6 * BLADES + i, a = bladeAt(f, j), r0 = rest[j];
      assert.ok(Math.hypot(a.x, a.y) > Math.hypot(r0.x, r0.y) + 2.7, `blade ${j}`);
    }
    // Back before the hit (a film seeking back): every blade in its place again.
    x.update(0, -0.1);
    for (let j = 0; j < f.n; j++) assert.ok(bladeAt(f, j).distanceTo(rest[j]) < 1e-6);
    x.dispose();
  });

  test('dispose puts every material back, also on a plane already out of the scene, and removes the inside', () => {
    for (const gone of ['here', 'removed', 'disposed']) {
      const { p, seat, x, before } = xray();
      const inside = x.inside;
      const ownGeos = [];
      inside.traverse((o) => { if (o.isMesh) ownGeos.push(o.geometry); });
      const shared = glows();
      const freedGlows = freed(Object.values(shared)), freedGeos = freed(ownGeos);
      if (gone === 'removed') p.J.root.removeFromParent();
      if (gone === 'disposed') { S.planes.splice(S.planes.indexOf(p), 1); p.dispose(); }
      x.dispose();
      for (const [o, was] of before) assert.equal(o.material, was, `${gone}: ${o.name}`);
      assert.equal(inside.parent, null);
      assert.equal(freedGeos.size, new Set(ownGeos).size, 'its own geometry freed');
      assert.equal(freedGlows.size, 0, 'the shared glows kept');
      x.dispose();
      seat.dispose();
    }
  });

  test('a second see-through airframe on the same plane takes over and still puts the materials back', () => {
    const { p, seat, x, before } = xray();
    const y = new XRay(p);
    assert.ok(x.disposed);
    y.dispose();
    for (const [o, was] of before) assert.equal(o.material, was, o.name);
    seat.dispose();
  });

  test('hostile numbers: no throw, no NaN', () => {
    const { x, seat } = xray();
    const bad = [NaN, Infinity, -Infinity, 1e308, -1e308, undefined, null, '1', {}];
    for (const dt of bad) for (const since of bad) x.update(dt, since);
    x.update(1 / 60, 1e308);
    for (const f of x.fans) {
      assert.ok(Number.isFinite(f.o.rotation.z));
      assert.ok(f.set.instanceMatrix.array.every(Number.isFinite));
    }
    x.dispose();
    x.update(1, 1);
    seat.dispose();
    for (const q of [null, {}, { J: {} }, { J: { root: null } }]) { const y = new XRay(q); y.update(1, 1); y.dispose(); }
  });
});
