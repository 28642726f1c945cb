// The halberd: a swing-wing interceptor, the fastest thing in the sky.
import { pairAt, gunAt, decoyAt } from './stations.js';
import { section } from './shapes.js';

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
  // A long two-seat interceptor: intakes with splitter plates, fixed gloves and
  // swinging outer panels, one big fin with a fillet, all-moving tailplanes.
  build(k) {
    const S = (z, w, t, b, o) => section(z, { w, t, b, ...o });
    k.hull([S(-10.6, 0.02, 0.02, -0.02), S(-9.8, 0.26, 0.24, -0.22), S(-8.3, 0.5, 0.46, -0.42)], { mat: 'radome', on: 'nose' });
    k.hull([S(-8.3, 0.5, 0.46, -0.42), S(-6.6, 0.66, 0.62, -0.55), S(-4, 0.8, 0.7, -0.6, { nu: 2.4 }), S(-1, 1.25, 0.68, -0.62, { nu: 3.2, nl: 2.6 }),
      S(3, 1.4, 0.64, -0.6, { nu: 3.4, nl: 2.8 }), S(7, 1.36, 0.6, -0.56, { nu: 3.2 }), S(9.7, 1.25, 0.58, -0.58, { nu: 3 })]);
    k.loft([[-5.2, 0, 0.55, 0.3, 0.3, 0.1, 2], [-2, 0, 0.6, 0.45, 0.28, 0.1, 2.4], [3, 0, 0.58, 0.5, 0.22, 0.1, 2.6], [5.5, 0, 0.62, 0.3, 0.3, 0.1, 2.2],
      [9, 0, 0.58, 0.2, 0.1, 0.1, 2]]);
    k.intake({ rows: [[-4.0, 1.2, -0.12, 0.42, 0.5, 0.5, 4], [-2.6, 1.26, -0.1, 0.48, 0.52, 0.54, 4], [0.5, 1.18, -0.08, 0.46, 0.48, 0.5, 3.4]],
      rake: 0.35, depth: 2.6, face: [1.0, -0.08, 0.4] });
    k.box(0.05, 1.0, 1.3, [0.72, -0.1, -3.3], 'metal', { pair: true });
    // Fixed gloves over the shoulders; the outer panels sweep on their pivots.
    k.wing({ st: [[1.35, -2.2, 3.7, 0.46, 0.38], [2.5, -0.1, 3.3, 0.52, 0.22]], plan: false });
    k.wings.push([[1.35, -2.2, 3.7, 0.46, 0.38], [8.5, 1.9, 3.3, 0.5, 0.07]]);
    k.swing([2.3, 0.52, 0.75], 0.84, (on) => {
      k.wing({ st: [[2.2, 0.1, 3.2, 0.5, 0.24], [8.5, 1.9, 3.3, 0.5, 0.07]], on, plan: false,
        flaps: [[2.6, 5.6, 'flap'], [5.65, 8.3, 'aileron']], slats: [[2.6, 8.3, 'slat']] });
      k.navLights([8.5, 0.5, 2.6], null, on);
    });
    k.fin({ st: [[0, 4.6, 9.8, 0, 0.3], [2.4, 8.2, 10.2, 0, 0.09]], at: [0, 0.72, 0], rudder: [0.4, 2.2] });
    k.loft([[2.2, 0, 0.6, 0.05, 0.05, 0.05, 2], [4.8, 0, 0.7, 0.16, 0.4, 0.05, 2], [6.2, 0, 0.72, 0.14, 0.5, 0.05, 2]]);
    k.fin({ st: [[0, 6.6, 8.9, 0, 0.08], [0.7, 7.9, 9.2, 0, 0.04]], at: [0.9, -0.5, 0], cant: 0.35, down: true, name: 'strake' });
    k.tail({ st: [[1.35, 7.2, 9.7, 0.08, 0.16], [4.2, 8.9, 10.1, 0.08, 0.05]], pivot: 8.2 });
    k.bubble({ w: 0.46, fwd: 1, aft: 1.9, h: 0.95, bows: [-5.7, -4.6] });
    k.crew();
    k.crew([0, 1.25, -5.1]);
    k.gunport(-0.6, -0.3, -7.6);
    k.pitot(0, 0, -10.55, 0.9);
    k.blade(0, 0.78, 0.5, 0.22);
    k.light([0, 3.05, 10.0], [13, 13, 11], 0.05);
    k.strip([1.0, 0.38, -3.6], 0.04, 0.08, 0.9);
    k.J.tips = [[-8.5, 0.5, 3.1, 'swingL'], [8.5, 0.5, 3.1, 'swingR']];
  },
};
