// The Blackout: a pulse missile that knocks out the electronics of everyone in the flash.
export default {
  id: 'blackout', name: 'Blackout', short: 'EMP', kind: 'missile', tags: ['pylon', 'heavy', 'bay'], load: 1, reload: 2.6,
  blurb: 'Pulse missile. Barely scratches paint, but every jet in the flash falls out of the fight for a few seconds.',
  fire: { cooldown: 0.9 },
  motor: { type: 'boost', delay: 0.18, thrust: 210, burn: 3.2, coast: 45, vmin: 180, vmax: 760 },
  seek: {
    type: 'radar', guide: 'lead', lead: 0.92, cone: 0.9, range: 5200, min: 500, gimbal: 1.25,
    lock: [0.7, 1, 1.4], turn: { me: [1.15, 1, 0.85], wing: 0.75, foe: [0.38, 0.48, 0.6] }, life: 11,
    fooledBy: { chaff: 0.8, tow: 0.8, ridge: 1, notch: 0.4 },
  },
  warhead: { dmg: 14, radius: 190, fuse: ['near', 70], emp: 6, snow: 0 },
  look: {
    trail: 'smoke', flame: { len: 2.6, r: 0.11, at: 1.38, tint: [0.45, 0.75, 1.4] }, flash: 34, tint: [0.45, 0.72, 1],
    light: { c: [0.4, 0.7, 1], k: 260, r: 15 }, boom: ['emp', 1], impact: 'none',
  },
  sound: { fire: 'whoosh', hit: 'emp' },
  hud: { reticle: 'lock', warn: 'emp' },
  say: { lock: ['Fox two, missile away.'] },
  ai: { min: 900, max: 3800, cone: 0.93, chance: 0.5, against: 'air' },
  film: {
    title: 'Blackout', launch: ['rail', 'wing'], ride: ['mside', 'mchase', 'vfront'], hit: ['side', 'bullet'], impact: 'spark',
  },
  paint: { base: '#24313c', bands: [{ at: -0.2, w: 0.05, c: '#3fa8d8' }, { at: 0.5, w: 0.05, c: '#3fa8d8' }] },
  model(k) { k.body(-0.8, 1.35, 0.11); k.nose('blunt', -0.8, 0.11, 0.12); k.fins(); k.lugs(-0.2, 0.6, 0.11); },
};
