// "Make video" on the real page: a short kill kept in the library as a film, listed in
// the Films tab, recorded from its row with the film stepped by the clock, and saved
// with "Save the video", which on a page without a host is a download of the same
// name. ffprobe (Debian's ffmpeg) reads the file back: a video stream of even size
// from the film's first picture, an audio stream, both as long as the film however
// slowly the page drew it (the film runs by the capture's clock and every picture
// carries its film time). Pictures of the Films tab before and after are kept in
// tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { withPage, ARTIFACTS } from './harness.js';
import { describe } from './pages/film-export.js';

const TITLE = 'Snow, Falling';
// How far the video's picture and sound may end from the film's end, in seconds.
const NEAR = 0.5;
// The tab's pane has risen into place (its entry animation over).
const SETTLED = 'document.getElementById("films").getAnimations({ subtree: true }).every((a) => a.playState !== "running")';

// What ffprobe reads of a video file: its streams, and, from the packets, how long it
// runs (a recorder's WebM names no duration in its header) and how many pictures it has.
function probe(file) {
  const run = (args) => JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-of', 'json', ...args, file],
    { encoding: 'utf8', timeout: 60000 }));
  const { streams } = run(['-show_streams']);
  const { packets } = run(['-show_entries', 'packet=pts_time,duration_time,stream_index']);
  const video = streams.find((s) => s.codec_type === 'video');
  const audio = streams.find((s) => s.codec_type === 'audio');
  let end = 0, pictures = 0, first = Infinity, vEnd = 0, aEnd = 0;
  for (const p of packets || []) {
    const t = Number(p.pts_time) + (Number(p.duration_time) || 0);
    if (!Number.isFinite(t)) continue;
    end = Math.max(end, t);
    if (video && p.stream_index === video.index) { pictures++; first = Math.min(first, Number(p.pts_time)); vEnd = Math.max(vEnd, t); }
    if (audio && p.stream_index === audio.index) aEnd = Math.max(aEnd, t);
  }
  return { video, audio, end, pictures, first, vEnd, aEnd };
}

test('a kept film made into a video from the Films tab downloads as a file ffprobe reads: picture, sound, the film\'s length', async (t) => {
  await withPage(t, { width: 480, height: 360 }, async (h) => {
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', { timeout: 300000, name: 'the game page started' });

    // A 4 s film of a kill under a title with a comma, kept with its poster.
    const made = await h.eval(async (title) => (await import('/test/film-export.js')).keepFilm(title), TITLE);
    assert.deepEqual(made.kept, [TITLE], 'the film is in the library');
    assert.equal(made.len, 4);

    await h.page.click('[data-tab="films"]');
    await h.until('document.querySelectorAll("#flist .frow").length === 1 && document.getElementById("fnone").hidden',
      { timeout: 30000, name: 'the film listed in the Films tab' });
    await h.until(SETTLED, { timeout: 60000, name: 'the Films tab settled' });
    await h.shot('film-export-1-tab');

    // Recorded at the game's smallest picture (320 x 200 at this size), drawn in
    // software here.
    const type = await h.eval(async () => {
      const frame = await import('/scripts/render/frame.js');
      G.S.quality = 'low';
      frame.size();
      return (await import('/scripts/film/export.js')).videoType();
    });
    assert.ok(type, 'chromium records some video type');
    await h.page.getByRole('button', { name: 'Make video' }).click();
    const rec = await h.eval(async () => (await import('/test/film-export.js')).record(420000), null,
      { timeout: 450000, name: 'the film recorded' });
    t.diagnostic(`recorded: ${describe(rec)}`);
    assert.ok(rec.started !== null, `the capture started: ${JSON.stringify(rec)}`);
    assert.equal(rec.sound, 'running', 'the sound runs, so the video has it');
    assert.deepEqual(rec.size, [320, 200], 'the capture is the game picture\'s size');
    assert.ok(rec.ready, `a video waits: ${JSON.stringify(rec)}`);
    // From the film's first frame to its last, its clock never going back.
    assert.deepEqual([rec.t0, rec.back], [0, 0], 'the film starts over as the capture starts, and runs on');
    assert.ok(rec.tEnd >= rec.len - 0.01, `the capture ran to the film's end: ${rec.tEnd} of ${rec.len} s`);
    const ext = rec.type.includes('mp4') ? 'mp4' : 'webm';
    assert.equal(rec.ready.name, `Skarvel Snow Falling.${ext}`);
    assert.match(rec.msg, /^"Snow, Falling" is ready, \d+ MB\.$/);
    assert.deepEqual([rec.save, rec.focused], [true, 'fsave'], 'the save button shown and focused');

    await h.until('!document.getElementById("films").hidden', { timeout: 30000, name: 'back in the Films tab' });
    await h.until(SETTLED, { timeout: 60000, name: 'the Films tab settled again' });
    await h.shot('film-export-2-ready');

    // No host here: the video is a download of the same name.
    const got = h.page.waitForEvent('download', { timeout: 60000 });
    await h.page.click('#fsave');
    const download = await got;
    assert.equal(download.suggestedFilename(), rec.ready.name);
    mkdirSync(ARTIFACTS, { recursive: true });
    const file = path.join(ARTIFACTS, `film-export.${ext}`);
    await download.saveAs(file);
    await h.until('document.getElementById("fmsg").textContent === "Saved." && document.getElementById("fsave").hidden',
      { timeout: 30000, name: 'the video saved' });

    const p = probe(file);
    t.diagnostic(`ffprobe: video ${p.video && p.video.codec_name} ${p.video && p.video.width}x${p.video && p.video.height}, `
      + `${p.pictures} pictures from ${p.first} s to ${p.vEnd.toFixed(2)} s, audio ${p.audio && p.audio.codec_name} to ${p.aEnd.toFixed(2)} s; `
      + `the capture ${rec.wall.toFixed(2)} s, the film ${rec.len} s`);
    assert.ok(p.video, 'a video stream');
    assert.ok(p.video.width > 0 && p.video.height > 0 && p.video.width % 2 === 0 && p.video.height % 2 === 0,
      `even size ${p.video.width}x${p.video.height}`);
    assert.ok(p.pictures >= 2, `the video changes: ${p.pictures} pictures`);
    assert.ok(p.audio, 'an audio stream');
    // Every picture and sound decodes, in order: what a player meets.
    const decoded = spawnSync('ffmpeg', ['-nostdin', '-v', 'error', '-i', file, '-f', 'null', '-'], { encoding: 'utf8', timeout: 60000 });
    assert.equal(decoded.status, 0, `ffmpeg: ${decoded.error || decoded.stderr}`);
    assert.equal(decoded.stderr.trim().split('\n').slice(0, 5).join('\n'), '', 'ffmpeg decodes it without a complaint');
    // However long the frames took (software drawing on a busy machine takes a second
    // or more a frame), the film ran by the capture's clock and each picture carries
    // its film time: picture and sound both span the film from its first picture.
    if (rec.lost > 0) t.diagnostic(`frames took up to ${rec.worst.toFixed(2)} s; the film's clock kept the capture's`);
    assert.ok(p.first <= 0.05, `the video opens with the film's first picture: ${p.first} s`);
    assert.ok(Math.abs(p.vEnd - rec.len) <= NEAR, `the pictures run ${p.vEnd} s, the film ${rec.len} s`);
    assert.ok(Math.abs(p.aEnd - rec.len) <= NEAR, `the sound runs ${p.aEnd} s, the film ${rec.len} s`);
    assert.deepEqual(h.errors.filter((e) => !/status of 404/.test(e)), [], 'no page errors');
  });
});
