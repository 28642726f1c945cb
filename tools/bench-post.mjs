// Prints what the clouds and the post chain cost per frame in headless chromium
// (software WebGL): the whole frame (scene, clouds, composite, post) and its parts
// (march, accumulation, composite, bloom, final pass) in milliseconds, at render
// sizes of 640 x 360 and 1280 x 720 for each quality. The view is from the ground
// up into a sky with cloud. Run:
//   node tools/bench-post.mjs [frames per figure, default 6]
import { open } from '../tests/browser/harness.js';

const n = Math.max(1, Number(process.argv[2]) || 6);
const VIEW = { x: 6560, z: 12940, agl: 100, pitch: 0.3, yaw: 0.5 };
// "auto" draws the clouds as "high" does; only the render scale differs.
const QUALITIES = [['low', 'low'], ['auto/high', 'high'], ['ultra', 'ultra']];
const PARTS = ['frame', 'march', 'accumulation', 'composite', 'bloom', 'final'];

for (const [width, height] of [[640, 360], [1280, 720]]) {
  const h = await open({ width, height });
  try {
    await h.goto('/test/clouds.html');
    await h.until('window.T && T.ready', 300000);
    console.log(`\n${width} x ${height}, ms per frame (mean of ${n})`);
    console.log(['quality', ...PARTS].map((s) => s.padStart(13)).join(''));
    for (const [name, q] of QUALITIES) {
      const r = await h.eval(([q, view, n]) => { T.quality(q); return T.bench({ cam: view }, n); }, [q, VIEW, n]);
      console.log([name, ...PARTS.map((p) => r[p].toFixed(2))].map((s) => String(s).padStart(13)).join(''));
    }
  } finally {
    await h.close();
  }
}
