// The lancer: the reference twin. Every flight default is its handling, and the
// paint schemes are drawn in its metre space.
import { pairAt, gunAt, decoyAt } from './stations.js';
import { classicParts } from './classic.js';
import { wing as aerofoil } from './shapes.js';

export default {
  id: 'lancer',
  name: 'Lancer',
  role: 'fighter',
  side: 'us',
  blurb: 'Twin-engine all-rounder. Forgiving, quick everywhere, and it gets you home on one engine.',
  size: { length: 19, span: 12.7, height: 4.6, hit: 7.5 },
  hull: { hp: 100 },
  damage: { breakup: 'wing', cut: [5.2, 3.75] },
  signature: { heat: 1, radar: 1, burnerHeat: 1.2 },
  moves: 'snap',
  ai: { style: 'turn' },
  // Its own nozzles are hand-placed with the classic parts.
  engines: [
    { at: [0.9, 0, 9.45], r: 0.47, side: 'R', kind: 'jet', nozzle: 'none' },
    { at: [-0.9, 0, 9.45], r: 0.47, side: 'L', kind: 'jet', nozzle: 'none' },
  ],
  stations: [
    ...pairAt(1, [6.45, -0.02, 3.7], ['rail']), // wingtips
    ...pairAt(3, [3.0, -0.52, 2.2], ['rail', 'pylon', 'heavy'], { legacyPylon: true }),
    ...pairAt(5, [4.5, -0.5, 3.2], ['rail', 'pylon'], { legacyPylon: true }),
    gunAt([0.75, 0.5, -5.6]),
    decoyAt([0, -0.6, 4]),
  ],
  loadout: { s1: 'heat', s2: 'heat', s3: 'heat', s4: 'heat', s5: 'heat', s6: 'heat', gun: 'cannon', decoy: 'flares' },
  gear: { height: 1.95, custom: true }, // its own wheels, shared with the talon
  cockpit: { eye: [0, 0.98, -5.05], style: 'classic', tint: 0x2b2517 },
  paint: { classic: 'us', body: 1.4, half: 6.35 },
  sound: { pitch: 1 },
  // The hand-made shape: the reference for the paint space and the outline.
  build(k) {
    k.loft([[-9.6, 0, -0.05, 0.02, 0.02, 0.02, 2], [-9.1, 0, -0.04, 0.22, 0.2, 0.19, 2], [-8.2, 0, -0.01, 0.42, 0.38, 0.35, 2],
      [-7.4, 0, 0.02, 0.54, 0.48, 0.44, 2]], { mat: 'radome', on: 'nose' });
    k.loft([[-7.4, 0, 0.02, 0.54, 0.48, 0.44, 2], [-6, 0, 0.06, 0.66, 0.58, 0.52, 2.2], [-4.4, 0, 0.08, 0.76, 0.62, 0.58, 2.5],
      [-2.2, 0, 0.08, 0.98, 0.6, 0.6, 2.9], [1, 0, 0.06, 1.36, 0.56, 0.56, 3.3], [5.5, 0, 0.05, 1.42, 0.5, 0.5, 3.3],
      [8.4, 0, 0.04, 1.46, 0.46, 0.46, 3], [9.3, 0, 0.03, 1.42, 0.43, 0.43, 3]]);
    // The spine behind the canopy.
    k.loft([[-3.6, 0, 0.5, 0.3, 0.32, 0.1, 2], [-1.5, 0, 0.52, 0.5, 0.3, 0.1, 2.4], [2.5, 0, 0.5, 0.62, 0.2, 0.1, 2.8], [7, 0, 0.44, 0.4, 0.08, 0.1, 2.6]]);
    k.intake({ rows: [[-3.3, 1.16, -0.12, 0.36, 0.44, 0.46, 3], [-2.2, 1.18, -0.1, 0.44, 0.5, 0.5, 3.2], [0.4, 1.1, -0.06, 0.42, 0.46, 0.46, 3.2]],
      rake: 0.55, depth: 2.4, face: [1.0, -0.06, 0.34] });
    // Narrow strakes ahead of the wing, fixed to the fuselage.
    k.mesh(aerofoil([[0.7, -5.8, -2.0, 0.04, 0.07], [1.4, -3.0, -1.9, 0.04, 0.05]], 0, 1, 8), 'skin', { pair: true });
    k.wing({ st: [[1.4, -2.1, 5.0, 0, 0.42], [6.35, 3.35, 5.32, 0, 0.09]], flaps: [[1.98, 4.1, 'flap'], [4.15, 6.2, 'aileron']] });
    k.wing({ st: [[6.3, 3.3, 5.3, 0, 0.1], [6.45, 3.36, 5.3, 0, 0.06]], plan: false });
    k.fin({ st: [[0, 4.3, 8.5, 0, 0.22], [2.55, 7.4, 8.9, 0, 0.07]], at: [1.42, 0.32, 0], cant: Math.PI / 2 - 1.2, rudder: [0.35, 2.3] });
    k.tail({ st: [[1.25, 6.5, 9.2, 0.02, 0.16], [3.95, 8.5, 9.5, 0.02, 0.05]], pivot: 7.9, kind: 'stab0' });
    k.canopy({ rows: [[-7.3, 0, 0.47, 0.05, 0.04, 0.1, 2], [-6.4, 0, 0.48, 0.36, 0.38, 0.1, 2], [-5.4, 0, 0.5, 0.46, 0.62, 0.1, 2.1],
      [-4.2, 0, 0.52, 0.47, 0.64, 0.1, 2.1], [-3.0, 0, 0.52, 0.36, 0.42, 0.1, 2]], sill: true });
    classicParts(k, { mast: 1.05, probe: [-0.26, -10] });
    k.gunport(0.75, 0.5, -5.6);
    k.vent(1.1, 3.8, 0.4, 0.6, { pair: true });
    k.navLights([6.44, 0, 4.6], [0, 0.3, 9.4]);
    k.strip([1.0, 0.35, -3.4], 0.04, 0.08, 0.9);
    k.strip([1.44, 0.22, 6.8], 0.04, 0.08, 0.9);
    k.J.tips = [[-6.45, 0, 5.3, 'wingL'], [6.45, 0, 5.3, 'wingR']];
  },
};
