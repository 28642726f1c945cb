// The Icicles: a rocket pod rippled while the button is held.
export default {
  id: 'icicle', name: 'Icicles', short: 'RKT', kind: 'rocket', tags: ['pylon', 'heavy'], load: 14, reload: 0.25,
  blurb: 'Rocket pod. Hold the button to ripple them. No lock, no warning, all aim. Great on buildings.',
  fire: { rate: 8, hold: true, spread: 0.006, kick: 0.12 },
  motor: { type: 'boost', delay: 0.03, thrust: 640, burn: 0.75, coast: 55, vmin: 200, vmax: 860, droop: 5 },
  seek: { type: 'none', life: 5 },
  warhead: { dmg: { me: 48, wing: 40, foe: 18 }, radius: 11, fuse: 'hit', snow: 0.12 },
  look: {
    trail: 'rocket', flame: { len: 1.4, r: 0.06, at: 0.63 }, flash: 34, light: { c: [1, 0.6, 0.28], k: 120, r: 10 },
    boom: ['ground', 0.36], impact: 'blast',
  },
  sound: { fire: 'chuff', hit: 'burst' },
  hud: { reticle: 'rocket', warn: 'none' },
  ai: { min: 350, max: 1700, cone: 0.997, chance: 0.9, against: 'any', burst: 6, gap: 4 },
  film: { title: 'Icicles', launch: ['wing', 'rail', 'nose'], ride: ['mchase', 'shoulder', 'vfront'], hit: ['bullet', 'side', 'under'] },
  paint: {
    base: '#6d7468', grime: 1, seams: [-0.55, 0.55], bands: [[-0.9, -0.86, '#c9b04a']],
    marks: [{ z: -0.3, clock: 0.04, w: 0.2 }, { z: 0.3, clock: 0.55, w: 0.16, tri: true }],
  },
  // The rocket: an olive ogive and four thin wrap-around fins at the tail.
  model(k) {
    k.body(-0.4, 0.48, 0.034, 'white', 0.004);
    k.nose('ogive', -0.4, 0.034, 0.12, 'olive');
    k.band(-0.1, 0.012, 0.034, 'olive');
    k.fins(4, { z: 0.36, root: 0.11, tip: 0.1, span: 0.03, sweep: 0.01, r: 0.034, t: 0.003, mat: 'steel', cant: 0.18 });
    k.nozzle(0.48, 0.03, 0.04);
  },
  pod(k) {
    k.pod(14, { r: 0.205, tube: 0.038, len: 1.95 });
    k.band(-0.86, 0.03, 0.205).band(0.86, 0.03, 0.205);
    k.slab(0.09, 0.04, 1.3, 0, 0.21, 0, 'grey', 0.3);
    k.lugs(-0.4, 0.4, 0.205);
  },
};
