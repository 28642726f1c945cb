// Warheads and the one damage path: what a hit is worth, blast shares, props with a
// shape, stuns, fuses, splitting into bomblets, avalanche charges and lasting fire.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { worth, splash, stun, strike, fuse, ignite, burning, foesOf } from '../../../page/scripts/arms/warhead.js';
import { launch, fly, detonate, snowfall, bang } from '../../../page/scripts/arms/sim.js';
import { addProp } from '../../../page/scripts/sim/props.js';
import { features } from '../../../page/scripts/core/plug.js';

const { S } = F;
const DT = 1 / 60;

function sky() {
  F.fresh({ height: F.flat(600) });
  return F.addMe({ x: 10000, y: 3000, z: 20000, h: 0, sp: 250 });
}

test('worth: by side and difficulty, enemies scaled down, anything odd worth nothing', () => {
  const me = sky();
  const wing = F.add({ x: 10000, y: 3000, z: 21000 });
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19000 });
  const heat = { me: 100, wing: 90, foe: [38, 52, 70] };
  const cases = [
    // value, shooter, difficulty, worth
    [14, foe, 1, 14 * 0.52],
    [14, me, 1, 14],
    [14, foe, 0, 14 * 0.38],
    [[10, 20, 30], foe, 2, 30 * 0.7],
    [[10, 20, 30], wing, 0, 10],
    [heat, me, 1, 100],
    [heat, wing, 1, 90],
    [heat, foe, 2, 70],
    [{ me: 5 }, foe, 1, 5],
    [undefined, me, 1, 0],
    [NaN, me, 1, 0],
    ['12', me, 1, 12],
    [{ me: 'x' }, me, 1, 0],
  ];
  for (const [d, o, diff, want] of cases) {
    S.diff = diff;
    assert.ok(Math.abs(worth(d, o) - want) < 1e-9, `worth(${JSON.stringify(d)}) by ${o.id} on ${diff}: ${worth(d, o)}`);
  }
  S.diff = 1;
});

test('a blast of radius 40 does full damage to 10 m, falling to a quarter at 40 m, nothing beyond', () => {
  const me = sky();
  const a = { id: 'test', warhead: { dmg: 100, radius: 40 } };
  const at = new Vector3(10000, 3000, 15000);
  const rows = [[5, 100], [10, 100], [25, 100 * (1 - 0.75 * ((25 / 40 - 0.25) / 0.75))], [39.9, 25.2], [41, 0]];
  const foes = rows.map(([d], i) => {
    const p = F.add({ foe: true, x: at.x + d, y: 3000, z: at.z + i * 0.001, h: 0, sp: 0 });
    p.hp = 1000;
    return p;
  });
  const logs = foes.map((p) => F.logHits(p));
  const n = splash(at, a, me);
  assert.equal(n, 4);
  rows.forEach(([d, want], i) => {
    const got = logs[i].length ? logs[i][0].d : 0;
    assert.ok(Math.abs(got - want) < 0.3, `at ${d} m: ${got} not ${want}`);
    if (got) assert.equal(logs[i][0].how, 'blast');
  });
  assert.ok(Math.abs(S.hitT - 0.3) < 1e-9, "the player's blast shows a hit marker");
});

test('props in a blast: a shape test with 0.6 of the radius, the surface distance otherwise, hard props untouched', () => {
  const me = sky();
  const a = { id: 'bomb', warhead: { dmg: 100, radius: 50 } };
  const at = new Vector3(0, 700, 0);
  const margins = [];
  const shaped = addProp({ id: 's', pos: new Vector3(0, 700, 200), r: 5, hp: 1000, test: (x, y, z, m = 0) => { margins.push(m); return Math.abs(z - 200) < 20 + m; } });
  const plain = addProp({ id: 'p', pos: new Vector3(0, 700, -80), r: 40, hp: 1000 });
  const hard = addProp({ id: 'h', pos: new Vector3(5, 700, 0), r: 5, hp: 1000, hard: true });
  const far = addProp({ id: 'f', pos: new Vector3(0, 700, -140), r: 40, hp: 1000 });
  splash(at, a, me);
  assert.equal(shaped.hp, 1000, 'the shape does not hold for the blast point even with the margin');
  assert.deepEqual(margins, [30]);
  assert.ok(plain.hp < 1000, 'the surface is 40 m off: inside the blast');
  assert.equal(hard.hp, 1000, 'a hard prop takes no blast');
  assert.equal(far.hp, 1000, 'its surface is 100 m off');
  shaped.pos.z = 160;
  shaped.test = (x, y, z, m = 0) => Math.abs(z - 160) < 20 + m * 5;
  splash(at, a, me);
  assert.equal(shaped.hp, 1000 - 100, 'the shape holds: struck as if at its centre');
});

