// The film's MP4, read back box by box: the index first, every sample found at the
// offset its table gives, each picture lasting until the next one's film time (a slow
// frame held, not squeezed) and the last until the film's end, key pictures listed,
// the sound's decoder records (AAC's esds, Opus's dOps with the encoder's pre-skip),
// and pictures an encoder gave with start codes turned into the avcC form.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mp4, avcc, opusPreSkip } from '../../../page/scripts/film/mux-mp4.js';

const join = (parts) => {
  const out = new Uint8Array(parts.reduce((a, p) => a + p.length, 0));
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
};

// The boxes in b[from, to): kind, start, body start, end.
function boxes(b, from = 0, to = b.length) {
  const v = new DataView(b.buffer, b.byteOffset), out = [];
  for (let at = from; at + 8 <= to;) {
    const size = v.getUint32(at);
    assert.ok(size >= 8 && at + size <= to, `a box of ${size} bytes at ${at} fits`);
    out.push({ kind: String.fromCharCode(...b.subarray(at + 4, at + 8)), at, body: at + 8, end: at + size });
    at += size;
  }
  return out;
}
// The box at a path of kinds; containers of sample entries skip their fixed fields.
const SKIP = { stsd: 8, avc1: 78, mp4a: 28, Opus: 28, dref: 8 };
function find(b, path, from = 0, to = b.length) {
  let box = null;
  for (const kind of path) {
    const list = boxes(b, box ? box.body + (SKIP[box.kind] || 0) : from, box ? box.end : to);
    box = list.find((x) => x.kind === kind);
    assert.ok(box, `a ${path.join('/')} box (${kind})`);
  }
  return box;
}
const u32s = (b, box, skip = 4) => {
  const v = new DataView(b.buffer, b.byteOffset), out = [];
  for (let at = box.body + skip; at + 4 <= box.end; at += 4) out.push(v.getUint32(at));
  return out;
};
const traks = (b) => boxes(b, find(b, ['moov']).body, find(b, ['moov']).end).filter((x) => x.kind === 'trak');
function table(b, trak, kind) { return find(b, ['mdia', 'minf', 'stbl', kind], trak.body, trak.end); }

const bytes = (...x) => Uint8Array.from(x);
const pic = (ts, key, ...data) => ({ timestamp: ts, duration: 16667, key, data: bytes(...data) });
const AVCC = bytes(1, 77, 0, 42, 0xff, 0xe1, 0, 4, 0x67, 77, 0, 42, 1, 0, 2, 0x68, 0xce);

test('each sample is where its table says; pictures last until the next film time, the last until the end', () => {
  // Film times of pictures as a slow machine draws them: 60 a second, then one frame
  // of 0.3 s, then a time repeated by the encoder.
  const cases = [
    ['steady', [0, 16667, 33333], 50000, [1500, 1500, 1500]],
    ['a slow frame', [0, 16667, 316667], 400000, [1500, 27000, 7500]],
    ['a repeated stamp', [0, 16667, 16667], 50000, [1500, 1, 2999]],
  ];
  for (const [what, times, end, want] of cases) {
    const samples = times.map((t, i) => pic(t, i !== 1, 10 + i, 20 + i, 30 + i));
    const sound = [0, 21333].map((t, i) => ({ timestamp: t, duration: 21333, key: true, data: bytes(90 + i, 91 + i) }));
    const b = join(mp4({
      video: { width: 320, height: 200, description: AVCC, samples },
      audio: { codec: 'mp4a', sampleRate: 48000, channels: 2, description: bytes(0x11, 0x90), samples: sound },
      end,
    }));
    assert.deepEqual(boxes(b).map((x) => x.kind), ['ftyp', 'moov', 'mdat'], `${what}: the index before the samples`);
    const [vt, at] = traks(b);
    // stts: runs of (count, duration) in 90 kHz ticks.
    const runs = u32s(b, table(b, vt, 'stts'), 8), durations = [];
    for (let i = 0; i < runs.length; i += 2) for (let k = 0; k < runs[i]; k++) durations.push(runs[i + 1]);
    assert.deepEqual(durations, want, `${what}: the pictures' durations`);
    assert.deepEqual(u32s(b, table(b, vt, 'stss'), 8), [1, 3], `${what}: the key pictures`);
    const mdhd = find(b, ['mdia', 'mdhd'], vt.body, vt.end);
    assert.equal(new DataView(b.buffer).getUint32(mdhd.body + 16), Math.round(end * 0.09), `${what}: the video runs to the end`);
    for (const [trak, list] of [[vt, samples], [at, sound]]) {
      const offs = u32s(b, table(b, trak, 'stco'), 8), sizes = u32s(b, table(b, trak, 'stsz'), 12);
      assert.deepEqual(sizes, list.map((s) => s.data.length), `${what}: sizes`);
      offs.forEach((o, i) => assert.deepEqual(b.subarray(o, o + sizes[i]), list[i].data, `${what}: sample ${i} at its offset`));
    }
    const avc = find(b, ['mdia', 'minf', 'stbl', 'stsd', 'avc1', 'avcC'], vt.body, vt.end);
    assert.deepEqual(b.subarray(avc.body, avc.end), AVCC, `${what}: the avcC record`);
    const es = find(b, ['mdia', 'minf', 'stbl', 'stsd', 'mp4a', 'esds'], at.body, at.end);
    const body = b.subarray(es.body, es.end);
    assert.ok(body.join(',').includes('5,128,128,128,2,17,144'), `${what}: the AAC record in the esds`);
  }
});

