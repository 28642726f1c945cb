// What hangs on one aircraft: counts, cooldowns, heat, charge and spin; guns, beams,
// rails, stores and decoys fired through one `fire`; salvos rippled; ground service;
// the visible stores on the stations; and the short forms a squad friend's rack
// travels in. run, fire and its kinds run every step: they use the module's scratch
// objects and allocate nothing.
import { Vector3 } from 'three';
import { S, net, rec } from '../core/state.js';
import { clamp, random, rnd, wrap } from '../core/math.js';
import { tell } from '../core/plug.js';
import { ev } from '../net/room.js';
import { rayGround } from '../render/world.js';
import { cloudAt } from '../world/sight.js';
import { rumble } from '../ui/pad.js';
import { arm, armIndex } from './index.js';
import { launch, decoy as throwDecoy, snowfall, addBullet } from './sim.js';
import { worth, strike } from './warhead.js';
import { build, extent, mouths } from './kit.js';
import { fx, beam, streak, impact, surface, MUZZLES } from './look.js';
import { play } from './sound.js';
import { from } from './table.js';

// Kinds fired every step while the button is held.
export const HELD = Object.freeze(['gun', 'beam', 'rail']);
const held = (a) => HELD.includes(a.kind);
const FALLING = ['fall', 'late', 'glide', 'cruise', 'hang'];
// Visible stores per station; anything beyond rides as spare (a definition may carry
// thousands, a station never shows more than a rack's worth).
const MOST_SHOWN = 24;
const MOST_HITS = 64;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
const own = Object.prototype.hasOwnProperty;
const pick = (v) => (Array.isArray(v) ? num(v[S.diff], num(v[1], num(v[0], 0))) : v);

// Scratch, used within one call only.
const _o = new Vector3();
const _d = new Vector3();
const _e = new Vector3();
const _v = new Vector3();
const _w = new Vector3();
const _m = new Vector3();

// Ray walking results: reused hit records and the far end.
const HITS = [];
for (let i = 0; i < MOST_HITS; i++) HITS.push({ t: 0, v: null, prop: false });
const ray = { n: 0, far: 0, ground: false };
function addHit(v, t, prop) {
  if (ray.n >= MOST_HITS) return;
  const h = HITS[ray.n++];
  h.v = v; h.t = t; h.prop = prop;
}
// What a beam or rail strike tells its victim.
const INFO = { id: null, at: null, dir: null, mid: null };
const info = (a, at, d) => { INFO.id = a.id; INFO.at = at; INFO.dir = d; return INFO; };

// The station records of a plane's aircraft by id, and the built ones of its model.
function stationDef(p, id) {
  const list = p && p.craft && Array.isArray(p.craft.stations) ? p.craft.stations : [];
  for (const s of list) if (s && s.id === id) return s;
  return null;
}
function stationBuilt(p, id) {
  const st = p && p.J && p.J.stations;
  if (!st || typeof st !== 'object') return null;
  if (Array.isArray(st)) return st.find((s) => s && s.id === id) || null;
  return own.call(st, id) ? st[id] : null;
}
const fitsOf = (s) => (s && Array.isArray(s.fits) ? s.fits : []);

// The signature of a filtered loadout: station id, a colon and the weapon's index.
export function sigOf(load) {
  let out = '';
  for (const k of Object.keys(load || {})) {
    const w = load[k];
    if (out) out += ',';
    out += k + ':' + (w ? armIndex(arm(w)) : '');
  }
  return out;
}

// A tube on a station marked off, which went with a cut wing.
const gone = (t) => !!(t.st && t.st.off);

export class Group {
  constructor(a) {
    this.arm = a;
    this.tubes = [];
    this.stations = [];
    this.n = 0;
    this.max = 0;
    this.spare = 0;
    this.cool = 0;
    this.heat = 0;
    this.charge = 0;
    this.spin = 0;
    this.acc = 0;
    this.jam = false;
    this.held = false;
    this.on = false;
    this.was = false;
    this.at = null;
    this.pods = [];
    this.target = null;
    this.lit = null;
    this._lit = new Vector3();
    this.pod = 0; // which pod fires next
    this.dose = 0; // beam damage owed to `sink`
    this.doseT = 0;
    this.sink = null;
    this.recT = 0;
  }

  // Stores on a station gone with its wing are not counted.
  get left() {
    if (!this.tubes.length) return this.n;
    let k = this.spare;
    for (const t of this.tubes) if (t.full && !gone(t)) k++;
    return k;
  }

