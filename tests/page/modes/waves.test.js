// Endless waves in the headless world: the first lull, wave sizes and placement,
// the cleared sky with its lull and calls, the film window and KeyN.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import { S, W, fly, alone, foes, clearSky, holdFoes, clips } from './fixture.js';
import { rec } from '../../../page/scripts/core/state.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { mission } from '../../../page/scripts/modes/index.js';
import { size, lullAfter, run } from '../../../page/scripts/modes/waves.js';
import { BASES } from '../../../page/scripts/world/base.js';

const waves = [];
plug({ id: 'wave-probe', on: { wave: (n) => waves.push(n) } });

const overlord = () => W.calls.filter((c) => c.who === 'Overlord').map((c) => c.text);
// Steps until the next wave is up; the seconds it took.
const untilWave = (s) => { const w = S.wave; return W.until(() => S.wave > w, s); };

test('wave sizes: the table, six beyond it, one more a pilot past two, seven at most', () => {
  const cases = [
    // [wave, pilots, squad, enemies]
    [1, 1, false, 2], [3, 1, false, 3], [4, 1, false, 4], [8, 1, false, 6], [9, 1, false, 6], [40, 1, false, 6],
    [1, 4, true, 4], [1, 2, true, 2], [4, 3, true, 5], [20, 4, true, 7], [7, 4, true, 7], [2, 4, false, 2],
  ];
  for (const [w, pilots, sq, n] of cases) assert.equal(size(w, pilots, sq), n, `wave ${w}, ${pilots} pilots, squad ${sq}`);
});

test('the first lull is 2.4 s alone and 5 s in a squad, and it is no cleared sky', () => {
  for (const [pilots, lull] of [[0, 2.4], [2, 5]]) {
    fly('waves', { pilots });
    waves.length = 0;
    assert.equal(S.lull, lull);
    const t = untilWave(lull + 1);
    assert.ok(Math.abs(t - lull) <= 2 * W.DT, `wave 1 after ${t} s`);
    assert.equal(S.cleared, 0);
    assert.ok(!overlord().some((c) => c.startsWith('Skies clear') || c.startsWith('Picture clean')), overlord().join());
    assert.deepEqual(waves, [1]);
  }
  alone();
});

test('the first wave: two bandits 4200 m out ahead, crossing; the call, the tips and the event', () => {
  const me = fly('waves');
  clips(1);
  W.calls.length = 0;
  untilWave(3);
  const l = foes();
  assert.equal(l.length, 2);
  const h = Math.atan2(me.f.x, -me.f.z);
  l.forEach((p, i) => {
    const dx = p.pos.x - me.pos.x - 170 * i, dz = p.pos.z - me.pos.z - 90 * i;
    assert.ok(Math.abs(Math.hypot(dx, dz) - (4200 + 260 * i)) < 60, String(Math.hypot(dx, dz)));
    const bearing = Math.atan2(dx, -dz);
    assert.ok(Math.abs(Math.atan2(Math.sin(bearing - h), Math.cos(bearing - h))) < 0.35, 'on the nose');
  });
  assert.equal(rec.clips.length, 0, 'the recorder starts the wave afresh');
  const said = overlord();
  assert.equal(said.length, 1);
  assert.ok(said[0] === 'Skarvel flight, Overlord.|Two bandits on the nose. Cleared to engage.'
    || said[0] === "Skarvel flight, Overlord.|You've got two contacts, coming in hot. Weapons free.", said[0]);
  assert.equal(S.tipT, 9);
  assert.equal(S.target, null);
});

test('with four pilots the first wave brings four; the lead decides, a guest only counts its cleared time', () => {
  fly('waves', { pilots: 4 });
  untilWave(6);
  assert.equal(foes().length, 4);
  fly('waves', { pilots: 4, lead: false });
  W.run(7);
  assert.deepEqual([S.wave, foes().length], [0, 0]);
  S.cleared = 2;
  W.run(1);
  assert.ok(Math.abs(S.cleared - 3) < 0.05);
  alone();
});

