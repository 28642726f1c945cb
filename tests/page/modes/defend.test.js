// Defend the base in the headless world: the buildings and the flight on the
// approach, losing the base, holding it through four attacks to the result panel,
// the bandits' prey, the calls, the HUD, a guest's attack number and hostile input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S, W, fly, alone, foes, clearSky, holdFoes, result } from './fixture.js';
import { flood, snapshot } from './hostile.js';
import { ask, each, hearAll } from '../../../page/scripts/core/plug.js';
import { launch, start } from '../../../page/scripts/modes/session.js';
import { BASES, BLD, HB, local } from '../../../page/scripts/world/base.js';
import { base, ROUNDS, LINES } from '../../../page/scripts/modes/defend.js';

const B = BASES[0];
const { list, D } = base;
const OWN = new Set(LINES.flatMap((l) => l.words));
const overlord = () => W.calls.filter((c) => c.who === 'Overlord' && OWN.has(c.text)).map((c) => c.text);
const hud = () => { const h = { timers: [], marks: [] }; each('hud', h); return h; };
const calm = () => { if (S.me) S.me.hp = 100; };
const wreck = (n) => { for (let i = 0; i < n; i++) list[i].prop.hurt(1e4, null); };

function defend(diff = 1, o = {}) {
  fly('defend', o);
  if (diff === 1) return;
  S.diff = diff;
  if (o.pilots > 0) launch(0, Math.max(0, 3 - o.pilots)); else start();
}

test('ten buildings, no trucks, as friendly props that cannot be locked; the flight lined up on the approach', () => {
  for (const [diff, hp] of [[0, 330], [1, 240], [2, 170]]) {
    defend(diff);
    assert.deepEqual(S.props.map((p) => [p.hp, p.sync, p.foe, p.lock]), list.map(() => [hp, true, false, false]), `diff ${diff}`);
  }
  const kinds = BLD.filter((b) => !b.kind.startsWith('truck'));
  assert.deepEqual(list.map((k) => [k.prop.id, k.prop.name]), kinds.map((b, i) => ['b' + i, b.kind]));
  list.forEach((k, i) => {
    const b = kinds[i], l = local(B, k.prop.pos);
    assert.ok(Math.abs(l.a - b.a) < 1e-6 && Math.abs(l.r - b.r) < 1e-6 && Math.abs(k.prop.pos.y - (HB + 0.55 * b.h)) < 1e-9, b.kind);
    assert.equal(k.prop.r, 0.85 * Math.max(b.l, b.w));
  });
  ['me', 'a1', 'a2'].forEach((id, i) => {
    const q = S.planes.find((p) => p.id === id), l = local(B, q.pos);
    assert.ok(Math.abs(l.a + 2600 + 70 * i) < 1e-6 && Math.abs(l.r - (60 * i - 60)) < 1e-6 && Math.abs(q.pos.y - HB - 620) < 1e-6, id);
    assert.ok(Math.abs(q.sp - 230) < 1e-9);
  });
  assert.deepEqual([S.wave, S.lull], [0, 9]);
});

test('with fewer than half standing the base is gone at once; half still holds', () => {
  for (const [lost, gone] of [[5, false], [6, true]]) {
    defend();
    wreck(lost);
    W.frame();
    assert.equal(!!S.done, gone, `${10 - lost} of 10 standing`);
    if (!gone) continue;
    assert.ok(overlord().includes("We've lost the base."));
    W.until(() => S.mode === 'over', 11, W.DT, calm);
    assert.deepEqual([result().title, result().text], ['The base is gone', 'You held out for 0 of 4 attacks.']);
  }
});

