// A film's people: the full pilot in his seat for close-ups (`Seat`), the pilot leaving
// a wreck (`Jumper`) and the see-through airframe of the killing blow (`XRay`).
// For now they keep only their state (head turn, flight, age, spin) and draw nothing:
// the director can place, follow and free them as it will the finished figures.
import { Vector3, Quaternion } from 'three';
import { clamp } from '../core/math.js';
import { groundH } from '../render/world.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const UP = Object.freeze(new Vector3(0, 1, 0));
const G = 9.81;

// Scratch, used within one call only.
const _d = new Vector3(), _q = new Quaternion();

// A full pilot sat in plane `plane`, his head easing toward what he watches.
export class Seat {
  constructor(plane) {
    this.plane = plane || null;
    this.yaw = 0;
    this.pitch = 0;
    this.shaken = 0;
    this.disposed = false;
  }

  // t the screen time, `at` the world point he watches (or nothing), `shaken` how hard
  // blows throw his head about.
  update(t, dt, at, shaken) {
    const p = this.plane;
    const h = fin(dt) && dt > 0 ? Math.min(dt, 0.25) : 0;
    this.shaken = fin(shaken) ? shaken : 0;
    let yaw = 0, pitch = 0;
    if (p && at && p.pos && p.q && fin(at.x) && fin(at.y) && fin(at.z)) {
      const eye = p.J && p.J.eye;
      _d.copy(at).sub(p.pos);
      _d.applyQuaternion(_q.copy(p.q).invert());
      if (eye) _d.sub(eye);
      const l = _d.length();
      if (l > 1e-6) {
        _d.multiplyScalar(1 / l);
        yaw = clamp(Math.atan2(-_d.x, -_d.z), -1.35, 1.35);
        pitch = clamp(Math.asin(clamp(_d.y, -1, 1)), -0.35, 0.75);
      }
    }
    const e = 1 - Math.exp(-5 * h);
    this.yaw += (yaw - this.yaw) * e;
    this.pitch += (pitch - this.pitch) * e;
  }

  dispose() { this.disposed = true; this.plane = null; }
}

// A pilot leaving a wreck: fired clear along `up`, under his canopy from 0.75 s to
// 1.45 s, down on the terrain at last. `foe` stands still once down.
export class Jumper {
  constructor(pos, vel, up, foe) {
    this.foe = !!foe;
    this.o = 0;
    this.pos = new Vector3();
    this.vel = new Vector3();
    this.t = 0;
    this.yaw = 0;
    this.down = false;
    if (pos && fin(pos.x) && fin(pos.y) && fin(pos.z)) this.pos.copy(pos);
    const u = up && fin(up.x) && fin(up.y) && fin(up.z) && up.y > 0 ? up : UP;
    if (vel && fin(vel.x) && fin(vel.y) && fin(vel.z)) this.vel.copy(vel).multiplyScalar(0.7);
    this.vel.addScaledVector(u, 26);
    this.yaw = Math.atan2(-this.vel.x, -this.vel.z);
  }

  update(dt) {
    const h = fin(dt) && dt > 0 ? Math.min(dt, 0.25) : 0;
    if (!h) return;
    this.t += h;
    if (this.down) return;
    const x = clamp((this.t - 0.75) / 0.7, 0, 1);
    this.o = x;
    this.vel.y -= G * h;
    this.vel.y += 6 * x * h;
    this.vel.multiplyScalar(Math.exp(-(0.25 + 2.6 * x) * h));
    this.pos.addScaledVector(this.vel, h);
    const floor = groundH(this.pos.x, this.pos.z);
    if (this.pos.y <= floor) { this.pos.y = floor; this.land(); }
  }

  land() {
    this.down = true;
    this.vel.set(0, 0, 0);
  }

  dispose() { this.down = true; }
}

// The see-through airframe of plane `plane`: its fans spin, faster before the hit.
export class XRay {
  constructor(plane) {
    this.plane = plane || null;
    this.spin = 0;
    this.x = -Infinity;
    this.disposed = false;
  }

  // x the screen seconds from the hit (negative before it).
  update(dt, x) {
    const h = fin(dt) && dt > 0 ? Math.min(dt, 0.25) : 0;
    this.x = fin(x) ? x : this.x;
    this.spin += (this.x < 0 ? 9 : 2.5) * h;
  }

  dispose() { this.disposed = true; this.plane = null; }
}
