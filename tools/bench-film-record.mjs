// Pictures kept recording a 30 s film as a video, in headless chromium on the game's
// own page: a kept film recorded from the Films tab as a player makes it, the game
// stepped by the clock (the recorded film itself runs by the capture's clock), and the
// video downloaded and read by ffprobe. Prints the frames copied into the capture
// against 60 a second of its wall time, the pictures the encoders took and skipped (a
// full encoder queue), the pictures in the file, and the video's picture and sound
// lengths against the film's. Run: node tools/bench-film-record.mjs [width height]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { open } from '../tests/browser/harness.js';
import { describe } from '../tests/browser/pages/film-export.js';

const W = Number(process.argv[2]) || 480, H = Number(process.argv[3]) || 270;
const dir = mkdtempSync(path.join(os.tmpdir(), 'skarvel-bench-film-'));
const h = await open({ width: W, height: H });
try {
  const t0 = Date.now();
  await h.goto('/index.html?test');
  await h.until('window.G && document.getElementById("load").hidden', { timeout: 300000, name: 'the game page started' });
  const boot = (Date.now() - t0) / 1000;
  // 30 s of film: 40 beats at 80 a minute over 6 s of flight.
  const made = await h.eval(async () => (await import('/test/film-export.js')).keepFilm('Bench', { bpm: 80, beats: [14, 14, 12], sp: 0.2 }));
  await h.page.click('[data-tab="films"]');
  await h.until('document.querySelectorAll("#flist .frow").length === 1', { timeout: 60000, name: 'the film listed' });
  const size = await h.eval(() => [G.S.rw, G.S.rh]);
  await h.page.getByRole('button', { name: 'Make video' }).click();
  const rec = await h.eval(async () => (await import('/test/film-export.js')).record(1500000), null,
    { timeout: 1600000, name: 'the 30 s film recorded' });
  console.log(`page ${W}x${H}, picture ${size.join('x')}, booted in ${boot.toFixed(0)} s; film ${made.len} s`);
  console.log(describe(rec));
  if (!rec.ready) throw new Error('no video came of the recording');
  const got = h.page.waitForEvent('download', { timeout: 120000 });
  await h.page.click('#fsave');
  const file = path.join(dir, (await got).suggestedFilename());
  await (await got).saveAs(file);
  const ask = (args) => execFileSync('ffprobe', ['-v', 'error', ...args, file], { encoding: 'utf8', timeout: 120000, maxBuffer: 256 << 20 });
  const { streams } = JSON.parse(ask(['-of', 'json', '-show_streams']));
  const vi = (streams.find((s) => s.codec_type === 'video') || {}).index;
  let end = 0, aEnd = 0, pictures = 0;
  // One packet a line: its stream, start and length.
  for (const line of ask(['-of', 'csv=p=0', '-show_entries', 'packet=stream_index,pts_time,duration_time']).split('\n')) {
    const [si, pts, dur] = line.split(',');
    const t = Number(pts) + (Number(dur) || 0);
    if (si === undefined || si === '' || !Number.isFinite(t)) continue;
    if (Number(si) === vi) { pictures++; end = Math.max(end, t); } else aEnd = Math.max(aEnd, t);
  }
  const wanted = Math.round(rec.len * 60);
  console.log(`frames drawn in the capture ${rec.frames}, expected ${rec.expected} over its ${rec.wall.toFixed(1)} s `
    + `(${wanted} over the film's ${rec.len} s): ${rec.expected - rec.frames} lost (${(100 * (1 - rec.frames / Math.max(1, rec.expected))).toFixed(1)} %); `
    + `${pictures} pictures in the video`);
  console.log(`frames up to ${rec.worst.toFixed(2)} s; ${rec.route}: ${rec.pictures ?? '-'} pictures encoded, ${rec.skipped ?? '-'} skipped; `
    + `the pictures run ${end.toFixed(2)} s and the sound ${aEnd.toFixed(2)} s against the film's ${rec.len} s `
    + `(${(end - rec.len).toFixed(2)} s over) and the capture's ${rec.wall.toFixed(2)} s`);
} finally {
  await h.close();
  rmSync(dir, { recursive: true, force: true });
}
