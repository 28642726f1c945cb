// How the replay re-flies a clip: the clip's cast made once as it begins (copies of
// the jets, munition models, the munition that did it and the ridden round), then
// every frame the copies, the torn wing, the munitions, the recorded events and the
// streaks. Functions of the replay R; past a clip's first frame nothing allocates.
import { Vector3, Quaternion, Mesh, BoxGeometry, CapsuleGeometry, MeshStandardMaterial } from 'three';
import { clamp, random, rnd } from '../core/math.js';
import { groundH, rayGround } from '../render/world.js';
import { boom as fxBoom } from '../render/fx.js';
import { ss, frameAt, rowOf, munOf, TRAIL, FLAME, WING_SMOKE, FIRE, BLAST_SMOKE, FLASH } from './replay-world.js';

const NO_ONE = -99;
const MAX_COPIES = 60;
const MAX_MUNS = 160;
const SEEKING = ['missile', 'rocket', 'bomb', 'mine', 'drone'];
const NEG_Z = Object.freeze(new Vector3(0, 0, -1));
const UP = Object.freeze(new Vector3(0, 1, 0));
export const GLOW = Object.freeze({ life: 0.045, s0: 3.2, s1: 3.6, heat: 0, a: 1, alb: 0.8, drag: 1, grav: 0 });
export const PIERCE = Object.freeze([70, 48, 34]);
export const PIERCE_BACK = Object.freeze([60, 40, 24]);
export const MOLTEN = Object.freeze([60, 30, 10]);
export const SHRED = Object.freeze([44, 22, 8]);
const TR_FOE = Object.freeze([7, 22, 6]);
const TR_US = Object.freeze([40, 13, 4]);
const BEAM_C = Object.freeze([40, 26, 60]);
const EMPTY = Object.freeze({});
const SORTS = ['pierce', 'burn', 'shred', 'spark', 'blast'];

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const call = (o, name, a, b, c, d, e, f) => (o && typeof o[name] === 'function' ? o[name](a, b, c, d, e, f) : undefined);

const _p = new Vector3(), _v = new Vector3(), _w = new Vector3(), _e = new Vector3(), _k = new Vector3();
const _q = new Quaternion(), _r = new Quaternion();
const _ax = new Vector3(), _h = new Vector3();

// A random unit vector.
export function unit(out) {
  for (let i = 0; i < 8; i++) {
    out.set(rnd(1), rnd(1), rnd(1));
    const l = out.lengthSq();
    if (l > 1e-4 && l <= 1) return out.multiplyScalar(1 / Math.sqrt(l));
  }
  return out.set(0, 1, 0);
}

// A handheld wobble term of frequency f and size x at time T.
export const wob = (f, x, T) => x * Math.sin(f * T) + 0.5 * x * Math.sin(2.3 * f * T + 1.7);

// n sparks from `at` along h (back −1 for the far side's reverse), on top of velocity vv.
export function burst(S, at, vv, h, n, sp0, sp1, life, col, w, spread, back) {
  for (let i = 0; i < n; i++) {
    const s = sp0 + (sp1 - sp0) * random();
    S.add(at.x, at.y, at.z, vv.x + h.x * s * back + rnd(spread), vv.y + h.y * s * back + rnd(spread),
      vv.z + h.z * s * back + rnd(spread), life, col[0], col[1], col[2], w);
  }
}

// Ages and moves the particles without sorting them (the silent flight of a seek:
// only the last picture is drawn).
export function age(parts, dt) {
  if (!parts || !(dt > 0)) return;
  if (typeof parts.age === 'function') parts.age(dt);
  else if (typeof parts.update === 'function') parts.update(dt, null, null);
}

// Of n points gen() makes, the first from which the ground does not hide c (a ray to
// it meets the terrain no sooner than 30 m short of it), else the first.
export function sightFrom(c, n, gen, out) {
  let first = false;
  for (let i = 0; i < n; i++) {
    const p = gen();
    if (!first) { out.copy(p); first = true; }
    _k.subVectors(c, p);
    const L = _k.length();
    if (!(L > 1)) continue;
    _k.multiplyScalar(1 / L);
    if (rayGround(p, _k, L) >= L - 30) return out.copy(p);
  }
  return out;
}

