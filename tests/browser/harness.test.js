// The harness's bounds: a stage that never ends fails with its own name and a
// picture of the page, and the page's later stages then fail at once, so no browser
// test can wait out the runner's limit for its file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import { open, withPage, BOUNDS } from './harness.js';

const CASES = [
  { what: 'an eval that never answers', stage: (h) => h.eval(() => new Promise(() => {}), undefined, { timeout: 1000 }),
    message: /^eval new Promise\(\(\) => \{\}\) did not answer in 1 s\n\(screenshot: tests\/artifacts\/failed-/ },
  { what: 'an until that never holds', stage: (h) => h.until('window.never', 1000),
    message: /^until window\.never did not hold in 1 s\n\(screenshot: / },
  { what: 'a named until', stage: (h) => h.until('window.never', { timeout: 1000, name: 'the radio goes quiet' }),
    message: /^the radio goes quiet did not hold in 1 s\n/ },
  // A page whose picture never arrives, so its load never ends.
  { what: 'a load that never ends', stage: (h) => h.goto('/test/held.html', { timeout: 1000 }),
    route: async (page) => {
      await page.route('**/test/held.html', (r) => r.fulfill({ contentType: 'text/html', body: '<title>a page that does nothing</title><img src="never.png">' }));
      await page.route('**/test/never.png', () => {});
    },
    message: /^load \/test\/held\.html did not finish in 1 s\n\(screenshot: / },
  // The same page arriving just after the bound: the question whether the page still
  // answers meets the new document coming in, and must not read that as a dead page.
  { what: 'a load whose page arrives just after its bound', stage: (h) => h.goto('/test/held.html', { timeout: 1000 }),
    route: async (page) => {
      await page.route('**/test/held.html', async (r) => {
        await new Promise((ok) => setTimeout(ok, 1100));
        await r.fulfill({ contentType: 'text/html', body: '<title>a page that does nothing</title><img src="never.png">' });
      });
      await page.route('**/test/never.png', () => {});
    },
    message: /^load \/test\/held\.html did not finish in 1 s\n\(screenshot: / },
];

for (const c of CASES) {
  test(`${c.what} fails with its name and a picture, and the page's later stages at once`, async (t) => {
    const h = await open({ width: 160, height: 90 });
    try {
      h.testName = 'harness ' + t.name;
      await h.goto('/test/still.html');
      if (c.route) await c.route(h.page);
      const err = await c.stage(h).then(() => null, (e) => e);
      assert.ok(err, 'the stage ended');
      assert.match(err.message, c.message);
      await fs.access(err.screenshot);
      await fs.rm(err.screenshot);
      assert.equal(await h.page.evaluate(() => document.title), 'a page that does nothing', 'the page still answers');
      const t0 = Date.now();
      await assert.rejects(h.eval(() => 1), /^Error: eval 1: not tried, an earlier stage ran out: /);
      assert.ok(Date.now() - t0 < 1000, 'failed at once');
    } finally {
      await h.close();
    }
  });
}

test('a page that stops answering fails its later stages at once, and still closes', async () => {
  const h = await open({ width: 160, height: 90 });
  await h.goto('/test/still.html');
  const err = await h.eval(() => { for (;;);}, undefined, { timeout: 1000 }).then(() => null, (e) => e);
  assert.match(err.message, /^eval \{ for \(;;\);\} did not answer in 1 s \(and the page no longer answers/);
  for (const later of [() => h.eval(() => 1), () => h.until('true'), () => h.shot('never-taken'), () => h.goto('/test/still.html')]) {
    const t0 = Date.now();
    await assert.rejects(later(), /: not tried, the page stopped answering at eval \{ for/);
    assert.ok(Date.now() - t0 < 1000, 'failed at once');
  }
  const t0 = Date.now();
  await h.close();
  assert.ok(Date.now() - t0 < BOUNDS.close + 5000, `closed in ${Date.now() - t0} ms`);
});

test('a test on its own page keeps one picture, named after it, of a stage that ran out', async (t) => {
  const err = await withPage(t, { width: 160, height: 90 }, async (h) => {
    await h.goto('/test/still.html');
    await h.until('window.never', 1000);
  }).then(() => null, (e) => e);
  assert.match(err.message, /^until window\.never did not hold in 1 s\n\(screenshot: tests\/artifacts\/failed-a-test-on-its-own-page[^)]*\.png\)$/);
  await fs.rm(err.screenshot);
});
