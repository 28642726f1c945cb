// Flight recorder and replay. The recorder keeps the last seconds of flight (as
// numbers, handed out as plain arrays), the effects reported meanwhile, and the best
// kills cut into clips; the replay re-flies those clips with copies of the jets while
// a shot list cuts between cameras and bends time around each impact.
import { Vector3, Quaternion, Matrix4 } from 'three';
import { clamp, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { Avalanches } from '../world/avalanche.js';
import { prepare, frameAt, rowOf, Sparks, Rounds } from './replay-world.js';
import { aim, rate } from './replay-cameras.js';
import { script, planShot } from './replay-shots.js';
import {
  begin, cast, fly, wing, munitions, event, sound, streaks, revive, age, freeMun, wob, blastAt, hit, GLOW,
} from './replay-fly.js';

export const RATE = 45;       // frames a second, at most
export const KEEP = 19;       // seconds of frames and events kept
export const KEEP_AV = 60;    // seconds an avalanche event is kept
export const TAIL = 5;        // seconds recorded after a kill before it becomes a clip
export const LEAD = 13;       // seconds before the kill that a clip shows
export const CLIPS = 3;       // clips kept, best first

const STEP = 1 / RATE;
const NO_SHOOTER = -99;
// Expired events are dropped from the front in batches, never one by one.
const BATCH = 64;
// Numbers stored per plane row (all but the id) and per munition row (all but the
// id, the shooter and the weapon, which are kept as they are).
const PN = 19;
const MN = 8;
const MR = 3;
const JN = 8;
// Frames built a step ahead of a clip's cut: at 30 steps a second or more the 5 s
// tail builds all 18 s a clip keeps.
const AHEAD = 8;

// First index i >= from with list[i].t > t (list ordered by t).
function after(list, from, t) {
  let lo = from, hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid].t > t) hi = mid; else lo = mid + 1;
  }
  return lo;
}

function drop(list, n) {
  list.copyWithin(0, n);
  list.length -= n;
}

function vec(v) {
  if (!v) return null;
  if (Array.isArray(v)) return [v[0], v[1], v[2]];
  return [v.x, v.y, v.z];
}

// A larger copy of a full number store; only when a fight has more planes or
// munitions than this slot has held before.
function grow(a, need) {
  const b = new Float64Array(Math.max(need, a.length * 2));
  b.set(a);
  return b;
}

// One slot of the frame ring. Recording overwrites its numbers in place, so a step
// allocates nothing; the plain frame callers read is built from it on demand and
// kept until the slot is written again, so a built frame never changes afterwards.
class Slot {
  constructor() {
    this.t = 0;
    this.np = 0; this.pn = new Float64Array(PN * 4); this.pid = [];
    this.nm = 0; this.mn = new Float64Array(MN * 4); this.mr = [];
    this.hasJ = false; this.j = new Float64Array(JN);
    this.fr = null;
  }

  frame() {
    if (this.fr !== null) return this.fr;
    const p = [], m = [];
    for (let k = 0, o = 0; k < this.np; k++, o += PN) {
      const n = this.pn;
      p.push([this.pid[k], n[o], n[o + 1], n[o + 2], n[o + 3], n[o + 4], n[o + 5], n[o + 6], n[o + 7],
        n[o + 8], n[o + 9], n[o + 10], n[o + 11], n[o + 12], n[o + 13], n[o + 14], n[o + 15], n[o + 16],
        n[o + 17], n[o + 18]]);
    }
    for (let k = 0, o = 0, r = 0; k < this.nm; k++, o += MN, r += MR) {
      const n = this.mn;
      m.push([this.mr[r], n[o], n[o + 1], n[o + 2], n[o + 3], n[o + 4], n[o + 5], n[o + 6],
        this.mr[r + 1], n[o + 7], this.mr[r + 2]]);
    }
    this.fr = this.hasJ ? { t: this.t, p, m, j: Array.from(this.j) } : { t: this.t, p, m };
    return this.fr;
  }
}

export class Recorder {
  constructor() {
    this.t = 0;
    this.acc = 0;
    this.ox = 0;
    this.oz = 0;
    this.req = [];
    this.clips = [];
    this.who = null;
    // Frames live in a ring of slots: `_h` the oldest, `_n` how many are in the window.
    // The ring only grows while it is full, so after the first 19 s it stays the same.
    this._s = []; this._h = 0; this._n = 0;
    this._fv = null;               // the built window, until the next change
    // Events live in arrays with a head index: entries before the head
    // have expired and are cut away in batches.
    this._e = []; this._eh = 0;   // events other than avalanches
    this._a = []; this._ah = 0;   // avalanche events, kept longer
    this._ec = null;               // merged events, until the next change
    this._each = (m) => { this._mun(m); };
    this._slot = null;             // the slot being written
  }

