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
  paint: {
    base: '#24313c', bands: [[0.25, 0.3, '#3fa8d8'], [0.92, 0.97, '#3fa8d8']], seams: [0.05, 0.7],
    marks: [{ z: 0.4, clock: 0.05, w: 0.16, c: '#3fa8d8' }, { z: -0.1, clock: 0.55, w: 0.12, lines: 2 }],
  },
  // A ceramic blunt nose, four copper coil bands and a band that glows blue.
  model(k) {
    k.body(-0.8, 1.35, 0.11);
    k.nose('blunt', -0.8, 0.11, 0.17, 'ceramic');
    for (const z of [-0.62, -0.53, -0.44, -0.35]) k.band(z, 0.05, 0.11, 'copper');
    k.band(-0.2, 0.035, 0.111, 'lampblue');
    k.fins(4, { z: 0.95, root: 0.3, tip: 0.12, span: 0.15, sweep: 0.17, r: 0.11, t: 0.012 });
    k.conduit(-0.3, 0.9, 0.11, 1.2, 'dark', 0.022);
    k.nozzle(1.3, 0.1, 0.09);
    k.lugs(-0.2, 0.6, 0.11);
  },
};
