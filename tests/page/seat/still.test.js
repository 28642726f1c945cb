// Stopped time on the headless match: how long it lasts alone and with friends, every
// other plane standing where it was and flying on at its own speed afterwards, however
// time comes to run again; a second stop changing nothing; the freezer's new jet, the
// player's jet in somebody else's stop, and rounds fired meanwhile.
import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { sit } from '../../../page/scripts/seat/seats.js';
import { shootGun } from '../../../page/scripts/sim/weapons.js';
import * as still from '../../../page/scripts/seat/still.js';

const { L, S } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);
const others = (mine) => S.planes.filter((p) => p !== mine && p !== L.dummy && !p.gone);
const where = (list) => list.map((p) => p.pos.toArray());
const speeds = (list) => list.map((p) => p.vel.toArray());
const big = (text) => L.feed.some((n) => n.text === text && n.big);

// The player in an empty jet, flying a moment so every jet is under way.
function seated() {
  const p = F.empties()[0];
  sit(L.me, p);
  F.W.run(0.5);
  return p;
}

beforeEach(() => { F.match({ seed: 7 }); F.W.run(1); });
afterEach(() => { F.link.on = false; still.clear(); setRandom(seeded(1)); F.alone(); });

describe('stopping time', () => {
  // [who is in the match, how long it lasts]
  for (const [what, squad, long] of [['alone', false, still.LONG], ['with friends', true, still.LONG_SQUAD]]) {
    test(`${what}: every other plane stands still for ${long} s, then flies on at its own speed`, () => {
      assert.equal(long, squad ? 3.5 : 5);
      const mine = seated();
      F.link.on = squad;
      const list = others(mine);
      const was = list.map((p) => p.vel.length());
      L.me.nerve = 1;
      F.tap('Digit4');
      assert.deepEqual([L.still, S.still, L.freezer, L.me.nerve], [long, true, L.me, 0.25]);
      assert.ok(big('Time stopped. Nobody moves but you'));
      const at = where(list), flew = mine.pos.clone();
      F.W.run(long - 0.2);
      assert.deepEqual(where(list), at, 'nobody else moved');
      assert.ok(list.every((p) => p.held && p.vel.lengthSq() === 0), 'held, standing');
      assert.ok(mine.pos.distanceTo(flew) > 100 * (long - 0.2), 'the freezer flew on');
      const t = F.wait(() => !(L.still > 0), 1, 'time running again');
      close(t, 0.2, 2 * F.DT, 'the rest of the stop');
      assert.equal(S.still, false);
      assert.equal(L.freezer, null);
      assert.ok(list.every((p) => !p.held), 'nobody held');
      // A step of flying before the stop took hold is all that changed the speeds.
      list.forEach((p, i) => close(p.vel.length(), was[i], 2, `speed of plane ${i}`));
      F.W.frame();
      list.forEach((p, i) => { if (was[i] > 1) assert.notDeepEqual(p.pos.toArray(), at[i], `plane ${i} moves again`); });
    });
  }

  // [how time runs again]
  const ends = [
    ['it runs out', () => F.wait(() => !(L.still > 0), still.LONG + 1, 'the end of the stop')],
    ['it is cleared', () => still.clear()],
    ['the match is reset', () => F.mode.reset()],
  ];
  for (const [what, end] of ends) {
    test(`when ${what}, every held plane gets back the very velocity it had`, () => {
      const mine = seated();
      const list = others(mine);
      const v = speeds(list);
      assert.equal(still.freeze(L.me), true);
      assert.equal(still.heldCount(), list.length, 'held at once');
      F.W.run(1);
      end();
      assert.equal(still.heldCount(), 0);
      assert.deepEqual(list.map((p) => [p.held, p.vel.toArray()]), v.map((x) => [false, x]));
      assert.equal(S.still, false);
    });
  }

  test('stopping time while it stands still changes nothing', () => {
    assert.equal(still.freeze(L.me), true);
    F.W.run(2);
    const left = L.still;
    assert.equal(still.freeze(L.P[1]), false);
    assert.deepEqual([L.still, L.freezer], [left, L.me]);
    close(left, still.LONG - 2, 2 * F.DT, 'seconds left');
  });

  test('a held jet the freezer sits in flies at once at its own speed', () => {
    const p = F.empties()[0];
    const v = p.vel.clone();
    still.freeze(L.me);
    assert.equal(p.held, true);
    sit(L.me, p);
    assert.deepEqual([p.held, p.vel.toArray()], [false, v.toArray()]);
    const at = p.pos.clone();
    F.W.frame();
    assert.equal(p.held, false, 'the freezer\'s jet is not held again');
    assert.ok(p.pos.distanceTo(at) > 1, 'it flies');
  });

  test('stopped by somebody else, the player\'s own jet stands still too', () => {
    const mine = seated();
    still.freeze(L.P[1]);
    const at = mine.pos.clone();
    F.W.run(1);
    assert.equal(mine.held, true);
    assert.deepEqual(mine.pos.toArray(), at.toArray());
    F.wait(() => !(L.still > 0), still.LONG, 'the end of the stop');
    F.W.frame();
    assert.ok(mine.pos.distanceTo(at) > 1, 'the jet flies again');
  });

  test('rounds fired while time stands stay where they were fired, and go when it runs', () => {
    const mine = seated();
    still.freeze(L.me);
    const n = S.bullets.length;
    shootGun(mine);
    assert.equal(S.bullets.length, n + 1, 'a round fired');
    const b = S.bullets[S.bullets.length - 1];
    const at = [b.x, b.y, b.z];
    F.W.run(1);
    assert.deepEqual([b.x, b.y, b.z], at, 'the round waits');
    F.wait(() => !(L.still > 0), still.LONG, 'the end of the stop');
    F.W.frame();
    assert.notDeepEqual([b.x, b.y, b.z], at, 'the round flies');
  });
});
