// Claims over the headless world: key Y on the selected enemy, claiming again, the
// refusals, the three-minute clock, who may hurt a claimed enemy, whom he hunts and who
// leaves him alone, the HUD's gold line; in a squad the state sent and heard, two pilots
// on one enemy settled alike on both pages, a member leaving, and hostile claim states
// that never claim anything, call anything or throw.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as W from '../fixtures/world.js';
import { net } from '../../../page/scripts/core/state.js';
import { plug, ask } from '../../../page/scripts/core/plug.js';
import { chooseTarget } from '../../../page/scripts/sim/ai.js';
import { claim, release, claims, beats, callsign, CLAIM, SAY, SPENT } from '../../../page/scripts/features/claim.js';
import { rival } from '../../../page/scripts/features/rival.js';
import { sky as squad, sent, coop, jet } from '../net/fixtures/coop.js';

const { S } = W;
const by = (who) => W.calls.filter((c) => c.who === who);
const note = () => (S.note ? S.note[0] : '');
const claimed = () => S.planes.filter((p) => p.claim);

// The event `claim`, as the plug-ins hear it.
const told = [];
plug({ id: 'claim-test', on: { claim: (p) => told.push(p) } });

// The player with two wingmen, both after the nearer of two enemies; the enemies held.
function flight() {
  W.reset();
  claims.reset();
  rival.reset();
  told.length = 0;
  const me = W.addMe({ x: 1000, y: 3000, z: 1000 });
  const wing = ['Skarvel Two', 'Skarvel Three'].map((name, i) => {
    const p = W.add({ id: 'a' + (i + 1), x: 1060 + 60 * i, y: 3000, z: 1060 });
    p.aiAlly = true;
    p.name = name;
    return p;
  });
  const foes = [W.add({ foe: true, x: 4000, z: 1000 }), W.add({ foe: true, x: -4000, z: 1000 })];
  for (const f of foes) f.held = true;
  for (const w of wing) { w.ai.tgt = foes[0]; w.ai.tt = 100; }
  return { me, wing, foes };
}

// Y pressed for one frame with t selected.
function pressY(t) {
  S.target = t;
  W.press('KeyY');
  W.frame();
}

