// The weapon sounds made at run time: each recipe fills one buffer on the sound
// engine's workbench Z (`synth`: buf, lp, norm, R and the context). Noise recipes
// are noise under an envelope, low-passed along a cut-off curve, normalised and, with
// a drive, saturated and normalised again; mix recipes are a sum per sample, low-passed
// when a cut-off is given and normalised. t is seconds into the sound.
import { loopFix } from '../audio/audio.js';

const TAU = 2 * Math.PI;
const { sin, exp, tanh, min } = Math;

function noise(Z, len, env, cut, drive = 0) {
  const b = Z.buf(len, (t) => Z.R() * env(t));
  const d = b.getChannelData(0);
  Z.lp(d, cut, Z.C.sampleRate);
  Z.norm(d);
  if (drive) {
    for (let i = 0; i < d.length; i++) d[i] = tanh(d[i] * drive);
    Z.norm(d);
  }
  return b;
}

function mix(Z, len, fn, cut = 0, peak = 0.95) {
  const b = Z.buf(len, fn);
  const d = b.getChannelData(0);
  if (cut) Z.lp(d, cut, Z.C.sampleRate);
  Z.norm(d, peak);
  return b;
}

// A jump-and-decay level per sample: the crackle of burning debris or of an arc.
function crackler(Z, p0, fall, decay) {
  let k = 0;
  return (t) => {
    if ((Z.R() + 1) * 0.5 < p0 * exp(-fall * t)) k = 1;
    const v = k;
    k *= decay;
    return v;
  };
}

// A low-pass over a loop: the filter first runs through the loop's last 20 ms, so
// the seam does not start from silence and click.
function lpLoop(Z, d, cut) {
  const sr = Z.C.sampleRate, pre = Math.min(d.length, Math.round(0.02 * sr));
  const w = new Float32Array(pre + d.length);
  w.set(d.subarray(d.length - pre), 0);
  w.set(d, pre);
  Z.lp(w, cut, sr);
  d.set(w.subarray(pre));
}

const saw = (f, t) => { const u = f * t; return 2 * (u - Math.floor(u)) - 1; };

function rotary(Z) {
  const b = Z.buf(0.5);
  const d = b.getChannelData(0), sr = Z.C.sampleRate, n = d.length, shot = Math.round(0.03 * sr);
  for (let s = 0; s < 85; s++) {
    const at = Math.round((s / 170 + 0.0004 * Z.R()) * sr);
    const g = 1 + 0.2 * Z.R();
    for (let j = 0; j < shot; j++) {
      const t = j / sr;
      const v = 1.2 * Z.R() * exp(-480 * t) + 0.5 * Z.R() * exp(-150 * t) + 0.7 * sin(TAU * 118 * t) * exp(-100 * t);
      d[(((at + j) % n) + n) % n] += g * v; // the last shots wrap round to the start
    }
  }
  for (let i = 0; i < n; i++) d[i] = tanh(1.2 * d[i]);
  lpLoop(Z, d, 6400);
  Z.norm(d);
  return b;
}

function beam(Z) {
  let y = 0;
  const b = Z.buf(2, (t) => {
    y = 0.86 * y + 0.3 * Z.R();
    return tanh(0.55 * (saw(110, t) + saw(111, t)) + y * (0.6 + 0.4 * sin(TAU * 9 * t)) + 0.25 * sin(TAU * 1760 * t));
  });
  const d = b.getChannelData(0), sr = Z.C.sampleRate;
  Z.lp(d, 5200, sr);
  b.loopAt = loopFix(d, Math.round(0.1 * sr)) / sr;
  Z.norm(d, 0.8);
  return b;
}

function emp(Z) {
  const lvl = crackler(Z, 0.0016, 1, 0.986);
  return mix(Z, 3.2, (t) => sin(TAU * (1500 * exp(-9 * t) + 34) * t) * exp(-1.9 * t) + 0.9 * Z.R() * lvl(t)
    + 0.5 * Z.R() * exp(-24 * t), (t) => 9000 * exp(-1.6 * t) + 200);
}

function crackle(Z) {
  const lvl = crackler(Z, 0.0009, 0.8, 0.9965);
  return mix(Z, 4, (t) => Z.R() * (1.8 * exp(-10 * t) + 0.5 * exp(-1.6 * t) + 0.9 * lvl(t)) + sin(TAU * 46 * t) * exp(-5 * t),
    (t) => 5200 * exp(-2.2 * t) + 240);
}

// name: seconds long, gain, jitter (the playback-rate spread, ±), held as a loop,
// pitched (its rate follows the wanted pitch), and the maker.
const r = (len, gain, jitter, make, loop = false, pitched = false) => Object.freeze({ len, gain, jitter, loop, pitched, make });

