// The committed model files are exactly what the generator writes from its seeds:
// a change to the sculpting must come with the regenerated files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { MODELS, files, OUT } from '../../../tools/models/make.mjs';

for (const name of Object.keys(MODELS)) {
  test(`${name}: the generator writes the committed bytes`, () => {
    for (const [file, body] of files(name, OUT)) {
      const want = fs.readFileSync(file);
      const got = Buffer.from(body);
      assert.ok(got.equals(want), `${path.basename(file)} differs from a fresh run (${got.length} bytes, committed ${want.length}): run node tools/models/make.mjs`);
    }
  });
}