  // The frames, oldest first, covering the last 19 s: a new list when read after a
  // change, so nothing that runs every step should read it.
  get f() {
    if (this._fv === null) this._fv = this._frames(0);
    return this._fv;
  }

  // The events, oldest first: the last 19 s, avalanches the last 60 s.
  get e() {
    if (this._ec) return this._ec;
    this._ec = this._merge(this._eh, this._ah);
    return this._ec;
  }

  _merge(ei, ai) {
    const e = this._e, a = this._a, out = [];
    while (ei < e.length || ai < a.length) {
      if (ai >= a.length || (ei < e.length && e[ei].t <= a[ai].t)) out.push(e[ei++]);
      else out.push(a[ai++]);
    }
    return out;
  }

  // The k-th slot of the window, oldest first.
  _at(k) {
    const s = this._s;
    let i = this._h + k;
    if (i >= s.length) i -= s.length;
    return s[i];
  }

  // The window's frames from index k on, in a new list. Built frames never change,
  // so later recording cannot alter what a caller or a clip keeps.
  _frames(k) {
    const out = [];
    for (; k < this._n; k++) out.push(this._at(k).frame());
    return out;
  }

  // First window index whose frame is later than t.
  _later(t) {
    let lo = 0, hi = this._n;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this._at(mid).t > t) hi = mid; else lo = mid + 1;
    }
    return lo;
  }

  clear() {
    this.t = 0; this.acc = 0; this.ox = 0; this.oz = 0;
    this.req = []; this.clips = [];
    // The slots stay for the next fight; the frames built from them go.
    for (let i = 0; i < this._s.length; i++) this._s[i].fr = null;
    this._h = 0; this._n = 0; this._fv = null;
    this._e = []; this._eh = 0;
    this._a = []; this._ah = 0;
    this._ec = null;
  }

  ready() { return this.clips.length > 0 && this.req.length === 0; }

  reset() { this.req = []; this.clips = []; }

  shift(x, z) { this.ox += x; this.oz += z; }

  event(kind, o) {
    const r = Object.assign({}, o);
    // Callers often pass scratch vectors: keep their values, not the shared objects.
    for (const k in r) if (r[k] && r[k].isVector3) r[k] = [r[k].x, r[k].y, r[k].z];
    r.k = kind;
    r.t = this.t;
    const p = o && o.p;
    r.p = p ? (Array.isArray(p) ? [p[0] + this.ox, p[1], p[2] + this.oz] : [p.x + this.ox, p.y, p.z + this.oz]) : [this.ox, 0, this.oz];
    // Beam and rail end points arrive in world space like `p`.
    const q = o && o.q;
    if (q) r.q = Array.isArray(q) ? [q[0] + this.ox, q[1], q[2] + this.oz] : [q.x + this.ox, q.y, q.z + this.oz];
    (kind === 'av' ? this._a : this._e).push(r);
    this._ec = null;
    return r;
  }

  kill(victim, shooter, how, score) {
    const crash = how === 'crash' || how === 'avalanche';
    const s = !crash && victim ? victim.struck : null;
    this.req.push({
      t: this.t,
      vic: victim ? victim.id : undefined,
      by: shooter ? shooter.id : NO_SHOOTER,
      how,
      score: Number.isFinite(score) ? score : 0,
      arm: s ? (s.arm && typeof s.arm === 'object' ? s.arm.id : s.arm) : null,
      mid: s ? s.mid : null,
      dir: s ? vec(s.dir) : null,
    });
  }

  // One step of play: maybe one frame, then pruning, then any kill whose tail is done.
  step(dt, planes, msls, remotes) {
    this.t += dt;
    this.acc += dt;
    if (this.acc >= STEP) {
      this.acc %= STEP;
      this._frame(planes, msls, remotes);
    }
    this._prune();
    if (this.req.length) { this._ahead(); this._cut(); }
  }

  // While a kill waits for its tail, builds a few of its frames each step, so the
  // step that cuts the clip finds them built instead of building them all at once.
  _ahead() {
    let from = Infinity;
    const last = this.clips.length >= CLIPS ? this.clips[this.clips.length - 1].score : -Infinity;
    for (let i = 0; i < this.req.length; i++) {
      if (this.req[i].score > last) from = Math.min(from, this.req[i].t - LEAD);
    }
    let left = AHEAD;
    for (let k = this._later(from); k < this._n && left > 0; k++) {
      const s = this._at(k);
      if (s.fr === null) { s.frame(); left--; }
    }
  }

  // The slot for a new newest frame: the one after the window, or a new one while
  // the ring is full.
  _next() {
    const s = this._s;
    if (this._n === s.length) {
      // A new slot goes right after the newest: at the end, or before the oldest.
      if (this._h === 0) s.push(new Slot());
      else { s.splice(this._h, 0, new Slot()); this._h++; }
    }
    const sl = this._at(this._n);
    this._n++;
    return sl;
  }

  _frame(planes, msls, remotes) {
    const ox = this.ox, oz = this.oz;
    const s = this._next();
    s.t = this.t;
    s.fr = null;
    this._fv = null;
    let np = 0;
    if (planes) for (let i = 0; i < planes.length; i++) {
      const a = planes[i];
      if (!a || a.gone || a.gs || a.away) continue;
      const o = np * PN;
      if (o + PN > s.pn.length) s.pn = grow(s.pn, o + PN);
      const n = s.pn, sf = a.sf;
      s.pid[np] = a.id;
      n[o] = a.pos.x + ox; n[o + 1] = a.pos.y; n[o + 2] = a.pos.z + oz;
      n[o + 3] = a.q.x; n[o + 4] = a.q.y; n[o + 5] = a.q.z; n[o + 6] = a.q.w;
      n[o + 7] = a.vel.x; n[o + 8] = a.vel.y; n[o + 9] = a.vel.z;
      n[o + 10] = a.g; n[o + 11] = a.burn; n[o + 12] = a.alive ? a.hp : -1;
      // Last Seat gives every pilot a numbered side of its own; a plain side is 1 or 0.
      n[o + 13] = typeof a.foe === 'number' ? a.foe : a.foe ? 1 : 0;
      n[o + 14] = a.aoa; n[o + 15] = (sf && sf.el) || 0; n[o + 16] = (sf && sf.rl) || 0;
      n[o + 17] = typeof a.wingOff === 'number' ? a.wingOff : -1; n[o + 18] = a.sp;
      np++;
    }
    s.np = np;
    s.hasJ = false;
    if (typeof this.who === 'function') {
      const j = this.who();
      if (j) {
        const v = s.j;
        if (Array.isArray(j)) {
          v[0] = j[0] + ox; v[1] = j[1]; v[2] = j[2] + oz;
          for (let i = 3; i < JN; i++) v[i] = j[i];
          s.hasJ = true;
        } else if (j.pos && j.q) {
          v[0] = j.pos.x + ox; v[1] = j.pos.y; v[2] = j.pos.z + oz;
          v[3] = j.q.x; v[4] = j.q.y; v[5] = j.q.z; v[6] = j.q.w; v[7] = j.pose || 0;
          s.hasJ = true;
        }
      }
    }
    s.nm = 0;
    this._slot = s;
    if (msls) for (let i = 0; i < msls.length; i++) this._mun(msls[i]);
    if (remotes) {
      if (typeof remotes.forEach === 'function') remotes.forEach(this._each);
    }
    this._slot = null;
  }

  _mun(m) {
    if (!m || !m.pos) return;
    const s = this._slot;
    const o = s.nm * MN, r = s.nm * MR;
    if (o + MN > s.mn.length) s.mn = grow(s.mn, o + MN);
    const n = s.mn, f = m.f || m.pos;
    n[o] = m.pos.x + this.ox; n[o + 1] = m.pos.y; n[o + 2] = m.pos.z + this.oz;
    n[o + 3] = f.x; n[o + 4] = f.y; n[o + 5] = f.z; n[o + 6] = m.t; n[o + 7] = m.sp;
    s.mr[r] = m.id;
    s.mr[r + 1] = m.o ? m.o.id : (m.by !== undefined ? m.by : 0);
    s.mr[r + 2] = m.arm && typeof m.arm === 'object' ? m.arm.id : m.arm;
    s.nm++;
  }

  _prune() {
    const now = this.t;
    const n0 = this._n;
    while (this._n > 0 && this._s[this._h].t < now - KEEP) {
      if (++this._h === this._s.length) this._h = 0;
      this._n--;
    }
    if (this._n !== n0) this._fv = null;
    const e = this._e, a = this._a;
    const eh = this._eh, ah = this._ah;
    while (this._eh < e.length && e[this._eh].t < now - KEEP) this._eh++;
    while (this._ah < a.length && a[this._ah].t < now - KEEP_AV) this._ah++;
    if (this._eh >= BATCH && this._eh * 2 >= e.length) { drop(e, this._eh); this._eh = 0; this._ec = null; }
    if (this._ah >= BATCH && this._ah * 2 >= a.length) { drop(a, this._ah); this._ah = 0; this._ec = null; }
    if (this._eh !== eh || this._ah !== ah) this._ec = null;
  }

  _cut() {
    for (let i = 0; i < this.req.length; i++) {
      const r = this.req[i];
      if (this.t - r.t < TAIL) continue;
      this.req.splice(i--, 1);
      // A clip that cannot beat the three kept would be dropped at once: skip the copy.
      if (this.clips.length >= CLIPS && !(r.score > this.clips[this.clips.length - 1].score)) continue;
      const from = r.t - LEAD;
      const c = Object.assign({}, r);
      // Built frames, not the ring's slots: the ring reuses its slots once it wraps.
      c.f = this._frames(this._later(from));
      const e = this._e, a = this._a;
      const evs = [];
      let ei = after(e, this._eh, from), ai = this._ah;
      while (ei < e.length || ai < a.length) {
        if (ai >= a.length || (ei < e.length && e[ei].t <= a[ai].t)) evs.push(e[ei++]);
        else evs.push(a[ai++]);
      }
      c.e = evs;
      // Sorted and trimmed at once, so a later kill of the same step is measured
      // against the three best, not against this one.
      this.clips.push(c);
      this.clips.sort((x, y) => y.score - x.score);
      if (this.clips.length > CLIPS) this.clips.length = CLIPS;
    }
  }
}

