// Synthesised sound: the bus graph every sound plays into, the noise buffers made at
// start, the standing voices of the jet and the world, one-shot effects and the
// player's levels. Nothing here touches Web Audio until `initAudio` is called.
import { seeded, clamp } from '../core/math.js';

export const levels = { on: true, vol: 1, vfx: 1, vvo: 1, vmu: 1 };
export const film = { on: false, world: 1, tone: 20000, breath: 0 };

const TAU = 6.283;
const loud = (v) => v * v;

// Sound keeps its own generator: muting or a missing sound card must not change the
// simulation's draws from the game's random source.
let draw = seeded(977);
export function seedSound(seed) { draw = seeded(seed); }
const rand = () => draw();
const R = () => draw() * 2 - 1;

// ---- Buffer recipes: pure functions of a sample rate and a generator (0..1). ----

// Two one-pole low-passes in series; fn is a cut-off in Hz or a function of seconds.
export function lp(d, fn, sr) {
  let a1 = 0, a2 = 0;
  const f = typeof fn === 'function' ? fn : null;
  const fixed = f ? 0 : 1 - Math.exp(-TAU * fn / sr);
  for (let i = 0; i < d.length; i++) {
    const a = f ? 1 - Math.exp(-TAU * f(i / sr) / sr) : fixed;
    a1 += a * (d[i] - a1);
    a2 += a * (a1 - a2);
    d[i] = a2;
  }
  return d;
}

export function norm(d, g = 0.95) {
  let m = 0;
  for (let i = 0; i < d.length; i++) { const v = Math.abs(d[i]); if (v > m) m = v; }
  if (m > 0) { const k = g / m; for (let i = 0; i < d.length; i++) d[i] *= k; }
  return d;
}

// Cross-fades the last k samples into the first k; the loop then ends at the answer.
export function loopFix(d, k) {
  const n = d.length - k;
  for (let i = 0; i < k; i++) d[i] = d[i] * Math.sqrt(i / k) + d[n + i] * Math.sqrt(1 - i / k);
  return n;
}

const arr = (sr, s) => new Float32Array(Math.round(sr * s));

