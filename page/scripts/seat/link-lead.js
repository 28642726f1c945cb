// The lead's record of the whole match, `q`: written by the lead for every presence,
// applied by every guest. Jets and pilots travel packed (see link-codec); a guest takes
// the lead's word on everything but its own player, whose seat the lead changes only
// through a seat order the guest has not yet seen.
import { S } from '../core/state.js';
import { clamp, wrap, near } from '../core/math.js';
import { V } from '../render/clouds.js';
import { sfx } from '../audio/audio.js';
import { L, news } from './game.js';
import {
  PH, HOW, MAX_JETS, MAX_PILOTS, MAX_J, MAX_B, JET, PILOT, LOOSE,
  begin, text, decode, putJet, readJet, putPilot, readPilot, CRAFTS, PAINTS,
} from './link-codec.js';
import { link, clock, own, jet, pilotAt, shooter, report, aim, r2 } from './link-core.js';

const HOT = '#ff6a3d';
// A human on another machine heard this recently speaks for himself.
export const HEARD = 900;
// A wrecked jet stays in the record this long, so every guest sees it go.
const DEAD_SHOWN = 1.6;
// Own damage this recent credits the kill of a jet the lead reports dead.
const CREDIT = 4;
const LONGEST = 86400;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
export const heard = (P, ms) => fin(P.heardAt) && clock.now() - P.heardAt < ms;

// ---- Writing ----

function inRecord(p) {
  if (!Number.isInteger(p.no) || p === L.dummy || p.gone) return false;
  return p.alive || p.dead <= DEAD_SHOWN;
}

export function leadState() {
  begin();
  const list = S.planes;
  for (let i = 0, n = 0; i < list.length && n < MAX_JETS; i++) {
    const p = list[i];
    if (!inRecord(p)) continue;
    putJet(p);
    n++;
  }
  const j = text();
  begin();
  const P = L.P;
  const k = [];
  for (let i = 0; i < P.length && i < MAX_PILOTS; i++) {
    putPilot(P[i]);
    if (P[i].peer) k.push([i, Number.isInteger(P[i].fk) ? P[i].fk : 0]);
  }
  const b = text();
  const ro = L.ro;
  const z = L.zone;
  return {
    id: link.id,
    o: link.people,
    c: link.cast,
    z: link.where,
    t: r2(L.t),
    r: ro ? [ro.n, ro.ph, r2(ro.t), r2(ro.len), r2(ro.from), r2(ro.to), r2(ro.moveT), r2(ro.on), r2(ro.trade), Math.round(ro.r)] : null,
    w: ro ? ro.tw.slice() : [],
    e: [r2(wrap(z.x)), r2(wrap(z.z)), Math.round(z.r)],
    k,
    f: L.still > 0 && L.freezer && Number.isInteger(L.freezer.i) ? [L.freezer.i, r2(L.still)] : 0,
    j,
    b,
  };
}

// ---- Reading ----

const JB = new Uint8Array(MAX_JETS * JET + 4);
const BB = new Uint8Array(MAX_PILOTS * (PILOT + LOOSE) + 4);
// Own jet as the lead reports it, copied out of the reused jet record.
const MINE = { p: null, x: 0, y: 0, z: 0, qx: 0, qy: 0, qz: 0, qw: 1, vx: 0, vy: 0, vz: 0 };
// Own pilot's record, held until the jets and the others are done.
const OWN = { on: false, alive: true, how: 0, by: -1, place: 0, loose: false, host: -1, ph: 0, vx: 0, vy: 0, vz: 0 };
let stamp = 0;

function orderOf(k, i) {
  if (!Array.isArray(k)) return 0;
  const n = Math.min(k.length, 8);
  for (let m = 0; m < n; m++) {
    const e = k[m];
    if (Array.isArray(e) && e[0] === i && Number.isInteger(e[1]) && e[1] >= 0) return e[1];
  }
  return 0;
}

