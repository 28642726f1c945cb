// A plane taken out of the world frees what it alone owns: its materials (so the
// paint cache no longer counts it as wearing its set), never the materials or the
// airframe geometry that other planes of its type draw with.
import test from 'node:test';
import assert from 'node:assert/strict';
import { reset, add } from '../fixtures/world.js';

const drawn = (p) => {
  const mats = new Set(), geos = new Set();
  p.J.root.traverse((o) => {
    if (!o.isMesh) return;
    for (const m of [].concat(o.material)) mats.add(m);
    geos.add(o.geometry);
  });
  return { mats, geos };
};

test('disposing a plane frees its own materials and keeps what its type shares', () => {
  reset();
  const p = add({ body: 'lancer' });
  const other = add({ body: 'lancer', x: 300 });
  const mine = drawn(p), theirs = drawn(other);
  const freed = new Set();
  for (const m of mine.mats) m.addEventListener('dispose', () => freed.add(m));
  for (const g of mine.geos) g.addEventListener('dispose', () => freed.add(g));
  p.dispose();
  const own = [...mine.mats].filter((m) => !theirs.mats.has(m));
  assert.ok(own.length > 0);
  assert.deepEqual(own.filter((m) => !freed.has(m)).map((m) => m.type), [], 'own materials freed');
  assert.deepEqual([...theirs.mats].filter((m) => freed.has(m)).map((m) => m.type), [], 'shared materials kept');
  assert.deepEqual([...theirs.geos].filter((g) => freed.has(g)).length, 0, 'shared geometry kept');
});
