// The twenty-three weapons hold their published values: one row per weapon of what it
// must carry (every member named must match; members not named are free), then the
// shapes their models must have.
import test from 'node:test';
import assert from 'node:assert/strict';
import { ARMS } from '../../../page/scripts/arms/index.js';
import { extent, mouths, build } from '../../../page/scripts/arms/kit.js';

const LOCK = ['Fox two, missile away.'], NONE = ['Missile away, no lock.'];
const odds = (foe, us) => ({ foe, us });

const ROWS = {
  cannon: {
    name: 'Cannon', short: 'GUN', kind: 'gun', tags: ['gun'], load: 900, reload: 1 / 110,
    fire: { rate: 100, spread: 0.0022, kick: 0.17 }, round: { speed: 1050, life: 1.75, gravity: 9.81, dmg: 7, tracer: 4 },
    hud: { reticle: 'lead', reach: 1900, hot: 1200 }, ai: { max: 950, cone: 0.9985, against: 'any' },
    look: { muzzle: 'flash', impact: 'bullet', tracer: { us: [40, 13, 4], foe: [7, 22, 6], w: 0.055 } },
    sound: { loop: 'cannon', end: 'tail', far: 'gun' },
    film: { title: 'Cannon', launch: ['wing', 'flyby', 'nose', 'orbitS'], ride: ['guncam', 'shoulder', 'vfront'], hit: ['bullet', 'side', 'under'], impact: 'shred' },
    paint: { base: '#50555a', grime: 0.8 },
  },
  heat: {
    name: 'Kestrel', short: 'AAM', kind: 'missile', tags: ['rail', 'pylon', 'bay'], load: 1, reload: 1.5,
    fire: { cooldown: 0.45 }, motor: { type: 'boost', delay: 0.12, thrust: 240, burn: 3.08, coast: 48, vmin: 180, vmax: 940 },
    seek: {
      type: 'heat', guide: 'lead', lead: 0.92, cone: 0.93, range: 6500, min: 350, gimbal: 1.25, lock: [0.6, 0.9, 1.3],
      turn: { me: [1.5, 1.25, 1], wing: 0.85, foe: [0.42, 0.55, 0.72] }, life: 11, fooledBy: { flare: 1, tow: 0.8, ridge: 1, cloud: 1, sun: 0.5 },
    },
    warhead: { dmg: { me: 100, wing: 100, foe: [38, 52, 70] }, fuse: 'hit', snow: 1 }, hud: { reticle: 'lock', warn: 'missile' },
    look: { trail: 'smoke', flame: { len: 2.6, r: 0.1, at: 1.35 }, flash: 42, light: { c: [1, 0.6, 0.3], k: 260, r: 14 }, boom: ['fireball', 0.42], impact: 'blast' },
    sound: { fire: 'whoosh', hit: 'boom' }, say: { lock: ['Fox two!', 'Fox two!', ...LOCK], none: NONE },
    ai: { min: 900, max: 3600, cone: 0.95, chance: 1, against: 'any' },
    film: { title: 'Kestrel', launch: ['rail', 'flyby', 'wing', 'nose'], ride: ['mside', 'mfront', 'mchase', 'seeker', 'vtail', 'tele', 'vfront'], hit: ['bullet', 'side', 'smash', 'under'] },
    paint: { base: '#b9bdbb' },
  },
  flares: {
    name: 'Flares', short: 'FLR', kind: 'decoy', tags: ['decoy'], load: 12, reload: 0.2, fire: { cooldown: 0 },
    decoy: { as: 'flare', n: 4, gap: 0.09, life: 3.6, reach: 3200, drag: 0.75, gravity: 9.81, odds: odds(0.42, [0.95, 0.85, 0.7]), throw: [16, 6, -20, -5] },
    sound: { fire: 'flare' }, film: { title: 'Flares' }, paint: { base: '#3f4347' },
  },
  hammer: {
    name: 'Hammer', short: 'HVY', kind: 'gun', tags: ['gun', 'heavy'], load: 96, reload: 0.09,
    fire: { rate: 4, spread: 0.0013, kick: 0.5 }, round: { speed: 760, life: 3, gravity: 9.81, dmg: 30, tracer: 1, airburst: 15 },
    warhead: { dmg: 23, radius: 24, snow: 0 }, hud: { reticle: 'lead', reach: 2300, hot: 1700 }, ai: { max: 1500, cone: 0.996, against: 'any' },
    look: { muzzle: 'heavy', impact: 'shell', boom: ['flak', 0.3], tracer: { us: [60, 24, 6], foe: [10, 34, 9], w: 0.13, len: 0.02 } },
    sound: { shot: 'thump', hit: 'burst' },
    film: { title: 'Hammer', launch: ['wing', 'flyby', 'nose'], ride: ['guncam', 'shoulder', 'vfront'], hit: ['bullet', 'side', 'under'], impact: 'blast' },
    paint: { base: '#474c44', grime: 1 },
  },
  hornet: {
    name: 'Hornet', short: 'ROT', kind: 'gun', tags: ['gun'], load: 1500, reload: 1 / 180,
    fire: { rate: 170, spread: 0.0062, kick: 0.24, spool: 0.55 }, round: { speed: 930, life: 1.05, gravity: 9.81, dmg: 5.6, tracer: 5 },
    hud: { reticle: 'lead', reach: 1000, hot: 620 }, ai: { max: 640, cone: 0.996, against: 'any' },
    look: { muzzle: 'rotary', impact: 'bullet', tracer: { us: [52, 30, 8], foe: [6, 26, 14], w: 0.05 } },
    sound: { loop: 'rotary', spin: 'spin', end: 'tail', far: 'gun' },
    film: { title: 'Hornet', launch: ['wing', 'nose', 'orbitS'], ride: ['guncam', 'shoulder', 'vfront'], hit: ['bullet', 'side', 'under'], impact: 'shred' },
    paint: { base: '#2c3033', grime: 0.9 },
  },
  longshot: {
    name: 'Longshot', short: 'RDR', kind: 'missile', tags: ['pylon', 'heavy', 'bay'], load: 1, reload: 2.2, fire: { cooldown: 0.9 },
    motor: { type: 'sustain', delay: 0.35, thrust: 330, burn: 2.6, thrust2: 60, burn2: 5, coast: 26, vmin: 170, vmax: 1150, drop: 7 },
    seek: {
      type: 'radar', guide: 'loft', loft: 0.2, lead: 1, cone: 0.86, range: 13000, min: 1100, gimbal: 1.1, reacquire: 2.5, lock: [1.1, 1.6, 2.2],
      turn: { me: [0.95, 0.8, 0.66], wing: 0.6, foe: [0.3, 0.38, 0.5] }, life: 24, fooledBy: { chaff: 1, tow: 0.85, ridge: 1, notch: 1 },
    },
    warhead: { dmg: { me: 125, wing: 110, foe: [45, 60, 80] }, radius: 16, fuse: 'hit', snow: 1 }, hud: { reticle: 'zone', warn: 'radar' },
    look: { trail: 'long', flame: { len: 3.8, r: 0.13, at: 1.88 }, flash: 46, light: { c: [1, 0.66, 0.36], k: 380, r: 18 }, boom: ['fireball', 0.55], impact: 'blast' },
    sound: { fire: 'roar', hit: 'boom' }, say: { lock: LOCK, none: NONE }, ai: { min: 2600, max: 8500, cone: 0.9, chance: 0.9, against: 'air' },
    film: { title: 'Longshot', launch: ['rail', 'flyby', 'wing'], ride: ['mside', 'mfront', 'mchase', 'highline', 'vtail', 'tele'], hit: ['bullet', 'side', 'smash', 'under'] },
    paint: { base: '#c9ccca', squares: [-1] },
  },
  whiplash: {
    name: 'Whiplash', short: 'WHIP', kind: 'missile', tags: ['rail', 'pylon', 'bay'], load: 1, reload: 1.8, fire: { cooldown: 0.45 },
    motor: { type: 'boost', delay: 0.08, thrust: 300, burn: 1.7, coast: 95, vmin: 190, vmax: 760 },
    seek: {
      type: 'heat', guide: 'pro', lead: 0.9, cone: 0.3, range: 2600, min: 200, gimbal: 2.2, start: 0.14, lock: [0.35, 0.5, 0.75],
      turn: { me: [2.9, 2.5, 2.1], wing: 1.6, foe: [0.8, 1.0, 1.25] }, life: 5.5, fooledBy: { flare: 0.55, tow: 0.5, ridge: 1, cloud: 1, sun: 0.35 },
    },
    warhead: { dmg: { me: 72, wing: 65, foe: [28, 38, 52] }, fuse: 'hit', snow: 0.4 }, hud: { reticle: 'wide', warn: 'missile' },
    look: { trail: 'whip', flame: { len: 2, r: 0.09, at: 1.34 }, flash: 40, light: { c: [1, 0.66, 0.4], k: 240, r: 13 }, boom: ['fireball', 0.34], impact: 'blast' },
    sound: { fire: 'swish', hit: 'boom' }, say: { lock: ['Fox two!'] }, ai: { min: 350, max: 1700, cone: 0.55, chance: 0.8, against: 'air' },
    film: { title: 'Whiplash', launch: ['rail', 'wing', 'nose'], ride: ['mchase', 'mside', 'mfront', 'orbitS'], hit: ['bullet', 'side', 'smash', 'under'] },
    paint: { base: '#8d9496' },
  },
  hail: {
    name: 'Hailstorm', short: 'SWRM', kind: 'missile', tags: ['pylon', 'heavy', 'bay', 'special'], load: 16, reload: 0.3,
    fire: { cooldown: 2.4, salvo: 8, gap: 0.075, spread: 0.1 },
    motor: { type: 'sustain', delay: 0.05, thrust: 430, burn: 0.95, thrust2: 4, burn2: 3.4, coast: 60, vmin: 170, vmax: 640 },
    seek: {
      type: 'heat', guide: 'swarm', lead: 0.85, weave: 0.34, cone: 0.85, range: 2800, min: 250, gimbal: 1.5, start: 0.16, multi: 4,
      lock: [0.5, 0.8, 1.1], turn: { me: [1.7, 1.45, 1.2], wing: 1, foe: [0.55, 0.7, 0.9] }, life: 6.5,
      fooledBy: { flare: 0.8, tow: 0.7, ridge: 1, cloud: 1, sun: 0.4 },
    },
    warhead: { dmg: { me: 19, wing: 17, foe: [7, 9, 13] }, radius: 7, fuse: 'hit', snow: 0.05 }, hud: { reticle: 'multi', warn: 'swarm' },
    look: { trail: 'wisp', flame: { len: 0.9, r: 0.045, at: 0.4 }, flash: 26, light: { c: [1, 0.62, 0.3], k: 60, r: 8 }, boom: ['pop', 0.17], impact: 'blast' },
    sound: { fire: 'fizz', hit: 'burst' }, say: { lock: LOCK }, ai: { min: 500, max: 2300, cone: 0.93, chance: 0.6, against: 'air' },
    film: { title: 'Hailstorm', scale: 2.8, launch: ['swarmout', 'rail', 'wing'], ride: ['swarm', 'mchase', 'vfront', 'vtail'], hit: ['bullet', 'side', 'under'] },
    paint: { base: '#59605a', grime: 0.8 },
  },
  icicle: {
    name: 'Icicles', short: 'RKT', kind: 'rocket', tags: ['pylon', 'heavy'], load: 14, reload: 0.25,
    fire: { rate: 8, hold: true, spread: 0.006, kick: 0.12 },
    motor: { type: 'boost', delay: 0.03, thrust: 640, burn: 0.75, coast: 55, vmin: 200, vmax: 860, droop: 5 }, seek: { type: 'none', life: 5 },
    warhead: { dmg: { me: 48, wing: 40, foe: 18 }, radius: 11, snow: 0.12 }, hud: { reticle: 'rocket', warn: 'none' },
    look: { trail: 'rocket', flame: { len: 1.4, r: 0.06, at: 0.63 }, flash: 34, light: { c: [1, 0.6, 0.28], k: 120, r: 10 }, boom: ['ground', 0.36], impact: 'blast' },
    sound: { fire: 'chuff', hit: 'burst' }, ai: { min: 350, max: 1700, cone: 0.997, chance: 0.9, against: 'any', burst: 6, gap: 4 },
    film: { title: 'Icicles', launch: ['wing', 'rail', 'nose'], ride: ['mchase', 'shoulder', 'vfront'], hit: ['bullet', 'side', 'under'] },
    paint: { base: '#6d7468', grime: 1 },
  },
  thunder: {
    name: 'Thunderclap', short: 'FLAK', kind: 'rocket', tags: ['pylon', 'heavy'], load: 2, reload: 1.3, fire: { cooldown: 0.8, spread: 0.002 },
    motor: { type: 'boost', delay: 0.1, thrust: 300, burn: 2.1, coast: 50, vmin: 190, vmax: 720 },
    seek: { type: 'command', guide: 'beam', start: 0.2, turn: { me: [1.3, 1.1, 0.95], wing: 0.7, foe: [0.35, 0.45, 0.55] }, life: 5.2, fooledBy: {} },
    warhead: { dmg: { me: 68, wing: 60, foe: [26, 36, 48] }, radius: 62, fuse: ['near', 30], snow: 0.3 }, hud: { reticle: 'steer', warn: 'none' },
    look: { trail: 'dark', flame: { len: 2.8, r: 0.13, at: 1.1 }, flash: 40, light: { c: [1, 0.55, 0.25], k: 300, r: 15 }, boom: ['flakbig', 1], impact: 'blast' },
    sound: { fire: 'roar', hit: 'crackle' }, ai: { min: 600, max: 2200, cone: 0.985, chance: 0.6, against: 'air' },
    film: { title: 'Thunderclap', launch: ['rail', 'wing', 'nose'], ride: ['mchase', 'mside', 'vfront'], hit: ['bullet', 'under', 'burst'] },
    paint: { base: '#7a3324' },
  },
  keystone: {
    name: 'Keystone', short: 'GLD', kind: 'bomb', tags: ['heavy', 'pylon'], load: 1, reload: 3, fire: { cooldown: 0.8 },
    motor: { type: 'glide', delay: 0.45, coast: 1.5, vmin: 110, vmax: 420, droop: 9.81 },
    seek: {
      type: 'laser', guide: 'top', top: 0.5, lead: 1, ground: true, cone: 0.8, range: 9000, min: 500, lock: [0.5, 0.7, 1],
      turn: { me: 0.62, wing: 0.6, foe: 0.45 }, gimbal: 1.5, start: 0.5, life: 45, fooledBy: { ridge: 1, cloud: 1 },
    },
    warhead: { dmg: { me: 330, wing: 300, foe: 120 }, radius: 38, snow: 1 }, hud: { reticle: 'laser', warn: 'none' },
    look: { trail: 'vapour', boom: ['bomb', 1.9], impact: 'blast' }, sound: { fire: 'clunk', hit: 'heavy' },
    ai: { min: 1200, max: 6000, cone: 0.8, chance: 0.9, against: 'ground', gap: 8 },
    film: { title: 'Keystone', launch: ['drop', 'flyby', 'wing'], ride: ['mside', 'mchase', 'seeker'], hit: ['wide', 'ground', 'side'] },
    paint: { base: '#5d6458', grime: 0.8 },
  },
  sledge: {
    name: 'Sledge', short: 'BOMB', kind: 'bomb', tags: ['pylon', 'heavy'], load: 1, reload: 1.6, fire: { cooldown: 0.3 },
    motor: { type: 'fall', drag: 0.012 }, seek: { type: 'none', life: 40 },
    warhead: { dmg: { me: 460, wing: 400, foe: 150 }, radius: 55, arm: 0.6, snow: 1 }, hud: { reticle: 'ccip', warn: 'none' },
    look: { trail: 'none', boom: ['bomb', 2.5], impact: 'blast' }, sound: { fire: 'clunk', hit: 'heavy' },
    ai: { max: 3200, against: 'ground', aim: 'ccip', chance: 1, gap: 2 },
    film: { title: 'Sledge', launch: ['drop', 'flyby'], ride: ['mchase', 'bombfall'], hit: ['wide', 'ground', 'side'] },
    paint: { base: '#4e5546', grime: 1 },
  },
  scatter: {
    name: 'Scatter', short: 'CLST', kind: 'bomb', tags: ['pylon', 'heavy'], load: 1, reload: 1.8, fire: { cooldown: 0.4 },
    motor: { type: 'fall', drag: 0.03 }, seek: { type: 'none', life: 40 },
    warhead: { dmg: 0, fuse: ['ground', 210], arm: 0.9, splits: { into: 'bomblet', n: 40, pattern: 'strip' }, snow: 0 }, hud: { reticle: 'ccip', warn: 'none' },
    look: { trail: 'none', boom: ['split', 0.3], impact: 'blast' }, sound: { fire: 'clunk', hit: 'burst' },
    ai: { max: 3200, against: 'ground', aim: 'ccip', chance: 1, gap: 3 },
    film: { title: 'Scatter', launch: ['drop', 'flyby'], ride: ['mchase', 'bombfall'], hit: ['wide', 'ground'] },
    paint: { base: '#7c8580', hazard: [0.62, 0.72], grime: 0.8 },
  },
  bomblet: {
    name: 'Bomblet', short: 'BLT', kind: 'round', tags: [],
    round: { speed: 0, life: 14, gravity: 9.81, drag: 0.25, dmg: 24 }, warhead: { dmg: { me: 38, wing: 34, foe: 13 }, radius: 17, snow: 0.02 },
    look: { impact: 'bomblet', boom: ['pop', 0.32], tracer: { us: [2.4, 1.7, 0.9], foe: [2.4, 1.7, 0.9], w: 0.05, len: 0.012 } },
    sound: { hit: 'burst' }, film: { title: 'Scatter' },
  },
  blackout: {
    name: 'Blackout', short: 'EMP', kind: 'missile', tags: ['pylon', 'heavy', 'bay'], load: 1, reload: 2.6, fire: { cooldown: 0.9 },
    motor: { type: 'boost', delay: 0.18, thrust: 210, burn: 3.2, coast: 45, vmin: 180, vmax: 760 },
    seek: {
      type: 'radar', guide: 'lead', lead: 0.92, cone: 0.9, range: 5200, min: 500, gimbal: 1.25, lock: [0.7, 1, 1.4],
      turn: { me: [1.15, 1, 0.85], wing: 0.75, foe: [0.38, 0.48, 0.6] }, life: 11, fooledBy: { chaff: 0.8, tow: 0.8, ridge: 1, notch: 0.4 },
    },
    warhead: { dmg: 14, radius: 190, fuse: ['near', 70], emp: 6, snow: 0 }, hud: { reticle: 'lock', warn: 'emp' },
    look: {
      trail: 'smoke', flame: { len: 2.6, r: 0.11, at: 1.38, tint: [0.45, 0.75, 1.4] }, flash: 34, tint: [0.45, 0.72, 1],
      light: { c: [0.4, 0.7, 1], k: 260, r: 15 }, boom: ['emp', 1], impact: 'none',
    },
    sound: { fire: 'whoosh', hit: 'emp' }, say: { lock: LOCK }, ai: { min: 900, max: 3800, cone: 0.93, chance: 0.5, against: 'air' },
    film: { title: 'Blackout', launch: ['rail', 'wing'], ride: ['mside', 'mchase', 'vfront'], hit: ['side', 'bullet'], impact: 'spark' },
    paint: { base: '#24313c' },
  },
  sunlance: {
    name: 'Sunlance', short: 'BEAM', kind: 'beam', tags: ['gun', 'special'], load: 100, reload: 0.03,
    fire: { hold: true, heat: 0.36, cool: 0.24, kick: 0.05 },
    beam: { dps: { me: 95, wing: 60, foe: 24 }, range: 2300, r: 5, assist: 0.028, cloud: true, c: [5, 34, 60], w: 0.16 },
    hud: { reticle: 'beam', warn: 'beam' }, ai: { max: 1500, cone: 0.9992, against: 'any', burst: 1.1, gap: 2.6 },
    look: { muzzle: 'lance', impact: 'burn', light: { c: [0.25, 0.8, 1], k: 220, r: 16 } }, sound: { loop: 'beam', end: 'beamoff' },
    film: { title: 'Sunlance', launch: ['wing', 'nose', 'orbitS'], ride: ['beamline', 'shoulder', 'vtail'], hit: ['side', 'bullet'], impact: 'burn' },
    paint: { base: '#cfd3d2' },
  },
  skewer: {
    name: 'Skewer', short: 'RAIL', kind: 'rail', tags: ['gun', 'special'], load: 16, reload: 0.7,
    fire: { charge: 0.85, cooldown: 1.6, hold: true, kick: 1.1, recoil: 14 },
    beam: { dmg: { me: 105, wing: 70, foe: [30, 40, 55] }, range: 5200, r: 4.2, assist: 0.012, c: [40, 26, 60], w: 0.3, fade: 0.85, pierce: 0.8 },
    warhead: { snow: 0.5 }, hud: { reticle: 'charge', warn: 'none' }, ai: { max: 3800, cone: 0.9994, against: 'any', gap: 5, chance: 0.8 },
    look: { muzzle: 'rail', impact: 'pierce', light: { c: [0.75, 0.6, 1], k: 900, r: 30 } }, sound: { charge: 'charge', fire: 'rail', hit: 'crack' },
    film: { title: 'Skewer', launch: ['nose', 'wing', 'orbitS'], ride: ['shoulder', 'beamline', 'vfront'], hit: ['side', 'bullet'], impact: 'pierce' },
    paint: { base: '#383d44' },
  },
  lurker: {
    name: 'Lurker', short: 'MINE', kind: 'mine', tags: ['pylon', 'heavy', 'special'], load: 2, reload: 1.2, chute: true, fire: { cooldown: 0.6 },
    motor: { type: 'hang', thrust: 520, burn: 4, coast: 60, vmin: 0, vmax: 640 },
    seek: {
      type: 'heat', guide: 'pro', lead: 0.9, watch: true, arm: 1.1, range: 520, gimbal: 2.6, start: 0.1,
      turn: { me: [2.6, 2.3, 2], wing: 2, foe: [0.8, 1, 1.2] }, life: 42, fooledBy: { flare: 0.7, ridge: 1 },
    },
    warhead: { dmg: { me: 78, wing: 70, foe: [28, 40, 54] }, radius: 26, fuse: ['near', 13], snow: 0.2 }, hud: { reticle: 'mine', warn: 'mine' },
    look: { trail: 'whip', flame: { len: 1.8, r: 0.09, at: 0.5 }, flash: 36, light: { c: [1, 0.5, 0.3], k: 200, r: 12 }, boom: ['flak', 0.6], impact: 'blast' },
    sound: { fire: 'clunk', wake: 'swish', hit: 'boom' }, ai: { min: 150, max: 1300, against: 'tail', chance: 0.7, gap: 7 },
    film: { title: 'Lurker', launch: ['drop', 'flyby'], ride: ['mside', 'vfront', 'tele'], hit: ['bullet', 'side', 'under'] },
    paint: { base: '#2b3034' },
  },
  hound: {
    name: 'Hound', short: 'DRNE', kind: 'drone', tags: ['pylon', 'heavy', 'bay', 'special'], load: 1, reload: 4, fire: { cooldown: 1 },
    motor: { type: 'cruise', delay: 0.5, speed: 335, accel: 0.9, vmin: 150, vmax: 380, burn: 34 },
    seek: {
      type: 'tv', guide: 'hunt', lead: 0.8, cone: -1, range: 6000, min: 0, lock: [0, 0, 0], gimbal: 9, start: 0.5,
      turn: { me: [1.05, 0.95, 0.85], wing: 0.85, foe: [0.5, 0.6, 0.72] }, life: 34, fooledBy: { ridge: 0.4, chaff: 0.3 },
    },
    warhead: { dmg: { me: 55, wing: 50, foe: [20, 28, 38] }, radius: 18, fuse: ['near', 9], snow: 0.2 },
    gun: { every: 0.09, dmg: { me: 2.6, wing: 2.4, foe: 0.9 }, range: 620, cone: 0.992, spread: 0.011, n: 150 },
    hud: { reticle: 'drone', warn: 'drone' },
    look: {
      trail: 'none', flame: { len: 1.1, r: 0.07, at: 1.08, tint: [0.6, 0.7, 1.2] }, flash: 0, light: { c: [1, 0.6, 0.35], k: 70, r: 9 },
      boom: ['fireball', 0.34], impact: 'blast',
    },
    sound: { fire: 'clunk', far: 'gun', hit: 'boom' }, ai: { min: 900, max: 5000, cone: 0.4, chance: 0.6, against: 'air', gap: 20 },
    film: { title: 'Hound', launch: ['drop', 'flyby', 'wing'], ride: ['mchase', 'mside', 'mfront', 'vfront'], hit: ['bullet', 'side', 'under'] },
    paint: { base: '#9aa1a3' },
  },
  whiteout: {
    name: 'Whiteout', short: 'SNOW', kind: 'bomb', tags: ['pylon', 'heavy'], load: 1, reload: 2, fire: { cooldown: 0.5 },
    motor: { type: 'late', delay: 0.5, thrust: 330, burn: 1.1, coast: 20, vmin: 60, vmax: 620, droop: 7 }, seek: { type: 'none', life: 20 },
    warhead: { dmg: { me: 60, wing: 60, foe: 25 }, radius: 30, arm: 0.4, snow: 'shock' }, hud: { reticle: 'slope', warn: 'none' },
    look: { trail: 'smoke', flame: { len: 2.4, r: 0.13, at: 1.0 }, flash: 38, light: { c: [1, 0.62, 0.32], k: 260, r: 14 }, boom: ['snow', 1.4], impact: 'blast' },
    sound: { fire: 'clunk', hit: 'thud' }, ai: { against: 'none' },
    film: { title: 'Whiteout', launch: ['drop', 'flyby'], ride: ['mchase', 'mside'], hit: ['wide', 'ground'] },
    paint: { base: '#d9dddc' },
  },
  chaff: {
    name: 'Chaff', short: 'CHF', kind: 'decoy', tags: ['decoy'], load: 14, reload: 0.2, fire: { cooldown: 0 },
    decoy: { as: 'chaff', n: 3, gap: 0.12, life: 5.5, reach: 4200, drag: 3.2, gravity: 0.7, odds: odds(0.45, [0.95, 0.85, 0.7]), throw: [10, 7, 6, -4] },
    sound: { fire: 'puff' }, film: { title: 'Chaff' }, paint: { base: '#7d8488' },
  },
  mixed: {
    name: 'Flares and chaff', short: 'CMX', kind: 'decoy', tags: ['decoy'], load: 1, pack: { flares: 8, chaff: 8 },
    film: { title: 'Decoys' }, paint: { base: '#565b5f' },
  },
  tagalong: {
    name: 'Tagalong', short: 'TOW', kind: 'decoy', tags: ['decoy'], load: 3, reload: 1.5, fire: { cooldown: 0.8 },
    decoy: { as: 'tow', n: 1, life: 26, reach: 2600, odds: odds(0.6, [0.9, 0.8, 0.68]), cable: 95, reel: 1.6 },
    look: { boom: ['pop', 0.3] }, sound: { fire: 'clunk' }, film: { title: 'Tagalong' }, paint: { base: '#c9b04a' },
  },
};

