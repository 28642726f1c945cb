// A kept film made into a video in the app under a virtual display.
//
//   node film_video_test.mjs <skarvel-film-fixture>
//
// The game's own page (with its test console) keeps a film, records it from the Films
// tab and saves it with "Save the video": the desktop bridge hands the bytes to
// save_file, which must write them into the Downloads folder the user's XDG settings
// name, under the film's file name, every byte. ffprobe then reads the file: a video
// stream of even size (the capture's), an audio stream, and its length; ffmpeg decodes
// all of it without a complaint. The file is kept in tests/artifacts/app-film-video.mp4
// and the app's screen after the save in app-film-video-saved.png.
//
// The length: the desktop view's recorder times each captured frame at 1/60 s, not by
// the clock, so its video lasts the frames captured over 60, never more than the
// capture's wall-clock time. Where the page kept the film's pace (60 frames a second)
// that is the film's length, and the video must last the film; under software
// rendering it draws fewer and the video is that much shorter, which the test says.
//
// The page reports each stage as it begins; each is bounded here and a failure names
// it and saves a screenshot.
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { appEnv, launch, screenshot, startXvfb, waitFor } from './harness.mjs';

const ARTIFACTS = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../artifacts');

const [exe] = process.argv.slice(2);
const TITLE_FILE = 'Skarvel Snow Falling';
// The page's stages in order, each with its bound in ms. The first start of a fresh
// home scans GStreamer's plug-ins and compiles the game's shaders in software.
const STAGES = [
  ['the game', 180000],
  ['the film kept and listed', 30000],
  ['the video recorded', 120000],
  ['the video saved', 30000],
];
const SECOND = 1;  // how far the video's length may be off, in seconds

// Every report the page sent so far, in order.
function reports(run) {
  return run.stdout.split('\n').filter((l) => l.startsWith('fixture-report '))
    .map((l) => JSON.parse(l.slice('fixture-report '.length)).results);
}

// Follows the page through its stages; answers its last report.
async function follow(run) {
  let at = -1, since = Date.now();
  return waitFor('the page to finish', () => {
    assert.equal(run.code, undefined, `the app ended: ${run.stderr.slice(-2000)}`);
    const all = reports(run);
    const last = all[all.length - 1];
    if (last && (last.done || last.error)) return last;
    const named = all.filter((r) => r.stage).length - 1;
    if (named > at) {
      at = named;
      since = Date.now();
      console.log(`stage: ${STAGES[at] ? STAGES[at][0] : all[all.length - 1].stage}`);
    }
    const [name, most] = STAGES[Math.max(0, at)] || ['an unknown stage', 30000];
    if (Date.now() - since > most) {
      const seen = all.filter((r) => r.progress).slice(-3).map((r) => JSON.stringify(r.progress)).join(', ');
      throw new Error(`timed out at the stage "${name}" (${most / 1000} s); the page's last words: ${seen || 'none'}`);
    }
    return null;
  }, STAGES.reduce((a, [, ms]) => a + ms, 0));
}

// Streams, the end of the last packet (a recorder's file need not name its duration)
// and the pictures.
function probe(file) {
  const run = (args) => JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-of', 'json', ...args, file],
    { encoding: 'utf8', timeout: 60000, stdio: ['ignore', 'pipe', 'ignore'] }));
  const { streams, format } = run(['-show_streams', '-show_format']);
  const { packets } = run(['-show_entries', 'packet=pts_time,duration_time,stream_index']);
  const v = streams.findIndex((s) => s.codec_type === 'video');
  let end = 0, frames = 0;
  for (const p of packets || []) {
    const t = Number(p.pts_time) + (Number(p.duration_time) || 0);
    if (Number.isFinite(t)) end = Math.max(end, t);
    if (p.stream_index === v) frames++;
  }
  return { streams, format, end, frames };
}

