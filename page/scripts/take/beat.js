// The music of a run: four layers rendered once, looped together, and mixed by how
// well the run is going (or by the energy another mode hands in); brass hits for the
// stunts and the calls of Last Seat's rounds. Without a sound context every call
// does nothing.
import { S } from '../core/state.js';
import { clamp } from '../core/math.js';
import { audio, synth, levels as soundLevels } from '../audio/audio.js';
import { K } from './run.js';
import { LAYERS, pitch, step } from './score.js';
import { layer, brass } from './voice.js';

const AHEAD = 0.06;
const FADE = 0.25;
const GONE = 1.6;
const MIX = 0.72;
const OPEN = 18000;

// The music's state; `levels` and `tone` are what was last asked for.
const M = {
  bufs: null, playing: false, want: false, alt: false,
  energy: 0.12, levels: [0, 0, 0, 0], tone: OPEN, run: null,
};

let made = null;
// Renders the four layers once; a failure leaves the game without music.
export function make() {
  if (made) return made;
  const Off = globalThis.OfflineAudioContext;
  if (typeof Off !== 'function') { made = Promise.resolve(null); return made; }
  made = Promise.all(LAYERS.map((name) => layer(Off, name))).then((bufs) => {
    M.bufs = bufs;
    return bufs;
  }, (err) => {
    console.warn('no music', err);
    return null;
  });
  return made;
}

function ctx() {
  const a = audio();
  return a && a.C && a.mu ? a : null;
}

// Begins the loop when everything it needs is there: a running context, the buffers,
// and a run loaded or another mode driving.
function begin() {
  const a = ctx();
  if (M.playing || !a || a.C.state !== 'running' || !M.bufs || !(K.on || M.alt)) return false;
  const C = a.C, t = C.currentTime + AHEAD;
  const out = C.createGain();
  out.gain.value = MIX;
  out.connect(a.mu);
  const tone = C.createBiquadFilter();
  tone.type = 'lowpass';
  tone.frequency.value = OPEN;
  tone.connect(out);
  const gains = [], srcs = [];
  for (let i = 0; i < M.bufs.length; i++) {
    const g = C.createGain();
    g.gain.value = 0;
    g.connect(tone);
    const s = C.createBufferSource();
    s.buffer = M.bufs[i];
    s.loop = true;
    s.connect(g);
    s.start(t);
    gains.push(g);
    srcs.push(s);
  }
  // The last source to end lets this run's nodes go.
  let left = srcs.length;
  const run = { out, tone, gains, srcs };
  for (const s of srcs) s.onended = () => { if (--left === 0) { out.disconnect(); tone.disconnect(); for (const g of gains) g.disconnect(); } };
  M.run = run;
  M.playing = true;
  M.levels.fill(-1);
  M.tone = -1;
  return true;
}

// alt: another mode drives the energy through `frame`'s record.
export function start(alt) {
  M.want = true;
  M.alt = !!alt;
  make();
  begin();
}

// Fades out and stops what was playing 1.6 s later; a start in between makes a new
// loop, which the delayed stop never touches.
export function stop() {
  M.want = false;
  M.alt = false;
  const r = M.run, a = ctx();
  M.run = null;
  M.playing = false;
  if (!r || !a) return;
  const now = a.C.currentTime;
  r.out.gain.cancelScheduledValues(now);
  r.out.gain.setTargetAtTime(0, now, FADE);
  for (const s of r.srcs) s.stop(now + GONE);
}

function param(p, v, k, now) {
  if (Number.isFinite(v)) p.setTargetAtTime(v, now, k);
}

// One Take's wish for the energy.
function wish() {
  if (K.ph === 'wipe') return 0;
  if (S.mode !== 'play') return 0.12;
  const c = K.chain;
  let e = 0.3 + 0.075 * (c && Number.isFinite(c.n) ? c.n : 0);
  if (!K.over && K.clock > 0 && K.clock < 25) e += 0.3;
  if (K.run > 60) e += 0.1;
  return e;
}

