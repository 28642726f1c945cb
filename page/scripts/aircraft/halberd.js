// The halberd: a swing-wing interceptor, the fastest thing in the sky.
import { pairAt, gunAt, decoyAt } from './stations.js';

export default {
  id: 'halberd',
  name: 'Halberd',
  role: 'interceptor',
  side: 'us',
  blurb: 'Fastest thing in the sky. The wings sweep back by themselves as you speed up; slow down before you turn.',
  size: { length: 21, span: 17, height: 5.2, hit: 8.6 },
  hull: { hp: 112 },
  damage: { breakup: 'tail', tail: ['finC'], cut: [6.6, 4.4] },
  signature: { heat: 1.3, radar: 1.35, burnerHeat: 1.5 },
  laws: ['sweep', 'ram'],
  sweep: { from: 240, to: 345, burner: 75, turn: 0.68, roll: 0.72 },
  moves: 'dash',
  ai: { style: 'boom', skill: 0.02, moves: true },
  flight: {
    cruise: 270, burner: 420, brake: 135, accel: 0.12, burnAccel: 0.17, stall: 104, corner: 200,
    roll: 2.7, pitch: 0.6, push: 0.32, rollResp: 7, pitchResp: 5, aiPitch: 0.92, aiRoll: 0.85,
    turnBleed: 2.8, burnTurnBleed: 1.9, assistTurn: 0.33, ceiling: 9600, thin: 6500, takeoff: 20,
    dive: 0.26,
  },
  engines: [
    { at: [0.66, 0.04, 9.7], r: 0.55, side: 'R', kind: 'jet', burner: { len: 8.5 } },
    { at: [-0.66, 0.04, 9.7], r: 0.55, side: 'L', kind: 'jet', burner: { len: 8.5 } },
  ],
  stations: [
    ...pairAt(1, [2.15, -0.2, -0.1], ['rail', 'pylon', 'heavy'], { pylon: 0.62, pl: 2.2 }),
    ...pairAt(3, [0.62, -1.02, -0.6], ['rail', 'pylon', 'heavy'], { wing: 'C', pylon: 0.24, pl: 2.2 }),
    ...pairAt(5, [0.62, -0.98, 3.2], ['rail', 'pylon', 'heavy'], { wing: 'C', pylon: 0.24, pl: 2.2 }),
    gunAt([-0.6, -0.3, -7.6]),
    decoyAt([0, -0.7, 6.4]),
  ],
  loadout: { s1: 'longshot', s2: 'longshot', s3: 'longshot', s4: 'longshot', s5: 'heat', s6: 'heat', gun: 'cannon', decoy: 'mixed' },
  gear: {
    height: 2.15,
    nose: { z: -6.3, r: 0.32, twin: true, from: -0.62 },
    main: { x: 1.75, z: 1.7, r: 0.46, from: -0.55, lean: 0.35 },
    fold: 'fwd',
  },
  cockpit: { eye: [0, 1.2, -6.4], style: 'glass', tint: 0x2a2418, opacity: 0.45, colors: { dash: 0x101214, panel: 0x30343a } },
  paint: { body: 1.7, wing: [4.9, 1.5], spine: 1.0 },
  panels: { frame: 1.0, rib: 0.9 },
  camera: { back: 26, up: 6, fov: 60 },
  sound: { pitch: 0.84, whine: 0.9, rumble: 1.25, burner: 1.2 },
  trail: { width: 1.1, contrail: 0.95 },
  // The shape (gloves, swinging outer panels pivoting at [2.3, 0.52, 0.75]
  // sweeping 0.84 rad, one big fin, tailplanes at z 8.2, a two-seat bubble)
  // comes with the airframe kit.
  build(k) {},
};
