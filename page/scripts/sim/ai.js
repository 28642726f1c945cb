// Computer pilots: every plane this page flies that is not the player's. One routine,
// `think`, picks a target, looks for it with the eyes the world gives everyone,
// defends or attacks, keeps clear of the ground and of others, and flies with the
// plane's own `steer`. The aircraft's style, the weapons' rules and the plug-ins each
// take part of it over. Runs once a step for every pilot: it allocates nothing.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { ask } from '../core/plug.js';
import { clamp, pick, random, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { call } from '../audio/comms.js';
import { canSee } from '../world/sight.js';
import { STYLES, seenAt } from '../aircraft/tactics.js';
import { moveOf, use } from '../aircraft/moves.js';
import { gunnery, pods, stores } from '../arms/pilot.js';
import { other } from '../arms/warhead.js';
import { up } from './plane.js';
import { avoid } from './player.js';
import { dropFlares, leadPoint } from './weapons.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
const DIFF = Object.freeze([-0.16, 0, 0.16]);
const SIX_LINES = Object.freeze(["I've got one on my tail!", "I'm defensive! I need some help here!"]);
const SIX = { key: '', gap: 25 };

// Scratch, used within one call only.
const _dir = new Vector3();
const _aim = new Vector3();
const _los = new Vector3();
const _v = new Vector3();
const _w = new Vector3();
const MOVE = { d: 0, t: null, inc: null, six: null };
const STYLE = { dir: _dir, d: 0, los: _los, t: null, sk: 0, maxE: 0, burn: false, brake: false };

// A target still worth chasing: a plane in the air, or a living prop or spot.
const live = (T) => !!T && (T.prop || T.spot ? T.alive !== false : up(T));
const offLimits = (q) => ask('offLimits', q) === true;

// The order in force for the wingmen.
export function order2() {
  if (S.order !== 'free') return S.order;
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) if (planes[i].foe && planes[i].alive) return S.order;
  return 'form';
}

const CAND = [];
const _candD = [];

// Candidates for p, nearest first (a reused list).
function candidates(p) {
  CAND.length = 0;
  _candD.length = 0;
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const q = planes[i];
    if (q === p || !up(q) || q.rtb || !other(q, p)) continue;
    if (!p.foe && offLimits(q)) continue;
    const d = q.pos.distanceToSquared(p.pos);
    let j = CAND.length;
    CAND.push(q); _candD.push(d);
    while (j > 0 && _candD[j - 1] > d) { CAND[j] = CAND[j - 1]; _candD[j] = _candD[j - 1]; j--; }
    CAND[j] = q; _candD[j] = d;
  }
  return CAND;
}

// How many other living pilots of p's side already hunt q.
function hunters(p, q) {
  let n = 0;
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const e = planes[i];
    if (e !== p && e.alive && !other(e, p) && e.ai && e.ai.tgt === q) n++;
  }
  return n;
}

export function chooseTarget(p) {
  // 1.
  const said = ask('target', p);
  if (said !== undefined) return said;
  // 2.
  const list = candidates(p);
  if (!list.length) return null;
  const me = S.me;
  // 3.
  if (!p.foe) {
    // Without the player's jet there is nothing to follow: the nearest.
    const o = me ? order2() : '';
    if (o === 'attack') {
      if (S.target && list.includes(S.target)) return S.target;
    } else if (o === 'form') {
      for (let i = 0; i < list.length; i++) if (list[i].pos.distanceTo(p.pos) <= 1300) return list[i];
      return null;
    } else if (o === 'cover') {
      let best = null, bd = Infinity;
      for (let i = 0; i < list.length; i++) {
        const q = list[i];
        const d = q.pos.distanceTo(me.pos);
        if ((q.ai && q.ai.tgt === me) || d <= 2200) { if (d < bd) { bd = d; best = q; } }
      }
      if (best) return best;
    }
    return p.id === 'a2' && list.length >= 2 ? list[1] : list[0];
  }
  // 4. People are preferred, and a target already hunted is worth less.
  let best = null, bs = Infinity;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    const s = q.pos.distanceTo(p.pos) * (q.aiAlly ? 1 : 0.9) + 2600 * hunters(p, q);
    if (s < bs) { bs = s; best = q; }
  }
  return best;
}