const x = await startXvfb();
const home = mkdtempSync(path.join(tmpdir(), 'skarvel-film-'));
let run = null;
try {
  // The user's folders name a Downloads folder of their own.
  const films = path.join(home, 'Films');
  mkdirSync(films);
  mkdirSync(path.join(home, '.config'), { recursive: true });
  writeFileSync(path.join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Films"\n');
  run = launch(exe, appEnv(x.display, home));
  const last = await follow(run);
  assert.equal(last.error, undefined, `the page failed: ${last.error}`);
  const r = last.done, rec = r.rec;
  console.log(`recorded: ${JSON.stringify(rec, (k, v) => (Array.isArray(v) && v.length > 4 ? `${v.length} entries` : v))}`);
  assert.deepEqual(r.made.kept, ['Snow, Falling'], 'the film is in the library');
  assert.equal(rec.sound, 'running', 'the sound ran, so the video has it');
  assert.equal(r.msg, 'Saved.', 'the page says it saved');
  assert.equal(r.hidden, true, 'the save button goes');

  const name = `${TITLE_FILE}.${rec.type.includes('mp4') ? 'mp4' : 'webm'}`;
  assert.equal(rec.ready.name, name);
  assert.deepEqual(readdirSync(films), [name], 'one file under the film\'s name, nothing left beside it');
  const file = path.join(films, name);
  mkdirSync(ARTIFACTS, { recursive: true });
  copyFileSync(file, path.join(ARTIFACTS, `app-film-video${path.extname(name)}`));
  assert.equal(statSync(file).size, rec.ready.size, 'every byte arrived');
  assert.ok(rec.ready.size > 0, 'the video is not empty');

  const p = probe(file);
  const video = p.streams.find((s) => s.codec_type === 'video');
  const audio = p.streams.find((s) => s.codec_type === 'audio');
  console.log(`ffprobe: ${p.format.format_name}, video ${video && video.codec_name} ${video && video.profile} `
    + `${video && video.width}x${video && video.height}, audio ${audio && audio.codec_name}; ${p.end.toFixed(2)} s `
    + `against the film's ${rec.len.toFixed(2)} s, the capture's ${rec.wall.toFixed(2)} s and ${rec.frames} frames of ${rec.expected}`);
  assert.ok(video, 'a video stream');
  assert.ok(video.width % 2 === 0 && video.height % 2 === 0 && video.width > 0, `even size ${video.width}x${video.height}`);
  assert.deepEqual([video.width, video.height], rec.size, 'the capture\'s size');
  assert.ok(audio, 'an audio stream');
  // Every picture and sound decodes: what a player meets.
  const decoded = spawnSync('ffmpeg', ['-nostdin', '-v', 'error', '-i', file, '-f', 'null', '-'],
    { encoding: 'utf8', timeout: 60000 });
  assert.equal(decoded.status, 0, `ffmpeg: ${decoded.error || decoded.stderr}`);
  assert.equal(decoded.stderr.trim().split('\n').slice(0, 5).join('\n'), '', 'ffmpeg decodes it without a complaint');
  // The pictures: some, and no more than were captured (at most 60 a second of the
  // capture's time). Not all: the desktop view's recorder drops pictures while it
  // starts (about a second) and, at the few frames a second software drawing makes,
  // more on the way, as many as the machine is loaded.
  const pictures = p.frames, captured = Math.min(rec.frames, rec.expected);
  assert.ok(pictures >= 1 && pictures <= captured + 2, `${pictures} pictures in the video for ${captured} captured`);
  assert.ok(Math.abs(p.end - pictures / 60) <= SECOND, `the video runs ${p.end} s for ${pictures} pictures at 60 a second`);
  if (rec.frames >= rec.expected * 0.95 && rec.lost < 0.5) {
    assert.ok(Math.abs(p.end - rec.len) <= SECOND, `the video runs ${p.end} s, the film ${rec.len} s`);
  } else {
    console.log(`software drawing gave ${rec.frames} frames of the ${rec.expected} the capture's ${rec.wall.toFixed(2)} s hold `
      + `(the film's clock ${rec.lost.toFixed(2)} s short): the video is as short as its pictures, not the film's ${rec.len.toFixed(2)} s`);
  }
  screenshot(x.display, 'film-video-saved');
  console.log('1 passed, 0 failed');
} catch (e) {
  screenshot(x.display, 'film-video');
  if (run) console.error(run.stdout.slice(-4000), run.stderr.slice(-4000));
  console.error(e.stack || e);
  console.log('0 passed, 1 failed');
  process.exitCode = 1;
} finally {
  if (run) await run.stop().catch((e) => { console.error(e.message); process.exitCode = 1; });
  x.proc.kill();
  rmSync(home, { recursive: true, force: true });
}
