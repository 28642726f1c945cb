// The umbra: a faceted stealth jet that carries its stores inside.
import { pairAt, gunAt, decoyAt } from './stations.js';
import { slab } from './shapes.js';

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
  // All flat panels: a faceted hull from five-point sections, a faceted wing,
  // V-tail, top intakes, faceted glass and two bays with saw-tooth doors.
  build(k) {
    const S = (z, t, sx, sy, w, wy, lx, b, keel) => [z, [[0, t, 1], [sx, sy, 1], [w, wy, 1], [lx, b, 1], [0, b - keel, 1]]];
    k.hull([S(-8.6, 0.02, 0.01, 0.02, 0.02, 0, 0.01, -0.02, 0), S(-6.6, 0.34, 0.28, 0.27, 0.72, 0, 0.34, -0.24, 0.04),
      S(-3.6, 0.74, 0.58, 0.52, 1.3, 0, 0.8, -0.4, 0.06), S(0, 0.66, 0.92, 0.46, 2.1, 0.02, 1.2, -0.4, 0.08),
      S(4.4, 0.56, 1.0, 0.42, 2.0, 0.05, 1.1, -0.36, 0.06), S(7.6, 0.4, 0.8, 0.34, 1.3, 0.1, 0.8, -0.2, 0.04)], { flat: true });
    k.intake({ rows: [[-2.6, 0.86, 0.6, 0.4, 0.16, 0.12, 4], [-1.2, 0.86, 0.56, 0.44, 0.2, 0.14, 4], [1.4, 0.78, 0.5, 0.4, 0.18, 0.12, 4]],
      rake: -0.6, depth: 1.5, seg: 12, face: [0.8, 0.45, 0.14] });
    k.wing({ st: [[2.0, -0.6, 5.6, 0.02, 0.3], [6.4, 3.9, 5.3, 0.02, 0.08]], facet: true, flaps: [[2.1, 4.3, 'elevon'], [4.35, 6.3, 'aileron']] });
    // The saw-tooth tail edge.
    k.mesh(slab([[0.3, 6.4, 8.3, 0.12, 0.12], [1.5, 7.0, 7.6, 0.12, 0.05]]), 'skin', { pair: true });
    k.fin({ st: [[0, 4.8, 7.5, 0, 0.16], [1.7, 6.5, 7.7, 0, 0.05]], at: [1.1, 0.42, 0], cant: 0.75, rudder: [0.2, 1.55, 'ruddervator'], facet: true });
    k.canopy({ rows: [[-5.6, 0, 0.5, 0.05, 0.04, 0.1, 1.5], [-4.8, 0, 0.52, 0.34, 0.3, 0.1, 1.5], [-3.6, 0, 0.56, 0.44, 0.5, 0.1, 1.6],
      [-2.4, 0, 0.58, 0.4, 0.42, 0.1, 1.6], [-1.4, 0, 0.62, 0.18, 0.12, 0.1, 1.5]], seg: 8, frame: 'dark', bows: [-3.0], sill: true });
    k.crew();
    k.bay('main', { z: 0.35, w: 2.3, l: 3.3, saw: true });
    k.bay('aft', { z: 3.75, w: 1.9, l: 2.6, saw: true });
    k.gunport(1.1, 0.1, -3.6, 0.07);
    k.light([6.35, 0.02, 4.9], [1.4, 2.2, 1.6], 0.04, { on: 'wingR' });
    k.light([-6.35, 0.02, 4.9], [2.2, 1.2, 1.2], 0.04, { on: 'wingL' });
    k.J.tips = [[-6.4, 0.02, 5.3, 'wingL'], [6.4, 0.02, 5.3, 'wingR']];
  },
};
