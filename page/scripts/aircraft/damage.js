// Damage beyond health: armour by kind, hit zones and what a hit there breaks, the
// engine time a badly hurt player's jet has left, parts torn off in flight and grown
// back on repair, and the five ways a destroyed aircraft comes apart.
// A hit (breakUp, struck, apply and the effects) allocates nothing once a plane's
// zone list exists; only a part torn off makes its flying copy.
import { Vector3, Quaternion } from 'three';
import { S } from '../core/state.js';
import { clamp, random, rnd, dur } from '../core/math.js';
import { call } from '../audio/comms.js';
import { nearest, local, TD } from '../world/base.js';
import { addDebris } from '../sim/debris.js';
import { single } from './engines.js';
import { airframe } from './model.js';

// Scratch, used within one call only.
const _v = new Vector3();
const _q = new Quaternion();
const LOC = { a: 0, r: 0 };
const CANDS = [];

const PRI = Object.freeze({ pri: 1 });
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// Every radio line here is the wingman's, and only for the player's own jet.
function say(p, text) {
  if (p === S.me) call('Skarvel Two', text, PRI);
}

// A system hit once is weak, hit again it is gone.
const weaken = (v) => (v > 0.6 ? 0.5 : 0);

const ENGINE_OUT = "Your engine's on fire! Get home!";
const LEFT_OUT = "Your left engine's on fire! Get home!";
const RIGHT_OUT = "Your right engine's on fire! Get home!";
const WING_OUT = 'You just lost part of your wing!';
const LEAKING = "Lead, you're streaming fuel!";
const BURNING = "You're on fire! Dive to blow it out!";

// What a hit zone does, (p, d, argument).
export const EFFECTS = Object.freeze({
  engine(p, d, side) {
    const s = p.sys;
    if ((side !== 'L' && side !== 'R') || single(p)) {
      // One engine (or every engine on the centre line): both sides go together.
      const was = s.L;
      const v = weaken(was);
      s.L = v; s.R = v;
      if (v === 0 && was > 0) say(p, ENGINE_OUT);
      return;
    }
    const other = side === 'L' ? s.R : s.L;
    // One burst never takes both of the player's engines.
    if (p === S.me && other <= 0.4) return;
    // Named stores: a keyed store of a fraction boxes a fresh number on every hit.
    const was = side === 'L' ? s.L : s.R;
    const v = weaken(was);
    if (side === 'L') s.L = v; else s.R = v;
    if (v === 0 && was > 0) say(p, side === 'L' ? LEFT_OUT : RIGHT_OUT);
  },
  wing(p, d, side) {
    const s = p.sys;
    const was = side === 'R' ? s.WR : s.WL;
    const v = weaken(was);
    if (side === 'R') s.WR = v; else s.WL = v;
    if (v === 0 && was > 0) say(p, WING_OUT);
  },
  tail(p) {
    if (!(p.sys.TAIL > 0)) return;
    p.sys.TAIL = 0;
    const names = tailOf(p);
    for (let i = 0; i < names.length; i++) shed(p, names[i], 'TAIL');
  },
  hud(p) { p.sys.HUD = 0; },
  fuel(p) {
    if (p.leak) return;
    p.leak = true;
    say(p, LEAKING);
  },
  fire(p, d) { ignite(p, 5 + 0.15 * d); },
  pilot(p, d) {
    p.daze = Math.max(fin(p.daze) ? p.daze : 0, clamp(0.12 * d, 1, 4));
    if (p === S.me) {
      if (!(S.black >= 0.55)) S.black = 0.55;
      S.dmgFx = 1;
    }
  },
  none() {},
});

const tailOf = (p) => {
  const t = p.craft && p.craft.damage && p.craft.damage.tail;
  return Array.isArray(t) ? t : NONE;
};
const NONE = Object.freeze([]);