  set left(v) {
    if (!fin(v)) return;
    if (v < 0) v = 0;
    if (!this.tubes.length) { this.n = v; return; }
    let d = Math.round(v) - this.left;
    if (d < 0) {
      const s = Math.min(this.spare, -d);
      this.spare -= s;
      d += s;
      for (let i = this.tubes.length - 1; i >= 0 && d < 0; i--) if (this.tubes[i].full && !gone(this.tubes[i])) { this.tubes[i].full = false; d++; }
    } else if (d > 0) {
      for (let i = 0; i < this.tubes.length && d > 0; i++) if (!this.tubes[i].full && !gone(this.tubes[i])) { this.tubes[i].full = true; d--; }
      this.spare += d;
    }
    this.show();
  }

  next() {
    // A station marked off went with a cut wing: nothing is fired from it.
    for (const t of this.tubes) if (t.full && !gone(t)) return t;
    return null;
  }

  show() {
    for (const t of this.tubes) if (t.obj) t.obj.visible = t.full && !t.hide;
  }
}

// Internal models: the ejector beams under stations that carry several stores.
const slabs = (w2) => (k) => { k.slab(0.1, 0.12, 0.95, 0, 0.04, 0, 'grey', 0.3); k.slab(w2, 0.05, 0.5, 0, -0.03, 0, 'dark', 0.3); };
const BEAMS = {
  2: { id: '#beam2', top: 0.1, model: slabs(0.36) },
  3: { id: '#beam3', top: 0.1, model: slabs(0.2) },
};

function hangAt(J, st, mesh, x, y, z) {
  const node = st && st.node;
  if (!node || typeof node.add !== 'function') return false;
  // A model whose stations all hang from its root places them by their own position.
  const at = node === J.root && Array.isArray(st.at) ? st.at : null;
  mesh.position.set(x + (at ? num(at[0], 0) : 0), y + (at ? num(at[1], 0) : 0), z + (at ? num(at[2], 0) : 0));
  node.add(mesh);
  return true;
}

export class Rack {
  constructor(p, load) {
    this.p = p;
    this.load = load || {};
    this.groups = [];
    this.sel = 0;
    this.gun = null;
    this.decoys = [];
    this.queue = [];
    this.objs = [];
    this.far = 0;
    this.snap = null; // counts when ground service began
    const J = (p && p.J) || {};
    const shade = J.shade;
    for (const sid of Object.keys(this.load)) {
      const wid = this.load[sid];
      if (!wid) continue;
      const a = arm(wid);
      // Only the weapon named: never a stand-in for one that is unknown or faulty.
      if (a.id !== wid) continue;
      const sd = stationDef(p, sid);
      const fits = fitsOf(sd);
      if (a.kind === 'decoy') {
        if (a.pack && typeof a.pack === 'object') {
          for (const did of Object.keys(a.pack)) {
            const d = arm(did);
            if (d.id === did && d.decoy) this.decoys.push(this.counted(d, a.pack[did], sid));
          }
        } else if (a.decoy) this.decoys.push(this.counted(a, a.load, sid));
        continue;
      }
      if (held(a) && (sid === 'gun' || fits.includes('gun'))) {
        const g = this.counted(a, a.load, sid);
        const sb = stationBuilt(p, sid);
        const at = (sb && Array.isArray(sb.at) && sb.at) || (sd && Array.isArray(sd.at) && sd.at) || null;
        g.at = at ? [num(at[0], 0), num(at[1], 0), num(at[2], 0)] : null;
        this.gun = g;
        continue;
      }
      let g = this.groups.find((x) => x.arm === a);
      if (!g) { g = new Group(a); this.groups.push(g); }
      g.stations.push(sid);
      const per = Math.max(0, Math.floor(num(a.load, 1)));
      g.max += per;
      this.hang(g, sid, sd, per, fits.includes('bay'), J, shade);
    }
    for (const g of this.groups) {
      g.tubes.sort((u, v) => u.i - v.i || u.s - v.s);
      if (held(g.arm)) { g.tubes.length = 0; g.n = g.max; }
      g.show();
    }
    this._all = [];
    if (this.gun) this._all.push(this.gun);
    this._all.push(...this.groups, ...this.decoys);
  }

