// What the weapons' tests share on top of the headless world: the projectile step of
// the things in the air (run by the tests themselves, with the world's own projectile
// step switched off, so each test decides when munitions move), a hit log on a
// victim, and small makers of targets.
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { ARMS, arm } from '../../../page/scripts/arms/index.js';
import { rounds, munitions, remotes, decoys, clearMunitions } from '../../../page/scripts/arms/sim.js';
import { burning } from '../../../page/scripts/arms/warhead.js';
import { rem } from '../../../page/scripts/core/state.js';
import { plug } from '../../../page/scripts/core/plug.js';

export * from '../fixtures/world.js';
export { ARMS, arm, rem };

// Everything in the air moves by one step.
export function air(dt = W.DT) {
  rounds(dt);
  munitions(dt);
  remotes(dt);
  decoys(dt);
}

// One frame of the world, then one projectile step.
export function tick(dt = W.DT) {
  W.S.still = true;
  W.frame(dt);
  air(dt);
}

// Planes that fly straight on at their own velocity whatever their pilots would do
// (the player's jet included): targets that do not evade, shooters that hold their line.
const straight = new Set();
export function steady(p) { straight.add(p); return p; }
const glide = (p, dt) => { p.pos.addScaledVector(p.vel, dt); return true; };
plug({
  id: 'arms-test-steady',
  ask: {
    drive(p, dt) { return straight.has(p) ? glide(p, dt) : undefined; },
    flyme(dt) { const p = W.S.me; return p && straight.has(p) ? glide(p, dt) : undefined; },
  },
});

// An empty sky over the chosen ground, with nothing in the air.
export function fresh(o = {}) {
  straight.clear();
  W.reset(o);
  clearMunitions();
  W.S.bullets.length = 0;
  W.S.props.length = 0;
  burning.clear();
  W.S.still = true;
  W.S.hitT = 0;
  W.S.lockT = 0;
}

// Every hit a victim takes: damage, kind, the weapon the note names, the munition id.
export function logHits(v) {
  const log = [];
  const hurt = v.hurt;
  v.hurt = function (d, from, how, info) {
    log.push({ d, from, how, id: v.struck ? v.struck.arm : info && info.id, mid: v.struck ? v.struck.mid : null, t: W.S.time });
    return hurt.call(this, d, from, how, info);
  };
  return log;
}

export const v3 = (x, y, z) => new Vector3(x, y, z);
