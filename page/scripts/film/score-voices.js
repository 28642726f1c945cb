// The score's orchestra on an offline audio context: the small mixer with its hall,
// buses and shared vibratos, and every instrument (bowed strings, spiccato, horns,
// wordless choir, piano, taiko, sub drop, risers, low brass blast, steel strike)
// playing the written note records. Nothing here runs until handed a context.
import { dice } from './story.js';
import { hz } from './score-plan.js';

const HALL_S = 3.4;
const NOISE_S = 3;
// The hall and the noise are the same for every film: their own fixed seed.
const ROOM_SEED = 0x3c6ef372;

// The hall's two channels and the white noise, per sample rate, made once.
const rooms = new Map();
export function tables(rate) {
  let t = rooms.get(rate);
  if (t) return t;
  const rnd = dice(ROOM_SEED);
  const R = () => rnd() * 2 - 1;
  const n = Math.round(HALL_S * rate), fadeIn = 0.022 * rate;
  const hall = [];
  for (let c = 0; c < 2; c++) {
    const d = new Float32Array(n);
    let y = 0;
    for (let i = 0; i < n; i++) {
      const s = i / rate;
      y += (0.5 * Math.exp(-1.1 * s) + 0.05) * (R() - y);
      d[i] = y * Math.exp(-1.75 * s) * Math.min(1, i / fadeIn);
    }
    hall.push(d);
  }
  const white = new Float32Array(Math.round(NOISE_S * rate));
  for (let i = 0; i < white.length; i++) white[i] = R();
  t = { hall, white };
  rooms.set(rate, t);
  return t;
}

function gain(C, v, to) {
  const g = C.createGain();
  g.gain.value = v;
  if (to) g.connect(to);
  return g;
}
function filter(C, type, f, Q, to, db) {
  const n = C.createBiquadFilter();
  n.type = type;
  n.frequency.value = f;
  n.Q.value = Q;
  if (db !== undefined) n.gain.value = db;
  // A sweep recomputed once a block instead of every sample.
  n.frequency.automationRate = 'k-rate'; n.Q.automationRate = 'k-rate'; n.gain.automationRate = 'k-rate';
  if (to) n.connect(to);
  return n;
}
function fill(C, chans, rate) {
  const b = C.createBuffer(chans.length, chans[0].length, rate);
  for (let c = 0; c < chans.length; c++) b.copyToChannel(chans[c], c);
  return b;
}

// The buses: dry level, hall send, pan.
const BUSES = {
  low: [0.5, 0.42, 0.25], high: [0.4, 0.62, -0.28], brass: [0.42, 0.5, 0.16], voices: [0.12, 0.9, 0],
  keys: [0.4, 0.62, -0.1], drums: [0.85, 0.4, 0], fx: [0.7, 0.5, 0],
};
const VIBRATO = [[4.8, 5], [5.3, 6.5], [5.9, 8], [6.2, 9.5]];

// The mixer of one section on C, lasting `secs`: { bus inputs, vibratos, noise }.
export function mixer(C, rate, secs) {
  const T = tables(rate);
  const master = gain(C, 0.5, C.destination);
  const hall = C.createConvolver();
  hall.buffer = fill(C, T.hall, rate);
  hall.connect(gain(C, 1.15, master));
  const bus = {};
  for (const [name, [dry, wet, pan]] of Object.entries(BUSES)) {
    const p = C.createStereoPanner();
    p.pan.value = pan;
    p.connect(gain(C, dry, master));
    p.connect(gain(C, wet, hall));
    let head = p;
    if (name === 'brass') head = filter(C, 'peaking', 900, 0.9, head, 3.5);
    if (name === 'low' || name === 'high') {
      // The wooden body of the strings.
      head = filter(C, 'highshelf', 3600, 0.7, head, -7);
      head = filter(C, 'peaking', 1250, 1.3, head, 2.5);
      head = filter(C, 'peaking', 420, 1.1, head, 3);
    }
    bus[name] = head;
  }
  const vib = VIBRATO.map(([f, cents]) => {
    const o = C.createOscillator();
    o.frequency.value = f;
    const g = gain(C, cents);
    o.connect(g);
    o.start(0);
    o.stop(secs);
    return g;
  });
  return { bus, vib, noise: fill(C, [T.white], rate), C };
}

// Attack a, held until d, released with time constant r / 3, at level v, from t;
// `end` the level at d when it swells there.
function env(p, t, a, d, r, v, end) {
  const top = t + Math.max(a, d);
  p.setValueAtTime(0.0001, t);
  p.linearRampToValueAtTime(v, t + a);
  if (end !== undefined) p.linearRampToValueAtTime(end, top);
  else p.setValueAtTime(v, top);
  p.setTargetAtTime(0, top, r / 3);
}

