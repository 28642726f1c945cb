// The rack: guns at both step rates, spooling, salvos shared over targets, rails and
// beams, selection, ground service, and a friend's state.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { S } from '../../../page/scripts/core/state.js';
import { fit, armsFeature } from '../../../page/scripts/arms/index.js';
import { Group } from '../../../page/scripts/arms/rack.js';
import { launch } from '../../../page/scripts/arms/sim.js';
import longshot from '../../../page/scripts/arms/longshot.js';

function jet(L, o = {}) {
  W.reset();
  const p = W.addMe({ body: 'lancer', ...o });
  fit(p, L, true);
  S.msls.length = 0;
  S.bullets.length = 0;
  return p;
}

// Holds the trigger of a slot for n steps of dt; the rounds that left in each step.
function hold(r, slot, n, dt) {
  const per = [];
  for (let i = 0; i < n; i++) {
    const before = S.bullets.length;
    r.fire(slot, null, dt);
    r.run(dt);
    per.push(S.bullets.length - before);
    if (S.bullets.length > 2000) S.bullets.length = 0;
  }
  return per;
}

test('a gun of rate 100 at 60 and 45 steps a second, and after one long step', () => {
  for (const [dt, each] of [[1 / 60, [1, 2]], [1 / 45, [2, 3]]]) {
    const p = jet({ gun: 'cannon' });
    const n = Math.round(3 / dt);
    const per = hold(p.arms, 'gun', n, dt);
    const sum = per.reduce((a, b) => a + b, 0);
    assert.ok(Math.abs(sum - 300) <= 1, `${dt}: ${sum} rounds in 3 s`);
    assert.ok(per.every((k) => each.includes(k)), `${dt}: ${[...new Set(per)]}`);
    assert.equal(p.ammo, 900 - sum);
  }
  const p = jet({ gun: 'cannon' });
  assert.deepEqual(hold(p.arms, 'gun', 1, 0.5), [12]);
  // The last rounds: never below empty.
  p.ammo = 3;
  assert.deepEqual(hold(p.arms, 'gun', 2, 0.1), [3, 0]);
  assert.equal(p.ammo, 0);
  assert.equal(p.arms.fire('gun'), false);
});

test('a rotary gun spins up before it fires; a tap only turns the barrels', () => {
  const p = jet({ gun: 'hornet' });
  const per = hold(p.arms, 'gun', 60, 1 / 60);
  const first = per.findIndex((k) => k > 0) / 60;
  assert.ok(first > 0.33 && first < 0.38, `first rounds after ${first} s`);
  const q = jet({ gun: 'hornet' });
  assert.deepEqual(hold(q.arms, 'gun', 3, 1 / 60), [0, 0, 0]);
  const g = q.arms.gun;
  assert.ok(g.spin > 0.08);
  const s = g.spin;
  q.arms.run(0.05);
  assert.ok(Math.abs(g.spin - (s - 0.055)) < 1e-9, 'runs down at 1.1 a second');
});

test('a salvo of eight shared over four targets, 0.075 s apart; with three left, three leave', () => {
  const p = jet({ s3: 'hail', s4: 'hail' });
  const T = [0, 1, 2, 3].map((i) => W.add({ foe: true, x: 300 * i, z: -2000 }));
  const r = p.arms;
  assert.equal(r.fire('main', T, 1 / 60), true);
  assert.equal(S.msls.length, 1);
  assert.equal(r.fire('main', T, 1 / 60), false, 'cooling down');
  const times = [0];
  for (let i = 1; i <= 120 && S.msls.length < 8; i++) {
    const n = S.msls.length;
    r.run(1 / 120);
    if (S.msls.length > n) times.push(i / 120);
  }
  assert.deepEqual(S.msls.map((m) => T.indexOf(m.tgt)), [0, 1, 2, 3, 0, 1, 2, 3]);
  for (let i = 1; i < 8; i++) assert.ok(Math.abs(times[i] - 0.075 * i) <= 1 / 120 + 1e-9, `store ${i} at ${times[i]}`);
  assert.equal(p.msl, 24);
  const q = jet({ s3: 'hail' });
  q.msl = 3;
  q.arms.fire('main', T);
  for (let i = 0; i < 60; i++) q.arms.run(1 / 60);
  assert.equal(S.msls.length, 3);
  assert.equal(q.msl, 0);
});

test('salvo releases due while the plane is dead are dropped', () => {
  const p = jet({ s3: 'hail' });
  p.arms.fire('main', null);
  p.alive = false;
  for (let i = 0; i < 60; i++) p.arms.run(1 / 60);
  assert.equal(S.msls.length, 1);
  assert.equal(p.arms.queue.length, 0);
});

