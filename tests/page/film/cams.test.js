// The film's camera on a small fixture: the operator's spring (the short way round,
// settling, the same at any frame rate, swinging with a turning subject), each own
// camera's defining geometry, the terrain floor, wobble and shake, the focus puller,
// the push-in and the viewer's own camera.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3, Quaternion, PerspectiveCamera } from 'three';
import { N, setHeights, groundH } from '../../../page/scripts/render/world.js';
import { SUN } from '../../../page/scripts/render/gl.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import {
  camera, finish, orbit, toggleFree, startOp, operate, wobble, focusPull, zoomIn, pushIn, OWN, HAND,
} from '../../../page/scripts/film/cams.js';
import { size, eyeOf } from '../../../page/scripts/film/cams-place.js';

const GROUND = 500;
setHeights(new Float32Array(N * N).fill(GROUND));
setRandom(seeded(7));

const Y = new Vector3(0, 1, 0);
const yawQ = (a) => new Quaternion().setFromAxisAngle(Y, a);
// The angle of the rotation between two orientations (the short way).
const apart = (a, b) => 2 * Math.acos(Math.min(1, Math.abs(a.dot(b))));
// The signed turn of q about the vertical.
const yawOf = (q) => { const f = new Vector3(0, 0, -1).applyQuaternion(q); return Math.atan2(-f.x, -f.z); };
const op0 = () => ({ q: new Quaternion(), w: new Vector3(), tq: new Quaternion(), tw: new Vector3(), on: false });

// ---- Fixture film ------------------------------------------------------------------------

// A jet flying straight and level at 200 m/s along compass heading `hdg`, at `pos` at t = 0.
function jet(id, pos, hdg = 0, { len = 18, speed = 200 } = {}) {
  const q = yawQ(-hdg);
  const f = new Vector3(0, 0, -1).applyQuaternion(q);
  const j = {
    id, q, aoa: 0, wingOff: -1,
    p0: new Vector3(...pos), pos: new Vector3(...pos), vel: f.clone().multiplyScalar(speed),
    f, r: new Vector3(1, 0, 0).applyQuaternion(q), u: new Vector3(0, 1, 0).applyQuaternion(q),
    J: { eye: new Vector3(0, 1.1, -4.5), len, root: { visible: true, position: new Vector3(...pos), quaternion: q.clone() } },
  };
  return j;
}

// Every jet to where it is at recorder time t.
function fly(F, t) {
  F.T = t;
  for (const j of F.a.values()) { j.pos.copy(j.p0).addScaledVector(j.vel, t); j.J.root.position.copy(j.pos); }
}

// A film's camera state as the director makes it, over jets me (the subject) and foe (the victim).
function film({ name = 'helmet', shot = {}, me = [0, 1500, 0], foe = [0, 1500, -300], meHdg = 0, foeHdg = 0 } = {}) {
  const cam = new PerspectiveCamera(50, 16 / 9, 1, 60000);
  const A = jet('me', me, meHdg), V = jet('foe', foe, foeHdg);
  const F = {
    ctx: { cam }, a: new Map([['me', A], ['foe', V]]), V, shooter: A, withS: true, mun: null, mu: [],
    cur: { n: name, id: 'me', look: 'foe', t: 0, b: 8, d: 4, sp: 1, side: 1, ...shot }, fi: 0, name,
    g: 0, age: 0, beat: 0.5, time: 0, run: 0, shake: 0, punch: 0, T: 0, kill: 1, killed: false, d: 0,
    op: op0(), free: { on: false, d: 0, a: 0, e: 0, keys: {} },
    view: { p: new Vector3(), at: new Vector3(), up: new Vector3(0, 1, 0), fov: 50, hard: false, wob: 0.35,
      dof: 0, vis: 0, roll: 0, focus: null, slow: 14, munition: false },
    cp: new Vector3(), cq: new Quaternion(), wq: new Quaternion(), cut: true,
    side: 1, k: 0.3, pp: new Vector3(200, 1600, 100), drift: new Vector3(), b: new Vector3(), last: new Vector3(),
    ride: { pos: new Vector3(), dir: new Vector3(0, 0, -1) }, ox: 0, oz: 0,
    jump: null, man: null, mp: new Vector3(), tw: { on: false }, lv: new Vector3(),
    foc: 100, dof: 0, vis: 0, focus: null, S: null, mm: null,
    state(id, t, out) {
      const j = this.a.get(id);
      if (!j) return null;
      out.p.copy(j.p0).addScaledVector(j.vel, t); out.v.copy(j.vel); out.row = null;
      return out;
    },
  };
  F.b.copy(V.pos); F.last.copy(V.pos);
  return F;
}

