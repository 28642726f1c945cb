// Push-to-talk between squad members: while the talk key is held the microphone is
// encoded to Opus (60 ms frames at 14 kbit/s) and the newest dozen packets are handed
// to the caller's publish function; friends' packet lists come back in through `hear`.
// Nothing here knows the network, and nothing touches the platform before a call.
import { who, hear as heard, updatePtt, forget, sounding } from './ptt-hear.js';
import { toB64 } from './ptt-b64.js';

export { updatePtt, forget, sounding };

export const ptt = { ok: false, talking: false, who };

export const NO_VOICE = "This browser can't send voice. Try the latest Chrome or Safari.";
const RATE = 48000, BLOCK = 2048, KEEP = 12, EVERY = 2, LATE_MS = 120, QUEUE = 4;
// A constant rate keeps every frame at 105 bytes, so a list of a dozen stays under 2 KB.
const ENC = Object.freeze({
  codec: 'opus', sampleRate: RATE, numberOfChannels: 1, bitrate: 14000, bitrateMode: 'constant',
  opus: { frameDuration: 60000 },
});
const DEC = Object.freeze({ codec: 'opus', sampleRate: RATE, numberOfChannels: 1 });
const MIC = Object.freeze({ audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true, channelCount: 1 } });

let publish = null;
let seq = 0;                 // for the life of the page: friends drop numbers they have played
let frames = 0;
const packets = [];
let mic = null;              // { stream, ctx, src, proc, sink, enc, stamp }
let opening = null;
let gen = 0;
let late = 0;                // the release's last publication, pending
let known;                   // what the probe found, once it has
let probing = null;

function platform() {
  const g = globalThis;
  const md = g.navigator && g.navigator.mediaDevices;
  return typeof g.AudioEncoder === 'function' && typeof g.AudioDecoder === 'function' &&
    typeof g.EncodedAudioChunk === 'function' && typeof g.AudioData === 'function' &&
    !!md && typeof md.getUserMedia === 'function';
}

// Whether this engine encodes and decodes Opus at all; answered once.
export function probe() {
  if (!probing) {
    probing = (async () => {
      if (!platform()) return false;
      try {
        const [e, d] = await Promise.all([AudioEncoder.isConfigSupported(ENC), AudioDecoder.isConfigSupported(DEC)]);
        return !!(e && e.supported && d && d.supported);
      } catch {
        return false;
      }
    })().then((v) => (known = v));
  }
  return probing;
}

// True until the probe has found otherwise, so the menu can decide at once.
export function supported() {
  if (!platform()) return false;
  if (known === undefined) {
    probe();
    return true;
  }
  return known;
}

export function hear(peer, list, name, q) {
  if (!Array.isArray(list) || !supported()) return;
  heard(peer, list, name, q);
}

function send() {
  if (!publish || packets.length === 0) return;
  try {
    const r = publish(packets.slice());
    if (r && typeof r.then === 'function') r.then(null, () => {});
  } catch { /* a room that fails to send must not stop the microphone */ }
}

function encoded(chunk) {
  const bytes = new Uint8Array(chunk.byteLength);
  chunk.copyTo(bytes);
  packets.push([++seq, toB64(bytes)]);
  if (packets.length > KEEP) packets.splice(0, packets.length - KEEP);
  if (++frames % EVERY === 0) send();
}

function block(e) {
  const m = mic;
  if (!m || !ptt.talking || m.enc.state !== 'configured') return;
  const input = e.inputBuffer.getChannelData(0);
  const rate = m.ctx.sampleRate;
  // An encoder that falls behind loses blocks rather than piling them up; the time
  // stamps keep to the microphone's clock.
  if (m.enc.encodeQueueSize > QUEUE) {
    m.stamp += (input.length / rate) * 1e6;
    return;
  }
  let data = null;
  try {
    data = new AudioData({
      format: 'f32-planar', sampleRate: rate, numberOfFrames: input.length, numberOfChannels: 1,
      timestamp: Math.round(m.stamp), data: input,
    });
    m.enc.encode(data);
  } catch { /* a block the encoder refuses is lost; its error callback says why */ } finally {
    if (data) data.close();
  }
  m.stamp += (input.length / rate) * 1e6;
}

function encoder(m) {
  const enc = new AudioEncoder({
    output: (chunk) => { if (mic === m) encoded(chunk); },
    error: (err) => {
      if (mic !== m) return;
      console.warn('squad voice: the encoder failed', err);
      disable();
    },
  });
  m.enc = enc;
  enc.configure({ ...ENC, sampleRate: m.ctx.sampleRate });
}

function context() {
  const Ctx = globalThis.AudioContext || globalThis.webkitAudioContext;
  try {
    return new Ctx({ sampleRate: RATE });
  } catch {
    return new Ctx();   // engines that open only at the device's rate; the encoder follows it
  }
}

async function open(g) {
  const stream = await navigator.mediaDevices.getUserMedia(MIC);
  const m = { stream, ctx: null, src: null, proc: null, sink: null, enc: null, stamp: 0 };
  try {
    for (const t of stream.getAudioTracks()) t.enabled = false;
    if (g !== gen) throw turnedOff();
    m.ctx = context();
    m.src = m.ctx.createMediaStreamSource(stream);
    m.proc = m.ctx.createScriptProcessor(BLOCK, 1, 1);
    m.sink = m.ctx.createGain();
    m.sink.gain.value = 0;
    m.src.connect(m.proc);
    m.proc.connect(m.sink);
    m.sink.connect(m.ctx.destination);
    encoder(m);
    m.proc.onaudioprocess = block;
  } catch (err) {
    close(m);
    throw err;
  }
  mic = m;
  ptt.ok = true;
  return true;
}

const turnedOff = () => Object.assign(new Error('Voice was turned off.'), { name: 'AbortError' });

export async function enable(fn) {
  if (typeof fn === 'function') publish = fn;
  if (mic) return true;
  const g = gen;
  if (!supported() || !(await probe())) throw new Error(NO_VOICE);
  if (mic) return true;
  if (g !== gen) throw turnedOff();
  if (!opening) opening = open(g).finally(() => { if (g === gen) opening = null; });
  return opening;
}

export function talk(on) {
  on = !!on;
  if (!mic || !ptt.ok || on === ptt.talking) return;
  ptt.talking = on;
  for (const t of mic.stream.getAudioTracks()) t.enabled = on;
  clearTimeout(late);
  late = 0;
  if (on) {
    if (mic.ctx.state !== 'running') mic.ctx.resume().catch(() => {});
    return;
  }
  // The last words were still in the encoder when the key went up.
  late = setTimeout(() => {
    late = 0;
    if (!ptt.talking) send();
  }, LATE_MS);
}

function close(m) {
  if (m.proc) { m.proc.onaudioprocess = null; try { m.proc.disconnect(); } catch { /* not connected */ } }
  if (m.src) try { m.src.disconnect(); } catch { /* not connected */ }
  for (const t of m.stream.getTracks()) try { t.stop(); } catch { /* ended */ }
  if (m.enc && m.enc.state !== 'closed') try { m.enc.close(); } catch { /* closed */ }
  if (m.ctx && m.ctx.state !== 'closed') m.ctx.close().catch(() => {});
}

export function disable() {
  gen++;
  opening = null;
  clearTimeout(late);
  late = 0;
  ptt.talking = false;
  ptt.ok = false;
  packets.length = 0;
  frames = 0;
  const m = mic;
  mic = null;
  if (m) close(m);
}
