// The wisp: a tiny, light dogfighter.
import { pairAt, gunAt, decoyAt } from './stations.js';
import { section, wing as aerofoil } from './shapes.js';

export default {
  id: 'wisp',
  name: 'Wisp',
  role: 'dogfighter',
  side: 'us',
  blurb: 'Tiny, light and quick to turn. Two hands full of missiles and not much armour: stay close and keep moving.',
  size: { length: 14.3, span: 8.9, height: 3.7, hit: 5.8 },
  hull: { hp: 78, armour: { blast: 0.9 } },
  damage: { breakup: 'shatter', tail: ['finL'], limp: 0.9 },
  signature: { heat: 0.85, radar: 0.7, burnerHeat: 1.2 },
  moves: 'flick',
  ai: { style: 'turn', skill: 0.05, moves: true },
  flight: {
    cruise: 235, burner: 370, brake: 120, accel: 0.15, burnAccel: 0.19, stall: 92, corner: 165,
    roll: 4.3, pitch: 0.76, push: 0.4, rollResp: 12, pitchResp: 8, aiPitch: 1.1, aiRoll: 1.2,
    turnBleed: 2.9, burnTurnBleed: 2.15, assistTurn: 0.4, rotate: 76, takeoff: 21,
    approach: [190, 150, 108, 78], dive: 0.26,
  },
  engines: [
    { at: [0, 0.02, 7.1], r: 0.46, side: 'C', kind: 'jet', burner: { len: 5.6 } },
  ],
  stations: [
    ...pairAt(1, [4.42, 0.02, 1.7], ['rail']),
    ...pairAt(3, [2.75, -0.56, 1.35], ['rail', 'pylon'], { pylon: true, pl: 1.6 }),
    gunAt([0.62, 0.3, -4.0]),
    decoyAt([0, -0.55, 4.6]),
  ],
  loadout: { s1: 'whiplash', s2: 'whiplash', s3: 'heat', s4: 'heat', gun: 'hornet', decoy: 'flares' },
  gear: {
    height: 1.72,
    nose: { z: -3.7, r: 0.24, from: -0.5, off: 0 },
    main: { x: 1.12, z: 1.35, r: 0.33, from: -0.45, lean: 0.42 },
    fold: 'fwd',
  },
  cockpit: { eye: [0, 0.98, -3.2], style: 'bubble', tint: 0x20262b, opacity: 0.5, gild: 0.3 },
  paint: { body: 1.0, spine: 0.8 },
  panels: { frame: 0.8, rib: 0.72 },
  camera: { back: 18.5, up: 4.7, fov: 62 },
  sound: { pitch: 1.22, whine: 1.5, rumble: 0.8, burner: 0.85 },
  trail: { width: 0.8, contrail: 0.45 },
  // A small jet: hull sections, cheek intakes under the wing-root extensions, a
  // small wing with slats, wingtip rails, a butterfly tail and a bubble canopy.
  build(k) {
    const S = (z, w, t, b, o) => section(z, { w, t, b, ...o });
    k.hull([S(-7.2, 0.02, 0.02, -0.02), S(-6.5, 0.2, 0.18, -0.16), S(-5.4, 0.38, 0.36, -0.32)], { mat: 'radome', on: 'nose' });
    k.hull([S(-5.4, 0.38, 0.36, -0.32), S(-4.0, 0.52, 0.52, -0.42), S(-2.4, 0.64, 0.6, -0.5, { nu: 2.4 }), S(0, 0.86, 0.6, -0.52, { nu: 3, nl: 2.4 }),
      S(3, 0.84, 0.56, -0.5, { nu: 3, nl: 2.4 }), S(5.4, 0.66, 0.52, -0.48), S(7.0, 0.5, 0.5, -0.5)]);
    k.intake({ rows: [[-2.7, 0.72, -0.32, 0.3, 0.26, 0.3, 3], [-1.6, 0.76, -0.3, 0.34, 0.3, 0.32, 3.2], [0.8, 0.7, -0.26, 0.32, 0.28, 0.3, 3]],
      rake: 0.5, depth: 1.7, face: [0.55, -0.22, 0.24] });
    k.mesh(aerofoil([[0.55, -3.9, -0.3, 0.06, 0.07], [1.15, -1.3, 0.4, 0.06, 0.05]], 0, 1, 8), 'skin', { pair: true });
    k.wing({ st: [[0.85, -0.5, 2.9, 0.06, 0.32], [4.3, 1.25, 2.45, 0.06, 0.07]], flaps: [[1.0, 2.6, 'flap'], [2.65, 4.2, 'aileron']], slats: [[1.0, 4.25, 'slat']] });
    k.rod([4.42, 0.02, 0.6], [4.42, 0.02, 2.7], 0.045, 'metal', { on: 'wing', pair: true });
    k.fin({ st: [[0, 4.4, 6.9, 0, 0.18], [1.9, 6.1, 7.2, 0, 0.06]], at: [0.55, 0.42, 0], cant: 0.72, rudder: [0.2, 1.75, 'ruddervator'] });
    k.fin({ st: [[0, 5.0, 6.7, 0, 0.06], [0.5, 5.8, 6.8, 0, 0.03]], at: [0.42, -0.42, 0], cant: 0.45, down: true, name: 'strake' });
    k.bubble({ w: 0.42, bows: [-2.5] });
    k.crew();
    k.gunport(0.62, 0.3, -4.0);
    k.pitot(0, 0, -7.15, 0.7);
    k.blade(0, 0.58, 1.2, 0.2);
    k.blade(0, -0.5, 0.2, -0.18);
    k.vent(0.5, 4.5, 0.3, 0.45, { pair: true });
    k.navLights([4.3, 0.06, 2.3], [0, 0.45, 7.1]);
    k.strip([0.62, 0.28, -2.4], 0.04, 0.07, 0.7);
    k.J.tips = [[-4.42, 0.02, 2.7, 'wingL'], [4.42, 0.02, 2.7, 'wingR']];
  },
};
