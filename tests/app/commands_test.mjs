// The page's own commands in the built app, under a virtual display with a
// window manager (full screen needs one):
//
//   node commands_test.mjs <skarvel-commands-fixture>
//
// The page asks for the version, toggles full screen twice and saves a 5 MB
// film; the film must arrive intact in the Downloads folder that the user's
// XDG settings name. Waits poll a condition with a deadline; a failure saves a
// screenshot to tests/artifacts/.
import { createHash } from 'node:crypto';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { SCREEN, appEnv, launch, report, screenshot, startWindowManager, startXvfb, waitFor } from './harness.mjs';
import { FILM_BYTES, film } from './commands-page/scripts/film.js';

const WINDOW = { w: 1440, h: 860 };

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
    }, 60000);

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
    const big = r.bigBodies;
    assert.deepEqual(big.answers, Array(10).fill('not a film'), 'large refused bodies');
    const grownMb = (big.after - big.before) / 1024;
    assert.ok(big.before > 0 && grownMb < 150, `ten 40 MB bodies left the shell ${grownMb.toFixed(0)} MB larger`);
    console.log(`commands: version, full screen twice, a 5 MB film saved intact, large bodies not kept (${grownMb.toFixed(0)} MB grown)`);
  } catch (e) {
    screenshot(x.display, 'commands');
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
