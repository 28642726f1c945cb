// Prints the cost of one step of the weapon looks: the trails of 70 munitions (ten of
// each trail, ribbons among them), 420 sparks aged and put into the streak batch, and
// ten held beams drawn; then the heap growth over 10,000 steps, and the figures of the
// weapon model benchmark when it is there. Run:
//   node --expose-gc tools/bench-effects.mjs [steps]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import { Vector3 } from 'three';
import * as W from '../tests/page/fixtures/world.js';
import { Tracers } from '../page/scripts/render/fx.js';
import { fx, trail, ageTrails, drawSparks, beam, drawBeams, clearBeams, clearSparks } from '../page/scripts/arms/look.js';
import { sparkCount } from '../page/scripts/arms/look-sparks.js';
import { beamsDrawn } from '../page/scripts/arms/look-beams.js';

const STEPS = Number(process.argv[2]) || 10000;
const DT = 1 / 60;
const gc = globalThis.gc;
if (!gc) console.log('(run with --expose-gc for exact heap figures)');

W.reset({ height: W.flat(600), seed: 5 });
const { S } = W;
S.cam.position.set(0, 2000, 600);
S.cam.lookAt(0, 2000, 0);
S.cam.updateMatrixWorld();
const trc = new Tracers(null, 900);
clearSparks();
clearBeams();

// Seventy munitions circling in front of the camera with their motors lit.
const KINDS = ['smoke', 'long', 'whip', 'wisp', 'rocket', 'dark', 'vapour'];
const MOTOR = Object.freeze({ type: 'boost', delay: 0.1, burn: 1e9 });
const mun = Array.from({ length: 70 }, (_, i) => ({
  t: 1, on: 1, pos: new Vector3(), old: new Vector3(), v: new Vector3(), f: new Vector3(0, 0, -1), wake: undefined,
  arm: { motor: MOTOR }, look: { trail: KINDS[i % KINDS.length] }, a: (i / 70) * Math.PI * 2, r: 300 + 5 * i,
}));
const place = (m, t) => {
  const a = m.a + t * 0.6;
  m.pos.set(Math.cos(a) * m.r, 2000 + (m.r - 470) * 0.2, Math.sin(a) * m.r - 800);
  m.f.set(-Math.sin(a), 0, Math.cos(a));
};
for (const m of mun) place(m, 0);

const keys = Array.from({ length: 10 }, () => ({}));
const bo = new Vector3(), be = new Vector3(), sv = new Vector3(), sp = new Vector3();
const COL = [5, 34, 60];
let time = 0;

function step() {
  time += DT;
  ageTrails(DT, mun);
  for (const m of mun) {
    m.old.copy(m.pos);
    place(m, time);
    m.t += DT;
    trail(fx, m, m.look, m.arm.motor, m.old, m.pos, 40, 1, DT);
  }
  // Topped up to 420 every step: the pool turns over as the game's does.
  while (sparkCount() < 420) {
    sp.set(Math.sin(time * 7) * 50, 2100, -400);
    sv.set(Math.cos(sparkCount()) * 120, 80, Math.sin(sparkCount()) * 120);
    fx.spark(sp, sv, 2);
  }
  trc.begin();
  drawSparks(DT, trc);
  trc.end();
  for (let i = 0; i < 10; i++) {
    bo.set(i * 20 - 100, 2000, -100);
    be.set(i * 20 - 100 + Math.sin(time + i) * 30, 2010, -1500);
    beam(bo, be, COL, 0.16, 0, keys[i]);
  }
  drawBeams(DT);
  if (S.parts.n > 6000) S.parts.n = 0; // the particles' own step is not measured here
}

for (let i = 0; i < 600; i++) step();
if (gc) gc();
const h0 = process.memoryUsage().heapUsed;
let ns = 0, worst = 0, sparks = 0, beams = 0;
for (let i = 0; i < STEPS; i++) {
  const t0 = process.hrtime.bigint();
  step();
  const t = Number(process.hrtime.bigint() - t0);
  ns += t;
  if (t > worst) worst = t;
  sparks += sparkCount();
  beams += beamsDrawn();
}
if (gc) gc();
const h1 = process.memoryUsage().heapUsed;
console.log(`effects step (trails of ${mun.length} munitions, ${(sparks / STEPS).toFixed(0)} sparks, ${(beams / STEPS).toFixed(0)} beams): ` +
  `${(ns / STEPS / 1000).toFixed(1)} µs mean, ${(worst / 1000).toFixed(0)} µs worst over ${STEPS} steps (goal ≤ 150 µs)`);
console.log(`heap growth over ${STEPS} steps: ${((h1 - h0) / 1024).toFixed(1)} KiB (goal: none)`);

// The weapon models' figures, when their benchmark exists.
const kit = fileURLToPath(new URL('./bench-kit.mjs', import.meta.url));
if (fs.existsSync(kit)) {
  const r = spawnSync(process.execPath, ['--expose-gc', kit], { encoding: 'utf8', timeout: 120000 });
  process.stdout.write(r.stdout || '');
  if (r.status !== 0) console.log(`bench-kit.mjs ended with ${r.status ?? r.signal}: ${(r.stderr || '').trim().split('\n').slice(-3).join(' | ')}`);
} else console.log('(tools/bench-kit.mjs not found: no weapon model figures)');
