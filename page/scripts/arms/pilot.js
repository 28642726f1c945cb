// How computer pilots use whatever they carry, knowing nothing but the definition's
// `ai` block: the gun-slot weapon (guns, beams, rails), the stores, and a held gun pod
// between decisions. Called by the computer pilot every step; nothing here allocates
// unless something is fired.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { random } from '../core/math.js';
import { call } from '../audio/comms.js';
import { up } from '../sim/plane.js';
import { leadPoint } from '../sim/weapons.js';
import { HELD } from './rack.js';
import { seeker } from './sim.js';
import { other } from './warhead.js';
import { play } from './sound.js';
import { predict } from './hud.js';

const NONE = Object.freeze({});
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
const nameOf = (v) => (Array.isArray(v) ? v[0] : v);
// A seeker's look before a launch, with ridge and cloud both counting.
const BOTH = Object.freeze({ ridge: 1, cloud: 1 });

// Scratch, used within one call only.
const _lead = new Vector3();
const _v = new Vector3();
const LIST = [];

const seeks = (a) => {
  const K = a && a.seek;
  if (!K || !K.type) return false;
  const t = typeof K.type === 'function' ? 'fn' : nameOf(K.type);
  return t !== 'none' && t !== 'command';
};

// The gun-slot weapon against target t at distance d along unit los, skill sk.
export function gunnery(p, t, d, los, dt, sk) {
  const r = p.arms;
  const g = r && r.gun;
  const A = p.ai;
  // 1.
  if (!g) { p.gun = false; return; }
  // 2.
  A.gun -= dt;
  const a = g.arm, I = a.ai || NONE, F = a.fire || NONE;
  let align;
  if (a.kind === 'gun' && t && t.pos) {
    _v.subVectors(leadPoint(p, t, _lead), p.pos);
    const l = _v.length();
    align = l > 1e-9 ? _v.dot(p.f) / l : 1;
  } else align = los.dot(p.f);
  const max = num(I.max, 950), cone = num(I.cone, 0.9985);
  // 3.
  if (a.kind === 'rail') {
    p.gun = false;
    const full = g.charge >= 0.98;
    const ok = g.cool <= 0 && g.left > 0 && d < max && align > 0.995 && (g.charge > 0 || A.gun < 0);
    if (!ok) return; // a full charge let go here fires on the rack's next step
    if (full && align >= cone) {
      A.gun = num(I.gap, 4) * (1.4 - 0.4 * Math.min(1, sk)) + 2 * random();
      return;
    }
    r.fire('gun', t, dt);
    return;
  }
  // 4.
  const k = fin(I.gap) ? I.gap / 1.1 : 1;
  const per = (0.035 * 100) / Math.max(1, num(F.rate, 100));
  if (d < max && align > cone && A.gun < (p.foe ? -1.1 : -1.6) * k) {
    A.gun = num(I.burst, 0.55);
    // The first round of a burst leaves at once, even from a slow gun.
    A.ac = per;
  }
  const firing = A.gun > 0;
  p.gun = firing;
  if (!firing) { A.ac = 0; return; }
  // 5.
  if (a.kind === 'beam') {
    r.fire('gun', align > 0.9985 ? t : null, dt);
    return;
  }
  if (a.kind !== 'gun') return;
  // 6.
  g.on = true;
  const spool = num(F.spool, 0);
  if (spool > 0) {
    g.spin = Math.min(1, g.spin + dt / spool);
    if (g.spin < 0.65) { A.gun += 0.7 * dt; return; }
  }
  const R = a.round || NONE;
  const air = num(R.airburst, 0) > 0 ? 0.6 : 1;
  const spread = (p.foe ? 0.01 - 0.003 * sk : 0.009) * (0.7 + 0.3 * num(F.spread, 0.0022) / 0.0022) * air;
  const dmg = num(R.dmg, 0) * (p.foe ? 2.4 / 7 : 3 / 7);
  const S_ = a.sound || NONE;
  // Rounds owed since the last step, placed back along it; never more than a short burst.
  A.ac = Math.min(A.ac + dt, per + 0.25);
  while (A.ac >= per) {
    A.ac -= per;
    r.round(g, A.ac, spread, dmg);
    if (S_.shot) {
      play(S_.shot, p.pos);
      r.flash(g, 'flash');
    } else if (!(S.time - S.foeGunT < 0.16)) {
      S.foeGunT = S.time;
      play(S_.far || 'gun', p.pos);
    }
  }
}

// Some enemy of p between lo and hi behind it and flying its way.
function onTail(p, lo, hi) {
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const q = planes[i];
    if (q === p || !up(q) || !other(q, p)) continue;
    _v.subVectors(q.pos, p.pos);
    const d = _v.length();
    if (!(d >= lo && d <= hi)) continue;
    if (_v.dot(p.f) / d < -0.86 && q.f.dot(p.f) > 0.5) return true;
  }
  return false;
}

