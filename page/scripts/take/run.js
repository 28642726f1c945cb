// One Take's shared state `K`: what a run is, where the player is along the day's
// route, the film left in the camera and every counter the run's modules keep. The
// day (and so the valley and its light) comes from the local calendar date.
import { S } from '../core/state.js';

// Seconds of film in the camera.
export const LENGTH = 180;

// The light of the day, by today modulo 4: the sky, and the multipliers laid over the
// base light (null: as it is; `look` names a film look instead).
export const LIGHTS = Object.freeze([
  Object.freeze({ sky: 'day', look: 'golden' }),
  Object.freeze({ sky: 'day' }),
  Object.freeze({ sky: 'day', sun: [1.05, 0.82, 0.62], amb: [0.85, 0.86, 1.02], sky3: [1.03, 0.9, 0.84], haze: 1.7 }),
  Object.freeze({ sky: 'storm', sun: [1.5, 1.3, 1.05], amb: [1.15, 1.12, 1.12], sky3: [1.2, 1.15, 1.1], haze: 0.8 }),
]);

// year × 10,000 + month × 100 + day, from the local calendar.
export function today(d = new Date()) {
  const t = d instanceof Date && Number.isFinite(d.getTime()) ? d : new Date();
  return t.getFullYear() * 10000 + (t.getMonth() + 1) * 100 + t.getDate();
}

export function light(day = today()) {
  const n = Number.isFinite(day) ? Math.abs(Math.floor(day)) : 0;
  return LIGHTS[n % 4];
}

export const K = {
  on: false, R: null, s: 0, lat: 0, agl: 0, h: 45, v: 278, ph: 'fly', t: 0, clock: LENGTH, run: 0,
  pack: [], ts: 1, stop: 0, slow: false, nerve: 0.35, score: 0, chain: null, list: {}, takes: 1,
  air: 0, cand: null, B: null, on_: null, over: null, redo: false, msl: 3, safe: 3, cutT: 9, bonus: null,
  bestChain: 0, topN: 0, lowT: 0, ticked: null, halfT: 9, wall: false, best: null,
  edge: [99, 99], skim: false, fires: [], lastT: 0, warned: false, result: null,
  // The flying (the steering state, the roll, the lock, the missile clock).
  rate: 0, lean: 0, aim: 0, roll: null, lockOn: null, mslT: 0,
  // The pack (the arrival timer, the gold and giant jets sent).
  arriveT: 2.5, golds: 0, giants: 0,
  // The run (the slide timer).
  slideT: 38,
  // Tests set these to replace the day's seed and the 180 s of film.
  seed: undefined, length: undefined,
};

// The values a run starts with.
export function begin(R, best) {
  K.on = true; K.R = R; K.s = 900; K.lat = 0; K.agl = 0; K.h = 45; K.v = 278; K.ph = 'fly'; K.t = 0;
  K.clock = Number.isFinite(K.length) && K.length > 0 ? K.length : LENGTH;
  K.run = 0; K.pack.length = 0; K.ts = 1; K.stop = 0; K.slow = false; K.nerve = 0.4; K.score = 0;
  K.chain = null; K.list = {}; K.takes = 1; K.air = 0; K.cand = null; K.B = null; K.on_ = null; K.over = null;
  K.redo = false; K.msl = 3; K.safe = 3; K.cutT = 9; K.bonus = null; K.bestChain = 0; K.topN = 0; K.lowT = 0;
  K.ticked = null; K.halfT = 9; K.wall = false; K.best = best || null; K.edge[0] = 99; K.edge[1] = 99;
  K.skim = false; K.fires.length = 0; K.lastT = 0; K.warned = false; K.result = null;
  K.rate = 0; K.lean = 0; K.aim = 0; K.roll = null; K.lockOn = null; K.mslT = 0;
  K.arriveT = 2.5; K.golds = 0; K.giants = 0; K.slideT = 38;
}

// A run is on and being played.
export const live = () => K.on && S.mode === 'play';

// The picture freezes for at least t seconds.
export function hold(t) {
  if (Number.isFinite(t) && t > K.stop) K.stop = t;
}

export function phase(p) {
  K.ph = p;
  K.t = 0;
}
