// With the page's test flag a faulty aircraft definition stops the page while
// the modules load; start-up never gets to run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import wisp from '../../../page/scripts/aircraft/wisp.js';

test('with ?test a faulty definition makes the registry fail to load, naming the fault', async () => {
  globalThis.location = { search: '?test' };
  const side = wisp.side;
  wisp.side = 'ours';
  try {
    await assert.rejects(import('../../../page/scripts/aircraft/index.js'),
      { message: 'wisp: side must be us, foe or any' });
  } finally {
    wisp.side = side;
  }
});
