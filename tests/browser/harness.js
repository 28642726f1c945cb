// The browser test layer: the page's folder served on loopback, Debian's
// chromium driven headless through playwright-core with software WebGL, and a
// screenshot kept in tests/artifacts/ whenever a test fails.
//
//   const h = await open({ width: 320, height: 180 });
//   await h.goto('/test/world.html');
//   await h.until('window.T && T.ready');
//   ...
//   await h.close();
//
// Paths under /test/ come from tests/browser/pages/, everything else from page/.
import http from 'node:http';
import fs from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '../..');
export const ARTIFACTS = path.join(ROOT, 'tests/artifacts');
const PAGE = path.join(ROOT, 'page');
const PAGES = path.join(here, 'pages');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.json': 'application/json', '.png': 'image/png', '.jpg': 'image/jpeg', '.css': 'text/css',
  '.woff2': 'font/woff2', '.mp3': 'audio/mpeg', '.svg': 'image/svg+xml',
};

export const CHROMIUM_ARGS = [
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];

// Resolves a request path inside one of the two roots, or null when it would leave it.
function resolve(urlPath) {
  let p;
  try {
    p = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  const [root, rest] = p.startsWith('/test/') ? [PAGES, p.slice(6)] : [PAGE, p.slice(1)];
  const file = path.resolve(root, rest || 'index.html');
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

export function serve() {
  const server = http.createServer(async (req, res) => {
    const file = resolve(req.url || '/');
    if (!file || req.method !== 'GET') {
      res.writeHead(404).end();
      return;
    }
    try {
      const body = await fs.readFile(file);
      res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

export function chromiumPath() {
  return process.env.SKARVEL_CHROMIUM || '/usr/bin/chromium';
}

// How long each stage of a test may take before it fails with the stage's name and a
// picture of the page. Beside other browsers drawing in software on a machine loaded
// five times past its cores, the game page took 100 s to boot, a sheet of thirteen
// jets drawn in one call over two minutes and a picture a minute. Node's limit per
// test file is a quarter hour, and a page fails its later stages at once after one has
// run out, so a stage that never ends fails its file long before that.
// Any call can set its own bound ({ timeout }); SKARVEL_STAGE_SCALE scales them all.
// A test's own calls on h.page (a click, a key) take playwright's timeout, set here to
// `action`: beside busy browsers a click waited over a minute for its button to hold still.
export const BOUNDS = { open: 120000, load: 240000, eval: 240000, until: 240000, shot: 180000, action: 120000, close: 30000 };
const SCALE = Number(process.env.SKARVEL_STAGE_SCALE) > 0 ? Number(process.env.SKARVEL_STAGE_SCALE) : 1;
// Time left after a stage's bound for playwright's own timer to report first, for the
// picture of a failed page, and for asking whether the page still answers at all.
const SLACK = 5000, FAILED_SHOT = 30000, ALIVE = 10000;

const bound = (kind, o) => Math.round((o && o.timeout > 0 ? o.timeout : BOUNDS[kind]) * SCALE);
const seconds = (ms) => `${Math.round(ms / 100) / 10} s`;

// A stage's name as a failure shows it: the expression or function, on one line.
export function stageName(kind, what) {
  let text = typeof what === 'function' ? String(what) : String(what ?? '');
  text = text.replace(/\s+/g, ' ').replace(/^(async\s*)?\(\s*\)\s*=>\s*/, '').trim();
  if (text.length > 80) text = text.slice(0, 77) + '...';
  return `${kind} ${text}`;
}

class StageTimeout extends Error {}
const isTimeout = (err) => err instanceof StageTimeout || (err && err.name === 'TimeoutError');

// Each stage's time, one line per stage, when SKARVEL_STAGE_LOG names a file: how the
// bounds above were chosen, and how to check them on another machine.
const STAGE_LOG = process.env.SKARVEL_STAGE_LOG;
const FILE = path.relative(ROOT, process.argv[1] || '?');
async function logStage(kind, name, ms, ok) {
  if (STAGE_LOG) await fs.appendFile(STAGE_LOG, `${ms}\t${kind}\t${ok ? 'ok' : 'failed'}\t${FILE}\t${name}\n`).catch(() => {});
}

// Runs one stage against its bound. A stage that runs out fails with its name and
// the page's picture; the page's later stages then fail at once, naming it, instead
// of each waiting out its own bound on a page in a state nobody knows.
async function stage(h, kind, name, ms, work, verb = 'did not answer', slack = SLACK) {
  if (h.stuck) throw new Error(`${name}: not tried, ${h.stuck}`);
  const t0 = Date.now();
  let timer;
  const late = new Promise((_, no) => { timer = setTimeout(() => no(new StageTimeout()), ms + slack); });
  const run = Promise.resolve().then(work);
  run.catch(() => {}); // when the bound wins, the work may still fail later
  try {
    const out = await Promise.race([run, late]);
    await logStage(kind, name, Date.now() - t0, true);
    return out;
  } catch (err) {
    await logStage(kind, name, Date.now() - t0, false);
    if (!isTimeout(err)) throw err;
    const failure = new Error(`${name} ${verb} in ${seconds(ms)}`);
    // A page that no longer answers cannot draw its picture either.
    if (!(await answers(h.page))) {
      h.stuck = `the page stopped answering at ${name}`;
      if (kind !== 'open') failure.message += ' (and the page no longer answers, so it has no picture)';
    } else {
      h.stuck = `an earlier stage ran out: ${name}`;
      if (kind !== 'shot' && kind !== 'open') {
        const file = await shoot({ page: h.page }, 'failed-' + (h.testName || name), { timeout: FAILED_SHOT }).catch(() => null);
        if (file) {
          failure.screenshot = file;
          failure.message += `\n(screenshot: ${path.relative(ROOT, file)})`;
        }
      }
    }
    throw failure;
  } finally {
    clearTimeout(timer);
  }
}

const MOVED = /Execution context was destroyed|navigation|Cannot find context/i;

// Whether the page still runs script. A question cut short by a navigation committing
// meanwhile (a load that ran out may still be arriving) is asked again in the new document.
async function answers(page) {
  if (!page) return false;
  let timer;
  const late = new Promise((ok) => { timer = setTimeout(() => ok(false), ALIVE); });
  let over = false;
  const ask = async () => {
    while (!over) {
      const r = await page.evaluate(() => true).then(() => true, (err) => (MOVED.test(String(err && err.message)) ? null : false));
      if (r !== null) return r;
      await new Promise((ok) => setTimeout(ok, 100));
    }
    return false;
  };
  try {
    return await Promise.race([ask(), late]);
  } finally {
    over = true;
    clearTimeout(timer);
  }
}

// Opens a fresh browser on a fresh profile with one page of the given size (and
// pixel ratio).
export async function open({ width = 320, height = 180, ratio = 1, timeout } = {}) {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const ms = bound('open', { timeout });
  let browser = null;
  const starting = chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS, timeout: ms });
  let page;
  try {
    page = await stage({ page: null }, 'open', `open chromium at ${width}x${height}`, ms, async () => {
      browser = await starting;
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio });
      return context.newPage();
    }, 'did not start');
  } catch (err) {
    starting.then((b) => b.close()).catch(() => {});
    await new Promise((ok) => server.close(ok));
    throw err;
  }
  page.setDefaultTimeout(bound('action'));
  const errors = [];
  page.on('pageerror', (err) => errors.push(String(err && err.stack ? err.stack : err)));
  page.on('console', (msg) => { if (msg.type() === 'error') errors.push(msg.text()); });
  const h = {
    page, base, errors,
    // The test running on this page, whose name a stage's picture takes.
    testName: '',
    // The stage at which the page stopped answering, if it did.
    stuck: '',
    // A page loads some hundred modules; several browsers drawing in software at
    // once can take well over the default half minute to do so.
    goto(p, o) {
      const ms = bound('load', o);
      return stage(h, 'load', stageName('load', p), ms,
        () => page.goto(base + p, { waitUntil: 'load', timeout: ms }), 'did not finish');
    },
    // Waits for a page expression to be truthy; page errors end the wait early.
    // The second argument is a bound in ms, or { timeout, name }.
    async until(expr, o) {
      const opts = typeof o === 'number' ? { timeout: o } : o || {};
      const ms = bound('until', opts);
      await stage(h, 'until', opts.name || stageName('until', expr), ms,
        () => page.waitForFunction(`(${expr}) || (window.__failed && window.__failed.length)`, null,
          { timeout: ms, polling: 100 }), 'did not hold');
      const failed = await page.evaluate(() => window.__failed || []);
      if (failed.length) throw new Error('the page failed: ' + failed.join('; '));
    },
    // Runs a function (or expression) in the page; the third argument is { timeout, name }.
    eval(fn, arg, o = {}) {
      return stage(h, 'eval', o.name || stageName('eval', fn), bound('eval', o), () => page.evaluate(fn, arg),
        'did not answer', 0);
    },
    shot: (name, o) => shoot(h, name, o),
    async close() {
      let timer;
      const late = new Promise((ok) => { timer = setTimeout(ok, bound('close')); });
      await Promise.race([browser.close().catch(() => {}), late]);
      clearTimeout(timer);
      await new Promise((ok) => server.close(ok));
    },
  };
  return h;
}

// Keeps a picture of the page in tests/artifacts/; fails with the picture's name when
// it takes longer than its bound ({ timeout } in ms).
export function saveShot(page, name, o) {
  return shoot({ page }, name, o);
}

async function shoot(h, name, o) {
  const { page } = h;
  await fs.mkdir(ARTIFACTS, { recursive: true });
  const file = path.join(ARTIFACTS, name.replace(/[^A-Za-z0-9._-]+/g, '-') + '.png');
  const ms = bound('shot', o);
  // A frame of the whole game drawn in software, beside other browsers doing the
  // same, can outlast the default half minute.
  await stage(h, 'shot', `screenshot ${name}`, ms, () => page.screenshot({ path: file, timeout: ms }), 'did not finish');
  return file;
}

// Runs body with the harness; on failure saves a screenshot named after the test.
export async function withPage(t, options, body) {
  const h = await open(options);
  h.testName = t.name;
  try {
    await body(h);
  } catch (err) {
    // A stage that ran out has kept its own picture.
    const file = err.screenshot || await h.shot('failed-' + t.name).catch(() => null);
    if (file && !err.screenshot) err.message += `\n(screenshot: ${path.relative(ROOT, file)})`;
    if (h.errors.length) err.message += '\npage errors:\n' + h.errors.join('\n');
    throw err;
  } finally {
    await h.close();
  }
}

// The check of a test on a page its suite shares: it fails on any page error and
// keeps a picture of the page when it fails. `prepare` readies the page for that
// picture (a sheet hidden, say).
export function pageCheck(test, page, { prepare, shot = (t) => 'failed-' + t.name } = {}) {
  return (name, body) => test(name, async (t) => {
    const h = page();
    if (h) h.testName = shot(t).replace(/^failed-/, '');
    try {
      await body();
      if (h.errors.length) throw new Error('page errors:\n' + h.errors.join('\n'));
    } catch (err) {
      if (!err.screenshot && !h.stuck) {
        if (prepare) await Promise.resolve().then(() => prepare(h)).catch(() => {});
        await saveShot(h.page, shot(t)).catch(() => {});
      }
      throw err;
    }
  });
}
