// The Hound: a hunter drone with a light gun of its own, whose wings unfold after release.
const smooth = (x) => (x <= 0 ? 0 : x >= 1 ? 1 : x * x * (3 - 2 * x));

export default {
  id: 'hound', name: 'Hound', short: 'DRNE', kind: 'drone', tags: ['pylon', 'heavy', 'bay', 'special'], load: 1, reload: 4,
  blurb: 'Hunter drone. Flies off on its own for half a minute, chases the nearest enemy and nips at him with a light gun, then rams.',
  fire: { cooldown: 1 },
  motor: { type: 'cruise', delay: 0.5, speed: 335, accel: 0.9, vmin: 150, vmax: 380, burn: 34 },
  seek: {
    type: 'tv', guide: 'hunt', lead: 0.8, cone: -1, range: 6000, min: 0, lock: [0, 0, 0], gimbal: 9, start: 0.5,
    turn: { me: [1.05, 0.95, 0.85], wing: 0.85, foe: [0.5, 0.6, 0.72] }, life: 34, fooledBy: { ridge: 0.4, chaff: 0.3 },
  },
  warhead: { dmg: { me: 55, wing: 50, foe: [20, 28, 38] }, radius: 18, fuse: ['near', 9], snow: 0.2 },
  gun: { every: 0.09, dmg: { me: 2.6, wing: 2.4, foe: 0.9 }, range: 620, cone: 0.992, spread: 0.011, n: 150 },
  look: {
    trail: 'none', flame: { len: 1.1, r: 0.07, at: 1.08, tint: [0.6, 0.7, 1.2] }, flash: 0,
    light: { c: [1, 0.6, 0.35], k: 70, r: 9 }, boom: ['fireball', 0.34], impact: 'blast',
  },
  sound: { fire: 'clunk', far: 'gun', hit: 'boom' },
  hud: { reticle: 'drone', warn: 'drone' },
  ai: { min: 900, max: 5000, cone: 0.4, chance: 0.6, against: 'air', gap: 20 },
  film: {
    title: 'Hound', launch: ['drop', 'flyby', 'wing'], ride: ['mchase', 'mside', 'mfront', 'vfront'],
    hit: ['bullet', 'side', 'under'],
  },
  paint: { base: '#9aa1a3', bands: [{ at: -0.5, w: 0.04, c: '#b3262a' }] },
  model(k) {
    k.body(-0.95, 1.0, 0.12);
    k.ball(0.07, 0, -0.06, -0.8);
    k.part('wingR', [0.08, 0.06, 0], (k) => k.wing());
    k.part('wingL', [-0.08, 0.06, 0], (k) => k.wing());
    k.fins();
    k.lugs(-0.3, 0.4, 0.12);
  },
  // The wings open from folded (1.35 rad) between 0.15 and 0.75 s after release.
  pose(mesh, age) {
    const part = mesh && mesh.userData && mesh.userData.part;
    if (!part) return;
    const a = 1.35 * (1 - smooth((age - 0.15) / 0.6));
    if (part.wingR) part.wingR.rotation.y = a;
    if (part.wingL) part.wingL.rotation.y = -a;
  },
};