// Each recipe answers { data: Float32Array or [channels], loop: loop end in samples or 0 }.
export const RECIPES = {
  white(sr, r) {
    const d = arr(sr, 4);
    for (let i = 0; i < d.length; i++) d[i] = r() * 2 - 1;
    return { data: d, loop: 0 };
  },
  brown(sr, r) {
    const d = arr(sr, 6);
    let y = 0;
    for (let i = 0; i < d.length; i++) { y = 0.996 * y + 0.06 * (r() * 2 - 1); d[i] = y; }
    const n = loopFix(d, Math.round(0.5 * sr));
    return { data: norm(d), loop: n };
  },
  burn(sr, r) {
    const d = arr(sr, 6);
    let y = 0, k = 0;
    for (let i = 0; i < d.length; i++) {
      y = 0.985 * y + 0.15 * (r() * 2 - 1);
      if (r() < 0.0011) k = 1 + r();
      k *= 0.9952;
      d[i] = Math.tanh((1.3 * y + k * (0.55 + 0.75 * (r() * 2 - 1)) * 0.6) * 1.6);
    }
    lp(d, 3400, sr);
    const n = loopFix(d, Math.round(0.5 * sr));
    return { data: norm(d), loop: n };
  },
  gun(sr, r) {
    const d = arr(sr, 1);
    const len = d.length, shotLen = Math.round(0.028 * sr);
    for (let s = 0; s < 100; s++) {
      const at = Math.round((s / 100 + (r() * 2 - 1) * 0.0006) * sr);
      const g = 0.85 + r() * 0.3, f = 85 + 6 * (r() * 2 - 1);
      for (let j = 0; j < shotLen; j++) {
        const t = j / sr;
        const v = (r() * 2 - 1) * Math.exp(-420 * t) * 1.5 + (r() * 2 - 1) * Math.exp(-130 * t) * 0.55
          + Math.sin(TAU * f * t) * Math.exp(-95 * t) * 0.9;
        d[(((at + j) % len) + len) % len] += g * v; // a loop: the last shot wraps round
      }
    }
    for (let i = 0; i < len; i++) d[i] = Math.tanh(1.3 * d[i]);
    return { data: norm(lp(d, 6800, sr)), loop: 0 };
  },
  tail(sr, r) {
    const d = arr(sr, 1.6);
    for (let i = 0; i < d.length; i++) {
      const t = i / sr;
      d[i] = (r() * 2 - 1) * (Math.exp(-14 * t) + 0.35 * Math.exp(-3 * t));
    }
    return { data: norm(lp(d, (t) => 3800 * Math.exp(-5 * t) + 180, sr)), loop: 0 };
  },
  boom(sr, r) {
    const d = arr(sr, 5);
    for (let i = 0; i < d.length; i++) {
      const t = i / sr;
      d[i] = (r() * 2 - 1) * (1.6 * Math.exp(-9 * t) + 0.7 * Math.exp(-1.5 * t))
        * (1 + 0.4 * Math.sin(31 * t + 3 * Math.sin(7 * t)));
    }
    const c = norm(lp(Float32Array.from(d), (t) => 95 * Math.exp(-0.8 * t) + 30, sr));
    norm(lp(d, (t) => 5200 * Math.exp(-6 * t) + 230 * Math.exp(-0.6 * t), sr));
    for (let i = 0; i < d.length; i++) d[i] = Math.tanh(1.8 * d[i] + 2.2 * c[i]);
    return { data: norm(d), loop: 0 };
  },
  whoosh(sr, r) {
    const d = arr(sr, 3.2);
    let k = 0;
    for (let i = 0; i < d.length; i++) {
      const t = i / sr;
      if (r() < 0.002) k = 1;
      k *= 0.994;
      d[i] = (r() * 2 - 1) * Math.min(1, 60 * t) * Math.exp(-1.35 * t) * (1 + 1.6 * k);
    }
    lp(d, (t) => 5600 * Math.exp(-1.4 * t) + 260, sr);
    for (let i = 0; i < d.length; i++) d[i] = Math.tanh(3 * d[i]);
    return { data: norm(d), loop: 0 };
  },
  clank(sr, r) {
    const d = arr(sr, 0.7);
    for (let i = 0; i < d.length; i++) {
      const t = i / sr;
      d[i] = (r() * 2 - 1) * Math.exp(-70 * t) + 0.4 * Math.sin(TAU * 412 * t) * Math.exp(-17 * t)
        + 0.3 * Math.sin(TAU * 1130 * t) * Math.exp(-26 * t) + 0.8 * Math.sin(TAU * 64 * t) * Math.exp(-14 * t);
    }
    return { data: norm(d), loop: 0 };
  },
  pop(sr, r) {
    const d = arr(sr, 0.6);
    for (let i = 0; i < d.length; i++) {
      const t = i / sr;
      d[i] = (r() * 2 - 1) * Math.exp(-34 * t) + Math.sin(TAU * 105 * t) * Math.exp(-22 * t)
        + 0.18 * (r() * 2 - 1) * Math.exp(-6 * t);
    }
    return { data: norm(lp(d, 2600, sr)), loop: 0 };
  },
};

export const TAPS = [0.22, 0.47, 0.9, 1.45, 2.2, 3.0];

// The mountain echo's impulse: stereo; also answers where each reflection began.
export function impulse(sr, r) {
  const len = Math.round(4.5 * sr), rl = Math.round(0.35 * sr);
  const data = [new Float32Array(len), new Float32Array(len)];
  const at = [[], []];
  for (let c = 0; c < 2; c++) {
    const d = data[c];
    for (let i = 0; i < len; i++) d[i] = (r() * 2 - 1) * Math.exp(-1.5 * i / sr) * 0.35;
    for (const tap of TAPS) {
      const s0 = tap + c * 0.037 + r() * 0.05;
      at[c].push(s0);
      const i0 = Math.round(s0 * sr);
      for (let j = 0; j < rl && i0 + j < len; j++) {
        d[i0 + j] += (r() * 2 - 1) * Math.exp(-11 * j / sr) * 1.3 * Math.exp(-0.55 * (i0 + j) / sr);
      }
    }
    lp(d, (t) => 2600 * Math.exp(-0.7 * t) + 260, sr);
  }
  // Both channels share one scale so the echo keeps its balance.
  let m = 0;
  for (const d of data) for (let i = 0; i < len; i++) m = Math.max(m, Math.abs(d[i]));
  if (m > 0) for (const d of data) for (let i = 0; i < len; i++) d[i] *= 0.95 / m;
  return { data, at };
}

