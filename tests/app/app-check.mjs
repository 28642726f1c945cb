// The built app under a virtual display of its own.
//
//   node app-check.mjs window   <skarvel-fixture>
//   node app-check.mjs failures <skarvel-fixture> <skarvel-nopage> <skarvel>
//   node app-check.mjs real     <skarvel>
//
// "window": the window's title, size, centring, smallest size and first colour,
// and what the fixture page reports from the app origin (assets, storage, the
// bridge, refused navigation, the microphone granted to the page alone, over
// WebKit's fake capture devices), twice, so that storage is seen to persist.
// "failures": the fatal start-up paths and their exit status 101, and the app
// itself, which has its page and starts.
// "real": the app on its own page reaches the home screen, and its picture matches
// the one headless chromium draws of the same page at the same size.
// Waits poll a condition with a deadline; a failure saves a screenshot to tests/artifacts/.
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { SCREEN, appEnv, launch, report, screenshot, startXvfb, waitFor, within, x11 } from './harness.mjs';
import { open as openBrowser, ARTIFACTS } from '../browser/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const WINDOW = { w: 1440, h: 860, minW: 900, minH: 560 };
const BACKGROUND = '#0C1A27';
const MARK = '#D03030'; // the fixture page's marker at the window's top left

function findWindow(display) {
  try {
    return x11(display, 'xdotool', ['search', '--onlyvisible', '--name', '^Skarvel$']).trim().split('\n')[0] || null;
  } catch {
    return null; // xdotool answers 1 when nothing matches
  }
}

function geometry(display, id) {
  const info = x11(display, 'xwininfo', ['-id', id]);
  const num = (label) => Number(info.match(new RegExp(label + ':\\s+(-?\\d+)'))[1]);
  return {
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    w: num('Width'),
    h: num('Height'),
    viewable: /Map State: IsViewable/.test(info),
  };
}

// The app's window once it is mapped, with its geometry; a window that goes
// away between the search and the query is looked for again.
export function mappedWindow(display) {
  const id = findWindow(display);
  if (!id) return null;
  try {
    const g = geometry(display, id);
    return g.viewable ? { id, g } : null;
  } catch {
    return null;
  }
}

