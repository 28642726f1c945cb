// What squad friends send the weapons plug-in: honest racks are reproduced, garbage
// changes nothing and never makes the plug-in throw, and nobody dresses another's jet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as W from '../fixtures/world.js';
import { S, rec, net } from '../../../page/scripts/core/state.js';
import { hearAll, deliver } from '../../../page/scripts/core/plug.js';
import { armsFeature, fit, link } from '../../../page/scripts/arms/index.js';

// The friend pA leads the squad.
link.lead = () => 'pA';

// The player, a friend's jet flown on its own page, an AI jet the lead flies, and a
// jet of our own AI.
function squad() {
  W.reset();
  const me = W.addMe({ body: 'lancer' });
  const friend = W.add({ body: 'lancer', id: 'pA' });
  friend.remote = true;
  friend.human = true;
  const other = W.add({ body: 'lancer', id: 'pB' });
  other.remote = true;
  other.human = true;
  const ai = W.add({ body: 'talon', foe: true, id: 7 });
  ai.remote = true;
  const ours = W.add({ body: 'talon', foe: true, id: 8 });
  armsFeature.reset();
  armsFeature.errors = 0;
  return { me, friend, other, ai, ours };
}

// Every count, flag and selection of every rack is a finite number in its range.
function sane(name) {
  for (const p of S.planes) {
    const r = p.arms;
    for (const g of r.all()) {
      assert.ok(Number.isFinite(g.left) && g.left >= 0 && g.left <= g.max, `${name}: ${p.id} ${g.arm.id} ${g.left}`);
    }
    assert.ok([0, 1, 2].includes(r.far), `${name}: far ${r.far}`);
    assert.ok(Number.isInteger(r.sel) && r.sel >= 0 && r.sel <= Math.max(0, r.groups.length - 1), `${name}: sel ${r.sel}`);
    for (const k of ['msl', 'ammo', 'flr']) assert.ok(Number.isFinite(p[k]), `${name}: ${k}`);
  }
}

const nest = (n) => { let v = ['gun:0']; for (let i = 0; i < n; i++) v = [v]; return v; };

test('garbage in the squad state never throws nor leaves a count, flag or selection out of range', () => {
  const { friend, ai } = squad();
  const rows = [
    null, undefined, 0, NaN, 'arms', true, [], [1, 2], { m: 'gun:0' }, { m: [] }, { m: [null] }, { m: [17] },
    { m: [{ toString: null }] }, { m: ['x'.repeat(261)] }, { m: nest(50) }, { m: [[['gun:0']], 'a.b', NaN, Infinity] },
    { m: ['gun:999999,s1:-1,s2:1.5,s3:NaN,s4:1e9,decoy:"2"', '1.1.1', 1e308, -1e308] },
    { m: [friend.arms.sig(), { length: 1e9 }, {}, []] },
    { f: 'x' }, { f: [] }, { f: { 7: NaN } }, { f: { 7: [[]] } }, { f: { 7: [{}, {}] } }, { f: { 7: ['x'.repeat(5000), 2] } },
    { f: { 7: ['gun:0', '2'] } }, { f: { 7: [null, 1.5] } }, { f: { 7: -1 } }, { f: { 7: 3 } },
    JSON.parse('{"m":["__proto__:1,constructor:2,toString:3",".."],"f":{"__proto__":["gun:0",1],"7":{"__proto__":{}}}}'),
  ];
  for (const data of rows) {
    const name = (() => { try { return JSON.stringify(data) ?? String(data); } catch { return typeof data; } })().slice(0, 80);
    assert.doesNotThrow(() => armsFeature.hear('pA', data), name);
    hearAll('pA', { arms: data });
    sane(name);
  }
  assert.ok(friend.arms && ai.arms);
  assert.equal(armsFeature.errors, 0);
  assert.equal(armsFeature.off, undefined);
});

test('a friend\'s rack is reproduced from its signature, tried once per model when it cannot be', () => {
  const { friend, other, me } = squad();
  const sig = 'gun:4,s3:8,s4:8,decoy:20';
  armsFeature.hear('pA', { m: [sig, '3', 1, 0] });
  assert.equal(friend.arms.sig(), sig);
  assert.deepEqual([friend.arms.groups[0].left, friend.arms.far], [3, 1]);
  assert.notEqual(other.arms.sig(), sig, 'only the sender\'s own jet is dressed');
  assert.notEqual(me.arms.sig(), sig);
  // Stations the model lacks are ignored: this one can never come out the same.
  const odd = 'gun:0,wing9:1,s1:1';
  armsFeature.hear('pA', { m: [odd] });
  const r = friend.arms;
  assert.equal(r.sig(), 'gun:0,s1:1');
  armsFeature.hear('pA', { m: [odd] });
  assert.equal(friend.arms, r, 'not tried again on the same model');
  friend.J = { ...friend.J };
  armsFeature.hear('pA', { m: [odd] });
  assert.notEqual(friend.arms, r, 'a new model is worth one more try');
  // Only the first twenty entries count, and a signature past 260 characters none at all.
  const pad = Array.from({ length: 19 }, (_, i) => `x${i}:1`).join(',');
  friend.J = { ...friend.J };
  armsFeature.hear('pA', { m: [`${pad},s1:1,s3:5`] });
  assert.equal(friend.arms.sig(), 's1:1');
  const long = `gun:3,${'y:'.repeat(130)}`;
  const keep = friend.arms;
  armsFeature.hear('pA', { m: [long] });
  assert.equal(friend.arms, keep);
  // A text index is read as a whole number; anything else resolves to the heat seeker.
  friend.J = { ...friend.J };
  armsFeature.hear('pA', { m: ['s3:x,s4:05'] });
  assert.equal(friend.arms.sig(), 's3:1,s4:5');
});

