// The player's flying on and near the ground: touchdown, belly landings, the roll-out,
// service, take-off, the radio calls on the way, and keeping apart.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { S } from '../../../page/scripts/core/state.js';
import { touchdown, apart, lineUp, gearH } from '../../../page/scripts/sim/player.js';
import { FLIGHT } from '../../../page/scripts/aircraft/laws.js';

const { BASES, HB, HL } = W;
const Zaxis = new Vector3(0, 0, 1);

// The player's jet over base b's runway at (a, r), dy above its wheel height.
function over({ a = -700, r = 0, dy = 0, bank = 0, sink = 5, sp = 150, gear = 1, assist = true, base = 0, ref = null, body } = {}) {
  W.reset({ assist });
  const b = BASES[base];
  const probe = W.add({ body, y: 5000 });
  const gh = gearH(probe);
  S.planes.length = 0;
  probe.dispose();
  const v = W.baseWorld(b, a, r, HB + gh + dy, ref, new Vector3());
  const me = W.addMe({ body, x: v.x, y: v.y, z: v.z, h: b.h, sp });
  me.q.multiply(me.q.clone().setFromAxisAngle(Zaxis, -bank));
  me.axes();
  me.vel.copy(me.f).multiplyScalar(sp);
  me.vel.y = -sink;
  me.gearT = gear;
  me.ldg = true;
  return me;
}

test('touchdown: where, how high, how banked, how fast', () => {
  const far = BASES[3];
  const rows = [
    // [case, settings, touches]
    ['on the centreline', {}, true],
    ['hard but easy flying', { sink: 12 }, true],
    ['hard without easy flying', { sink: 12, assist: false }, false],
    ['just soft enough without easy flying', { sink: 8.9, assist: false }, true],
    ['too hard even for easy flying', { sink: 17 }, false],
    ['banked', { bank: 0.6 }, false],
    ['slightly banked', { bank: 0.45 }, true],
    ['too fast', { sp: 175 }, false],
    ['past the runway end', { a: HL + 100 }, false],
    ['just inside the end margin', { a: HL + 80 }, true],
    ['beside the runway', { r: 70 }, false],
    ['wheels 5 cm up', { dy: 0.05 }, false],
    ['wheels 2 cm up', { dy: 0.02 }, true],
    ['another base across the tile edge', { base: 3, ref: { x: far.x - 40960, z: far.z - 40960 } }, true],
  ];
  for (const [name, o, want] of rows) {
    const me = over(o);
    assert.equal(touchdown(), want, name);
    assert.equal(me.gs, want ? 'roll' : '', name);
  }
});

test('without easy flying a hard arrival crashes once below the wheels; with it the jet rolls', () => {
  const hard = over({ sink: 12, assist: false, dy: 0.01 });
  W.until(() => !hard.alive, 1);
  assert.equal(hard.alive, false);
  assert.equal(hard.gone, true);
  const easy = over({ sink: 12, assist: true, dy: 0.01 });
  W.run(0.2);
  assert.equal(easy.alive, true);
  assert.equal(easy.gs, 'roll');
  assert.ok(W.said('Good touchdown.') || W.said('Wheels down.'));
});

test('belly landing: health falls by 18 but not below 4 and is never raised; the jet rests on its belly', () => {
  for (const [hp, want] of [[100, 82], [15, 4], [20, 4], [3, 3]]) {
    const me = over({ gear: 0.3 });
    me.hp = hp;
    assert.equal(touchdown(), true);
    assert.equal(me.belly, true);
    assert.equal(me.hp, want, String(hp));
    const belly = me.J.air.plan.belly;
    assert.ok(belly < 0);
    assert.ok(Math.abs(me.pos.y - (HB + 0.95 * -belly)) < 1e-9);
    assert.ok(W.said("Belly landing! Crash crew's rolling!"));
  }
});

// A rack that cannot rearm itself: the jet keeps fixed magazines.
const fixedRack = () => ({ groups: [], state: () => null, sig: () => '', dispose() {} });
// A rack that reports how full it is and refills itself.
const selfRack = (frac) => ({ ...fixedRack(), frac: () => frac, rearm(k) { this.k = k; } });

// The jet rolled to a stop at base b with what the test sets, then parked.
function parked(set = {}) {
  const me = over({ sp: 0.5 });
  touchdown();
  me.sp = 0.5;
  // Plain magazines on the plane, not the rack's counts.
  me.arms = fixedRack();
  for (const k of ['msl', 'ammo', 'flr']) { delete me[k]; }
  Object.assign(me, { msl: 6, ammo: 900, flr: 12 }, set);
  W.until(() => me.gs === 'serv', 3);
  assert.equal(me.gs, 'serv');
  return me;
}