// ---- The replay ------------------------------------------------------------------------

const REEL = 3;
const BEAMS = 24;
const REBUILD = 2.2;
const SEEK_STEP = 1 / 30;
const SEEK_MOST = 400;
const SLIDE = 38;
const NO_ONE = -99;
const NEG_Z = Object.freeze(new Vector3(0, 0, -1));
const UP = Object.freeze(new Vector3(0, 1, 0));
const EMPTY = Object.freeze({});

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finV = (v) => fin(v.x) && fin(v.y) && fin(v.z);
const call = (o, name, a, b, c, d, e, f) => (o && typeof o[name] === 'function' ? o[name](a, b, c, d, e, f) : undefined);

// Scratch, used within one call only.
const _p = new Vector3(), _w = new Vector3(), _h = new Vector3();
const _q = new Quaternion(), _m = new Matrix4();
const _st = { p: new Vector3(), v: new Vector3(), row: null };

export class Replay {
  constructor(clips, recorder, ctx) {
    this.ctx = ctx || {};
    this.ox = recorder && fin(recorder.ox) ? recorder.ox : 0;
    this.oz = recorder && fin(recorder.oz) ? recorder.oz : 0;
    this.reel = (Array.isArray(clips) ? clips : []).slice(0, REEL).reverse();
    // Every clip read once now, while the picture is black, not at its first cut.
    this.prep = this.reel.map((c) => (c && typeof c === 'object' && fin(c.t) ? prepare(c) : null));
    this.n = -1;
    this.c = null;
    this.done = false;
    this.cut = false;
    this.dof = 0; this.foc = 100; this.focus = null; this.vis = 0;
    this.a = new Map();          // copies by plane id
    this.planes = [];            // the same copies, in the order they were made
    this.from = ''; this.back = null;
    this.disposed = false;
    // The clip now playing.
    this.F = []; this.E = []; this.ei = 0; this.fi = 0;
    this.T = 0; this.kill = 0; this.how = ''; this.W = null;
    this.vic = null; this.by = NO_ONE; this.V = null; this.shooter = null; this.withS = false;
    this.mun = null; this.rd = null;
    this.hitAt = new Vector3(); this.hitDir = new Vector3();
    this.shots = []; this.si = -1; this.shot = null; this.name = ''; this.age = 0; this.run = 0;
    this.built = false; this.silent = false; this.killed = false; this.blast2 = false;
    // The camera's view of this frame.
    this.S = null; this.mm = null; this.d = 0; this.side = 1; this.k = 0;
    this.b = new Vector3(); this.last = new Vector3();
    this.pp = new Vector3(); this.drift = new Vector3();
    this.ride = { pos: new Vector3(), dir: new Vector3(0, 0, -1) };
    this.view = { p: new Vector3(), at: new Vector3(), up: new Vector3(0, 1, 0), fov: 50, hard: false, wob: 0.35,
      dof: 0, vis: 0, roll: 0, focus: null, slow: 14, munition: false };
    this.cp = new Vector3(); this.cq = new Quaternion(); this.wq = new Quaternion();
    this.shake = 0;
    // What the replay draws itself.
    this.sparks = new Sparks();
    this.rounds = new Rounds();
    this.beams = Array.from({ length: BEAMS }, () => ({ on: false, by: null, t: 0, p: new Vector3(), q: new Vector3(), a: null }));
    this.av = new Avalanches();
    this.av.most = 6;
    this.mu = [];                // munition records of this clip
    this.muAll = [];             // every munition record of the replay
    this.mm_ = new Map();        // munition id -> first record of that id (others chained by shooter)
    this.tw = { on: false, mesh: null, v: new Vector3(), spin: new Vector3(), sm: 0, of: null };
    this.slug = null;
    this.slugOwn = false;
    const parts = this.ctx.parts;
    const hot = { life: 1, s0: 1, s1: 1, a: 1, heat: 0, alb: 0, drag: 1, grav: 0, c: undefined };
    // The weapon looks' target: slow motion holds every frame, so hot flashes shrink.
    this._fx = {
      P: {
        add(x, y, z, vx, vy, vz, o) {
          if (!parts || typeof parts.add !== 'function') return -1;
          if (o && o.heat > 5 && Math.max(o.s0 || 0, o.s1 || 0) > 30) {
            hot.life = 0.5 * (o.life > 0 ? o.life : 1); hot.s0 = 0.26 * (o.s0 || 0); hot.s1 = 0.26 * (o.s1 || o.s0 || 0);
            hot.heat = Math.min(16, 0.3 * o.heat); hot.a = o.a !== undefined ? o.a : 1;
            hot.alb = o.alb !== undefined ? o.alb : 0.8; hot.drag = o.drag !== undefined ? o.drag : 1;
            hot.grav = o.grav || 0; hot.c = o.c;
            return parts.add(x, y, z, vx, vy, vz, hot);
          }
          return parts.add(x, y, z, vx, vy, vz, o);
        },
      },
      spark: (p, v, life, c, w) => {
        if (!p || !v) return;
        const r = Array.isArray(c) ? c[0] : fin(c) ? c : 40, g = Array.isArray(c) ? c[1] : r * 0.45, b = Array.isArray(c) ? c[2] : r * 0.15;
        this.sparks.add(p.x, p.y, p.z, v.x, v.y, v.z, fin(life) ? life : 0.3, r, g, b, fin(w) ? w : 0.04);
      },
    };
    this._rumble = (at) => sound(this, 'rumble', at);
    this._first = true;
    this.casts = [];
    // A replay that cannot begin is done at once: what it made is freed, the game goes on.
    try {
      this.casts = this.prep.map((pr) => (pr ? cast(this, pr.F) : null));
      this.nextClip();
    } catch (err) {
      console.error('replay not started:', err);
      this.dispose();
    }
  }

