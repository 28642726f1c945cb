// The eleven aircraft hold the fleet's tables: identity, size and toughness, flight
// settings, engines, stations and loadout, gear and cockpit, paint, panels, camera,
// sound and trails. The tables are written out here from the fleet sheet, not read
// from the definitions, so a changed value in a definition fails here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { AIRCRAFT } from '../../../page/scripts/aircraft/index.js';
import { FLIGHT } from '../../../page/scripts/aircraft/laws.js';

// Drops undefined fields, so "not given" compares equal to "missing".
const clean = (o) => Object.fromEntries(Object.entries(o).filter(([, v]) => v !== undefined));

// Engines: a ± pair (right first) or one on the centre line.
const pair = ([x, y, z], o) => [{ at: [x, y, z], side: 'R', ...o }, { at: [-x, y, z], side: 'L', ...o }];
const one = (at, o) => [{ at, side: 'C', ...o }];
// Stations: "s n/n+1" as a right and a left one, or a single one.
const sp = (n, [x, y, z], fits, o = {}) => [{ id: 's' + n, at: [x, y, z], wing: 'R', fits, ...o }, { id: 's' + (n + 1), at: [-x, y, z], wing: 'L', fits, ...o }];
const s1 = (id, at, fits, o = {}) => [{ id, at, wing: 'C', fits, ...o }];
const gun = (at) => s1('gun', at, ['gun']);
const decoy = (at) => s1('decoy', at, ['decoy']);
const skin = true; // a pylon up to the skin

