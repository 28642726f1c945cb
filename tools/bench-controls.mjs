// Cost of the controller and the hangar. In Node: microseconds per `pollPad` over a
// fake standard pad whose sticks and buttons keep moving (goal: 5 µs or less), and
// the heap kept over 10,000 hangar frames and polls with a squad of four standing
// (goal: no growth). In headless chromium at 960 x 540 on the real page: milliseconds
// per hangar picture and its draw calls with four jets, beside one world frame drawn
// from the menu's flight (the hangar should cost less), and the page's heap over
// 10,000 hangar frames and polls. Then the push-to-talk benchmark, when it exists.
// Prints figures, asserts nothing.
// Run: node --expose-gc tools/bench-controls.mjs [--node]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { S, net } from '../page/scripts/core/state.js';
import { pollPad, resetPad, pad } from '../page/scripts/ui/pad.js';
import * as hall from '../page/scripts/ui/hall.js';
import { loadModel } from '../page/scripts/things/assets.js';
import { servePage } from '../tests/page/things/serve.js';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figures)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const line = (name, v, unit, goal = '') => console.log(`${name.padEnd(60)} ${v.toFixed(unit === 'ms' ? 2 : unit === 'calls' ? 0 : 3).padStart(10)} ${unit}${goal ? '   (' + goal + ')' : ''}`);
const DT = 1 / 60;

// ---- Node ----------------------------------------------------------------------------

const g = {
  connected: true, index: 0, id: 'Bench pad (STANDARD GAMEPAD)', mapping: 'standard', axes: [0, 0, 0, 0],
  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
  vibrationActuator: { playEffect: () => undefined },
};
const list = [g, null, null, null];
Object.defineProperty(globalThis, 'navigator', { configurable: true, value: { getGamepads: () => list } });
const key = {};
const args = { key, press: (c) => { key[c] = true; }, menu: () => false, nav: () => {} };
// Call i of a run: sticks sweeping, A and RT toggling, the D-pad and LB held for a while.
function poll(i) {
  const s = Math.sin(i * 0.01);
  g.axes[0] = s; g.axes[1] = -s; g.axes[2] = 0.5 * s; g.axes[3] = 0.2;
  const a = (i >> 3) & 1, d = (i >> 6) & 1;
  g.buttons[0].pressed = !!a; g.buttons[0].value = a;
  g.buttons[7].value = a ? 0.9 : 0;
  g.buttons[15].pressed = !!d; g.buttons[4].pressed = !!d;
  pollPad(DT, args);
}
resetPad();
for (let i = 0; i < 100000; i++) poll(i);
const N = 200000;
let t0 = process.hrtime.bigint();
for (let i = 0; i < N; i++) poll(i);
line('Node: pollPad, a standard pad with moving sticks and buttons', Number(process.hrtime.bigint() - t0) / 1e3 / N, 'µs', 'goal ≤ 5');
console.log(`  (pad in use: ${pad.on})`);

servePage();
await loadModel('pilot');
const card = (peer, n, c, k, same = false) => ({ peer, sameTab: same, presence: { n, c, k, a: 1 } });
net.on = true;
net.name = 'Lead';
net.peers = [card('me', 'Lead', 'lancer', 'grey', true), card('b', 'Bravo', 'halberd', 'black'), card('c', 'Charlie', 'wisp', 'grey'),
  card('d', 'Delta', 'ironback', 'arctic')];
S.mode = 'squad';
hall.look('squad');
for (let i = 0; i < 6000; i++) { hall.frame(DT); poll(i); }
const M = 10000;
const h0 = used();
t0 = process.hrtime.bigint();
for (let i = 0; i < M; i++) { hall.frame(DT); poll(i); }
const us = Number(process.hrtime.bigint() - t0) / 1e3 / M;
const grown = (used() - h0) / 1024;
line('Node: hangar frame (four stands, no drawing) and a poll', us, 'µs');
line('Node: heap kept over 10,000 hangar frames and polls', grown, 'KiB', 'goal: none');
console.log(`  (stands: ${hall.stands().map((s) => s.on ? s.craft : '-').join(', ')})`);
net.on = false;
net.peers = [];

// ---- The page -------------------------------------------------------------------------

