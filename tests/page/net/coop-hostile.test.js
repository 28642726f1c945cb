// One hostile member of the squad, one row of the table per presence or event it can send:
// this page never throws, only the sender's own jet moves, the planes stay few and every
// number in the world stays finite, and the heap stays flat while the rows repeat.
import test from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import { sky, S, net, coop, advance, settle, jet, entry, W } from './fixtures/coop.js';
import { link } from '../../../page/scripts/seat/link.js';

const BIG = 'x'.repeat(65536);
const many = (n, f) => Array.from({ length: n }, (_, i) => f(i));
const junk = [null, 5, 'x', {}, true, NaN, '3', 1e308, -1e308, Infinity];

// Rows: [what, kind, body]; kind 's' is a presence, anything else an event of that type.
function rows(lead, me, other) {
  const base = (o) => ({ a: 1, n: 'Evil', k: 'grey', ph: 'play', ...o });
  return [
    ...junk.map((v) => [`s ${String(v)}`, 's', base({ s: v })]),
    ...junk.map((v) => [`every field ${String(v)}`, 's', base({ s: jet().map((x, i) => (i ? v : x)) })]),
    ['a position of 1e308', 's', base({ s: jet({ x: 1e308, y: -1e308, z: 1e308 }) })],
    ['zero quaternion', 's', base({ s: [...jet().slice(0, 4), 0, 0, 0, 0, ...jet().slice(8)] })],
    ['a huge quaternion', 's', base({ s: [...jet().slice(0, 4), 1e308, 1e308, 1e308, 1e308, ...jet().slice(8)] })],
    ['hit points "3"', 's', base({ s: [...jet().slice(0, 13), '3', 1] })],
    ['flags 1e308', 's', base({ s: jet({ flags: 1e308 }) })],
    ['64 KB texts', 's', base({ n: BIG, k: BIG, c: BIG, s: jet({ id: BIG }), t: BIG, g: BIG })],
    ['a lead\'s id as its jet', 's', base({ s: jet({ id: lead }) })],
    ['f from a guest', 's', base({ s: jet(), f: many(12, (i) => entry({ id: 900 + i })) })],
    ['f naming own and lead', 's', base({ s: jet(), f: [entry({ id: me }), entry({ id: lead })] })],
    ['w from a guest', 's', base({ s: jet(), w: [999, 9, 1, 2] })],
    ['over from a guest', 's', base({ ph: 'over', s: jet() })],
    ['10,000 munitions', 's', base({ s: jet(), m: many(10000, (i) => ['m' + i, 1, 2, 3, 0, 0, 1, 1e308, 0, me, i]) })],
    ['munitions not lists', 's', base({ s: jet(), m: junk })],
    ['munitions of 64 KB ids', 's', base({ s: jet(), m: many(30, (i) => [BIG + i, 1, 2, 3, 0, 0, 0, 500, 1, BIG, 1e308]) })],
    ['10,000 plug-in states', 's', base({ s: jet(), x: Object.fromEntries(many(10000, (i) => ['k' + i, i])) })],
    ['plug-in states not an object', 's', base({ s: jet(), x: [1, 2, 3] })],
    ['q from a guest', 's', base({ s: jet(), q: { id: 1, o: [[me, 'x', 'grey']], c: [], z: [0, 0, 0, 0], t: 1, j: 'AAAA', b: '' } })],
    ['away', 's', base({ a: 0 })],
    ['h forged at own jet', 'h', [me, 1e308, 'gun']],
    ['h NaN', 'h', [901, NaN, BIG]],
    ['d from a guest', 'd', [me, 80, 'gun', lead]],
    ['k from a guest', 'k', [901, me, 'gun']],
    ['k of own jet', 'k', [me, other, 'gun']],
    ['fl of 64 KB', 'fl', [BIG]],
    ['fl of 1e308', 'fl', [1e308]],
    ['a of 1e308', 'a', [1e308, -1e308, 1e308]],
    ['a of texts', 'a', ['3', '3', '3']],
    ['c of 1e308', 'c', [1e308, me]],
    ['c naming own jet', 'c', [0, me]],
    ['x of 10,000 arguments', 'x', ['mission', ...many(10000, (i) => i)]],
    ['x of a bad plug-in id', 'x', [BIG, 1]],
    ['L outside Last Seat', 'L', ['h', 1, 2, 3]],
    ['an unknown type', BIG, [1]],
  ];
}

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finiteWorld = () => S.planes.every((p) => [p.pos.x, p.pos.y, p.pos.z, p.q.x, p.q.y, p.q.z, p.q.w, p.vel.x, p.vel.y, p.vel.z, p.hp, p.g].every(fin));
// Where every plane but the sender's is (and, on a guest, how it is: a guest's hits on
// a lead's foes are the lead's to apply).
const where = (skip) => S.planes.filter((p) => p.id !== skip)
  .map((p) => (net.host ? [p.id, p.pos.x, p.pos.y, p.pos.z] : [p.id, p.pos.x, p.pos.y, p.pos.z, p.alive, p.hp]));