// The pilot's skill.
export function skillOf(p) {
  if (fin(p.skill)) return p.skill;
  if (!p.foe) return 0.74;
  return clamp(0.62 + 0.03 * num(S.wave, 0) + (DIFF[S.diff] ?? 0) + num(p.edge, 0), 0.4, 1.05);
}

// out = the level heading of v, or of the nose when v has none, or −z.
function levelOf(out, v, f) {
  out.set(v.x, 0, v.z);
  let l = out.length();
  if (!(l > 1e-6)) { out.set(f.x, 0, f.z); l = out.length(); }
  if (!(l > 1e-6)) { out.set(0, 0, -1); l = 1; }
  return out.multiplyScalar(1 / l);
}

// A plane of the other side, up, within `range`, pointing at p and flying its way.
function onSix(p, range) {
  const planes = S.planes;
  const r2 = range * range;
  for (let i = 0; i < planes.length; i++) {
    const q = planes[i];
    if (q === p || !up(q) || !other(q, p)) continue;
    _w.subVectors(p.pos, q.pos);
    const d2 = _w.lengthSq();
    if (!(d2 < r2) || !(d2 > 0)) continue;
    if (_w.dot(q.f) / Math.sqrt(d2) > 0.9 && q.f.dot(p.f) > 0.2) return q;
  }
  return null;
}

function incoming(p) {
  const l = S.msls;
  for (let i = 0; i < l.length; i++) {
    const m = l[i];
    if (m && m.tgt === p && m.pos.distanceToSquared(p.pos) < 2600 * 2600) return m;
  }
  return null;
}

function flee(p, dt) {
  const me = S.me;
  if (me && me.pos) levelOf(_dir, _v.subVectors(p.pos, me.pos), p.f);
  else levelOf(_dir, p.f, p.f);
  _dir.y = clamp((3600 - p.pos.y) / 2500, -0.3, 0.3);
  avoid(p, _dir, 200);
  p.steer(dt, _dir, 0.6, true, false);
}

function idle(p, A, dt) {
  const me = S.me;
  if (!p.foe && up(me)) {
    // Formation: 46 m to the side, 34 m behind, aiming 420 m ahead of the slot.
    const side = p.id === 'a1' ? 46 : -46;
    _aim.copy(me.pos).addScaledVector(me.r, side).addScaledVector(me.f, -34);
    _v.subVectors(_aim, p.pos);
    const gap = _v.length();
    const behind = _v.dot(me.f);
    p.tvo = clamp(me.sp + clamp(0.28 * behind, -70, 170), 95, 400);
    if (gap > 900) _dir.copy(me.pos).addScaledVector(me.r, side).sub(p.pos);
    else { _dir.copy(_aim).addScaledVector(me.f, 420).sub(p.pos); _dir.y += 3; }
  } else {
    // A holding circle, round the player for a friendly, round itself for an enemy.
    const c = !p.foe && me ? me.pos : p.pos;
    const k = 0.09 * S.time + (p.id === 'a1' ? 0 : 3);
    _dir.set(c.x + Math.cos(k) * 2600 - p.pos.x, 0, c.z + Math.sin(k) * 2600 - p.pos.z);
    levelOf(_dir, _dir, p.f);
    _dir.y = clamp((2900 - p.pos.y) / 1500, -0.4, 0.4);
  }
  const far = !me || !!me.gs || me.pos.distanceTo(p.pos) > 900;
  avoid(p, _dir, far ? 300 : 90);
  p.steer(dt, _dir, 0.5, p.sp < (p.tvo || 220) - 60, false, 3);
}

