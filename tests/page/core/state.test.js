import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { FakeStorage, installStorage, removeStorage } from '../fixtures/storage.js';
import { store, S, rec, av, net, TEST, key, hit, rem } from '../../../page/scripts/core/state.js';
import { Recorder } from '../../../page/scripts/features/replay-director.js';
import { Avalanches } from '../../../page/scripts/world/avalanche.js';
import { net as linkNet } from '../../../page/scripts/net/room.js';

let ls;
beforeEach(() => { ls = installStorage(new FakeStorage()); });

test('store.get reads the stored value or the default', () => {
  const cases = [
    // key, stored text (undefined: nothing stored), default, expected
    ['cr', undefined, 'lancer', 'lancer'],
    ['cr', '"talon"', 'lancer', 'talon'],
    ['cr', 'null', 'lancer', 'lancer'],
    ['cr', '{oops', 'lancer', 'lancer'],
    ['cr', '', 'lancer', 'lancer'],
    ['as', 'false', true, false],
    ['best', '0', 0, 0],
    ['best', '12', 0, 12],
    ['best', '"12"', 0, 0],
    ['best', '-3', 0, 0],
    ['best', '1.5', 0, 0],
    ['df', '2', 1, 2],
    ['df', '3', 1, 1],
    ['vol', '0.25', 1, 0.25],
    ['vol', '1.5', 1, 1],
    ['vol', 'true', 1, 1],
    ['q', '"ultra"', 'auto', 'ultra'],
    ['q', '"max"', 'auto', 'auto'],
    ['air', '"wild"', 'normal', 'wild'],
    ['vw', '1', 0, 1],
    ['vw', '0.5', 0, 0],
    ['ld', '{"lancer":{"s1":"heat"}}', {}, { lancer: { s1: 'heat' } }],
    ['ld', '[1,2]', {}, {}],
    ['ld', '"text"', {}, {}],
    ['last', '{"runs":2,"wins":1,"place":3}', { runs: 0, wins: 0, place: 0 }, { runs: 2, wins: 1, place: 3 }],
    ['look', '"noir"', undefined, 'noir'],
  ];
  for (const [k, text, d, want] of cases) {
    ls.clear();
    if (text !== undefined) ls.setItem('skarvel.' + k, text);
    assert.deepEqual(store.get(k, d), want, `${k} = ${text}`);
  }
});

test('store.set writes JSON under the prefix and reads back', () => {
  store.set('take', { all: 5, day: 1, d: 2, runs: 3, leaps: 4 });
  assert.equal(ls.getItem('skarvel.take'), '{"all":5,"day":1,"d":2,"runs":3,"leaps":4}');
  assert.deepEqual(store.get('take', {}), { all: 5, day: 1, d: 2, runs: 3, leaps: 4 });
  store.set('snd', false);
  assert.equal(store.get('snd', true), false);
});

test('every storage failure is silent', () => {
  const broken = [
    ['reads throw', () => { const s = installStorage(new FakeStorage({ 'skarvel.cr': '"talon"' })); s.failGet = true; s.failSet = true; }],
    ['storage forbidden', () => installStorage(new FakeStorage({ 'skarvel.cr': '"talon"' }), { forbid: true })],
    ['no storage at all', () => removeStorage()],
  ];
  for (const [name, setUp] of broken) {
    setUp();
    assert.doesNotThrow(() => store.set('cr', 'mantis'), name);
    assert.equal(store.get('cr', 'lancer'), 'lancer', name);
  }
  const full = installStorage(new FakeStorage());
  full.failSet = true;
  assert.doesNotThrow(() => store.set('best', 4));
  assert.equal(store.get('best', 0), 0);
});

test('the state module creates the single shared instances', () => {
  assert.ok(rec instanceof Recorder);
  assert.ok(av instanceof Avalanches);
  assert.equal(net, linkNet, 'the link state itself, not a copy');
  assert.ok(rem instanceof Map);
  assert.equal(TEST, false);
  assert.equal(S.mode, 'load');
  assert.deepEqual([Object.keys(key).length, Object.keys(hit).length], [0, 0]);
});
