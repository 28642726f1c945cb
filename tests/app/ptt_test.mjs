// Squad voice in the desktop app, on WebKit's fake microphone.
//
//   node ptt_test.mjs <skarvel-ptt-fixture>
//
// The shell asks for the microphone with its own dialog, which the fixture's hook
// answers as it shows (SKARVEL_FIXTURE_MIC). Allowed: the lobby's voice button turns
// voice on, keyed frames are published as Opus packets and heard back through the
// radio; a second start on the same data folder is not asked again. Refused, with the
// dialog itself answered from the keyboard (its default is Don't allow): the button
// shows the refusal text, and the refusal is kept; closed with Escape it refuses this
// once and keeps nothing, so the next start asks again. An engine without an Opus encoder
// keeps supported() false, and this test says so. A failure saves a screenshot.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { appEnv, launch, report, screenshot, startXvfb, waitFor, x11 } from './harness.mjs';

const exe = process.argv[2];
const IDENTIFIER = 'com.skarvel.game';
const MIC_DENIED = "The microphone isn't available. If you just allowed it, press the button again once the page reloads.";
const NO_VOICE = "This browser can't send voice. Try the latest Chrome or Safari.";
const ASKED = /the microphone question answered "([^"]+)" by the test hook/g;

const answerFile = (home) => path.join(home, '.local/share', IDENTIFIER, 'microphone-answer');
const kept = (home) => {
  try {
    return readFileSync(answerFile(home), 'utf8');
  } catch {
    return null;
  }
};

// The shell's dialog, once it shows: its picture is kept, and a key answers it.
async function answerByKeyboard(display, key) {
  const id = await waitFor('the microphone dialog', () => {
    try {
      return x11(display, 'xdotool', ['search', '--onlyvisible', '--name', '^Squad voice$']).trim().split('\n')[0];
    } catch {
      return null;
    }
  }, 60000);
  screenshot(display, 'ptt-dialog');
  x11(display, 'xdotool', ['windowfocus', '--sync', id]);
  x11(display, 'xdotool', ['key', key]);
}

// One start of the app until its page reports; answers the report and the hook's answers.
async function start(display, home, answer, what, key = 'Return') {
  const run = launch(exe, appEnv(display, home, { SKARVEL_FIXTURE_MIC: answer }));
  try {
    if (answer === 'ask') await answerByKeyboard(display, key);
    const r = await waitFor(`the page's report (${what})`, () => report(run), 120000);
    console.log(`${what}:`, JSON.stringify({ ...r, seqs: r.seqs && `${r.seqs.length} lists, newest ${r.seqs.at(-1)?.at(-1)}` }));
    assert.equal(r.error, undefined, `${what}: the page failed`);
    return { r, asked: [...run.stderr.matchAll(ASKED)].map((m) => m[1]), run };
  } catch (e) {
    screenshot(display, `ptt-${what.replace(/\W+/g, '-')}`);
    console.error(run.stdout, run.stderr);
    await run.stop();
    throw e;
  }
}

// Keyed frames went out as the newest dozen, numbered from 1, and came back as speech.
function checkVoice(r, what) {
  assert.equal(r.micText, 'Voice is on. Hold Z, or LB on a controller, to talk.', what);
  assert.equal(r.ok, true, what);
  assert.ok(r.seqs.length >= 7, `${what}: ${r.seqs.length} publications`);
  r.seqs.forEach((s, k) => {
    assert.ok(s.length >= 1 && s.length <= 12, `${what}: list ${k} holds ${s.length}`);
    s.forEach((n, i) => i && assert.equal(n, s[i - 1] + 1, `${what}: list ${k} in order`));
    if (k) assert.ok(s.at(-1) >= r.seqs[k - 1].at(-1), `${what}: list ${k} goes on from the last`);
  });
  assert.ok(r.longest > 0 && r.longest <= 900, `${what}: frames of up to ${r.longest} characters`);
  assert.deepEqual(r.heard, ['Bishop'], `${what}: the talker heard back`);
  assert.ok(r.decoded >= 2, `${what}: ${r.decoded} frames decoded`);
}

const x = await startXvfb();
const homes = [0, 1, 2].map(() => mkdtempSync(path.join(tmpdir(), 'skarvel-ptt-')));
try {
  const first = await start(x.display, homes[0], 'allow', 'allowed');
  await first.run.stop();
  if (!first.r.opus) {
    assert.equal(first.r.supported, false, 'supported() without Opus');
    assert.equal(first.r.enable, NO_VOICE);
    console.log(`this engine has no Opus encoder (WebCodecs ${first.r.platform ? 'present' : 'missing'}): ` +
      'supported() stays false and voice cannot be turned on; the microphone was not checked');
  } else {
    assert.equal(first.r.supported, true);
    assert.deepEqual(first.asked, ['Allow'], 'asked once');
    checkVoice(first.r, 'allowed');
    assert.equal(kept(homes[0]), 'squad-voice allow\n', 'the answer kept');

    // Kept: the hook would refuse now, but nobody is asked.
    const again = await start(x.display, homes[0], 'deny', 'allowed before');
    await again.run.stop();
    assert.deepEqual(again.asked, [], 'not asked again');
    checkVoice(again.r, 'allowed before');

    const refused = await start(x.display, homes[1], 'ask', 'refused');
    screenshot(x.display, 'ptt-refused');
    await refused.run.stop();
    assert.equal(refused.r.micText, MIC_DENIED);
    assert.equal(refused.r.ok, false);
    assert.equal(kept(homes[1]), 'squad-voice deny\n');

    // Closed with Escape: refused now, nothing kept, asked again at the next start.
    const closed = await start(x.display, homes[2], 'ask', 'closed unanswered', 'Escape');
    await closed.run.stop();
    assert.equal(closed.r.micText, MIC_DENIED);
    assert.equal(kept(homes[2]), null, 'nothing kept');
    const reopened = await start(x.display, homes[2], 'allow', 'asked again');
    await reopened.run.stop();
    assert.deepEqual(reopened.asked, ['Allow'], 'asked again');
    checkVoice(reopened.r, 'asked again');
    console.log(`squad voice: allowed and heard back (${first.r.decoded} frames, packets up to ${first.r.longest} characters), ` +
      'kept for the next start; refused shows the refusal text and is kept; a dialog closed unanswered asks again');
  }
} finally {
  x.proc.kill();
  for (const h of homes) rmSync(h, { recursive: true, force: true });
}
