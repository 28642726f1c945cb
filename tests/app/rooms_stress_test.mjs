// Rooms opened and closed at once from the page, in the built app under a
// virtual display:
//
//   node rooms_stress_test.mjs <skarvel-rooms-stress-fixture>
//
// For a few seconds the page keeps eight room opens in flight at a time (the
// room commands' room as host and as guest, closed among them) beside the
// fixture's own hosts and guests on loopback, with says and a 1 MiB film being
// saved. Every call must answer, the app must still answer `version`, and in
// a sanitizer build the app must leave no report. A failure saves a
// screenshot to tests/artifacts/.
import { mkdtempSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { appEnv, launch, report, screenshot, startXvfb, waitFor } from './harness.mjs';

async function main(exe) {
  const x = await startXvfb();
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-rooms-stress-'));
  mkdirSync(path.join(home, 'Downloads'));
  let run;
  try {
    run = launch(exe, appEnv(x.display, home));
    // The sanitizer build runs several times slower; the page stops after its own few seconds.
    const r = await waitFor('the page to report', () => {
      if (run.code !== undefined) throw new Error(`the app ended (${run.code}) before the page reported`);
      return report(run);
    }, 150000);

    const t = r.tally;
    assert.deepEqual(r.loopback, { ok: null }, 'the fixture put rooms on loopback');
    assert.ok(r.rounds >= 1, 'at least one round ran');
    assert.equal(t.answered, t.issued, `every call answered: ${JSON.stringify(t.byCommand)}`);
    assert.deepEqual(t.unexpected, [], 'no call answered an error it should not');
    assert.deepEqual(r.version, { ok: '1.0.0' }, 'version afterwards');
    assert.ok(t.byCommand.room_open.issued >= 8, 'eight opens at a time');
    // Afterwards a guest of the page still joins a host and hears it.
    assert.ok(r.meet.host.ok?.[0]?.ok, `the last host opened: ${JSON.stringify(r.meet.host)}`);
    assert.equal(typeof r.meet.guest.ok, 'string', `the page joined it: ${JSON.stringify(r.meet.guest)}`);
    assert.equal(r.meet.heard, true, 'the page heard the host');
    const saved = readdirSync(path.join(home, 'Downloads'));
    assert.equal(saved.length, r.rounds, 'one film saved a round');

    // The app still answers after the storm: it reported, and it is still running.
    assert.equal(run.code, undefined, 'the app is still running');
    console.log(
      `rooms stress: ${r.rounds} rounds, ${t.issued} calls answered, ` +
        `${t.byCommand.room_open.issued} room opens, fixture rooms heard ${r.heard} states, the page ${r.events.state}`,
    );
  } catch (e) {
    screenshot(x.display, 'rooms-stress');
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
