// The weapon reticles: each gathers what it shows from the player's jet p, the weapon's
// group g and the target (world points turned into screen points with the HUD's
// `proj`), then draws it (hud-draw). Lead and lock are the HUD's own: null here.
// Gathered records are reused; a reticle's data answers null when it has nothing to show.
import { Vector3 } from 'three';
import { S, av } from '../core/state.js';
import { clamp } from '../core/math.js';
import { proj } from '../ui/view.js';
import { predict } from './hud-predict.js';
import { reach } from './hud-reach.js';
import {
  tiny, drawCcip, drawRocket, drawZone, drawWide, drawMulti, drawLaser, drawSteer, drawBeam, drawCharge, drawMine, drawDrone,
} from './hud-draw.js';

export { tiny };

const NONE = Object.freeze({});
const NOSE = Object.freeze(new Vector3(0, 0, -1));
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
const tri = () => [0, 0, false];
const _v = new Vector3();
// The most munitions a reticle marks.
const MOST = 40;

// Two records per reticle, taken in turn, so that a gun-slot weapon and a store
// showing the same reticle in one frame keep their own.
function pair(make) {
  const R = [make(), make()];
  let i = 0;
  return () => { i ^= 1; return R[i]; };
}
const listRec = () => ({ n: 0, done: 0, list: Array.from({ length: MOST }, () => ({ s: tri(), k: 0, t: 0, hunt: false })) });

const distTo = (p, q) => (q && q.pos && p.pos ? q.pos.distanceTo(p.pos) : 0);
const live = (T) => !!T && !!T.pos && T.alive !== false;

// The player's munitions of weapon a in flight (those not yet woken only, for mines).
function ours(v, p, a, sleeping) {
  const K = a.seek || NONE, life = num(K.life, 10);
  v.n = 0;
  const l = S.msls;
  for (let i = 0; i < l.length && v.n < MOST; i++) {
    const m = l[i];
    if (!m || m.o !== p || m.arm !== a || !m.pos) continue;
    if (sleeping && m.wake !== undefined) continue;
    const e = v.list[v.n++];
    proj(m.pos, e.s);
    e.t = life - num(m.t, 0);
    e.hunt = live(m.tgt);
  }
  return v;
}

// ---- Falling stores ----

const ccipRec = () => ({ s: tri(), vv: tri(), t: 0, radius: 40, dist: 0, slope: false, loaded: false });
const nextCcip = pair(ccipRec), nextSlope = pair(ccipRec);

function falling(v, p, g, slope) {
  const a = g && g.arm;
  if (!a || !p || !p.pos) return null;
  const hit = predict(p, a);
  if (!hit) return null;
  proj(hit.point, v.s);
  v.t = hit.t;
  const dir = p.vel && p.vel.lengthSq() > 1e-6 ? p.vel : p.f || NOSE;
  _v.copy(dir).normalize().multiplyScalar(900).add(p.pos);
  proj(_v, v.vv);
  v.radius = Math.max(0, num(a.warhead && a.warhead.radius, 40));
  v.dist = hit.point.distanceTo(p.pos);
  v.slope = slope;
  v.loaded = slope && !!av.loaded(hit.point.x, hit.point.z);
  return v;
}

const nextRocket = pair(() => ({ s: tri(), dist: 0, far: false }));
function rocketData(p, g) {
  const a = g && g.arm;
  if (!a || !p || !p.pos) return null;
  const v = nextRocket();
  const hit = predict(p, a);
  if (hit) {
    v.far = false;
    v.dist = hit.point.distanceTo(p.pos);
    proj(hit.point, v.s);
  } else {
    v.far = true;
    v.dist = 0;
    proj(_v.copy(p.f || NOSE).multiplyScalar(1500).add(p.pos), v.s);
  }
  return v;
}

// ---- Missiles ----

// The launch zone against the target: its distance, the shortest shot, the longest
// (the head-on reach within the seeker's range, less 14 s of the target running
// away), the no-escape shot and the ladder's top.
const nextZone = pair(() => ({ d: 0, min: 0, longest: 0, sure: 0, top: 1 }));
function zoneData(p, g, tgt) {
  const a = g && g.arm;
  if (!a || !p || !p.pos || !tgt || !tgt.pos) return null;
  const K = a.seek || NONE, top = num(K.range, 0);
  if (!(top > 0)) return null;
  const min = clamp(num(K.min, 0), 0, top);
  _v.subVectors(tgt.pos, p.pos);
  const d = _v.length();
  let away = d > 1e-6 && tgt.vel ? tgt.vel.dot(_v) / d : 0;
  if (!fin(away)) away = 0;
  const head = Math.min(reach(a, num(p.sp, 0)) * 0.92, top);
  const v = nextZone();
  v.d = d;
  v.min = min;
  v.longest = clamp(head - away * 14, Math.min(min * 1.6, top), top);
  v.sure = min + (v.longest - min) * 0.42;
  v.top = top;
  return v;
}

