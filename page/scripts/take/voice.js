// The instruments the music is played with, on any audio context: `note`, `hit` and
// `drum` for the written layers, rendered offline, and the brass hit played live over
// a run. Nothing here runs until it is handed a context.
import { PATHS, LOOP, WRITE } from './score.js';

export const RATE = 32000;
const HALL = 1.8;

// A 32-bit linear congruential generator from 7: first the 1 s of noise, then the
// hall's two channels. The same numbers for every layer, so they are made once.
let tables = null;
export function noise() {
  if (tables) return tables;
  let n = 7;
  const next = () => { n = (Math.imul(n, 1664525) + 1013904223) >>> 0; return n / 2147483648 - 1; };
  const white = new Float32Array(RATE);
  for (let i = 0; i < white.length; i++) white[i] = next();
  const len = Math.round(HALL * RATE);
  const hall = [new Float32Array(len), new Float32Array(len)];
  for (const d of hall) for (let i = 0; i < len; i++) d[i] = next() * Math.exp(-3.4 * i / RATE);
  tables = { white, hall };
  return tables;
}

function gain(C, v, to) {
  const g = C.createGain();
  g.gain.value = v;
  if (to) g.connect(to);
  return g;
}
function filter(C, type, f, Q, to) {
  const n = C.createBiquadFilter();
  n.type = type;
  n.frequency.value = f;
  n.Q.value = Q;
  if (to) n.connect(to);
  return n;
}
function fill(C, chans) {
  const b = C.createBuffer(chans.length, chans[0].length, RATE);
  for (let c = 0; c < chans.length; c++) b.copyToChannel(chans[c], c);
  return b;
}

// The instruments over context C, with its noise buffer and an engine-room duck gain.
// Calls that end, hall and all, before `from` are heard nowhere in what is kept and
// are skipped. Hits through the same filter share it: a filter is linear, so the
// sum through one is the sum of each through its own, for far fewer nodes.
const TAIL = HALL + 0.1;
export function instruments(C, white, duck = null, from = 0) {
  const filters = new Map();
  const through = (type, f, Q, out) => {
    let m = filters.get(out);
    if (!m) { m = new Map(); filters.set(out, m); }
    const k = type + ' ' + f + ' ' + Q;
    let n = m.get(k);
    if (!n) { n = filter(C, type, f, Q, out); m.set(k, n); }
    return n;
  };
  const gone = (end) => end + TAIL < from;
  return {
    note(wave, hz, t, len, level, attack, release, out, bend = 0, detune = 0) {
      const end = t + Math.max(len, attack) + 6 * release;
      if (gone(end)) return;
      const o = C.createOscillator();
      o.type = wave;
      if (bend) {
        o.frequency.setValueAtTime(hz * Math.pow(2, -bend / 12), t);
        o.frequency.linearRampToValueAtTime(hz, t + 0.05);
      } else o.frequency.value = hz;
      if (detune) o.detune.value = detune;
      const g = gain(C, 0, out);
      const hold = t + Math.max(len, attack);
      g.gain.setValueAtTime(0, t);
      g.gain.linearRampToValueAtTime(level, t + attack);
      g.gain.setValueAtTime(level, hold);
      g.gain.setTargetAtTime(0, hold, release);
      o.connect(g);
      o.start(t);
      o.stop(end);
    },
    hit(t, f, Q, len, level, out, type = 'bandpass') {
      if (gone(t + len)) return;
      const s = C.createBufferSource();
      s.buffer = white;
      s.loop = true; // a hit may outlast the second of noise
      const g = gain(C, 0, through(type, f, Q, out));
      g.gain.setValueAtTime(level, t);
      g.gain.exponentialRampToValueAtTime(0.0008, t + len);
      s.connect(g);
      s.start(t, (t * 0.37) % 0.6, len);
    },
    drum(t, f0, f1, len, level, out) {
      if (gone(t + len)) return;
      const o = C.createOscillator();
      o.type = 'sine';
      o.frequency.setValueAtTime(f0, t);
      o.frequency.exponentialRampToValueAtTime(f1, t + 0.35 * len);
      const g = gain(C, 0, out);
      g.gain.setValueAtTime(level, t);
      g.gain.exponentialRampToValueAtTime(0.001, t + len);
      o.connect(g);
      o.start(t);
      o.stop(t + len);
    },
    duck(t, to, len) {
      if (!duck) return;
      duck.gain.setValueAtTime(to, t);
      duck.gain.linearRampToValueAtTime(1, t + len);
    },
  };
}

