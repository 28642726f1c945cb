// Squad friends' munitions: copies that this page only shows, made from the friend's
// reports, moved between them, and shown going off when the reports stop early.
import { Vector3 } from 'three';
import { S, rem } from '../core/state.js';
import { clamp, near } from '../core/math.js';
import { groundH } from '../render/world.js';
import { fx, trail, endTrail, flame, setFlame, freeFlame, canopy, surface } from './look.js';
import { play } from './sound.js';
import { bang } from './sim-bang.js';
import { split } from './sim-rounds.js';
import { NONE, NEG_Z, num, MAX_REMOTE_EACH, MAX_REMOTE, addMesh, ext } from './sim-common.js';

// Scratch, used within one call only.
const _p = new Vector3();
const _old = new Vector3();

// Copies per friend, so one friend cannot fill the map.
const owned = new Map();

const finite = (x) => typeof x === 'number' && Number.isFinite(x);

export function entryOk(m) {
  if (!Array.isArray(m) || m.length < 9) return false;
  for (let i = 1; i <= 8; i++) if (!finite(m[i])) return false;
  return true;
}

// The weapon of an entry: a whole index names it; anything else is the heat seeker.
export const entryArm = (m) => (Number.isInteger(m[10]) ? ext.arm(m[10]) : ext.arm(1));

const lifeOf = (a) => num(a && a.seek && a.seek.life, 11);

export function hearMunition(k, m, peer) {
  if (typeof k !== 'string' && typeof k !== 'number') return null;
  const key = String(k).slice(0, 14);
  if (!key) return null;
  const c = rem.get(key);
  if (c) return c.owner === peer ? c : null;
  if (!entryOk(m)) return null;
  const count = owned.get(peer) || 0;
  if (count >= MAX_REMOTE_EACH || rem.size >= MAX_REMOTE) return null;
  const a = entryArm(m);
  if (m[8] > lifeOf(a) - 2) return null;
  const o = S.planes.find((p) => p.id === peer) || { id: peer };
  const r = {
    id: key, pos: new Vector3(m[1], m[2], m[3]), f: new Vector3(), v: new Vector3(), sp: clamp(m[7], 0, 1000),
    np: new Vector3(m[1], m[2], m[3]), t: clamp(m[8], 0, 120), age: 0, tgt: 0, arm: a, n: 0,
    mesh: null, pl: null, chute: null, owner: peer, o, on: 0, wake: undefined, fresh: true,
  };
  nose(r.f, m);
  clampPoint(r.pos); clampPoint(r.np);
  r.mesh = addMesh(a, undefined);
  if (a.look && a.look.flame) r.pl = flame(S.fxs || S.scene, a.look.flame);
  if (a.chute) r.chute = canopy(r.mesh, a);
  rem.set(key, r);
  owned.set(peer, count + 1);
  return r;
}

function nose(out, m) {
  const x = m[4], y = m[5], z = m[6], l = Math.sqrt(x * x + y * y + z * z);
  if (l > 1e-6 && Number.isFinite(l)) out.set(x / l, y / l, z / l); else out.copy(NEG_Z);
  return out;
}

// Reported points stay where a jet could be.
function clampPoint(p) {
  const me = S.me && S.me.pos;
  p.x = me ? near(clamp(p.x, -1e7, 1e7), me.x) : clamp(p.x, -1e7, 1e7);
  p.z = me ? near(clamp(p.z, -1e7, 1e7), me.z) : clamp(p.z, -1e7, 1e7);
  p.y = clamp(p.y, -1000, 60000);
  return p;
}

// One report taken into a copy: checked and clamped (the link has checked the entry's
// form, but a copy never holds a value that is not finite).
export function report(c, m) {
  if (!c || !entryOk(m)) return false;
  c.np.set(m[1], m[2], m[3]);
  clampPoint(c.np);
  nose(c.f, m);
  c.sp = clamp(m[7], 0, 1000);
  c.t = clamp(m[8], 0, 120);
  c.age = 0;
  const t = m[9];
  c.tgt = (typeof t === 'string' && t.length <= 64) || finite(t) ? t : 0;
  if (c.fresh) {
    // Placed for the first time: it leaves now, with its launch sound.
    c.pos.copy(c.np);
    c.fresh = false;
    const snd = c.arm && c.arm.sound && c.arm.sound.fire;
    if (snd) play(snd, c.pos);
  }
  return true;
}

function dropRemote(c) {
  if (c.mesh && c.mesh.parent) c.mesh.parent.remove(c.mesh);
  if (c.pl) freeFlame(c.pl);
  if (c.chute && c.chute.parent) c.chute.parent.remove(c.chute);
  endTrail(c, S.time);
  c.mesh = null; c.pl = null; c.chute = null;
}

function forgetRemote(c, key) {
  dropRemote(c);
  rem.delete(key);
  const n = (owned.get(c.owner) || 1) - 1;
  if (n > 0) owned.set(c.owner, n); else owned.delete(c.owner);
}

let remDt = 0;

function remoteOne(c, key) {
  if (!c || !c.pos || !c.f || !c.np || !c.v) { rem.delete(key); return; }
  const dt = remDt, a = c.arm || ext.arm(1), M = a.motor || NONE, L = a.look || NONE;
  c.age += dt;
  if (c.age > 0.5) {
    // Reports stopped: ended. Short of its life it went off early, so show the end.
    if (c.t < lifeOf(a) - 0.5) {
      const gh = groundH(c.pos.x, c.pos.z);
      const onGround = c.pos.y - gh < 25;
      if (onGround) c.pos.y = gh + 0.5;
      c.v.copy(c.f).multiplyScalar(c.sp);
      if (a.warhead && a.warhead.splits) split(c, a.warhead.splits, true);
      bang(a, c.pos, null, onGround ? surface(c.pos.x, c.pos.z) : 'air');
    }
    forgetRemote(c, key);
    return;
  }
  _old.copy(c.pos);
  c.pos.addScaledVector(c.f, c.sp * dt);
  _p.copy(c.np).addScaledVector(c.f, c.sp * c.age);
  c.pos.lerp(_p, 1 - Math.exp(-8 * dt));
  c.t += dt;
  c.v.copy(c.f).multiplyScalar(c.sp);
  // Motor glow for show.
  const type = typeof M.type === 'string' ? M.type : 'boost';
  const delay = num(M.delay, 0.1), b1 = num(M.burn, 0), b2 = num(M.burn2, 0);
  if (type === 'hang') {
    if (c.wake === undefined && c.sp > 40 && c.t > 1.2) {
      c.wake = c.t;
      if (c.chute && c.chute.parent) c.chute.parent.remove(c.chute);
      c.chute = null;
    }
    c.on = c.wake !== undefined && c.t - c.wake < b1 ? 1 : 0;
  } else if (type === 'glide' || type === 'fall') c.on = 0;
  else c.on = c.t > delay && c.t < delay + b1 ? 1 : c.t > delay && c.t < delay + b1 + b2 ? 0.45 : 0;
  if (L.trail) trail(fx, c, L, c.mesh, _old, c.pos, 12, 1, dt);
  if (c.mesh) {
    c.mesh.position.copy(c.pos);
    c.mesh.quaternion.setFromUnitVectors(NEG_Z, c.f);
    if (typeof a.pose === 'function') a.pose(c.mesh, c.t, dt);
  }
  if (c.pl) setFlame(c.pl, c, c.on);
}

export function remotes(dt) {
  remDt = dt;
  rem.forEach(remoteOne);
}

// Every copy goes, with no bang.
export function clearRemotes() {
  rem.forEach(dropRemote);
  rem.clear();
  owned.clear();
}
