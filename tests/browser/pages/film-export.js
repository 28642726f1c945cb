// A film kept and recorded on the game's own page, through `?test`'s console G: a kill
// flown as recorder frames over the page's terrain, planned as three shots and kept in
// the library with a poster (as a film watched once has); then, after "Make video",
// the game stepped at the pace of the clock until the video waits to be saved, with
// what the recording did measured on the way. The export test and the recording
// benchmark share it.

// A poster as the films tab shows one: a 480 x 270 JPEG of a dusk sky.
function poster() {
  const c = document.createElement('canvas');
  c.width = 480; c.height = 270;
  const g = c.getContext('2d');
  const sky = g.createLinearGradient(0, 0, 0, 270);
  sky.addColorStop(0, '#1d3557'); sky.addColorStop(1, '#e9a36b');
  g.fillStyle = sky; g.fillRect(0, 0, 480, 270);
  g.fillStyle = '#2b2d42'; g.fillRect(0, 200, 480, 70);
  return c.toDataURL('image/jpeg', 0.72);
}

// Ten seconds of two jets flying north over the page's terrain, the bandit killed at
// 7 s. The film's three shots (the title on the first, the credits on the last) show
// the flight before the kill, at `bpm` for `beats` each, slowed by `sp`; kept under
// `title`. Answers the film's length and the titles the library lists.
export async function keepFilm(title, { bpm = 180, beats = [4, 4, 4], sp = 0.6, id = 'fexport' } = {}) {
  const { groundH } = await import('/scripts/render/world.js');
  const { lay } = await import('/scripts/film/story.js');
  const lib = await import('/scripts/film/library.js');
  const S = G.S, x0 = Math.round(S.me.pos.x), z0 = Math.round(S.me.pos.z);
  let top = 0;
  for (let d = 0; d <= 2600; d += 50) top = Math.max(top, groundH(x0, z0 - d), groundH(x0 + 40, z0 - d));
  const y = top + 700, KILL = 7, V = 220;
  const row = (who, x, yy, z, hp, side) => [who, x, yy, z, 0, 0, 0, 1, 0, 0, -V, 1.2, 0.6, hp, side, 0.04, 0, 0, -1, V];
  const f = [];
  for (let i = 0; i <= 450; i++) {
    const t = i / 45;
    f.push({ t, p: [row('me', x0, y, z0 - V * t, 100, 0), row(11, x0 + 6, y + 4, z0 - 40 - V * t, t < KILL ? 60 : -1, 1)], m: [] });
  }
  const [open, mid, end] = beats, beat = 60 / bpm;
  // Each shot's flight follows the last one's, all of it before the kill.
  const t1 = 0.5, t2 = t1 + open * beat * sp, t3 = t2 + mid * beat * sp;
  const film = {
    v: 1, id, date: Date.UTC(2026, 11, 31), seed: 77, kind: 'hunt', look: 'cold', bpm, key: 0, mode: 'epic',
    title, place: 'Over the northern range', names: ['Skarvel One'], count: 1, sky: 'day', me: 'me',
    cast: new Map([['me', { name: 'Skarvel One', skin: 'grey', foe: 0, craft: 'lancer' }], [11, { name: 'Bandit', foe: 1, craft: 'talon' }]]),
    moments: [{ kind: 'kill', t: KILL, vic: 11, by: 'me', how: 'gun', arm: 'cannon', mid: null, dir: [0, 0, -1], me: 'me', f, e: [] }],
    shots: [
      { act: 'open', n: 'drift', m: 0, t: t1, b: open, sp, id: 'me', side: 1, title: true },
      { act: 'rise', n: 'afar', m: 0, t: t2, b: mid, sp, id: 'me' },
      { act: 'end', n: 'crane', m: 0, t: t3, b: end, sp, id: 'me', credits: true },
    ],
    calls: [], poster: poster(),
  };
  lay(film);
  await lib.keep(film);
  const list = await lib.list();
  return { len: film.len, kept: list.map((e) => e.title) };
}

// The film's clock takes at most this much of a frame (the director's own bound).
const MOST_STEP = 0.25;

