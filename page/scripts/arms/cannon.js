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
  paint: { base: '#50555a', grime: 0.8 },
  // Six barrels in a ring round a receiver.
  model(k) {
    k.ring(6, (k) => k.bore(0.017, 1.5, 0.045, 0, -1.25));
    k.body(-0.5, 0.55, 0.1);
    k.box(0.16, 0.14, 0.3, 0.12, -0.02, 0.1);
  },
};
