// Pictures of a film: the poster still and the video capture. Both copy the game's
// canvas with the titles layer over it; nothing here runs until it is called.
import { audio } from '../audio/audio.js';
import { layer } from './titles.js';
import { mend } from './capture-mend.js';
import { Encoding } from './encode.js';

// The poster: 480 × 270, JPEG at 0.72.
export const POSTER_W = 480;
export const POSTER_H = 270;
const POSTER_Q = 0.72;

// The video: at most 1920 wide, 60 frames a second, 14 Mbit/s of picture and
// 192 kbit/s of sound, a chunk handed over every second.
const WIDEST = 1920;
const FPS = 60;
const VIDEO_BPS = 14e6;
const AUDIO_BPS = 192e3;
const CHUNK_MS = 1000;

// The recorder types wanted, best first: H.264 main profile with AAC plays everywhere and
// every H.264 encoder makes it (OpenH264, the desktop view's where x264 is absent, makes
// high profile only as "constrained high", which that view's recorder then fails to
// write: a broken file), then baseline, then WebM, then whatever the view calls mp4.
export const TYPES = [
  'video/mp4;codecs=avc1.4D002A,mp4a.40.2',
  'video/mp4;codecs=avc1.42E01F,mp4a.40.2',
  'video/webm;codecs=vp9,opus',
  'video/webm',
  'video/mp4',
];

// How long `stop` waits for the recorder's stop event before it gives what it has: a
// recorder whose writing stalls would otherwise keep the film's video from ever waiting.
export const STOP_MOST = 15000;

// The recorder's lead-in: seconds the film's first picture is held while it starts.
export const LEAD = 1.2;

// The first type this view's recorder supports, '' when none (or no recorder).
export function videoType() {
  try {
    const R = globalThis.MediaRecorder;
    if (typeof R !== 'function' || typeof R.isTypeSupported !== 'function') return '';
    for (const t of TYPES) if (R.isTypeSupported(t)) return t;
  } catch {
    // A recorder that throws on asking records nothing.
  }
  return '';
}

function gameCanvas() {
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById('gl') : null;
}

function titlesLayer() {
  try { return layer() || null; } catch { return null; }
}

const side = (v) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0);

// The poster as a JPEG data address: the game's picture and the titles layer scaled
// to cover 480 × 270, centred; null when there is nothing to take it from.
export function still(src = gameCanvas(), over = titlesLayer()) {
  try {
    const d = globalThis.document;
    if (!src || !d) return null;
    const w = side(src.width), h = side(src.height);
    if (!w || !h) return null;
    const c = d.createElement('canvas');
    c.width = POSTER_W;
    c.height = POSTER_H;
    const g = c.getContext('2d');
    if (!g) return null;
    const k = Math.max(POSTER_W / w, POSTER_H / h);
    const dw = w * k, dh = h * k;
    const x = (POSTER_W - dw) / 2, y = (POSTER_H - dh) / 2;
    g.drawImage(src, x, y, dw, dh);
    if (over && side(over.width) && side(over.height)) g.drawImage(over, x, y, dw, dh);
    const url = c.toDataURL('image/jpeg', POSTER_Q);
    return typeof url === 'string' && url.startsWith('data:image/') ? url : null;
  } catch {
    return null;
  }
}

// A side of the capture: scaled, rounded to an even count, never under 2 (encoders
// want even sides; a hidden or 0-wide window still gives a picture).
export const even = (v) => Math.max(2, 2 * Math.round(v / 2)) || 2;

// The capture's size for a source of w × h: scaled to at most 1920 wide.
export function captureSize(w, h) {
  const sw = side(w), sh = side(h);
  const k = sw > 0 ? Math.min(1, WIDEST / sw) : 1;
  return { w: even(sw * k), h: even(sh * k) };
}

// The video capture. Made, it opens: the page's own encoders where it has them (each
// picture stamped with the film's time, the sound with the audio clock: see
// encode.js), else the media recorder, over a canvas the size of the capture filled
// by `frame` after every frame drawn, and, when sound runs, the game's mix (before the
// master volume and the mute, so a muted player still records sound). `live` once it
// can take the film; `begin` as the film starts over, `now` the film's time on the
// capture's clock from then, `pause` for a kept film paused, `stop` gives the video
// blob. Options: `src` (the game canvas), `over` (a layer drawn on top; by default the
// titles layer, asked for every frame since it is made on first use), `sound` (the
// audio graph: C and mix), `codecs` (false: the recorder only).
export class Camera_ {
  static get type() { return videoType() || (typeof globalThis.VideoEncoder === 'function' ? 'video/mp4' : ''); }

  constructor({ src = gameCanvas(), over, sound = audio(), codecs = true } = {}) {
    this.type = '';
    this.src = src;
    this.over = over === undefined ? titlesLayer : () => over;
    const { w, h } = captureSize(src && src.width, src && src.height);
    this.w = w;
    this.h = h;
    this.canvas = globalThis.document.createElement('canvas');
    this.canvas.width = w;
    this.canvas.height = h;
    this.g = this.canvas.getContext('2d', { alpha: false });
    this.chunks = [];
    this.sound = sound;
    this.stream = null;
    this.track = null;
    this.mix = null;
    this.dest = null;
    this.rec = null;
    this.enc = null;
    this.live = false;
    this.failed = null;
    this.done = null;
    this.t0 = null;
    this.held = 0;
    this.pausedAt = null;
    if (!Camera_.type) throw new Error('no video type to record');
    // Without the page's encoders the recorder starts at once, as it always could.
    if (!codecs || typeof globalThis.VideoEncoder !== 'function') {
      this.record();
      this.live = true;
      this.ready = Promise.resolve(true);
      return;
    }
    this.ready = Encoding.open(w, h, sound).catch((err) => { console.warn('film encoders:', err); return null; })
      .then((enc) => {
        if (this.done) { if (enc) enc.shut(); return false; }
        if (enc) { this.enc = enc; this.type = enc.type; } else this.record();
        this.live = true;
        return true;
      })
      .catch((err) => { this.failed = err; return false; });
  }

