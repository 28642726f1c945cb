// Munition flight: launching, the list's cap, motors, guidance laws and their edge
// cases, the gimbal, direct and blind hits, drones and mines, rounds and their hits,
// and re-centring every point a munition keeps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import {
  launch, fly, munitions, rounds, addBullet, segDist, turnOf, reach, shine, intercept, warn, clearMunitions,
  shiftMunitions, MAX_MSLS, MAX_ROUNDS, HEAT_TURN, decoys, remotes,
} from '../../../page/scripts/arms/sim.js';
import { MOTORS } from '../../../page/scripts/arms/motor.js';
import { GUIDES } from '../../../page/scripts/arms/guide.js';
import { addProp } from '../../../page/scripts/sim/props.js';
import { on } from '../../../page/scripts/core/plug.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';

const { S } = F;
const DT = 1 / 60;
const booms = [];
on('boom', (p, k) => booms.push(k));
const launched = [];
on('missile', (m) => launched.push(m));

function sky(o = {}) {
  F.fresh({ height: F.flat(600), ...o });
  return F.addMe({ x: 10000, y: 3000, z: 20000, h: 0, sp: 250 });
}

const finite = (v) => Number.isFinite(v.x) && Number.isFinite(v.y) && Number.isFinite(v.z);

test('launch: below the shooter, faster than it, numbered; dropped stores leave with its motion', () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 18000, h: 0, sp: 250 });
  launched.length = 0;
  const mid = S.mid;
  const m = launch(F.arm('heat'), foe, me);
  assert.equal(m.id, 'x' + mid);
  assert.ok(m.pos.distanceTo(foe.pos.clone().addScaledVector(foe.u, -1.5)) < 1e-9);
  assert.equal(m.sp, 275);
  assert.deepEqual(launched, [m], 'the "missile" event');
  assert.ok(F.calls.some((c) => c.who === 'Skarvel Two' && c.key === 'mi' && c.pri === 1), 'the player is warned');
  const slow = launch(F.arm('heat'), { pos: new Vector3(0, 900, 0), f: new Vector3(0, 0, -1), u: new Vector3(0, 1, 0), sp: 0, foe: true, id: 'site' });
  assert.equal(slow.sp, 90, 'at least 90 m/s');
  const bomb = launch(F.arm('sledge'), me, null);
  assert.ok(bomb.v.clone().sub(me.vel).distanceTo(me.u.clone().multiplyScalar(-7)) < 1e-9, 'pushed 7 m/s off the rack');
  assert.ok(Math.abs(bomb.sp - bomb.v.length()) < 1e-9);
  // Radar and pulse weapons always warn with the same line; none for "none".
  F.calls.length = 0;
  warn(F.arm('longshot'));
  warn(F.arm('blackout'));
  warn(F.arm('icicle'));
  assert.deepEqual(F.calls.map((c) => c.text), ['Break right! Missile in the air!', 'Break right! Missile in the air!']);
});

test('the 71st munition in the air removes the oldest without a bang', () => {
  const me = sky();
  const first = launch(F.arm('icicle'), me, null, { quiet: true });
  for (let i = 1; i < MAX_MSLS; i++) launch(F.arm('icicle'), me, null, { quiet: true });
  assert.equal(S.msls.length, MAX_MSLS);
  booms.length = 0;
  launch(F.arm('icicle'), me, null, { quiet: true });
  assert.equal(S.msls.length, MAX_MSLS);
  assert.ok(!S.msls.includes(first), 'the oldest went');
  assert.equal(booms.length, 0, 'without a bang');
  clearMunitions();
  assert.equal(S.msls.length, 0);
  assert.equal(booms.length, 0, 'clearing makes no bangs either');
});

function rec(o = {}) {
  return { t: 0, sp: 0, on: 0, free: false, n: 0, pos: new Vector3(0, 1000, 0), f: new Vector3(0, 0, -1), v: new Vector3(), ...o };
}

