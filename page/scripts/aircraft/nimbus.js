// The nimbus: a flying wing the size of a hangar.
import { pairAt, gunAt, decoyAt } from './stations.js';
import { section, rod } from './shapes.js';

const slot = { kind: 'fan', r: 0.4, nozzle: 'slot', w: 0.5, h: 0.14, len: 1.3 };

export default {
  id: 'nimbus',
  name: 'Nimbus',
  role: 'heavy',
  side: 'us',
  blurb: 'A flying wing the size of a hangar. Slow to roll, hard to bring down, and its jammer blinds every missile nearby.',
  size: { length: 13.4, span: 26, height: 4.2, hit: 10.5 },
  hull: { hp: 215, armour: { gun: 1.1 } },
  damage: { breakup: 'founder', limp: 1.6, cut: [10.2, 7.2] },
  signature: { heat: 0.85, radar: 0.75, burnerHeat: 0.6 },
  laws: ['flyingwing', 'heavy'],
  moves: 'jam',
  ai: { style: 'siege', skill: 0, moves: true },
  flight: {
    cruise: 215, burner: 325, brake: 115, accel: 0.09, burnAccel: 0.11, brakeAccel: 0.34, stall: 98,
    corner: 165, roll: 1.75, pitch: 0.5, push: 0.28, rollResp: 3.6, pitchResp: 3.8, aiPitch: 0.82,
    aiRoll: 0.55, gMax: 6.2, limit: 6.4, turnBleed: 1.6, burnTurnBleed: 1.15, assistBank: 1.2,
    assistTurn: 0.33, glide: 0.2, glideStall: 72, ceiling: 9000, rotate: 78, takeoff: 16,
    approach: [185, 145, 108, 80], wheelBrake: 22, dive: 0.26,
  },
  // Two a side: the inner pair fails last.
  engines: [
    { ...slot, at: [1.15, 0.62, 4.5], side: 'R', burner: { len: 4.4 } },
    { ...slot, at: [-1.15, 0.62, 4.5], side: 'L', burner: { len: 4.4 } },
    { ...slot, at: [2.35, 0.5, 4.2], side: 'R', burner: { len: 4.4 } },
    { ...slot, at: [-2.35, 0.5, 4.2], side: 'L', burner: { len: 4.4 } },
  ],
  stations: [
    ...pairAt(1, [0.75, -0.72, -0.9], ['bay', 'rail', 'pylon', 'heavy'], { wing: 'C' }),
    ...pairAt(3, [0.75, -0.72, 1.6], ['bay', 'rail', 'pylon', 'heavy'], { wing: 'C' }),
    ...pairAt(5, [4.4, -0.95, 1.4], ['rail', 'pylon', 'heavy'], { pylon: 0.6, pl: 2.2 }),
    ...pairAt(7, [6.4, -0.75, 2.5], ['rail', 'pylon'], { pylon: 0.5, pl: 1.9 }),
    ...pairAt(9, [8.2, -0.6, 3.7], ['rail', 'pylon'], { pylon: 0.45, pl: 1.7 }),
    gunAt([0.9, -0.25, -5.4]),
    decoyAt([0, -0.5, 4.6]),
  ],
  loadout: {
    s1: 'hail', s2: 'hail', s3: 'scatter', s4: 'scatter', s5: 'keystone', s6: 'keystone',
    s7: 'heat', s8: 'heat', s9: 'heat', s10: 'heat', gun: 'cannon', decoy: 'tagalong',
  },
  gear: {
    height: 2.4,
    nose: { z: -4.2, r: 0.36, twin: true, from: -0.6, k: 1 },
    main: { x: 3.1, z: 1.2, r: 0.46, twin: true, tandem: true, from: -0.7, k: 1.3, door: 0 },
    fold: 'fwd',
  },
  cockpit: { eye: [0, 1.5, -3.75], style: 'deck', tint: 0x14191d, opacity: 0.6, colors: { dash: 0x17191a, panel: 0x2f3438 } },
  paint: { body: 2.6, half: 13, wing: [7, 3], spine: 1.35 },
  panels: { style: 'smooth', frame: 1.1, rib: 1.05 },
  camera: { back: 35, up: 8.6, look: -0.05, fov: 58 },
  sound: { pitch: 0.62, whine: 0.7, rumble: 1.5, burner: 0.75 },
  trail: { width: 1.5, contrail: 1.1 },
  // A flying wing: a broad centre body, a six-row wing with elevons and split drag
  // rudders, shoulder intakes with exhaust troughs, a flight-deck greenhouse.
  build(k) {
    const S = (z, w, t, b, o) => section(z, { w, t, b, ...o });
    k.hull([S(-6.4, 0.05, 0.05, -0.05), S(-5.8, 0.9, 0.45, -0.3, { nu: 3 }), S(-4.8, 1.5, 0.8, -0.5, { nu: 3.2 })], { mat: 'radome', on: 'nose' });
    k.hull([S(-4.8, 1.5, 0.8, -0.5, { nu: 3.2 }), S(-2.4, 2.2, 1.15, -0.68, { nu: 3.6, nl: 3 }), S(1, 2.6, 1.45, -0.72, { nu: 3.4, nl: 3.4 }),
      S(4.2, 2.5, 1.0, -0.55, { nu: 3.6, nl: 3.4 }), S(6.4, 2.2, 0.3, -0.25, { nu: 4 })]);
    k.wing({ st: [[1.9, -3.6, 5.6, 0.05, 0.9], [3.5, -2.1, 5.1, 0.1, 0.6], [5.5, -0.5, 4.5, 0.15, 0.4], [8, 1.4, 4.7, 0.2, 0.25],
      [10.5, 3.2, 5.3, 0.25, 0.16], [13, 4.9, 5.9, 0.3, 0.07]], c: 0.78,
      flaps: [[2.2, 5.6, 'elevon', 0.7], [5.7, 9.45, 'elevon'], [9.55, 12.4, 'drag']] });
    for (const x of [1.6]) {
      k.intake({ rows: [[-2.6, x, 0.85, 0.7, 0.26, 0.2, 4], [-1.4, x, 0.9, 0.78, 0.3, 0.26, 4], [1.8, x, 0.85, 0.8, 0.26, 0.3, 4]],
        depth: 2.2, face: [x, 0.75, 0.22] });
      k.box(2.2, 0.04, 1.6, [x + 0.1, 0.46, 5.4], 'burnt', { pair: true });
    }
    k.canopy({ rows: [[-5.7, 0, 0.92, 0.1, 0.05, 0.1, 2], [-5.1, 0, 0.94, 0.85, 0.42, 0.1, 3], [-3.8, 0, 0.98, 1.0, 0.6, 0.1, 3.2],
      [-2.6, 0, 1.0, 0.9, 0.5, 0.1, 3], [-1.8, 0, 0.98, 0.5, 0.2, 0.1, 2]], bows: [-4.7, -3.9, -3.0], frame: 'dark' });
    for (const s of [1, -1]) k.mesh(rod([s * 0.95, 1.0, -4.9], [s * 0.7, 1.5, -4.4], 0.03), 'dark', { on: 'bow' });
    k.crew([0.42, 1.5, -3.75], { plain: true });
    k.crew([-0.42, 1.5, -3.75], { plain: true });
    k.bay('main', { z: 0.35, w: 2.6, l: 5.2 });
    k.light([0, k.skinAt(0, 1.2, 1) + 0.05, 1.2], [22, 1.2, 0.6], 0.07);
    k.blade(0, k.skinAt(0, -0.6, 1) - 0.02, -0.6, 0.25);
    k.navLights([13, 0.3, 5.3], [0, 0.35, 6.4]);
    k.strip([2.1, 0.62, -2.6], 0.05, 0.1, 1.2);
    k.J.tips = [[-13, 0.3, 5.9, 'wingL'], [13, 0.3, 5.9, 'wingR']];
  },
};