export function pixel(display, x, y) {
  const txt = x11(display, 'import', ['-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']);
  return (txt.match(/#[0-9A-F]{6}/i) || ['?'])[0].toUpperCase();
}

// A foreign origin the page tries to reach; it must never be asked for anything.
function foreignServer() {
  return new Promise((resolve) => {
    const hits = [];
    const server = createServer((req, res) => {
      hits.push(req.url);
      res.end('<h1>foreign</h1>');
    });
    server.listen(0, '127.0.0.1', () => resolve({ server, hits, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

async function windowRun(exe, display, home, foreign, round) {
  const run = launch(exe, appEnv(display, home, { SKARVEL_FIXTURE_FOREIGN: foreign.url }));
  try {
    const { id, g } = await waitFor('the window to map', () => mappedWindow(display));
    if (round === 1) {
      assert.equal(x11(display, 'xdotool', ['getwindowname', id]).trim(), 'Skarvel');
      assert.deepEqual([g.w, g.h], [WINDOW.w, WINDOW.h], 'opening size');
      assert.deepEqual([g.x, g.y], [(SCREEN.w - WINDOW.w) / 2, (SCREEN.h - WINDOW.h) / 2], 'centred');
      const hints = x11(display, 'xprop', ['-id', id, 'WM_NORMAL_HINTS']);
      assert.match(hints, new RegExp(`minimum size: ${WINDOW.minW} by ${WINDOW.minH}`), hints);
      const icon = x11(display, 'xprop', ['-id', id, '-notype', '_NET_WM_ICON']);
      for (const size of [32, 128]) assert.match(icon, new RegExp(`Icon \\(${size} x ${size}\\)`), 'window icon');
      // Where the page draws nothing, the window shows its own background colour.
      assert.equal(pixel(display, g.x + g.w / 2, g.y + g.h / 2), BACKGROUND, 'first colour');
    }
    await waitFor('the page to paint its marker', () => pixel(display, g.x + 10, g.y + 10) === MARK);
    const results = await waitFor('the page to report', () => report(run));
    return { results, run };
  } catch (e) {
    screenshot(display, `window-${round}`);
    console.error(run.stderr);
    throw e;
  } finally {
    await run.stop();
    await waitFor('the window to go', () => findWindow(display) === null, 10000);
  }
}

function checkReport(r, round) {
  const expected = {
    bridge: true,
    origin: 'skarvel://app',
    secure: true,
    importMap: 42,
    json: [200, 'application/json', 3],
    text: [200, 'text/plain; charset=utf-8', 'plain text asset\n'],
    module: 'text/javascript; charset=utf-8',
    font: { status: 200, type: 'font/woff2', size: 21160, chunks: true },
    image: [64, 48],
    missing: [404, 0],
    fontFace: 1,
    localStorage: 'kept',
    storedBefore: round === 1 ? null : 'kept',
    indexedDB: 7,
    unknown: 'not handled',
    caseMatters: 'not handled',
    echo: { a: [1, 'two', null], s: '\u2028</script>' },
    raw: { raw: true, bytes: [0, 1, 2, 255, 254], name: 'A%20film.webm' },
    channel: true,
    afterReload: '0,1,2',
    rawWithoutToken: [403, "refused: not the app's page"],
    invokePathByGet: 404,
    foreignFrame: 'about:blank',
    popup: true,
    audio: 'running',
    microphone: [['audio', 'live']],
    camera: 'NotAllowedError',
    frameMicrophone: ['NotAllowedError', 'null'],
    topNavigation: 'stayed',
  };
  for (const [k, v] of Object.entries(expected)) assert.deepEqual(r[k], v, `page check "${k}"`);
  // The game needs WebGL 2 with float colour buffers.
  assert.ok(Array.isArray(r.webgl2), `WebGL 2: ${JSON.stringify(r.webgl2)}`);
  console.log(`round ${round}: page checks pass; WebGL: ${JSON.stringify(r.webgl2)}`);
}

async function windowChecks(exe) {
  const x = await startXvfb();
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-app-'));
  const foreign = await foreignServer();
  try {
    for (const round of [1, 2]) {
      const { results } = await windowRun(exe, x.display, home, foreign, round);
      checkReport(results, round);
    }
    assert.deepEqual(foreign.hits, [], 'the foreign origin was reached');
    console.log('window: title, size, centring, smallest size, first colour pass');
  } finally {
    foreign.server.close();
    x.proc.kill();
    rmSync(home, { recursive: true, force: true });
  }
}

async function expectFatal(exe, env, pattern, what) {
  const run = launch(exe, env);
  await within(run.exited, 20000);
  await run.stop();
  const lines = run.stderr.split('\n').filter((l) => l && !l.startsWith('dbus-daemon'));
  assert.equal(run.code, 101, `${what}: exit status (stderr: ${run.stderr})`);
  assert.equal(lines.length, 1, `${what}: one line on standard error, got ${JSON.stringify(lines)}`);
  assert.match(lines[0], pattern, what);
  console.log(`${what}: ${lines[0]}`);
}

// The app starts: its window maps and it is still running a while after.
async function expectRunning(exe, env, display) {
  const run = launch(exe, env);
  try {
    await waitFor('the window to map', () => run.code !== undefined || mappedWindow(display), 60000);
    const ended = await within(run.exited, 3000);
    assert.equal(run.code, undefined, `the app ended with ${ended}: ${run.stderr}`);
    console.log('the app with its page: the window maps and the app runs on');
  } finally {
    await run.stop();
    await waitFor('the window to go', () => findWindow(display) === null, 10000);
  }
}

async function failureChecks(fixture, nopage, app) {
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-app-'));
  const x = await startXvfb();
  try {
    const noDisplay = appEnv(null, home);
    await expectFatal(fixture, noDisplay, /^Skarvel could not start: no display/, 'no display');
    await expectFatal(fixture, appEnv(':987', home), /^Skarvel could not start: cannot open the display :987$/,
      'unreachable display');
    // The app itself has its page: on a display it opens its window and keeps running.
    await expectRunning(app, appEnv(x.display, home), x.display);
    // A page without its entry file: the context is refused before any window.
    await expectFatal(nopage, appEnv(x.display, home),
      /^the generated context failed during creation: the window's page \/index\.html is not among the embedded assets$/,
      'no entry page');
    assert.equal(findWindow(x.display), null, 'a window was left');
  } finally {
    x.proc.kill();
    rmSync(home, { recursive: true, force: true });
  }
}

// A picture's likeness to another: the root-mean-square difference of the two,
// both shrunk to a thumbnail, 0 for the same and 1 for opposites.
export function unlike(a, b) {
  const args = [a, b].map((f) => `${f}[48x29!]`);
  try {
    execFileSync('compare', ['-metric', 'RMSE', ...args, 'null:'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    return 0;
  } catch (e) {
    // compare answers 1 when the pictures differ and writes the figure to stderr.
    const m = /\(([\d.e-]+)\)/.exec(String(e.stderr));
    if (!m) throw e;
    return Number(m[1]);
  }
}

export const HOME_LIKE = 0.1;

// Headless chromium's picture of the home screen, at the app window's size.
export async function browserHome(file) {
  const h = await openBrowser({ width: WINDOW.w, height: WINDOW.h });
  try {
    await h.goto('/index.html');
    await h.until('!document.getElementById("home").hidden && document.getElementById("load").hidden', 300000);
    // Two frames of the whole game in software: beside busy browsers one alone has outlasted half a minute.
    await h.page.waitForFunction(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))), null, { timeout: 120000 })
      .catch((e) => { throw new Error(`chromium's home screen drew no two frames in 120 s: ${e.message}`); });
    await h.page.screenshot({ path: file, timeout: 120000 });
    return await h.eval(() => Math.round(performance.getEntriesByName('skarvel-home')[0].startTime));
  } finally {
    await h.close();
  }
}

export function windowShot(display, g, file) {
  x11(display, 'import', ['-window', 'root', '-crop', `${g.w}x${g.h}+${g.x}+${g.y}`, '+repage', file]);
  return file;
}

// The app on the real page: its window opens as configured, the splash gives way
// to the home screen, and the picture is the one the browser draws (not to the pixel:
// the jet behind the menu keeps moving).
async function realWindow(app) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const ref = path.join(ARTIFACTS, 'browser-home.png');
  const shot = path.join(ARTIFACTS, 'app-home.png');
  const browserMs = await browserHome(ref);
  const x = await startXvfb();
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-app-'));
  const started = Date.now();
  const run = launch(app, appEnv(x.display, home));
  try {
    const { g } = await waitFor('the window to map', () => mappedWindow(x.display), 60000);
    assert.deepEqual([g.w, g.h, g.x, g.y], [WINDOW.w, WINDOW.h, (SCREEN.w - WINDOW.w) / 2, (SCREEN.h - WINDOW.h) / 2]);
    let last = 1;
    await waitFor('the home screen', () => {
      assert.equal(run.code, undefined, 'the app ended: ' + run.stderr);
      last = unlike(windowShot(x.display, g, shot), ref);
      return last < HOME_LIKE;
    }, 240000);
    const appMs = Date.now() - started;
    console.log(`the app shows the home screen like the browser (difference ${last.toFixed(3)}); ` +
      `launch to home ${appMs} ms in the app, navigation to home ${browserMs} ms in chromium`);
    // Kept beside the browser's picture for a look by eye.
    console.log('pictures kept:', path.relative(process.cwd(), shot), path.relative(process.cwd(), ref));
  } catch (e) {
    screenshot(x.display, 'real-failed');
    console.error(run.stderr);
    throw e;
  } finally {
    await run.stop();
    x.proc.kill();
    rmSync(home, { recursive: true, force: true });
  }
}

// Run as a command; imported (by the start-up benchmark) it only lends its helpers.
if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [mode, ...exes] = process.argv.slice(2);
  try {
    if (mode === 'real') await realWindow(exes[0]);
    else if (mode === 'window') await windowChecks(exes[0]);
    else if (mode === 'failures') await failureChecks(...exes);
    else throw new Error('mode must be window, failures or real');
    console.log('1 passed, 0 failed');
  } catch (e) {
    console.error(e.stack || e);
    console.log('0 passed, 1 failed');
    process.exit(1);
  }
}
