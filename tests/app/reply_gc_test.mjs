// Answers to the page's calls while the shell's script engine collects
// garbage all the time, in the built app under a virtual display:
//
//   node reply_gc_test.mjs <skarvel-reply-gc-fixture>
//
// Fifteen thousand calls, some with long texts, must each get their answer and the app must still be
// running: an answer made where the engine does not read it from breaks the
// shell's heap, which continuous collection brings out within seconds. The
// app is started several times, as a broken heap does not show every time.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { appEnv, launch, report, screenshot, startXvfb, waitFor } from './harness.mjs';

const STARTS = 4;

async function once(exe, x, n) {
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-reply-gc-'));
  let run;
  try {
    run = launch(exe, appEnv(x.display, home, { JSC_collectContinuously: 'true' }));
    const r = await waitFor(`start ${n}: the page to report`, () => {
      if (run.code !== undefined) throw new Error(`start ${n}: the app ended (${run.code}) before the page reported`);
      return report(run);
    }, 120000);
    assert.deepEqual(r.wrong, [], `start ${n}: wrong answers`);
    assert.equal(r.ok, r.calls, `start ${n}: answers`);
    assert.equal(run.code, undefined, `start ${n}: the app is still running`);
    return r.calls;
  } catch (e) {
    screenshot(x.display, 'reply-gc');
    if (run) console.error(run.stderr);
    throw e;
  } finally {
    if (run) await run.stop();
    rmSync(home, { recursive: true, force: true });
  }
}

async function main(exe) {
  const x = await startXvfb();
  try {
    for (let n = 1; n <= STARTS; n++) console.log(`reply-gc: start ${n}: ${await once(exe, x, n)} calls answered`);
  } finally {
    x.proc.kill();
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
