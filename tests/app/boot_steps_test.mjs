// The shell's start-up steps line under a virtual display.
//
//   node boot_steps_test.mjs fixture <skarvel-boot-fixture>
//   node boot_steps_test.mjs game <skarvel>
//
// "fixture", on the fixture page (steps from the game's own timer): with SKARVEL_BENCH_BOOT=1
// one line with the page's steps in order, not the false ones its script world
// shows; nothing without the setting; a refusal on standard error, and no line,
// for a step name that would break the line and for an answer too long. "game",
// the game's own page: the line once its home screen shows, its steps in order and
// end to end, its home time inside the run. Every stage is bounded and fails by
// name; a failure saves a screenshot.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { appEnv, launch, report, screenshot, startXvfb, waitFor } from './harness.mjs';

const [mode, exe] = process.argv.slice(2);
const PREFIX = 'boot-steps ';
const REFUSED = /^skarvel: boot steps: refused the page's answer: (.*)$/m;

const lines = (run) => run.stdout.split('\n').filter((l) => l.startsWith(PREFIX));
const stepLine = (run) => {
  const l = lines(run);
  return l.length ? JSON.parse(l[0].slice(PREFIX.length)) : null;
};

// Steps that follow one another: each starts where the one before ended.
function checkSteps(steps, what) {
  for (let i = 1; i < steps.length; i++) {
    const [a, b] = [steps[i - 1], steps[i]];
    assert.ok(Math.abs(a.start + a.ms - b.start) <= 0.2, `${what}: "${b.name}" starts where "${a.name}" ended`);
  }
}

const CASES = [
  { name: 'steps', page: 'steps', bench: true, line: ['load', 'build', 'first frame', 'home', 'after'] },
  { name: 'no setting', page: 'steps', bench: false },
  { name: 'a name with a line break', page: 'inject', bench: true, refused: /control characters/ },
  { name: 'an answer too long', page: 'flood', bench: true, refused: /longer than 65536 bytes/ },
];

async function fixtureCase(c, display, home) {
  const env = { SKARVEL_FIXTURE_BOOT_PAGE: c.page, ...(c.bench ? { SKARVEL_BENCH_BOOT: '1' } : {}) };
  const t0 = Date.now();
  const run = launch(exe, appEnv(display, home, env));
  try {
    // The page reports 1.5 s after its home mark, by when a watching shell has answered.
    const r = await waitFor(`${c.name}: the page to report`, () => {
      assert.equal(run.code, undefined, `${c.name}: the app ended: ${run.stderr}`);
      return report(run);
    }, 90000);
    assert.equal(r.error, undefined, `${c.name}: the page failed`);
    if (c.line) {
      const got = await waitFor(`${c.name}: the steps line`, () => stepLine(run), 30000);
      assert.deepEqual(got.steps.map((s) => s.name), c.line, `${c.name}: the page's steps, not its false ones`);
      checkSteps(got.steps, c.name);
      const step = got.steps.find((s) => s.name === 'home');
      // The fixture marks home once its last step has ended, a frame after the home step.
      assert.ok(got.home >= step.start && got.home - step.start <= 500, `${c.name}: home just after its step starts`);
      assert.ok(got.origin + got.home >= t0 && got.origin + got.home <= Date.now(), `${c.name}: home within the run`);
    } else if (c.refused) {
      const m = await waitFor(`${c.name}: the refusal`, () => REFUSED.exec(run.stderr), 30000);
      assert.match(m[1], c.refused, c.name);
    }
    assert.equal(lines(run).length, c.line ? 1 : 0, `${c.name}: steps lines printed`);
    assert.equal(run.code, undefined, `${c.name}: the app runs on`);
    console.log(`${c.name}: ${c.line ? lines(run)[0] : c.refused ? REFUSED.exec(run.stderr)[0] : 'no line'}`);
  } catch (e) {
    screenshot(display, `boot-steps-${c.page}${c.bench ? '' : '-unset'}`);
    console.error(run.stdout, run.stderr);
    throw e;
  } finally {
    await run.stop();
  }
}

async function gameCase(display, home) {
  const t0 = Date.now();
  const run = launch(exe, appEnv(display, home, { SKARVEL_BENCH_BOOT: '1' }));
  try {
    // The shell gives up 300 s after the page has loaded and says so.
    const got = await waitFor('the game page: the steps line', () => {
      assert.equal(run.code, undefined, `the app ended: ${run.stderr}`);
      const gaveUp = /^skarvel: boot steps: .*$/m.exec(run.stderr);
      if (gaveUp) throw new Error(`the game page: ${gaveUp[0]}`);
      return stepLine(run);
    }, 330000);
    const names = got.steps.map((s) => s.name);
    console.log(`the game page: ${lines(run)[0]}`);
    assert.equal(names[0], 'renderer', 'the first step');
    assert.equal(new Set(names).size, names.length, `each step once: ${names}`);
    const home = names.indexOf('home');
    assert.ok(home > 1 && names[home - 1] === 'first frame', `the first frame, then home: ${names}`);
    checkSteps(got.steps, 'the game page');
    assert.ok(got.home >= got.steps[home].start && got.home - got.steps[home].start < 1000, 'home mark in its step');
    assert.ok(got.origin + got.home >= t0 && got.origin + got.home <= Date.now(), 'home within the run');
    assert.equal(lines(run).length, 1, 'one steps line');
  } catch (e) {
    screenshot(display, 'boot-steps-game');
    console.error(run.stdout, run.stderr);
    throw e;
  } finally {
    await run.stop();
  }
}

const x = await startXvfb();
const home = mkdtempSync(path.join(tmpdir(), 'skarvel-boot-'));
try {
  if (mode === 'fixture') for (const c of CASES) await fixtureCase(c, x.display, home);
  else if (mode === 'game') await gameCase(x.display, home);
  else throw new Error('mode must be fixture or game');
  console.log('1 passed, 0 failed');
} catch (e) {
  console.error(e.stack || e);
  console.log('0 passed, 1 failed');
  process.exitCode = 1;
} finally {
  x.proc.kill();
  rmSync(home, { recursive: true, force: true });
}