  // A recorded position (x at i, y, z) in the world now: the replay's offsets taken off.
  P(row, i, out) {
    return out.set(row[i] - this.ox, row[i + 1], row[i + 2] - this.oz);
  }

  // Where plane `id` was at recorded time t, blended between frames, or null.
  state(id, t, out = _st) {
    const F = this.F;
    if (!F.length || id === undefined || id === null || !fin(t)) return null;
    if (t < F[0].t - 0.05 || t > F[F.length - 1].t + 0.05) return null;
    const i = frameAt(F, t), A = rowOf(F[i].p, id);
    if (!A) return null;
    this.P(A, 1, out.p);
    out.v.set(A[8], A[9], A[10]);
    out.row = A;
    const nx = F[i + 1];
    const B = nx ? rowOf(nx.p, id) : null;
    if (B && nx.t > F[i].t) {
      const k = clamp((t - F[i].t) / (nx.t - F[i].t), 0, 1);
      out.p.lerp(this.P(B, 1, _w), k);
      out.v.lerp(_w.set(B[8], B[9], B[10]), k);
    }
    return out;
  }

  // The next clip of the reel with a victim to show; done after the last.
  nextClip() {
    for (;;) {
      this.n++;
      if (this.n >= this.reel.length) { this.done = true; return; }
      const c = this.reel[this.n];
      const pr = this.prep[this.n];
      if (!pr) continue;
      this.c = c;
      const { F, E } = pr;
      this.F = F; this.E = E; this.fi = 0;
      this.kill = c.t;
      this.vic = c.vic;
      if (!F.length || c.vic === undefined || c.vic === null) continue;
      if (!(this.state(c.vic, c.t - 0.02) || this.state(c.vic, F[0].t))) continue;
      begin(this, c);
      return;
    }
  }

