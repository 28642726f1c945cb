// Cost of a film in the headless world. Planning: milliseconds for `plan` (the editor,
// with the picture search over every moment) of a log of 12 kill moments of 16 s of
// footage (45 frames a second, 12 planes a frame) over the game's own terrain.
// Playing: microseconds per film frame (the director's whole step and paint) over a
// film of a recorded fight, cuts and their seeks apart; the heap kept over 10,000
// frames after a first film has warmed everything up, and over the frames of one
// long shot.
// Goals: a plan within 60 ms, a frame within 2,000 µs, no heap kept.
// Run: node --expose-gc tools/bench-film.mjs
import { heights, terrain, groundH } from '../tests/page/fixtures/world.js';
import { filmOf, ctx } from '../tests/page/film/director-fixture.js';
import { plan } from '../page/scripts/film/story.js';
import { Film } from '../page/scripts/film/director.js';
import { S } from '../page/scripts/core/state.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const now = () => Number(process.hrtime.bigint()) / 1000;
const DT = 1 / 60;

// ---- Playing: the fight is recorded on the fixture's rolling valleys --------------------

const film = filmOf();
const fwd = S.cam.position.clone();
let frames = 0, total = 0, cuts = 0, cutT = 0, worst = 0, films = 0;

function watch(count) {
  const f = new Film(ctx({ film, kept: false, pool: new Map() }));
  films++;
  while (!f.done) {
    const t0 = now();
    const r = f.step(DT);
    f.paint('Space skip   L change the look   C your own camera');
    const t = now() - t0;
    if (count) {
      if (f.cut) { cuts++; cutT += t; } else { frames++; total += t; worst = Math.max(worst, t); }
    }
    S.parts.update(r, S.cam.position, S.cam.getWorldDirection(fwd));
  }
  f.dispose();
}

watch(false);
const heap0 = used();
while (frames < 10000) watch(true);
const heap1 = used();

console.log(`film: ${film.shots.length} shots, ${film.len.toFixed(1)} s, ${films - 1} films watched`);
console.log(`frame: ${(total / frames).toFixed(0)} µs mean, ${worst.toFixed(0)} µs worst, over ${frames} frames (goal ≤ 2000)`);
console.log(`cut (with its seek): ${(cutT / cuts).toFixed(0)} µs mean over ${cuts} cuts`);
if (gc) console.log(`heap kept over ${frames} frames of films one after another: ${((heap1 - heap0) / 1024).toFixed(0)} kB (goal: none)`);

// The same within one long shot: frames that cut nothing and make nothing new.
{
  const T = film.moments[0].t;
  const long = { ...film, bpm: 30, shots: [{ act: 'open', n: 'tele', m: 0, t: T - 3, b: 64, sp: 0.02 }], len: 128 };
  const f = new Film(ctx({ film: long, kept: false, pool: new Map() }));
  for (let i = 0; i < 3000; i++) { f.step(DT); f.paint(''); }
  const h0 = used();
  for (let i = 0; i < 3000 && !f.done; i++) { f.step(DT); f.paint(''); }
  const h1 = used();
  f.dispose();
  if (gc) console.log(`heap kept over 3,000 frames of one shot: ${((h1 - h0) / 1024).toFixed(0)} kB (goal: none)`);
}

// ---- Planning: 12 moments over the game's terrain ----------------------------------------

heights(terrain());
const RATE = 45, LONG = 16, PLANES = 12;

// Kill k: the player's jet weaving across the tile, its victim 300 m ahead, the others
// spread around; the victim dies 11 s into the footage.
function moment(k) {
  const f = [], t0 = 100 + 30 * k, T = t0 + 11;
  const x0 = 3000 + 3100 * k, z0 = 5000 + 2700 * k, h0 = 0.8 * k;
  const pos = (t) => {
    const s = t - t0, hd = h0 + 0.35 * Math.sin(0.4 * s);
    const x = x0 + 240 * s * Math.sin(hd), z = z0 - 240 * s * Math.cos(hd);
    return [x, Math.max(groundH(x, z) + 120, 1900 + 1200 * Math.sin(0.3 * s + k)), z];
  };
  for (let i = 0; i <= LONG * RATE; i++) {
    const t = t0 + i / RATE, a = pos(t), b = pos(t + 1 / RATE);
    const v = [(b[0] - a[0]) * RATE, (b[1] - a[1]) * RATE, (b[2] - a[2]) * RATE];
    const p = [];
    for (let j = 0; j < PLANES; j++) {
      const id = j === 0 ? 'me' : 100 * k + j;
      const dead = j === 1 && t >= T;
      p.push([id, a[0] + (j === 1 ? 0 : 600 * j), a[1] + 10 * j, a[2] - (j === 1 ? 300 : 400 * j), 0, 0, 0, 1, v[0], v[1], v[2],
        1 + 5 * Math.abs(Math.sin(t - t0)), 0, dead ? -1 : 80, j === 0 ? 0 : 1, 0.05, 0, 0, -1, Math.hypot(v[0], v[1], v[2])]);
    }
    f.push({ t, p, m: [] });
  }
  return { me: 'me', kind: 'kill', t: T, tail: 5, vic: 100 * k + 1, by: 'me', score: 100 + k, hp: 90, msl: 2, ammo: 300,
    how: k % 2 ? 'gun' : 'missile', arm: k % 2 ? 'cannon' : 'heat', mid: null, dir: [0, 0, -1], mine: true, f, e: [] };
}

const moments = Array.from({ length: 12 }, (_, k) => moment(k));
const cast = new Map([['me', { name: 'Skarvel One', skin: 'grey', foe: 0, craft: 'lancer', load: {} }]]);
for (const m of moments) cast.set(m.vic, { name: 'Bandit', skin: 'grey', foe: 1, craft: 'talon', load: {} });
const log = () => ({
  moments, calls: [], cast, hurtBy: new Map(), lost: [], hp: 90, start: 0, wave: 3, calm: false,
  sky: 'day', mode: 'waves', end: { hp: 90, msl: 2, ammo: 300, alive: true }, me: 'me', date: Date.UTC(2026, 0, 1),
});

const times = [];
let made = null;
for (let i = 0; i < 6; i++) {
  const t0 = now();
  made = plan(log(), { seed: 1000 + i });
  times.push((now() - t0) / 1000);
}
const warm = times.slice(1).sort((a, b) => a - b);
console.log(`plan of 12 moments: ${times[0].toFixed(1)} ms cold, ${warm[Math.floor(warm.length / 2)].toFixed(1)} ms warm (median of ${warm.length}; goal ≤ 60)`
  + `, ${made ? made.shots.length + ' shots' : 'no film'}`);
