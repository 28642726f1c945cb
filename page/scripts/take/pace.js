// How fast time runs in One Take, asked once per step with the player's own (real)
// seconds: the freeze of a hit, slow motion bought with nerve, the held breath of a
// jump before the ground starts coming, and the slower pace off the cockpit seat.
import { S, key } from '../core/state.js';
import { clamp, ease } from '../core/math.js';
import { K } from './run.js';

// Time factor during a freeze, in slow motion, after the take and in each phase off the seat.
export const PACE = Object.freeze({ freeze: 0.03, slow: 0.3, over: 0.32, reel: 0.75, ride: 0.8, take: 0.6, wipe: 0.35 });
// Nerve needed to start slow motion, and what a second of it costs.
export const SLOW_FROM = 0.06;
export const SLOW_COST = 0.21;

export function time(real) {
  const r = Number.isFinite(real) && real > 0 ? real : 0;
  if (S.mode === 'over') {
    K.ts += (PACE.over - K.ts) * ease(4, r);
    return K.ts;
  }
  if (S.mode !== 'play') return 1;
  if (!Number.isFinite(K.ts) || K.ts <= 0) K.ts = 1;
  // The air time counts on the player's own clock; it starts again with every jump.
  if (K.ph === 'leap') K.air += r; else K.air = 0;
  if (K.stop > 0) {
    K.stop = Math.max(0, K.stop - r);
    K.ts = PACE.freeze;
    return K.ts;
  }
  // Slow motion: a held key starts it only with some nerve to spend; once on it runs
  // until the nerve is gone.
  const held = !!(key.KeyX || key.PadLB);
  K.slow = held && K.ph !== 'wipe' && K.nerve > (K.slow ? 0 : SLOW_FROM);
  let want = 1;
  if (K.slow) {
    K.nerve = Math.max(0, K.nerve - SLOW_COST * r);
    want = PACE.slow;
  }
  if (K.ph === 'leap') {
    const air = K.air - 0.05;
    if (air > 0) {
      const breath = 0.4 + 0.2 * Math.min(1, K.run / 150);
      want = Math.min(want, breath + (0.9 - breath) * clamp((air - 1.1) / 1.3, 0, 1));
    }
  } else if (K.ph === 'reel' || K.ph === 'ride' || K.ph === 'take' || K.ph === 'wipe') {
    want = Math.min(want, PACE[K.ph]);
  }
  const share = want < K.ts ? Math.min(1, r * 14) : Math.min(1, r * 6);
  K.ts += (want - K.ts) * share;
  return K.ts;
}