function eyeFrom(e) {
  if (!Array.isArray(e) || e.length < 3 || !fin(e[0]) || !fin(e[1]) || !fin(e[2])) return;
  if (Math.abs(e[0]) > 1e7 || Math.abs(e[1]) > 1e7) return;
  L.zone.x = wrap(e[0]);
  L.zone.z = wrap(e[1]);
  L.zone.r = clamp(e[2], 0, 9000);
}

function stillFrom(f) {
  if (!Array.isArray(f) || f.length < 2 || !fin(f[1]) || !(f[1] > 0)) return;
  const P = pilotAt(f[0]);
  if (!P || !P.alive || P.me) return;
  const acts = link.acts;
  if (!(L.still > 0) && acts) acts.freeze(P.i);
  if (L.still > 0 && L.freezer === P) L.still = Math.min(L.still, f[1]);
}

// New jets a guest makes from the lead's records: the start's 23 at once, then about
// one a second, and never more than a record's worth at a time (each costs a model).
const MADE_MOST = 24;
const MADE_RATE = 1;
let madeLeft = MADE_MOST;
let madeAt = NaN;

function mayMake() {
  const t = clock.now();
  if (Number.isFinite(madeAt) && t > madeAt) madeLeft = Math.min(MADE_MOST, madeLeft + ((t - madeAt) / 1000) * MADE_RATE);
  madeAt = t;
  if (madeLeft < 1) return false;
  let n = 0;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) if (Number.isInteger(list[i].no) && !list[i].gone) n++;
  return n < MAX_JETS;
}

export function resetLead() {
  madeLeft = MADE_MOST;
  madeAt = NaN;
  MINE.p = null;
}

// A jet the lead has and this guest does not: an empty one, flown by the lead.
function newJet(r) {
  if (typeof link.make !== 'function' || !mayMake()) return null;
  madeLeft--;
  const p = link.make(CRAFTS[r.kind] || CRAFTS[0], PAINTS[r.paint] || 'grey', r.no);
  if (!p) return null;
  p.pos.set(r.x, r.y, r.z);
  p.q.set(r.qx, r.qy, r.qz, r.qw);
  if (p.q.lengthSq() < 1e-6) p.q.identity();
  p.q.normalize();
  if (typeof p.axes === 'function') p.axes();
  own(p);
  report(p, r.x, r.y, r.z, r.qx, r.qy, r.qz, r.qw, r.vx, r.vy, r.vz);
  p.pos.copy(p.net.p);
  return p;
}

function keepMine(p, r) {
  MINE.p = p;
  MINE.x = r.x; MINE.y = r.y; MINE.z = r.z;
  MINE.qx = r.qx; MINE.qy = r.qy; MINE.qz = r.qz; MINE.qw = r.qw;
  MINE.vx = r.vx; MINE.vy = r.vy; MINE.vz = r.vz;
}

function jets(n, told) {
  const me = L.me;
  const count = Math.min(MAX_JETS, Math.floor(n / JET));
  for (let k = 0; k < count; k++) {
    const r = readJet(JB, k * JET);
    let p = jet(r.no);
    if (!p) {
      if (!r.alive) continue;
      p = newJet(r);
      if (!p) continue;
    }
    p.linkT = stamp;
    if (!p.alive) continue;
    p.gold = r.gold;
    if (r.doom && !p.doom) p.doomT = 0;
    p.doom = r.doom;
    if (r.pilot === me.i) keepMine(p, r);
    if (!r.alive) {
      if (p.remote) p.kill(L.t - p.mineT <= CREDIT ? shooter(me) : null, 'missile');
      continue;
    }
    // A pilot index that names nobody changes no seat.
    const R = r.pilot < 0 ? null : pilotAt(r.pilot);
    if ((r.pilot < 0 || R) && R !== p.pilot && ((R !== me && p.pilot !== me) || told)) seatOther(R, p, told);
    if (!p.remote) continue;
    const cold = p.gs === 'cold';
    if (r.cold && !cold) { p.gs = 'cold'; p.gearT = 1; }
    else if (!r.cold && cold) { p.gs = ''; p.lift = 0.6; }
    const H = p.pilot;
    if (H && H.peer && heard(H, HEARD) && p.net) continue;
    report(p, r.x, r.y, r.z, r.qx, r.qy, r.qz, r.qw, r.vx, r.vy, r.vz);
    p.g = clamp(r.g, -4, 12);
    p.hp = clamp(r.hp, 1, 100);
    p.netBurn = r.burn;
    p.gun = r.gun;
  }
}

