import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { plug, on, emit, ask, each, packAll, hearAll, deliver, features } from '../../../page/scripts/core/plug.js';

let n = 0;
const uid = (s) => `${s}${++n}`;
const boom = () => { throw new Error('boom'); };

test('ask: the first answer that is not undefined wins, a thrown answer is no opinion', async (t) => {
  const cases = [
    { name: 'null wins', answers: [undefined, null, 'late'], want: null, asked: 2 },
    { name: 'early true ends the search', answers: [true, false], want: true, asked: 1 },
    { name: 'false is an answer', answers: [undefined, false, 1], want: false, asked: 2 },
    { name: 'zero is an answer', answers: [0, 1], want: 0, asked: 1 },
    { name: 'empty text is an answer', answers: ['', 'x'], want: '', asked: 1 },
    { name: 'nobody has an opinion', answers: [undefined, undefined], want: undefined, asked: 2 },
    { name: 'a throwing answer is passed over', answers: [boom, 'next'], want: 'next', asked: 2 },
    { name: 'no answers at all', answers: [], want: undefined, asked: 0 },
  ];
  const err = mock.method(console, 'error', () => {});
  for (const c of cases) {
    await t.test(c.name, () => {
      const q = uid('q');
      let asked = 0;
      for (const a of c.answers) {
        plug({ id: uid('f'), ask: { [q]() { asked++; return typeof a === 'function' ? a() : a; } } });
      }
      assert.equal(ask(q, 'arg'), c.want);
      assert.equal(asked, c.asked);
    });
  }
  err.mock.restore();
});

test('the guard logs the first three errors, switches off after twenty, shares one count', () => {
  const lines = [];
  const err = mock.method(console, 'error', (...a) => lines.push(a));
  let steps = 0;
  const q = uid('q');
  const f = plug({ id: uid('bad'), step() { steps++; }, ask: { [q]: boom } });
  for (let i = 1; i <= 30; i++) {
    assert.equal(ask(q), undefined);
    if (i === 20) assert.ok(!f.off, 'still on after 20 errors');
    if (i === 21) assert.equal(f.off, true, 'off on the 21st error');
  }
  err.mock.restore();
  assert.equal(f.errors, 21, 'no errors counted once off');
  assert.equal(lines.length, 3);
  for (const l of lines) {
    assert.equal(l[0], `feature "${f.id}" failed in ask.${q}:`);
    assert.equal(l[1].message, 'boom');
  }
  each('step');
  assert.equal(steps, 0, 'the other hooks stop too');
  assert.equal(f.run.step(), undefined);
});

test('the guard names hooks, handlers and answers', () => {
  const lines = [];
  const err = mock.method(console, 'error', (...a) => lines.push(a[0]));
  const ev = uid('ev'), q = uid('q');
  const f = plug({ id: uid('g'), frame: boom, on: { [ev]: boom }, ask: { [q]: boom } });
  f.run.frame(0.016);
  emit(ev);
  ask(q);
  err.mock.restore();
  assert.deepEqual(lines, [`feature "${f.id}" failed in frame:`, `feature "${f.id}" failed in on.${ev}:`,
    `feature "${f.id}" failed in ask.${q}:`]);
  assert.equal(f.errors, 3);
});

test('each runs hooks in order with the feature as receiver and the exact arguments', () => {
  const seen = [];
  const a = plug({ id: uid('a'), shift(x, z) { seen.push([this.id, arguments.length, x, z]); } });
  const b = plug({ id: uid('b'), shift(...args) { seen.push([this.id, args.length, ...args]); } });
  each('shift', 40960, -40960);
  const mine = seen.filter((s) => s[0] === a.id || s[0] === b.id);
  assert.deepEqual(mine, [[a.id, 2, 40960, -40960], [b.id, 2, 40960, -40960]]);
  assert.deepEqual(Object.keys(a.run), ['shift']);
  each('no such hook', 1);
});

test('plug builds run in the fixed hook order and skips what is not a function', () => {
  const f = plug({ id: uid('r'), msg() {}, hear() {}, init() {}, step() {}, hud: 3, reset() {} });
  assert.deepEqual(Object.keys(f.run), ['init', 'reset', 'step', 'hear', 'msg']);
  assert.equal(plug(f), f);
  assert.equal(features.filter((x) => x === f).length, 1, 'a second plug of one record is ignored');
});

