// Cost of the picture search of a film: milliseconds for `scout` over 12 moments of
// 16 s of footage (45 frames a second, 20 planes a frame) over the game's own
// terrain under a patchy cloud layer, the player's jet weaving from the valley
// floor up into the cloud, at the shortest and the longest picture length.
// Run: node tools/bench-film-scout.mjs
import { heights, terrain, groundH } from '../tests/page/fixtures/world.js';
import { setClouds } from '../page/scripts/world/sight.js';
import { scout } from '../page/scripts/film/shots.js';

heights(terrain());

// Cover in broad patches, noise from a fixed generator: about half the sky clouded.
function dice(seed) {
  let n = seed >>> 0;
  return () => { n = (Math.imul(n, 1664525) + 1013904223) >>> 0; return n / 4294967296; };
}
const r = dice(5);
const cov = new Float32Array(256 * 256);
for (let j = 0; j < 256; j++) for (let i = 0; i < 256; i++) cov[j * 256 + i] = 0.5 + 0.5 * Math.sin(i * 0.19) * Math.cos(j * 0.23);
const vol = new Float32Array(32 ** 3);
for (let i = 0; i < vol.length; i++) vol[i] = r();
setClouds(cov, vol);

const RATE = 45, LONG = 16, PLANES = 20;

// Moment k: the player's jet on a weaving course across the tile, its height
// swinging between 100 m over the ground and 3400 m, the others spread around it.
function moment(k) {
  const f = [], t0 = 200 + 30 * k;
  const x0 = 3000 + 3100 * k, z0 = 5000 + 2700 * k, h0 = 0.8 * k;
  const pos = (t) => {
    const s = t - t0, hd = h0 + 0.35 * Math.sin(0.4 * s);
    const x = x0 + 240 * s * Math.sin(hd), z = z0 - 240 * s * Math.cos(hd);
    const y = Math.max(groundH(x, z) + 100, 1900 + 1500 * Math.sin(0.3 * s + k));
    return [x, y, z];
  };
  for (let i = 0; i <= LONG * RATE; i++) {
    const t = t0 + i / RATE, a = pos(t), b = pos(t + 1 / RATE);
    const v = [(b[0] - a[0]) * RATE, (b[1] - a[1]) * RATE, (b[2] - a[2]) * RATE];
    const g = 1 + 6 * Math.abs(Math.sin(0.5 * (t - t0) + k));
    const p = [];
    for (let j = 0; j < PLANES; j++) {
      const id = j === 0 ? 'me' : j;
      p.push([id, a[0] + 700 * j, a[1] + 20 * j, a[2] - 400 * j, 0, 0, 0, 1, v[0], v[1], v[2], j === 0 ? g : 1, 0, 80, j % 2,
        0.05, 0, 0, -1, Math.hypot(v[0], v[1], v[2])]);
    }
    f.push({ t, p, m: [] });
  }
  return { kind: 'kill', t: t0 + 11, me: 'me', f };
}
const moments = Array.from({ length: 12 }, (_, k) => moment(k));

{
  const t = performance.now();
  scout(moments, 'me', 4, dice(99));
  console.log(`scout, first call (cold): ${(performance.now() - t).toFixed(1)} ms`);
}
for (const [len, what] of [[0.7 * 8 * 60 / 92, 'shortest (92 beats a minute)'], [0.7 * 8 * 60 / 60, 'longest (60 beats a minute)']]) {
  scout(moments, 'me', len, dice(1)); // warm up
  const runs = 10, ms = [];
  let n = 0;
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    n = scout(moments, 'me', len, dice(i)).length;
    ms.push(performance.now() - t);
  }
  ms.sort((a, b) => a - b);
  console.log(`scout, 12 moments, pictures ${len.toFixed(2)} s long, ${what}: median ${ms[runs >> 1].toFixed(1)} ms, ` +
    `worst ${ms[runs - 1].toFixed(1)} ms, ${n} pictures (goal for the whole plan: 60 ms)`);
}
