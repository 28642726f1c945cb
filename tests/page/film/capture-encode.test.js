// The capture through the page's own encoders, with stand-in encoders and an audio
// clock the test moves: pictures stamped with the film's time (the first at 0, a slow
// frame's picture held, a repeated time no new picture), the mix's samples stamped by
// the audio clock from the film's start (what came before it, during a pause and after
// the end left out), the route and type chosen from what the encoders support, the
// file an MP4 that runs to the film's end; and, without encoders, the recorder asked
// for a picture at each copy with the film held for its lead-in.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { Camera_ } from '../../../page/scripts/film/capture.js';
import { page } from './library-fixture.js';

const RATE = 48000;
const BOUND = { timeout: 10000 };

// Stand-ins for WebCodecs supporting `codecs`, keeping what they are given.
function codecs(ok) {
  const seen = { pictures: [], sound: [], configs: [] };
  const chunk = (type, timestamp, duration, n) => ({
    type, timestamp, duration, byteLength: n, copyTo(d) { d.fill(type === 'key' ? 1 : 2); },
  });
  class Enc {
    static async isConfigSupported(c) { return { supported: ok.includes(c.codec) }; }
    constructor({ output, error }) { this.output = output; this.error = error; this.encodeQueueSize = 0; this.state = 'unconfigured'; this.n = 0; }
    configure(c) { this.c = c; this.state = 'configured'; seen.configs.push(c.codec); }
    flush() { return Promise.resolve(); }
    close() { this.state = 'closed'; }
  }
  globalThis.VideoEncoder = class extends Enc {
    encode(f, o) {
      seen.pictures.push([f.timestamp, !!(o && o.keyFrame)]);
      this.output(chunk(o && o.keyFrame ? 'key' : 'delta', f.timestamp, 0, 5),
        this.n++ ? {} : { decoderConfig: { description: Uint8Array.from([1, 77, 0, 42, 0xff, 0xe1, 0, 1, 0x67, 1, 0, 1, 0x68]) } });
    }
  };
  globalThis.AudioEncoder = class extends Enc {
    encode(a) {
      seen.sound.push([a.timestamp, a.numberOfFrames, Math.round(a.data[0] * 10) / 10]);
      this.output(chunk('key', a.timestamp, Math.round(a.numberOfFrames * 1e6 / RATE), 3), this.n++ ? {} : { decoderConfig: { description: Uint8Array.from([0x11, 0x90]) } });
    }
  };
  globalThis.VideoFrame = class { constructor(src, o) { this.timestamp = o.timestamp; } close() {} };
  globalThis.AudioData = class { constructor(o) { Object.assign(this, o); } close() {} };
  // The worklet tap: the test hands blocks to its port.
  const taps = [];
  globalThis.AudioWorkletNode = class {
    constructor() { this.port = { onmessage: null, postMessage() {} }; taps.push(this); }
    connect() {}
    disconnect() {}
  };
  return { seen, taps };
}

function sound() {
  const C = { state: 'running', currentTime: 10, sampleRate: RATE, destination: {}, audioWorklet: { addModule: async () => {} } };
  const links = [];
  const mix = { connect: (n) => links.push('on'), disconnect: () => links.push('off') };
  return { C, mix, links };
}

// A block of `n` frames of value v from audio frame `at`.
const block = (at, n, v) => ({ data: { at, l: new Float32Array(n).fill(v), r: new Float32Array(n).fill(v) } });

afterEach(() => {
  for (const k of ['document', 'MediaRecorder', 'VideoEncoder', 'AudioEncoder', 'VideoFrame', 'AudioData', 'AudioWorkletNode']) delete globalThis[k];
});

test('pictures by film time and sound by the audio clock, from the film\'s start to its end, pauses left out', BOUND, async () => {
  globalThis.document = page().doc;
  const { seen, taps } = codecs(['avc1.4D002A', 'mp4a.40.2']);
  const s = sound();
  const cam = new Camera_({ src: globalThis.document.getElementById('gl'), over: null, sound: s });
  assert.equal(cam.live, false, 'opening');
  assert.equal(await cam.ready, true);
  assert.deepEqual([cam.live, cam.type], [true, 'video/mp4;codecs=avc1.4D002A,mp4a.40.2']);
  const tap = taps[0].port;
  // Sound before the film starts is no part of it.
  tap.onmessage(block(10 * RATE - 2048, 2048, 0.1));
  s.C.currentTime = 10.5;
  cam.begin();
  assert.equal(cam.now(), 0);
  // A block straddling the start: only what follows it.
  tap.onmessage(block(10.5 * RATE - 1000, 2048, 0.2));
  // Frames as a slow machine draws them: the film's own times.
  for (const t of [0.016, 0.05, 0.05, 0.4, 2.5]) cam.frame(t);
  s.C.currentTime = 11.5;
  assert.equal(cam.now(), 1);
  // Paused for 2 s: the clock stops, the sound meanwhile is left out.
  cam.pause(true);
  s.C.currentTime = 13.5;
  assert.equal(cam.now(), 1);
  tap.onmessage(block(12 * RATE, 2048, 0.3));
  cam.pause(false);
  assert.equal(cam.now(), 1);
  s.C.currentTime = 14;
  assert.equal(cam.now(), 1.5);
  // Sound from film time 2.45, then from 2.6, past the film's end at 2.55, which comes
  // before the film is told it ended: the sound encoded after the end is left out.
  const from = 10.5 * RATE + 2 * RATE;
  tap.onmessage(block(from + 2.45 * RATE, 4800, 0.4));
  tap.onmessage(block(from + 2.6 * RATE, 4800, 0.5));
  const hand = tap.onmessage;
  const blob = await cam.stop(2.55);
  assert.equal(tap.onmessage, null, 'the tap let go');
  hand(block(from + 2.7 * RATE, 4800, 0.6));
  assert.deepEqual(seen.pictures, [[0, true], [50000, false], [400000, false], [2500000, true]]);
  assert.deepEqual(seen.sound, [[0, 1048, 0.2], [2450000, 4800, 0.4], [2600000, 4800, 0.5]]);
  assert.deepEqual(s.links, ['on', 'off'], 'the mix tapped once and let go');
  assert.equal(blob.type, 'video/mp4;codecs=avc1.4d002a,mp4a.40.2');
  const b = new Uint8Array(await blob.arrayBuffer());
  const kinds = [];
  for (let at = 0; at < b.length; at += new DataView(b.buffer).getUint32(at)) kinds.push(String.fromCharCode(...b.subarray(at + 4, at + 8)));
  assert.deepEqual(kinds, ['ftyp', 'moov', 'mdat']);
  // The sample counts of the picture and sound tables (stsz: flags, size 0, count).
  const text = String.fromCharCode(...b), counts = [];
  for (let i = text.indexOf('stsz'); i >= 0; i = text.indexOf('stsz', i + 1)) counts.push(new DataView(b.buffer).getUint32(i + 12));
  assert.deepEqual(counts, [4, 2], 'four pictures, the sound up to the end');
  assert.equal(await cam.stop(), blob, 'stopping again gives the same video');
});

