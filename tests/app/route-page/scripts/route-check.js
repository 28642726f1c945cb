// Builds the day's route of a fixed seed from the shipped height image, decoded and
// levelled as the game's loader does, and reports its checksum through the
// fixture-only command "fixture_report"; in a plain browser (no bridge) it only
// shows it.
import { N, CELL, decodeHeights, setHeights } from './render/world.js';
import { flatten } from './world/base.js';
import { Route } from './take/route.js';

export const SEED = 20270115;
const bridge = window.__SKARVEL__;
const what = document.getElementById('what');

async function heights() {
  const res = await fetch('data/height.png');
  if (!res.ok) throw new Error('data/height.png: HTTP ' + res.status);
  const bmp = await createImageBitmap(await res.blob(), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(N, N)
    : Object.assign(document.createElement('canvas'), { width: N, height: N });
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(bmp, 0, 0);
  const h = decodeHeights(ctx.getImageData(0, 0, N, N).data);
  flatten(h, N, CELL);
  setHeights(h);
}

async function run() {
  await heights();
  const t0 = performance.now();
  const R = new Route(SEED);
  return { seed: SEED, sum: R.sum(), n: R.n, ms: Math.round(performance.now() - t0) };
}

window.__route = run()
  .catch((e) => ({ error: String(e && e.stack ? e.stack : e) }))
  .then((results) => {
    what.textContent = JSON.stringify(results, null, 1);
    return bridge ? bridge.invoke('fixture_report', { results }).then(() => results) : results;
  });