// A copy back in the air: alive, whole, hidden until a frame shows it.
export function revive(p) {
  p.alive = true; p.hp = 100; p.wingOff = -1; p.shown = false;
  if (p.sys) { p.sys.WL = 1; p.sys.WR = 1; }
  try { if (typeof p.apply === 'function') p.apply(); } catch { /* a half-built copy keeps its look */ }
  if (p.J && p.J.root) p.J.root.visible = false;
  if (p.pl) for (const m of p.pl) m.visible = false;
  if (p.tr) for (const t of p.tr) t.clear();
  if (p.con) p.con.clear();
}

// A replay's munition freed with the replay: its ribbon goes at once, as the replay's
// world does, rather than fading over the game it hands back to.
export function freeMun(ctx, m) {
  if (m.mesh && m.mesh.parent) m.mesh.parent.remove(m.mesh);
  if (m.fl) call(ctx.look, 'freeFlame', m.fl);
  call(ctx.look, 'endTrail', m, true);
  m.mesh = null; m.fl = null;
}

// ---- A clip begins ----------------------------------------------------------------------

// Everything the clip needs made at once: copies, munition models, the munition that
// did it, the round to ride, the shooter on screen, the shot list; then its first shot.
export function begin(R, c) {
  const ctx = R.ctx, F = R.F;
  R.by = c.by === undefined || c.by === null ? NO_ONE : c.by;
  R.how = typeof c.how === 'string' ? c.how : 'crash';
  R.W = c.arm !== null && c.arm !== undefined && typeof ctx.arm === 'function' ? ctx.arm(c.arm) || null : null;
  const title = R.W && R.W.film && typeof R.W.film.title === 'string' ? R.W.film.title.slice(0, 24) : undefined;
  if (title) c.title = title; else delete c.title;
  const mine = (R.casts && R.casts[R.n]) || cast(R, F);
  // The one torn wing a replay keeps, made before anything dies.
  if (!R.tw.mesh) {
    const m = new Mesh(new BoxGeometry(1, 0.12, 1), new MeshStandardMaterial({ color: 0x55595c, roughness: 0.7, metalness: 0.3 }));
    m.geometry.translate(0.5, 0, 0);
    m.visible = false;
    if (ctx.scene) ctx.scene.add(m);
    R.tw.mesh = m;
  }
  R.mu = mine;
  R.V = R.a.get(R.vic) || null;
  R.shooter = R.by !== NO_ONE && R.by !== R.vic ? R.a.get(R.by) || null : null;
  R.withS = !!R.shooter && !!R.state(R.by, R.kill - 0.5);
  R.reset();
  identify(R);
  rideAlong(R);
  R.shots = R.script();
  if (typeof ctx.caption === 'function') {
    const s = ctx.caption(R);
    R.caption = typeof s === 'string' ? s : undefined;
  }
  R.si = -1;
  R.nextShot();
}

// The cast of frames F: a copy of every plane and a model of every munition in them
// (made once per replay); returns the clip's munition records.
export function cast(R, F) {
  const mine = new Set();
  for (let i = 0; i < F.length; i++) {
    const fr = F[i];
    for (let j = 0; j < fr.p.length; j++) copyOf(R, fr.p[j][0], fr.p[j][14]);
    for (let j = 0; j < fr.m.length; j++) { const m = munRec(R, fr.m[j]); if (m) mine.add(m); }
  }
  return [...mine];
}

function copyOf(R, id, side) {
  if (R.a.has(id) || R.planes.length >= MAX_COPIES || typeof R.ctx.make !== 'function') return;
  let p = null;
  try { p = R.ctx.make(id, side); } catch (err) { console.error(err); }
  if (!p || !p.pos || !p.J) return;
  p.id = id;
  revive(p);
  R.a.set(id, p);
  R.planes.push(p);
}

