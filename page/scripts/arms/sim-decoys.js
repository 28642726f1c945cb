// Thrown and towed decoys: flares and chaff thrown in bursts that fall and burn out, a
// lure towed on a cable that keeps luring; how each fools a missile at the throw and
// after, and where a fooled missile flies when its decoy ends. Records are reused.
import { CylinderGeometry, Mesh, MeshStandardMaterial, Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, random, rnd } from '../core/math.js';
import { fx } from './look.js';
import { play } from './sound.js';
import { bang } from './sim-bang.js';
import { NONE, NEG_Z, UP, ZERO, num, pickD, MAX_DECOYS, addMesh, shadeOf, ownPoint, shine } from './sim-common.js';

// Scratch, used within one call only.
const _v = new Vector3();
const _w = new Vector3();

const spareDecoys = [];
let wireGeo = null, wireMat = null;

function newDecoy() {
  return spareDecoys.pop() || { p: new Vector3(), v: new Vector3(), t: 0, life: 0, sm: 0, a: null, tow: null, mesh: null, wire: null, used: false };
}

function addDecoy(d) {
  S.flares.push(d);
  while (S.flares.length > MAX_DECOYS) removeDecoy(0, false);
}

// A munition that chased an ended decoy flies on to where the decoy was.
function release(d) {
  const l = S.msls;
  for (let i = 0; i < l.length; i++) if (l[i].decoy === d) l[i].decoy = ownPoint(l[i], d.p);
}

function endDecoy(d) {
  if (d.mesh && d.mesh.parent) d.mesh.parent.remove(d.mesh);
  if (d.wire && d.wire.parent) d.wire.parent.remove(d.wire);
  release(d);
  d.mesh = null; d.wire = null; d.tow = null; d.a = null; d.used = false;
  spareDecoys.push(d);
}

// Takes decoy i out, keeping the others in order; bursts when asked.
function removeDecoy(i, loud) {
  const l = S.flares;
  const d = l[i];
  for (let j = i; j < l.length - 1; j++) l[j] = l[j + 1];
  l.pop();
  if (loud && d.a) bang(d.a, d.p, null, 'air');
  endDecoy(d);
}

function oddsOf(D, o) {
  const O = D.odds || NONE;
  return o && o.foe ? num(+pickD(O.foe), 0) : num(+pickD(O.us), 0);
}

const fooledBy = (m) => (m.arm && m.arm.seek && m.arm.seek.fooledBy) || NONE;

export function decoy(a, o) {
  const D = a && a.decoy;
  if (!D || !o || !o.pos) return;
  if (o === S.me && a.sound && a.sound.fire) play(a.sound.fire, null);
  let lure = null;
  if (D.as === 'tow') {
    for (let i = 0; i < S.flares.length; i++) if (S.flares[i].tow === o) S.flares[i].used = true;
    const d = newDecoy();
    d.a = a; d.tow = o; d.t = 0; d.sm = 0.5; d.used = false;
    d.life = num(D.life, 20);
    d.p.copy(o.pos).addScaledVector(o.f || NEG_Z, -8);
    d.v.copy(o.vel || ZERO);
    d.mesh = addMesh(a, shadeOf(o));
    if (!wireGeo) { wireGeo = new CylinderGeometry(0.006, 0.006, 1, 5); wireGeo.rotateX(Math.PI / 2); wireMat = new MeshStandardMaterial({ color: 0x111111, roughness: 0.8 }); }
    d.wire = new Mesh(wireGeo, wireMat);
    if (S.scene && typeof S.scene.add === 'function') S.scene.add(d.wire);
    addDecoy(d);
    lure = d;
  } else {
    const n = clamp(Math.floor(num(D.n, 1)), 1, 32);
    const th = Array.isArray(D.throw) ? D.throw : NONE;
    const r = o.r || _w.set(1, 0, 0), u = o.u || UP, f = o.f || NEG_Z;
    for (let i = 0; i < n; i++) {
      const s = i % 2 ? 1 : -1;
      const d = newDecoy();
      d.a = a; d.tow = null; d.used = false;
      d.t = -i * num(D.gap, 0);
      d.life = num(D.life, 3);
      d.sm = 0;
      d.p.copy(o.pos).addScaledVector(r, 0.8 * s).addScaledVector(u, -0.6).addScaledVector(f, -4);
      d.v.copy(o.vel || ZERO).multiplyScalar(0.86)
        .addScaledVector(r, s * (num(th[0], 0) + i * num(th[1], 0)))
        .addScaledVector(u, num(th[2], 0) + i * num(th[3], 0));
      addDecoy(d);
      lure = d;
    }
  }
  // The fooling at the throw.
  const reachD = num(D.reach, 0), odds = oddsOf(D, o);
  for (let i = 0; i < S.msls.length; i++) {
    const m = S.msls[i];
    if (m.tgt !== o || !(m.pos.distanceTo(o.pos) < reachD)) continue;
    const chance = num(fooledBy(m)[D.as], 0) * odds / shine(m.arm, o);
    if (random() < chance) { m.tgt = null; m.decoy = lure; }
  }
}

