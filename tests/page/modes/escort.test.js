// Bring Atlas home in the headless world: her set-up and the flight on her wing, her
// line to the runway, the damage calls, the groups sent for her, losing her and
// bringing her home (alone and on a guest's page), the world shift and hostile input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S, W, fly, alone, foes, clearSky, holdFoes, result } from './fixture.js';
import { flood, snapshot } from './hostile.js';
import { ask, each, hearAll, plug } from '../../../page/scripts/core/plug.js';
import { launch, start } from '../../../page/scripts/modes/session.js';
import { BASES, HB, TD, pathY } from '../../../page/scripts/world/base.js';
import { shift } from '../../../page/scripts/sim/step.js';
import { atlas, hurtN, SPEED, FROM, LINES } from '../../../page/scripts/modes/escort.js';

const B = BASES[0];
const OWN = new Set(LINES.flatMap((l) => l.words));
const own = (who) => W.calls.filter((c) => c.who === who && OWN.has(c.text)).map((c) => c.text);
const hud = () => { const h = { timers: [], marks: [] }; each('hud', h); return h; };
const first = () => hud().timers.map((t) => t.join(' '))[0];
// Jets nobody can hurt, so the wingmen cannot decide when a group is gone.
const shielded = new Set();
plug({ id: 'escort-probe', ask: { canHurt: (p) => (shielded.has(p) ? false : undefined) } });
// The sky kept clear and the player unhurt, so only Atlas decides the run.
const calm = () => { clearSky(); if (S.me) S.me.hp = 100; };

// A flight of the escort at a difficulty (the fixture's world is normal).
function escort(diff = 1, { pilots = 0, lead = true } = {}) {
  fly('escort', { pilots, lead });
  if (diff === 1) return;
  S.diff = diff;
  if (pilots > 0) launch(0, Math.max(0, 3 - pilots)); else start();
}

test('she starts 24 km out on the runway\'s line at 118 m/s, her health by difficulty and pilots, the flight on her wing', () => {
  for (const [diff, pilots, hp] of [[0, 0, 1500], [1, 0, 1150], [2, 0, 850], [1, 3, 1725], [2, 2, 1062.5]]) {
    escort(diff, { pilots });
    const p = atlas.prop;
    assert.deepEqual([p.id, p.name, p.r, p.hp, p.max, p.sync, p.foe, p.sp], ['atlas', 'Atlas', 15, hp, hp, true, false, SPEED],
      `diff ${diff}, ${pilots} pilots`);
    // Along and across the runway copy she flies to: the base itself for a flight that starts beside it.
    assert.deepEqual([atlas.ox, atlas.oz], [B.x, B.z]);
    const dx = p.pos.x - B.x, dz = p.pos.z - B.z;
    assert.ok(Math.abs(dx * B.c + dz * B.s - (TD - FROM)) < 1e-6 && Math.abs(-dx * B.s + dz * B.c) < 1e-6, 'on the centreline, 24 km before touchdown');
    assert.ok(atlas.o && atlas.o.parent === S.scene);
  }
  // Alone: the player 60 m to her left, the wingmen 105 m right and 150 m left, all 40 m above her.
  escort(1);
  const p = atlas.prop;
  const wing = ['me', 'a1', 'a2'].map((id) => S.planes.find((q) => q.id === id));
  wing.forEach((q, i) => {
    const dx = q.pos.x - p.pos.x, dz = q.pos.z - p.pos.z;
    assert.ok(Math.abs(dx * B.c + dz * B.s) < 1e-6 && Math.abs(-dx * B.s + dz * B.c - [-60, 105, -150][i]) < 1e-6, q.id);
    assert.ok(Math.abs(q.pos.y - p.pos.y - 40) < 1e-6 && Math.abs(q.sp - 200) < 1e-9, q.id);
  });
  assert.deepEqual(own('Atlas'), ["Atlas here. Two engines out, so we're not going anywhere fast."]);
  assert.equal(W.calls.find((c) => c.who === 'Atlas').pri, 1);
  assert.equal(first(), 'ATLAS LANDS IN 3.4 MIN blue');
  const m = hud().marks.find((k) => k.n.startsWith('ATLAS'));
  assert.deepEqual([m.n, m.c, m.arrow, m.p], ['ATLAS 100%', 'blue', true, p.pos]);
  p.hurt(0.7 * p.max, null);
  assert.deepEqual(hud().marks.filter((k) => k.n.startsWith('ATLAS')).map((k) => [k.n, k.c]), [['ATLAS 30%', 'red']]);
});