// The model and drawing state of one munition, made once per replay.
function munRec(R, row) {
  const id = row[0], by = row[8];
  let m = R.mm_.get(id);
  for (let x = m; x; x = x.next) if (x.by === by) return x;
  if (R.muAll.length >= MAX_MUNS) return null;
  const ctx = R.ctx;
  const a = typeof ctx.arm === 'function' && row[10] !== null ? ctx.arm(row[10]) || null : null;
  let mesh = null;
  try { mesh = typeof ctx.missile === 'function' ? ctx.missile(a || undefined, 'model') : null; } catch (err) { console.error(err); }
  if (mesh) {
    const f = a && a.film && fin(a.film.scale) && a.film.scale > 0 ? a.film.scale : null;
    const small = a && a.warhead && fin(a.warhead.radius) && a.warhead.radius < 12 && a.fire && a.fire.salvo > 1;
    const k = f || (!a || a.id === 'heat' ? 1.55 : a.kind === 'bomb' ? 1.1 : small ? 2.4 : 1.5);
    mesh.scale.multiplyScalar(clamp(k, 0.05, 40));
    mesh.visible = false;
    if (ctx.scene && !mesh.parent) ctx.scene.add(mesh);
  }
  const L = a && a.look;
  const rec = {
    id, by, aid: row[10], arm: a, heat: !a || a.id === 'heat', mesh, next: null,
    fl: L && L.flame ? call(ctx.look, 'flame', ctx.fxs || ctx.scene, L.flame) || null : null,
    pos: new Vector3(), f: new Vector3(0, 0, -1), prev: new Vector3(), dir: new Vector3(0, 0, -1),
    t: 0, sp: 0, on: 0, wake: undefined, shown: false, was: false, run: 0,
  };
  if (m) { while (m.next) m = m.next; m.next = rec; } else R.mm_.set(id, rec);
  R.muAll.push(rec);
  return rec;
}

// The munition that did it: the clip's own by id and shooter, else the shooter's whose
// distance from the victim less what it would still fly is smallest (and under 400 m).
function identify(R) {
  R.mun = null;
  const c = R.c, F = R.F, kill = R.kill;
  const kind = R.W && R.W.kind;
  if (!(R.how === 'missile' || SEEKING.includes(kind))) return;
  const at = R.state(R.vic, kill);
  if (!at) return;
  const vic = _e.copy(at.p);
  let id = null, by = R.by;
  const mid = c.mid;
  if (mid !== null && mid !== undefined) {
    for (let i = frameAt(F, kill - 0.3); i < F.length && F[i].t <= kill + 0.05; i++) {
      if (F[i].t >= kill - 0.3 && munOf(F[i].m, mid, by)) { id = mid; break; }
    }
  }
  if (id === null) {
    let best = 400;
    for (let i = frameAt(F, kill - 0.4); i < F.length && F[i].t <= kill + 0.05; i++) {
      if (F[i].t < kill - 0.4) continue;
      const ms = F[i].m;
      for (let j = 0; j < ms.length; j++) {
        const r = ms[j];
        if (r[8] !== by) continue;
        const s = Math.abs(R.P(r, 1, _p).distanceTo(vic) - r[9] * (kill - F[i].t));
        if (s < best) { best = s; id = r[0]; }
      }
    }
  }
  if (id === null) return;
  let first = null, firstT = 0, lastRow = null, lastT = 0;
  for (let i = 0; i < F.length; i++) {
    const r = munOf(F[i].m, id, by);
    if (!r) continue;
    if (!first) { first = r; firstT = F[i].t; }
    if (F[i].t <= kill + 0.05) { lastRow = r; lastT = F[i].t; }
  }
  if (!first || !lastRow) return;
  const rec = munRec(R, lastRow);
  if (!rec) return;
  const lp = R.P(lastRow, 1, new Vector3()), lf = new Vector3(lastRow[4], lastRow[5], lastRow[6]);
  const err = vic.clone().sub(_p.copy(lp).addScaledVector(lf, lastRow[9] * (kill - lastT)));
  const beside = R.how !== 'missile' && err.length() > 9;
  R.mun = { id, rec, launch: firstT - first[7], lastT, lastAge: lastRow[7], lp, lf, sp: lastRow[9], err, beside };
}

// For a gun kill, the middle tracer round of the shooter's in the last 1.6 s before it.
function rideAlong(R) {
  R.rd = null;
  if (R.how !== 'gun') return;
  const at = R.state(R.vic, R.kill);
  if (!at) return;
  const foe = R.isFoe(R.by);
  const side = foe !== undefined && foe !== 0;
  const l = R.E.filter((e) => e.k === 'gun' && e.t >= R.kill - 1.6 && e.t <= R.kill - 0.12 && e.foe === side
    && (e.by === null || e.by === R.by));
  if (!l.length) return;
  const e = l[Math.floor(l.length / 2)];
  const from = R.P(e.p, 0, new Vector3());
  const dt = R.kill - e.t;
  const vel = at.p.clone().sub(from).multiplyScalar(1 / dt);
  if (!(vel.lengthSq() > 1)) return;
  R.rd = { t: e.t, from, vel, dir: vel.clone().normalize() };
}

