// A film on the real page: a kill flown as recorder frames over the page's own terrain,
// made into a film and played as a kept film through the replay's way in (the fade,
// the film's shots, the way back). Pictures of the title, the helmet close-up, the
// see-through shot and the credits kept in tests/artifacts/; the black bars the
// picture shows measured against the film's letterbox for two looks; Space pauses,
// Escape ends it and the menu's world comes back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';

const W = 480, H = 270;

// Film frames without drawing until the page expression (of the film F) holds, the
// camera checked every frame; then `drawn` frames as a player sees them.
async function filmUntil(h, expr, drawn = 3, frames = 4000) {
  const r = await h.eval(({ expr, frames, drawn }) => {
    const want = new Function('F', 'return (' + expr + ');');
    const cam = G.S.cam, bad = [];
    const ok = () => [cam.position.x, cam.position.y, cam.position.z, cam.quaternion.x, cam.quaternion.y,
      cam.quaternion.z, cam.quaternion.w, cam.fov].every(Number.isFinite);
    let i = 0;
    for (; i < frames; i++) {
      const F = G.S.rep;
      if (!F || G.S.mode !== 'replay' || want(F)) break;
      G.quiet(1, 1 / 60);
      if (!ok()) bad.push(G.S.rep ? G.S.rep.cur && G.S.rep.cur.n : 'after');
    }
    const F = G.S.rep;
    const held = F && want(F);
    for (let k = 0; k < drawn && G.S.rep; k++) G.step(1 / 60);
    if (!ok()) bad.push('drawn');
    return { bad, held, frames: i, mode: G.S.mode, n: F && F.cur ? F.cur.n : null, time: F ? F.time : null };
  }, { expr, frames, drawn });
  assert.deepEqual(r.bad, [], 'the camera is finite every frame');
  assert.ok(r.held, `within ${frames} frames: ${expr} (${JSON.stringify(r)})`);
  return r;
}

// The rows of black at the top and bottom of the picture just drawn, and the film's
// letterbox then, in pixels of the drawing buffer.
const bars = (h) => h.eval(() => {
  G.step(1 / 60);
  const R = G.S.R, gl = R.getContext();
  R.setRenderTarget(null);
  const w = gl.drawingBufferWidth, hh = gl.drawingBufferHeight, px = new Uint8Array(w * hh * 4);
  gl.readPixels(0, 0, w, hh, gl.RGBA, gl.UNSIGNED_BYTE, px);
  const black = (y) => {
    for (let x = 0; x < w; x++) { const i = (y * w + x) * 4; if (px[i] > 2 || px[i + 1] > 2 || px[i + 2] > 2) return false; }
    return true;
  };
  let bottom = 0, top = 0;
  while (bottom < hh && black(bottom)) bottom++;
  while (top < hh && black(hh - 1 - top)) top++;
  return { top, bottom, want: G.S.rep.bar * hh, h: hh, look: G.S.rep.look };
});