test('a blast set off by a victim of another blast leaves the first one striking each of its foes once', () => {
  const me = sky();
  const a = { id: 'bomb', warhead: { dmg: 100, radius: 60 } };
  const at = new Vector3(10000, 3000, 15000);
  const foes = [0, 1, 2].map((i) => { const p = F.add({ foe: true, x: at.x + 10 * i, y: 3000, z: at.z + 5, h: 0, sp: 0 }); p.hp = 1000; return p; });
  const mine = F.logHits(me);
  const logs = foes.map((p) => F.logHits(p));
  // Struck, one of them blows up a tank of the enemy's own: that blast gathers its own foes.
  const tank = { id: 'tank', warhead: { dmg: 5, radius: 50000 } };
  const hurt = foes[2].hurt;
  let once = false;
  foes[2].hurt = function (...args) {
    if (!once) { once = true; splash(at, tank, foes[1]); }
    return hurt.apply(this, args);
  };
  const fuel = addProp({ id: 'fuel', pos: at.clone(), r: 5, hp: 1 });
  assert.equal(splash(at, a, me), 4);
  logs.forEach((l, i) => assert.equal(l.filter((h) => h.id === 'bomb').length, 1, `foe ${i} struck once by the bomb`));
  assert.equal(mine.filter((h) => h.id === 'bomb').length, 0, 'the bomb never strikes its own shooter');
  assert.equal(fuel.alive, false);
});

test('stun: a friend is told, not stunned; only the player\'s jet has its lock timer cleared', () => {
  const me = sky();
  const ai = F.add({ foe: true, x: 10000, y: 3000, z: 19000 });
  const friend = F.add({ x: 10000, y: 3000, z: 21000 });
  friend.remote = true; friend.human = true;
  S.lockT = 1.5;
  stun(ai, 3, me);
  assert.ok(ai.stunT >= 3, 'a plane this page flies is stunned');
  assert.equal(S.lockT, 1.5, "another plane's stun keeps the player's lock timer");
  stun(friend, 30, ai);
  assert.equal(friend.stunT, 0, "a friend's jet is not stunned here");
  stun(me, 2, ai);
  assert.equal(S.lockT, 0);
  assert.ok(me.stunT >= 2);
  // A pulse warhead stuns every foe in its radius, for less when an enemy fired it.
  const a = { id: 'pulse', warhead: { dmg: 0, radius: 190, emp: 6 } };
  ai.stunT = 0;
  splash(ai.pos.clone().add(new Vector3(0, 0, 100)), a, me);
  assert.ok(Math.abs(ai.stunT - 6) < 1e-9, `stunned ${ai.stunT}`);
  me.stunT = 0;
  splash(me.pos.clone().add(new Vector3(0, 0, 100)), a, ai);
  assert.ok(Math.abs(me.stunT - 3.3) < 1e-9, `stunned ${me.stunT}`);
});

test('strike notes what struck the victim while it is hurt; a friend keeps the note; beams on the player are timed', () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19000 });
  let seen = null;
  const hurt = foe.hurt;
  foe.hurt = function (...a) { seen = { ...this.struck }; return hurt.apply(this, a); };
  strike(foe, 10, me, 'gun', { id: 'cannon', dir: new Vector3(0, 0, -1), at: foe.pos, mid: 'x7' });
  assert.equal(seen.arm, 'cannon');
  assert.equal(seen.how, 'gun');
  assert.equal(seen.mid, 'x7');
  assert.equal(foe.struck, null, 'cleared again');
  const friend = F.add({ x: 10000, y: 3000, z: 21000 });
  friend.remote = true; friend.human = true;
  strike(friend, 10, foe, 'missile', { id: 'heat' });
  assert.equal(friend.struck.arm, 'heat', "a friend's jet keeps it until it hears of its death");
  // A beam touching the player is timed for the HUD's warning; on anyone else it is not.
  S.beamT = 0; S.time = 12;
  strike(foe, 2, me, 'beam', { id: 'sunlance' });
  assert.equal(S.beamT, 0);
  strike(me, 2, foe, 'beam', { id: 'sunlance' });
  assert.equal(S.beamT, 12);
});

