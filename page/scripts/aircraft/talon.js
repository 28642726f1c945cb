// The talon: the enemy's everyday single-engine delta, flying the flight defaults.
import { pairAt, gunAt, decoyAt } from './stations.js';
import { classicParts } from './classic.js';
import { cut } from './model.js';
import { wing as aerofoil, mirror } from './shapes.js';

// The delta as the paint and the outline know it.
const DELTA = [[0.6, -1.9, 6.1, 0, 0.5], [5.3, 5.0, 6.5, 0, 0.07]];

export default {
  id: 'talon',
  name: 'Talon',
  role: 'fighter',
  side: 'any',
  blurb: 'The enemy\'s everyday delta. Rolls fast and climbs well; flies much like your own jet.',
  size: { length: 17, span: 10.6, height: 4.4, hit: 7.5 },
  hull: { hp: 100 },
  damage: { breakup: 'wing', cut: [5.2, 3.75] },
  signature: { heat: 1, radar: 1, burnerHeat: 1.2 },
  moves: 'snap',
  ai: { style: 'turn' },
  wave: { from: 1, weight: 3 },
  // Its own nozzle is hand-placed with the classic parts.
  engines: [
    { at: [0, 0.05, 8.95], r: 0.56, side: 'C', kind: 'jet', nozzle: 'none', burner: { len: 7.5 } },
  ],
  stations: [
    ...pairAt(1, [2.6, -0.42, 3.4], ['rail', 'pylon'], { legacyPylon: true }),
    ...pairAt(3, [3.9, -0.45, 4.3], ['rail', 'pylon'], { legacyPylon: true }),
    gunAt([0.8, 0.5, -5.6]),
    decoyAt([0, -0.6, 4]),
  ],
  loadout: { s1: 'heat', s2: 'heat', gun: 'cannon', decoy: 'flares' },
  gear: { height: 1.95, custom: true }, // its own wheels, shared with the lancer
  cockpit: { eye: [0, 0.95, -4.6], style: 'steam', tint: 0x1a2226 },
  paint: { classic: 'foe', body: 1.2, half: 5.3 },
  sound: { pitch: 1.06, whine: 1.15 },
  // The hand-made shape: round fuselage, belly intake, delta, canards, one fin.
  build(k) {
    k.loft([[-8.5, 0, -0.05, 0.02, 0.02, 0.02, 2], [-8.0, 0, -0.04, 0.2, 0.19, 0.18, 2], [-7.1, 0, -0.01, 0.38, 0.36, 0.33, 2],
      [-6.3, 0, 0.02, 0.5, 0.46, 0.42, 2]], { mat: 'radome', on: 'nose' });
    k.loft([[-6.3, 0, 0.02, 0.5, 0.46, 0.42, 2], [-4.6, 0, 0.05, 0.62, 0.56, 0.5, 2.1], [-2, 0, 0.06, 0.74, 0.6, 0.62, 2.2],
      [2, 0, 0.06, 0.8, 0.6, 0.62, 2.3], [6, 0, 0.06, 0.74, 0.56, 0.56, 2.2], [8.4, 0, 0.05, 0.64, 0.58, 0.58, 2], [8.95, 0, 0.05, 0.6, 0.6, 0.6, 2]]);
    k.loft([[-3.3, 0, 0.45, 0.28, 0.3, 0.1, 2], [-1, 0, 0.5, 0.42, 0.26, 0.1, 2.4], [4, 0, 0.5, 0.4, 0.16, 0.1, 2.4], [7.6, 0, 0.45, 0.22, 0.06, 0.1, 2]]);
    k.intake({ rows: [[-3.2, 0, -0.8, 0.52, 0.3, 0.32, 3], [-1.9, 0, -0.7, 0.6, 0.38, 0.38, 3.2], [1.2, 0, -0.42, 0.56, 0.4, 0.4, 3]],
      rake: -0.8, depth: 2.2, pair: false, face: [0, -0.5, 0.34] });
    // The delta: inner panel ahead of the aileron's hinge at z 4.97, the outer tip whole.
    k.wings.push(DELTA);
    k.wing({ st: [[0.6, -1.9, 4.97, 0, 0.5], [4.35, 3.6, 4.97, 0, 0.15]], plan: false });
    k.wing({ st: cut(DELTA, 4.35, 5.3), plan: false });
    const ail = [[0.62, 4.97, 6.1, 0, 0.12], [4.33, 4.97, 6.42, 0, 0.05]];
    const g = aerofoil(ail, 0, 1, 8);
    k.put(g, 'skin', k.hinge([0.62, 0, 4.97], [4.33, 0, 4.97], { on: 'wingR', kind: 'aileron', side: 1 }));
    k.put(mirror(g), 'skin', k.hinge([-4.33, 0, 4.97], [-0.62, 0, 4.97], { on: 'wingL', kind: 'aileron', side: -1 }));
    for (const s of [1, -1]) k.seams.push(['t', [s * 0.62, 4.97], [s * 4.33, 4.97]], ['t', [s * 4.33, 4.97], [s * 4.33, 6.42]]);
    k.tail({ st: [[0.5, -4.5, -3.05, 0.2, 0.09], [2.05, -3.85, -3.2, 0.24, 0.04]], pivot: -3.8, kind: 'canard0', name: 'canard' });
    k.fin({ st: [[0, 3.6, 8.3, 0, 0.24], [2.2, 7.0, 8.7, 0, 0.07]], at: [0, 0.5, 0], rudder: [0.35, 2.0] });
    classicParts(k, { mast: 1.02, probe: [-0.22, -9.3] });
    k.gunport(0.8, 0.5, -5.6);
    k.navLights([5.3, 0, 6.4], [0, 2.72, 8.7]);
    k.strip([0.75, 0.3, -2.6], 0.04, 0.08, 0.9);
    k.J.tips = [[-5.3, 0, 6.5, 'wingL'], [5.3, 0, 6.5, 'wingR']];
  },
};
