// Writes the sculpted models and their maps into page/data/models/:
//   node tools/models/make.mjs [out folder]
// Everything comes from fixed seeds, so a second run writes the same bytes.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from './mesh.mjs';
import { skeleton, pilotParts, PILOT } from './pilot.mjs';
import { clips } from './poses.mjs';
import { heliParts, tailMatrix, HELI } from './heli.mjs';

export const OUT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../page/data/models');

// name -> { json, c, n, r } (file text and the three JPEG maps).
export const MODELS = {
  pilot: () => build(pilotParts(), { ...PILOT, bones: skeleton(), clips: clips() }),
  heli: () => build(heliParts(), { ...HELI, tail: tailMatrix() }),
};

export function files(name, out) {
  const m = MODELS[name]();
  return [[path.join(out, name + '.json'), m.json], ...['c', 'n', 'r'].map((k) => [path.join(out, `${name}_${k}.jpg`), m[k]])];
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const out = path.resolve(process.argv[2] || OUT);
  fs.mkdirSync(out, { recursive: true });
  for (const name of Object.keys(MODELS)) {
    for (const [file, body] of files(name, out)) {
      fs.writeFileSync(file, body);
      console.log(path.relative(process.cwd(), file), Buffer.byteLength(body), 'bytes');
    }
  }
}
