// Cost of the bases and the snow slides. In headless chromium at 640 x 360 on the
// approach to Northlight: frame time, draw calls and triangles with the base's
// models and lights and without them. In Node on a synthetic loaded face:
// microseconds per `av.update` with two slides running and the heap kept over
// 10,000 steps.
// Run: node --expose-gc tools/bench-bases.mjs [--node]
import { Avalanches } from '../page/scripts/world/avalanche.js';
import { setRandom, seeded } from '../page/scripts/core/math.js';
import { use, bowl, face, X0, Z0 } from '../tests/page/bases/fields.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };

// --- Slides in Node.
use(bowl);
setRandom(seeded(3));
const DT = 1 / 60;
const sink = { n: 0, add() { this.n++; } };
const planes = Array.from({ length: 30 }, (_, i) => ({ id: 'p' + i, alive: true, pos: { x: X0 + 300 + 40 * i, y: face(X0 + 300 + 40 * i) + 100, z: Z0 - 2000 + 20 * i } }));
let hits = 0;
const onHit = () => { hits++; };
const rumble = () => {};
const av = new Avalanches();
const refill = () => {
  while (av.l.length < 2) av.trigger(X0 + 1300, Z0 + (av.l.length ? 2000 : -2000), 'me', 0);
};
function run(n) {
  for (let i = 0; i < n; i++) {
    refill();
    av.update(DT, sink, planes, onHit, rumble);
  }
}
run(3000);
const n = 20000;
const t0 = process.hrtime.bigint();
run(n);
const us = Number(process.hrtime.bigint() - t0) / 1e3 / n;
console.log(`av.update with two slides and 30 planes: ${us.toFixed(2)} µs per step (${hits} hits, ${sink.n} particles)`);
// The heap over 10,000 steps of the same two slides, none restarted.
av.l.length = 0; refill();
for (const sl of av.l) sl.t = -1e9;   // kept alive for the whole run
const h0 = used();
for (let i = 0; i < 10000; i++) av.update(DT, sink, planes, onHit, rumble);
const h1 = used();
console.log(`heap growth over 10,000 steps with two slides: ${((h1 - h0) / 1024).toFixed(1)} KB`);

if (process.argv.includes('--node')) process.exit(0);

// --- The page.
const { open } = await import('../tests/browser/harness.js');
const h = await open({ width: 640, height: 360 });
try {
  await h.goto('/index.html?test');
  await h.until('window.G && document.getElementById("load").hidden', 240000);
  const r = await h.eval(async () => {
    const B = await import('/scripts/world/base.js');
    const S = G.S;
    G.start();
    S.game = null;
    for (const p of [...S.planes]) if (p !== S.me) { p.dispose(); S.planes.splice(S.planes.indexOf(p), 1); }
    const b = B.BASES[0], a = B.TD - 1500;
    const p = B.world(b, a, 0, B.pathY(a), S.me.pos, {});
    S.me.place(p.x, p.y, p.z, b.h, 75);
    const measure = (frames) => {
      for (let i = 0; i < 5; i++) { S.me.pos.set(p.x, p.y, p.z); G.step(); }
      let ms = 0, calls = 0, tris = 0;
      for (let i = 0; i < frames; i++) {
        S.me.pos.set(p.x, p.y, p.z);
        S.R.info.reset();
        const t = performance.now();
        G.step();
        S.R.getContext().finish();
        ms += performance.now() - t;
        calls = S.R.info.render.calls; tris = S.R.info.render.triangles;
      }
      return { ms: ms / frames, calls, tris };
    };
    // Counted over the whole frame, every pass, not just the last one drawn.
    S.R.info.autoReset = false;
    const withBase = measure(20);
    const base = S.base;
    S.base = null;
    base.g.visible = false;
    const without = measure(20);
    S.base = base;
    S.R.info.autoReset = true;
    return { withBase, without };
  });
  console.log('approach to Northlight, 1.5 km out, 640 x 360');
  console.log('              frame ms   calls   triangles');
  for (const [k, v] of [['with base', r.withBase], ['without', r.without]]) {
    console.log(`${k.padEnd(12)}  ${v.ms.toFixed(1).padStart(8)}   ${String(v.calls).padStart(5)}   ${String(v.tris).padStart(9)}`);
  }
} finally {
  await h.close();
}