  counted(a, n, sid) {
    const g = new Group(a);
    g.n = g.max = Math.max(0, Math.floor(num(n, 0)));
    g.stations.push(sid);
    return g;
  }

  // Hangs `per` stores of group g on one station.
  hang(g, sid, sd, per, bay, J, shade) {
    const a = g.arm;
    const s = g.stations.length - 1;
    const sb = stationBuilt(this.p, sid);
    const x = Math.abs(num(sb && Array.isArray(sb.at) ? sb.at[0] : sd && Array.isArray(sd.at) ? sd.at[0] : 0, 0));
    const node = sb && sb.node;
    const keep = (o) => { this.objs.push({ o, x, st: sb }); return o; };
    if (held(a)) {
      if (node) {
        const m = build(a, shade);
        if (hangAt(J, sb, m, 0, 0, 0)) g.pods.push(keep(m));
      }
      return;
    }
    const shown = Math.min(per, MOST_SHOWN);
    g.spare += per - shown;
    if (typeof a.pod === 'function') {
      let launcher = null;
      if (node) {
        launcher = build(a, shade, 'pod');
        if (hangAt(J, sb, launcher, 0, 0.075 - this.topOf(a, 'pod'), 0)) keep(launcher); else launcher = null;
      }
      const mouth = mouths(a);
      for (let i = 0; i < shown; i++) {
        const m = mouth.length ? mouth[i % mouth.length] : null;
        g.tubes.push({ i, s, id: sid, st: sb, full: true, hide: bay, x, pod: launcher, at: m ? new Vector3(m[0], m[1], m[2]) : new Vector3() });
      }
      return;
    }
    const R = 0.12 + 0.4 * num(extent(a).x, 0);
    const top = this.topOf(a, 'model');
    for (let i = 0; i < shown; i++) {
      let ox = 0, oy = 0;
      if (shown === 2) { ox = i ? R : -R; oy = -0.1; } else if (shown > 2) { ox = i % 2 ? R : -R; oy = -(0.1 + 2 * R * Math.floor(i / 2)); }
      let obj = null;
      if (node) {
        obj = build(a, shade);
        if (hangAt(J, sb, obj, ox, oy + 0.075 - top, 0)) keep(obj); else obj = null;
      }
      g.tubes.push({ i, s, id: sid, st: sb, full: true, hide: bay, x, obj });
    }
    if (shown > 1 && node && shade !== undefined && shade !== null) {
      const b = BEAMS[shown === 2 ? 2 : 3];
      const m = build(b, shade);
      if (hangAt(J, sb, m, 0, 0.075 - 0.1, 0)) keep(m);
    }
  }

  topOf(a, what) {
    if (fin(a.top)) return a.top;
    const e = extent(a, what);
    if (fin(e.top) && e.top > 0) return e.top;
    return Math.min(num(e.y1, 0), 0.25);
  }

  get main() { return this.groups[this.sel] || null; }

  get guided() {
    const seeks = (g) => !!(g && g.arm.seek && g.arm.seek.type && g.arm.seek.type !== 'none');
    const m = this.main;
    if (seeks(m)) return m;
    for (const g of this.groups) if (seeks(g)) return g;
    return null;
  }

  get decoy() {
    const D = this.decoys;
    if (D.length < 2) return D[0] || null;
    let best = null, bd = Infinity;
    const p = this.p;
    for (const m of S.msls) {
      if (!m || m.tgt !== p || !m.pos || !p || !p.pos) continue;
      const d = m.pos.distanceToSquared(p.pos);
      if (d < bd) { bd = d; best = m; }
    }
    if (best) {
      const F = (best.arm && best.arm.seek && best.arm.seek.fooledBy) || {};
      for (const g of D) if (g.left > 0 && num(F[g.arm.decoy && g.arm.decoy.as], 0) !== 0) return g;
    }
    for (const g of D) if (g.left > 0) return g;
    return D[0];
  }

  get empty() {
    if (this.gun && this.gun.left > 0) return false;
    for (const g of this.groups) if (g.left > 0) return false;
    return true;
  }

  get low() {
    let l = 0, m = 0;
    for (const g of this.groups) { l += g.left; m += g.max; }
    if (l < m / 2) return true;
    return !!this.gun && this.gun.left < 0.39 * this.gun.max;
  }

  slot(s) {
    if (s === 'gun') return this.gun;
    if (s === 'decoy') return this.decoy;
    if (s instanceof Group) return s;
    return this.main;
  }

