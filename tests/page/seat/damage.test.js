// Damage in a Last Seat match: glass jets and the rivals' extra bite come straight off
// the health (one hurt per hit), a bomb left on a jet and the horn's blasts with
// nobody to blame, the near misses that count once, and the stored record.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { on } from '../../../page/scripts/core/plug.js';
import { sit } from '../../../page/scripts/seat/seats.js';
import * as B from '../../../page/scripts/seat/bodies.js';
import { readBest, nearCount } from '../../../page/scripts/modes/last.js';

const { L, S } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);

const hurts = [];
on('hurt', (p, d) => hurts.push([p, d]));
const kills = [];
on('kill', (p, from, how) => kills.push([p, from, how]));

beforeEach(() => { F.match({ seed: 17 }); hurts.length = 0; kills.length = 0; });

describe('extra damage', () => {
  // [what, victim, shooter, twist, extra per point after armour]
  const cases = [
    ['glass, the player\'s jet', 'me', 'rival', 'glass', 0.7],
    ['glass, an empty jet', 'empty', 'me', 'glass', 1.6],
    ['a rival on a rival in round 1', 'rival', 'rival', '', 1],
    ['glass and a rival on a rival', 'rival', 'rival', 'glass', 2.6],
    ['the player on a rival', 'rival', 'me', '', 0],
  ];
  for (const [what, victim, shooter, twist, k] of cases) {
    test(what, () => {
      const js = F.empties();
      sit(L.me, js[0]);
      sit(L.P[1], js[1]);
      sit(L.P[2], js[2]);
      const V = victim === 'me' ? js[0] : victim === 'rival' ? js[2] : js[3];
      const K = shooter === 'me' ? js[0] : js[1];
      if (twist) L.ro.tw.push(twist);
      V.hurt(10, K, 'gun');
      assert.equal(hurts.length, 1, 'one hurt for the hit');
      const d = hurts[0][1];
      close(100 - V.hp, d * (1 + k), 1e-9, 'health lost');
    });
  }

  test('extra damage that finishes a jet kills it once, in the shooter\'s name', () => {
    const js = F.empties();
    sit(L.P[1], js[1]);
    // Armour only ever lessens a hit: the hit itself leaves the jet flying, the glass finishes it.
    js[3].hp = 10.5;
    L.ro.tw.push('glass');
    js[3].hurt(10, js[1], 'gun');
    assert.equal(js[3].alive, false);
    assert.deepEqual(kills.map((k) => [k[0], k[1], k[2]]), [[js[3], js[1], 'gun']]);
  });
});

describe('blasts', () => {
  test('a bomb left on a rival\'s jet blows it up in the player\'s name: "Special delivery"', () => {
    const p = F.empties()[0];
    const O = L.P[1];
    sit(O, p);
    B.hook(L.me, p);
    L.me.ph = 'ride';
    F.tap('KeyF');
    assert.equal(p.wiredBy, L.me);
    assert.equal(L.me.ph, 'fall');
    F.wait(() => !p.alive, 1.5, 'the blast');
    assert.deepEqual([kills[0][1], kills[0][2]], [L.dummy, 'blast']);
    assert.equal(L.me.downs, 1);
    assert.ok(L.feed.some((n) => n.text === 'Special delivery'));
    assert.equal(p.wired, 1e-9, 'spent');
  });

  test('a wired jet without a wirer dies with nobody to blame', () => {
    const p = F.empties()[0];
    sit(L.P[1], p);
    p.wired = 0.02;
    p.wiredBy = null;
    F.W.run(0.1);
    assert.deepEqual([kills[0][0], kills[0][1], kills[0][2]], [p, null, 'blast']);
    assert.equal(L.me.downs, 0);
    assert.equal(L.P[1].alive, false, 'never out of a wired jet');
    assert.equal(L.P[1].by, null);
  });
});

describe('near misses', () => {
  test('one record per missile aimed at the jet; it counts once, unhurt; gone when it ends and at reset', () => {
    const p = F.empties()[0];
    sit(L.me, p);
    p.held = true;
    S.still = true; // munitions stand where the test puts them
    const m = { tgt: p, pos: new Vector3().copy(p.pos).addScaledVector(p.f, 300) };
    S.msls.push(m);
    L.me.nerve = 0.3;
    F.W.frame();
    assert.equal(nearCount(), 1);
    m.pos.copy(p.pos).addScaledVector(p.f, 60);
    F.W.frame();
    m.pos.copy(p.pos).addScaledVector(p.f, -120);
    F.W.frame();
    F.W.frame();
    close(L.me.nerve, 0.4, 0.01, 'nerve after the miss');
    assert.equal(nearCount(), 1);
    S.msls.length = 0;
    F.W.frame();
    assert.equal(nearCount(), 0, 'dropped when it ends');
    S.msls.push({ tgt: p, pos: new Vector3().copy(p.pos) });
    F.W.frame();
    assert.equal(nearCount(), 1);
    F.mode.reset();
    assert.equal(nearCount(), 0, 'dropped at reset');
    S.msls.length = 0;
    S.still = false;
  });
});

describe('the stored record', () => {
  // [stored text, read as]
  const cases = [
    [null, { runs: 0, wins: 0, place: 0 }],
    ['{"runs":4,"wins":1,"place":3}', { runs: 4, wins: 1, place: 3 }],
    ['{"runs":-3,"wins":2.5,"place":"x"}', { runs: 0, wins: 0, place: 0 }],
    ['[1,2,3]', { runs: 0, wins: 0, place: 0 }],
    ['"last"', { runs: 0, wins: 0, place: 0 }],
    ['{"runs":1e400,"wins":null}', { runs: 0, wins: 0, place: 0 }],
    ['not json', { runs: 0, wins: 0, place: 0 }],
  ];
  for (const [text, want] of cases) {
    test(`stored ${text}`, () => {
      F.storage.clear();
      if (text !== null) F.storage.setItem('skarvel.last', text);
      assert.deepEqual(readBest(), want);
    });
  }
});