test('a feature takes its fixed place whatever order it registers in', () => {
  const q = uid('rank');
  const order = [];
  plug({ id: 'rival', ask: { [q]() { order.push('rival'); } } });
  plug({ id: 'take', ask: { [q]() { order.push('take'); } } });
  plug({ id: 'claim', ask: { [q]() { order.push('claim'); } } });
  ask(q);
  assert.deepEqual(order, ['take', 'claim', 'rival']);
  const ids = features.map((f) => f.id);
  assert.ok(ids.indexOf('take') < ids.indexOf('claim') && ids.indexOf('claim') < ids.indexOf('rival'));
  assert.ok(ids.indexOf('rival') < ids.findIndex((i) => i.startsWith('a')), 'unknown ids come after');
});

test('emit: plain handlers first and unguarded, then handlers in registration order', () => {
  const ev = uid('ev');
  const calls = [];
  plug({ id: 'air', on: { [ev](p, k) { calls.push(['air', p, k]); } } });
  on(ev, (p, k) => calls.push(['flash', p, k]));
  emit(ev, 'p', 2);
  assert.deepEqual(calls, [['flash', 'p', 2], ['air', 'p', 2]]);
  const ev2 = uid('ev');
  on(ev2, boom);
  assert.throws(() => emit(ev2), /boom/);
  emit(uid('nobody'), 1, 2, 3);
});

test('packAll keeps every state but undefined and null', () => {
  const err = mock.method(console, 'error', () => {});
  const cases = [[0, true], [false, true], ['', true], [[1, 2], true], [undefined, false], [null, false]];
  const ids = cases.map(([v]) => plug({ id: uid('s'), state: () => v }).id);
  const thrower = plug({ id: uid('s'), state: boom });
  const out = packAll();
  err.mock.restore();
  cases.forEach(([v, kept], i) => {
    assert.equal(Object.hasOwn(out, ids[i]), kept, `state ${String(v)}`);
    if (kept) assert.deepEqual(out[ids[i]], v);
  });
  assert.equal(Object.hasOwn(out, thrower.id), false);
  assert.equal(thrower.errors, 1);
});

test('hearAll hands each feature its own part, and nothing for a value that is no record', () => {
  const got = [];
  const a = plug({ id: uid('h'), hear(peer, d) { got.push([this.id, peer, d]); } });
  const c = plug({ id: 'constructor', hear(peer, d) { got.push([this.id, peer, d]); } });
  for (const bad of [null, undefined, 7, 'text', true, [1, 2], new Array(1e6)]) {
    hearAll('p1', bad);
  }
  assert.equal(got.length, 0);
  hearAll('p2', { [a.id]: { k: 1 } });
  assert.deepEqual(got.filter((g) => g[0] === a.id || g[0] === c.id),
    [[a.id, 'p2', { k: 1 }], ['constructor', 'p2', undefined]], 'inherited members are not parts');
});

test('deliver calls msg of the first feature with the id, and drops malformed envelopes', () => {
  const got = [];
  const id = uid('m');
  const f = plug({ id, msg(peer, ...args) { got.push([this, peer, args]); } });
  plug({ id, msg() { got.push('second'); } });
  const plain = plug({ id: uid('nomsg') });
  deliver('p', id, ['rail', 1, 2, 3]);
  assert.equal(got.length, 1);
  assert.equal(got[0][0], f);
  assert.deepEqual(got[0].slice(1), ['p', ['rail', 1, 2, 3]]);
  got.length = 0;
  const envelopes = [
    ['unknown id', 'p', 'nobody here', []],
    ['feature without msg', 'p', plain.id, ['x']],
    ['id not a text', 'p', { toString: () => id }, []],
    ['args null', 'p', id, null],
    ['args a number', 'p', id, 5],
    ['args a text', 'p', id, 'rail'],
    ['args a record', 'p', id, { 0: 'rail', length: 1 }],
    ['huge list', 'p', id, new Array(200000).fill(1)],
  ];
  for (const [name, peer, to, args] of envelopes) {
    assert.doesNotThrow(() => deliver(peer, to, args), name);
  }
  assert.equal(got.length, 0);
  assert.equal(f.errors, undefined, 'no error charged for input it never accepted');
  const err = mock.method(console, 'error', () => {});
  const g = plug({ id: uid('m'), msg: boom });
  assert.doesNotThrow(() => deliver('p', g.id, ['x']));
  err.mock.restore();
  assert.equal(g.errors, 1);
});

test('events and questions nobody handles cost nothing', () => {
  for (const ev of ['rescued', 'rival', 'swap']) assert.equal(emit(ev), undefined);
  assert.equal(ask('nobody asks this'), undefined);
});
