// The film's score as written music: the chords by mood, the theme, the notes each
// blow lands on, and every note of the film as a plain record (instrument, start,
// pitch, length, level...), written from the shot list, its held breaths and its
// blows. Pure: the sections render these records, and tests read them.
import { dice } from './story.js';
import { beatOf } from './story-lay.js';

const fz = (a) => Object.freeze(a);

// Roots in semitones above the key; 'm' minor, 'M' major.
export const HARM = fz({
  dark: fz([fz([0, 'm']), fz([8, 'M']), fz([3, 'M']), fz([10, 'M'])]),
  epic: fz([fz([0, 'm']), fz([5, 'm']), fz([8, 'M']), fz([7, 'M'])]),
  loss: fz([fz([0, 'm']), fz([7, 'm']), fz([8, 'M']), fz([5, 'm'])]),
  hope: fz([fz([3, 'M']), fz([10, 'M']), fz([0, 'm']), fz([8, 'M'])]),
});
// (semitones above the key, beats)
export const THEME = fz([[0, 1.5], [3, 0.5], [7, 2], [8, 1], [7, 1], [3, 2], [5, 1.5], [3, 0.5], [2, 2], [0, 4]].map(fz));
// The note each blow lands on by its level 0..7, so each is higher than the last.
export const RISE = fz([0, 0, 1, 3, 5, 6, 8, 12]);

// Sections are rendered this far apart, each ringing on this much past its end.
export const STEP = 9;
export const TAIL = 8;
// The recording runs on this long past the film.
export const AFTER = 3;
// Longest film scored, seconds (a stored film's length is not trusted).
const LONGEST = 600;
// The key note: D, raised by the film's key.
const D = 38;
const LOW_STRINGS = 55;
const SEED_MIX = 0x5bd1e995;
// Times this close are one time (beats summed in floating point).
const EPS = 1e-6;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// The film's length in seconds, 0 when there is nothing to score.
export function lengthOf(film) {
  const l = film && film.len;
  return fin(l) && l > 0 ? Math.min(l, LONGEST) : 0;
}

// Section starts: 0, 9, 18... while before the film's end.
export function sections(len) {
  const out = [];
  if (!fin(len) || len <= 0) return out;
  for (let s = 0; s < len; s += STEP) out.push(s);
  return out;
}

// Consecutive shots of one act make one cue: { act, at, len } in screen seconds,
// none past the film's end.
export function cues(film) {
  const out = [];
  const shots = film && Array.isArray(film.shots) ? film.shots : [];
  const len = lengthOf(film);
  for (const raw of shots) {
    if (!raw || typeof raw.act !== 'string' || !fin(raw.at) || !fin(raw.d) || raw.d <= 0 || raw.at < 0 || raw.at >= len) continue;
    const s = { act: raw.act, at: raw.at, d: Math.min(raw.d, len - raw.at) };
    const last = out[out.length - 1];
    if (last && last.act === s.act && Math.abs(last.at + last.len - s.at) < 1e-6) last.len += s.d;
    else out.push({ act: s.act, at: s.at, len: s.d });
  }
  return out;
}

// The held breaths, [from, to] in screen seconds: from a hold shot's start plus its
// hit beat less at most 2.2 beats, to its hit.
export function breaths(film) {
  const B = beatOf(film), out = [];
  const shots = film && Array.isArray(film.shots) ? film.shots : [];
  const len = lengthOf(film);
  for (const s of shots) {
    if (!s || !s.hold || !fin(s.hit) || !fin(s.at) || s.hit <= 0 || s.at < 0 || s.at + s.hit * B > len) continue;
    const to = s.at + s.hit * B;
    out.push([s.at + (s.hit - Math.min(s.hit, 2.2)) * B, to]);
  }
  return out.sort((a, b) => a[0] - b[0]);
}

