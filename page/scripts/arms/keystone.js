// The Keystone: a laser glide bomb whose wings swing out after release.
const smooth = (x) => (x <= 0 ? 0 : x >= 1 ? 1 : x * x * (3 - 2 * x));

export default {
  id: 'keystone', name: 'Keystone', short: 'GLD', kind: 'bomb', tags: ['heavy', 'pylon'], load: 1, reload: 3,
  blurb: 'Laser glide bomb. Drop it from a long way out and it finds the building. Cloud or a ridge in your line of sight blinds it.',
  fire: { cooldown: 0.8 },
  motor: { type: 'glide', delay: 0.45, coast: 1.5, vmin: 110, vmax: 420, droop: 9.81 },
  seek: {
    type: 'laser', guide: 'top', top: 0.5, lead: 1, ground: true, cone: 0.8, range: 9000, min: 500,
    lock: [0.5, 0.7, 1], turn: { me: 0.62, wing: 0.6, foe: 0.45 }, gimbal: 1.5, start: 0.5, life: 45,
    fooledBy: { ridge: 1, cloud: 1 },
  },
  warhead: { dmg: { me: 330, wing: 300, foe: 120 }, radius: 38, fuse: 'hit', snow: 1 },
  look: { trail: 'vapour', boom: ['bomb', 1.9], impact: 'blast' },
  sound: { fire: 'clunk', hit: 'heavy' },
  hud: { reticle: 'laser', warn: 'none' },
  ai: { min: 1200, max: 6000, cone: 0.8, chance: 0.9, against: 'ground', gap: 8 },
  film: { title: 'Keystone', launch: ['drop', 'flyby', 'wing'], ride: ['mside', 'mchase', 'seeker'], hit: ['wide', 'ground', 'side'] },
  paint: { base: '#5d6458', grime: 0.8 },
  model(k) {
    k.body(-0.7, 1.2, 0.178);
    k.nose('dome', -0.7, 0.1, 0.12);
    k.fins();
    k.part('wingR', [0.1, 0.12, 0.2], (k) => k.wing());
    k.part('wingL', [-0.1, 0.12, 0.2], (k) => k.wing());
    k.lugs(-0.2, 0.55, 0.178);
  },
  // The folded wings swing out from 0.35 s after release, over half a second.
  pose(mesh, age) {
    const part = mesh && mesh.userData && mesh.userData.part;
    if (!part) return;
    const a = 1.25 * smooth((age - 0.35) / 0.5);
    if (part.wingR) part.wingR.rotation.y = -a;
    if (part.wingL) part.wingL.rotation.y = a;
  },
};
