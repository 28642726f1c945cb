// Weapon sounds on a 48 kHz offline context: prime before the sound starts, a muted
// start that builds nothing, every recipe made on the real workbench and measured,
// the build schedule watched as it runs, and a shot heard in the jet. Results go to
// the test as plain numbers.
import { S } from '/scripts/core/state.js';
import { initAudio, setLevels, synth, graph } from '/scripts/audio/audio.js';
import { SOUNDS, BUILT, built, play, mixArms, prime } from '/scripts/arms/sound.js';

const SR = 48000;
const NAMES = Object.keys(BUILT);
const show = (s) => { document.getElementById('log').textContent = s; };

// Chromium's offline render can stall for good waiting on its HRTF tables: panners on
// this context keep the equal-power model whatever the engine asks for.
function equalPower(C) {
  const make = C.createPanner.bind(C);
  C.createPanner = () => {
    const p = make();
    Object.defineProperty(p, 'panningModel', { value: p.panningModel, writable: true });
    return p;
  };
}

// A rail gun in the gun slot and rocket pods selected, as the rack keeps them.
const group = (sound) => ({ arm: { sound }, on: false, was: false, spin: 0, charge: 0, heat: 0 });
const rail = group({ charge: 'charge', fire: 'rail', hit: 'crack' });
const pods = group({ fire: 'chuff', hit: 'burst' });
const rack = { gun: rail, groups: [pods], sel: 0, decoys: [], all: () => [rail, pods] };
export const OWN = ['charge', 'rail', 'crack', 'chuff', 'burst'];

let C = null;
let primedAt = 0;
const when = {};
function watch() {
  const t = performance.now() - primedAt;
  for (const n of NAMES) if (when[n] === undefined && built(n)) when[n] = t;
  show(`built ${Object.keys(when).length} of ${NAMES.length}`);
  if (Object.keys(when).length < NAMES.length) setTimeout(watch, 4);
}

function before() {
  const answer = prime(rack);
  play('roar');
  play('boom', { x: 1, y: 2, z: 3 });
  mixArms(true);
  return { prime: answer, built: NAMES.filter((n) => built(n)) };
}

function start() {
  C = new OfflineAudioContext({ numberOfChannels: 1, length: 2 * SR, sampleRate: SR });
  equalPower(C);
  setLevels({ on: false });
  initAudio(C);
  // The outside bus straight to the output: the master stays shut on a muted start.
  graph().B.ext.connect(C.destination);
  S.cam = { position: { x: 0, y: 0, z: 0 } };
  S.me = { alive: true, arms: rack };
  Object.assign(rail, { charge: 0.6, on: true, was: true });
  Object.assign(pods, { on: true, was: true });
  const muted = prime(rack);
  for (const n of SOUNDS) { play(n); play(n, { x: 30, y: 0, z: -20 }, 1); }
  mixArms(true);
  const builtMuted = NAMES.filter((n) => built(n));
  Object.assign(rail, { charge: 0, on: false, was: false });
  Object.assign(pods, { on: false, was: false });
  setLevels({ on: true });
  primedAt = performance.now();
  const primed = prime(rack);
  watch();
  return { muted, builtMuted, primed };
}

// Each recipe made again on the workbench, measured: length, loop end, peak, level at
// the start and the end, and the jump where a loop joins against the largest step inside it.
function recipes() {
  const Z = synth();
  const out = {};
  for (const name of NAMES) {
    const R = BUILT[name];
    const t0 = performance.now();
    const b = R.make(Z);
    const ms = performance.now() - t0;
    const d = b.getChannelData(0), n = d.length;
    let peak = 0, bad = 0, step = 0;
    for (let i = 0; i < n; i++) {
      const v = d[i];
      if (!Number.isFinite(v)) { bad++; continue; }
      if (Math.abs(v) > peak) peak = Math.abs(v);
      if (i) step = Math.max(step, Math.abs(v - d[i - 1]));
    }
    const rms = (a, z) => {
      let s = 0;
      for (let i = Math.floor(a * n); i < Math.floor(z * n); i++) s += d[i] * d[i];
      return Math.sqrt(s / Math.max(1, Math.floor(z * n) - Math.floor(a * n)));
    };
    const end = b.loopAt ? Math.round(b.loopAt * SR) : n;
    out[name] = {
      len: b.duration, want: R.len, loop: R.loop, loopAt: b.loopAt || 0, peak, bad, ms,
      head: rms(0, 0.1), tail: rms(0.9, 1), all: rms(0, 1), seam: Math.abs(d[0] - d[end - 1]), step,
    };
  }
  return out;
}

const allBuilt = () => NAMES.every((n) => when[n] !== undefined);
const schedule = () => ({ when: { ...when }, order: NAMES });

// A thump in the jet from the start, and values that must never reach a parameter
// played half a second in, while the context runs.
async function heard() {
  const kept = built('thump');
  play('thump');
  let threw = '';
  C.suspend(0.5).then(() => {
    try {
      play('roar', { x: NaN, y: 0, z: 0 });
      play('burst', { x: 100, y: 0, z: 0 }, NaN);
      play('burst', { x: 100, y: 0, z: 0 }, Infinity);
      play('boom', { x: 0, y: Infinity, z: 0 }, 1);
      play('crack', { x: 100, y: 0, z: 0 }, 40);
    } catch (e) { threw = String(e); }
    C.resume();
  });
  const r = await C.startRendering();
  const d = r.getChannelData(0);
  const rms = (a, z) => {
    let s = 0;
    for (let i = Math.round(a * SR); i < Math.round(z * SR); i++) s += d[i] * d[i];
    return Math.sqrt(s / (Math.round(z * SR) - Math.round(a * SR)));
  };
  let bad = 0;
  for (let i = 0; i < d.length; i++) if (!Number.isFinite(d[i])) bad++;
  return { shot: rms(0.01, 0.3), bad, threw, same: built('thump') === kept };
}

window.T = { ready: true, before, start, recipes, allBuilt, schedule, heard, OWN };
