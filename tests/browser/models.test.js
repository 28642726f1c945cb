// The sculpted pilot and helicopter load and draw in headless chromium through the
// game's loader and Person; screenshots of both are kept in tests/artifacts/.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';

describe('the sculpted models page', () => {
  let h;
  before(async () => {
    h = await open({ width: 400, height: 300 });
    await h.goto('/test/models.html');
    await h.until('window.T && T.ready', 120000);
  });
  after(() => h && h.close());

  const check = pageCheck(test, () => h);

  check('three people of the three kits stand and draw with their maps', async () => {
    await h.eval(() => T.view('people', 0.4, 0.1, 4.5));
    await h.eval(() => T.draw());
    const s = await h.eval(() => T.stats());
    assert.deepEqual(s.people, [{ parts: 5, bones: 21 }, { parts: 3, bones: 21 }, { parts: 4, bones: 21 }]);
    assert.ok(s.textures >= 6, `${s.textures} textures on the card`);
    const cover = await h.eval(() => T.coverage('people'));
    assert.ok(cover > 0.08 && cover < 0.6, `people cover ${cover} of the frame`);
    await h.shot('models-people');
  });

  // Every pose draws: each changes the picture from the one before it.
  check('every pose draws a different figure', async () => {
    await h.eval(() => T.view('people', 1.2, 0.15, 5));
    let last = null;
    for (const [pose, speed] of [['stand', 0], ['move', 1.4], ['move', 3.8], ['kneel', 0], ['sit', 0], ['hang', 0],
      ['fall', 0], ['wave', 0], ['guard', 0]]) {
      const png = await h.eval(([p, v]) => { T.pose(p, v, 60, 0); T.draw(); return document.getElementById('view').toDataURL(); }, [pose, speed]);
      assert.notEqual(png, last, pose + ' looks like the pose before it');
      last = png;
    }
    await h.shot('models-poses');
  });

  check('the helicopter draws with its rotor, tail rotor and glass', async () => {
    await h.eval(() => T.view('heli', 0.7, 0.2, 17));
    const cover = await h.eval(() => T.coverage('heli'));
    assert.ok(cover > 0.1 && cover < 0.8, `the helicopter covers ${cover} of the frame`);
    // The tail rotor sits where the file's matrix puts it: at the fin, 9.7 m back.
    const tail = await h.eval(() => { T.heli.updateMatrixWorld(true); const e = T.heli.userData.tail.matrixWorld.elements; return [e[12], e[13], e[14]]; });
    assert.deepEqual(tail.map((v) => Math.round(v * 100) / 100), [0.3, 3.82, 9.72]);
    await h.shot('models-heli');
  });
});
