// Stand-ins for WebCodecs and media capture in Node, installed on globalThis:
// encoders that hand out frames when told, decoders that decode at once (a frame whose
// first byte is 0xff fails and closes its decoder, as a real one does on bad data),
// and a microphone that can be refused. Every instance is kept for the tests to read.
import { FakeContext } from './fake.js';

export const made = { encoders: [], decoders: [], contexts: [], streams: [], chunks: 0 };

export class FakeAudioData {
  constructor(o) {
    Object.assign(this, o);
    this.closed = false;
  }
  copyTo(to) { to.fill(0.25); }
  close() { this.closed = true; }
}

export class FakeChunk {
  constructor({ type, timestamp, data }) {
    this.type = type;
    this.timestamp = timestamp;
    this.data = Uint8Array.from(data);
    this.byteLength = this.data.length;
    made.chunks++;
  }
  copyTo(to) { to.set(this.data); }
}

export class FakeEncoder {
  constructor({ output, error }) {
    this.output = output; this.error = error; this.state = 'unconfigured';
    this.encodeQueueSize = 0; this.blocks = []; this.config = null;
    made.encoders.push(this);
  }
  static isConfigSupported(config) { return Promise.resolve({ supported: FakeEncoder.opus, config }); }
  configure(c) { this.config = c; this.state = 'configured'; }
  encode(data) {
    if (this.state !== 'configured') throw new Error('encode on a ' + this.state + ' encoder');
    this.blocks.push({ timestamp: data.timestamp, frames: data.numberOfFrames, rate: data.sampleRate,
      format: data.format, channels: data.numberOfChannels, closed: () => data.closed });
  }
  // One encoded frame out, as the platform would call back.
  emit(bytes) { this.output(new FakeChunk({ type: 'key', timestamp: 0, data: bytes })); }
  fail() { this.state = 'closed'; this.error(new Error('encoder broke')); }
  close() { this.state = 'closed'; }
}
FakeEncoder.opus = true;

export class FakeDecoder {
  constructor({ output, error }) {
    this.output = output; this.error = error; this.state = 'unconfigured'; this.chunks = [];
    this.held = null;
    made.decoders.push(this);
  }
  static isConfigSupported(config) { return Promise.resolve({ supported: true, config }); }
  configure(c) { this.config = c; this.state = 'configured'; }
  decode(chunk) {
    if (this.state !== 'configured') throw new Error('decode on a ' + this.state + ' decoder');
    this.chunks.push({ type: chunk.type, timestamp: chunk.timestamp, bytes: Array.from(chunk.data) });
    if (chunk.data[0] === 0xff) {
      this.state = 'closed';
      this.error(new Error('bad frame'));
      return;
    }
    const data = new FakeAudioData({ numberOfFrames: 2880, sampleRate: 48000, numberOfChannels: 1, format: 'f32' });
    if (this.held) this.held.push(data); else this.output(data);
  }
  // Frames kept back until release(), as a decoder running behind would.
  hold() { this.held = []; }
  release() { const h = this.held; this.held = null; for (const d of h) this.output(d); }
  close() { this.state = 'closed'; }
}

class Track {
  constructor() { this.enabled = true; this.stopped = false; }
  stop() { this.stopped = true; }
}

class Stream {
  constructor() { this.tracks = [new Track()]; made.streams.push(this); }
  getAudioTracks() { return this.tracks; }
  getTracks() { return this.tracks; }
}

// The capture context: a fake graph with a stream source and a block processor.
export class CaptureContext extends FakeContext {
  constructor(o) {
    super(o && o.sampleRate ? o.sampleRate : 44100);
    this.opts = o;
    this.state = 'suspended';
    made.contexts.push(this);
  }
  createMediaStreamSource(stream) { const n = this.createGain(); n.kind = 'mic'; n.stream = stream; return n; }
  createScriptProcessor(size, ins, outs) {
    const n = this.createGain();
    Object.assign(n, { kind: 'processor', size, inputs: ins, outputs: outs, onaudioprocess: null });
    return n;
  }
  close() { this.state = 'closed'; return Promise.resolve(); }
}

// Runs the capture processor over one block of n samples.
export function feed(ctx, n = 2048) {
  const p = ctx.nodes.find((x) => x.kind === 'processor');
  const data = new Float32Array(n).fill(0.1);
  if (p && p.onaudioprocess) p.onaudioprocess({ inputBuffer: { getChannelData: () => data } });
}

export const mic = { refuse: null, asks: [], wait: null };

export function install() {
  Object.assign(globalThis, {
    AudioEncoder: FakeEncoder, AudioDecoder: FakeDecoder, EncodedAudioChunk: FakeChunk, AudioData: FakeAudioData,
    AudioContext: CaptureContext,
  });
  globalThis.navigator = {
    mediaDevices: {
      async getUserMedia(c) {
        mic.asks.push(c);
        if (mic.wait) await mic.wait;
        if (mic.refuse) throw Object.assign(new Error('refused'), { name: mic.refuse });
        return new Stream();
      },
    },
  };
}
