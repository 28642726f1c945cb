import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LAWS, FLIGHT } from '../../../page/scripts/aircraft/laws.js';
import { craft } from '../../../page/scripts/aircraft/index.js';

// The working table as the flight step fills it: the flight settings, the
// brake speed moved to slow, and this step's stick.
function table(flight = FLIGHT, stick = {}) {
  return { ...flight, slow: flight.brake, p: 1, e: 0.5, y: 0, wy: 0.2, burn: false, ...stick, brake: !!stick.brake };
}
const plane = (o = {}) => ({ craft: { flight: FLIGHT }, sp: 250, g: 1, w: { x: 0, y: 0, z: 0 }, gearT: 0, sweep: 0, ...o });
const FOREVER = 1e9; // a step long enough for every eased value to arrive

const close = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} is not ${b}`);

test('each law changes the working table as it should', () => {
  const halberd = craft('halberd'), razor = craft('razor');
  const cases = [
    ['sweep: gear out spreads the wings at any speed', 'sweep', plane({ sp: 420, gearT: 0.5, sweep: 1 }), {}, FOREVER,
      { burner: FLIGHT.burner, e: 0.5, p: 1, stall: FLIGHT.stall }, { sweep: 0 }],
    ['sweep: halberd fully swept when fast', 'sweep', plane({ craft: halberd, sp: 400 }), {}, FOREVER,
      { burner: 420 + 75, e: 0.5 * 0.68, wy: 0.2 * 0.68, p: 0.72, stall: 104 + 30, corner: 200 + 30 }, { sweep: 1 }],
    ['sweep: halfway between the default speeds', 'sweep', plane({ sp: 282.5 }), {}, FOREVER,
      { burner: FLIGHT.burner + 35, p: 1 - 0.125 }, { sweep: 0.5 }],
    ['sweep: the dash forces full sweep when slow', 'sweep', plane({ sp: 150, sweepSet: 1 }), {}, FOREVER, { stall: FLIGHT.stall + 30 }, { sweep: 1 }],
    ['sweep: eases at 1.6 per second', 'sweep', plane({ sp: 400 }), {}, 0.5, {}, { sweep: 1 - Math.exp(-0.8) }],
    ['delta: bleeds 0.22 and 0.18 per g above 4', 'delta', plane({ g: 6 }), {}, 0.02,
      { turnBleed: FLIGHT.turnBleed + 0.44, burnTurnBleed: FLIGHT.burnTurnBleed + 0.36 }, {}],
    ['delta: nothing below 4 g', 'delta', plane({ g: 3.5 }), {}, 0.02, { turnBleed: FLIGHT.turnBleed }, {}],
    ['stiff: the razor halfway through its range', 'stiff', plane({ craft: razor, sp: 450 }), {}, 0.02, { e: 0.5 * 0.85, p: 0.85, wy: 0.2 * 0.85 }, {}],
    ['stiff: default range, fast', 'stiff', plane({ sp: 600 }), {}, 0.02, { e: 0.5 * 0.55, p: 0.55 }, {}],
    ['stiff: default range, slow', 'stiff', plane({ sp: 300 }), {}, 0.02, { e: 0.5, p: 1 }, {}],
    ['heavy: a full rack', 'heavy', plane({ arms: { frac: () => 1 } }), {}, 0.02,
      { rollResp: FLIGHT.rollResp * 0.72, pitchResp: FLIGHT.pitchResp * 0.72, accel: FLIGHT.accel * 0.72, burnAccel: FLIGHT.burnAccel * 0.72 }, {}],
    ['heavy: no rack counts as 0.7 full', 'heavy', plane(), {}, 0.02, { rollResp: FLIGHT.rollResp * (1 - 0.28 * 0.7) }, {}],
    ['poststall: brake and a hard pull slide the tail', 'poststall', plane(), { brake: true, e: 0.96 * FLIGHT.pitch }, FOREVER,
      { corner: 120, stall: 62, drift: 1.6, e: 0.96 * FLIGHT.pitch * 1.45 }, { slide: 1 }],
    ['poststall: a light pull does not slide', 'poststall', plane(), { brake: true, e: 0.36 * FLIGHT.pitch }, FOREVER,
      { drift: FLIGHT.drift, e: 0.36 * FLIGHT.pitch }, { slide: 0 }],
    ['poststall: no slide without the brake', 'poststall', plane({ slide: 1 }), { e: FLIGHT.pitch }, FOREVER, { drift: FLIGHT.drift }, { slide: 0 }],
    ['thrustvector: slow with the burner', 'thrustvector', plane({ sp: 100 }), { burn: true }, 0.02, { e: 0.5 * 1.35, p: 1.15 }, {}],
    ['thrustvector: slow without the burner', 'thrustvector', plane({ sp: 100 }), {}, 0.02, { e: 0.5 * (1 + 0.35 * 0.55), p: 1 + 0.15 * 0.55 }, {}],
    ['thrustvector: nothing fast', 'thrustvector', plane({ sp: 300 }), { burn: true }, 0.02, { e: 0.5, p: 1 }, {}],
    ['ram: fully open at 460', 'ram', plane({ sp: 460 }), {}, 0.02, { burnAccel: FLIGHT.burnAccel * 1.9, burnTurnBleed: FLIGHT.burnTurnBleed * 0.7 }, {}],
    ['ram: nothing at 300', 'ram', plane({ sp: 300 }), {}, 0.02, { burnAccel: FLIGHT.burnAccel }, {}],
    ['ion: no thin air or stall; a fifth of the climb cost on the brake', 'ion', plane(), { brake: true }, 0.02,
      { thin: 1e6, glideStall: 0, stall: 0, corner: 60, minAuth: 0.7, climbCost: FLIGHT.climbCost * 0.2 }, {}],
    ['ion: full climb cost off the brake', 'ion', plane(), {}, 0.02, { climbCost: FLIGHT.climbCost }, {}],
    ['flyingwing: yaws against the roll', 'flyingwing', plane({ w: { x: 2 } }), { y: 0.01 }, FOREVER, { y: 0.01 - 0.1 }, { sway: -0.1 }],
    ['float: more pull when slow, lower stall', 'float', plane({ sp: 100 }), {}, 0.02, { e: 0.5 * 1.2, stall: FLIGHT.stall * 0.72 }, {}],
    ['float: no extra pull at 190', 'float', plane({ sp: 190 }), {}, 0.02, { e: 0.5 }, {}],
  ];
  for (const [name, law, p, stick, dt, wantI, wantP] of cases) {
    const I = table(p.craft.flight, stick);
    LAWS[law](p, dt, I);
    for (const [k, v] of Object.entries(wantI)) close(I[k], v, `${name}: I.${k}`);
    for (const [k, v] of Object.entries(wantP)) close(p[k], v, `${name}: p.${k}`);
  }
});

test('a speed range of no width is a step, not a division by zero', () => {
  const p = plane({ craft: { flight: FLIGHT, sweep: { from: 300, to: 300 }, stiff: [400, 400, 0.5] }, sp: 300 });
  const I = table();
  LAWS.sweep(p, FOREVER, I);
  LAWS.stiff(p, 0.02, I);
  close(p.sweep, 1, 'at the step');
  close(I.p, 0.75 * 1, 'roll: swept, then stiff at 300 is below the step');
  for (const [k, v] of Object.entries(I)) if (typeof v === 'number') assert.ok(Number.isFinite(v), k);
});

test('the ten laws in their order', () => {
  assert.deepEqual(Object.keys(LAWS), ['sweep', 'delta', 'stiff', 'heavy', 'poststall', 'thrustvector', 'ram', 'ion', 'flyingwing', 'float']);
});