test('a cleared sky: 26 s alone, 60 s in a squad, then the next group, bigger, from the player\'s heading at 6400 m', () => {
  for (const [pilots, lull] of [[0, 26], [2, 60]]) {
    const me = fly('waves', { pilots });
    untilWave(6);
    holdFoes();
    W.calls.length = 0;
    clearSky();
    W.frame();
    assert.ok(S.cleared > 0);
    assert.equal(S.lull, lull);
    const said = overlord();
    assert.ok(said.length === 1 && /^(Skies clear\.|Picture clean\.)\|More on the way\. Stand by\.$/.test(said[0]), said.join());
    W.calls.length = 0;
    const t = untilWave(lull + 1);
    assert.ok(Math.abs(t - lull) < 3 * W.DT, String(t));
    assert.equal(S.wave, 2);
    assert.equal(S.cleared, 0);
    const l = foes();
    assert.equal(l.length, 2);
    const h = Math.atan2(me.f.x, -me.f.z);
    const dx = l[0].pos.x - me.pos.x, dz = l[0].pos.z - me.pos.z;
    assert.ok(Math.abs(Math.hypot(dx, dz) - 6400) < 40);
    assert.ok(Math.abs(Math.atan2(Math.sin(Math.atan2(dx, -dz) - h), Math.cos(Math.atan2(dx, -dz) - h))) < 0.35);
    assert.deepEqual(overlord(), ["New group inbound.|Two bandits.|Fight's on."]);
  }
  alone();
});

test('a needy player 10 km from base with 60 health and 4 s of rack work gets 136 s, said as two and a half minutes', () => {
  const me = fly('waves');
  const b = BASES[0];
  untilWave(3);
  holdFoes();
  me.pos.set(b.x + 6000, 3000, b.z + 8000);
  me.hp = 60;
  me.arms.work = () => 4;
  assert.ok(Math.abs(lullAfter() - 136) < 1e-9);
  W.calls.length = 0;
  clearSky();
  W.frame();
  assert.equal(S.lull, 136);
  assert.deepEqual(overlord(), ['Skies clear.|Next wave in two and a half minutes.|Get home, repair and rearm.']);
  // KeyN cuts a lull of more than 3 s to 3 s, and does nothing to a shorter one.
  W.press('KeyN');
  W.frame();
  assert.equal(S.lull, 3);
  W.run(1);
  const left = S.lull;
  W.press('KeyN');
  W.frame();
  assert.ok(Math.abs(S.lull - (left - W.DT)) < 1e-9);
  // On the ground the next group comes from anywhere, 9500 m out, with the call to get up.
  me.pos.set(b.x, 900, b.z);
  me.gs = 'serv';
  W.calls.length = 0;
  S.lull = 0.001;
  run(W.DT);
  assert.equal(S.wave, 2);
  const l = foes();
  const d = Math.hypot(l[0].pos.x - me.pos.x, l[0].pos.z - me.pos.z);
  assert.ok(Math.abs(d - 9500) < 40, String(d));
  assert.deepEqual(overlord(), ['New group inbound.|Two bandits.|Get airborne, now!']);
});

test('the film of the wave: once, between 5.3 and 90 s after the sky cleared, with clips and the player alive', () => {
  for (const [what, at, alive, want] of [['at 5 s', 5, true, false], ['at 6 s', 6, true, true],
    ['at 95 s', 95, true, false], ['dead', 6, false, false]]) {
    const me = fly('waves', { pilots: 2 });
    untilWave(6);
    holdFoes();
    clearSky();
    W.frame();
    S.lull = 500;
    S.cleared = at;
    if (!alive) { me.alive = false; me.gone = true; }
    clips(2);
    W.frame();
    assert.equal(rec.clips.length === 0, want, what);
  }
  alone();
});

test('alone and down, no next wave comes: the result does', () => {
  const me = fly('waves');
  untilWave(3);
  holdFoes();
  clearSky();
  W.frame();
  S.lull = 1;
  me.kill(null, 'crash');
  W.run(2);
  assert.equal(S.wave, 1);
  W.until(() => S.mode === 'over', 5);
  assert.equal(S.mode, 'over');
});

test('a step of the waves and of the mission plug-in allocates nothing', () => {
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  fly('waves');
  untilWave(3);
  holdFoes();
  const go = (n) => {
    for (let i = 0; i < n; i++) {
      run(W.DT);
      mission.run.step(W.DT, true);
      mission.run.frame(W.DT);
      mission.run.hud(null);
    }
  };
  go(1000);
  gc();
  const before = process.memoryUsage().heapUsed;
  // 100,000 rounds that made even one small object each would add megabytes before
  // the next collection.
  go(100000);
  const grown = process.memoryUsage().heapUsed - before;
  assert.equal(S.wave, 1);
  assert.ok(grown < 512 * 1024, `grew by ${(grown / 1024).toFixed(0)} KB`);
});
