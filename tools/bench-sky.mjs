// Prints what the sky and the lights cost a frame in the headless world at night in a
// storm (the night storm): 12 flashes alive and 30 jets on their burners, the sky's
// step, frame and bolt drawing and the lights' ranking. Then the draw calls the snow
// and a bolt add (counted from the scenes: the meshes that draw them), and the heap
// over 10,000 frames. Asserts nothing. Run:
//   node --expose-gc tools/bench-sky.mjs [frames]
import * as W from '../tests/page/fixtures/world.js';
import { S } from '../page/scripts/core/state.js';
import { U } from '../page/scripts/render/gl.js';
import { Tracers } from '../page/scripts/render/fx.js';
import { skyFeature, st, strike, holdSky } from '../page/scripts/features/sky.js';
import { lights, flash } from '../page/scripts/features/lights.js';
import { snowMesh } from '../page/scripts/features/sky-snow.js';

const FRAMES = Math.max(1000, Number(process.argv[2]) || 10000);
const DT = 1 / 60;
const gc = globalThis.gc;

W.fleet(30, { seed: 4 });
S.wx = 'tempest';
S.gameId = 'waves';
holdSky('tempest');
holdSky(null);
for (const p of S.planes) p.burn = 1;
S.cam.position.set(S.me.pos.x, 1200, S.me.pos.z);
const trc = new Tracers(S.fxs, 900);
S.trc = trc;

// Twelve flashes kept alive: a new one replaces the oldest every few frames.
let k = 0;
const P = { x: 0, y: 0, z: 0 };
function keepFlashes(i) {
  if (i % 4 !== 0) return;
  k++;
  P.x = S.cam.position.x + ((k * 397) % 2000) - 1000; P.y = 1500; P.z = S.cam.position.z + ((k * 211) % 2000) - 1000;
  flash(P, 200 + (k % 7) * 50, null);
}

// One frame of the sky and the lights as the page runs them: the sky's step, the
// tracer batch with the bolt, both frames.
function one(i) {
  keepFlashes(i);
  if (i % 300 === 0) strike({ x: S.cam.position.x + 3000, y: 0, z: S.cam.position.z }, null);
  skyFeature.run.step(DT, true);
  trc.begin();
  skyFeature.run.lights(trc);
  trc.end();
  lights.run.frame(DT);
  skyFeature.run.frame(DT);
}

for (let i = 0; i < 2000; i++) one(i);
if (gc) gc();
const h0 = process.memoryUsage().heapUsed;
const t0 = process.hrtime.bigint();
for (let i = 0; i < FRAMES; i++) one(i);
const t1 = process.hrtime.bigint();
const h1 = process.memoryUsage().heapUsed;
// What stays: the heap after a collection, at the end of this window and of two more.
const kept = [];
for (let w = 0; w < 3; w++) {
  if (gc) gc();
  kept.push(process.memoryUsage().heapUsed);
  if (w < 2) for (let i = 0; i < FRAMES; i++) one(i);
}

const us = Number(t1 - t0) / 1000 / FRAMES;
const kib = (b) => (b / 1024).toFixed(1);
console.log(`sky and lights at night in a storm, 12 flashes, ${S.planes.filter((p) => p.burn > 0.2).length} burners, ${FRAMES} frames`);
console.log(`  ${us.toFixed(2)} us a frame (goal under 150); lights ranked ${U.uPN.value}; night ${U.uNight.value}`);
console.log(`  heap +${kib(h1 - h0)} KiB allocated over the frames (boxed numbers passed through calls, gone at the next young collection)`);
console.log(`  heap kept after a collection, window by window: ${kib(kept[0] - h0)}, ${kib(kept[1] - kept[0])}, ${kib(kept[2] - kept[1])} KiB (goal none)`);

// Draw calls: every visible mesh of the effects scene that draws the snow or the bolt.
strike({ x: S.cam.position.x + 3000, y: 0, z: S.cam.position.z }, null);
skyFeature.run.frame(DT);
trc.begin();
const segs = skyFeature.run.lights(trc) === undefined ? trc.n : trc.n;
trc.end();
const snow = snowMesh();
let calls = 0;
S.fxs.traverse((o) => {
  if (!o.isMesh || !o.visible) return;
  if (o === snow && o.geometry.instanceCount === 2600) calls++;
  else if (o === trc.mesh && o.geometry.instanceCount >= segs && segs > 0) calls++;
});
console.log(`  snow ${snow.geometry.instanceCount} streaks, bolt ${segs} segments in the tracer batch: ${calls} draw calls (goal 2)`);
console.log(`  bakes ${st.bakes}, rendered ${st.drawn} (none headless)`);