// ---- The graph ----

let C = null;        // audio context once started
let B = null;        // buses
let N = null;        // noise buffers
let V = null;        // standing voices
let clock0 = 0;      // context time at start, for the warning cadence
let breathPh = 0;
let beatPh = 0;
const holders = new Set();
const VOICE0 = Object.freeze({ pitch: 1, whine: 1, rumble: 1, burner: 1, hiss: 1, wave: 'sawtooth', beat: 0 });
const voice = { ...VOICE0 };
let voiced = false;
const WAVES = ['sawtooth', 'triangle', 'sine'];

// Web Audio throws on a non-finite value; one NaN position would throw every frame.
export function set(param, value, k = 0.08) {
  if (!C || !param || !Number.isFinite(value) || !(k >= 0)) return;
  param.setTargetAtTime(value, C.currentTime, k);
}
function jump(param, value) {
  if (!C || !param || !Number.isFinite(value)) return;
  param.setValueAtTime(value, C.currentTime);
}

function G(v = 1, to = null) {
  const g = C.createGain();
  g.gain.value = v;
  if (to) g.connect(to);
  return g;
}
function F(type, f, Q = 0.7071, to = null) {
  const n = C.createBiquadFilter();
  n.type = type;
  n.frequency.value = f;
  n.Q.value = Q;
  if (to) n.connect(to);
  return n;
}
function O(type, f, to = null) {
  const o = C.createOscillator();
  o.type = type;
  o.frequency.value = f;
  if (to) o.connect(to);
  return o;
}

// A buffer of len seconds (or of the given channel data) at the context's rate.
function buf(len, fill) {
  if (typeof len !== 'number') {
    const chans = Array.isArray(len) ? len : [len];
    const b = C.createBuffer(chans.length, chans[0].length, C.sampleRate);
    chans.forEach((d, c) => b.copyToChannel(d, c));
    return b;
  }
  const n = Math.max(1, Math.round(len * C.sampleRate));
  const b = C.createBuffer(1, n, C.sampleRate);
  if (typeof fill === 'function') {
    const d = b.getChannelData(0);
    for (let i = 0; i < n; i++) d[i] = fill(i / C.sampleRate, i);
  }
  return b;
}

function make(name) {
  const { data, loop } = RECIPES[name](C.sampleRate, rand);
  const b = buf(data);
  b.loopAt = loop ? loop / C.sampleRate : 0;
  return b;
}

// A looped source through a new gain g into `to`, from a random point of its first second.
function loop(b, to, g = 0) {
  const gain = G(g, to);
  const src = C.createBufferSource();
  src.buffer = b;
  src.loop = true;
  if (b.loopAt) { src.loopStart = 0; src.loopEnd = b.loopAt; }
  src.connect(gain);
  src.start(0, rand() * Math.min(1, b.duration));
  return { src, gain };
}

// `done` also runs when the shot ends (to release what it played through).
function shot(b, to, g = 1, rate = 1, when = 0, done = null) {
  if (!C || !b || !to) return null;
  const gain = G(Number.isFinite(g) ? g : 0, to);
  const src = C.createBufferSource();
  src.buffer = b;
  src.playbackRate.value = Number.isFinite(rate) && rate > 0 ? rate : 1;
  src.connect(gain);
  src.start(C.currentTime + (when > 0 ? when : 0));
  src.onended = () => { gain.disconnect(); if (done) done(); };
  return src;
}

const muted = () => !levels.on;
const live = () => C !== null && levels.on;

