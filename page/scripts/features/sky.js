// Sky feature: time of day and weather. Chooses the sky (a film's, a mode's, day at
// home, the flight lead's in a squad, the player's choice, the waves' order, the
// mission's), blends toward it, re-bakes the environment map when the light has moved
// far enough, throws lightning in storms (thunder, and a real strike on a jet that sits
// too long in a storm cloud), lets snow fall, hides unlit targets at night and shares
// the lead's sky with the squad. A frame allocates nothing.
import { Color, Vector3 } from 'three';
import { S, net, store } from '../core/state.js';
import { plug, ask } from '../core/plug.js';
import { random, rnd, clamp } from '../core/math.js';
import { U, SUN_E, CB } from '../render/gl.js';
import { PU } from '../render/post.js';
import { makeEnv, groundH } from '../render/world.js';
import { cloudAt } from '../world/sight.js';
import { hostPeer } from '../net/room.js';
import { sfx } from '../audio/audio.js';
import { call } from '../audio/comms.js';
import { flash } from './lights.js';
import * as bolt from './sky-bolt.js';
import { snowMesh, updateSnow, amountAt } from './sky-snow.js';

// ---- The skies ----------------------------------------------------------------------------

// e: sun or moon, a: ambient, m: sky tint (RGB multipliers); x: exposure; cov: extra
// cloud cover; haz: haze; n: night; aur: aurora; storm: lightning and snow.
const sky = (e, a, m, x, cov, haz, n, aur, storm) => Object.freeze({
  e: Object.freeze(e), a: Object.freeze(a), m: Object.freeze(m), x, cov, haz, n, aur, storm,
});
export const SKIES = Object.freeze({
  day: sky([1, 1, 1], [1, 1, 1], [1, 1, 1], 0.37, 0, 1, 0, 0, 0),
  storm: sky([0.2, 0.225, 0.26], [0.36, 0.36, 0.37], [0.36, 0.36, 0.37], 0.6, 0.17, 2.6, 0, 0, 1),
  night: sky([0.036, 0.052, 0.082], [0.026, 0.034, 0.05], [0.014, 0.019, 0.034], 1.05, -0.05, 0.8, 1, 1, 0),
  tempest: sky([0.022, 0.032, 0.05], [0.02, 0.026, 0.038], [0.012, 0.015, 0.024], 1.15, 0.17, 2.2, 1, 0, 1),
});

// The settings' choices, stored under `wx`.
export const NAMES = Object.freeze([
  Object.freeze({ id: 'auto', label: 'Changes' }), Object.freeze({ id: 'day', label: 'Day' }),
  Object.freeze({ id: 'storm', label: 'Storm' }), Object.freeze({ id: 'night', label: 'Night' }),
  Object.freeze({ id: 'tempest', label: 'Night storm' }),
]);

// The sky by wave when it changes by itself (repeating), and the missions' own skies.
export const ORDER = Object.freeze(['day', 'day', 'storm', 'night', 'night', 'tempest', 'day', 'storm']);
export const FIXED = Object.freeze({ canyon: 'day', escort: 'storm', defend: 'night', carrier: 'day', versus: 'day' });

const own = Object.prototype.hasOwnProperty;
// Only a sky of the table by its own name: "__proto__", "toString" and the like are not skies.
export const known = (id) => typeof id === 'string' && own.call(SKIES, id);

// Every sky as 15 numbers: e, a, m (3 each), x, cov, haz, n, aur, storm.
const N = 15, X = 9, COV = 10, HAZ = 11, NIGHT = 12, AUR = 13, STORM = 14;
function flat(s) {
  const f = new Float64Array(N);
  for (let i = 0; i < 3; i++) { f[i] = s.e[i]; f[3 + i] = s.a[i]; f[6 + i] = s.m[i]; }
  f[X] = s.x; f[COV] = s.cov; f[HAZ] = s.haz; f[NIGHT] = s.n; f[AUR] = s.aur; f[STORM] = s.storm;
  return f;
}
const FLAT = Object.create(null);
for (const id of Object.keys(SKIES)) FLAT[id] = flat(SKIES[id]);

// How far two skies are apart for the bake and the announcement: |Δn| + |Δstorm| + |Δx|.
const apart = (a, b) => Math.abs(a[NIGHT] - b[NIGHT]) + Math.abs(a[STORM] - b[STORM]) + Math.abs(a[X] - b[X]);

// ---- State ----------------------------------------------------------------------------------

