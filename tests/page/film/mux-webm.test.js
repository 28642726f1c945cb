// The film's WebM, read back element by element: the tracks (VP9 or VP8 pictures of the
// capture's size, Opus with its header and pre-skip), every sample in time order in
// clusters that each open with a key picture, the last picture lasting until the film's
// end, and cues that lead to each cluster.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { webm, opusHead } from '../../../page/scripts/film/mux-webm.js';

const join = (parts) => {
  const out = new Uint8Array(parts.reduce((a, p) => a + p.length, 0));
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
};

// A variable-length integer at b[at]: its value (marker kept for IDs) and length.
function vint(b, at, keep) {
  let n = 1;
  while (n <= 8 && !(b[at] & (0x80 >> (n - 1)))) n++;
  assert.ok(n <= 8, `a readable number at ${at}`);
  let v = keep ? b[at] : b[at] & (0xff >> n);
  for (let i = 1; i < n; i++) v = v * 256 + b[at + i];
  return [v, n];
}
const MASTER = new Set([0x1a45dfa3, 0x18538067, 0x1549a966, 0x1654ae6b, 0xae, 0xe0, 0xe1, 0x1f43b675, 0xa0, 0x1c53bb6b, 0xbb, 0xb7]);
// The elements in b[from, to) as {id, at (its start), body, end, kids}.
function read(b, from = 0, to = b.length) {
  const out = [];
  for (let at = from; at < to;) {
    const [id, il] = vint(b, at, true), [size, sl] = vint(b, at + il, false);
    const body = at + il + sl, end = body + size;
    assert.ok(end <= to, `element ${id.toString(16)} fits`);
    out.push({ id, at, body, end, kids: MASTER.has(id) ? read(b, body, end) : null });
    at = end;
  }
  return out;
}
const uintOf = (b, e) => { let v = 0; for (let i = e.body; i < e.end; i++) v = v * 256 + b[i]; return v; };
const kid = (e, id) => e.kids.find((k) => k.id === id);
const text = (b, e) => String.fromCharCode(...b.subarray(e.body, e.end));

test('a WebM of the film: tracks, samples in clusters opened by key pictures, the last picture to the end, cues', () => {
  const cases = [['vp9', 'V_VP9', true], ['vp8', 'V_VP8', false]];
  for (const [codec, id, sound] of cases) {
    // Pictures at their film times (a slow frame at 0.9 s), a key one at 2 s.
    const pics = [[0, true], [16000, false], [900000, false], [2000000, true], [2016000, false]]
      .map(([t, key], i) => ({ timestamp: t, key, data: Uint8Array.from([i, i, i]) }));
    const opus = [0, 20000, 2000000].map((t, i) => ({ timestamp: t, key: true, data: Uint8Array.from([100 + i]) }));
    const b = join(webm({
      video: { codec, width: 320, height: 200, samples: pics },
      audio: sound ? { sampleRate: 44100, channels: 2, description: null, samples: opus } : null,
      end: 2100000,
    }));
    const [head, seg] = read(b);
    assert.equal(text(b, kid(head, 0x4282)), 'webm', codec);
    assert.equal(seg.end, b.length, `${codec}: the segment holds the rest`);
    const tracks = kid(seg, 0x1654ae6b).kids;
    assert.equal(tracks.length, sound ? 2 : 1, codec);
    assert.equal(text(b, kid(tracks[0], 0x86)), id);
    const v = kid(tracks[0], 0xe0);
    assert.deepEqual([uintOf(b, kid(v, 0xb0)), uintOf(b, kid(v, 0xba))], [320, 200]);
    if (sound) {
      assert.equal(text(b, kid(tracks[1], 0x86)), 'A_OPUS');
      const oh = b.subarray(kid(tracks[1], 0x63a2).body, kid(tracks[1], 0x63a2).end);
      assert.deepEqual([text(b, { body: kid(tracks[1], 0x63a2).body, end: kid(tracks[1], 0x63a2).body + 8 }), oh[9], oh[10] | (oh[11] << 8)], ['OpusHead', 2, 312]);
      assert.equal(uintOf(b, kid(tracks[1], 0x56aa)), 6500000, 'the codec delay is the pre-skip');
    }
    // Every block: its track, absolute time (ms), key flag and data.
    const clusters = seg.kids.filter((k) => k.id === 0x1f43b675), blocks = [];
    for (const c of clusters) {
      const t0 = uintOf(b, kid(c, 0xe7));
      for (const k of c.kids) {
        const blk = k.id === 0xa3 ? k : k.id === 0xa0 ? kid(k, 0xa1) : null;
        if (!blk) continue;
        const track = b[blk.body] & 0x7f, rel = (b[blk.body + 1] << 8) | b[blk.body + 2];
        const key = k.id === 0xa3 ? !!(b[blk.body + 3] & 0x80) : !kid(k, 0xfb);
        const dur = k.id === 0xa0 ? uintOf(b, kid(k, 0x9b)) : null;
        blocks.push({ c: clusters.indexOf(c), track, t: t0 + rel, key, data: b[blk.end - 1], dur });
      }
    }
    const vid = blocks.filter((x) => x.track === 1);
    assert.deepEqual(vid.map((x) => [x.t, x.key, x.data]), [[0, true, 0], [16, false, 1], [900, false, 2], [2000, true, 3], [2016, false, 4]], codec);
    assert.deepEqual(vid.map((x) => x.c), [0, 0, 0, 1, 1], `${codec}: a cluster opens at each key picture`);
    assert.equal(vid[vid.length - 1].dur, 84, `${codec}: the last picture lasts to the film's end`);
    if (sound) assert.deepEqual(blocks.filter((x) => x.track === 2).map((x) => [x.t, x.data]), [[0, 100], [20, 101], [2000, 102]]);
    const times = blocks.map((x) => x.t);
    assert.deepEqual(times, [...times].sort((x, y) => x - y), `${codec}: blocks in time order`);
    const dur = kid(seg, 0x1549a966).kids.find((k) => k.id === 0x4489);
    assert.equal(new DataView(b.buffer).getFloat64(dur.body), 2100);
    // Cues: each cluster's time and its place from the segment's data.
    const cues = kid(seg, 0x1c53bb6b).kids;
    assert.equal(cues.length, clusters.length);
    cues.forEach((q, i) => {
      const pos = uintOf(b, kid(kid(q, 0xb7), 0xf1));
      assert.equal(seg.body + pos, clusters[i].at, `${codec}: cue ${i} leads to its cluster`);
      assert.equal(uintOf(b, kid(q, 0xb3)), uintOf(b, kid(clusters[i], 0xe7)));
    });
  }
});

test('the Opus header: the encoder\'s own when it gave one, else one made for the rate', () => {
  const own = Uint8Array.from([...'OpusHead'].map((c) => c.charCodeAt(0)).concat([1, 2, 100, 0, 0x44, 0xac, 0, 0, 0, 0, 0]));
  assert.deepEqual(opusHead(own, 48000), own);
  const made = opusHead(null, 44100);
  const v = new DataView(made.buffer);
  assert.deepEqual([made.length, made[8], made[9], v.getUint16(10, true), v.getUint32(12, true)], [19, 1, 2, 312, 44100]);
});
