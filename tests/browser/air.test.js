// The air around the player's jet in the real page, through the ?test console: the
// stored turbulence level at start-up and the option, then a low pass along a ridge
// (snow thrown up below 42 m, ice going past) and a run through cloud, each seen
// from the chase and the cockpit. Screenshots are kept in tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';
import { stubModels } from './boot-page.js';

// Helpers placed in the page: the air module, a steepest ridge and the thickest
// cloud near the start, and flying with a count of what the air adds to the particles.
const SETUP = async () => {
  const A = (window.A = {});
  A.air = await import('/scripts/sim/air.js');
  const { groundH } = await import('/scripts/render/world.js');
  const { cloudAt, cloudsRead } = await import('/scripts/world/sight.js');
  const { CB, CT } = await import('/scripts/render/gl.js');
  A.groundH = groundH;
  A.snow = 0; A.ice = 0;
  const parts = G.S.parts;
  const add = parts.add.bind(parts);
  parts.add = (x, y, z, vx, vy, vz, o) => {
    if (o && o.life === 1 && o.s0 === 1.4) A.snow++;
    if (o && o.life === 0.6 && o.s0 === 0.045) A.ice++;
    return add(x, y, z, vx, vy, vz, o);
  };
  // A long, even rock face near the start (snow puffs show against rock, not against
  // snow), level along its contour; the heading along it.
  A.ridge = () => {
    let best = null;
    for (let x = 2000; x < 20000; x += 250) for (let z = 4000; z < 22000; z += 250) {
      const gx = (groundH(x + 90, z) - groundH(x - 90, z)) / 180, gz = (groundH(x, z + 90) - groundH(x, z - 90)) / 180;
      const s = Math.hypot(gx, gz);
      if (s < 0.8 || s > 1.6) continue;
      // Along the slope: the direction (−gz, gx) as a heading (sin h, −cos h).
      const h = Math.atan2(-gz, -gx), dx = Math.sin(h), dz = -Math.cos(h), y = groundH(x, z);
      let worst = 0;
      for (let k = -3; k <= 6; k++) {
        const px = x + dx * 150 * k, pz = z + dz * 150 * k;
        worst = Math.max(worst, Math.abs(groundH(px, pz) - y), groundH(px + dz * 20, pz - dx * 20) - y, groundH(px - dz * 20, pz + dx * 20) - y);
      }
      if (!best || worst < best.worst) best = { x, z, s, h, worst };
    }
    return best;
  };
  A.cloud = () => {
    if (!cloudsRead()) return null;
    let best = null;
    for (let x = 0; x < 40960; x += 640) for (let z = 0; z < 40960; z += 640) for (let k = 0.1; k < 0.5; k += 0.1) {
      const y = CB + k * (CT - CB);
      const c = cloudAt(x, y, z);
      if (!best || c > best.c) best = { x, y, z, c };
    }
    return best;
  };
  // n steps: the simulation alone, the last `drawn` of them whole frames; low holds
  // the jet that high above the ground. Returns what the air showed.
  A.fly = (n, { low = 0, drawn = 8 } = {}) => {
    let rough = 0, lift = 0, load = 0, turned = 0;
    const me = G.S.me;
    for (let i = 0; i < n; i++) {
      if (low) me.pos.y = groundH(me.pos.x, me.pos.z) + low;
      if (i < n - drawn) G.sim(); else G.step();
      const a = A.air.air;
      rough = Math.max(rough, a.rough);
      if (Math.abs(a.lift) > Math.abs(lift)) lift = a.lift;
      load = Math.max(load, a.load);
      turned = Math.max(turned, 2 * Math.acos(Math.min(1, Math.abs(a.q.w))));
    }
    return { rough, lift, load, turned, agl: A.air.air.agl, live: G.S.parts.n, bank: Math.atan2(-me.r.y, me.u.y), climb: me.f.y, alive: me.alive, snow: A.snow, ice: A.ice, mode: G.S.mode };
  };
  return true;
};

