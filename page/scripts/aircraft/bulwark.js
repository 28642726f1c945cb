// The bulwark: a twin-boom, four-engine gunship.
import { pairAt, gunAt, decoyAt } from './stations.js';
import { section, ball } from './shapes.js';
import { TorusGeometry } from 'three';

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
  // A twin-boom gunship: fuselage, straight wing, booms to twin inward-leaning
  // fins with one tailplane across them, paired nacelles over each boom, three turrets.
  build(k) {
    const S = (z, w, t, b, o) => section(z, { w, t, b, ...o });
    k.hull([S(-8.8, 0.05, 0.05, -0.05), S(-8.2, 0.46, 0.42, -0.42, { nu: 2.6 }), S(-7.2, 0.8, 0.72, -0.7, { nu: 3 })], { mat: 'radome', on: 'nose' });
    k.hull([S(-7.2, 0.8, 0.72, -0.7, { nu: 3 }), S(-5, 1.12, 1.0, -0.95, { nu: 3.4, nl: 3 }), S(-1, 1.22, 1.05, -1.0, { nu: 3.6, nl: 3.2 }),
      S(2.5, 1.1, 0.95, -0.85, { nu: 3.4, nl: 3 }), S(4.8, 0.7, 0.75, -0.35, { nu: 3 }), S(5.8, 0.25, 0.55, 0.1)]);
    k.wing({ st: [[1.1, -1.6, 1.8, 0.45, 0.5], [10.5, -0.9, 1.1, 0.6, 0.16]], c: 0.7,
      flaps: [[1.25, 4.4, 'bigflap'], [4.45, 7.6, 'bigflap'], [7.65, 10.3, 'aileron']] });
    k.loft([[-2.2, 3.55, 0.3, 0.05, 0.05, 0.05, 2], [-1.4, 3.55, 0.3, 0.46, 0.46, 0.5, 2.2], [3, 3.55, 0.35, 0.42, 0.42, 0.42, 2.2],
      [8, 3.55, 0.5, 0.28, 0.28, 0.28, 2], [9.6, 3.55, 0.55, 0.1, 0.1, 0.1, 2]], { pair: true });
    for (const x of [3.05, 4.05]) {
      k.loft([[-0.6, x, 1.41, 0.42, 0.42, 0.42, 2], [0.6, x, 1.41, 0.46, 0.46, 0.46, 2], [2.6, x, 1.41, 0.4, 0.4, 0.4, 2], [2.9, x, 1.41, 0.37, 0.37, 0.37, 2]], { pair: true });
      k.intake({ rows: [[-0.95, x, 1.41, 0.4, 0.4, 0.4, 2], [-0.6, x, 1.41, 0.44, 0.44, 0.44, 2]], depth: 0.8, mat: 'chrome', face: [x, 1.41, 0.36] });
    }
    k.box(1.2, 0.5, 2.6, [3.55, 1.0, 0.8], 'skin', { pair: true });
    k.fin({ st: [[0, 7.3, 9.5, 0, 0.26], [2.05, 8.3, 9.6, 0, 0.08]], at: [3.55, 0.55, 0], cant: -0.12, rudder: [0.3, 1.8] });
    k.wing({ st: [[0, 8.0, 9.35, 1.5, 0.16], [3.5, 8.2, 9.45, 1.55, 0.14]], on: 'tail', c: 0.62, le: 0, flaps: [[0.05, 3.45, 'elevator']] });
    k.canopy({ rows: [[-7.2, 0, 0.72, 0.1, 0.05, 0.1, 2], [-6.6, 0, 0.76, 0.7, 0.42, 0.1, 3], [-5.4, 0, 0.84, 0.86, 0.58, 0.1, 3.2],
      [-4.3, 0, 0.9, 0.8, 0.5, 0.1, 3], [-3.4, 0, 0.92, 0.5, 0.22, 0.1, 2]], bows: [-6.2, -5.3], frame: 'ceramic' });
    k.crew([0.42, 1.36, -5.2], { plain: true });
    k.crew([-0.42, 1.36, -5.2], { plain: true });
    // Three turrets: chin, belly and back, each a ball on a ring with two barrels.
    for (const [x, y, z, d] of [[0.55, -0.85, -7.0, -1], [0, -1.05, 0.2, -1], [0, 1.12, -1.4, 1]]) {
      k.mesh(new TorusGeometry(0.36, 0.06, 6, 24).rotateX(Math.PI / 2).translate(x, y - d * 0.1, z), 'metal');
      k.mesh(ball(0.32, x, y, z), 'metal');
      for (const s of [1, -1]) k.rod([x + s * 0.1, y + d * 0.05, z - 0.2], [x + s * 0.1, y + d * 0.05, z - 1.2], 0.035, 'dark', { seg: 6 });
    }
    for (let i = 0; i < 8; i++) k.box(0.04, 0.7, 1.0, [1.12, 0.05, -4.4 + 1.1 * i * 0.8], 'skin', { pair: true });
    k.blade(0, 1.0, 1.8, 0.25);
    k.navLights([10.5, 0.6, 0.2], [0, 1.6, 9.3]);
    k.strip([1.2, 0.6, -3.2], 0.05, 0.1, 1.1);
    k.J.tips = [[-10.5, 0.6, 1.1, 'wingL'], [10.5, 0.6, 1.1, 'wingR']];
  },
};
