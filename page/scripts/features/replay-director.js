// Flight recorder: the last seconds of flight (kept as numbers, handed out as plain
// arrays), the effects reported meanwhile, and the best kills cut into clips for
// replays and films.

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
