// The film score on this light page: a fixture film composed on offline contexts and
// measured here, and the player kept in step with a film clock that drops frames, on
// an offline context whose render is suspended for every frame. The test gets plain
// numbers back.
import { compose, Player, RATE } from '/scripts/film/score.js';
import { scoreFilm, BEAT } from '/test/score-film.js';

const rms = (d, a, b, sr = RATE) => {
  const i0 = Math.max(0, Math.round(a * sr)), i1 = Math.min(d.length, Math.round(b * sr));
  let s = 0;
  for (let i = i0; i < i1; i++) s += d[i] * d[i];
  return Math.sqrt(s / Math.max(1, i1 - i0));
};
const both = (chans, a, b) => Math.hypot(rms(chans[0], a, b), rms(chans[1], a, b)) / Math.SQRT2;

// Each offline context the composer makes, by its length in seconds.
function counted() {
  const made = [];
  class Off extends OfflineAudioContext {
    constructor(ch, len, sr) { super(ch, len, sr); made.push({ ch, secs: len / sr, sr }); }
  }
  return { Off, made };
}

async function score(over, keepRaw) {
  const film = scoreFilm(over);
  const { Off, made } = counted();
  const parts = [];
  const raw = keepRaw ? [] : undefined;
  const t0 = performance.now();
  let first = 0;
  const buf = await compose(film, (b, ready) => {
    if (!first) first = performance.now() - t0;
    parts.push({ ready, length: b.length, rate: b.sampleRate, channels: b.numberOfChannels });
  }, RATE, { Off, raw });
  const ms = performance.now() - t0;
  return { film, buf, parts, made, raw, ms, first };
}

// The whole fixture: its sections, the recording's shape, its samples finite, its
// level by second, the fade, the held breath against the music around it (composed
// once, for every test that asks).
let measured = null;
function fixture() {
  if (!measured) measured = measure();
  return measured;
}
async function measure() {
  const { film, buf, parts, made, raw, ms, first } = await score({}, true);
  if (!buf) return null;
  const chans = [buf.getChannelData(0), buf.getChannelData(1)];
  let bad = 0, peak = 0;
  for (const d of chans) for (let i = 0; i < d.length; i++) {
    const v = d[i];
    if (!Number.isFinite(v)) bad++; else if (Math.abs(v) > peak) peak = Math.abs(v);
  }
  const seconds = [];
  for (let s = 0; s < Math.ceil(buf.duration); s++) seconds.push(both(chans, s, s + 1));
  const hold = film.shots.find((s) => s.hold);
  const h1 = hold.at + hold.hit * BEAT, h0 = h1 - 2.2 * BEAT;
  // How much the finishing leaves of the mix, inside the breath and before it.
  const kept = (a, b) => both(chans, a, b) / Math.max(1e-9, both(raw, a, b));
  return {
    len: film.len, duration: buf.duration, rate: buf.sampleRate, channels: buf.numberOfChannels, length: buf.length,
    parts, made, bad, peak, seconds, ms, first,
    end: { last: Math.max(Math.abs(chans[0][buf.length - 1]), Math.abs(chans[1][buf.length - 1])),
      tail: both(chans, buf.duration - 0.2, buf.duration), before: both(chans, film.len, film.len + 0.5) },
    breath: { inside: kept(h0 + 0.5, h1 - 0.05), before: kept(h0 - 1.2, h0 - 0.05),
      level: both(chans, h0 + 0.5, h1 - 0.05), around: both(chans, h0 - 1.2, h0 - 0.05) },
  };
}

// The largest difference between two recordings, sample by sample, and the level of
// the first.
function apart(x, y) {
  let most = 0, sum = 0;
  for (let c = 0; c < 2; c++) {
    const a = x.getChannelData(c), b = y.getChannelData(c);
    for (let i = 0; i < a.length; i++) { most = Math.max(most, Math.abs(a[i] - b[i])); sum += a[i] * a[i]; }
  }
  return { most, rms: Math.sqrt(sum / (2 * x.length)) };
}

