import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pairAt, oneAt, gunAt, decoyAt } from '../../../page/scripts/aircraft/stations.js';

test('station shorthands', () => {
  const fits = ['rail', 'pylon'];
  const [r, l] = pairAt(3, [2.5, -0.4, 1], fits, { pylon: true, on: 'podR' });
  assert.deepEqual(r, { id: 's3', at: [2.5, -0.4, 1], wing: 'R', fits: ['rail', 'pylon'], pylon: true, on: 'podR' });
  assert.deepEqual(l, { id: 's4', at: [-2.5, -0.4, 1], wing: 'L', fits: ['rail', 'pylon'], pylon: true, on: 'podL' });
  assert.notEqual(r.fits, fits);
  assert.notEqual(r.fits, l.fits);
  assert.deepEqual(pairAt(1, [0.6, 0, 0], ['bay'], { wing: 'C' }).map(s => s.wing), ['C', 'C']);
  const cases = [[[0.89, 0, 0], 'C'], [[-0.89, 0, 0], 'C'], [[0.9, 0, 0], 'R'], [[-0.9, 0, 0], 'L']];
  for (const [at, wing] of cases) assert.equal(oneAt('x', at, ['heavy']).wing, wing, String(at));
  assert.equal(oneAt('x', [3, 0, 0], ['heavy'], { wing: 'C' }).wing, 'C');
  assert.deepEqual(gunAt([1.1, 0, -3]), { id: 'gun', at: [1.1, 0, -3], wing: 'C', fits: ['gun'] });
  assert.deepEqual(decoyAt([0, -0.5, 4]), { id: 'decoy', at: [0, -0.5, 4], wing: 'C', fits: ['decoy'] });
});
