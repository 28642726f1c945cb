// Kill Leviathan in the headless world: the orbit and the parts on it, the reactor
// shut while an engine runs, flying into the hull, the turrets, the lead's rockets and
// drones, the fall to the result panel, the HUD, a guest hearing the lead's angle
// (and garbage), a world shift, and the model freed on reset.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Euler, Quaternion, Vector3 } from 'three';
import { S, W, fly, alone, foes, result } from './fixture.js';
import { hearAll } from '../../../page/scripts/core/plug.js';
import { mission } from '../../../page/scripts/modes/index.js';
import { addBullet } from '../../../page/scripts/arms/sim.js';
import { shift } from '../../../page/scripts/sim/step.js';
import { leviathan } from '../../../page/scripts/things/models.js';
import game, { carrier as C, ORBIT, RAM, ENGINES, TURRETS, inHull, step, hud, hear, state } from '../../../page/scripts/modes/carrier.js';
import { drawCalls } from '../../../page/scripts/modes/carrier-model.js';

const TAU = 2 * Math.PI;
const overlord = () => W.calls.filter((c) => c.who === 'Overlord').map((c) => c.text);
const close = (a, b, eps, what) => assert.ok(Math.abs(a - b) <= eps, `${what}: ${a} vs ${b}`);
const world = (x, y, z) => new Vector3(x, y, z).applyQuaternion(C.q).add(C.pos);

// A carrier flight with nobody fighting: the enemies, once sent, stand still, and the
// wingmen stand far away unless a test places them.
function start(o = {}) {
  S.replays = false;
  const me = fly('carrier', o);
  for (const p of S.planes) if (p.aiAlly) { p.held = true; p.pos.set(me.pos.x, 9000, me.pos.z - 30000); }
  return me;
}

test('the orbit: its centre\'s nearest copy, the place at each angle, nose along its travel, the parts on the model', () => {
  const me = start();
  assert.equal(game, S.game);
  close(C.a, 2.4, 1e-9, 'starting angle');
  for (const a of [0, 1, 2.4, 4, 6]) {
    C.a = a;
    step(1e-9, true);
    close(C.pos.x, ORBIT.x + 5200 * Math.cos(a), 0.01, `x at ${a}`);
    close(C.pos.z, ORBIT.z + 5200 * Math.sin(a), 0.01, `z at ${a}`);
    close(C.pos.y, 5500, 1e-6, 'height');
    const nose = new Vector3(0, 0, -1).applyQuaternion(C.q);
    close(nose.x, -Math.sin(a), 0.06, 'nose x');
    close(nose.z, Math.cos(a), 0.06, 'nose z');
    close(C.vel.length(), 92, 1e-9, 'speed');
  }
  // Its attitude: turned by −(a + π), nose down 0.03 a second of fall (at most 0.5),
  // rolled by −0.05 less the bank.
  for (const [a, fall, bank] of [[0, 0, 0], [2.4, 3, 0.018], [5, 30, -0.036]]) {
    Object.assign(C, { a, fall, bank });
    step(1e-9, true);
    const q = new Quaternion().setFromEuler(new Euler(-Math.min(0.5, 0.03 * fall), -(a + Math.PI), -0.05 - bank, 'YXZ'));
    assert.ok(Math.abs(Math.abs(q.dot(C.q)) - 1) < 1e-9, `attitude at ${a}, ${fall}, ${bank}`);
    assert.ok(Math.abs(Math.abs(C.model.quaternion.dot(q)) - 1) < 1e-9, 'the model with it');
  }
  Object.assign(C, { fall: 0, bank: 0 });
  // The turn: 92 / 5200 rad a second.
  C.a = 1;
  W.run(10);
  close(C.a, 1 + (10 * 92) / 5200, 1e-6, 'angle after 10 s');
  // Every part prop at its point on the model, moving with it; the hull last, so a round
  // meets a part before the hull around it.
  assert.deepEqual(S.props.map((p) => p.id), ['e0', 'e1', 'e2', 'e3', 'e4', 'e5', 't0', 't1', 't2', 't3', 't4', 't5', 't6',
    't7', 'core', 'hull']);
  for (const p of S.props) {
    assert.ok(p.sync, p.id);
    assert.ok(p.pos.distanceTo(world(...p.at)) < 1e-6, p.id);
    assert.ok(p.vel.distanceTo(C.vel) < 1e-9, p.id);
  }
  const m = leviathan(null).userData;
  assert.deepEqual(m.engines.map((e) => e.at.toArray()), ENGINES.map((e) => [...e]), 'the engines where the model has them');
  assert.deepEqual(m.turrets.map((t) => [...t.at.toArray(), t.s]), TURRETS.map((t) => [...t]), 'the turrets likewise');
  // Strength on normal alone: 270, 120 and 800; hard with three pilots: × 1.35 × 1.6.
  assert.deepEqual([C.engines[0].max, C.turrets[0].max, C.core.max], [270, 120, 800]);
  assert.ok(me.pos.distanceTo(C.pos) < 12000);
  W.reset();
  fly('carrier', { pilots: 3, wingmen: 0 });
  S.diff = 2;
  game.start();
  close(C.core.max, 800 * 1.35 * 1.6, 1e-9, 'reactor on hard with three pilots');
  alone();
});

