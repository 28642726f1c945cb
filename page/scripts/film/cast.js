// A film's people: the full pilot in his seat for close-ups (`Seat`), the pilot leaving
// a wreck (`Jumper`: the seat fires, he falls away, his canopy opens, he lands and
// stands or waves) and the see-through airframe of the killing blow (`XRay`).
import { Vector3 } from 'three';
import { clamp } from '../core/math.js';
import { S } from '../core/state.js';
import { groundH } from '../render/world.js';
import { survivor, free } from '../things/models.js';

export { Seat, ejectionSeat, FOE_SUIT, FOE_HELMET } from './cast-seat.js';
export { XRay, glows, bladeH, bladeTime } from './cast-xray.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finV = (v) => !!v && fin(v.x) && fin(v.y) && fin(v.z);
const UP = Object.freeze(new Vector3(0, 1, 0));
const G = 9.81;

// Fired clear: 0.7 of the jet's velocity plus 26 m/s along its up axis.
const KEEP = 0.7, KICK = 26;
// The seat's rocket burns this long, puffing three times a step below him.
export const BURN = 0.32;
const PUFFS = [0.9, 1.4, 1.9];
const HOT = { life: 0.5, s0: 0.35, s1: 1.7, a: 0.6, heat: 14, alb: 0.6, drag: 2, grav: 0 };
const WARM = { life: 0.5, s0: 0.35, s1: 1.7, a: 0.6, heat: 0.8, alb: 0.6, drag: 2, grav: 0 };
// The canopy opens over this time; drag and lift grow with it.
export const OPEN_FROM = 0.75, OPEN_TO = 1.45;
const DRAG = 0.25, DRAG_OPEN = 2.6, LIFT = 6;
// Once down, a friend waves 5 s of every 9.
export const WAVE = 5, WAVE_EVERY = 9;

const smooth = (x) => x * x * (3 - 2 * x);

// Scratch, used within one call only.
const _u = new Vector3();

let warned = false;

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
    this.downT = 0;
    this.g = null;
    this.chute = null;
    this.person = null;
    if (finV(pos) && Math.abs(pos.x) < 1e8 && Math.abs(pos.y) < 1e6 && Math.abs(pos.z) < 1e8) this.pos.set(pos.x, pos.y, pos.z);
    // On his back or worse, the seat fires him at the sky, not the ground.
    const ul = finV(up) ? Math.hypot(up.x, up.y, up.z) : 0;
    if (ul > 1e-3 && ul < 1e6 && up.y >= 0) _u.set(up.x / ul, up.y / ul, up.z / ul); else _u.copy(UP);
    if (finV(vel) && Math.hypot(vel.x, vel.y, vel.z) < 1e4) this.vel.set(vel.x, vel.y, vel.z).multiplyScalar(KEEP);
    this.vel.addScaledVector(_u, KICK);
    this.yaw = Math.atan2(-this.vel.x, -this.vel.z);
    this.figure();
    this.place(0, 0);
  }

  // The pilot on foot with his round parachute, hidden until it opens; nothing drawn
  // when no pilot model can be had (the film plays on without him).
  figure() {
    try {
      const g = survivor(S.env || null);
      g.name = 'leaving pilot';
      this.g = g;
      this.chute = g.userData.chute || null;
      this.person = g.userData.person || null;
      if (this.chute) this.chute.visible = false;
      if (S.scene) S.scene.add(g);
    } catch (err) {
      if (!warned) { warned = true; console.error('film: no leaving pilot:', err); }
      this.g = null; this.chute = null; this.person = null;
    }
  }

  // dt his seconds; `parts` the particle system for the rocket's puffs.
  update(dt, parts) {
    const h = fin(dt) && dt > 0 ? Math.min(dt, 0.25) : 0;
    if (!h) return;
    const t0 = this.t;
    this.t += h;
    if (this.down) { this.downT += h; this.place(0, 0); return; }
    if (t0 < BURN && parts && typeof parts.add === 'function') this.puff(parts);
    const o = clamp((this.t - OPEN_FROM) / (OPEN_TO - OPEN_FROM), 0, 1);
    this.o = o;
    const v = this.vel;
    v.y += (LIFT * o - G) * h;
    v.multiplyScalar(Math.exp(-(DRAG + DRAG_OPEN * o) * h));
    this.pos.addScaledVector(v, h);
    const floor = groundH(this.pos.x, this.pos.z);
    if (fin(floor) && this.pos.y <= floor) { this.pos.y = floor; this.land(); return; }
    // The swing: wide while the canopy opens, a slow sway under it.
    const t = this.t, k = 1 - o;
    this.place(k * 0.9 * Math.sin(5 * t) + 0.09 * Math.sin(1.7 * t), k * 0.6 * Math.cos(4 * t) + 0.12 * Math.sin(1.3 * t));
  }

  // Three puffs of the seat's rocket under him: half his velocity across, 40 m/s down.
  puff(parts) {
    const p = this.pos, v = this.vel;
    for (let i = 0; i < PUFFS.length; i++) {
      parts.add(p.x, p.y - PUFFS[i], p.z, 0.5 * v.x, -40, 0.5 * v.z, i === 0 ? HOT : WARM);
    }
  }

  // The figure at his place, turned to his heading and swung by (roll, pitch); the
  // parachute shaped by how far it is open, the pose by where he is.
  place(roll, pitch) {
    const g = this.g;
    if (!g) return;
    g.position.copy(this.pos);
    g.rotation.set(pitch, this.yaw, roll, 'YXZ');
    const c = this.chute, o = this.o;
    if (c && !this.down) {
      c.visible = o > 0;
      const across = 0.12 + 0.88 * smooth(o) + 0.05 * Math.sin(9 * o) * (1 - o);
      c.scale.set(across, 0.35 + 0.65 * o, across);
    }
    const man = this.person;
    if (!man) return;
    let pose = o > 0.3 ? 'hang' : 'sit';
    if (this.down) pose = !this.foe && this.downT % WAVE_EVERY < WAVE ? 'wave' : 'stand';
    man.play(pose, this.t);
  }

  // Down: the parachute dropped, standing on the terrain turned to his heading.
  land() {
    if (this.down) return;
    this.down = true;
    this.downT = 0;
    this.vel.set(0, 0, 0);
    const floor = groundH(this.pos.x, this.pos.z);
    if (fin(floor)) this.pos.y = floor;
    if (this.chute) this.chute.visible = false;
    this.place(0, 0);
  }

  // Whether he is waving now.
  get waving() { return this.down && !this.foe && this.downT % WAVE_EVERY < WAVE; }

  dispose() {
    this.down = true;
    const g = this.g;
    this.g = null; this.chute = null; this.person = null;
    if (g) { try { free(g); } catch (err) { console.error(err); } }
  }
}
