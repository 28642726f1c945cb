// The Tagalong: a towed decoy that takes one missile's hit.
export default {
  id: 'tagalong', name: 'Tagalong', short: 'TOW', kind: 'decoy', tags: ['decoy'], load: 3, reload: 1.5,
  blurb: 'Towed decoy. Trails a hundred metres behind you and takes the hit. Each one stops one missile, radar or heat.',
  fire: { cooldown: 0.8 },
  decoy: { as: 'tow', n: 1, life: 26, reach: 2600, odds: { foe: 0.6, us: [0.9, 0.8, 0.68] }, cable: 95, reel: 1.6 },
  look: { boom: ['pop', 0.3] },
  sound: { fire: 'clunk' },
  film: { title: 'Tagalong' },
  paint: { base: '#c9b04a', bands: [{ at: -0.1, w: 0.03, c: '#111111' }, { at: 0.1, w: 0.03, c: '#111111' }] },
  model(k) { k.body(-0.42, 0.34, 0.055); k.fins(); },
};
