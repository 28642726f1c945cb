// Copies the page's third-party files out of node_modules into page/:
// three.js as the vendor module and the fonts with their licence texts.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync, existsSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const nm = join(root, 'node_modules');
const page = join(root, 'page');

const copies = [
  ['three/build/three.module.min.js', 'vendor/three.module.js'],
  ['@fontsource-variable/jost/files/jost-latin-wght-normal.woff2', 'fonts/jost-latin-wght-normal.woff2'],
  ['@fontsource/b612/files/b612-latin-400-normal.woff2', 'fonts/b612-latin-400-normal.woff2'],
  ['@fontsource/b612/files/b612-latin-700-normal.woff2', 'fonts/b612-latin-700-normal.woff2'],
  ['@fontsource/b612-mono/files/b612-mono-latin-400-normal.woff2', 'fonts/b612-mono-latin-400-normal.woff2'],
  ['@fontsource/b612-mono/files/b612-mono-latin-700-normal.woff2', 'fonts/b612-mono-latin-700-normal.woff2'],
  // Only the pieces of the Japanese face holding the lettering two paint schemes draw
  // (page/index.html names each piece's characters), not the whole family.
  ...[['108', '700'], ['117', '700'], ['119', '900']].map(([n, w]) => [
    `@fontsource/noto-sans-jp/files/noto-sans-jp-${n}-${w}-normal.woff2`, `fonts/noto-sans-jp-${n}-${w}-normal.woff2`]),
];

function fresh(src, dst) {
  return existsSync(dst) && statSync(dst).mtimeMs >= statSync(src).mtimeMs
    && statSync(dst).size === statSync(src).size;
}

for (const [from, to] of copies) {
  const src = join(nm, from);
  const dst = join(page, to);
  if (!existsSync(src)) throw new Error(`missing ${from}: run npm ci`);
  mkdirSync(dirname(dst), { recursive: true });
  if (!fresh(src, dst)) copyFileSync(src, dst);
}

// Every family is under the SIL Open Font License 1.1: one text with each family's notice.
const licences = [
  ['Jost', '@fontsource-variable/jost/LICENSE'],
  ['B612 and B612 Mono', '@fontsource/b612/LICENSE'],
  ['Noto Sans JP', '@fontsource/noto-sans-jp/LICENSE'],
];
const text = licences.map(([name, file]) => `${name}\n${'='.repeat(name.length)}\n\n${readFileSync(join(nm, file), 'utf8').trim()}\n`).join('\n\n');
const ofl = join(page, 'fonts/OFL.txt');
if (!existsSync(ofl) || readFileSync(ofl, 'utf8') !== text) writeFileSync(ofl, text);
