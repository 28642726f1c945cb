// What the combat tests share on top of the headless world: answers to the pilots'
// questions that each test sets (`drive`, `target`, `offLimits`, `noLock`), a plane
// flown straight and level by `drive`, sounds heard, a ridged height field, and a
// reset that also clears the lock, the selection timers and the wave.
import * as W from '../fixtures/world.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { N, CELL } from '../../../page/scripts/render/world.js';
import { clearMunitions } from '../../../page/scripts/arms/sim.js';
import { burning } from '../../../page/scripts/arms/warhead.js';
import { updateComms, clearComms } from '../../../page/scripts/audio/comms.js';

export * from '../fixtures/world.js';

// The answers in force; a test sets what it needs, reset clears them.
export const answers = { drive: null, target: null, offLimits: null, noLock: null };
// Planes flown straight and level at their own speed (`speed` on the plane, m/s).
export const straight = new Set();

plug({
  id: 'combat-test',
  ask: {
    drive(p, dt) {
      if (straight.has(p)) {
        if (p.speed > 0) p.tvo = p.speed;
        _dir.x = p.f.x; _dir.y = 0; _dir.z = p.f.z;
        p.steer(dt, _dir, 0.3, false, false);
        return true;
      }
      return answers.drive ? answers.drive(p, dt) : undefined;
    },
    target: (p) => (answers.target ? answers.target(p) : undefined),
    offLimits: (q) => (answers.offLimits ? answers.offLimits(q) : undefined),
    noLock: (t) => (answers.noLock ? answers.noLock(t) : undefined),
  },
});
const _dir = { x: 0, y: 0, z: -1 };

// Sharp ridges 900 to 1600 m high, with cross valleys: terrain a low pilot must mind.
const K = (2 * Math.PI) / (N * CELL);
export const ridged = (x, z) => 900 + 700 * Math.abs(Math.sin(5 * K * x + 0.7 * Math.sin(3 * K * z))) + 250 * Math.sin(11 * K * z);

// An empty sky with the combat state cleared.
export function fresh(o = {}) {
  W.reset(o);
  clearMunitions();
  burning.clear();
  W.S.debris.length = 0;
  W.S.wave = o.wave === undefined ? 1 : o.wave;
  W.S.order = 'free';
  W.S.lockT = 0;
  W.S.armT = 0;
  W.S.gridT = 0;
  W.S.still = false;
  for (const k of Object.keys(answers)) answers[k] = null;
  straight.clear();
  clearComms();
}

// The radio plays what is queued, so every call made so far is in W.calls; its own
// clock moves on by a minute, past every gap.
export function heard() {
  for (let i = 0; i < 60; i++) updateComms(1);
  return W.calls;
}

// A plane flown straight by `drive` at speed sp.
export function drone(o = {}) {
  const p = W.add(o);
  p.speed = o.sp || 230;
  straight.add(p);
  return p;
}

// A tiny pause-free helper: n frames.
export function frames(n) { for (let i = 0; i < n; i++) W.frame(); }
