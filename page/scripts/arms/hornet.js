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
  paint: { base: '#2c3033', grime: 0.9, seams: [0.12, 0.5], marks: [{ z: 0.2, clock: 0.05, w: 0.16 }] },
  // Seven barrels and their clamps on a part that turns while the gun spins, in front of
  // its drive housing.
  model(k) {
    k.part('spin', [0, 0, 0], (k) => {
      k.ring(7, (k) => k.bore(0.019, 1.8, 0.056, 0, -0.9));
      for (const z of [-1.72, -1.1, -0.45]) k.band(z, 0.045, 0.075, 'dark');
      k.tube(0.03, 1.75, 0, 0, -0.9, 'dark');
      k.lathe([[-0.06, 0.05], [-0.04, 0.095], [0, 0.095]], 'steel', { seg: 21 });
    });
    k.body(0, 0.72, 0.12);
    k.band(0.04, 0.03, 0.12).band(0.66, 0.03, 0.12);
    k.nozzle(0.72, 0.05, 0.05, 'dark');
    k.slab(0.1, 0.12, 0.4, -0.15, -0.02, 0.36, 'grey');
    k.wires([[-0.14, 0.05, 0.2], [-0.1, 0.1, 0.1], [-0.05, 0.12, 0.05]], 0.014);
    k.lugs(0.15, 0.55, 0.12);
  },
};