// Plays the shot for `secs` at dt, each(F, g) after every frame.
function run(F, secs, dt = 1 / 60, each) {
  const n = Math.round(secs / dt);
  for (let i = 0; i < n; i++) {
    camera(F, dt);
    if (each) each(F, F.g);
    F.cut = false; F.g += dt; F.age = F.g; F.time += dt;
    fly(F, F.T + dt * (F.cur.sp || 1));
  }
}

const look = (cam) => new Vector3(0, 0, -1).applyQuaternion(cam.quaternion);
const dirTo = (cam, p) => p.clone().sub(cam.position).normalize();

// ---- The operator ----------------------------------------------------------------------

test('operator: takes the short way to a target given with negative w, settles without passing π', () => {
  for (const [turn, k] of [[2.6, 26], [-2.6, 26], [1.2, 90], [3.0, 14]]) {
    const want = yawQ(turn);
    // The same orientation with every component negated: only w >= 0 errors swing the short way.
    want.set(-want.x, -want.y, -want.z, -want.w);
    const op = op0(); op.on = true;
    let most = 0, least = 0;
    for (let i = 0; i < 600; i++) {
      operate(op, want, k, 1 / 60);
      const y = yawOf(op.q) * Math.sign(turn);
      if (!(Math.abs(yawOf(op.q)) < Math.PI)) assert.fail(`turn ${turn}: wound past π`);
      most = Math.max(most, y); least = Math.min(least, y);
    }
    assert.ok(least > -0.02, `turn ${turn}, k ${k}: set off the long way (${least.toFixed(3)})`);
    assert.ok(most < Math.abs(turn) * 1.15 && most < Math.PI, `turn ${turn}: overshoots to ${most.toFixed(3)}`);
    assert.ok(most > Math.abs(turn) * 1.005, `turn ${turn}: a person overshoots a little`);
    assert.ok(apart(op.q, want) < 0.005, `turn ${turn}: settled ${apart(op.q, want)}`);
  }
});

test('operator: sub-steps give the same swing at 30 and 120 frames a second', () => {
  for (const spin of [0, 0.8]) {
    const at = [];
    for (const dt of [1 / 30, 1 / 120]) {
      const op = op0(), seen = [];
      startOp(op, yawQ(0), 40, 1);
      const n = Math.round(1.5 / dt);
      for (let i = 1; i <= n; i++) {
        operate(op, yawQ(0.9 + spin * i * dt), 26, dt);
        // Mid-swing, where a coarse step would differ most, and at the end.
        if (i === Math.round(0.3 / dt) || i === n) seen.push(op.q.clone());
      }
      at.push(seen);
    }
    // A turning target is only sampled once a frame: that much may differ, no more.
    const tol = 0.005 + spin * (1 / 30 - 1 / 120);
    for (const k of [0, 1]) assert.ok(apart(at[0][k], at[1][k]) < tol, `spin ${spin}, ${k ? 'end' : 'mid'}: ${apart(at[0][k], at[1][k])}`);
  }
});

