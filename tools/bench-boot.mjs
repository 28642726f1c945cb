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
import { appEnv, launch, startXvfb, waitFor, x11 } from '../tests/app/harness.mjs';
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

// The splash bar's track (a 2 px line) in a window of w x h, laid out by chromium.
async function trackAt(w, hh) {
  const h = await open({ width: w, height: hh });
  try {
    await h.goto('/index.html');
    return await h.eval(() => {
      const r = document.querySelector('#load .track').getBoundingClientRect();
      return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width) };
    });
  } finally {
    await h.close();
  }
}

// How far the splash bar is filled, 0..100, read off the screen: its fill runs from
// ice blue to white over a dark track.
function barSeen(display, g, t) {
  const txt = x11(display, 'import', ['-window', 'root', '-crop', `${t.w}x1+${g.x + t.x}+${g.y + t.y}`, '-depth', '8', 'txt:-']);
  let lit = 0, n = 0;
  for (const m of txt.matchAll(/\((\d+),(\d+),(\d+)/g)) {
    n++;
    if (Number(m[1]) + Number(m[2]) + Number(m[3]) > 420) lit++;
  }
  return n ? (100 * lit) / n : 0;
}

// The splash's steps by the bar's stops (see boot): each starts when the bar first
// reaches its stop.
const STOPS = [['mountains', 3], ['clouds', 63], ['sky', 71], ['jets', 79], ['crew, menus', 84],
  ['systems, first frame', 88], ['home', 95]];

async function appRun(ref, display, track) {
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-bench-'));
  const shot = path.join(home, 'shot.png');
  const t0 = Date.now();
  const run = launch(exe, appEnv(display, home));
  try {
    const { g } = await waitFor('the window to map', () => mappedWindow(display), 60000);
    if (!track || g.w !== track.size[0] || g.h !== track.size[1]) console.error(`app window ${g.w}x${g.h} at ${g.x},${g.y}`);
    const mapped = Date.now() - t0;
    // The bar, polled until the splash is gone: full, and then no longer there. Where
    // the window is not the size the bar was laid out for, the home screen is known by
    // its likeness to chromium's picture instead.
    const seen = {};
    let polls = 0, read = false;
    // A start that outlasts the wait still reports the steps it was seen to take.
    const reached = await waitFor('the home screen', () => {
      if (run.code !== undefined) throw new Error('the app ended: ' + run.stderr);
      const now = mappedWindow(display);
      const w = now ? now.g : g;
      if (track && w.w === track.size[0] && w.h === track.size[1]) {
        read = true;
        const pc = barSeen(display, w, track), t = Date.now() - t0;
        for (const [name, at] of STOPS) if (pc >= at && seen[name] === undefined) seen[name] = t;
        // Full, or seen nearly full, and now gone: the white-out may fall between polls.
        const late = seen.home !== undefined || seen['systems, first frame'] !== undefined;
        if (late && pc < 50) {
          if (seen.home === undefined) seen.home = t;
          return true;
        }
        return false;
      }
      if (read || ++polls % 5) return false;
      return unlike(windowShot(display, w, shot), ref) < HOME_LIKE;
    }, 600000).then(() => true, (err) => { console.error(`app: ${err.message}`); return false; });
    const end = reached ? Date.now() - t0 : NaN;
    // Each step's time: from its stop to the next one seen (a step too quick for the
    // polling shares its time with the one before).
    const steps = [];
    const at = STOPS.map(([name]) => [name, seen[name]]).filter(([, v]) => v !== undefined);
    for (let i = 0; i < at.length; i++) steps.push([at[i][0], (i + 1 < at.length ? at[i + 1][1] : end) - at[i][1]]);
    return { mapped, homeMs: end, steps, first: at.length ? at[0][1] : NaN };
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
    const track = { ...(await trackAt(WINDOW.w, WINDOW.h)), size: [WINDOW.w, WINDOW.h] };
    for (let i = 0; i < RUNS; i++) app.push(await appRun(ref, x.display, track));
    const a = median(app.map((r) => r.homeMs)), b = median(chrome.map((r) => r.launchMs));
    console.log(`app: window mapped after ${median(app.map((r) => r.mapped))} ms, launch to home ${a} ms ` +
      `(median of ${RUNS}; seen by screen polling, so up to a poll later)`);
    console.log(`app / chromium launch to home: ${(a / b).toFixed(2)} (goal 1.10 or less)`);
    const named = app[0].steps.map(([name]) => name);
    if (named.length) {
      console.log(`app steps, by the splash bar on screen (median of ${RUNS}): launch to the bar moving ` +
        `${median(app.map((r) => r.first)).toFixed(0)} ms, ` +
        named.map((n) => `${n} ${stepMs(app, n).toFixed(0)} ms`).join(', ') + ' (home: until the splash is gone)');
    } else {
      console.log('app steps: the window is not the size the bar was laid out for; no steps read');
    }
  } finally {
    x.proc.kill();
  }
}