const HOME_TAU = 0.5, TAU = 9;
const BAKE_GAP = 1.2, BAKE_MOVE = 0.12;
const HUD_OUT = 5;
const THUNDERS = 4;

// The inner state, open to tests: the blended sky `now`, the sky at the last bake, the
// wanted id and the choice under a film's hold, the announcement, timers and counts.
export const st = {
  now: flat(SKIES.day), baked: flat(SKIES.day), want: 'day', base: 'day', held: null, said: '',
  applied: false, bakes: 0, drawn: 0, sys: null, strikes: 0,
  // pending thunder: seconds until heard, loudness (0: free)
  thunder: new Float64Array(THUNDERS * 2),
};
// The clocks live in one typed array, so counting them down stores no new numbers:
// the bake timer, seconds to the next bolt, seconds flown, seconds inside a storm
// cloud, seconds the HUD stays out, and the HUD's value the strike took. `st` shows
// them by name.
const BAKE_T = 0, NEXT = 1, FLOWN = 2, INSIDE = 3, HUD_T = 4, TOOK = 5;
const clk = new Float64Array(6);
clk[NEXT] = 4;
[['bakeT', BAKE_T], ['next', NEXT], ['flown', FLOWN], ['inside', INSIDE], ['hudT', HUD_T], ['took', TOOK]].forEach(([name, i]) => {
  Object.defineProperty(st, name, { get: () => clk[i], set: (v) => { clk[i] = v; }, enumerable: true });
});

// The day's own light, taken once from the shared uniforms after start-up baked the sky.
const base = { taken: false, amb: new Color(), hor: new Color() };
function takeBase() {
  if (base.taken) return;
  base.taken = true;
  base.amb.copy(U.uAmb.value);
  base.hor.copy(U.uHor.value);
}

// A film look's light multipliers over the sky.
const look = { sun: [1, 1, 1], amb: [1, 1, 1], sky: [1, 1, 1], haz: 1 };

// ---- Choosing ---------------------------------------------------------------------------------

const menus = () => S.mode === 'demo' || S.mode === 'squad';

// The flight lead's peer, or null; a record so tests can name one.
export const link = {
  lead() {
    const c = hostPeer();
    return c && !c.sameTab && typeof c.peer === 'string' ? c.peer : null;
  },
};

function wavesSky() {
  const w = Number.isInteger(S.wave) && S.wave > 0 ? S.wave : 0;
  // Once the sky is cleared the next wave's sky already comes in.
  const i = S.cleared > 0 ? w : Math.max(0, w - 1);
  return ORDER[i % ORDER.length];
}

// The sky the game wants, a film's hold aside: a mode's answer, day at home, the lead's
// sky for a guest, the player's choice, the waves' order, the mission's own; an unknown
// id plays day.
export function choose() {
  if (menus()) return 'day';
  const a = ask('sky');
  if (typeof a === 'string' && a) return known(a) ? a : 'day';
  if (net.on && !net.host) return known(S.netSky) ? S.netSky : known(st.base) ? st.base : 'day';
  if (S.wx !== 'auto' && known(S.wx)) return S.wx;
  const id = S.gameId;
  if (id === 'waves' || (S.game && S.game.rules === 'waves')) return wavesSky();
  return typeof id === 'string' && own.call(FIXED, id) ? FIXED[id] : 'day';
}

// The wanted sky id (the film journal reads it).
export function skyNow() {
  return st.held || choose();
}

// ---- Applying and baking ---------------------------------------------------------------------------

function apply() {
  takeBase();
  st.applied = true;
  const n = st.now, s = look.sun, a = look.amb, k = look.sky;
  U.uSunE.value.setRGB(SUN_E.r * n[0] * s[0], SUN_E.g * n[1] * s[1], SUN_E.b * n[2] * s[2]);
  U.uAmb.value.setRGB(base.amb.r * n[3] * a[0], base.amb.g * n[4] * a[1], base.amb.b * n[5] * a[2]);
  U.uHor.value.setRGB(base.hor.r * n[6] * k[0], base.hor.g * n[7] * k[1], base.hor.b * n[8] * k[2]);
  U.uSkyMul.value.setRGB(n[6] * k[0], n[7] * k[1], n[8] * k[2]);
  PU.uExp.value = n[X];
  U.uCov.value = n[COV];
  U.uHaz.value = n[HAZ] * look.haz;
  U.uNight.value = n[NIGHT];
  U.uAur.value = n[AUR];
  if (S.sunL) S.sunL.color.copy(U.uSunE.value);
  if (S.cpSun) S.cpSun.color.copy(U.uSunE.value);
}