test('operator: swings with a turning subject instead of chasing it', () => {
  const op = op0();
  startOp(op, yawQ(0), 40, 1);
  let lag = 0;
  for (let i = 1; i <= 240; i++) {
    const want = yawQ(0.6 * i / 60);
    operate(op, want, 26, 1 / 60);
    if (i > 180) lag = Math.max(lag, apart(op.q, want));
  }
  // Chasing, the lag would be 2√k·0.66·ω/k ≈ 0.16 rad; relative to the subject's own turn, a tenth of that.
  assert.ok(lag < 0.03, `lag ${lag}`);
});

test('operator: a new one on a cut stands turned (fov / 57.3) × 0.22 rad against the side', () => {
  for (const [fov, side] of [[40, 1], [40, -1], [11, 1], [90, -1]]) {
    const op = startOp(op0(), yawQ(0.3), fov, side);
    const turn = yawOf(op.q) - 0.3;
    assert.ok(Math.abs(turn + side * (fov / 57.3) * 0.22) < 1e-9, `${fov} ${side}: ${turn}`);
    assert.equal(op.w.length(), 0);
  }
});

// ---- The own cameras -------------------------------------------------------------------

test('own cameras: each stands where it should on the fixture', () => {
  const me = [0, 1500, 0];
  const cases = [
    ['helmet: inside 4 m of the eye point, looking at it', 'helmet', {}, (F, cam) => {
      const eye = eyeOf(F.a.get('me'), new Vector3());
      assert.ok(cam.position.distanceTo(eye) < 4 && cam.position.distanceTo(eye) > 3);
      assert.ok(look(cam).dot(dirTo(cam, eye)) > 0.995);
      assert.ok(F.view.fov <= 15 && F.view.fov >= 12); assert.equal(F.dof, 1);
    }],
    ['drift: 58 m across the heading on its side, a little behind', 'drift', { side: -1 }, (F, cam) => {
      const A = F.a.get('me'), d = cam.position.clone().sub(A.pos);
      assert.ok(Math.abs(d.dot(A.r) + 58) < 0.5, `across ${d.dot(A.r)}`);
      assert.ok(d.dot(A.f) < 0 && d.y > 0);
      assert.equal(F.view.fov, 24);
    }],
    ['above: 100 m straight down, 86 % over toward the subject', 'above', { p: [100, 1930, 0] }, (F, cam) => {
      assert.ok(look(cam).dot(new Vector3(0, -1, 0)) > 0.999);
      assert.ok(Math.abs(cam.position.y - 1930) < 1e-6 && Math.abs(cam.position.x - 14) < 1e-6);
      assert.ok(F.view.at.distanceTo(cam.position) > 99.99 && F.view.at.distanceTo(cam.position) < 100.01);
    }],
    ['crane: behind the level heading and up', 'crane', {}, (F, cam) => {
      const A = F.a.get('me'), d = cam.position.clone().sub(A.pos);
      assert.ok(d.dot(A.f) < -19 && d.y >= 3, `${d.dot(A.f)} ${d.y}`);
    }],
    ['sun: locked off along the sun line', 'sun', { p: [0, 1400, 700] }, (F, cam) => {
      assert.ok(look(cam).dot(SUN) > 0.9999); assert.equal(F.view.fov, 11);
      assert.ok(cam.position.distanceTo(new Vector3(0, 1400, 700)) < 1e-6);
    }],
    ['shadow: behind and above, looking between the jet and its shadow', 'shadow', {}, (F, cam) => {
      const A = F.a.get('me');
      assert.ok(cam.position.y > A.pos.y + 24 && F.view.at.y < A.pos.y && F.view.at.y > GROUND);
    }],
    ['helmet with fear: closer in, tighter', 'helmet', { fear: true }, (F) => {
      assert.ok(F.view.fov <= 13 && F.view.fov >= 8); assert.equal(F.view.wob, 1.8);
    }],
    ['rack: in front of the victim\'s pilot, racking focus', 'rack', {}, (F, cam) => {
      const V = F.V, eye = eyeOf(V, new Vector3());
      assert.ok(cam.position.clone().sub(eye).dot(V.f) > 4);
      assert.equal(F.focus, V); assert.equal(F.view.fov, 27);
    }],
    ['engine: behind the victim', 'engine', {}, (F, cam) => {
      assert.ok(cam.position.clone().sub(F.V.pos).dot(F.V.f) < -18);
    }],
    ['vapor: beside the subject, bigger jets further off', 'vapor', {}, (F, cam) => {
      const A = F.a.get('me');
      assert.ok(Math.abs(cam.position.clone().sub(A.pos).dot(A.r) - 9.5) < 1e-6);
    }],
  ];
  for (const [what, name, shot, check] of cases) {
    const F = film({ name, shot, me });
    camera(F, 1 / 60);
    assert.ok(!Number.isNaN(F.ctx.cam.position.x), what);
    try { check(F, F.ctx.cam); } catch (e) { e.message = `${what}: ${e.message}`; throw e; }
  }
});