function panner(x, y, z, fall) {
  const p = C.createPanner();
  p.panningModel = 'HRTF';
  if (fall) { p.distanceModel = 'inverse'; p.refDistance = 70; p.rolloffFactor = 1.25; } else p.rolloffFactor = 0;
  place(p, x, y, z, -1);
  return p;
}
function place(p, x, y, z, k) {
  if (!Number.isFinite(x) || !Number.isFinite(y) || !Number.isFinite(z)) return;
  if (p.positionX) {
    if (k < 0) { p.positionX.value = x; p.positionY.value = y; p.positionZ.value = z; } else {
      set(p.positionX, x, k); set(p.positionY, y, k); set(p.positionZ, z, k);
    }
  } else p.setPosition(x, y, z);
}

// Where a blast is heard from: its distance decides filter, level and delay.
export function atLevel(g, d) { return g * Math.pow(Math.min(1, 160 / (d + 60)), 0.75); }
export function atDelay(d) { return Math.min(3.5, d / 340); }

function at(b, g, p, rate = 1, delay = true) {
  if (!live() || !b || !p) return;
  const x = +p.x, y = +p.y, z = +p.z;
  if (!Number.isFinite(x) || !Number.isFinite(y) || !Number.isFinite(z)) return;
  const d = Math.hypot(x, y, z);
  const when = delay ? atDelay(d) : 0;
  const pan = panner(x, y, z, false);
  const f = F('lowpass', 300 + 16000 * Math.exp(-d / 500), 0.3, B.ext);
  pan.connect(f);
  shot(b, pan, atLevel(g, d), rate, when, () => { pan.disconnect(); f.disconnect(); });
  shot(b, B.echo, 0.55 * atLevel(g, d), 0.97 * rate, when);
}

// A one-shot of buffer b through a filter into `to` (`out` when none).
function fx(b, g, rate, type, f, Q, when = 0, dest = null) {
  if (!live()) return null;
  const to = dest || B.out;
  const n = type ? F(type, f, Q, to) : to;
  return shot(b, n, g, rate, when, type ? () => n.disconnect() : null);
}

function build(ctx) {
  C = ctx;
  const comp = C.createDynamicsCompressor();
  comp.threshold.value = -16; comp.ratio.value = 5; comp.attack.value = 0.002; comp.release.value = 0.18;
  comp.connect(C.destination);
  const master = G(levels.on ? loud(levels.vol) : 0, comp);
  const mix = G(1, master);
  const out = G(0.66 * loud(levels.vfx), mix);
  const vo = G(0.66 * loud(levels.vvo), mix);
  const mu = G(0.66 * loud(levels.vmu), mix);
  const duckG = G(1, out);
  const ext = F('lowpass', 20000, 0.3, duckG);
  const echoG = G(0.5, ext);
  const echo = C.createConvolver();
  echo.normalize = false;
  B = { comp, master, mix, out, vo, mu, duck: duckG, ext, echoGain: echoG, echo };

  N = {};
  for (const name of Object.keys(RECIPES)) N[name] = make(name);
  N.impulse = buf(impulse(C.sampleRate, rand).data);
  echo.buffer = N.impulse;
  echo.connect(echoG);

  const v = {};
  v.rumble = loop(N.brown, F('lowpass', 210, 0.5, ext));
  v.hissF = F('bandpass', 1100, 0.55, ext);
  v.hiss = loop(N.white, v.hissF);
  v.burner = loop(N.burn, ext);
  v.sub = loop(N.brown, F('lowpass', 70, 1.2, out));
  v.whineF = F('bandpass', 2400, 5, ext);
  v.whineG = G(0, v.whineF);
  v.whine = [1, 1.503, 2.01].map((r, i) => {
    const o = O(voice.wave, 900 * r, G([0.5, 0.3, 0.22][i], v.whineG));
    o.start();
    return { o, r };
  });
  v.windF = F('bandpass', 700, 0.7, out);
  v.wind = loop(N.white, v.windF);
  v.buffet = loop(N.brown, F('lowpass', 48, 2, out));
  v.cannon = loop(N.gun, ext);
  v.cannonEcho = loop(N.gun, echo);
  v.breathF = F('bandpass', 900, 1.6, out);
  v.breath = loop(N.white, v.breathF);
  v.growlF = F('bandpass', 700, 1.4, out);
  v.growlG = G(0, v.growlF);
  const swing = G(0.5, v.growlG);
  v.growl = O('sawtooth', 170, swing);
  v.wobble = O('square', 31);
  const depth = G(0.5);
  v.wobble.connect(depth);
  depth.connect(swing.gain);
  v.growl.start(); v.wobble.start();
  v.warnG = G(0, F('lowpass', 2600, 0.5, out));
  v.warn = O('square', 1, v.warnG);
  v.warn.start();
  v.jets = [];
  for (let i = 0; i < 4; i++) {
    const pan = panner(0, 0, -100, true);
    pan.connect(ext);
    const f = F('lowpass', 2000, 0.4, pan);
    const g = G(0, f);
    v.jets.push({ g, f, pan, burn: loop(N.burn, g, 0.8), white: loop(N.white, g, 0.14) });
  }
  V = v;
  clock0 = C.currentTime;
}

