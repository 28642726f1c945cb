// Chaff, and the dispenser that carries flares and chaff together.
import { dispenser } from './flares.js';

export const mixed = {
  id: 'mixed', name: 'Flares and chaff', short: 'CMX', kind: 'decoy', tags: ['decoy'], load: 1,
  blurb: 'Eight of each. The button throws whichever one the incoming missile hates.',
  pack: { flares: 8, chaff: 8 },
  film: { title: 'Decoys' },
  paint: { base: '#565b5f', grime: 0.7, seams: [-0.12, 0.12], marks: [{ z: -0.18, clock: 0.0, w: 0.12, lines: 2 }] },
  // The same dispenser, flares and foil side by side.
  model(k) { dispenser(k, (i) => (i % 2 ? 'copper' : 'alloy')); },
};

export default {
  id: 'chaff', name: 'Chaff', short: 'CHF', kind: 'decoy', tags: ['decoy'], load: 14, reload: 0.2,
  blurb: 'Bursts of foil that blind radar missiles. Heat seekers fly straight through it.',
  fire: { cooldown: 0 },
  decoy: {
    as: 'chaff', n: 3, gap: 0.12, life: 5.5, reach: 4200, drag: 3.2, gravity: 0.7,
    odds: { foe: 0.45, us: [0.95, 0.85, 0.7] }, throw: [10, 7, 6, -4],
  },
  sound: { fire: 'puff' },
  film: { title: 'Chaff' },
  paint: { base: '#7d8488', grime: 0.7, seams: [-0.12, 0.12], marks: [{ z: -0.18, clock: 0.0, w: 0.12, lines: 2 }] },
  // The dispenser of the flares with foil cartridges, every fourth a black one.
  model(k) { dispenser(k, (i) => (i % 4 === 3 ? 'black' : 'alloy')); },
};
