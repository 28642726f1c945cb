// Weapon sounds: the engine's own effects by name, the built sounds made once from
// their recipes and kept, one-shots at a point or in the player's jet, the held loops
// of the player's guns and beams, and the builds spread out ahead of the first shot.
import { S } from '../core/state.js';
import { clamp } from '../core/math.js';
import { synth, sfx } from '../audio/audio.js';
import { BUILT } from './sound-recipes.js';

export { BUILT };

export const SOUNDS = Object.freeze(['none', 'whoosh', 'boom', 'flare', 'gun', 'snap', 'tail', 'roar', 'swish',
  'fizz', 'chuff', 'clunk', 'puff', 'thump', 'cannon', 'rotary', 'spin', 'beam', 'charge', 'beamoff', 'rail',
  'burst', 'crackle', 'heavy', 'thud', 'crack', 'emp']);

const own = Object.prototype.hasOwnProperty;
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// The engine's effects; p is relative to the listener.
const ENGINE = Object.freeze({
  whoosh: (p) => sfx.whoosh(p),
  boom: (p, k) => sfx.boom(p, k),
  flare: () => sfx.flare(),
  gun: (p) => sfx.foeGun(p),
  snap: () => sfx.snap(),
  tail: () => sfx.gunEnd(),
});
// Loops the engine plays itself (the cannon, through the frame's sound mix).
const ENGINE_LOOPS = Object.freeze(['cannon']);
const isLoop = (n) => typeof n === 'string' && n !== 'none'
  && (ENGINE_LOOPS.includes(n) || (own.call(BUILT, n) && BUILT[n].loop));

// ---- Buffers ----

const BUF = Object.create(null);   // built buffers by name, never rebuilt
const DUE = Object.create(null);   // pending builds by name: { soon }

// The buffer of built sound `name`, made now when it is not yet; none while muted.
function make(Z, name) {
  const have = BUF[name];
  if (have) return have;
  if (Z.muted() || !own.call(BUILT, name)) return null;
  const b = BUILT[name].make(Z);
  BUF[name] = b;
  delete DUE[name];
  return b;
}

// The built buffer of a name, or undefined (what has been made so far).
export const built = (name) => (typeof name === 'string' && own.call(BUF, name) ? BUF[name] : undefined);

// ---- One-shots ----

const REL = { x: 0, y: 0, z: 0 };
const JET = Object.freeze({ x: 0, y: -1, z: -3 });

export function play(name, p, k = 1) {
  if (typeof name !== 'string' || !SOUNDS.includes(name)) return;
  const Z = synth();
  if (!Z || Z.muted()) return;
  // A NaN here would reach an audio parameter, which throws.
  if (!fin(k)) return;
  k = clamp(k, 0, 1.6);
  let at = null;
  if (p !== undefined && p !== null) {
    const c = S.cam && S.cam.position;
    if (!c) return;
    const x = p.x - c.x, y = p.y - c.y, z = p.z - c.z;
    if (!fin(x) || !fin(y) || !fin(z)) return;
    REL.x = x; REL.y = y; REL.z = z;
    at = REL;
  }
  const e = own.call(ENGINE, name) ? ENGINE[name] : null;
  if (e) { e(at || JET, k); return; }
  const R = own.call(BUILT, name) ? BUILT[name] : null;
  if (!R || R.loop) return; // loops are held, not fired
  const b = make(Z, name);
  if (!b) return;
  const rate = 1 + R.jitter * Z.R();
  if (at) Z.at(b, R.gain * k, at, rate);
  else {
    Z.shot(b, Z.ext, R.gain * k * 0.45, rate);
    Z.shot(b, Z.echo, R.gain * k * 0.3, rate);
  }
}

// ---- Held loops ----

const LOOPS = [];                  // one player per sound name, made when first wanted
const LOOP = Object.create(null);
let ending = null;                 // the weapon with a loop that fired in the last step

