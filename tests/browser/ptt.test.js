// Squad voice in chromium over its fake microphone, on a small page of its own
// (tests/browser/pages/ptt.html): real Opus frames published while keyed, heard back
// through the radio, hostile lists, and the lobby's voice button with the microphone
// allowed and refused. Every stage is bounded and names itself when it runs out; a
// failing test keeps a picture of the page.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve, CHROMIUM_ARGS, chromiumPath, saveShot, BOUNDS, ROOT } from './harness.js';

const ARGS = [...CHROMIUM_ARGS, '--use-fake-device-for-media-stream', '--autoplay-policy=no-user-gesture-required'];
const MIC_DENIED = "The microphone isn't available. If you just allowed it, press the button again once the page reloads.";
const STAGE = 60000;

async function bounded(name, work, ms = STAGE) {
  let timer;
  const late = new Promise((_, no) => { timer = setTimeout(() => no(new Error(`${name}: did not finish in ${ms / 1000} s`)), ms); });
  try {
    return await Promise.race([Promise.resolve().then(work), late]);
  } finally {
    clearTimeout(timer);
  }
}

let server, browser;
const pages = {};

async function openPage(name, permissions) {
  const base = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.newContext({ viewport: { width: 480, height: 200 }, permissions });
  const page = await context.newPage();
  page.setDefaultTimeout(BOUNDS.action);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.stack ? e.stack : e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await bounded(`load the ${name} page`, () => page.goto(base + '/test/ptt.html', { waitUntil: 'load' }), BOUNDS.load);
  await until(page, 'window.G && G.ready', `the ${name} page's console`);
  return { page, errors };
}

function until(page, expr, name, ms = STAGE) {
  return bounded(`until ${name}`, () => page.waitForFunction(`(${expr}) || (window.__failed && window.__failed.length)`,
    null, { timeout: ms, polling: 20 }), ms + 5000).then(async () => {
    const failed = await page.evaluate(() => window.__failed);
    if (failed.length) throw new Error('the page failed: ' + failed.join('; '));
  });
}

// A test on one of the pages: page errors fail it, and a failure keeps its picture.
function check(which, name, body) {
  test(name, async () => {
    const p = pages[which];
    try {
      await body(p.page);
      if (p.errors.length) throw new Error('page errors:\n' + p.errors.join('\n'));
    } catch (err) {
      const file = await saveShot(p.page, 'failed-ptt-' + name).catch(() => null);
      if (file) err.message += `\n(screenshot: ${path.relative(ROOT, file)})`;
      throw err;
    }
  });
}

// Real frames recorded while keyed, by sequence number.
let frames = [];
const listOf = (from, to) => {
  const out = [];
  for (let n = from; n <= to; n++) out.push([n, frames[(n - 1) % frames.length][1]]);
  return out;
};

