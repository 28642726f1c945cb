// The acts of a film, shot by shot: the opening, the rise to the fight, the turn,
// the climb of lesser kills, the climax (a big strike or a heist) and the end. Each
// builder adds shots in playing order to the plan record P:
//   moments (in time order), beat, rnd (the film's generator), pics (pictures, best
//   first), shots (the list being built), used (pictures taken), names (their
//   cameras), down (the index of the shoot-down moment, or −1), alive (the player
//   was alive at the hand-over).
import { Vector3, Quaternion } from 'three';
import { at } from './shots.js';
import { bend } from './story-lay.js';

export const NO_ONE = -99;
// A shot not timed on a hit keeps this far inside its footage.
const EDGE = 0.15;
// Pictures of one moment less than this apart are one picture.
const APART = 5;
// Kinds whose kill flew no missile to launch.
const NO_LAUNCH = new Set(['gun', 'beam', 'crash', 'avalanche']);
const GUNLIKE = new Set(['gun', 'beam', 'rail']);
// The farthest a shooter's munition may be from its victim to be the one that killed.
const MUN_NEAR = 500;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
export const isId = (v) => (typeof v === 'string' || (fin(v) && v !== NO_ONE));
const clamp = (x, a, b) => (x < a ? a : x > b ? b : x);

// Two state records, so two planes can be read at once.
const mk = () => ({ p: new Vector3(), v: new Vector3(), q: new Quaternion(), g: 0, hp: 0, side: 0, row: null });
const SA = mk(), SB = mk();

function aliveAt(P, mi, id, t) {
  if (!isId(id)) return false;
  const s = at(P.moments[mi], id, t, SA);
  return s !== null && s.hp > 0;
}

// Metres between two planes at t, Infinity when either is missing.
function apart(P, mi, a, b, t) {
  if (!isId(a) || !isId(b)) return Infinity;
  const x = at(P.moments[mi], a, t, SA);
  if (x === null) return Infinity;
  const y = at(P.moments[mi], b, t, SB);
  if (y === null) return Infinity;
  return x.p.distanceTo(y.p);
}

export function pick(P, list) {
  const i = Math.floor(P.rnd() * list.length);
  return list[i < list.length ? i : list.length - 1];
}

// Copies the fields that are set, so a shot holds no empty keys.
function put(s, fields) {
  if (!fields) return s;
  for (const k in fields) if (fields[k] !== undefined && fields[k] !== null && fields[k] !== false) s[k] = fields[k];
  return s;
}

// One shot. A shot timed on a hit starts where its bent clock puts it; any other must
// play between 0.15 s after the footage begins and 0.15 s before it ends: slower when
// the footage is too short, moved inside it otherwise.
export function cut(P, act, n, mi, t, b, sp, fields) {
  const m = P.moments[mi];
  if (!m) return null;
  let s;
  if (fields && fin(fields.hit)) {
    const off = fin(fields.off) ? fields.off : 0;
    s = { act, n, m: mi, t: m.t + off + bend(-fields.hit * P.beat, off > 0), b, sp: 1 };
  } else {
    if (!fin(t)) return null;
    const f0 = m.f[0].t + EDGE, f1 = m.f[m.f.length - 1].t - EDGE;
    let len = b * P.beat * sp;
    if (len > f1 - f0) { sp = (f1 - f0) / (b * P.beat); len = f1 - f0; }
    s = { act, n, m: mi, t: clamp(t, f0, f1 - len), b, sp };
  }
  put(s, fields);
  P.shots.push(s);
  return s;
}

// A picture as a plain record, or null when it is no picture of these moments.
function picture(P, x) {
  if (!x || typeof x.n !== 'string' || !Number.isInteger(x.m) || x.m < 0 || x.m >= P.moments.length) return null;
  if (!fin(x.s) || !fin(x.t) || !fin(x.len) || x.len <= 0) return null;
  return x;
}

