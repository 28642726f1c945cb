// The grudges the rivals keep between matches: held to 0..9 through the stored setting,
// whatever the stored record holds, and the match's rivals drawn by them.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { storage } from './fixture.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { memory, remember, draw, cast, ROLL } from '../../../page/scripts/seat/minds.js';
import { load } from '../../../page/scripts/seat/grudges.js';

const KEY = 'skarvel.rivals';
const NAMES = ROLL.map((r) => r.name);
const stored = () => JSON.parse(storage.getItem(KEY));
const put = (text) => storage.setItem(KEY, text);

// Every grudge a roll name with a finite value in 0..9, and nothing else.
function clean(m, what) {
  for (const [k, v] of Object.entries(m)) {
    assert.ok(NAMES.includes(k), `${what}: ${k} is no rival`);
    assert.ok(Number.isFinite(v) && v >= 0 && v <= 9, `${what}: ${k} = ${v}`);
  }
  assert.equal(Object.getPrototypeOf(m), Object.prototype, `${what}: the prototype untouched`);
}

beforeEach(() => { storage.removeItem(KEY); setRandom(seeded(5)); });

describe('remember', () => {
  // [what, stored before, the calls, Viper's grudge after]
  const cases = [
    ['a kill by him, twelve times over', null, Array(12).fill(['Viper', 1]), 9],
    ['halves up to the top', '{"Viper":8}', [['Viper', 0.5], ['Viper', 0.5], ['Viper', 0.5]], 9],
    ['nothing below 0', '{"Viper":2}', [['Viper', -5]], 0],
    ['a NaN changes nothing', '{"Viper":4}', [['Viper', NaN], ['Viper', Infinity], ['Viper', -Infinity]], 4],
    ['an amount that is not a number changes nothing', '{"Viper":4}', [['Viper', '3'], ['Viper', null], ['Viper', undefined]], 4],
    ['a name off the roll is not kept', '{"Viper":4}', [['You', 1], ['__proto__', 1], ['constructor', 2]], 4],
    ['a stored grudge above 9 comes back held', '{"Viper":44}', [['Viper', 0]], 9],
  ];
  for (const [what, before, calls, after] of cases) {
    test(what, () => {
      if (before !== null) put(before);
      for (const [name, k] of calls) remember(name, k);
      // Read again from the store, as the next match (or page) does.
      for (const k of Object.keys(memory)) delete memory[k];
      load();
      assert.equal(memory.Viper ?? 0, after);
      if (storage.getItem(KEY) !== null) clean(stored(), what);
      clean(memory, what);
    });
  }
});

describe('hostile stored rivals', () => {
  const many = {};
  for (let i = 0; i < 10000; i++) many['pilot' + i] = i;
  many.Moose = 3;
  // [what, stored text, the grudges kept]
  const cases = [
    ['NaN', 'NaN', {}],
    ['text', '"Viper"', {}],
    ['a list', '[1,2,3]', {}],
    ['null', 'null', {}],
    ['broken JSON', '{"Viper":', {}],
    ['__proto__ and its friends', '{"__proto__":{"Viper":9},"constructor":5,"Viper":2}', { Viper: 2 }],
    ['values of every kind', '{"Viper":"5","Moose":null,"Pickles":[3],"Duchess":{"n":1},"Sarge":true,"Biscuit":-4,"Havoc":1e308}',
      { Biscuit: 0, Havoc: 9 }],
    ['10,000 names', JSON.stringify(many), { Moose: 3 }],
  ];
  for (const [what, text, kept] of cases) {
    test(what, () => {
      put(text);
      assert.doesNotThrow(() => load());
      assert.deepEqual({ ...memory }, kept);
      clean(memory, what);
      assert.equal({}.Viper, undefined, 'nothing reached the shared prototype');
      const list = cast(ROLL.map((_, i) => i), 1);
      assert.equal(list.length, 29);
      for (const R of list) assert.ok(Number.isFinite(R.hate) && R.hate >= 0 && R.hate <= 1, `${R.name}: hate ${R.hate}`);
      // The next grudge written leaves a clean record behind.
      remember('Ghost', 1);
      const back = stored();
      clean(back, what);
      assert.deepEqual(Object.keys(back).sort(), [...Object.keys(kept), 'Ghost'].sort());
    });
  }
});

describe('draw', () => {
  test('a squad of four leaves out the three remembered least, however the ties fall', () => {
    const least = ['Pickles', 'Frost', 'Rooster'];
    const g = {};
    NAMES.forEach((n, i) => { g[n] = least.includes(n) ? 0 : 1 + (i % 4); });
    put(JSON.stringify(g));
    const firsts = new Set();
    for (let seed = 1; seed <= 12; seed++) {
      setRandom(seeded(seed));
      const k = draw(26);
      assert.equal(k.length, 26);
      assert.equal(new Set(k).size, 26, 'no rival twice');
      assert.deepEqual(least.filter((n) => k.map((i) => ROLL[i].name).includes(n)), []);
      const gs = k.map((i) => g[ROLL[i].name]);
      assert.deepEqual(gs, [...gs].sort((a, b) => b - a), 'the most remembered first');
      firsts.add(k[0]);
    }
    assert.ok(firsts.size > 1, 'equal grudges come in random order');
  });

  // [count asked, rivals drawn]
  const counts = [[29, 29], [100, 29], [0, 0], [-3, 0], [NaN, 0], ['7', 7], [Infinity, 29], [2.9, 2], [undefined, 0]];
  for (const [n, want] of counts) {
    test(`draw(${String(n)}) gives ${want}`, () => {
      const k = draw(n);
      assert.equal(k.length, want);
      assert.ok(k.every((i) => Number.isInteger(i) && i >= 0 && i < 29));
    });
  }
});