const nextWide = pair(() => ({ s: tri(), has: false, dist: 0, cone: 1, range: 0, far: false }));
function wideData(p, g, tgt) {
  const a = g && g.arm;
  if (!a || !p || !p.pos) return null;
  const K = a.seek || NONE, v = nextWide();
  v.cone = num(K.cone, 1);
  v.range = num(K.range, Infinity);
  v.has = live(tgt);
  if (v.has) proj(tgt.pos, v.s); else v.s[2] = false;
  v.dist = v.has ? distTo(p, tgt) : 0;
  v.far = v.has && v.dist > v.range;
  return v;
}

const nextMulti = pair(listRec);
function multiData(p) {
  if (!p) return null;
  const v = nextMulti(), L = Array.isArray(p.locks) ? p.locks : null;
  v.n = 0;
  v.done = 0;
  for (let i = 0; L && i < L.length && v.n < MOST; i++) {
    const l = L[i];
    if (!l || !l.p || !l.p.pos) continue;
    const e = v.list[v.n++];
    proj(l.p.pos, e.s);
    e.k = clamp(num(l.k, 0), 0, 1);
    if (e.k >= 1) v.done++;
  }
  return v;
}

// The spot painted under the nose, or the target; and the first bomb's time to impact.
const nextLaser = pair(() => ({ s: tri(), dist: 0, eta: 0 }));
function laserData(p, g, tgt) {
  const a = g && g.arm;
  if (!a || !p || !p.pos) return null;
  const T = p.spot && p.spot.pos ? p.spot : live(tgt) ? tgt : null;
  const v = nextLaser();
  v.eta = 0;
  const l = S.msls;
  for (let i = 0; i < l.length; i++) {
    const m = l[i];
    if (!m || m.o !== p || m.arm !== a || !m.pos) continue;
    if (m.tgt && m.tgt.pos) v.eta = m.pos.distanceTo(m.tgt.pos) / Math.max(80, num(m.sp, 0));
    break;
  }
  if (T) { proj(T.pos, v.s); v.dist = distTo(p, T); } else { v.s[2] = false; v.dist = 0; }
  return T || v.eta > 0 ? v : null;
}

const nextSteer = pair(listRec);
function steerData(p, g) {
  return g && g.arm && p ? ours(nextSteer(), p, g.arm, false) : null;
}

// ---- Guns in the gun slot ----

const nextBeam = pair(() => ({ heat: 0, jam: false, d: 0, range: 0 }));
function beamData(p, g, tgt) {
  const a = g && g.arm;
  if (!a || !p) return null;
  const v = nextBeam();
  v.heat = clamp(num(g.heat, 0), 0, 1);
  v.jam = !!g.jam;
  v.d = live(tgt) ? distTo(p, tgt) : 0;
  v.range = num(a.beam && a.beam.range, 1000);
  return v;
}

const nextCharge = pair(() => ({ k: 0, cool: 0, cooldown: 0, left: 0, d: 0, range: 0 }));
function chargeData(p, g, tgt) {
  const a = g && g.arm;
  if (!a || !p) return null;
  const v = nextCharge();
  v.k = clamp(num(g.charge, 0), 0, 1);
  v.cool = Math.max(0, num(g.cool, 0));
  v.cooldown = Math.max(0, num(a.fire && a.fire.cooldown, 0));
  v.left = num(g.left, 0);
  v.d = live(tgt) ? distTo(p, tgt) : 0;
  v.range = num(a.beam && a.beam.range, 1000);
  return v;
}

// ---- Mines and drones ----

const nextMine = pair(listRec), nextDrone = pair(listRec);
function mineData(p, g) {
  if (!p || !g || !g.arm) return null;
  const v = ours(nextMine(), p, g.arm, true);
  return v.n ? v : null;
}
function droneData(p, g) {
  if (!p || !g || !g.arm) return null;
  const v = ours(nextDrone(), p, g.arm, false);
  return v.n ? v : null;
}

const R = (data, draw) => Object.freeze({ data, draw });

export const RETICLES = Object.freeze({
  lead: null,
  lock: null,
  ccip: R((p, g) => falling(nextCcip(), p, g, false), drawCcip),
  rocket: R(rocketData, drawRocket),
  slope: R((p, g) => falling(nextSlope(), p, g, true), drawCcip),
  zone: R(zoneData, drawZone),
  wide: R(wideData, drawWide),
  multi: R(multiData, drawMulti),
  laser: R(laserData, drawLaser),
  steer: R(steerData, drawSteer),
  beam: R(beamData, drawBeam),
  charge: R(chargeData, drawCharge),
  mine: R(mineData, drawMine),
  drone: R(droneData, drawDrone),
});