test('motors: boost and sustain timing, falling, gliding, cruising and hanging', () => {
  const M = { delay: 0.1, thrust: 300, burn: 1, thrust2: 50, burn2: 2, coast: 40, vmin: 100, vmax: 900 };
  const m = rec({ sp: 200 });
  const at = (t) => { while (m.t < t - 1e-9) { m.t += 0.01; MOTORS.sustain(m, 0.01, M); } return m; };
  assert.equal(at(0.05).on, 0); assert.equal(m.sp, 200);
  assert.equal(at(0.5).on, 1);
  assert.equal(at(2).on, 0.45);
  assert.equal(at(3.5).on, 0);
  assert.ok(Math.abs(m.sp - (200 + 300 + 50 * 2 - 40 * 0.4)) < 5, `speed ${m.sp}`);
  // Clamped to vmin and vmax, even before the delay.
  const low = rec({ sp: 20 }); low.t = 0.01; MOTORS.boost(low, 0.01, M); assert.equal(low.sp, 100);
  // Falling: gravity and drag, the nose following the velocity.
  const f = rec({ v: new Vector3(0, 0, -200) });
  for (let i = 0; i < 100; i++) { f.t += 0.01; MOTORS.fall(f, 0.01, { drag: 0.1 }); }
  assert.ok(f.free && Math.abs(f.v.y + (9.81 / 0.1) * (1 - Math.exp(-0.1))) < 0.1, `falls ${f.v.y}`);
  assert.ok(f.f.dot(f.v.clone().normalize()) > 0.9999, 'nose along the fall');
  // Gliding trades height for speed.
  const g = rec({ sp: 200, f: new Vector3(0, -0.5, -0.866) }), g2 = rec({ sp: 200, f: new Vector3(0, 0.5, -0.866) });
  g.t = g2.t = 1;
  MOTORS.glide(g, 0.1, { coast: 1, vmax: 900 }); MOTORS.glide(g2, 0.1, { coast: 1, vmax: 900 });
  assert.ok(g.sp > 200 && g2.sp < 200 && !g.free);
  // Cruising settles on its speed; hanging sinks at about 1.6 m/s.
  const c = rec({ sp: 150 });
  for (let i = 0; i < 600; i++) { c.t += 0.05; MOTORS.cruise(c, 0.05, { delay: 0, speed: 335, accel: 0.9, burn: 60, vmin: 150, vmax: 380 }); }
  assert.ok(Math.abs(c.sp - 335) < 1 && c.on === 0.8);
  const h = rec({ v: new Vector3(0, -10, -200) });
  for (let i = 0; i < 300; i++) { h.t += 0.02; MOTORS.hang(h, 0.02, {}); }
  assert.ok(Math.abs(h.v.y + 1.6) < 1 && Math.hypot(h.v.x, h.v.z) < 1, `hangs at ${h.v.toArray()}`);
  assert.ok(h.f.y < -0.9, 'nose down');
  h.wake = h.t;
  h.t += 0.1; MOTORS.hang(h, 0.1, { thrust: 520, burn: 4, vmax: 640 });
  assert.equal(h.on, 1, 'awake, it burns at once');
});