test('the route: the encoders with the first picture and sound codecs they have, else the recorder', BOUND, async () => {
  const cases = [
    ['H.264 main and AAC', ['avc1.4D002A', 'avc1.42E01F', 'mp4a.40.2', 'opus', 'vp8'], true, 'video/mp4;codecs=avc1.4D002A,mp4a.40.2', true],
    ['baseline and Opus', ['avc1.42E01F', 'opus'], true, 'video/mp4;codecs=avc1.42E01F,opus', true],
    ['no sound running: pictures only', ['avc1.4D002A'], false, 'video/mp4;codecs=avc1.4D002A', true],
    ['no H.264 encoder: VP9 in a WebM', ['vp09.00.10.08', 'vp8', 'opus', 'mp4a.40.2'], true, 'video/webm;codecs=vp9,opus', true],
    ['no sound encoder: the recorder, which has one', ['avc1.4D002A', 'vp8'], true, 'video/webm', false],
  ];
  for (const [what, ok, running, want, own] of cases) {
    globalThis.document = page().doc;
    codecs(ok);
    globalThis.MediaRecorder = class {
      static isTypeSupported(t) { return t === 'video/webm'; }
      constructor(stream, o) { this.mimeType = o.mimeType; this.state = 'inactive'; }
      start() { this.state = 'recording'; }
      stop() { this.state = 'inactive'; queueMicrotask(() => this.onstop()); }
    };
    const s = sound();
    if (!running) s.C.state = 'suspended';
    s.C.createMediaStreamDestination = () => ({ stream: { getAudioTracks: () => [] } });
    const cam = new Camera_({ src: globalThis.document.getElementById('gl'), over: null, sound: s });
    assert.equal(await cam.ready, true, what);
    assert.equal(cam.type, want, what);
    assert.equal(!!cam.enc, own, what);
    cam.begin();
    cam.frame(0);
    await cam.stop(0.5);
  }
});

test('the recorder\'s way: a picture asked for at each copy, the film held for the lead-in, a pause paused', BOUND, async () => {
  const P = page();
  globalThis.document = P.doc;
  const asked = [], fps = [];
  const cv = P.doc.createElement;
  P.doc.createElement = (tag) => {
    const c = cv(tag);
    if (tag === 'canvas') {
      c.captureStream = (n) => {
        fps.push(n);
        const v = { kind: 'video', stop() {}, requestFrame: () => asked.push(s.C.currentTime) };
        const tracks = [v];
        return { getVideoTracks: () => [v], getTracks: () => tracks, addTrack: (t) => tracks.push(t) };
      };
    }
    return c;
  };
  const calls = [];
  globalThis.MediaRecorder = class {
    static isTypeSupported(t) { return t === 'video/webm'; }
    constructor(stream, o) { this.mimeType = o.mimeType; this.state = 'inactive'; }
    start() { this.state = 'recording'; }
    pause() { this.state = 'paused'; calls.push('pause'); }
    resume() { this.state = 'recording'; calls.push('resume'); }
    stop() { this.state = 'inactive'; queueMicrotask(() => this.onstop()); }
  };
  const s = sound();
  s.C.createMediaStreamDestination = () => ({ stream: { getAudioTracks: () => [] } });
  const cam = new Camera_({ src: P.els.gl, over: null, sound: s });
  assert.deepEqual([cam.live, cam.type, fps], [true, 'video/webm', [0]], 'no encoders: the recorder at once, pictures when asked');
  cam.begin();
  const at = [];
  for (const t of [10.5, 11.2, 11.5]) { s.C.currentTime = t; at.push(+cam.now().toFixed(3)); cam.frame(cam.now()); }
  assert.deepEqual(at, [0, 0, 0.3], 'the first picture held for the lead-in, then the clock runs');
  assert.deepEqual(asked, [10, 10.5, 11.2, 11.5], 'a picture asked for at each copy (the first as it starts)');
  cam.pause(true);
  s.C.currentTime = 14;
  assert.equal(+cam.now().toFixed(3), 0.3);
  cam.pause(false);
  s.C.currentTime = 14.5;
  assert.equal(+cam.now().toFixed(3), 0.8);
  assert.deepEqual(calls, ['pause', 'resume']);
  await cam.stop(0.8);
});
