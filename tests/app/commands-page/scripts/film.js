// The test film: 5 MB of xorshift32 from a fixed seed. The page saves it and
// the test makes it again to compare, so both import this one module.
export const FILM_BYTES = 5 * 1024 * 1024;

export function film() {
  const bytes = new Uint8Array(FILM_BYTES);
  let x = 0x9e3779b9;
  for (let i = 0; i < bytes.length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    bytes[i] = x & 0xff;
  }
  return bytes;
}
