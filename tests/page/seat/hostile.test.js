// The lead's round record and sky events come from another machine: garbage in any
// field leaves the round as it was, nothing throws, the storm's radius stays a number
// and no more than nine shells ever come. And the clock's own rule: a guest takes the
// lead's seconds only when the phase changed or its own are off by more than 0.35 s.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import * as R from '../../../page/scripts/seat/rounds.js';
import { acts } from '../../../page/scripts/modes/last-acts.js';

const { L } = F;
const snapshot = () => JSON.stringify([L.ro.n, L.ro.ph, L.ro.t, L.ro.len, L.ro.from, L.ro.to, L.ro.moveT, L.ro.on, L.ro.trade, L.ro.r, L.ro.tw, L.zone.r]);
// A good record of the round as it stands, to spoil one field at a time.
const record = () => [L.ro.n, L.ro.ph, L.ro.t, L.ro.len, L.ro.from, L.ro.to, L.ro.moveT, L.ro.on, L.ro.trade, L.ro.r];
const nested = [[[[1]]], { n: 1 }];
const huge = 1e308;

beforeEach(() => {
  F.match({ seed: 9 });
  F.W.run(0.2);
});

describe('a hostile round record', () => {
  // [what, field index, value]
  const spoilt = [
    ['round 0', 0, 0], ['round 5', 0, 5], ['round 2.5', 0, 2.5], ['round as text', 0, '2'], ['round NaN', 0, NaN],
    ['unknown phase', 1, 'party'], ['phase as a number', 1, 3], ['phase nested', 1, nested],
    ['negative clock', 2, -1], ['clock NaN', 2, NaN], ['clock infinite', 2, Infinity], ['clock huge', 2, huge], ['clock as text', 2, '5'],
    ['length 0', 3, 0], ['length negative', 3, -3], ['length NaN', 3, NaN],
    ['from negative', 4, -1], ['from past 9000', 4, 9001], ['to huge', 5, huge], ['to as text', 5, '3700'],
    ['moveT negative', 6, -0.1], ['moveT nested', 6, nested], ['on NaN', 7, NaN], ['on huge', 7, huge],
    ['trade negative', 8, -2], ['trade infinite', 8, Infinity],
    ['radius NaN', 9, NaN], ['radius huge', 9, huge], ['radius negative', 9, -5], ['radius an object', 9, { valueOf: () => 10 }],
  ];
  for (const [what, k, v] of spoilt) {
    test(`${what}: nothing changes, directly or through the link's actions`, () => {
      const was = snapshot();
      const r = record();
      r[k] = v;
      for (const take of [() => R.mirror(r, ['glass']), () => acts.round(r, ['glass'])]) {
        take();
        assert.equal(snapshot(), was);
      }
      F.W.run(0.1);
      assert.ok(Number.isFinite(L.zone.r));
    });
  }

  // [what, record, twists]
  const shapes = [
    ['no record', undefined, []], ['a number', 5, []], ['text', 'scramble', []], ['an object', { 0: 2, length: 10 }, []],
    ['too short', [2, 'call', 1, 20, 5000, 3700, 0, 0, 9], []], ['empty', [], []],
    ['ten thousand numbers', Array.from({ length: 10000 }, () => 1), []],
  ];
  for (const [what, r, ids] of shapes) {
    test(`a record that is ${what}: nothing changes`, () => {
      const was = snapshot();
      R.mirror(r, ids);
      acts.round(r, ids);
      assert.equal(snapshot(), was);
    });
  }

  test('twists: unknown, inherited, repeated and non-text ids are dropped, two at most', () => {
    const r = record();
    R.mirror(r, ['party', 'constructor', '__proto__', 'toString', 3, nested, 'bolts', 'bolts', 'rush', 'dark']);
    assert.deepEqual(L.ro.tw, ['bolts', 'rush']);
    assert.equal(L.ro.twist, 'bolts');
    R.mirror(r, 'glass');
    assert.deepEqual(L.ro.tw, []);
    assert.equal(L.ro.twist, null);
  });

  // [what, the guest's clock, the lead's, the lead's phase, the clock taken]
  const clocks = [
    ['0.3 s apart, same phase', 20, 20.3, 'scramble', 20],
    ['0.3 s behind, same phase', 20, 19.7, 'scramble', 20],
    ['0.4 s apart, same phase', 20, 20.4, 'scramble', 20.4],
    ['0.4 s behind, same phase', 20, 19.6, 'scramble', 19.6],
    ['0.1 s apart, a new phase', 20, 19.9, 'call', 19.9],
  ];
  for (const [what, mine, theirs, ph, want] of clocks) {
    test(`the clock, ${what}: ${want} s`, () => {
      L.ro.t = mine;
      const r = record();
      r[1] = ph;
      r[2] = theirs;
      R.mirror(r, []);
      assert.equal(L.ro.t, want);
      assert.equal(L.ro.ph, ph);
    });
  }

  test('a good record is taken whole: round, lengths, radii, the storm\'s close and the twists', () => {
    R.mirror([3, 'scramble', 12, 30, 3700, 2800, 5, 0, 9, 3600], ['guns', 'dark']);
    assert.deepEqual([L.ro.n, L.ro.ph, L.ro.t, L.ro.len, L.ro.from, L.ro.to, L.ro.moveT, L.ro.trade, L.zone.r, L.ro.tw],
      [3, 'scramble', 12, 30, 3700, 2800, 5, 9, 3600, ['guns', 'dark']]);
  });
});

