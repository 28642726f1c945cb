// The Sledge: the iron bomb, aimed by the falling line.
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
  paint: { base: '#4e5546', bands: [{ at: -0.9, w: 0.04, c: '#c9a227' }, { at: -0.8, w: 0.04, c: '#c9a227' }], grime: 1 },
  model(k) { k.body(-1.12, 1.15, 0.198); k.nozzle(1.15, 0.12, 0.27); k.fins(); k.lugs(-0.3, 0.45, 0.198); },
};
