// The Tagalong: a towed decoy that takes one missile's hit.
export default {
  id: 'tagalong', name: 'Tagalong', short: 'TOW', kind: 'decoy', tags: ['decoy'], load: 3, reload: 1.5,
  blurb: 'Towed decoy. Trails a hundred metres behind you and takes the hit. Each one stops one missile, radar or heat.',
  fire: { cooldown: 0.8 },
  decoy: { as: 'tow', n: 1, life: 26, reach: 2600, odds: { foe: 0.6, us: [0.9, 0.8, 0.68] }, cable: 95, reel: 1.6 },
  look: { boom: ['pop', 0.3] },
  sound: { fire: 'clunk' },
  film: { title: 'Tagalong' },
  paint: { base: '#c9b04a', bands: [[-0.22, -0.19, '#111111'], [0.06, 0.09, '#111111']], seams: [-0.05], grime: 0.5 },
  // A slim dart with copper strips, fins, a red lamp at the tail and its steel leader wire.
  model(k) {
    k.body(-0.3, 0.34, 0.055);
    k.nose('ogive', -0.3, 0.055, 0.12);
    k.ring(3, (k) => k.conduit(-0.26, 0.16, 0.055, 0, 'copper', 0.01), Math.PI / 3);
    k.fins(4, { z: 0.14, root: 0.17, tip: 0.08, span: 0.08, sweep: 0.09, r: 0.055, t: 0.006, mat: [0.58, 0.43, 0.07, 0.12, 0.45] });
    k.ball(0.014, 0, 0, 0.352, 'lampred');
    k.wires([[0, 0, -0.42], [0, 0.008, -0.6], [0, 0.03, -0.85], [0, 0.06, -1.05]], 0.0035, 'steel');
  },
};
