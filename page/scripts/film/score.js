// The film's music: written from its shot list (score-plan), rendered ahead of time
// on offline audio contexts 9 s at a time so the opening is ready long before the
// ending, finished (score-finish), and played locked to the film's own clock: a slow
// computer drops frames, and the music waits for it. Without offline rendering there
// is no score and the film plays silent.
import { audio } from '../audio/audio.js';
import { HARM, THEME, RISE, STEP, TAIL, write, sections, inSection } from './score-plan.js';
import { finisher } from './score-finish.js';
import { mixer, play } from './score-voices.js';

export { HARM, THEME, RISE, STEP, TAIL };
export const RATE = 32000;
// Seconds ready once the whole recording is.
export const ALL = 1e9;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const clamp = (x, a, b) => (x < a ? a : x > b ? b : x);

// Renders the film's score section by section. `part(recording, ready)` hears of each
// finished part (the recording so far, as an audio buffer, and its seconds ready).
// Options: `Off` the offline context class, `halt()` true to give up before the next
// section, `raw` an array that receives the two channels as mixed, before finishing.
// Answers the finished recording, or null without offline rendering, a film with no
// length, or when halted.
export async function compose(film, part, rate = RATE, o = {}) {
  const opts = o && typeof o === 'object' ? o : {};
  const Off = opts.Off || globalThis.OfflineAudioContext;
  if (typeof Off !== 'function') return null;
  const sr = fin(rate) && rate >= 8000 && rate <= 96000 ? Math.round(rate) : RATE;
  const W = write(film);
  if (!(W.total > 0)) return null;
  const halted = () => typeof opts.halt === 'function' && !!opts.halt();
  const total = Math.round(W.total * sr);
  const L = new Float32Array(total), R = new Float32Array(total);
  const raw = Array.isArray(opts.raw) ? opts.raw : null;
  if (raw) { raw[0] = new Float32Array(total); raw[1] = new Float32Array(total); }
  const F = finisher(W.held, W.blows, sr, total);
  const starts = sections(W.len);
  let out = null;
  for (let k = 0; k < starts.length; k++) {
    if (halted()) return null;
    const s = starts[k], at = Math.round(s * sr);
    const n = Math.min(Math.round((STEP + TAIL) * sr), total - at);
    const C = new Off(2, n, sr);
    const over = feed(C, mixer(C, sr, n / sr), inSection(W.notes, s), s, n / sr);
    let b;
    try { b = await C.startRendering(); } finally { over(); }
    if (halted()) return null;
    const l = b.getChannelData(0), r = b.getChannelData(b.numberOfChannels > 1 ? 1 : 0);
    for (let i = 0; i < n; i++) { L[at + i] += l[i]; R[at + i] += r[i]; }
    const last = k === starts.length - 1;
    const to = last ? total : Math.min(total, Math.round((s + STEP) * sr));
    if (raw) { raw[0].set(L.subarray(at, to), at); raw[1].set(R.subarray(at, to), at); }
    F.run(L, R, at, to);
    // A fresh buffer each time: a source playing keeps the copy it started with.
    out = C.createBuffer(2, total, sr);
    out.copyToChannel(L.subarray(0, to), 0);
    out.copyToChannel(R.subarray(0, to), 1);
    if (typeof part === 'function') part(out, last ? W.total : to / sr);
  }
  return out;
}

// A context pulls every node it holds on every block, started or not: so the notes
// of a section are made a second at a time, just ahead of the render, from a suspend.
// Answers what to call once the render is over.
const AHEAD = 1;
function feed(C, M, notes, start, secs) {
  const list = notes.slice().sort((a, b) => a.t - b.t);
  let i = 0;
  const upTo = (t) => {
    const j = i;
    while (i < list.length && list[i].t - start < t) i++;
    play(M, list.slice(j, i), start);
  };
  upTo(AHEAD);
  if (typeof C.suspend !== 'function') { upTo(Infinity); return () => {}; }
  const soon = later();
  // (a suspend past the render's end is refused)
  for (let t = AHEAD; t < Math.min(STEP, secs); t += AHEAD) {
    C.suspend(t).then(() => { upTo(t + AHEAD); soon(() => C.resume()); });
  }
  return soon.close;
}

// Runs functions from tasks of their own: a suspended render resumed from inside the
// suspend's own promise reaction can wait on it for good.
function later() {
  const queue = [];
  const ch = typeof globalThis.MessageChannel === 'function' ? new MessageChannel() : null;
  if (ch) ch.port1.onmessage = () => { const f = queue.shift(); if (f) f(); };
  const soon = (fn) => {
    if (!ch) { setTimeout(fn, 0); return; }
    queue.push(fn);
    ch.port2.postMessage(0);
  };
  soon.close = () => { if (ch) { ch.port1.close(); ch.port2.close(); } };
  return soon;
}

// How the player follows the film.
const FAR = 0.3;        // off by more than this: start again at the film time
const SWAP = 1.5;       // a source's copy ending this soon is swapped for a longer one
const WAIT = 0.1;       // film time this close to what is ready: wait for more
const NEAR = 0.02;      // closer than this plays at rate 1
const PULL = 0.6;       // rate change per second of error
const MOST = 0.03;      // the rate stays within 1 ± this
const RAMP = 0.05;      // a new source's gain rises over this
const CUT = 0.03;       // a source let go fades over this

