// The aircraft registry. Every aircraft is one definition module; adding one
// means writing its module, importing it here and giving it its place in ALL;
// nothing else refers to it. At load each
// definition is checked, completed and, when sound, published in AIRCRAFT, in
// the order of ALL (a definition's place there is its one-byte index on the wire).
import { on } from '../core/plug.js';
import { S, TEST } from '../core/state.js';
import { random } from '../core/math.js';
import { FLIGHT } from './laws.js';
import { check, problems, TAGS } from './check.js';
// The manoeuvres register their plug-in before the bay subscription below.
import './moves.js';

import * as lancer from './lancer.js';
import * as wisp from './wisp.js';
import * as halberd from './halberd.js';
import * as ironback from './ironback.js';
import * as umbra from './umbra.js';
import * as mantis from './mantis.js';
import * as nimbus from './nimbus.js';
import * as quasar from './quasar.js';
import * as talon from './talon.js';
import * as razor from './razor.js';
import * as bulwark from './bulwark.js';

export { check, problems, TAGS };

// The definitions, in hangar order. Each module's default export is its
// definition; a module without one is reported, not a broken page.
export const ALL = [lancer, wisp, halberd, ironback, umbra, mantis, nimbus, quasar, talon, razor, bulwark].map(m => m.default);

const copy = v => (Array.isArray(v) ? v.map(copy) : v);

// Defaults under the definition's own values; a value left undefined counts as missing.
function fill(defaults, own) {
  const out = {};
  for (const k of Object.keys(defaults)) out[k] = copy(defaults[k]);
  if (own !== null && typeof own === 'object') for (const k of Object.keys(own)) if (own[k] !== undefined) out[k] = copy(own[k]);
  return out;
}

// Fills every default into a checked definition, in place, and returns it.
// Every record and list it fills is new, so no two aircraft share one.
export function complete(d) {
  d.flight = fill(FLIGHT, d.flight);
  d.size = fill({ hit: 7.5 }, d.size);
  d.laws = Array.isArray(d.laws) ? [...d.laws] : [];
  const hull = d.hull || {};
  d.hull = fill({ hp: 100 }, hull);
  d.hull.armour = { ...hull.armour };
  if (Array.isArray(hull.zones)) d.hull.zones = [...hull.zones];
  const half = d.size.span / 2;
  d.damage = fill({ breakup: 'wing', tail: [], limp: 1, cut: [half * 0.82, half * 0.59] }, d.damage);
  d.signature = fill({ heat: 1, radar: 1, burnerHeat: 1.2 }, d.signature);
  d.camera = fill({ back: 22.5, up: 5.4, look: -0.045, fov: 60, cockpitFov: 68 }, d.camera);
  d.ai = fill({ style: 'turn', skill: 0 }, d.ai);
  d.trail = fill({ alpha: 1, width: 1, contrail: 0.7 }, d.trail);
  d.sound = fill({ pitch: 1, whine: 1, rumble: 1, burner: 1, hiss: 1 }, d.sound);
  d.loadout = { ...d.loadout };
  return d;
}

// Checks and completes each definition of a list in order: the sound ones
// are returned in that order, every fault of the others is written out.
export function load(list) {
  const aircraft = [], bad = [];
  for (const d of list) {
    const found = problems(d);
    const id = d && d.id;
    if (!found.length && aircraft.some(a => a.id === id)) found.push(`${id}: id is already used by an earlier aircraft`);
    if (found.length) {
      bad.push(...found);
      console.error(found.join('\n'));
    } else aircraft.push(complete(d));
  }
  return { aircraft, faults: bad };
}

// The sound definitions, and the faults of those left out of play.
const loaded = load(ALL);
export const AIRCRAFT = loaded.aircraft;
export const faults = loaded.faults;
// With the test flag a faulty definition stops the page right here: the module
// graph fails to load, whatever start-up does next.
if (TEST && faults.length) throw new Error(faults.join('\n'));

// Called by start-up: with the test flag any faulty definition stops the page;
// without any sound definition the page cannot start at all. Either way the
// error's text says which aircraft and fields are at fault.
export function ensure(test = TEST, aircraft = AIRCRAFT, bad = faults) {
  if (!aircraft.length) throw new Error(['No aircraft can fly: every definition has faults.', ...bad].join('\n'));
  if (test && bad.length) throw new Error(bad.join('\n'));
}

// A completed definition by id. "us" and "foe" are old saved values; an unknown
// id gives the talon for an enemy and the lancer otherwise.
export function craft(id, foe) {
  if (!AIRCRAFT.length) ensure(false);
  if (id === 'us') id = 'lancer';
  else if (id === 'foe') id = 'talon';
  return AIRCRAFT.find(d => d.id === id) || AIRCRAFT.find(d => d.id === (foe ? 'talon' : 'lancer')) || AIRCRAFT[0];
}

// The aircraft a player may choose, in hangar order.
export function forPlayer() {
  return AIRCRAFT.filter(d => d.side !== 'foe');
}

const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

// Aircraft ids of an enemy group of n at wave level `level`; the first is
// always the talon, the others drawn by weight among those allowed at that
// level that have not yet reached their cap.
export function lineup(n, level) {
  const lv = num(level, S.wave || 3) + ([-1, 0, 1][S.diff] || 0);
  const first = craft('foe').id;
  const out = [];
  const count = Math.max(0, Math.floor(num(n, 0)));
  for (let i = 0; i < count; i++) {
    if (i === 0) { out.push(first); continue; }
    let sum = 0;
    const cands = AIRCRAFT.filter(d => {
      const w = d.wave;
      if (!w || typeof w !== 'object' || !(w.from <= lv) || !(num(w.weight, 1) > 0)) return false;
      let k = 0;
      for (const id of out) if (id === d.id) k++;
      return k < num(w.max, 9);
    });
    for (const d of cands) sum += num(d.wave.weight, 1);
    if (!cands.length) { out.push(first); continue; }
    let r = random() * sum;
    let pick = cands[cands.length - 1];
    for (const d of cands) {
      r -= num(d.wave.weight, 1);
      if (r <= 0) { pick = d; break; }
    }
    out.push(pick.id);
  }
  return out;
}

// Whatever fired it, a munition leaving an aircraft opens that aircraft's bays.
on('missile', m => {
  const p = m && m.o;
  if (p && typeof p.openBay === 'function') p.openBay(1.3);
});