// ---- Every frame --------------------------------------------------------------------------

// Copy p flown to the blend of frames A and B; absent from the frame it is hidden.
export function fly(R, p, A, B, k, r, cam, hideS) {
  const a = rowOf(A.p, p.id);
  const J = p.J;
  if (!a) {
    if (J.root) J.root.visible = false;
    for (let i = 0; i < p.pl.length; i++) p.pl[i].visible = false;
    for (let i = 0; i < p.tr.length; i++) p.tr[i].update(r, null, 0, 0, 0, 0, 0, 1.15, 0.02);
    p.con.update(r, null, 0, 0, 0, 0.7, 6, 11, 0.11);
    p.shown = false;
    return;
  }
  const b = B && k > 0 ? rowOf(B.p, p.id) : null;
  R.P(a, 1, p.pos);
  p.vel.set(a[8], a[9], a[10]);
  p.q.set(a[4], a[5], a[6], a[7]);
  p.g = a[11]; p.burn = a[12]; p.aoa = a[15]; p.sf.el = a[16]; p.sf.rl = a[17]; p.sp = a[19];
  if (b) {
    p.pos.lerp(R.P(b, 1, _p), k);
    p.vel.lerp(_v.set(b[8], b[9], b[10]), k);
    p.q.slerp(_q.set(b[4], b[5], b[6], b[7]), k);
    p.g += (b[11] - a[11]) * k; p.burn += (b[12] - a[12]) * k; p.aoa += (b[15] - a[15]) * k;
    p.sf.el += (b[16] - a[16]) * k; p.sf.rl += (b[17] - a[17]) * k; p.sp += (b[19] - a[19]) * k;
  }
  p.axes();
  const victim = p === R.V;
  const dead = victim ? R.T >= R.kill : a[13] === -1;
  p.hp = victim && !dead ? Math.max(1, a[13]) : Math.max(0, a[13]);
  // Only a death seen in this flight tears a wing off.
  if (dead && p.alive && p.shown) tear(R, p);
  p.alive = !dead;
  p.shown = true;
  if (J.root) J.root.visible = !(hideS && p === R.shooter);
  // Flying silently toward a cut only the trails and smoke matter; the cut's own
  // frame poses the whole model.
  if (R.silent && typeof p.syncTrails === 'function' && typeof p.syncSmoke === 'function') {
    p.syncTrails(r);
    p.syncSmoke(r);
    return;
  }
  p.sync(r, cam);
  if (hideS && p === R.shooter) for (let i = 0; i < p.pl.length; i++) p.pl[i].visible = false;
}

// Copy p dies: its wing (the recorded one, else the first) leaves the airframe.
function tear(R, p) {
  const F = R.F;
  let w = -1;
  for (let i = Math.max(0, R.fi - 1); i < F.length && F[i].t <= R.T + 0.3; i++) {
    const row = rowOf(F[i].p, p.id);
    if (row && row[18] >= 0) { w = row[18]; break; }
  }
  if (w < 0) w = 0;
  p.wingOff = w;
  if (p.sys) { if (w === 0) p.sys.WL = 0; else p.sys.WR = 0; }
  try { if (typeof p.apply === 'function') p.apply(); } catch { /* the copy keeps its wing drawn */ }
  const tw = R.tw;
  if (!tw.mesh) return;
  const half = p.craft && p.craft.size && fin(p.craft.size.span) ? clamp(p.craft.size.span / 2, 1, 40) : 6;
  const s = w === 0 ? -1 : 1;
  tw.mesh.scale.set(half * s, 1, clamp(0.22 * (p.J.len || 16), 1, 20));
  tw.mesh.position.copy(p.pos).addScaledVector(p.r, 0.3 * half * s);
  tw.mesh.quaternion.copy(p.q);
  tw.mesh.visible = true;
  tw.v.copy(p.vel).multiplyScalar(0.88).addScaledVector(p.r, 26 * s).addScaledVector(UP, 18);
  tw.spin.set(rnd(3), rnd(2), 6);
  tw.sm = 0;
  tw.of = p;
  tw.on = true;
}