test('the reactor takes no damage while any engine runs; then it opens, is lockable and takes hits', () => {
  const me = start();
  const core = C.core;
  // A round fired from 300 m below straight at the reactor.
  const shoot = () => {
    const at = core.pos;
    addBullet(at.x, at.y - 300, at.z, C.vel.x, 1000, C.vel.z, false, true, 30, me, null);
  };
  for (let i = 0; i < 5; i++) C.engines[i].hurt(1e6, me, 'gun');
  for (const hit of [() => core.hurt(5000, me, 'missile'), shoot]) {
    hit();
    W.run(0.5);
    assert.equal(core.hp, core.max);
    assert.ok(core.alive && core.hard && !core.lock);
  }
  C.engines[5].hurt(1e6, me, 'gun');
  W.run(2.6);
  assert.ok(!core.hard && core.lock, 'exposed');
  close(C.open, 1, 1e-9, 'doors open after 2.5 s');
  shoot();
  W.run(0.5);
  assert.ok(core.hp < core.max && core.alive, `hurt to ${core.hp}`);
});

test('flying into the hull: 400 a step before armour, inside the shape grown by 2 m, only while up', () => {
  const me = start();
  const got = [];
  me.hurt = (d, from, how) => got.push([d, from, how]);
  const cases = [
    // [what, point in the carrier's frame, hit]
    ['the body', [0, 0, 0], true],
    ['the body\'s side, 1 m out', [31, 0, -60], true],
    ['the body\'s side, 3 m out', [33, 0, -60], false],
    ['a wing', [100, 0, 50], true],
    ['above a wing', [100, 8, 50], false],
    ['ahead of the nose', [0, 0, -90], false],
    ['behind the tail, 1 m past', [0, 0, 93], true],
  ];
  for (const [what, l, want] of cases) {
    got.length = 0;
    for (let i = 0; i < 3; i++) {
      me.pos.copy(world(...l));
      step(1e-6, true);
    }
    assert.deepEqual(got, want ? [[RAM, null, 'crash'], [RAM, null, 'crash'], [RAM, null, 'crash']] : [], what);
    assert.equal(inHull(new Vector3(...l), 2), want, what);
  }
  assert.equal(RAM, 400);
  got.length = 0;
  me.gs = 'serv';
  me.pos.copy(C.pos);
  step(W.DT, true);
  assert.deepEqual(got, [], 'not while on the ground');
});

