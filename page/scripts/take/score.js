// The music of a run as written: tempo, the eight bars' roots and chords, the stunt
// scale, the tune, and the four layers as lists of instrument calls. Pure: each layer
// plays into an instrument set `I` with `note`, `hit` and `drum` (see take/voice.js)
// and the outputs it is handed, so a test can read the notes without any sound.

export const BPM = 128;
export const B = 60 / BPM;          // one beat, s
export const BARS = 8;
export const BEATS = BARS * 4;      // 32
export const LOOP = BEATS * B;      // 15 s

export const pitch = (n) => 440 * Math.pow(2, (n - 69) / 12);

// D, B flat, F, C: two bars each.
export const ROOTS = Object.freeze([38, 38, 34, 34, 41, 41, 36, 36]);
const ch = (a) => Object.freeze(a);
export const CHORDS = Object.freeze([
  ch([62, 65, 69]), ch([62, 65, 69]), ch([58, 62, 65]), ch([58, 62, 65]),
  ch([60, 65, 69]), ch([60, 65, 69]), ch([60, 64, 67]), ch([60, 64, 67]),
]);
// The brass hits of a chain climb this, one step a stunt.
export const SCALE = Object.freeze([62, 65, 67, 69, 72, 74, 77, 79, 81, 84, 86, 89, 91, 93, 96]);

// The step of the scale for the n-th stunt (counting from 1), the top one from 15 on.
export function step(n) {
  const k = Number.isFinite(n) ? Math.floor(n) : 1;
  return SCALE[Math.min(SCALE.length, Math.max(1, k)) - 1];
}

// The tune: beat, note, length in beats.
export const TUNE = Object.freeze([
  [0, 74, 1.5], [1.5, 77, 0.5], [2, 81, 2], [4, 81, 0.75], [4.75, 79, 0.75], [5.5, 77, 2],
  [8, 77, 1.5], [9.5, 74, 0.5], [10, 82, 2], [12, 81, 1], [13, 79, 1], [14, 77, 1.75],
  [16, 81, 1.5], [17.5, 84, 0.5], [18, 81, 2], [20, 79, 0.75], [20.75, 77, 0.75], [21.5, 79, 2],
  [24, 79, 1.5], [25.5, 76, 0.5], [26, 84, 2], [28, 82, 1], [29, 81, 1], [30, 79, 0.9], [31, 76, 0.9],
].map(ch));

const PULSE = [0, 0, 12, 0, 0, 7, 12, 7];
const RUN = [0, 1, 2, 1, 3, 2, 1, 2, 0, 1, 2, 3, 4, 3, 2, 1];
const HATS = [0.09, 0.07, 0.17, 0.08];
const SKINS = [3, 6, 11, 14];

// The layers' names, in the order they are mixed.
export const LAYERS = Object.freeze(['engine', 'drums', 'strings', 'brass']);

// The outputs each layer's writer plays into, by name: `lp` a low-pass (f, Q) with a
// `level` after it and a `send` of it into the hall, `pan` a stereo place, `hall` a
// send straight into the hall. `duck`: the layer's own level ducks on the beat;
// `pans`: five places across, for the strings' run.
export const PATHS = Object.freeze({
  engine: { duck: true, outs: { saw: { lp: [1100, 3] }, left: { pan: -0.25 }, right: { pan: 0.25 } } },
  drums: { outs: { hats: { pan: 0.3 }, echo: { hall: 0.3 } } },
  strings: { pans: 5, outs: { bus: { lp: [2900, 0.6], level: 0.75, send: 0.35 } } },
  brass: { outs: { bus: { lp: [1900, 1.1], level: 0.95, send: 0.5 } } },
});

// Each writer plays one loop starting at t0 into I; `o` holds the outputs it asked
// for (`o.dry` the layer's own out, `o.hall` the hall's input).
export const WRITE = {
  engine(I, o, t0) {
    for (let i = 0; i < BEATS * 2; i++) {
      const t = t0 + i * B / 2, r = ROOTS[i >> 3], even = i % 2 === 0;
      I.note('sawtooth', pitch(r + PULSE[i % 8]), t, 0.3 * B, 0.17, 0.004, 0.03, o.saw);
      I.note('sine', pitch(r), t, 0.32 * B, even ? 0.19 : 0.12, 0.004, 0.03, o.dry);
      I.hit(t, 7200, 1.2, 0.035, even ? 0.05 : 0.1, (i >> 1) % 2 ? o.right : o.left);
      if (even) I.duck(t, 0.45, 0.42 * B);
    }
  },
  drums(I, o, t0) {
    for (let i = 0; i < BEATS; i++) {
      const t = t0 + i * B;
      I.drum(t, 165, 43, 0.3, 0.72, o.dry);
      I.hit(t, 3000, 0.7, 0.012, 0.3, o.dry);
      if (i % 2) {
        I.hit(t, 1750, 0.6, 0.17, 0.62, o.dry);
        I.hit(t, 1500, 0.5, 0.14, 0.4, o.echo);
      }
      for (let k = 0; k < 4; k++) I.hit(t + k * B / 4, 9500, 0.9, k === 2 ? 0.1 : 0.03, HATS[k], o.hats);
      const s = i % 16;
      if (SKINS.includes(s)) skin(I, o, t + B / 2);
      else if (s === 15) for (let k = 0; k < 4; k++) skin(I, o, t + k * B / 4);
    }
  },
  strings(I, o, t0) {
    for (let i = 0; i < BEATS * 4; i++) {
      const t = t0 + i * B / 4, c = CHORDS[i >> 4], s = RUN[i % 16];
      const n = s < 3 ? c[s] : c[s - 3] + 12;
      const lv = i % 4 === 0 ? 0.075 : 0.04, out = o.pans[i % 5];
      I.note('sawtooth', pitch(n), t, 0.13 * B, lv, 0.008, 0.03, out, 0, -7);
      I.note('sawtooth', pitch(n), t, 0.13 * B, lv, 0.008, 0.03, out, 0, 8);
    }
    for (let bar = 0; bar < BARS; bar += 2) {
      for (const n of CHORDS[bar]) {
        for (const d of [-9, 0, 9]) I.note('sawtooth', pitch(n), t0 + bar * 4 * B, 7.6 * B, 0.014, 0.4, 0.4, o.bus, 0, d);
      }
    }
  },
  brass(I, o, t0) {
    for (const [b, n, len] of TUNE) {
      for (const [m, lv] of [[n - 12, 0.075], [n, 0.055]]) {
        for (const d of [-8, 6]) I.note('sawtooth', pitch(m), t0 + b * B, 0.86 * len * B, lv, 0.03, 0.07, o.bus, 0.6, d);
      }
    }
    for (let bar = 0; bar < BARS; bar++) {
      for (const b of [0, 1.5, 3]) {
        I.note('sawtooth', pitch(ROOTS[bar] + 12), t0 + (bar * 4 + b) * B, 0.4 * B, 0.12, 0.012, 0.06, o.bus);
      }
    }
    I.hit(t0, 6500, 0.4, 2.2, 0.28, o.dry, 'highpass');
  },
};

function skin(I, o, t) {
  I.drum(t, 128, 60, 0.5, 0.42, o.dry);
  I.drum(t, 128, 60, 0.4, 0.35, o.hall);
}
