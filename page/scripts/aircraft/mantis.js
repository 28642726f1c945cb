// The mantis: forward-swept wings and steering nozzles.
import { pairAt, gunAt, decoyAt } from './stations.js';
import { section } from './shapes.js';

export default {
  id: 'mantis',
  name: 'Mantis',
  role: 'acrobat',
  side: 'any',
  blurb: 'Forward-swept wings and steering nozzles. Brake and pull to slide the nose round; the flip faces you backwards.',
  size: { length: 17.3, span: 13.8, height: 4.1, hit: 7.3 },
  hull: { hp: 94 },
  damage: { breakup: 'fold', tail: ['finL'], cut: [5.6, 4.0] },
  signature: { heat: 1.1, radar: 0.95, burnerHeat: 1.3 },
  laws: ['poststall', 'thrustvector'],
  moves: 'flip',
  ai: { style: 'turn', skill: 0.08, moves: true },
  wave: { from: 6, weight: 0.8, max: 1 },
  flight: {
    cruise: 238, burner: 375, brake: 105, accel: 0.13, burnAccel: 0.17, stall: 84, corner: 150,
    minSpeed: 45, roll: 3.5, pitch: 0.72, push: 0.42, rollResp: 10, pitchResp: 7.5, aiPitch: 1.08,
    turnBleed: 3.3, burnTurnBleed: 2.5, assistTurn: 0.38, drift: 4.6, aoaMax: 0.34, rotate: 74,
    approach: [190, 150, 106, 76], dive: 0.26,
  },
  engines: [
    { at: [0.6, 0, 8.3], r: 0.46, side: 'R', kind: 'jet', vector: 0.36, steer: 'vector3d' },
    { at: [-0.6, 0, 8.3], r: 0.46, side: 'L', kind: 'jet', vector: 0.36, steer: 'vector3d' },
  ],
  stations: [
    ...pairAt(1, [6.96, 0.18, -1.9], ['rail']), // wingtips, ahead: the wing sweeps forward
    ...pairAt(3, [2.9, -0.55, 1.5], ['rail', 'pylon', 'heavy'], { pylon: true }),
    ...pairAt(5, [4.6, -0.48, 0.1], ['rail', 'pylon'], { pylon: true, pl: 1.5 }),
    gunAt([0.75, 0.42, -4.3]),
    decoyAt([0, -0.6, 5]),
  ],
  loadout: { s1: 'heat', s2: 'heat', s3: 'blackout', s4: 'blackout', s5: 'heat', s6: 'heat', gun: 'cannon', decoy: 'flares' },
  gear: {
    height: 1.95,
    nose: { z: -4.5, r: 0.27, twin: true, from: -0.6 },
    main: { x: 1.55, z: 2.0, r: 0.4, from: -0.45, lean: 0.3 },
    fold: 'fwd',
  },
  cockpit: { eye: [0, 1.04, -4.7], style: 'bubble', tint: 0x2a1f12, gild: 0.4, opacity: 0.5, colors: { dash: 0x14120f } },
  paint: { body: 1.25, spine: 0.95, wing: [3.9, 1.0], foe: ['#5b4a46', '#33292b', '#85706a'] },
  panels: { frame: 0.9, rib: 0.8 },
  camera: { back: 21, up: 5.2, fov: 63 },
  sound: { pitch: 1.05, whine: 1.1, rumble: 1, burner: 1.05 },
  trail: { alpha: 1.15, width: 1 },
  // Forward-swept wings with slats, canards, twin canted fins, low side intakes
  // and a tail sting between the steering nozzles.
  build(k) {
    const S = (z, w, t, b, o) => section(z, { w, t, b, ...o });
    k.hull([S(-8.5, 0.02, 0.02, -0.02), S(-7.8, 0.24, 0.22, -0.2), S(-6.6, 0.46, 0.44, -0.38)], { mat: 'radome', on: 'nose' });
    k.hull([S(-6.6, 0.46, 0.44, -0.38), S(-5, 0.62, 0.6, -0.5, { nu: 2.4 }), S(-2.6, 0.92, 0.62, -0.56, { nu: 3, edge: true }),
      S(1, 1.2, 0.58, -0.56, { nu: 3.4, nl: 2.6, edge: true }), S(5, 1.16, 0.54, -0.52, { nu: 3.4, nl: 2.6 }), S(7.2, 1.0, 0.5, -0.5, { nu: 3 })]);
    k.loft([[6.8, 0, 0.0, 0.3, 0.3, 0.3, 2], [8.4, 0, 0.02, 0.24, 0.22, 0.22, 2], [9.1, 0, 0.02, 0.06, 0.06, 0.06, 2]]);
    k.intake({ rows: [[-3.4, 1.0, -0.36, 0.34, 0.3, 0.36, 3], [-2.2, 1.04, -0.34, 0.38, 0.34, 0.38, 3.2], [0.8, 0.98, -0.3, 0.36, 0.32, 0.34, 3]],
      rake: -0.85, depth: 2, face: [0.8, -0.3, 0.3] });
    k.wing({ st: [[1.25, -0.3, 3.4, 0.05, 0.38], [6.9, -2.9, -1.0, 0.12, 0.08]], flaps: [[1.4, 3.9, 'flap'], [3.95, 6.75, 'aileron']], slats: [[1.4, 6.75, 'slat']] });
    k.rod([6.96, 0.18, -3.0], [6.96, 0.18, -0.9], 0.045, 'metal', { on: 'wing', pair: true });
    k.tail({ st: [[0.75, -4.2, -2.6, 0.25, 0.1], [2.7, -3.35, -2.8, 0.3, 0.04]], pivot: -3.4, kind: 'canard', name: 'canard' });
    k.fin({ st: [[0, 4.6, 7.8, 0, 0.2], [1.95, 6.7, 8.1, 0, 0.06]], at: [1.05, 0.45, 0], cant: 0.38, rudder: [0.3, 1.75] });
    k.fin({ st: [[0, 5.6, 7.4, 0, 0.07], [0.6, 6.6, 7.6, 0, 0.03]], at: [0.95, -0.45, 0], cant: 0.3, down: true, name: 'strake' });
    k.bubble({ w: 0.44, bows: [-4.0] });
    k.crew();
    k.gunport(0.75, 0.42, -4.3);
    k.pitot(0, 0, -8.45, 0.8);
    k.blade(0, 0.58, 0.8, 0.2);
    k.vent(0.7, 3.8, 0.35, 0.5, { pair: true });
    k.navLights([6.9, 0.12, -1.3], [0, 0.1, 9.1]);
    k.strip([0.9, 0.3, -3.2], 0.04, 0.08, 0.9);
    k.J.tips = [[-6.96, 0.18, -1.0, 'wingL'], [6.96, 0.18, -1.0, 'wingR']];
    k.J.lerx = [[-1.0, 0.3, -2.6], [1.0, 0.3, -2.6]];
  },
};