test('a call for each 24 % of her health gone, one for a big hit past several marks, "Losing altitude" below 40 %', () => {
  const cases = [[1, 0], [0.77, 0], [0.76, 1], [0.53, 1], [0.52, 2], [0.281, 2], [0.28, 3], [0.05, 3], [0.04, 4], [0, 4], [-3, 4], [NaN, 0]];
  for (const [k, n] of cases) assert.equal(hurtN(k), n, String(k));
  escort(1);
  const p = atlas.prop;
  W.calls.length = 0;
  // [share of her health taken, what she says]: the second hit passes the 76 % and 52 % marks at once.
  const hits = [[0.1, []], [0.45, ["We're taking fire back here!"]], [0.01, []], [0.2, ['Losing altitude, keep them off us!']],
    [0.22, ['Losing altitude, keep them off us!']]];
  for (const [share, said] of hits) {
    p.hurt(share * p.max, null);
    W.frame();
    assert.deepEqual(own('Atlas'), said, `${share} more gone, ${Math.round((p.hp / p.max) * 100)}% left`);
    W.calls.length = 0;
  }
});

test('killed: her explosion and mayday, and "Atlas is lost" on the result panel', () => {
  escort(1);
  holdFoes();
  W.calls.length = 0;
  atlas.prop.hurt(5000, null);
  assert.equal(atlas.o.visible, false, 'her model is gone');
  assert.deepEqual(own('Atlas'), ["Mayday, mayday! We're going in!"]);
  assert.deepEqual(own('Overlord'), ['We lost Atlas.']);
  const t = W.until(() => S.mode === 'over', 11, W.DT, calm);
  assert.ok(t < 10, String(t));
  assert.deepEqual([result().title, result().text], ['Atlas is lost', 'The bomber never made it to the runway.']);
});

test('groups: 14 on the clock, 1.6 a second on a clear sky and 0.55 with bandits up, two of three for her, none near the runway', () => {
  escort(1);
  const p = atlas.prop;
  const t1 = W.until(() => foes().length > 0, 12);
  assert.ok(Math.abs(t1 - 14 / 1.6) < 0.05, String(t1));
  const l = foes();
  assert.deepEqual([S.wave, l.map((q) => q.ai.duty)], [1, ['atlas', 'atlas']]);
  for (const q of l) {
    const d = Math.hypot(q.pos.x - p.pos.x, q.pos.z - p.pos.z);
    assert.ok(d > 6100 && d < 6900, String(d));
    assert.equal(ask('target', q), p, 'a bandit with the duty goes for her');
  }
  holdFoes();
  for (const q of l) shielded.add(q);
  const next = S.pid;
  W.run(61.5);
  assert.equal(S.wave, 1, 'the clock runs at 0.55 while they fly');
  W.run(0.5);
  shielded.clear();
  assert.equal(S.wave, 2, 'and the next group comes at 34 / 0.55 s');
  assert.deepEqual(S.planes.filter((q) => q.foe && q.id >= next).map((q) => q.ai.duty), ['atlas', 'atlas', undefined]);
  // Within 3500 m of touchdown nobody more is sent.
  clearSky();
  atlas.d = 3600;
  const sent = S.pid;
  W.run(40, W.DT, calm);
  assert.equal(S.pid, sent);
  assert.equal(S.wave, 2);
});