// The outputs a layer's writer asks for, built on C into `dry` and the hall.
function paths(C, name, dry, hall) {
  const p = PATHS[name], o = { dry, hall };
  for (const [k, v] of Object.entries(p.outs)) {
    if (v.hall !== undefined) { o[k] = gain(C, v.hall, hall); continue; }
    let head = v.level !== undefined ? gain(C, v.level, dry) : dry;
    if (v.lp) {
      head = filter(C, 'lowpass', v.lp[0], v.lp[1], head);
      if (v.send !== undefined) head.connect(gain(C, v.send, hall));
    }
    if (v.pan !== undefined) { const s = C.createStereoPanner(); s.pan.value = v.pan; s.connect(head); head = s; }
    o[k] = head;
  }
  if (p.pans) {
    o.pans = [];
    for (let i = 0; i < p.pans; i++) {
      const s = C.createStereoPanner();
      s.pan.value = (i - 2) * 0.22;
      s.connect(o.bus);
      o.pans.push(s);
    }
  }
  return o;
}

// One layer: two loops in a row on an offline context, of which the second is kept,
// so the hall's tail from the loop's end is already heard at its start. `Off` is the
// OfflineAudioContext class. Answers a promise of a stereo 15 s buffer.
export async function layer(Off, name) {
  const len = Math.round(LOOP * RATE);
  const C = new Off(2, 2 * len, RATE);
  const { white, hall } = noise();
  const room = C.createConvolver();
  room.buffer = fill(C, hall);
  room.connect(gain(C, 0.3, C.destination));
  const duck = PATHS[name].duck ? gain(C, 1, C.destination) : null;
  const dry = duck || C.destination;
  const o = paths(C, name, dry, room);
  const I = instruments(C, fill(C, [white]), duck, LOOP);
  WRITE[name](I, o, 0);
  WRITE[name](I, o, LOOP);
  const out = await C.startRendering();
  const b = C.createBuffer(2, len, RATE);
  for (let c = 0; c < 2; c++) b.copyToChannel(out.getChannelData(Math.min(c, out.numberOfChannels - 1)).subarray(len, 2 * len), c);
  return b;
}

// A brass hit on a live context at time t into `out`: four sawtooths (the note twice
// detuned, the octave below, a fourth below) through a filter that opens and closes.
const HIT = [[0, -6], [0, 7], [-12, 0], [-5, 3]];
export function brass(C, hz, t, len, level, out) {
  const g = gain(C, 0, out);
  g.gain.setValueAtTime(0, t);
  g.gain.linearRampToValueAtTime(level, t + 0.012);
  g.gain.exponentialRampToValueAtTime(0.001, t + len);
  const f = filter(C, 'lowpass', 700, 1.5, g);
  f.frequency.setValueAtTime(700, t);
  f.frequency.linearRampToValueAtTime(5200, t + 0.035);
  f.frequency.exponentialRampToValueAtTime(900, t + len);
  let left = HIT.length;
  for (const [semi, cents] of HIT) {
    const o = C.createOscillator();
    o.type = 'sawtooth';
    o.frequency.value = hz * Math.pow(2, semi / 12);
    if (cents) o.detune.value = cents;
    o.connect(f);
    o.start(t);
    o.stop(t + len + 0.05);
    // The last one to end lets the filter and level go.
    o.onended = () => { if (--left === 0) { f.disconnect(); g.disconnect(); } };
  }
}
