// The bulwark: a twin-boom, four-engine gunship.
import { pairAt, gunAt, decoyAt } from './stations.js';

const fan = { kind: 'fan', r: 0.36 };

export default {
  id: 'bulwark',
  name: 'Bulwark',
  role: 'gunship',
  side: 'any',
  blurb: 'Four engines, two tails and a great deal of steel. Slow and stubborn; bring patience or bring friends.',
  size: { length: 18.4, span: 21, height: 5, hit: 9.6 },
  hull: { hp: 230, armour: { gun: 1.35, blast: 1.25, missile: 1.1, collision: 1.3 } },
  damage: { breakup: 'founder', tail: ['finL'], limp: 1.4, cut: [8.4, 6.0] },
  signature: { heat: 1.15, radar: 1.6, burnerHeat: 0.5 },
  laws: ['heavy'],
  moves: 'mend',
  ai: { style: 'siege', skill: -0.04, moves: true },
  wave: { from: 4, weight: 1.2, max: 1 },
  flight: {
    cruise: 175, burner: 260, brake: 100, accel: 0.09, burnAccel: 0.1, brakeAccel: 0.34, stall: 88,
    corner: 145, minSpeed: 62, roll: 1.6, pitch: 0.46, push: 0.26, rollResp: 3.4, pitchResp: 3.6,
    aiPitch: 0.74, aiRoll: 0.5, gMax: 5.4, limit: 5.6, turnBleed: 1.5, burnTurnBleed: 1.1,
    assistBank: 1.15, assistTurn: 0.33, glide: 0.3, glideStall: 70, ceiling: 5600, rotate: 70,
    takeoff: 14, approach: [165, 135, 100, 74], wheelBrake: 22, dive: 0.26,
  },
  // Paired nacelles over each boom.
  engines: [
    { ...fan, at: [3.05, 1.42, 2.9], side: 'R', burner: { len: 3 } },
    { ...fan, at: [-3.05, 1.42, 2.9], side: 'L', burner: { len: 3 } },
    { ...fan, at: [4.05, 1.4, 2.9], side: 'R', burner: { len: 3 } },
    { ...fan, at: [-4.05, 1.4, 2.9], side: 'L', burner: { len: 3 } },
  ],
  stations: [
    ...pairAt(1, [5.9, -0.35, -0.2], ['rail', 'pylon', 'heavy'], { pylon: 0.7, pl: 1.8 }),
    ...pairAt(3, [7.3, -0.2, 0], ['rail', 'pylon'], { pylon: 0.62, pl: 1.6 }),
    ...pairAt(5, [1.75, -0.35, -0.6], ['rail', 'pylon', 'heavy'], { wing: 'C', pylon: 0.8, pl: 1.8 }),
    gunAt([0.55, -0.7, -7.2]),
    decoyAt([0, -0.8, 3.4]),
  ],
  loadout: { s1: 'heat', s2: 'heat', s3: 'heat', s4: 'heat', s5: 'thunder', s6: 'thunder', gun: 'hammer', decoy: 'flares' },
  gear: {
    height: 2.3,
    nose: { z: -5.4, r: 0.36, twin: true, from: -0.85, k: 1 },
    main: { x: 3.55, z: 0.6, r: 0.44, tandem: true, from: -0.1, k: 1.25, w: 0.3 },
    fold: 'back',
  },
  cockpit: {
    eye: [0, 1.36, -5.2], style: 'deck', tint: 0x141a18, opacity: 0.6,
    colors: { dash: 0x15160f, panel: 0x3d4236, frame: 0x3a3d30 },
  },
  paint: { body: 1.0, half: 10.5, wing: [5.8, 0.2], spine: 1.2, foe: ['#4d5140', '#2f3329', '#6f725a'], radomeFoe: 0x20221c },
  panels: { frame: 0.78, rib: 0.85 },
  camera: { back: 30, up: 7.6, fov: 58 },
  sound: { pitch: 0.55, whine: 1.8, rumble: 1.7, burner: 0.6, hiss: 1.3 },
  trail: { width: 1.2, contrail: 1 },
  // The shape (booms to twin inward-leaning fins at x 3.55, one tailplane across
  // both, three gun turrets, riveted plates) comes with the airframe kit.
  build(k) {},
};
