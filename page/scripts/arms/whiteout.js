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
  paint: { base: '#d9dddc', bands: [{ at: -0.3, w: 0.04, c: '#2f6db3' }], squares: [{ at: 0.4 }] },
  model(k) { k.body(-0.66, 0.95, 0.15); k.nose('spike', -0.66, 0.04, 0.56); k.fins(); k.lugs(-0.2, 0.45, 0.15); },
};
