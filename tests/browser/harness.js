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

// Opens a fresh browser on a fresh profile with one page of the given size.
export async function open({ width = 320, height = 180 } = {}) {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(String(err && err.stack ? err.stack : err)));
  page.on('console', (msg) => { if (msg.type() === 'error') errors.push(msg.text()); });
  return {
    page, base, errors,
    // A page loads some hundred modules; several browsers drawing in software at
    // once can take well over the default half minute to do so.
    goto: (p) => page.goto(base + p, { waitUntil: 'load', timeout: 180000 }),
    // Waits for a page expression to be truthy; page errors end the wait early.
    async until(expr, timeout = 120000) {
      await page.waitForFunction(`(${expr}) || (window.__failed && window.__failed.length)`, null,
        { timeout, polling: 100 });
      const failed = await page.evaluate(() => window.__failed || []);
      if (failed.length) throw new Error('the page failed: ' + failed.join('; '));
    },
    eval: (fn, arg) => page.evaluate(fn, arg),
    shot: (name) => saveShot(page, name),
    async close() {
      await browser.close().catch(() => {});
      await new Promise((ok) => server.close(ok));
    },
  };
}

export async function saveShot(page, name) {
  await fs.mkdir(ARTIFACTS, { recursive: true });
  const file = path.join(ARTIFACTS, name.replace(/[^A-Za-z0-9._-]+/g, '-') + '.png');
  // A frame of the whole game drawn in software, beside other browsers doing the
  // same, can outlast the default half minute.
  await page.screenshot({ path: file, timeout: 120000 });
  return file;
}

// Runs body with the harness; on failure saves a screenshot named after the test.
export async function withPage(t, options, body) {
  const h = await open(options);
  try {
    await body(h);
  } catch (err) {
    const file = await h.shot('failed-' + t.name).catch(() => null);
    if (file) err.message += `\n(screenshot: ${path.relative(ROOT, file)})`;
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
    try {
      await body();
      if (h.errors.length) throw new Error('page errors:\n' + h.errors.join('\n'));
    } catch (err) {
      if (prepare) await Promise.resolve().then(() => prepare(h)).catch(() => {});
      await saveShot(h.page, shot(t)).catch(() => {});
      throw err;
    }
  });
}
