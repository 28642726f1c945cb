// Squad voices heard: one receiver per peer decodes its Opus packets and plays them
// through a live radio set of its own. Everything in a packet list comes from another
// machine, so every element is checked before use and nothing here may throw.
import { audio, duck } from './audio.js';
import { liveSet, dropLive } from './radio.js';
import { clamp, random } from '../core/math.js';
import { fromB64 } from './ptt-b64.js';

export const who = new Map();       // peer id -> receiver
export const MAX_PEERS = 8;
const LOOK = 16;                    // elements of a list looked at, the newest
const LONG = 900;                   // characters of a frame's text at most
const FIRST = 12, BACK = 2;         // a long-running transmission is joined near its end
const RESTART = 64;                 // this far below what was played: the sender started over
const NAME = 14;
const FRAME_US = 60000;
const LEAD = 0.24, DRY = 0.01, REFILL = 0.06, AHEAD = 0.5, TAIL = 0.28, OPEN = 0.05;
// Break-ups come at the radio's own rate per second of voice; its fade lays at least one
// per call, so a frame calls it only with the chance its length gives.
const BREAKS = 5, SPAN = 0.3, LAG = 0.15, GAP = 0.2;
const DEC = Object.freeze({ codec: 'opus', sampleRate: 48000, numberOfChannels: 1 });
const frame = new Uint8Array((LONG / 4) * 3);

const startAt = (n) => (n > FIRST ? n - BACK : -1);
const quality = (q) => (typeof q === 'number' && Number.isFinite(q) ? clamp(q, 0, 1) : 1);
const callsign = (s) => (typeof s === 'string' && s ? s.slice(0, NAME) : 'Pilot');

// The sequence number of a list's newest element, or NaN.
function newest(list) {
  const e = list[list.length - 1];
  return Array.isArray(e) && Number.isSafeInteger(e[0]) ? e[0] : NaN;
}

export function hear(peer, list, name, q) {
  if (!Array.isArray(list) || typeof peer !== 'string' || !peer || peer.length > 128) return;
  const top = newest(list);
  let r = who.get(peer);
  if (!r) {
    if (who.size >= MAX_PEERS && !roomForOne()) return;
    r = { seq: startAt(top), on: false, next: 0, name: 'Pilot', q: 1, dec: null, t: 0, set: null,
      peer, key: 'ptt ' + peer, free: 0 };
    who.set(peer, r);
  } else if (top < r.seq - RESTART) {
    // A friend's page that reloaded counts from 1 again; without this it is never heard.
    r.seq = startAt(top);
  }
  r.name = callsign(name);
  r.q = quality(q);
  const A = audio();
  if (!A) return;
  // A suspended context's clock stands still while lists keep coming: with this much
  // queued already a list's frames are dropped, not queued, which bounds the latency.
  // A list is one burst of at most a dozen frames, and a first one plays whole.
  const drop = r.on && r.next - A.C.currentTime > AHEAD;
  for (let i = Math.max(0, list.length - LOOK); i < list.length; i++) {
    const p = list[i];
    if (!Array.isArray(p) || p.length !== 2) continue;
    const n = p[0], text = p[1];
    if (!Number.isSafeInteger(n) || n <= r.seq || typeof text !== 'string' || text.length > LONG) continue;
    r.seq = n;
    if (!drop) decode(r, text);
  }
}

// A silent receiver makes way for a new peer; with every one sounding the new one waits.
function roomForOne() {
  for (const [peer, r] of who) {
    if (!r.on) {
      forget(peer);
      return true;
    }
  }
  return false;
}

function decoder(r) {
  let d = null;
  try {
    d = new AudioDecoder({ output: (data) => decoded(r, d, data), error: () => {} });
    d.configure(DEC);
  } catch {
    if (d) try { d.close(); } catch { /* already closed */ }
    return null;
  }
  r.dec = d;
  r.t = 0;
  return d;
}

function decode(r, text) {
  const d = r.dec && r.dec.state !== 'closed' ? r.dec : decoder(r);
  if (!d) return;
  const n = fromB64(text, frame);
  // Text that is not Base64 counts as a frame that does not decode.
  if (n <= 0) return;
  try {
    d.decode(new EncodedAudioChunk({ type: 'key', timestamp: r.t, data: frame.subarray(0, n) }));
  } catch { /* a decode error is skipped */ }
  r.t += FRAME_US;
}

function decoded(r, d, data) {
  try {
    // A frame of a receiver forgotten, or of a decoder replaced, since it was sent.
    if (who.get(r.peer) === r && r.dec === d) play(r, data);
  } catch { /* a frame that cannot be played is skipped */ } finally {
    try { data.close(); } catch { /* already closed */ }
  }
}

function copy(data, to) {
  try {
    data.copyTo(to, { planeIndex: 0, format: 'f32-planar' });
  } catch (err) {
    // Engines that convert no formats: a mono float frame is laid out the same either way.
    if (typeof data.format !== 'string' || !data.format.startsWith('f32')) throw err;
    data.copyTo(to, { planeIndex: 0 });
  }
}

function play(r, data) {
  const A = audio();
  if (!A) return;
  const C = A.C, now = C.currentTime;
  const n = data.numberOfFrames, sr = data.sampleRate;
  if (!(n > 0) || !(sr > 0)) return;
  const dur = n / sr;
  const s = liveSet(r.key);
  if (!s) return;
  if (s !== r.set) {
    // Made on first use; made again should the radio have let the old one go.
    r.set = s;
    if (r.on) s.open(now + OPEN, r.q, true);
  }
  if (!r.on) {
    r.on = true;
    r.next = now + LEAD;
    s.open(now + OPEN, r.q, true);
    duck(true, r.key);
  }
  if (r.next - now < DRY) r.next = now + REFILL;
  const b = C.createBuffer(1, n, sr);
  copy(data, b.getChannelData(0));
  const src = C.createBufferSource();
  src.buffer = b;
  src.connect(s.input);
  src.start(r.next);
  if (r.next >= r.free && random() < (1 - r.q) * BREAKS * dur) {
    s.fade(r.next - LAG, SPAN, r.q);
    r.free = r.next + GAP;
  }
  r.next += dur;
}

let clock = 0, talker = '';
function settle(r) {
  if (!r.on) return;
  if (clock > r.next + TAIL) {
    r.on = false;
    if (r.set) r.set.close(clock, r.q);
    duck(false, r.key);
  } else {
    talker = r.name;
  }
}

// Ends transmissions that ran dry and answers who is talking (the last one wins).
export function updatePtt() {
  const A = audio();
  if (!A) return '';
  clock = A.C.currentTime;
  talker = '';
  who.forEach(settle);
  return talker;
}

// Whether any friend is on the air now.
export function sounding() {
  for (const r of who.values()) if (r.on) return true;
  return false;
}

export function forget(peer) {
  const r = who.get(peer);
  if (!r) return;
  who.delete(peer);
  if (r.dec) {
    try { if (r.dec.state !== 'closed') r.dec.close(); } catch { /* already closed */ }
    r.dec = null;
  }
  if (r.on) {
    r.on = false;
    duck(false, r.key);
  }
  if (r.set) dropLive(r.key);
  r.set = null;
}