describe('squad voice in chromium', { timeout: 300000 }, () => {
  before(async () => {
    server = await serve();
    browser = await bounded('start chromium', () => chromium.launch({ executablePath: chromiumPath(), headless: true, args: ARGS }), BOUNDS.open);
    pages.mic = await openPage('allowed', ['microphone']);
    pages.refused = await openPage('refused', []);
  });
  after(async () => {
    if (browser) await bounded('close chromium', () => browser.close(), BOUNDS.close).catch(() => {});
    if (server) await new Promise((ok) => server.close(ok));
  });

  check('mic', 'enable publishes the 12 newest from 1 every 120 ms while keyed', async (page) => {
    assert.equal(await page.evaluate(() => G.probe()), true, 'chromium encodes and decodes Opus');
    assert.equal(await page.evaluate(() => G.on()), true);
    assert.equal(await page.evaluate(() => G.ptt.ok), true);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 300)).then(() => G.sent.length)).then((n) =>
      assert.equal(n, 0, 'nothing goes out before the key'));
    await page.evaluate(() => G.talk(true));
    await until(page, 'G.sent.length >= 24', '24 publications while keyed');
    const sent = await page.evaluate(() => G.sent.map((s) => ({ at: s.at, seqs: s.seqs, chars: JSON.stringify(s.list).length,
      longest: Math.max(...s.list.map((p) => p[1].length)) })));
    sent.slice(0, 24).forEach((s, k) => {
      const top = 2 * (k + 1);
      const from = Math.max(1, top - 11);
      assert.deepEqual(s.seqs, Array.from({ length: top - from + 1 }, (_, i) => from + i), `publication ${k + 1}`);
    });
    const last = sent[23];
    assert.ok(last.longest <= 900, `a frame of ${last.longest} characters`);
    assert.ok(last.chars < 2048, `a list of ${last.chars} characters`);
    const every = (sent[23].at - sent[3].at) / 20;
    console.log(`publications every ${every.toFixed(1)} ms; a list of 12 is ${last.chars} characters, frames up to ${last.longest}`);
    assert.ok(every > 80 && every < 165, `publications every ${every.toFixed(1)} ms`);
    frames = (await page.evaluate(() => G.sent.at(-1).list));
  });

  check('mic', 'release publishes once more 120 ms later; keying again within it cancels that', async (page) => {
    // Released, keyed again 50 ms later and released again 10 ms after that: only the
    // second release's publication comes, 120 ms after it. A page too busy to key
    // again in time tries again, three times at most.
    const scene = () => page.evaluate(async () => {
      const wait = (ms) => new Promise((ok) => setTimeout(ok, ms));
      const n0 = G.sent.length;
      G.talk(false);
      const t0 = performance.now();
      await wait(400);
      const one = G.sent.slice(n0).map((s) => s.at - t0);
      const n1 = G.sent.length;
      G.talk(true);
      await wait(300);
      G.talk(false);
      const t1 = performance.now();
      await wait(50);
      G.talk(true);
      const t2 = performance.now();
      await wait(10);
      G.talk(false);
      const t3 = performance.now();
      await wait(400);
      const two = G.sent.slice(n1).map((s) => s.at - t1);
      return { one, two, rekey: t2 - t1, again: t3 - t1, newest: G.sent.at(-1).seqs.at(-1) };
    });
    let r;
    for (let i = 0; i < 3; i++) {
      r = await scene();
      console.log('release:', JSON.stringify(r));
      if (r.rekey < 100 && r.again < 110) break;
      await page.evaluate(() => G.talk(true));
    }
    const late = r.one.filter((t) => t >= 119);
    assert.equal(late.length, 1, `one publication after the release: ${r.one}`);
    assert.ok(late[0] < 1000, `${late[0]} ms after the release`);
    assert.ok(r.rekey < 100 && r.again < 110, `keyed again ${r.rekey} ms after the release: the page was too busy to say`);
    const cancelled = r.two.filter((t) => t >= 119 && t < r.again + 119);
    assert.deepEqual(cancelled, [], 'the first release\'s publication was cancelled');
    assert.equal(r.two.filter((t) => t >= r.again + 119).length, 1, 'the second release publishes');
  });

  check('mic', 'a loopback hear names the talker until 0.28 s after the last frame, and sounds', async (page) => {
    assert.equal(await page.evaluate(() => G.sound()), 'running');
    const lists = await page.evaluate(() => G.sent.slice(0, 24).map((s) => s.list));
    // As a friend's lists would come: one every 120 ms.
    await page.evaluate(async (ls) => {
      for (const l of ls) {
        G.hear('loop', l, 'Bishop', 1);
        await new Promise((ok) => setTimeout(ok, 120));
      }
    }, lists);
    await until(page, "G.changes.length >= 2 && G.changes.at(-1).name === ''", 'the talker ends');
    const r = await page.evaluate(() => ({ changes: G.changes, rx: G.receiver('loop'), peak: G.peak() }));
    const [on, off] = r.changes.slice(-2);
    assert.equal(on.name, 'Bishop');
    assert.equal(r.rx.seq, 48);
    assert.equal(r.rx.t, 48 * 60000, 'every frame decoded');
    // Between the last watch that still named the talker and the first that did not.
    const [still, ended] = [off.before - off.next, off.clock - off.next];
    console.log(`talking shown ${(off.clock - on.clock).toFixed(2)} s, ended between ${still.toFixed(3)} and ${ended.toFixed(3)} s ` +
      `after the last frame; peak ${r.peak.toFixed(3)}`);
    assert.ok(still <= 0.28 + 1e-6 && ended > 0.28, `ended between ${still} and ${ended} s after the last frame`);
    assert.ok(r.peak > 0.02, `the voice bus peaked at ${r.peak}`);
    await page.evaluate(() => G.forget('loop'));
  });

  check('mic', 'first lists ending at 40 and 10, the same list twice', async (page) => {
    const r = await page.evaluate(([l40, l10]) => {
      G.hear('p40', l40, 'Forty', 1);
      G.hear('p10', l10, 'Ten', 1);
      const t10 = G.receiver('p10').t;
      G.hear('p10', l10, 'Ten', 1);
      const out = { p40: G.receiver('p40'), p10: G.receiver('p10'), t10 };
      G.forget('p40'); G.forget('p10');
      return out;
    }, [listOf(29, 40), listOf(1, 10)]);
    assert.equal(r.p40.seq, 40);
    assert.equal(r.p40.t, 2 * 60000, 'only 39 and 40 decoded');
    assert.equal(r.t10, 10 * 60000, 'all ten decoded');
    assert.equal(r.p10.t, r.t10, 'the repeat decodes nothing');
  });

  check('mic', '10,000 hostile lists throw nothing, and later packets play', async (page) => {
    const good = listOf(1, 12);
    const r = await page.evaluate(async (good) => {
      let seed = 11;
      const rnd = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
      const big = 'A'.repeat(10000);
      const junk = [NaN, Infinity, -0, 2 ** 60, 1.5, null, undefined, '', big, {}, [], [[[[]]]], [NaN, good[0][1]],
        [3, big], [3, 'AAA'], [3, '*not base64*'], [4, '===='], [5, good[0][1].slice(1)], [2 ** 53, good[1][1]],
        [7, good[2][1], 'more'], [[8], good[3][1]], [9, ['AAAA']], { 0: [1, 'AAAA'], length: 1 }, true];
      const peers = ['__proto__', 'constructor', 'toString', '', 'x'.repeat(300), 'hostile', 42, null, {}];
      let threw = 0;
      for (let i = 0; i < 10000; i++) {
        const n = Math.floor(rnd() * 30);
        const l = Array.from({ length: n }, () => junk[Math.floor(rnd() * junk.length)]);
        if (i % 101 === 0) l.push([Math.floor(rnd() * 1e6), '*' + good[0][1]]);
        const what = rnd() < 0.1 ? junk[Math.floor(rnd() * junk.length)] : l;
        try {
          G.hear(peers[Math.floor(rnd() * peers.length)], what, junk[Math.floor(rnd() * junk.length)], junk[Math.floor(rnd() * junk.length)]);
        } catch (e) {
          threw++;
        }
        if (i % 500 === 0) await new Promise((ok) => setTimeout(ok, 0));
      }
      const receivers = G.ptt.who.size;
      for (const p of [...G.ptt.who.keys()]) G.forget(p);
      G.hear('after', good, 'Mate', 1);
      return { threw, receivers };
    }, good);
    assert.equal(r.threw, 0);
    assert.ok(r.receivers <= 8, `${r.receivers} receivers`);
    await until(page, "G.changes.at(-1).name === 'Mate'", 'the friend heard after the hostile lists');
    const rx = await page.evaluate(() => G.receiver('after'));
    assert.equal(rx.t, 12 * 60000, 'all twelve decoded');
    await saveShot(page, 'ptt-heard');
    await until(page, "G.changes.at(-1).name === ''", 'the friend ends');
    await page.evaluate(() => G.forget('after'));
  });

  check('mic', 'the voice button turns voice on where the microphone is allowed', async (page) => {
    await page.evaluate(() => G.off());
    await page.evaluate(() => G.mic());
    assert.equal(await page.evaluate(() => G.micText()), 'Voice is on. Hold Z, or LB on a controller, to talk.');
    assert.equal(await page.evaluate(() => G.micButton()), 'Turn off squad voice');
    await page.evaluate(() => G.talk(true));
    await until(page, "document.getElementById('talk').textContent === 'TRANSMITTING'", 'the transmitting line');
    await saveShot(page, 'ptt-voice-on');
    await page.evaluate(() => G.mic());
    assert.equal(await page.evaluate(() => G.ptt.ok || G.ptt.talking), false, 'the button turns it off again');
  });

  check('refused', 'a refused microphone shows its text and leaves voice off', async (page) => {
    await page.evaluate(() => G.mic());
    assert.equal(await page.evaluate(() => G.micText()), MIC_DENIED);
    assert.equal(await page.evaluate(() => G.micButton()), 'Turn on squad voice');
    assert.equal(await page.evaluate(() => G.ptt.ok), false);
    await saveShot(page, 'ptt-refused');
  });
});