test('the turrets: a friend on their own side within 2000 m draws bursts, 2.2 a round on the lead, none on a guest', () => {
  for (const [lead, dmg] of [[true, 2.2], [false, 0]]) {
    const me = lead ? start() : start({ pilots: 2, lead: false, wingmen: 0 });
    me.pos.y = 9000;
    me.held = true;
    const wing = S.planes.find((p) => p.aiAlly) || W.add({ id: 'a1' });
    wing.aiAlly = true;
    wing.held = true;
    wing.hurt = () => {};
    const fired = new Map();
    // 800 m straight above the carrier: the top turrets see it, those underneath do not.
    W.run(12, W.DT, () => {
      wing.pos.copy(world(0, 800, 0));
      wing.vel.copy(C.vel);
      for (const b of S.bullets) {
        if (b.t !== 0 || !b.o || !b.o.leviathan) continue;
        fired.set(b.o.id, (fired.get(b.o.id) || 0) + 1);
        assert.equal(b.dmg, dmg);
        const d = new Vector3(b.vx - C.vel.x, b.vy - C.vel.y, b.vz - C.vel.z).normalize();
        const to = wing.pos.clone().sub(b.o.pos).normalize();
        assert.ok(d.dot(to) > 0.95, 'aimed at the friend');
      }
    });
    assert.deepEqual([...fired.keys()].sort(), ['t0', 't1', 't2', 't3', 't4'], `lead ${lead}`);
    // 12 s is at least two bursts of 0.9 to 1.4 s (12 to 19 rounds) with 2.6 s between.
    for (const [id, n] of fired) assert.ok(n >= 24 && n <= 80, `${id}: ${n} rounds`);
    if (!lead) alone();
  }
});

test('the lead sends a rocket at 9 s and two drones at 16 s from the stern; a guest sends neither', () => {
  const me = start();
  me.pos.copy(world(0, 2000, 0));
  me.held = true;
  const shot = [];
  W.run(9.2, W.DT, () => { for (const m of S.msls) if (!shot.includes(m)) shot.push(m); });
  assert.equal(shot.length, 1, 'one rocket');
  assert.equal(shot[0].tgt, me);
  assert.ok(shot[0].o === C.turrets[0] && shot[0].v.y > 60, 'from the first turret, going up');
  assert.equal(foes().length, 0);
  const t = W.until(() => foes().length > 0, 8);
  close(9.2 + t, 16, 0.05, 'drones at 16 s');
  const l = foes();
  assert.equal(l.length, 2, 'two drones');
  for (const [i, p] of l.entries()) {
    const local = p.pos.clone().sub(C.pos).applyQuaternion(C.q.clone().invert());
    assert.ok(Math.abs(local.z - (125 + 14 * i)) < 8 && Math.abs(local.x - 9 * (i - 1)) < 3, `behind the stern: ${local.toArray()}`);
    assert.ok(p.f.dot(C.vel) < 0, 'heading against its travel');
  }
  const guest = start({ pilots: 2, lead: false, wingmen: 0 });
  guest.pos.copy(world(0, 2000, 0));
  guest.held = true;
  W.run(17);
  assert.deepEqual([S.msls.length, foes().length], [0, 0]);
  alone();
});

test('six engines down, the calls and credit; the reactor\'s fall to "Leviathan is down"', () => {
  const me = start();
  me.held = true;
  W.calls.length = 0;
  C.engines[0].hurt(1e6, me, 'gun');
  close(C.bank, 0.018, 1e-12, 'banks toward the right');
  C.engines[1].hurt(1e6, null, 'gun');
  close(C.bank, 0, 1e-12, 'and back for the left');
  for (let i = 2; i < 6; i++) C.engines[i].hurt(1e6, me, 'gun');
  assert.equal(S.kills, 5, 'the player\'s five, not the other');
  assert.deepEqual(overlord(), [...new Array(5).fill('Engine down. Keep hitting it.'), "Core's exposed! Put everything into it!"]);
  W.run(2);
  // Dead engines burn: 60 puffs a second each, where the engine was.
  const add = S.parts.add;
  let puffs = 0;
  S.parts.add = function (x, y, z, ...rest) {
    if (C.engines.some((e) => Math.hypot(e.pos.x - x, e.pos.y - y, e.pos.z - z) < 8)) puffs++;
    return add.call(this, x, y, z, ...rest);
  };
  try { W.run(1); } finally { delete S.parts.add; }
  assert.ok(Math.abs(puffs - 6 * 60) <= 12, `${puffs} puffs in a second`);
  C.core.hurt(1e6, me, 'missile');
  assert.equal(S.kills, 6);
  assert.ok(C.falling);
  assert.equal(overlord().at(-1), 'Leviathan is going down! Get clear!');
  const hud0 = { timers: [], marks: [], targets: [] };
  hud(hud0);
  assert.deepEqual(hud0.timers[0], ['LEVIATHAN IS GOING DOWN', 'gold']);
  W.run(5);
  close(C.pos.y, 5500 - 6 * C.fall * C.fall, 1e-6, 'falling');
  const t = W.until(() => C.down, 60);
  assert.ok(t < 60, 'down within a minute');
  assert.equal(C.hull.alive, false);
  assert.ok(C.model === null || C.model.visible === false, 'gone from view');
  W.until(() => S.mode === 'over', 10);
  assert.deepEqual([result().title, result().text], ['Leviathan is down', 'You killed a flying aircraft carrier.']);
});

