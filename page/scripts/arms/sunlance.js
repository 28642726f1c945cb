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
  paint: { base: '#cfd3d2', bands: [{ at: 0.9, w: 0.05, c: '#b3262a' }] },
  model(k) {
    k.body(-0.72, 1.4, 0.18);
    k.part('eye', [0, 0, -0.72], (k) => k.ball(0.12));
    k.ring(7, (k) => k.fins());
  },
};
