// The Lurker: a sky mine that hangs under its canopy and jumps at whoever comes close.
export default {
  id: 'lurker', name: 'Lurker', short: 'MINE', kind: 'mine', tags: ['pylon', 'heavy', 'special'], load: 2, reload: 1.2,
  blurb: 'Sky mine. Drops behind you, hangs there for forty seconds, and jumps at whoever comes close. For people who follow you.',
  chute: true,
  fire: { cooldown: 0.6 },
  motor: { type: 'hang', thrust: 520, burn: 4, coast: 60, vmin: 0, vmax: 640 },
  seek: {
    type: 'heat', guide: 'pro', lead: 0.9, watch: true, arm: 1.1, range: 520, gimbal: 2.6, start: 0.1,
    turn: { me: [2.6, 2.3, 2], wing: 2, foe: [0.8, 1, 1.2] }, life: 42, fooledBy: { flare: 0.7, ridge: 1 },
  },
  warhead: { dmg: { me: 78, wing: 70, foe: [28, 40, 54] }, radius: 26, fuse: ['near', 13], snow: 0.2 },
  look: {
    trail: 'whip', flame: { len: 1.8, r: 0.09, at: 0.5 }, flash: 36, light: { c: [1, 0.5, 0.3], k: 200, r: 12 },
    boom: ['flak', 0.6], impact: 'blast',
  },
  sound: { fire: 'clunk', wake: 'swish', hit: 'boom' },
  hud: { reticle: 'mine', warn: 'mine' },
  ai: { min: 150, max: 1300, against: 'tail', chance: 0.7, gap: 7 },
  film: { title: 'Lurker', launch: ['drop', 'flyby'], ride: ['mside', 'vfront', 'tele'], hit: ['bullet', 'side', 'under'] },
  paint: {
    base: '#2b3034', hazard: [-0.08, 0.1], seams: [0.22],
    marks: [{ z: 0.16, clock: 0.05, w: 0.12, c: '#d8b02a' }, { z: 0.16, clock: 0.55, w: 0.12, c: '#d8b02a', tri: true }],
  },
  // A squat mine with a ruby dome, four amber eyes round it and a red lamp band.
  model(k) {
    k.body(-0.42, 0.42, 0.15);
    k.nose('dome', -0.42, 0.15, 0.1, 'ruby');
    k.band(-0.41, 0.025, 0.15, 'dark');
    k.ring(4, (k) => k.ball(0.024, 0, 0.142, -0.3, 'amber', 0.6), Math.PI / 4);
    k.band(0.34, 0.03, 0.151, 'lampred');
    k.fins(4, { z: 0.2, root: 0.18, tip: 0.08, span: 0.06, sweep: 0.07, r: 0.15, t: 0.01 });
    k.nozzle(0.38, 0.11, 0.08);
    k.lugs(-0.15, 0.15, 0.15);
  },
};
