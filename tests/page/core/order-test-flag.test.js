// With the page's test flag the firing range registers too, in its place.
import { test } from 'node:test';
import assert from 'node:assert/strict';

test('with ?test all 21 plug-ins register, range between film and arms', async () => {
  globalThis.location = { search: '?test' };
  await import('../../../page/scripts/features/index.js');
  const { features, ORDER } = await import('../../../page/scripts/core/plug.js');
  assert.deepEqual(features.map((f) => f.id), [...ORDER]);
  assert.equal(features.length, 21);
});