  ready(id) {
    let g = id instanceof Group ? id : null;
    if (!g) for (const x of this._all) if (x.arm.id === id) { g = x; break; }
    return !!g && g.left > 0 && g.cool <= 0 && !g.jam;
  }

  select(d = 1) {
    const n = this.groups.length;
    if (!n) return false;
    const step = d < 0 ? -1 : 1;
    let j = this.sel;
    for (let i = 1; i <= n; i++) {
      j = (((this.sel + i * step) % n) + n) % n;
      if (this.groups[j].left > 0) break;
    }
    const changed = j !== this.sel;
    this.sel = j;
    this.groups[j].charge = 0;
    return changed;
  }

  pick(id) {
    const i = this.groups.findIndex((g) => g.arm.id === id);
    if (i < 0) return false;
    this.sel = i;
    return true;
  }

  all() { return this._all; }

  fire(slot, target = null, dt = 1 / 60) {
    const g = this.slot(slot);
    if (!g) return false;
    const a = g.arm, F = a.fire || {}, p = this.p;
    switch (a.kind) {
      case 'decoy': {
        if (g.left <= 0 || g.cool > 0) return false;
        if (p === S.me) g.n = Math.max(0, g.n - 1);
        g.cool = num(F.cooldown, 0);
        throwDecoy(a, p);
        if (p === S.me && net.on) ev('fl', armIndex(a));
        return true;
      }
      case 'gun': return this.shoot(g, dt);
      case 'beam': return this.lance(g, target, dt, false);
      case 'rail': {
        if (g.left <= 0 || g.cool > 0) return false;
        g.held = true;
        g.target = target;
        g.charge = Math.min(1, g.charge + dt / num(F.charge, 1));
        return true;
      }
      default: {
        if (g.left <= 0 || g.cool > 0) return false;
        if (!g.next() && g.spare <= 0) return false;
        g.cool = fin(F.cooldown) ? F.cooldown : fin(F.rate) && F.rate > 0 ? 1 / F.rate : 0.4;
        const n = Math.min(Math.max(1, Math.floor(num(F.salvo, 1))), g.left);
        const list = Array.isArray(target) ? target : null;
        const tg = (i) => (list ? (list.length ? list[i % list.length] : null) : target);
        const gap = num(F.gap, 0.08);
        for (let i = 1; i < n; i++) this.queue.push({ g, tgt: tg(i), t: i * gap, i });
        this.release(g, tg(0), 0);
        if (p === S.me && fin(F.kick) && F.kick > S.shake) S.shake = F.kick;
        return true;
      }
    }
  }

  release(g, tgt, n) {
    const p = this.p;
    const t = g.next();
    if (!t && g.spare <= 0) return null;
    let at = null;
    if (t) {
      t.full = false;
      if (t.pod && t.pod.parent) {
        t.pod.updateWorldMatrix(true, false);
        at = t.pod.localToWorld(_o.copy(t.at));
      } else if (t.obj && !t.hide && t.obj.parent) {
        t.obj.updateWorldMatrix(true, false);
        at = t.obj.getWorldPosition(_o);
      } else if (t.st && t.st.node && typeof t.st.node.localToWorld === 'function') {
        t.st.node.updateWorldMatrix(true, false);
        const a = t.st.node === (p.J && p.J.root) && Array.isArray(t.st.at) ? t.st.at : null;
        at = t.st.node.localToWorld(_o.set(a ? num(a[0], 0) : 0, a ? num(a[1], 0) : 0, a ? num(a[2], 0) : 0));
      }
      if (t.obj) t.obj.visible = false;
    } else g.spare--;
    // Not drawn yet: the plane's own launch point is better than one far away.
    if (at && (!p.pos || at.distanceToSquared(p.pos) > 900)) at = null;
    const M = g.arm.motor;
    if (at && M && FALLING.includes(M.type) && p.u) at.addScaledVector(p.u, -0.25);
    const live = tgt && tgt.alive !== false;
    const m = launch(g.arm, p, live ? tgt : null, at ? { at, n } : { n });
    if (p === S.me && this.main === g && g.left <= 0) this.select(1);
    return m || null;
  }

