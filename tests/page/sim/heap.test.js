// Thirty planes over 10,000 steps: what the step keeps does not grow (the hot path
// allocates nothing that it holds on to).
import test from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import { fleet } from '../fixtures/world.js';
import * as W from '../fixtures/world.js';

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');

const used = () => { gc(); gc(); return process.memoryUsage().heapUsed; };

test('10,000 steps with 30 planes leave the heap flat after collection', () => {
  fleet(30);
  // The recorder fills its window first; then nothing more should stay.
  W.run(2500 * W.DT);
  const before = used();
  for (let i = 0; i < 10000; i++) W.frame();
  const grown = used() - before;
  assert.ok(W.S.planes.length === 30 && W.S.planes.every((p) => p.alive), 'every plane still flying');
  assert.ok(grown < 256 * 1024, `heap grew by ${(grown / 1024).toFixed(0)} KB`);
});
