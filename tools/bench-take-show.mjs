// Cost of One Take's screen in the headless world: microseconds per overlay frame with
// ten marked jets, a chain, five notices and a hint, on a do-nothing 2D context; per
// stunts step and per leap step; the music's render (where Node can render it); the
// heap kept over 10,000 overlay frames. Prints figures, asserts nothing.
// Run: node --expose-gc tools/bench-take-show.mjs
import * as F from '../tests/page/take/fixture.js';
import * as show from '../page/scripts/take/show.js';
import * as stunts from '../page/scripts/take/stunts.js';
import * as leap from '../page/scripts/take/leap.js';
import * as beat from '../page/scripts/take/beat.js';
import * as pack from '../page/scripts/take/pack.js';
import { figures } from '../page/scripts/take/body.js';
import { Group } from 'three';

const { S, K } = F;
// The pilot model is not loaded in Node: a plain group stands in for the body.
figures.make = () => new Group();
const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const DT = F.DT;

// A 2D context that does nothing but count what it is asked.
let calls = 0;
const nop = () => { calls++; };
const ctx = new Proxy({ measureText: (t) => ({ width: 9 * t.length }) }, {
  get(o, k) { return k in o ? o[k] : nop; },
  set(o, k, v) { o[k] = v; return true; },
});
Object.assign(F.el('show'), { width: 0, height: 0, getContext: () => ctx });
globalThis.innerWidth = 1280;
globalThis.innerHeight = 720;

// A run with ten jets ahead of the camera, one locked and hurt, one gold, a chain.
F.storage.clear();
F.take();
S.mode = 'play';
const me = S.me;
K.pack.length = 0;
for (let i = 0; i < 10; i++) {
  const e = pack.add(i === 3 ? 'gold' : 'runner', { rel: 150 + 60 * i });
  e.p.pos.set(me.pos.x + (i - 5) * 30, me.pos.y + 10 - 3 * i, me.pos.z - 150 - 60 * i);
}
K.lockOn = K.pack[1].p;
K.pack[1].p.hp = 20;
const cam = S.cam;
cam.position.set(me.pos.x, me.pos.y + 6, me.pos.z + 20);
cam.lookAt(me.pos.x, me.pos.y, me.pos.z - 100);
cam.updateMatrixWorld(true);
const setScene = () => {
  K.run = 14; K.clock = 8.3; K.nerve = 0.7; K.score = 45210;
  K.chain = { base: 3120, n: 9, t: 2.1, max: 2.8, pop: 0.4, used: {} };
  K.pops = [0, 1, 2, 3, 4].map((i) => ({ id: 'gun', name: 'Guns', v: 150 - 10 * i, t: 0.3 * i, big: i === 0 }));
};
setScene();
show.reset();

const N = 10000;
const frames = (n) => { for (let i = 0; i < n; i++) { K.clock -= 1e-4; show.frame(DT); } };
frames(2000);
calls = 0;
let t0 = process.hrtime.bigint();
frames(N);
let us = Number(process.hrtime.bigint() - t0) / 1e3 / N;
console.log(`overlay frame, 10 marked jets: ${us.toFixed(1)} µs (goal: under 1000; ${(calls / N).toFixed(0)} context calls a frame; `
  + `${show.drawn.dots} dots, ${show.drawn.brackets} brackets, ${show.drawn.pointers} gold pointer, ${show.drawn.notices} notices)`);

// In the air: the ring on the jet within reach instead of the lock.
K.ph = 'leap'; K.cand = K.pack[2];
frames(1000);
t0 = process.hrtime.bigint();
frames(N);
us = Number(process.hrtime.bigint() - t0) / 1e3 / N;
console.log(`overlay frame in the air: ${us.toFixed(1)} µs (ring ${show.drawn.grab ? 'drawn' : 'missing'})`);
K.ph = 'fly'; K.cand = null;

// The heap over 10,000 overlay frames after the warm-up.
setScene();
frames(2000);
const h0 = used();
frames(N);
console.log(`heap growth over 10,000 overlay frames: ${((used() - h0) / 1024).toFixed(1)} KB (goal: none)`);

// The stunts and leap steps on the same run.
const timed = (name, fn) => {
  try {
    for (let i = 0; i < 600; i++) fn();
    const t = process.hrtime.bigint();
    for (let i = 0; i < N; i++) fn();
    console.log(`${name}: ${(Number(process.hrtime.bigint() - t) / 1e3 / N).toFixed(2)} µs`);
  } catch (err) { console.log(`${name}: failed (${err && err.message})`); }
};
setScene();
timed('stunts step', () => stunts.step(DT));
timed('leap step, flying', () => { S.time += DT; leap.step(DT); });
// In the air: from the jump until the body is caught or reaches the snow.
try {
  leap.leap('jump');
  let n = 0, ns = 0n;
  while (K.ph !== 'fly' && K.ph !== 'wipe' && n < 3000) {
    S.time += DT;
    const t = process.hrtime.bigint();
    leap.step(DT);
    ns += process.hrtime.bigint() - t;
    n++;
  }
  console.log(`leap step out of the jet: ${(Number(ns) / 1e3 / Math.max(1, n)).toFixed(2)} µs over ${n} steps (ended in "${K.ph}")`);
} catch (err) { console.log(`leap step out of the jet: failed (${err && err.message})`); }

// The music: rendered once by the sound system, which Node does not have.
const hasOffline = typeof globalThis.OfflineAudioContext === 'function';
t0 = process.hrtime.bigint();
const r = await Promise.race([
  Promise.resolve(beat.make()).then((v) => ({ ok: true, v }), (e) => ({ ok: false, e })),
  new Promise((res) => { const t = setTimeout(() => res({ ok: false, e: new Error('no answer in 60 s') }), 60000); t.unref(); }),
]);
const ms = Number(process.hrtime.bigint() - t0) / 1e6;
const bufs = r.ok && Array.isArray(r.v) ? r.v.length : r.ok && r.v && typeof r.v === 'object' ? Object.keys(r.v).length : 0;
if (!hasOffline) console.log(`music render: Node has no OfflineAudioContext, so \`make\` renders nothing here (answered in ${ms.toFixed(1)} ms, ${bufs} buffers); time it in the browser`);
else console.log(`music render: ${ms.toFixed(0)} ms (${bufs} buffers)`);
