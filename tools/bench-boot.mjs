// Start-up figures: each start-up step, navigation to the home screen and launch to
// the home screen, in headless chromium and in the desktop app under a virtual
// display; the bytes the page streams on the way. Prints figures; asserts nothing.
//
//   node tools/bench-boot.mjs [path/to/skarvel] [runs]
//
// Both read the page's own timeline (its step measures and the home mark): chromium
// through playwright, the app through the line the shell prints when started with
// SKARVEL_BENCH_BOOT=1. Launch to home is the page's time origin plus its home mark,
// less the moment the browser or the app was started.
//
// Goal: the app within 1.1 times chromium's launch-to-home time.
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { open } from '../tests/browser/harness.js';
import { appEnv, launch, screenshot, startXvfb, waitFor } from '../tests/app/harness.mjs';
import { WINDOW, mappedWindow } from '../tests/app/app-check.mjs';
import { STEP_PREFIX } from '../page/scripts/core/steps.js';

const [exe, runsArg] = process.argv.slice(2);
const RUNS = Math.max(1, Number(runsArg) || 3);
const HOME = '!document.getElementById("home").hidden && document.getElementById("load").hidden';
const LINE = 'boot-steps ';
// The shell gives up 300 s after the page has loaded; the window maps well before.
const MAP_MS = 60000, LINE_MS = 330000;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const load = () => loadavg().map((n) => n.toFixed(1)).join(' ');

async function chromiumRun() {
  const t0 = Date.now();
  const h = await open({ width: WINDOW.w, height: WINDOW.h });
  try {
    await h.goto('/index.html');
    await h.until(HOME, 300000);
    const r = await h.eval(async (STEP) => {
      const nav = performance.getEntriesByType('navigation')[0];
      const res = performance.getEntriesByType('resource');
      const all = [nav, ...res];
      // The same module instance the page loaded: its anisotropy measurement.
      const { filtering } = await import('/scripts/render/filtering.js');
      // In the order the shell gives the app's: by start, the shorter first.
      const steps = performance.getEntriesByType('measure').filter((e) => e.name.startsWith(STEP))
        .sort((a, b) => a.startTime - b.startTime || a.duration - b.duration)
        .map((e) => ({ name: e.name.slice(STEP.length), start: e.startTime, ms: e.duration }));
      return {
        steps,
        probe: filtering.probe,
        origin: performance.timeOrigin,
        home: performance.getEntriesByName('skarvel-home')[0].startTime,
        bytes: all.reduce((n, e) => n + (e.decodedBodySize || 0), 0),
        files: all.length,
        biggest: res.sort((a, b) => b.decodedBodySize - a.decodedBodySize).slice(0, 4)
          .map((e) => [new URL(e.name).pathname, e.decodedBodySize]),
      };
    }, STEP_PREFIX);
    return { ...r, launch: r.origin + r.home - t0 };
  } finally {
    await h.close();
  }
}

// One start of the app with the setting: its line, read off its standard output.
async function appRun(display, n) {
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-bench-'));
  const t0 = Date.now();
  const run = launch(exe, appEnv(display, home, { SKARVEL_BENCH_BOOT: '1' }));
  const stage = (what) => `app run ${n}: ${what}`;
  const alive = () => {
    if (run.code !== undefined) throw new Error(stage(`the app ended (${run.code}): ${run.stderr}`));
    const said = /^skarvel: boot steps: .*$/m.exec(run.stderr);
    if (said) throw new Error(stage(said[0]));
  };
  try {
    await waitFor(stage('the window to map'), () => (alive(), mappedWindow(display)), MAP_MS);
    const mapped = Date.now() - t0;
    const text = await waitFor(stage('the boot-steps line'), () => {
      alive();
      return run.stdout.split('\n').find((l) => l.startsWith(LINE));
    }, LINE_MS);
    const seen = Date.now() - t0;
    const r = JSON.parse(text.slice(LINE.length));
    return { steps: r.steps, home: r.home, launch: r.origin + r.home - t0, mapped, late: seen - (r.origin + r.home - t0) };
  } catch (e) {
    screenshot(display, `bench-boot-${n}`);
    console.error(run.stderr.split('\n').filter((l) => l && !l.startsWith('dbus-daemon')).join('\n'));
    throw e;
  } finally {
    await run.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

// A figure over the runs: median, and the spread where there are several.
function figure(xs) {
  const v = xs.filter(Number.isFinite);
  if (!v.length) return '-';
  const m = median(v).toFixed(0);
  return v.length > 1 ? `${m} (${Math.min(...v).toFixed(0)}-${Math.max(...v).toFixed(0)})` : m;
}
const stepMs = (runs, name) => runs.map((r) => (r.steps.find((s) => s.name === name) || { ms: NaN }).ms);

function table(columns) {
  const names = [];
  for (const [, runs] of columns) for (const r of runs) for (const s of r.steps) if (!names.includes(s.name)) names.push(s.name);
  const rows = [['ms, median (min-max)', ...columns.map(([title]) => title)]];
  for (const name of names) rows.push([name, ...columns.map(([, runs]) => figure(stepMs(runs, name)))]);
  rows.push(['navigation to home', ...columns.map(([, runs]) => figure(runs.map((r) => r.home)))]);
  rows.push(['launch to home', ...columns.map(([, runs]) => figure(runs.map((r) => r.launch)))]);
  const width = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
  for (const r of rows) console.log('  ' + r.map((c, i) => (i ? c.padStart(width[i]) : c.padEnd(width[i]))).join('   '));
}

console.log(`load average at the start: ${load()}`);
const chrome = [];
for (let i = 0; i < RUNS; i++) chrome.push(await chromiumRun());
const c = chrome[0];
console.log(`streamed: ${(c.bytes / 1e6).toFixed(2)} MB in ${c.files} files; largest ` +
  c.biggest.map(([p, n]) => `${p} ${(n / 1e6).toFixed(2)} MB`).join(', '));
if (c.probe) {
  console.log(`chromium anisotropy probe: ${c.probe.plain.toFixed(1)} ms plain, ${c.probe.aniso.toFixed(1)} ms ` +
    `anisotropic: ${c.probe.ok ? 'kept' : 'left out'}`);
}

const columns = [[`chromium x${RUNS}`, chrome]];
if (!exe) {
  console.log('app: no executable given (node tools/bench-boot.mjs build/src/main/skarvel)');
} else {
  const x = await startXvfb();
  try {
    const app = [];
    for (let i = 0; i < RUNS; i++) app.push(await appRun(x.display, i + 1));
    columns.push([`app x${RUNS}`, app]);
    console.log(`app: window mapped after ${figure(app.map((r) => r.mapped))} ms; its line seen ` +
      `${figure(app.map((r) => r.late))} ms after the home mark (the shell asks every 100 ms)`);
    const ratio = median(app.map((r) => r.launch)) / median(chrome.map((r) => r.launch));
    console.log(`app / chromium launch to home: ${ratio.toFixed(2)} (goal 1.10 or less)`);
  } catch (e) {
    // Chromium's figures still print; the run ends failed, by the stage's name.
    console.error(e.message);
    process.exitCode = 1;
  } finally {
    x.proc.kill();
  }
}
table(columns);
console.log(`load average at the end: ${load()}`);