// The same seed twice, with another film between them, and another seed. (Chromium's
// oscillators come out a few parts in a million apart from one render to the next,
// so "the same" is measured, not compared bit for bit.)
async function seeds() {
  const a = (await score()).buf;
  const other = (await score({ seed: 777 })).buf;
  const again = (await score()).buf;
  return { again: apart(a, again), other: apart(a, other) };
}

// The player on an offline context, playing a recording that says where it is: the
// left channel holds its own time in seconds / 100, the right 1, so left / right is the
// position heard whatever the gain. The film's clock runs by frames of 60 Hz capped at
// 50 ms, and the machine stalls now and then (a frame lasting up to 0.3 s).
async function sync() {
  const SR = 32000, secs = 40, LEN = 36;
  const C = new OfflineAudioContext({ numberOfChannels: 2, length: secs * SR, sampleRate: SR });
  const rec = C.createBuffer(2, LEN * SR, SR);
  const l = rec.getChannelData(0), r = rec.getChannelData(1);
  for (let i = 0; i < l.length; i++) { l[i] = i / SR / 100; r[i] = 1; }
  const mu = C.createGain();
  mu.connect(C.destination);
  C.destination.channelInterpretation = 'discrete';
  mu.channelInterpretation = 'discrete';
  // Suspended for each frame, the context says so; to the player it is running.
  const live = { get currentTime() { return C.currentTime; }, state: 'running',
    createBufferSource: () => C.createBufferSource(), createGain: () => C.createGain() };
  const p = new Player({ len: LEN - 3 }, { sound: () => ({ C: live, mu }), make: async (film, part) => { part(rec, 12); await null; return rec; } });
  await p.done;
  // The composition is whole, but the first 12 s were ready first: the player's copy
  // is swapped once all is.
  p.ready = 12;
  const frames = [];
  let film = 0, at = 0.1, n = 0, was = null;
  const stall = [0.1, 0.3, 0.18, 0.25, 0.12];
  const next = () => {
    if (at >= secs - 1) return;
    C.suspend(Math.round(at * SR / 128) * 128 / SR).then(() => {
      const now = C.currentTime;
      if (n === 600) p.ready = 1e9;
      p.sync(film, true);
      frames.push({ now, film, rate: p.rate, src: p.src ? p.src.playbackRate.value : 1, pos: p.pos, fresh: p.src !== was });
      was = p.src;
      n++;
      const dt = n % 97 === 0 ? stall[(n / 97) % stall.length] : 1 / 60;
      film += Math.min(dt, 0.05);
      at = now + dt;
      next();
      C.resume();
    });
  };
  next();
  const out = await C.startRendering();
  const L = out.getChannelData(0), R = out.getChannelData(1);
  // What is heard 70 ms after each frame (a source let go is silent by then, a new one
  // at its full level) against the film's time then, where the frames up to then run
  // at the film's own pace and start no source.
  const errs = [];
  for (let j = 0; j < frames.length - 1; j++) {
    const tau = frames[j].now + 0.07;
    let g = j, ok = true;
    while (g + 1 < frames.length && frames[g + 1].now <= tau) {
      g++;
      if (frames[g].fresh || frames[g].now - frames[g - 1].now > 0.05) ok = false;
    }
    if (!ok || g + 1 >= frames.length || frames[g + 1].now - frames[g].now > 0.05) continue;
    const i = Math.round(tau * SR);
    if (!(R[i] > 0.5)) { errs.push(null); continue; }
    errs.push(frames[g].film + (tau - frames[g].now) - 100 * L[i] / R[i]);
  }
  return { frames, errs, restarts: frames.filter((f) => f.fresh).length };
}

window.T = { ready: true, fixture, seeds, sync, score: async (over) => { const r = await score(over); return { ms: r.ms, first: r.first, ok: !!r.buf, len: r.film.len }; } };