test('xray: swings round the victim as the hit nears, at the same distance band', () => {
  const F = film({ name: 'xray', shot: { hit: 6, id: 'foe' } });
  const bearings = [];
  run(F, 3.2, 1 / 60, (f) => {
    const d = f.ctx.cam.position.clone().sub(f.V.pos);
    bearings.push(Math.atan2(d.dot(f.V.r), -d.dot(f.V.f)));
    const r = Math.hypot(d.dot(f.V.r), d.dot(f.V.f));
    assert.ok(r > 10 && r < 30, `distance ${r}`);
  });
  const swing = bearings[0] - bearings[bearings.length - 1];
  assert.ok(swing > 0.3, `swing ${swing}`);
  for (let i = 1; i < bearings.length; i++) assert.ok(bearings[i] <= bearings[i - 1] + 1e-9, 'one way round');
});

test('cross: fixed at the pass, 13 m across the path; watches the other until the pass, then the subject', () => {
  // Head-on: me north from z = 0, foe south from z = -800: they pass at t = 2 s.
  const F = film({ name: 'cross', shot: { t: 0, d: 4 }, foe: [20, 1500, -800], foeHdg: Math.PI });
  const at = [];
  run(F, 3.4, 1 / 60, (f) => at.push({ T: f.T, p: f.ctx.cam.position.clone(), toFoe: look(f.ctx.cam).dot(dirTo(f.ctx.cam, f.a.get('foe').pos)) }));
  const p = at[0].p;
  for (const x of at) assert.ok(x.p.distanceTo(p) < 1e-9, 'the camera stays where it was put');
  assert.ok(Math.abs(p.x - 13) < 0.5 && Math.abs(p.z + 409) < 0.3 && Math.abs(p.y - 1494) < 0.5, `place ${p.toArray()}`);
  const early = at.find((x) => x.T > 1.2), late = at.find((x) => x.T > 3.2);
  assert.ok(early.toFoe > 0.9, 'looks at the other before the pass');
  assert.ok(late.toFoe < 0.5, 'then at the subject');
});

test('whip: rides beside the watched plane looking at the subject, then swings back to it', () => {
  const F = film({ name: 'whip', shot: { d: 4 }, foe: [0, 1500, -150] });
  const toMe = [];
  run(F, 4, 1 / 60, (f) => toMe.push(look(f.ctx.cam).dot(dirTo(f.ctx.cam, f.a.get('me').pos))));
  assert.ok(toMe[80] > 0.98, `early ${toMe[80]}`);
  assert.ok(toMe[230] < 0.9, `late ${toMe[230]}`);
});

