// The people of a film: the man outside an aircraft (re-flown from the footage), the
// pilot thrown from his jet in the throw shot, the full pilots in their seats looking
// about, the see-through airframe and the pilot leaving a wreck. Functions of the film
// F (a Replay with the film's fields); past the man's first appearance nothing here
// allocates.
import { Vector3, Quaternion } from 'three';
import { Person } from '../things/people.js';
import { Jumper } from './cast.js';
import { at as frames } from './frames.js';
import { eyeOf, shotOf } from './blows.js';

// The man outside: the pilot kit in a bright suit and a pale helmet.
const SUIT = Object.freeze([2.1, 0.75, 0.2]);
const HELMET = Object.freeze([1.5, 1.45, 1.4]);
// The recorded pose codes.
const POSES = Object.freeze(['fall', 'kneel', 'sit']);
// How far above his origin the chest is, when no figure can be drawn.
const CHEST = 1.2;
// The throw: how long before the moment the pilot goes, from how far above his eyes,
// how fast to the jet's right.
const EARLY = 0.44;
const ABOVE = 0.6;
const ASIDE = 13;
// The leaving pilot's clock runs slower than the screen's.
const JUMP_RATE = 0.62;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finV = (v) => !!v && fin(v.x) && fin(v.y) && fin(v.z);

// Scratch, used within one call only.
const _p = new Vector3(), _v = new Vector3(), _u = new Vector3();
const _q = new Quaternion(), _qb = new Quaternion();

// The jet each film emptied in its throw shot, to give back its canopy and figure.
const emptied = new WeakMap();

// Whether recorded `j` is a man outside that can be drawn: position, attitude and pose.
function sound(j) {
  if (!Array.isArray(j) || j.length < 8) return false;
  for (let i = 0; i < 7; i++) if (!fin(j[i])) return false;
  return Math.abs(j[0]) < 1e8 && Math.abs(j[1]) < 2e5 && Math.abs(j[2]) < 1e8;
}

// The moment's own frames: the replay keeps only the rows it reads, not the man.
function footage(F) {
  if (F.c && Array.isArray(F.c.f)) return F.c.f;
  const m = F.film && Array.isArray(F.film.moments) ? F.film.moments[F.mi] : null;
  return m && Array.isArray(m.f) ? m.f : null;
}

// The figure of the man outside, made on his first appearance; false when the pilot
// model cannot be had (the film plays on without him).
function figure(F) {
  if (F.man || F.man === false) return F.man;
  try {
    const ctx = F.ctx || {};
    const man = new Person(ctx.env, { kit: 'pilot', suit: SUIT, helmet: HELMET });
    man.mesh.visible = false;
    if (ctx.scene) ctx.scene.add(man.mesh);
    F.man = man;
  } catch (err) {
    console.error('film: no figure for the man outside:', err);
    F.man = false;
  }
  return F.man;
}

// The man outside at the recorded time: blended position and attitude, the recorded
// pose, his chest in `mp`; hidden when the footage has none (or nothing sound).
export function outside(F) {
  const F0 = footage(F);
  const w = F0 ? frames(F0, F.T) : null;
  const a = w && w.a.j, b = w && w.b.j;
  if (!sound(a)) { hide(F); return; }
  const k = sound(b) ? w.k : 0;
  const ox = fin(F.ox) ? F.ox : 0, oz = fin(F.oz) ? F.oz : 0;
  _p.set(a[0] - ox, a[1], a[2] - oz);
  _q.set(a[3], a[4], a[5], a[6]);
  if (k > 0) {
    _p.x += (b[0] - a[0]) * k; _p.y += (b[1] - a[1]) * k; _p.z += (b[2] - a[2]) * k;
    _q.slerp(_qb.set(b[3], b[4], b[5], b[6]), k);
  }
  const l = _q.length();
  if (l > 1e-6 && fin(l)) _q.normalize(); else _q.identity();
  const code = fin(a[7]) ? Math.round(a[7]) : 0;
  const pose = POSES[code] || POSES[0];
  const man = figure(F);
  if (man) {
    const m = man.mesh;
    m.position.copy(_p);
    m.quaternion.copy(_q);
    m.visible = true;
    man.play(pose, fin(F.T) ? F.T : undefined);
  }
  if (!F.mp) return;
  if (man && man.chest) {
    man.mesh.updateMatrixWorld(true);
    man.chest.getWorldPosition(F.mp);
  } else F.mp.copy(_u.set(0, CHEST, 0).applyQuaternion(_q)).add(_p);
}