// The torn wing falls, spins and smokes.
export function wing(R, r) {
  const tw = R.tw;
  if (!tw.on || !tw.mesh || !(r > 0)) return;
  const m = tw.mesh;
  tw.v.y -= 9.81 * r;
  tw.v.multiplyScalar(Math.exp(-0.3 * r));
  m.position.addScaledVector(tw.v, r);
  m.quaternion.multiply(_q.setFromAxisAngle(_ax.set(1, 0, 0), tw.spin.x * r))
    .multiply(_r.setFromAxisAngle(_ax.set(0, 1, 0), tw.spin.y * r))
    .multiply(_q.setFromAxisAngle(_ax.set(0, 0, 1), tw.spin.z * r)).normalize();
  const g = groundH(m.position.x, m.position.z);
  if (m.position.y < g) { m.position.y = g; tw.v.set(0, 0, 0); tw.spin.set(0, 0, 0); }
  tw.sm += 40 * r;
  let n = 0;
  while (tw.sm >= 1 && n < 40) { tw.sm -= 1; n++; R._fx.P.add(m.position.x, m.position.y, m.position.z, tw.v.x * 0.2, tw.v.y * 0.2, tw.v.z * 0.2, WING_SMOKE); }
  if (tw.sm > 1) tw.sm = 0;
}

// Every munition of the frames around now, and the one that did it carried to the kill.
export function munitions(R, A, B, k, r) {
  const l = R.mu;
  for (let i = 0; i < l.length; i++) { l[i].was = l[i].shown; l[i].shown = false; }
  for (let i = 0; i < A.m.length; i++) {
    const row = A.m[i];
    let m = R.mm_.get(row[0]);
    while (m && m.by !== row[8]) m = m.next;
    if (!m) continue;
    R.P(row, 1, m.pos);
    m.f.set(row[4], row[5], row[6]);
    m.t = row[7]; m.sp = row[9];
    const b = B && k > 0 ? munOf(B.m, row[0], row[8]) : null;
    if (b) {
      m.pos.lerp(R.P(b, 1, _p), k);
      m.f.lerp(_v.set(b[4], b[5], b[6]), k);
      if (m.f.lengthSq() > 1e-9) m.f.normalize(); else m.f.set(b[4], b[5], b[6]);
      m.t += (b[7] - row[7]) * k; m.sp += (b[9] - row[9]) * k;
    }
    m.shown = true;
  }
  const u = R.mun;
  if (u) {
    const m = u.rec;
    if (R.T < R.kill) {
      if (!m.shown && !u.beside && R.T > u.lastT) {
        const t = R.T - u.lastT;
        m.pos.copy(u.lp).addScaledVector(u.lf, u.sp * t);
        m.f.copy(u.lf); m.t = u.lastAge + t; m.sp = u.sp;
        m.shown = true;
      }
      if (m.shown && !u.beside) m.pos.addScaledVector(u.err, ss(R.kill - 0.55, R.kill, R.T));
    } else m.shown = false;
  }
  const hideM = R.name === 'seeker' || R.name === 'smash';
  for (let i = 0; i < l.length; i++) {
    const m = l[i];
    if (!m.shown) {
      if (m.was) { if (m.mesh) m.mesh.visible = false; if (m.fl) call(R.ctx.look, 'setFlame', m.fl, m, 0); }
      continue;
    }
    if (!m.was) { m.prev.copy(m.pos); m.run = 0; m.dir.copy(m.f); }
    _w.subVectors(m.pos, m.prev);
    const moved = _w.length();
    m.dir.copy(m.f);
    if (moved > 0.5) { m.dir.lerp(_w.multiplyScalar(1 / moved), 0.6); if (m.dir.lengthSq() > 1e-9) m.dir.normalize(); else m.dir.copy(m.f); }
    if (m.mesh) {
      m.mesh.visible = !(hideM && u && m === u.rec);
      m.mesh.position.copy(m.pos);
      m.mesh.quaternion.setFromUnitVectors(NEG_Z, m.dir);
    }
    if (m.heat && (m.t < 3.6 || (u && m === u.rec))) {
      // Smoke every 3.2 m flown, 2.5 m behind; a flame flash 2.6 m behind.
      m.run += moved;
      let n = 0;
      while (m.run >= 3.2 && n < 40) {
        m.run -= 3.2; n++;
        const back = m.run + 2.5;
        R._fx.P.add(m.pos.x - m.dir.x * back, m.pos.y - m.dir.y * back, m.pos.z - m.dir.z * back,
          -m.dir.x * 8 + rnd(1), -m.dir.y * 8 + rnd(1), -m.dir.z * 8 + rnd(1), TRAIL);
      }
      if (m.run >= 3.2) m.run = 0;
      FLAME.life = Math.max(r, 0.004);
      R._fx.P.add(m.pos.x - m.dir.x * 2.6, m.pos.y - m.dir.y * 2.6, m.pos.z - m.dir.z * 2.6, 0, 0, 0, FLAME);
    } else if (!m.heat) R.dressed(m, r);
    m.prev.copy(m.pos);
  }
}

