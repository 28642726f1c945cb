// Last Seat played through the page: the card, Play, the drop from the carrier, a jet
// hooked and pried open, out on foot in the snow, the key list in the pause panel,
// and the result panel after flying into the mountain. The test console steps the
// game; screenshots of each stage are kept in tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';
import { stubModels } from './boot-page.js';

// Steps the game (without drawing) in rounds until the page expression holds.
async function stepUntil(h, expr, seconds, hold = null) {
  const ok = await h.eval(({ expr, rounds, hold }) => {
    const done = new Function('return (' + expr + ');');
    for (let i = 0; i < rounds; i += 6) {
      if (done()) return true;
      if (hold) G.key[hold] = true;
      G.quiet(6, 1 / 60);
    }
    if (hold) delete G.key[hold];
    return done();
  }, { expr, rounds: Math.ceil(seconds * 60), hold });
  assert.ok(ok, `within ${seconds} s: ${expr}`);
}

const state = (h) => h.eval(() => ({
  panels: [...document.getElementsByClassName('panel')].filter((p) => !p.hidden).map((p) => p.id),
  mode: G.S.mode, game: G.S.gameId, ph: window.LS.L.me ? window.LS.L.me.ph : '',
  pilots: window.LS.L.P.length, seat: document.body.classList.contains('seat'),
}));

test('Last Seat from the home screen: the drop, a jet, on foot, the result', async (t) => {
  await withPage(t, { width: 640, height: 360 }, async (h) => {
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 180000);
    await h.eval(async () => { window.LS = await import('/scripts/seat/game.js'); });

    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="last"]');
    assert.equal(await h.eval(() => document.getElementById('mname').textContent), 'Last Seat');
    await h.page.click('#play');
    await h.eval(() => G.step());
    let s = await state(h);
    assert.deepEqual([s.panels, s.mode, s.game, s.pilots, s.ph, s.seat], [[], 'play', 'last', 30, 'fall', true]);
    await h.eval(() => { G.quiet(20, 1 / 60); G.step(); });
    // The first picture of a match draws thirty figures, twenty jets and the carrier for the first time.
    await h.shot('last-1-drop', { timeout: 360000 });

    // V hooks the jet in reach; Space pries its canopy open.
    await stepUntil(h, '!!window.LS.L.me.cand', 3);
    await h.eval(() => { G.hit.KeyV = true; G.quiet(1, 1 / 60); });
    assert.equal((await state(h)).ph, 'reel');
    await stepUntil(h, "window.LS.L.me.ph === 'ride'", 3);
    await stepUntil(h, "window.LS.L.me.ph === 'fly'", 3, 'Space');
    await h.eval(() => { G.quiet(30, 1 / 60); G.step(); });
    await h.shot('last-2-jet');

    // Out again, and down to the snow.
    await h.eval(() => { G.hit.KeyV = true; G.quiet(1, 1 / 60); });
    assert.equal((await state(h)).ph, 'fall');
    await h.eval(async () => {
      const { groundH } = await import('/scripts/render/world.js');
      const me = window.LS.L.me;
      me.pos.y = groundH(me.pos.x, me.pos.z) + 120;
      me.t = 5;
      // No empty jet is sent to catch this fall: the snow is the point here.
      me.adrift = true;
      me.wait = 1e9;
    });
    await stepUntil(h, "window.LS.L.me.ph === 'foot'", 20);
    await h.eval(() => { G.quiet(30, 1 / 60); G.step(); });
    await h.shot('last-3-foot');

    // The pause panel lists the mode's keys.
    await h.page.keyboard.press('KeyP');
    s = await state(h);
    assert.deepEqual([s.panels, s.mode], [['pause'], 'pause']);
    assert.ok(await h.eval(() => getComputedStyle(document.getElementById('kseat')).display !== 'none'), 'kseat shown');
    await h.shot('last-4-pause');
    await h.page.keyboard.press('KeyP');
    // Paused, a seated jet is held level: the dive below waits until play is back.
    await h.until("G.S.mode === 'play'", 60000);

    // Back in a jet, into the mountain: the result panel 2 s later.
    await h.eval(async () => {
      const { groundH } = await import('/scripts/render/world.js');
      const { sit } = await import('/scripts/seat/seats.js');
      const L = window.LS.L;
      const p = G.S.planes.find((q) => q !== L.dummy && q.alive && !q.pilot && !q.gs);
      sit(L.me, p);
      // Nose down at the snow 40 m below, diving at 150 m/s whatever the jet was doing.
      p.pos.y = groundH(p.pos.x, p.pos.z) + 40;
      p.q.setFromAxisAngle({ x: 1, y: 0, z: 0 }, -0.9).premultiply(p.q.clone().setFromAxisAngle({ x: 0, y: 1, z: 0 }, -2));
      p.axes();
      p.sp = Math.max(p.sp, 150);
      p.vel.copy(p.f).multiplyScalar(p.sp);
      window.crashJet = p;
    });
    const dive = () => h.eval(async () => {
      const { groundH } = await import('/scripts/render/world.js');
      const L = window.LS.L, p = window.crashJet;
      return { ph: L.me.ph, alive: L.me.alive, mine: G.S.me === p, jetAlive: p.alive, gs: p.gs,
        agl: Math.round(p.pos.y - groundH(p.pos.x, p.pos.z)), sp: Math.round(p.sp), mode: G.S.mode };
    });
    await stepUntil(h, '!window.LS.L.me.alive', 4).catch(async (err) => {
      err.message += ' ' + JSON.stringify(await dive());
      throw err;
    });
    await stepUntil(h, "G.S.mode === 'over'", 3);
    s = await state(h);
    assert.deepEqual(s.panels, ['last']);
    const lines = await h.eval(() => ['lplace', 'lhow', 'lagain', 'lquit'].map((id) => document.getElementById(id).textContent));
    assert.match(lines[0], /^\d+(st|nd|rd|th)$/);
    assert.deepEqual(lines.slice(1), ['You flew into the mountain.', 'Go again', 'Main menu']);
    assert.ok(await h.eval(() => document.getElementById('lwatch').hidden));
    assert.match(await h.eval(() => localStorage.getItem('skarvel.last')), /^\{"runs":1,"wins":0,"place":\d+\}$/);
    await h.eval(() => G.step());
    await h.shot('last-5-result');
  });
});
