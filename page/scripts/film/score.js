// The film's music. For now a silent player: it composes nothing, but keeps its clock
// in step with the film's screen time, pauses, fades and ends as the music will.
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

export class Player {
  constructor(film) {
    this.film = film || null;
    this.t = 0;            // the score's time, in screen seconds
    this.playing = false;
    this.level = 1;        // 0..1, after any fade
    this.fadeT = 0;        // seconds of fade left
    this.fadeK = 0;        // level lost a second while fading
    this.ready = false;    // the music is rendered
    this.disposed = false;
  }

  // Starts writing the music; settles when it is ready (at once: there is none yet).
  compose() {
    this.ready = true;
    return Promise.resolve(this);
  }

  // Screen time t: playing unless paused (or the page hidden), dt since the last frame.
  play(t, on, dt) {
    if (this.disposed) return;
    if (fin(t)) this.t = Math.max(0, t);
    this.playing = on !== false;
    if (this.fadeT > 0 && fin(dt) && dt > 0) {
      const h = Math.min(dt, this.fadeT);
      this.fadeT -= h;
      this.level = Math.max(0, this.level - this.fadeK * h);
    }
  }

  seek(t) { if (fin(t)) this.t = Math.max(0, t); }

  pause() { this.playing = false; }

  // Fades out over `secs` seconds.
  fade(secs) {
    const s = fin(secs) && secs > 0 ? secs : 0;
    if (!s) { this.level = 0; this.fadeT = 0; return; }
    if (this.fadeT > 0 && this.fadeT <= s) return;
    this.fadeT = s;
    this.fadeK = this.level / s;
  }

  dispose() {
    this.disposed = true;
    this.playing = false;
    this.level = 0;
  }
}