test('the floor: no camera goes below 2 m above the terrain, every one finite with or without its extras', () => {
  for (const name of [...OWN, ...HAND, 'vtail', 'bullet', 'nose']) {
    for (const extras of [false, true]) {
      const F = film({ name, me: [0, GROUND + 1, 0], foe: [10, GROUND + 1, -40], shot: extras ? { p: [0, GROUND - 50, 30], hit: 2, near: true } : {} });
      if (extras) {
        F.man = { visible: true }; F.mp.set(3, GROUND + 0.5, 8);
        F.jump = { pos: new Vector3(0, GROUND + 0.2, 2), vel: new Vector3(1, 0, 3), t: 1.1 };
        F.mun = { rec: { shown: true, pos: new Vector3(0, GROUND, -20), f: new Vector3(0, 0, -1), aid: 'heat' } };
      }
      run(F, 0.5, 1 / 30);
      const c = F.ctx.cam;
      assert.ok(c.position.y >= groundH(c.position.x, c.position.z) + 2 - 1e-9, `${name} ${extras}: ${c.position.y}`);
      for (const v of [c.position.x, c.position.y, c.position.z, c.quaternion.w, c.fov, F.foc]) assert.ok(Number.isFinite(v), `${name} ${extras}`);
      assert.ok(c.fov >= 2 && c.fov <= 100, `${name}: fov ${c.fov}`);
    }
  }
});

test('chute: circles the leaving pilot; without one the replay\'s camera stands', () => {
  const F = film({ name: 'chute' });
  F.jump = { pos: new Vector3(0, 1400, 0), vel: new Vector3(0, 0, -20), t: 0.6 };
  camera(F, 1 / 60);
  const d = F.ctx.cam.position.clone().sub(F.jump.pos);
  assert.ok(Math.abs(Math.hypot(d.x, d.z) - 7) < 1e-6 && Math.abs(d.y - 1.5) < 1e-6, `${d.toArray()}`);
  assert.equal(F.foc, 9);
  const G = film({ name: 'chute' });
  camera(G, 1 / 60);
  const V = G.V, want = V.pos.clone().addScaledVector(V.u, 4).addScaledVector(V.f, -24);
  assert.ok(G.ctx.cam.position.distanceTo(want) < 1e-6);
});

test('hand-held replay cameras: the replay\'s place, the film\'s operator; fixed replay cameras only get the push-in', () => {
  const F = film({ name: 'flyby' });
  camera(F, 1 / 60);
  assert.ok(F.ctx.cam.position.distanceTo(F.pp) < 1e-9, 'the planned point');
  assert.ok(F.op.on, 'an operator');
  const toS = look(F.ctx.cam).dot(dirTo(F.ctx.cam, F.a.get('me').pos));
  assert.ok(toS < 0.9999 && toS > 0.95, `turned off the picture at the cut ${toS}`);
  run(F, 2);
  assert.ok(look(F.ctx.cam).dot(dirTo(F.ctx.cam, F.a.get('me').pos)) > 0.999, 'settled on the shooter');
  const G = film({ name: 'vtail' });
  G.punch = 1;
  camera(G, 1 / 60);
  assert.ok(Math.abs(G.ctx.cam.fov - 58 * 0.87) < 1e-6, `fov ${G.ctx.cam.fov}`);
  assert.equal(G.op.on, false);
});

test('sudden zoom: only long hand-held shots not timed on a hit', () => {
  assert.ok(Math.abs(zoomIn(0, 6) - 1.5 * 1.05) < 1e-9);
  assert.ok(Math.abs(zoomIn(0.42 * 6 + 3, 6) - 1) < 1e-6);
  const cases = [
    ['wall, 6 s', { n: 'wall', d: 6, p: [600, 1460, 0] }, 1.575],
    ['wall, 2 s', { n: 'wall', d: 2, p: [600, 1460, 0] }, 1],
    ['wall on a hit', { n: 'wall', d: 6, hit: 4, p: [600, 1460, 0] }, 1],
    ['burst, 6 s', { n: 'burst', d: 6, p: [600, 1460, 0] }, 1],
  ];
  for (const [what, shot, k] of cases) {
    const F = film({ name: shot.n, shot });
    camera(F, 1 / 60);
    const base = shot.n === 'wall' ? size(19, 0.085, F.view.p.distanceTo(F.a.get('me').pos), 16 / 9) : 46;
    assert.ok(Math.abs(F.view.fov / base - k) < 1e-6, `${what}: ${F.view.fov / base}`);
  }
});