// The blows in time order, levels 1..7.
export function blowsOf(film) {
  const list = film && Array.isArray(film.blows) ? film.blows : [];
  const out = [];
  for (const b of list) {
    if (!b || !fin(b.at) || !fin(b.lv) || b.at < 0 || b.at > LONGEST) continue;
    out.push({ at: b.at, lv: Math.min(7, Math.max(0, Math.round(b.lv))), big: !!b.big });
  }
  return out.sort((a, b) => a.at - b.at);
}

const keyOf = (film) => D + (film && fin(film.key) ? Math.max(-12, Math.min(12, Math.round(film.key))) : 0);
const moodOf = (film) => (film && typeof film.mode === 'string' && Object.hasOwn(HARM, film.mode) ? film.mode : 'dark');

// The writer: notes land in `notes` through one call per instrument, random numbers
// from the film's own source (so a seed always scores the same).
function writer(film) {
  const seed = film && fin(film.seed) ? film.seed : 0;
  const rnd = dice((seed ^ SEED_MIX) >>> 0);
  const notes = [];
  const R = () => rnd() * 2 - 1;
  const W = {
    B: beatOf(film), K: keyOf(film), mood: moodOf(film), rnd, notes,
    bow(n, t, d, v, br = 1400, bus = null, sw = 0) {
      if (!(d > 0)) return;
      notes.push({ k: 'bow', n, t, d, v, br, bus: bus || (n < LOW_STRINGS ? 'low' : 'high'), sw,
        cents: [-10 + 2 * R(), -4 + 2 * R(), 4 + 2 * R(), 11 + 2 * R()] });
    },
    spic(n, t, v) { notes.push({ k: 'spic', n, t, v, bus: n < LOW_STRINGS ? 'low' : 'high' }); },
    horn(n, t, d, v) { if (d > 0) notes.push({ k: 'horn', n, t, d, v }); },
    choir(n, t, d, v) { if (d > 0) notes.push({ k: 'choir', n, t, d, v }); },
    piano(n, t, v) {
      const cents = [];
      for (let i = 0; i < 7; i++) cents.push(1.5 * R());
      notes.push({ k: 'piano', n, t, v, cents });
    },
    taiko(t, v, hz = 62) { notes.push({ k: 'taiko', t, v, hz }); },
    sub(t, v) { notes.push({ k: 'sub', t, v }); },
    riser(t, to, v) { t = Math.max(0, t); if (to - t > 0.1) notes.push({ k: 'riser', t, to, v }); },
    braam(t, n, v, d) { notes.push({ k: 'braam', t, n, v, d, K: W.K }); },
    steel(t, n, v) { notes.push({ k: 'steel', t, n, v, K: W.K }); },
  };
  return W;
}

// The chord of bar i: its root and third.
function chord(W, i) {
  const [semi, q] = HARM[W.mood][i % 4];
  return { root: W.K + semi - (semi > 6 ? 12 : 0), third: q === 'm' ? 3 : 4 };
}

// The theme from t to `end`, raised by `up`, each note while at least 0.6 of it fits.
function theme(W, t, end, up, play) {
  for (const [semi, beats] of THEME) {
    const full = beats * W.B, len = Math.min(full, end - t);
    if (len < 0.6 * full) return;
    play(W.K + up + semi, t, len);
    t += full;
  }
}

