// A claim on the real page: a flight of the endless waves, an enemy of the first wave
// held ahead of the jet and selected, Y pressed on the keyboard, and the HUD's gold
// line "YOUR KILL 3:00" drawn with the enemy bracketed as the player's. The test console
// steps the game; the picture of the claim is kept in tests/artifacts/.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';
import { stubModels } from './boot-page.js';

describe('a claim on the page', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
  });
  after(async () => { if (h) await h.close(); });

  check('Y claims the enemy in front and the HUD shows YOUR KILL 3:00 in gold', async () => {
    await h.eval(() => G.start('waves'));
    // The first wave comes up (in the console's rounds, without drawing).
    const up = await h.eval(() => {
      for (let i = 0; i < 600 && G.wave < 1; i += 15) G.quiet(15, 1 / 60);
      return G.wave;
    });
    assert.equal(up, 1, 'the first wave within 10 s');
    // One of them held 320 m ahead, slightly above the nose, flying the jet's way; selected.
    const id = await h.eval(() => {
      const me = G.me;
      const foe = G.planes.find((p) => p.foe && p.alive && !p.gone);
      foe.held = true;
      foe.pos.copy(me.pos).addScaledVector(me.f, 320).addScaledVector(me.u, 25);
      foe.q.copy(me.q);
      foe.axes();
      G.S.target = foe;
      return foe.id;
    });
    await h.page.keyboard.press('KeyY');
    await h.eval(() => G.step());
    const seen = await h.eval(async () => {
      const { hudData } = await import('/scripts/ui/hud.js');
      const d = hudData();
      const t = d && d.targets.find((e) => e.ref === G.S.target);
      return {
        mine: G.claimed ? G.claimed.id : null,
        claim: G.claimed && G.claimed.claim ? [G.claimed.claim.by, Math.ceil(G.claimed.claim.t)] : null,
        lines: d ? d.timers.map((l) => [l[0], l[1]]) : null,
        bracket: t && t.claim ? [t.claim.mine, t.sel] : null,
        drawn: Object.keys(G.hudRects().blocks),
      };
    });
    assert.equal(seen.mine, id, 'the selected enemy is the player\'s');
    assert.deepEqual(seen.claim, ['me', 180]);
    assert.ok(seen.lines.some(([text, colour]) => text === 'YOUR KILL 3:00' && colour === 'gold'), JSON.stringify(seen.lines));
    assert.deepEqual(seen.bracket, [true, true], 'bracketed as his own');
    assert.ok(seen.drawn.includes('timers'), `the line is drawn: ${seen.drawn}`);
    await h.shot('claim-your-kill');

    // Y again lets him go: the line is gone.
    await h.page.keyboard.press('KeyY');
    await h.eval(() => G.step());
    const after = await h.eval(async () => {
      const { hudData } = await import('/scripts/ui/hud.js');
      const d = hudData();
      return { mine: G.claimed, lines: d ? d.timers.map((l) => l[0]) : null };
    });
    assert.equal(after.mine, null);
    assert.ok(!after.lines.some((l) => l.startsWith('YOUR KILL')), JSON.stringify(after.lines));
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
