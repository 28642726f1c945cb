// The film mix's tap on the audio thread: the samples that pass, in blocks of 2048
// frames with the audio clock's frame of the first, handed to the page (the video
// export encodes them). Loaded only as an audio worklet module.
const BLOCK = 2048;

if (typeof registerProcessor === 'function') {
  registerProcessor('skarvel-tap', class extends AudioWorkletProcessor {
    constructor() {
      super();
      this.n = 0;
      this.at = 0;
      this.l = new Float32Array(BLOCK);
      this.r = new Float32Array(BLOCK);
      this.on = true;
      this.port.onmessage = (e) => { if (e.data === 'end') this.on = false; };
    }

    process(inputs) {
      if (!this.on) return false;
      const ch = inputs[0] || [];
      const l = ch[0], r = ch[1] || ch[0];
      const m = l ? l.length : 128;
      if (this.n === 0) this.at = currentFrame;
      if (l) { this.l.set(l, this.n); this.r.set(r, this.n); }
      // A quantum with no input (nothing connected yet) is silence.
      else { this.l.fill(0, this.n, this.n + m); this.r.fill(0, this.n, this.n + m); }
      this.n += m;
      if (this.n + m > BLOCK) {
        const l2 = this.l.slice(0, this.n), r2 = this.r.slice(0, this.n);
        this.port.postMessage({ at: this.at, l: l2, r: r2 }, [l2.buffer, r2.buffer]);
        this.n = 0;
      }
      return true;
    }
  });
}
