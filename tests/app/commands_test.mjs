// The page's own commands in the built app, under a virtual display with a
// window manager (full screen needs one):
//
//   node commands_test.mjs <skarvel-commands-fixture>
//
// The page asks for the version, toggles full screen twice and saves a 5 MB
// film; the film must arrive intact in the Downloads folder that the user's
// XDG settings name. Waits poll a condition with a deadline; a failure saves a
// screenshot to tests/artifacts/.
import { spawn, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';

const here = path.dirname(fileURLToPath(import.meta.url));
const artifacts = path.resolve(here, '../artifacts');
const SCREEN = { w: 1920, h: 1080 };
const WINDOW = { w: 1440, h: 860 };
const FILM_BYTES = 5 * 1024 * 1024;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, fn, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function startXvfb() {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${SCREEN.w}x${SCREEN.h}x24`, '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let text = '';
    x.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve({ proc: x, display: ':' + text.trim() });
    });
    x.on('exit', (code) => reject(new Error('Xvfb ended with ' + code)));
  });
}

const x11 = (display, cmd, args) =>
  execFileSync(cmd, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });

// The window manager is up once it has claimed the root window's supporting-WM property.
async function startWindowManager(display, home) {
  const wm = spawn('openbox', ['--sm-disable'], {
    env: { PATH: process.env.PATH, DISPLAY: display, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config') },
    stdio: 'ignore',
  });
  await waitFor('the window manager', () => {
    try {
      return /window id/.test(x11(display, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']));
    } catch {
      return false;
    }
  }, 20000);
  return wm;
}

function appEnv(display, home) {
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_RUNTIME_DIR: path.join(home, 'run'),
    DISPLAY: display,
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
  };
  if (process.getuid && process.getuid() === 0) env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = '1';
  mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
  return env;
}

function launch(exe, env) {
  const p = spawn('dbus-run-session', ['--', exe], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  const out = { stdout: '', stderr: '', code: undefined };
  p.stdout.on('data', (d) => (out.stdout += d));
  p.stderr.on('data', (d) => (out.stderr += d));
  out.exited = new Promise((r) => p.on('exit', (code, signal) => r((out.code = code ?? signal))));
  out.stop = async () => {
    if (out.code !== undefined) return;
    try {
      process.kill(-p.pid, 'SIGTERM');
    } catch {}
    await Promise.race([out.exited, sleep(5000)]);
    try {
      process.kill(-p.pid, 'SIGKILL');
    } catch {}
  };
  return out;
}

function screenshot(display) {
  try {
    mkdirSync(artifacts, { recursive: true });
    const file = path.join(artifacts, 'app-commands.png');
    x11(display, 'import', ['-window', 'root', file]);
    console.error('screenshot saved to', file);
  } catch (e) {
    console.error('no screenshot:', e.message);
  }
}

function report(run) {
  const line = run.stdout.split('\n').find((l) => l.startsWith('fixture-report '));
  return line ? JSON.parse(line.slice('fixture-report '.length)).results : null;
}

// The page's film, made the same way: xorshift32 from a fixed seed.
function film() {
  const bytes = new Uint8Array(FILM_BYTES);
  let x = 0x9e3779b9;
  for (let i = 0; i < bytes.length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    bytes[i] = x & 0xff;
  }
  return bytes;
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

async function main(exe) {
  const x = await startXvfb();
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-commands-'));
  // The user's folders name a Downloads folder of their own; ~/Downloads exists too and must stay empty.
  const films = path.join(home, 'Films');
  mkdirSync(films);
  mkdirSync(path.join(home, 'Downloads'));
  mkdirSync(path.join(home, '.config'), { recursive: true });
  writeFileSync(path.join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Films"\n');
  let wm;
  let run;
  try {
    wm = await startWindowManager(x.display, home);
    run = launch(exe, appEnv(x.display, home));
    const r = await waitFor('the page to report', () => {
      if (run.code !== undefined) throw new Error(`the app ended (${run.code}) before the page reported`);
      return report(run);
    });

    assert.deepEqual(r.version, { ok: '1.0.0' }, 'version');
    assert.deepEqual(r.caseMatters, { error: 'not handled' }, 'a name in other case is not a command');

    const fs = r.fullScreen;
    assert.deepEqual(fs.answers, [{ ok: null }, { ok: null }], 'full_screen answers');
    assert.deepEqual(fs.start, [WINDOW.w, WINDOW.h], 'the window before');
    assert.deepEqual(fs.full, [SCREEN.w, SCREEN.h], 'full screen covers the screen');
    assert.deepEqual(fs.back, fs.start, 'the second toggle goes back where it began');

    const want = film();
    const first = path.join(films, 'Skarvel Test Film.webm');
    assert.deepEqual(r.film.first, { ok: first }, 'the first save');
    assert.deepEqual(r.film.second, { ok: path.join(films, 'Skarvel Test Film 2.webm') }, 'the second save');
    assert.deepEqual(r.film.notFilm, { error: 'not a film' });
    assert.deepEqual(r.film.json, { error: 'nothing to save' });
    assert.equal(r.film.sha256, sha256(want), 'the page made the expected film');
    const got = readFileSync(first);
    assert.equal(got.length, FILM_BYTES, 'film length');
    assert.equal(sha256(got), sha256(want), 'film bytes');
    assert.deepEqual(readdirSync(films).sort(), ['Skarvel Test Film 2.webm', 'Skarvel Test Film.webm']);
    assert.deepEqual(readdirSync(path.join(home, 'Downloads')), []);
    console.log('commands: version, full screen twice, a 5 MB film saved intact');
  } catch (e) {
    screenshot(x.display);
    if (run) console.error(run.stderr);
    throw e;
  } finally {
    if (run) await run.stop();
    if (wm) wm.kill();
    x.proc.kill();
    rmSync(home, { recursive: true, force: true });
  }
}

try {
  await main(process.argv[2]);
  console.log('1 passed, 0 failed');
} catch (e) {
  console.error(e.stack || e);
  console.log('0 passed, 1 failed');
  process.exit(1);
}
