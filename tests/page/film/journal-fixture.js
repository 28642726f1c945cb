// A sky for the journal: the headless world over flat ground, with the player's jet
// and any other plane flown straight by the test (no computer pilot, no player's
// flying), so a fight's geometry is exactly what a test sets.
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { plug, emit } from '../../../page/scripts/core/plug.js';
import { journal } from '../../../page/scripts/film/journal.js';

export { W, emit };
export const { S, rec, DT } = W;
export const GROUND = 600;
const ground = W.flat(GROUND);

// Planes flown straight at their velocity; `agl` holds one at a height over the ground.
const steady = new Map();
const glide = (p, dt) => {
  p.pos.addScaledVector(p.vel, dt);
  const h = steady.get(p);
  if (typeof h === 'number') p.pos.y = W.groundH(p.pos.x, p.pos.z) + h;
  return true;
};
plug({
  id: 'journal-test-steady',
  ask: {
    drive(p, dt) { return steady.has(p) ? glide(p, dt) : undefined; },
    flyme(dt) { const p = W.S.me; return p && steady.has(p) ? glide(p, dt) : undefined; },
  },
});

const NEG_Z = new Vector3(0, 0, -1);
const _d = new Vector3();

// Points plane p along (x, y, z) at speed sp.
export function aim(p, x, y, z, sp = p.sp) {
  _d.set(x, y, z).normalize();
  p.q.setFromUnitVectors(NEG_Z, _d);
  p.axes();
  p.sp = sp;
  p.vel.copy(p.f).multiplyScalar(sp);
  return p;
}

// Heading h (radians clockwise from −z seen from above) as a direction.
export const heading = (h) => [Math.sin(h), 0, -Math.cos(h)];

export function hold(p, agl) { steady.set(p, agl); }

// An empty sky with the player's jet at 2000 m going north at 250 m/s, the journal
// and the recorder starting afresh.
export function sky() {
  steady.clear();
  W.reset({ height: ground });
  W.S.still = false;
  journal.reset();
  const me = W.addMe({ x: 0, y: 2000, z: 0, h: 0, sp: 250 });
  steady.set(me, null);
  return me;
}

// Another plane, flown straight, placed at (x, y, z) from the player's jet.
export function jet({ foe = true, id, x = 0, y = 0, z = 0, dir = [0, 0, -1], sp = 250, name = '' } = {}) {
  const o = W.S.me.pos;
  const p = W.add({ foe, id, x: o.x + x, y: o.y + y, z: o.z + z, sp });
  aim(p, dir[0], dir[1], dir[2], sp);
  p.name = name;
  steady.set(p, null);
  return p;
}

// A munition record as the recorder and the journal read it, moved by the test (the
// world's own munitions stand still while `S.still` is set); placed from the player's jet.
export function missile({ x = 0, y = 0, z = 0, v = [0, 0, 300], tgt, o }) {
  const at = W.S.me.pos;
  const m = {
    id: 'x' + W.S.mid++, arm: 'heat', o, tgt, pos: new Vector3(at.x + x, at.y + y, at.z + z), v: new Vector3(v[0], v[1], v[2]),
    f: new Vector3(v[0], v[1], v[2]).normalize(), t: 0, sp: Math.hypot(v[0], v[1], v[2]),
  };
  W.S.still = true;
  W.S.msls.push(m);
  return m;
}

export function move(m, dt = DT) { m.pos.addScaledVector(m.v, dt); m.t += dt; }

// Every number in a value, however deep (frames aside): all must be finite.
export function numbers(v, out = [], depth = 0) {
  if (depth > 6) return out;
  if (typeof v === 'number') out.push(v);
  else if (v instanceof Map) for (const [k, x] of v) { numbers(k, out, depth + 1); numbers(x, out, depth + 1); }
  else if (Array.isArray(v)) for (const x of v) numbers(x, out, depth + 1);
  else if (v && typeof v === 'object') for (const k of Object.keys(v)) if (k !== 'f' && k !== 'e') numbers(v[k], out, depth + 1);
  return out;
}
