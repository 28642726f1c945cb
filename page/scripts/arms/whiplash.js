// The Whiplash: the dogfight missile that locks far off the nose and turns inside anything.
export default {
  id: 'whiplash', name: 'Whiplash', short: 'WHIP', kind: 'missile', tags: ['rail', 'pylon', 'bay'], load: 1, reload: 1.8,
  blurb: 'Dogfight missile. Look at him, not where you point. Turns inside anything, but only close in.',
  fire: { cooldown: 0.45 },
  motor: { type: 'boost', delay: 0.08, thrust: 300, burn: 1.7, coast: 95, vmin: 190, vmax: 760 },
  seek: {
    type: 'heat', guide: 'pro', lead: 0.9, cone: 0.3, range: 2600, min: 200, gimbal: 2.2, start: 0.14,
    lock: [0.35, 0.5, 0.75], turn: { me: [2.9, 2.5, 2.1], wing: 1.6, foe: [0.8, 1.0, 1.25] }, life: 5.5,
    fooledBy: { flare: 0.55, tow: 0.5, ridge: 1, cloud: 1, sun: 0.35 },
  },
  warhead: { dmg: { me: 72, wing: 65, foe: [28, 38, 52] }, fuse: 'hit', snow: 0.4 },
  look: {
    trail: 'whip', flame: { len: 2, r: 0.09, at: 1.34 }, flash: 40, light: { c: [1, 0.66, 0.4], k: 240, r: 13 },
    boom: ['fireball', 0.34], impact: 'blast',
  },
  sound: { fire: 'swish', hit: 'boom' },
  hud: { reticle: 'wide', warn: 'missile' },
  say: { lock: ['Fox two!'] },
  ai: { min: 350, max: 1700, cone: 0.55, chance: 0.8, against: 'air' },
  film: {
    title: 'Whiplash', launch: ['rail', 'wing', 'nose'], ride: ['mchase', 'mside', 'mfront', 'orbitS'],
    hit: ['bullet', 'side', 'smash', 'under'],
  },
  paint: {
    base: '#8d9496', bands: [[-0.95, -0.9, '#b08c2c'], [0.3, 0.33, '#6b4a2b']], seams: [-0.62, 0.12, 0.9],
    marks: [{ z: -0.5, clock: 0.04, w: 0.15 }, { z: 0.42, clock: 0.55, w: 0.13, lines: 2 }],
  },
  // A teal dome, four long strakes, tail fins and copper thrust vanes at the nozzle.
  model(k) {
    k.body(-1.05, 1.3, 0.08);
    k.nose('dome', -1.05, 0.08, 0.1, 'teal');
    k.band(-1.045, 0.012, 0.08, 'black');
    k.fins(4, { z: -0.85, root: 1.45, tip: 1.3, span: 0.035, sweep: 0.1, r: 0.08, t: 0.006 });
    k.fins(4, { z: 1.0, root: 0.24, tip: 0.09, span: 0.1, sweep: 0.15, r: 0.08, t: 0.01 });
    k.nozzle(1.26, 0.075, 0.08);
    k.fins(4, { z: 1.33, root: 0.09, tip: 0.06, span: 0.04, sweep: 0.02, r: 0.055, t: 0.007, mat: 'copper', phase: 0 });
    k.lugs(-0.3, 0.45, 0.08);
  },
};
