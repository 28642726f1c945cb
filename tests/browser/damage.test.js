// Damage on the real page: a wisp in Endless waves hit in each of its zones (the wing
// cut back, the fin torn off and flying, all of it grown back after service on the
// apron), then the five ways a wreck comes apart, each drawn ahead of the chase camera.
// Screenshots are kept in tests/artifacts/.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';
import { stubModels } from './boot-page.js';

// What each wreck throws off, and how many burning bits it leaves.
// w is the wing the kill chose.
const THROWN = {
  wing: (w) => [w], fold: () => ['finL', 'wingL', 'wingR'], tail: (w) => ['finC', 'tailL', 'tailR', w].sort(),
  founder: (w) => [w], shatter: () => ['finL', 'wingL', 'wingR'],
};
const BITS = { wing: 14, fold: 12, tail: 18, founder: 26, shatter: 22 };

describe('damage on the page', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    // The wisp, in a flight of Endless waves with nobody shooting at it.
    await h.eval(() => { G.S.craft = 'wisp'; });
    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="waves"]');
    await h.page.click('#play');
    await h.until("G.S.mode === 'play' && G.me && G.me.alive", 60000);
    await h.eval(async () => {
      const { plug } = await import('/scripts/core/plug.js');
      const { setRandom, seeded } = await import('/scripts/core/math.js');
      // Nobody picks a fight or hurts the jet but this test, and the camera can be
      // told where to stand: window.__look = [plane, [x, y, z] in its frame].
      const { Vector3 } = await import('three');
      const at = new Vector3();
      plug({ id: 'damage-test', ask: {
        target: () => null,
        canHurt: (p) => (p === G.me ? false : undefined),
        camera: () => {
          const l = window.__look;
          if (!l) return undefined;
          const [p, o] = l;
          at.set(o[0], o[1], o[2]).applyQuaternion(p.q).add(p.pos);
          G.cam.position.copy(at);
          G.cam.up.set(0, 1, 0);
          G.cam.lookAt(p.pos);
          return true;
        },
      } });
      setRandom(seeded(11));
      window.D = await import('/scripts/aircraft/damage.js');
    });
  });
  after(async () => { if (h) await h.close(); });

  check('a wisp hit in each zone: the wing cut, the fin torn off, all grown back after service', async () => {
    const res = await h.eval(() => {
      const me = G.me;
      assert(me.craft.id === 'wisp', 'flying ' + me.craft.id);
      const out = {};
      function assert(ok, text) { if (!ok) throw new Error(text); }
      const at = (id) => {
        const z = D.zonesOf(me.craft).find((e) => e.id === id);
        return new me.pos.constructor(z.at[0], z.at[1], z.at[2]).applyQuaternion(me.q).add(me.pos);
      };
      // Each zone hit square in the middle with a hit that breaks one thing; the
      // second-nearest rule may take a neighbour, so each is hit until its own system gives.
      const hits = {};
      const hitZone = (id, done) => {
        let n = 0;
        while (!done() && n < 20) { me.hp = 70; D.breakUp(me, 12, { at: at(id) }); n++; }
        hits[id] = n;
        assert(done(), id + ' never gave');
      };
      hitZone('nose', () => me.sys.HUD === 0);
      hitZone('cockpit', () => me.daze > 0);
      hitZone('tanks', () => me.leak);
      hitZone('engine0', () => me.sys.L === 0.5 && me.sys.R === 0.5);
      hitZone('wingR', () => me.sys.WR === 0);
      hitZone('wingL', () => me.sys.WL === 0.5);
      hitZone('tail', () => me.sys.TAIL === 0);
      out.hits = hits;
      out.cut = [...me.J.shade.cut.value.toArray()];
      out.fin = me.J.nodes.finL.visible;
      out.flying = G.S.debris.filter((d) => d.big).map((d) => [d.o.name, !!d.o.parent]);
      out.limp = me.limp;
      return out;
    });
    // The wisp's wings end 4.45 m out: the right one cut back to 59 % of that, the left to 82 %.
    assert.ok(Math.abs(res.cut[0] - 4.45 * 0.59) < 1e-3 && Math.abs(res.cut[1] - 4.45 * 0.82) < 1e-3, `cut at ${res.cut}`);
    assert.equal(res.fin, false, 'the left fin is gone');
    assert.deepEqual(res.flying, [['finL', true]], 'and flies in the scene');
    assert.ok(res.limp >= 8, `the tower gave ${res.limp} s of engine`);
    // From above and behind: the right wing a stub, the left cut to half, one fin gone.
    await h.eval(() => { window.__look = [G.me, [0, 11, 13]]; G.quiet(6, 1 / 60); G.step(); });
    await h.shot('damage-1-hit-wisp');
    await h.eval(() => { window.__look = null; });

    // Service on the apron puts everything back.
    const back = await h.eval(async () => {
      const { park } = await import('/scripts/sim/player.js');
      park();
      for (let i = 0; i < 1200 && !(G.me.svc && G.me.svc.fixed); i++) G.quiet(1, 1 / 15);
      const me = G.me;
      return { fixed: !!(me.svc && me.svc.fixed), sys: { ...me.sys }, fin: me.J.nodes.finL.visible, lost: me.lost.length,
        cut: [...me.J.shade.cut.value.toArray()], leak: me.leak, limp: me.limp };
    });
    assert.equal(back.fixed, true, 'the crew fixed it');
    assert.deepEqual(back.sys, { L: 1, R: 1, WL: 1, WR: 1, HUD: 1, TAIL: 1 });
    assert.deepEqual([back.fin, back.lost, back.cut, back.leak, back.limp], [true, 0, [99, 99], false, 0]);
    await h.eval(() => G.step());
    await h.shot('damage-2-serviced');
  });

  check('the five break-ups, each ahead of the chase camera', async () => {
    // Back in the air for the chase camera.
    await h.eval(() => {
      const me = G.me;
      me.gs = ''; me.svc = null; me.gearT = 0;
      me.place(9000, 3700, 14000, 0.3, 245);
      G.quiet(30, 1 / 60);
    });
    const CASES = [['lancer', 'wing'], ['mantis', 'fold'], ['halberd', 'tail'], ['nimbus', 'founder'], ['wisp', 'shatter']];
    for (const [k, [id, how]] of CASES.entries()) {
      const res = await h.eval(async ([id, k]) => {
        const { Plane } = await import('/scripts/sim/plane.js');
        const me = G.me;
        // Each wreck in clean air of its own, off to the side of the jet.
        const p = new Plane(true, undefined, id);
        p.id = 9000 + k;
        p.quiet = true;
        p.place(0, 0, 0, 0, 245);
        p.pos.copy(me.pos).addScaledVector(me.r, 600 * (k + 1)).addScaledVector(me.u, 150);
        p.q.copy(me.q);
        p.axes();
        p.vel.copy(me.vel);
        p.sp = me.sp;
        G.S.planes.push(p);
        const before = G.S.debris.length;
        p.kill(null, 'missile');
        const pieces = G.S.debris.slice(before);
        window.__look = [p, [-18, 9, 30]];
        G.quiet(40, 1 / 60);
        G.step();
        return { breakup: p.craft.damage.breakup, thrown: pieces.filter((d) => d.big).map((d) => d.o.name).sort(),
          bits: pieces.filter((d) => !d.big).length, alive: p.alive, wing: p.wingOff === 1 ? 'wingR' : 'wingL', inScene: pieces.every((d) => !d.big || d.o.parent === G.S.scene || !d.o.parent) };
      }, [id, k], { name: `break-up ${how} of a ${id}` });
      assert.equal(res.breakup, how);
      assert.equal(res.alive, false);
      assert.deepEqual([res.thrown, res.bits, res.inScene], [THROWN[how](res.wing), BITS[how], true], how);
      await h.shot(`damage-3-breakup-${how}`);
    }
    await h.eval(() => { window.__look = null; });
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
