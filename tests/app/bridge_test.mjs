// The invoke bridge under hostile calls, in the built app under a virtual display:
//
//   node bridge_test.mjs <skarvel-bridge-fixture>
//
// One room_say with a hundred thousand, then a million extra keys must be
// answered, and a version sent right behind it must answer within 1 s of it;
// sixty-four large calls sent at once answer in the order they were sent;
// every call holding a lone half of a surrogate pair gets the answer its case
// names, never a refusal; and the app is still running afterwards. Waits poll
// a condition with a deadline; a failure saves a screenshot to tests/artifacts/.
import { mkdtempSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { appEnv, launch, report, screenshot, startXvfb, waitFor } from './harness.mjs';
import { BIG_CALLS, BURST, LONE_HALVES } from './bridge-page/scripts/cases.js';

const FOLLOW_MS = 1000; // how long after the big call's answer the version may come

async function main(exe) {
  const x = await startXvfb();
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-bridge-'));
  const downloads = path.join(home, 'Downloads');
  mkdirSync(downloads);
  mkdirSync(path.join(home, '.config'), { recursive: true });
  writeFileSync(path.join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  let run;
  try {
    run = launch(exe, appEnv(x.display, home));
    const r = await waitFor('the page to report', () => {
      if (run.code !== undefined) throw new Error(`the app ended (${run.code}) before the page reported`);
      return report(run);
    }, 240000);

    assert.deepEqual(r.big.map((b) => b.extra), BIG_CALLS);
    for (const b of r.big) {
      assert.deepEqual(b.big, { ok: null }, `room_say with ${b.extra} extra keys`);
      assert.deepEqual(b.version, { ok: '1.0.0' }, `the version sent behind ${b.extra} extra keys`);
      assert.ok(b.versionAfterBigMs < FOLLOW_MS,
        `the version came ${b.versionAfterBigMs.toFixed(0)} ms after the answer to ${b.extra} extra keys`);
    }

    // Large calls read aside still answer in the order they were sent.
    const sent = [...Array(BURST.calls).keys(), 'version'];
    assert.deepEqual(r.burst.order, sent, 'a burst of large calls answers in order');
    assert.deepEqual(r.burst.answers, [...Array(BURST.calls).fill({ ok: null }), { ok: '1.0.0' }]);

    assert.deepEqual(r.lone.map((l) => l.what), LONE_HALVES.map((c) => c.what));
    const got = r.lone.map((l) => [l.what, l.answer]);
    const want = LONE_HALVES.map((c) => [c.what, c.want.saved ? { ok: path.join(downloads, c.want.saved) } : c.want]);
    for (const [what, answer] of got) assert.ok(!JSON.stringify(answer).includes('refused'), `${what}: ${JSON.stringify(answer)}`);
    assert.deepEqual(got, want, 'the answers to lone halves');
    assert.deepEqual(readdirSync(downloads), ['Skarvel.mp4']);

    assert.deepEqual(r.after, { ok: '1.0.0' }, 'version after everything');
    assert.equal(run.code, undefined, 'the app is still running');
    for (const b of r.big)
      console.log(`bridge: room_say with ${b.extra} extra keys answered in ${b.bigMs.toFixed(0)} ms, version ${b.versionAfterBigMs.toFixed(0)} ms later`);
    console.log(`bridge: ${BURST.calls} calls of ${BURST.chars} characters at once answered in order`);
    console.log(`bridge: ${r.lone.length} lone-half calls answered as named, none refused`);
  } catch (e) {
    screenshot(x.display, 'bridge');
    if (run) console.error(run.stderr);
    throw e;
  } finally {
    if (run) await run.stop();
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