// Remote jets the lead no longer lists are gone.
function sweep() {
  const list = S.planes;
  const mine = L.me.plane;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!p.remote || !p.alive || p.gone || p === mine || p === L.dummy || !Number.isInteger(p.no)) continue;
    if (p.linkT === stamp) continue;
    p.alive = false;
    p.gone = true;
    if (p.J && p.J.root) p.J.root.visible = false;
  }
}

function pilots(n) {
  const me = L.me;
  const acts = link.acts;
  OWN.on = false;
  let o = 0;
  for (let i = 0; i < L.P.length; i++) {
    const r = readPilot(BB, o, n);
    if (!r) break;
    o += r.size;
    if (!r.ok) continue;
    const P = L.P[i];
    P.bounty = r.bounty;
    P.kills = r.kills;
    P.downs = r.downs;
    if (r.place) P.place = r.place;
    if (P === me) {
      OWN.on = true; OWN.alive = r.alive; OWN.how = r.how; OWN.by = r.by; OWN.place = r.place;
      OWN.loose = r.loose; OWN.host = r.host; OWN.ph = r.ph; OWN.vx = r.vx; OWN.vy = r.vy; OWN.vz = r.vz;
      continue;
    }
    P.steals = r.steals;
    if (!r.alive) {
      if (P.alive && acts) {
        const how = r.how === 0 ? 'jet' : HOW[r.how];
        acts.die(P.i, how, r.by, how === 'horn');
        if (r.place) P.place = r.place;
      }
      continue;
    }
    if (!P.alive) continue;
    P.nerve = clamp(r.nerve, 0, 1);
    if (P.peer && heard(P, HEARD)) continue;
    if (r.loose && !P.plane) loose(P, r);
  }
}

// A pilot out of a jet as the lead has him.
function loose(P, r) {
  const ph = PH[r.ph];
  if (ph === 'fly' || ph === 'dead') return;
  if (ph !== P.ph) {
    P.t = 0;
    if (ph === 'reel') { P.far = 0; P.p0.set(0, 0, 0); }
    P.ph = ph;
  }
  P.chute = r.chute;
  const h = r.host >= 0 ? jet(r.host) : null;
  P.host = h && h.alive ? h : null;
  if ((P.ph === 'ride' || P.ph === 'reel') && !P.host) { P.ph = 'fall'; P.t = 0; }
  P.grip = clamp(r.grip, 0, 1);
  P.prying = clamp(r.prying, 0, 1);
  buck(P, r.buck);
  P.vel.set(r.vx, r.vy, r.vz);
  P.yaw = r.yaw;
  P.sp = P.ph === 'foot' ? Math.hypot(r.vx, r.vz) : 0;
  aim(P, r.x, r.y, r.z);
}

// A buck seen in a report lasts half a second here.
export function buck(P, d) {
  if (!P.buck || !d) return;
  P.buck.on = true;
  P.buck.d = d > 0 ? 1 : -1;
  P.buck.t = 0;
  P.buckR = 0.5;
}

// The lead says P now sits in jet p, whose pilot here is O.
export function seatOther(P, p, told) {
  const acts = link.acts;
  if (!acts) return;
  const me = L.me;
  const O = p.pilot && p.pilot !== P ? p.pilot : null;
  if (O && O !== me) {
    if (O.ph === 'fly' && O.plane === p && O.alive) acts.out(O.i, 'jump');
    else if (O.plane === p) O.plane = null;
    if (p.pilot === O) p.pilot = null;
  }
  if (!P) {
    if (O !== me) acts.empty(p.no);
    return;
  }
  if (P === me) return;
  if (O && O !== me) news(P.name + ' stole ' + O.name + '\'s jet');
  if (P.plane && P.plane !== p) acts.empty(P.plane.no);
  if (O === me) return;
  acts.sit(P.i, p.no);
  P.chute = false;
  P.host = null;
}

