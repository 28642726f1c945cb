// A flight of "Endless waves" played through the page like a player would: the card,
// Play, the jet and its wingmen in the air, the first wave, flying into the ground, the
// result panel, "Fly again", pausing and "Main menu". Then every other mission flown
// alone from its card: its goal is the HUD's first line. The test console steps the
// game; screenshots of the fights and the result are kept in tests/artifacts/.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';
import { stubModels } from './boot-page.js';

// The panels showing, the mode, the wave and the planes in the air.
const state = (h) => h.eval(() => ({
  panels: [...document.getElementsByClassName('panel')].filter((p) => !p.hidden).map((p) => p.id),
  mode: G.S.mode, wave: G.wave, game: G.S.gameId, hud: !document.getElementById('hud').hidden,
  friends: G.planes.filter((p) => !p.foe && p.alive && !p.gone).map((p) => p.id),
  foes: G.planes.filter((p) => p.foe && p.alive && !p.gone).length,
}));

// Steps the game (without drawing) in rounds until the page expression holds.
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

// Points the jet at the ground 60 m below and lets it fly in.
async function crash(h) {
  await h.eval(async () => {
    const { groundH } = await import('/scripts/render/world.js');
    const me = G.me;
    me.pos.y = groundH(me.pos.x, me.pos.z) + 60;
    me.q.setFromAxisAngle({ x: 1, y: 0, z: 0 }, -0.9).premultiply(me.q.clone().setFromAxisAngle({ x: 0, y: 1, z: 0 }, -2));
    me.axes();
    me.vel.copy(me.f).multiplyScalar(me.sp);
  });
  await stepUntil(h, '!G.me.alive', 5);
}

describe('missions on the page', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
  });
  after(async () => { if (h) await h.close(); });

  check('Endless waves from the home screen to the result and back', async () => {
    // The card, then Play.
    await h.page.click('#tabs [data-tab="menu"]');
    assert.equal(await h.eval(() => document.getElementById('modes').children.length), 8);
    await h.page.click('#modes button[value="waves"]');
    assert.equal(await h.eval(() => document.getElementById('mname').textContent), 'Endless waves');
    await h.page.click('#play');
    let s = await state(h);
    assert.deepEqual([s.panels, s.mode, s.game, s.hud, s.wave], [[], 'play', 'waves', true, 0]);
    assert.deepEqual(s.friends, ['me', 'a1', 'a2']);

    // The jet and both wingmen fly.
    const at = () => h.eval(() => G.planes.filter((p) => !p.foe).map((p) => p.pos.toArray()));
    const was = await at();
    await h.eval(() => G.quiet(30));
    const now = await at();
    now.forEach((p, i) => {
      const d = Math.hypot(p[0] - was[i][0], p[1] - was[i][1], p[2] - was[i][2]);
      assert.ok(d > 100 && d < 160, `plane ${i} moved ${d} m in half a second`);
    });

    // The first wave comes up ahead.
    await stepUntil(h, 'G.wave >= 1', 4);
    s = await state(h);
    assert.equal(s.wave, 1);
    assert.ok(s.foes >= 2, `${s.foes} enemies`);
    await h.eval(() => G.step());
    await h.shot('missions-1-fight');

    // Into the ground: shot down, and 5.5 s later the result.
    await crash(h);
    await stepUntil(h, "G.mode === 'over'", 7);
    const texts = await h.eval(() => ['otitle', 'otext', 'ok'].map((id) => document.getElementById(id).textContent));
    assert.deepEqual(texts, ['Shot down', 'Reached wave 1. Your best is 0 kills.', '0 kills.']);
    assert.deepEqual((await state(h)).panels, ['over']);
    await h.eval(() => G.step());
    await h.shot('missions-2-result');

    // "Fly again" is a new flight.
    await h.page.click('#over [data-a="again"]');
    s = await state(h);
    assert.deepEqual([s.panels, s.mode, s.wave, s.friends], [[], 'play', 0, ['me', 'a1', 'a2']]);

    // P opens and closes the pause panel.
    await h.page.keyboard.press('KeyP');
    s = await state(h);
    assert.deepEqual([s.panels, s.mode], [['pause'], 'pause']);
    const time = await h.eval(() => { G.step(); return G.S.time; });
    await h.eval(() => G.step());
    assert.equal(await h.eval(() => G.S.time), time, 'paused alone, the world stands still');
    await h.shot('missions-3-pause');
    await h.page.keyboard.press('KeyP');
    s = await state(h);
    assert.deepEqual([s.panels, s.mode], [[], 'play']);

    // Down again, and "Main menu" shows the Play tab.
    await stepUntil(h, 'G.wave >= 1', 4);
    await crash(h);
    await stepUntil(h, "G.mode === 'over'", 7);
    await h.page.click('#over [data-a="quit"]');
    s = await state(h);
    assert.deepEqual([s.panels, s.mode], [['home'], 'demo']);
    assert.equal(await h.eval(() => document.getElementById('menu').hidden), false);
    assert.deepEqual(h.errors, [], 'no page errors');
  });

  // Each card alone, Play, a few seconds of flight: the mission's goal heads the HUD.
  // Squad vs squad needs a squad, so its card is shut when flying alone.
  const CARDS = [
    ['canyon', 'Canyon run', 'RADAR SITES LEFT: 3'],
    ['escort', 'Bring Atlas home', /^ATLAS LANDS IN \d+\.\d MIN$/],
    ['defend', 'Defend the base', 'BASE 100%   ATTACK 1 OF 4'],
    ['carrier', 'Kill Leviathan', 'ENGINES LEFT: 6 OF 6'],
  ];
  for (const [id, name, line] of CARDS) {
    check(`${name}: its card, Play, and its goal on the HUD`, async () => {
      await toHome(h);
      await h.page.click('#tabs [data-tab="menu"]');
      await h.page.click(`#modes button[value="${id}"]`);
      assert.equal(await h.eval(() => document.getElementById('mname').textContent), name);
      await h.page.click('#play');
      assert.deepEqual([(await state(h)).mode, (await state(h)).game], ['play', id]);
      await h.eval(() => G.quiet(120, 1 / 60));
      await h.eval(() => G.step());
      const top = await h.eval(async () => {
        const { hudData } = await import('/scripts/ui/hud.js');
        const d = hudData();
        return d && d.timers.length ? d.timers[0][0] : null;
      });
      if (typeof line === 'string') assert.equal(top, line);
      else assert.match(String(top), line);
      await h.shot(`missions-card-${id}`);
    });
  }

  check('Squad vs squad is shut when flying alone', async () => {
    await toHome(h);
    await h.page.click('#tabs [data-tab="menu"]');
    assert.equal(await h.eval(() => document.querySelector('#modes button[value="versus"]').disabled), true);
  });
});

// Back to the home screen from wherever the last check left the page.
async function toHome(h) {
  const mode = await h.eval(() => G.S.mode);
  if (mode === 'over') await h.page.click('#over [data-a="quit"]');
  if (mode === 'play') await h.page.keyboard.press('KeyP');
  if (mode === 'play' || mode === 'pause') {
    await h.until("G.S.mode === 'pause'", 60000);
    await h.page.click('#pause [data-a="quit"]');
  }
  await h.until("G.S.mode === 'demo'", 60000);
}