describe('claiming on key Y', () => {
  test('Y claims the selected enemy: 3:00 in gold, the calls, the event, the wingmen choose again', () => {
    const { foes: [foe, other], wing: [a1, a2] } = flight();
    pressY(foe);
    assert.equal(S.mine, foe);
    assert.deepEqual([foe.claim.by, foe.claim.name, foe.claim.t > CLAIM - 0.1], ['me', 'Skarvel One', true]);
    const one = by('Skarvel One');
    assert.ok(one.length === 1 && SAY.mine.includes(one[0].text) && one[0].pri, 'the player says so, with priority');
    const two = by('Skarvel Two');
    assert.ok(two.length === 1 && SAY.wing.includes(two[0].text), 'the first wingman up answers');
    assert.deepEqual(told, [foe]);
    assert.deepEqual([a1.ai.tgt, a2.ai.tgt], [other, other], 'the wingmen leave him at once');
    assert.equal(chooseTarget(a1), other, 'and never pick him');
    const h = { timers: [] };
    claims.run.hud(h);
    assert.deepEqual(h.timers.map((l) => [...l]), [['YOUR KILL 3:00', 'gold']]);
  });

  test('Y on him again releases him: "Weapons free. Pick your own."; a new claim gives up the old one', () => {
    const { foes: [foe, other] } = flight();
    pressY(foe);
    W.calls.length = 0;
    pressY(foe);
    assert.deepEqual([S.mine, foe.claim], [null, null]);
    assert.deepEqual(by('Skarvel One').map((c) => [c.text, c.pri]), [[SAY.free, 1]]);
    pressY(foe);
    pressY(other);
    assert.deepEqual([S.mine, foe.claim, other.claim.by], [other, null, 'me']);
  });

  test('what cannot be claimed: a mate\'s, a spent one, no enemy jet, or the player not flying', () => {
    const cases = [
      ['a mate\'s claim', ({ foe }) => { foe.claim = { by: 'o1', name: 'Alpha', t: 90 }; }, 'TAKEN BY ALPHA'],
      ['spent', ({ foe }) => { foe.spent = true; }, SPENT],
      ['a human enemy', ({ foe }) => { foe.human = true; }, ''],
      ['a prop', ({ foe }) => { foe.prop = true; }, ''],
      ['a dead one', ({ foe }) => { foe.alive = false; }, ''],
      ['a friend', ({ foe }) => { foe.foe = false; }, ''],
      ['the player on the ground', ({ me }) => { me.gs = 'serv'; }, ''],
    ];
    for (const [name, set, text] of cases) {
      const { me, foes: [foe] } = flight();
      set({ me, foe });
      W.calls.length = 0;
      S.target = foe;
      const got = claim(foe);
      assert.deepEqual([got, S.mine, note()], [false, null, text], name);
      assert.equal(by('Skarvel One').length, 0, name);
      if (text) assert.equal(S.note[1], 2.5, name);
    }
    assert.equal(claim(null), false);
    const { foes: [foe] } = flight();
    S.me = null;
    assert.deepEqual([claim(foe), foe.claim], [false, undefined], 'no jet of the player\'s');
  });

  test('the clock: one minute left, then time\'s up and he is spent; the player dead releases him', () => {
    const { foes: [foe] } = flight();
    pressY(foe);
    foe.claim.t = 60.5;
    W.run(1);
    assert.deepEqual(by('Overlord').filter((c) => c.text === SAY.minute).map((c) => c.pri), [1]);
    const h = { timers: [] };
    claims.run.hud(h);
    assert.equal(h.timers[0][0], 'YOUR KILL 1:00');
    foe.claim.t = 0.5;
    W.run(1);
    assert.deepEqual([S.mine, foe.claim, foe.spent], [null, null, true]);
    assert.ok(by('Overlord').some((c) => c.text === SAY.up && c.pri));
    pressY(foe);
    assert.equal(note(), SPENT, 'his time is over for good');

    const f = flight();
    pressY(f.foes[0]);
    f.me.kill(null, 'crash');
    W.frame();
    assert.deepEqual([S.mine, f.foes[0].claim], [null, null], 'released when the player is down');
  });

  test('the claimed enemy dead or gone: no claim', () => {
    for (const end of ['dead', 'gone']) {
      const { foes: [foe] } = flight();
      pressY(foe);
      if (end === 'dead') foe.alive = false; else foe.gone = true;
      W.frame();
      assert.deepEqual([S.mine, foe.claim], [null, null], end);
    }
  });

  test('who may hurt a claimed enemy: its claimer, the enemy side and avalanches', () => {
    for (const [name, holder, who, how, hurt, text] of [
      ['a wingman\'s missile at the player\'s', 'me', 'a1', 'missile', false, ''],
      ['a wingman\'s gun at the player\'s', 'me', 'a1', 'gun', false, ''],
      ['an avalanche a wingman set off', 'me', 'a1', 'avalanche', true, ''],
      ['the player at his own', 'me', 'me', 'missile', true, ''],
      ['the enemy side', 'me', 'foe', 'gun', true, ''],
      ['nobody (the ground)', 'me', null, 'crash', true, ''],
      ['the player at a mate\'s', 'o1', 'me', 'gun', false, "HANDS OFF: ALPHA'S KILL"],
      ['a mate at his own', 'o1', 'o1', 'gun', true, ''],
    ]) {
      const { me, wing: [a1], foes: [foe, other] } = flight();
      const mate = W.add({ id: 'o1', x: 900, y: 3000, z: 900 });
      mate.human = true;
      mate.remote = false;
      if (holder === 'me') pressY(foe); else foe.claim = { by: 'o1', name: 'Alpha', t: 100, taken: 'TAKEN: ALPHA', hands: "HANDS OFF: ALPHA'S KILL" };
      const from = { me, a1, foe: other, o1: mate }[who] || null;
      const hp = foe.hp;
      S.note = null;
      foe.hurt(20, from, how);
      assert.equal(foe.hp < hp, hurt, name);
      assert.equal(note(), text, name);
    }
  });

  test('an avalanche still kills the claimed enemy a wingman\'s missile cannot touch', () => {
    const { wing: [a1], foes: [foe] } = flight();
    pressY(foe);
    foe.hurt(200, a1, 'missile');
    assert.equal(foe.alive, true);
    foe.hurt(200, a1, 'avalanche');
    assert.equal(foe.alive, false);
  });

  test('a claimed enemy hunts his claimer while up; a mate\'s claim stops the player\'s lock', () => {
    const { me, foes: [foe, other] } = flight();
    pressY(foe);
    assert.equal(ask('target', foe), me);
    me.away = true;
    assert.equal(ask('target', foe), undefined, 'the claimer not up');
    me.away = false;
    release();
    other.claim = { by: 'o1', name: 'Alpha', t: 50, taken: 'TAKEN: ALPHA' };
    assert.deepEqual([ask('noLock', other), ask('noLock', foe)], ['TAKEN: ALPHA', undefined]);
    pressY(foe);
    assert.equal(ask('noLock', foe), undefined, 'the player\'s own is no bar to him');
  });
});