  muzzle(g, out) {
    const p = this.p;
    if (g.pods.length) {
      const pod = g.pods[g.pod++ % g.pods.length];
      if (g.pod >= g.pods.length) g.pod = 0;
      pod.updateWorldMatrix(true, false);
      return pod.localToWorld(out.set(0, 0, num(extent(g.arm).z0, 0)));
    }
    const a = g.at;
    if (a) out.set(a[0], a[1], a[2]);
    else out.set(p.foe ? 0.8 : 0.75, 0.5, -5.6);
    return out.applyQuaternion(p.q).add(p.pos);
  }

  round(g, back, spread, dmg) {
    const p = this.p, a = g.arm, R = a.round || {};
    this.muzzle(g, _m);
    _d.set(p.f.x + rnd(spread), p.f.y + rnd(spread), p.f.z + rnd(spread)).normalize();
    const sp = num(R.speed, 1050);
    const vx = _d.x * sp + p.vel.x, vy = _d.y * sp + p.vel.y, vz = _d.z * sp + p.vel.z;
    S.shotN++;
    const every = Math.max(1, Math.floor(num(R.tracer, 4)));
    const b = addBullet(_m.x + vx * back, _m.y + vy * back, _m.z + vz * back, vx, vy, vz, p.foe, S.shotN % every === 0, dmg, p, a);
    if (b.tr) rec.event('gun', { p: [b.x, b.y, b.z], v: [vx, vy, vz], foe: b.foe, a: armIndex(a), by: p.id });
    return b;
  }

  // Every step the trigger is held.
  shoot(g, dt) {
    if (g.left <= 0) return false;
    g.on = true;
    const a = g.arm, F = a.fire || {}, p = this.p;
    if (fin(F.spool) && F.spool > 0) {
      g.spin = Math.min(1, g.spin + dt / F.spool + dt * 0.001);
      if (g.spin < 0.65) return true;
    }
    const rate = num(F.rate, 10);
    g.acc = Math.min(g.acc + dt, 12 / rate + dt);
    let due = Math.min(12, Math.floor(g.acc * rate + 1e-9));
    g.acc -= due / rate;
    if (g.acc < 0) g.acc = 0;
    if (due > g.left) due = Math.floor(g.left);
    const spread = num(F.spread, 0), dmg = num(a.round && a.round.dmg, 0);
    for (let i = 0; i < due; i++) this.round(g, i / rate, spread, dmg);
    g.left = Math.max(0, g.left - due);
    if (due > 0) {
      if (p === S.me) {
        const kick = num(F.kick, 0.17);
        if (kick > S.shake) S.shake = kick;
        rumble(0.35 + (kick > 0.3 ? 0.5 : 0), 0.8, 80);
      }
      this.flash(g, 'flash');
      const shot = a.sound && a.sound.shot;
      if (shot) play(shot, p === S.me ? undefined : p.pos);
    }
    return true;
  }

  // The muzzle effect of a group, when the effects name one that can be drawn.
  flash(g, dflt) {
    const f = from(MUZZLES, g.arm.look && g.arm.look.muzzle, dflt);
    if (typeof f !== 'function') return;
    this.muzzle(g, _w);
    f(fx, _w, this.p.f, 1, this.p);
  }

  // Aim from the muzzle along the nose, or straight at a target close enough to it.
  aim(g, target, k) {
    const p = this.p;
    this.muzzle(g, _o);
    _d.copy(p.f);
    const T = Array.isArray(target) ? target[0] : target;
    if (T && T.alive && T.pos) {
      _v.copy(T.pos).sub(_o);
      const l = _v.length();
      if (l > 1e-6) {
        _v.multiplyScalar(1 / l);
        const assist = num(g.arm.beam && g.arm.beam.assist, 0) * k;
        if (Math.acos(clamp(_v.dot(p.f), -1, 1)) <= assist) _d.copy(_v);
      }
    }
  }