function osc(C, type, f, cents, t, end, to, vib) {
  const o = C.createOscillator();
  o.type = type;
  o.frequency.value = f;
  o.detune.value = cents;
  if (vib) vib.connect(o.detune);
  o.connect(to);
  o.start(t);
  o.stop(end);
  return o;
}

// Noise from the shared table through a node, from t for len seconds.
function noise(M, t, len, to) {
  const s = M.C.createBufferSource();
  s.buffer = M.noise;
  s.loop = true;
  s.connect(to);
  s.start(t, (t * 0.731) % 2, len);
  return s;
}

// Each instrument plays one note record n at section time t (its start less the section's).
const PLAY = {
  bow(M, n, t) {
    const C = M.C, d = n.d, a = Math.min(0.55, 0.4 * d), v = 0.055 * n.v;
    const g = gain(C, 0, M.bus[n.bus]);
    env(g.gain, t, a, d, 1.1, v, n.sw ? v * n.sw : undefined);
    const lp = filter(C, 'lowpass', n.br / 2, 0.4, g);
    lp.frequency.setValueAtTime(n.br / 2, t);
    lp.frequency.linearRampToValueAtTime(n.br, t + Math.min(1, 0.6 * d));
    const f = hz(n.n), end = t + Math.max(a, d) + 1.3;
    for (let i = 0; i < 4; i++) osc(C, 'sawtooth', f, n.cents[i], t, end, lp, M.vib[i]);
  },
  spic(M, n, t) {
    const C = M.C, v = n.v, out = M.bus[n.bus];
    const g = gain(C, 0, out);
    g.gain.setValueAtTime(0.0001, t);
    g.gain.linearRampToValueAtTime(0.15 * v, t + 0.012);
    g.gain.setValueAtTime(0.15 * v, t + 0.03);
    g.gain.setTargetAtTime(0, t + 0.03, 0.055);
    const lp = filter(C, 'lowpass', 900 + 2400 * v, 0.7, g);
    lp.frequency.setValueAtTime(900 + 2400 * v, t);
    lp.frequency.setTargetAtTime(420, t, 0.08);
    const f = hz(n.n);
    osc(C, 'sawtooth', f, -7, t, t + 0.4, lp);
    osc(C, 'sawtooth', f, 6, t, t + 0.4, lp);
    const cg = gain(C, 0, out);
    cg.gain.setValueAtTime(0.05 * v, t);
    cg.gain.setTargetAtTime(0, t, 0.02);
    noise(M, t, 0.08, filter(C, 'bandpass', 2600, 1, cg));
  },
  horn(M, n, t) {
    const C = M.C, d = n.d, v = n.v;
    const g = gain(C, 0, M.bus.brass);
    env(g.gain, t, 0.09, d, 0.5, 0.13 * v);
    const lp = filter(C, 'lowpass', 240, 0.8, g);
    lp.frequency.setValueAtTime(240, t);
    lp.frequency.linearRampToValueAtTime(420 + 1900 * v, t + 0.2);
    lp.frequency.setTargetAtTime(380 + 900 * v, t + 0.2, 0.25);
    const f = hz(n.n), end = t + Math.max(0.09, d) + 0.8;
    osc(C, 'sawtooth', f, -5, t, end, lp);
    osc(C, 'sawtooth', f, 5, t, end, lp);
    osc(C, 'triangle', f, 0, t, end, lp);
  },
  choir(M, n, t) {
    const C = M.C, d = n.d;
    const g = gain(C, 0, M.bus.voices);
    env(g.gain, t, 0.5, d, 1.6, 0.3 * n.v);
    const mix = gain(C, 1);
    for (const [f, Q, lv] of [[660, 7, 1], [1120, 9, 0.5], [2750, 11, 0.16]]) mix.connect(filter(C, 'bandpass', f, Q, gain(C, lv, g)));
    const f = hz(n.n), end = t + Math.max(0.5, d) + 1.8;
    [-12, 0, 12].forEach((c, i) => osc(C, 'sawtooth', f, c, t, end, mix, M.vib[i + 1]));
  },
  piano(M, n, t) {
    const C = M.C, out = gain(C, 0.34 * n.v, M.bus.keys), f = hz(n.n);
    for (let i = 1; i <= 7; i++) {
      const di = (3.4 / Math.pow(i, 0.75)) * (62 / (n.n + 8));
      const fi = i * f * Math.sqrt(1 + 0.00045 * i * i);
      if (fi >= C.sampleRate / 2) break;
      const g = gain(C, 0, out), lv = 0.5 / Math.pow(i, 1.45);
      g.gain.setValueAtTime(0.0001, t);
      g.gain.linearRampToValueAtTime(lv, t + 0.004);
      g.gain.setTargetAtTime(0, t + 0.004, di / 2.4);
      osc(C, 'sine', fi, n.cents[i - 1], t, t + 0.004 + 2.2 * di, g);
    }
    const h = gain(C, 0, out);
    h.gain.setValueAtTime(0.16, t);
    h.gain.setTargetAtTime(0, t, 0.025);
    noise(M, t, 0.1, filter(C, 'lowpass', 700, 0.7, h));
  },
  taiko(M, n, t) {
    const C = M.C, v = n.v;
    const g = gain(C, 0, M.bus.drums);
    g.gain.setValueAtTime(0.95 * v, t);
    g.gain.setValueAtTime(0.95 * v, t + 0.01);
    g.gain.setTargetAtTime(0, t + 0.01, 0.24);
    const o = osc(C, 'sine', 2.3 * n.hz, 0, t, t + 1.8, g);
    o.frequency.setValueAtTime(2.3 * n.hz, t);
    o.frequency.setTargetAtTime(n.hz, t, 0.035);
    const ng = gain(C, 0, M.bus.drums);
    ng.gain.setValueAtTime(0.5 * v, t);
    ng.gain.setTargetAtTime(0, t, 0.045);
    noise(M, t, 0.4, filter(C, 'lowpass', 500 + 1500 * v, 0.7, ng));
  },
  sub(M, n, t) {
    const C = M.C, v = n.v;
    const g = gain(C, 0, M.bus.fx);
    g.gain.setValueAtTime(0.95 * v, t);
    g.gain.setValueAtTime(0.95 * v, t + 0.15);
    g.gain.setTargetAtTime(0, t + 0.15, 0.7);
    const o = osc(C, 'sine', 66, 0, t, t + 3.2, g);
    o.frequency.setValueAtTime(66, t);
    o.frequency.exponentialRampToValueAtTime(27, t + 1.7);
  },
  riser(M, n, t) {
    const C = M.C, len = n.to - n.t, v = n.v;
    const g = gain(C, 0, M.bus.fx);
    g.gain.setValueAtTime(0.0004, t);
    g.gain.exponentialRampToValueAtTime(0.5 * v, t + len - 0.005);
    g.gain.setValueAtTime(0, t + len);
    const bp = filter(C, 'bandpass', 300, 1.3, g);
    bp.frequency.setValueAtTime(300, t);
    bp.frequency.exponentialRampToValueAtTime(6200, t + len);
    noise(M, t, len, bp);
  },
  braam(M, n, t) {
    const C = M.C, v = n.v, d = n.d, K = n.K;
    const g = gain(C, 0, M.bus.brass);
    env(g.gain, t, 0.03, d, 0.7 + 0.5 * v, 0.1 + 0.17 * v);
    const top = filter(C, 'lowpass', 3800, 0.7, g);
    const shape = C.createWaveShaper();
    shape.curve = CLIP;
    shape.connect(top);
    const lp = filter(C, 'lowpass', 180, 2.2, shape);
    lp.frequency.setValueAtTime(180, t);
    lp.frequency.linearRampToValueAtTime(700 + 2300 * v, t + 0.11);
    lp.frequency.exponentialRampToValueAtTime(230, t + d + 0.7);
    const pre = gain(C, 0.5, lp);
    const voices = [[K - 12, -7], [K - 12, 8], [K, -4], [K + 7, 5], [K + 12, 0]];
    const many = Math.min(voices.length, 2 + Math.round(3 * v)), end = t + Math.max(0.03, d) + 0.7 + 0.5 * v;
    for (let i = 0; i < many; i++) osc(C, 'sawtooth', hz(voices[i][0] + n.n), voices[i][1], t, end, pre);
  },
  steel(M, n, t) {
    const C = M.C, v = n.v, f = hz(n.K + 24 + n.n);
    for (const [ratio, lv, decay] of STEEL) {
      if (f * ratio >= C.sampleRate / 2) continue;
      const g = gain(C, 0, M.bus.fx);
      g.gain.setValueAtTime(0.12 * v * lv, t);
      g.gain.setTargetAtTime(0, t, decay / 3);
      osc(C, 'sine', f * ratio, 0, t, t + decay + 0.1, g);
    }
  },
};
const STEEL = [[1, 1, 1.1], [2.76, 0.6, 0.7], [5.4, 0.35, 0.4], [8.93, 0.2, 0.22]];
// tanh(3.2 x) over -1..1.
const CLIP = (() => {
  const n = 1024, c = new Float32Array(n);
  for (let i = 0; i < n; i++) c[i] = Math.tanh(3.2 * (i / (n - 1) * 2 - 1));
  return c;
})();

// Plays every note record on mixer M, offset by the section's start.
export function play(M, notes, start) {
  for (const n of notes) {
    const f = PLAY[n.k];
    if (f) f(M, n, n.t - start);
  }
}