// ---- Wobble, focus, push-in -------------------------------------------------------------

test('wobble: bounded and the same at the same screen time; the shake adds at most its share', () => {
  const a = new Quaternion(), b = new Quaternion(), id = new Quaternion();
  let most = 0;
  for (let T = 0; T < 60; T += 0.37) {
    wobble(a, 2, 0, 0, 50, T); wobble(b, 2, 0, 0, 50, T);
    assert.ok(a.equals(b), `T ${T}`);
    most = Math.max(most, apart(a, id));
  }
  // a = 2 × 0.0034: each axis under 1.45 a, so the turn under 2 √3 × 1.45 a.
  assert.ok(most > 0.005 && most < 2 * Math.sqrt(3) * 1.45 * 0.0068, `most ${most}`);
  wobble(a, 2, 0, 0, 50, 1); wobble(b, 2, 0, 0, 50, 1.5);
  assert.ok(!a.equals(b), 'it moves with T');
  for (let i = 0; i < 50; i++) { wobble(a, 0, 3, 0, 50, 0); assert.ok(apart(a, id) < 2 * Math.sqrt(3) * 3 * 0.019); }
  wobble(a, 0, 0, 0.2, 50, 0);
  assert.ok(Math.abs(apart(a, id) - 2 * Math.atan(0.1)) < 1e-9, 'the roll');
});

test('focus puller: 0.8 on a cut, else eased in inverse distance', () => {
  const e = 1 - Math.exp(-7 / 60);
  const cases = [
    [100, 50, true, 40], [10, 1, true, 1.2], [10, 100, false, 1 / (0.1 + (0.01 - 0.1) * e)],
    [100, 10, false, 1 / (0.01 + (0.1 - 0.01) * e)], [NaN, 20, false, 16], [20, NaN, false, 1 / (0.05 + (0.01 - 0.05) * e)],
  ];
  for (const [foc, want, cut, out] of cases) assert.ok(Math.abs(focusPull(foc, want, 1 / 60, cut) - out) < 1e-9, `${foc} ${want} ${cut}`);
  // A shot: on the cut 0.8 of the look point's distance, then closing on it.
  const F = film({ name: 'drift' });
  camera(F, 1 / 60);
  const d = F.view.p.distanceTo(F.view.at);
  assert.ok(Math.abs(F.foc - 0.8 * d) < 1e-6);
  run(F, 2);
  assert.ok(Math.abs(F.foc - F.view.p.distanceTo(F.view.at)) < 0.5);
});

test('push-in: fov × (1 − 0.13 × push-in) held to 2..100, and finishing twice does not push twice', () => {
  for (const [fov, punch, out] of [[40, 0, 40], [40, 1, 34.8], [40, 100, 2], [200, 0, 100], [40, NaN, 40], [1, 0, 2]]) {
    assert.ok(Math.abs(pushIn(fov, punch) - out) < 1e-9, `${fov} ${punch}`);
  }
  const F = film({ name: 'drift' });
  F.punch = 2;
  camera(F, 1 / 60);
  finish(F); finish(F);
  assert.ok(Math.abs(F.ctx.cam.fov - 24 * (1 - 0.26)) < 1e-9);
});

// ---- The viewer's own camera ----------------------------------------------------------

