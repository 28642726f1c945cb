import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ALL, AIRCRAFT, faults, craft, forPlayer, complete, ensure, load, problems } from '../../../page/scripts/aircraft/index.js';
import { FLIGHT } from '../../../page/scripts/aircraft/laws.js';
import { single } from '../../../page/scripts/aircraft/engines.js';
import { ARMS } from '../../../page/scripts/arms/index.js';
import { emit } from '../../../page/scripts/core/plug.js';

const ORDER = ['lancer', 'wisp', 'halberd', 'ironback', 'umbra', 'mantis', 'nimbus', 'quasar', 'talon', 'razor', 'bulwark'];

test('all eleven are valid and published in hangar order', () => {
  assert.deepEqual(faults, []);
  assert.deepEqual(ALL.map(d => d.id), ORDER);
  assert.deepEqual(AIRCRAFT.map(d => d.id), ORDER);
  for (const d of AIRCRAFT) assert.deepEqual(problems(d), [], d.id);
  assert.deepEqual(forPlayer().map(d => d.id), ORDER);
  assert.doesNotThrow(() => ensure(true));
});

test('every completed flight has exactly the 40 settings', () => {
  assert.equal(Object.keys(FLIGHT).length, 40);
  for (const d of AIRCRAFT) {
    assert.deepEqual(Object.keys(d.flight).sort(), Object.keys(FLIGHT).sort(), d.id);
    for (const [k, v] of Object.entries(d.flight)) assert.equal(typeof v, typeof FLIGHT[k], `${d.id} ${k}`);
  }
  // The two classic jets fly the defaults; every other sets the gentler approach.
  for (const d of AIRCRAFT) {
    if (d.id === 'lancer' || d.id === 'talon') assert.deepEqual(d.flight, { ...FLIGHT, approach: [...FLIGHT.approach] }, d.id);
    else assert.equal(d.flight.dive, 0.26, d.id);
  }
});

test('no two aircraft share a list or record that completion filled', () => {
  const seen = new Map();
  const own = (d, path, v) => {
    assert.ok(v && typeof v === 'object', `${d.id} ${path}`);
    assert.ok(!seen.has(v), `${d.id} ${path} is shared with ${seen.get(v)}`);
    seen.set(v, `${d.id} ${path}`);
  };
  for (const d of AIRCRAFT) {
    for (const k of ['flight', 'size', 'laws', 'hull', 'damage', 'signature', 'camera', 'ai', 'trail', 'sound', 'loadout']) own(d, k, d[k]);
    own(d, 'flight.approach', d.flight.approach);
    own(d, 'hull.armour', d.hull.armour);
    own(d, 'damage.tail', d.damage.tail);
    own(d, 'damage.cut', d.damage.cut);
  }
  assert.ok(!Object.isFrozen(AIRCRAFT[0].flight.approach));
  assert.ok(Object.isFrozen(FLIGHT) && Object.isFrozen(FLIGHT.approach));
});

test('completion fills the defaults and keeps the definition\'s own values', () => {
  const armour = { gun: 2 };
  const d = complete({ size: { length: 10, span: 20, height: 3 }, hull: { armour }, flight: { roll: 4, approach: [1, 2, 3, 4] }, camera: { back: 30, up: undefined } });
  assert.equal(d.size.hit, 7.5);
  assert.deepEqual(d.laws, []);
  assert.deepEqual(d.hull, { hp: 100, armour: { gun: 2 } });
  assert.notEqual(d.hull.armour, armour);
  assert.deepEqual(d.damage, { breakup: 'wing', tail: [], limp: 1, cut: [10 * 0.82, 10 * 0.59] });
  assert.deepEqual(d.signature, { heat: 1, radar: 1, burnerHeat: 1.2 });
  assert.deepEqual(d.camera, { back: 30, up: 5.4, look: -0.045, fov: 60, cockpitFov: 68 });
  assert.deepEqual(d.ai, { style: 'turn', skill: 0 });
  assert.deepEqual(d.trail, { alpha: 1, width: 1, contrail: 0.7 });
  assert.deepEqual(d.sound, { pitch: 1, whine: 1, rumble: 1, burner: 1, hiss: 1 });
  assert.deepEqual(d.loadout, {});
  assert.equal(d.flight.roll, 4);
  assert.deepEqual(d.flight.approach, [1, 2, 3, 4]);
  assert.equal(d.flight.cruise, FLIGHT.cruise);
});

