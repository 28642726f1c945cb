// One hostile member in an honest squad of three, one row of the table per kind of message it
// can relay: the honest pages never throw, never run an event twice, keep four members at most
// and keep their lead, and their heap stays flat while the rows repeat.
import test from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import { squad, frames, settle, lead } from './fixtures/squad.js';

const EVIL = 'e0e0e0e0e0e0';
const raw = (s, ch = 0, peer = EVIL) => ({ k: 'state', peer, ch, s });
const json = (o, ch = 0) => raw(JSON.stringify(o), ch);
const deep = (n) => '['.repeat(n) + ']'.repeat(n);
const entries = (n) => Array.from({ length: n }, (_, i) => [i + 1, 'x', 'plug', i]);

const ROWS = [
  ['not JSON', [raw('{"a":1,')]],
  ['null', [raw('null')]],
  ['a list', [raw('[1,2,3]')]],
  ['a number', [raw('5')]],
  ['a text', [raw('"hello"')]],
  ['deep nesting', [raw(deep(100000)), raw(`{"a":1,"x":${deep(20000)},"e":${deep(5000)}}`)]],
  ['64 KB', [raw(`{"a":1,"n":"${'x'.repeat(65000)}"}`)]],
  ['10,000 entries', [json({ a: 1, e: entries(10000) })]],
  ['bad event numbers', [raw('{"a":1,"e":[[null,"x"],["3","x"],[-1,"x"],[1e308,"x"],[1e308,"x"]]}')]],
  ['non-text event types', [json({ a: 1, e: [[1, 5], [2, null], [3, {}], [4, ['x']], 5, null, 'e'] })]],
  ['h 1', [json({ a: 1, h: 1 })]],
  ['h "1"', [json({ a: 1, h: '1' })]],
  ['h 0', [json({ a: 1, h: 0 })]],
  ['h -5', [json({ a: 1, h: -5 })]],
  ['h 1e300', [json({ a: 1, h: 1e300 })]],
  ['a "1"', [json({ a: '1', h: 1 })]],
  ['v an object', [json({ v: { length: 5 } }, 1)]],
  ['10,000 packets', [json({ v: Array.from({ length: 10000 }, (_, i) => i) }, 1)]],
  ['50 ids from a host', Array.from({ length: 50 }, (_, i) => raw(`{"a":1,"h":${i + 1}}`, 0, 'f' + String(i).padStart(11, '0')))],
  ['1,000 states in one turn', Array.from({ length: 1000 }, (_, i) => json({ a: 1, n: 'spam' + i, e: [[i, 'x', 'plug', i]] }))],
];

async function honest() {
  const s = await squad(3);
  const errors = [];
  console.error = (e) => errors.push(e);
  // Older than the slack that new stamps get, as any squad is a few seconds after it formed.
  let n = 0;
  const st = (q) => {
    if (q === s.pages[1]) q.link.ev('x', 'plug', ++n);
    return {};
  };
  await frames(s.pages, 150, 40, st);
  return { ...s, errors, st };
}

function check(s, what) {
  assert.deepEqual(s.errors, [], what);
  assert.deepEqual(lead(s.pages), [s.pages[0].id], what);
  for (const q of s.pages) {
    assert.ok(q.net.peers.length <= 4, `${what}: ${q.id} keeps ${q.net.peers.length}`);
    assert.equal(q.link.hostPeer()?.peer, s.pages[0].id, `${what}: lead on ${q.id}`);
    const mine = q.log.event.filter((e) => e[0] === s.pages[1].id).map((e) => e[3]);
    for (let i = 1; i < mine.length; i++) if (mine[i] !== mine[i - 1] + 1) assert.fail(`${what}: ${q.id} events out of order or twice`);
    const evil = q.log.event.filter((e) => e[0] !== s.pages[1].id).map((e) => `${e[0]}/${e[3]}`);
    assert.equal(new Set(evil).size, evil.length, `${what}: ${q.id} ran a hostile event twice`);
  }
}

test('each hostile row leaves the honest squad whole', async () => {
  const s = await honest();
  for (const [what, messages] of ROWS) {
    for (const m of messages) s.hub.inject(s.code, m);
    await settle();
    await frames(s.pages, 3, 40, s.st);
    for (const m of messages) s.hub.inject(s.code, m);
    await frames(s.pages, 3, 40, s.st);
    check(s, what);
  }
  for (const q of s.pages.slice(1)) {
    assert.ok(q.log.voice.every(([, v]) => Array.isArray(v) && v.length <= 12));
    assert.ok(q.log.state.every(([, p]) => p !== null && typeof p === 'object' && !Array.isArray(p)));
  }
  assert.ok(s.pages[0].log.event.filter((e) => e[0] === s.pages[1].id).length > 150, 'honest events still flow');
});

test('the heap stays flat over 100,000 hostile rows', async () => {
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const s = await honest();
  // The many-message rows are here once per cycle like any other; each message counts as a row.
  const flat = ROWS.flatMap(([, ms]) => ms.slice(0, 20));
  let rows = 0;
  let base = 0;
  while (rows < 100000) {
    for (let i = 0; i < 50; i++) s.hub.inject(s.code, flat[(rows + i) % flat.length]);
    rows += 50;
    await frames(s.pages, 1, 40, s.st);
    // What the test itself keeps is no part of the pages' heap.
    for (const q of s.pages) {
      q.log.state.length = 0;
      q.log.voice.length = 0;
      q.p.calls.length = 0;
      if (q.log.event.length > 2000) q.log.event.splice(0, 1000);
    }
    if (rows === 10000) {
      gc();
      base = process.memoryUsage().heapUsed;
    }
  }
  gc();
  const grown = process.memoryUsage().heapUsed - base;
  console.log(`heap grew ${(grown / 1e6).toFixed(2)} MB over ${rows - 10000} rows`);
  check(s, 'after 100,000 rows');
  assert.ok(grown < 8e6, `heap grew ${grown} bytes`);
});
