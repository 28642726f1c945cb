// Start-up figures: time from navigation to the home screen in headless chromium,
// from launch to the home screen in the desktop app under a virtual display, and
// the bytes the page streams on the way. Prints figures; asserts nothing.
//
//   node tools/bench-boot.mjs [path/to/skarvel] [runs]
//
// Goal: the app within 1.1 times chromium's launch-to-home time.
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { open, ARTIFACTS } from '../tests/browser/harness.js';
import { appEnv, launch, startXvfb, waitFor } from '../tests/app/harness.mjs';
import { STEP_PREFIX } from '../page/scripts/core/steps.js';
import { WINDOW, HOME_LIKE, mappedWindow, unlike, windowShot } from '../tests/app/app-check.mjs';

const [exe, runsArg] = process.argv.slice(2);
const RUNS = Math.max(1, Number(runsArg) || 3);
const HOME = '!document.getElementById("home").hidden && document.getElementById("load").hidden';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function chromiumRun(shotFile) {
  const t0 = Date.now();
  const h = await open({ width: WINDOW.w, height: WINDOW.h });
  try {
    await h.goto('/index.html');
    await h.until(HOME, 300000);
    const launchMs = Date.now() - t0;
    const r = await h.eval(async (STEP) => {
      const nav = performance.getEntriesByType('navigation')[0];
      const res = performance.getEntriesByType('resource');
      const all = [nav, ...res];
      // The same module instance the page loaded: its anisotropy measurement.
      const { filtering } = await import('/scripts/render/filtering.js');
      const steps = performance.getEntriesByType('measure').filter((e) => e.name.startsWith(STEP))
        .map((e) => [e.name.slice(STEP.length), e.duration]);
      return {
        steps,
        probe: filtering.probe,
        homeMs: performance.getEntriesByName('skarvel-home')[0].startTime,
        bytes: all.reduce((n, e) => n + (e.decodedBodySize || 0), 0),
        files: all.length,
        biggest: res.sort((a, b) => b.decodedBodySize - a.decodedBodySize).slice(0, 4)
          .map((e) => [new URL(e.name).pathname, e.decodedBodySize]),
      };
    }, STEP_PREFIX);
    if (shotFile) {
      await h.page.waitForFunction(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
      await h.page.screenshot({ path: shotFile, timeout: 120000 });
    }
    return { ...r, launchMs };
  } finally {
    await h.close();
  }
}

async function appRun(ref, display) {
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-bench-'));
  const shot = path.join(home, 'shot.png');
  const t0 = Date.now();
  const run = launch(exe, appEnv(display, home));
  try {
    const { g } = await waitFor('the window to map', () => mappedWindow(display), 60000);
    const mapped = Date.now() - t0;
    await waitFor('the home screen', () => {
      if (run.code !== undefined) throw new Error('the app ended: ' + run.stderr);
      return unlike(windowShot(display, g, shot), ref) < HOME_LIKE;
    }, 300000);
    return { mapped, homeMs: Date.now() - t0 };
  } finally {
    await run.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

mkdirSync(ARTIFACTS, { recursive: true });
const ref = path.join(ARTIFACTS, 'bench-boot-browser.png');
const chrome = [];
for (let i = 0; i < RUNS; i++) chrome.push(await chromiumRun(i === 0 ? ref : null));
const c = chrome[0];
// Each start-up step: the median over the runs of that step's own time.
const stepMs = (runs, name) => median(runs.map((r) => (r.steps.find(([n]) => n === name) || [0, NaN])[1]));
console.log('chromium steps: ' + c.steps.map(([name]) => `${name} ${stepMs(chrome, name).toFixed(0)} ms`).join(', '));
console.log(`chromium: navigation to home ${median(chrome.map((r) => r.homeMs)).toFixed(0)} ms, ` +
  `launch to home ${median(chrome.map((r) => r.launchMs))} ms (median of ${RUNS})`);
console.log(`streamed: ${(c.bytes / 1e6).toFixed(2)} MB in ${c.files} files; largest ` +
  c.biggest.map(([p, n]) => `${p} ${(n / 1e6).toFixed(2)} MB`).join(', '));
if (c.probe) {
  console.log(`chromium anisotropy probe: ${c.probe.plain.toFixed(1)} ms plain, ${c.probe.aniso.toFixed(1)} ms ` +
    `anisotropic: ${c.probe.ok ? 'kept' : 'left out'}`);
}

if (!exe) {
  console.log('app: no executable given (node tools/bench-boot.mjs build/src/main/skarvel)');
} else {
  const x = await startXvfb();
  try {
    const app = [];
    for (let i = 0; i < RUNS; i++) app.push(await appRun(ref, x.display));
    const a = median(app.map((r) => r.homeMs)), b = median(chrome.map((r) => r.launchMs));
    console.log(`app: window mapped after ${median(app.map((r) => r.mapped))} ms, launch to home ${a} ms ` +
      `(median of ${RUNS}; seen by screen polling, so up to a poll later)`);
    console.log(`app / chromium launch to home: ${(a / b).toFixed(2)} (goal 1.10 or less)`);
  } finally {
    x.proc.kill();
  }
}