// Sound and shake of something at `at`, unless the world is flying silently.
export function sound(R, kind, at, k) {
  if (R.silent) return;
  const sfx = R.ctx.sfx, cam = R.ctx.cam;
  if (!sfx || typeof sfx[kind] !== 'function' || !cam) return;
  _w.subVectors(at, cam.position);
  if (kind === 'rumble') sfx.rumble(_w); else sfx[kind](_w, k);
}

const shakeBy = (R, at, k, most) => {
  if (R.silent || !R.ctx.cam) return;
  const d = at.distanceTo(R.ctx.cam.position);
  const s = clamp(k - d / 260, 0, most);
  if (s > R.shake) R.shake = s;
};

// One recorded event as the playback time passes it.
export function event(R, e) {
  const ctx = R.ctx, look = ctx.look, fx = R._fx;
  R.P(e.p, 0, _e);
  _v.set(e.v[0], e.v[1], e.v[2]);
  switch (e.k) {
    case 'boom': {
      // The replay draws its own impact at the kill.
      const near = R.mun && R.mun.beside ? 6 : 90;
      if (Math.abs(e.t - R.kill) < 0.12 && R.V && _e.distanceTo(R.b) < near) return;
      fxBoom(fx.P, _e, _v, e.s);
      sound(R, 'boom', _e, e.s);
      shakeBy(R, _e, 1.3 * e.s, 1.5);
      return;
    }
    case 'fx':
      call(look, 'blowUp', fx, e.n, _e, _v, e.s, e.sf);
      if (e.s > 0.31) { sound(R, 'boom', _e, e.s); shakeBy(R, _e, 1.2 * e.s, 1.4); }
      return;
    case 'beam': hold(R, e); return;
    case 'rail': {
      const a = typeof ctx.arm === 'function' && e.a !== null ? ctx.arm(e.a) : null;
      call(look, 'streak', fx, _e, R.P(e.q, 0, _w), (a && a.beam) || EMPTY);
      return;
    }
    case 'gun': {
      const a = typeof ctx.arm === 'function' && e.a !== null ? ctx.arm(e.a) : null;
      const T = a && a.look && a.look.tracer;
      const c = e.foe ? (T && Array.isArray(T.foe) ? T.foe : TR_FOE) : (T && Array.isArray(T.us) ? T.us : TR_US);
      const w = T && fin(T.w) ? T.w : 0.055;
      const late = Math.max(0, R.T - e.t);
      R.rounds.add(_e.x + _v.x * late, _e.y + _v.y * late, _e.z + _v.z * late, _v.x, _v.y, _v.z, c[0], c[1], c[2], w);
      return;
    }
    case 'puff':
      fx.P.add(_e.x, _e.y, _e.z, _v.x, _v.y, _v.z, e.o);
      for (let i = 0; i < 4; i++) {
        R.sparks.add(_e.x, _e.y, _e.z, 0.9 * _v.x + rnd(40), 0.9 * _v.y + rnd(40), 0.9 * _v.z + rnd(40), 0.25, 26, 11.7, 3.9, 0.035);
      }
      return;
    case 'av': R.slide(e, 0); return;
    default:
  }
}

