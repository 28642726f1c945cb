// The Thunderclap: a flak rocket that rides the shooter's nose and bursts near anyone.
export default {
  id: 'thunder', name: 'Thunderclap', short: 'FLAK', kind: 'rocket', tags: ['pylon', 'heavy'], load: 2, reload: 1.3,
  blurb: 'Flak rocket. It flies where your nose points and bursts when anyone is near. Made for bunched-up groups.',
  fire: { cooldown: 0.8, spread: 0.002 },
  motor: { type: 'boost', delay: 0.1, thrust: 300, burn: 2.1, coast: 50, vmin: 190, vmax: 720 },
  seek: {
    type: 'command', guide: 'beam', start: 0.2, turn: { me: [1.3, 1.1, 0.95], wing: 0.7, foe: [0.35, 0.45, 0.55] },
    life: 5.2, fooledBy: {},
  },
  warhead: { dmg: { me: 68, wing: 60, foe: [26, 36, 48] }, radius: 62, fuse: ['near', 30], snow: 0.3 },
  look: {
    trail: 'dark', flame: { len: 2.8, r: 0.13, at: 1.1 }, flash: 40, light: { c: [1, 0.55, 0.25], k: 300, r: 15 },
    boom: ['flakbig', 1], impact: 'blast',
  },
  sound: { fire: 'roar', hit: 'crackle' },
  hud: { reticle: 'steer', warn: 'none' },
  ai: { min: 600, max: 2200, cone: 0.985, chance: 0.6, against: 'air' },
  film: { title: 'Thunderclap', launch: ['rail', 'wing', 'nose'], ride: ['mchase', 'mside', 'vfront'], hit: ['bullet', 'under', 'burst'] },
  paint: {
    base: '#7a3324', bands: [[-0.52, -0.47, '#d8d6cc'], [0.45, 0.5, '#d8d6cc']], seams: [-0.2, 0.62], grime: 0.7,
    marks: [{ z: -0.38, clock: 0.05, w: 0.16, c: '#d8d6cc' }, { z: 0.1, clock: 0.55, w: 0.18, c: '#d8d6cc', tri: true }],
  },
  // A dark ogive nose with four amber proximity windows.
  model(k) {
    k.body(-0.62, 1.05, 0.13);
    k.nose('ogive', -0.62, 0.13, 0.34, 'dark');
    k.ring(4, (k) => k.ball(0.022, 0, 0.106, -0.78, 'amber', 1.8), Math.PI / 4);
    k.band(-0.6, 0.02, 0.13, 'dark');
    k.fins(4, { z: 0.66, root: 0.32, tip: 0.16, span: 0.17, sweep: 0.15, r: 0.13, t: 0.014 });
    k.nozzle(1.0, 0.115, 0.1);
    k.lugs(-0.1, 0.6, 0.13);
  },
};