  // One step of a beam; `show` draws it without heat or damage (a friend's, or a film's).
  lance(g, target, dt, show) {
    if (g.jam) return false;
    g.on = true;
    const a = g.arm, F = a.fire || {}, B = a.beam || {}, p = this.p, me = p === S.me;
    if (!show) {
      g.heat += num(F.heat, 0) * dt;
      if (g.heat >= 1) { g.heat = 1; g.jam = true; if (me) play('beamoff'); }
    }
    this.aim(g, target, me ? [1.5, 1, 0.6][S.diff] || 1 : 1);
    const w = num(B.r, 1) * (p.foe ? 0.9 : me ? [1.5, 1.2, 1][S.diff] || 1 : 1);
    walk(_o, _d, w, a, p, false);
    _e.copy(_o).addScaledVector(_d, ray.far);
    const hit = ray.n ? HITS[0] : null;
    if (hit && !hit.prop && hit.v.pos && hit.v.f) {
      // Onto the body: the nearest point of its nose axis, within 1.6 m either way.
      _v.copy(_e).sub(hit.v.pos);
      const along = clamp(_v.dot(hit.v.f), -1.6, 1.6);
      _v.copy(hit.v.pos).addScaledVector(hit.v.f, along);
      _e.lerp(_v, 0.8);
    }
    const c = Array.isArray(B.c) ? B.c : null;
    beam(_o, _e, c, num(B.w, 0.1) * (0.9 + 0.2 * random()), 0, g);
    this.flash(g, 'lance');
    g.lit = g._lit.copy(_e);
    if (hit) {
      impact(fx, a.look && a.look.impact, _e, hit.v.vel || null, 'metal');
      if (!show) {
        if (g.sink !== hit.v) { g.sink = hit.v; g.dose = 0; g.doseT = 0; }
        g.dose += worth(B.dps, p) * dt * (hit.prop ? 1.5 : 1);
        g.doseT += dt;
        if (g.doseT > 0.12) {
          strike(hit.v, g.dose, p, 'beam', info(a, _e, _d));
          if (me) { S.hitT = 0.2; if (!(hit.prop && hit.v.hard)) play('snap'); }
          g.dose = 0;
          g.doseT = 0;
        }
        if (hit.v === S.me) S.beamT = S.time;
      }
    } else if (ray.ground) impact(fx, a.look && a.look.impact, _e, null, surface(_e.x, _e.z));
    g.recT -= dt;
    if (g.recT <= 0) {
      g.recT = 0.03;
      rec.event('beam', { p: _o, q: _e, a: armIndex(a), by: p.id });
    }
    if (me && !show) {
      const kick = num(F.kick, 0);
      if (kick > S.shake) S.shake = kick;
      rumble(0.1, 0.6, 60);
    }
    return true;
  }

  slug(g) {
    const a = g.arm, F = a.fire || {}, B = a.beam || {}, p = this.p, me = p === S.me;
    g.cool = num(F.cooldown, 0);
    g.charge = 0;
    if (me) g.n = Math.max(0, g.n - 1);
    this.aim(g, g.target, me ? [1.5, 1, 0.6][S.diff] || 1 : 1);
    walk(_o, _d, num(B.r, 1) * (me ? [1.7, 1.35, 1][S.diff] || 1 : 1), a, p, true);
    _e.copy(_o).addScaledVector(_d, ray.far);
    let k = 1;
    const pierce = num(B.pierce, 1);
    for (let i = 0; i < ray.n; i++) {
      const h = HITS[i];
      const at = h.prop ? _v.copy(_o).addScaledVector(_d, h.t) : h.v.pos;
      impact(fx, a.look && a.look.impact, at, null, 'metal');
      rec.event('fx', { p: at, n: 'pop', s: 0.3 });
      if (me) { S.hitT = 0.35; if (!(h.prop && h.v.hard)) play('snap'); }
      strike(h.v, worth(B.dmg, p) * k, p, 'gun', info(a, at, _d));
      k *= pierce;
    }
    const dirt = ray.ground;
    railShow(a, _o, _e, p, dirt);
    if (dirt && a.warhead) snowfall(_e, p, a.warhead);
    const recoil = num(F.recoil, 0);
    if (recoil > 0 && fin(p.sp) && p.sp > 90) {
      const sp = Math.max(90, p.sp - recoil);
      if (p.vel && p.sp > 0) p.vel.multiplyScalar(sp / p.sp);
      p.sp = sp;
    }
    if (me) {
      const kick = num(F.kick, 0.5);
      if (kick > S.shake) S.shake = kick;
      rumble(1, 1, 260);
    }
    if (net.on && !p.remote) {
      tell('arms', 'rail', armIndex(a), wrap(Math.round(_o.x)), Math.round(_o.y), wrap(Math.round(_o.z)),
        wrap(Math.round(_e.x)), Math.round(_e.y), wrap(Math.round(_e.z)));
    }
  }

