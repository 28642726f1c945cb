// The desktop app decodes the shipped core voice pack.
//
//   node voice_test.mjs <skarvel-voice-fixture>
//
// The fixture page loads the pack through the game's radio loader, from the
// app's assets over the app scheme, and reports the decoded buffer and where
// every phrase fell in it. Every phrase of the index must be held and inside
// the buffer, the last one too, and the duration must match what headless
// chromium decodes of the same file. A failure saves a screenshot.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { appEnv, launch, report, screenshot, startXvfb, waitFor } from './harness.mjs';
import { open as openBrowser } from '../browser/harness.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const exe = process.argv[2];
const index = JSON.parse(readFileSync(path.resolve(here, '../../page/data/voice/core.json'), 'utf8'));
// MP3 frames and the decoders' priming differ by some tens of milliseconds.
const TOLERANCE = 0.1;

// The same file as headless chromium decodes it, the way the game's loader does.
async function chromiumDecode() {
  const b = await openBrowser();
  try {
    await b.goto('/data/voice/core.json');
    return await b.eval(async () => {
      const bytes = await (await fetch('/data/voice/core.mp3')).arrayBuffer();
      const d = await new OfflineAudioContext(1, 1, 16000).decodeAudioData(bytes);
      return { duration: d.duration, sampleRate: d.sampleRate, channels: d.numberOfChannels };
    });
  } finally {
    await b.close();
  }
}

// What the page reported against the shipped index and chromium's decode.
function check(r, chromium) {
  const phrases = index.filter((e) => e.id !== '_onset');
  const last = Math.max(...phrases.map((e) => e.start + e.len));
  assert.equal(r.error, undefined, 'the page failed');
  assert.deepEqual(r.warnings, [], 'the loader warned');
  assert.equal(r.done, 1, 'packs loaded');
  assert.equal(r.entries, phrases.length, 'the index the page read is the shipped one');
  assert.equal(r.last, last, 'the index the page read ends where the shipped one does');
  assert.deepEqual(r.missing, [], 'phrases the loader skipped');
  assert.deepEqual(r.outside, [], 'phrases not inside the buffer');
  assert.equal(r.clips, phrases.length, 'phrases held');
  assert.equal(r.channels, 1, 'mono');
  assert.ok([16000, 44100].includes(r.sampleRate), `sample rate ${r.sampleRate}`);
  assert.ok(last <= r.duration, `the last phrase ends at ${last} s, past the decoded ${r.duration} s`);
  assert.ok(Math.abs(r.duration - chromium.duration) <= TOLERANCE,
    `the app decodes ${r.duration} s, chromium ${chromium.duration} s`);
  assert.ok(Number.isFinite(r.shift), `shift ${r.shift}`);
  return phrases.length;
}

// Checked while the app still shows the page's report, so a failure's screenshot has it.
async function appDecode(display, home, chromium) {
  const run = launch(exe, appEnv(display, home));
  try {
    const r = await waitFor('the page to report', () => report(run), 120000);
    console.log('app:', JSON.stringify({ ...r, missing: r.missing?.length, outside: r.outside?.length }));
    try {
      return { r, phrases: check(r, chromium) };
    } catch (e) {
      console.error('app report:', JSON.stringify(r));
      throw e;
    }
  } catch (e) {
    screenshot(display, 'voice-decode');
    console.error(run.stdout, run.stderr);
    throw e;
  } finally {
    await run.stop();
  }
}

const chromium = await chromiumDecode();
console.log('chromium:', JSON.stringify(chromium));
const x = await startXvfb();
const home = mkdtempSync(path.join(tmpdir(), 'skarvel-voice-'));
let result;
try {
  result = await appDecode(x.display, home, chromium);
} finally {
  x.proc.kill();
  rmSync(home, { recursive: true, force: true });
}
const { r, phrases } = result;
console.log(`core: ${phrases} phrases inside ${r.duration.toFixed(3)} s at ${r.sampleRate} Hz, ` +
  `${r.channels} channel; chromium ${chromium.duration.toFixed(3)} s; shift ${r.shift.toFixed(4)} s (measured ${r.measured})`);