  // The recorded side of plane `id` (its first row's), or undefined.
  isFoe(id) {
    for (let i = 0; i < this.F.length; i++) {
      const r = rowOf(this.F[i].p, id);
      if (r) return r[14];
    }
    return undefined;
  }

  // The shot list of the clip now playing.
  script() {
    const F = this.F, isLast = this.n === this.reel.length - 1;
    const at = this.state(this.vic, this.kill) || this.state(this.vic, F[F.length - 1].t);
    const low = !!at && at.p.y - groundH(at.p.x, at.p.z) < 1500;
    const W = this.W;
    const kind = W && W.kind;
    return script({
      withS: this.withS, W, how: this.how, last: isLast, low,
      L: this.mun ? this.mun.launch - this.kill : null,
      beam: kind === 'beam' || kind === 'rail' ? this.burnStart() : null,
      ride: this.rd ? this.rd.t - this.kill : null,
      t0: F[0].t - this.kill, t1: F[F.length - 1].t - this.kill,
    });
  }

  // When the killing beam began to burn, relative to the kill.
  burnStart() {
    if (this.W && this.W.kind === 'rail') return -0.9;
    const E = this.E;
    for (let i = 0; i < E.length; i++) {
      const e = E[i];
      if (e.k === 'beam' && e.by === this.by && e.t >= this.kill - 4 && e.t <= this.kill) return clamp(e.t - this.kill, -3, -0.9);
    }
    return -1.2;
  }

