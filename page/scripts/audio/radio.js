// The simulated UHF radio: voice packs decoded into one clip table, and receivers that
// sound like a keyed narrow-band set (click, carrier hiss, clipping, break-ups, squelch).
import { audio } from './audio.js';
import { seeded, clamp } from '../core/math.js';

// Load order; a later pack overwrites equal ids.
export const PACKS = Object.freeze(['core', 'missions', 'ace', 'rescue', 'sky', 'wing', 'take', 'last', 'rounds', 'more']);

// The radio's own generator, apart from the game's and the engine sounds'.
let draw = seeded(4931);
export function seedRadio(seed) { draw = seeded(seed); }
const rand = () => draw();

export function norm(role, text) {
  return role + ':' + String(text).toLowerCase().replace(/[^a-z0-9 ]/g, '').trim();
}

const clips = new Map();      // cue id -> { b, start, len }
const takes = new Map();      // key -> which take plays next
export const has = (key) => clips.has(key);
export const clipCount = () => clips.size;

// ---- Loading ----

export const ONSET = 0.12;
export const SHIFT_LO = -0.02;
export const SHIFT_HI = 0.12;

// Where the recording's first loud sample lies against where the index says it does
// (NaN when nothing is loud).
export function rawShift(d, sr, onset) {
  for (let i = 0; i < d.length; i++) {
    if (d[i] >= ONSET || d[i] <= -ONSET) return i / sr - (Number.isFinite(onset) ? onset : 0);
  }
  return NaN;
}
export function shiftOf(d, sr, onset) {
  const s = rawShift(d, sr, onset);
  return Number.isFinite(s) ? clamp(s, SHIFT_LO, SHIFT_HI) : 0; // a NaN start would throw at every clip
}

// Enters a pack's phrases; bad entries are skipped, not the pack. Answers how many.
export function enter(index, b) {
  if (!Array.isArray(index) || !b) throw new Error('index is not a list');
  const head = index[0];
  const onset = head && head.id === '_onset' && Number.isFinite(head.start) ? head.start : 0;
  const shift = shiftOf(b.getChannelData(0), b.sampleRate, onset);
  let n = 0;
  for (let i = 0; i < index.length; i++) {
    const e = index[i];
    if (!e || typeof e.id !== 'string' || e.id === '_onset' || !e.id) continue;
    const { start, len } = e;
    if (!Number.isFinite(start) || !Number.isFinite(len) || len <= 0) continue;
    const s = Math.max(0, start + shift);
    if (s + len > b.duration + 0.05) continue;
    clips.set(e.id, { b, start: s, len });
    n++;
  }
  return n;
}

async function decodeMp3(bytes) {
  const Off = globalThis.OfflineAudioContext;
  if (!Off) throw new Error('no offline audio');
  let c;
  try { c = new Off(1, 1, 16000); } catch { c = new Off(1, 1, 44100); }
  return c.decodeAudioData(bytes);
}

export const shifts = {};     // pack -> shift applied, for the tests
export const measured = {};   // pack -> shift found before holding it (NaN: nothing loud)
let loading = null;

// Packs load one after another; a failing pack is reported and skipped.
export function loadVoices(o = {}) {
  if (loading && !o.again) return loading;
  const get = o.fetch || ((u) => globalThis.fetch(u));
  const decode = o.decode || decodeMp3;
  const base = o.base ?? 'data/voice/';
  const list = o.packs || PACKS;
  const warn = o.warn || ((...a) => console.warn(...a));
  loading = (async () => {
    let done = 0;
    for (const pack of list) {
      try {
        const [ji, mi] = await Promise.all([get(base + pack + '.json'), get(base + pack + '.mp3')]);
        if (!ji.ok || !mi.ok) throw new Error('HTTP ' + (ji.ok ? mi.status : ji.status));
        const [index, bytes] = await Promise.all([ji.json(), mi.arrayBuffer()]);
        const b = await decode(bytes);
        const head = Array.isArray(index) && index[0];
        const onset = head && head.id === '_onset' ? head.start : 0;
        measured[pack] = rawShift(b.getChannelData(0), b.sampleRate, onset);
        shifts[pack] = shiftOf(b.getChannelData(0), b.sampleRate, onset);
        enter(index, b);
        done++;
      } catch (err) {
        warn(`voice pack "${pack}" unavailable`, err);
      }
    }
    return done;
  })();
  return loading;
}

