// Last Seat's shared match state `L` and the few small questions every seat module
// asks of it. The lists handed out are reused: read them before the next call.
import { S } from '../core/state.js';
import { near } from '../core/math.js';
import { up } from '../sim/plane.js';
import { groundH } from '../render/world.js';

export const PILOTS = 30;
// News lines kept, and the longest text one may carry (callsigns come from peers).
const FEED = 6;
const TEXT = 120;

export const L = {
  on: false, t: 0, P: [], me: null, dummy: null,
  zone: { x: 0, z: 0, r: 9000 },
  feed: [], ts: 1, stop: 0, slow: false, over: null, offer: null, swapped: 0, flash: 0,
  still: 0, freezer: null, shut: false, short: null, leapt: 0, last: null, air: 0,
  told: {}, cut: false, redo: false, ro: null,
};

const ALIVE = [];
// The pilots still alive.
export function alive() {
  ALIVE.length = 0;
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (P[i].alive) ALIVE.push(P[i]);
  return ALIVE;
}

const JETS = [];
// Every jet in the world that is alive, not gone and not away, the dummy left out.
export function jets() {
  JETS.length = 0;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p !== L.dummy && p.alive && !p.gone && !p.away) JETS.push(p);
  }
  return JETS;
}

export const flying = (P) => !!P && P.alive && P.ph === 'fly' && !!P.plane && up(P.plane);
export const where = (P) => (flying(P) ? P.plane.pos : P.pos);
export const agl = (p) => p.y - groundH(p.x, p.z);
export const live = () => L.on && S.mode === 'play';

export function hold(s) {
  if (s > L.stop) L.stop = s;
}

// Horizontal distance from the eye, measured to the eye's nearest copy on the tile.
export function fromEye(p) {
  const z = L.zone;
  const dx = near(z.x, p.x) - p.x, dz = near(z.z, p.z) - p.z;
  return Math.sqrt(dx * dx + dz * dz);
}

export function eye(p, out) {
  const o = out || { x: 0, y: 0, z: 0 };
  o.x = near(L.zone.x, p.x);
  o.y = 0;
  o.z = near(L.zone.z, p.z);
  return o;
}

// A news line; the text is kept as plain text (it is drawn as text, never as markup).
export function news(text, big = false, c = null) {
  const line = { text: String(text).slice(0, TEXT), big: !!big, c: typeof c === 'string' ? c : null, t: 0 };
  L.feed.push(line);
  while (L.feed.length > FEED) L.feed.shift();
  return line;
}

export function nerve(P, k) {
  if (!P || !Number.isFinite(k)) return;
  const v = (Number.isFinite(P.nerve) ? P.nerve : 0) + k;
  P.nerve = v < 0 ? 0 : v > 1 ? 1 : v;
}