// Damage after armour: d × 100 / hull.hp / the divisor for that kind.
export function soak(p, d, how) {
  const hull = p.craft.hull;
  const a = hull.armour && hull.armour[how];
  return d * 100 / hull.hp / (a > 0 ? a : 1);
}

// Sets the aircraft on fire for t seconds, never longer than 14 s in all.
export function ignite(p, t) {
  if (!p || !fin(t) || t <= 0) return;
  const now = fin(p.fireT) ? p.fireT : 0;
  if (!(now > 0)) say(p, BURNING);
  p.fireT = Math.min(14, Math.max(now, t));
}

// What a hit of d breaks; info.at, when given, is the world point of impact.
export function breakUp(p, d, info) {
  if (!p || !p.sys || !p.alive || !fin(d) || d < 0) return;
  const big = d > 25;
  const n = big ? 2 : random() < d / 10 ? 1 : 0;
  const at = info && info.at;
  if (n > 0 && at && fin(at.x) && fin(at.y) && fin(at.z)) {
    const list = struck(p, at);
    for (let i = 0; i < n && list.length; i++) {
      const two = list.length > 1 && list[1].d <= 1.5 && random() < 0.25;
      apply(p, list[two ? 1 : 0].zone, d, info);
    }
  } else {
    for (let i = 0; i < n; i++) anywhere(p, d);
  }
  if (p === S.me) borrow(p, big);
  if (typeof p.apply === 'function') p.apply();
}

// A hit without a point: any system, but never the engine beside one already out.
function anywhere(p, d) {
  const s = p.sys;
  CANDS.length = 0;
  CANDS.push('WL', 'WR', 'HUD', 'TAIL', 'FUEL');
  if (s.R > 0.4) CANDS.push('L');
  if (s.L > 0.4) CANDS.push('R');
  const c = CANDS[Math.floor(random() * CANDS.length)];
  if (c === 'WL') EFFECTS.wing(p, d, 'L');
  else if (c === 'WR') EFFECTS.wing(p, d, 'R');
  else if (c === 'HUD') EFFECTS.hud(p, d);
  else if (c === 'TAIL') EFFECTS.tail(p, d);
  else if (c === 'FUEL') EFFECTS.fuel(p, d);
  else EFFECTS.engine(p, d, c);
}

// The engine time a badly hurt player's jet has left, and the tower's word on it.
// Once both engines are out there is no time left to give.
function borrow(p, big) {
  if (p.flame) return;
  const s = p.sys;
  if (!(p.hp < 45 || p.leak || s.L * s.R === 0)) return;
  const est = estimate(p);
  if (!(p.limp > 0)) {
    p.limp = Math.max(8, est);
    call('Tower', "Skarvel One, Tower.|You've got about " + dur(clamp(p.limp, 20, 300)) + ' of engine left.|Come on home now.', PRI);
  } else {
    p.limp = Math.max(8, Math.min(p.limp * (big ? 0.72 : 0.93), est));
  }
}

// Seconds of engine to get home from here: the way to the nearest touchdown point,
// the approach, and more for a healthier jet; times the aircraft's own factor.
export function estimate(p) {
  const b = nearest(p.pos);
  local(b, p.pos, LOC);
  const hp = fin(p.hp) && p.hp > 0 ? p.hp : 0;
  const k = p.craft && p.craft.damage && fin(p.craft.damage.limp) && p.craft.damage.limp >= 0 ? p.craft.damage.limp : 1;
  return ((Math.hypot(LOC.a - TD, LOC.r) / 200 + 45) * 1.35 + 12 + 1.1 * hp) * k;
}

// ---- Hit zones ----

const HALF_MIN = 0.1;
const floorHalf = (h) => (h > HALF_MIN ? h : HALF_MIN);