// A beam event held for drawing: one slot per shooter.
function hold(R, e) {
  const l = R.beams;
  let s = null;
  for (let i = 0; i < l.length; i++) if (l[i].on && l[i].by === e.by) { s = l[i]; break; }
  if (!s) {
    for (let i = 0; i < l.length; i++) if (!l[i].on) { s = l[i]; break; }
    if (!s) { s = l[0]; for (let i = 1; i < l.length; i++) if (l[i].t < s.t) s = l[i]; }
  }
  s.on = true; s.by = e.by; s.t = e.t;
  R.P(e.p, 0, s.p); R.P(e.q, 0, s.q);
  s.a = typeof R.ctx.arm === 'function' && e.a !== null ? R.ctx.arm(e.a) || null : null;
}

// The streaks of this frame: tracer rounds, sparks, held beams and the ridden round's
// glow (with no batch to draw into, only their bookkeeping).
export function streaks(R, r, trc) {
  const t = trc && typeof trc.put === 'function' ? trc : null;
  const V = R.V;
  if (t) {
    call(t, 'begin');
    R.rounds.draw(t);
    if (V) R.sparks.draw(t, V.vel.x, V.vel.y, V.vel.z); else R.sparks.draw(t, 0, 0, 0);
  }
  beamsDraw(R, t, r);
  slugDraw(R, t);
  if (t) call(t, 'end');
}

// Held beams: 0.07 s after their event, from 6 m ahead of the shooter; the killing
// beam ends on the victim's nose with burn marks until just after the kill.
export function beamsDraw(R, trc, r) {
  const l = R.beams, V = R.V;
  for (let i = 0; i < l.length; i++) {
    const s = l[i];
    if (!s.on) continue;
    const age = R.T - s.t;
    const killer = s.by === R.by && R.T <= R.kill + 0.05 && age < 0.3;
    if (age > 0.07 && !killer) { s.on = false; continue; }
    if (age < 0) continue;
    const from = R.a.get(s.by);
    if (from && from.shown) _p.copy(from.pos).addScaledVector(from.f, 6); else _p.copy(s.p);
    _w.copy(s.q);
    if (killer && V && V.shown && V.pos.distanceTo(s.q) < 60) {
      _w.copy(V.pos).addScaledVector(V.f, 0.5 * (V.J.len || 16) - 1.5);
      for (let j = 0; j < 2; j++) {
        if (random() < 90 * r) R.sparks.add(_w.x, _w.y, _w.z, V.vel.x + rnd(30), V.vel.y + rnd(30), V.vel.z + rnd(30), 0.4, 60, 30, 10, 0.04);
      }
    }
    if (trc) {
      const B = s.a && s.a.beam;
      const c = B && Array.isArray(B.c) ? B.c : BEAM_C;
      trc.put(_p.x, _p.y, _p.z, _w.x, _w.y, _w.z, B && fin(B.w) ? B.w : 0.3, c[0], c[1], c[2]);
    }
  }
}

// The ridden round: where it is now, and in the round shot before the kill its glow
// and spinning slug.
export function slugDraw(R, trc) {
  const rd = R.rd, ride = R.ride;
  if (rd) {
    ride.pos.copy(rd.from).addScaledVector(rd.vel, R.T - rd.t);
    ride.dir.copy(rd.dir);
  } else if (R.V) { ride.pos.copy(R.V.pos); ride.dir.copy(R.V.f); }
  const on = !!rd && R.name === 'round' && R.T < R.kill;
  if (R.slug) {
    R.slug.visible = on;
    if (on) {
      R.slug.position.copy(ride.pos);
      R.slug.quaternion.setFromUnitVectors(NEG_Z, ride.dir).multiply(_q.setFromAxisAngle(_ax.set(0, 0, 1), 30 * R.run));
    }
  }
  if (on && trc) {
    const p = ride.pos, d = ride.dir;
    trc.put(p.x - d.x * 2.6, p.y - d.y * 2.6, p.z - d.z * 2.6, p.x - d.x * 0.5, p.y - d.y * 0.5, p.z - d.z * 0.5, 0.16, 60, 20, 6);
  }
}

