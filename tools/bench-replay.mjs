// Cost of a replay in the headless world: microseconds per replay frame (the whole
// step, and its re-flight and camera apart) over three clips of a 12-plane fight,
// the worst seek in milliseconds, the heap kept over 10,000 frames, and the scene's
// children after dispose. Goals: a frame under 1,500 µs in Node, a seek under 8 ms,
// no heap kept, the scenes as before.
// Run: node --expose-gc tools/bench-replay.mjs
import { PerformanceObserver } from 'node:perf_hooks';
import { fight, ctx, clip } from '../tests/page/features/fight.js';
import { S, rec } from '../page/scripts/core/state.js';
import { setRandom, seeded } from '../page/scripts/core/math.js';
import { Replay } from '../page/scripts/features/replay-director.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figures)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const now = () => Number(process.hrtime.bigint()) / 1000;
const DT = 1 / 60;

const kills = fight({ others: 9 });
const [a, b] = kills.slice().sort((x, y) => x.t - y.t);
const reel = [clip(b, { score: 3 }), clip(a, { score: 2 }), clip(b, { score: 1 })];
console.log(`fight: ${S.planes.length} planes, clips of ${reel.map((c) => c.f.length).join(', ')} frames`);

const scene0 = S.scene.children.length, fxs0 = S.fxs.children.length;
const fwd = S.cam.position.clone();
const particles = (r) => S.parts.update(r, S.cam.position, S.cam.getWorldDirection(fwd));

function replay(seed) {
  setRandom(seeded(seed));
  return new Replay(reel, rec, ctx());
}

// Frames of whole replays: steps that begin a shot are seeks, timed apart.
let frames = 0, total = 0, seeks = 0, worstCut = 0;
for (let seed = 1; frames < 3000; seed++) {
  const r = replay(seed);
  while (!r.done) {
    const t0 = now();
    const moved = r.step(DT);
    const t = now() - t0;
    if (r.cut) { seeks++; worstCut = Math.max(worstCut, t); } else { frames++; total += t; }
    particles(moved);
  }
  r.dispose();
}

// The re-flight and the camera alone, on one replay held in its shots.
const r = replay(99);
let tw = 0, tc = 0, n = 0;
for (let i = 0; i < 3000 && !r.done; i++) {
  const speed = r.rate();
  let t0 = now();
  r.world(DT * speed);
  tw += now() - t0;
  t0 = now();
  r.camera(DT);
  tc += now() - t0;
  r.age += DT; r.run += DT;
  if (r.T - r.kill >= r.shot[2] || r.age > 7) r.nextShot();
  particles(DT * speed);
  n++;
}

// Every shot's seek from wherever the replay stands: to its start, a second before it
// and 2.5 s after it; the first pass cold, the next ten warm.
const times = [];
const seek = () => {
  let worst = 0;
  for (const s of r.shots) {
    for (const at of [s[1], s[1] - 1, s[1] + 2.5]) {
      const t0 = now();
      r.seek(r.kill + at);
      const t = now() - t0;
      times.push(t);
      worst = Math.max(worst, t);
    }
  }
  return worst;
};
const coldSeek = seek();
times.length = 0;
let worstSeek = 0;
for (let i = 0; i < 10; i++) worstSeek = Math.max(worstSeek, seek());
times.sort((x, y) => x - y);
const medianSeek = times[times.length >> 1], p95Seek = times[Math.floor(times.length * 0.95)];
r.dispose();

console.log(`replay frame (step)            ${(total / frames).toFixed(0).padStart(6)} µs   over ${frames} frames`);
console.log(`  re-flight (world)            ${(tw / n).toFixed(0).padStart(6)} µs`);
console.log(`  camera                       ${(tc / n).toFixed(0).padStart(6)} µs`);
console.log(`worst frame that cuts          ${(worstCut / 1000).toFixed(2).padStart(6)} ms   (${seeks} cuts)`);
console.log(`worst seek                     ${(worstSeek / 1000).toFixed(2).padStart(6)} ms   (median ${(medianSeek / 1000).toFixed(2)}, 95th ${(p95Seek / 1000).toFixed(2)}; first pass, cold: ${(coldSeek / 1000).toFixed(2)} ms)`);

// The heap kept over 10,000 frames, replays made and disposed as they end.
let rep = replay(7);
for (let i = 0; i < 600; i++) { if (rep.done) { rep.dispose(); rep = replay(i); } particles(rep.step(DT)); }
let collections = 0;
const obs = new PerformanceObserver((list) => { collections += list.getEntries().length; });
obs.observe({ entryTypes: ['gc'] });
const h0 = used();
const c0 = collections;
for (let i = 0; i < 10000; i++) {
  if (rep.done) { rep.dispose(); rep = replay(i); }
  particles(rep.step(DT));
}
rep.dispose();
rep = null;
const h1 = used();
await new Promise((res) => setTimeout(res, 20));  // the observer reports collections late
obs.disconnect();
console.log(`heap kept over 10,000 frames   ${((h1 - h0) / 1024).toFixed(1).padStart(6)} KiB   (collections meanwhile: ${collections - c0 - (gc ? 2 : 0)})`);
console.log(`scene children after dispose   ${S.scene.children.length} (${scene0} before), effects ${S.fxs.children.length} (${fxs0} before)`);
