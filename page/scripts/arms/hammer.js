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
  paint: {
    base: '#474c44', grime: 1, seams: [-0.2, 0.9, 1.5], panels: [[0.2, 0.6, 0.5, 0.12], [1.0, 0.35, 0.35, 0.1]],
    marks: [{ z: 0.1, clock: 0.05, w: 0.18 }, { z: 1.1, clock: 0.5, w: 0.14, lines: 2, tri: true }],
  },
  // A long barrel with a slotted muzzle brake, a casing round the breech and its feed slab.
  model(k) {
    k.bore(0.055, 1.9, 0, 0, -1.25, 'steel', 0.62);
    for (const z of [-2.13, -2.03, -1.93]) k.tube(0.078, 0.045, 0, 0, z, 'dark');
    k.box(0.028, 0.16, 0.25, 0, 0, -2.03, 'dark').box(0.16, 0.028, 0.25, 0, 0, -2.03, 'dark');
    k.band(-1.2, 0.05, 0.055, 'dark');
    k.lathe([[-0.62, 0], [-0.62, 0.075], [-0.62, 0.075], [-0.52, 0.16], [-0.36, 0.208], [-0.25, 0.215], [1.5, 0.215], [1.72, 0.17], [1.85, 0.11], [1.85, 0.11], [1.85, 0]], 'paint', { seg: 28 });
    k.band(-0.25, 0.03, 0.215).band(1.45, 0.03, 0.215);
    k.slab(0.12, 0.17, 0.78, 0.21, -0.06, 0.62, 'grey');
    k.wires([[0.2, 0.04, 1.0], [0.24, 0.1, 1.2], [0.12, 0.19, 1.35]], 0.012);
    k.lugs(0.05, 0.75, 0.215);
  },
  // What films show flying: an ogive steel nose on an olive case with a copper driving band.
  shell(k) {
    k.body(-0.03, 0.1, 0.015, 'olive', 0.003);
    k.nose('ogive', -0.03, 0.015, 0.045, 'steel');
    k.band(0.07, 0.01, 0.015, 'copper');
  },
};
