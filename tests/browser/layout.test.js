// The HUD's layout on the real page, in a flight of Endless waves with everything up
// at once: a radio call and the talk line, the key strip, a prompt, cautions, timers,
// the vision mode and the hidden line. One page resized to 800 x 450, 960 x 540,
// 1280 x 720, 2560 x 1440 and 1024 x 768: the rectangles every block reports through
// the HUD's `hudRects` do not meet, none enters the middle zone, the jet seen from the
// chase view lies inside that zone, and a picture of each size is kept in
// tests/artifacts/. Then on the runway: no cruise, no base marker.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck, saveShot } from './harness.js';
import { stubModels } from './boot-page.js';

const SIZES = [[800, 450], [960, 540], [1280, 720], [2560, 1440], [1024, 768]];
// What shows in the busy flight; the weapon's name has no room at the smallest size.
const SHOWN = ['alt', 'arms', 'caution', 'gs', 'hidden', 'radio', 'speed', 'talk', 'tally', 'tape', 'timers', 'tips',
  'vision'];

const meet = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
const fmt = (r) => r.map((v) => Math.round(v)).join(',');

describe('the HUD laid out on the real page', () => {
  let h;
  before(async () => {
    h = await open({ width: 960, height: 540 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="waves"]');
    await h.page.click('#play');
    await h.until('G.mode === "play" && G.me && G.me.alive', 60000);
    // A prompt as a rescue would give, answered from the test's own feature.
    await h.eval(async () => {
      const { plug } = await import('/scripts/core/plug.js');
      window.__prompt = { title: 'Press Space to eject', info: 'The helicopter is 40 seconds out. Hold Q to stay down.', bar: 0.5 };
      plug({ id: 'layout-test', ask: { prompt: () => window.__prompt } });
      for (let i = 0; i < 10; i++) G.step();
    });
  });
  after(() => h && h.close());

  const check = pageCheck(test, () => h);

  async function resize(W, H) {
    await h.page.setViewportSize({ width: W, height: H });
    await h.until(`G.S.W === ${W} && G.S.H === ${H}`, 90000);
  }

  // Everything up at once, two frames stepped; the rectangles, and the jet's box on screen.
  const busy = () => h.eval(async () => {
    const me = G.me;
    // The hidden line is set by hand: the radio talk, which would end it with nobody
    // hunting the player, is held for the picture.
    const { chatter } = await import('/scripts/features/chatter.js');
    chatter.off = true;
    G.call('Overlord', 'Skarvel, two bandits north of you, angels twelve, closing fast.', { pri: true });
    G.S.tipT = 5; G.S.armT = 2; G.S.hiddenBy = 'CLOUD'; G.setVision(2); G.S.note = ['CLAIM THE LEAD BANDIT'];
    G.S.cleared = 1; G.S.lull = 30; me.sys.WL = 0.5; me.leak = true;
    G.step();
    // Transmitting once the call is on the air: no call starts while the player talks.
    const { ptt } = await import('/scripts/audio/ptt.js');
    ptt.talking = true;
    G.step();
    const { proj } = await import('/scripts/ui/view.js');
    // The jet's own surfaces as drawn: every visible mesh's vertices on screen.
    const { Vector3 } = await import('/vendor/three.module.js');
    const v = new Vector3(), s = [0, 0, false];
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    me.J.root.updateMatrixWorld(true);
    me.J.root.traverseVisible((o) => {
      const pos = o.isMesh && o.geometry && o.geometry.attributes.position;
      if (!pos) return;
      for (let i = 0; i < pos.count; i++) {
        proj(v.fromBufferAttribute(pos, i).applyMatrix4(o.matrixWorld), s);
        if (!s[2]) continue;
        x0 = Math.min(x0, s[0]); x1 = Math.max(x1, s[0]); y0 = Math.min(y0, s[1]); y1 = Math.max(y1, s[1]);
      }
    });
    return { ...G.hudRects(), jet: [x0, y0, x1 - x0, y1 - y0], view: G.S.view };
  });

  for (const [W, H] of SIZES) {
    check(`at ${W} x ${H} the blocks, the subtitle, the key strip and the prompt keep apart and out of the middle`, async () => {
      await resize(W, H);
      const r = await busy();
      const at = `${W} x ${H}`;
      assert.deepEqual([r.W, r.H], [W, H]);
      const keep = r.keep, blocks = r.blocks;
      assert.ok(keep[0] <= W / 3 && keep[0] + keep[2] >= 2 * W / 3 && keep[1] <= H / 3 && keep[1] + keep[3] >= 2 * H / 3,
        `${at}: the middle third inside the zone ${fmt(keep)}`);
      for (const n of SHOWN) assert.ok(blocks[n], `${at}: ${n} shows (${Object.keys(blocks).join(' ')})`);
      const names = Object.keys(blocks);
      for (const n of names) {
        const b = blocks[n];
        assert.ok(b[0] >= 0 && b[1] >= 0 && b[0] + b[2] <= W + 0.5 && b[1] + b[3] <= H + 0.5, `${at}: ${n} on screen ${fmt(b)}`);
        if (n !== 'warn') assert.ok(!meet(b, keep), `${at}: ${n} ${fmt(b)} out of the middle ${fmt(keep)}`);
        for (const o of names) if (o > n) assert.ok(!meet(b, blocks[o]), `${at}: ${n} ${fmt(b)} and ${o} ${fmt(blocks[o])} apart`);
      }
      // The chase view's jet, nose to tail and tip to tip, lies in the zone.
      const j = r.jet;
      assert.ok(j[0] >= keep[0] && j[0] + j[2] <= keep[0] + keep[2] && j[1] + j[3] <= keep[1] + keep[3],
        `${at}: the jet ${fmt(j)} inside the zone ${fmt(keep)}`);
      // The picture in the display's own green, over cloud and snow; the key strip fades
      // in, and the picture waits for it.
      await h.eval(() => { G.setVision(0); G.step(); });
      await h.until('getComputedStyle(document.getElementById("tips")).opacity === "1"', 10000);
      await saveShot(h.page, `layout-${W}x${H}`);
    });
  }

  check('on the runway at 960 x 540 the jet claims no cruise and shows no marker to its own base', async () => {
    await resize(960, 540);
    const r = await h.eval(async () => {
      window.__prompt = undefined;
      (await import('/scripts/audio/ptt.js')).ptt.talking = false;
      G.setVision(0); G.S.hiddenBy = ''; G.S.note = null; G.S.cleared = 0; G.S.lull = 0;
      const { lineUp } = await import('/scripts/sim/player.js');
      lineUp();
      G.call('Tower', 'Skarvel One, runway two seven, cleared for take-off.', { pri: true });
      for (let i = 0; i < 3; i++) G.step();
      const { hudData, hudRects } = await import('/scripts/ui/hud.js');
      const d = hudData();
      return {
        gs: G.me.gs, kts: Math.round(d.kts), gnd: d.gnd, here: d.base.here, title: document.getElementById('gst').textContent,
        rects: hudRects(),
      };
    });
    assert.deepEqual([r.gs, r.gnd, r.here, r.title], ['to', true, true, 'Hold Shift to take off']);
    const b = r.rects.blocks;
    assert.ok(b.gs && b.radio && !meet(b.gs, b.radio), `the panel ${b.gs} and the subtitle ${b.radio}`);
    for (const n of ['gs', 'radio']) assert.ok(!meet(b[n], r.rects.keep), `${n} out of the middle`);
    await saveShot(h.page, 'layout-runway-960x540');
  });
});
