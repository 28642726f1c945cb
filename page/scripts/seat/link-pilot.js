// Each machine's own pilot on the wire: `u` (26 numbers), `v` (the jet it flies) and
// `x` (its wrecks), and the squad events `L`. Every value comes from another machine:
// a record is read only when all of it is sound, and it moves only its sender's pilot.
import { clamp, wrap } from '../core/math.js';
import { L, flying, nerve } from './game.js';
import { PH, HOW, HOWS } from './link-codec.js';
import {
  link, clock, here, mineToRun, force, jet, pilotAt, byPeer, leadPeer, shooter, report, aim,
  r2, r3,
} from './link-core.js';
import { buck } from './link-lead.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const FLY = PH.indexOf('fly');
// Fields of `u` that are whole numbers.
const WHOLE = Object.freeze([0, 1, 2, 3, 4, 5, 6, 7, 15, 19, 20, 21, 22, 23, 24, 25]);
const WRECKS = 6;
const WRECK_AGE = 3;
// A pilot the lead believes took a jet was on it, or close enough to have been.
const TAKE_NEAR = 600;
const yawIn = (a) => a - Math.round(a / (2 * Math.PI)) * 2 * Math.PI;
const safe = (v) => (Number.isFinite(v) ? v : 0);

// ---- Writing ----

function wrecks() {
  const x = [];
  link.wreck.forEach((w, no) => {
    if (!(L.t - w.t <= WRECK_AGE) || !Number.isInteger(no)) { link.wreck.delete(no); return; }
    if (x.length < WRECKS) x.push([no, Number.isInteger(w.by) ? w.by : -1, Math.max(0, HOWS.indexOf(w.how))]);
  });
  return x;
}

export function pilotState() {
  const P = L.me;
  const p = flying(P) ? P.plane : null;
  const bk = P.buck && P.buck.on ? P.buck.d : 0;
  const u = [
    link.id, P.i, Number.isInteger(P.fk) ? P.fk : 0, P.alive ? 1 : 0, Math.max(0, PH.indexOf(P.ph)),
    P.ph === 'fly' && P.plane && Number.isInteger(P.plane.no) ? P.plane.no : -1,
    clamp(Math.round(safe(P.style)), 0, 3),
    P.host && Number.isInteger(P.host.no) ? P.host.no : -1,
    r2(wrap(safe(P.pos.x))), r2(safe(P.pos.y)), r2(wrap(safe(P.pos.z))), r3(yawIn(safe(P.yaw))),
    r2(safe(P.vel.x)), r2(safe(P.vel.y)), r2(safe(P.vel.z)),
    P.chute ? 1 : 0, r2(Number.isFinite(P.grip) ? P.grip : 1), r2(safe(P.prying)), r2(safe(P.nerve)),
    Math.max(0, HOW.indexOf(P.how)), P.by && Number.isInteger(P.by.i) ? P.by.i : -1,
    P.steals | 0, P.kills | 0, P.downs | 0, P.lit > 0 ? 1 : 0, bk > 0 ? 1 : bk < 0 ? -1 : 0,
  ];
  let v = null;
  if (p) {
    const w = p.stilled && p.heldV ? p.heldV : p.vel;
    v = [
      r2(wrap(p.pos.x)), r2(p.pos.y), r2(wrap(p.pos.z)), r3(p.q.x), r3(p.q.y), r3(p.q.z), r3(p.q.w),
      r2(w.x), r2(w.y), r2(w.z), r2(safe(p.g)), p.burn > 0.4 ? 1 : 0, p.gun ? 1 : 0, Math.round(safe(p.hp)), r2(safe(p.w.x)),
    ];
  }
  return { u, v, x: wrecks() };
}

// ---- Reading another machine's pilot ----

function sound(u) {
  if (!Array.isArray(u) || u.length !== 26) return false;
  for (let i = 0; i < 26; i++) if (!fin(u[i])) return false;
  for (let i = 0; i < WHOLE.length; i++) if (!Number.isInteger(u[WHOLE[i]])) return false;
  return true;
}

// The jets this member's player lost lately: only his own jet can be his to report.
function lost(P, x) {
  if (!Array.isArray(x)) return;
  const n = Math.min(x.length, WRECKS);
  for (let i = 0; i < n; i++) {
    const e = x[i];
    if (!Array.isArray(e) || e.length < 3 || !Number.isInteger(e[0]) || !fin(e[1]) || !fin(e[2])) continue;
    const p = jet(e[0]);
    if (!p || !p.alive || !p.remote || p.pilot !== P) continue;
    const K = pilotAt(e[1]);
    p.kill(K ? shooter(K) : null, (Number.isInteger(e[2]) && HOWS[e[2]]) || 'gun');
  }
}

