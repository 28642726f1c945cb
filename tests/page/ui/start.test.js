// The pieces of start-up and the lobby that decide without a page: which stored
// aircraft is flown, what the play button and the waiting line say, and how a
// failed squad action reads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { storedCraft } from '../../../page/scripts/main.js';
import { blocker, waiting, why } from '../../../page/scripts/ui/lobby.js';

test('the stored aircraft is flown only when a player may choose it, else the lancer', () => {
  const mine = [{ id: 'lancer' }, { id: 'wisp' }];
  const cases = [
    ['wisp', 'wisp'],
    ['halberd', 'lancer'],   // real, but not a player's here
    ['no such jet', 'lancer'],
    ['us', 'lancer'],        // an old saved value
    [42, 'lancer'],
    [null, 'lancer'],
  ];
  for (const [stored, want] of cases) assert.equal(storedCraft(stored, mine).id, want, String(stored));
  // "foe" resolves to the talon, which stands only when players may fly it.
  assert.equal(storedCraft('foe', [{ id: 'talon' }]).id, 'talon');
  assert.equal(storedCraft('foe', mine).id, 'lancer');
});

test('any rejection reads as text', () => {
  const cases = [
    [new Error('That squad is full'), 'That squad is full'],
    ['needs six letters', 'needs six letters'],
    [undefined, ''],
    [null, ''],
    [{ code: 'not available' }, 'not available'],
    [{ message: '', code: 7 }, '7'],
    [{ message: { toString: () => 'x' } }, ''],
    [42, ''],
  ];
  for (const [err, want] of cases) assert.equal(why(err), want, String(err));
});

test('the play button names what keeps the shown game from starting', () => {
  const solo = { id: 'take', solo: true }, squad = { id: 'coop', squadOnly: true };
  const versus = { id: 'versus' }, any = { id: 'last' };
  const cases = [
    [false, true, any, 3, 'Waiting'],
    [true, true, solo, 2, 'Solo only'],
    [true, false, squad, 1, 'Needs a squad'],
    [true, true, versus, 1, 'Needs two pilots'],
    [true, true, versus, 2, ''],
    [true, false, any, 0, ''],
  ];
  for (const [lead, inSquad, game, n, want] of cases) assert.equal(blocker(lead, inSquad, game, n), want);
});

test('the waiting line under the play button', () => {
  assert.equal(waiting(false, true, true, 'Ace', 3), 'A match is running. You join the next one.');
  assert.equal(waiting(false, true, false, 'Ace', 3), 'Waiting for Ace to start.');
  assert.equal(waiting(true, true, false, '', 3), 'Starts for all 3 of you.');
  assert.equal(waiting(true, true, false, '', 1), '');
  assert.equal(waiting(true, false, false, '', 0), '');
});
