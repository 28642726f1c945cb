// A recorder's MP4 mended: a box the desktop view's recorder wrote twice running (the
// file type box always, a fragment's header now and then, as seen in its files) is
// dropped once; everything else is kept in order, byte for byte, and a file with nothing
// to mend is the same blob. Boxes that cannot be read end the walk with the rest kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keptRanges, mend } from '../../../page/scripts/film/capture-mend.js';

// A top-level box: 32-bit size, kind, body bytes; `large` writes the 64-bit size form.
function box(kind, body, { large = false } = {}) {
  const head = large ? 16 : 8, n = head + body.length;
  const b = new Uint8Array(n), v = new DataView(b.buffer);
  v.setUint32(0, large ? 1 : n);
  for (let i = 0; i < 4; i++) b[4 + i] = kind.charCodeAt(i);
  if (large) { v.setUint32(8, 0); v.setUint32(12, n); }
  b.set(body, head);
  return b;
}
const bytes = (...xs) => Uint8Array.from(xs);
const join = (...parts) => {
  const out = new Uint8Array(parts.reduce((a, p) => a + p.length, 0));
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
};

const FTYP = box('ftyp', bytes(105, 115, 111, 109, 0, 0, 2, 0));
const MOOV = box('moov', bytes(1, 2, 3, 4, 5, 6));
const MOOF1 = box('moof', bytes(0, 0, 0, 1, 9, 9));
const MOOF2 = box('moof', bytes(0, 0, 0, 2, 9, 9));
const MDAT1 = box('mdat', bytes(11, 12, 13));
const MDAT2 = box('mdat', bytes(21, 22));

test('boxes written twice running are dropped once; the rest kept in order', async () => {
  const table = [
    ['as the desktop view wrote it', [FTYP, FTYP, MOOV, MOOF1, MDAT1, MOOF2, MOOF2, MDAT2], [FTYP, MOOV, MOOF1, MDAT1, MOOF2, MDAT2]],
    ['three times running', [FTYP, MOOV, MOOF1, MOOF1, MOOF1, MDAT1], [FTYP, MOOV, MOOF1, MDAT1]],
    ['a repeat at the end', [FTYP, MOOV, MOOF1, MDAT1, MOOF2, MOOF2], [FTYP, MOOV, MOOF1, MDAT1, MOOF2]],
    ['nothing repeated', [FTYP, MOOV, MOOF1, MDAT1, MOOF2, MDAT2], null],
    ['two headers alike but for their number', [FTYP, MOOV, MOOF1, MOOF2, MDAT1], null],
    ['equal media boxes may follow each other', [FTYP, MOOV, MDAT1, MDAT1], null],
    ['a repeat apart is no repeat', [FTYP, MOOV, MOOF1, MDAT1, MOOF1, MDAT1], null],
    ['the 64-bit size form', [FTYP, box('ftyp', FTYP.subarray(8), { large: true }), MOOV], null],
  ];
  for (const [what, parts, want] of table) {
    const blob = new Blob([join(...parts)], { type: 'video/mp4;codecs=avc1.4d002a,mp4a.40.2' });
    const got = await mend(blob);
    if (want === null) {
      assert.equal(got, blob, `${what}: the same blob`);
    } else {
      assert.deepEqual(new Uint8Array(await got.arrayBuffer()), join(...want), what);
      assert.equal(got.type, blob.type, `${what}: the type kept`);
    }
  }
});

test('what cannot be read ends the walk and is kept as it is; other types are left alone', async () => {
  const cut = box('mdat', bytes(1, 2, 3, 4)).subarray(0, 9);  // says 12 bytes, has 9
  const tiny = bytes(0, 0, 0, 4, 102, 114, 101, 101);  // a size under the header's
  const table = [
    ['a box cut short after a repeat', [FTYP, FTYP, cut], [FTYP, cut]],
    ['a size under the header', [FTYP, FTYP, tiny, FTYP], [FTYP, tiny, FTYP]],
    ['a tail shorter than a header', [FTYP, FTYP, bytes(0, 0, 1)], [FTYP, bytes(0, 0, 1)]],
    ['size 0: to the end', [FTYP, FTYP, bytes(0, 0, 0, 0, 109, 100, 97, 116, 5, 5)], [FTYP, bytes(0, 0, 0, 0, 109, 100, 97, 116, 5, 5)]],
  ];
  for (const [what, parts, want] of table) {
    const all = join(...parts);
    const kept = keptRanges(all).map(([s, e]) => all.subarray(s, e));
    assert.deepEqual(join(...kept), join(...want), what);
  }
  const webm = new Blob([join(FTYP, FTYP)], { type: 'video/webm' });
  assert.equal(await mend(webm), webm, 'a WebM is not walked');
  const empty = new Blob([], { type: 'video/mp4' });
  assert.equal(await mend(empty), empty);
  assert.equal(await mend(null), null);
});