if (!process.argv.includes('--node')) {
  const { open } = await import('../tests/browser/harness.js');
  const h = await open({ width: 960, height: 540 });
  try {
    await h.page.addInitScript(() => {
      const pad = { connected: true, index: 0, id: 'Bench pad (STANDARD GAMEPAD)', mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })), vibrationActuator: { playEffect: () => Promise.resolve() } };
      window.__pad = pad;
      Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => [pad] });
    });
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 400000);
    const r = await h.eval(async () => {
      const hall = await import('/scripts/ui/hall.js');
      const S = G.S, R = S.R, gl = R.getContext();
      // A pixel read back from the screen waits until every pass has really been drawn.
      const px = new Uint8Array(4);
      const sync = () => { R.setRenderTarget(null); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px); };
      const card = (peer, n, c, k, same = false) => ({ peer, sameTab: same, presence: { n, c, k, a: 1 } });
      G.net.on = true;
      G.net.name = 'Lead';
      G.net.peers = [card('me', 'Lead', 'lancer', 'grey', true), card('b', 'Bravo', 'halberd', 'black'),
        card('c', 'Charlie', 'wisp', 'grey'), card('d', 'Delta', 'ironback', 'arctic')];
      document.querySelector('#tabs [data-tab="squad"]').click();
      R.info.autoReset = false;
      const time = (draw, n) => {
        for (let i = 0; i < 3; i++) draw();
        sync();
        let ms = 0, calls = 0, tris = 0;
        for (let i = 0; i < n; i++) {
          R.info.reset();
          const t = performance.now();
          draw();
          sync();
          ms += performance.now() - t;
          calls = R.info.render.calls; tris = R.info.render.triangles;
        }
        return { ms: ms / n, calls, tris };
      };
      const inside = time(() => hall.render(1 / 60), 8);
      const stands = hall.stands().map((s) => (s.on ? s.craft : '-'));
      const world = time(() => G.draw(1 / 60), 8);
      R.info.autoReset = true;
      return { inside, world, stands, size: [S.rw, S.rh] };
    }, undefined, { timeout: 600000 });
    console.log(`page at 960 x 540, render ${r.size.join(' x ')}; stands: ${r.stands.join(', ')}`);
    line('page: hangar picture with four jets', r.inside.ms, 'ms');
    line('page: hangar draw calls', r.inside.calls, 'calls');
    line('page: hangar triangles (thousands)', r.inside.tris / 1000, 'k');
    line('page: world frame behind the menu', r.world.ms, 'ms');
    line('page: world draw calls', r.world.calls, 'calls');
    line('page: world triangles (thousands)', r.world.tris / 1000, 'k');
    // The page's heap over 10,000 hangar frames and polls, collected before and after.
    const cdp = await h.page.context().newCDPSession(h.page);
    const heap = async () => { await cdp.send('HeapProfiler.collectGarbage'); return (await cdp.send('Runtime.getHeapUsage')).usedSize; };
    await h.eval(async () => {
      const [hall, padM, frame] = await Promise.all(['/scripts/ui/hall.js', '/scripts/ui/pad.js', '/scripts/render/frame.js'].map((m) => import(m)));
      const args = { key: G.key, press: (c) => frame.input.press(c), menu: () => true, nav: () => {} };
      window.__run = (n) => {
        const p = window.__pad;
        for (let i = 0; i < n; i++) {
          p.axes[0] = Math.sin(i * 0.01);
          p.buttons[13].pressed = ((i >> 5) & 1) === 1;
          padM.pollPad(1 / 60, args);
          hall.frame(1 / 60);
        }
      };
      window.__run(2000);
    });
    const b0 = await heap();
    const ms = await h.eval(() => { const t = performance.now(); window.__run(10000); return performance.now() - t; });
    const b1 = await heap();
    line('page: hangar frame (no drawing) and a poll', (ms * 1000) / 10000, 'µs');
    line('page: heap kept over 10,000 hangar frames and polls', (b1 - b0) / 1024, 'KiB', 'goal: none');
    if (h.errors.length) console.log('page errors:\n' + h.errors.join('\n'));
  } finally {
    await h.close();
  }
}

// ---- Push to talk ------------------------------------------------------------------------

const ptt = path.join(ROOT, 'tools/bench-ptt.mjs');
if (fs.existsSync(ptt)) {
  console.log('\n-- tools/bench-ptt.mjs');
  const flags = process.execArgv.filter((f) => f === '--expose-gc');
  const run = spawnSync(process.execPath, [...flags, ptt, ...process.argv.slice(2)], { stdio: 'inherit', cwd: ROOT });
  if (run.status !== 0) console.log(`bench-ptt.mjs ended with status ${run.status}`);
} else {
  console.log('\n(tools/bench-ptt.mjs is not there yet: no push-to-talk figures)');
}
