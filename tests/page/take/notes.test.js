// The director's notes: three a day, one from each group, the same on every run of
// that day (the large days of later years too); each ticked off the moment a run has
// done what it asks, worth 5000 once, kept done for the rest of the day.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { calls } from '../fixtures/world.js';
import { POOL, list, done, check, NOTE_POINTS } from '../../../page/scripts/take/notes.js';
import { best } from '../../../page/scripts/take/stunts.js';

const { K } = F;

// Group i's note on day d, worked out in exact integers.
const expected = (d, i) => POOL[i][Number(((BigInt(d) * 7919n + BigInt(i) * 104729n) % 4294967296n) >> 3n) % POOL[i].length];

// Notes that what one case sets could tick besides its own.
const NEAR = ['steal3', 'clean', 'stole', 'bomb2', 'giant', 'x8', 'x20', 'gold'];
// A day whose notes include id (searched from DAY on), with none of NEAR beside it when
// the day's notes allow.
function dayWith(id, apart = false) {
  let any = null;
  for (let d = F.DAY; d < F.DAY + 2000; d++) {
    const l = list(d);
    if (!l.some((n) => n.id === id)) continue;
    if (!apart || l.every((n) => n.id === id || !NEAR.includes(n.id))) return d;
    if (any === null) any = d;
  }
  if (any !== null) return any;
  throw new Error(`no day within 2000 has the note ${id}`);
}

// A run of that day with nothing around, so only what a case sets counts.
function run(day) {
  F.take({ day });
  K.pack.length = 0;
  return K;
}

beforeEach(() => F.storage.clear());

describe('the notes of the day', () => {
  test('one note of each group, the same on every call, for days far into the future too', () => {
    const days = [20270115, 20261231, 20331231, 20340101, 20341231, 20991231, 21000101, 21471231, 99991231];
    for (const d of days) {
      const l = list(d);
      assert.deepEqual(l, [0, 1, 2].map((i) => expected(d, i)), String(d));
      assert.ok(l.every((n, i) => POOL[i].includes(n)), String(d));
      assert.deepEqual(list(d), l);
    }
    // From 2034 on the day's product has its top bit set; a signed shift would lose the note.
    assert.ok(((20340101 * 7919) | 0) < 0);
  });

  test('every note comes up on some day', () => {
    for (const g of POOL) for (const n of g) dayWith(n.id);
  });

  test('the done list is the stored one for its own day only; junk reads as none', () => {
    const cases = [
      [{ nd: F.DAY, notes: ['x8', 'gold'] }, F.DAY, ['x8', 'gold']],
      [{ nd: F.DAY - 1, notes: ['x8'] }, F.DAY, []],
      [{ nd: F.DAY, notes: 'x8' }, F.DAY, []],
      [{ nd: 'x', notes: ['x8'] }, 0, ['x8']],
      [{}, F.DAY, []],
    ];
    for (const [stored, day, want] of cases) {
      F.storage.setItem('skarvel.take', JSON.stringify(stored));
      assert.deepEqual(done(day), want, JSON.stringify(stored));
    }
  });
});

describe('ticking notes off', () => {
  test('each note ticks when the run has just done what it asks, and not a moment before', () => {
    const cases = [
      // [note, what is one short of it, what does it]
      ['steal3', { list: { steal: 1, gold: 1, bigSteal: 3 } }, { list: { steal: 2, gold: 1 } }],
      ['low', { lowT: 14.9 }, { lowT: 15 }],
      ['bomb2', { list: { bomb: 1, steal: 4 } }, { list: { bomb: 1, giant: 1 } }],
      ['x8', { topN: 7 }, { topN: 8 }],
      ['gold', { list: { goldKill: 2 } }, { list: { gold: 1 } }],
      ['hop4', { list: { hop: 3, hook: 5 } }, { list: { hop: 4 } }],
      ['ghost3', { list: { ghost: 2 } }, { list: { ghost: 3 } }],
      ['dodge5', { list: { dodge: 4, close: 3 } }, { list: { dodge: 5 } }],
      ['giant', { list: { bigSteal: 1 } }, { list: { giant: 1 } }],
      ['last2', { list: { last: 1 } }, { list: { last: 2 } }],
      ['x20', { topN: 19 }, { topN: 20 }],
      ['c100', { bestChain: 99999 }, { bestChain: 100000 }],
      ['clean', { list: { steal: 9, bail: 1 } }, { list: { steal: 7, gold: 1 } }],
      ['stole', { list: { steal: 8 } }, { list: { bigSteal: 1 } }],
    ];
    for (const [id, short, met] of cases) {
      const day = dayWith(id, true);
      run(day);
      Object.assign(K, short);
      check();
      assert.ok(!done(day).includes(id), `${id}: one short`);
      const s0 = K.score, d0 = done(day).length;
      Object.assign(K, met);
      check();
      const now = done(day);
      assert.ok(now.includes(id), id);
      assert.equal(K.score - s0, NOTE_POINTS * (now.length - d0), `${id}: 5000 a note`);
      const n = list(day).find((x) => x.id === id);
      if (now.length === d0 + 1) assert.deepEqual(K.ticked, { text: n.text, t: 0, n: now.length }, id);
    }
  });

  test('a note done once is not scored again, in this run or a later one that day; the next day starts clean', () => {
    const day = dayWith('x8');
    run(day);
    K.topN = 8;
    check();
    check();
    assert.equal(K.score, NOTE_POINTS);
    const first = list(day);
    run(day);
    K.topN = 12;
    check();
    assert.deepEqual([K.score, K.ticked, done(day)], [0, null, ['x8']]);
    assert.deepEqual(list(day), first, 'the same notes on every run of the day');
    const next = [day + 1, day + 2, day + 3].find((d) => list(d).some((x) => x.id === 'x8'));
    if (next) {
      run(next);
      K.topN = 8;
      check();
      assert.deepEqual([K.score, done(next)], [NOTE_POINTS, ['x8']]);
      assert.deepEqual(done(day), [], 'the stored notes are the latest day\'s');
    }
  });

  test('all three done: the director says so over anything, and the stored record keeps the rest', () => {
    best.set({ all: 900, runs: 4 });
    const day = F.DAY;
    run(day);
    K.list = { steal: 8, gold: 1, bomb: 2, hop: 4, ghost: 3, dodge: 5, giant: 1, last: 2, bigSteal: 1 };
    K.lowT = 15; K.topN = 20; K.bestChain = 100000;
    const n0 = calls.length;
    check();
    assert.equal(K.score, 3 * NOTE_POINTS);
    assert.deepEqual(done(day), list(day).map((x) => x.id));
    assert.equal(K.ticked.n, 3);
    assert.ok(calls.slice(n0).some((c) => c.who === 'Director' && c.text === "Oh, that's going in the trailer!"));
    const b = best.get();
    assert.deepEqual([b.all, b.runs, b.nd], [900, 4, day]);
  });

  test('notes are ticked as the run plays', () => {
    const day = dayWith('x8');
    run(day);
    K.topN = 8;
    F.frame();
    assert.equal(K.ticked && K.ticked.text, 'A chain of eight stunts');
    F.frame();
    assert.ok(K.ticked.t > 0, 'the notice ages');
  });
});
