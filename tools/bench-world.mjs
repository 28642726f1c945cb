// Prints the world's costs: the terrain generator's run time, groundH, sunSeen and
// rayGround calls per second over the committed height field, and the time to
// start the world and draw one frame of terrain and sky at 640 x 360 in headless
// chromium (software WebGL). Run:
//   node tools/bench-world.mjs [path/to/skarvel-terrain]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { groundH, sunSeen, rayGround, setHeights } from '../page/scripts/render/world.js';
import { committedHeights } from '../tests/page/render/terrain-files.js';
import { open } from '../tests/browser/harness.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function generator() {
  const given = process.argv[2] || process.env.SKARVEL_TERRAIN;
  if (given) return given;
  for (const dir of fs.readdirSync(root).filter((d) => d.startsWith('build')).sort()) {
    const p = path.join(root, dir, 'tools/terrain/skarvel-terrain');
    if (fs.existsSync(p)) return p;
  }
  return null;
}

const gen = generator();
if (gen) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'terrain-'));
  const t0 = process.hrtime.bigint();
  const said = execFileSync(gen, [out], { encoding: 'utf8' }).trim();
  const s = Number(process.hrtime.bigint() - t0) / 1e9;
  console.log(`generator: ${s.toFixed(2)} s on ${os.cpus().length} cores (${said})`);
  fs.rmSync(out, { recursive: true, force: true });
} else {
  console.log('generator: not built (give its path, or build tools/terrain)');
}

setHeights(committedHeights().h);
const rate = (name, calls, fn) => {
  fn(1000);
  const t0 = process.hrtime.bigint();
  const sink = fn(calls);
  const s = Number(process.hrtime.bigint() - t0) / 1e9;
  console.log(`${name}: ${(calls / s / 1e6).toFixed(2)} million calls/s (${sink > -1e30 ? 'ok' : ''})`);
};
rate('groundH', 2e7, (n) => {
  let s = 0, x = 123.4, z = 987.6;
  for (let i = 0; i < n; i++) { s += groundH(x, z); x += 37.1; z -= 13.3; }
  return s;
});
const p = { x: 0, y: 0, z: 0 }, d = { x: 0.6, y: -0.08, z: 0.8 };
rate('sunSeen', 5e5, (n) => {
  let s = 0;
  for (let i = 0; i < n; i++) { p.x = i * 41.7; p.z = i * 13.1; p.y = groundH(p.x, p.z) + 2; s += sunSeen(p); }
  return s;
});
rate('rayGround (10 km)', 2e5, (n) => {
  let s = 0;
  for (let i = 0; i < n; i++) { p.x = i * 41.7; p.z = i * 13.1; p.y = groundH(p.x, p.z) + 300; s += Math.min(rayGround(p, d, 10000), 1e5); }
  return s;
});

const h = await open({ width: 640, height: 360 });
try {
  await h.goto('/test/world.html');
  await h.until('window.T && T.ready', 300000);
  const t = await h.eval(() => T.timings);
  console.log('start-up (ms):', Object.entries(t).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', '));
  const views = [
    { x: 4000, z: 12000, agl: 1500, yaw: 1.8, pitch: -0.2 },
    { x: 4600, z: 14500, agl: 60, yaw: 0.5, pitch: -0.05 },
    { x: 9000, z: 20000, agl: 400, yaw: 3.5, pitch: 0.05 },
  ];
  await h.eval((v) => T.view(v), views[0]);
  for (const v of views) {
    const ms = [];
    for (let k = 0; k < 3; k++) ms.push(await h.eval((c) => T.view(c), v));
    console.log(`frame at ${v.agl} m above the ground: ${Math.min(...ms).toFixed(0)} ms (640 x 360, terrain and sky)`);
  }
} finally {
  await h.close();
}
