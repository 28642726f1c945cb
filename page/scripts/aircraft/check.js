// Validation of an aircraft definition. problems(d) lists every fault at once,
// each a plain sentence naming the aircraft and the field, in a fixed order;
// check(d) throws them all in one error. A definition that passes can be
// completed and flown without anything in it throwing or turning into NaN later.
import { FLIGHT, LAWS } from './laws.js';
import { ENGINES } from './engines.js';
import { STYLES } from './tactics.js';
import { MOVES, moveFaults } from './moves.js';
import { EFFECTS, BREAKUPS } from './damage.js';
import { COCKPITS } from './cockpit.js';

// The seven station tags, the same as the weapons' tags.
export const TAGS = Object.freeze(['gun', 'rail', 'pylon', 'heavy', 'bay', 'decoy', 'special']);

const NOZZLES = ['round', 'flat', 'slot', 'ring', 'none'];
const STEERS = ['vector', 'vector3d'];
const WAVES = ['sawtooth', 'triangle', 'sine'];
const FOLDS = ['fwd', 'back', 'in'];

const isRec = v => v !== null && typeof v === 'object' && !Array.isArray(v);
const isFn = v => typeof v === 'function';
const fin = v => typeof v === 'number' && Number.isFinite(v);
const pos = v => fin(v) && v > 0;
const nums = (v, n) => Array.isArray(v) && v.length === n && v.every(fin);
const xyz = v => nums(v, 3);
const has = (table, k) => typeof k === 'string' && Object.hasOwn(table, k);
const shown = v => { try { return String(v); } catch { return typeof v; } };

// The sentence for a value that must name an entry of a table.
const named = (v, table) => `is "${shown(v)}"; use one of ${Object.keys(table).join(', ')}, or a function`;

// Whether v may stand where a table entry is expected. Functions always may;
// records only where the table's entries are records (engine kinds, moves,
// cockpit styles): a law, a break-up or a pilot style is called, so a record
// there would throw in the middle of a flight.
const entry = (v, table, records) => isFn(v) || (records && isRec(v)) || has(table, v);