  run(dt) {
    const p = this.p;
    for (const g of this._all) {
      g.cool = Math.max(0, g.cool - dt);
      if (g.arm.kind === 'rail') {
        if (!g.held) {
          if (g.charge >= 0.98 && p.alive) this.slug(g);
          else g.charge = Math.max(0, g.charge - 2.5 * dt);
        }
        g.held = false;
      }
      if (!g.on) {
        g.spin = Math.max(0, g.spin - 1.1 * dt);
        g.heat = Math.max(0, g.heat - num(g.arm.fire && g.arm.fire.cool, 0.25) * dt);
        if (g.jam && g.heat < 0.3) g.jam = false;
        g.lit = null;
      }
      g.was = g.on;
      g.on = false;
    }
    // Due releases leave the queue in place (no splice: it would make a list each time).
    const Q = this.queue;
    let k = 0;
    for (let i = 0; i < Q.length; i++) {
      const q = Q[i];
      q.t -= dt;
      if (q.t > 0) { Q[k++] = q; continue; }
      if (p.alive && !p.gs) this.release(q.g, q.tgt, q.i);
    }
    Q.length = k;
  }

  frac() {
    const A = this._all;
    if (!A.length) return 1;
    let s = 0;
    for (const g of A) s += g.max > 0 ? clamp(g.left / g.max, 0, 1) : 1;
    return s / A.length;
  }

  work() {
    let s = 0;
    for (const g of this._all) s += Math.max(0, g.max - g.left) * num(g.arm.reload, 1);
    return s;
  }

  // Ground service, k the share done: counts rise from where they stood when it began.
  rearm(k) {
    if (!fin(k)) return;
    const A = this._all;
    if (!this.snap || k <= 0) this.snap = A.map((g) => g.left);
    const kk = clamp(k, 0, 1);
    for (let i = 0; i < A.length; i++) {
      const g = A[i];
      const start = Math.min(num(this.snap[i], 0), g.max);
      const want = start + (g.max - start) * kk;
      const v = g.tubes.length ? Math.floor(want + 0.01) : Math.round(want);
      if (v > g.left) g.left = v;
      g.heat = 0; g.charge = 0; g.cool = 0; g.jam = false;
    }
    if (kk >= 1) this.snap = null;
  }

  stock(id, n) {
    let g = null;
    for (const x of this._all) if (x.arm.id === id) { g = x; break; }
    if (!g) g = this.guided;
    if (!g || !fin(n)) return;
    g.max = Math.max(g.max, n);
    g.left = n;
  }

  sync(near) {
    for (const h of this.objs) h.o.scale.setScalar(near && !(h.st && h.st.off) ? 1 : 0.0001);
    for (const g of this._all) {
      if (!(g.spin > 0) || !g.pods.length) continue;
      for (const pod of g.pods) {
        const s = pod.userData && pod.userData.part && pod.userData.part.spin;
        if (s) s.rotation.z += g.spin * 0.6;
      }
    }
  }

  sig() { return sigOf(this.load); }

  // 0 nothing, 1 the gun fired in the last step, 2 the selected held store did.
  flag() {
    if (this.gun && this.gun.was) return 1;
    const m = this.main;
    return m && held(m.arm) && m.was ? 2 : 0;
  }

  state() {
    let counts = '';
    // Whole counts: a full stop inside one would split it in two.
    for (let i = 0; i < this.groups.length; i++) counts += (i ? '.' : '') + Math.floor(this.groups[i].left);
    return [this.sig(), counts, this.flag(), this.sel];
  }

  // A friend's state: counts clamped to what the rack can hold, flags and selection whole.
  hear(s) {
    if (!Array.isArray(s)) return;
    if (typeof s[1] === 'string' && s[1].length <= 400) {
      const parts = s[1].split('.', this.groups.length);
      for (let i = 0; i < parts.length; i++) {
        const x = parts[i] === '' ? NaN : Number(parts[i]);
        if (!fin(x)) continue;
        const g = this.groups[i], v = clamp(Math.round(x), 0, g.max);
        if (v !== g.left) g.left = v;
      }
    }
    this.far = Number.isInteger(s[2]) && s[2] >= 0 && s[2] <= 2 ? s[2] : 0;
    if (Number.isInteger(s[3])) this.sel = this.groups.length ? clamp(s[3], 0, this.groups.length - 1) : 0;
  }

