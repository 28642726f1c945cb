// Cost of the music: in Node the µs per `frame` on a fake context and the heap kept
// over 10,000 frames; then in headless chromium the milliseconds `make` takes to
// render the four layers (all at once, as the page does, and each alone).
// Run: node --expose-gc tools/bench-beat.mjs
import { open } from '../tests/browser/harness.js';
import { FakeContext, Param } from '../tests/page/audio/fake.js';

// Playback in Node: only levels change each frame.
const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
class Off extends FakeContext {
  constructor(ch, len, sr) { super(sr); this.ch = ch; this.len = len; }
  startRendering() { return Promise.resolve(this.createBuffer(this.ch, this.len, this.sampleRate)); }
}
globalThis.OfflineAudioContext = Off;
const { initAudio } = await import('../page/scripts/audio/audio.js');
const { S } = await import('../page/scripts/core/state.js');
const beat = await import('../page/scripts/take/beat.js');
const C = new FakeContext();
initAudio(C);
await beat.make();
S.mode = 'play';
beat.start('last');
const rec = { energy: 0.5, ts: 1 };
const N = 10000;
// The fake keeps every automation event it is sent (the real context drops past
// ones): here it keeps only the last, so the heap figure is the music's own.
Param.prototype.setTargetAtTime = function (v) { this.target = v; return this; };
const run = () => {
  for (let i = 0; i < N; i++) {
    rec.energy = 0.5 + 0.6 * Math.sin(i * 0.01);
    rec.ts = i % 500 < 100 ? 0.4 : 1;
    C.currentTime += 1 / 60;
    beat.frame(1 / 60, rec);
  }
};
run();
const h0 = used();
const t0 = process.hrtime.bigint();
run();
const us = Number(process.hrtime.bigint() - t0) / 1e3 / N;
const h1 = used();
console.log(`frame: ${us.toFixed(2)} µs; heap over ${N} frames: ${((h1 - h0) / 1024).toFixed(1)} KB`);
beat.stop();

// The render in chromium, after the Node figures so the browser's own garbage stays
// out of the heap figure.
const h = await open({ width: 200, height: 100 });
try {
  await h.goto('/test/audio.html');
  await h.until('window.T && T.ready');
  const r = await h.eval(async () => {
    const t0 = performance.now();
    const beat = await import('/scripts/take/beat.js');
    const bufs = await beat.make();
    const whole = performance.now() - t0;
    const { layer } = await import('/scripts/take/voice.js');
    const { LAYERS } = await import('/scripts/take/score.js');
    // Each alone, with the main thread's share: writing the notes, up to the render.
    const each = {};
    const proto = OfflineAudioContext.prototype, render = proto.startRendering;
    let handed = 0;
    proto.startRendering = function () { handed = performance.now(); return render.call(this); };
    for (const name of LAYERS) {
      const t = performance.now();
      await layer(OfflineAudioContext, name);
      each[name] = [performance.now() - t, handed - t];
    }
    proto.startRendering = render;
    const again = performance.now();
    await beat.make();
    return { whole, each, again: performance.now() - again, ok: !!bufs, mb: bufs ? bufs.reduce((s, b) => s + b.length * b.numberOfChannels * 4, 0) / 1e6 : 0 };
  }, null, { timeout: 240000, name: 'music render' });
  console.log(`make, four layers at once: ${r.whole.toFixed(0)} ms (${r.ok ? 'rendered' : 'NO MUSIC'}, ${r.mb.toFixed(1)} MB of samples)`);
  for (const [name, [ms, main]] of Object.entries(r.each)) console.log(`  ${name.padEnd(8)} alone: ${ms.toFixed(0)} ms, of which ${main.toFixed(0)} ms on the page's thread`);
  console.log(`make again (the same promise): ${r.again.toFixed(2)} ms`);
} finally {
  await h.close();
}
