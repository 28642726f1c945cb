// The committed voice packs are what the generator makes today, and their indexes
// hold what the page's loader expects.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { collect } from './make.mjs';
import { VOICES, GAP } from './voices.mjs';
import { PACKS } from '../../page/scripts/audio/radio.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const DIR = path.resolve(here, '../../page/data/voice');
const run = promisify(execFile);

test('regenerating gives the committed bytes', async () => {
  const { stdout } = await run(process.execPath, [path.join(here, 'make.mjs'), '--check', DIR], { timeout: 240000 });
  assert.match(stdout, /match a fresh build/);
});

test('every collected key is recorded in its pack; indexes ascend from the onset', async () => {
  const recs = await collect();
  assert.ok(recs.length > 100);
  const ids = new Map();
  for (const pack of PACKS) {
    const index = JSON.parse(await fs.readFile(path.join(DIR, pack + '.json'), 'utf8'));
    assert.equal(index[0].id, '_onset', pack);
    assert.equal(index[0].len, 0);
    for (let i = 1; i < index.length; i++) {
      const e = index[i];
      assert.ok(typeof e.id === 'string' && e.len > 0, e.id);
      if (i > 1) {
        const prev = index[i - 1];
        assert.ok(e.start > prev.start, `${pack}: ${e.id} after ${prev.id}`);
        assert.ok(e.start - (prev.start + prev.len) >= 0.25 - 1e-3, `${pack}: ${e.id} at least 0.25 s after the last`);
      }
      ids.set(e.id, pack);
    }
    if (index.length > 1) assert.ok(index[0].start >= index[1].start - 1e-3 && index[0].start < index[1].start + 0.2, 'the onset lies in the first phrase');
  }
  for (const r of recs) assert.equal(ids.get(r.id), r.pack, r.id);
  assert.ok(recs.some((r) => r.id.endsWith('#1')), 'lines said under a key have a second take');
  assert.ok(GAP >= 0.25);
});

test('every speaker sounds different', () => {
  const seen = new Set();
  for (const [who, v] of Object.entries(VOICES)) {
    const sig = `${v.voice}/${v.pitch}/${v.speed}`;
    assert.ok(!seen.has(sig), who);
    seen.add(sig);
    assert.ok(v.pitch >= 0 && v.pitch <= 99 && v.speed >= 80 && v.speed <= 450, who);
  }
  assert.equal(seen.size, 17);
});
