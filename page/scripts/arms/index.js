// Weapon registry: the twenty-three weapons in their wire order (a squad friend names
// a weapon by its place here, so entries are only ever appended). Until the weapon
// definitions and the rack are built, each record carries identity and carriage only.
import { plug } from '../core/plug.js';

const w = (id, name, short, kind, tags, load, reload, more) =>
  Object.assign({ id, name, short, kind, tags, load, reload }, more);

export const ARMS = [
  w('cannon', 'Cannon', 'GUN', 'gun', ['gun'], 900, 1 / 110),
  w('heat', 'Kestrel', 'AAM', 'missile', ['rail', 'pylon', 'bay'], 1, 1.5),
  w('flares', 'Flares', 'FLR', 'decoy', ['decoy'], 12, 0.2),
  w('hammer', 'Hammer', 'HVY', 'gun', ['gun', 'heavy'], 96, 0.09),
  w('hornet', 'Hornet', 'ROT', 'gun', ['gun'], 1500, 1 / 180),
  w('longshot', 'Longshot', 'RDR', 'missile', ['pylon', 'heavy', 'bay'], 1, 2.2),
  w('whiplash', 'Whiplash', 'WHIP', 'missile', ['rail', 'pylon', 'bay'], 1, 1.8),
  w('hail', 'Hailstorm', 'SWRM', 'missile', ['pylon', 'heavy', 'bay', 'special'], 16, 0.3),
  w('icicle', 'Icicles', 'RKT', 'rocket', ['pylon', 'heavy'], 14, 0.25),
  w('thunder', 'Thunderclap', 'FLAK', 'rocket', ['pylon', 'heavy'], 2, 1.3),
  w('keystone', 'Keystone', 'GLD', 'bomb', ['heavy', 'pylon'], 1, 3),
  w('sledge', 'Sledge', 'BOMB', 'bomb', ['pylon', 'heavy'], 1, 1.6),
  w('scatter', 'Scatter', 'CLST', 'bomb', ['pylon', 'heavy'], 1, 1.8),
  w('bomblet', 'Bomblet', 'BLT', 'round', [], undefined, undefined),
  w('blackout', 'Blackout', 'EMP', 'missile', ['pylon', 'heavy', 'bay'], 1, 2.6),
  w('sunlance', 'Sunlance', 'BEAM', 'beam', ['gun', 'special'], 100, 0.03),
  w('skewer', 'Skewer', 'RAIL', 'rail', ['gun', 'special'], 16, 0.7),
  w('lurker', 'Lurker', 'MINE', 'mine', ['pylon', 'heavy', 'special'], 2, 1.2, { chute: true }),
  w('hound', 'Hound', 'DRNE', 'drone', ['pylon', 'heavy', 'bay', 'special'], 1, 4),
  w('whiteout', 'Whiteout', 'SNOW', 'bomb', ['pylon', 'heavy'], 1, 2),
  w('chaff', 'Chaff', 'CHF', 'decoy', ['decoy'], 14, 0.2),
  w('mixed', 'Flares and chaff', 'CMX', 'decoy', ['decoy'], 1, undefined, { pack: { flares: 8, chaff: 8 } }),
  w('tagalong', 'Tagalong', 'TOW', 'decoy', ['decoy'], 3, 1.5),
];

const index = new Map(ARMS.map((a, i) => [a.id, i]));

// By id an unknown or faulty weapon gives the cannon; by number, the heat seeker.
export function arm(id) {
  const a = typeof id === 'number' ? ARMS[id] : ARMS[index.get(id)];
  if (a && !a.bad) return a;
  return typeof id === 'number' ? ARMS[1] : ARMS[0];
}

export function armIndex(a) {
  const i = ARMS.indexOf(a);
  return i;
}

// Hanging stores needs the rack; until then a plane carries an empty one.
export function fit(p) {
  const rack = { groups: [], state: () => null, sig: () => '', dispose() {} };
  if (p) p.arms = rack;
  return rack;
}

export function check() { return ''; }

export function from(table, x, d) {
  if (typeof x === 'function') return x;
  return (table && table[x]) || (table && table[d]);
}

export const by = {
  side(v, out) {
    // v × up, normalised: (-vz, 0, vx).
    const x = -v.z, z = v.x, l = Math.hypot(x, z) || 1;
    out.x = x / l; out.y = 0; out.z = z / l;
    return out;
  },
};

export function drawSparks() {}

plug({ id: 'arms' });
