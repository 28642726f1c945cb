// A film's encoded pictures and sound written as one plain MP4 file: the index (moov)
// first, so a player starts at once, then the samples interleaved by time. H.264
// pictures (length-prefixed, with their avcC record) and AAC or Opus sound. All of it
// is in memory when the film ends, so every size and offset is known before a byte is
// written. Nothing here touches the page.

const enc = new TextEncoder();

// A box: its 32-bit size, four-letter kind, then the parts (Uint8Arrays or boxes).
function box(kind, ...parts) {
  let n = 8;
  for (const p of parts) n += p.length;
  const b = new Uint8Array(n);
  new DataView(b.buffer).setUint32(0, n);
  b.set(enc.encode(kind), 4);
  let at = 8;
  for (const p of parts) { b.set(p, at); at += p.length; }
  return b;
}

// A full box: version and flags before the parts.
const full = (kind, version, flags, ...parts) => box(kind, u8(version, flags >> 16, flags >> 8, flags), ...parts);

const u8 = (...xs) => Uint8Array.from(xs.map((x) => x & 255));
function u16(...xs) { const b = new Uint8Array(2 * xs.length), v = new DataView(b.buffer); xs.forEach((x, i) => v.setUint16(2 * i, x)); return b; }
function u32(...xs) { const b = new Uint8Array(4 * xs.length), v = new DataView(b.buffer); xs.forEach((x, i) => v.setUint32(4 * i, x >>> 0)); return b; }
function i32(...xs) { const b = new Uint8Array(4 * xs.length), v = new DataView(b.buffer); xs.forEach((x, i) => v.setInt32(4 * i, x)); return b; }
function u64(x) { const b = new Uint8Array(8), v = new DataView(b.buffer); v.setUint32(0, Math.floor(x / 2 ** 32)); v.setUint32(4, x % 2 ** 32); return b; }
const zero = (n) => new Uint8Array(n);

// The unit matrix of a track's or the movie's header.
const MATRIX = u32(0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000);
const VIDEO_SCALE = 90000;

// Run-length pairs of equal values.
function runs(values) {
  const out = [];
  for (const v of values) {
    const last = out[out.length - 1];
    if (last && last[1] === v) last[0]++;
    else out.push([1, v]);
  }
  return out;
}

// The ISO descriptor form: tag, then the length in four 7-bit bytes.
const desc = (tag, ...parts) => {
  const n = parts.reduce((a, p) => a + p.length, 0);
  return u8(tag, 0x80 | (n >> 21), 0x80 | (n >> 14), 0x80 | (n >> 7), n & 127, ...parts.flatMap((p) => [...p]));
};

function esds(asc, bitrate) {
  const dsi = desc(5, asc);
  const dcd = desc(4, u8(0x40, 0x15, 0, 0, 0), u32(bitrate, bitrate), dsi);
  return full('esds', 0, 0, desc(3, u16(0), u8(0), dcd, desc(6, u8(2))));
}

// The Opus header an encoder hands over ("OpusHead", little-endian fields) read for
// its pre-skip; 312 samples (libopus's look-ahead at 48 kHz) when there is none.
export function opusPreSkip(head) {
  const b = head instanceof Uint8Array ? head : head ? new Uint8Array(head) : null;
  if (b && b.length >= 19 && String.fromCharCode(...b.subarray(0, 8)) === 'OpusHead') return b[10] | (b[11] << 8);
  return 312;
}

function dOps(channels, preSkip, rate) {
  const b = new Uint8Array(11), v = new DataView(b.buffer);
  v.setUint8(1, channels); v.setUint16(2, preSkip); v.setUint32(4, rate); v.setInt16(8, 0); v.setUint8(10, 0);
  return box('dOps', b);
}

function videoEntry(v) {
  const name = zero(32);
  return box('avc1', zero(6), u16(1), zero(16), u16(v.width, v.height), u32(0x480000, 0x480000, 0), u16(1),
    name, u16(0x18), u16(0xffff), box('avcC', v.description));
}

