// Friends' munitions: the copies this page only shows. Whatever a friend sends, nothing
// throws, nothing goes non-finite, the map stays capped and only the owner moves a copy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { hearMunition, report, remotes, MAX_REMOTE_EACH, MAX_REMOTE, clearMunitions } from '../../../page/scripts/arms/sim.js';
import { on } from '../../../page/scripts/core/plug.js';
import { setRandom, seeded, random } from '../../../page/scripts/core/math.js';

const { S, rem } = F;
const DT = 1 / 60;
const booms = [];
on('boom', (p, k) => booms.push(k));

function sky() {
  F.fresh({ height: F.flat(600) });
  clearMunitions();
  return F.addMe({ x: 10000, y: 3000, z: 20000, h: 0, sp: 250 });
}

const entry = (id, o = {}) => [id, o.x ?? 10100, o.y ?? 3000, o.z ?? 19000, o.fx ?? 0, o.fy ?? 0, o.fz ?? -1, o.sp ?? 600, o.age ?? 0.5, o.tgt ?? 0, o.w ?? 1];

function finiteCopy(c) {
  for (const v of [c.pos, c.np, c.f, c.v]) for (const k of ['x', 'y', 'z']) assert.ok(Number.isFinite(v[k]), `${c.id}: ${k} ${v[k]}`);
  assert.ok(Number.isFinite(c.sp) && c.sp >= 0 && c.sp <= 1000, `speed ${c.sp}`);
  assert.ok(Number.isFinite(c.t) && Number.isFinite(c.age));
}

test('a copy: weapon by whole index (else the heat seeker), a zero nose kept straight, late entries not shown', () => {
  sky();
  const cases = [
    // weapon field, weapon id of the copy
    [5, 'longshot'],
    ['5', 'heat'],
    [5.5, 'heat'],
    [99, 'heat'],
    [-1, 'heat'],
    [undefined, 'heat'],
    [[5], 'heat'],
  ];
  cases.forEach(([w, id], i) => {
    const c = hearMunition('k' + i, entry('k' + i, { w }), 'pa');
    assert.equal(c.arm.id, id, `weapon field ${JSON.stringify(w)}`);
  });
  const z = hearMunition('zero', entry('zero', { fx: 0, fy: 0, fz: 0 }), 'pa');
  assert.deepEqual(z.f.toArray(), [0, 0, -1]);
  // A heat seeker lives 11 s: an entry older than 9 s is not shown.
  assert.equal(hearMunition('late', entry('late', { age: 9.1 }), 'pa'), null);
  assert.ok(hearMunition('soon', entry('soon', { age: 8.9 }), 'pa'));
});

test('only the owner moves a copy, and each friend has at most 26', () => {
  sky();
  const c = hearMunition('m1', entry('m1'), 'pa');
  assert.equal(hearMunition('m1', entry('m1'), 'pa'), c, 'the same copy for its owner');
  assert.equal(hearMunition('m1', entry('m1', { x: 0 }), 'pb'), null, 'another friend cannot take it over');
  for (let i = 0; i < 10000; i++) hearMunition('n' + i, entry('n' + i), 'pa');
  let mine = 0;
  rem.forEach((r) => { if (r.owner === 'pa') mine++; });
  assert.equal(mine, MAX_REMOTE_EACH);
  assert.ok(hearMunition('b1', entry('b1'), 'pb'), 'another friend still has room');
  for (let p = 0; p < 50; p++) for (let i = 0; i < 40; i++) hearMunition(`q${p}.${i}`, entry('q'), 'peer' + p);
  assert.ok(rem.size <= MAX_REMOTE, `map holds ${rem.size}`);
});

test("friends' garbage: wrong types, NaN, huge and nested values never throw or go non-finite", () => {
  sky();
  setRandom(seeded(23));
  const junk = [NaN, Infinity, -Infinity, 1e308, -1e308, 2 ** 53, '12', '', null, undefined, true, {}, [], [[1]], { x: 1 },
    [1, [2, [3]]], () => 1, Symbol.iterator, 'x'.repeat(5000), -0, 1e-320];
  const any = () => junk[Math.floor(random() * junk.length)];
  const keys = [...junk, 'ok', 7, 'y'.repeat(40)];
  for (let i = 0; i < 6000; i++) {
    const e = random() < 0.5 ? entry('g' + i) : [];
    const n = Math.floor(random() * 14);
    for (let j = 0; j < n; j++) e[Math.floor(random() * 12)] = any();
    const k = random() < 0.1 ? keys[Math.floor(random() * keys.length)] : 'g' + (i % 300);
    const peer = random() < 0.1 ? any() : 'p' + (i % 3);
    const msg = random() < 0.05 ? any() : e;
    let c;
    assert.doesNotThrow(() => { c = hearMunition(k, msg, peer); });
    if (c) {
      finiteCopy(c);
      assert.doesNotThrow(() => report(c, msg));
      finiteCopy(c);
    }
    if (i % 50 === 0) assert.doesNotThrow(() => remotes(DT));
  }
  for (let i = 0; i < 120; i++) remotes(DT);
  rem.forEach(finiteCopy);
  assert.ok(rem.size <= MAX_REMOTE);
});

test('a copy without reports ends half a second later, with a burst only when it ended early', () => {
  sky();
  const cases = [
    // age at the last report, burst shown
    [3, true],
    [10.7, false],
  ];
  for (const [age, burst] of cases) {
    const c = hearMunition('e' + age, entry('e' + age, { age: Math.min(age, 8) }), 'pa');
    report(c, entry('e' + age, { age }));
    booms.length = 0;
    for (let i = 0; i < 25; i++) remotes(DT);
    assert.ok(rem.has('e' + age), 'still flying at 0.42 s');
    for (let i = 0; i < 10; i++) remotes(DT);
    assert.ok(!rem.has('e' + age), 'gone after 0.5 s');
    assert.equal(booms.length > 0, burst, `burst for age ${age}`);
  }
  // A friend's scatter that ended early scatters harmless bomblets.
  S.bullets.length = 0;
  const c = hearMunition('sc', entry('sc', { w: 12, age: 2 }), 'pa');
  report(c, entry('sc', { w: 12, age: 2 }));
  for (let i = 0; i < 40; i++) remotes(DT);
  assert.equal(S.bullets.length, 40);
  assert.ok(S.bullets.every((b) => b.dmg === 0 && b.show), 'for show only');
});

test('a copy flies on its reported line and is pulled toward the report carried forward', () => {
  sky();
  const c = hearMunition('f', entry('f', { sp: 500 }), 'pa');
  report(c, entry('f', { sp: 500 }));
  c.pos.x += 40;   // off the reported line
  for (let i = 0; i < 20; i++) remotes(DT);
  const want = c.np.clone().addScaledVector(c.f, c.sp * c.age);
  assert.ok(c.pos.distanceTo(want) < 40 * Math.exp(-8 * 20 * DT) + 1, `${c.pos.distanceTo(want)} m off`);
  assert.ok(Math.abs(c.t - (0.5 + 20 * DT)) < 1e-9, 'its age carried on');
});
