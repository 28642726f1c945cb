// The plane: kill scores and credit, damage authority, stuns, flight-integrator edge
// cases and the caution list.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { S, rec, net } from '../../../page/scripts/core/state.js';
import { on } from '../../../page/scripts/core/plug.js';
import { cautions, up, auth, ally, freshSys, stock } from '../../../page/scripts/sim/plane.js';

const DT = W.DT;

// Squad events this page queues while `fn` runs. The link keeps its queue to itself,
// so the rows it pushes ([number, type, ...arguments, time]) are read as they go in.
function events(fn, host = false) {
  const got = [];
  const push = Array.prototype.push;
  const wasOn = net.on, wasHost = net.host;
  net.on = true;
  net.host = host;
  Array.prototype.push = function (...a) {
    if (a.length === 1 && Array.isArray(a[0]) && typeof a[0][0] === 'number' && typeof a[0][1] === 'string') {
      got.push.call(got, a[0].slice(1, -1));
    }
    return push.apply(this, a);
  };
  try { fn(); } finally { Array.prototype.push = push; net.on = wasOn; net.host = wasHost; }
  return got;
}

const lastScore = () => rec.req[rec.req.length - 1].score;

test('kill scores: shooter, call, kind and distance to the player', () => {
  const rows = [
    // [killer, how, distance, claimed, score]
    ['me', 'gun', 1000, false, 100],
    ['me', 'gun', 1000, true, 180],
    ['me', 'missile', 400, false, 87],
    ['me', 'avalanche', 1000, false, 155],
    ['me', 'beam', 0, false, 60],
    [null, 'crash', 1000, false, 15],
    [null, 'crash', 9000, false, 22],
  ];
  for (const [by, how, dist, claimed, want] of rows) {
    W.reset();
    const me = W.addMe({ x: 0, z: 0 });
    const e = W.add({ foe: true, x: dist, z: 0 });
    if (claimed) S.mine = e;
    e.kill(by === 'me' ? me : null, how);
    assert.equal(lastScore(), want, `${by} ${how} ${dist} ${claimed}`);
    if (claimed) assert.equal(S.mine, null, 'a claimed enemy stops being claimed once killed');
  }
});

test('without a jet of its own the page scores no distance', () => {
  W.reset();
  const e = W.add({ foe: true, x: 3000 });
  e.kill(null, 'crash');
  assert.equal(lastScore(), 10);
});

test('credit: the player gets the kill and a radio call; a crash gets a crash call and no credit', () => {
  W.reset();
  const me = W.addMe();
  const a = W.add({ foe: true, x: 500 });
  a.kill(me, 'gun');
  assert.equal(S.kills, 1);
  assert.ok(W.calls.some((c) => c.who === 'Overlord' && c.key === 'kill'));
  a.kill(me, 'gun');
  assert.equal(S.kills, 1, 'a second kill does nothing');
  const b = W.add({ foe: true, x: 800 });
  W.calls.length = 0;
  b.kill(null, 'crash');
  assert.equal(S.kills, 1);
  assert.ok(W.calls.some((c) => c.key === 'cr' && /^Bandit just (hit the mountain|flew into the ground)\.$/.test(c.text)));
  const c = W.add({ foe: true, x: 900 });
  S.mine = c;
  W.calls.length = 0;
  c.kill(me, 'missile');
  assert.equal(S.claimed, 1);
  assert.ok(W.calls[0].pri && /Called it|All yours/.test(W.calls[0].text));
});

test('damage decided elsewhere: a remote enemy hit by the player sends one h and keeps its health', () => {
  W.reset();
  const me = W.addMe();
  const e = W.add({ foe: true, x: 500, id: 7 });
  e.remote = true;
  const heard = [];
  on('hurt', (p) => heard.push(p));
  const got = events(() => e.hurt(12.34, me, 'gun'));
  assert.deepEqual(got, [['h', 7, 12.3, 'gun']]);
  assert.equal(e.hp, 100);
  assert.equal(heard.length, 0);
  // Another pilot's hit on it is that pilot's to send.
  assert.deepEqual(events(() => e.hurt(10, W.add({ x: 900 }), 'gun')), []);
  // Another human's jet: this page (the lead) sends d for a hit from the other side.
  const friend = W.add({ x: -500, id: 'abc' });
  friend.remote = true;
  friend.human = true;
  const foe = W.add({ foe: true, x: -900, id: 9 });
  assert.deepEqual(events(() => friend.hurt(20, foe, 'missile'), true), [['d', 'abc', 20, 'missile', 9]]);
  assert.deepEqual(events(() => friend.hurt(20, foe, 'missile'), false), [], 'a guest leaves it to the lead');
  assert.deepEqual(events(() => friend.hurt(20, me, 'gun'), true), [], 'no friendly fire from the same side');
  assert.equal(friend.hp, 100);
});

