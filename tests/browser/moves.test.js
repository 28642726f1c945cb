// Signature moves on the real page, each fired with the Z key as a player would: the
// halberd's dash, the umbra's cloak and the quasar's blink, one flight each, alone in the
// sky. Screenshots of each move under way are kept in tests/artifacts/.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';
import { stubModels } from './boot-page.js';

// A flight of the aircraft alone, 1500 m up, past its take-off climb, chase view.
async function flyAlone(h, craft) {
  await h.eval((craft) => {
    G.S.craft = craft;
    G.start('waves');
    G.S.game = null;
    for (const p of [...G.S.planes]) if (p !== G.S.me) { p.dispose(); G.S.planes.splice(G.S.planes.indexOf(p), 1); }
    G.setView(0);
  }, craft);
  await h.until("G.S.mode === 'play' && G.me && G.me.alive", 60000);
  return h.eval(async () => {
    const { groundH } = await import('/scripts/render/world.js');
    const me = G.me;
    me.gs = ''; me.tk = 0; me.gearT = 0; me.ldg = false;
    me.place(me.pos.x, groundH(me.pos.x, me.pos.z) + 1500, me.pos.z, 0.3, 260);
    G.quiet(30);
    return { id: me.craft.id, on: me.mv.on, cool: me.mv.cool };
  });
}

// Z pressed on the page, then one drawn step so the key is read.
async function pressZ(h) {
  await h.page.keyboard.press('KeyZ');
  await h.eval(() => G.step());
}

describe('signature moves on the page', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    // Nobody picks a fight.
    await h.eval(async () => {
      const { plug } = await import('/scripts/core/plug.js');
      plug({ id: 'moves-test', ask: { target: () => null } });
    });
  });
  after(async () => { if (h) await h.close(); });

  check('a dash, a cloak and a blink fired with Z', async () => {
    // The dash: burner, the wings swept, a lot faster in two seconds.
    let s = await flyAlone(h, 'halberd');
    assert.deepEqual([s.id, s.on, s.cool > 0], ['halberd', false, false], 'a fresh jet, its move ready');
    const sp0 = await h.eval(() => G.me.sp);
    await pressZ(h);
    s = await h.eval(() => ({ on: G.me.mv.on, set: G.me.sweepSet }));
    assert.deepEqual(s, { on: true, set: 1 }, 'Z starts the dash');
    await h.eval(() => G.quiet(120));
    s = await h.eval(() => ({ on: G.me.mv.on, sp: G.me.sp, burn: G.me.burn }));
    assert.ok(s.on && s.burn > 0.9 && s.sp > sp0 + 40, `dashing: ${JSON.stringify(s)} from ${sp0} m/s`);
    await h.eval(() => G.step());
    await h.shot('moves-1-dash');
    await h.eval(() => G.quiet(200));
    s = await h.eval(() => ({ on: G.me.mv.on, set: G.me.sweepSet, cool: G.me.mv.cool }));
    assert.ok(!s.on && s.set === 0 && s.cool > 15, `the dash over: ${JSON.stringify(s)}`);

    // The cloak: the jet fades and cannot be locked.
    await flyAlone(h, 'umbra');
    await pressZ(h);
    await h.eval(() => G.quiet(90));
    s = await h.eval(() => ({ on: G.me.mv.on, veil: G.me.veil, lock: G.ask('noLock', G.me), state: G.features.find((f) => f.id === 'moves').state() }));
    assert.ok(s.on && s.veil > 0.9, `cloaked: ${JSON.stringify(s)}`);
    assert.equal(s.lock, 'NO LOCK: CLOAKED');
    assert.equal(s.state, 1, 'the squad hears the move is on');
    await h.eval(() => G.step());
    await h.shot('moves-2-cloak');

    // The blink: about 400 m ahead in 0.28 s, untouchable on the way.
    await flyAlone(h, 'quasar');
    const from = await h.eval(() => G.me.pos.toArray());
    await pressZ(h);
    s = await h.eval(() => ({ on: G.me.mv.on, hurt: G.ask('canHurt', G.me, null, 'gun') }));
    assert.deepEqual(s, { on: true, hurt: false }, 'blinking');
    await h.eval(() => G.quiet(6));
    await h.eval(() => G.step());
    await h.shot('moves-3-blink');
    await h.eval(() => G.quiet(20));
    s = await h.eval((from) => ({ on: G.me.mv.on, d: G.me.pos.distanceTo(new G.me.pos.constructor(...from)), alive: G.me.alive }), from);
    assert.ok(!s.on && s.alive, `the blink over: ${JSON.stringify(s)}`);
    assert.ok(s.d > 450 && s.d < 650, `jumped ahead: ${s.d} m in about 0.45 s`);
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