const FLEET = {
  lancer: {
    name: 'Lancer', role: 'fighter', side: 'us',
    blurb: 'Twin-engine all-rounder. Forgiving, quick everywhere, and it gets you home on one engine.',
    size: [19, 12.7, 4.6, 7.5], hull: { hp: 100 }, damage: { breakup: 'wing', cut: [5.2, 3.75] }, sig: [1, 1, 1.2],
    moves: 'snap', ai: { style: 'turn' },
    flight: {},
    engines: pair([0.9, 0, 9.45], { kind: 'jet', r: 0.47, nozzle: 'none' }),
    stations: [...sp(1, [6.45, -0.02, 3.7], ['rail']), ...sp(3, [3.0, -0.52, 2.2], ['rail', 'pylon', 'heavy'], { legacyPylon: true }),
      ...sp(5, [4.5, -0.5, 3.2], ['rail', 'pylon'], { legacyPylon: true }), ...gun([0.75, 0.5, -5.6]), ...decoy([0, -0.6, 4])],
    loadout: { s1: 'heat', s2: 'heat', s3: 'heat', s4: 'heat', s5: 'heat', s6: 'heat', gun: 'cannon', decoy: 'flares' },
    gear: { height: 1.95, custom: true },
    cockpit: { eye: [0, 0.98, -5.05], style: 'classic', tint: 0x2b2517 },
    paint: { classic: 'us', body: 1.4, half: 6.35 },
    sound: { pitch: 1 },
  },
  wisp: {
    name: 'Wisp', role: 'dogfighter', side: 'us',
    blurb: 'Tiny, light and quick to turn. Two hands full of missiles and not much armour: stay close and keep moving.',
    size: [14.3, 8.9, 3.7, 5.8], hull: { hp: 78, armour: { blast: 0.9 } }, damage: { breakup: 'shatter', tail: ['finL'], limp: 0.9 },
    sig: [0.85, 0.7, 1.2], moves: 'flick', ai: { style: 'turn', skill: 0.05, moves: true },
    flight: { cruise: 235, burner: 370, brake: 120, accel: 0.15, burnAccel: 0.19, stall: 92, corner: 165, roll: 4.3, pitch: 0.76, push: 0.4,
      rollResp: 12, pitchResp: 8, aiPitch: 1.1, aiRoll: 1.2, turnBleed: 2.9, burnTurnBleed: 2.15, assistTurn: 0.4, rotate: 76, takeoff: 21,
      approach: [190, 150, 108, 78] },
    engines: one([0, 0.02, 7.1], { kind: 'jet', r: 0.46, burner: { len: 5.6 } }),
    stations: [...sp(1, [4.42, 0.02, 1.7], ['rail']), ...sp(3, [2.75, -0.56, 1.35], ['rail', 'pylon'], { pylon: skin, pl: 1.6 }),
      ...gun([0.62, 0.3, -4.0]), ...decoy([0, -0.55, 4.6])],
    loadout: { s1: 'whiplash', s2: 'whiplash', s3: 'heat', s4: 'heat', gun: 'hornet', decoy: 'flares' },
    gear: { height: 1.72, nose: { z: -3.7, r: 0.24, from: -0.5, off: 0 }, main: { x: 1.12, z: 1.35, r: 0.33, from: -0.45, lean: 0.42 }, fold: 'fwd' },
    cockpit: { eye: [0, 0.98, -3.2], style: 'bubble', tint: 0x20262b, opacity: 0.5, gild: 0.3 },
    paint: { body: 1.0, spine: 0.8 }, panels: { frame: 0.8, rib: 0.72 }, camera: { back: 18.5, up: 4.7, fov: 62 },
    sound: { pitch: 1.22, whine: 1.5, rumble: 0.8, burner: 0.85 }, trail: { width: 0.8, contrail: 0.45 },
  },
  halberd: {
    name: 'Halberd', role: 'interceptor', side: 'us',
    blurb: 'Fastest thing in the sky. The wings sweep back by themselves as you speed up; slow down before you turn.',
    size: [21, 17, 5.2, 8.6], hull: { hp: 112 }, damage: { breakup: 'tail', tail: ['finC'], cut: [6.6, 4.4] }, sig: [1.3, 1.35, 1.5],
    laws: ['sweep', 'ram'], sweep: { from: 240, to: 345, burner: 75, turn: 0.68, roll: 0.72 },
    moves: 'dash', ai: { style: 'boom', skill: 0.02, moves: true },
    flight: { cruise: 270, burner: 420, brake: 135, accel: 0.12, burnAccel: 0.17, stall: 104, corner: 200, roll: 2.7, pitch: 0.6, push: 0.32,
      rollResp: 7, pitchResp: 5, aiPitch: 0.92, aiRoll: 0.85, turnBleed: 2.8, burnTurnBleed: 1.9, assistTurn: 0.33, ceiling: 9600, thin: 6500,
      takeoff: 20 },
    engines: pair([0.66, 0.04, 9.7], { kind: 'jet', r: 0.55, burner: { len: 8.5 } }),
    stations: [...sp(1, [2.15, -0.2, -0.1], ['rail', 'pylon', 'heavy'], { pylon: 0.62, pl: 2.2 }),
      ...sp(3, [0.62, -1.02, -0.6], ['rail', 'pylon', 'heavy'], { wing: 'C', pylon: 0.24, pl: 2.2 }),
      ...sp(5, [0.62, -0.98, 3.2], ['rail', 'pylon', 'heavy'], { wing: 'C', pylon: 0.24, pl: 2.2 }),
      ...gun([-0.6, -0.3, -7.6]), ...decoy([0, -0.7, 6.4])],
    loadout: { s1: 'longshot', s2: 'longshot', s3: 'longshot', s4: 'longshot', s5: 'heat', s6: 'heat', gun: 'cannon', decoy: 'mixed' },
    gear: { height: 2.15, nose: { z: -6.3, r: 0.32, twin: true, from: -0.62 }, main: { x: 1.75, z: 1.7, r: 0.46, from: -0.55, lean: 0.35 }, fold: 'fwd' },
    cockpit: { eye: [0, 1.2, -6.4], style: 'glass', tint: 0x2a2418, opacity: 0.45, colors: { dash: 0x101214, panel: 0x30343a } },
    paint: { body: 1.7, wing: [4.9, 1.5], spine: 1.0 }, panels: { frame: 1.0, rib: 0.9 }, camera: { back: 26, up: 6, fov: 60 },
    sound: { pitch: 0.84, whine: 0.9, rumble: 1.25, burner: 1.2 }, trail: { width: 1.1, contrail: 0.95 },
  },
  ironback: {
    name: 'Ironback', role: 'attack', side: 'us',
    blurb: 'A flying tank. Slow, steady, tight in a low-speed turn, and it shrugs off cannon fire. Carries more than anyone.',
    size: [16.4, 17.6, 5.4, 8.4], hull: { hp: 175, armour: { gun: 1.45, blast: 1.2, collision: 1.2 } },
    damage: { breakup: 'founder', tail: ['finC'], limp: 1.5, cut: [6.9, 4.9] }, sig: [0.7, 1.25, 0.5], laws: ['float', 'heavy'],
    moves: 'mend', ai: { style: 'brawl', skill: 0, moves: true },
    flight: { cruise: 195, burner: 305, brake: 105, accel: 0.14, burnAccel: 0.15, stall: 96, corner: 150, minSpeed: 62, roll: 2.5, pitch: 0.66,
      push: 0.36, rollResp: 6.5, pitchResp: 5.5, aiPitch: 1, aiRoll: 0.8, gMax: 7.4, limit: 7.6, turnBleed: 2.0, burnTurnBleed: 1.5,
      climbCost: 0.95, assistTurn: 0.38, glide: 0.4, glideStall: 70, ceiling: 6200, rotate: 68, takeoff: 17, approach: [170, 135, 98, 72],
      wheelBrake: 24 },
    engines: pair([1.62, 1.22, 3.5], { kind: 'fan', r: 0.46, burner: { len: 3.6 } }),
    stations: [...sp(1, [2.95, -1.22, 0.2], ['rail', 'pylon', 'heavy'], { pylon: 0.58, pl: 1.9 }),
      ...sp(3, [4.3, -1.05, 0.25], ['rail', 'pylon', 'heavy'], { pylon: 0.56, pl: 1.7 }),
      ...sp(5, [5.6, -0.92, 0.3], ['rail', 'pylon'], { pylon: 0.56, pl: 1.6 }),
      ...sp(7, [6.9, -0.78, 0.35], ['rail', 'pylon'], { pylon: 0.52, pl: 1.4 }),
      ...s1('s9', [0, -1.32, 0.4], ['pylon', 'heavy'], { pylon: 0.42, pl: 2 }), ...gun([0.12, -0.62, -8.1]), ...decoy([0, -0.4, 5])],
    loadout: { s1: 'sledge', s2: 'sledge', s3: 'icicle', s4: 'icicle', s5: 'heat', s6: 'heat', s7: 'heat', s8: 'heat', s9: 'keystone',
      gun: 'hornet', decoy: 'mixed' },
    gear: { height: 2.25, nose: { z: -5.5, x: 0, r: 0.34, from: -0.75, fold: 'fwd' }, main: { x: 2.3, z: 0.75, r: 0.48, from: -0.7, door: 0 },
      fold: 'fwd' },
    cockpit: { eye: [0, 1.22, -4.85], style: 'tub', tint: 0x1f2a24, opacity: 0.5, colors: { dash: 0x15170f, panel: 0x3a4034, frame: 0x4a5040 } },
    paint: { body: 0.85, half: 8.7, wing: [4.4, 0.3], spine: 1.05 }, panels: { frame: 0.72, rib: 0.72 }, camera: { back: 24, up: 6.2, fov: 60 },
    sound: { pitch: 0.72, whine: 2.6, rumble: 1.1, burner: 0.55, hiss: 1.5 }, trail: { width: 0.9, contrail: 0.6 },
  },
  umbra: {
    name: 'Umbra', role: 'stealth', side: 'us',
    blurb: 'Enemies lose you beyond a couple of kilometres, and the cloak hides you up close. Strike first, then vanish.',
    size: [17.4, 12.8, 3.4, 6.8], hull: { hp: 82 }, damage: { breakup: 'fold', tail: ['finR'], cut: [5.3, 3.9] }, sig: [0.5, 0.22, 0.9],
    moves: 'cloak', ai: { style: 'stalk', skill: 0.05, moves: true }, wave: { from: 7, weight: 0.6, max: 1 },
    flight: { cruise: 250, burner: 365, brake: 128, accel: 0.13, burnAccel: 0.15, stall: 112, corner: 200, roll: 2.9, pitch: 0.6, push: 0.32,
      rollResp: 8, pitchResp: 5.5, aiPitch: 0.95, aiRoll: 0.95, turnBleed: 3.0, burnTurnBleed: 2.3, assistTurn: 0.34, rotate: 88 },
    engines: pair([0.66, 0.2, 7.5], { kind: 'fan', r: 0.42, nozzle: 'slot', w: 0.58, h: 0.12, len: 1.1,
      burner: { len: 4, color: [0.8, 0.5, 0.35], core: [0.5, 0.45, 0.8] } }),
    stations: [...sp(1, [0.42, -0.42, 0.3], ['bay', 'rail'], { wing: 'C' }), ...sp(3, [0.95, -0.4, 0.3], ['bay', 'rail'], { wing: 'C' }),
      ...sp(5, [0.68, -0.42, 3.4], ['bay', 'pylon', 'rail'], { wing: 'C' }), ...gun([1.1, 0.1, -3.6]), ...decoy([0, -0.4, 5.6])],
    loadout: { s1: 'heat', s2: 'heat', s3: 'heat', s4: 'heat', s5: 'longshot', s6: 'longshot', gun: 'cannon', decoy: 'chaff' },
    gear: { height: 1.9, nose: { z: -4.6, r: 0.28, twin: true, from: -0.42 }, main: { x: 1.9, z: 2.0, r: 0.4, from: -0.3, lean: 0.25 }, fold: 'fwd' },
    cockpit: { eye: [0, 0.98, -3.75], style: 'facet', tint: 0x4a3410, gild: 0.75, opacity: 0.35,
      colors: { dash: 0x0c0d0f, panel: 0x1b1e22, frame: 0x24282d } },
    paint: { body: 2.0, spine: 0.95 }, panels: { style: 'saw', frame: 1.35, rib: 1.25 }, camera: { back: 22, up: 5.4 },
    sound: { pitch: 0.9, whine: 0.5, rumble: 0.7, burner: 0.6, hiss: 0.7 }, trail: { alpha: 0.55, width: 0.8, contrail: 0.4 },
  },
  mantis: {
    name: 'Mantis', role: 'acrobat', side: 'any',
    blurb: 'Forward-swept wings and steering nozzles. Brake and pull to slide the nose round; the flip faces you backwards.',
    size: [17.3, 13.8, 4.1, 7.3], hull: { hp: 94 }, damage: { breakup: 'fold', tail: ['finL'], cut: [5.6, 4.0] }, sig: [1.1, 0.95, 1.3],
    laws: ['poststall', 'thrustvector'], moves: 'flip', ai: { style: 'turn', skill: 0.08, moves: true }, wave: { from: 6, weight: 0.8, max: 1 },
    flight: { cruise: 238, burner: 375, brake: 105, accel: 0.13, burnAccel: 0.17, stall: 84, corner: 150, minSpeed: 45, roll: 3.5, pitch: 0.72,
      push: 0.42, rollResp: 10, pitchResp: 7.5, aiPitch: 1.08, turnBleed: 3.3, burnTurnBleed: 2.5, assistTurn: 0.38, drift: 4.6, aoaMax: 0.34,
      rotate: 74, approach: [190, 150, 106, 76] },
    engines: pair([0.6, 0, 8.3], { kind: 'jet', r: 0.46, vector: 0.36, steer: 'vector3d' }),
    stations: [...sp(1, [6.96, 0.18, -1.9], ['rail']), ...sp(3, [2.9, -0.55, 1.5], ['rail', 'pylon', 'heavy'], { pylon: skin }),
      ...sp(5, [4.6, -0.48, 0.1], ['rail', 'pylon'], { pylon: skin, pl: 1.5 }), ...gun([0.75, 0.42, -4.3]), ...decoy([0, -0.6, 5])],
    loadout: { s1: 'heat', s2: 'heat', s3: 'blackout', s4: 'blackout', s5: 'heat', s6: 'heat', gun: 'cannon', decoy: 'flares' },
    gear: { height: 1.95, nose: { z: -4.5, r: 0.27, twin: true, from: -0.6 }, main: { x: 1.55, z: 2.0, r: 0.4, from: -0.45, lean: 0.3 }, fold: 'fwd' },
    cockpit: { eye: [0, 1.04, -4.7], style: 'bubble', tint: 0x2a1f12, gild: 0.4, opacity: 0.5, colors: { dash: 0x14120f } },
    paint: { body: 1.25, spine: 0.95, wing: [3.9, 1.0], foe: ['#5b4a46', '#33292b', '#85706a'] }, panels: { frame: 0.9, rib: 0.8 },
    camera: { back: 21, up: 5.2, fov: 63 }, sound: { pitch: 1.05, whine: 1.1, rumble: 1, burner: 1.05 }, trail: { alpha: 1.15, width: 1 },
  },
  nimbus: {
    name: 'Nimbus', role: 'heavy', side: 'us',
    blurb: 'A flying wing the size of a hangar. Slow to roll, hard to bring down, and its jammer blinds every missile nearby.',
    size: [13.4, 26, 4.2, 10.5], hull: { hp: 215, armour: { gun: 1.1 } }, damage: { breakup: 'founder', limp: 1.6, cut: [10.2, 7.2] },
    sig: [0.85, 0.75, 0.6], laws: ['flyingwing', 'heavy'], moves: 'jam', ai: { style: 'siege', skill: 0, moves: true },
    flight: { cruise: 215, burner: 325, brake: 115, accel: 0.09, burnAccel: 0.11, brakeAccel: 0.34, stall: 98, corner: 165, roll: 1.75,
      pitch: 0.5, push: 0.28, rollResp: 3.6, pitchResp: 3.8, aiPitch: 0.82, aiRoll: 0.55, gMax: 6.2, limit: 6.4, turnBleed: 1.6,
      burnTurnBleed: 1.15, assistBank: 1.2, assistTurn: 0.33, glide: 0.2, glideStall: 72, ceiling: 9000, rotate: 78, takeoff: 16,
      approach: [185, 145, 108, 80], wheelBrake: 22 },
    engines: [...pair([1.15, 0.62, 4.5], { kind: 'fan', r: 0.4, nozzle: 'slot', w: 0.5, h: 0.14, len: 1.3, burner: { len: 4.4 } }),
      ...pair([2.35, 0.5, 4.2], { kind: 'fan', r: 0.4, nozzle: 'slot', w: 0.5, h: 0.14, len: 1.3, burner: { len: 4.4 } })],
    stations: [...sp(1, [0.75, -0.72, -0.9], ['bay', 'rail', 'pylon', 'heavy'], { wing: 'C' }),
      ...sp(3, [0.75, -0.72, 1.6], ['bay', 'rail', 'pylon', 'heavy'], { wing: 'C' }),
      ...sp(5, [4.4, -0.95, 1.4], ['rail', 'pylon', 'heavy'], { pylon: 0.6, pl: 2.2 }), ...sp(7, [6.4, -0.75, 2.5], ['rail', 'pylon'], { pylon: 0.5, pl: 1.9 }),
      ...sp(9, [8.2, -0.6, 3.7], ['rail', 'pylon'], { pylon: 0.45, pl: 1.7 }), ...gun([0.9, -0.25, -5.4]), ...decoy([0, -0.5, 4.6])],
    loadout: { s1: 'hail', s2: 'hail', s3: 'scatter', s4: 'scatter', s5: 'keystone', s6: 'keystone', s7: 'heat', s8: 'heat', s9: 'heat',
      s10: 'heat', gun: 'cannon', decoy: 'tagalong' },
    gear: { height: 2.4, nose: { z: -4.2, r: 0.36, twin: true, from: -0.6, k: 1 },
      main: { x: 3.1, z: 1.2, r: 0.46, twin: true, tandem: true, from: -0.7, k: 1.3, door: 0 }, fold: 'fwd' },
    cockpit: { eye: [0, 1.5, -3.75], style: 'deck', tint: 0x14191d, opacity: 0.6, colors: { dash: 0x17191a, panel: 0x2f3438 } },
    paint: { body: 2.6, half: 13, wing: [7, 3], spine: 1.35 }, panels: { style: 'smooth', frame: 1.1, rib: 1.05 },
    camera: { back: 35, up: 8.6, look: -0.05, fov: 58 }, sound: { pitch: 0.62, whine: 0.7, rumble: 1.5, burner: 0.75 },
    trail: { width: 1.5, contrail: 1.1 },
  },
  quasar: {
    name: 'Quasar', role: 'exotic', side: 'us',
    blurb: 'Ion drive, closed wing, no stall. Hold the brake to hang in the air; blink to be somewhere else. Thin-skinned.',
    size: [15.6, 10.8, 3.6, 6.8], hull: { hp: 74, armour: { beam: 1.6, emp: 0.6 } }, damage: { breakup: 'shatter', tail: ['finR'], cut: [4.4, 3.2] },
    sig: [0.45, 0.8, 0.7], laws: ['ion'], moves: 'blink', ai: { style: 'turn', skill: 0.08, moves: true },
    flight: { cruise: 240, burner: 385, brake: 28, accel: 0.2, burnAccel: 0.2, brakeAccel: 0.55, stall: 0, corner: 60, minSpeed: 14, minAuth: 0.7,
      roll: 3.4, pitch: 0.62, push: 0.5, rollResp: 8, pitchResp: 6.5, turnBleed: 1.3, burnTurnBleed: 0.8, climbCost: 0.5, drift: 2.6,
      aoa: 0.008, aoaMax: 0.12, assistTurn: 0.35, glide: 0.1, rotate: 70, takeoff: 24, approach: [190, 145, 100, 72] },
    engines: (() => {
      const glow = { color: [0.2, 0.7, 1], core: [0.45, 0.25, 1], diamond: [0.15, 0.4, 0.7] };
      return [...one([0, 0.02, 7.2], { kind: 'ion', nozzle: 'ring', r: 0.72, thrust: 2, burner: { len: 10, ...glow } }),
        ...pair([5.02, 0.2, 3.7], { kind: 'ion', nozzle: 'ring', r: 0.3, thrust: 0.5, burner: { len: 5, ...glow } })];
    })(),
    stations: [...sp(1, [2.7, -0.52, 2.2], ['rail', 'special'], { pylon: 0.32, pl: 1.3 }),
      ...sp(3, [0.78, -0.62, 0.6], ['rail', 'pylon', 'special'], { wing: 'C', pylon: 0.2, pl: 1.4 }),
      ...s1('s5', [0, -0.74, 2.6], ['special', 'pylon', 'rail']), ...gun([0, -0.42, -5.4]), ...decoy([0, -0.4, 5])],
    loadout: { s1: 'heat', s2: 'heat', s3: 'hound', s4: 'hound', s5: 'hail', gun: 'sunlance', decoy: 'mixed' },
    gear: { height: 1.75, nose: { z: -4.0, r: 0.22, from: -0.42, twin: true }, main: { x: 1.1, z: 2.4, r: 0.3, from: -0.42, lean: 0.35, twin: true },
      fold: 'back' },
    cockpit: { eye: [0, 0.86, -3.5], style: 'halo', tint: 0x4a3208, gild: 0.92, opacity: 0.4, colors: { dash: 0x0a0c10, panel: 0x1a2028, frame: 0x303a48 } },
    paint: { body: 1.1, spine: 0.85, wing: [3.2, 1.6], strip: [0.15, 0.75, 1.4] }, panels: { style: 'smooth', frame: 1.2, rib: 1.1 },
    camera: { back: 20, up: 4.9, fov: 64 }, sound: { pitch: 0.5, whine: 7, rumble: 0.35, burner: 0.25, hiss: 0.5, wave: 'triangle', beat: 5.5 },
    trail: { alpha: 0.5, contrail: 0.2, width: 0.7 },
  },
  talon: {
    name: 'Talon', role: 'fighter', side: 'any',
    blurb: 'The enemy\'s everyday delta. Rolls fast and climbs well; flies much like your own jet.',
    size: [17, 10.6, 4.4, 7.5], hull: { hp: 100 }, damage: { breakup: 'wing', cut: [5.2, 3.75] }, sig: [1, 1, 1.2],
    moves: 'snap', ai: { style: 'turn' }, wave: { from: 1, weight: 3 },
    flight: {},
    engines: one([0, 0.05, 8.95], { kind: 'jet', r: 0.56, nozzle: 'none', burner: { len: 7.5 } }),
    stations: [...sp(1, [2.6, -0.42, 3.4], ['rail', 'pylon'], { legacyPylon: true }), ...sp(3, [3.9, -0.45, 4.3], ['rail', 'pylon'], { legacyPylon: true }),
      ...gun([0.8, 0.5, -5.6]), ...decoy([0, -0.6, 4])],
    loadout: { s1: 'heat', s2: 'heat', gun: 'cannon', decoy: 'flares' },
    gear: { height: 1.95, custom: true },
    cockpit: { eye: [0, 0.95, -4.6], style: 'steam', tint: 0x1a2226 },
    paint: { classic: 'foe', body: 1.2, half: 5.3 },
    sound: { pitch: 1.06, whine: 1.15 },
  },
  razor: {
    name: 'Razor', role: 'striker', side: 'any',
    blurb: 'All engine and edge. Blistering straight-line speed, wide turns, and it breaks if you look at it hard.',
    size: [19.6, 8.8, 4.4, 7], hull: { hp: 72 }, damage: { breakup: 'shatter', tail: ['finC'], cut: [3.6, 2.6] }, sig: [1.4, 0.85, 1.6],
    laws: ['delta', 'stiff'], stiff: [380, 520, 0.7], moves: 'dash', ai: { style: 'boom', skill: 0.02, moves: true },
    wave: { from: 3, weight: 2, max: 3 },
    flight: { cruise: 285, burner: 450, brake: 150, accel: 0.14, burnAccel: 0.18, stall: 124, corner: 230, minSpeed: 88, roll: 3.6, pitch: 0.52,
      push: 0.3, rollResp: 10, pitchResp: 5, aiPitch: 0.85, aiRoll: 1, turnBleed: 3.2, burnTurnBleed: 2.2, assistTurn: 0.28, ceiling: 9800,
      thin: 6500, rotate: 96, takeoff: 24, approach: [215, 170, 125, 92] },
    engines: pair([0.5, 0, 9.2], { kind: 'rocket', r: 0.43, burner: { len: 10 } }),
    stations: [...sp(1, [2.35, -0.55, 3.6], ['rail', 'pylon'], { pylon: skin, pl: 1.6 }), ...sp(3, [3.4, -0.4, 5.2], ['rail'], { pylon: skin, pl: 1.3 }),
      ...s1('s5', [0, -1.02, 1.8], ['pylon', 'heavy'], { pylon: 0.3, pl: 2 }), ...gun([0.62, -0.3, -5.2]), ...decoy([0, -0.5, 6.5])],
    loadout: { s1: 'heat', s2: 'heat', s5: 'longshot', gun: 'cannon', decoy: 'mixed' },
    gear: { height: 1.95, nose: { z: -5.2, r: 0.27, from: -0.55, twin: true }, main: { x: 1.45, z: 2.6, r: 0.38, from: -0.4, lean: 0.35 }, fold: 'fwd' },
    cockpit: { eye: [0, 0.94, -5.6], style: 'steam', tint: 0x241612, opacity: 0.55, colors: { dash: 0x171310, panel: 0x35403c, frame: 0x2a2624 } },
    paint: { body: 0.95, half: 4.4, wing: [2.6, 3.6], spine: 0.85, foe: ['#5c4838', '#332921', '#7a634c'], radomeFoe: 0x1d1a18 },
    panels: { frame: 0.85, rib: 0.7 }, camera: { back: 24.5, up: 5.2, fov: 62 },
    sound: { pitch: 1.25, whine: 0.7, rumble: 1.1, burner: 1.4, hiss: 1.4 }, trail: { width: 0.8, contrail: 0.6 },
  },
  bulwark: {
    name: 'Bulwark', role: 'gunship', side: 'any',
    blurb: 'Four engines, two tails and a great deal of steel. Slow and stubborn; bring patience or bring friends.',
    size: [18.4, 21, 5, 9.6], hull: { hp: 230, armour: { gun: 1.35, blast: 1.25, missile: 1.1, collision: 1.3 } },
    damage: { breakup: 'founder', tail: ['finL'], limp: 1.4, cut: [8.4, 6.0] }, sig: [1.15, 1.6, 0.5], laws: ['heavy'],
    moves: 'mend', ai: { style: 'siege', skill: -0.04, moves: true }, wave: { from: 4, weight: 1.2, max: 1 },
    flight: { cruise: 175, burner: 260, brake: 100, accel: 0.09, burnAccel: 0.1, brakeAccel: 0.34, stall: 88, corner: 145, minSpeed: 62, roll: 1.6,
      pitch: 0.46, push: 0.26, rollResp: 3.4, pitchResp: 3.6, aiPitch: 0.74, aiRoll: 0.5, gMax: 5.4, limit: 5.6, turnBleed: 1.5, burnTurnBleed: 1.1,
      assistBank: 1.15, assistTurn: 0.33, glide: 0.3, glideStall: 70, ceiling: 5600, rotate: 70, takeoff: 14, approach: [165, 135, 100, 74],
      wheelBrake: 22 },
    engines: [...pair([3.05, 1.42, 2.9], { kind: 'fan', r: 0.36, burner: { len: 3 } }), ...pair([4.05, 1.4, 2.9], { kind: 'fan', r: 0.36, burner: { len: 3 } })],
    stations: [...sp(1, [5.9, -0.35, -0.2], ['rail', 'pylon', 'heavy'], { pylon: 0.7, pl: 1.8 }), ...sp(3, [7.3, -0.2, 0], ['rail', 'pylon'], { pylon: 0.62, pl: 1.6 }),
      ...sp(5, [1.75, -0.35, -0.6], ['rail', 'pylon', 'heavy'], { wing: 'C', pylon: 0.8, pl: 1.8 }), ...gun([0.55, -0.7, -7.2]), ...decoy([0, -0.8, 3.4])],
    loadout: { s1: 'heat', s2: 'heat', s3: 'heat', s4: 'heat', s5: 'thunder', s6: 'thunder', gun: 'hammer', decoy: 'flares' },
    gear: { height: 2.3, nose: { z: -5.4, r: 0.36, twin: true, from: -0.85, k: 1 }, main: { x: 3.55, z: 0.6, r: 0.44, tandem: true, from: -0.1, k: 1.25, w: 0.3 },
      fold: 'back' },
    cockpit: { eye: [0, 1.36, -5.2], style: 'deck', tint: 0x141a18, opacity: 0.6, colors: { dash: 0x15160f, panel: 0x3d4236, frame: 0x3a3d30 } },
    paint: { body: 1.0, half: 10.5, wing: [5.8, 0.2], spine: 1.2, foe: ['#4d5140', '#2f3329', '#6f725a'], radomeFoe: 0x20221c },
    panels: { frame: 0.78, rib: 0.85 }, camera: { back: 30, up: 7.6, fov: 58 },
    sound: { pitch: 0.55, whine: 1.8, rumble: 1.7, burner: 0.6, hiss: 1.3 }, trail: { width: 1.2, contrail: 1 },
  },
};

