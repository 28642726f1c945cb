import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { FakeStorage, installStorage } from '../fixtures/storage.js';
import { craftDef } from '../fixtures/records.js';
import { slots, choices, loadout, setArm, standard } from '../../../page/scripts/core/loadout.js';
import { ARMS } from '../../../page/scripts/arms/index.js';

let ls;
beforeEach(() => { ls = installStorage(new FakeStorage()); });

const st = (id, at, fits) => ({ id, at, fits });

test('slots pair mirrored hardpoints and order them', () => {
  const cases = [
    { name: 'a wing pair with the same tags is one slot',
      stations: [st('s1', [3, 0, 1], ['rail']), st('s2', [-3, 0, 1], ['rail'])], want: [['s1', 's2']] },
    { name: 'tags in another order make two slots',
      stations: [st('s1', [3, 0, 1], ['rail', 'pylon']), st('s2', [-3, 0, 1], ['pylon', 'rail'])], want: [['s1'], ['s2']] },
    { name: 'within 0.05 still pairs', stations: [st('s1', [3, 0, 1], ['rail']), st('s2', [-3.04, 0.04, 1.04], ['rail'])], want: [['s1', 's2']] },
    { name: 'beyond 0.05 does not', stations: [st('s1', [3, 0, 1], ['rail']), st('s2', [-3, 0, 1.06], ['rail'])], want: [['s1'], ['s2']] },
    { name: 'centre-line stations never pair',
      stations: [st('c1', [0.02, 0, 0], ['heavy']), st('c2', [-0.02, 0, 0], ['heavy'])], want: [['c1'], ['c2']] },
    { name: 'a station pairs with the first unused twin only',
      stations: [st('a', [2, 0, 0], ['p']), st('b', [-2, 0, 0], ['p']), st('c', [-2, 0, 0], ['p'])], want: [['a', 'b'], ['c']] },
    { name: 'guns first, decoys last, tips inwards, nose first',
      stations: [st('d', [0, 0, 3], ['decoy']), st('in', [1, 0, 0], ['p']), st('tipB', [4, 0, 2], ['p']),
        st('tipF', [4, 0, -1], ['p']), st('g', [0.5, 0, -3], ['gun']), st('mid', [0, 0, 0], ['p'])],
      want: [['g'], ['tipF'], ['tipB'], ['in'], ['mid'], ['d']] },
    { name: 'missing position and tags', stations: [{ id: 'x' }], want: [['x']] },
  ];
  for (const c of cases) {
    assert.deepEqual(slots({ stations: c.stations, loadout: {} }).map((s) => s.ids), c.want, c.name);
  }
  const [s] = slots({ stations: [st('s2', [-3, 0.5, 1.5], ['rail']), st('s1', [3, 0.5, 1.5], ['rail'])], loadout: {} });
  assert.deepEqual(s, { ids: ['s2', 's1'], fits: ['rail'], x: 3, z: 1.5 });
});

test('a default gun or decoy without its station gets a slot at the ends', () => {
  const ids = slots(craftDef()).map((s) => s.ids);
  assert.deepEqual(ids, [['gun'], ['s1', 's2'], ['s3', 's4'], ['s5'], ['decoy']]);
  const withGun = craftDef({ stations: [st('gun', [0, 0, -2], ['gun'])], loadout: { gun: 'hornet' } });
  assert.deepEqual(slots(withGun).map((s) => s.ids), [['gun']]);
  assert.deepEqual(slots({ stations: [] }), []);
  assert.deepEqual(slots(undefined), []);
});

test('choices keep the weapons list order and leave enemy-only and faulty weapons out', () => {
  assert.deepEqual(choices({ fits: ['gun'] }).map((a) => a.id), ['cannon', 'hammer', 'hornet', 'sunlance', 'skewer']);
  assert.deepEqual(choices({ fits: ['decoy'] }).map((a) => a.id), ['flares', 'chaff', 'mixed', 'tagalong']);
  assert.deepEqual(choices({ fits: [] }), []);
  const hornet = ARMS.find((a) => a.id === 'hornet');
  hornet.foeOnly = true;
  const hammer = ARMS.find((a) => a.id === 'hammer');
  hammer.bad = true;
  try {
    assert.deepEqual(choices({ fits: ['gun'] }).map((a) => a.id), ['cannon', 'sunlance', 'skewer']);
  } finally {
    delete hornet.foeOnly;
    delete hammer.bad;
  }
});

test('loadout lays the stored choice over the default, falling back on anything stale', () => {
  const def = craftDef();
  const cases = [
    { name: 'nothing stored', ld: undefined, want: {} },
    { name: 'a fitting weapon replaces the default', ld: { s1: 'whiplash', s2: 'whiplash' }, want: { s1: 'whiplash', s2: 'whiplash' } },
    { name: 'null empties a weapon station', ld: { s5: null }, want: { s5: null } },
    { name: 'null for the gun or decoy keeps the default', ld: { gun: null, decoy: null }, want: {} },
    { name: 'a weapon the slot does not take keeps the default', ld: { s1: 'sunlance', gun: 'heat' }, want: {} },
    { name: 'an unknown weapon keeps the default', ld: { s1: 'gone-missile' }, want: {} },
    { name: 'a round is never a choice', ld: { s5: 'bomblet' }, want: {} },
    { name: 'an unknown station is ignored', ld: { s9: 'heat' }, want: {} },
    { name: 'a value of the wrong type keeps the default', ld: { s1: 3, s2: { id: 'heat' } }, want: {} },
    { name: 'the gun slot takes another gun', ld: { gun: 'hornet', decoy: 'chaff' }, want: { gun: 'hornet', decoy: 'chaff' } },
    { name: 'a stored entry that is not a record', ld: 'heat', want: {} },
  ];
  for (const c of cases) {
    ls.clear();
    if (c.ld !== undefined) ls.setItem('skarvel.ld', JSON.stringify({ testjet: c.ld }));
    assert.deepEqual(loadout(def), { ...def.loadout, ...c.want }, c.name);
  }
  assert.notEqual(loadout(def), def.loadout, 'a copy, never the definition itself');
});

test('setArm stores a slot for every station of it; standard forgets the aircraft', () => {
  const def = craftDef();
  ls.setItem('skarvel.ld', JSON.stringify({ other: { s1: 'heat' } }));
  const [, wings, , centre] = slots(def);
  setArm(wings, 'whiplash', def);
  setArm(centre, null, def);
  assert.deepEqual(JSON.parse(ls.getItem('skarvel.ld')),
    { other: { s1: 'heat' }, testjet: { s1: 'whiplash', s2: 'whiplash', s5: null } });
  assert.deepEqual(loadout(def), { ...def.loadout, s1: 'whiplash', s2: 'whiplash', s5: null });
  standard(def);
  assert.deepEqual(JSON.parse(ls.getItem('skarvel.ld')), { other: { s1: 'heat' } });
  assert.deepEqual(loadout(def), def.loadout);
});
