// A rescue on the game's page: a flight of Endless waves (no wave comes), the jet shot
// down, the pilot out under his canopy, down in the snow with the prompt "Rescue in 38
// seconds", the helicopter set down beside him, and him flown out to a spare jet on
// the runway. The test console steps the game; pictures of each stage are kept in
// tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';

// Steps the game (without drawing) in rounds until the page expression holds; `each`
// is page code run before every round (steering him).
async function stepUntil(h, expr, seconds, each = '') {
  const ok = await h.eval(({ expr, rounds, each }) => {
    const done = new Function('return (' + expr + ');');
    const before = new Function(each);
    for (let i = 0; i < rounds; i += 10) {
      if (done()) return true;
      before();
      G.quiet(10, 1 / 60);
    }
    return done();
  }, { expr, rounds: Math.ceil(seconds * 60), each });
  assert.ok(ok, `within ${seconds} s: ${expr}`);
}

const R = 'G.ask("rescueState")';
// Draws a few frames so the picture and the HUD settle.
const settle = (h) => h.eval(() => { for (let i = 0; i < 3; i++) G.step(1 / 60); });
// Seconds stepped without drawing leave the picture's history behind: it starts afresh,
// as after any cut, so the next frames show only where things are now.
const fresh = (h) => h.eval(async () => { (await import('/scripts/render/clouds.js')).V.uReset.value = 1; });
const panel = (h) => h.eval(() => ({
  shown: !document.getElementById('gs').hidden,
  title: document.getElementById('gst').textContent.trim(),
  info: document.getElementById('gsi').textContent.trim(),
}));
// Turns him to face the helicopter (and walks him there when asked).
const FACE = `const r = ${R}; if (r && r.heli) r.yaw = Math.atan2(r.heli.pos.x - r.pos.x, r.pos.z - r.heli.pos.z);`;

test('shot down alone: the canopy, the prompt on the ground, the helicopter and the spare jet', async (t) => {
  await withPage(t, { width: 640, height: 360 }, async (h) => {
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    await h.eval(() => {
      G.setAssist(true);
      G.start('waves');
      G.setLull(1e9);
    });

    // Shot down: in easy flying he is out by himself, and at black under his canopy.
    await h.eval(() => G.me.hurt(5000, null, 'gun'));
    await stepUntil(h, `${R} && ${R}.ph === 'chute'`, 12);
    await settle(h);
    let s = await h.eval(() => {
      const r = G.ask('rescueState');
      return { chute: !!r.chute && r.chute.visible, fig: !!r.g && r.g.parent === G.S.scene, fov: G.S.fov, prompt: G.ask('prompt').title };
    });
    assert.deepEqual(s, { chute: true, fig: true, fov: 58, prompt: 'Steer the parachute' });
    assert.deepEqual(await panel(h), { shown: true, title: 'Steer the parachute', info: 'Left and right to turn. Up to glide further.' });
    await h.shot('rescue-1-chute');

    // Down: hidden by the trees or not, the helicopter 38 s out.
    await stepUntil(h, `${R}.ph === 'ground'`, 40);
    await settle(h);
    const p = await panel(h);
    assert.equal(p.title, 'Rescue in 38 seconds');
    assert.match(p.info, /^(You are in the trees\.|Get into the trees\.) Hold Q to stay down\. E: flare\.$/);
    await h.shot('rescue-2-prompt');

    // The helicopter comes and chooses where to set down. Had that been right beside
    // him he would be picked up at once: he stands 45 m off it, to run there himself.
    await stepUntil(h, `${R}.heli && ${R}.heli.lz`, 90);
    await h.eval(() => {
      const r = G.ask('rescueState'), z = r.heli.lz;
      const dx = r.pos.x - z.x, dz = r.pos.z - z.z, d = Math.hypot(dx, dz);
      if (d < 45) r.pos.set(z.x + (d > 0.01 ? (45 * dx) / d : 45), r.pos.y, z.z + (d > 0.01 ? (45 * dz) / d : 0));
    });
    await stepUntil(h, `${R}.heli.ready`, 60, FACE);
    await stepUntil(h, `${R}.heli.pos.distanceTo(${R}.pos) < 40`, 30, FACE + ' G.key.KeyW = true;');
    await h.eval(`(() => { ${FACE} delete G.key.KeyW; })()`);
    await h.eval(() => G.quiet(40, 1 / 60));
    await fresh(h);
    await settle(h);
    s = await h.eval(() => {
      const r = G.ask('rescueState');
      return { model: !!r.heli.g && r.heli.g.parent === G.S.scene, title: document.getElementById('gst').textContent.trim() };
    });
    assert.deepEqual(s, { model: true, title: 'Run to the helicopter' });
    await h.shot('rescue-3-helicopter');

    // He runs to it, and it lifts him out.
    await stepUntil(h, `${R}.ph === 'aboard'`, 30, FACE + ' G.key.KeyW = true;');
    await h.eval(() => { delete G.key.KeyW; G.quiet(120, 1 / 60); });
    await fresh(h);
    await settle(h);
    await h.shot('rescue-4-aboard');
    await stepUntil(h, `!${R}`, 10);
    s = await h.eval(() => ({ alive: G.me.alive, gs: G.me.gs, mode: G.mode, deadT: G.S.deadT }));
    assert.deepEqual(s, { alive: true, gs: 'to', mode: 'play', deadT: 0 });
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
