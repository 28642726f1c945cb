// The Sledge: the iron bomb, aimed by the falling line.
// The paint's drab for the tail, which the paint does not reach.
const DRAB = [0.076, 0.091, 0.061, 0.12, 0.5];

export default {
  id: 'sledge', name: 'Sledge', short: 'BOMB', kind: 'bomb', tags: ['pylon', 'heavy'], load: 1, reload: 1.6,
  blurb: 'Iron bomb. The falling line shows where it lands. The biggest bang you can carry, if you can fly it in.',
  fire: { cooldown: 0.3 },
  motor: { type: 'fall', drag: 0.012 },
  seek: { type: 'none', life: 40 },
  warhead: { dmg: { me: 460, wing: 400, foe: 150 }, radius: 55, fuse: 'hit', arm: 0.6, snow: 1 },
  look: { trail: 'none', boom: ['bomb', 2.5], impact: 'blast' },
  sound: { fire: 'clunk', hit: 'heavy' },
  hud: { reticle: 'ccip', warn: 'none' },
  ai: { max: 3200, against: 'ground', aim: 'ccip', chance: 1, gap: 2 },
  film: { title: 'Sledge', launch: ['drop', 'flyby'], ride: ['mchase', 'bombfall'], hit: ['wide', 'ground', 'side'] },
  paint: {
    base: '#4e5546', grime: 1, bands: [[-0.86, -0.82, '#c9a227'], [-0.76, -0.72, '#c9a227']], seams: [-0.45, 0.55],
    marks: [{ z: -0.3, clock: 0.55, w: 0.22 }, { z: 0.1, clock: 0.05, w: 0.16, tri: true }], panels: [[0.0, 0.3, 0.25, 0.12]],
  },
  // A low-drag bomb: a long ogive, a tail cone with four fins in a ring tail, and a brass
  // fuse wire from the nose fuse to the front lug.
  model(k) {
    k.lathe([[-1.12, 0], [-1.12, 0.028], [-1.12, 0.028], [-1.0, 0.085], [-0.8, 0.15], [-0.55, 0.19], [-0.35, 0.198], [0.45, 0.198], [0.8, 0.175], [1.15, 0.12]], 'paint', { seg: 30 });
    k.lathe([[1.15, 0.12], [1.42, 0.065], [1.42, 0.065], [1.42, 0]], DRAB, { seg: 30 });
    k.tube(0.022, 0.05, 0, 0, -1.13, 'steel');
    k.fins(4, { z: 1.0, root: 0.4, tip: 0.28, span: 0.105, sweep: 0.1, r: 0.1, t: 0.012, mat: DRAB });
    k.lathe([[1.25, 0.198], [1.25, 0.21], [1.25, 0.21], [1.39, 0.21], [1.39, 0.21], [1.39, 0.198], [1.39, 0.198], [1.25, 0.198]], DRAB, { seg: 30 });
    k.wires([[0, 0.024, -1.12], [0.01, 0.09, -1.0], [0.012, 0.17, -0.78], [0.006, 0.205, -0.5], [0, 0.21, -0.34]], 0.004, 'brass');
    k.lugs(-0.3, 0.45, 0.198);
  },
};
