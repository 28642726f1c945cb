// The committed terrain images as the tests read them: a small PNG decoder
// (8-bit RGB, not interlaced: the only kind the height image may be) and the
// generator's own table of sample values.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const HEIGHT_PNG = path.join(root, 'page/data/height.png');
export const LIGHT_JPG = path.join(root, 'page/data/light.jpg');
export const SAMPLES = path.join(root, 'tools/terrain/samples.json');

export function decodePng(bytes) {
  const sig = [137, 80, 78, 71, 13, 10, 26, 10];
  if (!sig.every((b, i) => bytes[i] === b)) throw new Error('not a PNG');
  let pos = 8, head = null;
  const idat = [];
  while (pos < bytes.length) {
    const len = bytes.readUInt32BE(pos), type = bytes.toString('latin1', pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      head = { width: data.readUInt32BE(0), height: data.readUInt32BE(4), depth: data[8], colorType: data[9],
        interlace: data[12] };
    } else if (type === 'IDAT') idat.push(data);
    else if (type === 'IEND') break;
    pos += 12 + len;
  }
  if (!head || head.depth !== 8 || head.colorType !== 2 || head.interlace !== 0) return { ...head, rgb: null };
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const { width: w, height: h } = head, stride = w * 3;
  const rgb = new Uint8Array(stride * h);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)], src = y * (stride + 1) + 1, dst = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? rgb[dst + x - 3] : 0, b = y ? rgb[dst - stride + x] : 0;
      const c = x >= 3 && y ? rgb[dst - stride + x - 3] : 0;
      let p = raw[src + x];
      if (f === 1) p += a;
      else if (f === 2) p += b;
      else if (f === 3) p += (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[dst + x] = p & 255;
    }
  }
  return { ...head, rgb };
}

let cached = null;
// Heights in metres of the committed height image, row = z.
export function committedHeights() {
  if (!cached) {
    const png = decodePng(fs.readFileSync(HEIGHT_PNG));
    const h = new Float32Array(png.width * png.height);
    for (let i = 0; i < h.length; i++) h[i] = (png.rgb[i * 3] * 256 + png.rgb[i * 3 + 1]) / 8;
    cached = { png, h };
  }
  return cached;
}

// [i, j, height in eighths, sun, occlusion, snow] per sample, as the generator wrote and decoded them.
export function samples() {
  return JSON.parse(fs.readFileSync(SAMPLES, 'utf8')).samples;
}
