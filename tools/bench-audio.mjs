// Cost of the sound: milliseconds to make the noise buffers and the whole graph,
// microseconds per `updateAudio` with four other jets, the heap kept over 10,000
// frames, then per voice pack its decode time in chromium, decoded size, file size,
// and the generator's time for all packs.
// Run: node --expose-gc tools/bench-audio.mjs
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { seeded } from '../page/scripts/core/math.js';
import { RECIPES, impulse, initAudio, updateAudio, graph } from '../page/scripts/audio/audio.js';
import { FakeContext } from '../tests/page/audio/fake.js';
import { open } from '../tests/browser/harness.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const ms = (t0) => Number(process.hrtime.bigint() - t0) / 1e6;

const SR = 48000;
let total = 0;
for (const name of Object.keys(RECIPES)) {
  const t0 = process.hrtime.bigint();
  RECIPES[name](SR, seeded(1));
  const t = ms(t0);
  total += t;
  console.log(`buffer ${name.padEnd(8)} ${t.toFixed(1).padStart(7)} ms`);
}
{
  const t0 = process.hrtime.bigint();
  impulse(SR, seeded(1));
  const t = ms(t0);
  total += t;
  console.log(`buffer impulse  ${t.toFixed(1).padStart(7)} ms`);
}
console.log(`buffers, all     ${total.toFixed(1).padStart(7)} ms at ${SR} Hz`);

// The graph on a stand-in context whose parameters keep nothing, so only our own work counts.
const ctx = new FakeContext(SR);
const t0 = process.hrtime.bigint();
initAudio(ctx);
console.log(`graph            ${ms(t0).toFixed(1).padStart(7)} ms (buffers included)`);
const { V, B } = graph();
const seen = new Set();
(function quiet(o) {
  if (!o || typeof o !== 'object' || seen.has(o)) return;
  seen.add(o);
  if (Array.isArray(o.events)) { o.setTargetAtTime = () => o; o.setValueAtTime = () => o; }
  for (const v of Object.values(o)) quiet(v);
})({ V, B });
const foes = [0, 1, 2, 3].map((i) => ({ d: 300 + 200 * i, vr: 50 - 40 * i, x: 100 * i, y: 20, z: -300, v: { pitch: 1 + 0.1 * i } }));
const s = { speed: 220, thr: 0.8, burn: 1, G: 6, load: 0.3, rough: 0.2, hard: 0, low: 0.1, cockpit: true, gun: true,
  seek: 2, warn: 'msl', foes, paused: false };
for (let i = 0; i < 20000; i++) { ctx.currentTime += 1 / 60; updateAudio(1 / 60, s); }
const h0 = used();
const u0 = process.hrtime.bigint();
for (let i = 0; i < 10000; i++) { ctx.currentTime += 1 / 60; updateAudio(1 / 60, s); }
const per = ms(u0) * 1000 / 10000;
const grown = used() - h0;
console.log(`updateAudio      ${per.toFixed(2).padStart(7)} µs per frame (4 other jets)`);
console.log(`heap over 10,000 frames: ${(grown / 1024).toFixed(1)} KiB`);

// The generator, all packs.
const tmp = await fs.mkdtemp(path.join(os.tmpdir(), 'voices-bench-'));
const g0 = process.hrtime.bigint();
await promisify(execFile)(process.execPath, ['tools/voices/make.mjs', tmp], { timeout: 600000 });
console.log(`generator        ${(ms(g0) / 1000).toFixed(1).padStart(7)} s for all packs`);
await fs.rm(tmp, { recursive: true, force: true });

// Decoding in chromium, as the page does.
const h = await open({ width: 200, height: 100 });
try {
  await h.goto('/test/audio.html');
  await h.until('window.T && T.ready');
  const packs = await h.eval(() => T.decode());
  let bytes = 0, mb = 0;
  for (const p of packs) {
    bytes += p.bytes; mb += p.mb;
    console.log(`pack ${p.pack.padEnd(9)} decode ${p.ms.toFixed(1).padStart(7)} ms   ${p.seconds.toFixed(1).padStart(6)} s   ${p.mb.toFixed(2).padStart(6)} MB decoded   ${p.bytes} bytes`);
  }
  console.log(`packs, all       ${(bytes / 1e6).toFixed(2)} MB of MP3, ${mb.toFixed(1)} MB decoded`);
} finally {
  await h.close();
}