// What only the lead decides from a member's report: death, steals, style and seats.
// False when the report is done with.
function decided(P, u) {
  const acts = link.acts;
  P.steals = clamp(u[21], 0, 255);
  if (u[3] === 0 && P.alive) {
    if (acts) acts.die(P.i, u[19], u[20]);
    return false;
  }
  if (!P.alive) return false;
  P.style = clamp(u[6], 0, 3);
  const have = P.plane ? P.plane.no : -1;
  const want = u[5];
  if (want === have) return true;
  if (want < 0) {
    if (P.plane && acts) acts.out(P.i, 'jump');
    return true;
  }
  const R = jet(want);
  const near = R && (P.host === R || P.pos.distanceToSquared(R.pos) < TAKE_NEAR * TAKE_NEAR);
  if (!R || !R.alive || R.wired > 0 || !near || R === L.dummy) {
    force(P);
    return false;
  }
  if (!acts) return true;
  if (P.plane) acts.out(P.i, 'jump');
  P.host = R;
  P.ph = 'ride';
  acts.take(P.i, R.no);
  return true;
}

function flew(p, v) {
  if (!Array.isArray(v) || v.length < 15) return;
  for (let i = 0; i < 15; i++) if (!fin(v[i])) return;
  report(p, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
  p.g = clamp(v[10], -4, 12);
  p.netBurn = v[11] > 0;
  p.gun = v[12] > 0;
  p.hp = clamp(v[13], 1, 100);
  p.w.x = clamp(v[14], -6, 6);
}

// A pilot out of a jet, where his machine has him.
function body(P, u) {
  const ph = PH[u[4]];
  if (!ph || ph === 'fly' || ph === 'dead') return;
  if (ph !== P.ph) { P.t = 0; P.ph = ph; }
  P.chute = u[15] === 1;
  const h = u[7] >= 0 ? jet(u[7]) : null;
  P.host = h && h.alive && h !== L.dummy ? h : null;
  if ((ph === 'ride' || ph === 'reel') && !P.host) { P.ph = 'fall'; P.t = 0; }
  P.grip = clamp(u[16], 0, 1);
  P.prying = clamp(u[17], 0, 1);
  buck(P, u[25]);
  P.yaw = yawIn(clamp(u[11], -1e4, 1e4));
  P.vel.set(clamp(u[12], -900, 900), clamp(u[13], -900, 900), clamp(u[14], -900, 900));
  P.sp = P.ph === 'foot' ? Math.hypot(P.vel.x, P.vel.z) : 0;
  aim(P, u[8], u[9], u[10]);
}

export function hearPilot(peer, pr) {
  if (!link.on || !L.on || !isObj(pr)) return;
  const u = pr.u;
  if (!sound(u) || u[0] !== link.id) return;
  const P = pilotAt(u[1]);
  if (!P || P.me || !P.peer || P.peer !== peer) return;
  P.heardAt = clock.now();
  lost(P, pr.x);
  if (link.host && u[2] !== (Number.isInteger(P.fk) ? P.fk : 0)) return;
  P.nerve = clamp(u[18], 0, 1);
  P.lit = u[24] > 0 ? 1 : 0;
  if (link.host && !decided(P, u)) return;
  if (u[4] === FLY) {
    const p = P.plane;
    if (p && p.no === u[5] && p.remote && p.alive) flew(p, pr.v);
    return;
  }
  if (P.alive && !P.plane) body(P, u);
}

// ---- Events ----

// The attacker an event names, believed only as the sender himself or, from the lead,
// a pilot the lead runs.
function attacker(from, i, leads) {
  const K = pilotAt(i);
  if (!K) return null;
  if (K === from) return K;
  return leads && !K.peer && !K.me ? K : null;
}

export function hearEvent(peer, args) {
  if (!link.on || !L.on || !Array.isArray(args) || args.length < 1 || args.length > 5) return;
  const F = byPeer(peer);
  const c = args[0];
  if (!F || F.me || typeof c !== 'string') return;
  for (let i = 1; i < args.length; i++) if (!fin(args[i])) return;
  const acts = link.acts;
  if (!acts) return;
  const leads = peer === leadPeer();
  const a = args[1], b = args[2];
  switch (c) {
    case 'h': {
      const p = jet(a);
      if (!p || !p.alive || p.remote || !mineToRun(p)) return;
      const K = attacker(F, args[4], leads);
      p.hurt(clamp(b, 0, 700), K ? shooter(K) : null, (Number.isInteger(args[3]) && HOWS[args[3]]) || 'gun');
      return;
    }
    case 'p': {
      const P = pilotAt(a);
      if (!P || !here(P)) return;
      const K = attacker(F, args[3], leads);
      acts.shotAt(P.i, clamp(b, 0, 200), K ? K.i : -1);
      return;
    }
    case 'd': {
      const P = pilotAt(a);
      if (!P || !P.alive || !here(P)) return;
      const K = attacker(F, args[3], leads);
      acts.die(P.i, Number.isInteger(b) ? b : 0, K ? K.i : -1);
      return;
    }
    case 'n':
      if (leads && L.me && a === L.me.i) nerve(L.me, clamp(b, 0, 1));
      return;
    case 'w': {
      const p = jet(a);
      if (!p || !p.alive || p.wired > 0) return;
      p.wired = 0.95;
      p.wiredBy = F;
      return;
    }
    case 's': {
      const Q = pilotAt(a);
      if (!link.host || !Q || Q === F || !flying(Q) || !flying(F)) return;
      acts.swap(F.i, Q.i);
      return;
    }
    case 'f':
      acts.freeze(F.i);
      return;
    case 'b':
    case 'g':
      if (leads) acts.sky(c, ...args.slice(1));
      return;
    default:
  }
}