const ORDER = ['lancer', 'wisp', 'halberd', 'ironback', 'umbra', 'mantis', 'nimbus', 'quasar', 'talon', 'razor', 'bulwark'];
const byId = (id) => AIRCRAFT.find((d) => d.id === id);

// What a definition holds once completed, as the table gives it (blank: the default).
function expected(t) {
  return {
    identity: { name: t.name, role: t.role, side: t.side, blurb: t.blurb },
    size: { length: t.size[0], span: t.size[1], height: t.size[2], hit: t.size[3] },
    hull: { hp: t.hull.hp, armour: t.hull.armour || {} },
    damage: { breakup: t.damage.breakup, tail: t.damage.tail || [], limp: t.damage.limp ?? 1, cut: t.damage.cut || [t.size[1] / 2 * 0.82, t.size[1] / 2 * 0.59] },
    signature: { heat: t.sig[0], radar: t.sig[1], burnerHeat: t.sig[2] },
    laws: t.laws || [],
    moves: t.moves,
    ai: clean({ style: t.ai.style, skill: t.ai.skill ?? 0, moves: t.ai.moves }),
    wave: t.wave,
    params: clean({ sweep: t.sweep, stiff: t.stiff }),
    flight: { ...FLIGHT, approach: [...FLIGHT.approach], ...(Object.keys(t.flight).length ? { dive: 0.26 } : {}), ...t.flight },
    engines: t.engines.map((e) => clean({ nozzle: 'round', ...e })),
    stations: t.stations.map(clean),
    loadout: t.loadout, gear: t.gear, cockpit: t.cockpit, paint: t.paint, panels: t.panels,
    camera: { back: 22.5, up: 5.4, look: -0.045, fov: 60, cockpitFov: 68, ...t.camera },
    sound: { pitch: 1, whine: 1, rumble: 1, burner: 1, hiss: 1, ...t.sound },
    trail: { alpha: 1, width: 1, contrail: 0.7, ...t.trail },
  };
}