export const BUILT = Object.freeze({
  roar: r(3.6, 2.1, 0.08, (Z) => noise(Z, 3.6, (t) => min(1, 9 * t) * exp(-0.95 * t) * (1 + 0.5 * sin(47 * t + 4 * sin(13 * t))),
    (t) => 3600 * exp(-0.9 * t) + 190, 3.4)),
  swish: r(1.7, 1.8, 0.12, (Z) => noise(Z, 1.7, (t) => min(1, 120 * t) * exp(-2.7 * t), (t) => 7600 * exp(-2 * t) + 420, 2.6)),
  fizz: r(0.9, 0.95, 0.25, (Z) => noise(Z, 0.9, (t) => min(1, 160 * t) * exp(-4.6 * t), (t) => 9000 * exp(-3 * t) + 900, 2)),
  chuff: r(1.1, 1.3, 0.12, (Z) => mix(Z, 1.1, (t) => Z.R() * min(1, 200 * t) * exp(-5 * t)
    + 0.7 * sin(TAU * (95 - 40 * t) * t) * exp(-16 * t), (t) => 5200 * exp(-3.4 * t) + 300)),
  clunk: r(0.6, 1, 0.1, (Z) => mix(Z, 0.6, (t) => 0.7 * Z.R() * exp(-90 * t) + sin(TAU * 58 * t) * exp(-15 * t)
    + 0.35 * sin(TAU * 326 * t) * exp(-24 * t) + (t >= 0.09 ? 0.5 * Z.R() * exp(-60 * (t - 0.09)) : 0), 3400)),
  puff: r(0.5, 0.5, 0.15, (Z) => noise(Z, 0.5, (t) => exp(-15 * t), (t) => 2600 * exp(-5 * t) + 300)),
  thump: r(0.8, 1.5, 0.06, (Z) => mix(Z, 0.8, (t) => 1.5 * Z.R() * exp(-60 * t) + 0.35 * Z.R() * exp(-9 * t)
    + 1.4 * sin(TAU * (74 - 60 * t) * t) * exp(-13 * t), (t) => 5200 * exp(-7 * t) + 240)),
  rotary: r(0.5, 0.8, 0, rotary, true),
  spin: r(1, 0.1, 0, (Z) => Z.buf(1, (t) => 0.5 * sin(TAU * 420 * t) + 0.3 * sin(TAU * 840 * t) + 0.16 * sin(TAU * 1260 * t)
    + 0.12 * Z.R()), true, true),
  beam: r(2, 0.5, 0, beam, true),
  charge: r(1, 0.34, 0, (Z) => mix(Z, 1, (t) => 0.5 * sin(TAU * 220 * t) + 0.35 * sin(TAU * 440 * t + 2 * sin(TAU * 55 * t))
    + 0.2 * sin(TAU * 1320 * t) * (0.6 + 0.4 * sin(TAU * 30 * t)), 0, 0.8), true, true),
  beamoff: r(0.9, 0.55, 0, (Z) => mix(Z, 0.9, (t) => sin(TAU * (620 * exp(-4 * t) + 60) * t) * exp(-5 * t)
    + 0.4 * Z.R() * exp(-7 * t), 4200)),
  rail: r(2.6, 2.6, 0, (Z) => mix(Z, 2.6, (t) => tanh(3 * Z.R() * exp(-70 * t)) + 0.9 * sin(TAU * (1900 * exp(-26 * t) + 48) * t) * exp(-6 * t)
    + (t >= 0.05 ? 0.5 * Z.R() * exp(-2.4 * t) : 0), (t) => 11000 * exp(-5 * t) + 210)),
  burst: r(1.5, 1.5, 0.25, (Z) => mix(Z, 1.5, (t) => Z.R() * (1.6 * exp(-34 * t) + 0.4 * exp(-4 * t)) + sin(TAU * 88 * t) * exp(-17 * t),
    (t) => 6000 * exp(-9 * t) + 260)),
  crackle: r(4, 2.9, 0.08, crackle),
  heavy: r(5.5, 4.2, 0.06, (Z) => mix(Z, 5.5, (t) => tanh(2.2 * (Z.R() * (1.5 * exp(-7 * t) + 0.7 * exp(-1.1 * t))
    + 1.6 * sin(TAU * (44 - 5 * t) * t) * exp(-2.1 * t))), (t) => 4200 * exp(-5 * t) + 170 * exp(-0.4 * t) + 50)),
  thud: r(2.4, 2.4, 0.08, (Z) => mix(Z, 2.4, (t) => 1.5 * sin(TAU * (52 - 9 * t) * t) * exp(-4 * t) + 0.7 * Z.R() * exp(-5 * t),
    (t) => 900 * exp(-3 * t) + 90)),
  crack: r(1, 1.8, 0, (Z) => mix(Z, 1, (t) => 1.6 * Z.R() * exp(-60 * t) + 0.3 * Z.R() * exp(-7 * t), (t) => 9000 * exp(-8 * t) + 400)),
  emp: r(3.2, 2.3, 0, emp),
});