  // The next shot of the list; past the last, the next clip.
  nextShot() {
    this.si++;
    if (this.si >= this.shots.length) { this.nextClip(); return; }
    const s = this.shots[this.si];
    this.shot = s;
    this.name = s[0];
    this.age = 0;
    this.seek(this.kill + s[1]);
    this.cut = true;
    this.vis = 0; this.dof = 0; this.view.roll = 0;
    this.plan(this.name);
    if ((this.name === 'bullet' || this.name === 'round') && !this.silent) call(this.ctx.sfx, 'drop');
  }

  // Playback to recorded time t: back in time, far ahead or from nothing, the scene
  // is rebuilt a little before it; then the world flies there silently.
  seek(t) {
    const F = this.F;
    if (!F.length || !fin(t)) return;
    if (!this.built || t < this.T - 0.02 || t > this.T + REBUILD) {
      this.reset();
      const t0 = Math.max(F[0].t, t - REBUILD);
      this.T = t0;
      this.fi = frameAt(F, t0);
      let i = 0;
      while (i < this.E.length && this.E[i].t <= t0) {
        const e = this.E[i++];
        if (e.k === 'av' && e.t + SLIDE > t0) this.slide(e, t0 - e.t);
      }
      this.ei = i;
      this.built = true;
    }
    const was = this.silent;
    this.silent = true;
    for (let n = 0; n < SEEK_MOST && t - this.T > 1e-9; n++) {
      const h = Math.min(SEEK_STEP, t - this.T);
      this.world(h);
      age(this.ctx.parts, h);
    }
    this.silent = was;
    // The models and streaks where the silent flight left them.
    const cam = this.ctx.cam ? this.ctx.cam.position : null;
    for (let i = 0; i < this.planes.length; i++) { const p = this.planes[i]; if (p.shown) p.sync(0, cam); }
    streaks(this, 0, this.ctx.trc);
  }

  // The scene as before any of the clip was flown.
  reset() {
    const ctx = this.ctx;
    if (ctx.parts) ctx.parts.n = 0;
    this.sparks.clear(); this.rounds.clear(); this.av.l.length = 0;
    for (const b of this.beams) b.on = false;
    for (const p of this.planes) revive(p);
    this.tw.on = false;
    if (this.tw.mesh) this.tw.mesh.visible = false;
    for (const m of this.mu) {
      m.shown = false; m.was = false; m.wake = undefined; m.on = 0;
      if (m.mesh) m.mesh.visible = false;
      call(ctx.look, 'endTrail', m, 0);
    }
    this.ei = 0; this.fi = 0;
    this.killed = false; this.blast2 = false; this.built = false;
  }

  // Starts avalanche event e again and runs it on for `secs` seconds: silently, with
  // its particles only over the last 3 s.
  slide(e, secs) {
    this.P(e.p, 0, _p);
    if (!this.av.trigger(_p.x, _p.z, 0, e.c)) return;
    let left = fin(secs) ? Math.min(secs, SLIDE) : 0;
    while (left > 1e-9) {
      const h = Math.min(SEEK_STEP, left);
      this.av.update(h, left <= 3 ? this._fx.P : null, null, null, null);
      left -= h;
    }
  }