// The default zones of an airframe: nose, cockpit, tanks, each wing, the tail and
// every engine, from its outline and the pilot's eye.
function defaults(def) {
  const plan = airframe(def).plan || {};
  const size = def.size || {};
  const nose = fin(plan.nose) ? plan.nose : -(size.length || 16) / 2;
  const tail = fin(plan.tail) ? plan.tail : (size.length || 16) / 2;
  const half = fin(plan.half) ? plan.half : (size.span || 10) / 2;
  const body = fin(plan.body) ? plan.body : 0.6;
  const spine = fin(plan.spine) ? plan.spine : 1;
  const wz = Array.isArray(plan.wing) && fin(plan.wing[1]) ? plan.wing[1] : 0;
  const e = def.cockpit && Array.isArray(def.cockpit.eye) ? def.cockpit.eye : [0, 1, nose / 2];
  const m = (nose + tail) / 2;
  const wx = body + 0.55 * (half - body);
  const wh = floorHalf(0.5 * (half - body));
  const box = (id, at, h, does) => ({ id, at, half: h.map(floorHalf), does });
  const zones = [
    box('nose', [0, 0, (nose + e[2]) / 2 - 0.4], [0.6, 0.6, (e[2] - nose) / 2 - 0.5], 'hud'),
    box('cockpit', [e[0], e[1], e[2]], [0.5, 0.7, 1.1], 'pilot'),
    box('tanks', [0, 0, m - 0.5], [0.8 * body, 0.8, 1.8], 'fuel'),
    box('wingL', [-wx, 0, wz], [wh, 0.5, 2.2], 'wing:L'),
    box('wingR', [wx, 0, wz], [wh, 0.5, 2.2], 'wing:R'),
    box('tail', [0, spine + 0.8, tail - 1.6], [1.6, 1.2, 1.4], 'tail'),
  ];
  (def.engines || []).forEach((g, i) => {
    const a = Array.isArray(g.at) ? g.at : [0, 0, tail];
    const r = fin(g.r) ? g.r : 0.5;
    const side = g.side === 'L' || g.side === 'R' ? g.side : 'C';
    zones.push(box('engine' + i, [a[0], a[1], a[2] - 2], [1.2 * r, 1.2 * r, 2], 'engine:' + side));
  });
  return zones;
}

// The definition's zones, or the defaults, made once and kept in its hull.
export function zonesOf(def) {
  if (!def.hull) def.hull = {};
  if (Array.isArray(def.hull.zones)) return def.hull.zones;
  const zones = defaults(def);
  def.hull.zones = zones;
  return zones;
}

// Every zone with its distance (0 inside) to the world point at, nearest first; the
// list is the plane's own and is refilled by the next call.
export function struck(p, at) {
  const zones = zonesOf(p.craft);
  let list = p.zoneHits;
  if (!list) list = p.zoneHits = [];
  while (list.length < zones.length) list.push({ zone: null, d: 0 });
  list.length = zones.length;
  const x = at.x !== undefined ? at.x : at[0], y = at.y !== undefined ? at.y : at[1], z = at.z !== undefined ? at.z : at[2];
  _v.set(x - p.pos.x, y - p.pos.y, z - p.pos.z).applyQuaternion(_q.copy(p.q).invert());
  for (let i = 0; i < zones.length; i++) {
    const zn = zones[i], c = zn.at, h = zn.half;
    const hx = h ? h[0] : zn.r, hy = h ? h[1] : zn.r, hz = h ? h[2] : zn.r;
    const dx = Math.max(0, Math.abs(_v.x - c[0]) - hx);
    const dy = Math.max(0, Math.abs(_v.y - c[1]) - hy);
    const dz = Math.max(0, Math.abs(_v.z - c[2]) - hz);
    // Sorted as it fills: a handful of zones, and no sort's scratch.
    const d = Math.sqrt(dx * dx + dy * dy + dz * dz);
    let j = i;
    const e = list[i];
    while (j > 0 && list[j - 1].d > d) { list[j] = list[j - 1]; j--; }
    list[j] = e;
    e.zone = zn; e.d = d;
  }
  return list;
}