export function problems(d) {
  if (!isRec(d)) return ['aircraft: the file has no default export'];
  const out = [];
  const who = typeof d.id === 'string' && d.id ? d.id.slice(0, 40) : 'aircraft';
  const bad = (path, text) => out.push(`${who}: ${path} ${text}`);

  if (typeof d.id !== 'string' || !/^[a-z][a-z0-9]{1,9}$/.test(d.id)) bad('id', 'must be 2 to 10 small letters or digits (it travels in co-op messages)');
  for (const k of ['name', 'blurb', 'role']) if (typeof d[k] !== 'string') bad(k, 'must be text');
  if (d.side !== 'us' && d.side !== 'foe' && d.side !== 'any') bad('side', 'must be us, foe or any');

  const size = isRec(d.size) ? d.size : {};
  for (const k of ['length', 'span', 'height']) if (!pos(size[k])) bad('size.' + k, 'must be a number of metres');

  // Flight settings: unknown names first, then values of the wrong kind.
  if (d.flight !== undefined && !isRec(d.flight)) bad('flight', 'must be a record of flight settings');
  else if (d.flight) {
    const keys = Object.keys(d.flight);
    for (const k of keys) if (!Object.hasOwn(FLIGHT, k)) bad('flight.' + k, 'is not a known setting; see laws');
    for (const k of keys) {
      if (!Object.hasOwn(FLIGHT, k)) continue;
      const v = d.flight[k];
      if (Array.isArray(FLIGHT[k])) {
        if (!Array.isArray(v)) bad('flight.' + k, 'must be a list');
        else if (!nums(v, FLIGHT[k].length)) bad('flight.' + k, `must be a list of ${FLIGHT[k].length} speeds: far, base, final, short`);
      } else if (!fin(v)) bad('flight.' + k, 'must be a number');
    }
  }

  if (d.laws !== undefined && !Array.isArray(d.laws)) bad('laws', 'must be a list');
  else if (d.laws) d.laws.forEach((l, i) => { if (!entry(l, LAWS, false)) bad(`laws[${i}]`, named(l, LAWS)); });

  if (!Array.isArray(d.engines) || d.engines.length === 0) bad('engines', 'needs at least one engine');
  else d.engines.forEach((e0, i) => {
    const e = isRec(e0) ? e0 : {};
    const at = `engines[${i}]`;
    if (!xyz(e.at)) bad(at + '.at', 'must be [x, y, z]');
    if (!pos(e.r)) bad(at + '.r', 'must be the nozzle radius in metres');
    if (e.side !== 'L' && e.side !== 'R' && e.side !== 'C') bad(at + '.side', 'must be L, R or C');
    if (!entry(e.kind, ENGINES, true)) bad(at + '.kind', named(e.kind, ENGINES));
    if (e.nozzle !== undefined && !NOZZLES.includes(e.nozzle)) bad(at + '.nozzle', 'must be round, flat, slot, ring or none');
  });

  const hull = isRec(d.hull) ? d.hull : {};
  if (d.hull !== undefined && !isRec(d.hull)) bad('hull', 'must be a record');
  if (hull.hp !== undefined && !pos(hull.hp)) bad('hull.hp', 'must be above zero');
  if (hull.zones !== undefined && !Array.isArray(hull.zones)) bad('hull.zones', 'must be a list');
  else if (hull.zones) hull.zones.forEach((z0, i) => {
    const z = isRec(z0) ? z0 : {};
    const at = `hull.zones[${i}]`;
    if (!xyz(z.at)) bad(at + '.at', 'must be [x, y, z]');
    // A box with a side of zero or less holds no point.
    if (!(xyz(z.half) && z.half.every(pos)) && !pos(z.r)) bad(at, 'needs half: [x, y, z] or a radius r');
    if (!isFn(z.does) && !has(EFFECTS, typeof z.does === 'string' ? z.does.split(':')[0] : undefined)) bad(at + '.does', named(z.does, EFFECTS));
  });

  const damage = isRec(d.damage) ? d.damage : {};
  if (d.damage !== undefined && !isRec(d.damage)) bad('damage', 'must be a record');
  if (damage.breakup !== undefined && !entry(damage.breakup, BREAKUPS, false)) bad('damage.breakup', named(damage.breakup, BREAKUPS));

  if (d.moves !== undefined && !entry(d.moves, MOVES, true)) bad('moves', named(d.moves, MOVES));
  // A move of its own is called inside the flight step and by computer pilots.
  if (isRec(d.moves)) for (const k of ['use', 'step', 'end', 'ai']) if (d.moves[k] !== undefined && !isFn(d.moves[k])) bad('moves.' + k, 'must be a function');
  // A time that is not above 0 never ends the move; a cool-down below 0 is always ready.
  if (isRec(d.moves)) {
    for (const f of moveFaults(d.moves)) {
      const [path, ...text] = f.split(' ');
      if (!/^moves\.(use|step|end|ai) /.test(f)) bad(path, text.join(' '));
    }
  }

  const ai = isRec(d.ai) ? d.ai : {};
  if (d.ai !== undefined && !isRec(d.ai)) bad('ai', 'must be a record');
  if (ai.style !== undefined && !entry(ai.style, STYLES, false)) bad('ai.style', named(ai.style, STYLES));

  const cockpit = isRec(d.cockpit) ? d.cockpit : {};
  if (!xyz(cockpit.eye)) bad('cockpit.eye', "must be [x, y, z], where the pilot's eyes are");
  if (cockpit.style !== undefined && !entry(cockpit.style, COCKPITS, true)) bad('cockpit.style', named(cockpit.style, COCKPITS));

  const ids = [];
  if (!Array.isArray(d.stations)) bad('stations', 'must be a list');
  else d.stations.forEach((s0, i) => {
    const s = isRec(s0) ? s0 : {};
    const at = `stations[${i}]`;
    if (typeof s.id !== 'string' || !s.id || ids.includes(s.id)) bad(at + '.id', 'must be set and different from the others');
    if (typeof s.id === 'string' && s.id) ids.push(s.id);
    if (!xyz(s.at)) bad(at + '.at', 'must be [x, y, z]');
    if (s.wing !== 'L' && s.wing !== 'R' && s.wing !== 'C') bad(at + '.wing', 'must be L, R or C');
    if (!Array.isArray(s.fits) || s.fits.length === 0 || !s.fits.every(t => TAGS.includes(t))) bad(at + '.fits', 'must list tags from ' + TAGS.join(', '));
  });

  if (d.loadout !== undefined && !isRec(d.loadout)) bad('loadout', 'must be a record of station ids to weapon ids');
  else if (d.loadout) for (const k of Object.keys(d.loadout)) if (!ids.includes(k)) bad('loadout.' + k, 'names a station that does not exist');

  const gear = d.gear;
  if (!isRec(gear) || !pos(gear.height)) bad('gear.height', 'must be the distance from the centre of the aircraft to the ground');
  else if (!gear.custom) {
    const leg = g => isRec(g) && fin(g.z) && pos(g.r);
    const legs = g => (Array.isArray(g) ? g.every(leg) : leg(g));
    if (!legs(gear.nose)) bad('gear.nose', 'needs z and a wheel radius r');
    if (!legs(gear.main)) bad('gear.main', 'needs z and a wheel radius r');
  }

  if (!isFn(d.build)) bad('build', 'must be a function that makes the model with the kit');

  // Beyond the fields above: values that are read as numbers, lists or
  // functions later must be exactly that, or they would turn into NaN or throw.
  more(d, bad, ids);
  return out;
}