  // The playback speed now.
  rate() {
    return typeof this.name === 'string' ? rate(this.name, this.T - this.kill, this.age) : 1;
  }

  // Re-flies r seconds of recorded time.
  world(r) {
    const F = this.F, ctx = this.ctx;
    if (!F.length) return;
    if (!(r >= 0)) r = 0;
    this.T += r;
    const T = this.T;
    // 1. The frames around the playback time.
    let i = this.fi;
    if (i >= F.length || F[i].t > T) i = frameAt(F, T);
    while (i + 1 < F.length && F[i + 1].t <= T) i++;
    this.fi = i;
    const A = F[i], B = i + 1 < F.length ? F[i + 1] : null;
    const k = B && B.t > A.t ? clamp((T - A.t) / (B.t - A.t), 0, 1) : 0;
    const cam = ctx.cam ? ctx.cam.position : null;
    // 2. The copies.
    const hideS = this.name === 'guncam';
    for (let j = 0; j < this.planes.length; j++) fly(this, this.planes[j], A, B, k, r, cam, hideS);
    const V = this.V;
    if (V && V.J.root && V.J.root.visible) {
      this.last.copy(V.pos);
      if (!this.killed) this.b.copy(V.pos);
    }
    wing(this, r);
    // 3. Munitions; ribbon trails age on the recorded clock (the live game is paused).
    munitions(this, A, B, k, r);
    call(ctx.look, 'ageTrails', r, this.mu);
    // 4. Events up to now.
    const E = this.E;
    while (this.ei < E.length && E[this.ei].t <= T) event(this, E[this.ei++]);
    // 6. The kill.
    if (!this.killed && T >= this.kill) {
      this.killed = true;
      if (this.how !== 'crash') this.impact();
    }
    if (this.killed && !this.blast2 && T >= this.kill + 0.42) {
      this.blast2 = true;
      if (this.how !== 'crash' && V && V.J.root && V.J.root.visible) {
        this.blast(0.6, V.pos, V.vel);
        sound(this, 'boom', V.pos, 0.5);
      }
    }
    // 7. Avalanches, rounds, sparks; then the streaks.
    this.av.update(r, this._fx.P, null, null, this.silent ? null : this._rumble);
    this.rounds.update(r);
    this.sparks.update(r, this._fx.P);
    // Flying silently, only the last picture is drawn (at the end of the seek).
    streaks(this, r, this.silent ? null : ctx.trc);
  }

  // The effects target for the weapon looks.
  fx() { return this._fx; }

  // Draws munition record m from its weapon definition: motor, trail, pose, flame, flash.
  dressed(m, dt) {
    const a = m.arm, look = this.ctx.look;
    if (!a) return;
    const M = a.motor || EMPTY, type = M.type;
    if (type === 'hang' && m.wake === undefined && m.t > 1.2 && m.sp > 60) m.wake = m.t;
    const t = m.wake !== undefined ? m.t - m.wake : m.t;
    const delay = fin(M.delay) ? M.delay : 0.1, b1 = fin(M.burn) ? M.burn : 0, b2 = fin(M.burn2) ? M.burn2 : 0;
    let on = 0;
    if (type === 'fall' || type === 'glide' || (type === 'hang' && m.wake === undefined)) on = 0;
    else if (t > delay && t < delay + b1) on = 1;
    else if (b2 > 0 && t > delay && t < delay + b1 + b2) on = 0.45;
    m.on = on;
    if (look && typeof look.trail === 'function') look.trail(this._fx, m, a.look, M, m.prev, m.pos, 40, 1, dt);
    if (typeof a.pose === 'function' && m.mesh) a.pose(m.mesh, m.t, dt);
    if (m.fl) call(look, 'setFlame', m.fl, m, on);
    if (on > 0 && a.look && a.look.flash) this._fx.P.add(m.pos.x, m.pos.y, m.pos.z, 0, 0, 0, GLOW);
  }

  // A blast of strength k at p moving with v: fire and rising smoke.
  blast(k, p, v) {
    blastAt(this, k, p, v);
  }

  // The kill's own impact on the victim, by the weapon's film impact sort.
  impact() {
    hit(this);
  }

  // The fixed points of shot `name`: a side and a k, and where it stands.
  plan(name) {
    planShot(this, name);
  }

