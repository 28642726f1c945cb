// The Hammer: a heavy cannon whose shells burst beside their target.
export default {
  id: 'hammer', name: 'Hammer', short: 'HVY', kind: 'gun', tags: ['gun', 'heavy'], load: 96, reload: 0.09,
  blurb: 'Heavy cannon. Four shells a second that burst beside their target. Lead him early.',
  fire: { rate: 4, spread: 0.0013, kick: 0.5 },
  round: { speed: 760, life: 3, gravity: 9.81, dmg: 30, tracer: 1, airburst: 15 },
  warhead: { dmg: 23, radius: 24, snow: 0 },
  look: {
    muzzle: 'heavy', impact: 'shell', boom: ['flak', 0.3],
    tracer: { us: [60, 24, 6], foe: [10, 34, 9], w: 0.13, len: 0.02 },
  },
  sound: { shot: 'thump', hit: 'burst' },
  hud: { reticle: 'lead', reach: 2300, hot: 1700 },
  ai: { max: 1500, cone: 0.996, against: 'any' },
  film: {
    title: 'Hammer', launch: ['wing', 'flyby', 'nose'], ride: ['guncam', 'shoulder', 'vfront'],
    hit: ['bullet', 'side', 'under'], impact: 'blast',
  },
  paint: { base: '#474c44', grime: 1 },
  model(k) {
    k.bore(0.055, 1.9, 0, 0, -1.2);
    k.body(-0.2, 1.85, 0.215);
    k.lugs(0.05, 0.75, 0.215);
  },
  // What films show flying: an ogive steel nose on an olive case.
  shell(k) { k.body(-0.06, 0.1, 0.015); k.nose('ogive', -0.06, 0.015, 0.04); },
};
