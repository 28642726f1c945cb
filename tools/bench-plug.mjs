// Prints the cost of the plug-in registry's hot calls: nanoseconds per each('step')
// over 21 plug-ins and per ask, and the heap growth and collections over a million
// calls of each. Also the recorder's step with a full sky, and what cutting a clip
// costs. Run:
//   node --expose-gc tools/bench-plug.mjs
import { plug, each, ask, emit, ORDER } from '../page/scripts/core/plug.js';
import { Recorder } from '../page/scripts/features/replay-director.js';
import { Vector3, Quaternion } from 'three';
import { measure, done } from './bench-util.mjs';

let sink = 0;
for (const id of ORDER) {
  plug({
    id,
    step(dt, playing) { if (playing) sink = (sink + 1) | 0; },  // small integers: no heap numbers
    on: { kill(p, k, how) { sink = (sink + p.n) | 0; } },
    // Every plug-in but the last has no opinion, so ask walks the whole list.
    ask: { target: id === 'turntable' ? (p) => p : () => undefined },
  });
}

const victim = { n: 1 };
await measure('each("step") over 21 plug-ins', 1e6, () => each('step', 1 / 60, true));
await measure('ask("target") through 21 answers', 1e6, () => ask('target', victim));
await measure('emit("kill") to 21 handlers', 1e6, () => emit('kill', victim, null, 'gun'));
await measure('each("frame"), nobody has it', 1e6, () => each('frame', 1 / 60));

// The recorder: 24 planes and 12 munitions, 45 frames a second kept for 19 s.
const planes = Array.from({ length: 24 }, (_, i) => ({
  id: i, foe: i % 2 === 0, alive: true, hp: 100, gs: '', pos: new Vector3(i * 100, 800, 0),
  vel: new Vector3(0, 0, -230), q: new Quaternion(), g: 1, burn: 0, aoa: 0, sp: 230, sf: { el: 0, rl: 0 },
}));
const msls = Array.from({ length: 12 }, (_, i) => ({
  id: 'x' + i, arm: { id: 'heat' }, o: planes[0], pos: new Vector3(), f: new Vector3(0, 0, -1), t: 1, sp: 600,
}));
// Positions move every step, so the recorded numbers are fresh fractions each frame.
const fly = (k) => {
  for (let i = 0; i < planes.length; i++) planes[i].pos.z = -0.37 * k - i;
  for (let i = 0; i < msls.length; i++) msls[i].pos.x = 0.61 * k + i;
};
const rec = new Recorder();
for (let i = 0; i < 60 * 30; i++) { fly(i); rec.step(1 / 60, planes, msls); }   // fill the window first
await measure('rec.step (24 planes, 12 munitions)', 2e5, (k) => { fly(k); rec.step(1 / 60, planes, msls); });
console.log(`recorder holds ${rec.f.length} frames after ${rec.t.toFixed(0)} s (the window is 19 s at 45 a second)`);

// A clip keeps copies of its 18 s of frames, built while the kill waits for its
// 5 s tail and taken by the step that cuts it.
{
  const rounds = 10;
  let ms = 0, frames = 0, waitMs = 0, waits = 0;
  for (let n = 0; n < rounds; n++) {
    rec.reset();
    for (let i = 0; i < 60 * 20; i++) { fly(i); rec.step(1 / 60, planes, msls); }
    rec.kill(planes[1], planes[0], 'missile', 85);
    for (let i = 0; !rec.clips.length; i++) {
      fly(i);
      const t0 = process.hrtime.bigint();
      rec.step(1 / 60, planes, msls);
      const dt = Number(process.hrtime.bigint() - t0) / 1e6;
      if (rec.clips.length) { ms += dt; frames += rec.clips[0].f.length; } else { waitMs += dt; waits++; }
    }
  }
  console.log(`a step while a kill waits for its tail    ${(waitMs / waits * 1e3).toFixed(1).padStart(8)} µs   (mean of ${waits})`);
  console.log(`the step that cuts a clip                ${(ms / rounds * 1e3).toFixed(1).padStart(8)} µs   (${frames / rounds} frames in it; mean of ${rounds})`);
}

done();
if (sink === 0.5) console.log('');
