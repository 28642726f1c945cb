// The razor: a dart, all engine and edge.
import { pairAt, oneAt, gunAt, decoyAt } from './stations.js';
import { section, wing as aerofoil } from './shapes.js';

export default {
  id: 'razor',
  name: 'Razor',
  role: 'striker',
  side: 'any',
  blurb: 'All engine and edge. Blistering straight-line speed, wide turns, and it breaks if you look at it hard.',
  size: { length: 19.6, span: 8.8, height: 4.4, hit: 7 },
  hull: { hp: 72 },
  damage: { breakup: 'shatter', tail: ['finC'], cut: [3.6, 2.6] },
  signature: { heat: 1.4, radar: 0.85, burnerHeat: 1.6 },
  laws: ['delta', 'stiff'],
  stiff: [380, 520, 0.7],
  moves: 'dash',
  ai: { style: 'boom', skill: 0.02, moves: true },
  wave: { from: 3, weight: 2, max: 3 },
  flight: {
    cruise: 285, burner: 450, brake: 150, accel: 0.14, burnAccel: 0.18, stall: 124, corner: 230,
    minSpeed: 88, roll: 3.6, pitch: 0.52, push: 0.3, rollResp: 10, pitchResp: 5, aiPitch: 0.85,
    aiRoll: 1, turnBleed: 3.2, burnTurnBleed: 2.2, assistTurn: 0.28, ceiling: 9800, thin: 6500,
    rotate: 96, takeoff: 24, approach: [215, 170, 125, 92], dive: 0.26,
  },
  engines: [
    { at: [0.5, 0, 9.2], r: 0.43, side: 'R', kind: 'rocket', burner: { len: 10 } },
    { at: [-0.5, 0, 9.2], r: 0.43, side: 'L', kind: 'rocket', burner: { len: 10 } },
  ],
  stations: [
    ...pairAt(1, [2.35, -0.55, 3.6], ['rail', 'pylon'], { pylon: true, pl: 1.6 }),
    ...pairAt(3, [3.4, -0.4, 5.2], ['rail'], { pylon: true, pl: 1.3 }),
    oneAt('s5', [0, -1.02, 1.8], ['pylon', 'heavy'], { pylon: 0.3, pl: 2 }),
    gunAt([0.62, -0.3, -5.2]),
    decoyAt([0, -0.5, 6.5]),
  ],
  loadout: { s1: 'heat', s2: 'heat', s5: 'longshot', gun: 'cannon', decoy: 'mixed' },
  gear: {
    height: 1.95,
    nose: { z: -5.2, r: 0.27, from: -0.55, twin: true },
    main: { x: 1.45, z: 2.6, r: 0.38, from: -0.4, lean: 0.35 },
    fold: 'fwd',
  },
  cockpit: {
    eye: [0, 0.94, -5.6], style: 'steam', tint: 0x241612, opacity: 0.55,
    colors: { dash: 0x171310, panel: 0x35403c, frame: 0x2a2624 },
  },
  paint: { body: 0.95, half: 4.4, wing: [2.6, 3.6], spine: 0.85, foe: ['#5c4838', '#332921', '#7a634c'], radomeFoe: 0x1d1a18 },
  panels: { frame: 0.85, rib: 0.7 },
  camera: { back: 24.5, up: 5.2, fov: 62 },
  sound: { pitch: 1.25, whine: 0.7, rumble: 1.1, burner: 1.4, hiss: 1.4 },
  trail: { width: 0.8, contrail: 0.6 },
  // A dart: a long slim hull, round intakes with shock cones, a cranked delta with
  // two elevons, one fin and a long pitot.
  build(k) {
    const S = (z, w, t, b, o) => section(z, { w, t, b, ...o });
    k.hull([S(-10.4, 0.02, 0.02, -0.02), S(-9.4, 0.2, 0.18, -0.16), S(-7.6, 0.42, 0.4, -0.34)], { mat: 'radome', on: 'nose' });
    k.hull([S(-7.6, 0.42, 0.4, -0.34), S(-5.6, 0.56, 0.56, -0.46, { nu: 2.4 }), S(-2.6, 0.7, 0.58, -0.5, { nu: 2.6 }),
      S(2, 0.84, 0.56, -0.52, { nu: 2.8 }), S(6.5, 0.9, 0.52, -0.5, { nu: 3 }), S(9.2, 0.86, 0.48, -0.48, { nu: 3 })]);
    k.intake({ rows: [[-2.8, 1.0, -0.05, 0.4, 0.4, 0.4, 2], [-1.6, 1.04, -0.05, 0.46, 0.46, 0.46, 2], [1.8, 0.9, -0.05, 0.44, 0.44, 0.44, 2]],
      depth: 2, fan: false });
    k.rod([1.0, -0.05, -2.3], [1.0, -0.05, -3.35], 0.24, 'metal', { r2: 0.01, pair: true });
    k.mesh(aerofoil([[0.55, -5.6, -2.6, 0.05, 0.06], [1.1, -3.0, -2.2, 0.05, 0.05]], 0, 1, 8), 'skin', { pair: true });
    k.wing({ st: [[0.8, -2.4, 7.2, 0, 0.45], [2.2, 2.2, 7.2, 0, 0.24], [4.4, 5.6, 7.5, 0, 0.06]], c: 0.82,
      flaps: [[1.0, 2.6, 'elevon'], [2.65, 4.3, 'elevon']] });
    k.fin({ st: [[0, 4.8, 9.0, 0, 0.26], [2.05, 7.8, 9.35, 0, 0.07]], at: [0, 0.46, 0], rudder: [0.3, 1.85] });
    k.fin({ st: [[0, 6.6, 8.8, 0, 0.07], [0.6, 7.8, 9.0, 0, 0.03]], at: [0.7, -0.42, 0], cant: 0.4, down: true, name: 'strake' });
    k.bubble({ w: 0.4, fwd: 1.1, aft: 1.3, bows: [-5.0, -4.2] });
    k.crew();
    k.pitot(0, 0, -10.35, 2.2);
    k.gunport(0.62, -0.3, -5.2);
    k.blade(0, 0.55, 1.0, 0.2);
    k.navLights([4.4, 0.02, 7.0], [0, 2.5, 9.35]);
    k.strip([0.7, 0.3, -3.6], 0.04, 0.08, 0.9);
    k.J.tips = [[-4.4, 0.02, 7.5, 'wingL'], [4.4, 0.02, 7.5, 'wingR']];
  },
};