// First call builds the graph (from a user gesture, or with a given context in tests);
// later calls resume the context.
export function initAudio(ctx) {
  if (C) {
    if (C.state === 'suspended' && C.resume) C.resume().catch(() => {});
    return;
  }
  const Ctx = globalThis.AudioContext || globalThis.webkitAudioContext;
  const c = ctx || (Ctx ? new Ctx() : null);
  if (!c) return;
  build(c);
}

export function setLevels(o) {
  if (!o || typeof o !== 'object') return;
  if (typeof o.on === 'boolean') levels.on = o.on;
  for (const k of ['vol', 'vfx', 'vvo', 'vmu']) {
    const v = Number(o[k]);
    if (o[k] !== undefined && o[k] !== null && Number.isFinite(v)) levels[k] = clamp(v, 0, 1);
  }
  if (!C) return;
  set(B.vo.gain, 0.66 * loud(levels.vvo), 0.03);
  set(B.mu.gain, 0.66 * loud(levels.vmu), 0.03);
  if (!levels.on) set(B.master.gain, 0, 0.02);
}

export function mute() {
  levels.on = !levels.on;
  if (C && !levels.on) set(B.master.gain, 0, 0.02);
  return levels.on;
}

// Holders ("radio", each live voice): the world stays ducked while any one holds it.
export function duck(on, who = 'radio') {
  if (on) holders.add(who); else holders.delete(who);
}
export const ducked = () => holders.size > 0;

export function audio() {
  return C ? { C, out: B.out, N, vo: B.vo, mu: B.mu, mix: B.mix, master: B.master } : undefined;
}
const bench = { C: null, out: null, ext: null, echo: null, N: null, buf, lp, norm, R, G, F, shot, loop, set, at, muted };
export function synth() {
  if (!C) return undefined;
  bench.C = C; bench.out = B.out; bench.ext = B.ext; bench.echo = B.echo; bench.N = N;
  return bench;
}
// The standing voices and buses, for tests and the benchmark.
export function graph() { return C ? { B, V, voice } : undefined; }

export const doppler = (vr) => clamp(340 / (340 - clamp(vr, -300, 170)), 0.5, 1.9);

function engine(s, pitch, wW, wR, wB, wH) {
  const thr = +s.thr || 0, burn = +s.burn || 0;
  set(V.rumble.gain.gain, (0.55 + 0.35 * thr) * wR);
  set(V.hiss.gain.gain, (0.05 + 0.1 * thr) * wH);
  set(V.hissF.frequency, 800 + 900 * thr);
  set(V.burner.gain.gain, 0.62 * burn * wB, 0.12);
  set(V.sub.gain.gain, 0.25 + 0.9 * burn);
  set(V.whineG.gain, (0.012 + 0.012 * thr) * wW, voiced ? 0.04 : 0.08);
  set(V.whineF.frequency, (1500 + 1300 * thr) * pitch);
  for (let i = 0; i < 3; i++) set(V.whine[i].o.frequency, (900 + 820 * thr) * V.whine[i].r * pitch, 0.35);
}