// Plays a film's score in step with its screen time. o: `sound()` the sound graph
// ({ C, mu }, by default the page's), `make` the composer (by default `compose`).
export class Player {
  constructor(film, o = {}) {
    const opts = o && typeof o === 'object' ? o : {};
    this.film = film || null;
    this.pos = 0;          // the recording's position believed playing
    this.rate = 1;
    this.buf = null;       // the recording so far
    this.ready = 0;        // seconds of it complete; ALL once all is
    this.until = 0;        // how far the playing source's copy reaches
    this.src = null;
    this.gain = null;
    this.vol = 1;
    this.clock = 0;        // the audio clock at the last sync
    this.playing = false;
    this.stopped = false;
    this.sound = typeof opts.sound === 'function' ? opts.sound : audio;
    this.a = null;
    const make = typeof opts.make === 'function' ? opts.make : compose;
    const can = opts.make || typeof globalThis.OfflineAudioContext === 'function';
    const take = (buf, ready) => {
      if (this.stopped || !buf) return;
      this.buf = buf;
      this.ready = fin(ready) ? ready : 0;
    };
    let p = null;
    if (can && film) {
      try {
        p = Promise.resolve(make(film, take, RATE, { halt: () => this.stopped }));
      } catch (err) {
        p = Promise.reject(err);
      }
    }
    this.done = p ? p.then((buf) => {
      if (buf && !this.stopped) { this.buf = buf; this.ready = ALL; }
      return this.stopped ? null : buf || null;
    }, (err) => {
      console.warn('no score for this film', err);
      return null;
    }) : Promise.resolve(null);
  }

  // Every frame of the film: its screen time, whether it plays, the volume.
  sync(t, playing = true, vol = 1) {
    if (this.stopped) return;
    this.playing = playing !== false;
    if (fin(vol)) this.vol = clamp(vol, 0, 1);
    const a = this.graph();
    if (!a || !this.buf || !fin(t)) return;
    const C = a.C, now = C.currentTime;
    if (this.src) this.pos += (now - this.clock) * this.rate;
    this.clock = now;
    if (!this.playing) { this.release(C, CUT); return; }
    const err = t - this.pos;
    if (!this.src || Math.abs(err) > FAR || (this.until - this.pos < SWAP && this.ready > this.until)) {
      this.release(C, CUT);
      if (t > this.ready - WAIT) return;
      if (t > this.buf.duration - 0.05 || C.state !== 'running') return;
      this.begin(C, a.mu, t);
      return;
    }
    const rate = Math.abs(err) < NEAR ? 1 : 1 + clamp(err * PULL, -MOST, MOST);
    if (rate !== this.rate) {
      this.rate = rate;
      this.src.playbackRate.value = rate;
    }
    if (this.vol !== this.want) {
      this.want = this.vol;
      this.gain.gain.setTargetAtTime(this.vol, now, 0.03);
    }
  }

  // The sound graph's context and music bus, once there is one (kept: it is made
  // once for the page, and asking for it each frame would make a record each time).
  graph() {
    if (this.a) return this.a;
    const a = this.sound();
    if (a && a.C && a.mu) this.a = { C: a.C, mu: a.mu };
    return this.a;
  }

  // A new source from film time t, its gain rising to the volume.
  begin(C, out, t) {
    const src = C.createBufferSource();
    src.buffer = this.buf;
    src.playbackRate.value = 1;
    const g = C.createGain();
    const now = C.currentTime;
    g.gain.setValueAtTime(0, now);
    g.gain.linearRampToValueAtTime(this.vol, now + RAMP);
    src.connect(g);
    g.connect(out);
    src.onended = () => { try { g.disconnect(); } catch { /* gone already */ } };
    src.start(now, t);
    this.src = src; this.gain = g; this.want = this.vol;
    this.pos = t; this.rate = 1; this.clock = now;
    this.until = this.ready;
  }

  // Lets the playing source go, falling over `secs`.
  release(C, secs) {
    const src = this.src, g = this.gain;
    this.src = null; this.gain = null;
    if (!src) return;
    const now = C.currentTime;
    g.gain.cancelScheduledValues(now);
    g.gain.setValueAtTime(g.gain.value, now);
    g.gain.setTargetAtTime(0, now, secs / 3);
    src.stop(now + 2 * secs);
  }

  // The music falls away over `secs` and stops for good; composing stops too.
  stop(secs = 0.08) {
    if (this.stopped) return;
    this.stopped = true;
    this.playing = false;
    const a = this.graph();
    const s = fin(secs) && secs > 0 ? secs : 0.08;
    if (a && a.C && this.src) {
      try { this.release(a.C, s); } catch (err) { console.warn(err); }
    }
    this.src = null; this.gain = null;
  }

  // The film's own names for the same things: the composition's promise, a frame's
  // sync (its third argument is the frame time, not a volume), the next sync starting
  // again at the film time (or at the start, for a recording), the fade at the end,
  // and disposal.
  compose() { return this.done; }
  play(t, on) { this.sync(t, on); }
  seek(t) {
    const a = this.graph();
    if (this.src && a && a.C) this.release(a.C, CUT);
    if (fin(t)) this.pos = t;
  }
  restart() { this.seek(0); }
  fade(secs) { this.stop(secs); }
  dispose() { this.stop(); }
}
