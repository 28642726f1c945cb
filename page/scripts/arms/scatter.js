// The Scatter dispenser, and the bomblet it rains along its track.
export const bomblet = {
  id: 'bomblet', name: 'Bomblet', short: 'BLT', kind: 'round', tags: [],
  blurb: 'One of the forty a Scatter rains down.',
  round: { speed: 0, life: 14, gravity: 9.81, drag: 0.25, dmg: 24 },
  warhead: { dmg: { me: 38, wing: 34, foe: 13 }, radius: 17, snow: 0.02 },
  look: { impact: 'bomblet', boom: ['pop', 0.32], tracer: { us: [2.4, 1.7, 0.9], foe: [2.4, 1.7, 0.9], w: 0.05, len: 0.012 } },
  sound: { hit: 'burst' },
  film: { title: 'Scatter' },
  paint: { base: '#5b6340', bands: [{ at: 0, w: 0.015, c: '#d8b02a' }] },
  model(k) { k.ball(0.05); },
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
  paint: { base: '#7c8580', hazard: [{ from: 0.62, to: 0.72 }], grime: 0.8 },
  model(k) {
    k.part('doorR', [0, 0, 0], (k) => k.body(-1.1, 1.1, 0.2));
    k.part('doorL', [0, 0, 0], (k) => k.body(-1.1, 1.1, 0.2));
    k.lugs(-0.3, 0.45, 0.2);
  },
};