export function updateAudio(dt, s) {
  if (!C || !s) return;
  dt = Number.isFinite(dt) && dt > 0 ? dt : 0;
  const now = C.currentTime;
  // 1. master and effects bus
  set(B.master.gain, s.paused || !levels.on ? 0 : loud(levels.vol), 0.05);
  set(B.out.gain, 0.66 * loud(levels.vfx), 0.05);
  // 2. ducking, film mix and the cockpit's walls
  const dk = holders.size > 0 ? 0.55 : 1;
  if (film.on) set(B.duck.gain, dk * film.world, 0.03); else set(B.duck.gain, dk, 0.07);
  set(B.ext.frequency, film.on ? film.tone : s.cockpit ? 950 : 19000, 0.05);
  // 3. engine
  const burn = +s.burn || 0;
  // 4. the airframe's own voice redoes step 3 once one is set
  if (voiced) airframe.mix(dt, s);
  else {
    engine(s, 1, 1, 1, 1, 1);
    set(V.burner.src.playbackRate, 0.82 + 0.12 * burn);
  }
  // 5. wind and buffet
  const v = (+s.speed || 0) / 300, G_ = +s.G || 0, rough = +s.rough || 0;
  set(V.wind.gain.gain, (s.cockpit ? 0.1 : 0.05) * v * v + Math.max(0, G_ - 4) * 0.016 + rough * 0.035
    + (+s.low || 0) * 0.05 + (+s.hard || 0) * 0.07);
  set(V.windF.frequency, 380 + 620 * v);
  set(V.buffet.gain.gain, Math.max(0, G_ - 5) * 0.3 + (+s.load || 0) * 1.1 + Math.max(0, rough - 0.15) * 0.5, 0.05);
  // 6. cannon
  set(V.cannon.gain.gain, s.gun ? 0.85 : 0, 0.006);
  set(V.cannonEcho.gain.gain, s.gun ? 0.35 : 0, 0.006);
  // 7. breathing
  breathPh += dt * (G_ > 5 ? 0.62 : 0.27);
  breathPh -= Math.floor(breathPh);
  const b = breathPh;
  const env = b < 0.36 ? Math.sin(Math.PI * b / 0.36) : b > 0.5 && b < 0.9 ? 0.8 * Math.sin(Math.PI * (b - 0.5) / 0.4) : 0;
  set(V.breath.gain.gain, film.on ? env * 0.2 * film.breath : s.cockpit ? env * 0.11 : 0, 0.03);
  set(V.breathF.frequency, b < 0.4 ? 1300 : 620, 0.03);
  // 8. seeker growl
  const seek = s.seek;
  set(V.growlG.gain, seek === 2 ? 0.15 : seek === 1 ? 0.07 : 0, 0.03);
  set(V.growl.frequency, seek === 2 ? 620 : 165, 0.02);
  set(V.growlF.frequency, seek === 2 ? 1500 : 650, 0.02);
  set(V.wobble.frequency, seek === 2 ? 53 : 27);
  // 9. warning tone
  const w = now - clock0;
  let f = 1, lv = 0;
  if (s.warn === 'msl') { f = Math.floor(9 * w) % 2 ? 1480 : 1120; lv = 0.055; } else if (s.warn === 'caution') {
    const u = 0.8 * w - Math.floor(0.8 * w);
    if (u < 0.12 || (u > 0.2 && u < 0.32)) { f = 760; lv = 0.035; }
  } else if (s.warn === 'pull') {
    const u = 1.7 * w - Math.floor(1.7 * w);
    if (u < 0.8) { f = 520 + 900 * u; lv = 0.07; }
  }
  jump(V.warn.frequency, f);
  set(V.warnG.gain, lv, 0.006);
  // 10. the nearest other jets
  const foes = Array.isArray(s.foes) ? s.foes : null;
  for (let i = 0; i < 4; i++) {
    const j = V.jets[i], e = foes && i < foes.length ? foes[i] : null;
    if (!e) { set(j.g.gain, 0, 0.1); continue; }
    place(j.pan, +e.x, +e.y, +e.z, 0.05);
    set(j.g.gain, 1.1, 0.1);
    const d = Number.isFinite(+e.d) ? +e.d : Math.hypot(+e.x || 0, +e.y || 0, +e.z || 0);
    set(j.f.frequency, 500 + 9000 * Math.exp(-d / 350), 0.05);
    const p = e.v && Number.isFinite(e.v.pitch) ? e.v.pitch : 1;
    const k = doppler(+e.vr || 0) * p;
    set(j.burn.src.playbackRate, k, 0.04);
    set(j.white.src.playbackRate, k, 0.04);
  }
}