test('EMP stuns for 0.12 s per point after armour, between 1 and 6 s', () => {
  for (const [d, want] of [[40, 4.8], [5, 1], [100, 6]]) {
    W.reset();
    const e = W.add({ foe: true, body: 'lancer' });
    e.hp = 1000;
    e.hurt(d, null, 'emp');
    assert.ok(Math.abs(e.stunT - want) < 1e-9, `${d}: ${e.stunT}`);
  }
});

test('hurt and scorch ignore damage that is not a finite amount of zero or more', () => {
  W.reset();
  const me = W.addMe();
  for (const d of [NaN, -5, Infinity, -Infinity, undefined, '10']) {
    me.hurt(d, null, 'gun');
    me.scorch(d);
  }
  assert.equal(me.hp, 100);
  assert.equal(me.alive, true);
  me.hurt(150, null, 'gun');
  assert.equal(me.alive, false, 'the health stayed a number, so a real hit still kills');
});

test('a stun switches the HUD off until it runs out; service clears what it remembered', () => {
  W.reset();
  const me = W.addMe();
  me.stun(1);
  assert.equal(me.sys.HUD, 0);
  W.run(1.2);
  assert.equal(me.sys.HUD, 1, 'the stun ran out: the HUD is back');
  me.stun(5);
  // The crew mend everything while the stun is still on.
  me.gs = 'roll';
  me.sp = 0.5;
  me.lb = W.BASES[0];
  W.until(() => me.gs === 'serv', 5);
  W.until(() => me.svc && me.svc.fixed, 30);
  assert.equal(me.stunT, 0);
  assert.equal(me.sys.HUD, 1);
  W.until(() => me.gs === 'to', 30);
  W.hold('ShiftLeft');
  W.until(() => !me.gs && me.tk <= 0, 60);
  W.hold('ShiftLeft', false);
  // The HUD is shot out; a later short stun must not switch it back on when it ends.
  me.sys.HUD = 0;
  me.stun(0.5);
  W.run(1);
  assert.equal(me.sys.HUD, 0);
});

test('a jammed tail pitches at 72 % of the asked rate', () => {
  W.reset();
  const a = W.add({ x: 0 });
  const b = W.add({ x: 3000 });
  b.sys.TAIL = 0.5;
  a.fly(DT, 0, 0.5, 0, 0, false, false);
  b.fly(DT, 0, 0.5, 0, 0, false, false);
  assert.ok(Math.abs(b.w.y / a.w.y - 0.72) < 1e-9, String(b.w.y / a.w.y));
});

test('hands off, a lancer settles at its cruise of 245 m/s', () => {
  W.reset();
  const me = W.addMe({ y: 3000, sp: 200 });
  W.run(120);
  assert.ok(Math.abs(me.sp - 245) < 1, String(me.sp));
  assert.ok(me.alive);
});

test('below the stall the nose drops with the gear up, not with it down', () => {
  const drop = (gear) => {
    W.reset();
    const p = W.add({ y: 3000, sp: 80 });
    p.gearT = gear;
    for (let i = 0; i < 60; i++) p.fly(DT, 0, 0, 0, 0, false, false);
    return p;
  };
  const up0 = drop(0), down = drop(1);
  assert.ok(up0.f.y < -0.02, `gear up: nose ${up0.f.y}`);
  assert.ok(Math.abs(down.f.y) < 1e-6, `gear down: nose ${down.f.y}`);
  // The floor falls to 55 m/s with the gear out.
  const slow = W.add({ y: 3000, sp: 40 });
  slow.gearT = 1;
  slow.fly(DT, 0, 0, 0, 0, false, false);
  assert.equal(slow.sp, 55);
});