test('Opus sound: its dOps carries the encoder\'s pre-skip, timed at 48 kHz whatever rate it was fed', () => {
  const head = bytes(...[...'OpusHead'].map((c) => c.charCodeAt(0)), 1, 2, 0x38, 0x01, 0x44, 0xac, 0, 0, 0, 0, 0);
  assert.equal(opusPreSkip(head), 312);
  assert.equal(opusPreSkip(null), 312);
  assert.equal(opusPreSkip(bytes(...[...'OpusHead'].map((c) => c.charCodeAt(0)), 1, 2, 100, 0, 0x80, 0xbb, 0, 0, 0, 0, 0)), 100);
  const sound = [0, 20000, 40000].map((t) => ({ timestamp: t, duration: 20000, key: true, data: bytes(1, 2, 3) }));
  const b = join(mp4({
    video: { width: 2, height: 2, description: AVCC, samples: [pic(0, true, 1)] },
    audio: { codec: 'opus', sampleRate: 44100, channels: 2, description: head, samples: sound },
    end: 60000,
  }));
  const at = traks(b)[1];
  const ops = find(b, ['mdia', 'minf', 'stbl', 'stsd', 'Opus', 'dOps'], at.body, at.end);
  const v = new DataView(b.buffer);
  assert.deepEqual([v.getUint8(ops.body + 1), v.getUint16(ops.body + 2), v.getUint32(ops.body + 4)], [2, 312, 44100]);
  assert.deepEqual(u32s(b, find(b, ['mdia', 'mdhd'], at.body, at.end)).slice(2, 4), [48000, 2880]);
});

test('pictures with start codes: length-prefixed, their parameter sets moved into the avcC record', () => {
  const sps = [0x67, 77, 0, 42, 0xab], pps = [0x68, 0xce, 0x3c], idr = [0x65, 1, 2, 3], p = [0x41, 9, 9];
  const samples = [
    { timestamp: 0, key: true, data: bytes(0, 0, 0, 1, 9, 0x10, 0, 0, 0, 1, ...sps, 0, 0, 1, ...pps, 0, 0, 1, ...idr) },
    { timestamp: 16667, key: false, data: bytes(0, 0, 0, 1, ...p) },
  ];
  const out = avcc(samples);
  assert.deepEqual(out.description, bytes(1, 77, 0, 42, 0xff, 0xe1, 0, 5, ...sps, 1, 0, 3, ...pps));
  assert.deepEqual(out.samples.map((s) => [...s.data]), [[0, 0, 0, 4, ...idr], [0, 0, 0, 3, ...p]]);
  assert.deepEqual(out.samples.map((s) => [s.timestamp, s.key]), [[0, true], [16667, false]]);
  assert.throws(() => avcc([samples[1]]), /parameter sets/);
});
