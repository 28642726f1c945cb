// Cost of hearing squad voice: microseconds per `hear` of a 12-packet list (goal
// 200 µs), as lists come while a friend talks (two new packets each), twelve new ones
// after lost lists, a repeat, and a new friend's first list (a decoder made, once a
// friend); and per `updatePtt` with three friends. First in
// Node over fake codecs and the fake audio graph (the checks, the Base64 and the
// scheduling), then in chromium with its real Opus decoder, when chromium is there.
// Run: node tools/bench-ptt.mjs [--node-only]
import { install } from '../tests/page/audio/ptt-fake.js';
import { FakeContext } from '../tests/page/audio/fake.js';
import { initAudio, audio } from '../page/scripts/audio/audio.js';
import { hear, updatePtt, forget } from '../page/scripts/audio/ptt.js';

install();
initAudio(new FakeContext());
const C = audio().C;

// A 60 ms frame at 14 kbit/s: 105 bytes, 140 characters.
const text = Buffer.from(Array.from({ length: 105 }, (_, i) => (i * 53 + 7) & 255)).toString('base64');
const lists = Array.from({ length: 4000 }, (_, k) =>
  Array.from({ length: 12 }, (_, i) => [2 * k + i - 9, text]).filter((p) => p[0] >= 1));

function timed(label, n, fn) {
  for (let i = 0; i < Math.min(n, 500); i++) fn(i);
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < n; i++) fn(i);
  const us = Number(process.hrtime.bigint() - t0) / 1e3 / n;
  console.log(`${label}: ${us.toFixed(2)} µs`);
  return us;
}

let k = 0;
const talking = (i) => {
  // The fake graph keeps every node it made; a page's graph lets played ones go.
  if (C.nodes.length > 5000) C.nodes.length = 0;
  const l = lists[k++ % lists.length];
  if (k % lists.length === 0) forget('friend');
  hear('friend', l, 'Bishop', 0.8);
  C.currentTime += 0.12;
  if (i % 8 === 0) updatePtt();
};
const steady = timed('hear, 12 packets, 2 new (a friend talking)', 20000, talking);
forget('friend');
let j = 0;
const jump = timed('hear, 12 packets, all new (lists lost between)', 5000, () => {
  if (C.nodes.length > 5000) C.nodes.length = 0;
  hear('jump', lists[(j += 6) % lists.length], 'Mate', 1);
  if (j >= lists.length) { forget('jump'); j = 0; }
  C.currentTime += 1;
  updatePtt();
});
forget('jump');
const first = timed('hear, a new friend\'s first list of 12 (its decoder made and let go)', 5000, () => {
  if (C.nodes.length > 5000) C.nodes.length = 0;
  hear('first', lists[5], 'Mate', 1);
  forget('first');
  C.currentTime += 1;
});
hear('again', lists[50], 'Mate', 1);
const repeat = timed('hear, 12 packets, none new (a repeat)', 100000, () => hear('again', lists[50], 'Mate', 1));
for (const p of ['a', 'b', 'c']) hear(p, lists[100], p, 1);
timed('updatePtt, three friends', 200000, () => updatePtt());
for (const p of ['again', 'a', 'b', 'c']) forget(p);
const worst = Math.max(steady, jump, repeat, first);
console.log(`node: worst ${worst.toFixed(1)} µs per 12-packet hear (goal 200): ${worst <= 200 ? 'met' : 'NOT met'}`);

if (!process.argv.includes('--node-only')) await inChromium();

// The same lists of real Opus frames in chromium: recorded from its fake microphone,
// then heard as a friend's, timed per call (decoding itself runs off the call).
async function inChromium() {
  let open;
  try {
    ({ open } = await import('../tests/browser/harness.js'));
  } catch (e) {
    console.log('chromium: skipped (' + e.message + ')');
    return;
  }
  const h = await open({ width: 320, height: 180 });
  try {
    await h.goto('/test/ptt.html');
    await h.until('window.G && G.ready');
    const r = await h.eval(async () => {
      if (!(await G.probe())) return { opus: false };
      await G.sound();
      // Frames of chromium's own encoder, from a tone: no microphone needed here.
      const enc = [];
      const e = new AudioEncoder({ output: (c) => { const b = new Uint8Array(c.byteLength); c.copyTo(b); enc.push(b); }, error: () => {} });
      e.configure({ codec: 'opus', sampleRate: 48000, numberOfChannels: 1, bitrate: 14000, opus: { frameDuration: 60000 } });
      const block = new Float32Array(2880 * 40);
      for (let i = 0; i < block.length; i++) block[i] = 0.3 * Math.sin(i * 0.06) * Math.sin(i * 0.0007);
      e.encode(new AudioData({ format: 'f32-planar', sampleRate: 48000, numberOfFrames: block.length, numberOfChannels: 1, timestamp: 0, data: block }));
      await e.flush();
      e.close();
      const b64 = (u) => btoa(String.fromCharCode(...u));
      const texts = enc.map(b64);
      const list = (top) => Array.from({ length: 12 }, (_, i) => [top - 11 + i, texts[(top - 11 + i) % texts.length]]);
      const time = (n, fn) => { const t0 = performance.now(); for (let i = 0; i < n; i++) fn(i); return ((performance.now() - t0) * 1000) / n; };
      // A friend talking: two new packets a list. In one synchronous run the decoded
      // frames wait as tasks, so the receiver never counts as sounding and every list is
      // decoded; what playing them costs comes after the call, not in it.
      const steady = time(2000, (i) => G.hear('friend', list(12 + 2 * i), 'Bishop', 0.8));
      await new Promise((ok) => setTimeout(ok, 500));
      const decoded = G.receiver('friend').t / 60000;
      G.forget('friend');
      const jump = time(1000, (i) => G.hear('jump', list(24 + 12 * i), 'Mate', 1));
      G.forget('jump');
      const first = time(200, () => { G.hear('first', list(12), 'Mate', 1); G.forget('first'); });
      G.hear('again', list(40), 'Mate', 1);
      const repeat = time(20000, () => G.hear('again', list(40), 'Mate', 1));
      G.forget('again');
      return { opus: true, steady, decoded, jump, first, repeat, chars: Math.max(...texts.map((t) => t.length)) };
    });
    if (!r.opus) {
      console.log('chromium: no Opus here');
      return;
    }
    console.log(`chromium: hear, 2 new ${r.steady.toFixed(1)} µs (${r.decoded} frames decoded); 12 new ${r.jump.toFixed(1)} µs; ` +
      `a repeat ${r.repeat.toFixed(2)} µs (frames up to ${r.chars} characters)`);
    console.log(`chromium: a new friend's first list, its decoder made and let go: ${r.first.toFixed(1)} µs, once a friend`);
    const worst = Math.max(r.steady, r.jump, r.repeat);
    console.log(`chromium: worst ${worst.toFixed(1)} µs per 12-packet hear (goal 200): ${worst <= 200 ? 'met' : 'NOT met'}`);
  } finally {
    await h.close();
  }
}
