// Standard Base64 for voice frames, both ways, without building strings per byte:
// a received frame decodes into a buffer the caller keeps, and anything that is not
// clean Base64 (a stray character, a wrong length, bits after the padding) answers -1.
const ABC = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VAL = new Int16Array(128).fill(-1);
for (let i = 0; i < 64; i++) VAL[ABC.charCodeAt(i)] = i;

// The bytes of text into out; answers how many, or -1 when text is not Base64 or
// does not fit.
export function fromB64(text, out) {
  const n = text.length;
  if (n === 0 || n % 4 !== 0) return -1;
  let pad = 0;
  if (text.charCodeAt(n - 1) === 61) pad = text.charCodeAt(n - 2) === 61 ? 2 : 1;
  const bytes = (n / 4) * 3 - pad;
  if (bytes > out.length) return -1;
  let w = 0;
  for (let i = 0; i < n; i += 4) {
    const last = i + 4 === n;
    const a = val(text, i), b = val(text, i + 1);
    const c = last && pad === 2 ? 0 : val(text, i + 2);
    const d = last && pad >= 1 ? 0 : val(text, i + 3);
    if ((a | b | c | d) < 0) return -1;
    const v = (a << 18) | (b << 12) | (c << 6) | d;
    out[w++] = v >> 16;
    if (last && pad === 2) {
      if (v & 0xffff) return -1;
      break;
    }
    out[w++] = (v >> 8) & 255;
    if (last && pad === 1) {
      if (v & 0xff) return -1;
      break;
    }
    out[w++] = v & 255;
  }
  return bytes;
}

function val(text, i) {
  const c = text.charCodeAt(i);
  return c < 128 ? VAL[c] : -1;
}

// Base64 of the first n bytes.
export function toB64(bytes, n = bytes.length) {
  let s = '';
  let i = 0;
  for (; i + 2 < n; i += 3) {
    const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    s += ABC[v >> 18] + ABC[(v >> 12) & 63] + ABC[(v >> 6) & 63] + ABC[v & 63];
  }
  if (i < n) {
    const two = i + 1 < n;
    const v = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
    s += ABC[v >> 18] + ABC[(v >> 12) & 63] + (two ? ABC[(v >> 6) & 63] : '=') + '=';
  }
  return s;
}
