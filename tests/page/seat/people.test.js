// The pilots out of a jet as the screen and the film see them: at most seven borrowed
// figures (the player always has one), given back out of sight, and the player's
// pose for the recorder only while out of a jet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { rec } from '../../../page/scripts/core/state.js';
import { last } from '../../../page/scripts/modes/last.js';
import { sit } from '../../../page/scripts/seat/seats.js';
import { show } from '../../../page/scripts/seat/bodies.js';
import { MOST } from '../../../page/scripts/seat/people.js';

const { L, S } = F;

test('seven figures near the camera, the player\'s beyond them, none out of sight', () => {
  F.match({ seed: 19 });
  S.cam.position.copy(L.P[10].pos);
  sit(L.me, F.empties()[0]);
  show(F.DT);
  assert.equal(L.P.filter((P) => P.doll).length, MOST);
  // The player out of the jet gets one beyond the seven.
  F.tap('KeyV');
  show(F.DT);
  const lent = L.P.filter((P) => P.doll);
  assert.equal(lent.length, MOST + 1);
  assert.ok(L.me.doll, 'the player has one');
  assert.equal(new Set(lent.map((P) => P.doll)).size, lent.length, 'each his own');
  // Out of sight, and seated: given back.
  S.cam.position.set(1e5, 0, 1e5);
  sit(L.me, F.empties()[1]);
  show(F.DT);
  assert.deepEqual(L.P.filter((P) => P.doll).map((P) => P.i), []);
});

test('the recorder sees the player\'s figure while out of a jet, and nothing in a seat', () => {
  F.match({ seed: 19 });
  last.run.init();
  F.W.run(0.2);
  show(F.DT);
  const j = rec.who();
  assert.ok(Array.isArray(j) && j.length === 8);
  assert.deepEqual(j.slice(0, 3).map(Math.round), [L.me.pos.x, L.me.pos.y, L.me.pos.z].map(Math.round));
  assert.equal(j[7], 0);
  sit(L.me, F.empties()[0]);
  assert.equal(rec.who(), null);
  F.mode.reset();
  assert.equal(rec.who(), null, 'outside a match, whatever answered before');
});

test('a hand flare on foot: two of them, one at a time, shot up into the decoy list', () => {
  F.match({ seed: 19 });
  const me = L.me;
  me.ph = 'foot';
  me.pos.set(L.zone.x, 0, L.zone.z);
  const n = S.flares.length;
  F.tap('KeyF');
  assert.equal(S.flares.length, n + 1);
  const d = S.flares[S.flares.length - 1];
  assert.ok(d.v.y > 55 && d.life === 7, 'up, for 7 s');
  assert.deepEqual([me.flares, me.lit > 15], [1, true]);
  F.tap('KeyF');
  assert.equal(me.flares, 1, 'not while one burns');
  me.lit = 0;
  F.tap('KeyE');
  F.tap('KeyE');
  assert.equal(me.flares, 0);
});
