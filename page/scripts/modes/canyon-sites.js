// Where the canyon's radar sites stand and what they see. The places come from a
// generator of their own with a fixed seed, so every page of a squad finds the same
// valley floors whatever its game's random source; the radar looks along the line
// from the jet to the dish over the terrain.
import { Vector3 } from 'three';
import { near } from '../core/math.js';
import { groundH, rayGround } from '../render/world.js';
import { BASES } from '../world/base.js';

// Below this height over the ground (500 ft) the radar cannot see a jet.
export const CEIL = 152;
// How far a site's radar reaches.
export const REACH = 10500;
export const SEED = 1234;
// The distances wanted from the start point, one site each.
export const WANT = Object.freeze([7600, 12500, 17500]);
export const FROM = Object.freeze({ x: 9000, z: 14000 });
export const TRIES = 900;
const SPREAD = 1300;
const HIGH = 1000;        // a candidate higher than this is on a ridge, not a floor
const APART = 7000;       // metres between sites
const CLEAR = 3500;       // metres from a base's site
const EYE = 14;           // the dish above the ground
const SLACK = 90;         // a ray that ends this near the dish reached it

// Park–Miller (16807, 2^31 − 1), divided by the modulus.
export function generator(seed = SEED) {
  let s = Math.abs(Math.floor(Number(seed) || 0)) % 2147483647 || 1;
  return () => {
    s = (s * 16807) % 2147483647;
    return s / 2147483647;
  };
}

// A flat floor between high walls scores best.
export function score(x, z) {
  const h = groundH(x, z);
  const walls = groundH(x + 1500, z) + groundH(x - 1500, z) + groundH(x, z + 1500) + groundH(x, z - 1500);
  const rough = Math.abs(groundH(x + 25, z) - h) + Math.abs(groundH(x, z + 25) - h);
  return 0.002 * walls - 0.8 * rough;
}

function nearBase(x, z) {
  for (let i = 0; i < BASES.length; i++) {
    const b = BASES[i];
    if (Math.hypot(near(b.x, x) - x, near(b.z, z) - z) < CLEAR) return true;
  }
  return false;
}

// Whether a candidate is skipped. The rules are dropped in turn, the height first
// and the spacing last, when a distance has no candidate left under all of them:
// ground with no valley must still give three sites, or the mission would be won
// before it began.
function skipped(x, z, chosen, relax) {
  if (relax < 1 && groundH(x, z) > HIGH) return true;
  if (relax < 2 && nearBase(x, z)) return true;
  if (relax < 3) {
    for (let i = 0; i < chosen.length; i++) {
      if (Math.hypot(chosen[i].x - x, chosen[i].z - z) < APART) return true;
    }
  }
  return false;
}

const CX = new Float64Array(TRIES), CZ = new Float64Array(TRIES);

// The sites' ground points { x, z, y }, one for each wanted distance, in tile
// coordinates around the start point.
export function pickSites(seed = SEED) {
  const r = generator(seed);
  const out = [];
  for (let w = 0; w < WANT.length; w++) {
    for (let i = 0; i < TRIES; i++) {
      const a = r() * 2 * Math.PI;
      const d = WANT[w] + (r() * 2 - 1) * SPREAD;
      CX[i] = FROM.x + Math.sin(a) * d;
      CZ[i] = FROM.z - Math.cos(a) * d;
    }
    let best = -1;
    for (let relax = 0; relax <= 3 && best < 0; relax++) {
      let bs = -Infinity;
      for (let i = 0; i < TRIES; i++) {
        if (skipped(CX[i], CZ[i], out, relax)) continue;
        const s = score(CX[i], CZ[i]);
        if (s > bs) { bs = s; best = i; }
      }
    }
    const x = CX[best], z = CZ[best];
    out.push({ x, z, y: groundH(x, z) });
  }
  return out;
}

const _t = new Vector3(), _d = new Vector3();

// Whether a site standing on ground point g sees a jet at p: within reach, and the
// terrain does not hide the dish from it.
export function sees(g, p) {
  _t.set(g.x, g.y + EYE, g.z);
  _d.subVectors(_t, p);
  const len = _d.length();
  if (!(len <= REACH)) return false;
  if (len < 1) return true;
  _d.multiplyScalar(1 / len);
  return rayGround(p, _d, len) >= len - SLACK;
}