test('fuses: nothing before the arm time; near, time and ground', () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19950, h: 0, sp: 250 });
  const m = (fz, t, y = 3000) => ({ arm: { warhead: { fuse: fz, arm: 0.3 } }, o: me, t, pos: new Vector3(10000, y, 20000), f: new Vector3(0, 0, -1) });
  const cases = [
    [['near', 70], 0.2, 3000, false, 'not yet armed'],
    [['near', 70], 0.5, 3000, false, 'ahead, farther than 0.3 of the value'],
    [['near', 200], 0.5, 3000, true, 'within 0.3 of the value'],
    [['time', 1], 0.9, 3000, false, 'not yet its time'],
    [['time', 1], 1.1, 3000, true, 'its time'],
    [['ground', 210], 1, 800, true, '200 m above the ground'],
    [['ground', 210], 1, 900, false, '300 m above the ground'],
    ['hit', 5, 3000, false, 'contact only'],
    ['nonsense', 5, 3000, false, 'an unknown fuse is contact only'],
  ];
  for (const [fz, t, y, want, what] of cases) assert.equal(fuse(m(fz, t, y)), want, what);
  // Passing behind the nose goes off at the closest point.
  foe.pos.z = 20040;
  assert.equal(fuse(m(['near', 70], 0.5)), true, 'passed behind');
});

test('a scatter opens 210 m above the ground after 0.9 s and lays 40 bomblets along its track, doing no damage itself', () => {
  const me = sky();
  me.pos.y = 600 + 900;
  const foe = F.add({ foe: true, x: 10000, y: 1400, z: 19900, h: 0, sp: 0 });
  const log = F.logHits(foe);
  const m = launch(F.arm('scatter'), me, null);
  let t = 0;
  while (!fly(m, DT) && t < 30) t += DT;
  assert.ok(m.t > 0.9, `opened at ${m.t} s`);
  assert.ok(Math.abs(m.pos.y - 600 - 210) < 15, `opened ${m.pos.y - 600} m up`);
  assert.equal(S.bullets.length, 40);
  const along = m.v.clone().normalize();
  const spread = S.bullets.map((b) => b.vx * along.x + b.vy * along.y + b.vz * along.z);
  assert.ok(Math.min(...spread) > 0.6 * m.sp && Math.max(...spread) < 1.3 * m.sp, 'all along the track');
  assert.ok(S.bullets.every((b) => b.a.id === 'bomblet' && b.mid === m.id && b.dmg === 38 && b.tr), 'bomblets of this munition');
  assert.equal(log.length, 0, 'the dispenser itself does no damage');
});

test("an avalanche charge that finds no loaded snow tells the player so; another's does not", () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19000 });
  const W = F.arm('whiteout').warhead;
  S.note = null;
  snowfall(new Vector3(100, 600, 100), foe, W);
  assert.equal(S.note, null);
  snowfall(new Vector3(100, 600, 100), me, W);
  assert.deepEqual(S.note, ['NO LOADED SNOW THERE', 2.5]);
});

test('lasting fire strikes every 0.4 s at its rate, ends with its time or its victim, and goes out on reset', () => {
  const me = sky();
  const foe = F.add({ foe: true, x: 10000, y: 3000, z: 19000 });
  foe.hp = 1000;
  const log = F.logHits(foe);
  const af = features.find((f) => f.id === 'afterfire');
  ignite(foe, { dps: 9, t: 2 }, me, 'ember');
  for (let i = 0; i < 3 * 60; i++) af.run.step(DT, true);
  const fire = log.filter((h) => h.how === 'fire');
  assert.ok(fire.length >= 4 && fire.length <= 5, `${fire.length} strikes`);
  const total = fire.reduce((s, h) => s + h.d, 0);
  assert.ok(total > 9 * 1.6 && total <= 9 * 2 + 1e-9, `burnt for ${total}`);
  assert.ok(fire.every((h) => h.id === 'ember'), 'credited to the weapon');
  assert.equal(burning.size, 0, 'out after its time');
  ignite(foe, { dps: 9, t: 5 }, me, 'ember');
  foe.alive = false;
  af.run.step(DT, true);
  assert.equal(burning.size, 0, 'out when the victim dies');
  foe.alive = true;
  ignite(foe, { dps: 9, t: 5 }, me, 'ember');
  af.run.reset();
  assert.equal(burning.size, 0, 'out on reset');
});

test('a blast shakes the camera by its size and distance', () => {
  const me = sky();
  S.cam.position.copy(me.pos);
  S.shake = 0;
  bang(F.arm('sledge'), me.pos.clone().add(new Vector3(0, 0, -100)), null, 'snow');
  assert.ok(S.shake > 1, `shake ${S.shake}`);
  S.shake = 0;
  bang(F.arm('sledge'), me.pos.clone().add(new Vector3(0, 0, -9000)), null, 'snow');
  assert.equal(S.shake, 0, 'too far to feel');
  assert.equal(foesOf(me).length, 0);
});