// Which recording plays: with a second take, a random first pick, then turn about.
export function take(key) {
  const one = clips.get(key);
  const two = clips.get(key + '#1');
  if (!two) return one;
  if (!one) return two;
  let k = takes.get(key);
  k = k === undefined ? (rand() < 0.5 ? 0 : 1) : 1 - k;
  takes.set(key, k);
  return k ? two : one;
}

// ---- Receivers ----

const CURVE = (() => {
  const c = new Float32Array(1024);
  for (let i = 0; i < 1024; i++) {
    const x = i / 512 - 1, y = 3.4 * x;
    c[i] = Math.tanh(y + 0.22 * y * y * Math.sign(-x) * 0.3) * 0.82 + clamp(9 * x, -0.12, 0.12) * 0.16;
  }
  // Silence reads between the two middle points; lift the curve so it stays silent,
  // or the compressor's make-up gain turns the offset into a standing DC on the bus.
  const mid = (c[511] + c[512]) / 2;
  for (let i = 0; i < 1024; i++) c[i] -= mid;
  return c;
})();
export const clipCurve = () => CURVE;

const played = [];            // sources played (clips, bursts, beats), oldest first

function remember(src) {
  src.done = false;
  src.onended = () => { src.done = true; };
  played.push(src);
}

const at = (p, v, t, k) => { if (Number.isFinite(v) && Number.isFinite(t)) p.setTargetAtTime(v, t, k); };

export class Set_ {
  constructor(A, pan, clean) {
    const C = A.C;
    this.A = A;
    this.clean = clean;
    const g = (v, to) => { const n = C.createGain(); n.gain.value = v; if (to) n.connect(to); return n; };
    const f = (type, fr, Q, to, gain) => {
      const n = C.createBiquadFilter(); n.type = type; n.frequency.value = fr; n.Q.value = Q;
      if (gain !== undefined) n.gain.value = gain;
      n.connect(to); return n;
    };
    this.outG = g(clean ? 0.7 : 1.3, A.vo);
    const p = C.createStereoPanner();
    p.pan.value = pan;
    p.connect(this.outG);
    this.pan = p;
    this.drop = g(1, p);
    const post = g(1.35, this.drop);
    const comp = C.createDynamicsCompressor();
    comp.threshold.value = -34; comp.knee.value = 4; comp.ratio.value = 14; comp.attack.value = 0.002; comp.release.value = 0.16;
    comp.connect(post);
    const lp2 = f('lowpass', clean ? 4200 : 3150, 0.7, comp);
    const lp1 = f('lowpass', clean ? 3900 : 2950, 0.9, lp2);
    const sh = C.createWaveShaper();
    sh.curve = CURVE; sh.oversample = '2x';
    sh.connect(lp1);
    const pk2 = f('peaking', 620, 1.4, sh, -4);
    const pk1 = f('peaking', 1750, 1.1, pk2, clean ? 4 : 9);
    const hp2 = f('highpass', clean ? 200 : 340, 0.7, pk1);
    this.hp1 = f('highpass', clean ? 220 : 390, 0.8, hp2);
    this.input = g(clean ? 0.5 : 0.62, this.hp1);
    // Noise beds, silent until a transmission opens.
    this.hiss = g(0, f('bandpass', 1900, 0.45, comp));
    this.rumble = g(0, f('bandpass', 520, 0.6, this.hp1));
    this.whine = g(0, this.hp1);
    this.loops = [];
    for (const [b, to] of [[A.N.white, this.hiss], [A.N.brown, this.rumble]]) {
      const s = C.createBufferSource();
      s.buffer = b; s.loop = true; s.connect(to);
      s.start(0, rand() * Math.min(2, b.duration));
      this.loops.push(s);
    }
    const o = C.createOscillator();
    o.type = 'sawtooth'; o.frequency.value = 860; o.connect(this.whine); o.start();
    this.loops.push(o);
  }

