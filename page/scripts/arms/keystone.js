// The Keystone: a laser glide bomb whose wings swing out after release.
// The paint's green for the wings, which stand off the body.
const SKIN = [0.11, 0.125, 0.098, 0.12, 0.45];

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
  paint: {
    base: '#5d6458', grime: 0.8, bands: [[-0.6, -0.56, '#c9a227'], [-0.5, -0.46, '#c9a227']], seams: [-0.3, 0.5, 0.9],
    marks: [{ z: -0.1, clock: 0.55, w: 0.2 }, { z: 0.6, clock: 0.05, w: 0.16, tri: true }], panels: [[0.1, 0.3, 0.3, 0.1]],
  },
  // A dark nose section with a ruby seeker dome, a tapering body, tail fins, a strongback
  // and two wings folded back over it, one above the other.
  model(k) {
    k.lathe([[-0.7, 0], [-0.7, 0.15], [-0.7, 0.15], [-0.62, 0.172], [-0.5, 0.178], [0.7, 0.178], [1.02, 0.13], [1.2, 0.09], [1.2, 0.09], [1.2, 0]], 'paint', { seg: 28 });
    k.lathe([[-0.98, 0.064], [-0.93, 0.1], [-0.82, 0.138], [-0.7, 0.15]], 'dark', { seg: 28 });
    k.nose('dome', -0.975, 0.066, 0.06, 'ruby');
    k.band(-0.72, 0.02, 0.15, 'grey');
    k.fins(4, { z: 0.82, root: 0.34, tip: 0.16, span: 0.18, sweep: 0.2, r: 0.13, t: 0.014 });
    k.slab(0.1, 0.045, 0.9, 0, 0.19, 0.15, 'grey', 0.3);
    const rows = (s) => [[0, -0.085, 0.085, 0, 0.014], [s * 0.72, -0.05, 0.06, 0, 0.008]];
    k.part('wingR', [0.03, 0.22, -0.22], (k) => k.at(0.03, 0.22, -0.22, (k) => k.wing(rows(1), SKIN), 0, 0, -Math.PI / 2));
    k.part('wingL', [-0.03, 0.238, -0.22], (k) => k.at(-0.03, 0.238, -0.22, (k) => k.wing(rows(-1), SKIN), 0, 0, Math.PI / 2));
    k.tube(0.025, 0.03, 0, 0.225, -0.22, 'steel');
    k.lugs(-0.2, 0.55, 0.178);
  },
  // The folded wings swing out from 0.35 s after release, over half a second.
  pose(mesh, age) {
    const part = mesh && mesh.userData && mesh.userData.part;
    if (!part) return;
    const a = 1.25 * smooth((age - 0.35) / 0.5);
    if (part.wingR) part.wingR.rotation.y = a;
    if (part.wingL) part.wingL.rotation.y = -a;
  },
};
