// What the app tests share: a virtual display of their own, the app started
// the way a desktop session would, waits on conditions, screenshots on failure.
// Importing this starts nothing.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const artifacts = path.resolve(here, '../artifacts');
export const SCREEN = { w: 1920, h: 1080 };

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The promise, or undefined after ms; the timer does not outlive it.
export function within(promise, ms) {
  let timer;
  return Promise.race([promise, new Promise((r) => (timer = setTimeout(r, ms)))]).finally(() => clearTimeout(timer));
}

export async function waitFor(what, fn, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Xvfb picks a free display and names it on fd 3. Without -noreset it resets
// whenever its last client goes, and a client that connects meanwhile (the app
// starting just as a probe of the window ends) is refused.
export function startXvfb(screen = SCREEN) {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${screen.w}x${screen.h}x24`, '-nolisten', 'tcp', '-noreset'], {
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

// A window manager on the display (full screen and frames need one), up once it
// has claimed the root window's supporting-WM property. Margins stand for a
// desktop's panels: the manager leaves them out of the work area it announces.
export async function startWindowManager(display, home, margins = null) {
  const args = ['--sm-disable'];
  if (margins) {
    const side = (k) => `<${k}>${margins[k] ?? 0}</${k}>`;
    const file = path.join(home, 'openbox-rc.xml');
    writeFileSync(file, '<?xml version="1.0" encoding="UTF-8"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">' +
      `<margins>${['top', 'bottom', 'left', 'right'].map(side).join('')}</margins></openbox_config>\n`);
    args.push('--config-file', file);
  }
  const wm = spawn('openbox', args, {
    env: { PATH: process.env.PATH, DISPLAY: display, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config') },
    stdio: 'ignore',
  });
  try {
    await waitFor('the window manager', () => {
      if (wm.exitCode !== null) throw new Error(`the window manager ended with ${wm.exitCode}`);
      try {
        return /window id/.test(x11(display, 'xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']));
      } catch {
        return false;
      }
    }, 20000);
  } catch (e) {
    wm.kill();
    throw e;
  }
  return wm;
}

// What a desktop session gives the app; the sandbox switch only when running as root.
export function appEnv(display, home, extra = {}) {
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_RUNTIME_DIR: path.join(home, 'run'),
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
    ...sanitizerOptions(),
    ...extra,
  };
  if (display) env.DISPLAY = display;
  if (process.getuid && process.getuid() === 0) env.WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS = '1';
  mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
  return env;
}

// In a sanitizer build ctest sets these; the app gets them too, so that a
// finding in it stops it and leaves a report (see sanitizerReport).
const SANITIZER_OPTIONS = ['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS', 'TSAN_OPTIONS'];
function sanitizerOptions() {
  return Object.fromEntries(SANITIZER_OPTIONS.filter((k) => process.env[k]).map((k) => [k, process.env[k]]));
}

// Each launch writes its reports to a folder of its own (beside the run's
// other reports when the options name a log_path), so a test knows its own.
function reportFolder(env) {
  const logged = SANITIZER_OPTIONS.map((k) => /(?:^|:)log_path=([^:]+)/.exec(env[k] || '')).find(Boolean);
  if (!logged) return null;
  const parent = path.dirname(logged[1]);
  mkdirSync(parent, { recursive: true });
  const dir = mkdtempSync(path.join(parent, 'app-'));
  for (const k of SANITIZER_OPTIONS) {
    if (env[k]) env[k] = env[k].replace(/(^|:)log_path=[^:]+/, `$1log_path=${path.join(dir, 'report')}`);
  }
  return dir;
}

// A sanitizer report's own lines; warnings that stop nothing do not count.
const FINDING = /^==\d+==ERROR: \w+Sanitizer|^WARNING: ThreadSanitizer|^SUMMARY: \w+Sanitizer|^\S+:\d+:\d+: runtime error: /m;

// The text of every report the run's app wrote (its folder and its stderr), or ''.
export function sanitizerReport(run) {
  const texts = [];
  if (FINDING.test(run.stderr)) texts.push(run.stderr);
  if (run.reports) {
    for (const f of readdirSync(run.reports)) {
      const text = readFileSync(path.join(run.reports, f), 'utf8');
      if (FINDING.test(text)) texts.push(`${f}:\n${text}`);
    }
  }
  return texts.join('\n');
}

// Whatever each test does with its runs, a report fails the test process.
const launched = [];
function failOnReports() {
  let failed = false;
  for (const run of launched) {
    if (run.reportSeen) continue;
    const text = sanitizerReport(run);
    if (text) {
      console.error('sanitizer report from the app:\n' + text);
      failed = true;
    }
  }
  if (failed) process.exitCode = 1;
}

// The app in a session bus of its own, in its own process group so that stop() ends all of it.
// stop() throws when the app left a sanitizer report.
export function launch(exe, env) {
  env = { ...env };
  const reports = reportFolder(env);
  const p = spawn('dbus-run-session', ['--', exe], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  const out = { stdout: '', stderr: '', code: undefined, reports };
  p.stdout.on('data', (d) => (out.stdout += d));
  p.stderr.on('data', (d) => (out.stderr += d));
  out.exited = new Promise((r) => p.on('exit', (code, signal) => r((out.code = code ?? signal))));
  out.stop = async () => {
    if (out.code === undefined) {
      try {
        process.kill(-p.pid, 'SIGTERM');
      } catch {}
      await within(out.exited, 5000);
      try {
        process.kill(-p.pid, 'SIGKILL');
      } catch {}
    }
    const text = sanitizerReport(out);
    if (text) {
      out.reportSeen = true;
      throw new Error('sanitizer report from the app:\n' + text);
    }
  };
  if (launched.length === 0) process.on('exit', failOnReports);
  launched.push(out);
  return out;
}

export const x11 = (display, cmd, args) =>
  execFileSync(cmd, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });

// Saves tests/artifacts/app-<name>.png; a failing test must still fail with its own error.
export function screenshot(display, name) {
  try {
    mkdirSync(artifacts, { recursive: true });
    const file = path.join(artifacts, `app-${name}.png`);
    x11(display, 'import', ['-window', 'root', file]);
    console.error('screenshot saved to', file);
  } catch (e) {
    console.error('no screenshot:', e.message);
  }
}

// The results a fixture page sent through "fixture_report", once it has.
export function report(run) {
  const line = run.stdout.split('\n').find((l) => l.startsWith('fixture-report '));
  return line ? JSON.parse(line.slice('fixture-report '.length)).results : null;
}