test('parking: the work needed, the service time and what the crew chief says', () => {
  const rows = [
    // [case, set, seconds, call]
    ['60 health', { hp: 60 }, 12, "Quick top-up and you're out."],
    ['20 health', { hp: 20 }, 20, 'Alright, patching and loading.|Twenty seconds.'],
    ['a wreck', { hp: 10, leak: true, sys: { L: 0, R: 0, WL: 0, WR: 0, HUD: 0, TAIL: 0 } }, 4 + 18 + 27 + 4, "Oh man, she's a mess. Hang tight.|Fifty five seconds."],
    ['more stores than the crew load', { msl: 8, ammo: 1000, flr: 20 }, 4, "Quick top-up and you're out."],
    ['spent stores', { msl: 0, ammo: 0, flr: 0 }, 4 + 9 + 900 / 110 + 2.4, 'Alright, patching and loading.|Twenty five seconds.'],
    ['a rack half empty', { arms: selfRack(0.5) }, 4 + 9.8, 'Alright, patching and loading.|Fifteen seconds.'],
    ['a rack reporting more than full', { arms: selfRack(1.2) }, 4, "Quick top-up and you're out."],
  ];
  for (const [name, set, T, line] of rows) {
    const me = parked(set);
    assert.ok(Math.abs(me.svc.T - T) < 1e-9, `${name}: ${me.svc.T}`);
    assert.ok(W.said(line), `${name}: ${W.calls.map((c) => c.text)}`);
    assert.equal(S.orbit, 2.4);
    const l = { a: me.la, r: me.lr };
    assert.deepEqual([Math.round(l.a), Math.round(l.r)], [0, 95]);
  }
});

test('service: 60 health takes 12 s, ends whole, and never overfills while the fade runs', () => {
  const me = parked({ hp: 60 });
  let most = 0;
  const t = W.until(() => S.fadeFn !== null, 20, W.DT, () => { most = Math.max(most, me.hp); });
  assert.ok(Math.abs(t - 12) < 2 * W.DT, String(t));
  W.until(() => me.gs === 'to', 2, W.DT, () => {
    most = Math.max(most, me.hp);
    assert.ok(me.ammo <= 900 && me.msl <= 6 && me.flr <= 12);
  });
  assert.equal(me.gs, 'to');
  assert.equal(most, 100);
  assert.equal(me.hp, 100);
  assert.ok(W.said("You're good to go.") || W.said("She's all yours."));
  assert.equal(me.svc, null);
});

test('service never takes away stores the jet came in with', () => {
  const me = parked({ msl: 8, ammo: 1000, flr: 20 });
  W.until(() => me.gs === 'to', 10);
  assert.deepEqual([me.msl, me.ammo, me.flr], [8, 1000, 20]);
});

test('Space cuts service short: every system at least half working, engine time for a leak', () => {
  const me = parked({ hp: 30, leak: true, flame: true, sys: { L: 0, R: 0.2, WL: 1, WR: 0.4, HUD: 0, TAIL: 0.1 } });
  W.run(2);
  const k = me.svc.t / me.svc.T;
  W.press('Space');
  W.frame();
  assert.ok(S.fadeFn !== null, 'the fade to the runway started');
  for (const s of Object.values(me.sys)) assert.ok(s >= 0.5, JSON.stringify(me.sys));
  assert.equal(me.flame, false);
  assert.ok(Math.abs(me.limp - (90 + 60 * k)) < 0.1, String(me.limp));
  W.until(() => me.gs === 'to', 2);
  assert.equal(me.gs, 'to');
  assert.ok(me.hp < 100);
});

test('ground speed never falls below 0, on the take-off roll or through the roll-out fade', () => {
  W.reset();
  const me = W.addMe();
  me.lb = BASES[0];
  lineUp();
  me.sp = 5;
  let la = me.la;
  W.run(2, W.DT, () => { assert.ok(me.sp >= 0); assert.ok(me.la >= la); la = me.la; });
  assert.equal(me.sp, 0);
  const roll = over({ sp: 1.2 });
  touchdown();
  roll.sp = 1.2;
  W.hold('KeyQ');
  la = roll.la;
  W.until(() => roll.gs === 'serv', 3, W.DT, () => {
    if (roll.gs !== 'roll') return;
    assert.ok(roll.sp >= 0, String(roll.sp));
    assert.ok(roll.la >= la);
    la = roll.la;
  });
  W.hold('KeyQ', false);
});

test('a roll-out or wheel brake that is not above 0 brakes at the default', () => {
  for (const field of ['rollout', 'wheelBrake']) {
    for (const bad of [0, -5, NaN]) {
      const me = over({ sp: 60 });
      touchdown();
      me.sp = 60;
      const F = me.craft.flight;
      const was = F[field];
      F[field] = bad;
      try {
        if (field === 'wheelBrake') W.hold('KeyB');
        W.run(1);
        W.hold('KeyB', false);
      } finally { F[field] = was; }
      assert.ok(Math.abs(me.sp - (60 - FLIGHT[field])) < 0.5, `${field} ${bad}: ${me.sp}`);
    }
  }
});

