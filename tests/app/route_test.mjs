// The day's route is the same in the desktop app, headless chromium and Node.
//
//   node route_test.mjs <skarvel-route-fixture>
//
// The fixture page builds one seed's route from the shipped height image with the
// shipped scripts and reports its checksum; the same page runs in headless chromium,
// and Node builds the route on the same heights. A failure saves a screenshot.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { appEnv, launch, report, screenshot, startXvfb, waitFor } from './harness.mjs';
import { open as openBrowser } from '../browser/harness.js';
import * as W from '../page/fixtures/world.js';
import { Route } from '../../page/scripts/take/route.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const exe = process.argv[2];
const SEED = 20270115;

W.heights(W.terrain());
const node = new Route(SEED).sum();
console.log('node:', node);

// The fixture page in headless chromium: its own markup and script, the game's
// scripts and height image from the page folder.
async function chromiumSum() {
  const b = await openBrowser();
  try {
    await b.page.route(/\/route-check\.html$/, (r) => r.fulfill({
      status: 200, contentType: 'text/html', body: readFileSync(path.join(here, 'route-page/index.html'), 'utf8'),
    }));
    await b.page.route(/\/scripts\/route-check\.js$/, (r) => r.fulfill({
      status: 200, contentType: 'text/javascript', body: readFileSync(path.join(here, 'route-page/scripts/route-check.js'), 'utf8'),
    }));
    await b.goto('/route-check.html');
    await b.until('window.__route', { timeout: 60000, name: 'the route built' });
    return await b.eval(() => window.__route);
  } finally {
    await b.close();
  }
}

const chromium = await chromiumSum();
console.log('chromium:', JSON.stringify(chromium));
assert.equal(chromium.error, undefined, 'the page failed in chromium');
assert.equal(chromium.sum, node, 'chromium and Node');

const x = await startXvfb();
const home = mkdtempSync(path.join(tmpdir(), 'skarvel-route-'));
const run = launch(exe, appEnv(x.display, home));
try {
  const r = await waitFor('the page to report', () => report(run), 180000);
  console.log('app:', JSON.stringify(r));
  assert.equal(r.error, undefined, 'the page failed in the app');
  assert.equal(r.seed, SEED);
  assert.equal(r.sum, node, 'the app and Node');
  console.log(`route ${SEED}: ${r.sum} in the app (${r.ms} ms), chromium (${chromium.ms} ms) and Node`);
} catch (e) {
  screenshot(x.display, 'route-checksum');
  console.error(run.stdout, run.stderr);
  throw e;
} finally {
  await run.stop();
  x.proc.kill();
  rmSync(home, { recursive: true, force: true });
}
