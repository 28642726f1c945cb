// Endless waves: clear the sky, get home if you need to, go again. There is no win:
// the flight ends when the player is down.
import { S, hit, net, rec } from '../core/state.js';
import { emit } from '../core/plug.js';
import { NUMS, cap, clamp, dur, pick, rnd } from '../core/math.js';
import { auth } from '../sim/plane.js';
import { call } from '../audio/comms.js';
import { startReplay } from '../features/replays.js';
import { humans, needy, foesAlive, fallen, squad, wingmenBack, etaHome } from './common.js';

const SIZES = Object.freeze([2, 2, 3, 4, 4, 5, 5, 6]);
const PRI = Object.freeze({ pri: 1 });
const CLEAR = Object.freeze(['Skies clear.', 'Picture clean.']);
const FIRST = Object.freeze(['Two bandits on the nose. Cleared to engage.',
  "You've got two contacts, coming in hot. Weapons free."]);
// A started clock: `cleared` is 0 exactly while enemies fly or before the first wave.
const STARTED = 1e-9;

// Enemies in wave w: the table, six beyond it, and one more for every pilot past two.
export function size(w, pilots = 1, squadOn = net.on) {
  const base = Math.min(6, SIZES[w - 1] !== undefined ? SIZES[w - 1] : 6);
  return Math.min(7, base + (squadOn ? Math.max(0, pilots - 2) : 0));
}

// The lull after a cleared sky: enough to fly home and be serviced when needed.
export function lullAfter() {
  if (!needy()) return net.on ? 60 : 26;
  const me = S.me;
  const r = me.arms && typeof me.arms.work === 'function' ? me.arms.work() : 0;
  const work = 4 + (100 - me.hp) * 0.2 + (Number.isFinite(r) && r > 0 ? r : 0);
  return Math.round(etaHome() + work + 18);
}

function skyCleared() {
  S.cleared = STARTED;
  const home = needy();
  S.lull = lullAfter();
  if (home) {
    call('Overlord', 'Skies clear.|Next wave in ' + dur(clamp(S.lull, 20, 240)) + '.|Get home, repair and rearm.', PRI);
  } else {
    call('Overlord', pick(CLEAR) + '|More on the way. Stand by.', PRI);
  }
}

function nextWave() {
  const me = S.me;
  S.wave++;
  S.cleared = 0;
  rec.reset();
  const n = size(S.wave, humans());
  const low = !!(me && me.gs);
  const dir = low || !me ? rnd(3) : Math.atan2(me.f.x, -me.f.z);
  if (S.wave === 1) squad(n, { dir, dist: 4200, face: dir + 0.5 });
  else squad(n, { dir, dist: low ? 9500 : 6400 });
  wingmenBack();
  S.target = null;
  if (S.wave === 1) {
    call('Overlord', 'Skarvel flight, Overlord.|' + pick(FIRST), PRI);
    S.tipT = 9;
  } else {
    call('Overlord', 'New group inbound.|' + cap(NUMS[clamp(n, 2, 7)]) + ' bandits.|'
      + (low ? 'Get airborne, now!' : "Fight's on."), PRI);
  }
  emit('wave', S.wave);
}

export function start() {
  S.lull = net.on ? 5 : 2.4;
  S.cleared = 0;
}

export function run(dt) {
  fallen(dt);
  if (!auth()) {
    if (S.cleared > 0) S.cleared += dt;
    return;
  }
  if (foesAlive() > 0) return;
  // The lull before the first wave is no cleared sky: no call, no film.
  if (S.wave > 0 && S.cleared === 0) {
    skyCleared();
    return;
  }
  const me = S.me;
  const alive = !!(me && me.alive);
  if (S.cleared > 0) {
    S.cleared += dt;
    if (S.cleared > 5.3 && S.cleared < 90 && rec.clips.length > 0 && alive) startReplay();
  }
  S.lull -= dt;
  if (hit.KeyN && S.lull > 3) S.lull = 3;
  if (S.lull <= 0 && (alive || net.on)) nextWave();
}

export default {
  id: 'waves',
  name: 'Endless waves',
  short: 'Fight until you can’t',
  blurb: 'Hold the sky as long as you can. Land between waves to repair and rearm.',
  start,
  run,
};

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Overlord', pack: 'core', words: ['Skies clear.', 'Get home, repair and rearm.', 'More on the way. Stand by.',
    ...CLEAR, 'Skarvel flight, Overlord.', ...FIRST, 'New group inbound.', 'Get airborne, now!', "Fight's on.",
    ...[...new Set(Array.from({ length: 221 }, (_, i) => dur(20 + i)))].map((d) => 'Next wave in ' + d + '.'),
    ...NUMS.slice(2, 8).map((n) => cap(n) + ' bandits.')] },
]);
