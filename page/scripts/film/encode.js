// A film's video encoded with the page's own encoders (WebCodecs): each picture stamped
// with the film's time, the film mix's samples stamped by the audio clock they pass
// at, both on one clock, written into an MP4 of our own. A recorder stamps what it is
// given by its own clock and drops what it cannot keep up with; here nothing is lost at
// the start and a slow frame only holds its picture longer. Nothing here runs until
// it is called.
import { mp4, avcc } from './mux-mp4.js';
import { webm } from './mux-webm.js';

// Picture codecs wanted, best first: H.264 main, then baseline (every H.264 encoder
// makes one of them) in an MP4 with AAC, else Opus; else VP9 or VP8 in a WebM with Opus.
export const VIDEO_CODECS = ['avc1.4D002A', 'avc1.42E01F', 'vp09.00.10.08', 'vp8'];
const MP4_SOUND = ['mp4a.40.2', 'opus'];
const WEBM_SOUND = ['opus'];
const KEY_EVERY = 2;        // seconds between key pictures
// Pictures waiting in the encoder before one is skipped: as many as 64 MB holds, at
// least 6 (a busy machine's encoder falls behind by seconds; a picture skipped holds
// the one before it on screen longer).
const QUEUE_BYTES = 64e6;
const TAP_WAIT = 1500;      // ms the end waits for the tap's last samples
const FLUSH_MOST = 20000;   // ms the encoders may take to hand over the rest

const GRID = 60;
const slot = (t) => Math.round(Math.round(t * GRID) * 1e6 / GRID);
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

async function supported(E, config) {
  try {
    const r = await E.isConfigSupported(config);
    return !!(r && r.supported);
  } catch {
    return false;
  }
}

// The encoders' settings for a w × h capture and sound at `rate` (0: no sound), or null
// when this page cannot encode them.
export async function pick(w, h, rate, bps = { video: 14e6, audio: 192e3 }) {
  const VE = globalThis.VideoEncoder, AE = globalThis.AudioEncoder;
  if (typeof VE !== 'function' || typeof globalThis.VideoFrame !== 'function') return null;
  for (const codec of VIDEO_CODECS) {
    const avc = codec.startsWith('avc1');
    const video = { codec, width: w, height: h, bitrate: bps.video, framerate: 60 };
    if (avc) video.avc = { format: 'avc' };
    if (!(await supported(VE, video))) continue;
    let audio = null;
    if (rate > 0) {
      if (typeof AE !== 'function' || typeof globalThis.AudioData !== 'function') return null;
      for (const a of avc ? MP4_SOUND : WEBM_SOUND) {
        const c = { codec: a, sampleRate: rate, numberOfChannels: 2, bitrate: bps.audio };
        if (await supported(AE, c)) { audio = c; break; }
      }
      // Pictures without the sound a player hears would be no film.
      if (!audio) continue;
    }
    const box = avc ? 'mp4' : 'webm';
    const name = avc ? codec : codec.startsWith('vp09') ? 'vp9' : 'vp8';
    return { video, audio, box, type: `video/${box};codecs=${name}${audio ? ',' + audio.codec : ''}` };
  }
  return null;
}

// One encoded chunk as the muxer keeps it.
function sample(chunk) {
  const data = new Uint8Array(chunk.byteLength);
  chunk.copyTo(data);
  return { timestamp: chunk.timestamp, duration: chunk.duration || 0, key: chunk.type === 'key', data };
}

// The film mix tapped: an audio worklet where the page has one, else a script
// processor; `take(at, l, r)` gets each block with the audio clock's frame of its first
// sample. Resolves to the tap's `end`, or null when neither can be made.
export async function tap(C, mix, take) {
  if (typeof globalThis.AudioWorkletNode === 'function' && C.audioWorklet) {
    try {
      await C.audioWorklet.addModule(new URL('./tap-worklet.js', import.meta.url).href);
      const node = new globalThis.AudioWorkletNode(C, 'skarvel-tap', { numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2] });
      node.port.onmessage = (e) => { const d = e.data; if (d && d.l) take(d.at, d.l, d.r); };
      // Pulled by the output (silent: the worklet writes nothing), so it runs.
      mix.connect(node);
      node.connect(C.destination);
      return () => {
        try { mix.disconnect(node); } catch { /* apart */ }
        try { node.disconnect(); } catch { /* apart */ }
        node.port.postMessage('end');
        node.port.onmessage = null;
      };
    } catch (err) {
      console.warn('film tap: no worklet,', err);
    }
  }
  if (typeof C.createScriptProcessor !== 'function') return null;
  const node = C.createScriptProcessor(2048, 2, 2);
  node.onaudioprocess = (e) => {
    const b = e.inputBuffer;
    const at = Math.round(e.playbackTime * C.sampleRate);
    take(at, b.getChannelData(0).slice(), b.getChannelData(b.numberOfChannels > 1 ? 1 : 0).slice());
  };
  mix.connect(node);
  node.connect(C.destination);
  return () => {
    node.onaudioprocess = null;
    try { mix.disconnect(node); } catch { /* apart */ }
    try { node.disconnect(); } catch { /* apart */ }
  };
}

