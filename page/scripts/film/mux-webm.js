// A film's encoded pictures and sound written as one WebM file: VP8 or VP9 pictures and
// Opus sound, in clusters that each open with a key picture, with cues to seek by. All
// of it is in memory when the film ends, so every size is written out. Nothing here
// touches the page.

const enc = new TextEncoder();

// An element ID's bytes (IDs carry their own length marker).
function id(x) {
  const out = [];
  for (let v = x; v > 0; v = Math.floor(v / 256)) out.unshift(v & 255);
  return out;
}

// A size as an 8-byte variable-length integer (always 8: simple, and any size fits).
function size8(n) {
  const b = [1];
  for (let i = 6; i >= 0; i--) b.push(Math.floor(n / 2 ** (8 * i)) & 255);
  return b;
}

const cat = (parts) => {
  const out = new Uint8Array(parts.reduce((a, p) => a + p.length, 0));
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
};

// An element: ID, size, body parts.
function el(x, ...parts) {
  const body = cat(parts.map((p) => (p instanceof Uint8Array ? p : Uint8Array.from(p))));
  return cat([Uint8Array.from(id(x)), Uint8Array.from(size8(body.length)), body]);
}
function uint(x, v) {
  const b = [];
  for (let n = v; b.length === 0 || n > 0; n = Math.floor(n / 256)) b.unshift(n & 255);
  return el(x, b);
}
function float(x, v) {
  const b = new Uint8Array(8);
  new DataView(b.buffer).setFloat64(0, v);
  return el(x, b);
}
const str = (x, s) => el(x, enc.encode(s));

// The Opus header WebM keeps as the track's private data; an encoder's own when it
// gave one, else made for 2 channels, 312 samples of pre-skip.
export function opusHead(desc, rate, channels = 2) {
  const b = desc ? new Uint8Array(desc) : null;
  if (b && b.length >= 19 && String.fromCharCode(...b.subarray(0, 8)) === 'OpusHead') return b;
  const h = new Uint8Array(19), v = new DataView(h.buffer);
  h.set(enc.encode('OpusHead'));
  v.setUint8(8, 1); v.setUint8(9, channels); v.setUint16(10, 312, true); v.setUint32(12, rate, true);
  return h;
}

// Clusters never span more than this (a block's time is 16 bits of ms from its cluster's).
const CLUSTER_MOST = 30000;

// The file's parts for a Blob: `video` {codec 'vp8'|'vp9', width, height, samples},
// `audio` (optional) {sampleRate, channels, description, samples}; a sample is
// {timestamp (µs), key, data}. `end` (µs): where the film ends.
export function webm({ video, audio = null, end }) {
  const ms = (us) => Math.round(us / 1000);
  const head = el(0x1a45dfa3, uint(0x4286, 1), uint(0x42f7, 1), uint(0x42f2, 4), uint(0x42f3, 8),
    str(0x4282, 'webm'), uint(0x4287, 4), uint(0x4285, 2));
  const tracks = [el(0xae, uint(0xd7, 1), uint(0x73c5, 1), uint(0x83, 1), str(0x86, video.codec === 'vp9' ? 'V_VP9' : 'V_VP8'),
    el(0xe0, uint(0xb0, video.width), uint(0xba, video.height)))];
  const sound = audio && audio.samples.length ? audio : null;
  if (sound) {
    const oh = opusHead(sound.description, sound.sampleRate, sound.channels);
    const preSkip = oh[10] | (oh[11] << 8);
    tracks.push(el(0xae, uint(0xd7, 2), uint(0x73c5, 2), uint(0x83, 2), str(0x86, 'A_OPUS'), el(0x63a2, oh),
      uint(0x56aa, Math.round(preSkip * 1e9 / 48000)), uint(0x56bb, 80000000),
      el(0xe1, float(0xb5, 48000), uint(0x9f, sound.channels))));
  }
  const last = video.samples.length ? video.samples[video.samples.length - 1].timestamp : 0;
  const info = el(0x1549a966, uint(0x2ad7b1, 1000000), str(0x4d80, 'Skarvel'), str(0x5741, 'Skarvel'),
    float(0x4489, Math.max(ms(end !== undefined ? end : last), 0)));
  // Every sample by time (the picture first on a tie), clusters opened at key pictures.
  const all = video.samples.map((s) => [1, s]).concat(sound ? sound.samples.map((s) => [2, s]) : [])
    .sort((a, b) => a[1].timestamp - b[1].timestamp || a[0] - b[0]);
  const clusters = [];
  const lastPic = video.samples[video.samples.length - 1];
  let cur = null;
  for (const [track, s] of all) {
    const t = ms(s.timestamp);
    if (!cur || (track === 1 && s.key) || t - cur.t > CLUSTER_MOST) {
      cur = { t, blocks: [] };
      clusters.push(cur);
    }
    const rel = t - cur.t;
    const bytes = [0x80 | track, (rel >> 8) & 255, rel & 255];
    // The last picture lasts until the film's end: a block group that says how long.
    if (s === lastPic && end !== undefined && ms(end) > t) {
      cur.blocks.push(el(0xa0, el(0xa1, [...bytes, 0], s.data), uint(0x9b, ms(end) - t), ...(s.key ? [] : [el(0xfb, [0xff])])));
    } else cur.blocks.push(el(0xa3, [...bytes, track === 1 && !s.key ? 0 : 0x80], s.data));
  }
  const tracksEl = el(0x1654ae6b, ...tracks);
  const built = clusters.map((c) => el(0x1f43b675, uint(0xe7, c.t), ...c.blocks));
  // Cues: each cluster's time and place from the segment's start.
  let at = info.length + tracksEl.length;
  const cues = built.map((b, i) => {
    const p = el(0xbb, uint(0xb3, clusters[i].t), el(0xb7, uint(0xf7, 1), uint(0xf1, at)));
    at += b.length;
    return p;
  });
  const body = [info, tracksEl, ...built, el(0x1c53bb6b, ...cues)];
  const n = body.reduce((a, p) => a + p.length, 0);
  return [head, Uint8Array.from([...id(0x18538067), ...size8(n)]), ...body];
}