// The slug for the round shot: the weapon's shell at 4.5 times, else a copper capsule.
export function makeSlug(R) {
  const ctx = R.ctx, W = R.W;
  let s = null;
  if (W && typeof W.shell === 'function' && typeof ctx.missile === 'function') {
    try { s = ctx.missile(W, 'shell'); } catch { s = null; }
    if (s) { s.scale.multiplyScalar(4.5); R.slugOwn = false; }
  }
  if (!s) {
    s = new Mesh(new CapsuleGeometry(0.016, 0.075 - 0.032, 3, 8).rotateX(Math.PI / 2),
      new MeshStandardMaterial({ color: 0xb87333, metalness: 0.9, roughness: 0.3 }));
    s.scale.setScalar(11);
    R.slugOwn = true;
  }
  s.visible = false;
  if (ctx.scene) ctx.scene.add(s);
  R.slug = s;
}

// ---- The kill --------------------------------------------------------------------------

// A blast of strength k at p moving with v: fire and rising smoke.
export function blastAt(R, k, p, v) {
    const P = R._fx.P;
    const nf = Math.round(24 * k), ns = Math.round(20 * k);
    for (let i = 0; i < nf; i++) {
      unit(_h);
      const s = 6 + 34 * k * random();
      FIRE.life = 0.55 + 1.2 * random(); FIRE.s1 = 5 + 6 * k;
      P.add(p.x, p.y, p.z, 0.82 * v.x + _h.x * s, 0.82 * v.y + _h.y * s, 0.82 * v.z + _h.z * s, FIRE);
    }
    for (let i = 0; i < ns; i++) {
      BLAST_SMOKE.life = 4 + 4 * random();
      P.add(p.x + rnd(3), p.y + rnd(3), p.z + rnd(3), 0.6 * v.x + rnd(20), 0.6 * v.y + rnd(20), 0.6 * v.z + rnd(20), BLAST_SMOKE);
    }
}

// The kill's own impact on the victim, by the weapon's film impact sort.
export function hit(R) {
    const V = R.V;
    if (!V) return;
    const c = R.c, look = R.ctx.look, fx = R._fx;
    const h = R.hitDir;
    const dir = c.dir;
    if (Array.isArray(dir) && fin(dir[0]) && fin(dir[1]) && fin(dir[2]) && Math.hypot(dir[0], dir[1], dir[2]) > 1e-6) h.set(dir[0], dir[1], dir[2]).normalize();
    else if (R.mun && R.mun.rec) h.copy(R.mun.rec.f);
    else h.copy(V.f);
    const at = R.hitAt.copy(V.pos).addScaledVector(V.f, 0.5 * (V.J.len || 16) - 3.5);
    const vv = V.vel;
    const film = R.W && R.W.film;
    const sort = film && SORTS.includes(film.impact) ? film.impact : 'blast';
    const S = R.sparks;
    if (sort === 'pierce') {
      call(look, 'impact', fx, 'pierce', at, vv, 'metal');
      burst(S, at, vv, h, 60, 420 * 0.4, 420 * 1.4, 0.5, PIERCE, 0.06, 60, 1);
      burst(S, at, vv, h, 24, 160, 160, 0.4, PIERCE_BACK, 0.05, 70, -1);
    } else if (sort === 'burn') {
      call(look, 'impact', fx, 'burn', at, vv, 'metal');
      burst(S, at, vv, h, 50, 90, 90, 1.3, MOLTEN, 0.05, 45, 1);
    } else if (sort === 'shred') {
      for (let i = -4; i <= 5; i++) burst(S, at, vv, h, 5, 170, 170, 0.35, SHRED, 0.03, 50 + 8 * Math.abs(i), 1);
    } else if (sort === 'spark') call(look, 'blowUp', fx, 'emp', at, vv, 0.12, 'air');
    FLASH.s0 = 9; FLASH.s1 = 17;
    fx.P.add(at.x, at.y, at.z, vv.x, vv.y, vv.z, FLASH);
    R.blast(1, at, vv);
    for (let i = 0; i < 110; i++) {
      unit(_v).addScaledVector(h, 0.55).normalize();
      const s = 40 + 190 * random(), heat = 40 + 40 * random();
      S.add(at.x, at.y, at.z, vv.x + _v.x * s, vv.y + _v.y * s, vv.z + _v.z * s, 0.25 + 1.1 * random(),
        heat, heat * 0.42, heat * 0.12, 0.02 + 0.05 * random(), 1.6, i < 12);
    }
    sound(R, 'boom', at, 1.2);
    if (!R.silent) R.shake = Math.max(R.shake, 1.1);
}