// The encoding of one film: made by `open` once its encoders and tap are ready.
export class Encoding {
  constructor(cfg, sound) {
    this.cfg = cfg;
    this.type = cfg.type;
    this.C = sound ? sound.C : null;
    this.v = [];              // encoded pictures
    this.a = [];              // encoded sound
    this.vDesc = null;
    this.aDesc = null;
    this.err = null;
    this.t0 = null;           // the clock at the film's start (s)
    this.f0 = 0;              // the audio frame at the film's start
    this.held = 0;            // seconds paused so far
    this.heldF = 0;           // frames paused so far
    this.pausedAt = null;
    this.lastKey = -1e9;
    this.lastTs = -1;
    this.pictures = 0;
    this.most = Math.max(6, Math.floor(QUEUE_BYTES / (4 * cfg.video.width * cfg.video.height)));
    this.skipped = 0;
    this.heard = 0;           // the audio frame the tap has reached
    this.untap = null;
    this.end = null;          // the film's end (s), once it is over
    const fail = (e) => { if (!this.err) this.err = e || new Error('encoder failed'); };
    this.ve = new globalThis.VideoEncoder({
      output: (chunk, meta) => {
        if (meta && meta.decoderConfig && meta.decoderConfig.description) this.vDesc = new Uint8Array(meta.decoderConfig.description.slice ? meta.decoderConfig.description.slice(0) : meta.decoderConfig.description);
        this.v.push(sample(chunk));
      },
      error: fail,
    });
    this.ve.configure(cfg.video);
    this.ae = null;
    if (cfg.audio) {
      this.ae = new globalThis.AudioEncoder({
        output: (chunk, meta) => {
          if (meta && meta.decoderConfig && meta.decoderConfig.description) this.aDesc = new Uint8Array(meta.decoderConfig.description.slice ? meta.decoderConfig.description.slice(0) : meta.decoderConfig.description);
          this.a.push(sample(chunk));
        },
        error: fail,
      });
      this.ae.configure(cfg.audio);
    }
  }

  // The encoders and, with sound, the tap on `sound.mix`; null when they cannot run.
  static async open(w, h, sound) {
    const C = sound && sound.C && sound.C.state === 'running' && sound.mix ? sound.C : null;
    const cfg = await pick(w, h, C ? C.sampleRate : 0);
    if (!cfg) return null;
    const e = new Encoding(cfg, C ? sound : null);
    if (C) {
      e.untap = await tap(C, sound.mix, (at, l, r) => e.hear(at, l, r));
      if (!e.untap) { e.shut(); return null; }
    }
    return e;
  }

  // The capture's clock in seconds (the audio clock when there is sound).
  raw() { return this.C ? this.C.currentTime : globalThis.performance.now() / 1000; }

  // The film starts now: time 0 on the capture's clock.
  begin() {
    this.t0 = this.raw();
    this.f0 = this.C ? Math.round(this.t0 * this.C.sampleRate) : 0;
  }

  // Film seconds since `begin`, less the pauses.
  now() {
    if (this.t0 === null) return 0;
    const at = this.pausedAt !== null ? this.pausedAt : this.raw();
    return Math.max(0, at - this.t0 - this.held);
  }

  // A kept film paused (its clock and sound stop with it) or going on.
  pause(on) {
    if (on && this.pausedAt === null) this.pausedAt = this.raw();
    else if (!on && this.pausedAt !== null) {
      const gone = this.raw() - this.pausedAt;
      this.held += gone;
      if (this.C) this.heldF += Math.round(gone * this.C.sampleRate);
      this.pausedAt = null;
    }
  }

  // A block of the mix from audio frame `at`: the part after the film's start (less the
  // pauses, and never past its end) is encoded, stamped by its frames.
  hear(at, l, r) {
    if (this.err || !this.ae || this.t0 === null || this.closed) return;
    const C = this.C, rate = C.sampleRate;
    this.heard = at + l.length;
    if (this.pausedAt !== null) return;
    let from = Math.max(0, this.f0 + this.heldF - at);
    let to = l.length;
    if (this.end !== null) to = Math.min(to, Math.round(this.f0 + this.heldF + this.end * rate) - at);
    if (to - from <= 0) return;
    const n = to - from, data = new Float32Array(2 * n);
    data.set(l.subarray(from, to), 0);
    data.set(r.subarray(from, to), n);
    const frames = at + from - this.f0 - this.heldF;
    try {
      const ad = new globalThis.AudioData({ format: 'f32-planar', sampleRate: rate, numberOfFrames: n, numberOfChannels: 2,
        timestamp: Math.round(frames * 1e6 / rate), data });
      this.ae.encode(ad);
      ad.close();
    } catch (err) { this.err = err; }
  }

