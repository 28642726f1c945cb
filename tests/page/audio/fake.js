// A small stand-in for the page's audio graph in Node: nodes remember what they feed
// and every parameter remembers its automation. Like the real one it throws on a
// non-finite value, so a NaN reaching a parameter fails the test that sent it.
export class Param {
  constructor(v = 0) { this.value = v; this.events = []; }
  check(v, t) {
    if (!Number.isFinite(v) || !Number.isFinite(t)) throw new TypeError(`non-finite ${v} at ${t}`);
  }
  setTargetAtTime(v, t, k) { this.check(v, t); this.events.push(['target', v, t, k]); this.target = v; this.k = k; return this; }
  setValueAtTime(v, t) { this.check(v, t); this.events.push(['value', v, t]); this.target = v; return this; }
  linearRampToValueAtTime(v, t) { this.check(v, t); this.events.push(['linear', v, t]); this.target = v; return this; }
  exponentialRampToValueAtTime(v, t) {
    this.check(v, t);
    if (v === 0) throw new RangeError('exponential ramp to 0');
    this.events.push(['exp', v, t]); this.target = v; return this;
  }
  cancelScheduledValues(t) { this.events.push(['cancel', 0, t]); return this; }
  // The value last asked for, or the plain value.
  get to() { return this.target === undefined ? this.value : this.target; }
}

class Node {
  constructor(ctx, kind) { this.ctx = ctx; this.kind = kind; this.outs = []; ctx.nodes.push(this); }
  connect(n) { this.outs.push(n); return n; }
  disconnect() { this.outs.length = 0; this.gone = true; }
}

class Source extends Node {
  constructor(ctx, kind) { super(ctx, kind); this.playbackRate = new Param(1); this.frequency = new Param(440); this.detune = new Param(0); }
  start(when = 0, offset = 0, dur) {
    for (const v of [when, offset]) if (!Number.isFinite(v)) throw new TypeError('non-finite start');
    if (dur !== undefined && !Number.isFinite(dur)) throw new TypeError('non-finite duration');
    if (this.started) throw new Error('started twice');
    this.started = { when, offset, dur };
  }
  stop(when = 0) { if (!this.started) throw new Error('stop before start'); this.stopped = when; }
  end() { if (this.onended) this.onended(); }
}

export class FakeBuffer {
  constructor(ch, len, sr) {
    this.numberOfChannels = ch; this.length = len; this.sampleRate = sr; this.duration = len / sr;
    this.data = Array.from({ length: ch }, () => new Float32Array(len));
  }
  getChannelData(c) { return this.data[c]; }
  copyToChannel(d, c) { this.data[c].set(d.subarray(0, this.length)); }
}

export class FakeContext {
  constructor(sr = 48000) {
    this.sampleRate = sr; this.currentTime = 0; this.state = 'running'; this.nodes = [];
    this.destination = new Node(this, 'destination');
  }
  resume() { this.state = 'running'; return Promise.resolve(); }
  createGain() { const n = new Node(this, 'gain'); n.gain = new Param(1); return n; }
  createBiquadFilter() {
    const n = new Node(this, 'filter');
    n.type = 'lowpass'; n.frequency = new Param(350); n.Q = new Param(1); n.gain = new Param(0); return n;
  }
  createOscillator() { const n = new Source(this, 'osc'); n.type = 'sine'; return n; }
  createBufferSource() { const n = new Source(this, 'source'); n.loop = false; n.loopStart = 0; n.loopEnd = 0; return n; }
  createBuffer(ch, len, sr) { return new FakeBuffer(ch, len, sr); }
  createConvolver() { return new Node(this, 'convolver'); }
  createWaveShaper() { return new Node(this, 'shaper'); }
  createDynamicsCompressor() {
    const n = new Node(this, 'compressor');
    for (const k of ['threshold', 'knee', 'ratio', 'attack', 'release']) n[k] = new Param(0);
    return n;
  }
  createStereoPanner() { const n = new Node(this, 'stereo'); n.pan = new Param(0); return n; }
  createPanner() {
    const n = new Node(this, 'panner');
    n.positionX = new Param(0); n.positionY = new Param(0); n.positionZ = new Param(0);
    return n;
  }
  // Nodes made from a point on, for "what did this call make".
  since(i) { return this.nodes.slice(i); }
}