function look(p, A, T) {
  const d = T.pos.distanceTo(p.pos);
  let why = '';
  if (p.foe) {
    why = canSee(p, T, S.time - A.seen < 4) || '';
    if (!why && d > seenAt(T)) why = 'STEALTH';
  }
  A.why = why;
  if (!why) {
    A.seen = S.time;
    A.lp.copy(T.pos);
    if (T.vel) A.lv.copy(T.vel); else A.lv.set(0, 0, 0);
  } else if (S.time - A.seen > 13) {
    // Long lost: a guess near where it truly is, used for a while, then made again.
    A.lp.set(T.pos.x + rnd(1300), T.pos.y + rnd(300), T.pos.z + rnd(1300));
    if (T.vel) A.lv.copy(T.vel); else A.lv.set(0, 0, 0);
    A.seen = S.time - 5;
  }
}

export function think(p, dt) {
  const A = p.ai;
  // 1.
  A.t -= dt; A.mt -= dt; A.tt -= dt; A.look -= dt; A.brk -= dt;
  // 2.
  const was = A.tgt || null;
  if (A.tt <= 0 || (was && (!live(was) || was.rtb || (!p.foe && offLimits(was))))) {
    A.tt = 3 + 3 * random();
    const T = chooseTarget(p);
    if (T !== was) { A.tgt = T || null; A.seen = S.time; }
  }
  // 3.
  if (A.t <= 0) {
    A.t = 1.2 + 2 * random();
    A.off.set(rnd(1), rnd(0.45), rnd(1));
  }
  // 4.
  p.tvo = 0;
  if (ask('drive', p, dt) === true) return;
  // 5.
  const sk = skillOf(p);
  // 6.
  if (p.flee) { flee(p, dt); return; }
  // 7.
  const T = A.tgt;
  if (!T || !T.pos) { idle(p, A, dt); return; }
  // 8.
  if (A.look <= 0) {
    A.look = 0.22 + 0.1 * random();
    look(p, A, T);
  }
  // 9.
  const lost = S.time - A.seen;
  const blind = lost > 1.3;
  if (blind) _aim.copy(A.lp).addScaledVector(A.lv, Math.min(lost, 2.5));
  else _aim.copy(T.pos);
  _los.subVectors(_aim, p.pos);
  const d = _los.length();
  if (d > 1e-6) _los.multiplyScalar(1 / d); else _los.copy(p.f);
  const inc = incoming(p);
  // 10.
  const C = p.craft;
  if (C.ai && C.ai.moves && !p.mv.on && !(p.mv.cool > 0)) {
    const M = moveOf(C);
    if (M && typeof M.ai === 'function') {
      MOVE.d = d; MOVE.t = T; MOVE.inc = inc; MOVE.six = onSix(p, 1500);
      if (M.ai(p, MOVE) && random() < 1.6 * dt) use(p);
      MOVE.t = null; MOVE.inc = null; MOVE.six = null;
    }
  }
  // 11.
  let maxE = 0.5 * sk, burn = p.sp < 260, brake = false;
  const six = inc ? null : onSix(p, 1900);
  // 12.
  if (inc) {
    if (S.time - A.fl >= 1.4) {
      A.fl = S.time;
      if (random() < 0.35 + 0.4 * sk + num(p.wary, 0)) dropFlares(p);
    }
    // At right angles to the munition's path, to the side of the offset.
    _v.copy(inc.v && inc.v.lengthSq() > 1e-6 ? inc.v : inc.f);
    _dir.set(-_v.z, 0, _v.x);
    const l = _dir.length();
    if (l > 1e-6) _dir.multiplyScalar((A.off.x < 0 ? -1 : 1) / l); else levelOf(_dir, p.f, p.f);
    _dir.y = -0.25;
    maxE = 0.62 * sk;
    burn = true;
  } else if (six) {
    if (A.brk <= 0) {
      A.brk = 2 + 2.2 * random();
      A.sd = random() < 0.5 ? -1 : 1;
      A.vt = random() < 0.5 ? -0.55 : 0.55;
    }
    // The right axis levelled; at knife edge the level right of the heading.
    _dir.set(p.r.x, 0, p.r.z);
    const l = _dir.length();
    if (l > 1e-6) _dir.multiplyScalar(1 / l);
    else { levelOf(_v, p.f, p.f); _dir.set(-_v.z, 0, _v.x); }
    _dir.multiplyScalar(A.sd).addScaledVector(p.f, 0.35);
    _dir.y = A.vt;
    maxE = 0.54 * sk;
    brake = sk > 0.8 && six.pos.distanceTo(p.pos) < 420;
    if (!p.foe) {
      // Called every step it lasts (the radio keeps the gap): the key is made once per id.
      if (A.sixKey === undefined || A.sixId !== p.id) { A.sixKey = 'six' + p.id; A.sixId = p.id; }
      SIX.key = A.sixKey;
      call(p.name || String(p.id), pick(SIX_LINES), SIX);
    }
  } else if (blind) {
    _dir.copy(_aim).addScaledVector(A.off, 500 + 90 * lost).sub(p.pos);
    maxE = 0.38;
  } else {
    if (p.f.dot(_los) < -0.2 && d < 900) {
      // Behind and close: extend along the nose, then come back round.
      _dir.set(p.f.x, 0.18, p.f.z);
    } else {
      leadPoint(p, T, _v);
      const me = S.me;
      if (T === me && fin(p.lean) && p.lean !== 0) _v.addScaledVector(me.r, p.lean * clamp(0.09 * d, 0, 90));
      if (d > 1500) _v.addScaledVector(A.off, 220);
      _dir.subVectors(_v, p.pos);
    }
    if (d > 2600) burn = true;
    const st = C.ai && C.ai.style;
    // A style reads the target's nose: a painted spot has none.
    if (st && st !== 'turn' && T.f) {
      const fn = typeof st === 'function' ? st : STYLES[st];
      if (typeof fn === 'function') {
        const l = _dir.length();
        if (l > 1e-6) _dir.multiplyScalar(1 / l); else _dir.copy(p.f);
        STYLE.d = d; STYLE.t = T; STYLE.sk = sk; STYLE.maxE = maxE; STYLE.burn = burn; STYLE.brake = brake;
        fn(p, A, STYLE, dt);
        maxE = num(STYLE.maxE, maxE); burn = !!STYLE.burn; brake = !!STYLE.brake;
        STYLE.t = null;
      }
    }
  }
  // 13.
  const seen = !blind && d < 2600;
  const want = seen ? clamp(T.pos.y - groundH(T.pos.x, T.pos.z) + 45, 75, 260) : 260;
  const low = avoid(p, _dir, want);
  if (low < Math.min(90, 0.6 * want)) {
    levelOf(_dir, p.f, p.f);
    _dir.y = 1.4;
    maxE = 0.75;
  }
  // 14. No climb at all has a heading to keep: the nose's.
  if (p.pos.y > 6200) {
    const cap = 0.5 - (p.pos.y - 6200) / 1500;
    const l = _dir.length();
    if (l > 1e-9 && _dir.y / l > cap) {
      levelOf(_v, _dir, p.f);
      _dir.copy(_v);
      _dir.y = Math.max(cap, -3);
    }
  }
  // 15.
  p.steer(dt, _dir, maxE, burn, brake);
  // 16.
  if (blind) {
    A.gun = 0;
    p.gun = false;
    return;
  }
  gunnery(p, T, d, _los, dt, sk);
  pods(p, T, dt);
  if (num(S.wave, 0) > 1 || !p.foe) stores(p, T, d, _los);
}

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze(['Skarvel Two', 'Skarvel Three'].map((voice) => (
  { voice, pack: 'core', twice: true, words: SIX_LINES })));