// A beautiful shot: the best picture scoring above `least` whose camera is not used
// yet, not within 5 s of one already used in its moment and not of the shoot-down;
// a sun picture plays at half speed; the shot sits in the middle of the picture and
// carries its subject, place and side. `ban` is a camera to pass over.
export function beautiful(P, act, b, sp, fields, least, ban) {
  for (const raw of P.pics) {
    const x = picture(P, raw);
    if (!x || !(x.s > least)) continue;
    if (x.n === ban || P.names.has(x.n) || x.m === P.down) continue;
    if (P.used.some((u) => u.m === x.m && Math.abs(u.t - x.t) < APART)) continue;
    const speed = x.n === 'sun' ? sp / 2 : sp;
    const t = x.t + (x.len - b * P.beat * speed) / 2;
    const p = Array.isArray(x.p) && x.p.length >= 3 && x.p.every(fin) ? [x.p[0], x.p[1], x.p[2]] : undefined;
    const side = x.side === 1 || x.side === -1 ? x.side : undefined;
    const s = cut(P, act, x.n, x.m, t, b, speed, Object.assign({}, fields, { id: isId(x.id) ? x.id : undefined, p, side }));
    if (!s) continue;
    P.used.push(x);
    P.names.add(x.n);
    return s;
  }
  return null;
}

// The opening, with the title over it: a camera other than the last film's opening
// when a good picture offers one, else drifting alongside on the first moment.
export function open(P, opened) {
  const ban = typeof opened === 'string' && P.pics.some((x) => x && x.n !== opened && x.s > 40) ? opened : undefined;
  if (beautiful(P, 'open', 8, 0.55, { title: true }, -Infinity, ban)) return;
  const m = P.moments[0];
  cut(P, 'open', 'drift', 0, m.f[0].t + 0.5, 8, 0.6, { id: m.me, side: 1, title: true });
}

// The plane a moment's player meets: the chased one in a chase, else the shooter
// (the victim when the player shot).
function foeOf(m) {
  if (m.kind === 'chase') return m.vic;
  return isId(m.by) && m.by !== m.me ? m.by : m.vic;
}

// The instant the two pass closest, from the frames within 3 s of the moment.
function closest(P, mi, a, b) {
  const m = P.moments[mi];
  let best = Infinity, tc = m.t;
  for (const fr of m.f) {
    if (!fr || !fin(fr.t) || Math.abs(fr.t - m.t) > 3) continue;
    const d = apart(P, mi, a, b, fr.t);
    if (d < best) { best = d; tc = fr.t; }
  }
  return tc;
}

// The rise: the player meeting his foe, then a view of the country.
export function rise(P, mi) {
  if (mi >= 0) {
    const m = P.moments[mi], T = m.t, foe = foeOf(m);
    const on = { id: m.me, look: foe };
    cut(P, 'rise', 'helmet', mi, T - 4, 4, 0.8, on);
    if (m.kind === 'merge') {
      m.tc = closest(P, mi, m.me, foe);
      cut(P, 'rise', 'cross', mi, m.tc - 0.85, 4, 0.5, on);
    } else if (isId(m.by)) cut(P, 'rise', 'nose', mi, T - 1, 4, 0.8, on);
    else cut(P, 'rise', 'orbitS', mi, T - 1, 4, 0.8, on);
  }
  beautiful(P, 'rise', 6, 0.7, null, 44);
}

// The turn: the moment the fight went against the player.
export function turn(P, mi) {
  const m = P.moments[mi], T = m.t, vic = isId(m.vic) ? m.vic : m.me;
  const who = isId(m.by) ? m.by : vic;
  const near = apart(P, mi, who, vic, T - 1.5) < 700;
  cut(P, 'turn', near ? 'whip' : 'nose', mi, T - 2.1, 4, 0.7, { id: who, look: vic });
  if (m.kind === 'lost') {
    cut(P, 'turn', 'afar', mi, null, 8, 1, { hit: 4, big: true });
    return;
  }
  cut(P, 'turn', pick(P, ['vtail', 'vfront']), mi, T - 0.7, 4, 0.36);
  cut(P, 'turn', 'helmet', mi, T + 0.4, 4, 0.5, { id: vic });
}