test('guidance edge cases stay finite: a loiter from its own centre, weaving straight up, a level side of vertical', () => {
  const me = sky();
  // A hound whose owner died loiters from the point it is at.
  const m = launch(F.arm('hound'), me, null);
  m.o = { alive: false, pos: null, f: null, foe: false };
  const out = new Vector3();
  assert.ok(GUIDES.loiter(m, null, null, DT, out) && finite(out), 'the first step has a direction');
  let far = 0;
  for (let i = 0; i < 60 * 30; i++) {
    if (fly(m, DT)) break;
    if (i > 60 * 16) far = Math.max(far, Math.hypot(m.pos.x - m.home.x, m.pos.z - m.home.z));
  }
  assert.ok(finite(m.pos) && finite(m.f), 'finite after circling');
  // It turns as tightly as its turn rate allows round the point, and never wanders off.
  assert.ok(far > 150 && far < 800, `circles within ${far} m`);
  // A swarm missile climbing straight at a target straight above.
  const s = launch(F.arm('hail'), me, null, { dir: new Vector3(0, 1, 0) });
  s.t = 1;
  const T = { pos: s.pos.clone().add(new Vector3(0, 2000, 0)), vel: new Vector3(), alive: true };
  assert.ok(GUIDES.swarm(s, T.pos, T, DT, out) && finite(out), 'weave round a vertical line');
  assert.ok(out.length() > 0.9);
  // Intercept meets a crossing target; segDist at rest relative to the plane is the plain distance.
  const tgt = { pos: new Vector3(1000, 0, -3000), vel: new Vector3(-200, 0, 0) };
  const d = intercept(new Vector3(), 600, tgt, new Vector3());
  const tt = d.length() / 600;
  assert.ok(tgt.pos.clone().addScaledVector(tgt.vel, tt).distanceTo(d) < 1, 'meets it');
  const p = { pos: new Vector3(0, 0, 0), vel: new Vector3(100, 0, 0) };
  assert.equal(segDist(p, { x: 3, y: 4, z: 0, vx: 100, vy: 0, vz: 0 }, DT), 5);
});

test('turn rates by side and difficulty, the reach of a shot, brightness clamped', () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 0, y: 3000, z: 0 }), wing = F.add({ x: 0, y: 3000, z: 100 });
  const rows = [
    // definition, shooter, difficulty, rad/s
    [{ seek: {} }, me, 1, 1.25],
    [{ seek: { turn: 2 } }, me, 0, 3],
    [{ seek: { turn: 2 } }, wing, 2, 1.7],
    [{ seek: { turn: 2 } }, foe, 2, 1.44],
    [{ seek: { turn: { me: [1, 2, 3], foe: 0.4 } } }, foe, 1, 0.4],
    [{ seek: { turn: { me: [1, 2, 3] } } }, wing, 2, 3],
  ];
  for (const [a, o, diff, want] of rows) {
    S.diff = diff;
    assert.ok(Math.abs(turnOf(a, o) - want) < 1e-9, `${JSON.stringify(a.seek)} for ${o.id}: ${turnOf(a, o)}`);
  }
  S.diff = 1;
  assert.equal(turnOf(F.arm('heat'), me), HEAT_TURN.me[1]);
  // Reach: falling, gliding, cruising, and the boost rule with its default life of 10 s.
  assert.ok(Math.abs(reach({ motor: { type: 'fall' } }, 250, 700) - 250 * Math.sqrt(1400 / 9.81)) < 1e-9);
  assert.equal(reach({ motor: { type: 'glide' }, seek: { range: 3000 } }, 250, 700), 3000);
  assert.equal(reach({ motor: { type: 'cruise', speed: 300, burn: 30 } }, 0), 9000);
  assert.equal(reach({}, 250), 0);
  const coast = { motor: { thrust: 0, burn: 0, coast: 0, vmin: 400, vmax: 400 } };
  assert.equal(reach(coast, 0), 400 * 10, 'flies its whole 10 s when it never slows');
  const heat = reach(F.arm('heat'), 250);
  assert.ok(heat > 4000 && heat < 11 * 940, `heat reaches ${heat}`);
  for (const [sig, want] of [[{ heat: 5 }, 1.8], [{ heat: 0.1 }, 0.35], [{ heat: NaN }, 1], [undefined, 1]]) {
    assert.equal(shine(F.arm('heat'), { sig }), want);
  }
  assert.equal(shine(F.arm('longshot'), { sig: { heat: 5, radar: 0.5 } }), 0.5);
});

// One munition flown at a target until it ends; the victim it went off on.
function flyAt(a, o, T, seconds = 12, setup) {
  const m = launch(a, o, T, { quiet: true });
  if (setup) setup(m);
  const log = T && T.hurt ? F.logHits(T) : [];
  for (let t = 0; t < seconds; t += DT) {
    for (const p of S.planes) if (p !== o) p.pos.addScaledVector(p.vel, DT);
    if (fly(m, DT)) break;
  }
  return { m, log };
}