// A zone's `does` as [effect, argument], parsed once per text.
const PARSED = new Map();
function parse(does) {
  let r = PARSED.get(does);
  if (!r) {
    const c = does.indexOf(':');
    const name = c < 0 ? does : does.slice(0, c);
    r = [Object.hasOwn(EFFECTS, name) ? EFFECTS[name] : EFFECTS.none, c < 0 ? undefined : does.slice(c + 1)];
    if (PARSED.size < 256) PARSED.set(does, r);
  }
  return r;
}

// Runs a zone's `does`: a function gets (p, d, info); a name runs that effect.
export function apply(p, zone, d, info) {
  const does = zone && zone.does;
  if (typeof does === 'function') { does(p, d, info); return; }
  if (typeof does !== 'string') return;
  const r = parse(does);
  r[0](p, d, r[1]);
}

// ---- Parts torn off ----

// Whether node o still hangs in plane p's model.
function attached(p, o) {
  const root = p.J && p.J.root;
  for (let n = o; n; n = n.parent) if (n === root) return true;
  return false;
}

const nodeOf = (p, name) => {
  const nodes = p.J && p.J.nodes;
  const o = nodes && typeof name === 'string' && Object.hasOwn(nodes, name) ? nodes[name] : null;
  return o && o.isObject3D ? o : null;
};

// A flung piece: 0.8 of the plane's velocity plus kick (± kx, ky ± kv, ± kz), and a tumble.
function fling(p, o, kx, ky, kv, kz) {
  const v = new Vector3().copy(p.vel).multiplyScalar(0.8);
  v.x += rnd(kx); v.y += ky + rnd(kv); v.z += rnd(kz);
  addDebris({ o, v, w: new Vector3(rnd(5), rnd(4), rnd(7)), t: 0, big: true });
}

// Tears part `name` off in flight: a copy flies away, the part hides until `regrow`
// finds system `sys` repaired.
export function shed(p, name, sys) {
  const o = nodeOf(p, name);
  if (!o || !o.visible || !attached(p, o)) return;
  p.J.root.updateMatrixWorld(true);
  const c = o.clone(true);
  o.matrixWorld.decompose(c.position, c.quaternion, c.scale);
  if (S.scene) S.scene.add(c);
  o.visible = false;
  if (!Array.isArray(p.lost)) p.lost = [];
  p.lost.push([o, sys]);
  fling(p, c, 12, 9, 6, 12);
}

// Stores hung this close inside a wing's cut end, or beyond it, went with the wing.
const REACH = 0.4;
const cutOf = (v, wing) => (wing === 'R' ? v.x : wing === 'L' ? v.y : NaN);

// Marks every station of p beyond its wing's cut `off` (its stores neither show nor
// fire) and every other one on again. The model's unpainted parts are cut by the
// same uniform in their shader, and its lamps go out with any wing hit.
export function trim(p) {
  const J = p && p.J;
  const st = J && J.stations;
  if (!st || typeof st !== 'object') return;
  const u = J.shade && J.shade.cut;
  const v = u && u.value ? u.value : u;
  // The ids are listed once per model: a hit allocates nothing.
  const ids = J.stationIds || (J.stationIds = Object.keys(st));
  for (let i = 0; i < ids.length; i++) {
    const s = st[ids[i]];
    if (!s || !Array.isArray(s.at)) continue;
    const c = v ? cutOf(v, s.wing) : NaN;
    s.off = fin(c) && Math.abs(s.at[0]) > c - REACH;
  }
}

// Brings back every part torn off whose system is now above 0.3, and every station
// whose wing has grown back.
export function regrow(p) {
  trim(p);
  const l = p.lost;
  if (!Array.isArray(l) || !l.length) return;
  let k = 0;
  for (let i = 0; i < l.length; i++) {
    const e = l[i];
    if (p.sys[e[1]] > 0.3) e[0].visible = true;
    else l[k++] = e;
  }
  l.length = k;
}

// ---- Break-ups ----

