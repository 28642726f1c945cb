// The ironback: a straight-winged armoured attack jet, a flying tank.
import { pairAt, oneAt, gunAt, decoyAt } from './stations.js';

export default {
  id: 'ironback',
  name: 'Ironback',
  role: 'attack',
  side: 'us',
  blurb: 'A flying tank. Slow, steady, tight in a low-speed turn, and it shrugs off cannon fire. Carries more than anyone.',
  size: { length: 16.4, span: 17.6, height: 5.4, hit: 8.4 },
  hull: { hp: 175, armour: { gun: 1.45, blast: 1.2, collision: 1.2 } },
  damage: { breakup: 'founder', tail: ['finC'], limp: 1.5, cut: [6.9, 4.9] },
  signature: { heat: 0.7, radar: 1.25, burnerHeat: 0.5 },
  laws: ['float', 'heavy'],
  moves: 'mend',
  ai: { style: 'brawl', skill: 0, moves: true },
  flight: {
    cruise: 195, burner: 305, brake: 105, accel: 0.14, burnAccel: 0.15, stall: 96, corner: 150,
    minSpeed: 62, roll: 2.5, pitch: 0.66, push: 0.36, rollResp: 6.5, pitchResp: 5.5, aiPitch: 1,
    aiRoll: 0.8, gMax: 7.4, limit: 7.6, turnBleed: 2.0, burnTurnBleed: 1.5, climbCost: 0.95,
    assistTurn: 0.38, glide: 0.4, glideStall: 70, ceiling: 6200, rotate: 68, takeoff: 17,
    approach: [170, 135, 98, 72], wheelBrake: 24, dive: 0.26,
  },
  // High on the back.
  engines: [
    { at: [1.62, 1.22, 3.5], r: 0.46, side: 'R', kind: 'fan', burner: { len: 3.6 } },
    { at: [-1.62, 1.22, 3.5], r: 0.46, side: 'L', kind: 'fan', burner: { len: 3.6 } },
  ],
  stations: [
    ...pairAt(1, [2.95, -1.22, 0.2], ['rail', 'pylon', 'heavy'], { pylon: 0.58, pl: 1.9 }),
    ...pairAt(3, [4.3, -1.05, 0.25], ['rail', 'pylon', 'heavy'], { pylon: 0.56, pl: 1.7 }),
    ...pairAt(5, [5.6, -0.92, 0.3], ['rail', 'pylon'], { pylon: 0.56, pl: 1.6 }),
    ...pairAt(7, [6.9, -0.78, 0.35], ['rail', 'pylon'], { pylon: 0.52, pl: 1.4 }),
    oneAt('s9', [0, -1.32, 0.4], ['pylon', 'heavy'], { pylon: 0.42, pl: 2 }),
    gunAt([0.12, -0.62, -8.1]),
    decoyAt([0, -0.4, 5]),
  ],
  loadout: {
    s1: 'sledge', s2: 'sledge', s3: 'icicle', s4: 'icicle',
    s5: 'heat', s6: 'heat', s7: 'heat', s8: 'heat', s9: 'keystone', gun: 'hornet', decoy: 'mixed',
  },
  gear: {
    height: 2.25,
    nose: { z: -5.5, x: 0, r: 0.34, from: -0.75, fold: 'fwd' },
    main: { x: 2.3, z: 0.75, r: 0.48, from: -0.7, door: 0 },
    fold: 'fwd',
  },
  cockpit: { eye: [0, 1.22, -4.85], style: 'tub', tint: 0x1f2a24, opacity: 0.5, colors: { dash: 0x15170f, panel: 0x3a4034, frame: 0x4a5040 } },
  paint: { body: 0.85, half: 8.7, wing: [4.4, 0.3], spine: 1.05 },
  panels: { frame: 0.72, rib: 0.72 },
  camera: { back: 24, up: 6.2, fov: 60 },
  sound: { pitch: 0.72, whine: 2.6, rumble: 1.1, burner: 0.55, hiss: 1.5 },
  trail: { width: 0.9, contrail: 0.6 },
  // The shape (shoulder engines with chrome nacelles, straight wing with two
  // big flaps, wheel fairings, armour plates, a seven-barrel chin gun)
  // comes with the airframe kit.
  build(k) {},
};
