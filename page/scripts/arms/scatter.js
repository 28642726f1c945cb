// The Scatter dispenser, and the bomblet it rains along its track.
export const bomblet = {
  id: 'bomblet', name: 'Bomblet', short: 'BLT', kind: 'round', tags: [],
  blurb: 'One of the forty a Scatter rains down.',
  round: { speed: 0, life: 14, gravity: 9.81, drag: 0.25, dmg: 24 },
  warhead: { dmg: { me: 38, wing: 34, foe: 13 }, radius: 17, snow: 0.02 },
  look: { impact: 'bomblet', boom: ['pop', 0.32], tracer: { us: [2.4, 1.7, 0.9], foe: [2.4, 1.7, 0.9], w: 0.05, len: 0.012 } },
  sound: { hit: 'burst' },
  film: { title: 'Scatter' },
  // An olive ball with a yellow band and its little fuse.
  model(k) {
    k.ball(0.05, 0, 0, 0, 'olive');
    k.band(0, 0.016, 0.05, 'yellow');
    k.tube(0.009, 0.022, 0, 0, -0.058, 'steel');
  },
};

export default {
  id: 'scatter', name: 'Scatter', short: 'CLST', kind: 'bomb', tags: ['pylon', 'heavy'], load: 1, reload: 1.8,
  blurb: 'Cluster dispenser. Opens above the ground and carpets a strip the length of a runway. Weak on anything armoured.',
  fire: { cooldown: 0.4 },
  motor: { type: 'fall', drag: 0.03 },
  seek: { type: 'none', life: 40 },
  warhead: { dmg: 0, fuse: ['ground', 210], arm: 0.9, splits: { into: 'bomblet', n: 40, pattern: 'strip' }, snow: 0 },
  look: { trail: 'none', boom: ['split', 0.3], impact: 'blast' },
  sound: { fire: 'clunk', hit: 'burst' },
  hud: { reticle: 'ccip', warn: 'none' },
  ai: { max: 3200, against: 'ground', aim: 'ccip', chance: 1, gap: 3 },
  film: { title: 'Scatter', launch: ['drop', 'flyby'], ride: ['mchase', 'bombfall'], hit: ['wide', 'ground'] },
  paint: {
    base: '#7c8580', hazard: [0.62, 0.72], grime: 0.8, seams: [-0.76, 0.76],
    marks: [{ z: -0.5, clock: 0.55, w: 0.2 }, { z: 0.2, clock: 0.04, w: 0.16, tri: true }],
  },
  // A dispenser whose two half-shell doors, hinged along the top, close over 18 bomblets.
  model(k) {
    k.nose('ogive', -0.76, 0.2, 0.36);
    k.lathe([[0.76, 0.2], [0.98, 0.16], [1.1, 0.1], [1.1, 0.1], [1.1, 0]], 'paint', { seg: 28 });
    k.fins(4, { z: 0.74, root: 0.32, tip: 0.18, span: 0.16, sweep: 0.14, r: 0.16, t: 0.012 });
    k.box(0.05, 0.05, 1.52, 0, 0.18, 0, 'grey');
    k.box(0.03, 0.03, 1.52, 0, -0.185, 0, 'grey');
    for (let i = 0; i < 18; i++) {
      const x = -0.1 + 0.1 * (i % 3), z = -0.6 + 0.24 * Math.floor(i / 3);
      k.ball(0.05, x, -0.04, z, 'olive');
      k.at(x, -0.04, 0, (k) => k.band(z, 0.016, 0.05, 'yellow'));
    }
    const door = (from) => (k) => {
      k.lathe([[-0.76, 0.2], [0.76, 0.2]], 'paint', { seg: 14, from, arc: Math.PI });
      k.lathe([[0.76, 0.19], [-0.76, 0.19]], 'grey', { seg: 14, from, arc: Math.PI });
    };
    k.part('doorR', [0, 0.2, 0], door(-Math.PI / 2));
    k.part('doorL', [0, 0.2, 0], door(Math.PI / 2));
    k.lugs(-0.3, 0.45, 0.2);
  },
};
