// Small flight logs for the editor's tests: moments whose footage is synthetic
// recorder frames (45 a second, plane rows of 20 numbers, munition rows of 11) of
// jets flying straight and level high over flat ground, far from anything a finder
// looks for.
import { heights, flat } from '../fixtures/world.js';

heights(flat(100));

export const ME = 1;
export const RATE = 45;
const ALT = 2600;

// A plane row: [id, x, y, z, qx, qy, qz, qw, vx, vy, vz, g, burn, health (−1 dead),
// side, aoa, elevator, roll surface, torn wing, speed].
export function row(id, p, v, hp, foe) {
  return [id, p[0], p[1], p[2], 0, 0, 0, 1, v[0], v[1], v[2], 1, 0, hp, foe, 0.05, 0, 0, -1, Math.hypot(v[0], v[1], v[2])];
}

// The jets of a moment at time t: each {id, at: [x, y, z] at the moment's time,
// v: [vx, vy, vz], foe, dies (recorder time of death)}.
function rows(planes, T, t) {
  return planes.map((a) => {
    const k = t - T;
    const p = [a.at[0] + a.v[0] * k, a.at[1] + a.v[1] * k, a.at[2] + a.v[2] * k];
    return row(a.id, p, a.v, a.dies !== undefined && t >= a.dies ? -1 : 90, a.foe ? 1 : 0);
  });
}

// A munition row: [id, x, y, z, fx, fy, fz, age, shooter, speed, weapon].
const munRow = (id, p, age, by) => [id, p[0], p[1], p[2], 0, 0, -1, age, by, 600, 'heat'];

// A moment of `kind` at recorder time t: footage from 11 s before to its tail, the
// player flying north with, unless `planes` says otherwise, one other jet (the
// moment's victim or shooter) 400 m to his right; the victim dies at the moment. `launch` (recorder time) adds the killing missile, flying from the shooter
// to the victim. Any other field is the moment's own.
export function moment(kind, t, o = {}) {
  const tail = o.tail ?? 5;
  const other = [o.vic, o.by].find((x) => x !== undefined && x !== ME && x !== -99) ?? 2;
  const dead = kind === 'kill' || kind === 'lost' ? other : kind === 'down' ? ME : null;
  const planes = o.planes ?? [
    { id: ME, at: [0, ALT, 0], v: [0, 0, -220], dies: dead === ME ? t : undefined },
    { id: other, at: [400, ALT, -300], v: [0, 0, -200], foe: true, dies: dead === other ? t : undefined },
  ];
  const f = [];
  for (let i = 0, t0 = t - 11; t0 + i / RATE <= t + tail; i++) {
    const ft = t0 + i / RATE;
    const fr = { t: ft, p: rows(planes, t, ft), m: [] };
    if (o.launch !== undefined && ft >= o.launch && ft <= t) {
      const k = (ft - o.launch) / (t - o.launch);
      const a = fr.p.find((r) => r[0] === o.by), b = fr.p.find((r) => r[0] === o.vic);
      if (a && b) fr.m.push(munRow(o.mid ?? 77, [a[1] + (b[1] - a[1]) * k, a[2] + (b[2] - a[2]) * k, a[3] + (b[3] - a[3]) * k], ft - o.launch, o.by));
    }
    f.push(fr);
  }
  const m = { me: ME, kind, t, tail, vic: -99, by: -99, score: 40, hp: 100, msl: 2, ammo: 400, f, e: [] };
  for (const k of Object.keys(o)) if (k !== 'planes' && k !== 'launch' && k !== 'tail') m[k] = o[k];
  if (!m.e.length) m.e = [{ k: 'boom', t, p: [0, ALT, 0] }, { k: 'av', t: t - 40, p: [0, 0, 0] }];
  return m;
}

// A kill by the player's gun.
export const kill = (t, o = {}) => moment('kill', t, { vic: 2, by: ME, how: 'gun', mine: true, score: 104, ...o });

// A log around its moments: cast for the player, a wingman and the foes met.
export function log(moments, o = {}) {
  const cast = new Map([
    [ME, { name: 'Skarvel One', skin: 'grey', foe: false, craft: 'lancer', load: [] }],
    [5, { name: 'Viper', skin: 'grey', foe: false, craft: 'lancer', load: [] }],
    [2, { name: 'Bandit', skin: 'red', foe: true, craft: 'talon', load: [] }],
    [3, { name: 'Bandit', skin: 'red', foe: true, craft: 'talon', load: [] }],
  ]);
  return {
    moments, calls: [], cast, hurtBy: new Map(), lost: [], hp: 100, start: 0, wave: 1, calm: false,
    sky: 'day', mode: 'waves', end: { hp: 80, msl: 2, ammo: 300, alive: true }, me: ME, date: 1798761600000,
    ...o,
  };
}

// Every number inside a value, with its path.
export function numbers(v, path = '', out = [], seen = new Set()) {
  if (typeof v === 'number') out.push([path, v]);
  else if (v && typeof v === 'object' && !seen.has(v)) {
    seen.add(v);
    const kv = v instanceof Map ? [...v.entries()] : Object.entries(v);
    for (const [k, x] of kv) numbers(x, `${path}.${String(k)}`, out, seen);
  }
  return out;
}
