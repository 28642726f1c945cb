// One Take played through the page: the card, Play, the valley with four jets and no
// HUD, the day's route the same as Node builds it, twenty seconds hands off between
// the walls, Backspace starting over, and a five-second take ending on its result
// panel. The test console steps the game; screenshots are kept in tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';
import { stubModels } from './boot-page.js';
import * as W from '../page/fixtures/world.js';
import { Route } from '../../page/scripts/take/route.js';

// The run as the page holds it.
const state = (h) => h.eval(async () => {
  const { K } = await import('/scripts/take/run.js');
  const me = G.me;
  const f = { x: me.vel.x, z: me.vel.z };
  const ahead = G.planes.filter((p) => p.foe && p.alive && !p.gone)
    .filter((p) => (p.pos.x - me.pos.x) * f.x + (p.pos.z - me.pos.z) * f.z > 0).length;
  const a = K.R ? K.R.at(K.s, me.pos) : null;
  return {
    panels: [...document.getElementsByClassName('panel')].filter((p) => !p.hidden).map((p) => p.id),
    mode: G.S.mode, game: G.S.gameId, on: K.on, ph: K.ph, run: K.run, takes: K.takes, lat: K.lat,
    room: a ? (K.lat >= 0 ? a.right : a.left) + 40 : 0, noHud: G.ask('noHud') === true,
    foes: G.planes.filter((p) => p.foe && p.alive && !p.gone).length, ahead,
    seed: K.R ? K.R.seed : null, sum: K.R ? K.R.sum() : null,
  };
});

// Steps the game without drawing, in rounds, until the page expression holds.
async function stepUntil(h, expr, seconds) {
  const ok = await h.eval(({ expr, rounds }) => {
    const done = new Function('return (' + expr + ');');
    for (let i = 0; i < rounds; i += 15) {
      if (done()) return true;
      G.quiet(15, 1 / 60);
    }
    return done();
  }, { expr, rounds: Math.ceil(seconds * 60) });
  assert.ok(ok, `within ${seconds} s: ${expr}`);
}

test('One Take from the card to its result', async (t) => {
  await withPage(t, { width: 640, height: 360 }, async (h) => {
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 180000);

    // The card, then Play.
    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="take"]');
    assert.equal(await h.eval(() => document.getElementById('mname').textContent), 'One Take');
    const front = await h.eval(() => {
      G.step();
      const ul = document.getElementById('mnotes');
      return [document.getElementById('tbest').textContent, ul.hidden, ul.children.length];
    });
    assert.deepEqual(front, ['What the director wants today:', false, 3], 'the day\'s notes on the card');
    await h.shot('take-0-card');
    await h.page.click('#play');
    let s = await state(h);
    assert.deepEqual([s.panels, s.mode, s.game, s.on, s.ph, s.noHud], [[], 'play', 'take', true, 'fly', true]);
    assert.equal(s.foes, 4);
    assert.equal(s.ahead, 3, 'three ahead, one behind');

    // The same valley as Node builds from the same seed on the same terrain.
    W.heights(W.terrain());
    assert.equal(s.sum, new Route(s.seed).sum(), `route of ${s.seed}`);

    await h.eval(() => G.step());
    await h.shot('take-1-valley');

    // Twenty seconds without a key: between the walls, still the first take.
    let worst = 0;
    for (let i = 0; i < 8; i++) {
      await h.eval(() => G.quiet(150, 1 / 60));
      s = await state(h);
      worst = Math.max(worst, Math.abs(s.lat) - s.room);
      assert.deepEqual([s.mode, s.takes, s.ph], ['play', 1, 'fly'], `at ${s.run.toFixed(1)} s`);
    }
    assert.ok(worst < 90, `${worst} m beyond the room`);
    await h.eval(() => G.step());
    await h.shot('take-2-twenty-seconds');

    // Backspace starts over.
    await h.eval(async () => { const { K } = await import('/scripts/take/run.js'); K.length = 5; });
    await h.page.keyboard.press('Backspace');
    await h.eval(() => { G.step(); G.step(); });
    s = await state(h);
    assert.ok(s.on && s.run < 0.2 && s.mode === 'play', `run at ${s.run} s after Backspace`);

    // A five-second take ends on the panel `take`.
    await stepUntil(h, "G.S.mode === 'over'", 9);
    s = await state(h);
    assert.deepEqual(s.panels, ['take']);
    assert.equal(await h.eval(() => document.getElementById('tgrade').textContent), 'Extra');
    await h.eval(() => G.step());
    await h.shot('take-3-result');
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