test('home alone: down the glide path at 86 m/s over the last 2600 m, "Atlas is home" with her airframe left', () => {
  escort(1);
  const p = atlas.prop;
  W.run(60, W.DT, calm);
  assert.ok(Math.abs(atlas.d - (FROM - 60 * SPEED)) < 3, String(atlas.d));
  atlas.d = 7500;
  let low = Infinity, onPath = null;
  W.until(() => atlas.d < 2600, 60, W.DT, () => { calm(); low = Math.min(low, p.pos.y - HB); });
  W.until(() => atlas.d < 2400, 5, W.DT, calm);
  onPath = p.pos.y - pathY(TD - atlas.d);
  assert.ok(Math.abs(onPath) < 15, `near the glide path 2400 m out: ${onPath} m off`);
  assert.equal(p.sp, 86);
  p.hurt(0.25 * p.max, null);
  const t = W.until(() => atlas.landed, 40, W.DT, () => { calm(); low = Math.min(low, p.pos.y - HB); });
  assert.ok(Math.abs(t - 2400 / 86) < 0.2, String(t));
  assert.ok(low >= 4 - 1e-9, 'never below the strip + 4 m');
  assert.equal(p.lock, false);
  p.hurt(500, null);
  assert.equal(p.hp, 0.75 * p.max, 'landed, she takes no more');
  assert.deepEqual(own('Atlas').slice(-1), ['We can see the runway. Thank you, Skarvel flight.']);
  assert.equal(first(), undefined, 'no landing time once down');
  W.until(() => S.mode === 'over', 11, W.DT, calm);
  assert.deepEqual([result().title, result().text], ['Atlas is home', 'She landed with 75% of her airframe left.']);
});

test('a guest takes the lead\'s distance when it is more than 60 m off: from 2000 m she flies 86 m/s and lands 23 s later', () => {
  escort(1, { pilots: 2, lead: false });
  const heard = (m) => hearAll('peer1', { mission: { p: [], m } });
  const cases = [[[FROM - 30], FROM, 'within 60 m'], [[1e9], FROM, 'clamped to 24,000'], [[5000], 5000, 'taken'],
    [['2000'], 5000, 'a text'], [[NaN], 5000, 'not a number'], [[[2000]], 5000, 'nested']];
  for (const [m, d, what] of cases) {
    heard(m);
    assert.equal(atlas.d, d, what);
  }
  heard([2000]);
  W.frame();
  assert.equal(atlas.sp, 86);
  const t = W.until(() => atlas.landed, 30, W.DT, calm);
  assert.ok(Math.abs(t - 2000 / 86) < 0.3, String(t));
  assert.deepEqual([S.done.title, S.done.text], ['Atlas is home', 'She landed with 100% of her airframe left.']);
  heard([-100]);
  assert.equal(atlas.d < 0, true);
  alone();
});

test('a world shift moves her line with the world, never onto another copy; reset frees her model', () => {
  escort(1);
  W.run(2, W.DT, calm);
  const p = atlas.prop, o = atlas.o;
  const x = p.pos.x, z = p.pos.z, d = atlas.d;
  shift(-40960, 0);
  W.frame();
  const flown = d - atlas.d;
  assert.ok(Math.abs(p.pos.x - (x + 40960) - p.f.x * flown) < 1e-6 && Math.abs(p.pos.z - z - p.f.z * flown) < 1e-6);
  assert.ok(Math.abs(o.position.x - p.pos.x) < 1e-6 && Math.abs(o.position.z - p.pos.z) < 1e-6);
  // The player far off along the tile, where another copy of the runway is nearer: she
  // flies on along her own line.
  S.me.pos.x = p.pos.x - 25000;
  const x2 = p.pos.x, d2 = atlas.d;
  W.frame();
  assert.ok(Math.abs(p.pos.x - x2 - p.f.x * (d2 - atlas.d)) < 1e-6, 'no jump to another copy');
  W.reset();
  each('reset');
  assert.deepEqual([o.parent, atlas.o, atlas.prop], [null, null, null]);
});

test('hostile squad input: nothing throws, her health, the kills and the missiles stay as they were', () => {
  for (const lead of [false, true]) {
    escort(1, { pilots: 3, lead });
    const before = snapshot();
    flood(10000);
    assert.deepEqual(snapshot(), before, lead ? 'the lead' : 'a guest');
    assert.ok(Number.isFinite(atlas.d) && atlas.d >= -100 - 200 && atlas.d <= FROM, 'her distance stays on her line');
  }
  alone();
});