const LEVEL = [0, 0, 0, 0];
// dt, and `alt` ({ energy, ts }) when another mode drives.
export function frame(dt, alt) {
  dt = Number.isFinite(dt) && dt > 0 ? dt : 0;
  if (!M.playing && M.want) begin();
  let e, ts;
  if (alt && typeof alt === 'object') {
    e = Number.isFinite(alt.energy) ? alt.energy : 0.12;
    ts = Number.isFinite(alt.ts) ? alt.ts : 1;
  } else {
    e = wish();
    ts = Number.isFinite(K.ts) ? K.ts : 1;
  }
  const muted = e < 0 || S.mode === 'replay';
  const to = clamp(e, 0, 1), now = M.energy;
  M.energy = now + (to - now) * Math.min(1, (to > now ? 3 : 0.9) * dt);
  const E = M.energy;
  LEVEL[0] = 0.9;
  LEVEL[1] = E > 0.24 ? 0.7 : 0;
  LEVEL[2] = clamp((E - 0.45) / 0.2, 0, 1) * 2.9;
  LEVEL[3] = clamp((E - 0.75) / 0.15, 0, 1) * 1.25;
  const tone = S.mode === 'play' && ts < 0.85 ? 380 + 2600 * ts * ts : S.mode === 'over' ? 900 : OPEN;
  const r = M.run, a = r && ctx();
  const t = a ? a.C.currentTime : 0;
  for (let i = 0; i < 4; i++) {
    const v = muted ? 0 : LEVEL[i];
    if (v === M.levels[i]) continue;
    M.levels[i] = v;
    if (a) param(r.gains[i].gain, v, 0.12, t);
  }
  if (tone !== M.tone) {
    M.tone = tone;
    if (a) param(r.tone.frequency, tone, 0.07, t);
  }
}

// ---- The brass hits ----

function live() {
  const a = ctx();
  return a && soundLevels.on ? a : null;
}

// n-th stunt of a chain (from 1); a big one lands with the boom under it.
export function sting(n, big) {
  const a = live();
  if (!a) return;
  const C = a.C;
  if (big) brass(C, pitch(step(n)), C.currentTime, 0.75, 0.13, a.mu);
  else brass(C, pitch(step(n)), C.currentTime, 0.28, 0.075, a.mu);
  if (big) {
    const s = synth();
    if (s && s.N && s.N.boom) s.shot(s.N.boom, a.mu, 0.55, 0.7);
  }
}

const CASH = [74, 77, 81, 86, 89, 93];
// The banking flourish: more notes for a bigger chain.
export function cash(value) {
  const a = live();
  if (!a) return;
  const v = Number.isFinite(value) ? value : 0;
  const n = v > 40000 ? 6 : v > 10000 ? 4 : v > 2000 ? 3 : 2;
  const t = a.C.currentTime;
  for (let i = 0; i < n; i++) brass(a.C, pitch(CASH[i]), t + 0.07 * i, 0.35, 0.05, a.mu);
}

// The last call.
export function siren() {
  const a = live();
  if (!a) return;
  const t = a.C.currentTime;
  for (let i = 0; i < 6; i++) brass(a.C, pitch(i % 2 ? 63 : 69), t + 0.36 * i, 0.34, 0.085, a.mu);
}

// A counted second: high for the last three.
export function tick(n) {
  const a = live();
  if (!a) return;
  const last = Number.isFinite(n) && n <= 3;
  brass(a.C, pitch(last ? 86 : 74), a.C.currentTime, 0.12, last ? 0.1 : 0.06, a.mu);
}

const HORN = [38, 45, 50, 57];
export function horn() {
  const a = live();
  if (!a) return;
  const t = a.C.currentTime;
  for (const n of HORN) brass(a.C, pitch(n), t, 2.3, 0.15, a.mu);
  sting(1, true);
}

// For tests and the benchmark: the music's state (read, do not change).
export const music = () => M;