function aimedAt(t) {
  const l = S.msls;
  for (let i = 0; i < l.length; i++) if (l[i] && l[i].tgt === t) return true;
  return false;
}

// The score of group g against t, 0 to pass.
function score(p, g, t, d, los) {
  const a = g.arm, I = a.ai;
  if (typeof I.when === 'function') return I.when(p, t, d) ? 1 : 0;
  if (I.against === 'tail') return onTail(p, num(I.min, 0), num(I.max, Infinity)) ? 1.4 : 0;
  if (!t || !t.pos) return 0;
  const ground = !!(t.prop || t.spot);
  if (I.against === 'air' && ground) return 0;
  if (I.against === 'ground' && (!ground || (t.vel && t.vel.length() > 30))) return 0;
  let s = 0;
  if (I.aim === 'ccip') {
    if (d > 4500) return 0;
    const hit = predict(p, a);
    const W = a.warhead || NONE;
    s = hit && hit.point.distanceTo(t.pos) <= 0.75 * num(W.radius, 60) + num(t.r, 0) ? 2 : 0;
  } else {
    const lo = num(I.min, 0), hi = num(I.max, Infinity);
    if (!(d >= lo && d <= hi) || los.dot(p.f) < num(I.cone, -1)) return 0;
    const half = (hi - lo) / 2;
    s = (1.15 - (half > 0 ? Math.abs(d - (lo + half)) / half : 0)) * (0.75 + 0.5 * random());
  }
  if (s > 0 && seeks(a)) {
    // One seeker munition per target at a time, and only one that sees it.
    if (aimedAt(t) || seeker(a).look(p.pos, t.pos, BOTH)) return 0;
  }
  return s;
}

// A computer pilot picks a store and uses it.
export function stores(p, t, d, los) {
  const r = p.arms;
  const A = p.ai;
  // 1.
  if (!r || !r.groups || !r.groups.length || !(A.mt < 0)) return;
  // 2.
  let best = null, bs = 0;
  for (let i = 0; i < r.groups.length; i++) {
    const g = r.groups[i];
    const I = g.arm.ai;
    if (!I || I.against === 'none' || !(g.left > 0) || g.cool > 0 || g.jam) continue;
    const s = score(p, g, t, d, los);
    if (s > bs) { bs = s; best = g; }
  }
  // 3.
  if (!best) return;
  const a = best.arm, I = a.ai, K = a.seek || NONE, F = a.fire || NONE;
  if (random() > num(I.chance, 1)) { A.mt = 1.2 + random(); return; }
  // 4.
  if (HELD.includes(a.kind)) {
    A.pod.g = best;
    A.pod.t = num(I.burst, 0) > 0.2 ? I.burst : 0.6;
    A.mt = num(I.gap, 5);
    return;
  }
  // 5.
  let aim = null;
  if (fin(K.multi) && K.multi > 0) {
    LIST.length = 0;
    const range = num(K.range, Infinity), cone = num(K.cone, -1), most = Math.floor(K.multi);
    for (let i = 0; i < S.planes.length && LIST.length < most; i++) {
      const q = S.planes[i];
      if (q === p || !up(q) || !other(q, p)) continue;
      _v.subVectors(q.pos, p.pos);
      const l = _v.length();
      if (l <= range && l > 0 && _v.dot(p.f) / l >= cone) LIST.push(q);
    }
    aim = LIST.length ? LIST : t;
  } else if (K.type && nameOf(K.type) !== 'none' && I.against !== 'tail') aim = t;
  const fired = r.fire(best, aim);
  if (fired && a.kind !== 'missile') {
    const n = Math.max(1, Math.floor(num(I.burst, 1)));
    const rate = num(F.rate, 4) > 0 ? num(F.rate, 4) : 4;
    for (let i = 1; i < n; i++) r.queue.push({ g: best, tgt: null, t: i / rate, i });
  }
  // 6.
  if (fin(I.gap)) A.mt = I.gap * (0.7 + 0.6 * random());
  else A.mt = 13 + 9 * random() + (p.foe ? -3 * S.diff : 4);
  // 7.
  if (fired && !p.foe && a.say && a.say.lock) {
    call(p.name || String(p.id), random() < 2 / 3 ? 'Fox two!' : 'Fox two, missile away.', { key: 'wf', gap: 6 });
  }
}

// Keeps a held pod firing between decisions.
export function pods(p, t, dt) {
  const P = p.ai && p.ai.pod;
  if (!P || !P.g) return;
  P.t -= dt;
  if (P.t <= 0 || !(P.g.left > 0)) { P.g = null; return; }
  p.arms.fire(P.g, t, dt);
}

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze(['Skarvel Two', 'Skarvel Three'].map((voice) => (
  { voice, pack: 'core', twice: true, words: ['Fox two!', 'Fox two, missile away.'] })));
