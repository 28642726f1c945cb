// The air law keeps nothing it makes: 100,000 steps with thirty other jets to scan,
// some close ahead, leave the heap flat after collection.
import test from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import { W, fresh, table } from './fixture.js';
import { law } from '../../../page/scripts/sim/air.js';

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const used = () => { gc(); gc(); return process.memoryUsage().heapUsed; };

test('100,000 steps of the air law with 30 other jets leave the heap flat', () => {
  fresh();
  const me = W.addMe({ x: 10000, y: W.groundH(10000, 10000) + 30, z: 10000, sp: 300 });
  for (let i = 0; i < 30; i++) W.add({ x: 10000 + 3 * i, y: me.pos.y, z: 10000 - 40 - 25 * i, sp: 300 });
  // One table, refilled as the integrator refills it.
  const I = table(me);
  const F = me.craft.flight;
  const n = (k) => {
    for (let i = 0; i < k; i++) {
      for (const key in F) I[key] = F[key];
      I.e = F.pitch * (i % 200 < 100 ? 1 : 0.2);
      I.brake = i % 300 < 150;
      I.burn = i % 500 > 400;
      W.S.time += W.DT;
      law(me, W.DT, I);
      me.pos.y = W.groundH(me.pos.x, me.pos.z) + 30;
    }
  };
  n(20000);
  // Two windows: what the law kept grows in both, while a collection the engine put off
  // (beside a loaded suite) shows in one.
  const grew = [];
  for (let w = 0; w < 2; w++) {
    const before = used();
    n(50000);
    grew.push(used() - before);
  }
  const grown = Math.min(...grew);
  assert.ok(grown < 32 * 1024, `heap grew by ${grew.map((g) => (g / 1024).toFixed(0)).join(' and ')} KB`);
});