test('the gimbal: past 0.8 s a missile whose target swings behind it goes blind; a command rocket never does', () => {
  const me = sky();
  for (const [id, blind] of [['heat', true], ['thunder', false]]) {
    const foe = F.add({ foe: true, x: 10000, y: 3000, z: 18000, h: 0, sp: 0 });
    foe.vel.set(0, 0, 0);
    const m = launch(F.arm(id), me, foe, { quiet: true });
    for (let i = 0; i < 60; i++) fly(m, DT);
    // The target jumps behind the missile, and the shooter's nose points back at it.
    foe.pos.copy(m.pos).addScaledVector(m.f, -800);
    me.f.multiplyScalar(-1);
    fly(m, DT);
    assert.equal(m.tgt === null, blind, `${id} blind: ${m.tgt === null}`);
    me.f.multiplyScalar(-1);
    clearMunitions();
  }
});

test("direct hits: within 11 m for an enemy's munition, 15 m for ours, plus the step's travel", () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19000, h: 0, sp: 0 });
  const cases = [
    // shooter, target, distance beyond the step's travel, hit
    [foe, me, 10.5, true],
    [foe, me, 11.5, false],
    [me, foe, 14.5, true],
    [me, foe, 15.5, false],
  ];
  for (const [o, T, d, hit] of cases) {
    T.vel.set(0, 0, 0);
    const m = launch(F.arm('heat'), o, T, { quiet: true });
    m.t = 1;
    m.sp = 500;
    // The motor adds 240 m/s² this step before the test.
    m.pos.copy(T.pos).addScaledVector(m.f.set(0, 0, -1), -(d + (m.sp + 240 * DT) * DT));
    const end = fly(m, DT);
    assert.equal(end, hit, `${o.id} at ${d} m`);
    clearMunitions();
    T.hp = 100;
  }
});

test('blind hits: a rocket passing within 7.5 m of an enemy (5 m when an enemy fired it) goes off; a missile never does', () => {
  const me = sky();
  const cases = [
    // weapon, the player fires, miss distance, goes off on the plane
    ['icicle', true, 7, true],
    ['icicle', true, 8.2, false],
    ['icicle', false, 4.5, true],
    ['icicle', false, 6, false],
    ['heat', true, 3, false],
  ];
  for (const [id, ours, off, hit] of cases) {
    const foe = F.add({ foe: true, x: 10000, y: 3000, z: 18000, h: 0, sp: 0 });
    foe.vel.set(0, 0, 0); foe.hp = 100;
    const [o, T] = ours ? [me, foe] : [foe, me];
    const log = F.logHits(T);
    const start = T.pos.clone().add(new Vector3(off, 0, 120));
    const m = launch(F.arm(id), o, null, { at: start, dir: new Vector3(0, 0, -1), quiet: true });
    m.t = 0.5;
    for (let i = 0; i < 120; i++) if (fly(m, DT)) break;
    assert.equal(log.length > 0, hit, `${id} ${ours ? 'ours' : "an enemy's"} passing ${off} m`);
    clearMunitions();
    S.planes.splice(S.planes.indexOf(foe), 1);
    me.hp = 100;
  }
});

