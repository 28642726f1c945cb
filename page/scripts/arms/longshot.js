// The Longshot: a radar missile that lofts on long shots.
export default {
  id: 'longshot', name: 'Longshot', short: 'RDR', kind: 'missile', tags: ['pylon', 'heavy', 'bay'], load: 1, reload: 2.2,
  blurb: 'Radar missile. Reaches across the valley and sees through cloud. Slow to turn up close; chaff, ridges and a hard turn across it beat it.',
  fire: { cooldown: 0.9 },
  motor: {
    type: 'sustain', delay: 0.35, thrust: 330, burn: 2.6, thrust2: 60, burn2: 5, coast: 26, vmin: 170, vmax: 1150, drop: 7,
  },
  seek: {
    type: 'radar', guide: 'loft', loft: 0.2, lead: 1, cone: 0.86, range: 13000, min: 1100, gimbal: 1.1, reacquire: 2.5,
    lock: [1.1, 1.6, 2.2], turn: { me: [0.95, 0.8, 0.66], wing: 0.6, foe: [0.3, 0.38, 0.5] }, life: 24,
    fooledBy: { chaff: 1, tow: 0.85, ridge: 1, notch: 1 },
  },
  warhead: { dmg: { me: 125, wing: 110, foe: [45, 60, 80] }, radius: 16, fuse: 'hit', snow: 1 },
  look: {
    trail: 'long', flame: { len: 3.8, r: 0.13, at: 1.88 }, flash: 46, light: { c: [1, 0.66, 0.36], k: 380, r: 18 },
    boom: ['fireball', 0.55], impact: 'blast',
  },
  sound: { fire: 'roar', hit: 'boom' },
  hud: { reticle: 'zone', warn: 'radar' },
  say: { lock: ['Fox two, missile away.'], none: ['Missile away, no lock.'] },
  ai: { min: 2600, max: 8500, cone: 0.9, chance: 0.9, against: 'air' },
  film: {
    title: 'Longshot', launch: ['rail', 'flyby', 'wing'], ride: ['mside', 'mfront', 'mchase', 'highline', 'vtail', 'tele'],
    hit: ['bullet', 'side', 'smash', 'under'],
  },
  paint: {
    base: '#c9ccca', squares: [-1.0], bands: [[-0.66, -0.62, '#b08c2c'], [0.5, 0.53, '#6b4a2b']],
    seams: [-0.55, 0.2, 1.1], marks: [{ z: -0.4, clock: 0.04, w: 0.18 }, { z: 0.7, clock: 0.55, w: 0.16, tri: true }],
  },
  // A long radar-transparent nose, mid-body wings, tail fins and two cable covers.
  model(k) {
    k.body(-1.25, 1.85, 0.095);
    k.nose('ogive', -1.25, 0.095, 0.55, 'ceramic');
    k.band(-1.245, 0.012, 0.095, 'dark');
    k.fins(4, { z: -0.35, root: 0.55, tip: 0.16, span: 0.12, sweep: 0.36, r: 0.095, t: 0.012 });
    k.fins(4, { z: 1.42, root: 0.34, tip: 0.13, span: 0.15, sweep: 0.2, r: 0.095, t: 0.012 });
    k.conduit(-1.05, 1.3, 0.095, 1.05, 'white', 0.022).conduit(-1.05, 1.3, 0.095, -1.05, 'white', 0.022);
    k.nozzle(1.8, 0.085, 0.1);
    k.lugs(-0.35, 0.6, 0.095);
  },
};
