// The talon: the enemy's everyday single-engine delta, flying the flight defaults.
import { pairAt, gunAt, decoyAt } from './stations.js';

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
  // The hand-made shape (round fuselage, belly intake, delta wing, canard0
  // canards, one fin and the classic parts) comes with the airframe kit.
  build(k) {},
};