// The launch time of the missile that killed: the moment's own munition when the
// footage holds it, else the shooter's munition nearest the victim around the kill;
// its first frame's time less its age. Null for kills without a launch.
function launch(m) {
  if (NO_LAUNCH.has(m.how)) return null;
  const F = m.f;
  const first = (id) => {
    for (const fr of F) {
      if (!fr || !Array.isArray(fr.m)) continue;
      for (const r of fr.m) {
        if (Array.isArray(r) && r[0] === id && (!isId(m.by) || r[8] === m.by) && fin(fr.t) && fin(r[7])) return fr.t - r[7];
      }
    }
    return null;
  };
  if (m.mid !== null && m.mid !== undefined) {
    const L = first(m.mid);
    if (L !== null) return L;
  }
  if (!isId(m.by) || !isId(m.vic)) return null;
  let best = MUN_NEAR, id = null;
  for (const fr of F) {
    if (!fr || !fin(fr.t) || fr.t < m.t - 0.4 || fr.t > m.t + 0.05 || !Array.isArray(fr.m) || !Array.isArray(fr.p)) continue;
    const v = fr.p.find((r) => Array.isArray(r) && r[0] === m.vic);
    if (!v) continue;
    for (const r of fr.m) {
      if (!Array.isArray(r) || r[8] !== m.by) continue;
      const d = Math.hypot(r[1] - v[1], r[2] - v[2], r[3] - v[3]);
      if (d < best) { best = d; id = r[0]; }
    }
  }
  return id === null ? null : first(id);
}

// A strike on the kill moment mi: big for the climax, small in the climb.
export function strike(P, mi, big) {
  const m = P.moments[mi], T = m.t, vic = m.vic, by = m.by, how = m.how, beat = P.beat;
  const act = big ? 'climax' : 'climb';
  const shooter = isId(by) && by !== vic && aliveAt(P, mi, by, T - 0.4);
  const L = launch(m);
  if (how === 'avalanche') {
    if (big) cut(P, act, 'tele', mi, T - 5, 6, 0.8);
    cut(P, act, 'vtail', mi, T - 2.4, big ? 4 : 2, 0.8);
    cut(P, 'hit', 'ground', mi, null, big ? 10 : 6, 1, { hit: big ? 4 : 2, big });
    return;
  }
  const crash = how === 'crash';
  if (!big) {
    if (L !== null) cut(P, act, pick(P, ['rail', 'mside', 'mchase']), mi, Math.max(L - 0.2, T - 2.6), 4, 0.5, { lv: 1 });
    else cut(P, act, pick(P, shooter ? ['nose', 'guncam', 'vtail'] : ['vtail']), mi, T - 2.4, 4, 0.5, { lv: 1 });
    if (crash) { cut(P, act, 'ground', mi, null, 4, 1, { hit: 2, lv: 3 }); return; }
    cut(P, act, pick(P, ['bullet', 'side', 'under']), mi, null, 4, 1, { hit: 2, lv: 2 });
    cut(P, act, pick(P, ['rip', 'engine']), mi, T + 0.24, 2, 0.12, { lv: 3 });
    return;
  }
  if (shooter) cut(P, act, 'helmet', mi, (L !== null ? L : T - 4.2) - 1.6, 4, 0.75, { id: by, look: vic });
  if (L !== null) {
    cut(P, act, 'rail', mi, L - 0.42 * beat, 4, 0.42, { lv: 1, bb: 1 });
    if (T - L > 1.4) cut(P, act, pick(P, ['mside', 'mfront', 'mchase']), mi, L + 0.35 * (T - L), 2, 0.6);
  } else if (shooter) {
    cut(P, act, pick(P, ['nose', 'wing', 'orbitS']), mi, T - 4, 4, 0.7, { id: by, look: vic });
    cut(P, act, GUNLIKE.has(how) ? pick(P, ['guncam', 'nose']) : 'tele', mi, T - 2, 2, 0.6, { lv: 1 });
  }
  cut(P, act, 'helmet', mi, T - 0.35 - 0.8 * beat - 0.5, 2, 0.4, { id: vic, look: isId(by) ? by : undefined, lv: 2, fear: true });
  if (crash) cut(P, 'hit', 'ground', mi, null, 8, 1, { hit: 4, big: true, lv: 7 });
  else {
    cut(P, 'hit', 'xray', mi, null, 6, 1, { hit: 4, big: true, lv: 3, hold: true });
    // Each shows a sliver of flight stretched over two beats.
    cut(P, 'hit', 'rip', mi, T + 0.03, 2, 0.13 / (2 * beat), { lv: 4 });
    cut(P, 'hit', 'canopy', mi, T + 0.17, 2, 0.08 / (2 * beat), { lv: 5 });
    cut(P, 'hit', 'engine', mi, T + 0.26, 2, 0.12 / (2 * beat), { lv: 6 });
    cut(P, 'hit', pick(P, ['afar', 'under', 'side']), mi, null, 10, 1,
      { hit: 2, off: 0.44, lv: 7, last: true, hold: true, big: true });
  }
  if (shooter && P.down < 0) cut(P, 'after', 'through', mi, T + 1, 4, 0.5);
  const survived = m.kind === 'down' && P.alive;
  if (!m.low && !crash && !survived) cut(P, 'after', 'chute', mi, T + 1.7, 8, 0.42, { id: vic });
  else cut(P, 'after', 'wide', mi, T + 1.4, 6, 0.6);
}