  burst(t, d, v, centre = 2100) {
    const C = this.A.C;
    const bp = C.createBiquadFilter();
    bp.type = 'bandpass'; bp.frequency.value = centre; bp.Q.value = 0.6;
    const g = C.createGain();
    g.gain.value = 0;
    g.gain.setValueAtTime(0, t);
    g.gain.linearRampToValueAtTime(v, t + 0.004);
    g.gain.setValueAtTime(v, Math.max(t + 0.004, t + d - 0.006));
    g.gain.linearRampToValueAtTime(0, t + d);
    const s = C.createBufferSource();
    s.buffer = this.A.N.white;
    s.connect(bp); bp.connect(g); g.connect(this.pan);
    s.start(t, rand() * 2, d + 0.05);
    remember(s);
    return s;
  }

  open(t, q, pilot) {
    q = qual(q);
    this.burst(t, 0.012, 0.5, 1300);
    this.burst(t + 0.018, 0.045, this.clean ? 0.05 : 0.2);
    const t1 = t + 0.02;
    at(this.hiss.gain, this.clean ? 0.006 : 0.012 + 0.11 * (1 - q), t1, 0.015);
    at(this.rumble.gain, pilot ? 0.5 : 0.06, t1, 0.015);
    at(this.whine.gain, pilot ? 0.01 : 0, t1, 0.015);
  }

  close(t, q) {
    q = qual(q);
    at(this.hiss.gain, 0, t, 0.004);
    at(this.rumble.gain, 0, t, 0.004);
    at(this.whine.gain, 0, t, 0.004);
    this.drop.gain.setValueAtTime(1, t);
    if (this.clean) this.burst(t, 0.014, 0.35, 1200);
    else {
      this.burst(t + 0.012, 0.1 + 0.1 * (1 - q) + rand() * 0.05, 0.42);
      this.burst(t + 0.15 + 0.1 * (1 - q), 0.01, 0.3, 900);
    }
  }

  // Break-ups on a weak signal, laid in time order so their ramps never cross.
  fade(t, d, q) {
    q = qual(q);
    if (q > 0.86 || !(d > 0)) return;
    const n = (1 - q) * d * 5;
    const count = Math.min(64, Math.ceil(n));
    const a = this.scratch || (this.scratch = new Float64Array(64));
    for (let i = 0; i < count; i++) a[i] = t + 0.15 + rand() * Math.max(0.1, d - 0.3);
    const xs = a.subarray(0, count).sort();
    const g = this.drop.gain;
    let free = -Infinity;
    for (let i = 0; i < count; i++) {
      const s = xs[i], l = 0.018 + rand() * 0.085 * (1.3 - q);
      if (s < free) continue;
      g.setValueAtTime(1, s);
      g.linearRampToValueAtTime(0.04, s + 0.004);
      g.setValueAtTime(0.04, s + l);
      g.linearRampToValueAtTime(1, s + l + 0.005);
      free = s + l + 0.006;
      this.burst(s, l, 0.1 + 0.12 * (1 - q));
    }
  }

  hush(now, k) {
    for (const p of [this.hiss.gain, this.rumble.gain, this.whine.gain]) {
      p.cancelScheduledValues(now);
      if (k) p.setTargetAtTime(0, now, k); else p.setValueAtTime(0, now);
    }
    this.drop.gain.cancelScheduledValues(now);
    this.drop.gain.setValueAtTime(1, now);
  }

  end() {
    for (const s of this.loops) { try { s.stop(); } catch { /* already stopped */ } }
    this.outG.disconnect();
  }
}

const qual = (q) => (Number.isFinite(q) ? clamp(q, 0, 1) : 1);

const sets = new Map();       // receiver key -> Set_
const lives = new Map();      // live receivers, oldest first
export const MAX_LIVE = 8;

const CMD = /Director|Overlord|Tower|Crew|Atlas|Angel/;
const PILOT = /Skarvel|Mate|Bishop/;
export const setKey = (role) => (role === 'Skarvel One' ? 'own' : CMD.test(role) ? 'cmd' : 'flt');
export const isPilot = (role) => PILOT.test(role);

function receiver(key, A) {
  let s = sets.get(key);
  if (!s) {
    s = new Set_(A, key === 'own' ? 0 : key === 'cmd' ? 0.34 : -0.34, key === 'own');
    sets.set(key, s);
  }
  return s;
}

