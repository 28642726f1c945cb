// The one shared game state `S`, the stored settings, the input records and the
// single instances every module shares. Nothing here touches the page at load:
// the renderer, scenes and elements are filled in by start-up.
import { Quaternion } from 'three';
import { Recorder } from '../features/replay-director.js';
import { Avalanches } from '../world/avalanche.js';
import { net } from '../net/room.js';

export { net };

export const S = {
  // Renderer, scenes and screen (start-up fills them).
  R: null, scene: null, fxs: null, cpScene: null, cam: null, cpCam: null, sunL: null, cpSun: null,
  terrain: null, sky: null, clouds: null, post: null, rtA: null, rtB: null, env: null, envRT: null,
  parts: null, trc: null, cockpit: null, base: null, W: null, H: null, rw: null, rh: null,
  photo: null,
  // Mode, time and frames.
  mode: 'load', time: 0, frame: 0, last: 0, slow: [], rz: null, fade: 1, fadeTo: 1, fadeFn: null,
  started: false, rep: null,
  // Time stopped for all but one pilot: no projectile moves, held planes stand.
  still: false,
  // Settings.
  view: 0, invert: false, assist: true, diff: 1, quality: 'auto', scale: 1, voice: true,
  replays: true, skin: 'grey', craft: 'lancer', wing: '', wx: 'auto', gameId: 'waves', team: 0,
  best: 0, fov: 62,
  // World and mission.
  planes: [], me: null, focus: null, msls: [], flares: [], bullets: [], debris: [], props: [],
  target: null, mine: null, game: null, done: null, wave: 0, kills: 0, claimed: 0, lull: 0,
  cleared: 0, order: 'free', netSky: '', note: null,
  // Feel, camera and screen timers.
  shake: 0, dmgFx: 0, black: 0, ice: 0, deadT: 0, hitT: 0, lockT: 0, gridT: 0, orbit: 0,
  vision: 0, padK: 0, lookX: 0, lookY: 0, sx: 0, sy: 0, tipT: 0, lastWarn: '', talker: '',
  scrT: 0, padWas: false, hiddenBy: '', hideT: 0, callT: 0, foeGunT: 0,
  // Counters.
  shotN: 0, mid: 1, pid: 1,
};

// Keys held now, and keys pressed since the last simulation step, by physical code
// ("KeyF", "ShiftLeft"); the gamepad adds PadMove, PadTalk and PadLB.
export const key = {};
export const hit = {};
export const PAD_CODES = Object.freeze(['PadMove', 'PadTalk', 'PadLB']);

export const cpShade = { value: 1 };
export const camQ = new Quaternion();
export const padQ = new Quaternion();
export const rec = new Recorder();
export const av = new Avalanches();
export const rem = new Map();

export const $ = (id) => globalThis.document.getElementById(id);

// The page address is read once at load: the test flag decides what registers.
function testFlag() {
  try {
    const s = globalThis.location && globalThis.location.search;
    return typeof s === 'string' && new URLSearchParams(s).has('test');
  } catch {
    return false;
  }
}
export const TEST = testFlag();

// Stored settings: JSON under "skarvel." + short key. Storage is best effort; a value
// that is missing, unparsable, of another type than the default or out of its range
// reads as the default.
const PREFIX = 'skarvel.';
const oneOf = (...l) => (v) => l.includes(v);
const level = (v) => v >= 0 && v <= 1;
const whole = (lo, hi) => (v) => Number.isInteger(v) && v >= lo && v <= hi;
const named = (v) => v.length > 0 && v.length <= 64;
const RANGE = {
  cr: named, sk: named, gm: named,
  cs: (v) => v.length <= 64,
  q: oneOf('auto', 'low', 'high', 'ultra'),
  df: whole(0, 2),
  air: oneOf('calm', 'normal', 'wild'),
  vw: whole(0, 1),
  wx: oneOf('auto', 'day', 'storm', 'night', 'tempest'),
  vol: level, vfx: level, vvo: level, vmu: level,
  best: whole(0, 1e9),
};

function kind(v) {
  if (v === null) return 'null';
  if (Array.isArray(v)) return 'list';
  return typeof v;
}

function storage() {
  try {
    return globalThis.localStorage || null;
  } catch {
    return null;
  }
}

export const store = {
  get(k, d) {
    let v;
    try {
      const ls = storage();
      if (!ls) return d;
      const s = ls.getItem(PREFIX + k);
      if (s === null || s === undefined) return d;
      v = JSON.parse(s);
    } catch {
      return d;
    }
    if (v === null || v === undefined) return d;
    if (d !== undefined && d !== null && kind(v) !== kind(d)) return d;
    if (typeof v === 'number' && !Number.isFinite(v)) return d;
    const ok = RANGE[k];
    if (ok && !ok(v)) return d;
    return v;
  },
  set(k, v) {
    try {
      const ls = storage();
      if (ls) ls.setItem(PREFIX + k, JSON.stringify(v));
    } catch {
      // Full or forbidden storage: the setting lives for this run only.
    }
  },
};