const plain = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
function holds(a, want, path) {
  for (const [k, v] of Object.entries(want)) {
    const here = path + '.' + k;
    if (plain(v) && Object.keys(v).length) {
      assert.ok(plain(a[k]), `${here} is missing`);
      holds(a[k], v, here);
    } else assert.deepEqual(a[k], v, here);
  }
}

test('the list: twenty-three weapons in wire order, each holding its values', () => {
  assert.deepEqual(ARMS.map((a) => a.id), Object.keys(ROWS));
  for (const a of ARMS) holds(a, ROWS[a.id], a.id);
  // Paint named by colour: the bands (and the thunderclap's lettering) in their colour.
  const bands = (id) => ARMS.find((a) => a.id === id).paint.bands.map((b) => b[2]);
  assert.deepEqual([...new Set(bands('thunder'))], ['#d8d6cc']);
  assert.ok(ARMS.find((a) => a.id === 'thunder').paint.marks.every((m) => m.c === '#d8d6cc'));
  assert.deepEqual([...new Set(bands('blackout'))], ['#3fa8d8']);
  assert.equal(bands('sledge').length, 2, 'two nose bands');
  assert.equal(bands('heat').length, 3, 'a gold band and two brown ones');
  // Missiles fuse on a hit unless they say otherwise; every blurb is the hangar's sentence.
  for (const a of ARMS) if (a.kind === 'missile') assert.ok(a.warhead.fuse === 'hit' || Array.isArray(a.warhead.fuse), a.id);
  assert.equal(ARMS.find((a) => a.id === 'cannon').blurb, 'A hundred rounds a second. Point, squeeze, done.');
  assert.ok(ARMS.every((a) => typeof a.blurb === 'string' && a.blurb.length > 20));
});

