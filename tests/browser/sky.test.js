// The sky on the real page: a flight of Endless waves in a storm, low enough for the
// snow, with a bolt thrown ahead of the jet; then the same flight at night with the
// aurora overhead, and the chase view of the night: the jet on its burner and the
// moonlit snow below. Each draws through the whole frame; the snow takes one draw call
// of its own and the bolt rides in the tracer batch. Screenshots of both are kept in
// tests/artifacts/ (the night's from the chase view, as the player flies it).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';
import { stubModels } from './boot-page.js';

test('a storm with snow and a bolt, then night with the aurora', async (t) => {
  await withPage(t, { width: 640, height: 360 }, async (h) => {
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);

    // A storm chosen, then a flight: the sky comes at once with the launch.
    await h.eval(async () => {
      window.SKY = await import('/scripts/features/sky.js');
      window.SNOW = await import('/scripts/features/sky-snow.js');
      window.BOLT = await import('/scripts/features/sky-bolt.js');
      window.GL = await import('/scripts/render/gl.js');
      const { groundH } = await import('/scripts/render/world.js');
      window.lowOver = () => {
        const me = G.me;
        me.pos.y = Math.min(2900, groundH(me.pos.x, me.pos.z) + 450);
        me.vel.y = 0;
      };
      G.S.wx = 'storm';
      G.start('waves');
      G.setLull(1e9);
    });
    let s = await h.eval(() => ({ mode: G.S.mode, want: SKY.st.want, storm: SKY.st.now[14], cov: GL.U.uCov.value }));
    assert.deepEqual(s, { mode: 'play', want: 'storm', storm: 1, cov: 0.17 });

    // Low over the valley: snow; a bolt 2.5 km ahead; one frame drawn.
    await h.eval(() => { lowOver(); G.quiet(20); lowOver(); G.step(); });
    await h.eval(() => {
      const me = G.me;
      SKY.strike({ x: me.pos.x + me.f.x * 2500, y: 0, z: me.pos.z + me.f.z * 2500 }, null);
      G.step();
    });
    s = await h.eval(() => {
      const R = G.S.R, snow = SNOW.snowMesh(), trc = G.S.trc;
      const calls = () => { R.setRenderTarget(G.S.rtB); R.render(G.S.fxs, G.S.cam); return R.info.render.calls; };
      const all = calls();
      snow.visible = false;
      const noSnow = calls();
      snow.visible = true;
      const n = trc.geo.instanceCount;
      trc.geo.instanceCount = 0;
      const noTracers = calls();
      trc.geo.instanceCount = n;
      R.setRenderTarget(null);
      return { amount: SNOW.SU.uAmt.value, visible: snow.visible, flakes: snow.geometry.instanceCount, bolt: BOLT.bolt.on,
        segs: BOLT.bolt.n, batch: n, snowCalls: all - noSnow, boltCalls: all - noTracers };
    });
    assert.ok(s.amount > 0.9 && s.visible, `snow falling: ${s.amount}`);
    assert.equal(s.flakes, 2600);
    assert.ok(s.bolt && s.segs >= 16 && s.batch >= s.segs, `the bolt in the tracer batch: ${s.segs} of ${s.batch}`);
    assert.equal(s.snowCalls, 1, 'the snow is one draw');
    assert.ok(s.boltCalls <= 1, `the bolt and every tracer: ${s.boltCalls} draw`);
    // The flakes show: the picture with and without them differs in many small places.
    const flakes = await h.eval(() => {
      const R = G.S.R, gl = R.getContext(), w = gl.drawingBufferWidth, hh = gl.drawingBufferHeight;
      const snow = SNOW.snowMesh();
      const read = () => { G.draw(0); const px = new Uint8Array(w * hh * 4); gl.readPixels(0, 0, w, hh, gl.RGBA, gl.UNSIGNED_BYTE, px); return px; };
      snow.visible = false;
      const a = read();
      snow.visible = true;
      const b = read();
      let n = 0;
      for (let i = 0; i < a.length; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 6) n++;
      return n;
    });
    assert.ok(flakes > 200, `${flakes} pixels lit by the snow`);
    await h.eval(() => G.step());
    await h.shot('sky-1-storm');

    // Night, blended all the way; the camera looking up into the aurora.
    s = await h.eval(() => {
      G.S.wx = 'night';
      // Half a second on, so the bolt and its flash are over; then the rest of the blend.
      G.step(0.25);
      G.step(0.25);
      for (let i = 0; i < 160; i++) SKY.frame(1);
      const U = GL.U;
      return { want: SKY.st.want, night: U.uNight.value, aur: U.uAur.value, snow: SNOW.snowMesh().visible, bakes: SKY.st.drawn };
    }, undefined, { timeout: 600000 });
    assert.deepEqual([s.want, s.night, s.aur, s.snow], ['night', 1, 1, false]);
    assert.ok(s.bakes >= 2, `the environment re-baked: ${s.bakes}`);
    // The upper half of the picture with and without the aurora, under a clear sky (the
    // clouds keep a history from frame to frame): it adds light.
    const green = await h.eval(() => {
      const cam = G.S.cam, me = G.me;
      cam.position.copy(me.pos);
      cam.lookAt(me.pos.x + 600, me.pos.y + 520, me.pos.z - 300);
      cam.updateMatrixWorld();
      const R = G.S.R, gl = R.getContext(), w = gl.drawingBufferWidth, hh = gl.drawingBufferHeight;
      const px = new Uint8Array(w * Math.floor(hh / 2) * 4);
      const cov = GL.U.uCov.value;
      GL.U.uCov.value = -2;
      const upper = () => {
        for (let i = 0; i < 3; i++) G.draw(0);
        gl.readPixels(0, hh - Math.floor(hh / 2), w, Math.floor(hh / 2), gl.RGBA, gl.UNSIGNED_BYTE, px);
        let sum = 0;
        for (let i = 0; i < px.length; i += 4) sum += px[i] + px[i + 1] + px[i + 2];
        return sum / (px.length / 4);
      };
      GL.U.uAur.value = 0;
      const without = upper();
      GL.U.uAur.value = 1;
      const withIt = upper();
      GL.U.uCov.value = cov;
      G.draw(0);
      return { without, withIt };
    });
    assert.ok(green.withIt > green.without + 3, `the aurora's light: ${JSON.stringify(green)}`);

    // Back in the chase view with the burner lit, as the player flies the night: his jet
    // and the moonlit snow below must show, not a sky all round. Each is found by
    // drawing the picture without it: the jet's screen box and the lower half change,
    // and what they show is lit, not black.
    const night = await h.eval(async () => {
      const { Box3, Vector3 } = await import('three');
      const R = G.S.R, gl = R.getContext(), w = gl.drawingBufferWidth, hh = gl.drawingBufferHeight;
      const me = G.me, cam = G.S.cam, levels = G.S.terrain.levels;
      G.key.ShiftLeft = true;
      G.quiet(60);
      G.step();
      G.key.ShiftLeft = false;
      // The jet's box on the screen, in pixels from the bottom left as readPixels counts.
      const box = new Box3().setFromObject(me.J.root), c = new Vector3();
      let x0 = w, y0 = hh, x1 = 0, y1 = 0;
      for (let i = 0; i < 8; i++) {
        c.set(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y, i & 4 ? box.max.z : box.min.z).project(cam);
        const x = (c.x * 0.5 + 0.5) * w, y = (c.y * 0.5 + 0.5) * hh;
        x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
      }
      x0 = Math.max(0, Math.floor(x0)); y0 = Math.max(0, Math.floor(y0));
      x1 = Math.min(w, Math.ceil(x1)); y1 = Math.min(hh, Math.ceil(y1));
      const read = (draws) => {
        for (let i = 0; i < draws; i++) G.draw(0);
        const px = new Uint8Array(w * hh * 4);
        gl.readPixels(0, 0, w, hh, gl.RGBA, gl.UNSIGNED_BYTE, px);
        return px;
      };
      // Of the pixels in a rectangle: the share that changed between two pictures, and
      // the mean and the highest brightness (R + G + B) of the changed ones in the first.
      const differ = (a, b, xa, ya, xb, yb) => {
        let n = 0, changed = 0, sum = 0, top = 0;
        for (let y = ya; y < yb; y++) for (let x = xa; x < xb; x++) {
          const i = (y * w + x) * 4, v = a[i] + a[i + 1] + a[i + 2];
          n++;
          if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 12) {
            changed++;
            sum += v;
            top = Math.max(top, v);
          }
        }
        return { share: n ? changed / n : 0, lit: changed ? sum / changed : 0, top };
      };
      // A second frame drawn, so the clouds' history forgets the view up into the aurora.
      const all = read(1);
      me.J.root.visible = false;
      const noJet = read(1);
      me.J.root.visible = true;
      for (const m of levels) m.visible = false;
      const noGround = read(1);
      for (const m of levels) m.visible = true;
      G.draw(0);
      return {
        burn: me.burn, lights: GL.U.uPN.value, box: [x0, y0, x1, y1], w, hh,
        jet: differ(all, noJet, x0, y0, x1, y1), ground: differ(all, noGround, 0, 0, w, hh >> 1),
      };
    });
    const [x0, y0, x1, y1] = night.box, seen = JSON.stringify(night);
    assert.ok(night.burn > 0.9 && night.lights >= 1, `the burner lit, and its light among the moving lights: ${seen}`);
    assert.ok(x1 - x0 > 40 && y1 - y0 > 15 && x0 > 0 && x1 < night.w && y0 > 0 && y1 < night.hh * 0.75,
      `the jet low in the middle of the picture: ${seen}`);
    assert.ok(night.jet.share > 0.1, `the jet drawn over what is behind it: ${seen}`);
    assert.ok(night.jet.lit > 40 && night.jet.top > 250, `the jet moonlit, its burner bright: ${seen}`);
    assert.ok(night.ground.share > 0.6, `the ground fills the lower half: ${seen}`);
    assert.ok(night.ground.lit > 60, `the snow moonlit, not black: ${seen}`);
    await h.shot('sky-2-night');
  });
});