// Opus always decodes at 48 kHz, whatever rate it was fed.
const scaleOf = (a) => (a.codec === 'opus' ? 48000 : a.sampleRate);

function audioEntry(a) {
  const opus = a.codec === 'opus';
  const head = [zero(6), u16(1), zero(8), u16(a.channels, 16, 0, 0), u32(scaleOf(a) * 65536)];
  return opus
    ? box('Opus', ...head, dOps(a.channels, opusPreSkip(a.description), a.sampleRate))
    : box('mp4a', ...head, esds(a.description, a.bitrate || 192000));
}

// Times in the track's scale: starts rounded, so durations never drift, and strictly
// rising (an encoder's repeated stamp gets one tick).
function ticks(samples, scale, end) {
  const t = samples.map((s) => Math.round(s.timestamp * scale / 1e6));
  for (let i = 1; i < t.length; i++) if (t[i] <= t[i - 1]) t[i] = t[i - 1] + 1;
  const last = samples.length ? samples[samples.length - 1] : null;
  const stop = last ? Math.max(t[t.length - 1] + 1, Math.round((end !== undefined ? end : last.timestamp + (last.duration || 0)) * scale / 1e6)) : 0;
  return { t, stop };
}

function track(id, kind, m, scale, samples, offsets, co64, end, movieScale) {
  const { t, stop } = ticks(samples, scale, end);
  const durations = t.map((x, i) => (i + 1 < t.length ? t[i + 1] : stop) - x);
  const span = t.length ? stop - t[0] : 0;
  const video = kind === 'vide';
  const tables = [
    full('stsd', 0, 0, u32(1), video ? videoEntry(m) : audioEntry(m)),
    full('stts', 0, 0, u32(runs(durations).length), ...runs(durations).map(([n, d]) => u32(n, d))),
  ];
  if (video) {
    const keys = [];
    samples.forEach((s, i) => { if (s.key) keys.push(i + 1); });
    if (keys.length < samples.length) tables.push(full('stss', 0, 0, u32(keys.length, ...keys)));
  }
  tables.push(
    full('stsc', 0, 0, u32(1, 1, 1, 1)),
    full('stsz', 0, 0, u32(0, samples.length, ...samples.map((s) => s.data.length))),
    co64 ? full('co64', 0, 0, u32(offsets.length), ...offsets.map(u64)) : full('stco', 0, 0, u32(offsets.length, ...offsets)),
  );
  const media = video ? full('vmhd', 0, 1, zero(8)) : full('smhd', 0, 0, zero(4));
  const handler = video ? 'VideoHandler' : 'SoundHandler';
  // The whole track from time 0; a late first sample waits behind an empty edit.
  const first = t.length ? t[0] : 0;
  const edits = first > 0
    ? [u32(Math.round(first * movieScale / scale)), i32(-1), u32(0x10000), u32(Math.round(span * movieScale / scale)), i32(0), u32(0x10000)]
    : null;
  return box('trak',
    full('tkhd', 0, 3, u32(0, 0, id, 0, Math.round(stop * movieScale / scale), 0, 0), u16(0, 0, video ? 0 : 0x100, 0), MATRIX,
      u32(video ? m.width * 65536 : 0, video ? m.height * 65536 : 0)),
    ...(edits ? [box('edts', full('elst', 0, 0, u32(2), ...edits))] : []),
    box('mdia',
      full('mdhd', 0, 0, u32(0, 0, scale, span), u16(0x55c4, 0)),
      full('hdlr', 0, 0, u32(0), enc.encode(kind), zero(12), enc.encode(handler + '\0')),
      box('minf', media, box('dinf', full('dref', 0, 0, u32(1), full('url ', 0, 1))), box('stbl', ...tables))));
}