describe('claims in a squad', () => {
  // A member's jet in the sky and its presence with the claim state v.
  function hear(s, peer, v, name = 'Alpha') {
    coop.onState(peer, { a: 1, n: name, k: 'grey', ph: 'play', s: jet({ x: 1300 }), x: v === undefined ? {} : { claim: v } });
  }

  test('the player\'s claim goes out as [id, seconds left]; a mate\'s heard claim is called once per enemy', async () => {
    const s = await squad({ lead: true, mates: 2 });
    claims.reset();
    const foes = [W.add({ foe: true, x: 5000, z: 1500 }), W.add({ foe: true, x: -5000, z: 1500 })];
    for (const f of foes) f.held = true;
    pressY(foes[0]);
    let r = await sent(s);
    assert.deepEqual(r.o.x.claim, [foes[0].id, 180]);
    release();
    r = await sent(s);
    assert.equal(r.o.x.claim, undefined, 'nothing once released');

    const [alpha] = s.ids;
    W.calls.length = 0;
    hear(s, alpha, [foes[1].id, 170]);
    assert.deepEqual([foes[1].claim.by, foes[1].claim.name, foes[1].claim.t], [alpha, 'Alpha', 170]);
    assert.deepEqual(W.calls.map((c) => [c.who, c.text, c.voice, c.pri]), [['Alpha', SAY.mate, 'Mate', 1]]);
    // Cycling ids: the claim moves, the call is not made again for either enemy.
    for (let i = 0; i < 20; i++) hear(s, alpha, [foes[i % 2].id, 160]);
    assert.equal(W.calls.length, 2, 'one call per enemy');
    assert.deepEqual(claimed().map((p) => p.id), [foes[1].id], 'one claim a pilot');
    for (const [t, want] of [[180.6, 180], [-0.4, 0], [42.4, 42.4], [1e6, null], [-5, null]]) {
      hear(s, alpha, [foes[1].id, t]);
      assert.equal(foes[1].claim ? foes[1].claim.t : null, want, `${t} s`);
    }
    hear(s, alpha, undefined);
    assert.deepEqual(claimed(), [], 'no state: his claims dropped');
    hear(s, alpha, [foes[0].id, 100]);
    coop.onLeft(alpha);
    assert.deepEqual(claimed(), [], 'a member who leaves takes his claims with him');
    net.on = false;
  });

  test('two on one enemy: over 2 s less left wins, within 2 s the smaller peer id', async () => {
    const s = await squad({ lead: true, mates: 1 });
    const own = net.id;
    const [higher] = s.ids;
    const lower = 'a' + own.slice(1);
    assert.ok(lower < own && own < higher);
    for (const [mine, theirs, peer, wins] of [
      [178, 175, higher, true], [175, 178, lower, false], [178, 177, lower, true], [178, 177, higher, false],
      [176, 178, lower, true], [176, 178, higher, false], [178, 175.4, higher, true], [178, 176, higher, false],
    ]) {
      claims.reset();
      for (const p of claimed()) p.claim = null;
      const foe = W.add({ foe: true, x: 5000, z: 1500 });
      foe.held = true;
      pressY(foe);
      foe.claim.t = mine;
      S.note = null;
      hear(s, peer, [foe.id, theirs], 'Bravo');
      const name = `${mine} s against ${theirs} s from the ${peer === lower ? 'smaller' : 'larger'} id`;
      assert.equal(foe.claim.by === peer, wins, name);
      assert.equal(S.mine === foe, !wins, name);
      assert.equal(note(), wins ? 'BRAVO CALLED HIM FIRST' : '', name);
      if (wins) assert.equal(S.note[1], 3);
      assert.equal(W.calls.filter((c) => c.text === SAY.mate).length, 0, 'no call for a claim taken over');
    }
    net.on = false;
  });

  test('both pages agree: exactly one of two claims wins, whatever the seconds and ids', () => {
    const ids = ['a1x', 'b2y', 'm001', 'o0010', 'zz'];
    for (const ta of [0, 1, 2, 2.4, 2.6, 3, 90, 178, 180]) {
      for (const tb of [0, 0.6, 2, 3, 4.5, 88, 177.5, 180]) {
        for (const a of ids) {
          for (const b of ids) {
            if (a === b) continue;
            const bWinsOnA = beats(b, tb, ta, a), aWinsOnB = beats(a, ta, tb, b);
            assert.notEqual(bWinsOnA, aWinsOnB, `${a} ${ta} s, ${b} ${tb} s`);
          }
        }
      }
    }
  });

  test('a heard callsign: cut to 16 printable characters', () => {
    for (const [raw, want] of [
      ['Alpha', 'Alpha'], ['ABCDEFGHIJKLMNOPQRSTUV', 'ABCDEFGHIJKLMNOP'], ['Al\u0000p\u0007ha\u202e', 'Alpha'],
      ['\n\t\r', 'Pilot'], ['', 'Pilot'], [undefined, 'Pilot'], [42, 'Pilot'], ['😀'.repeat(20), '😀'.repeat(16)],
      ['a\u2028b\u2029c', 'abc'],
    ]) assert.equal(callsign(raw), want, JSON.stringify(raw));
  });

  test('hostile claim states: nothing throws, nothing is claimed, nobody calls', async () => {
    const s = await squad({ lead: true, mates: 2 });
    claims.reset();
    const evil = s.ids[1];
    const foe = W.add({ foe: true, x: 5000, z: 1500 });
    foe.held = true;
    const human = W.add({ foe: true, x: -5000, z: 1500, id: 'h1' });
    human.human = true;
    human.held = true;
    const dead = W.add({ foe: true, x: 0, z: 5000 });
    dead.alive = false;
    const friend = W.add({ id: 'a1', x: 1200, z: 2000 });
    friend.aiAlly = true;
    const BIG = 'x'.repeat(65536);
    const nested = [[[[[[foe.id, 10]]]]]];
    const junk = [NaN, Infinity, -Infinity, 1e308, -1e308, 181.5, -2, '0', '', BIG, nested, {}, { id: foe.id }, null, true,
      '__proto__', 'constructor', 'toString', 'hasOwnProperty'];
    const rows = [
      ...junk, ...junk.map((v) => [v, 10]), ...junk.map((v) => [foe.id, v]),
      [human.id, 10], [dead.id, 10], [friend.id, 10], [s.jet.id, 10], [evil, 10], [String(foe.id), 10],
      [foe.id], [foe.id, 10, 0], Array.from({ length: 10000 }, () => foe.id),
      [foe.id, 10, ...Array.from({ length: 9998 }, (_, i) => i)],
      JSON.parse('{"__proto__": {"claim": [1, 10]}, "0": 1, "1": 10, "length": 2}'),
      Object.assign(Object.create(null), { 0: foe.id, 1: 10 }),
    ];
    for (let i = 0; i < 10000; i++) rows.push([junk[i % junk.length], junk[(i * 7) % junk.length]]);
    const peers = [evil, BIG, '__proto__', 'constructor'];
    for (const peer of peers) hear(s, peer, undefined);
    W.calls.length = 0;
    const planes = S.planes.length;
    for (const row of rows) {
      for (const peer of peers) {
        assert.doesNotThrow(() => hear(s, peer, row));
        assert.doesNotThrow(() => claims.run.hear(peer, row));
      }
      assert.doesNotThrow(() => coop.onState(evil, { a: 1, ph: 'play', s: jet(), x: JSON.parse('{"__proto__": [1, 10]}') }));
    }
    assert.deepEqual(claimed(), [], 'nothing claimed');
    assert.deepEqual(W.calls.filter((c) => c.text === SAY.mate), [], 'nobody called');
    assert.deepEqual([S.mine, S.planes.length], [null, planes]);
    assert.equal(claims.off, undefined, 'the plug-in stays on');
    for (const peer of [7, null, undefined, {}, BIG]) assert.doesNotThrow(() => coop.onLeft(peer));
    net.on = false;
  });
});
