// Weapon sounds in the browser, on a small page of their own with a 48 kHz offline
// context: prime before the sound starts, a muted start that builds and plays
// nothing, every recipe's length and peak, the build schedule as it runs, a shot heard.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';

// Normalised to 0.95 unless the recipe gives its own peak; the spinning barrels are not normalised.
const PEAK = { beam: 0.8, charge: 0.8 };

describe('weapon sounds on an offline context', () => {
  let h;
  before(async () => {
    h = await open({ width: 200, height: 100 });
    await h.goto('/test/arms-sound.html');
    await h.until('window.T && T.ready');
  });
  after(() => h && h.close());
  const run = pageCheck(test, () => h);

  run('before the sound starts prime answers false and nothing is built', async () => {
    const b = await h.eval(() => T.before());
    assert.equal(b.prime, false);
    assert.deepEqual(b.built, []);
  });

  run('a muted start builds nothing and prime answers false; unmuted it answers true', async () => {
    const s = await h.eval(() => T.start());
    assert.equal(s.muted, false);
    assert.deepEqual(s.builtMuted, [], 'every name played at a point and in the jet, the loops held: nothing built');
    assert.equal(s.primed, true);
  });

  run('every recipe: its length, loop end and peak; finite; heard; loops join without a click', async () => {
    const R = await h.eval(() => T.recipes(), null, { name: 'make every recipe' });
    for (const [name, r] of Object.entries(R)) {
      const what = `${name}: `;
      assert.ok(Math.abs(r.len - r.want) < 1 / 48000, what + `${r.len} s long, not ${r.want}`);
      assert.equal(r.bad, 0, what + 'finite');
      if (name === 'spin') assert.ok(r.peak > 0.5 && r.peak < 1, what + `peak ${r.peak}`);
      else assert.ok(Math.abs(r.peak - (PEAK[name] || 0.95)) < 1e-5, what + `peak ${r.peak}`);
      assert.ok(r.all > 0.01, what + `heard: rms ${r.all}`);
      if (r.loop) {
        assert.equal(r.loopAt, name === 'beam' ? 1.9 : 0, what + 'loop end');
        assert.ok(r.seam <= r.step, what + `the join jumps ${r.seam}, the largest step inside is ${r.step}`);
      } else assert.ok(r.tail < 0.25 * r.head, what + `dies away: ${r.head} at the start, ${r.tail} at the end`);
    }
    assert.equal(Object.keys(R).length, 19, 'every built sound');
  });

  run('the rack\'s own sounds built first, from 60 ms every 90 ms; the others from 3 s every 700 ms', async () => {
    await h.until('T.allBuilt()', { name: 'every build done', timeout: 60000 });
    const { when, order } = await h.eval(() => T.schedule());
    const own = await h.eval(() => T.OWN);
    const rest = order.filter((n) => !own.includes(n));
    // Timers never fire early; on a loaded machine they may fire late.
    own.forEach((n, i) => assert.ok(when[n] >= 60 + i * 90 - 2, `${n} at ${when[n]} ms`));
    rest.forEach((n, j) => assert.ok(when[n] >= 3000 + j * 700 - 2, `${n} at ${when[n]} ms`));
    const lastOwn = Math.max(...own.map((n) => when[n]));
    assert.ok(rest.every((n) => when[n] > lastOwn), 'the rack\'s own first');
    for (let i = 1; i < own.length; i++) assert.ok(when[own[i]] >= when[own[i - 1]], `${own[i]} after ${own[i - 1]}`);
  });

  run('a shot in the jet is heard, from the buffer already built; bad values while rendering throw nothing', async () => {
    const r = await h.eval(() => T.heard(), null, { name: 'render two seconds' });
    assert.equal(r.threw, '');
    assert.equal(r.bad, 0);
    assert.ok(r.same, 'never rebuilt');
    assert.ok(r.shot > 0.01, `the thump on the outside bus: rms ${r.shot}`);
  });
});
