// The Hornet: a rotary cannon that must spin up first.
export default {
  id: 'hornet', name: 'Hornet', short: 'ROT', kind: 'gun', tags: ['gun'], load: 1500, reload: 1 / 180,
  blurb: 'Rotary cannon. Needs half a second to spin up, then saws things in half. Close range only.',
  fire: { rate: 170, spread: 0.0062, kick: 0.24, spool: 0.55 },
  round: { speed: 930, life: 1.05, gravity: 9.81, dmg: 5.6, tracer: 5 },
  look: { muzzle: 'rotary', impact: 'bullet', tracer: { us: [52, 30, 8], foe: [6, 26, 14], w: 0.05 } },
  sound: { loop: 'rotary', spin: 'spin', end: 'tail', far: 'gun' },
  hud: { reticle: 'lead', reach: 1000, hot: 620 },
  ai: { max: 640, cone: 0.996, against: 'any' },
  film: {
    title: 'Hornet', launch: ['wing', 'nose', 'orbitS'], ride: ['guncam', 'shoulder', 'vfront'],
    hit: ['bullet', 'side', 'under'], impact: 'shred',
  },
  paint: { base: '#2c3033', grime: 0.9 },
  // Seven barrels on a part that turns while the gun spins.
  model(k) { k.part('spin', [0, 0, 0], (k) => k.ring(7, (k) => k.bore(0.019, 1.8, 0.05, 0, -0.9))); },
};