test('craft resolves old ids and falls back by side', () => {
  const cases = [['us', undefined, 'lancer'], ['foe', true, 'talon'], ['foe', false, 'talon'], ['razor', true, 'razor'],
    ['nope', true, 'talon'], ['nope', false, 'lancer'], [undefined, false, 'lancer'], [42, true, 'talon']];
  for (const [id, foe, want] of cases) assert.equal(craft(id, foe).id, want, `${id} ${foe}`);
});

test('default loadouts hang existing weapons on stations that take them', () => {
  const byId = new Map(ARMS.map(a => [a.id, a]));
  for (const d of AIRCRAFT) {
    for (const [st, wid] of Object.entries(d.loadout)) {
      const a = byId.get(wid);
      assert.ok(a, `${d.id} ${st}: ${wid} is not a weapon`);
      const s = d.stations.find(s => s.id === st);
      assert.ok(a.tags.some(t => s.fits.includes(t)), `${d.id} ${st} does not take ${wid}`);
    }
  }
});

test('the enemy table follows from the definitions', () => {
  const table = AIRCRAFT.filter(d => d.wave).map(d => [d.id, d.wave.from, d.wave.weight ?? 1, d.wave.max ?? 9]);
  assert.deepEqual(table, [['umbra', 7, 0.6, 1], ['mantis', 6, 0.8, 1], ['talon', 1, 3, 9], ['razor', 3, 2, 3], ['bulwark', 4, 1.2, 1]]);
});

test('the classic jets and the nimbus have no tail parts to lose; the wisp and the talon fly on one engine', () => {
  for (const id of ['lancer', 'talon', 'nimbus']) assert.deepEqual(craft(id).damage.tail, [], id);
  assert.deepEqual(AIRCRAFT.filter(d => single(d)).map(d => d.id), ['wisp', 'talon']);
});

test('loading leaves faulty and duplicate definitions out and says why', () => {
  const good = () => ({
    id: 'spare', name: 'Spare', role: 'test', side: 'us', blurb: 'x', size: { length: 10, span: 8, height: 3 },
    engines: [{ at: [0, 0, 5], r: 0.4, side: 'C', kind: 'jet' }], stations: [], gear: { height: 1.5, custom: true },
    cockpit: { eye: [0, 1, -3] }, build() {},
  });
  const broken = { ...good(), id: 'bent', side: 'red' };
  const errors = console.error;
  const said = [];
  console.error = (...a) => said.push(a.join(' '));
  try {
    const r = load([good(), broken, undefined, good()]);
    assert.deepEqual(r.aircraft.map(d => d.id), ['spare']);
    assert.deepEqual(r.faults, ['bent: side must be us, foe or any', 'aircraft: the file has no default export',
      'spare: id is already used by an earlier aircraft']);
    assert.equal(said.length, 3);
    assert.doesNotThrow(() => ensure(false, r.aircraft, r.faults));
    assert.throws(() => ensure(true, r.aircraft, r.faults), { message: r.faults.join('\n') });
    const none = load([broken]);
    assert.throws(() => ensure(false, none.aircraft, none.faults),
      { message: 'No aircraft can fly: every definition has faults.\nbent: side must be us, foe or any' });
  } finally {
    console.error = errors;
  }
});

test('a munition leaving an aircraft opens its bays, whatever fired it', () => {
  const opened = [];
  const jet = { openBay(t) { opened.push(t); } };
  emit('missile', { o: jet });
  assert.deepEqual(opened, [1.3]);
  // A ground site has no bays; a malformed munition is ignored.
  for (const m of [{ o: { pos: {} } }, {}, null, undefined]) assert.doesNotThrow(() => emit('missile', m));
});
