// Sound on a 48 kHz offline context: buses tapped to their own channels of the
// destination, `updateAudio` run at 60 Hz by suspending the render, and what came out
// measured here and handed to the test as plain numbers.
const SR = 48000;
const FRAME = 1 / 60;

const rms = (d, a, b) => {
  const i0 = Math.round(a * SR), i1 = Math.round(b * SR);
  let s = 0;
  for (let i = i0; i < i1; i++) s += d[i] * d[i];
  return Math.sqrt(s / Math.max(1, i1 - i0));
};
// The amplitude of one frequency in a window, blind to noise around it.
const tone = (d, f, a, b) => {
  const i0 = Math.round(a * SR), i1 = Math.round(b * SR);
  let re = 0, im = 0;
  for (let i = i0; i < i1; i++) { const w = 2 * Math.PI * f * i / SR; re += d[i] * Math.cos(w); im += d[i] * Math.sin(w); }
  return 2 * Math.hypot(re, im) / (i1 - i0);
};
const db = (x) => 20 * Math.log10(Math.max(x, 1e-12));

// Chromium's offline render waits for its HRTF tables the first time it meets an HRTF
// panner, and when it gets there before the thread that loads them has begun (a
// busy machine), neither ever moves again: the render stays at 0 s for good. So
// panners on these contexts keep the default equal-power model whatever the page
// asks for. Nothing measured here goes through a panner's filters: a blast's delay
// and the buses come out the same either way.
function equalPower(C) {
  const make = C.createPanner.bind(C);
  C.createPanner = () => {
    const p = make();
    Object.defineProperty(p, 'panningModel', { value: p.panningModel, writable: true });
    return p;
  };
}

function offline(seconds, channels = 8) {
  const C = new OfflineAudioContext({ numberOfChannels: channels, length: Math.round(seconds * SR), sampleRate: SR });
  equalPower(C);
  C.destination.channelCount = channels;
  C.destination.channelCountMode = 'explicit';
  C.destination.channelInterpretation = 'discrete';
  const merge = C.createChannelMerger(channels);
  merge.connect(C.destination);
  const tap = (node, ch) => {
    const g = C.createGain();
    g.channelCount = 1; g.channelCountMode = 'explicit'; g.channelInterpretation = 'speakers';
    node.connect(g); g.connect(merge, 0, ch);
  };
  return { C, tap };
}

// Renders C, showing on the page how far it has got, so that a failure's picture
// says where a render stood.
async function render(name, C) {
  const log = document.getElementById('log');
  let done = false;
  const show = () => {
    log.textContent = `${name} ${done ? 'done' : C.state} ${C.currentTime.toFixed(2)}/${(C.length / SR).toFixed(2)} s`;
    if (!done) requestAnimationFrame(show);
  };
  show();
  try {
    return await C.startRendering();
  } finally {
    done = true;
    show();
  }
}

// Resumes a suspended render from a task of its own, not from inside the suspend's
// promise callback, so the render thread never waits on a reaction still running.
const resumeSoon = (() => {
  const ch = new MessageChannel();
  const queue = [];
  ch.port1.onmessage = () => { const C = queue.shift(); if (C) C.resume(); };
  return (C) => { queue.push(C); ch.port2.postMessage(0); };
})();

// Runs fn(t) at 60 Hz from `from` on while the context renders.
function frames(C, from, seconds, fn) {
  let t = from;
  const next = () => {
    if (t >= seconds - 2 * FRAME) return;
    const at = t;
    C.suspend(at).then(() => { fn(at); t += FRAME; next(); resumeSoon(C); });
  };
  next();
}
function at(C, t, fn) { C.suspend(t).then(() => { fn(); resumeSoon(C); }); }

function osc(C, f, g, to, t0, t1) {
  const o = C.createOscillator();
  o.frequency.value = f;
  const n = C.createGain();
  n.gain.value = g;
  o.connect(n); n.connect(to);
  o.start(t0); o.stop(t1);
}