// Moves a part that still hangs, and shows, out of the model into the scene where it
// stands, and flings it.
function toss(p, name, kx, ky, kv, kz) {
  const o = nodeOf(p, name);
  if (!o || !o.visible || !attached(p, o)) return;
  p.J.root.updateMatrixWorld(true);
  o.matrixWorld.decompose(o.position, o.quaternion, o.scale);
  o.parent.remove(o);
  if (S.scene) S.scene.add(o);
  fling(p, o, kx, ky, kv, kz);
}

function tossTail(p, kx, ky, kv, kz, tails) {
  const names = tailOf(p);
  for (let i = 0; i < names.length; i++) toss(p, names[i], kx, ky, kv, kz);
  if (tails) for (const n of tails) toss(p, n, kx, ky, kv, kz);
}

// n burning bits at the plane, 0.7 of its velocity plus up to ± k on each axis.
function bits(p, n, k = 80, life = 1.2) {
  for (let i = 0; i < n; i++) {
    const v = new Vector3().copy(p.vel).multiplyScalar(0.7);
    v.x += rnd(k); v.y += rnd(k); v.z += rnd(k);
    addDebris({ p: new Vector3().copy(p.pos), v, t: 0, sm: 0, life: life + 2 * random() });
  }
}

// A wreck's parts torn off in flight never come back: it leaves the model for good.
function wreck(p) {
  if (Array.isArray(p.lost)) p.lost.length = 0;
}

const wingName = (i) => (i === 1 ? 'wingR' : 'wingL');
const spinning = (p) => p.spin && fin(p.spin.x) && fin(p.spin.z);
const TAILS = Object.freeze(['tailR', 'tailL']);
const LIGHT = Object.freeze(['tailR', 'tailL', 'canardR', 'canardL']);

// How a destroyed aircraft comes apart, (p, wing index: 0 left, 1 right).
export const BREAKUPS = Object.freeze({
  // One wing goes, the rest spins in burning.
  wing(p, i) {
    wreck(p);
    toss(p, wingName(i), 25, 20, 12, 25);
    bits(p, 14, 80, 1.2);
  },
  // Folds up: both wings, then the tail.
  fold(p) {
    wreck(p);
    toss(p, 'wingL', 30, 14, 10, 30);
    toss(p, 'wingR', 30, 14, 10, 30);
    tossTail(p, 30, 14, 10, 30);
    bits(p, 12);
  },
  // The tail breaks off behind the tanks, and the wreck rolls faster.
  tail(p, i) {
    wreck(p);
    toss(p, wingName(i), 18, 8, 8, 18);
    tossTail(p, 18, 8, 8, 18, TAILS);
    bits(p, 18);
    if (spinning(p)) p.spin.z += 2.5;
  },
  // Too heavy to snap: burns and rolls over slowly.
  founder(p, i) {
    wreck(p);
    toss(p, wingName(i), 12, 9, 6, 12);
    bits(p, 26, 46, 2.4);
    if (spinning(p)) { p.spin.x *= 0.3; p.spin.y *= 0.3; p.spin.z *= 0.3; }
  },
  // A light airframe, gone in one flash.
  shatter(p) {
    wreck(p);
    toss(p, 'wingR', 55, 10, 45, 55);
    toss(p, 'wingL', 55, 10, 45, 55);
    tossTail(p, 55, 10, 45, 55, LIGHT);
    bits(p, 22, 110, 0.8);
  },
});

// What this module says on the radio, for the voice packs: speaker, pack, calls
// ("|" splits phrases).
export const LINES = Object.freeze([
  { voice: 'Skarvel Two', pack: 'core', words: [ENGINE_OUT, LEFT_OUT, RIGHT_OUT, WING_OUT, LEAKING, BURNING] },
  { voice: 'Tower', pack: 'core', words: ['Skarvel One, Tower.', 'Come on home now.',
    ...[...new Set(Array.from({ length: 281 }, (_, i) => dur(20 + i)))].map((t) => "You've got about " + t + ' of engine left.')] },
]);
