// Lets the model loader run in Node: fetch reads the page folder from disk (a
// missing file answers 404, as a server would) and images "decode" when they
// start like a JPEG. `status` answers chosen addresses with a status instead,
// `body` with other bytes.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const PAGE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../page');

export function servePage({ status = {}, body = {} } = {}) {
  const asked = [];
  globalThis.fetch = async (address) => {
    asked.push(address);
    if (status[address]) return new Response('', { status: status[address] });
    if (body[address]) return new Response(body[address]);
    const file = path.join(PAGE, address);
    if (!fs.existsSync(file)) return new Response('', { status: 404 });
    return new Response(fs.readFileSync(file));
  };
  globalThis.createImageBitmap = async (blob) => {
    const b = new Uint8Array(await blob.arrayBuffer());
    if (b[0] !== 0xff || b[1] !== 0xd8) throw new Error('not an image');
    return { width: 1024, height: 1024, close() {} };
  };
  return asked;
}