test('four attacks cleared: 2 to 5 bandits, two of three for the buildings, then "Base secure" with every building standing', () => {
  defend();
  const sizes = [], duties = [];
  for (let a = 1; a <= ROUNDS; a++) {
    const t = W.until(() => S.wave === a, 17, W.DT, calm);
    assert.ok(Math.abs(t - (a === 1 ? 9 : 16)) < 0.05, `attack ${a} after ${t} s`);
    const l = foes();
    sizes.push(l.length);
    duties.push(l.map((p) => p.ai.duty));
    for (const p of l) {
      const at = local(B, p.pos);
      assert.ok(Math.hypot(at.a, at.r - 100) > 6500, 'about 7000 m out');
    }
    assert.equal(overlord().includes("New group inbound.|Fight's on."), a > 1, `attack ${a}`);
    W.calls.length = 0;
    holdFoes();
    clearSky();
  }
  assert.deepEqual(sizes, [2, 3, 4, 5]);
  assert.deepEqual(duties[3], ['base', 'base', undefined, 'base', 'base']);
  assert.deepEqual(hud().timers[0], ['BASE 100%   ATTACK 4 OF 4', 'blue']);
  W.until(() => S.done, 17, W.DT, calm);
  assert.deepEqual(overlord(), ['Base is secure.']);
  W.until(() => S.mode === 'over', 11, W.DT, calm);
  assert.deepEqual([result().title, result().text], ['Base secure', '10 of 10 buildings still standing.']);
});

test('a bandit with the duty goes for a standing building, another when it falls; none left, its own choice', () => {
  defend();
  W.until(() => foes().length > 0, 10);
  const p = foes()[0];
  assert.equal(p.ai.duty, 'base');
  const prey = ask('target', p);
  assert.ok(list.some((k) => k.prop === prey));
  assert.equal(ask('target', p), prey, 'kept while it stands');
  prey.hurt(1e4, null);
  const next = ask('target', p);
  assert.ok(next !== prey && next.alive);
  assert.equal(ask('target', foes().find((q) => q.ai.duty !== 'base') || { foe: true, ai: {} }), undefined);
});

test('"The base is taking hits!" at most every 22 s; the HUD\'s line and the marks over damaged buildings', () => {
  defend();
  W.calls.length = 0;
  assert.deepEqual(hud().timers[0], ['BASE 100%   ATTACK 1 OF 4', 'blue'], 'before the first attack too');
  list[4].prop.hurt(120, null);
  wreck(3);
  const h = hud();
  assert.deepEqual(h.timers[0], ['BASE 70%   ATTACK 1 OF 4', 'blue']);
  assert.deepEqual(h.marks.map((m) => [m.n, m.c]), [['50%', 'red']]);
  assert.equal(h.marks[0].p, list[4].prop.pos);
  wreck(4);
  assert.deepEqual(hud().timers[0], ['BASE 60%   ATTACK 1 OF 4', 'red']);
  defend();
  W.calls.length = 0;
  for (let i = 0; i < 40; i++) { list[i % 3].prop.hurt(1, null); W.run(1); }
  assert.deepEqual(overlord().filter((c) => c.includes('hits')), ['The base is taking hits!', 'The base is taking hits!']);
});

test('a guest takes the lead\'s attack number only as a whole number of attacks', () => {
  defend(1, { pilots: 2, lead: false });
  for (const [m, want] of [[[3], 3], [[2.5], 3], [[-1], 3], [[5], 3], [[NaN], 3], [['2'], 3], [[[2]], 3], [[1e9], 3], [[0], 0], [[4], 4]]) {
    hearAll('peer1', { mission: { p: [], m } });
    assert.deepEqual([D.attack, S.wave], [want, want], JSON.stringify(m));
  }
  W.run(12);
  assert.equal(foes().length, 0, 'a guest sends no attack');
  alone();
});

test('hostile squad input: nothing throws, no building, kill or missile changes', () => {
  for (const lead of [false, true]) {
    defend(1, { pilots: 3, lead });
    const before = snapshot();
    flood(10000);
    assert.deepEqual(snapshot(), before, lead ? 'the lead' : 'a guest');
    assert.ok(Number.isInteger(D.attack) && D.attack >= 0 && D.attack <= ROUNDS);
  }
  alone();
});
