// Hanging a loadout on a plane: the usual loadout, what is refused, and the plane's
// accessors over whichever rack it carries now.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Object3D } from 'three';
import * as W from '../fixtures/world.js';
import { ARMS, fit, usual, usualSig } from '../../../page/scripts/arms/index.js';

const ids = (r) => ({
  gun: r.gun && r.gun.arm.id,
  stores: r.groups.map((g) => `${g.arm.id}:${g.stations.join('+')}:${g.left}`),
  decoys: r.decoys.map((g) => `${g.arm.id}:${g.left}`),
});

test('the usual loadout and what each loadout record hangs', () => {
  W.reset();
  const us = W.add({ body: 'lancer' });
  const foe = W.add({ body: 'lancer', foe: true });
  const lancerSix = 's1:1,s2:1,s3:1,s4:1,s5:1,s6:1';
  const rows = [
    // [case, plane, loadout, anyway, signature]
    ['no record', us, undefined, false, `gun:0,${lancerSix},decoy:2`],
    ['an empty record', us, {}, false, `gun:0,${lancerSix},decoy:2`],
    ['an enemy: the first two stations only', foe, {}, false, 'gun:0,s1:1,s2:1,decoy:2'],
    ['the example of the signature', us, { gun: 'cannon', s1: 'heat', s2: 'heat', decoy: 'flares' }, false, 'gun:0,s1:1,s2:1,decoy:2'],
    ['an unknown weapon only: an empty rack', us, { s1: 'laser' }, false, ''],
    ['empty entries are skipped', us, { s1: null, s2: '', gun: 'cannon' }, false, 'gun:0'],
    ['no tags: never without anyway', us, { s3: 'bomblet' }, false, ''],
    ['no tags, anyway', us, { s3: 'bomblet' }, true, 's3:13'],
    ['a station that does not take it', us, { s1: 'longshot', s3: 'longshot' }, false, 's3:5'],
    ['anyway skips the tag check', us, { s1: 'longshot' }, true, 's1:5'],
    ['a station the aircraft does not list is not tag-checked', us, { belly: 'sledge' }, false, 'belly:11'],
    ['the record\'s own order', us, { decoy: 'chaff', s4: 'icicle', gun: 'hornet', s3: 'icicle' }, false, 'decoy:20,s4:8,gun:4,s3:8'],
  ];
  for (const [name, p, L, anyway, sig] of rows) {
    const r = fit(p, L, anyway);
    assert.equal(p.arms, r, name);
    assert.equal(r.sig(), sig, name);
  }
  assert.deepEqual(usual(foe), { gun: 'cannon', s1: 'heat', s2: 'heat', decoy: 'flares' });
  // The usual signature of an aircraft is that of its default loadout.
  assert.equal(usualSig(us), 's1:1,s2:1,s3:1,s4:1,s5:1,s6:1,gun:0,decoy:2');
});

test('what a rack holds: guns in the gun slot, stores grouped, decoys by pack', () => {
  W.reset();
  const p = W.add({ body: 'lancer' });
  const rows = [
    ['the default', undefined, { gun: 'cannon', stores: ['heat:s1+s2+s3+s4+s5+s6:6'], decoys: ['flares:12'] }],
    ['mixed: two decoy groups', { decoy: 'mixed' }, { gun: null, stores: [], decoys: ['flares:8', 'chaff:8'] }],
    ['a beam on the gun station', { gun: 'sunlance' }, { gun: 'sunlance', stores: [], decoys: [] }],
    ['a heavy gun in wing pods is counted', { s3: 'hammer', s4: 'hammer' }, { gun: null, stores: ['hammer:s3+s4:192'], decoys: [] }],
    ['a pod of rockets per station', { s3: 'icicle', s4: 'icicle' }, { gun: null, stores: ['icicle:s3+s4:28'], decoys: [] }],
  ];
  for (const [name, L, want] of rows) {
    const r = fit(p, L);
    assert.deepEqual(ids(r), want, name);
  }
  // A gun at the gun station fires from the station's place.
  const r = fit(p, { gun: 'cannon' });
  assert.deepEqual(r.gun.at, [0.75, 0.5, -5.6]);
});

test('faulty weapons are never fitted', () => {
  W.reset();
  const p = W.add();
  try {
    ARMS[3].bad = true;
    assert.equal(fit(p, { gun: 'hammer', s1: 'heat' }).sig(), 's1:1');
  } finally { delete ARMS[3].bad; }
});

test('old rail placeholders are detached and the old rack disposed', () => {
  W.reset();
  const p = W.add({ body: 'lancer' });
  const old = p.arms;
  const hung = old.objs.map((h) => h.o);
  assert.ok(hung.length >= 6 && hung.every((o) => o.parent), 'the stores hang on the airframe');
  const rail = new Object3D();
  p.J.root.add(rail);
  p.J.rails = [rail];
  fit(p, {});
  assert.equal(rail.parent, null);
  assert.deepEqual(p.J.rails, []);
  assert.ok(hung.every((o) => !o.parent), 'the old stores are taken off');
});

test('the plane accessors read and set the current rack, capped at the full count', () => {
  W.reset();
  const p = W.add({ body: 'lancer' });
  assert.deepEqual([p.msl, p.ammo, p.flr], [6, 900, 12]);
  const rows = [
    // [assign, then read msl, ammo, flr]
    [{ msl: 2, ammo: 100, flr: 3 }, [2, 100, 3]],
    [{ msl: 9, ammo: 5000, flr: 40 }, [6, 900, 12]],
    [{ msl: -3, ammo: 0, flr: 0.4 }, [0, 0, 0.4]],
    [{ msl: NaN, ammo: '5', flr: Infinity }, [0, 0, 0.4]],
  ];
  for (const [set, want] of rows) {
    Object.assign(p, set);
    assert.deepEqual([p.msl, p.ammo, p.flr], want, JSON.stringify(set));
  }
  const d = Object.getOwnPropertyDescriptor(p, 'msl');
  fit(p, { s3: 'longshot', decoy: 'chaff' });
  assert.equal(Object.getOwnPropertyDescriptor(p, 'msl').get, d.get, 'put on once');
  assert.deepEqual([p.msl, p.ammo, p.flr], [1, 0, 14], 'they follow the new rack');
  fit(p, { s1: 'laser' });
  assert.deepEqual([p.msl, p.ammo, p.flr], [0, 0, 0], 'missing groups read 0');
  p.msl = 4;
  assert.equal(p.msl, 0);
});

test('a rack made straight from a load (as replays do) hangs only the weapons it names, never a stand-in', async () => {
  const { Rack } = await import('../../../page/scripts/arms/rack.js');
  W.reset();
  const p = W.add({ body: 'lancer' });
  const flares = ARMS[2];
  try {
    flares.bad = true;
    const r = new Rack(p, { gun: 'laser', s1: 'heat', decoy: 'mixed' });
    assert.deepEqual(ids(r), { gun: null, stores: ['heat:s1:1'], decoys: ['chaff:8'] });
  } finally { delete flares.bad; }
});