// The numbers of a record that are read later; each, when given, must be finite.
function numbers(rec, path, keys, bad) {
  if (rec === undefined) return;
  if (!isRec(rec)) { bad(path, 'must be a record'); return; }
  for (const k of keys) if (rec[k] !== undefined && !fin(rec[k])) bad(`${path}.${k}`, 'must be a number');
}

function more(d, bad, ids) {
  const size = isRec(d.size) ? d.size : {};
  if (size.hit !== undefined && !pos(size.hit)) bad('size.hit', 'must be a number above zero');

  if (d.sweep !== undefined) numbers(d.sweep, 'sweep', ['from', 'to', 'burner', 'turn', 'roll'], bad);
  if (d.stiff !== undefined && !nums(d.stiff, 3)) bad('stiff', 'must be [from, to, share left]');

  if (Array.isArray(d.engines)) d.engines.forEach((e, i) => {
    if (!isRec(e)) return;
    const at = `engines[${i}]`;
    if (e.thrust !== undefined && !(fin(e.thrust) && e.thrust >= 0)) bad(at + '.thrust', 'must be a share of the thrust, 0 or more');
    for (const k of ['w', 'h', 'len', 'throat']) if (e[k] !== undefined && !pos(e[k])) bad(`${at}.${k}`, 'must be a number of metres');
    if (e.vector !== undefined && !pos(e.vector)) bad(at + '.vector', 'must be the steering angle in radians');
    if (e.steer !== undefined && !STEERS.includes(e.steer)) bad(at + '.steer', 'must be vector or vector3d');
    if (e.on !== undefined && typeof e.on !== 'string') bad(at + '.on', 'must be a part name');
    if (e.burner !== undefined) {
      if (!isRec(e.burner)) bad(at + '.burner', 'must be a record');
      else {
        if (e.burner.len !== undefined && !pos(e.burner.len)) bad(at + '.burner.len', 'must be a number of metres');
        for (const k of ['color', 'core', 'diamond']) if (e.burner[k] !== undefined && !nums(e.burner[k], 3)) bad(`${at}.burner.${k}`, 'must be [r, g, b]');
      }
    }
    // An engine kind of its own colours the flame and the nozzle every frame.
    if (isRec(e.kind)) {
      for (const k of ['a', 'b', 'd']) if (!nums(e.kind[k], 3)) bad(`${at}.kind.${k}`, 'must be [r, g, b]');
      for (const k of ['len', 'idle']) if (!fin(e.kind[k])) bad(`${at}.kind.${k}`, 'must be a number');
      if (!nums(e.kind.glow, 5)) bad(at + '.kind.glow', 'must be [r, g, b, idle, full]');
    }
  });

  const hull = isRec(d.hull) ? d.hull : {};
  if (hull.armour !== undefined) {
    if (!isRec(hull.armour)) bad('hull.armour', 'must be a record of damage kind to divisor');
    else for (const k of Object.keys(hull.armour)) if (!pos(hull.armour[k])) bad('hull.armour.' + k, 'must be a number above zero');
  }

  const damage = isRec(d.damage) ? d.damage : {};
  if (damage.tail !== undefined && !(Array.isArray(damage.tail) && damage.tail.every(t => typeof t === 'string'))) bad('damage.tail', 'must be a list of part names');
  if (damage.limp !== undefined && !(fin(damage.limp) && damage.limp >= 0)) bad('damage.limp', 'must be a number');
  if (damage.cut !== undefined && !nums(damage.cut, 2)) bad('damage.cut', 'must be [half, gone] in metres of span');

  numbers(d.signature, 'signature', ['heat', 'radar', 'burnerHeat'], bad);
  numbers(d.camera, 'camera', ['back', 'up', 'look', 'fov', 'cockpitFov'], bad);
  numbers(d.sound, 'sound', ['pitch', 'whine', 'rumble', 'burner', 'hiss', 'beat'], bad);
  if (isRec(d.sound) && d.sound.wave !== undefined && !WAVES.includes(d.sound.wave)) bad('sound.wave', 'must be sawtooth, triangle or sine');
  numbers(d.trail, 'trail', ['alpha', 'width', 'contrail'], bad);
  if (isRec(d.ai) && d.ai.skill !== undefined && !fin(d.ai.skill)) bad('ai.skill', 'must be a number');

  if (d.wave !== undefined) {
    numbers(d.wave, 'wave', ['from', 'weight', 'max'], bad);
    if (isRec(d.wave) && !fin(d.wave.from)) bad('wave.from', 'must be the first wave it may fly in');
  }

  if (Array.isArray(d.stations)) d.stations.forEach((s, i) => {
    if (!isRec(s)) return;
    const at = `stations[${i}]`;
    if (s.pylon !== undefined && s.pylon !== true && s.pylon !== false && !fin(s.pylon)) bad(at + '.pylon', 'must be metres of pylon, or true for a pylon up to the skin');
    for (const k of ['pl', 'pz']) if (s[k] !== undefined && !fin(s[k])) bad(`${at}.${k}`, 'must be a number');
    if (s.on !== undefined && typeof s.on !== 'string') bad(at + '.on', 'must be a part name');
  });

  if (isRec(d.loadout)) for (const k of Object.keys(d.loadout)) {
    const v = d.loadout[k];
    if (ids.includes(k) && v !== null && typeof v !== 'string') bad('loadout.' + k, 'must be a weapon id');
  }

  if (isRec(d.gear)) {
    if (d.gear.fold !== undefined && !FOLDS.includes(d.gear.fold)) bad('gear.fold', 'must be fwd, back or in');
    for (const g of ['nose', 'main']) {
      const list = Array.isArray(d.gear[g]) ? d.gear[g] : d.gear[g] === undefined ? [] : [d.gear[g]];
      list.forEach(leg => {
        if (!isRec(leg)) return;
        for (const k of ['x', 'from', 'w', 'lean', 'off', 'k', 'turn', 'door']) if (leg[k] !== undefined && !fin(leg[k])) bad(`gear.${g}.${k}`, 'must be a number');
        if (leg.fold !== undefined && !FOLDS.includes(leg.fold)) bad(`gear.${g}.fold`, 'must be fwd, back or in');
      });
    }
  }

  if (isRec(d.cockpit)) {
    for (const k of ['tint', 'gild', 'opacity']) if (d.cockpit[k] !== undefined && !fin(d.cockpit[k])) bad('cockpit.' + k, 'must be a number');
    numbers(d.cockpit.colors, 'cockpit.colors', ['dash', 'panel', 'frame'], bad);
  }
  if (d.paint !== undefined && !isRec(d.paint)) bad('paint', 'must be a record');
  if (d.panels !== undefined) {
    numbers(d.panels, 'panels', ['frame', 'rib'], bad);
    if (isRec(d.panels) && d.panels.extra !== undefined && !isFn(d.panels.extra)) bad('panels.extra', 'must be a function that draws more panel lines');
  }
}

// Returns d when it has no faults; otherwise throws them all, one per line.
export function check(d) {
  const list = problems(d);
  if (list.length) throw new Error(list.join('\n'));
  return d;
}