// What each act plays in every bar: bar number, start, length, k (how far through
// the cue), the chord, the cue; `counter` counts the pattern's notes across bars.
const BARS = {
  open(W, c, bar, t, len, k, { root, third }) {
    W.bow(root, t, len, 1.1 + 0.5 * k, 620);
    W.bow(root + 7, t, len, 1.1 + 0.5 * k, 620);
    W.bow(root + 24 + third, t, len, 0.6 + 0.3 * k, 1900);
    W.bow(root + 31, t, len, 0.25, 1900);
    const up = [0, 7, 12 + third, 7];
    for (let j = 0; j < 4 && j * W.B < len - EPS; j++) {
      if (W.rnd() < 0.8) W.piano(root + 24 + up[j], t + j * W.B, 0.8 + 0.2 * W.rnd());
    }
  },
  rise(W, c, bar, t, len, k, { root, third }) {
    for (const u of [0, 7, 12]) W.bow(root + u, t, len, 1, 900);
    const pat = [0, 0, 7, 0, third, 0, 7, 0];
    for (let q = 0; q * W.B / 2 < len - EPS; q++) {
      const i = c.count++;
      W.spic(root + 12 + pat[i % 8], t + q * W.B / 2, (i % 4 === 0 ? 0.62 : 0.42) * (0.7 + 0.4 * k));
    }
    W.taiko(t, 0.42, 52);
  },
  turn(W, c, bar, t, len, k) {
    for (const u of [0, 13, 18]) W.bow(W.K + u, t, len, 0.6 + 0.4 * k, 1100, 'low', 1.5);
    W.horn(W.K - 5 - bar, t, 0.7 * len, 0.55);
    for (let j = 0; j * W.B < len - EPS; j++) W.taiko(t + j * W.B, j % 2 ? 0.25 : 0.55, 48);
  },
  climb(W, c, bar, t, len, k, ch) { strike(W, c, bar, t, len, k, ch, 0.8); },
  climax(W, c, bar, t, len, k, ch) { strike(W, c, bar, t, len, k, ch, 1); },
  after(W, c, bar, t, len, k, { root, third }) {
    for (const u of [0, 7, 12]) W.bow(root + u, t, len, 2.3 - 0.7 * k, 1500);
    for (const u of [24 + third, 31]) W.choir(root + u, t, len, 1.5 * (1 - 0.4 * k));
    W.bow(root + 24 + third, t, len, 1.3, 2600);
  },
  end(W, c, bar, t, len, k, ch, last) {
    let { root, third } = ch;
    if (last) {
      root = W.K;
      third = W.mood === 'hope' || W.mood === 'epic' ? 4 : 3;
      len += 1.6;
    }
    W.bow(root, t, len, 1.15, 700);
    W.bow(root + 7, t, len, 1.15, 700);
    W.bow(root + 24 + third, t, len, 0.7, 1700);
    if (last) for (const u of [0, 7, 12 + third, 24]) W.piano(root + 12 + u, t + 0.012 * u, 0.95);
  },
};

const TAIKO = [[0, 0.8], [1.5, 0.4], [2, 0.55], [3, 0.45], [3.5, 0.5]];
// The climb (h 0.8) and the climax (h 1).
function strike(W, c, bar, t, len, k, { root, third }, h) {
  const top = h === 1;
  W.bow(root, t, len, 0.6 * h, 900 + 900 * k);
  W.bow(root + 7, t, len, 0.6 * h, 900 + 900 * k);
  for (const u of [12 + third, 19, 24]) W.bow(root + u, t, len, (0.4 + 0.45 * k) * h, 1600 + 1500 * k);
  const pat = [0, 7, 12, 7, third, 7, 12, 7];
  for (let at = t; at < t + len - EPS;) {
    const i = c.count++, far = (at - c.at) / c.len;
    const oct = far > 0.6 && i % 2 ? 12 : 0;
    W.spic(root + 12 + pat[i % 8] + oct, at, (i % 4 === 0 ? 0.8 : 0.5) * h * (0.75 + 0.35 * k));
    at += top && far > 0.45 ? W.B / 4 : W.B / 2;
  }
  for (let j = 0; j < TAIKO.length; j++) {
    const [b, v] = TAIKO[j];
    if (b * W.B < len - EPS) W.taiko(t + b * W.B, v * h, j === 0 ? 50 : 60);
  }
  if (!top) W.horn(root + 12, t, 0.8 * len, 0.5);
}

