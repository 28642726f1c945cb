// Props: anything that can be shot but is not a jet (buildings, the radar site, the
// carrier's reactor, range targets). A maker passes a record; the prop takes all its
// fields over the defaults below. An optional hit shape is `test(x, y, z, m = 0)`:
// true inside the shape grown by the margin m (rounds test with 0, blasts with a share
// of their radius).
import { Vector3 } from 'three';
import { S, net } from '../core/state.js';
import { ev } from '../net/room.js';
import { r1 } from '../core/math.js';

export class Prop {
  constructor(o = {}) {
    this.vel = new Vector3();
    this.f = new Vector3(0, 0, -1);
    this.foe = true;
    this.lock = true;
    this.r = 8;
    this.hp = 100;
    this.alive = true;
    this.prop = true;
    this.sp = 0;
    this.ai = {};
    Object.assign(this, o);
    if (!this.pos) this.pos = new Vector3();
    this.max = this.hp;
  }

  hurt(d, from, how = 'gun') {
    if (!this.alive || this.hard) return;
    // A guest page passes the player's own hits to the flight lead, which decides.
    if (net.on && !net.host && !this.mine) {
      if (from && from === S.me) ev('h', this.id, r1(d), how);
      return;
    }
    if (!(d > 0)) return;
    this.hp -= d;
    if (typeof this.onHurt === 'function') this.onHurt(d, from, how);
    if (this.hp <= 0) this.die(from, how);
  }

  die(from, how) {
    if (!this.alive) return;
    this.alive = false;
    this.hp = 0;
    if (typeof this.onDead === 'function') this.onDead(from, how);
  }
}

export function addProp(o) {
  const p = o instanceof Prop ? o : new Prop(o);
  S.props.push(p);
  return p;
}

export function dropProp(p) {
  const i = S.props.indexOf(p);
  if (i >= 0) S.props.splice(i, 1);
}

// Whether a bullet (x, y, z, vx, vy, vz) or a munition (pos, v) touches the prop over
// the step dt. A hit shape is probed at the point and half a step ahead; a plain prop
// by the path taken relative to its own motion.
export function touches(p, b, dt) {
  let x, y, z, vx, vy, vz;
  if (b.pos) { x = b.pos.x; y = b.pos.y; z = b.pos.z; vx = b.v.x; vy = b.v.y; vz = b.v.z; }
  else { x = b.x; y = b.y; z = b.z; vx = b.vx; vy = b.vy; vz = b.vz; }
  if (typeof p.test === 'function') {
    return !!(p.test(x, y, z, 0) || p.test(x + vx * dt * 0.5, y + vy * dt * 0.5, z + vz * dt * 0.5, 0));
  }
  const pv = p.vel;
  const dx = (vx - (pv ? pv.x : 0)) * dt, dy = (vy - (pv ? pv.y : 0)) * dt, dz = (vz - (pv ? pv.z : 0)) * dt;
  const ox = p.pos.x - x, oy = p.pos.y - y, oz = p.pos.z - z;
  const ll = dx * dx + dy * dy + dz * dz;
  let t = ll > 1e-12 ? (ox * dx + oy * dy + oz * dz) / ll : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const ex = ox - dx * t, ey = oy - dy * t, ez = oz - dz * t;
  return ex * ex + ey * ey + ez * ez < p.r * p.r;
}
