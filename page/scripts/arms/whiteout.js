// The Whiteout: an avalanche charge; the bang is small, the slide does the work.
export default {
  id: 'whiteout', name: 'Whiteout', short: 'SNOW', kind: 'bomb', tags: ['pylon', 'heavy'], load: 1, reload: 2,
  blurb: 'Avalanche charge. Put it high on a loaded slope and the whole face comes down on whatever is hiding in the valley.',
  fire: { cooldown: 0.5 },
  motor: { type: 'late', delay: 0.5, thrust: 330, burn: 1.1, coast: 20, vmin: 60, vmax: 620, droop: 7 },
  seek: { type: 'none', life: 20 },
  warhead: { dmg: { me: 60, wing: 60, foe: 25 }, radius: 30, fuse: 'hit', arm: 0.4, snow: 'shock' },
  look: {
    trail: 'smoke', flame: { len: 2.4, r: 0.13, at: 1.0 }, flash: 38, light: { c: [1, 0.62, 0.32], k: 260, r: 14 },
    boom: ['snow', 1.4], impact: 'blast',
  },
  sound: { fire: 'clunk', hit: 'thud' },
  hud: { reticle: 'slope', warn: 'none' },
  ai: { against: 'none' },
  film: { title: 'Whiteout', launch: ['drop', 'flyby'], ride: ['mchase', 'mside'], hit: ['wide', 'ground'] },
  paint: {
    base: '#d9dddc', bands: [[-0.45, -0.4, '#2f6db3'], [0.34, 0.38, '#2f6db3']], squares: [0.0], seams: [-0.2, 0.6],
    marks: [{ z: -0.35, clock: 0.55, w: 0.18 }, { z: 0.45, clock: 0.05, w: 0.14, tri: true }], grime: 0.5,
  },
  // A long steel penetrator in front of a short body, three strakes and blue fins.
  model(k) {
    k.lathe([[-1.22, 0], [-1.2, 0.014], [-1.1, 0.03], [-0.84, 0.042], [-0.8, 0.042], [-0.8, 0.042], [-0.72, 0.1], [-0.66, 0.14]], 'steel', { seg: 24 });
    k.body(-0.66, 0.95, 0.15);
    k.fins(3, { z: -0.55, root: 0.85, tip: 0.75, span: 0.03, sweep: 0.08, r: 0.15, t: 0.006, mat: 'white', phase: Math.PI / 2 });
    k.fins(4, { z: 0.62, root: 0.3, tip: 0.15, span: 0.16, sweep: 0.14, r: 0.15, t: 0.012, mat: 'blue' });
    k.nozzle(0.92, 0.12, 0.09);
    k.lugs(-0.2, 0.45, 0.15);
  },
};