// The same view of a loaded definition.
function actual(d) {
  const engine = (e) => clean({ at: e.at, side: e.side, kind: e.kind, r: e.r, nozzle: e.nozzle ?? 'round', w: e.w, h: e.h, len: e.len,
    vector: e.vector, steer: e.steer, thrust: e.thrust, burner: e.burner });
  const station = (s) => clean({ id: s.id, at: s.at, wing: s.wing, fits: s.fits, pylon: s.pylon, pl: s.pl, legacyPylon: s.legacyPylon });
  return {
    identity: { name: d.name, role: d.role, side: d.side, blurb: d.blurb },
    size: d.size,
    hull: clean({ hp: d.hull.hp, armour: d.hull.armour }),
    damage: d.damage, signature: d.signature, laws: d.laws, moves: d.moves, ai: d.ai, wave: d.wave,
    params: clean({ sweep: d.sweep, stiff: d.stiff }),
    flight: d.flight,
    engines: d.engines.map(engine),
    stations: d.stations.map(station),
    loadout: d.loadout, gear: d.gear, cockpit: d.cockpit, paint: d.paint, panels: d.panels,
    camera: d.camera, sound: d.sound, trail: d.trail,
  };
}

test('the hangar lists the eleven in the fleet order', () => {
  assert.deepEqual(AIRCRAFT.map((d) => d.id), ORDER);
  assert.deepEqual(Object.keys(FLEET), ORDER);
});

for (const id of ORDER) {
  test(`${id} holds its rows of the fleet tables`, () => {
    const want = expected(FLEET[id]), got = actual(byId(id));
    for (const field of Object.keys(want)) assert.deepEqual(got[field], want[field], `${id}: ${field}`);
  });
}

test('the two classic jets fly exactly the defaults and keep their own wheels; the nine others set the gentle dive', () => {
  for (const d of AIRCRAFT) {
    const classic = d.id === 'lancer' || d.id === 'talon';
    assert.equal(d.flight.dive, classic ? FLIGHT.dive : 0.26, d.id);
    assert.equal(!!d.gear.custom, classic, d.id);
    assert.equal(!!(d.paint && d.paint.classic), classic, d.id);
  }
});

test('the lancer, the talon and the nimbus have no tail parts to lose', () => {
  assert.deepEqual(AIRCRAFT.filter((d) => d.damage.tail.length === 0).map((d) => d.id), ['lancer', 'nimbus', 'talon']);
});
