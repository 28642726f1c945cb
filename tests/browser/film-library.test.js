// The film library in a real browser on a light page: kept films in the real
// database as compressed blobs and loaded back laid out, the films tab's rows with
// hostile titles as text, the poster decoded from a WebGL canvas, and a recording
// from a 0-wide window. The films tab's picture is kept in tests/artifacts/.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';

const MARKUP = '<img src=x onerror="window.__failed.push(\'ran\')">';

describe('the film library in a browser', () => {
  let h;
  before(async () => {
    h = await open({ width: 640, height: 400 });
    await h.goto('/test/film-library.html');
    await h.until('window.T && T.ready', 120000);
  });
  after(() => h && h.close());
  const check = pageCheck(test, () => h);

  check('films are kept compressed in the database, newest first, and load back laid out', async () => {
    const r = await h.eval((m) => T.keepLoad(['Snow, Falling', m, 'W'.repeat(10240)]), MARKUP);
    assert.deepEqual(r.kept.map((k) => k && k.gz && k.blob), [true, true, true]);
    assert.ok(r.kept[2].size < 2000, `a 10 kB title compressed to ${r.kept[2].size} bytes`);
    assert.deepEqual(r.order, ['W'.repeat(400), MARKUP, 'Snow, Falling'], 'an entry\'s title is cut to 400');
    assert.deepEqual(r.stored, [{ blob: true, gz: true }, { blob: true, gz: true }, { blob: true, gz: true }]);
    assert.deepEqual(r.back, { title: 'Snow, Falling', len: 16, at: [0, 8], p: [1, 0.1235, 2, 3], cast: 'Skarvel One' });
  });

  check('the films tab: a row a film, titles as text, the date and seconds, three buttons', async () => {
    const r = await h.eval(() => T.rows());
    assert.equal(r.n, 3);
    assert.equal(r.noneHidden, true);
    assert.equal(r.imgs, 3, 'one (hidden) picture a row, none from a title');
    assert.equal(r.scripts, 0);
    assert.deepEqual(r.titles, ['W'.repeat(79) + '…', MARKUP, 'Snow, Falling']);
    for (const l of r.lines) assert.match(l, /^.*1[456].*, 16 seconds$/);
    for (const b of r.buttons) assert.deepEqual(b, ['Watch', 'Make video', 'Delete']);
    assert.deepEqual(await h.eval(() => window.__failed), [], 'no markup ran');
    await h.shot('film-library-tab');
  });

  check('the poster: a 480 × 270 JPEG of the game canvas', async () => {
    const p = await h.eval(() => T.poster());
    assert.ok(p, 'a poster was taken');
    assert.equal(p.head, 'data:image/jpeg;base64,');
    assert.deepEqual([p.w, p.h], [480, 270]);
    const [r, g, b] = p.px;
    assert.ok(r > 200 && g < 60 && b < 60, `the middle pixel ${p.px}`);
  });

  check('a recording from a 0-wide window: even sides of at least 2, a video blob', async () => {
    const r = await h.eval(() => T.record(30, 0, 181));
    assert.ok(r.type, 'this browser records some type');
    assert.deepEqual([r.w, r.h], [2, 182]);
    assert.ok(r.size > 0, `the video has ${r.size} bytes`);
    assert.equal(r.blobType.split(';')[0], r.type.split(';')[0]);
  });
});
