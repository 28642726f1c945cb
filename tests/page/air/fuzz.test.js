// 100,000 steps of random flying in the headless world: stick, brake, burner, gear,
// every aircraft (the quasar with no stall among them), jets to tuck in behind,
// blasts at the jet itself, garbage sizes, knocks and answers. The air stays finite
// and its offsets within their clamps.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { W, air, fresh } from './fixture.js';
import { knock, tremble } from '../../../page/scripts/sim/air.js';
import { emit, plug } from '../../../page/scripts/core/plug.js';
import { random, pick } from '../../../page/scripts/core/math.js';
import { AIRCRAFT } from '../../../page/scripts/aircraft/index.js';

const GARBAGE = [NaN, Infinity, -Infinity, -1, 0, 1e308, -1e308, 3, 1e-300, '2', null, undefined, {}];
let answer;
plug({ id: 'air-fuzz', ask: { air: () => answer } });

const KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'KeyQ', 'ShiftLeft'];
const FIELDS = ['rough', 'load', 'slip', 'hard', 'stored', 'kick', 'lift', 'agl', 'punch'];
const RANGES = { load: [0, 1], slip: [0, 1], hard: [0, 1], stored: [0, 1], kick: [0, 1], lift: [-1, 1], rough: [0, 1.3 * 1.7] };

test('100,000 random steps keep every field of the air finite and within its clamps', () => {
  fresh({ seed: 11 });
  const ids = AIRCRAFT.map((d) => d.id);
  assert.ok(ids.includes('quasar'));
  let me = null, lead = null;
  const spawn = () => {
    for (const p of [me, lead]) if (p) { p.dispose(); W.S.planes.splice(W.S.planes.indexOf(p), 1); }
    const x = 5000 + random() * 20000, z = 5000 + random() * 20000;
    const h = random() * 6.28;
    me = W.addMe({ body: pick(ids), x, z, y: W.groundH(x, z) + 20 + random() * 2500, h, sp: 80 + random() * 320 });
    // Sometimes a jet just ahead to tuck in behind.
    lead = random() < 0.6 ? W.add({ body: pick(ids), x: x + Math.sin(h) * (20 + random() * 500), z: z - Math.cos(h) * (20 + random() * 500), y: me.pos.y + (random() - 0.5) * 40, h, sp: me.sp }) : null;
  };
  const levels = ['calm', 'normal', 'wild', 'storm'];
  const tmp = new Vector3();
  const q = tremble(air.q.clone(), 0);
  let flown = 0, booms = 0;
  for (let i = 0; i < 100000; i++) {
    if (!me || !me.alive || i % 2500 === 0) spawn();
    if (i % 20 === 0) {
      for (const k of KEYS) W.hold(k, random() < 0.3);
      me.gearT = random() < 0.15 ? random() : 0;
      me.ldg = random() < 0.03;
      me.veil = random() < 0.05 ? 1 : 0;
      W.S.view = random() < 0.3 ? 1 : 0;
      W.S.target = lead && random() < 0.5 ? lead : null;
      answer = pick(GARBAGE);
      if (random() < 0.05) air.level = pick(levels);
    }
    if (i % 37 === 0) {
      const at = random() < 0.5 ? me.pos : tmp.copy(me.pos).add(new Vector3((random() - 0.5) * 900, (random() - 0.5) * 900, (random() - 0.5) * 900));
      emit('boom', at, pick(GARBAGE));
      booms++;
    }
    if (i % 53 === 0) knock(pick(GARBAGE), pick([null, me.f, new Vector3(NaN, 1, 0), new Vector3(0, 0, 0)]));
    // Never into the ground, never to the edge of space: a fresh start instead.
    const agl = me.pos.y - W.groundH(me.pos.x, me.pos.z);
    if (agl < 15 || agl > 6000) spawn();
    W.frame();
    if (!me.alive) continue;
    flown++;
    for (const f of FIELDS) assert.ok(Number.isFinite(air[f]), `step ${i}: ${f} = ${air[f]}`);
    for (const [f, [lo, hi]] of Object.entries(RANGES)) assert.ok(air[f] >= lo - 1e-9 && air[f] <= hi + 1e-9, `step ${i}: ${f} = ${air[f]}`);
    const { x, y, z, w } = air.q;
    assert.ok(Math.abs(x * x + y * y + z * z + w * w - 1) < 1e-9, `step ${i}: q not a unit`);
    // At most the roll, pitch and yaw clamps with their shudder.
    assert.ok(2 * Math.acos(Math.min(1, Math.abs(w))) <= 0.306 + 0.125 + 0.12 + 1e-6, `step ${i}: q turns too far`);
    assert.ok(Math.abs(air.off.x) <= 0.36 + 1e-9 && Math.abs(air.off.y) <= 1.12 + 1e-9 && air.off.z === 0, `step ${i}: off ${air.off.toArray()}`);
    assert.ok(air.cam.length() <= 3.4 + 1e-9, `step ${i}: cam ${air.cam.length()}`);
    assert.ok(me.pos.y === me.pos.y && me.sp === me.sp, `step ${i}: the jet went non-finite`);
    tremble(q, 0.02 * W.S.shake + 0.0042 * air.load + 0.0011 * air.rough);
    assert.ok(Math.abs(q.length() - 1) < 1e-9);
  }
  assert.ok(flown > 95000, `flown ${flown} steps`);
  assert.ok(booms > 2000);
});
