// Cost of Last Seat's screen and of the rivals' decisions: in headless chromium at
// 1280 x 720 on the real page, milliseconds per overlay frame of a match at the drop
// (30 pilots, 23 jets) drawn on the page's own canvas, and the page's heap kept over
// 10,000 of them; in Node, microseconds per overlay frame on a canvas that draws
// nothing (the screen's own work) with the heap kept over 10,000 frames, and
// microseconds per `think` step of the rivals. Prints figures, asserts nothing.
// Run: node --expose-gc tools/bench-view.mjs   (SKARVEL_NO_BROWSER=1 skips the browser)
import { W, S, L, match, el } from '../tests/page/seat/fixture.js';
import * as view from '../page/scripts/seat/view.js';
import { think } from '../page/scripts/seat/minds.js';
import { alive, jets } from '../page/scripts/seat/game.js';
import { measure, done } from './bench-util.mjs';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figures)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const DT = W.DT;
const line = (name, v, unit) => console.log(`${name.padEnd(58)} ${v.toFixed(unit === 'KiB' ? 1 : 3).padStart(10)} ${unit}`);

// A 2D context that does nothing and allocates nothing.
const METRICS = { width: 0 };
const noop = () => {};
const ctx = { measureText: (t) => { METRICS.width = 8 * t.length; return METRICS; } };
for (const k of ['setTransform', 'clearRect', 'fillText', 'beginPath', 'moveTo', 'lineTo', 'arcTo', 'closePath', 'rect',
  'fill', 'arc', 'stroke', 'save', 'restore', 'clip', 'setLineDash']) ctx[k] = noop;
Object.assign(el('show'), { width: 0, height: 0, getContext: () => ctx });
globalThis.innerWidth = 1280;
globalThis.innerHeight = 720;

// The camera behind the player, as the seat camera puts it while he falls.
function camera() {
  const P = L.me, c = S.cam;
  c.position.set(P.pos.x, P.pos.y + 2.3, P.pos.z + 5.6);
  c.lookAt(P.pos.x, P.pos.y - 10, P.pos.z - 40);
  c.updateMatrixWorld(true);
}

match({ seed: 21 });
S.mode = 'play';
W.run(0.5);
camera();
console.log(`the match: ${alive().length} pilots, ${jets().length} jets`);
for (let i = 0; i < 3000; i++) view.frame(DT);
let t0 = process.hrtime.bigint();
const N = 10000;
for (let i = 0; i < N; i++) view.frame(DT);
line('Node: overlay frame on a canvas that draws nothing', Number(process.hrtime.bigint() - t0) / 1e3 / N, 'µs');
const h0 = used();
for (let i = 0; i < N; i++) view.frame(DT);
line('Node: heap kept over 10,000 overlay frames', (used() - h0) / 1024, 'KiB');
// Without collecting: what the frames allocate at all, and the collections it caused.
await measure('Node: overlay frame, allocation', N, () => view.frame(DT));
done();

// The rivals' decisions, a step at a time, on a match half a minute in (before the horn).
match({ seed: 21 });
W.run(30);
for (let i = 0; i < 3000; i++) { S.time += DT; L.t += DT; think(DT); }
t0 = process.hrtime.bigint();
for (let i = 0; i < N; i++) { S.time += DT; L.t += DT; think(DT); }
line(`Node: think step (${alive().length} pilots, ${jets().length} jets)`, Number(process.hrtime.bigint() - t0) / 1e3 / N, 'µs');

// The page: a match from the menu, the overlay alone drawn frame after frame.
async function browser() {
  const { chromium } = await import('playwright-core');
  const { serve, chromiumPath, CHROMIUM_ARGS } = await import('../tests/browser/harness.js');
  const server = await serve();
  const b = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
  try {
    const ctx2 = await b.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
    const page = await ctx2.newPage();
    page.setDefaultTimeout(600000);
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html?test`);
    await page.waitForFunction('window.G && document.getElementById("load").hidden', null, { timeout: 600000, polling: 500 });
    await page.click('#tabs [data-tab="menu"]');
    await page.click('#modes button[value="last"]');
    await page.click('#play');
    await page.evaluate(async () => {
      window.VW = await import('/scripts/seat/view.js');
      window.LS = await import('/scripts/seat/game.js');
      G.step();
      G.quiet(30, 1 / 60);
      G.step();
    });
    const cdp = await ctx2.newCDPSession(page);
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize;
    };
    const run = (n) => page.evaluate((n) => {
      const cv = document.getElementById('show');
      const g = cv.getContext('2d');
      const t0 = performance.now();
      for (let i = 0; i < n; i++) VW.frame(1 / 60);
      // Reading a pixel waits for the drawing to finish.
      g.getImageData(0, 0, 1, 1);
      return { ms: (performance.now() - t0) / n, pilots: LS.alive().length, jets: LS.jets().length };
    }, n);
    await run(600);
    const r = await run(2000);
    line(`chromium 1280 x 720: overlay frame (${r.pilots} pilots, ${r.jets} jets)`, r.ms, 'ms');
    await run(2000);
    const before = await heap();
    await run(10000);
    line('chromium: page heap kept over 10,000 overlay frames', ((await heap()) - before) / 1024, 'KiB');
    await ctx2.close();
  } finally {
    await b.close();
    server.close();
  }
}

if (!process.env.SKARVEL_NO_BROWSER) await browser();