  // One frame: the recorded time flown at the shot's speed, the next shot when this
  // one is over, the camera. Any fault ends the replay instead of the game.
  step(dt) {
    if (this.done) return 0;
    try {
      if (this._first) this._first = false; else this.cut = false;
      const d = fin(dt) ? clamp(dt, 0, 0.25) : 0;
      const r = d * this.rate();
      this.world(r);
      this.age += d;
      this.run += d;
      if (this.T - this.kill >= this.shot[2] || this.age > 7) this.nextShot();
      if (!this.done) this.camera(d);
      this.shake *= Math.exp(-3 * d);
      return r;
    } catch (err) {
      console.error('replay stopped:', err);
      this.done = true;
      return 0;
    }
  }

  // Places the camera for the shot now playing.
  camera(dt) {
    const cam = this.ctx.cam;
    if (!cam || !this.V) return;
    this.S = (this.withS && this.shooter) || this.V;
    const mr = this.mun && this.mun.rec;
    this.mm = mr && mr.shown ? mr : null;
    this.d = this.T - this.kill;
    const o = this.view, g = this.age;
    if (typeof this.name === 'function') {
      this.name(cam, this, g);
      o.hard = true; o.wob = 0; o.fov = cam.fov; o.focus = this.V; o.munition = false; o.roll = 0; o.dof = 0; o.vis = 0;
      o.p.copy(cam.position);
      o.at.copy(cam.position).add(cam.getWorldDirection(_h));
      o.up.copy(UP);
    } else aim(this, this.name, g, o);
    // Nothing that is not a number reaches the camera.
    if (!finV(o.p)) o.p.copy(finV(this.cp) ? this.cp : this.last);
    if (!finV(o.at) || o.at.distanceToSquared(o.p) < 1e-6) o.at.copy(o.p).add(NEG_Z);
    if (!finV(o.up) || o.up.lengthSq() < 1e-9) o.up.copy(UP);
    const floor = groundH(o.p.x, o.p.z) + 2;
    if (!(o.p.y >= floor)) o.p.y = floor;
    _m.lookAt(o.p, o.at, o.up);
    _q.setFromRotationMatrix(_m);
    if (!fin(_q.x + _q.y + _q.z + _q.w)) _q.identity();
    if (o.hard || this.cut || !finV(this.cp)) { this.cp.copy(o.p); this.cq.copy(_q); } else {
      const e = 1 - Math.exp(-o.slow * dt);
      this.cp.lerp(o.p, e);
      this.cq.slerp(_q, e);
    }
    const fov = fin(o.fov) ? clamp(o.fov, 1, 120) : 50;
    const a = o.wob * 0.0032 * fov / 50, s = this.shake * 0.016 * fov / 50, T = this.run;
    this.wq.set(wob(3.1, a, T) + rnd(s), wob(2.3, a, T) + rnd(s), wob(1.7, 0.8 * a, T) + rnd(0.6 * s) + 0.5 * o.roll, 1).normalize();
    cam.position.copy(this.cp);
    cam.quaternion.copy(this.cq).multiply(this.wq);
    if (Math.abs(cam.fov - fov) > 0.01) { cam.fov = fov; cam.updateProjectionMatrix(); }
    cam.updateMatrixWorld();
    this.vis = o.vis; this.dof = o.dof;
    this.focus = o.focus;
    const dl = o.at.distanceTo(o.p);
    let foc = dl > 200 && this.name !== 'mchase' ? dl : o.munition && this.mm ? this.mm.pos.distanceTo(cam.position)
      : o.focus ? o.focus.pos.distanceTo(cam.position) : dl;
    if (!fin(foc)) foc = 100;
    this.foc = Math.max(1.5, foc);
  }

  // Frees every copy, the torn wing, the munition models, the slug and the trails.
  dispose() {
    if (this.disposed) return;
    this.disposed = true;
    const ctx = this.ctx;
    for (const p of this.planes) { try { p.dispose(); } catch (err) { console.error(err); } }
    this.planes.length = 0;
    this.a.clear();
    const tw = this.tw.mesh;
    if (tw) { if (tw.parent) tw.parent.remove(tw); tw.geometry.dispose(); tw.material.dispose(); this.tw.mesh = null; }
    for (const m of this.muAll || []) freeMun(ctx, m);
    this.mu.length = 0; this.mm_.clear(); this.muAll = [];
    if (this.slug) {
      if (this.slug.parent) this.slug.parent.remove(this.slug);
      if (this.slugOwn) this.slug.traverse((o) => { if (o.geometry) o.geometry.dispose(); if (o.material) o.material.dispose(); });
      this.slug = null;
    }
    this.sparks.clear(); this.rounds.clear(); this.av.l.length = 0;
    if (ctx.trc && typeof ctx.trc.put === 'function') { call(ctx.trc, 'begin'); call(ctx.trc, 'end'); }
    this.done = true;
  }
}