// What each act plays over its whole cue.
const WHOLE = {
  climb(W, c) { theme(W, c.at, c.at + c.len, 24, (n, t, d) => W.horn(n, t, 0.92 * d, 0.6)); },
  climax(W, c) {
    W.riser(c.at + 0.35 * c.len, c.at + c.len, 0.8);
    const beats = Math.floor(c.len / W.B + 1e-6);
    for (let i = 0; i < beats; i++) W.bow(W.K + 24 + Math.round(9 * i / beats), c.at + i * W.B, W.B, 0.45 + 0.6 * i / beats, 2600, 'high');
  },
  after(W, c) { theme(W, c.at, c.at + c.len + 0.1, 36, (n, t, d) => W.bow(n, t, d, 2.7, 3100, 'high')); },
  end(W, c) { theme(W, c.at, c.at + c.len - 2.5 * W.B, 36, (n, t) => W.piano(n, t, 1.15)); },
};

function cue(W, c) {
  const each = BARS[c.act];
  if (each) {
    const bar4 = 4 * W.B, bars = Math.max(1, Math.round(c.len / bar4));
    const state = { at: c.at, len: c.len, count: 0 };
    for (let bar = 0; bar < bars; bar++) {
      const t = c.at + bar4 * bar, len = Math.min(bar4, c.at + c.len - t);
      if (len <= 0.2) break;
      each(W, state, bar, t, len, (bar + 0.5) / bars, chord(W, bar), bar === bars - 1);
    }
  }
  const whole = WHOLE[c.act];
  if (whole) whole(W, c);
}

// One held breath: a thin high note, a heartbeat going back from before the hit,
// and a riser into it.
function breath(W, [from, to]) {
  W.bow(W.K + 48, from, to - 0.05 - from, 0.22, 5200, 'high');
  for (let t = to - 0.95; t >= from - 1e-6; t -= 0.95) {
    W.taiko(t, 0.3, 40);
    W.taiko(t + 0.24, 0.2, 38);
  }
  W.riser(to - 0.42, to, 0.55);
}

const LAST = [[1, 0.6], [1.5, 0.5], [2, 0.8], [3, 0.55], [4, 0.7]];
// A blow: louder, higher and longer with its level.
function blow(W, { at, lv, big }) {
  const v = lv / 7, n = RISE[lv], K = W.K, B = W.B;
  if (!(lv >= 3 && big)) W.riser(at - 0.28, at, 0.25 + 0.3 * v);
  W.taiko(at, 0.55 + 0.45 * v, 58 - 2 * lv);
  if (lv >= 2) W.braam(at, n, 0.25 + 0.75 * v, 0.35 + 2.4 * v * v);
  if (lv >= 3) {
    W.sub(at, 0.45 + 0.55 * v);
    W.steel(at, n, 0.5 + 0.5 * v);
    W.horn(K + 12 + n, at, 0.4 + v, 0.6 + 0.4 * v);
    W.horn(K + n, at, 0.4 + v, 0.6 + 0.4 * v);
  }
  if (lv >= 5) for (const u of [0, 3, 7]) W.choir(K + 24 + n + u, at, 0.5 + v, 0.5 + 0.5 * v);
  if (lv === 7) {
    for (const u of [0, 7, 12, 15, 19, 24]) W.bow(K + 12 + u, at, 5 * B, 1.25, 3200);
    for (const u of [0, 3, 7, 12]) W.choir(K + 24 + u, at, 5 * B, 1);
    for (const u of [0, 3, 7, 12]) W.horn(K + 12 + u, at, 3.5 * B, 1);
    for (const [b, tv] of LAST) W.taiko(at + b * B, tv, 50);
  }
}

// The whole score of a film: its notes (in writing order), held breaths, blows,
// length and the recording's length.
export function write(film) {
  const W = writer(film);
  for (const c of cues(film)) cue(W, c);
  const held = breaths(film);
  for (const h of held) breath(W, h);
  const blows = blowsOf(film);
  for (const b of blows) blow(W, b);
  const len = lengthOf(film);
  return { notes: W.notes, held, blows, len, total: len > 0 ? len + AFTER : 0, beat: W.B, key: W.K, mood: W.mood };
}

// The notes a section plays: those starting from its start to 9 s later.
export function inSection(notes, start) {
  return notes.filter((n) => n.t >= start && n.t < start + STEP);
}

// Frequency of a MIDI note.
export const hz = (n) => 440 * Math.pow(2, (n - 69) / 12);
