// Being shot down alone: getting out (or not), the seat, the parachute into a clearing,
// hiding on the ground, the flare, the helicopter holding off and coming in, the
// strafing runs, the pilot killed, a world shift, and a whole rescue from the shot to
// the spare jet on the runway. Over the headless world with the real models.
import { describe, test, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { Box3 } from 'three';
import { S, W, fly, panel, result, alone, squad } from '../modes/fixture.js';
import { servePage } from '../things/serve.js';
import { loadModel } from '../../../page/scripts/things/assets.js';
import { ask, on, plug, each } from '../../../page/scripts/core/plug.js';
import { net } from '../../../page/scripts/core/state.js';
import { fallen, closing } from '../../../page/scripts/modes/common.js';
import { setForestNoise, forestAt } from '../../../page/scripts/render/world.js';
import { SIZE } from '../../../page/scripts/render/gl.js';
import { shift } from '../../../page/scripts/sim/step.js';
import { Tracers } from '../../../page/scripts/render/fx.js';

// Patches of forest and clearings a few hundred metres across over flat ground at
// 1000 m (inside the band where trees grow).
const HIGH = W.flat(1000);
function patches() {
  const n = new Uint8Array(512 * 512);
  for (let j = 0; j < 512; j++) for (let i = 0; i < 512; i++) n[j * 512 + i] = ((i >> 6) + (j >> 6)) & 1 ? 230 : 0;
  return n;
}

// A mission that only does what every mission does with a death and a result.
const GAME = { id: 'fixture', start() {}, rules: '', run(dt) { if (!closing(dt)) fallen(dt); } };
let noEject;
plug({ id: 'rescue-probe', ask: { noEject: () => noEject } });
let rescued = 0;
on('rescued', () => { rescued++; });

const R = () => ask('rescueState');
const phase = () => (R() ? R().ph : S.me.alive ? 'flying' : 'down');
const title = () => { const p = ask('prompt'); return p ? p.title : ''; };

before(async () => {
  servePage();
  await Promise.all([loadModel('pilot'), loadModel('heli')]);
  setForestNoise(patches());
});

beforeEach(() => { noEject = undefined; rescued = 0; alone(); });

// A flight alone over the patches, the player's jet at 3000 m, easy flying as asked;
// without the AI wingmen, so that only the enemies a test places are about.
function flight({ assist = true, seed = 3, diff = 1 } = {}) {
  const me = fly('waves', { seed, height: HIGH });
  for (let i = S.planes.length - 1; i >= 0; i--) if (S.planes[i].aiAlly) { S.planes[i].dispose(); S.planes.splice(i, 1); }
  S.game = GAME;
  S.assist = assist;
  S.diff = diff;
  me.pos.y = 3000;
  return me;
}

// Shot down by `how`; the seconds until fn() holds (Infinity when it never does).
function downBy(how, fn, seconds, each) {
  S.me.kill(null, how);
  return W.until(fn, seconds, W.DT, each);
}

// Out, under the canopy and down: the record once he stands on the ground.
function toGround(o) {
  flight(o);
  const t = downBy('gun', () => phase() === 'ground', 60);
  assert.ok(t < 60, `on the ground (${phase()})`);
  return R();
}

// An enemy held still at (dx, dz) from him, `up` m above the ground.
function foeAt(r, dx, dz, up = 400) {
  const p = W.add({ foe: true, x: r.pos.x + dx, y: r.pos.y + up, z: r.pos.z + dz, h: 0, sp: 200 });
  p.held = true;
  return p;
}

// A point within `reach` of (x, z) where forestAt is above lo (or below hi).
function spot(x, z, test) {
  for (let d = 0; d < 2000; d += 20) {
    for (let a = 0; a < 6.28; a += 0.3) {
      const px = x + d * Math.cos(a), pz = z + d * Math.sin(a);
      if (test(forestAt(px, pz))) return [px, pz];
    }
  }
  throw new Error('no such spot');
}

describe('getting out', () => {
  test('the kind of death, easy flying and the keys decide whether and when he ejects', () => {
    // how, easy flying, key pressed at (s), ejected at (s, or null), result at (s, or null)
    const rows = [
      ['crash', true, null, null, 5.5],
      ['avalanche', true, null, null, 5.5],
      ['gun', true, null, 1.1, null],
      ['missile', false, null, null, 5.5],
      ['gun', false, 0.5, 0.5, null],
    ];
    for (const [how, assist, press, ejected, over] of rows) {
      const what = `${how}, easy flying ${assist}, key at ${press}`;
      flight({ assist });
      let out = null, t = 0;
      const bars = [];
      const end = downBy(how, () => S.mode === 'over' || t > 8, 9, () => {
        t += W.DT;
        if (press !== null && Math.abs(t - press) < W.DT / 2) W.press('Space');
        if (out === null && R()) out = t;
        const p = ask('prompt');
        if (!R() && p) { assert.equal(p.title, 'Press Space to eject', what); bars.push(p.bar); }
      });
      if (ejected === null) assert.equal(out, null, `${what}: stayed in`);
      else assert.ok(Math.abs(out - ejected) <= 1.5 * W.DT, `${what}: out at ${out}`);
      if (over === null) assert.notEqual(S.mode, 'over', `${what}: no result`);
      else {
        assert.ok(end >= over - 0.05 && end <= over + 2 * W.DT, `${what}: result at ${end}`);
        assert.deepEqual([panel(), result().title], ['over', 'Shot down'], what);
      }
      const window = how === 'gun' || how === 'missile';
      assert.equal(bars.length > 0, window, `${what}: the eject prompt`);
      if (bars.length > 1) assert.ok(bars[0] > 0.99 && bars[bars.length - 1] < bars[0], `${what}: the bar runs down`);
      if (window) assert.ok(W.said('Punch out! Eject, eject!'), what);
    }
  });

  test('KeyJ ejects from a flying jet, never on the ground, in the take-off climb, when a mode forbids it or in a squad', () => {
    const me = flight();
    me.vel.set(100, 0, -200);
    const v = me.vel.clone();
    W.press('KeyJ');
    W.frame();
    const r = R();
    assert.equal(r.ph, 'seat');
    assert.deepEqual([me.alive, me.quiet, me.canEject], [false, true, false]);
    // The jet flew one step before he went, and he one step since.
    assert.ok(Math.abs(r.vel.x - 0.55 * me.vel.x) < 1 && Math.abs(r.vel.z - 0.55 * me.vel.z) < 1, `kicked out at ${r.vel.toArray()}`);
    assert.ok(Math.abs(r.vel.y - 0.55 * me.vel.y - 34) < 1, `kicked up at ${r.vel.y}`);
    assert.ok(v.length() > 200);
    assert.ok(W.said('Ejecting, ejecting!'));
    assert.ok(!W.said('Punch out! Eject, eject!'), 'nobody asks him to eject after he has');
    for (const [what, set] of [
      ['rolling', (p) => { p.gs = 'roll'; }], ['climbing out', (p) => { p.tk = 3; }],
      ['forbidden', () => { noEject = true; }], ['in a squad', () => squad(2)],
    ]) {
      const p = flight();
      set(p);
      W.press('KeyJ');
      W.frame();
      assert.equal(R(), undefined, what);
      assert.equal(p.alive, true, what);
      alone();
      noEject = undefined;
    }
  });

  test('in a squad nothing of it runs: the shared block handles the death', () => {
    flight();
    squad(2);
    S.me.kill(null, 'gun');
    W.run(3);
    assert.deepEqual([R(), ask('handlingDeath'), ask('prompt'), S.me.canEject], [undefined, undefined, undefined, false]);
    assert.ok(S.deadT > 2.9, 'the shared block counts');
  });
});

describe('the way down', () => {
  test('the seat falls, and at black he hangs about 235 m over a clearing by the trees within 1500 m', () => {
    flight();
    const start = S.me.pos.clone();
    W.add({ id: 'a1', x: start.x + 300, y: 3000, z: start.z, h: 1, sp: 230 }).aiAlly = true;
    downBy('gun', () => !!R(), 2);
    const out = R().pos.clone();
    assert.ok(out.distanceTo(S.me.pos) < 10, 'out where the jet is');
    assert.ok(out.distanceTo(start) > 100, 'which has flown on');
    let cut = 0;
    W.until(() => R().ph === 'chute', 6, W.DT, (t) => { if (!cut && R().cut) cut = t; });
    const r = R();
    assert.ok(cut > 3.5 && cut < 3.7, `the fade starts after 3.6 s (${cut})`);
    const d = Math.hypot(r.pos.x - out.x, r.pos.z - out.z);
    const over = r.pos.y - W.groundH(r.pos.x, r.pos.z);
    assert.ok(d < 1500, `${d} m off`);
    assert.ok(over > 204 && over < 266, `${over} m up`);
    assert.ok(forestAt(r.pos.x, r.pos.z) <= 0.25, 'a clearing');
    let trees = 0;
    for (let i = 0; i < 8; i++) if (forestAt(r.pos.x + 130 * Math.cos(i * Math.PI / 4), r.pos.z + 130 * Math.sin(i * Math.PI / 4)) > 0.4) trees++;
    assert.ok(trees >= 2, `${trees} of 8 points around in the trees`);
    assert.ok(r.chute.visible, 'the canopy open');
    // Drawn for the whole rescue: the canopy and its cords are two draws, not forty.
    const draws = [];
    r.chute.traverse((o) => { if (o.isMesh) draws.push(o.name); });
    assert.deepEqual(draws.sort(), ['canopy', 'cords']);
    const cords = r.chute.children.find((o) => o.name === 'cords');
    const box = new Box3().setFromBufferAttribute(cords.geometry.attributes.position);
    assert.ok(box.max.y - box.min.y > 4 && box.max.x - box.min.x > 7, `the cords still run from the canopy's rim down to him (${box.min.toArray()} ${box.max.toArray()})`);
    assert.ok(W.said("I see your chute! I'm covering you.") && W.said('We have a good chute. Skarvel One, stay put.'));
    assert.equal(title(), 'Steer the parachute');
  });

  test('a fade that some other fade took over still cuts to the canopy', () => {
    flight();
    downBy('gun', () => R() && R().cut, 6);
    S.fadeFn = () => {};   // another fade's action in place of ours
    const t = W.until(() => phase() === 'chute', 4);
    assert.ok(t > 1.5 && t < 2.5, `cut after ${t} s`);
  });

  test('the canopy: turned at 0.9 rad/s, 4 to 14 m/s forward, sinking 9 to 13 m/s', () => {
    // keys held, forward speed, sink, turn rate
    for (const [keys, sp, sink, turn] of [[[], 9, 11, 0], [['ArrowUp'], 14, 13, 0], [['KeyS'], 4, 9, 0], [['KeyA'], 9, 11, -0.9]]) {
      flight();
      downBy('gun', () => phase() === 'chute', 8);
      const r = R();
      r.pos.y += 400;   // room to settle
      for (const k of keys) W.hold(k);
      W.run(6);
      const yaw = r.yaw;
      W.run(1);
      assert.ok(Math.abs(r.sp - sp) < 0.05, `${keys}: ${r.sp} m/s`);
      assert.ok(Math.abs(-r.vel.y - sink) < 1e-9, `${keys}: sinks ${-r.vel.y}`);
      assert.ok(Math.abs(r.yaw - yaw - turn) < 0.02, `${keys}: turned ${r.yaw - yaw}`);
      for (const k of keys) W.hold(k, false);
    }
  });

  test('landing: a friendly, unlockable prop sharing his position, hidden in the trees, and the helicopter due in 38 s', () => {
    const r = toGround();
    const p = r.prop;
    assert.deepEqual([p.id, p.name, p.foe, p.lock, p.mine, p.r, p.hp, p.alive], ['pilot', 'Pilot', false, false, true, 3.2, 100, true]);
    assert.equal(p.pos, r.pos, 'one position');
    assert.ok(S.props.includes(p));
    assert.equal(p.hide(), 'TREES');
    assert.ok(Math.abs(r.eta - 38) < 0.05);
    assert.equal(title(), 'Rescue in 38 seconds');
    assert.ok(!r.chute.visible, 'the canopy packed');
    assert.ok(W.said("I'm down. I'm okay.") && W.said('Rescue is on the way.'));
    assert.equal(ask('handlingDeath'), true);
    assert.ok(S.deadT <= 2, 'the death time held');
  });
});

describe('hiding', () => {
  test('how well he is seen: trees, crouching, running and a hunter near', () => {
    // where, keys, an enemy within 2600 m, visibility, change of `seen` a second
    const rows = [
      ['trees', ['KeyQ'], true, 0.054, -0.12],
      ['trees', [], true, 0.12, -0.12],
      ['open', [], true, 0.55, 0.11],
      ['open', ['ShiftLeft'], true, 0.2475, -0.12],
      ['open', ['KeyW', 'KeyD'], true, 0.715, 0.143],
      ['open', [], false, 0.55, -0.1],
    ];
    for (const [where, keys, near, vis, rate] of rows) {
      const what = `${where} ${keys} ${near ? 'hunted' : 'alone'}`;
      const r = toGround();
      const [x, z] = spot(r.pos.x, r.pos.z, where === 'trees' ? (f) => f > 0.5 : (f) => f < 0.05);
      // Running, he goes round in a circle a few metres across: still where he was.
      r.pos.set(x, W.groundH(x, z), z);
      r.yaw = 0;
      if (near) foeAt(r, 900, 900);
      for (const k of keys) W.hold(k);
      W.run(1);
      r.seen = 0.5;
      W.run(1);
      for (const k of keys) W.hold(k, false);
      assert.ok(Math.abs(r.vis - vis) < 1e-9, `${what}: visibility ${r.vis}`);
      assert.ok(Math.abs(r.seen - 0.5 - rate) < 0.01, `${what}: seen ${r.seen}`);
      assert.equal(r.trees, where === 'trees', what);
    }
  });

  test('a flare: seen fully for 14 s, up at 62 m/s, and the helicopter sets down within 28 m of him', () => {
    const r = toGround();
    foeAt(r, 1200, -1200, 1000);   // near enough to look, too far to keep the helicopter off
    W.until(() => r.heli && r.heli.pos.distanceTo(r.pos) < 1000, 60);
    const n = S.flares.length;
    W.press('KeyE');
    W.frame();
    assert.deepEqual([r.flares, S.flares.length - n], [1, 1]);
    const d = S.flares[S.flares.length - 1];
    assert.ok(d.v.y > 55 && d.v.y <= 62, `the flare climbs at ${d.v.y}`);
    assert.ok(Math.abs(r.lit - 14) < 0.05);
    let low = 1;
    W.until(() => r.heli.lz, 20, W.DT, () => { low = Math.min(low, r.vis); });
    assert.equal(low, 1, 'fully visible while it burns');
    W.until(() => r.lit === 0, 14);
    assert.equal(r.seen, 1, 'seen 1 while it burns');
    assert.ok(W.said('I see your flare. Coming in.'));
    W.until(() => r.heli.ready, 60);
    assert.ok(r.heli.ready);
    const off = Math.hypot(r.heli.pos.x - r.pos.x, r.heli.pos.z - r.pos.z);
    assert.ok(off < 28 + 9, `set down ${off} m from him`);
    assert.ok(Math.hypot(r.heli.lz.x - r.pos.x, r.heli.lz.z - r.pos.z) <= 28, 'the zone within 28 m');
    assert.equal(title(), 'Run to the helicopter');
  });

  test('an enemy about him keeps the helicopter off for at most 18 s, then it comes in anyway', () => {
    const r = toGround();
    foeAt(r, 700, 700, 600);
    W.until(() => !!r.heli, 20);
    let far = Infinity;
    const t = W.until(() => r.heli.ready, 120, W.DT, () => { if (r.wait < 17.9) far = Math.min(far, r.heli.pos.distanceTo(r.pos)); });
    assert.ok(t < 120, 'it came in');
    assert.ok(r.wait > 17.9 && r.wait <= 18 + W.DT, `held off ${r.wait} s`);
    assert.ok(far > 1150, `it waited ${far} m out`);
    assert.ok(W.said('Too hot to land. Clear those jets.'));
  });
});

describe('hunted', () => {
  test('after 5 s on the ground the nearest free enemies (one on easy) go for him, and strafe him once seen', () => {
    for (const [diff, n] of [[0, 1], [1, 2]]) {
      const r = toGround({ diff });
      const far = foeAt(r, 0, -6000, 800), near = foeAt(r, 0, 3000, 800), nearer = foeAt(r, 2500, 0, 800);
      const duty = foeAt(r, 0, 1500, 800);
      duty.ai.duty = 'base';
      W.run(4);
      assert.equal(ask('target', nearer), undefined, 'not yet');
      W.run(1.5);
      const chosen = [nearer, near, far].filter((p) => ask('target', p) === r.prop);
      assert.deepEqual(chosen, [nearer, near].slice(0, n), `difficulty ${diff}`);
      assert.equal(ask('target', duty), undefined, 'a mission duty comes first');
      // Seen: the chosen one, let go, runs in and shoots at him.
      nearer.held = false;
      nearer.ai.tgt = r.prop;
      r.seen = 1;
      r.lit = 60;
      // Tough enough to see the whole pass through.
      const hp = (r.prop.hp = r.prop.max = 1e6);
      let shots = 0, hurt = false;
      W.until(() => hurt, 40, W.DT, () => {
        for (const b of S.bullets) if (b.o === nearer) shots++;
        hurt = r.prop.hp < hp;
        if (nearer.ai.tgt !== r.prop) nearer.ai.tgt = r.prop;
      });
      assert.ok(shots > 0, 'rounds fired');
      assert.ok(hurt, 'and they hit him');
      W.until(() => nearer.ai.run === false, 10);
      assert.equal(nearer.ai.run, false, 'pulled off after the pass');
      assert.ok(nearer.pos.distanceTo(r.pos) < 460, 'close in');
    }
  });

  test('killed on the ground: 3 s of falling, then the result about half a second later', () => {
    const r = toGround();
    r.prop.hurt(40, null, 'gun');
    assert.ok(S.dmgFx >= 0.8 && S.shake >= 1, 'hurt shakes and flashes');
    assert.ok(ask('bareHud').lines.some((l) => l[0] === 'HEALTH 60%' && l[1] === 'red'));
    r.prop.hurt(80, null, 'gun');
    assert.equal(r.ph, 'dead');
    let over = 0;
    const t = W.until(() => S.mode === 'over', 6, W.DT, (s) => { if (!over && r.over) over = s; });
    assert.ok(Math.abs(over - 3) < 2 * W.DT, `failed after ${over} s`);
    assert.ok(t > 3.4 && t < 3.6, `result after ${t} s`);
    assert.equal(result().title, 'Shot down');
  });
});

describe('the world', () => {
  test('a world shift moves him, his prop, the camera, the helicopter and its zone once each', () => {
    for (const when of ['chute', 'ground']) {
      flight();
      downBy('gun', () => phase() === when && (when === 'chute' || !!R().heli), 60);
      const r = R();
      if (r.heli) r.heli.lz = r.heli.zone.set(r.pos.x + 30, r.pos.y, r.pos.z);
      W.frame();
      const was = { pos: r.pos.clone(), cam: r.cam.clone(), heli: r.heli && r.heli.pos.clone(), lz: r.heli && r.heli.lz.clone() };
      shift(SIZE, -SIZE);
      const moved = (a, b) => [Math.round(b.x - a.x), Math.round(b.z - a.z)];
      assert.deepEqual(moved(r.pos, was.pos), [SIZE, -SIZE], `${when}: the pilot`);
      assert.deepEqual(moved(r.cam, was.cam), [SIZE, -SIZE], `${when}: the camera`);
      if (r.heli) {
        assert.deepEqual(moved(r.heli.pos, was.heli), [SIZE, -SIZE], `${when}: the helicopter`);
        assert.deepEqual(moved(r.heli.lz, was.lz), [SIZE, -SIZE], `${when}: its zone`);
        assert.equal(r.prop.pos, r.pos, `${when}: one position`);
      }
      assert.ok(Math.abs(r.g.position.x - r.pos.x) < 1e-6, `${when}: the figure with him`);
    }
  });

  test('reset ends the rescue and frees its models', () => {
    const r = toGround();
    W.until(() => !!r.heli, 20);
    const named = () => S.scene.children.filter((o) => o.name === 'rescue pilot' || o.name === 'helicopter').length;
    assert.equal(named(), 2);
    // Each piece of one material draws its own part of the model, not the whole
    // helicopter again (turning with the rotor).
    r.heli.g.traverse((o) => {
      if (!o.isMesh || Array.isArray(o.material) || !o.geometry.index || !o.geometry.groups.length) return;
      const g = o.geometry, n = Math.min(g.drawRange.count, g.index.count - g.drawRange.start);
      assert.ok(n <= g.groups[0].count, `${o.name} draws ${n} indices, its part ${g.groups[0].count}`);
    });
    flight();
    assert.deepEqual([R(), named()], [undefined, 0]);
  });
});

test('a whole rescue, seeded: shot down, out, down, hidden, flown out and a spare jet on the runway', () => {
  flight({ seed: 11 });
  const old = S.me;
  const seen = { titles: new Set(), lines: new Set(), fov: new Set(), phases: [], heli: '', shade: 0 };
  const trc = new Tracers(S.fxs, 700);
  let lamps = 0;
  const t = downBy('gun', () => rescued > 0, 200, () => {
    const r = R();
    if (!r) return;
    if (seen.phases[seen.phases.length - 1] !== r.ph) seen.phases.push(r.ph);
    const p = ask('prompt');
    if (p) seen.titles.add(p.title);
    const b = ask('bareHud');
    if (b) {
      for (const l of b.lines) seen.lines.add(l[0]);
      for (const m of b.marks) if (m.c === 'blue') seen.heli = m.n;
    }
    if (ask('camera', W.DT)) seen.fov.add(S.fov);
    const sh = ask('shadows');
    if (sh) seen.shade = Math.max(seen.shade, sh.half);
    if (r.heli) {
      trc.begin();
      each('lights', trc);
      lamps = Math.max(lamps, trc.n);
    }
    // He runs to the helicopter once it is down.
    if (r.ph === 'ground' && r.heli && r.heli.ready) {
      r.yaw = Math.atan2(r.heli.pos.x - r.pos.x, -(r.heli.pos.z - r.pos.z));
      W.hold('KeyW');
    } else W.hold('KeyW', false);
  });
  W.hold('KeyW', false);
  assert.ok(t < 200, `rescued (${seen.phases})`);
  assert.equal(rescued, 1);
  assert.deepEqual(seen.phases, ['seat', 'chute', 'ground', 'aboard']);
  for (const s of ['Steer the parachute', 'Rescue in 38 seconds', 'Rescue in 25 seconds', 'Helicopter inbound', 'Run to the helicopter']) {
    assert.ok(seen.titles.has(s), `prompt "${s}" in ${[...seen.titles].slice(0, 5)}`);
  }
  assert.ok(seen.lines.has('HIDDEN'));
  assert.match(seen.heli, /^ANGEL SIX \d+ m$/);
  assert.deepEqual([...seen.fov].sort(), [50, 55, 58, 62]);
  assert.ok(seen.shade >= 14, 'one shadow box round him and the helicopter');
  assert.ok(lamps >= 3, `the helicopter's lamps drawn (${lamps} streaks)`);
  assert.ok(W.said('We got him! Heading home.') && W.said('Get in, get in!'));
  // The spare jet.
  const me = S.me;
  assert.notEqual(me, old);
  assert.deepEqual([me.alive, me.gs, S.deadT, R(), S.mode], [true, 'to', 0, undefined, 'play']);
  assert.ok(W.said("Spare jet's ready. Cleared for takeoff."));
  assert.equal(S.scene.children.filter((o) => o.name === 'rescue pilot' || o.name === 'helicopter').length, 0, 'models freed');
  assert.ok(!S.props.some((p) => p.id === 'pilot'));
});