test('free camera: starts where the camera is, distance held 14..260, elevation to asin ±0.9', () => {
  const cases = [
    ['near', [0, 1500, 5], 14, 0], ['far', [0, 1500, 2000], 260, 0], ['mid', [0, 1560, 80], 100, Math.asin(0.6)],
    ['straight up', [0, 1700, 0], 200, Math.asin(0.9)], ['straight down', [0, 1400, 0], 100, -Math.asin(0.9)],
  ];
  for (const [what, pos, d, e] of cases) {
    const F = film({ name: 'drift' });
    F.ctx.cam.position.set(...pos);
    toggleFree(F, true);
    assert.ok(F.free.on, what);
    assert.ok(Math.abs(F.free.d - d) < 1e-9 && Math.abs(F.free.e - e) < 1e-9, `${what}: ${F.free.d} ${F.free.e}`);
  }
});

test('free camera: keys turn, climb and zoom it within their limits; off forgets them', () => {
  const F = film({ name: 'drift' });
  F.ctx.cam.position.set(0, 1500, 100);
  toggleFree(F, true);
  const cases = [
    ['ArrowLeft', 1, (f, a0) => assert.ok(Math.abs(f.free.a - a0 - 1.4) < 1e-9)],
    ['ArrowRight', 1, (f, a0) => assert.ok(Math.abs(f.free.a - a0 + 1.4) < 1e-9)],
    ['ArrowUp', 5, (f) => assert.equal(f.free.e, 1.45)],
    ['ArrowDown', 5, (f) => assert.equal(f.free.e, -1.35)],
    ['KeyS', 10, (f) => assert.equal(f.free.d, 900)],
    ['KeyW', 10, (f) => assert.equal(f.free.d, 6)],
  ];
  for (const [k, secs, check] of cases) {
    const a0 = F.free.a;
    F.free.keys[k] = true;
    for (let i = 0; i < secs * 60; i++) camera(F, 1 / 60);
    F.free.keys[k] = false;
    try { check(F, a0); } catch (e) { e.message = `${k}: ${e.message}`; throw e; }
  }
  // Low down, it stays 2 m over the snow; it looks at the subject, fov 46, no depth of field.
  F.free.e = -1.35; F.free.d = 900;
  orbit(F, 1 / 60);
  const c = F.ctx.cam;
  assert.ok(c.position.y >= GROUND + 2 - 1e-9);
  assert.ok(look(c).dot(dirTo(c, F.a.get('me').pos)) > 0.9999);
  assert.equal(c.fov, 46); assert.equal(F.dof, 0); assert.equal(F.vis, 0);
  F.free.keys.KeyS = true;
  toggleFree(F, false);
  assert.equal(F.free.on, false); assert.equal(F.free.keys.KeyS, false);
  camera(F, 1 / 60);
  assert.equal(c.fov, 24, 'the shot\'s camera again');
});

test('the same shot played twice puts the camera in the same places', () => {
  const trace = () => {
    setRandom(seeded(3));
    const F = film({ name: 'burst', shot: { p: [40, 1480, -60], d: 3 } });
    F.shake = 0.7;
    const out = [];
    run(F, 1.5, 1 / 60, (f) => out.push(...f.ctx.cam.position.toArray(), ...f.ctx.cam.quaternion.toArray()));
    return out;
  };
  assert.deepEqual(trace(), trace());
});

// ---- Through the film itself ------------------------------------------------------------

