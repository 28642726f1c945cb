// A kept film made into a video in the app under a virtual display.
//
//   node film_video_test.mjs <skarvel-film-fixture>
//
// The game's own page (with its test console) keeps a film, records it from the Films
// tab and saves it with "Save the video": the desktop bridge hands the bytes to
// save_file, which must write them into the Downloads folder the user's XDG settings
// name, under the film's file name, every byte. ffprobe then reads the file: a video
// stream of even size (the capture's) from the film's first picture, an audio stream,
// both as long as the film; ffmpeg decodes all of it without a complaint. The file is
// kept in tests/artifacts/app-film-video.mp4 and the app's screen after the save in
// app-film-video-saved.png.
//
// The length: the page encodes the film itself, each picture stamped with its film
// time and the sound with the audio clock the film runs by, so however few frames
// software drawing makes, picture and sound span the film.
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
  ['the game', 300000],
  ['the film kept and listed', 30000],
  ['the video recorded', 120000],
  ['the video saved', 30000],
];
const NEAR = 0.5;  // how far the video's picture and sound may end from the film's end, in seconds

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

// Streams, where the pictures start and where pictures and sound end (a file need not
// name its duration), and the pictures.
function probe(file) {
  const run = (args) => JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-of', 'json', ...args, file],
    { encoding: 'utf8', timeout: 60000, stdio: ['ignore', 'pipe', 'ignore'] }));
  const { streams, format } = run(['-show_streams', '-show_format']);
  const { packets } = run(['-show_entries', 'packet=pts_time,duration_time,stream_index']);
  const v = streams.findIndex((s) => s.codec_type === 'video');
  let first = Infinity, vEnd = 0, aEnd = 0, frames = 0;
  for (const p of packets || []) {
    const t = Number(p.pts_time) + (Number(p.duration_time) || 0);
    if (!Number.isFinite(t)) continue;
    if (p.stream_index === v) { frames++; first = Math.min(first, Number(p.pts_time)); vEnd = Math.max(vEnd, t); } else aEnd = Math.max(aEnd, t);
  }
  return { streams, format, first, vEnd, aEnd, frames };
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
    + `${video && video.width}x${video && video.height}, ${p.frames} pictures from ${p.first} s to ${p.vEnd.toFixed(2)} s, `
    + `audio ${audio && audio.codec_name} to ${p.aEnd.toFixed(2)} s; the film ${rec.len.toFixed(2)} s (ended at ${rec.tEnd.toFixed(2)} s), `
    + `the capture's ${rec.wall.toFixed(2)} s and ${rec.frames} frames drawn, by the ${rec.route}`);
  assert.ok(video, 'a video stream');
  assert.ok(video.width % 2 === 0 && video.height % 2 === 0 && video.width > 0, `even size ${video.width}x${video.height}`);
  assert.deepEqual([video.width, video.height], rec.size, 'the capture\'s size');
  assert.ok(audio, 'an audio stream');
  // Every picture and sound decodes: what a player meets.
  const decoded = spawnSync('ffmpeg', ['-nostdin', '-v', 'error', '-i', file, '-f', 'null', '-'],
    { encoding: 'utf8', timeout: 60000 });
  assert.equal(decoded.status, 0, `ffmpeg: ${decoded.error || decoded.stderr}`);
  assert.equal(decoded.stderr.trim().split('\n').slice(0, 5).join('\n'), '', 'ffmpeg decodes it without a complaint');
  // The pictures: more than one, no more than were drawn; each stamped with its film
  // time, so however few the machine drew, picture and sound span the film.
  assert.ok(p.frames >= 2 && p.frames <= rec.frames + 1, `${p.frames} pictures in the video for ${rec.frames} drawn`);
  assert.ok(p.first <= 0.05, `the video opens with the film's first picture: ${p.first} s`);
  assert.ok(Math.abs(p.vEnd - rec.len) <= NEAR, `the pictures run ${p.vEnd} s, the film ${rec.len} s`);
  assert.ok(Math.abs(p.aEnd - rec.len) <= NEAR, `the sound runs ${p.aEnd} s, the film ${rec.len} s`);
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
