// The lancer: the reference twin. Every flight default is its handling, and the
// paint schemes are drawn in its metre space.
import { pairAt, gunAt, decoyAt } from './stations.js';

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
  // The hand-made shape (fuselage, intakes, swept wing, canted fins, stab0
  // tailplanes and the classic parts) comes with the airframe kit.
  build(k) {},
};