// After "Make video": the film begins (after the page's fade) and its score composes;
// the game is not drawn while the score renders (the recording waits for all of it,
// and frames drawn in software meanwhile would only slow it), then stepped by the
// clock: each step the wall time since the last, so the film keeps its pace as long as
// a frame takes at most 0.25 s. Once the film is over the page is left undrawn until
// the video waits, or `most` ms pass. Answers what the recording did: `wall` is the
// capture's wall-clock time, from the recorder's start to its stop at the film's end;
// `lost` the film seconds the clock could not give within it, because frames took
// longer than the film may step; `frames` the frames copied into the capture, against
// `expected` at the capture's 60 a second.
export async function record(most = 60000) {
  const { st } = await import('/scripts/film/index.js');
  const vid = await import('/scripts/film/export.js');
  const aud = await import('/scripts/audio/audio.js');
  const out = {
    steps: 0, music: null, started: null, wall: null, frames: 0, lost: 0, worst: 0, back: 0, slow: [],
    t0: null, tEnd: null, len: null, sound: null, type: '', size: null,
  };
  const t0 = performance.now();
  const left = () => most - (performance.now() - t0);
  let last = t0, r = null, filmT = 0, stopAt = null, waited = false;
  const step = () => {
    const now = performance.now(), dt = (now - last) / 1000;
    last = now;
    G.step(dt);
    out.steps++;
    return dt;
  };
  while (!vid.out.ready && left() > 0) {
    await new Promise((ok) => setTimeout(ok, out.wall === null ? 0 : 50));
    // Once the recorder is told to stop, the page is only waited on for the video.
    if (out.wall !== null) continue;
    const rec = st.rec;
    if (!waited && rec && rec.f.score && rec.f.score.done) {
      // The score renders on its own; the page waits for it undrawn.
      waited = true;
      const m0 = performance.now();
      await Promise.race([rec.f.score.done, new Promise((ok) => setTimeout(ok, Math.max(0, left())))]);
      out.music = (performance.now() - m0) / 1000;
      last = performance.now();
    }
    const dt = step();
    if (r && out.wall === null) {
      if (st.rec === r) {
        out.frames++;
        out.worst = Math.max(out.worst, dt);
        out.lost += Math.max(0, dt - MOST_STEP);
        if (dt > MOST_STEP && out.slow.length < 8) out.slow.push([+filmT.toFixed(2), r.f.cur ? r.f.cur.n : '', +dt.toFixed(2)]);
        if (r.f.time < filmT - 1e-6) out.back++;
        filmT = r.f.time;
      } else {
        out.wall = ((stopAt === null ? performance.now() : stopAt) - out.started) / 1000;
        out.tEnd = filmT;
      }
    }
    if (!r && st.rec && st.rec.on) {
      // The capture began in the step just run: the film started over on its clock.
      r = st.rec;
      out.started = performance.now();
      out.t0 = r.f.time;
      out.len = r.f.film.len;
      const a = aud.audio();
      out.sound = a ? a.C.state : 'none';
      out.type = r.cam.type;
      out.size = [r.cam.w, r.cam.h];
      out.route = r.cam.enc ? 'encoders' : 'recorder';
      out.enc = r.cam.enc;
      // When the film's end tells the capture to stop.
      const cam = r.cam, stop = cam.stop;
      cam.stop = function (...a) { if (stopAt === null) stopAt = performance.now(); return stop.apply(this, a); };
    }
  }
  if (out.enc) { out.pictures = out.enc.pictures; out.skipped = out.enc.skipped; }
  delete out.enc;
  out.ms = performance.now() - t0;
  out.started = out.started === null ? null : (out.started - t0) / 1000;
  out.expected = out.wall === null ? 0 : Math.round(out.wall * 60);
  out.ready = vid.out.ready ? { name: vid.out.ready.name, size: vid.out.ready.data.size } : null;
  out.msg = document.getElementById('fmsg').textContent;
  out.save = !document.getElementById('fsave').hidden;
  out.focused = document.activeElement ? document.activeElement.id : '';
  out.mode = G.S.mode;
  return out;
}

// One line of what `record` measured.
export const describe = (r) => `${r.steps} steps in ${(r.ms / 1000).toFixed(1)} s (the score rendered in ${r.music === null ? '-' : r.music.toFixed(1)} s);`
  + ` the capture from ${r.started === null ? '-' : r.started.toFixed(1)} s for ${r.wall === null ? '-' : r.wall.toFixed(2)} s of wall time:`
  + ` ${r.frames} frames of ${r.expected} at 60 a second, the worst ${r.worst.toFixed(2)} s, the film's clock ${r.lost.toFixed(2)} s short,`
  + ` from ${r.t0} to ${r.tEnd === null ? '-' : r.tEnd.toFixed(2)} of ${r.len === null ? '-' : r.len.toFixed(2)} s (back ${r.back} times);`
  + ` slow frames ${JSON.stringify(r.slow)}; ${r.type} at ${r.size ? r.size.join('x') : '-'}, sound ${r.sound}, by the ${r.route || '-'}${r.pictures !== undefined ? ` (${r.pictures} pictures encoded, ${r.skipped} skipped)` : ''}`;