test('a whole film through the director: every frame finite and over the snow, each camera as it should be', async () => {
  const { Film } = await import('../../../page/scripts/film/director.js');
  const { filmOf, ctx } = await import('./director-fixture.js');
  const f = new Film(ctx({ film: filmOf(), kept: false, pool: new Map() }));
  const seen = new Set();
  let frames = 0;
  try {
    for (; frames < 90 * 60 && !f.done; frames++) {
      // C takes the viewer's own camera for a second, then gives the shots back.
      if (frames === 400 || frames === 460) f.keys({ KeyC: true });
      f.step(1 / 60);
      if (f.done) break;
      const c = f.ctx.cam, n = f.cur && f.cur.n;
      if (frames >= 400 && frames < 460) {
        assert.ok(f.free.on && c.fov === 46 && f.dof === 0, `free at frame ${frames}`);
        continue;
      }
      seen.add(n);
      const what = `${n} at ${f.g.toFixed(2)} s`;
      for (const v of [c.position.x, c.position.y, c.position.z, c.quaternion.x, c.quaternion.w, c.fov, f.foc]) assert.ok(Number.isFinite(v), what);
      assert.ok(c.position.y >= groundH(c.position.x, c.position.z) + 2 - 1e-6, `${what}: under the floor`);
      assert.ok(c.fov >= 2 && c.fov <= 100, `${what}: fov ${c.fov}`);
      if (HAND.includes(n)) assert.ok(f.op.on, `${what}: an operator`);
      if (n === 'helmet') {
        const A = f.a.get(f.cur.id) || f.V;
        assert.ok(c.position.distanceTo(eyeOf(A, new Vector3())) < 4, `${what}: inside 4 m of the eye`);
      }
    }
  } finally { f.dispose(); }
  assert.ok(f.done, `ended within 90 s of screen time (${frames} frames)`);
  assert.equal(f.free.on, false);
  for (const n of ['drift', 'tele', 'helmet', 'xray', 'afar', 'crane']) assert.ok(seen.has(n), `played ${n}`);
});

test('paused, the picture stands still: the operator mid-swing, the shake and the focus all wait', () => {
  for (const name of ['flyby', 'wall', 'helmet', 'vtail']) {
    const F = film({ name, shot: { p: [600, 1460, 0] } });
    F.shake = 1.2;
    run(F, 0.1);
    F.held = true;
    camera(F, 1 / 60);
    const p = F.ctx.cam.position.clone(), q = F.ctx.cam.quaternion.clone(), foc = F.foc;
    for (let i = 0; i < 30; i++) camera(F, 1 / 60);
    assert.ok(F.ctx.cam.position.distanceTo(p) < 1e-9 && apart(F.ctx.cam.quaternion, q) < 1e-9 && F.foc === foc, name);
  }
});

test('free camera: the pointer dragged turns it, the wheel zooms it, keys are followed while held; off stops listening', () => {
  const on = new Map();
  globalThis.window = {
    addEventListener: (k, f) => on.set(k, f),
    removeEventListener: (k, f) => { if (on.get(k) === f) on.delete(k); },
  };
  try {
    const F = film({ name: 'drift' });
    F.ctx.cam.position.set(0, 1500, 100);
    toggleFree(F, true);
    assert.deepEqual([...on.keys()].sort(), ['keydown', 'keyup', 'pointermove', 'wheel']);
    const { a, e, d } = F.free;
    on.get('pointermove')({ buttons: 0, movementX: 50, movementY: 50 });
    assert.deepEqual([F.free.a, F.free.e], [a, e], 'no button, no turn');
    on.get('pointermove')({ buttons: 1, movementX: 10, movementY: -20 });
    assert.ok(Math.abs(F.free.a - (a - 0.06)) < 1e-12 && Math.abs(F.free.e - (e - 0.1)) < 1e-12);
    on.get('wheel')({ deltaY: 100 });
    assert.ok(Math.abs(F.free.d - d * Math.exp(0.12)) < 1e-9);
    on.get('wheel')({ deltaY: 1e9 });
    assert.equal(F.free.d, 900);
    on.get('keydown')({ code: 'ArrowLeft' });
    const a1 = F.free.a;
    camera(F, 0.5);
    on.get('keyup')({ code: 'ArrowLeft' });
    camera(F, 0.5);
    assert.ok(Math.abs(F.free.a - a1 - 0.7) < 1e-9, 'half a second of ←');
    toggleFree(F, false);
    assert.equal(on.size, 0);
  } finally { delete globalThis.window; }
});