test('the lead\'s AI jets: signature and fire flag, which falls back to 0 when no longer listed', () => {
  const { ai, ours, friend } = squad();
  assert.equal(ai.arms.sig(), 's1:1,s2:1,gun:0,decoy:2');
  const rows = [
    // [f, ai's far, its signature]
    [{ 7: 2 }, 2, 's1:1,s2:1,gun:0,decoy:2'],
    [{ 7: ['gun:3,s3:11', 1] }, 1, 'gun:3,s3:11'],
    [{}, 0, 'gun:3,s3:11'],
    [{ 7: ['gun:3,s3:11'] }, 0, 'gun:3,s3:11'],
    [{ 7: [5, 2] }, 2, 'gun:3,s3:11'],
  ];
  for (const [f, far, sig] of rows) {
    armsFeature.hear('pA', { f });
    assert.deepEqual([ai.arms.far, ai.arms.sig()], [far, sig], JSON.stringify(f));
  }
  const was = [ai.arms.far, ai.arms.sig()];
  armsFeature.hear('pB', { f: { 7: ['gun:4', 2] } });
  assert.deepEqual([ai.arms.far, ai.arms.sig()], was, 'only the lead speaks for its AI jets');
  armsFeature.hear('pA', { f: { 8: 2, pA: 2 } });
  assert.equal(ours.arms.far, 0, 'a jet this page flies is not the lead\'s to set');
  assert.equal(friend.arms.far, 0, 'nor is a human friend\'s');
});

test('squad messages: a rail shot of a beam weapon shown with heights clamped; a stun only on a jet this page flies', () => {
  const { me, friend, ours } = squad();
  const rails = () => rec._e.filter((e) => e.k === 'rail');
  const n0 = rails().length;
  const rows = [
    // [arguments, shown]
    [[16, 100, 1200, 200, 5000, 900, 200], true],
    [[0, 100, 1200, 200, 5000, 900, 200], false],
    [[16, 100, 1200, 200, 5000, 900], false],
    [[16, 100, 1200, 200, 5000, 900, 200, 1], false],
    [[16, NaN, 1200, 200, 5000, 900, 200], false],
    [[16, 1e12, 1200, 200, 5000, 900, 200], false],
    [['16', 100, 1200, 200, 5000, 900, 200], false],
    [[16, [100], 1200, 200, 5000, 900, 200], false],
    [[16, 100, 1e5, 200, 5000, -1e5, 200], true],
    [[99.5, 100, 1200, 200, 5000, 900, 200], false],
  ];
  let shown = n0;
  for (const [args, want] of rows) {
    assert.doesNotThrow(() => armsFeature.msg('pA', 'rail', ...args));
    deliver('pA', 'arms', ['rail', ...args]);
    if (want) shown += 2;
    assert.equal(rails().length, shown, JSON.stringify(args));
  }
  const last = rails()[rails().length - 1];
  assert.deepEqual([last.p[1], last.q[1]], [20000, -500]);
  assert.equal(last.by, 'pA');
  const stuns = [
    // [victim id, seconds, plane, stunned for]
    ['me', 3, me, 3],
    ['me', 100, me, 8],
    [8, 2.5, ours, 2.5],
    ['8', 2.5, ours, 0],
    ['pA', 5, friend, 0],
    ['me', NaN, me, 0],
    ['me', -4, me, 0],
    ['me', '5', me, 0],
    [{ id: 'me' }, 5, me, 0],
  ];
  for (const [id, t, p, want] of stuns) {
    for (const q of S.planes) q.stunT = 0;
    assert.doesNotThrow(() => armsFeature.msg('pB', 'emp', id, t, 'pB'));
    assert.equal(p.stunT, want, `${JSON.stringify(id)} ${t}`);
  }
  for (const junk of [[], ['emp'], ['rail'], ['nothing', 1], [null], ['emp', ...new Array(30).fill(1)]]) {
    assert.doesNotThrow(() => armsFeature.msg('pA', ...junk));
    deliver('pA', 'arms', junk);
  }
  assert.equal(armsFeature.errors, 0);
});

test('the squad state: the player\'s rack, and as flight lead the AI jets that carry or do something unusual', () => {
  const { me, ours, ai } = squad();
  assert.deepEqual(armsFeature.state(), { m: me.arms.state() });
  try {
    net.on = true;
    net.host = true;
    assert.deepEqual(armsFeature.state(), { m: me.arms.state() }, 'usual and quiet: nothing to say');
    ours.arms.fire('gun', null, 1 / 60);
    ours.arms.run(1 / 60);
    assert.deepEqual(armsFeature.state().f, { 8: 1 }, 'a usual jet that fired its gun: the flag alone');
    fit(ours, { gun: 'sunlance', s1: 'heat' }, true);
    ours.arms.fire('gun', null, 1 / 60);
    ours.arms.run(1 / 60);
    assert.deepEqual(armsFeature.state().f, { 8: ['gun:15,s1:1', 1] }, 'an unusual one: signature and flag');
    ours.alive = false;
    assert.equal(armsFeature.state().f, undefined, 'the dead say nothing');
    ai.remote = false;
    ai.human = true;
    fit(ai, { gun: 'hornet' });
    assert.equal(armsFeature.state().f, undefined, 'nor do humans');
    net.host = false;
    ours.alive = true;
    assert.equal(armsFeature.state().f, undefined, 'only the lead speaks for AI jets');
  } finally {
    net.on = false;
    net.host = false;
  }
  S.me = null;
  assert.equal(armsFeature.state(), null);
});