// The heist: the leap out, the fall onto the other jet, the grab, the pilot thrown
// out and the jet claimed. L the leap, H the hook, T the moment (recorder times).
export function heist(P, mi) {
  const m = P.moments[mi], T = m.t;
  const H = fin(m.hooked) ? m.hooked : T - 1;
  const L = fin(m.leapt) ? m.leapt : H - 1;
  const mine = isId(m.vic) ? m.vic : m.me, left = m.from;
  const on = { id: mine };
  if (isId(left) && aliveAt(P, mi, left, L - 0.6)) {
    cut(P, 'climax', 'helmet', mi, L - 2.2, 4, 0.7, { id: left, look: mine });
    cut(P, 'climax', 'leapout', mi, L - 0.2, 2, 0.42, { id: mine, lv: 1, bb: 1 });
  }
  cut(P, 'climax', 'dive', mi, Math.max(L + 0.5, H - 1.7), 4, 0.42, { id: mine, side: 1 });
  cut(P, 'climax', 'dive', mi, H - 0.75, 2, 0.4, { id: mine, side: -1, near: true });
  cut(P, 'climax', 'grab', mi, H - 0.32, 4, 0.36, { id: mine, lv: 3, bb: 2 });
  cut(P, 'climax', 'helmet', mi, H + 0.1, 2, 0.35, { id: mine, look: isId(left) ? left : undefined, lv: 4, fear: true });
  cut(P, 'hit', 'throw', mi, T - 0.5, 4, 0.2, Object.assign({ lv: 6, bb: 0.6 }, on));
  cut(P, 'hit', 'claim', mi, T + 0.05, 8, 0.45, Object.assign({ lv: 7, bb: 1 }, on));
}

// The end, with the credits: a last view of the country for a pilot still flying
// (else the crane over the last moment); otherwise the credits roll over the last shot.
export function end(P, flying) {
  if (flying) {
    if (beautiful(P, 'end', 8, 0.5, { credits: true }, -Infinity)) return;
    const mi = P.moments.length - 1, m = P.moments[mi];
    cut(P, 'end', 'crane', mi, m.t + 0.5, 8, 0.45, { id: m.me, credits: true });
    return;
  }
  if (P.shots.length) P.shots[P.shots.length - 1].credits = true;
}
