// Prints what the storm's wall and veil cost to draw, in headless chromium at
// 1280 x 720 (software WebGL) on the real page in a Last Seat match, seen from inside
// the eye (the wall across the view) and from out in the storm (the veil over
// everything): their draw calls, ms of the effects pass with both, with one of them
// and with neither (the storm's own cost is the pass with it less the pass without
// it), and ms of the whole world's frame with and without them. Asserts nothing. Run:
//   node tools/bench-storm-render.mjs [frames]
import { open } from '../tests/browser/harness.js';
import { stubModels } from '../tests/browser/boot-page.js';

const FRAMES = Math.max(1, Number(process.argv[2]) || 8);

const h = await open({ width: 1280, height: 720 });
try {
  await stubModels(h);
  await h.goto('/index.html?test');
  await h.until('window.G && document.getElementById("load").hidden', 180000);
  await h.page.click('#tabs [data-tab="menu"]');
  await h.page.click('#modes button[value="last"]');
  await h.page.click('#play');
  await h.eval(() => G.step());
  await h.until("G.S.mode === 'play' && G.S.gameId === 'last'", 60000);
  await h.eval(async () => {
    const storm = await import('/scripts/seat/storm.js');
    const { L } = await import('/scripts/seat/game.js');
    const { groundH } = await import('/scripts/render/world.js');
    const R = G.S.R, gl = R.getContext(), px = new Uint8Array(4);
    // Waits for the graphics card: one pixel read back.
    const sync = () => { R.setRenderTarget(null); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px); };
    const place = (far, b, to) => {
      const cam = G.S.cam, r = L.zone.r + far;
      const x = L.zone.x + Math.cos(b) * r, z = L.zone.z + Math.sin(b) * r;
      cam.position.set(x, groundH(x, z) + 250, z);
      cam.lookAt(x + Math.cos(b) * to, cam.position.y + 0.06 * Math.abs(to), z + Math.sin(b) * to);
      cam.updateMatrixWorld();
      for (let i = 0; i < 600; i++) storm.frame(null, 1 / 60);
    };
    // Draws the effects scene n times with the wall and the veil shown as asked:
    // draw calls of one pass and ms a pass.
    const fxPass = (n, wallOn, veilOn) => {
      const { wall, veil } = storm.meshes();
      const was = [wall.visible, veil.visible];
      wall.visible = wallOn && was[0];
      veil.visible = veilOn && was[1];
      R.setRenderTarget(G.S.rtB);
      R.render(G.S.fxs, G.S.cam);
      const calls = R.info.render.calls;
      sync();
      const t0 = performance.now();
      for (let i = 0; i < n; i++) { R.setRenderTarget(G.S.rtB); R.render(G.S.fxs, G.S.cam); sync(); }
      const ms = (performance.now() - t0) / n;
      [wall.visible, veil.visible] = was;
      return { calls, ms };
    };
    // The whole world's frame, n times, with or without the storm.
    const time = (n, on) => {
      const { wall, veil } = storm.meshes();
      const was = [wall.visible, veil.visible];
      if (!on) wall.visible = veil.visible = false;
      G.draw(1 / 60);
      sync();
      const t0 = performance.now();
      for (let i = 0; i < n; i++) { G.draw(1 / 60); sync(); }
      const ms = (performance.now() - t0) / n;
      [wall.visible, veil.visible] = was;
      return ms;
    };
    window.B = (far, b, to, n) => {
      place(far, b, to);
      const both = fxPass(4 * n, true, true), wallOnly = fxPass(4 * n, true, false), veilOnly = fxPass(4 * n, false, true);
      const none = fxPass(4 * n, false, false);
      return { depth: storm.inside(), calls: both.calls - none.calls, both: both.ms - none.ms, wall: wallOnly.ms - none.ms,
        veil: veilOnly.ms - none.ms, frame: time(n, true), bare: time(n, false), size: [G.S.rw, G.S.rh] };
    };
  });
  console.log(`storm wall and veil at 1280 x 720; the effects pass ${4 * FRAMES} times, the whole frame ${FRAMES} times`);
  console.log('view                      depth  storm calls  wall+veil ms  wall ms  veil ms  frame ms  frame ms without  (render size)');
  for (const [name, far, b, to] of [['inside the eye, 4500 m in', -4500, 0.7, 1000], ['out in the storm, 1200 m', 1200, 2.4, -1000]]) {
    const r = await h.eval(([far, b, to, n]) => B(far, b, to, n), [far, b, to, FRAMES], { timeout: 900000 });
    const f = (v, n) => v.toFixed(1).padStart(n);
    console.log(`${name.padEnd(24)}  ${r.depth.toFixed(2).padStart(5)}  ${String(r.calls).padStart(11)}  ${f(r.both, 12)}  ${f(r.wall, 7)}  ${f(r.veil, 7)}  ${f(r.frame, 8)}  ${f(r.bare, 16)}  (${r.size.join(' x ')})`);
  }
} finally {
  await h.close();
}