test('a kill made into a film plays through the replay: title, helmet, see-through, credits; letterbox as the look says', async (t) => {
  await withPage(t, { width: W, height: H }, async (h) => {
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);

    // Ten seconds of two jets flying north over the terrain here, the bandit 40 m ahead
    // of the player and killed at 7 s; a film of five shots over it, kept (Space pauses).
    const made = await h.eval(async () => {
      const { groundH } = await import('/scripts/render/world.js');
      const { filmOf } = await import('/scripts/film/index.js');
      const { playFilm } = await import('/scripts/features/replays.js');
      const { lay } = await import('/scripts/film/story.js');
      const S = G.S, x0 = Math.round(S.me.pos.x), z0 = Math.round(S.me.pos.z);
      let top = 0;
      for (let d = 0; d <= 2600; d += 50) top = Math.max(top, groundH(x0, z0 - d), groundH(x0 + 40, z0 - d));
      const y = top + 700, KILL = 7, V = 220;
      const row = (id, x, yy, z, hp, side) => [id, x, yy, z, 0, 0, 0, 1, 0, 0, -V, 1.2, 0.6, hp, side, 0.04, 0, 0, -1, V];
      const f = [];
      for (let i = 0; i <= 450; i++) {
        const t = i / 45;
        f.push({ t, p: [row('me', x0, y, z0 - V * t, 100, 0), row(11, x0 + 6, y + 4, z0 - 40 - V * t, t < KILL ? 60 : -1, 1)], m: [] });
      }
      const T = KILL;
      const film = {
        v: 1, id: 'fbrowser', date: Date.UTC(2026, 11, 31), seed: 77, kind: 'hunt', look: 'cold', bpm: 84, key: 0, mode: 'epic',
        title: 'Cold Air', place: 'Over the northern range', names: ['Skarvel One'], count: 1, sky: 'day', me: 'me',
        cast: new Map([['me', { name: 'Skarvel One', skin: 'grey', foe: 0, craft: 'lancer' }], [11, { name: 'Bandit', foe: 1, craft: 'talon' }]]),
        moments: [{ kind: 'kill', t: T, vic: 11, by: 'me', how: 'gun', arm: 'cannon', mid: null, dir: [0, 0, -1], me: 'me', f, e: [] }],
        shots: [
          { act: 'open', n: 'drift', m: 0, t: T - 6.2, b: 8, sp: 0.6, id: 'me', side: 1, title: true },
          { act: 'climax', n: 'helmet', m: 0, t: T - 2.6, b: 4, sp: 0.8, id: 'me', look: 11 },
          { act: 'hit', n: 'xray', m: 0, t: T, b: 6, sp: 1, hit: 4, lv: 3, big: true, hold: true },
          { act: 'hit', n: 'afar', m: 0, t: T, b: 10, sp: 1, hit: 2, off: 0.44, lv: 7, last: true, hold: true },
          { act: 'end', n: 'crane', m: 0, t: T + 0.5, b: 8, sp: 0.45, id: 'me', credits: true },
        ],
        calls: [],
      };
      lay(film);
      window.filmEnded = 0;
      const ok = playFilm((ctx) => filmOf(ctx, film, { kept: true }), () => { window.filmEnded++; });
      return { ok, len: film.len, shots: film.shots.length };
    });
    assert.deepEqual([made.ok, made.shots], [true, 5]);

    // Through the fade into the film: the replay panel stays hidden (no caption).
    await h.until('(G.quiet(1, 1 / 60), G.S.mode === "replay" && G.S.rep && G.S.rep.film)', 60000);
    const start = await h.eval(() => ({ caption: G.S.rep.caption, panel: document.getElementById('replay').hidden, kept: G.S.rep.kept }));
    assert.deepEqual(start, { caption: '', panel: true, kept: true });

    // The title comes up over the opening shot.
    await filmUntil(h, 'F.time > 2.2', 40);
    await h.shot('film-1-title');
    const cold = await bars(h);
    assert.equal(cold.look, 'cold');
    for (const side of ['top', 'bottom']) assert.ok(Math.abs(cold[side] - cold.want) <= 2, `cold: ${side} ${cold[side]} rows, the letterbox ${cold.want}`);

    await filmUntil(h, "F.cur.n === 'helmet' && F.g > 1.2");
    await h.shot('film-2-helmet');
    const mixed = await h.eval(async () => {
      const { film } = await import('/scripts/audio/audio.js');
      return { ...film };
    });
    assert.deepEqual(mixed, { on: true, world: 0.4, tone: 700, breath: 1 }, 'the helmet shot is heard from inside it');

    await filmUntil(h, "F.cur.n === 'xray' && F.g > 2", 3);
    await h.shot('film-3-xray');
    const dim = await h.eval(async () => {
      const { PU } = await import('/scripts/render/post.js');
      return { dim: PU.uDim.value, look: PU.uLk.value };
    });
    assert.deepEqual(dim, { dim: 0.16, look: 1 }, 'the world dimmed while the see-through airframe stands');
    const calls = await h.eval(() => {
      const R = G.S.R;
      R.info.autoReset = false;
      R.info.reset();
      G.step(1 / 60);
      const n = R.info.render.calls;
      R.info.autoReset = true;
      return n;
    });
    t.diagnostic(`draw calls of one see-through frame: ${calls}`);

    // Another look: L, and the bars follow the seventies' squarer picture.
    await h.eval(() => { G.hit.KeyL = true; G.step(1 / 60); });
    await filmUntil(h, "F.look === 'seventies' && F.cur.n === 'afar' && F.g > 1", 40);
    const seventies = await bars(h);
    assert.equal(seventies.look, 'seventies');
    for (const side of ['top', 'bottom']) assert.ok(Math.abs(seventies[side] - seventies.want) <= 2, `seventies: ${side} ${seventies[side]} rows, the letterbox ${seventies.want}`);
    assert.ok(seventies.want < cold.want - 10);

    // The credits over the last shot; Space pauses a kept film, and it holds still.
    await filmUntil(h, "F.cur.n === 'crane' && F.g > 2.5");
    await h.shot('film-4-credits');
    const paused = await h.eval(() => {
      G.hit.Space = true; G.step(1 / 60);
      const F = G.S.rep, t = F.time, T = F.T;
      for (let i = 0; i < 30; i++) G.quiet(1, 1 / 60);
      return { held: F.held, still: F.time === t && F.T === T, done: F.done };
    });
    assert.deepEqual(paused, { held: true, still: true, done: false });

    // Escape ends it: back to the menu's world, everything the film changed given back.
    await h.eval(() => { G.hit.Escape = true; G.step(1 / 60); });
    await h.until('(G.quiet(1, 1 / 60), window.filmEnded === 1 && !G.S.rep)', 60000);
    const back = await h.eval(async () => {
      const { PU } = await import('/scripts/render/post.js');
      const { film } = await import('/scripts/audio/audio.js');
      G.step(1 / 60);
      return { mode: G.S.mode, look: PU.uLk.value, dim: PU.uDim.value, cut: PU.uCut.value, mix: film.on };
    });
    assert.deepEqual(back, { mode: 'demo', look: 0, dim: 1, cut: 1, mix: false });
    assert.deepEqual(h.errors.filter((e) => !/status of 404/.test(e)), [], 'no page errors');
  });
});
