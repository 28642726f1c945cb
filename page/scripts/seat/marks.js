// Marks over the picture on Last Seat's screen: in a jet, the jets worth knowing
// about (wanted, safe, condemned); squad friends wherever they are; out of a jet,
// what can be grabbed. Off screen some get an arrow at the rim. A mark behind the
// camera is off screen, never mirrored onto it, and no ring grows without bound
// as a jet comes close: distances are taken as at least 1 m.
import { place, edge, chip, text, opt } from '../take/show.js';
import { L, where } from './game.js';
import { ring, dot, cross, memo, memo2, INK, HOT, GOLD, GREEN, PINK, GREY } from './paint.js';

const Q = { x: 0, y: 0, w: 0, sx: 0, sy: 0 };
const CH = { a: 1, hot: true, measure: false };
const CM = { a: 1, hot: true, measure: true };

// What the last frame marked (for the test console): rings drawn, and the grab ring.
export const drawn = { rings: 0, arrows: 0, grab: false, gx: 0, gy: 0, gr: 0 };

const far = (d) => (d > 1 ? d : 1);
const clampR = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);
const dist = (a, b) => {
  const x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return Math.sqrt(x * x + y * y + z * z);
};
const km = (d) => (d / 10).toFixed(1);
const SPANS = [0, 1, 2, 3].map(() => memo((k) => (k >= 100000 ? km(k - 100000) + ' km' : k + ' m')));
// A distance as the marks show it: tenths of a km beyond 950 m, else to 10 m.
const spanKey = (d) => (d > 950 ? 100000 + Math.round(d / 100) : Math.round(d / 10) * 10);
const FRIENDS = [0, 1, 2, 3].map(() => memo2((name, k) => (k > 0 ? name + ' ' + km(k) + ' km' : name)));

// ---- In a jet ----

function jetMarks(F) {
  const me = F.me, mine = me.plane, list = F.list, u = F.u, H = F.H;
  const doomed = !!mine.doom;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === mine) continue;
    const P = p.pilot;
    const wanted = !!p.gold || !!(P && P.bounty && P.alive);
    const d = far(dist(p.pos, mine.pos));
    const safe = !wanted && doomed && !p.doom && d < 3500 && !(P && P.ally);
    const bad = !wanted && !safe && !!p.doom && d < 2500;
    if (!wanted && !safe && !bad) continue;
    const on = place(p.pos, Q);
    if (!on) {
      if (wanted) { edge(p.pos, Q, F.W, H, u, GOLD, 14 * u); drawn.arrows++; }
      continue;
    }
    const r = clampR((10 / d) * H, 14 * u, 70 * u) + 6 * u;
    const c = wanted ? GOLD : safe ? GREEN : HOT;
    ring(Q.sx, Q.sy, r, 2.6 * u, c);
    drawn.rings++;
    if (bad) cross(Q.sx, Q.sy, 0.5 * r, 2.6 * u, HOT);
    const label = wanted ? (p.gold ? 'Golden jet' : 'Bounty') : safe ? 'Safe' : '';
    if (label) text(label, Q.sx, Q.sy - r - 13 * u, 16 * u, opt(c, 1, 600, 'center'));
  }
}

// ---- Squad friends ----

function friends(F) {
  const u = F.u, at = F.at;
  let n = 0;
  for (let i = 0; i < L.P.length && n < FRIENDS.length; i++) {
    const P = L.P[i];
    if (!P.peer || !P.alive) continue;
    const w = where(P);
    const d = dist(w, at);
    const line = FRIENDS[n++](P.name, d > 950 ? Math.round(d / 100) : 0);
    if (!place(w, Q)) { edge(w, Q, F.W, F.H, u, PINK, 15 * u); drawn.arrows++; continue; }
    text(line, Q.sx, Q.sy - 22 * u, 18 * u, opt(PINK, 1, 700, 'center'));
  }
}

// ---- Out of a jet: what can be grabbed ----

const NEAR = [null, null, null, null];
const ND = [0, 0, 0, 0];
function nearest(F, ride) {
  for (let i = 0; i < 4; i++) { NEAR[i] = null; ND[i] = Infinity; }
  const list = F.list, at = F.at;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.pilot || p === ride) continue;
    const d = dist(p.pos, at);
    if (!(d < 7000) || d >= ND[3]) continue;
    let k = 3;
    while (k > 0 && ND[k - 1] > d) { ND[k] = ND[k - 1]; NEAR[k] = NEAR[k - 1]; k--; }
    ND[k] = d; NEAR[k] = p;
  }
}
const rank = (p) => (p === NEAR[0] ? 0 : p === NEAR[1] ? 1 : p === NEAR[2] ? 2 : p === NEAR[3] ? 3 : -1);

function grabMarks(F) {
  const me = F.me, u = F.u, H = F.H, at = F.at;
  const ph = me.ph;
  const onJet = ph === 'ride' || ph === 'reel';
  const busy = onJet || ph === 'missile';
  const ride = onJet ? me.host : null;
  const cand = (ph === 'fall' || ph === 'foot') && me.cand ? me.cand : null;
  nearest(F, ride);
  const list = F.list;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === ride) continue;
    const d = far(dist(p.pos, at));
    if (p.pilot ? d > 2200 : d > 7000) continue;
    const on = place(p.pos, Q);
    const k = p.pilot ? -1 : rank(p);
    if (!on) {
      if (!onJet && !busy && k >= 0 && k < 2) { edge(p.pos, Q, F.W, H, u, GREEN, 12 * u); drawn.arrows++; }
      continue;
    }
    const r = clampR((9.5 / d) * H, 13 * u, 80 * u);
    if (p === cand) {
      const c = p.doom ? GREY : p.gold ? GOLD : p.pilot ? HOT : GREEN;
      const R = (r + 10 * u) * (1 + 0.05 * Math.sin(14 * F.clock));
      ring(Q.sx, Q.sy, R, 3.5 * u, c);
      drawn.rings++;
      drawn.grab = true; drawn.gx = Q.sx; drawn.gy = Q.sy; drawn.gr = R;
      const w = chip('V', '', 0, 0, u, CM);
      chip('V', '', Q.sx - w / 2, Q.sy - R - 20 * u, u, CH);
      continue;
    }
    if (busy) continue;
    if (!p.pilot) {
      ring(Q.sx, Q.sy, k >= 0 ? 0.7 * r : 4 * u, 2 * u, GREEN);
      drawn.rings++;
      if (k >= 0) text(SPANS[k](spanKey(d)), Q.sx, Q.sy + 0.7 * r + 18 * u, 15 * u, opt(GREEN, 1, 600, 'center'));
    } else dot(Q.sx, Q.sy - 0.6 * r - 6 * u, 2.6 * u, INK, 0.8);
  }
}

export function marks(F) {
  drawn.rings = 0; drawn.arrows = 0; drawn.grab = false;
  const me = F.me;
  const ph = L.ro ? L.ro.ph : '';
  const end = ph === 'intro' || ph === 'final';
  if (F.jet && !end) jetMarks(F);
  if (ph !== 'intro') friends(F);
  if (!F.jet && me.alive) grabMarks(F);
}
