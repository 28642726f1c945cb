// The storm of a Last Seat match on the real page: its wall seen from inside the eye
// and from out in the blizzard, and the sky it darkens. The camera is placed by hand
// and the storm's frame run at 60 Hz before each picture; the pictures are kept in
// tests/artifacts/ and read back to check that the wall draws a textured blizzard,
// neither nothing nor a flat block.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';
import { stubModels } from './boot-page.js';

const W = 640, H = 360;

describe('the storm of a Last Seat match', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: W, height: H });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 180000);
    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="last"]');
    await h.page.click('#play');
    await h.eval(() => G.step());
    await h.until("G.S.mode === 'play' && G.S.gameId === 'last'", 60000);
    await h.eval(async () => {
      const [storm, game, link, last, rounds, gl, sky, world] = await Promise.all(['/scripts/seat/storm.js',
        '/scripts/seat/game.js', '/scripts/seat/link.js', '/scripts/modes/last.js', '/scripts/seat/rounds.js',
        '/scripts/render/gl.js', '/scripts/features/sky.js', '/scripts/render/world.js'].map((m) => import(m)));
      const { L } = game;
      // The match's own base light, as the mode hands it to the storm.
      const base = () => rounds.light(last.LIGHTS[Math.max(0, Math.min(2, Math.floor(Number(link.link.where[3]) || 0)))]);
      // The camera `far` m outside the wall (negative: inside) on the bearing `b` from
      // the eye, `up` m above the snow (and at least at the height y), looking at the point
      // `to` m further out, `pitch` up.
      const place = (far, b, up, to, pitch = 0.08, y = null) => {
        const cam = G.S.cam, r = L.zone.r + far;
        const x = L.zone.x + Math.cos(b) * r, z = L.zone.z + Math.sin(b) * r;
        cam.position.set(x, Math.max(world.groundH(x, z) + up, y === null ? -Infinity : y), z);
        cam.up.set(0, 1, 0);
        cam.lookAt(x + Math.cos(b) * to, cam.position.y + pitch * Math.abs(to), z + Math.sin(b) * to);
        cam.updateMatrixWorld();
        for (let i = 0; i < 600; i++) storm.frame(base(), 1 / 60);
      };
      // Mean luminance of 32 x 18 cells of the picture just drawn (0..255, top row first).
      const cells = () => {
        const R = G.S.R, gl = R.getContext();
        R.setRenderTarget(null);
        const w = gl.drawingBufferWidth, hh = gl.drawingBufferHeight, px = new Uint8Array(w * hh * 4);
        gl.readPixels(0, 0, w, hh, gl.RGBA, gl.UNSIGNED_BYTE, px);
        const out = new Array(32 * 18).fill(0), n = new Array(32 * 18).fill(0);
        for (let y = 0; y < hh; y++) for (let x = 0; x < w; x++) {
          const i = (y * w + x) * 4, c = (17 - Math.floor((y * 18) / hh)) * 32 + Math.floor((x * 32) / w);
          out[c] += 0.3 * px[i] + 0.59 * px[i + 1] + 0.11 * px[i + 2];
          n[c]++;
        }
        return out.map((v, i) => v / n[i]);
      };
      // The picture with the storm drawn, then without it.
      const draw = () => {
        const { wall, veil } = storm.meshes();
        for (let i = 0; i < 3; i++) G.draw(1 / 60);
        const on = cells();
        const seen = [wall.visible, veil.visible];
        wall.visible = veil.visible = false;
        G.draw(1 / 60);
        const off = cells();
        [wall.visible, veil.visible] = seen;
        G.draw(1 / 60);
        return { on, off, depth: storm.inside() };
      };
      // The bearing from the eye whose wall, seen from `far` m inside it at the height y,
      // the terrain hides least: the highest slope up to it is the lowest.
      const open = (far, y) => {
        let best = 0, low = Infinity;
        for (let k = 0; k < 24; k++) {
          const b = (k / 24) * 2 * Math.PI, r = L.zone.r - far;
          const x = L.zone.x + Math.cos(b) * r, z = L.zone.z + Math.sin(b) * r;
          let steep = -Infinity;
          for (let d = 200; d <= far; d += 200) {
            const h = world.groundH(x + Math.cos(b) * d, z + Math.sin(b) * d);
            steep = Math.max(steep, (h - y) / d);
          }
          if (steep < low) { low = steep; best = b; }
        }
        return best;
      };
      window.ST = { storm, L, base, place, draw, gl, sky, open };
    });
  });
  after(async () => { if (h) await h.close(); });

  // How much of the picture the storm changed, and how uneven it is where it did.
  function look({ on, off }) {
    const moved = on.map((v, i) => Math.abs(v - off[i]));
    const hit = on.filter((v, i) => moved[i] > 6);
    const mean = hit.reduce((s, v) => s + v, 0) / Math.max(1, hit.length);
    const spread = Math.sqrt(hit.reduce((s, v) => s + (v - mean) ** 2, 0) / Math.max(1, hit.length));
    // Neighbouring cells along rows: a flat block changes little from one to the next.
    let grain = 0, n = 0;
    for (let i = 0; i < on.length - 1; i++) {
      if (i % 32 === 31 || !(moved[i] > 6 && moved[i + 1] > 6)) continue;
      grain += Math.abs(on[i + 1] - on[i]);
      n++;
    }
    return { share: hit.length / on.length, mean, spread, grain: n ? grain / n : 0 };
  }

  check('from inside the eye, 3500 m from the wall: a blizzard wall behind the mountains, under the clouds', async () => {
    const r = await h.eval(() => { ST.place(-3500, ST.open(3500, 1800), 150, 1000, 0, 1800); return ST.draw(); });
    await h.shot('storm-inside');
    const l = look(r);
    const seen = `${Math.round(l.share * 100)} % of the picture, spread ${l.spread.toFixed(1)}, grain ${l.grain.toFixed(2)}`;
    assert.equal(r.depth, 0, 'not in the storm');
    assert.ok(l.share > 0.15 && l.share < 0.95, `the wall covers ${seen}`);
    assert.ok(l.spread > 3 && l.grain > 0.8, `textured, not a flat block: ${seen}`);
    // The snow in front of it is left as it is.
    const low = r.on.slice(15 * 32).map((v, i) => Math.abs(v - r.off[15 * 32 + i]));
    assert.ok(low.filter((d) => d < 6).length > low.length / 2, `the snow in front of the wall is not covered: ${seen}`);
  });

  check('from out in the storm, 1200 m past the wall: a grey whiteout, and the sun at 0.18 of its light', async () => {
    const r = await h.eval(() => {
      ST.sky.relight(null);
      const own = ST.gl.U.uSunE.value.toArray();
      ST.place(1200, 2.4, 300, -1000);
      const b = ST.base();
      return { ...ST.draw(), own, sun: ST.gl.U.uSunE.value.toArray(), mul: b && b.sun ? b.sun : [1, 1, 1] };
    });
    await h.shot('storm-outside');
    assert.equal(r.depth, 1, 'deep in the storm');
    r.sun.forEach((v, i) => {
      const want = r.own[i] * r.mul[i] * 0.18;
      assert.ok(Math.abs(v - want) <= 1e-4 * Math.max(1, want), `sun channel ${i}: ${v} is the base ${want / 0.18} × 0.18`);
    });
    const l = look(r);
    assert.ok(l.share > 0.9, `the blizzard covers ${Math.round(l.share * 100)} % of the picture`);
    assert.ok(l.mean > 40 && l.mean < 245, `a grey whiteout, mean ${l.mean.toFixed(0)}`);
  });

  check('Lights out: the sky goes dark over the eye, the sun at the twist\'s own fraction of its light', async () => {
    const r = await h.eval(async () => {
      const tw = await import('/scripts/seat/twists.js');
      const b = ST.open(3500, 1800);
      ST.place(-3500, b, 150, 1000, 0, 1800);
      const lit = ST.draw();
      ST.sky.relight(null);
      const own = ST.gl.U.uSunE.value.toArray();
      const ro = ST.L.ro, kept = [ro.ph, ro.tw.slice()];
      ro.ph = 'scramble';
      ro.tw.length = 0;
      ro.tw.push('dark');
      tw.timers.flick = 2;
      ST.place(-3500, b, 150, 1000, 0, 1800);
      const dark = ST.draw();
      const sun = ST.gl.U.uSunE.value.toArray();
      [ro.ph] = kept;
      ro.tw.length = 0;
      ro.tw.push(...kept[1]);
      ST.place(-3500, b, 150, 1000, 0, 1800);
      const mean = (c) => c.reduce((a, v) => a + v, 0) / c.length;
      return { own, sun, want: tw.DARK.sun, lit: mean(lit.on), dark: mean(dark.on), back: ST.gl.U.uSunE.value.toArray() };
    });
    await h.shot('storm-lights-out');
    r.sun.forEach((v, i) => {
      const want = r.own[i] * r.want[i];
      assert.ok(Math.abs(v - want) <= 1e-4 * Math.max(1, want), `sun channel ${i}: ${v}, want ${want}`);
    });
    assert.ok(r.dark < 0.5 * r.lit, `the picture darkens: mean ${r.dark.toFixed(0)} against ${r.lit.toFixed(0)} lit`);
    assert.ok(r.back[0] > 5 * r.sun[0], 'the light comes back once the twist is off');
  });

  check('Bombardment: a shell coming down draws its red ring on the snow', async () => {
    const r = await h.eval(async () => {
      const tw = await import('/scripts/seat/twists.js');
      const rounds = await import('/scripts/seat/rounds.js');
      const { groundH } = await import('/scripts/render/world.js');
      const cam = G.S.cam, L = ST.L;
      const x = L.zone.x + 400, z = L.zone.z - 300, y = groundH(x, z);
      // From above, the ring in the lower half of the picture, clear of the news in the middle.
      cam.position.set(x, y + 170, z + 110);
      cam.up.set(0, 1, 0);
      cam.lookAt(x, y + 40, z - 60);
      cam.updateMatrixWorld();
      const picture = () => {
        const R = G.S.R, gl = R.getContext(), trc = G.S.trc;
        // The tracer lines as a step fills them: the match's shells and bolts among them.
        trc.begin();
        rounds.lights(trc);
        trc.end();
        for (let i = 0; i < 3; i++) G.draw(1 / 60);
        R.setRenderTarget(null);
        const w = gl.drawingBufferWidth, hh = gl.drawingBufferHeight, px = new Uint8Array(w * hh * 4);
        gl.readPixels(0, 0, w, hh, gl.RGBA, gl.UNSIGNED_BYTE, px);
        return px;
      };
      tw.clearShells();
      const before = picture();
      tw.copyShell(x, z, y + 2);
      // Half a second before it lands: the ring has closed in and burns brightest.
      if (tw.shells.length) tw.shells[0].t = 0.5;
      const shells = tw.shells.length;
      const ring = picture();
      // Pixels the ring turned toward red: on dark rock it glows, on bright snow (near
      // white already) it can only tint, so the shift of red over green is what counts.
      let n = 0;
      for (let i = 0; i < ring.length; i += 4) {
        if ((ring[i] - ring[i + 1]) - (before[i] - before[i + 1]) > 12 && ring[i] >= before[i]) n++;
      }
      return { n, shells };
    });
    await h.shot('storm-shell-ring');
    await h.eval(async () => (await import('/scripts/seat/twists.js')).clearShells());
    assert.equal(r.shells, 1, 'one shell coming');
    assert.ok(r.n > 150, `the ring draws ${r.n} red pixels`);
  });

  check('at the wall itself, half in: the wall and the blizzard both seen, the stop takes them away', async () => {
    const r = await h.eval(() => { ST.place(60, 4.1, 200, -800); return ST.draw(); });
    await h.shot('storm-edge');
    assert.ok(r.depth > 0.5 && r.depth < 0.9, `depth ${r.depth}`);
    const stopped = await h.eval(() => {
      ST.storm.stop();
      const { wall, veil } = ST.storm.meshes();
      return [wall.visible, veil.visible, ST.storm.inside()];
    });
    assert.deepEqual(stopped, [false, false, 0]);
    assert.deepEqual(h.errors, []);
  });
});