// A squad member's live receiver, made on first use; the oldest goes beyond eight.
export function liveSet(id) {
  const A = audio();
  if (!A) return undefined;
  const key = String(id).slice(0, 64);
  let s = lives.get(key);
  if (s) return s;
  if (lives.size >= MAX_LIVE) {
    const [old, o] = lives.entries().next().value;
    o.end();
    lives.delete(old);
  }
  s = new Set_(A, -0.34, false);
  lives.set(key, s);
  return s;
}
export const liveCount = () => lives.size;
// A squad member's live receiver ended and forgotten (the member left).
export function dropLive(id) {
  const key = String(id).slice(0, 64);
  const s = lives.get(key);
  if (!s) return;
  s.end();
  lives.delete(key);
}

// The last transmission's times, for the tests: open, each phrase's start and end, close.
export const plan = { open: 0, starts: [], ends: [], close: 0 };

// Plays the keys as one transmission; answers its length in seconds, 0 when it cannot.
export function transmit(role, keys, o) {
  const A = audio();
  if (!A || clips.size === 0) return 0;
  if (!Array.isArray(keys)) keys = [];
  const q = qual(o && o.q);
  const rate = o && Number.isFinite(o.rate) && o.rate > 0.25 && o.rate < 4 ? o.rate : 1;
  role = String(role);
  const C = A.C;
  const s = receiver(setKey(role), A);
  const t0 = C.currentTime + 0.03;
  s.open(t0, q, isPilot(role));
  plan.open = t0; plan.starts.length = 0; plan.ends.length = 0;
  const first = t0 + 0.13 + rand() * 0.06;
  let t = first, end = first;
  for (let i = 0; i < keys.length; i++) {
    const c = take(keys[i]);
    if (!c) continue;
    const src = C.createBufferSource();
    src.buffer = c.b;
    src.playbackRate.value = rate;
    src.connect(s.input);
    src.start(t, Math.max(0, c.start - 0.012), c.len + 0.03);
    remember(src);
    end = t + c.len / rate;
    plan.starts.push(t); plan.ends.push(end);
    t = end + 0.07 + rand() * 0.07;
  }
  s.fade(first, end - first, q);
  const close = end + 0.05 + rand() * 0.07;
  s.close(close, q);
  plan.close = close;
  return close - t0 + 0.2;
}

function stopAll() {
  for (let i = 0; i < played.length; i++) {
    const s = played[i];
    if (!s.done) { try { s.stop(); } catch { /* never started */ } }
  }
  played.length = 0;
}

// An urgent call steps on a running one: cut everything, then two carriers beat.
export function stepOn() {
  const A = audio();
  if (!A) return;
  stopAll();
  const C = A.C, now = C.currentTime;
  for (const s of sets.values()) s.hush(now, 0.01);
  for (const s of lives.values()) s.hush(now, 0.01);
  const g = C.createGain();
  g.gain.setValueAtTime(0.05, now);
  g.gain.linearRampToValueAtTime(0, now + 0.15);
  g.connect(A.vo);
  const o = C.createOscillator();
  o.type = 'sawtooth';
  o.frequency.setValueAtTime(1180, now);
  o.frequency.linearRampToValueAtTime(940, now + 0.13);
  o.connect(g);
  o.start(now);
  o.stop(now + 0.16);
  remember(o);
}

export function silence() {
  const A = audio();
  if (!A) return;
  stopAll();
  const now = A.C.currentTime;
  for (const s of sets.values()) s.hush(now, 0);
  for (const s of lives.values()) s.hush(now, 0);
}

// Forgets ended sources once many are remembered; one still playing is never forgotten,
// or a later silence could not stop it.
export function prune() {
  if (played.length <= 60) return;
  let drop = played.length - 40, w = 0;
  for (let i = 0; i < played.length; i++) {
    const s = played[i];
    if (drop > 0 && s.done) { drop--; continue; }
    played[w++] = s;
  }
  played.length = w;
}
export const playedCount = () => played.length;

// Test hook: forget every clip, take, receiver and remembered source.
export function resetRadio() {
  clips.clear(); takes.clear(); played.length = 0;
  for (const s of lives.values()) s.end();
  for (const s of sets.values()) s.end();
  lives.clear(); sets.clear();
  loading = null;
  for (const k of Object.keys(shifts)) delete shifts[k];
}
