// The registration order of the plug-ins decides every hook and every answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../../../page/scripts/features/index.js';
import { features, ORDER, emit } from '../../../page/scripts/core/plug.js';

const IDS = ['avalanche', 'lights', 'moves', 'afterfire', 'air', 'sky', 'take', 'last', 'versus',
  'mission', 'journal', 'film', 'range', 'arms', 'claim', 'orders', 'chatter', 'rival', 'rescue',
  'wingmen', 'turntable'];

test('the 21 plug-ins register in their fixed order; range only with the test flag', () => {
  assert.deepEqual([...ORDER], IDS);
  assert.deepEqual(features.map((f) => f.id), IDS.filter((id) => id !== 'range'));
});

test('a launch opens the launching airframe\'s bays', () => {
  const opened = [];
  const o = { openBay: (t) => opened.push(t) };
  emit('missile', { o });
  assert.equal(opened.length, 1);
});