test('the HUD: its first line, the far marker with its arrow, and only aircraft listed from far away', () => {
  const me = start();
  const h = () => {
    const r = { timers: [['NEXT WAVE 0:20', 'amb']], marks: [], targets: [{ part: true, sel: false }, { part: true, sel: true }, { part: false }] };
    hud(r);
    return r;
  };
  const cases = [
    // [what, set-up, first line, marks, targets kept]
    ['all engines', () => {}, ['ENGINES LEFT: 6 OF 6', 'amb'], 1, 2],
    ['two down', () => { C.engines[0].die(); C.engines[3].die(); }, ['ENGINES LEFT: 4 OF 6', 'amb'], 1, 2],
    ['the reactor', () => { for (const e of C.engines) e.die(); }, ['REACTOR 100%', 'red'], 1, 2],
    ['the reactor hurt', () => { C.core.hp = 0.404 * C.core.max; }, ['REACTOR 40%', 'red'], 1, 2],
    ['1400 m away', () => { me.pos.copy(world(0, 1400, 0)); }, ['REACTOR 40%', 'red'], 0, 3],
    ['2000 m away', () => { me.pos.copy(world(0, 2000, 0)); }, ['REACTOR 40%', 'red'], 1, 3],
  ];
  for (const [what, set, line, marks, kept] of cases) {
    set();
    const r = h();
    assert.deepEqual(r.timers[0], line, what);
    assert.deepEqual(r.timers[1], ['NEXT WAVE 0:20', 'amb'], what);
    assert.equal(r.marks.length, marks, what);
    assert.equal(r.targets.length, kept, what);
  }
  S.target = null;
  assert.equal(h().marks[0].arrow, true);
  S.target = C.turrets[0];
  const m = h().marks[0];
  assert.deepEqual([m.n, m.c, m.arrow], ['LEVIATHAN', 'red', false]);
  assert.equal(m.p, C.pos);
});

test('a guest takes the lead\'s angle: a big step at once, a small one eased, across 0, and a huge one modulo 2π', () => {
  start({ pilots: 2, lead: false, wingmen: 0 });
  const cases = [
    // [own angle, heard, own after]
    [1, 2, 2],
    [1, 1.04, 1 + 0.04 * 0.04],
    [1, 0.97, 1 - 0.03 * 0.04],
    [6.27, 0.01, 6.27 + 0.04 * (0.01 + TAU - 6.27)],
    [6.2, 0.2, 0.2],
    [6.28, 6.28 + TAU, 6.28],
    [0.02, 6.28, 0.02 + 0.04 * (6.28 - TAU - 0.02)],
    [3, 1e9, 1e9 % TAU],
    [3, -1e9, ((-1e9 % TAU) + TAU) % TAU],
  ];
  for (const [own, heard, want] of cases) {
    C.a = own;
    hear([heard, 12]);
    close(C.a, want, 1e-9, `${own} hearing ${heard}`);
    assert.equal(C.fall, 0, 'the fall is not taken');
  }
  C.a = 1;
  for (const junk of [[NaN], [Infinity], ['2'], [[2]], [{ valueOf: () => 2 }], [null], [], 2, null, undefined, 'x', {}]) hear(junk);
  assert.equal(C.a, 1, 'garbage leaves the angle');
  // The lead shares its angle modulo 2π to 3 decimals and the fall to one.
  C.a = 7.123456;
  C.fall = 3.26;
  assert.deepEqual(state(), [Math.round((7.123456 % TAU) * 1000) / 1000, 3.3]);
  C.fall = 0;
  alone();
});