  // The capture canvas's picture at film time t (s).
  picture(canvas, t) {
    if (this.err || this.t0 === null || this.end !== null || !fin(t)) return;
    // Pictures sit on a grid of 1/60 s (players that make a steady rate of a video
    // would give two pictures inside one of its frames the same time); the first opens
    // the video at 0, and one in the same slot as the last is no new picture.
    const ts = this.pictures === 0 ? 0 : slot(t);
    if (ts <= this.lastTs) return;
    if (this.ve.encodeQueueSize > this.most) { this.skipped++; return; }
    const key = t - this.lastKey >= KEY_EVERY;
    try {
      const vf = new globalThis.VideoFrame(canvas, { timestamp: ts });
      this.ve.encode(vf, { keyFrame: key });
      vf.close();
    } catch (err) { this.err = err; return; }
    if (key) this.lastKey = t;
    this.lastTs = ts;
    this.pictures++;
  }

  // The video of a film that ended at time `end` (s): the tap's last samples waited
  // for, the encoders flushed, the file written.
  async finish(end) {
    this.pause(false);
    const stop = fin(end) && end > 0 ? end : Math.max(this.now(), this.lastTs / 1e6);
    this.end = stop;
    if (this.C && this.ae) {
      const want = this.f0 + this.heldF + Math.round(stop * this.C.sampleRate);
      const until = globalThis.performance.now() + TAP_WAIT;
      while (this.heard < want && globalThis.performance.now() < until && !this.err) await new Promise((ok) => setTimeout(ok, 20));
    }
    this.close();
    const bound = (p) => Promise.race([p, new Promise((_, no) => setTimeout(() => no(new Error('encoder stalled')), FLUSH_MOST))]);
    await bound(Promise.all([this.ve.flush(), this.ae ? this.ae.flush() : null]));
    if (this.err) throw this.err;
    if (!this.v.length) throw new Error('no pictures encoded');
    // Sound encoded before the end was known: what starts after it is no part of the film.
    const last = Math.max(slot(stop), this.lastTs + 1);
    const sound = this.a.filter((x) => x.timestamp < last);
    const parts = this.cfg.box === 'webm' ? webm({
      video: { codec: this.cfg.video.codec.startsWith('vp09') ? 'vp9' : 'vp8', width: this.cfg.video.width, height: this.cfg.video.height, samples: this.v },
      audio: this.ae && sound.length ? { sampleRate: this.cfg.audio.sampleRate, channels: 2, description: this.aDesc, samples: sound } : null,
      end: last,
    }) : this.mp4(sound, last);
    const blob = new Blob(parts, { type: this.type });
    this.shut();
    return blob;
  }

  // The MP4's parts: H.264 pictures (turned into the avcC form when the encoder gave
  // start codes) and the sound.
  mp4(sound, end) {
    let video = this.v, vDesc = this.vDesc;
    if (!vDesc) ({ samples: video, description: vDesc } = avcc(this.v));
    return mp4({
      video: { width: this.cfg.video.width, height: this.cfg.video.height, description: vDesc, samples: video },
      audio: this.ae && sound.length ? {
        codec: this.cfg.audio.codec === 'opus' ? 'opus' : 'mp4a', sampleRate: this.cfg.audio.sampleRate, channels: 2,
        description: this.aDesc || defaultAsc(this.cfg.audio), bitrate: this.cfg.audio.bitrate, samples: sound,
      } : null,
      end,
    });
  }

  // No more samples in; the tap let go.
  close() {
    if (this.closed) return;
    this.closed = true;
    if (this.untap) { try { this.untap(); } catch { /* apart */ } this.untap = null; }
  }

  // The encoders let go (after the file, or when the capture is given up).
  shut() {
    this.close();
    for (const e of [this.ve, this.ae]) if (e && e.state !== 'closed') { try { e.close(); } catch { /* closed */ } }
  }
}

// AAC-LC's decoder record for an encoder that named none (2 channels).
function defaultAsc(a) {
  const rates = [96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000];
  const i = Math.max(0, rates.indexOf(a.sampleRate));
  return Uint8Array.from([(2 << 3) | (i >> 1), ((i & 1) << 7) | (2 << 3)]);
}
