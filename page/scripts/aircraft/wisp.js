// The wisp: a tiny, light dogfighter.
import { pairAt, gunAt, decoyAt } from './stations.js';

export default {
  id: 'wisp',
  name: 'Wisp',
  role: 'dogfighter',
  side: 'us',
  blurb: 'Tiny, light and quick to turn. Two hands full of missiles and not much armour: stay close and keep moving.',
  size: { length: 14.3, span: 8.9, height: 3.7, hit: 5.8 },
  hull: { hp: 78, armour: { blast: 0.9 } },
  damage: { breakup: 'shatter', tail: ['finL'], limp: 0.9 },
  signature: { heat: 0.85, radar: 0.7, burnerHeat: 1.2 },
  moves: 'flick',
  ai: { style: 'turn', skill: 0.05, moves: true },
  flight: {
    cruise: 235, burner: 370, brake: 120, accel: 0.15, burnAccel: 0.19, stall: 92, corner: 165,
    roll: 4.3, pitch: 0.76, push: 0.4, rollResp: 12, pitchResp: 8, aiPitch: 1.1, aiRoll: 1.2,
    turnBleed: 2.9, burnTurnBleed: 2.15, assistTurn: 0.4, rotate: 76, takeoff: 21,
    approach: [190, 150, 108, 78], dive: 0.26,
  },
  engines: [
    { at: [0, 0.02, 7.1], r: 0.46, side: 'C', kind: 'jet', burner: { len: 5.6 } },
  ],
  stations: [
    ...pairAt(1, [4.42, 0.02, 1.7], ['rail']),
    ...pairAt(3, [2.75, -0.56, 1.35], ['rail', 'pylon'], { pylon: true, pl: 1.6 }),
    gunAt([0.62, 0.3, -4.0]),
    decoyAt([0, -0.55, 4.6]),
  ],
  loadout: { s1: 'whiplash', s2: 'whiplash', s3: 'heat', s4: 'heat', gun: 'hornet', decoy: 'flares' },
  gear: {
    height: 1.72,
    nose: { z: -3.7, r: 0.24, from: -0.5, off: 0 },
    main: { x: 1.12, z: 1.35, r: 0.33, from: -0.45, lean: 0.42 },
    fold: 'fwd',
  },
  cockpit: { eye: [0, 0.98, -3.2], style: 'bubble', tint: 0x20262b, opacity: 0.5, gild: 0.3 },
  paint: { body: 1.0, spine: 0.8 },
  panels: { frame: 0.8, rib: 0.72 },
  camera: { back: 18.5, up: 4.7, fov: 62 },
  sound: { pitch: 1.22, whine: 1.5, rumble: 0.8, burner: 0.85 },
  trail: { width: 0.8, contrail: 0.45 },
  // The shape (cheek intakes, small wing with slats, butterfly tail, bubble
  // canopy) comes with the airframe kit.
  build(k) {},
};