// Where the models' sizes are published: the painted body's ends and radius [z0, z1, r].
const BODIES = {
  cannon: [-0.5, 0.55, 0.1], heat: [-1.2, 1.35, 0.075], hammer: [null, 1.85, 0.215], longshot: [-1.25, 1.85, 0.095],
  whiplash: [-1.05, 1.3, 0.08], thunder: [-0.62, 1.05, 0.13], keystone: [-0.7, 1.2, 0.178], sledge: [-1.12, 1.15, 0.198],
  blackout: [-0.8, 1.35, 0.11], sunlance: [-0.72, 1.4, 0.18], lurker: [-0.42, 0.42, 0.15], hound: [-0.95, 1.0, null],
  whiteout: [-0.66, 0.95, 0.15], tagalong: [-0.42, 0.34, 0.055],
};

test('the models: painted bodies of the published sizes, pods, parts and lugs', () => {
  const r3 = (v) => Math.round(v * 1000) / 1000 + 0; // + 0: no -0
  for (const [id, want] of Object.entries(BODIES)) {
    const p = extent(ARMS.find((a) => a.id === id)).paint;
    assert.ok(p, `${id} is painted`);
    want.forEach((v, i) => { if (v !== null) assert.equal(r3(p[i]), v, `${id} paint ${['z0', 'z1', 'r'][i]}`); });
  }
  const by = (id) => ARMS.find((a) => a.id === id);
  // Overall sizes: the whiteout's penetrator, the hammer's barrel, the small things.
  const size = (id, what) => { const e = extent(by(id), what); return [r3(e.z0), r3(e.z1)]; };
  assert.equal(size('whiteout')[0], -1.22);
  assert.equal(r3(size('hail')[1] - size('hail')[0]), 0.76, 'the micro-missile is 0.76 m long');
  assert.equal(r3(size('icicle')[1] - size('icicle')[0]), 1.04, 'the rocket is 1.04 m long');
  assert.deepEqual([r3(extent(by('flares')).x), ...size('flares')], [0.12, -0.21, 0.21], 'the dispenser slab');
  assert.ok(Math.abs(extent(by('bomblet')).x - 0.05) < 0.005, 'the bomblet: a ball of 5 cm and its band');
  // Launchers.
  assert.deepEqual([mouths(by('hail')).length, ...extent(by('hail'), 'pod').paint.map(r3)], [16, -0.725, 0.725, 0.2]);
  assert.deepEqual([mouths(by('icicle')).length, ...extent(by('icicle'), 'pod').paint.map(r3)], [14, -0.975, 0.975, 0.205]);
  // Lugs where given.
  const lugs = { heat: 0.075, longshot: 0.095, hammer: 0.215, hail: 0.2 };
  for (const [id, r] of Object.entries(lugs)) assert.equal(extent(by(id), id === 'hail' ? 'pod' : 'model').top, r, id);
  // Moving parts and the shell.
  const parts = (id) => Object.keys(build(by(id)).userData.part);
  assert.deepEqual(parts('hornet'), ['spin']);
  assert.deepEqual(parts('scatter'), ['doorR', 'doorL']);
  assert.deepEqual(parts('sunlance'), ['eye']);
  assert.equal(typeof by('hammer').shell, 'function');
  // The drones' wings open from folded by 1.35 rad between 0.15 and 0.75 s.
  const g = build(by('hound'));
  const wings = (t) => { by('hound').pose(g, t, 0); return [g.userData.part.wingR.rotation.y, g.userData.part.wingL.rotation.y].map(r3); };
  assert.deepEqual([wings(0.1), wings(0.45), wings(1)], [[0, 0], [0.675, -0.675], [1.35, -1.35]]);
});