// The mix: bus levels, mute, ducking and the cockpit's walls.
async function mix() {
  const A = await import('/scripts/audio/audio.js?mix');
  const { C, tap } = offline(6);
  A.setLevels({ on: true, vol: 1, vfx: 0.5, vvo: 1, vmu: 1 });
  A.initAudio(C);
  const a = A.audio(), { B } = A.graph();
  tap(a.out, 2); tap(a.vo, 3); tap(a.mu, 4); tap(a.master, 5); tap(B.duck, 6);
  // 0..1 s: one tone on each bus, before any frame runs.
  osc(C, 1000, 0.5, a.out, 0, 1);
  osc(C, 1000, 0.5, a.vo, 0, 6);
  osc(C, 1000, 0.5, a.mu, 0, 1);
  // From 1 s on the frames run; a tone in the outside world to duck and wall off.
  osc(C, 1000, 0.5, B.ext, 1, 6);
  osc(C, 5000, 0.5, B.ext, 1, 6);
  const s = { speed: 150, thr: 0.3, burn: 0, G: 1, cockpit: false, seek: 0, warn: '', foes: [], paused: false };
  let phase = '';
  frames(C, 1, 6, (t) => {
    if (t >= 1.5 && phase === '') { A.mute(); phase = 'muted'; }
    if (t >= 2 && phase === 'muted') { A.mute(); phase = 'on'; }
    if (t >= 3 && phase === 'on') { A.duck(true, 'radio'); phase = 'ducked'; }
    if (t >= 4 && phase === 'ducked') { A.duck(false, 'radio'); s.cockpit = true; phase = 'cockpit'; }
    A.updateAudio(FRAME, s);
  });
  // The frame after unmuting: when did the master come back?
  const r = await render('mix', C);
  const ch = (i) => r.getChannelData(i);
  const ref = 0.5 / Math.SQRT2;
  return {
    bus: {
      out: db(rms(ch(2), 0.2, 0.9) / (ref * 0.66 * 0.25)),
      vo: db(rms(ch(3), 0.2, 0.9) / (ref * 0.66)),
      mu: db(rms(ch(4), 0.2, 0.9) / (ref * 0.66)),
      outVsVo: db(rms(ch(2), 0.2, 0.9) / rms(ch(3), 0.2, 0.9)),
    },
    masterOn: tone(ch(5), 1000, 1.2, 1.45),
    masterMuted: tone(ch(5), 1000, 1.65, 1.95),
    masterBack: tone(ch(5), 1000, 2 + 2 * FRAME + 0.15, 2.3),
    // How soon after unmuting the master is at half its level again.
    backAfter: (() => {
      const d = ch(5), want = 0.5 * tone(d, 1000, 2.3, 2.6);
      for (let t = 2; t < 2.5; t += 0.005) if (tone(d, 1000, t, t + 0.005) > want) return t - 2;
      return 1;
    })(),
    world: tone(ch(6), 1000, 2.4, 2.9),
    ducked: tone(ch(6), 1000, 3.4, 3.9),
    outside5k: tone(ch(6), 5000, 3.4, 3.9) / 0.55,
    cockpit5k: tone(ch(6), 5000, 4.5, 5.5),
  };
}

// A blast 1700 m away, on a graph with no engine running.
async function blast() {
  const A = await import('/scripts/audio/audio.js?blast');
  const { C, tap } = offline(5);
  A.initAudio(C);
  tap(A.audio().out, 2);
  at(C, 0.2, () => A.sfx.boom({ x: 1700, y: 0, z: 0 }));
  const r = await render('blast', C);
  const d = r.getChannelData(2);
  for (let t = 0; t < 5; t += 0.005) if (rms(d, t, t + 0.005) > 1e-3) return { heardAt: t - 0.2 };
  return { heardAt: -1 };
}