test('a rail fires on release only when charged; an early release drains', () => {
  const rows = [
    // [steps held at 1/60, fires]
    [Math.ceil(0.85 * 0.98 * 60) + 1, true],
    [Math.floor(0.85 * 0.97 * 60), false],
  ];
  for (const [n, fires] of rows) {
    const p = jet({ gun: 'skewer' });
    const r = p.arms, g = r.gun;
    for (let i = 0; i < n; i++) { r.fire('gun', null, 1 / 60); r.run(1 / 60); }
    const c = g.charge;
    r.run(1 / 60);
    assert.equal(p.arms.gun.n, fires ? 15 : 16, `held ${n} steps (charge ${c})`);
    if (fires) {
      assert.equal(g.charge, 0);
      assert.equal(g.cool > 1.5, true);
      assert.ok(p.sp >= 90 && p.sp < 230, 'recoil');
    } else {
      let t = 0;
      while (g.charge > 0 && t < 1) { r.run(1 / 60); t += 1 / 60; }
      assert.ok(t < 0.4, `drained in ${t} s`);
    }
  }
});

test('a beam held from cool jams after 1 / heat seconds and is usable below 0.3', () => {
  const p = jet({ gun: 'sunlance' });
  const r = p.arms, g = r.gun;
  let t = 0;
  while (!g.jam && t < 5) { r.fire('gun', null, 1 / 60); r.run(1 / 60); t += 1 / 60; }
  assert.ok(Math.abs(t - 1 / 0.36) < 2 / 60, `jammed after ${t} s`);
  assert.equal(r.fire('gun', null, 1 / 60), false);
  let u = 0;
  while (g.jam && u < 10) { r.run(1 / 60); u += 1 / 60; }
  assert.ok(Math.abs(u - 0.7 / 0.24) < 2 / 60, `free after ${u} s`);
  assert.equal(r.ready('sunlance'), true);
});

test('selection: past empty stores, kept when all are empty; the last store moves it on', () => {
  const p = jet({ s1: 'heat', s3: 'longshot', s5: 'whiplash' });
  const r = p.arms;
  r.groups[1].left = 0;
  assert.equal(r.select(1), true);
  assert.equal(r.main.arm.id, 'whiplash', 'the empty longshot is passed');
  for (const g of r.groups) g.left = 0;
  assert.equal(r.select(1), false);
  assert.equal(r.sel, 2);
  assert.equal(r.select(-1), false);
  r.groups[0].left = 1;
  r.pick('heat');
  r.groups[1].left = 1;
  r.fire('main', null);
  assert.equal(r.main.arm.id, 'longshot', 'the last heat seeker leaving selects the next store with something left');
});

test('the decoy button: the kind the nearest threat hates, else whichever has something left', () => {
  const p = jet({ decoy: 'mixed' });
  const r = p.arms;
  assert.equal(r.decoy.arm.id, 'flares');
  // A radar missile in the air, aimed at the jet: the button throws chaff.
  const foe = W.add({ foe: true, x: p.pos.x, y: p.pos.y, z: p.pos.z + 900 });
  launch(longshot, foe, p, { quiet: true });
  assert.equal(r.decoy.arm.id, 'chaff');
  p.flr = 8;
  r.decoys[1].left = 0;
  assert.equal(r.decoy.arm.id, 'flares');
  S.msls.length = 0;
  r.decoys[0].left = 0;
  assert.equal(r.decoy.arm.id, 'flares', 'nothing left: the first');
  // The player's throws count down; another rack never runs out.
  r.decoys[0].left = 2;
  assert.equal(r.fire('decoy'), true);
  assert.equal(r.decoys[0].left, 1);
  const other = W.add({ foe: true });
  fit(other, { decoy: 'flares' });
  for (let i = 0; i < 20; i++) other.arms.fire('decoy');
  assert.equal(other.flr, 12);
});

test('ground service: counts rise from where they stood, never fall, and a cut-short service leaves no stale start', () => {
  const p = jet({ gun: 'cannon', s3: 'icicle', decoy: 'flares' });
  const r = p.arms;
  p.ammo = 0; r.groups[0].left = 4; p.flr = 2;
  const fr = r.frac();
  assert.ok(Math.abs(fr - (0 + 4 / 14 + 2 / 12) / 3) < 1e-12);
  assert.ok(Math.abs(r.work() - (900 / 110 + 10 * 0.25 + 10 * 0.2)) < 1e-9);
  r.rearm(0);
  r.rearm(0.5);
  const half = [p.ammo, r.groups[0].left, p.flr];
  assert.deepEqual(half, [450, 9, 7]);
  r.rearm(0.5);
  assert.deepEqual([p.ammo, r.groups[0].left, p.flr], half, 'the same share again changes nothing');
  // Service cut short, then some rounds fired: the next service starts from now.
  p.gs = 'serv'; p.svc = { t: 1, T: 2 };
  armsFeature.step(1 / 60);
  p.gs = ''; p.svc = null;
  armsFeature.step(1 / 60);
  assert.equal(r.snap, null);
  p.ammo = 100;
  p.gs = 'serv'; p.svc = { t: 0.2, T: 2 };
  armsFeature.step(1 / 60);
  assert.equal(p.ammo, 180, 'a tenth of the way from 100, not from the old start');
  r.rearm(1);
  assert.deepEqual([p.ammo, r.groups[0].left, p.flr], [900, 14, 12]);
  assert.equal(r.snap, null);
  assert.equal(jet({ s1: 'laser' }).arms.frac(), 1);
});