function hide(F) {
  if (F.man && F.man.mesh) F.man.mesh.visible = false;
}

// The throw shot, 0.44 s before the moment: the jet's pilot goes, canopy and all. A
// steal has no kill, so its moment's own time counts, not the replay's kill.
function thrown(F) {
  const p = F.out;
  const T0 = fin(F.mt) ? F.mt : F.kill;
  if (!p || shotOf(F) !== 'throw' || !(F.T >= T0 - EARLY)) return;
  F.out = null;
  const J = p.J;
  if (!J || !finV(p.pos) || !finV(p.vel) || !finV(p.r) || !finV(p.u)) return;
  const from = eyeOf(p, 0, 0, _p).addScaledVector(p.u, ABOVE);
  if (!finV(from)) return;
  const seat = F.seats && typeof F.seats.get === 'function' ? F.seats.get(p) : null;
  if (seat) {
    F.seats.delete(p);
    try { seat.dispose(); } catch (err) { console.error(err); }
  }
  if (J.canopy) J.canopy.visible = false;
  if (J.pilot) J.pilot.visible = false;
  emptied.set(F, p);
  if (F.jump) { try { F.jump.dispose(); } catch (err) { console.error(err); } }
  // He stands rather than waves once down.
  F.jump = new Jumper(from, _v.copy(p.vel).addScaledVector(p.r, ASIDE), p.u, true);
}

const byId = (a, id) => (id !== undefined && id !== null && a && typeof a.get === 'function' ? a.get(id) || null : null);

// Looking about: what each full pilot watches this frame.
let cur = null, subj = null, them = null, mun = null, dtNow = 0;
function look(seat, plane) {
  const F = cur;
  let at = null;
  if (plane === subj && them && them.shown !== false && finV(them.pos)) at = them.pos;
  else if (plane === F.V && mun) at = mun.pos;
  const shaken = plane === F.V && F.killed ? 2.2 + 0.4 * (fin(F.shake) ? F.shake : 0) : 0;
  seat.update(F.time, dtNow, at, shaken);
}

function seats(F, dt) {
  const S = F.seats;
  if (!S || typeof S.forEach !== 'function' || S.size === 0) return;
  const c = F.cur;
  subj = (c && byId(F.a, c.id)) || F.V || null;
  them = c ? byId(F.a, c.look) : null;
  const mr = F.mun && F.mun.rec;
  mun = mr && mr.shown && finV(mr.pos) ? mr : null;
  cur = F; dtNow = dt;
  try { S.forEach(look); } finally { cur = null; subj = null; them = null; mun = null; }
}

// The people in the aircraft of one step, dt screen seconds (the man outside is placed
// just before, by `outside`).
export function act(F, dt) {
  const h = fin(dt) && dt > 0 ? dt : 0;
  thrown(F);
  seats(F, h);
  if (F.xray && typeof F.xray.update === 'function') {
    const c = F.cur, beat = fin(F.beat) ? F.beat : 0.5;
    const x = c && fin(c.hit) && fin(F.g) ? F.g - c.hit * beat : F.T - F.kill;
    F.xray.update(h, fin(x) ? x : 0);
  }
  if (F.jump && typeof F.jump.update === 'function') F.jump.update(JUMP_RATE * h, F.ctx && F.ctx.parts);
}

// At a cut: the emptied jet shows its canopy and cockpit figure again; the man outside
// waits hidden for the next frame that has him.
export function cut(F) {
  hide(F);
  const p = emptied.get(F);
  if (!p) return;
  emptied.delete(F);
  if (p.J && p.J.canopy) p.J.canopy.visible = true;
  if (p.J && p.J.pilot) p.J.pilot.visible = true;
}

// Frees the man outside, once the film is over.
export function drop(F) {
  cut(F);
  const man = F.man;
  F.man = null;
  if (man) { try { man.dispose(); } catch (err) { console.error(err); } }
}
