// Mends a recorder's MP4 file: the desktop view's recorder (WebKitGTK over GStreamer's
// mp4 muxer) writes the file type box twice over and, now and then, a fragment's header
// ("moof") twice running, byte for byte, and players then misread every picture of that
// fragment. A top-level box of a kind that is never repeated running, equal to the box
// just before it, is dropped. Nothing here touches the page.

// The box kinds a file never holds twice in a row (a fragment's header carries its
// sequence number, so two equal ones are one written twice).
const ONCE = new Set(['ftyp', 'styp', 'moov', 'moof', 'sidx']);

const kind = (b, at) => String.fromCharCode(b[at + 4], b[at + 5], b[at + 6], b[at + 7]);

function same(b, a0, a1, b0, b1) {
  if (a1 - a0 !== b1 - b0) return false;
  for (let i = 0; i < a1 - a0; i++) if (b[a0 + i] !== b[b0 + i]) return false;
  return true;
}

// The byte ranges [start, end) of bytes (a Uint8Array) to keep, in order; one range when
// nothing is dropped. A box whose size cannot be read ends the walk: the rest is kept
// as it is.
export function keptRanges(b) {
  const n = b.length, keep = [];
  let at = 0, prev = null, from = 0;
  while (at + 8 <= n) {
    const v = new DataView(b.buffer, b.byteOffset + at, Math.min(16, n - at));
    let size = v.getUint32(0);
    if (size === 1) {
      if (at + 16 > n) break;
      size = v.getUint32(8) * 2 ** 32 + v.getUint32(12);
    } else if (size === 0) size = n - at;
    if (size < 8 || at + size > n) break;
    const end = at + size, k = kind(b, at);
    if (prev && ONCE.has(k) && prev.k === k && same(b, prev.at, prev.end, at, end)) {
      if (at > from) keep.push([from, at]);
      from = end;
    }
    prev = { k, at, end };
    at = end;
  }
  if (n > from) keep.push([from, n]);
  return keep;
}

// The blob mended when it is an MP4 with a box written twice over; else the blob itself.
export async function mend(blob, type = blob && blob.type) {
  if (!blob || !(blob.size > 0) || !/mp4/i.test(String(type || ''))) return blob;
  const b = new Uint8Array(await blob.arrayBuffer());
  const keep = keptRanges(b);
  if (keep.length === 1 && keep[0][0] === 0 && keep[0][1] === b.length) return blob;
  return new Blob(keep.map(([s, e]) => blob.slice(s, e)), { type: blob.type || type });
}
