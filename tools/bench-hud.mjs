// Cost of the HUD: microseconds per `hud` frame (record, hooks, drawing on a recording
// context) with 0, 10 and 30 targets and 10 marks; per cockpit screens redraw; the heap
// kept over 10,000 frames; and in headless chromium at 1280 x 720 the milliseconds per
// HUD frame drawn on a real canvas at pixel ratio 1 and 2.
// Run: node --expose-gc tools/bench-hud.mjs   (SKARVEL_NO_BROWSER=1 skips the browser part)
import { Vector3, Quaternion } from 'three';
import * as W from '../tests/page/hud/fixture.js';
import { hud, hudData, drawScreens } from '../page/scripts/ui/hud.js';
import { plug } from '../page/scripts/core/plug.js';

const { S, DT } = W;
const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figures)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };

W.fakePage();
W.recCanvas(1280, 720);
let marks = 0;
const MARKS = [];
for (let i = 0; i < 10; i++) MARKS.push({ p: new Vector3(), n: 'Mark ' + i, c: i % 2 ? 'gold' : 'blue', arrow: true });
plug({ id: 'bench-hud', hud: (h) => { for (let i = 0; i < marks; i++) h.marks.push(MARKS[i]); } });

const turn = new Quaternion().setFromAxisAngle(new Vector3(0, 1, 0), 0.002);
function world(n) {
  const me = W.fleet(n + 1);
  S.mode = 'play';
  for (const p of S.planes) if (p !== me) p.foe = true;
  S.target = S.planes.find((p) => p.foe) || null;
  W.run(60 * DT);
  return me;
}
// One frame of the display without the simulation: the planes move on, the jet turns.
function frame(me, cp = false) {
  S.time += DT;
  for (const p of S.planes) p.pos.addScaledVector(p.vel, DT);
  me.q.premultiply(turn);
  me.axes();
  me.vel.copy(me.f).multiplyScalar(me.sp);
  for (let i = 0; i < marks; i++) MARKS[i].p.copy(me.pos).addScaledVector(me.f, 500 + 300 * i).addScaledVector(me.r, (i - 5) * 400);
  W.follow(me, 12);
  W.onPage(() => hud(DT, cp));
}

function time(name, n, fn) {
  for (let i = 0; i < 3000; i++) fn(i);
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < n; i++) fn(i);
  const us = Number(process.hrtime.bigint() - t0) / n / 1000;
  console.log(`${name.padEnd(44)} ${us.toFixed(1).padStart(8)} µs`);
}

for (const n of [0, 10, 30]) {
  const me = world(n);
  marks = 0;
  time(`hud, ${n} targets`, 3000, () => frame(me));
  marks = 10;
  time(`hud, ${n} targets and 10 marks`, 3000, () => frame(me));
}

{
  const me = world(30);
  marks = 10;
  frame(me);
  const scr = { x: new W.Rec(), tx: { needsUpdate: false } };
  time('cockpit screens redraw, 30 targets', 3000, () => drawScreens(scr, hudData()));
  S.cockpit = { ctx: scr.x, tex: scr.tx };
  for (let i = 0; i < 3000; i++) frame(me, i % 2 === 0);
  const h0 = used();
  for (let i = 0; i < 10000; i++) frame(me, i % 2 === 0);
  console.log(`heap kept over 10,000 frames, 30 targets       ${((used() - h0) / 1024).toFixed(1).padStart(8)} KiB`);
  S.cockpit = null;
}

// The browser: the page's own canvas at 1280 x 720, a busy record drawn in a loop.
async function browser() {
  const { chromium } = await import('playwright-core');
  const { serve, chromiumPath, CHROMIUM_ARGS } = await import('../tests/browser/harness.js');
  const server = await serve();
  const b = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
  try {
    for (const ratio of [1, 2]) {
      const ctx = await b.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: ratio });
      const page = await ctx.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/test/hud.html?test`);
      await page.waitForFunction('window.T && T.ready', null, { timeout: 120000 });
      const ms = await page.evaluate(() => {
        const r = T.record();
        r.bank = 0.3; r.pitch = 0.1; r.lock = 1; r.lockP = 0.4; r.lead = [660, 380, true]; r.rng = 0.6;
        for (let i = 0; i < 30; i++) {
          r.targets.push({ s: [100 + 37 * i, 120 + 13 * (i % 17), true], d: 800 + 300 * i, vc: 40, az: 0, sel: i === 0,
            part: false, lit: false, name: i % 3 ? '' : 'Bandit ' + i, claim: null });
        }
        for (let i = 0; i < 10; i++) r.marks.push({ s: [200 + 90 * i, 500, true], n: 'Mark ' + i, c: 'gold' });
        r.timers.push(['NEXT WAVE 0:42   N: START NOW', 'amb']);
        for (let i = 0; i < 60; i++) T.draw(r);
        const n = 400, t0 = performance.now();
        for (let i = 0; i < n; i++) { r.t = i / 60; T.draw(r); }
        // Reading one pixel waits for the drawing to finish.
        T.pixels(0, 0, 1, 1);
        return (performance.now() - t0) / n;
      });
      console.log(`chromium 1280 x 720, ratio ${ratio}: HUD frame, 30 targets ${ms.toFixed(3).padStart(8)} ms`);
      await ctx.close();
    }
  } finally {
    await b.close();
    server.close();
  }
}

if (!process.env.SKARVEL_NO_BROWSER) await browser();