// The lead took own pilot out of the jet he flies.
export function thrown(me) {
  const acts = link.acts;
  const p = me.plane;
  if (!p || !acts) return;
  acts.out(me.i, 'thrown');
  if (OWN.loose) me.vel.set(OWN.vx, OWN.vy, OWN.vz);
  const hang = OWN.loose && OWN.host === p.no && PH[OWN.ph] === 'ride' && p.alive;
  if (hang) {
    me.ph = 'ride';
    me.t = 0;
    me.host = p;
    p.rider = me;
    me.grip = 0.55;
    me.prying = 0;
    me.buck.on = false;
    me.buckT = 9;
    me.style = 0;
    me.view = 0;
  }
  own(p);
  let text = 'Somebody stole your jet';
  if (hang) text = 'He left you hanging. Climb back in!';
  else {
    for (let i = 0; i < L.P.length; i++) {
      const Q = L.P[i];
      if (Q !== me && Q.alive && (Q.plane === p || Q.host === p)) { text = Q.name + ' stole your jet'; break; }
    }
  }
  news(text, true, HOT);
  S.shake = Math.max(S.shake, 1.2);
  sfx.hit();
}

// The lead put own pilot in jet p (or set it right where it is).
function seated(me, p) {
  const acts = link.acts;
  const other = me.plane !== p;
  const intro = !!L.ro && L.ro.ph === 'intro';
  // Unwrapped next to where the player is now, before the seat moves the view.
  const ref = S.me ? S.me.pos : me.pos;
  const x = near(MINE.x, ref.x), z = near(MINE.z, ref.z);
  if (other) acts.sit(me.i, p.no);
  if (me.plane !== p) return;
  own(p);
  p.net = null;
  p.pos.set(x, MINE.y, z);
  p.q.set(MINE.qx, MINE.qy, MINE.qz, MINE.qw);
  if (p.q.lengthSq() < 1e-6) p.q.identity();
  p.q.normalize();
  if (typeof p.axes === 'function') p.axes();
  p.vel.set(MINE.vx, MINE.vy, MINE.vz);
  p.sp = p.vel.length();
  if (intro) acts.fix(p.no);
  L.flash = 0.7;
  L.cut = true;
  V.uReset.value = 1;
  sfx.snap();
  if (other && !intro) news('You are in a different jet', true);
}

export function hearLead(q) {
  if (!link.on || link.host || !L.on || !L.me || !isObj(q)) return;
  if (q.id !== link.id || typeof q.j !== 'string' || typeof q.b !== 'string') return;
  // Either text spoilt and the record is not read at all.
  const nj = decode(q.j, JB, MAX_J);
  if (nj < 0) return;
  const nb = decode(q.b, BB, MAX_B);
  if (nb < 0) return;
  const me = L.me;
  const acts = link.acts;
  if (fin(q.t) && q.t >= 0 && q.t <= LONGEST && Math.abs(q.t - L.t) > 0.5) L.t = q.t;
  eyeFrom(q.e);
  stillFrom(q.f);
  const order = orderOf(q.k, me.i);
  const fk = Number.isInteger(me.fk) ? me.fk : 0;
  const told = order > fk;
  stamp++;
  MINE.p = null;
  jets(nj, told);
  sweep();
  pilots(nb);
  if (OWN.on && !OWN.alive && me.alive && acts) {
    me.fk = Math.max(fk, order);
    acts.die(me.i, OWN.how === 0 ? 'jet' : HOW[OWN.how], OWN.by);
    if (OWN.place) me.place = OWN.place;
  } else if (told && me.alive && acts) {
    me.fk = order;
    const p = MINE.p;
    if (p && p.alive) seated(me, p);
    else if (me.ph === 'fly' && me.plane) thrown(me);
  } else if (told) {
    // A player who is out has no seat to set right, but his reports must count again:
    // the lead learns of his end from them.
    me.fk = order;
  }
  if (acts && Array.isArray(q.r)) acts.round(q.r, Array.isArray(q.w) ? q.w : []);
}