// A guest page in a squad whose honest lead flies three computer jets, or (leading) the
// lead itself with three of its own.
async function world(leading = false) {
  const s = await sky({ lead: leading, mates: 2 });
  if (leading) for (const id of [901, 902, 903]) W.add({ foe: id !== 903, id, x: 100 * id });
  else coop.onState(s.lead, { a: 1, n: 'Lead', ph: 'play', s: jet({ x: 900 }), f: [entry({ id: 901 }), entry({ id: 902 }), entry({ id: 903, flags: 33 })] });
  coop.onState(s.ids[0], { a: 1, n: 'Honest', ph: 'play', s: jet({ x: 1200 }) });
  return { ...s, evil: s.ids[1] };
}

function send(s, kind, body) {
  if (kind === 's') coop.onState(s.evil, body);
  else coop.onEvent(s.evil, kind, body);
}

function check(s, what, before) {
  assert.deepEqual(where(s.evil), before, `${what}: only the sender's jet moved`);
  assert.ok(S.planes.length <= 7, `${what}: ${S.planes.length} planes`);
  assert.ok(S.planes.filter((p) => p.remote && !p.human).length <= 10, what);
  assert.ok(finiteWorld(), `${what}: a number went bad`);
  assert.equal(net.phase, 'play', what);
}

for (const leading of [false, true]) test(`each hostile row moves nothing but the sender's jet and leaves every number finite (${leading ? 'lead' : 'guest'})`, async () => {
  const s = await world(leading);
  const errors = [];
  const was = console.error;
  console.error = (...a) => errors.push(a);
  try {
    for (const [what, kind, body] of rows(s.lead, net.id, s.ids[0])) {
      const before = where(s.evil);
      assert.doesNotThrow(() => send(s, kind, body), what);
      check(s, what, before);
      W.frame();
      assert.ok(finiteWorld(), `${what}: a number went bad in flight`);
      assert.equal(S.mode, 'play', what);
    }
    // During a Last Seat match the records are only routed; a guest's q ends nothing.
    link.on = true;
    for (const [what, kind, body] of rows(s.lead, net.id, s.ids[0]).slice(0, 12)) {
      assert.doesNotThrow(() => send(s, kind, body), `Last Seat: ${what}`);
      assert.equal(net.phase, 'play', `Last Seat: ${what}`);
    }
  } finally {
    link.on = false;
    console.error = was;
  }
  assert.deepEqual(errors, []);
  // The same rows through the room, as text: the link and this module together.
  for (const [what, kind, body] of rows(s.lead, net.id, s.ids[0]).filter(([, k]) => k === 's').slice(0, 20)) {
    const before = where(s.evil);
    advance(40);
    s.hub.inject(s.code, { k: 'state', peer: s.evil, ch: 0, s: JSON.stringify(body) });
    await settle();
    check(s, `through the room: ${what}`, before);
  }
  assert.equal(S.me.alive, true);
  assert.equal(S.me.hp, 100);
});

test('the heap stays flat over 100,000 hostile rows', async () => {
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const s = await world();
  const table = rows(s.lead, net.id, s.ids[0]);
  let base = 0;
  for (let i = 0; i < 100000; i++) {
    const [, kind, body] = table[i % table.length];
    send(s, kind, body);
    if (i % 200 === 0) {
      advance(20);
      W.frame();
      W.calls.length = 0;
    }
    if (i === 10000) {
      gc();
      base = process.memoryUsage().heapUsed;
    }
  }
  gc();
  const grown = process.memoryUsage().heapUsed - base;
  console.log(`heap grew ${(grown / 1e6).toFixed(2)} MB over 90,000 rows`);
  assert.ok(grown < 4e6, `heap grew ${grown} bytes`);
  assert.ok(finiteWorld());
  assert.ok(S.planes.length <= 7);
});