const CHAFF_GLINT = { life: 0.05, s0: 0.32, s1: 0.2, heat: 20, c: Object.freeze([0.92, 0.96, 1]) };
const CHAFF_PUFF = Object.freeze({ life: 1.6, s0: 0.8, s1: 5, a: 0.13, alb: 1, drag: 1 });
const FLARE_CORE = { life: 0.04, s0: 6.5, s1: 6, heat: 8 };
const FLARE_SMOKE = { life: 3, s0: 0.7, s1: 4.4, a: 0.5, alb: 0.95, heat: 0.35, drag: 1.5 };
const TOW_GLOW = Object.freeze({ life: 0.04, s0: 0.9, s1: 0.8, heat: 24, c: Object.freeze([1, 0.25, 0.12]) });

function towed(d, D, dt) {
  const T = d.tow;
  const cable = num(D.cable, 95) * clamp(d.t / num(D.reel, 1.6), 0.06, 1);
  d.p.addScaledVector(T.vel || ZERO, 0.999 * dt);
  _v.subVectors(d.p, T.pos);
  _v.y -= 4 * dt;
  const l = _v.length();
  if (l > 1e-6) _v.multiplyScalar(cable / l); else _v.copy(T.f || NEG_Z).multiplyScalar(-cable);
  d.p.copy(T.pos).add(_v);
  d.v.copy(T.vel || ZERO);
  _w.copy(_v).multiplyScalar(-1 / cable);   // along the cable toward the plane
  if (d.mesh) { d.mesh.position.copy(d.p); d.mesh.quaternion.setFromUnitVectors(NEG_Z, _w); }
  if (d.wire) {
    d.wire.position.copy(T.pos).addScaledVector(_v, 0.5);
    d.wire.quaternion.setFromUnitVectors(NEG_Z, _w);
    d.wire.scale.set(1, 1, Math.max(0.01, cable - 2));
  }
  if (Math.floor(S.time * 3) % 2) fx.P.add(d.p.x + _w.x * 0.4, d.p.y + _w.y * 0.4, d.p.z + _w.z * 0.4, d.v.x, d.v.y, d.v.z, TOW_GLOW);
  // Lures again and again while it trails.
  d.sm -= dt;
  if (d.sm > 0) return;
  d.sm = 0.5;
  const lim = 0.6 * num(D.reach, 0), odds = oddsOf(D, T);
  for (let i = 0; i < S.msls.length; i++) {
    const m = S.msls[i];
    if (m.tgt !== T || !(m.pos.distanceTo(T.pos) < lim)) continue;
    if (m.shy && m.shy.includes(d)) continue;
    (m.shy || (m.shy = [])).push(d);
    if (random() < num(fooledBy(m).tow, 0) * odds) { m.tgt = null; m.decoy = d; }
  }
}

function thrown(d, D, dt) {
  const k0 = Math.exp(-num(D.drag, 0.75) * dt);
  d.v.multiplyScalar(k0);
  d.v.y -= num(D.gravity, 9.81) * dt;
  d.p.addScaledVector(d.v, dt);
  const k = 1 - d.t / d.life;
  const P = fx.P;
  if (D.as === 'chaff') {
    const r = 2 + 12 * Math.sqrt(Math.max(0, 1 - k));
    for (let j = 0; j < 2; j++) {
      if (random() < 0.8 * k + 0.1) {
        CHAFF_GLINT.life = 0.05 + random() * 0.05; CHAFF_GLINT.heat = 20 + random() * 30;
        P.add(d.p.x + rnd(r), d.p.y + rnd(0.7 * r), d.p.z + rnd(r), d.v.x, d.v.y, d.v.z, CHAFF_GLINT);
      }
    }
    d.sm -= dt;
    if (d.sm <= 0) { d.sm = 0.09; P.add(d.p.x + rnd(0.5 * r), d.p.y + rnd(0.4 * r), d.p.z + rnd(0.5 * r), d.v.x, d.v.y, d.v.z, CHAFF_PUFF); }
  } else {
    FLARE_CORE.s0 = 6.5 * (0.6 + k); FLARE_CORE.heat = 80 * k + 8;
    P.add(d.p.x, d.p.y, d.p.z, d.v.x, d.v.y, d.v.z, FLARE_CORE);
    d.sm -= dt;
    if (d.sm <= 0) {
      d.sm = 0.022;
      FLARE_SMOKE.life = 2.6 + random();
      P.add(d.p.x, d.p.y, d.p.z, d.v.x * 0.15 + rnd(2), d.v.y * 0.15 + rnd(2), d.v.z * 0.15 + rnd(2), FLARE_SMOKE);
    }
  }
}

export function decoys(dt) {
  const l = S.flares;
  for (let i = l.length - 1; i >= 0; i--) {
    const d = l[i];
    if (!d || !d.p || !d.v) { l.splice(i, 1); continue; }
    d.t += dt;
    if (d.t < 0) continue;
    const D = (d.a && d.a.decoy) || NONE;
    const T = d.tow;
    if (d.t > d.life || d.used || (T && (!T.alive || T.gs || T.gone))) {
      removeDecoy(i, !!T && d.used);
      continue;
    }
    if (T) towed(d, D, dt); else thrown(d, D, dt);
  }
}

// Every decoy ends quietly; the list is left empty.
export function clearDecoys() {
  for (const d of S.flares) endDecoy(d);
  S.flares.length = 0;
}
