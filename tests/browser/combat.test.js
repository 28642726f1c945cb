// A fight in the real page through the ?test console: an enemy flying straight ahead of
// the player's jet, Tab selects it, the seeker locks, F sends a missile, the gun draws
// tracers, and the enemy goes down. Screenshots of each stage are kept in
// tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';

test('Tab, lock, F: a missile, tracers and a kill', async (t) => {
  await withPage(t, { width: 480, height: 270 }, async (h) => {
    // Voice packs that are not generated in this tree answer 404; they are the radio's
    // business, not the fight's, and the browser's note of each is not counted below.
    const voice = [];
    h.page.on('response', (r) => { if (r.status() === 404 && /\/data\/voice\//.test(r.url())) voice.push(r.url()); });
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);

    // Into the air over the valleys, with an enemy 1.8 km ahead that flies straight on.
    const set = await h.eval(async () => {
      const { Plane } = await import('/scripts/sim/plane.js');
      const { plug } = await import('/scripts/core/plug.js');
      const { groundH } = await import('/scripts/render/world.js');
      for (const id of ['menu', 'home']) { const el = document.getElementById(id); if (el) el.hidden = true; }
      const S = G.S, me = S.me;
      S.mode = 'play';
      S.wave = 1;
      const x = me.pos.x, z = me.pos.z;
      const y = Math.max(groundH(x, z), groundH(x, z - 2000)) + 1800;
      me.place(x, y, z, 0, 230);
      const e = new Plane(true, 'foe', 'talon');
      e.id = 'bandit';
      e.place(x + 40, y + 30, z - 1800, 0, 200);
      S.planes.push(e);
      window.bandit = e;
      plug({
        id: 'combat-page',
        ask: {
          drive(p, dt) {
            if (p !== e) return undefined;
            p.tvo = 200;
            p.steer(dt, { x: 0, y: 0, z: -1 }, 0.3, false, false);
            return true;
          },
        },
      });
      G.quiet(1);
      return { target: !!S.target, rack: me.arms.main.arm.id };
    });
    assert.equal(set.rack, 'heat');

    await h.eval(() => { G.hit.Tab = true; G.quiet(1); });
    assert.equal(await h.eval(() => G.S.target === window.bandit), true, 'Tab selects the enemy ahead');
    await h.until('(G.quiet(6), G.S.me.lock === 2)', 30000);
    const locked = await h.eval(() => ({ lockP: G.S.me.lockP, t: G.S.lockT }));
    assert.equal(locked.lockP, 1);
    await h.eval(() => G.step());
    await h.shot('combat-1-locked');

    await h.eval(() => { G.hit.KeyF = true; G.quiet(1); });
    const fired = await h.eval(() => G.S.msls.map((m) => ({ id: m.arm.id, at: m.tgt === window.bandit })));
    assert.deepEqual(fired, [{ id: 'heat', at: true }], 'a locked heat seeker at the enemy');
    await h.eval(() => { G.quiet(20); G.step(); });
    await h.shot('combat-2-missile');

    // The gun: tracers in the batch while Space is held.
    const tracers = await h.eval(() => {
      G.key.Space = true;
      let most = 0;
      for (let i = 0; i < 30; i++) { G.quiet(1); most = Math.max(most, G.S.trc ? G.S.trc.n : 0); }
      delete G.key.Space;
      return most;
    });
    assert.ok(tracers > 0, `tracers drawn: ${tracers}`);

    await h.until('(G.quiet(10), !window.bandit.alive)', 60000);
    const down = await h.eval(() => ({ kills: G.S.kills, how: window.bandit.hp <= 0, calls: G.S.me.alive }));
    assert.ok(down.kills >= 1, 'the kill is the player\'s');
    await h.eval(() => { G.quiet(30); G.step(); });
    await h.shot('combat-3-kill');
    const errors = h.errors.slice();
    for (let i = 0; i < voice.length; i++) {
      const k = errors.findIndex((e) => /status of 404/.test(e));
      if (k >= 0) errors.splice(k, 1);
    }
    assert.deepEqual(errors, [], 'no page errors');
  });
});