// ---- One-shots ----

export const sfx = {
  drop() {
    if (!live()) return;
    const t = C.currentTime;
    const g = G(0, B.out);
    const o = O('sine', 120, g);
    o.frequency.setValueAtTime(120, t);
    o.frequency.exponentialRampToValueAtTime(28, t + 1.3);
    g.gain.setValueAtTime(0, t);
    g.gain.linearRampToValueAtTime(0.5, t + 0.05);
    g.gain.exponentialRampToValueAtTime(0.001, t + 1.8);
    o.start(t); o.stop(t + 1.9);
    o.onended = () => g.disconnect();
    fx(N.whoosh, 0.22, 0.55, 'lowpass', 700, 0.7);
  },
  squelch(k = 1) {
    if (!live()) return;
    k = clamp(Number.isFinite(+k) ? +k : 1, 0, 1);
    const t = C.currentTime;
    const f = F('bandpass', 1900, 1.4, B.out);
    const g = G(0.11 * k, f);
    const src = C.createBufferSource();
    src.buffer = N.white;
    src.connect(g);
    g.gain.setValueAtTime(Math.max(0.0011, 0.11 * k), t);
    g.gain.exponentialRampToValueAtTime(0.001, t + 0.09 + 0.05 * k);
    src.start(t, rand() * 3);
    src.stop(t + 0.2);
    src.onended = () => f.disconnect();
  },
  rumble(p) { if (live()) at(N.boom, 2.2, p, 0.34 + 0.08 * rand()); },
  thud(k = 1) {
    if (!live()) return;
    k = clamp(+k || 0, 0, 3);
    fx(N.boom, 0.35 + 0.5 * k, 0.75 + 0.3 * rand(), 'lowpass', 210, 0.6);
    if (rand() < 0.6) fx(N.clank, 0.16 * k + 0.04, 0.45 + 0.35 * rand(), 'lowpass', 900, 0.7071);
  },
  light(k = 1) {
    if (!live()) return;
    k = clamp(+k || 0, 0, 3);
    fx(N.boom, 0.35 + 0.75 * k, 0.6, 'lowpass', 340 + 500 * k, 0.6);
    fx(N.whoosh, 0.14 + 0.2 * k, 0.65, 'lowpass', 1500, 0.5);
  },
  thunder(k = 1) {
    if (!live()) return;
    k = clamp(+k || 0, 0, 3);
    fx(N.boom, 0.5 + 1.6 * k, 0.3 + 0.35 * k, 'lowpass', 260 + 2200 * k, 0.5);
    fx(N.boom, 0.9, 0.19, 'lowpass', 160, 0.7071, 0.25);
  },
  chop(k = 0) {
    if (!live() || !(k > 0.02)) return;
    k = Math.min(k, 3);
    fx(N.pop, 0.75 * k, 0.32, 'lowpass', 420 + 900 * k, 0.8);
  },
  step() { if (live()) fx(N.whoosh, 0.05, 5 + rand(), 'highpass', 1500, 0.7071); },
  chirp() { if (live()) { fx(N.pop, 0.7, 1.7); fx(N.whoosh, 0.1, 2.6); } },
  ratchet() { if (live()) fx(N.clank, 0.22, 1.3 + 0.9 * rand()); },
  gunEnd() { if (live()) { shot(N.tail, B.ext, 0.5); shot(N.tail, B.echo, 0.8); } },
  boom(p, k = 1) { if (live()) at(N.boom, 2.6 * (Number.isFinite(+k) ? clamp(+k, 0, 4) : 1), p, 0.85 + 0.25 * rand()); },
  whoosh(p) { if (live()) at(N.whoosh, 1.9, p, 0.9 + 0.15 * rand()); },
  flare() { if (live()) shot(N.pop, B.ext, 0.6, 0.9 + 0.3 * rand()); },
  hit() { if (live()) fx(N.clank, 0.8, 0.8 + 0.5 * rand()); },
  foeGun(p) { if (live()) at(N.tail, 0.9, p, 1.4 + 0.3 * rand()); },
  snap() { if (live()) fx(N.pop, 0.28, 2.2 + rand()); },
};