test('reaching 60 m before the runway end on the take-off roll lifts off at the rotation speed', () => {
  W.reset();
  const me = W.addMe();
  me.lb = BASES[0];
  lineUp();
  me.la = HL - 61;
  me.sp = 30;
  W.hold('ShiftLeft');
  W.until(() => !me.gs, 1);
  W.hold('ShiftLeft', false);
  assert.equal(me.gs, '');
  assert.equal(me.sp, me.craft.flight.rotate);
  assert.ok(me.tk > 5);
  assert.ok(W.said('Airborne. Good hunting.'));
});

test('the landing call names the base nearest the jet, not the last one it was near', () => {
  W.reset();
  const g = BASES[1];
  const me = W.addMe({ x: g.x + 3000, z: g.z, y: 2500 });
  me.lb = BASES[0];
  W.press('KeyG');
  W.frame();
  assert.equal(me.ldg, true);
  assert.ok(W.said('Skarvel One, Tower.|Glacier base has you.|'), W.calls.map((c) => c.text).join());
});

test('engine time after a fuel hit: one thirty-second call, engines out only when a running timer runs out', () => {
  W.reset();
  const me = W.addMe({ y: 3000 });
  me.limp = 0;
  W.run(1);
  assert.ok(!me.flame, 'no timer, no engine loss');
  me.limp = 31;
  W.run(3);
  assert.equal(W.calls.filter((c) => c.key === 'l30').length, 1);
  assert.ok(!me.flame);
  W.run(29);
  assert.equal(me.flame, true);
  assert.equal(me.engF, 0);
  assert.ok(W.said('Lead, both your engines are out! Glide it in!'));
});

test('apart: planes at the same speed, and a pair closer than 1 m, each go their own way', () => {
  W.reset();
  const a = W.add({ id: 10, x: 0, y: 3000 });
  const b = W.add({ id: 9, x: 20, y: 3000 });
  const d = new Vector3(0, 0, -1);
  apart(a, d);
  assert.ok(Number.isFinite(d.x + d.y + d.z));
  assert.ok(d.x < 0, 'pushed away from the other plane');
  b.pos.copy(a.pos).x += 0.5;
  const da = apart(a, new Vector3());
  const db = apart(b, new Vector3());
  // "10" sorts before "9" as text: b takes its right axis and a its up axis.
  assert.ok(da.clone().normalize().distanceTo(a.u) < 1e-9, `a: ${da.toArray()}`);
  assert.ok(db.clone().normalize().distanceTo(b.r) < 1e-9, `b: ${db.toArray()}`);
});

test('the soft autopilot stays finite when rounding puts the nose slope past 1', () => {
  W.reset();
  const b = BASES[0];
  const v = W.baseWorld(b, W.TD - 6000, 0, 2500, null, new Vector3());
  const me = W.addMe({ body: 'ironback', x: v.x, y: v.y, z: v.z, h: b.h, sp: 170 });
  me.ldg = true;
  me.ap = 'entry';
  // A nose a hair past straight up, as a normalised axis can come out.
  me.q.setFromAxisAngle(new Vector3(1, 0, 0), Math.PI / 2);
  me.axes();
  me.f.set(0, 1 + 1e-12, 0);
  W.frame();
  assert.ok(Number.isFinite(me.q.x + me.q.y + me.q.z + me.q.w), 'attitude finite');
  assert.ok(Number.isFinite(me.w.y), 'pitch rate finite');
});

test('easy flying: the stick asks for a bank and the jet turns level; let go and the wings come level', () => {
  W.reset({ assist: true });
  const me = W.addMe({ y: 3000 });
  const bank = () => Math.atan2(-me.r.y, me.u.y);
  const heading = () => Math.atan2(me.f.x, -me.f.z);
  W.hold('ArrowRight');
  W.run(1.5);
  assert.ok(Math.abs(bank() - me.craft.flight.assistBank) < 0.05, `banked right ${bank()}`);
  W.run(3);
  assert.ok(heading() > 0.8, `turned right ${heading()}`);
  assert.ok(Math.abs(me.pos.y - 3000) < 30, `level turn ${me.pos.y}`);
  W.hold('ArrowRight', false);
  W.run(3);
  assert.ok(Math.abs(bank()) < 0.02, `wings level ${bank()}`);
  W.hold('KeyA');
  W.run(1.5);
  assert.ok(bank() < -1, 'the other key banks left');
  W.hold('KeyA', false);
  W.hold('ArrowDown');
  W.run(1);
  assert.ok(me.f.y > 0.3, 'the down key pulls the nose up');
  W.hold('ArrowDown', false);
  S.invert = true;
  try {
    W.run(1);
    W.hold('ArrowDown');
    const fy = me.f.y;
    W.run(1.5);
    assert.ok(me.f.y < fy, 'inverted, the down key pushes');
  } finally { S.invert = false; W.hold('ArrowDown', false); }
});

test('a rack that refills itself is asked for at most all of its work, also while the fade runs', () => {
  const me = parked({ hp: 90, arms: selfRack(0.5) });
  let most = 0;
  W.until(() => me.gs === 'to', 30, W.DT, () => { if (me.arms.k > most) most = me.arms.k; });
  assert.equal(me.gs, 'to');
  assert.equal(most, 1);
});