test("rounds: the player's cannon passing 7 m from a jet hits on normal, not on hard; enemy rounds by difficulty", () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19000, h: 0, sp: 0 });
  foe.vel.set(0, 0, 0);
  // Both jets of hit size 4.5, so their girth is 1.
  for (const p of [me, foe]) p.craft = { ...p.craft, size: { ...p.craft.size, hit: 4.5 } };
  const cannon = F.arm('cannon');
  const pass = (o, T, off, diff) => {
    S.diff = diff; S.bullets.length = 0; T.hp = 1000;
    const log = F.logHits(T);
    addBullet(T.pos.x + off, T.pos.y, T.pos.z + 200, 0, 0, -1000, o.foe, false, 7, o, cannon);
    for (let i = 0; i < 30 && S.bullets.length; i++) rounds(DT);
    return log;
  };
  const rows = [
    // shooter, target, miss distance, difficulty, damage (0: a miss)
    [me, foe, 7, 1, 7],
    [me, foe, 7, 2, 0],
    [me, foe, 5, 2, 7 * 0.8],
    [me, foe, 5, 0, 7 * 1.3],
    [foe, me, 4, 0, 7 * 0.6],
    [foe, me, 4, 2, 7 * 1.5],
    [foe, me, 5, 1, 0],
  ];
  for (const [o, T, off, diff, want] of rows) {
    const log = pass(o, T, off, diff);
    const got = log.length ? log[0].d : 0;
    assert.ok(Math.abs(got - want) < 1e-9, `${o.id} at ${off} m on ${diff}: ${got}`);
    if (got) assert.equal(log[0].how, 'gun');
  }
  // Against a prop an enemy's round does 1.4 on hard.
  S.diff = 2;
  const prop = addProp({ id: 'gunpit', pos: new Vector3(0, 700, 0), r: 6, hp: 100, foe: false });
  addBullet(0, 700, 100, 0, 0, -1000, true, false, 10, foe, cannon);
  for (let i = 0; i < 20; i++) rounds(DT);
  assert.ok(Math.abs(prop.hp - (100 - 14)) < 1e-9, `prop at ${prop.hp}`);
  S.diff = 1;
});

test('a hammer shell passing 12 m from an enemy after 0.3 s bursts; its blast does full damage within 6 m', () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19000, h: 0, sp: 0 });
  const wing = F.add({ foe: true, x: 10005, y: 3000, z: 19000, h: 0, sp: 0 });
  for (const p of [foe, wing]) { p.vel.set(0, 0, 0); p.hp = 1000; p.craft = { ...p.craft, size: { ...p.craft.size, hit: 4.5 } }; }
  const log = F.logHits(foe), log2 = F.logHits(wing);
  const hammer = F.arm('hammer');
  const cases = [
    // age, bursts beside it
    [0.2, false],
    [0.3, true],
  ];
  for (const [age, bursts] of cases) {
    S.bullets.length = 0;
    const b = addBullet(foe.pos.x - 12, foe.pos.y, foe.pos.z + 30, 0, 0, -760, false, true, 30, me, hammer);
    b.t = age;
    for (let i = 0; i < 3 && S.bullets.length; i++) rounds(DT);
    assert.equal(S.bullets.length === 0, bursts, `age ${age}: burst`);
    if (!bursts) continue;
    const d = Math.hypot(b.x - foe.pos.x, b.y - foe.pos.y, b.z - foe.pos.z);
    const share = d < 6 ? 1 : 1 - 0.75 * ((d / 24 - 0.25) / 0.75);
    assert.equal(log.length, 1);
    assert.equal(log[0].how, 'blast');
    assert.ok(Math.abs(log[0].d - 23 * share) < 1e-6, `blast ${log[0].d} at ${d} m`);
  }
  // A direct hit bursts on the jet, sparing it; the other jet 5 m away takes the full blast.
  log.length = 0; log2.length = 0;
  addBullet(foe.pos.x, foe.pos.y, foe.pos.z + 30, 0, 0, -760, false, true, 30, me, hammer);
  for (let i = 0; i < 10 && S.bullets.length; i++) rounds(DT);
  assert.deepEqual(log.map((h) => h.how), ['gun']);
  assert.ok(log2.some((h) => h.how === 'blast' && Math.abs(h.d - 23) < 1e-9), 'full damage within 6 m');
});

