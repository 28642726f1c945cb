// The Kestrel: the standard heat seeker. Its turn rates are the standard rates themselves.
export default {
  id: 'heat', name: 'Kestrel', short: 'AAM', kind: 'missile', tags: ['rail', 'pylon', 'bay'], load: 1, reload: 1.5,
  blurb: 'Heat seeker. Get behind him, wait for the tone, let it go. Flares, cloud and the sun fool it.',
  fire: { cooldown: 0.45 },
  motor: { type: 'boost', delay: 0.12, thrust: 240, burn: 3.08, coast: 48, vmin: 180, vmax: 940 },
  seek: {
    type: 'heat', guide: 'lead', lead: 0.92, cone: 0.93, range: 6500, min: 350, gimbal: 1.25,
    lock: [0.6, 0.9, 1.3], turn: { me: [1.5, 1.25, 1], wing: 0.85, foe: [0.42, 0.55, 0.72] }, life: 11,
    fooledBy: { flare: 1, tow: 0.8, ridge: 1, cloud: 1, sun: 0.5 },
  },
  warhead: { dmg: { me: 100, wing: 100, foe: [38, 52, 70] }, fuse: 'hit', snow: 1 },
  look: {
    trail: 'smoke', flame: { len: 2.6, r: 0.1, at: 1.35 }, flash: 42, light: { c: [1, 0.6, 0.3], k: 260, r: 14 },
    boom: ['fireball', 0.42], impact: 'blast',
  },
  sound: { fire: 'whoosh', hit: 'boom' },
  hud: { reticle: 'lock', warn: 'missile' },
  say: { lock: ['Fox two!', 'Fox two!', 'Fox two, missile away.'], none: ['Missile away, no lock.'] },
  ai: { min: 900, max: 3600, cone: 0.95, chance: 1, against: 'any' },
  film: {
    title: 'Kestrel', launch: ['rail', 'flyby', 'wing', 'nose'],
    ride: ['mside', 'mfront', 'mchase', 'seeker', 'vtail', 'tele', 'vfront'], hit: ['bullet', 'side', 'smash', 'under'],
  },
  paint: {
    base: '#b9bdbb', bands: [[-1.2, -1.1, '#b08c2c'], [0.12, 0.16, '#6b4a2b'], [0.2, 0.24, '#6b4a2b']],
    seams: [-0.72, 0.04, 0.95], marks: [{ z: -0.6, clock: 0.04, w: 0.16 }, { z: 0.35, clock: 0.55, w: 0.14, lines: 2, tri: true }],
  },
  // An amber seeker dome, canards, tail fins and small vanes in the exhaust.
  model(k) {
    k.body(-1.2, 1.35, 0.075);
    k.nose('dome', -1.2, 0.075, 0.1, 'amber');
    k.band(-1.195, 0.012, 0.075, 'black');
    k.fins(4, { z: -0.98, root: 0.15, tip: 0.05, span: 0.075, sweep: 0.08, r: 0.075, t: 0.008 });
    k.fins(4, { z: 0.98, root: 0.3, tip: 0.1, span: 0.13, sweep: 0.19, r: 0.075, t: 0.01 });
    k.conduit(-0.92, 0.92, 0.075, 1.3, 'white', 0.02);
    k.nozzle(1.3, 0.07, 0.09);
    k.fins(4, { z: 1.34, root: 0.05, tip: 0.03, span: 0.03, sweep: 0.015, r: 0.05, t: 0.005, mat: 'burnt' });
    k.lugs(-0.3, 0.5, 0.075);
  },
};