test('stock raises the full count; squad forms of the rack', () => {
  const p = jet({ gun: 'cannon', s1: 'heat', s2: 'heat', decoy: 'flares' });
  const r = p.arms;
  r.stock('heat', 5);
  assert.deepEqual([r.groups[0].max, p.msl], [5, 5]);
  assert.deepEqual(r.state(), ['gun:0,s1:1,s2:1,decoy:2', '5', 0, 0]);
  const q = jet({ s1: 'heat', s3: 'icicle', s5: 'hammer' }).arms;
  q.groups[2].left = 40.6;
  assert.equal(q.state()[1], '1.14.40', 'whole counts only');
  hold(r, 'gun', 1, 1 / 60);
  assert.equal(r.state()[2], 1);
  r.run(1 / 60);
  assert.equal(r.state()[2], 0);
});

test('a friend\'s state: counts clamped, garbage counts left alone, flags and selection whole', () => {
  const p = jet({ s1: 'heat', s3: 'icicle', s5: 'whiplash' });
  const r = p.arms;
  const rows = [
    // [state, counts after, far, sel]
    [['', '0.x.1', 2, 1], [0, 14, 1], 2, 1],
    [['', '9.99.0'], [1, 14, 0], 0, 1],
    [['', '.5', 1.5, 7], [1, 5, 0], 0, 2],
    [['', '-1.NaN.1e3', '2', -4], [0, 5, 1], 0, 0],
    [['', '2.Infinity.', 3, null], [1, 5, 1], 0, 0],
    [['', 7, 3, null], [1, 5, 1], 0, 0],
    ['not a list', [1, 5, 1], 0, 0],
  ];
  for (const [s, counts, far, sel] of rows) {
    r.hear(s);
    assert.deepEqual([r.groups.map((g) => g.left), r.far, r.sel], [counts, far, sel], JSON.stringify(s));
  }
  assert.ok(new Group(r.groups[0].arm) instanceof Group);
});

test('a wing cut short takes the stores beyond it: not counted, not shown, not fired; a repair brings them back', () => {
  // The lancer's wing ends at 5.2 m when weak and 3.75 m when lost; stores go 0.4 m inside that.
  const p = jet({ s1: 'heat', s2: 'heat', s3: 'heat', s4: 'heat', s5: 'heat', s6: 'heat' });
  const r = p.arms, g = r.groups.find((x) => x.arm.id === 'heat');
  const side = (t) => (p.J.stations[t.id].at[0] > 0 ? 'R' : 'L');
  const shown = () => r.objs.filter((h) => h.o.scale.x === 1).length;
  assert.equal(g.left, 6);
  r.sync(true);
  const all = shown();
  const rows = [
    // [right wing's health, stores left, stations gone]
    [1, 6, []], [0.5, 5, ['s1']], [0.2, 4, ['s1', 's5']], [1, 6, []],
  ];
  for (const [WR, left, off] of rows) {
    p.sys.WR = WR;
    p.apply();
    r.sync(true);
    assert.equal(g.left, left, `right wing at ${WR}`);
    assert.deepEqual(Object.keys(p.J.stations).filter((id) => p.J.stations[id].off).sort(), off, `right wing at ${WR}`);
    assert.equal(shown(), all - (6 - left), `right wing at ${WR}: stores shown`);
  }
  // Weak and lost: every store still fires, none from a station gone.
  p.sys.WR = 0.2;
  p.apply();
  const from = [];
  for (let i = 0; i < 60 && g.left > 0; i++) {
    const t = g.next();
    if (t) from.push(t.id);
    g.cool = 0;
    r.fire(g);
    r.run(1 / 60);
  }
  assert.equal(g.left, 0);
  assert.ok(!from.includes('s1') && !from.includes('s5'), `fired from ${from}`);
  assert.equal(from.length, 4, `fired from ${from}`);
  assert.ok(from.every((id) => side({ id }) === 'L' || id === 's3'), `fired from ${from}`);
});