test('rounds reuse their records and the list keeps the newest when full', () => {
  sky();
  const cannon = F.arm('cannon');
  const b = addBullet(0, 5000, 0, 0, 0, -1000, false, false, 7, null, cannon);
  for (let i = 0; i < 120; i++) rounds(DT);
  assert.equal(S.bullets.length, 0, 'ended after its life');
  assert.equal(addBullet(0, 5000, 0, 0, 0, -1000, false, false, 7, null, cannon), b, 'the same record again');
  S.bullets.length = 0;
  for (let i = 0; i < MAX_ROUNDS; i++) { addBullet(0, 5000, 0, 0, 0, -1000, false, false, 7, null, cannon); rounds(1e-4); }
  const newest = S.bullets[S.bullets.length - 1];
  const oldest = S.bullets.reduce((a, c) => (c.t > a.t ? c : a));
  const t0 = oldest.t;
  const nb = addBullet(1, 5000, 1, 0, 0, -1000, false, false, 7, null, cannon);
  assert.equal(S.bullets.length, MAX_ROUNDS);
  assert.equal(nb, oldest, 'the oldest made room');
  assert.ok(t0 > 0 && nb.t === 0 && S.bullets.includes(newest));
  S.bullets.length = 0;
});

test('records in the lists that cannot fly leave them without a bang, and the step goes on', () => {
  sky();
  const ok = launch(F.arm('heat'), S.me, null, { quiet: true });
  S.msls.push({ pos: new Vector3() }, null);
  S.bullets.push({ x: 0, y: 5000, z: 0 });
  S.flares.push({ p: new Vector3() });
  F.rem.set('junk', { pos: new Vector3() });
  const before = booms.length;
  assert.doesNotThrow(() => { rounds(DT); munitions(DT); remotes(DT); decoys(DT); });
  assert.deepEqual([S.msls, S.bullets.length, S.flares.length, F.rem.size], [[ok], 0, 0, 0]);
  assert.equal(booms.length, before);
  clearMunitions();
});

test("a drone nips at its target with its own gun, credited to the drone; a mine wakes only for a foe in reach", () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19700, h: 0, sp: 250 });
  const m = launch(F.arm('hound'), me, foe, { quiet: true });
  m.t = 2;
  for (let i = 0; i < 60 && !S.bullets.length; i++) { foe.pos.addScaledVector(foe.vel, DT); fly(m, DT); }
  assert.ok(S.bullets.length > 0, 'it fired');
  const b = S.bullets[0];
  assert.equal(b.a.id, 'hound');
  assert.equal(Math.round(Math.hypot(b.vx, b.vy, b.vz)), 900);
  assert.equal(m.shots, 149);
  clearMunitions();
  S.bullets.length = 0;
  // The mine hangs; a foe 600 m off is out of reach, one at 400 m wakes it, not before 1.1 s.
  const mine = launch(F.arm('lurker'), me, null, { quiet: true });
  foe.vel.set(0, 0, 0);
  for (let i = 0; i < 120; i++) { foe.pos.copy(mine.pos).add(new Vector3(0, 0, -600)); fly(mine, DT); }
  assert.equal(mine.wake, undefined, 'nobody in reach');
  foe.pos.copy(mine.pos).add(new Vector3(0, 0, -400));
  fly(mine, DT); fly(mine, DT);
  for (let i = 0; i < 15 && mine.wake === undefined; i++) fly(mine, DT);
  assert.ok(mine.wake > 1.1, `woke at ${mine.wake}`);
  assert.equal(mine.tgt, foe);
  assert.ok(mine.f.dot(foe.pos.clone().sub(mine.pos).normalize()) > 0.99, 'nose on it');
});

test('re-centring moves the points munitions keep, each once', () => {
  const me = sky();
  const a = launch(F.arm('hound'), me, null, { quiet: true });
  a.home = new Vector3(100, 0, 100);
  const spot = { spot: true, pos: new Vector3(500, 0, 500), vel: new Vector3(), alive: true, r: 10 };
  const b = launch(F.arm('keystone'), me, spot, { quiet: true });
  const c = launch(F.arm('keystone'), me, spot, { quiet: true });
  b.sun = { p: new Vector3(1000, 0, 1000), own: true };
  shiftMunitions(40960, -40960);
  assert.deepEqual(a.home.toArray(), [100 - 40960, 0, 100 + 40960]);
  assert.deepEqual(spot.pos.toArray(), [500 - 40960, 0, 500 + 40960], 'a shared spot moves once');
  assert.deepEqual(b.sun.p.toArray(), [1000 - 40960, 0, 1000 + 40960]);
  assert.ok(c);
});
