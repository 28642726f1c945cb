// The paint in headless chromium: the thirteen menu cards on one sheet, every
// classic scheme on a lancer, and a fixture scheme's markers landing on each jet
// where the fitted projection, turned round in JS, says they should. Pictures are
// kept in tests/artifacts/.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { open, ARTIFACTS, pageCheck } from './harness.js';

describe('the paint schemes', () => {
  let h;
  before(async () => {
    h = await open({ width: 480, height: 300 });
    await h.goto('/test/paint.html');
    await h.until('window.T && T.ready && T.paintReady', 120000);
  });
  after(() => h && h.close());

  const check = pageCheck(test, () => h, { prepare: (p) => p.eval(() => T.sheetHide()) });

  check('the thirteen menu cards on one sheet', async () => {
    const { url, cover } = await h.eval(() => T.thumbs());
    await fs.mkdir(ARTIFACTS, { recursive: true });
    await fs.writeFile(path.join(ARTIFACTS, 'paint-thumbnails.png'), Buffer.from(url.split(',')[1], 'base64'));
    assert.equal(cover.length, 13);
    // The outline fills about a third of the card; an empty or overflowing card is a fault.
    for (const c of cover) assert.ok(c > 0.2 && c < 0.5, `card covered ${c}`);
  });

  check('every classic scheme on a lancer', async () => {
    const ids = await h.eval(() => {
      T.sheetStart(5, 3);
      const out = [];
      for (const s of T.skins()) { T.show('lancer', s.id, 'quarter'); T.draw(); T.sheetAdd(s.id); out.push(s.id); }
      return out;
    });
    assert.equal(ids.length, 13);
    await h.eval(() => T.sheetShow());
    await h.shot('paint-lancer-classics');
    await h.eval(() => T.sheetHide());
  });

  check('a fixture scheme\'s markers land where the fitted projection says', async () => {
    for (const [id, skin] of [['lancer', 'grey'], ['lancer', 'foe'], ['talon', 'grey'], ['wisp', 'grey'], ['halberd', 'grey'], ['ironback', 'grey']]) {
      const res = await h.eval(([id, skin]) => {
        T.show(id, skin, 'top', { fov: 60 });
        const marks = T.wearMarks();
        T.draw();
        return marks.map((m) => (m && m.at[1] !== null ? { ...m, px: T.reddest(...T.project(m.at)) } : null));
      }, [id, skin]);
      // Red by hue: a wing in shade is dark, but its marker stays red.
      const red = (p) => p[0] > 20 && p[0] > 2.5 * Math.max(p[1], p[2]);
      for (const m of res) {
        if (!m) continue;
        assert.ok(red(m.px), `${id} in ${skin}: the marker at ${m.mark} is not at ${m.at.map((v) => v.toFixed(2))} (${m.px})`);
      }
      assert.equal(res.filter(Boolean).length, 3, `${id}: every marker checked`);
      await h.shot(`paint-marks-${id}-${skin}`);
    }
  });
});
