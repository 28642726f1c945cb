// The Hailstorm: eight micro-missiles a press, shared over up to four locked targets.
export default {
  id: 'hail', name: 'Hailstorm', short: 'SWRM', kind: 'missile', tags: ['pylon', 'heavy', 'bay', 'special'], load: 16, reload: 0.3,
  blurb: 'Ripples eight micro-missiles that split up between everyone in front of you. Each one only stings.',
  fire: { cooldown: 2.4, salvo: 8, gap: 0.075, spread: 0.1 },
  motor: { type: 'sustain', delay: 0.05, thrust: 430, burn: 0.95, thrust2: 4, burn2: 3.4, coast: 60, vmin: 170, vmax: 640 },
  seek: {
    type: 'heat', guide: 'swarm', lead: 0.85, weave: 0.34, cone: 0.85, range: 2800, min: 250, gimbal: 1.5, start: 0.16,
    multi: 4, lock: [0.5, 0.8, 1.1], turn: { me: [1.7, 1.45, 1.2], wing: 1, foe: [0.55, 0.7, 0.9] }, life: 6.5,
    fooledBy: { flare: 0.8, tow: 0.7, ridge: 1, cloud: 1, sun: 0.4 },
  },
  warhead: { dmg: { me: 19, wing: 17, foe: [7, 9, 13] }, radius: 7, fuse: 'hit', snow: 0.05 },
  look: {
    trail: 'wisp', flame: { len: 0.9, r: 0.045, at: 0.4 }, flash: 26, light: { c: [1, 0.62, 0.3], k: 60, r: 8 },
    boom: ['pop', 0.17], impact: 'blast',
  },
  sound: { fire: 'fizz', hit: 'burst' },
  hud: { reticle: 'multi', warn: 'swarm' },
  say: { lock: ['Fox two, missile away.'] },
  ai: { min: 500, max: 2300, cone: 0.93, chance: 0.6, against: 'air' },
  film: {
    title: 'Hailstorm', scale: 2.8, launch: ['swarmout', 'rail', 'wing'], ride: ['swarm', 'mchase', 'vfront', 'vtail'],
    hit: ['bullet', 'side', 'under'],
  },
  paint: {
    base: '#59605a', grime: 0.8, bands: [[-0.7, -0.66, '#b08c2c']], seams: [-0.35, 0.35],
    marks: [{ z: -0.2, clock: 0.04, w: 0.18 }, { z: 0.4, clock: 0.55, w: 0.14, tri: true }],
  },
  // The micro-missile: sand, with a ruby seeker dome; it leaves from a pod of sixteen.
  model(k) {
    k.body(-0.345, 0.36, 0.028, 'sand', 0.004);
    k.nose('dome', -0.345, 0.028, 0.035, 'ruby');
    k.fins(4, { z: 0.2, root: 0.13, tip: 0.05, span: 0.04, sweep: 0.07, r: 0.028, t: 0.004, mat: 'sand' });
    k.nozzle(0.355, 0.024, 0.025);
  },
  pod(k) {
    k.pod(16, { r: 0.2, tube: 0.037, len: 1.45 });
    k.band(-0.62, 0.03, 0.2).band(0.62, 0.03, 0.2);
    k.slab(0.09, 0.04, 1.1, 0, 0.205, 0, 'grey', 0.3);
    k.lugs(-0.3, 0.32, 0.2);
  },
};
