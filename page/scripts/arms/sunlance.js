// The Sunlance: a beam that hits the instant it touches and overheats in under three seconds.
export default {
  id: 'sunlance', name: 'Sunlance', short: 'BEAM', kind: 'beam', tags: ['gun', 'special'], load: 100, reload: 0.03,
  blurb: 'Beam weapon. Hits the instant you squeeze, but you must hold it on him. Three seconds and it overheats. Cloud soaks it up.',
  fire: { hold: true, heat: 0.36, cool: 0.24, kick: 0.05 },
  beam: { dps: { me: 95, wing: 60, foe: 24 }, range: 2300, r: 5, assist: 0.028, cloud: true, c: [5, 34, 60], w: 0.16 },
  look: { muzzle: 'lance', impact: 'burn', light: { c: [0.25, 0.8, 1], k: 220, r: 16 } },
  sound: { loop: 'beam', end: 'beamoff' },
  hud: { reticle: 'beam', warn: 'beam' },
  ai: { max: 1500, cone: 0.9992, against: 'any', burst: 1.1, gap: 2.6 },
  film: {
    title: 'Sunlance', launch: ['wing', 'nose', 'orbitS'], ride: ['beamline', 'shoulder', 'vtail'],
    hit: ['side', 'bullet'], impact: 'burn',
  },
  paint: {
    base: '#cfd3d2', bands: [[0.95, 1.02, '#b3262a']], seams: [-0.5, 1.2], grime: 0.5,
    marks: [{ z: -0.4, clock: 0.05, w: 0.18 }, { z: 1.08, clock: 0.55, w: 0.14, tri: true }],
  },
  // A body whose front is a dark eye with a teal lens, and seven pairs of cooling rings.
  model(k) {
    k.body(-0.72, 1.4, 0.18);
    k.band(-0.66, 0.04, 0.18, 'dark');
    k.part('eye', [0, 0, -0.72], (k) => {
      k.ball(0.14, 0, 0, -0.68, 'dark');
      k.lathe([[-0.83, 0], [-0.828, 0.05], [-0.815, 0.085], [-0.8, 0.1]], 'teal', { seg: 24 });
      k.lathe([[-0.8, 0.1], [-0.8, 0.115], [-0.79, 0.118]], 'steel', { seg: 24 });
    });
    for (let i = 0; i < 7; i++) {
      for (const z of [0.06 + i * 0.13, 0.1 + i * 0.13]) {
        k.lathe([[z - 0.005, 0.18], [z - 0.005, 0.232], [z - 0.005, 0.232], [z + 0.005, 0.232], [z + 0.005, 0.232], [z + 0.005, 0.18]], 'alloy', { seg: 26 });
      }
    }
    k.nozzle(1.38, 0.09, 0.06, 'dark');
    k.wires([[0.1, 0.14, 1.3], [0.14, 0.2, 1.2], [0.06, 0.23, 1.05]], 0.014);
    k.lugs(0.1, 0.8, 0.18);
  },
};