test('flight stays finite: no stall turn with the nose straight down, steer keeps the nose for no direction', () => {
  W.reset();
  const p = W.add({ y: 3000, sp: 80 });
  p.q.setFromAxisAngle(new Vector3(1, 0, 0), -Math.PI / 2);
  p.axes();
  for (let i = 0; i < 30; i++) p.fly(DT, 0, 0, 0, 0, false, false);
  assert.ok(Number.isFinite(p.q.x + p.q.y + p.q.z + p.q.w), 'attitude finite');
  const s = W.add({ y: 3000, h: 1 });
  const f0 = s.f.clone();
  for (const dir of [new Vector3(0, 0, 0), new Vector3(NaN, 0, 0)]) {
    const off = s.steer(DT, dir, 0.4, false, false);
    assert.ok(Number.isFinite(off));
    assert.ok(Number.isFinite(s.pos.x + s.q.w));
  }
  assert.ok(s.f.distanceTo(f0) < 0.01, 'the nose stays where it was');
});

test('the caution list names every fault in its order', () => {
  W.reset();
  const me = W.addMe();
  assert.deepEqual([...cautions(me)], []);
  Object.assign(me.sys, { L: 0.5, R: 0, WL: 0.4, WR: 0, TAIL: 0.5, HUD: 0.5 });
  me.flame = true; me.leak = true; me.fireT = 2; me.stunT = 1; S.ice = 0.456;
  assert.deepEqual([...cautions(me)], ['ENGINES OUT', 'L ENGINE WEAK', 'R ENGINE OUT', 'L WING HIT', 'R WINGTIP GONE',
    'TAIL JAMMED', 'HUD FAULT', 'FUEL LEAK', 'FIRE', 'SYSTEMS DOWN', 'ICE 46%']);
  const solo = W.add({ body: 'wisp' });
  solo.sys.L = 0;
  assert.deepEqual([...cautions(solo)], ['ENGINE OUT', 'ICE 46%']);
  S.ice = 0;
});

test('small shared tests', () => {
  W.reset();
  const p = W.add();
  assert.equal(up(p), true);
  for (const [k, v] of [['gs', 'roll'], ['gone', true], ['away', true], ['alive', false]]) {
    const q = W.add();
    q[k] = v;
    assert.equal(up(q), false, k);
  }
  assert.equal(up(null), false);
  assert.equal(ally(p), true);
  assert.equal(ally(W.add({ foe: true })), false);
  assert.equal(auth(), true);
  assert.deepEqual(freshSys(), { L: 1, R: 1, WL: 1, WR: 1, HUD: 1, TAIL: 1 });
  // Fixed magazines only for a plane whose rack does not rearm itself.
  const h = W.add();
  h.human = true;
  h.arms = { groups: [] };
  for (const k of ['msl', 'ammo', 'flr']) delete h[k];
  stock(h, 4);
  assert.deepEqual([h.msl, h.ammo, h.flr], [4, 900, 12]);
  const ai = W.add();
  ai.arms = { groups: [] };
  for (const k of ['msl', 'ammo', 'flr']) delete ai[k];
  stock(ai);
  assert.equal(ai.msl, 6);
  assert.equal(ai.ammo, undefined, 'rounds and decoys only for a human');
  const own = W.add();
  own.arms = { groups: [], rearm() {} };
  delete own.msl;
  stock(own, 4);
  assert.equal(own.msl, undefined, 'a rack that rearms itself keeps its own count');
});

test('every aircraft draws its state: signature, puffs in a hard pull near the camera, a wreck', async () => {
  const { AIRCRAFT } = await import('../../../page/scripts/aircraft/index.js');
  const cam = new Vector3(0, 3000, 60);
  for (const def of AIRCRAFT) {
    W.reset();
    const p = W.add({ body: def.id, y: 3000 });
    p.g = 7;
    p.burn = 1;
    p.thr = 1;
    const n0 = S.parts.n;
    p.sync(W.DT, cam);
    assert.ok(Number.isFinite(p.sig.heat) && p.sig.heat > def.signature.heat, `${def.id} heat ${p.sig.heat}`);
    assert.ok(Number.isFinite(p.sig.radar), def.id);
    for (let i = 0; i < 30; i++) p.sync(W.DT, cam);
    assert.ok(S.parts.n - n0 >= 40, `${def.id}: vortex puffs ${S.parts.n - n0}`);
    p.veil = 1;
    p.sync(W.DT, cam);
    assert.ok(p.sig.heat < 0.21 * def.signature.heat * (1 + def.signature.burnerHeat + 1), `${def.id} cloaked`);
    p.kill(null, 'gun');
    p.sync(W.DT, cam);
    assert.ok(Number.isFinite(p.sig.heat));
  }
});