test('10,000 rounds of hostile squad data leave the carrier, its parts and the kills as they were', () => {
  start({ pilots: 2, lead: false, wingmen: 0 });
  const before = JSON.stringify(S.props.map((p) => [p.id, p.hp, p.alive, p.hard, p.lock]));
  const cyclic = []; cyclic.push(cyclic);
  const junk = [undefined, null, NaN, 1e308, -1e308, 'x'.repeat(1000), [], [NaN, NaN], ['1', '2'], [[1], [2]], [{}, {}],
    [null, 5], { 0: 1 }, cyclic, [Infinity, -Infinity], [-0, 1e9], new Array(1000).fill(7), [true, false]];
  const props = [undefined, null, 'p', [], [['e0', 'x']], [['e0', NaN]], [['core', Infinity]], [['nope', 0]], [[{}, 0]],
    [['e0']], [['hull', '0']], cyclic, new Array(50).fill(['t0', null])];
  const was = console.error;
  let logged = 0;
  console.error = () => { logged++; };
  const a = C.a;
  try {
    for (let i = 0; i < 10000; i++) {
      const m = junk[i % junk.length];
      // Only an angle may be heard: each round that carries none leaves it.
      hearAll('peer1', { mission: { p: props[i % props.length], m: Array.isArray(m) && Number.isFinite(m[0]) ? [NaN] : m } });
      hearAll('peer2', { mission: { p: [['e0', 0], ['core', 0]], m: [1] } });
      mission.run.msg('peer1', 'sam', m, m);
      mission.run.msg('peer1', m);
    }
  } finally {
    console.error = was;
  }
  assert.equal(C.a, a);
  assert.equal(JSON.stringify(S.props.map((p) => [p.id, p.hp, p.alive, p.hard, p.lock])), before);
  assert.equal(S.kills, 0);
  assert.equal(mission.off, undefined);
  assert.equal(mission.errors, undefined);
  assert.equal(logged, 0);
  alone();
});

test('a world shift moves the carrier with the world; reset frees its model, a few draw calls', () => {
  const me = start();
  const at = C.pos.clone(), e0 = C.engines[0].pos.clone();
  shift(40960, -40960);
  assert.ok(Math.abs(C.pos.x - (at.x - 40960)) < 1e-6 && Math.abs(C.pos.z - (at.z + 40960)) < 1e-6);
  step(W.DT, true);
  assert.ok(C.engines[0].pos.distanceTo(e0.set(e0.x - 40960, e0.y, e0.z + 40960)) < 2);
  me.hurt = () => assert.fail('no crash after the shift');
  me.pos.copy(world(0, 0, 0));
  assert.ok(C.hull.test(me.pos.x, me.pos.y, me.pos.z, 0), 'the hull where it is drawn');
  const model = C.model;
  assert.ok(model && model.parent === S.scene);
  assert.ok(drawCalls(model) <= 12, `${drawCalls(model)} draw calls`);
  // Every mesh's bounds hold all it draws, so none is culled while part of it shows.
  model.traverse((o) => {
    if (!o.isMesh) return;
    const g = o.geometry;
    if (!g.boundingSphere) g.computeBoundingSphere();
    const b = g.boundingSphere, p = g.attributes.position, v = new Vector3();
    for (let i = 0; i < p.count; i++) assert.ok(v.fromBufferAttribute(p, i).distanceTo(b.center) <= b.radius + 1e-3, o.name);
  });
  let freed = 0;
  model.traverse((o) => { if (o.isMesh) o.geometry.addEventListener('dispose', () => freed++); });
  mission.run.reset();
  assert.equal(model.parent, null);
  assert.equal(freed, drawCalls(model));
  assert.equal(C.model, null);
  assert.equal(C.on, false);
});