  // A friend's gun or beam, for show.
  echo(dt) {
    const g = this.far === 2 ? this.main : this.gun;
    if (!g) return;
    if (g.arm.kind === 'beam') { this.lance(g, null, dt, true); return; }
    if (g.arm.kind !== 'gun') return;
    const per = (0.035 * 100) / num(g.arm.fire && g.arm.fire.rate, 100);
    g.acc = Math.min(g.acc + dt, 0.6);
    const S_ = g.arm.sound || {};
    while (g.acc >= per) {
      g.acc -= per;
      this.round(g, g.acc, 0.006, 0);
      if (S_.shot) play(S_.shot, this.p.pos);
      else if (S.time - S.foeGunT >= 0.16) { S.foeGunT = S.time; play(S_.far || 'gun', this.p.pos); }
    }
  }

  dispose() {
    for (const h of this.objs) if (h.o.parent) h.o.parent.remove(h.o);
    this.objs.length = 0;
    this.queue.length = 0;
  }
}

// Walks a ray from o along unit d with thickness w for weapon a fired by p; a rail
// (`through`) passes planes and stops at the first prop. Fills HITS and `ray`.
function walk(o, d, w, a, p, through) {
  const B = a.beam || {};
  const range = num(B.range, 1000);
  const g = rayGround(o, d, range);
  let far = Math.min(range, g);
  let ground = g < range;
  if (B.cloud) {
    let sum = 0;
    for (let s = 40; s < far; s += 60) {
      sum += cloudAt(o.x + d.x * s, o.y + d.y * s, o.z + d.z * s) * 60;
      if (sum > 110) { far = s; ground = false; break; }
    }
  }
  ray.n = 0;
  for (const q of S.planes) {
    if (!q || q === p || !q.alive || q.gone || q.gs || q.away || !!q.foe === !!p.foe || !q.pos) continue;
    _w.copy(q.pos).sub(o);
    const t = _w.dot(d);
    if (t < 0 || t > far) continue;
    if (_w.lengthSq() - t * t < w * w) addHit(q, t, false);
  }
  for (const q of S.props) {
    if (!q || !q.alive || !!q.foe === !!p.foe || !q.pos) continue;
    _w.copy(q.pos).sub(o);
    const t = _w.dot(d);
    if (typeof q.test === 'function') {
      const end = Math.min(far, t + 170);
      for (let s = Math.max(20, t - 170); s <= end; s += 14) {
        if (q.test(o.x + d.x * s, o.y + d.y * s, o.z + d.z * s, 0)) { addHit(q, s, true); break; }
      }
    } else if (t >= 0 && t <= far) {
      const r = num(q.r, 0) + 0.3 * w;
      if (_w.lengthSq() - t * t < r * r) addHit(q, t, true);
    }
  }
  let n = ray.n;
  // Nearest first (few hits: insertion sort, no allocation).
  for (let i = 1; i < n; i++) {
    const h = HITS[i];
    const v = h.v, t = h.t, pr = h.prop;
    let j = i - 1;
    while (j >= 0 && HITS[j].t > t) { HITS[j + 1].v = HITS[j].v; HITS[j + 1].t = HITS[j].t; HITS[j + 1].prop = HITS[j].prop; j--; }
    HITS[j + 1].v = v; HITS[j + 1].t = t; HITS[j + 1].prop = pr;
  }
  let stop = -1;
  for (let i = 0; i < n; i++) if (!through || HITS[i].prop) { stop = i; break; }
  if (stop >= 0) { n = stop + 1; far = HITS[stop].t; ground = false; }
  for (let i = n; i < MOST_HITS && HITS[i].v; i++) HITS[i].v = null;
  ray.n = n;
  ray.far = far;
  ray.ground = ground;
  return ray;
}

// Draws, sounds and records a rail shot of weapon a from o to e fired by p.
export function railShow(a, o, e, p, dirt) {
  streak(fx, o, e, a.beam || {});
  const f = from(MUZZLES, a.look && a.look.muzzle, 'rail');
  if (typeof f === 'function') { _v.copy(e).sub(o).normalize(); f(fx, o, _v, 1, p); }
  if (dirt) {
    const surf = surface(e.x, e.z);
    impact(fx, a.look && a.look.impact, e, null, surf);
    rec.event('fx', { p: e, n: 'snow', s: 0.5, sf: surf });
  }
  const snd = a.sound && a.sound.fire;
  if (snd) play(snd, p === S.me ? undefined : o);
  rec.event('rail', { p: o, q: e, a: armIndex(a), by: p ? p.id : 0 });
}
