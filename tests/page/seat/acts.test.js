// Another machine's orders reach a match only through the link's actions: unknown
// pilots and jets, numbers that are not numbers and nested junk, a hundred thousand
// times over, throw nothing and move nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { seeded } from '../../../page/scripts/core/math.js';

const { L, S } = F;

const JUNK = [undefined, null, NaN, Infinity, -Infinity, -1, 30, 31, 1.5, -0.5, 1e9, 2 ** 53, '1', '', 'x', 'jump',
  'horn', '__proto__', 'constructor', true, false, {}, [], [[[]]], { i: 1 }, { no: 0 }, [1, 2], () => 1,
  Object.create(null), new Array(10), ['b', 1, 2], [999, 'scramble', NaN, 1, 1, 1, 1, 1, 1, 1]];

// What a stray order could move: every pilot's phase, life, seat and place, every jet.
function snapshot() {
  return JSON.stringify({
    P: L.P.map((P) => [P.ph, P.alive, P.plane ? P.plane.no : -1, P.host ? P.host.no : -1, P.hp,
      Math.round(P.pos.x), Math.round(P.pos.y), Math.round(P.pos.z)]),
    jets: S.planes.map((p) => [p.no, p.alive, p.hp, p.pilot ? p.pilot.i : -1, p.foe]),
    feed: L.feed.length, flash: L.flash, still: L.still, me: S.me === L.dummy,
  });
}

test('a hundred thousand hostile orders throw nothing and move nothing', () => {
  F.match({ seed: 13 });
  F.W.run(0.5);
  const acts = F.link.acts;
  assert.deepEqual(Object.keys(acts).sort(),
    ['die', 'empty', 'fix', 'freeze', 'out', 'round', 'shotAt', 'sit', 'sky', 'swap', 'take', 'tidy']);
  const before = snapshot();
  const draw = seeded(99);
  const any = () => JUNK[Math.floor(draw() * JUNK.length)];
  const names = Object.keys(acts);
  for (let n = 0; n < 100000; n++) {
    const name = names[n % names.length];
    const k = Math.floor(draw() * 5);
    const args = [];
    for (let i = 0; i < k; i++) args.push(any());
    try {
      acts[name](...args);
    } catch (err) {
      assert.fail(`${name}(${args.map(String).join(', ')}) threw ${err && err.message}`);
    }
  }
  assert.equal(snapshot(), before);
});

test('a known order does what it says', () => {
  F.match({ seed: 13 });
  const acts = F.link.acts;
  const p = F.empties()[0];
  acts.sit(3, p.no);
  assert.equal(L.P[3].plane, p);
  acts.die(3, 'storm', 0);
  assert.deepEqual([L.P[3].alive, L.P[3].how, L.P[3].by], [false, 'storm', L.me]);
  acts.freeze(1);
  assert.equal(L.flash, 0.7);
  assert.ok(L.feed.some((n) => n.text === L.P[1].name + ' stopped time'));
});
