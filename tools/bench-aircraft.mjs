// Prints what the aircraft cost: the time to validate and complete all eleven
// definitions, and nanoseconds, heap growth and collections over a million calls
// of each flight law, of engine health and power, of the surface pose, of the
// fighting styles and of the sighting range. Run:
//   node --expose-gc tools/bench-aircraft.mjs
import { Vector3 } from 'three';
import { ALL, AIRCRAFT, problems, complete } from '../page/scripts/aircraft/index.js';
import { LAWS, FLIGHT } from '../page/scripts/aircraft/laws.js';
import { health, power } from '../page/scripts/aircraft/engines.js';
import { pose } from '../page/scripts/aircraft/surfaces.js';
import { STYLES, seenAt } from '../page/scripts/aircraft/tactics.js';
import { measure, done } from './bench-util.mjs';

// A fresh, uncompleted copy of a definition: records and lists copied, functions kept.
const fresh = v => (Array.isArray(v) ? v.map(fresh)
  : v && typeof v === 'object' ? Object.fromEntries(Object.entries(v).map(([k, x]) => [k, fresh(x)])) : v);

// Validation and completion, as the registry does it at load.
{
  const rounds = 2000;
  const sets = Array.from({ length: rounds }, () => ALL.map(fresh));
  for (const d of ALL) if (problems(d).length) throw new Error(`${d.id} does not validate`);
  const t0 = process.hrtime.bigint();
  for (const set of sets) for (const d of set) if (!problems(d).length) complete(d);
  const t1 = process.hrtime.bigint();
  const us = Number(t1 - t0) / 1e3 / rounds;
  console.log(`validate and complete all ${ALL.length}               ${us.toFixed(1).padStart(8)} µs   (mean of ${rounds} rounds; ${AIRCRAFT.length} aircraft in play)`);
}

// One plane per aircraft, in flight, and the one working table they share.
const planes = AIRCRAFT.map((d, i) => ({
  craft: d, sp: 150 + 25 * i, g: 1 + (i % 7), w: new Vector3(0.5, 0, 0), gearT: 0, sweep: 0, slide: 0, sway: 0,
  sys: { L: 1, R: i % 2 ? 0.5 : 1, WL: 1, WR: 1, HUD: 1, TAIL: 1 }, arms: { frac: () => 0.5 },
  pos: new Vector3(0, 1000, 0), f: new Vector3(0, 0, -1), r: new Vector3(1, 0, 0), u: new Vector3(0, 1, 0),
  sig: { heat: 0.5, radar: 0.22 + 0.1 * (i % 10) }, burn: i % 3 ? 0.8 : 0, gun: i % 2 === 0, gs: '', brakeT: 0,
}));
const I = { ...FLIGHT, slow: FLIGHT.brake, p: 0, e: 0, y: 0, wy: 0, burn: false, brake: false };
const names = Object.keys(LAWS);
const laws = Object.values(LAWS);
await measure('every law in turn, over eleven planes', 1e6, (k) => {
  I.p = 1; I.e = 0.5; I.wy = 0.1; I.burn = (k & 1) === 1; I.brake = (k & 2) === 2;
  laws[k % laws.length](planes[k % planes.length], 1 / 60, I);
});
for (let n = 0; n < names.length; n++) {
  const law = laws[n];
  await measure(`law ${names[n]}`, 1e6, (k) => { const p = planes[k % planes.length]; I.p = 1; I.e = 0.5; I.wy = 0.1; law(p, 1 / 60, I); });
}
// Results go into a record's number field: a value handed back out of the
// measured function would be boxed by the engine and show as heap growth.
const out = { v: 0.5 };
await measure('health of every engine', 1e6, (k) => {
  const p = planes[k % planes.length];
  out.v = health(p, k % p.craft.engines.length);
});
await measure('power', 1e6, (k) => { out.v = power(planes[k % planes.length]); });
await measure('seenAt', 1e6, (k) => { out.v = seenAt(planes[k % planes.length]); });

// A model with every kind of surface, two swinging panels, three legs and a bay.
const node = () => ({ rotation: { x: 0, y: 0 }, visible: false });
const kinds = ['flap', 'bigflap', 'aileron', 'elevon', 'slat', 'stab', 'stab0', 'elevator', 'canard', 'canard0', 'rudder',
  'ruddervator', 'drag', 'airbrake', 'vector', 'vector3d'];
const J = {
  surf: kinds.flatMap(kind => [{ o: node(), kind, side: 1, gain: 1 }, { o: node(), kind, side: -1, gain: 1 }]),
  sweep: [{ o: node(), side: 1, max: 0.84 }, { o: node(), side: -1, max: 0.84 }],
  legs: [{ o: node(), a: -1.5 }, { o: node(), a: -1.5 }, { o: node(), a: -1.5 }],
  bays: { main: { n: node(), open: 0.3, doors: [{ o: node(), s: 1 }, { o: node(), s: -1 }] } },
};
const stick = { el: 0.3, rl: -0.2, yw: 0.1 };
await measure(`pose, ${J.surf.length} surfaces`, 1e6, (k) => { stick.el = (k % 100) / 100; pose(J, planes[k % planes.length], stick); });

const c = { dir: new Vector3(), maxE: 1, burn: false, brake: false, d: 0, los: new Vector3(0, 0, -1), t: planes[0], sk: 1 };
const A = { ext: 0, off: new Vector3(0.3, 0, 0) };
const styles = Object.values(STYLES);
await measure('every style in turn', 1e6, (k) => {
  c.dir.set(0, 0.1, -1).normalize(); c.maxE = 1; c.d = 300 + (k % 50) * 100;
  styles[k % styles.length](planes[1], A, c, 1 / 60);
});

done();
console.log('(a call that allocated an object would show as collections and steady heap growth)');