// The environment map again, with the moving lights off while it renders; only where
// there is a renderer (never headless).
function bake() {
  st.baked.set(st.now);
  clk[BAKE_T] = BAKE_GAP;
  st.bakes++;
  if (!S.R || !S.envRT) return;
  const pn = U.uPN.value;
  U.uPN.value = 0;
  try {
    makeEnv(S.R, S.envRT);
    st.drawn++;
  } finally {
    U.uPN.value = pn;
  }
}

// Channel i of a multiplier: an RGB list, one number for all three; missing or not a
// finite number, 1.
function mul(m, i) {
  const v = Array.isArray(m) ? m[i] : m;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

// Lays a look's light multipliers { sun, amb, sky (RGB each), haz } over the sky; null
// puts the sky's own light back. The numbers are copied: a caller may reuse its record.
export function relight(l) {
  const on = !!l && typeof l === 'object';
  for (let i = 0; i < 3; i++) {
    look.sun[i] = mul(on ? l.sun : 1, i);
    look.amb[i] = mul(on ? l.amb : 1, i);
    look.sky[i] = mul(on ? l.sky : 1, i);
  }
  look.haz = mul(on ? l.haz : 1, 0);
  apply();
}

// Holds a sky while a film plays (an id, or a film with its `sky`), set at once and
// baked; null lets go, and the game's own sky comes back at once too.
export function holdSky(f) {
  if (f === null || f === undefined) {
    if (st.held === null) return;
    st.held = null;
  } else {
    const id = typeof f === 'string' ? f : typeof f === 'object' && typeof f.sky === 'string' ? f.sky : '';
    st.held = known(id) ? id : 'day';
  }
  st.base = choose();
  st.want = st.held || st.base;
  st.now.set(FLAT[st.want]);
  apply();
  bake();
}

// ---- Lightning ---------------------------------------------------------------------------------

const BOLT_FLASH = Object.freeze({ c: Object.freeze([0.62, 0.72, 1]), r: 1150, life: 0.4, hold: 0.05 });
const LIT_R2 = 5500 * 5500;
const _p = new Vector3(), _f = new Vector3();

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// Distance from c to the segment a–b.
function toLine(c, ax, ay, az, bx, by, bz) {
  const dx = bx - ax, dy = by - ay, dz = bz - az;
  const L2 = dx * dx + dy * dy + dz * dz;
  const t = L2 > 0 ? clamp(((c.x - ax) * dx + (c.y - ay) * dy + (c.z - az) * dz) / L2, 0, 1) : 0;
  return Math.sqrt((c.x - ax - t * dx) ** 2 + (c.y - ay - t * dy) ** 2 + (c.z - az - t * dz) ** 2);
}

function thunderIn(t, loud) {
  const T = st.thunder;
  let at = -1;
  for (let i = 0; i < THUNDERS; i++) if (!(T[i * 2 + 1] > 0)) { at = i; break; }
  if (at < 0) {
    // All waiting: the faintest gives way.
    at = 0;
    for (let i = 1; i < THUNDERS; i++) if (T[i * 2 + 1] < T[at * 2 + 1]) at = i;
  }
  T[at * 2] = t;
  T[at * 2 + 1] = loud;
}

// A bolt from the cloud base + 700 m above p down to the target, or to a random point
// within ±700 m (at 700 m, or the ground where it stands higher); its flash, every
// plane within 5500 m lit for 0.7 s, and its thunder on the way at 340 m/s.
export function strike(p, target) {
  if (!p || !fin(p.x) || !fin(p.z)) return false;
  const top = CB + 700;
  const tp = target && target.pos;
  let bx, by, bz;
  if (tp && fin(tp.x) && fin(tp.y) && fin(tp.z)) { bx = tp.x; by = tp.y; bz = tp.z; } else {
    bx = p.x + rnd(700); bz = p.z + rnd(700);
    const g = groundH(bx, bz);
    by = fin(g) && g > 700 ? g : 700;
  }
  bolt.make(p.x, top, p.z, bx, by, bz);
  st.strikes++;
  flash(_f.set(p.x, CB + 450, p.z), 5200 - 1700 * st.now[NIGHT], BOLT_FLASH);
  const P = S.planes;
  for (let i = 0; i < P.length; i++) {
    const q = P[i];
    if (!q || !q.pos) continue;
    const dx = q.pos.x - p.x, dz = q.pos.z - p.z;
    if (dx * dx + dz * dz < LIT_R2) q.lit = 0.7;
  }
  const c = S.cam && S.cam.position ? S.cam.position : S.me ? S.me.pos : null;
  if (c) {
    const d = toLine(c, p.x, top, p.z, bx, by, bz);
    if (fin(d)) thunderIn(d / 340, clamp(1 - d / 11000, 0.05, 1));
  }
  return true;
}

// A strike somewhere ahead: 2600 to 10,100 m out, within ±1.1 rad of the heading.
function ahead() {
  const me = S.me;
  const ref = me && me.pos ? me.pos : S.cam && S.cam.position;
  if (!ref) return;
  const h = me && me.f ? Math.atan2(me.f.x, -me.f.z) : 0;
  const a = h + rnd(1.1), d = 2600 + 7500 * random();
  strike(_p.set(ref.x + Math.sin(a) * d, 0, ref.z - Math.cos(a) * d), null);
}

// ---- The jet in a storm cloud ---------------------------------------------------------------------------

const LIT_CALL = 'Lightning in the area. Watch yourselves.';
const LIT_OPT = Object.freeze({ pri: 1, key: 'lit', gap: 40 });
const DARK_CALL = "It's dark out there. Use your thermals.";
const STORM_CALL = "Storm's moving in. Stay sharp.";
const SAY = Object.freeze({ pri: 0 });

const flying = (p) => !!p && p.alive && !p.gone && !p.gs && !p.away && !!p.pos;

// The bolt finds the player's jet: a working HUD goes out for 5 s.
function struck(me) {
  clk[INSIDE] = 0;
  strike(me.pos, me);
  const sys = me.sys;
  if (sys && sys.HUD > 0) {
    clk[TOOK] = sys.HUD;
    st.sys = sys;
    // Negative zero marks the outage as the strike's own: reads as a dead HUD everywhere,
    // but a break meanwhile (a plain 0) or a repair is told apart from it.
    sys.HUD = -0;
    clk[HUD_T] = HUD_OUT;
  } else if (sys && st.sys === sys) clk[HUD_T] = HUD_OUT;
  if (!(S.dmgFx >= 0.6)) S.dmgFx = 0.6;
  if (!(S.shake >= 1.4)) S.shake = 1.4;
  call('Overlord', LIT_CALL, LIT_OPT);
}

// The HUD comes back: only what the strike took, only if nothing else changed it since
// (a HUD broken, repaired, replaced or set by something else is left as it is); a stun
// still running gives it back when it ends instead.
function giveBack() {
  const sys = st.sys, me = S.me;
  st.sys = null;
  clk[HUD_T] = 0;
  if (!sys || !me || me.sys !== sys || !Object.is(sys.HUD, -0)) return;
  if (me.stunT > 0 && !(me.stunHud > 0)) me.stunHud = clk[TOOK];
  else sys.HUD = clk[TOOK];
}

function cloud(me, dt, storm) {
  const d = cloudAt(me.pos.x, me.pos.y, me.pos.z);
  clk[INSIDE] = clamp(clk[INSIDE] + (storm && d > 0.2 ? dt : -2 * dt), 0, 30);
  if (d > 0.05) {
    const s = 0.16 + 0.22 * d;
    if (!(S.shake >= s)) S.shake = s;
  }
  if (storm && clk[INSIDE] > 14 && random() < 0.22 * dt) struck(me);
}

function announce() {
  const id = st.want;
  if (menus() || !(clk[FLOWN] > 1) || st.said === id || !(apart(st.now, FLAT[id]) < 0.7)) return;
  st.said = id;
  const s = SKIES[id];
  if (s.n > 0.5) call('Overlord', DARK_CALL, SAY);
  else if (s.storm > 0.5) call('Overlord', STORM_CALL, SAY);
}

// ---- Every frame, every step ---------------------------------------------------------------------------

// Picks the wanted sky and blends the current one toward it (τ 0.5 s at home, 9 s
// otherwise); re-bakes past 0.12 of change, at most every 1.2 s; the snow.
export function frame(dt) {
  dt = dt > 0 && dt < 1 ? dt : dt >= 1 ? 1 : 0;
  if (!net.on && S.netSky) S.netSky = '';
  st.base = choose();
  st.want = st.held || st.base;
  const W = FLAT[st.want], now = st.now;
  const k = 1 - Math.exp(-dt / (menus() ? HOME_TAU : TAU));
  let moved = false;
  for (let i = 0; i < N; i++) {
    const d = W[i] - now[i];
    if (d === 0) continue;
    now[i] = Math.abs(d) < 1e-6 ? W[i] : now[i] + d * k;
    moved = true;
  }
  if (moved || !st.applied) apply();
  clk[BAKE_T] -= dt;
  if (clk[BAKE_T] <= 0 && apart(now, st.baked) > BAKE_MOVE) bake();
  snow();
}

function snow() {
  const m = snowMesh();
  if (S.fxs && m.parent !== S.fxs) S.fxs.add(m);
  const c = S.cam && S.cam.position ? S.cam.position : null;
  const amount = c ? amountAt(st.now[STORM], c.y) : 0;
  const me = S.me;
  const v = me && me.alive && !me.gs && me.vel && S.mode !== 'replay' ? me.vel : null;
  updateSnow(amount, S.vision === 1, c, U.uTime.value, v);
}

export function step(dt, playing) {
  if (!(dt > 0)) return;
  // 1. Lit planes, thunder due, the bolt's life, the HUD's outage.
  const P = S.planes;
  for (let i = 0; i < P.length; i++) {
    const p = P[i];
    if (p && p.lit > 0) p.lit = Math.max(0, p.lit - dt);
  }
  const T = st.thunder;
  for (let i = 0; i < THUNDERS; i++) {
    if (!(T[i * 2 + 1] > 0)) continue;
    T[i * 2] -= dt;
    if (T[i * 2] <= 0) {
      const loud = T[i * 2 + 1];
      T[i * 2 + 1] = 0;
      sfx.thunder(loud);
    }
  }
  bolt.step(dt);
  if (clk[HUD_T] > 0) {
    clk[HUD_T] -= dt;
    if (clk[HUD_T] <= 0) giveBack();
  }
  if (!menus()) clk[FLOWN] += dt;
  // 2. Lightning now and then in a storm.
  const storm = st.now[STORM] > 0.5;
  if (storm && !menus()) {
    clk[NEXT] -= dt;
    if (clk[NEXT] <= 0) {
      clk[NEXT] = 3.5 + 7 * random();
      ahead();
    }
  }
  // 3. The player's jet in cloud.
  const me = S.me;
  if (playing && S.mode === 'play' && flying(me)) cloud(me, dt, storm);
  // 4.
  announce();
}

// At night with no vision mode the HUD keeps only props, targets within 2300 m, lit
// ones and claimed ones; when that hid them all, it says so.
const DARK_LINE = Object.freeze(['NO VISUAL IN THE DARK: PRESS T FOR THERMAL', 'blue']);
export function hud(h) {
  if (!h || !Array.isArray(h.targets) || !(st.now[NIGHT] >= 0.6) || S.vision) return;
  const T = h.targets, n = T.length;
  let k = 0;
  for (let i = 0; i < n; i++) {
    const e = T[i];
    if (e && (e.part || e.d <= 2300 || e.lit || e.claim)) T[k++] = e;
  }
  T.length = k;
  if (k === 0 && n > 0 && Array.isArray(h.timers)) h.timers.push(DARK_LINE);
}

function reset() {
  bolt.clear();
  st.thunder.fill(0);
  st.said = '';
  clk[HUD_T] = 0;
  st.sys = null;
  clk[TOOK] = 0;
  clk[INSIDE] = 0;
  clk[FLOWN] = 0;
}

function launch() {
  st.base = choose();
  st.want = st.held || st.base;
  st.now.set(FLAT[st.want]);
  apply();
  bake();
  clk[NEXT] = 4;
}

export const skyFeature = plug({
  id: 'sky',
  init() {
    takeBase();
    S.wx = store.get('wx', 'auto');
    if (S.fxs) S.fxs.add(snowMesh());
    apply();
  },
  reset,
  step,
  frame,
  lights(trc) { bolt.draw(trc, st.now[NIGHT]); },
  hud,
  shift(x, z) { bolt.shift(x, z); },
  on: { launch },
  // The flight lead shares the sky it wants (a film's hold stays its own).
  state() { return net.on && net.host ? st.base : undefined; },
  // A guest takes a sky it knows, from the lead's peer only.
  hear(peer, data) {
    if (!net.on || net.host || typeof peer !== 'string' || peer !== link.lead()) return;
    if (known(data)) S.netSky = data;
  },
});

// What this module says on the radio, for the voice generator: speaker, pack, calls;
// `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Overlord', pack: 'sky', twice: true, words: [LIT_CALL] },
  { voice: 'Overlord', pack: 'sky', words: [DARK_CALL, STORM_CALL] },
]);
