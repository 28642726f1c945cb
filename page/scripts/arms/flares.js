// Flares: burning magnesium thrown off in fours.
export default {
  id: 'flares', name: 'Flares', short: 'FLR', kind: 'decoy', tags: ['decoy'], load: 12, reload: 0.2,
  blurb: 'Burning magnesium. Heat seekers love them.',
  fire: { cooldown: 0 },
  decoy: {
    as: 'flare', n: 4, gap: 0.09, life: 3.6, reach: 3200, drag: 0.75, gravity: 9.81,
    odds: { foe: 0.42, us: [0.95, 0.85, 0.7] }, throw: [16, 6, -20, -5],
  },
  sound: { fire: 'flare' },
  film: { title: 'Flares' },
  paint: { base: '#3f4347' },
  // A dispenser slab of 24 cartridges.
  model(k) { k.slab(0.24, 0.2, 0.42); },
};
