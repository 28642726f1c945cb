// The cannon: the gun every jet is born with.
export default {
  id: 'cannon', name: 'Cannon', short: 'GUN', kind: 'gun', tags: ['gun'], load: 900, reload: 1 / 110,
  blurb: 'A hundred rounds a second. Point, squeeze, done.',
  fire: { rate: 100, spread: 0.0022, kick: 0.17 },
  round: { speed: 1050, life: 1.75, gravity: 9.81, dmg: 7, tracer: 4 },
  look: { muzzle: 'flash', impact: 'bullet', tracer: { us: [40, 13, 4], foe: [7, 22, 6], w: 0.055 } },
  sound: { loop: 'cannon', end: 'tail', far: 'gun' },
  hud: { reticle: 'lead', reach: 1900, hot: 1200 },
  ai: { max: 950, cone: 0.9985, against: 'any' },
  film: {
    title: 'Cannon', launch: ['wing', 'flyby', 'nose', 'orbitS'], ride: ['guncam', 'shoulder', 'vfront'],
    hit: ['bullet', 'side', 'under'], impact: 'shred',
  },
  paint: {
    base: '#50555a', grime: 0.8, seams: [-0.32, 0.38],
    marks: [{ z: -0.2, clock: 0.05, w: 0.14 }, { z: 0.05, clock: 0.55, w: 0.12, lines: 2 }],
    panels: [[-0.1, 0.15, 0.3, 0.06]],
  },
  // Six barrels round the axis in two clamps, a receiver, its feed box and cables.
  model(k) {
    k.ring(6, (k) => k.bore(0.017, 1.5, 0.045, 0, -1.25));
    k.band(-1.86, 0.05, 0.062, 'dark').band(-1.2, 0.05, 0.062, 'dark');
    k.tube(0.028, 1.45, 0, 0, -1.22, 'dark');
    k.lathe([[-0.62, 0.064], [-0.55, 0.085], [-0.5, 0.085]], 'dark', { seg: 26 });
    k.body(-0.5, 0.55, 0.1);
    k.band(-0.44, 0.03, 0.1).band(0.5, 0.03, 0.1);
    k.screws(10, -0.46, 0.1).screws(10, 0.5, 0.1);
    k.slab(0.13, 0.15, 0.36, 0.17, -0.03, 0.12, 'olive');
    k.wires([[0.1, 0.04, 0.3], [0.16, 0.07, 0.45], [0.05, 0.09, 0.62], [0, 0.05, 0.56]], 0.009);
    k.wires([[0.1, -0.06, 0.3], [0.15, -0.09, 0.5], [0.04, -0.08, 0.6], [0, -0.06, 0.56]], 0.007);
    k.lugs(-0.2, 0.3, 0.1);
  },
};
