// The Hound: a hunter drone with a light gun of its own, whose wings unfold after release.
// The paint's grey for the parts that stand off the fuselage.
const SKIN = [0.33, 0.36, 0.37, 0.12, 0.45];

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
  paint: {
    base: '#9aa1a3', bands: [[-0.55, -0.5, '#b3262a'], [0.62, 0.66, '#b3262a']], seams: [-0.3, 0.35],
    marks: [{ z: -0.2, clock: 0.55, w: 0.16 }, { z: 0.42, clock: 0.3, w: 0.14, tri: true }], grime: 0.5,
  },
  // A fuselage with a sensor ball under its nose, a teal dome, a dark spine, wings folded
  // back along its sides, tail surfaces, a small gun and a red lamp.
  model(k) {
    k.body(-0.8, 1.0, 0.12);
    k.nose('ogive', -0.8, 0.12, 0.15);
    k.nozzle(0.96, 0.095, 0.09);
    k.ball(0.06, 0, -0.1, -0.64, 'dark');
    k.ball(0.028, 0, -0.118, -0.69, 'teal');
    k.ball(0.055, 0, 0.09, -0.5, 'teal', 2.2);
    k.slab(0.05, 0.03, 1.0, 0, 0.122, 0.2, 'dark', 0.3);
    const rows = (s) => [[0, -0.1, 0.1, 0, 0.014], [s * 0.6, -0.05, 0.05, 0, 0.008]];
    k.part('wingR', [0.1, 0.02, -0.18], (k) => k.at(0.1, 0.02, -0.18, (k) => k.wing(rows(1), SKIN), 0, 0, -Math.PI / 2));
    k.part('wingL', [-0.1, 0.02, -0.18], (k) => k.at(-0.1, 0.02, -0.18, (k) => k.wing(rows(-1), SKIN), 0, 0, Math.PI / 2));
    for (const p of [Math.PI / 2 - 0.62, Math.PI / 2 + 0.62]) k.fins(1, { z: 0.58, root: 0.28, tip: 0.12, span: 0.2, sweep: 0.14, r: 0.1, t: 0.01, mat: 'paint', phase: p });
    k.fins(1, { z: 0.62, root: 0.22, tip: 0.1, span: 0.09, sweep: 0.1, r: 0.1, t: 0.01, mat: 'paint', phase: -Math.PI / 2 });
    k.bore(0.01, 0.3, 0, -0.105, -0.78, 'steel');
    k.ball(0.013, 0, 0.14, 0.72, 'lampred');
    k.lugs(-0.3, 0.4, 0.12);
  },
  // The wings swing out from folded, 1.35 rad, between 0.15 and 0.75 s after release.
  pose(mesh, age) {
    const part = mesh && mesh.userData && mesh.userData.part;
    if (!part) return;
    const a = 1.35 * smooth((age - 0.15) / 0.6);
    if (part.wingR) part.wingR.rotation.y = a;
    if (part.wingL) part.wingL.rotation.y = -a;
  },
};
