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
  paint: { base: '#3f4347', grime: 0.7, seams: [-0.12, 0.12], marks: [{ z: -0.18, clock: 0.0, w: 0.12, lines: 2 }] },
  // A dispenser slab of 24 cartridges, every fifth a black one.
  model(k) { dispenser(k, (i) => (i % 5 === 4 ? 'black' : 'copper')); },
};

// The box the decoy cartridges fire from: 24 of them in the bottom face, their colour by place.
export function dispenser(k, mat) {
  k.slab(0.24, 0.2, 0.42, 0, 0, 0);
  k.slab(0.2, 0.012, 0.38, 0, -0.104, 0, 'dark', 0.3);
  for (let i = 0; i < 24; i++) {
    const x = -0.075 + 0.05 * (i % 4), z = -0.15 + 0.06 * Math.floor(i / 4);
    k.at(x, -0.105, z, (k) => k.tube(0.019, 0.012, 0, 0, 0, mat(i)), 0, Math.PI / 2);
  }
  k.box(0.05, 0.03, 0.1, 0.09, 0.1, 0.12, 'grey');
  k.box(0.03, 0.02, 0.02, 0.09, 0.12, 0.12, 'dark');
  k.lugs(-0.12, 0.12, 0.1);
}
