// The quasar: a closed wing on an ion drive, with no stall.
import { pairAt, oneAt, gunAt, decoyAt } from './stations.js';
import { section } from './shapes.js';
import { TorusGeometry } from 'three';

const ion = { kind: 'ion', nozzle: 'ring' };
const glow = () => ({ color: [0.2, 0.7, 1], core: [0.45, 0.25, 1], diamond: [0.15, 0.4, 0.7] });

export default {
  id: 'quasar',
  name: 'Quasar',
  role: 'exotic',
  side: 'us',
  blurb: 'Ion drive, closed wing, no stall. Hold the brake to hang in the air; blink to be somewhere else. Thin-skinned.',
  size: { length: 15.6, span: 10.8, height: 3.6, hit: 6.8 },
  hull: { hp: 74, armour: { beam: 1.6, emp: 0.6 } },
  damage: { breakup: 'shatter', tail: ['finR'], cut: [4.4, 3.2] },
  signature: { heat: 0.45, radar: 0.8, burnerHeat: 0.7 },
  laws: ['ion'],
  moves: 'blink',
  ai: { style: 'turn', skill: 0.08, moves: true },
  flight: {
    cruise: 240, burner: 385, brake: 28, accel: 0.2, burnAccel: 0.2, brakeAccel: 0.55, stall: 0,
    corner: 60, minSpeed: 14, minAuth: 0.7, roll: 3.4, pitch: 0.62, push: 0.5, rollResp: 8,
    pitchResp: 6.5, turnBleed: 1.3, burnTurnBleed: 0.8, climbCost: 0.5, drift: 2.6, aoa: 0.008,
    aoaMax: 0.12, assistTurn: 0.35, glide: 0.1, rotate: 70, takeoff: 24,
    approach: [190, 145, 100, 72], dive: 0.26,
  },
  // The main drive, then the two trimming drives where the wings meet.
  engines: [
    { ...ion, at: [0, 0.02, 7.2], r: 0.72, side: 'C', thrust: 2, burner: { len: 10, ...glow() } },
    { ...ion, at: [5.02, 0.2, 3.7], r: 0.3, side: 'R', thrust: 0.5, burner: { len: 5, ...glow() } },
    { ...ion, at: [-5.02, 0.2, 3.7], r: 0.3, side: 'L', thrust: 0.5, burner: { len: 5, ...glow() } },
  ],
  stations: [
    ...pairAt(1, [2.7, -0.52, 2.2], ['rail', 'special'], { pylon: 0.32, pl: 1.3 }),
    ...pairAt(3, [0.78, -0.62, 0.6], ['rail', 'pylon', 'special'], { wing: 'C', pylon: 0.2, pl: 1.4 }),
    oneAt('s5', [0, -0.74, 2.6], ['special', 'pylon', 'rail'], { wing: 'C' }),
    gunAt([0, -0.42, -5.4]),
    decoyAt([0, -0.4, 5]),
  ],
  loadout: { s1: 'heat', s2: 'heat', s3: 'hound', s4: 'hound', s5: 'hail', gun: 'sunlance', decoy: 'mixed' },
  gear: {
    height: 1.75,
    nose: { z: -4.0, r: 0.22, from: -0.42, twin: true },
    main: { x: 1.1, z: 2.4, r: 0.3, from: -0.42, lean: 0.35, twin: true },
    fold: 'back',
  },
  cockpit: {
    eye: [0, 0.86, -3.5], style: 'halo', tint: 0x4a3208, gild: 0.92, opacity: 0.4,
    colors: { dash: 0x0a0c10, panel: 0x1a2028, frame: 0x303a48 },
  },
  paint: { body: 1.1, spine: 0.85, wing: [3.2, 1.6], strip: [0.15, 0.75, 1.4] },
  panels: { style: 'smooth', frame: 1.2, rib: 1.1 },
  camera: { back: 20, up: 4.9, fov: 64 },
  sound: { pitch: 0.5, whine: 7, rumble: 0.35, burner: 0.25, hiss: 0.5, wave: 'triangle', beat: 5.5 },
  trail: { alpha: 0.5, contrail: 0.2, width: 0.7 },
  // A closed wing: a front wing sweeping back and up and a rear wing sweeping
  // forward, meeting at the drive pods; radiator rings round the main drive.
  build(k) {
    const S = (z, w, t, b, o) => section(z, { w, t, b, ...o });
    k.hull([S(-7.9, 0.02, 0.02, -0.02), S(-7.2, 0.22, 0.2, -0.18), S(-6, 0.42, 0.4, -0.34)], { mat: 'radome', on: 'nose' });
    k.hull([S(-6, 0.42, 0.4, -0.34), S(-4, 0.6, 0.56, -0.48, { nu: 2.4 }), S(-1, 0.8, 0.6, -0.56, { nu: 2.8, edge: true }),
      S(3, 0.86, 0.58, -0.56, { nu: 2.8 }), S(6, 0.82, 0.58, -0.58), S(7.2, 0.78, 0.78, -0.78)]);
    k.wing({ st: [[0.8, -1.8, 0.9, -0.05, 0.3], [4.85, 2.3, 3.5, 0.3, 0.09]], flaps: [[1.0, 4.7, 'elevon', 0.7]] });
    k.wing({ st: [[0.75, 5.4, 6.9, 0.55, 0.2], [4.85, 3.2, 4.5, 0.25, 0.08]], flaps: [[0.9, 4.7, 'elevon']], plan: true });
    k.loft([[1.6, 5.02, 0.2, 0.05, 0.05, 0.05, 2], [2.0, 5.02, 0.2, 0.3, 0.3, 0.3, 2], [3.4, 5.02, 0.2, 0.38, 0.38, 0.38, 2],
      [3.75, 5.02, 0.2, 0.36, 0.36, 0.36, 2]], { on: 'wing', pair: true });
    k.fin({ st: [[0, 2.1, 3.6, 0, 0.1], [1.35, 3.0, 3.8, 0, 0.04]], at: [5.02, 0.5, 0], cant: 0.25, rudder: [0.1, 1.25] });
    for (let i = 0; i < 6; i++) k.mesh(new TorusGeometry(0.86, 0.05, 6, 32).translate(0, 0.02, 5.4 + 0.3 * i), i % 2 ? 'coil' : 'metal');
    k.bubble({ w: 0.42, frame: 'ceramic', bows: [-2.9] });
    k.crew();
    k.gunport(0, -0.42, -5.4, 0.07);
    for (const y of [0.3, -0.2]) k.strip([0.79, y, -1.2], 0.02, 0.03, 4.5);
    k.strip([2.6, 0.15, 1.7], 0.02, 0.03, 1.5, { on: 'wing' });
    k.J.tips = [[-5.02, 0.6, 3.8, 'wingL'], [5.02, 0.6, 3.8, 'wingR']];
  },
};
