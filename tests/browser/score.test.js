// The film score in the browser: a fixture 30 s film composed on offline contexts (its
// sections, the recording's shape, the fade, the held breath, the same seed giving the
// same samples), and the player kept in step with a film clock that drops frames.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';

const near = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} not within ${e} of ${b}`);

describe('the film score on offline contexts', () => {
  let h;
  before(async () => {
    h = await open({ width: 200, height: 100 });
    await h.goto('/test/score.html');
    await h.until('window.T && T.ready');
  });
  after(() => h && h.close());
  const run = pageCheck(test, () => h);

  run('a 30 s film: four sections, 33 s at 32,000 Hz in two channels, finite, fading out', async () => {
    const f = await h.eval(() => T.fixture(), null, { name: 'compose the fixture film' });
    assert.ok(f, 'a score was composed');
    near(f.len, 30, 1e-6, 'the film');
    assert.deepEqual(f.parts.map((p) => Math.round(p.ready * 1000) / 1000), [9, 18, 27, 33], 'ready after each section');
    assert.deepEqual(f.made.map((m) => [m.ch, m.secs, m.sr]), [[2, 17, 32000], [2, 17, 32000], [2, 15, 32000], [2, 6, 32000]],
      'a context per section: 9 s and the 8 s tail, cut at the recording\'s end');
    assert.deepEqual([f.duration, f.rate, f.channels, f.length], [33, 32000, 2, 33 * 32000]);
    assert.ok(f.parts.every((p) => p.length === f.length && p.rate === 32000 && p.channels === 2));
    assert.equal(f.bad, 0, 'every sample finite');
    assert.ok(f.peak > 0.05 && f.peak <= 1, `peak ${f.peak}`);
    // Music all through the film.
    f.seconds.slice(0, 30).forEach((v, s) => assert.ok(v > 1e-3, `second ${s}: ${v}`));
    assert.ok(f.end.tail < 0.1 * f.end.before, `the last 0.2 s ${f.end.tail} against ${f.end.before} after the film`);
    assert.ok(f.end.last < 1e-4, `the last sample ${f.end.last}`);
  });

  run('a held breath: the music about 0.3 of its level around it', async () => {
    const f = await h.eval(() => T.fixture(), null, { name: 'compose the fixture film' });
    const ratio = f.breath.inside / f.breath.before;
    near(ratio, 0.3, 0.06, 'what the finishing keeps inside the breath against before it');
    assert.ok(f.breath.level < 0.6 * f.breath.around, `heard: ${f.breath.level} against ${f.breath.around}`);
    assert.ok(f.breath.level > 0, 'the high note and the heartbeat go on');
  });

  run('the same seed gives the same samples (to a part in 10,000), after another film too; another seed others', async () => {
    const s = await h.eval(() => T.seeds(), null, { name: 'compose three films' });
    assert.ok(s.again.most < 1e-4, `the same seed: samples up to ${s.again.most} apart`);
    assert.ok(s.other.most > 100 * s.again.most && s.other.most > 0.01, `another seed: up to ${s.other.most} apart`);
    assert.ok(s.again.rms > 1e-3, 'and there is music to compare');
  });

  run('under dropped frames the music stays within 0.3 s of the film, its rate within 3 %', async () => {
    const s = await h.eval(() => T.sync(), null, { name: 'the player over 40 s of frames' });
    assert.ok(s.frames.length > 1500, `${s.frames.length} frames`);
    const heard = s.errs.filter((e) => e !== null);
    assert.ok(heard.length > 0.8 * s.errs.length && heard.length > 1000, `${heard.length} of ${s.errs.length} measured`);
    const worst = Math.max(...heard.map(Math.abs));
    assert.ok(worst <= 0.3, `worst heard error ${worst}`);
    for (const f of s.frames) {
      assert.ok(f.rate >= 0.97 && f.rate <= 1.03, `rate ${f.rate} at ${f.now}`);
      assert.ok(Math.abs(f.src - f.rate) < 1e-6, 'the source plays at the player\'s rate');
      assert.ok(f.film - f.pos <= 0.3 + 1e-9 && f.pos - f.film <= 0.3 + 1e-9, `believed ${f.pos} at film ${f.film}`);
    }
    // Stalls restart it now and then, and the longer copy once, no more.
    assert.ok(s.restarts >= 2 && s.restarts < 12, `${s.restarts} starts`);
  });
});