function want(Z, name, gain, pitch) {
  let L = LOOP[name];
  if (!L) {
    const R = own.call(BUILT, name) ? BUILT[name] : null;
    if (!R || !R.loop) return;
    const b = make(Z, name);
    if (!b) return;
    const v = Z.loop(b, Z.ext, 0);
    v.gain.connect(Z.G(0.4, Z.echo));
    L = { name, R, src: v.src, gain: v.gain, want: 0, pitch: 1, last: 0 };
    LOOP[name] = L;
    LOOPS.push(L);
  }
  if (gain > L.want) { L.want = gain; L.pitch = pitch; }
}

// Sets the group's wanted loops; answers its weapon when a loop of it fired in the step before.
function hold(Z, g, on) {
  const a = g && g.arm;
  const s = a && a.sound;
  if (!s) return null;
  const F = a.fire;
  const ready = !(F && fin(F.spool) && F.spool > 0) || g.spin > 0.65;
  const spin = fin(g.spin) ? g.spin : 0, charge = fin(g.charge) ? g.charge : 0;
  const looped = isLoop(s.loop);
  if (on) {
    if (looped && (g.on || g.was) && ready) want(Z, s.loop, 1, 1);
    if (s.spin && spin > 0.02) want(Z, s.spin, spin, 0.25 + 0.95 * spin);
    if (s.charge && charge > 0.01) want(Z, s.charge, clamp(0.3 + 0.7 * charge, 0, 1), 0.4 + 1.9 * charge);
  }
  return looped && g.was && ready ? a : null;
}

export function mixArms(live) {
  const Z = synth();
  if (!Z) return;
  for (let i = 0; i < LOOPS.length; i++) LOOPS[i].want = 0;
  const me = S.me, rack = me && me.arms;
  let firing = null;
  if (live && rack && Array.isArray(rack.groups)) {
    const on = !Z.muted();
    const a = hold(Z, rack.gun, on);
    const b = hold(Z, rack.groups[rack.sel], on);
    firing = a || b;
  }
  if (live && ending && !firing) {
    const end = ending.sound && ending.sound.end;
    play(typeof end === 'string' ? end : 'tail');
  }
  ending = live ? firing : null;
  const muted = Z.muted();
  for (let i = 0; i < LOOPS.length; i++) {
    const L = LOOPS[i];
    const to = muted ? 0 : L.want * L.R.gain;
    if (to !== L.last || to > 0) Z.set(L.gain.gain, to, to > L.last ? 0.01 : 0.03);
    L.last = to;
    if (L.R.pitched && L.want > 0) Z.set(L.src.playbackRate, L.pitch, 0.03);
  }
}

// ---- Building ahead ----

// A build is scheduled once: a pending one is left alone, except that a rack's own
// sound still waiting among the later builds moves up to the sooner ones.
function schedule(name, ms, soon) {
  const P = own.call(DUE, name) ? DUE[name] : null;
  if (P && (P.soon || !soon)) return false;
  const due = { soon };
  DUE[name] = due;
  setTimeout(() => {
    if (DUE[name] !== due) return; // moved up: the sooner timer builds it
    delete DUE[name];
    const Z = synth();
    if (Z) make(Z, name);
  }, ms);
  return true;
}

function groupsOf(rack) {
  if (!rack) return [];
  if (typeof rack.all === 'function') return rack.all() || [];
  return [rack.gun, ...(rack.groups || []), ...(rack.decoys || [])];
}

// Builds a rack's own sounds soon and every other built sound later; false while
// there is no sound yet (or it is muted): the caller tries again.
export function prime(rack) {
  const Z = synth();
  if (!Z || Z.muted()) return false;
  let i = 0;
  for (const g of groupsOf(rack)) {
    const s = g && g.arm && g.arm.sound;
    if (!s || typeof s !== 'object') continue;
    for (const name of Object.values(s)) {
      if (typeof name !== 'string' || !own.call(BUILT, name) || BUF[name]) continue;
      if (schedule(name, 60 + i * 90, true)) i++;
    }
  }
  let j = 0;
  for (const name of Object.keys(BUILT)) {
    if (BUF[name]) continue;
    if (schedule(name, 3000 + j * 700, false)) j++;
  }
  return true;
}