// The file's parts, in order, for a Blob: `video` {width, height, description (avcC),
// samples}, `audio` (optional) {codec 'mp4a'|'opus', sampleRate, channels,
// description, bitrate, samples}; a sample is {timestamp, duration (µs), key, data}.
// `end` (µs) is where the film ends: the last picture lasts until then.
export function mp4({ video, audio = null, end }) {
  const tracks = [{ kind: 'vide', m: video, scale: VIDEO_SCALE }];
  if (audio && audio.samples.length) tracks.push({ kind: 'soun', m: audio, scale: scaleOf(audio) });
  // Samples interleaved by time, each track's order kept.
  const order = [];
  const at = tracks.map(() => 0);
  for (;;) {
    let best = -1;
    for (let k = 0; k < tracks.length; k++) {
      const s = tracks[k].m.samples[at[k]];
      if (s && (best < 0 || s.timestamp < tracks[best].m.samples[at[best]].timestamp)) best = k;
    }
    if (best < 0) break;
    order.push([best, tracks[best].m.samples[at[best]++]]);
  }
  const bytes = order.reduce((a, [, s]) => a + s.data.length, 0);
  const ftyp = box('ftyp', enc.encode('isom'), u32(0x200), enc.encode('isomiso2avc1mp41'));
  const large = bytes + 16 > 0xffffffff;
  const head = large ? 16 : 8;
  // The index is written twice: once to learn its size, then with the real offsets.
  const build = (base, co64) => {
    const offs = tracks.map(() => []);
    let p = base + head;
    for (const [k, s] of order) { offs[k].push(p); p += s.data.length; }
    const traks = tracks.map((tr, k) => track(k + 1, tr.kind, tr.m, tr.scale, tr.m.samples, offs[k], co64, end, 1000));
    const ms = Math.round(Math.max(...tracks.map((tr) => ticks(tr.m.samples, tr.scale, end).stop * 1000 / tr.scale)));
    return box('moov', full('mvhd', 0, 0, u32(0, 0, 1000, ms, 0x10000), u16(0x100, 0), zero(8), MATRIX, zero(24), u32(tracks.length + 1)), ...traks);
  };
  const sizeOnly = build(0, large);
  const co64 = large || ftyp.length + sizeOnly.length + head + bytes > 0xffffffff;
  const moov = build(ftyp.length + sizeOnly.length, co64);
  const mdat = large ? Uint8Array.from([0, 0, 0, 1, ...enc.encode('mdat'), ...u64(bytes + 16)]) : Uint8Array.from([...u32(bytes + 8), ...enc.encode('mdat')]);
  return [ftyp, moov, mdat, ...order.map(([, s]) => s.data)];
}

// The NAL units of an Annex B stream (start-code separated).
function nals(b) {
  const out = [];
  let i = 0, start = -1;
  while (i + 2 < b.length) {
    if (b[i] === 0 && b[i + 1] === 0 && (b[i + 2] === 1 || (b[i + 2] === 0 && b[i + 3] === 1))) {
      if (start >= 0) out.push(b.subarray(start, i));
      i += b[i + 2] === 1 ? 3 : 4;
      start = i;
    } else i++;
  }
  if (start >= 0 && start < b.length) out.push(b.subarray(start));
  return out.map((n) => { let e = n.length; while (e > 1 && n[e - 1] === 0) e--; return n.subarray(0, e); });
}

// Pictures an encoder gave with start codes: length-prefixed, and the avcC record made
// from their first sequence and picture parameter sets (which leave the samples).
export function avcc(samples) {
  let sps = null, pps = null;
  const out = samples.map((s) => {
    const units = nals(s.data).filter((n) => {
      const t = n[0] & 31;
      if (t === 7 && !sps) sps = n;
      if (t === 8 && !pps) pps = n;
      return t !== 7 && t !== 8 && t !== 9;
    });
    const data = new Uint8Array(units.reduce((a, n) => a + 4 + n.length, 0));
    let at = 0;
    for (const n of units) { new DataView(data.buffer).setUint32(at, n.length); data.set(n, at + 4); at += 4 + n.length; }
    return { ...s, data };
  });
  if (!sps || !pps) throw new Error('no H.264 parameter sets in the pictures');
  const description = Uint8Array.from([1, sps[1], sps[2], sps[3], 0xff, 0xe1, sps.length >> 8, sps.length & 255, ...sps,
    1, pps.length >> 8, pps.length & 255, ...pps]);
  return { samples: out, description };
}
