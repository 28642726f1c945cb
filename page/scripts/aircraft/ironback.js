// The ironback: a straight-winged armoured attack jet, a flying tank.
import { pairAt, oneAt, gunAt, decoyAt } from './stations.js';
import { section, ball } from './shapes.js';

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
  // A straight-winged armoured attack jet: engines on raised shoulders, a wing
  // with two big flaps, wheel fairings, one fin carrying the tailplane, a chin gun.
  build(k) {
    const S = (z, w, t, b, o) => section(z, { w, t, b, ...o });
    k.hull([S(-7.9, 0.02, 0.02, -0.02), S(-7.4, 0.32, 0.3, -0.3), S(-6.4, 0.55, 0.5, -0.5, { nu: 2.6 })], { mat: 'radome', on: 'nose' });
    k.hull([S(-6.4, 0.55, 0.5, -0.5, { nu: 2.6 }), S(-4.6, 0.78, 0.68, -0.7, { nu: 3 }), S(-1.5, 0.88, 0.74, -0.78, { nu: 3.4, nl: 3 }),
      S(2.5, 0.85, 0.72, -0.72, { nu: 3.4, nl: 3 }), S(5.8, 0.6, 0.62, -0.5, { nu: 2.8 }), S(8.1, 0.28, 0.5, -0.3)]);
    for (const x of [1.62]) {
      k.loft([[-0.9, x, 1.22, 0.58, 0.58, 0.58, 2], [0.4, x, 1.22, 0.62, 0.62, 0.62, 2], [2.8, x, 1.22, 0.56, 0.56, 0.56, 2], [3.5, x, 1.22, 0.5, 0.5, 0.5, 2]], { pair: true });
      k.intake({ rows: [[-1.2, x, 1.22, 0.56, 0.56, 0.56, 2], [-0.9, x, 1.22, 0.6, 0.6, 0.6, 2]], depth: 1.1, mat: 'chrome', face: [x, 1.22, 0.48] });
      k.box(0.22, 0.55, 2.2, [x * 0.62, 0.85, 1.3], 'skin', { pair: true });
    }
    k.wing({ st: [[0.85, -1.0, 1.6, -0.22, 0.44], [8.7, -0.55, 1.05, 0.05, 0.15]], c: 0.72,
      flaps: [[1.0, 3.6, 'bigflap'], [3.65, 6.0, 'bigflap'], [6.05, 8.5, 'aileron']] });
    k.loft([[-0.6, 2.3, -0.48, 0.05, 0.05, 0.05, 2], [0.4, 2.3, -0.5, 0.34, 0.22, 0.42, 2.2], [1.6, 2.3, -0.45, 0.3, 0.2, 0.34, 2.2],
      [2.8, 2.3, -0.3, 0.08, 0.08, 0.08, 2]], { on: 'wing', pair: true });
    k.fin({ st: [[0, 5.5, 8.3, 0, 0.3], [2.7, 6.9, 8.5, 0, 0.1]], at: [0, 0.6, 0], rudder: [0.3, 2.5] });
    k.wing({ st: [[0.16, 6.0, 7.8, 2.0, 0.14], [3.2, 6.5, 7.7, 2.0, 0.06]], on: 'finC', c: 0.7, le: 0, flaps: [[0.2, 3.1, 'elevator']] });
    k.bubble({ w: 0.5, fwd: 1.05, aft: 1.1, frame: 'ceramic', bows: [-5.3, -4.35] });
    k.crew();
    for (const z of [-5.6, -4.4]) k.box(0.06, 0.6, 1.1, [0.84, 0.3, z], 'skin', { pair: true });
    for (let i = 0; i < 6; i++) k.mesh(ball(0.035, 0.9, 0.55 - 0.2 * (i % 3), -5.6 + 1.2 * Math.floor(i / 3)), 'metal', { pair: true });
    // Seven barrels under the chin.
    for (let i = 0; i < 7; i++) {
      const a = (i * Math.PI * 2) / 7;
      k.rod([0.12 + 0.06 * Math.cos(a), -0.62 + 0.06 * Math.sin(a), -7.0], [0.12 + 0.06 * Math.cos(a), -0.62 + 0.06 * Math.sin(a), -8.1], 0.02, 'metal', { seg: 6 });
    }
    k.rod([0.12, -0.62, -6.4], [0.12, -0.62, -7.0], 0.12, 'dark');
    k.eye(0, -0.88, -1.2, 0.2);
    k.blade(0, 0.74, -1.0, 0.2);
    k.navLights([8.7, 0.05, 0.4], [0, 3.3, 8.4]);
    k.strip([0.9, 0.2, -2.0], 0.04, 0.08, 0.9);
    k.J.tips = [[-8.7, 0.05, 1.0, 'wingL'], [8.7, 0.05, 1.0, 'wingR']];
  },
};
