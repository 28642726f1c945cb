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
  paint: {
    base: '#383d44', bands: [[0.98, 1.04, '#7a4bc2']], seams: [0.62, 1.18], grime: 0.6,
    marks: [{ z: 0.7, clock: 0.05, w: 0.16 }, { z: 0.75, clock: 0.55, w: 0.14, tri: true }],
  },
  // Twin rails with copper strips in nine collars, a painted breech with copper tubes,
  // and the blue glow in the channel between the rails.
  model(k) {
    for (const s of [-1, 1]) {
      k.box(0.04, 0.06, 2.5, s * 0.048, 0, -0.8, 'steel');
      k.box(0.006, 0.03, 2.45, s * 0.027, 0, -0.8, 'copper');
    }
    k.box(0.012, 0.012, 2.4, 0, 0, -0.8, 'lampblue');
    for (let i = 0; i < 9; i++) {
      const z = -1.95 + i * 0.29;
      k.lathe([[z - 0.022, 0.082], [z - 0.022, 0.096], [z - 0.022, 0.096], [z + 0.022, 0.096], [z + 0.022, 0.096], [z + 0.022, 0.082]], 'dark', { seg: 20 });
    }
    k.body(0.45, 1.3, 0.13);
    k.band(0.5, 0.04, 0.13, 'lampblue');
    k.nose('flat', 0.45, 0.13, 0.12, 'dark');
    for (const s of [-1, 1]) k.tube(0.016, 0.78, s * 0.135, -0.03, 0.86, 'copper');
    k.wires([[0.12, 0.08, 1.25], [0.06, 0.14, 1.12], [0, 0.14, 0.95]], 0.012);
    k.lugs(0.6, 1.15, 0.13);
  },
};
