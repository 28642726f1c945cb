// Prints what the weapon models cost. In Node (no graphics, no canvas, so no paint):
// ms to build the shapes of the 23 weapons. In headless chromium (software WebGL):
// ms to warm the 23 on a fresh page (shapes and paint, before anything else has
// run; goal at most 1,500), the draw calls a loaded jet adds against the store parts
// it hung (goal: one call per part in the colour pass), and the shader programs the
// stores compile; and in Node the cost of `extent`, which a launcher's muzzle asks for
// with every round (goal: no heap growth). Run:
//   node --expose-gc tools/bench-kit.mjs
import { open } from '../tests/browser/harness.js';
import { measure, done } from './bench-util.mjs';

{
  const { ARMS } = await import('../page/scripts/arms/index.js');
  const { warm } = await import('../page/scripts/arms/kit.js');
  const t0 = performance.now();
  for (const a of ARMS) warm(a);
  console.log(`warm the 23 in Node (shapes only, no paint): ${(performance.now() - t0).toFixed(0)} ms`);
  const { extent } = await import('../page/scripts/arms/kit.js');
  const hornet = ARMS.find((a) => a.id === 'hornet');
  const sum = new Float64Array(1); // a plain number captured here would be boxed on every add
  await measure('extent (the muzzle of a gun in pods)', 1e6, () => { sum[0] += extent(hornet).z0; });
  done();
  if (!Number.isFinite(sum[0])) console.log('extent gave a number that is not finite');
}

const LOADS = [
  ['lancer', 'missiles', { s1: 'whiplash', s2: 'whiplash', s3: 'longshot', s4: 'longshot', s5: 'heat', s6: 'heat' }],
  ['lancer', 'pods and bombs', { s1: 'heat', s2: 'heat', s3: 'hail', s4: 'icicle', s5: 'keystone', s6: 'sledge' }],
  ['lancer', 'specials', { s1: 'heat', s2: 'heat', s3: 'scatter', s4: 'hound', s5: 'lurker', s6: 'whiteout' }],
];

const h = await open({ width: 640, height: 360 });
try {
  await h.goto('/test/kit.html');
  await h.until('window.T && T.ready', 240000);
  console.log(`warm the 23 in chromium (shapes and paint, fresh page): ${(await h.eval(() => T.warmMs)).toFixed(0)} ms (goal <= 1500)`);
  console.log('jet      loadout           stores  parts  calls added  calls per part');
  for (const [id, name, load] of LOADS) {
    const r = await h.eval(([i, l]) => T.jet(i, l), [id, load]);
    const added = r.loaded - r.bare;
    console.log(`${id.padEnd(8)} ${name.padEnd(16)} ${String(r.stores).padStart(7)} ${String(r.parts).padStart(6)} ${String(added).padStart(12)} ${(added / r.parts).toFixed(2).padStart(15)}`);
  }
  await h.eval(() => { T.show([['heat'], ['hail', 'pod'], ['bomblet'], ['scatter']]); T.draw(); });
  console.log(`shader programs after drawing jets and stores: ${await h.eval(() => T.programs())}`);
} finally {
  await h.close();
}
