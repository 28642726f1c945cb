// Prints what the jets' looks cost. In Node: per aircraft the time to build its
// airframe, its triangles and draw calls, and the time to make a plane's model
// from it. In headless chromium at 640 x 360 (software WebGL): frame time, draw
// calls and triangles with 0, 1, 10 and 30 jets in view (mixed types and schemes,
// 6500 particles, 900 tracers), the time to paint a scheme set and a panel map,
// and the heap growth of the effects over 1,000 frames. Run:
//   node tools/bench-looks.mjs
import { AIRCRAFT } from '../page/scripts/aircraft/index.js';
import { airframe } from '../page/scripts/aircraft/model.js';
import { makeCraft, cost } from '../page/scripts/aircraft/build.js';
import { open } from '../tests/browser/harness.js';

const pad = (s, n) => String(s).padEnd(n);
console.log('aircraft    build ms  triangles  calls  plane ms');
for (const def of AIRCRAFT) {
  const t0 = performance.now();
  airframe(def);
  const t1 = performance.now();
  const c = cost(def);
  const t2 = performance.now();
  for (let i = 0; i < 20; i++) makeCraft(def, null, i % 2 ? 'grey' : 'foe');
  const t3 = performance.now();
  console.log(`${pad(def.id, 10)}  ${(t1 - t0).toFixed(1).padStart(8)}  ${String(c.tris).padStart(9)}  ${String(c.calls).padStart(5)}  ${((t3 - t2) / 20).toFixed(2).padStart(8)}`);
}

// The effects' per-frame work in Node, with collections around it.
{
  const { Particles, Tracers, Ribbon } = await import('../page/scripts/render/fx.js');
  const v8 = await import('node:v8');
  const vm = await import('node:vm');
  const { Vector3 } = await import('three');
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const P = new Particles(null), T = new Tracers(null, 900), R = new Ribbon(null, 90);
  const o = { life: 1e6, s0: 2, s1: 3 };
  for (let i = 0; i < 6500; i++) P.add(i % 100, 0, -40 - (i % 37), 0, 0, 0, o);
  const cam = new Vector3(), fwd = new Vector3(0, 0, -1);
  const frame = (f) => {
    T.begin();
    for (let i = 0; i < 900; i++) T.put(i, 0, -20, i, 0, -24, 0.08, 30, 18, 6);
    T.end();
    P.update(0.016, cam, fwd);
    R.update(0.016, f, 0, -30, 1, 0.1, 0.5, 1.15, 0.02);
  };
  for (let f = 0; f < 200; f++) frame(f);
  gc(); gc();
  const before = process.memoryUsage().heapUsed;
  const t0 = performance.now();
  for (let f = 0; f < 1000; f++) frame(f);
  const ms = (performance.now() - t0) / 1000;
  gc(); gc();
  console.log(`effects per frame in Node (6500 particles sorted, 900 tracers, a ribbon): ${ms.toFixed(2)} ms; heap after 1,000 frames ${((process.memoryUsage().heapUsed - before) / 1024).toFixed(0)} KB`);
}

const h = await open({ width: 640, height: 360 });
try {
  await h.goto('/test/looks.html');
  await h.until('window.T && T.ready', 120000);
  const paint = await h.eval(async () => {
    const { skinTex, foeTex, panelMap, forget } = await import('/scripts/aircraft/paint.js');
    const { airframe } = await import('/scripts/aircraft/model.js');
    const { AIRCRAFT } = await import('/scripts/aircraft/index.js');
    const time = (f) => { const t0 = performance.now(); f(); return performance.now() - t0; };
    forget();
    const sets = { 'tiger (classic, panel lines)': time(() => skinTex('tiger')), 'grey bare': time(() => skinTex('grey', undefined, true)),
      'enemy greys': time(() => foeTex('foe')) };
    const maps = {};
    for (const id of ['wisp', 'halberd', 'nimbus']) {
      const air = airframe(AIRCRAFT.find((d) => d.id === id));
      maps[id] = time(() => panelMap(air));
    }
    forget();
    return { sets, maps };
  });
  for (const [k, ms] of Object.entries(paint.sets)) console.log(`paint one set, ${k}: ${ms.toFixed(0)} ms`);
  for (const [k, ms] of Object.entries(paint.maps)) console.log(`panel map, ${k}: ${ms.toFixed(0)} ms`);
  console.log('jets in view   frame ms   calls   triangles');
  for (const n of [0, 1, 10, 30]) {
    const r = await h.eval((n) => T.bench(n, 30), n);
    console.log(`${String(r.jets).padStart(12)}   ${r.ms.toFixed(1).padStart(8)}   ${String(r.calls).padStart(5)}   ${String(r.triangles).padStart(9)}`);
  }
  const heap = await h.eval(() => T.heap(1000));
  console.log(`page heap growth over ${heap.frames} frames of effects, no collection forced: ${(heap.grown / 1024).toFixed(0)} KB`);
} finally {
  await h.close();
}