test('the air: the stored level, the option, a low pass along a ridge and a run through cloud', async (t) => {
  await withPage(t, { width: 480, height: 270 }, async (h) => {
    await stubModels(h);
    await h.page.addInitScript(() => { localStorage.setItem('skarvel.air', '"wild"'); });
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    assert.equal(await h.eval(SETUP), true);
    assert.equal(await h.eval(() => A.air.air.level), 'wild', 'the stored level at start-up');

    // The option: Calm, then back to Wild, kept in storage.
    await h.eval(() => { document.querySelector('#tabs [data-tab="setup"]').click(); });
    await h.page.click('[data-o="air"] button[value="calm"]');
    assert.deepEqual(await h.eval(() => [A.air.air.level, localStorage.getItem('skarvel.air')]), ['calm', '"calm"']);
    await h.page.click('[data-o="air"] button[value="wild"]');
    assert.equal(await h.eval(() => A.air.air.level), 'wild');

    // A flight alone: no mission, nobody else.
    await h.eval(() => {
      G.start('waves');
      G.S.game = null;
      for (const p of [...G.S.planes]) if (p !== G.S.me) { p.dispose(); G.S.planes.splice(G.S.planes.indexOf(p), 1); }
      G.setView(0);
    });
    assert.equal(await h.eval(() => [G.S.mode, A.air.air.level].join()), 'play,wild', 'a reset keeps the level');

    // Along an even slope near the start, held 22 m above it at 300 m/s.
    const ridge = await h.eval(() => A.ridge());
    assert.ok(ridge.s > 0.3, `a steep slope: ${JSON.stringify(ridge)}`);
    // Free roll: easy flying's terrain pull-up would fight the hold.
    const low = (view) => h.eval(({ r, view }) => {
      G.setView(view);
      G.setAssist(false);
      A.snow = 0; A.ice = 0;
      G.S.me.place(r.x - Math.sin(r.h) * 300, A.groundH(r.x, r.z) + 22, r.z + Math.cos(r.h) * 300, r.h, 300);
      // A jump across the map: the air starts clean, as after a respawn.
      A.air.reset();
      return A.fly(100, { low: 22 });
    }, { r: ridge, view });
    const chase = await low(0);
    await h.shot('air-1-ridge-chase');
    assert.equal(chase.alive, true);
    assert.ok(chase.agl < 42, `low: ${chase.agl}`);
    assert.ok(chase.snow > 60, `snow curtains: ${chase.snow}`);
    assert.ok(chase.ice > 20, `ice specks: ${chase.ice}`);
    assert.ok(chase.rough > 0.4, `rough low over the slope: ${chase.rough}`);
    assert.ok(Math.abs(chase.lift) > 0.05, `lift or sink: ${chase.lift}`);
    assert.ok(chase.turned > 0.005 && chase.turned < 0.6, `the airframe moves in its path: ${chase.turned}`);
    const cockpit = await low(1);
    await h.shot('air-2-ridge-cockpit');
    assert.ok(cockpit.snow > 60, `snow from the cockpit: ${cockpit.snow}`);
    assert.equal(cockpit.ice, 0, 'no ice specks drawn in the cockpit view');

    // Through the thickest cloud found, in both views.
    const cloud = await h.eval(() => A.cloud());
    assert.ok(cloud && cloud.c > 0.3, `a cloud to fly through: ${JSON.stringify(cloud)}`);
    const through = (view) => h.eval(({ c, view }) => {
      G.setView(view);
      G.setAssist(true);
      A.snow = 0; A.ice = 0;
      G.S.me.place(c.x, c.y, c.z + 300, 0, 260);
      A.air.reset();
      return A.fly(120, { drawn: 6 });
    }, { c: cloud, view });
    const inCloud = await through(0);
    t.diagnostic(`ridge ${JSON.stringify(ridge)} chase ${JSON.stringify(chase)} cloud ${JSON.stringify(cloud)} in it ${JSON.stringify(inCloud)}`);
    await h.shot('air-3-cloud-chase');
    assert.ok(inCloud.rough > 0.3, `rough in cloud: ${inCloud.rough}`);
    assert.equal(inCloud.snow, 0, 'no snow up here');
    assert.ok(inCloud.ice > 10, `ice going past: ${inCloud.ice}`);
    await through(1);
    await h.shot('air-4-cloud-cockpit');
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
