// The Skewer: a rail gun charged while held and fired on release, through everyone in line.
export default {
  id: 'skewer', name: 'Skewer', short: 'RAIL', kind: 'rail', tags: ['gun', 'special'], load: 16, reload: 0.7,
  blurb: 'Rail gun. Hold to charge, let go to fire. Arrives instantly and goes through everyone in line, but you get one shot at a time.',
  fire: { charge: 0.85, cooldown: 1.6, hold: true, kick: 1.1, recoil: 14 },
  beam: {
    dmg: { me: 105, wing: 70, foe: [30, 40, 55] }, range: 5200, r: 4.2, assist: 0.012, c: [40, 26, 60], w: 0.3,
    fade: 0.85, pierce: 0.8,
  },
  warhead: { snow: 0.5 },
  look: { muzzle: 'rail', impact: 'pierce', light: { c: [0.75, 0.6, 1], k: 900, r: 30 } },
  sound: { charge: 'charge', fire: 'rail', hit: 'crack' },
  hud: { reticle: 'charge', warn: 'none' },
  ai: { max: 3800, cone: 0.9994, against: 'any', gap: 5, chance: 0.8 },
  film: {
    title: 'Skewer', launch: ['nose', 'wing', 'orbitS'], ride: ['shoulder', 'beamline', 'vfront'],
    hit: ['side', 'bullet'], impact: 'pierce',
  },
  paint: { base: '#383d44', bands: [{ at: 0.8, w: 0.05, c: '#7a4bc2' }] },
  model(k) {
    k.box(0.05, 0.05, 2.5, 0.06, 0, -0.4);
    k.box(0.05, 0.05, 2.5, -0.06, 0, -0.4);
    k.ring(9, () => {});
    k.body(0.6, 1.2, 0.12);
  },
};