// ---- The airframe's own voice ----

const MOVES = {
  dash: ['boom', 0.8, 1.5], blink: ['whoosh', 0.8, 2.4], cloak: ['whoosh', 0.35, 0.5],
  jam: ['pop', 0.5, 3], mend: ['whoosh', 0.4, 1.8],
};
const MOVE0 = ['whoosh', 0.45, 0.8];
const num = (v, d, lo, hi) => (Number.isFinite(v) ? clamp(v, lo, hi) : d);

export const airframe = {
  voice(v) {
    Object.assign(voice, VOICE0);
    if (v && typeof v === 'object') {
      voice.pitch = num(v.pitch, 1, 0.2, 4);
      voice.whine = num(v.whine, 1, 0, 4);
      voice.rumble = num(v.rumble, 1, 0, 4);
      voice.burner = num(v.burner, 1, 0, 4);
      voice.hiss = num(v.hiss, 1, 0, 4);
      voice.wave = WAVES.includes(v.wave) ? v.wave : 'sawtooth';
      voice.beat = num(v.beat, 0, 0, 40);
    }
    voiced = true;
    if (V) for (const w of V.whine) w.o.type = voice.wave;
  },
  mix(dt, s) {
    if (!C || !voiced || !s) return;
    beatPh += (Number.isFinite(dt) ? dt : 0) * voice.beat;
    beatPh -= Math.floor(beatPh);
    const w = voice.beat ? 0.75 + 0.25 * Math.sin(TAU * beatPh) : 1;
    engine(s, voice.pitch, voice.whine * w, voice.rumble, voice.burner, voice.hiss);
    set(V.rumble.src.playbackRate, 0.5 + 0.5 * voice.pitch);
    set(V.burner.src.playbackRate, (0.82 + 0.12 * (+s.burn || 0)) * (0.4 + 0.6 * voice.pitch));
  },
  servo(k = 1) {
    if (!live()) return;
    k = num(+k, 1, 0.3, 10);
    const t = C.currentTime;
    const f = F('lowpass', 900, 1, B.out);
    const g = G(0, f);
    const o = O('sawtooth', 150, g);
    o.frequency.setValueAtTime(150, t);
    o.frequency.linearRampToValueAtTime(310, t + 0.25);
    o.frequency.setValueAtTime(300, t + Math.max(0.25, k - 0.2));
    o.frequency.linearRampToValueAtTime(120, t + k);
    g.gain.setValueAtTime(0, t);
    g.gain.linearRampToValueAtTime(0.05, t + 0.08);
    g.gain.setValueAtTime(0.05, t + Math.max(0.08, k - 0.12));
    g.gain.linearRampToValueAtTime(0, t + k);
    o.start(t); o.stop(t + k + 0.05);
    o.onended = () => f.disconnect();
    fx(N.clank, 0.2, 0.55, 'lowpass', 700, 0.7071, k - 0.05);
  },
  move(p, kind, own) {
    if (!live()) return;
    const [name, g, rate] = MOVES[kind] || MOVE0;
    if (!own) { at(N[name], 1.4 * g, p, rate); return; }
    if (kind === 'cloak') fx(N[name], g, rate, 'lowpass', 900, 3);
    else shot(N[name], B.ext, g, rate);
  },
};
