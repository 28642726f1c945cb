// Flight recorder: the last seconds of flight as plain arrays, the effects reported
// meanwhile, and the best kills cut into clips for replays and films.

export const RATE = 45;       // frames a second, at most
export const KEEP = 19;       // seconds of frames and events kept
export const KEEP_AV = 60;    // seconds an avalanche event is kept
export const TAIL = 5;        // seconds recorded after a kill before it becomes a clip
export const LEAD = 13;       // seconds before the kill that a clip shows
export const CLIPS = 3;       // clips kept, best first

const STEP = 1 / RATE;
const NO_SHOOTER = -99;
// Expired entries are dropped from the front in batches, never one by one.
const BATCH = 64;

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

export class Recorder {
  constructor() {
    this.t = 0;
    this.acc = 0;
    this.ox = 0;
    this.oz = 0;
    this.req = [];
    this.clips = [];
    this.who = null;
    // Frames and events live in arrays with a head index: entries before the head
    // have expired and are cut away in batches (or when someone reads `f`/`e`).
    this._f = []; this._fh = 0;
    this._e = []; this._eh = 0;   // events other than avalanches
    this._a = []; this._ah = 0;   // avalanche events, kept longer
    this._ec = null;               // merged events, until the next change
    this._each = (m) => { this._mun(m); };
    this._rows = null;
  }

  // The frames, oldest first, covering the last 19 s.
  get f() {
    if (this._fh > 0) { drop(this._f, this._fh); this._fh = 0; }
    return this._f;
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

  clear() {
    this.t = 0; this.acc = 0; this.ox = 0; this.oz = 0;
    this.req = []; this.clips = [];
    this._f = []; this._fh = 0;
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
    if (this.req.length) this._cut();
  }

  _frame(planes, msls, remotes) {
    const ox = this.ox, oz = this.oz;
    const p = [];
    if (planes) for (let i = 0; i < planes.length; i++) {
      const a = planes[i];
      if (!a || a.gone || a.gs || a.away) continue;
      const sf = a.sf;
      p.push([a.id, a.pos.x + ox, a.pos.y, a.pos.z + oz, a.q.x, a.q.y, a.q.z, a.q.w,
        a.vel.x, a.vel.y, a.vel.z, a.g, a.burn, a.alive ? a.hp : -1, a.foe ? 1 : 0, a.aoa,
        (sf && sf.el) || 0, (sf && sf.rl) || 0, typeof a.wingOff === 'number' ? a.wingOff : -1, a.sp]);
    }
    const fr = { t: this.t, p, m: [] };
    if (typeof this.who === 'function') {
      const j = this.who();
      if (j) {
        if (Array.isArray(j)) fr.j = [j[0] + ox, j[1], j[2] + oz, j[3], j[4], j[5], j[6], j[7]];
        else if (j.pos && j.q) fr.j = [j.pos.x + ox, j.pos.y, j.pos.z + oz, j.q.x, j.q.y, j.q.z, j.q.w, j.pose || 0];
      }
    }
    this._rows = fr.m;
    if (msls) for (let i = 0; i < msls.length; i++) this._mun(msls[i]);
    if (remotes) {
      if (typeof remotes.forEach === 'function') remotes.forEach(this._each);
    }
    this._rows = null;
    this._f.push(fr);
  }

  _mun(m) {
    if (!m || !m.pos) return;
    const f = m.f || m.pos;
    const arm = m.arm && typeof m.arm === 'object' ? m.arm.id : m.arm;
    const by = m.o ? m.o.id : (m.by !== undefined ? m.by : 0);
    this._rows.push([m.id, m.pos.x + this.ox, m.pos.y, m.pos.z + this.oz, f.x, f.y, f.z, m.t, by, m.sp, arm]);
  }

  _prune() {
    const now = this.t;
    const f = this._f;
    while (this._fh < f.length && f[this._fh].t < now - KEEP) this._fh++;
    if (this._fh >= BATCH && this._fh * 2 >= f.length) { drop(f, this._fh); this._fh = 0; }
    const e = this._e, a = this._a;
    const eh = this._eh, ah = this._ah;
    while (this._eh < e.length && e[this._eh].t < now - KEEP) this._eh++;
    while (this._ah < a.length && a[this._ah].t < now - KEEP_AV) this._ah++;
    if (this._eh >= BATCH && this._eh * 2 >= e.length) { drop(e, this._eh); this._eh = 0; this._ec = null; }
    if (this._ah >= BATCH && this._ah * 2 >= a.length) { drop(a, this._ah); this._ah = 0; this._ec = null; }
    if (this._eh !== eh || this._ah !== ah) this._ec = null;
  }

  _cut() {
    let took = false;
    for (let i = 0; i < this.req.length; i++) {
      const r = this.req[i];
      if (this.t - r.t < TAIL) continue;
      this.req.splice(i--, 1);
      // A clip that cannot beat the three kept would be dropped at once: skip the copy.
      if (this.clips.length >= CLIPS && !(r.score > this.clips[this.clips.length - 1].score)) continue;
      const from = r.t - LEAD;
      const c = Object.assign({}, r);
      c.f = this._f.slice(after(this._f, this._fh, from));
      const e = this._e, a = this._a;
      const evs = [];
      let ei = after(e, this._eh, from), ai = this._ah;
      while (ei < e.length || ai < a.length) {
        if (ai >= a.length || (ei < e.length && e[ei].t <= a[ai].t)) evs.push(e[ei++]);
        else evs.push(a[ai++]);
      }
      c.e = evs;
      this.clips.push(c);
      took = true;
    }
    if (took) {
      this.clips.sort((x, y) => y.score - x.score);
      if (this.clips.length > CLIPS) this.clips.length = CLIPS;
    }
  }
}