  // The recorder's way: the capture canvas's stream, a picture asked for after each
  // copy where the stream can be told (else 60 a second), with the mix beside it.
  record() {
    this.type = videoType();
    if (!this.type) throw new Error('no video type to record');
    this.stream = this.canvas.captureStream(0);
    const v = typeof this.stream.getVideoTracks === 'function' ? this.stream.getVideoTracks()[0] : null;
    if (v && typeof v.requestFrame === 'function') this.track = v;
    else { this.end(); this.stream = this.canvas.captureStream(FPS); }
    this.tap(this.sound);
    try {
      this.rec = new globalThis.MediaRecorder(this.stream, {
        mimeType: this.type, videoBitsPerSecond: VIDEO_BPS, audioBitsPerSecond: AUDIO_BPS,
      });
      this.rec.ondataavailable = (e) => { if (e && e.data && e.data.size > 0) this.chunks.push(e.data); };
      this.frame();
      this.rec.start(CHUNK_MS);
    } catch (err) {
      // No recording after all: the mix and the tracks are let go.
      this.untap();
      this.end();
      throw err;
    }
  }

  end() {
    const s = this.stream;
    for (const t of s && typeof s.getTracks === 'function' ? s.getTracks() : []) {
      try { t.stop(); } catch { /* gone */ }
    }
  }

  // The mix joins the stream through a destination of its own.
  tap(sound) {
    const C = sound && sound.C;
    if (!C || C.state !== 'running' || !sound.mix || typeof C.createMediaStreamDestination !== 'function') return;
    try {
      const dest = C.createMediaStreamDestination();
      sound.mix.connect(dest);
      this.mix = sound.mix;
      this.dest = dest;
      for (const t of dest.stream.getAudioTracks()) this.stream.addTrack(t);
    } catch {
      this.untap();
    }
  }

  untap() {
    if (this.mix && this.dest) {
      try { this.mix.disconnect(this.dest); } catch { /* already apart */ }
    }
    this.mix = null;
    this.dest = null;
  }

  // The recorder's clock: the audio clock when sound runs (the mix it records runs by
  // it), else the page's.
  raw() {
    const C = this.sound && this.sound.C;
    return C && C.state === 'running' ? C.currentTime : globalThis.performance.now() / 1000;
  }

  // The film starts over now. The recorder is given a lead-in first: its opening
  // pictures are lost while it starts (about a second in the desktop view), so the
  // film's first picture is held that long before its clock runs.
  begin() {
    if (this.enc) { this.enc.begin(); return; }
    this.t0 = this.raw() + LEAD;
  }

  // The film's time on the capture's clock since `begin`.
  now() {
    if (this.enc) return this.enc.now();
    if (this.t0 === null) return 0;
    return Math.max(0, (this.pausedAt !== null ? this.pausedAt : this.raw()) - this.t0 - this.held);
  }

  // A kept film paused, or going on: the capture's clock and sound stop with it.
  pause(on) {
    if (this.enc) { this.enc.pause(on); return; }
    const r = this.rec;
    if (on && this.pausedAt === null) {
      this.pausedAt = this.raw();
      try { if (r && r.state === 'recording') r.pause(); } catch { /* records on */ }
    } else if (!on && this.pausedAt !== null) {
      this.held += this.raw() - this.pausedAt;
      this.pausedAt = null;
      try { if (r && r.state === 'paused') r.resume(); } catch { /* records on */ }
    }
  }

  // Copies the game's picture and the titles onto the capture, the picture of film
  // time t (the recorder stamps it by its own clock).
  frame(t) {
    const g = this.g;
    if (!g || !this.src || !this.live && !this.rec) return;
    if (side(this.src.width) && side(this.src.height)) g.drawImage(this.src, 0, 0, this.w, this.h);
    const o = this.over();
    if (o && side(o.width) && side(o.height)) g.drawImage(o, 0, 0, this.w, this.h);
    if (this.enc) this.enc.picture(this.canvas, t);
    else if (this.track) { try { this.track.requestFrame(); } catch { /* the stream is gone */ } }
  }

  // The video so far as one blob: the encoders' MP4 of the film to `end` (its time
  // when it ended; by default the clock's), or the recorder's type (an MP4 mended
  // where the recorder wrote a box twice over); the capture ends. The recorder's blob
  // is made on its stop event, which comes after its last chunk, or after STOP_MOST ms
  // with what came by then.
  stop(end) {
    if (this.done) return this.done;
    if (this.enc) {
      const enc = this.enc;
      this.done = enc.finish(Number.isFinite(end) ? end : this.now()).catch((err) => {
        console.warn('film video not encoded:', err);
        enc.shut();
        return null;
      });
      return this.done;
    }
    if (!this.rec) {
      this.done = Promise.resolve(null);
      return this.done;
    }
    this.done = new Promise((resolve) => {
      let timer = null, over = false;
      const finish = () => {
        if (over) return;
        over = true;
        clearTimeout(timer);
        if (this.rec.onstop === finish) this.rec.onstop = null;
        this.untap();
        this.end();
        const blob = new Blob(this.chunks, { type: this.rec.mimeType || this.type });
        mend(blob).then(resolve, () => resolve(blob));
      };
      if (this.rec.state === 'inactive') { finish(); return; }
      this.rec.onstop = finish;
      timer = setTimeout(finish, STOP_MOST);
      try { this.rec.stop(); } catch { finish(); }
    });
    return this.done;
  }
}
