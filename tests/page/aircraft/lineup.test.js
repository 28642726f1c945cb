import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { lineup } from '../../../page/scripts/aircraft/index.js';
import { S } from '../../../page/scripts/core/state.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';

const keep = { diff: S.diff, wave: S.wave };
afterEach(() => { S.diff = keep.diff; S.wave = keep.wave; setRandom(Math.random); });

const CAPS = { talon: 9, razor: 3, bulwark: 1, mantis: 1, umbra: 1 };
const FROM = { talon: 1, razor: 3, bulwark: 4, mantis: 6, umbra: 7 };
const counts = ids => ids.reduce((c, id) => ({ ...c, [id]: (c[id] || 0) + 1 }), {});

test('groups keep the caps, the first place and the wave gates over many seeded draws', () => {
  const cases = [
    // difficulty, wave (level argument), who may appear
    { diff: 0, level: 1, allowed: ['talon'] },
    { diff: 2, level: 2, allowed: ['talon', 'razor'] },
    { diff: 1, level: 4, allowed: ['talon', 'razor', 'bulwark'] },
    { diff: 1, level: 12, allowed: ['talon', 'razor', 'bulwark', 'mantis', 'umbra'] },
  ];
  for (const { diff, level, allowed } of cases) {
    S.diff = diff;
    const seen = new Set();
    for (let seed = 1; seed <= 300; seed++) {
      setRandom(seeded(seed));
      const n = 1 + (seed % 9);
      const g = lineup(n, level);
      assert.equal(g.length, n);
      assert.equal(g[0], 'talon', `first place, seed ${seed}`);
      for (const [id, k] of Object.entries(counts(g))) {
        assert.ok(allowed.includes(id), `${id} at level ${level + diff - 1}`);
        assert.ok(k <= CAPS[id], `${k} × ${id} in ${g}`);
        assert.ok(id === 'talon' || FROM[id] <= level + diff - 1); // the talon also fills any place with no candidate
      }
      g.forEach(id => seen.add(id));
    }
    assert.deepEqual([...seen].sort(), [...allowed].sort(), `every allowed aircraft is drawn at level ${level}`);
  }
});

test('a group of one is the talon; an empty group is empty; the level defaults to the wave', () => {
  setRandom(seeded(7));
  S.diff = 2;
  assert.deepEqual(lineup(1, 30), ['talon']);
  assert.deepEqual(lineup(0, 30), []);
  assert.deepEqual(lineup(NaN, 30), []);
  // Wave 0 reads as 3: with normal difficulty the razor may come, nothing heavier.
  S.diff = 1;
  S.wave = 0;
  const seen = new Set();
  for (let s = 1; s < 200; s++) { setRandom(seeded(s)); lineup(6).forEach(id => seen.add(id)); }
  assert.deepEqual([...seen].sort(), ['razor', 'talon']);
});

test('draws follow the weights', () => {
  // At level 3 the candidates are the talon (weight 3) and the razor (weight 2)
  // until three razors are in; the second place is razor 2 times in 5.
  S.diff = 1;
  setRandom(seeded(12345));
  let razors = 0;
  const N = 4000;
  for (let i = 0; i < N; i++) if (lineup(2, 3)[1] === 'razor') razors++;
  assert.ok(Math.abs(razors / N - 0.4) < 0.03, `${razors} of ${N}`);
});
