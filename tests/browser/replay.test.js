// The replay on the real page: Endless waves from Play, the wave cleared with a gun kill
// by the player, and the replay that begins by itself a few seconds later. Its caption,
// a camera that is finite every frame, screenshots of the launch, the hit and the
// ending kept in tests/artifacts/, and Space back to the flight with the planes shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';

// Rounds of the game without drawing until the page expression holds.
async function stepUntil(h, expr, seconds, batch = 10) {
  const ok = await h.eval(({ expr, rounds, batch }) => {
    const done = new Function('return (' + expr + ');');
    for (let i = 0; i < rounds; i += batch) {
      if (done()) return true;
      G.quiet(batch, 1 / 60);
    }
    return done();
  }, { expr, rounds: Math.ceil(seconds * 60), batch });
  assert.ok(ok, `within ${seconds} s: ${expr}`);
}

// Replay frames without drawing until the shot matches (or the replay ends), checking
// the camera every frame; then one drawn frame. Returns what the replay shows.
async function replayUntil(h, expr, frames = 3000) {
  const r = await h.eval(({ expr, frames }) => {
    const want = new Function('rep', 'return (' + expr + ');');
    const cam = G.S.cam, bad = [];
    const ok = () => [cam.position.x, cam.position.y, cam.position.z, cam.quaternion.x, cam.quaternion.y,
      cam.quaternion.z, cam.quaternion.w, cam.fov].every(Number.isFinite);
    let i = 0;
    for (; i < frames; i++) {
      const rep = G.S.rep;
      if (!rep || G.S.mode !== 'replay') break;
      if (want(rep)) break;
      G.quiet(1, 1 / 60);
      if (!ok()) bad.push(G.S.rep && G.S.rep.name);
      window.__shots.add(G.S.rep ? G.S.rep.n + ':' + G.S.rep.name : '');
    }
    const rep = G.S.rep;
    if (rep) G.step(1 / 60);
    if (!ok()) bad.push('drawn');
    return { bad, frames: i, mode: G.S.mode, name: rep && rep.name, d: rep ? rep.T - rep.kill : null,
      shown: rep ? rep.planes.filter((p) => p.J.root.visible).length : 0 };
  }, { expr, frames });
  assert.deepEqual(r.bad, [], 'the camera is finite every frame');
  return r;
}

test('a wave cleared with a gun kill by the player replays itself; Space goes back', async (t) => {
  await withPage(t, { width: 480, height: 270 }, async (h) => {
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="waves"]');
    await h.page.click('#play');
    assert.equal(await h.eval(() => G.S.mode), 'play');
    await stepUntil(h, 'G.wave >= 1 && G.planes.some((p) => p.foe && p.alive)', 8);

    // One bandit of the wave 500 m ahead flying straight on; the rest leave without a
    // kill; the wingmen well behind. Then the gun.
    const set = await h.eval(async () => {
      const { plug } = await import('/scripts/core/plug.js');
      const { groundH } = await import('/scripts/render/world.js');
      const S = G.S, me = S.me;
      const foes = S.planes.filter((p) => p.foe && p.alive);
      const e = foes[0];
      for (const p of foes.slice(1)) { p.alive = false; p.gone = true; }
      const x = me.pos.x, z = me.pos.z;
      const y = Math.max(groundH(x, z), groundH(x, z - 3000)) + 1500;
      me.place(x, y, z, 0, 250);
      e.place(x + 6, y + 4, z - 500, 0, 205);
      for (const p of S.planes) if (!p.foe && p !== me) p.place(x + 400, y + 200, z + 3000, 0, 200);
      window.bandit = e;
      plug({
        id: 'replay-page',
        ask: {
          drive(p, dt) {
            if (p !== e) return undefined;
            p.tvo = 205;
            p.steer(dt, { x: 0, y: 0, z: -1 }, 0.3, false, false);
            return true;
          },
        },
      });
      S.target = e;
      window.__shots = new Set();
      return { foes: foes.length };
    });
    assert.ok(set.foes >= 1);
    await h.eval(() => { G.key.Space = true; });
    await stepUntil(h, '!window.bandit.alive', 8);
    await h.eval(() => { delete G.key.Space; });
    const kill = await h.eval(() => ({ kills: G.S.kills, how: G.rec.req.concat(G.rec.clips).map((c) => [c.how, c.by]) }));
    assert.deepEqual(kill.how, [['gun', 'me']], 'the gun kill is the player\'s');
    // A kill of the player's is worth a film, which would play instead: its log is
    // taken here, so the plain replay of the clips is what this test sees.
    await h.eval(async () => { (await import('/scripts/film/journal.js')).take(); });

    // The replay begins by itself once the sky has been clear for 5.3 s.
    // Quietly to the end of the fade, then frames of the loop as a player sees them.
    await stepUntil(h, 'G.S.fadeTo === 0 && G.S.fade < 0.12', 9, 1);
    assert.equal(await h.eval(() => G.S.mode), 'play');
    await h.until('(G.step(1 / 60), G.S.mode === "replay")', 60000);
    const first = await replayUntil(h, 'true', 1);
    const strip = await h.eval(() => ({ text: document.getElementById('rtext').textContent, hidden: document.getElementById('replay').hidden }));
    assert.deepEqual(strip, { text: 'Cannon: you', hidden: false });
    assert.ok(first.shown >= 2, `${first.shown} copies shown`);

    const launch = await replayUntil(h, "['wing', 'flyby', 'nose', 'orbitS'].includes(rep.name) && rep.age > 0.6");
    assert.ok(launch.d < -2, JSON.stringify(launch));
    await h.shot('replay-1-launch');
    const hit = await replayUntil(h, "['bullet', 'side', 'under'].includes(rep.name) && rep.T - rep.kill > 0.004");
    assert.ok(hit.d > 0 && hit.d < 0.2, JSON.stringify(hit));
    await h.shot('replay-2-hit');
    const end = await replayUntil(h, "rep.T - rep.kill > 2.6");
    assert.ok(['fall', 'wide', 'hero', 'ground'].includes(end.name), JSON.stringify(end));
    await h.shot('replay-3-ending');
    const shots = await h.eval(() => [...window.__shots]);
    assert.ok(shots.length >= 5, shots.join(' '));

    // Space ends it: the flight goes on with its planes shown.
    await h.page.keyboard.press('Space');
    await h.eval(() => G.step(1 / 60));
    await stepUntil(h, "G.S.mode === 'play'", 3);
    const back = await h.eval(() => ({
      rep: G.S.rep, panel: document.getElementById('replay').hidden,
      hidden: G.S.planes.filter((p) => !p.gone && !p.away && !p.J.root.visible).map((p) => p.id),
      focus: G.S.focus === G.S.me,
    }));
    assert.deepEqual(back, { rep: null, panel: true, hidden: [], focus: true });
    await h.eval(() => G.step(1 / 60));
    assert.deepEqual(h.errors.filter((e) => !/status of 404/.test(e)), [], 'no page errors');
  });
});
