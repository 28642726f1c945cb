// The umbra: a faceted stealth jet that carries its stores inside.
import { pairAt, gunAt, decoyAt } from './stations.js';

export default {
  id: 'umbra',
  name: 'Umbra',
  role: 'stealth',
  side: 'us',
  blurb: 'Enemies lose you beyond a couple of kilometres, and the cloak hides you up close. Strike first, then vanish.',
  size: { length: 17.4, span: 12.8, height: 3.4, hit: 6.8 },
  hull: { hp: 82 },
  damage: { breakup: 'fold', tail: ['finR'], cut: [5.3, 3.9] },
  signature: { heat: 0.5, radar: 0.22, burnerHeat: 0.9 },
  moves: 'cloak',
  ai: { style: 'stalk', skill: 0.05, moves: true },
  wave: { from: 7, weight: 0.6, max: 1 },
  flight: {
    cruise: 250, burner: 365, brake: 128, accel: 0.13, burnAccel: 0.15, stall: 112, corner: 200,
    roll: 2.9, pitch: 0.6, push: 0.32, rollResp: 8, pitchResp: 5.5, aiPitch: 0.95, aiRoll: 0.95,
    turnBleed: 3.0, burnTurnBleed: 2.3, assistTurn: 0.34, rotate: 88, dive: 0.26,
  },
  engines: [
    {
      at: [0.66, 0.2, 7.5], r: 0.42, side: 'R', kind: 'fan', nozzle: 'slot', w: 0.58, h: 0.12, len: 1.1,
      burner: { len: 4, color: [0.8, 0.5, 0.35], core: [0.5, 0.45, 0.8] },
    },
    {
      at: [-0.66, 0.2, 7.5], r: 0.42, side: 'L', kind: 'fan', nozzle: 'slot', w: 0.58, h: 0.12, len: 1.1,
      burner: { len: 4, color: [0.8, 0.5, 0.35], core: [0.5, 0.45, 0.8] },
    },
  ],
  stations: [
    ...pairAt(1, [0.42, -0.42, 0.3], ['bay', 'rail'], { wing: 'C' }),
    ...pairAt(3, [0.95, -0.4, 0.3], ['bay', 'rail'], { wing: 'C' }),
    ...pairAt(5, [0.68, -0.42, 3.4], ['bay', 'pylon', 'rail'], { wing: 'C' }),
    gunAt([1.1, 0.1, -3.6]),
    decoyAt([0, -0.4, 5.6]),
  ],
  loadout: { s1: 'heat', s2: 'heat', s3: 'heat', s4: 'heat', s5: 'longshot', s6: 'longshot', gun: 'cannon', decoy: 'chaff' },
  gear: {
    height: 1.9,
    nose: { z: -4.6, r: 0.28, twin: true, from: -0.42 },
    main: { x: 1.9, z: 2.0, r: 0.4, from: -0.3, lean: 0.25 },
    fold: 'fwd',
  },
  cockpit: {
    eye: [0, 0.98, -3.75], style: 'facet', tint: 0x4a3410, gild: 0.75, opacity: 0.35,
    colors: { dash: 0x0c0d0f, panel: 0x1b1e22, frame: 0x24282d },
  },
  paint: { body: 2.0, spine: 0.95 },
  panels: { style: 'saw', frame: 1.35, rib: 1.25 },
  camera: { back: 22, up: 5.4 },
  sound: { pitch: 0.9, whine: 0.5, rumble: 0.7, burner: 0.6, hiss: 0.7 },
  trail: { alpha: 0.55, width: 0.8, contrail: 0.4 },
  // The shape (faceted hull, saw-tooth tail, V-tail, the bays "main" at z 0.35,
  // 2.3 x 3.3 m and "aft" at z 3.75, 1.9 x 2.6 m) comes with the airframe kit.
  build(k) {},
};
