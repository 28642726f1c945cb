// The weapon registry: its wire order, lookups by id and by place, and the weapons'
// values that other parts lean on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ARMS, arm, armIndex, faults } from '../../../page/scripts/arms/index.js';
import { HEAT_TURN } from '../../../page/scripts/arms/sim.js';
import ember from '../../../page/scripts/arms/TEMPLATE.js';
import scatter, { bomblet } from '../../../page/scripts/arms/scatter.js';
import chaff, { mixed } from '../../../page/scripts/arms/chaff.js';

const WIRE = ['cannon', 'heat', 'flares', 'hammer', 'hornet', 'longshot', 'whiplash', 'hail', 'icicle', 'thunder',
  'keystone', 'sledge', 'scatter', 'bomblet', 'blackout', 'sunlance', 'skewer', 'lurker', 'hound', 'whiteout', 'chaff',
  'mixed', 'tagalong'];

test('the list is in wire order, every definition sound and its own module\'s', async () => {
  assert.deepEqual(ARMS.map((a) => a.id), WIRE);
  assert.deepEqual(faults, []);
  for (const [i, a] of ARMS.entries()) {
    assert.equal(a.bad, undefined, a.id);
    assert.equal(armIndex(a), i);
    const m = await import(`../../../page/scripts/arms/${a.id === 'bomblet' ? 'scatter' : a.id === 'mixed' ? 'chaff' : a.id}.js`);
    assert.ok(m.default === a || m[a.id] === a, a.id);
  }
  assert.equal(ARMS[12], scatter);
  assert.equal(ARMS[13], bomblet);
  assert.equal(ARMS[20], chaff);
  assert.equal(ARMS[21], mixed);
});

test('lookups: unknown ids give the cannon, unknown places the heat seeker, never a faulty one', () => {
  const rows = [
    // [asked, id given]
    ['heat', 'heat'], [5, 'longshot'], [13, 'bomblet'], ['laser', 'cannon'], [99, 'heat'], [-1, 'heat'],
    [1.5, 'heat'], [NaN, 'heat'], [Infinity, 'heat'], ['1', 'cannon'], ['', 'cannon'], [null, 'cannon'],
    [undefined, 'cannon'], [{}, 'cannon'], [['heat'], 'cannon'], ['constructor', 'cannon'], ['__proto__', 'cannon'],
  ];
  for (const [q, id] of rows) assert.equal(arm(q).id, id, String(q));
  assert.equal(armIndex(ember), -1);
  assert.equal(armIndex(null), -1);
  assert.equal(armIndex({ ...ARMS[0] }), -1);
});

test('a faulty definition is never returned, by id or by place; nor is a faulty fallback', () => {
  const marked = ['hammer', 'cannon', 'heat'];
  try {
    ARMS[3].bad = true;
    assert.equal(arm('hammer').id, 'cannon');
    assert.equal(arm(3).id, 'heat');
    ARMS[0].bad = true;
    ARMS[1].bad = true;
    assert.equal(arm('hammer').bad, undefined);
    assert.equal(arm(3).bad, undefined);
    assert.equal(arm(99).bad, undefined);
  } finally {
    for (const id of marked) delete ARMS[WIRE.indexOf(id)].bad;
  }
});

test('the values others lean on', () => {
  const by = Object.fromEntries(ARMS.map((a) => [a.id, a]));
  // The heat seeker's turn rates are the standard ones the seekers scale.
  assert.deepEqual(by.heat.seek.turn, HEAT_TURN);
  // The whiplash locks 72.5 degrees off the nose.
  assert.ok(Math.abs((Math.acos(by.whiplash.seek.cone) * 180) / Math.PI - 72.5) < 0.1);
  assert.deepEqual(by.bomblet.tags, []);
  assert.equal(by.scatter.warhead.splits.into, 'bomblet');
  assert.deepEqual(by.mixed.pack, { flares: 8, chaff: 8 });
  assert.equal(by.lurker.chute, true);
  // Every weapon that is carried has a hangar blurb, and every launch line list is non-empty text.
  for (const a of ARMS) {
    if (a.kind !== 'round') assert.ok(a.blurb.length > 10, a.id);
    for (const k of ['lock', 'none']) if (a.say && a.say[k]) assert.ok(a.say[k].every((s) => typeof s === 'string' && s), a.id);
  }
  // Computer pilots never use the avalanche charge.
  assert.equal(by.whiteout.ai.against, 'none');
});
