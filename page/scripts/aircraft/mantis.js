// The mantis: forward-swept wings and steering nozzles.
import { pairAt, gunAt, decoyAt } from './stations.js';

export default {
  id: 'mantis',
  name: 'Mantis',
  role: 'acrobat',
  side: 'any',
  blurb: 'Forward-swept wings and steering nozzles. Brake and pull to slide the nose round; the flip faces you backwards.',
  size: { length: 17.3, span: 13.8, height: 4.1, hit: 7.3 },
  hull: { hp: 94 },
  damage: { breakup: 'fold', tail: ['finL'], cut: [5.6, 4.0] },
  signature: { heat: 1.1, radar: 0.95, burnerHeat: 1.3 },
  laws: ['poststall', 'thrustvector'],
  moves: 'flip',
  ai: { style: 'turn', skill: 0.08, moves: true },
  wave: { from: 6, weight: 0.8, max: 1 },
  flight: {
    cruise: 238, burner: 375, brake: 105, accel: 0.13, burnAccel: 0.17, stall: 84, corner: 150,
    minSpeed: 45, roll: 3.5, pitch: 0.72, push: 0.42, rollResp: 10, pitchResp: 7.5, aiPitch: 1.08,
    turnBleed: 3.3, burnTurnBleed: 2.5, assistTurn: 0.38, drift: 4.6, aoaMax: 0.34, rotate: 74,
    approach: [190, 150, 106, 76], dive: 0.26,
  },
  engines: [
    { at: [0.6, 0, 8.3], r: 0.46, side: 'R', kind: 'jet', vector: 0.36, steer: 'vector3d' },
    { at: [-0.6, 0, 8.3], r: 0.46, side: 'L', kind: 'jet', vector: 0.36, steer: 'vector3d' },
  ],
  stations: [
    ...pairAt(1, [6.96, 0.18, -1.9], ['rail']), // wingtips, ahead: the wing sweeps forward
    ...pairAt(3, [2.9, -0.55, 1.5], ['rail', 'pylon', 'heavy'], { pylon: true }),
    ...pairAt(5, [4.6, -0.48, 0.1], ['rail', 'pylon'], { pylon: true, pl: 1.5 }),
    gunAt([0.75, 0.42, -4.3]),
    decoyAt([0, -0.6, 5]),
  ],
  loadout: { s1: 'heat', s2: 'heat', s3: 'blackout', s4: 'blackout', s5: 'heat', s6: 'heat', gun: 'cannon', decoy: 'flares' },
  gear: {
    height: 1.95,
    nose: { z: -4.5, r: 0.27, twin: true, from: -0.6 },
    main: { x: 1.55, z: 2.0, r: 0.4, from: -0.45, lean: 0.3 },
    fold: 'fwd',
  },
  cockpit: { eye: [0, 1.04, -4.7], style: 'bubble', tint: 0x2a1f12, gild: 0.4, opacity: 0.5, colors: { dash: 0x14120f } },
  paint: { body: 1.25, spine: 0.95, wing: [3.9, 1.0], foe: ['#5b4a46', '#33292b', '#85706a'] },
  panels: { frame: 0.9, rib: 0.8 },
  camera: { back: 21, up: 5.2, fov: 63 },
  sound: { pitch: 1.05, whine: 1.1, rumble: 1, burner: 1.05 },
  trail: { alpha: 1.15, width: 1 },
  // The shape (forward-swept wings, canards of kind canard pivoting at z -3.4,
  // twin canted fins, a tail sting between the nozzles) comes with the airframe kit.
  build(k) {},
};