describe('a hostile sky', () => {
  // [what, arguments to sky]
  const junk = [
    ['no letter', []], ['an unknown letter', ['x', 1, 2, 3]], ['a letter as a number', [7, 1, 2]],
    ['b without a jet', ['b']], ['b with a jet number as text', ['b', '3']], ['b with NaN', ['b', NaN]],
    ['b with a fraction', ['b', 2.5]], ['b with a huge number', ['b', huge]], ['b with no such jet', ['b', 123456]],
    ['g with NaN', ['g', NaN, NaN, NaN]], ['g with text', ['g', '100', '200', '30']], ['g nested', ['g', nested, nested]],
    ['g infinite', ['g', Infinity, 0, 0]], ['g huge', ['g', huge, -huge, huge]], ['g without z', ['g', 100]],
  ];
  for (const [what, args] of junk) {
    test(`${what}: nothing thrown, no shell, the radius a number`, () => {
      const n = R.shells.length;
      R.sky(...args);
      acts.sky(...args);
      assert.equal(R.shells.length, n);
      F.W.run(0.5);
      assert.ok(Number.isFinite(L.zone.r));
      assert.ok(R.shells.every((s) => [s.x, s.y, s.z, s.t].every(Number.isFinite)));
    });
  }

  test('10,000 "g" events: at most nine shells, each bursts, nothing thrown', () => {
    const me = L.me.pos;
    for (let i = 0; i < 10000; i++) {
      const args = [me.x + (i % 97), me.z - (i % 89), i % 3 ? me.y : NaN];
      if (i % 2) R.sky('g', ...args); else acts.sky('g', ...args);
      assert.ok(R.shells.length <= 9);
    }
    assert.equal(R.shells.length, 9);
    assert.ok(R.shells.every((s) => [s.x, s.y, s.z].every(Number.isFinite)));
    F.W.run(2.5);
    assert.equal(R.shells.length, 0);
    assert.ok(Number.isFinite(L.zone.r));
    assert.ok(L.P.every((P) => P.alive), 'a guest\'s copies hurt nobody');
  });

  test('10,000 "b" events on one jet: the pool of bolts holds, no damage', () => {
    const p = F.empties()[0];
    for (let i = 0; i < 10000; i++) acts.sky('b', p.no);
    assert.ok(R.bolts() <= 6);
    assert.equal(p.hp, 100);
    const put = [];
    R.lights({ put: (...a) => put.push(a) });
    assert.ok(put.length <= 6 * 9 && put.every((a) => a.every(Number.isFinite)));
  });
});