// The radio on a fixture pack: tones for words, so every stage can be measured.
async function radio() {
  const A = await import('/scripts/audio/audio.js');
  const R = await import('/scripts/audio/radio.js');
  const { C, tap } = offline(6);
  A.initAudio(C);
  tap(A.audio().vo, 2);
  const fsr = 16000, lead = 0.4;
  const ids = ['Skarvel Two:one', 'Skarvel Two:two'];
  const b = new AudioBuffer({ numberOfChannels: 1, length: fsr * 4, sampleRate: fsr });
  const d = b.getChannelData(0);
  ids.forEach((_, i) => {
    for (let j = 0; j < fsr / 2; j++) d[Math.round((lead + i) * fsr) + j] = 0.5 * Math.sin(2 * Math.PI * 700 * j / fsr);
  });
  const index = [{ id: '_onset', start: lead, len: 0 }, ...ids.map((id, i) => ({ id, start: lead + i, len: 0.5 }))];
  const ok = (body) => ({ ok: true, json: async () => body, arrayBuffer: async () => new ArrayBuffer(8) });
  await R.loadVoices({ packs: ['fixture'], fetch: async (u) => ok(u.endsWith('.json') ? index : null), decode: async () => b, again: true });
  const out = {};
  const copy = () => ({ open: R.plan.open, starts: [...R.plan.starts], ends: [...R.plan.ends], close: R.plan.close });
  at(C, 0.1, () => { out.strongLen = R.transmit('Skarvel Two', ids, { q: 1 }); out.strong = copy(); });
  at(C, 2.5, () => { out.weakLen = R.transmit('Skarvel Two', ids, { q: 0.3 }); out.weak = copy(); });
  at(C, 3.4, () => { out.pre = R.transmit('Skarvel Two', ids, { q: 1 }); out.beatAt = 3.6; });
  at(C, 3.6, () => R.stepOn());
  const r = await render('radio', C);
  const v = r.getChannelData(2);
  const { strong: S, weak: W } = out;
  const win = (a, b) => { const x = []; for (let t = a; t < b - 0.004; t += 0.004) x.push(tone(v, 700, t, t + 0.004)); return x; };
  return {
    strongLen: out.strongLen, weakLen: out.weakLen, plan: S,
    before: rms(v, 0.02, 0.1),
    click: rms(v, S.open, S.open + 0.012),
    voice: tone(v, 700, S.starts[0] + 0.1, S.starts[0] + 0.4),
    // Between the words: the carrier's hiss, no tone.
    gap: rms(v, S.ends[0] + 0.02, S.starts[1] - 0.005),
    gapTone: tone(v, 700, S.ends[0] + 0.02, S.starts[1] - 0.005),
    squelch: rms(v, S.close + 0.015, S.close + 0.1),
    after: rms(v, S.close + 0.4, 2.45),
    // Break-ups: short holes in the tone while a word is spoken.
    // (12 ms of lead-in before each clip's start, and the compressor's look-ahead)
    dropsWeak: countDrops(win(W.starts[0] + 0.03, W.ends[0])) + countDrops(win(W.starts[1] + 0.03, W.ends[1])),
    dropsStrong: countDrops(win(S.starts[0] + 0.03, S.ends[0])) + countDrops(win(S.starts[1] + 0.03, S.ends[1])),
    beat: rms(v, 3.605, 3.75),
    beatTone: tone(v, 700, 3.62, 3.75),
    beatAfter: rms(v, 3.8, 4.2),
  };
}
function countDrops(vs) {
  const sorted = [...vs].sort((a, b) => a - b), typical = sorted[Math.floor(sorted.length / 2)];
  let n = 0, was = false;
  for (const x of vs) {
    const low = x < 0.3 * typical;
    if (low && !was) n++;
    was = low;
  }
  return n;
}

// The committed packs decoded as the page decodes them.
async function packs() {
  const R = await import('/scripts/audio/radio.js?packs');
  const t0 = performance.now();
  const n = await R.loadVoices({ again: true });
  return { loaded: n, shifts: { ...R.shifts }, measured: { ...R.measured }, ms: performance.now() - t0, has: R.has('Tower:good touchdown welcome back') };
}

window.T = { ready: true, mix, blast, radio, packs };

// Each committed pack fetched and decoded as the page does, timed (for the benchmark).
window.T.decode = async () => {
  const R = await import('/scripts/audio/radio.js');
  const out = [];
  for (const pack of R.PACKS) {
    const bytes = await (await fetch('/data/voice/' + pack + '.mp3')).arrayBuffer();
    const t0 = performance.now();
    const c = new OfflineAudioContext(1, 1, 16000);
    const b = await c.decodeAudioData(bytes.slice(0));
    out.push({ pack, ms: performance.now() - t0, seconds: b.duration, mb: b.length * 4 / 1e6, bytes: bytes.byteLength });
  }
  return out;
};
