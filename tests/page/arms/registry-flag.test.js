// With the page's test flag a faulty weapon stops the page while the modules load,
// whichever module the graph is entered through; without it the weapon is only kept
// out of play, before anything can fit it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../../../page/scripts/', import.meta.url));

// Runs a small module in a fresh process: the hammer's shells made far too slow, the
// graph entered through `entry`, and then the hammer asked for.
function run(entry, flag) {
  const src = `
    globalThis.location = { search: ${JSON.stringify(flag ? '?test' : '')} };
    const hammer = (await import(${JSON.stringify(root + 'arms/hammer.js')})).default;
    hammer.round.speed = 10;
    await import(${JSON.stringify(root + entry)});
    const reg = await import(${JSON.stringify(root + 'arms/index.js')});
    console.log('ASKED ' + reg.arm('hammer').id + ' ' + reg.arm(3).id + ' ' + reg.faults.length);
  `;
  return spawnSync(process.execPath, ['--input-type=module', '-e', src], { encoding: 'utf8', timeout: 60000 });
}

const FAULT = 'hammer: round.speed should be a number from 100 to 6000, not 10';

test('a faulty weapon under the test flag and without it, entered through the registry or through a weapon module', () => {
  const rows = [
    // [entry, test flag, fails, what a lookup gives]
    ['arms/index.js', true, true, null],
    ['arms/warhead.js', true, true, null],
    ['arms/index.js', false, false, 'ASKED cannon heat 1'],
    ['arms/warhead.js', false, false, 'ASKED cannon heat 1'],
    ['arms/sim.js', false, false, 'ASKED cannon heat 1'],
  ];
  for (const [entry, flag, fails, asked] of rows) {
    const r = run(entry, flag);
    const name = `${entry} ${flag ? 'with' : 'without'} the flag`;
    assert.ok(r.stderr.includes(FAULT), `${name}: ${r.stderr}`);
    if (fails) {
      assert.notEqual(r.status, 0, name);
      assert.ok(!r.stdout.includes('ASKED'), `${name}: ${r.stdout}`);
    } else {
      assert.equal(r.status, 0, `${name}: ${r.stderr}`);
      assert.ok(r.stdout.includes(asked), `${name}: ${r.stdout}`);
    }
  }
});

test('with the test flag, fit says why it refuses an entry; without it, it says nothing', () => {
  const src = (flag) => `
    globalThis.location = { search: ${JSON.stringify(flag ? '?test' : '')} };
    const said = [];
    console.warn = (m) => said.push(m);
    const reg = await import(${JSON.stringify(root + 'arms/index.js')});
    const p = { craft: { stations: [{ id: 's1', fits: ['rail'] }, { id: 's2', fits: ['pylon', 'heavy'] }] } };
    const kept = reg.filter(p, { s1: 'longshot', s2: 'laser', gun: 'bomblet', s9: 'sledge' });
    console.log(JSON.stringify({ said, kept }));
  `;
  const rows = [
    [true, ['fit: longshot is [pylon,heavy,bay] but station s1 takes [rail]', 'fit: no weapon called "laser" (station s2)',
      'fit: no weapon called "bomblet" (station gun)']],
    [false, []],
  ];
  for (const [flag, said] of rows) {
    const r = spawnSync(process.execPath, ['--input-type=module', '-e', src(flag)], { encoding: 'utf8', timeout: 60000 });
    assert.equal(r.status, 0, r.stderr);
    assert.deepEqual(JSON.parse(r.stdout.trim().split('\n').pop()), { said, kept: { s9: 'sledge' } });
  }
});
