// The bases in the real page through the ?test console: every base from 3 km out on
// the glide path, Northlight at night and wrecked, the crew and the jet's shadow up
// close, the set pieces; pixel checks of the runway layout against its JavaScript
// mirror. Screenshots are kept in tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs/promises';
import { withPage, ARTIFACTS } from './harness.js';
import { stubModels } from './boot-page.js';

test('the shader layout at 200 strip points equals its JavaScript mirror', async (t) => {
  await withPage(t, { width: 64, height: 64 }, async (h) => {
    await h.goto('/test/bases.html');
    await h.until('window.T && T.ready');
    // A seeded spread over the strip, apron and taxiways, edges included.
    const pts = [];
    let s = 12345;
    const r = () => ((s = (s * 16807) % 2147483647) / 2147483647);
    for (let i = 0; i < 150; i++) pts.push([(r() * 2 - 1) * 1250, -40 + r() * 200]);
    // and 50 on the paint: edge lines, dashes, bars, aiming blocks, taxi lines
    for (let i = 0; i < 10; i++) {
      pts.push([-1000 + 200 * i, (i % 2 ? -1 : 1) * (21.8 + (r() - 0.5) * 0.6)]);
      pts.push([-1050 + 60 * i + r() * 40, (r() - 0.5) * 0.8]);
      pts.push([(i % 2 ? -1 : 1) * (1122 + (r() - 0.5) * 28), (r() - 0.5) * 40]);
      pts.push([-850 + (r() - 0.5) * 44, (i % 2 ? -1 : 1) * (6 + 6 * r())]);
      pts.push(i % 2 ? [-1000 + 200 * i, 97 + (r() - 0.5) * 0.6] : [(r() - 0.5) * 0.6, 22 + 96 * r()]);
    }
    const { gpu, js } = await h.eval((p) => T.layout(p), pts);
    let worst = 0, at = -1;
    js.forEach((v, i) => v.forEach((x, k) => { const d = Math.abs(x - gpu[i * 4 + k]); if (d > worst) { worst = d; at = i; } }));
    t.diagnostic(`largest difference ${worst} at ${JSON.stringify(pts[at])}`);
    assert.ok(worst < 0.02, `GPU and JS differ by ${worst} at ${JSON.stringify(pts[at])}`);
    const painted = js.filter((v) => v[2] > 0.5 || v[3] > 0.5).length, paved = js.filter((v) => v[0] > 0.5 || v[1] > 0.5).length;
    assert.ok(paved > 90 && painted > 30, `the points cover the paint: ${paved} paved, ${painted} painted`);
    assert.deepEqual(h.errors, []);
  });
});

// Software rendering on a busy machine: screenshots get more time than the default.
async function shot(h, name) {
  await fs.mkdir(ARTIFACTS, { recursive: true });
  await h.page.screenshot({ path: path.join(ARTIFACTS, name + '.png'), timeout: 180000 });
}

// Page helpers: place the jet on a base's glide path, draw, look at lights.
const SETUP = async () => {
  const B = (window.B = { ...(await import('/scripts/world/base.js')) });
  const M = (window.MD = await import('/scripts/things/models.js'));
  const { U } = await import('/scripts/render/gl.js');
  window.UU = U;
  const S = G.S;
  B.alone = () => {
    // Endless waves, then no mission: Last Seat's drop would leave its fade and carrier behind.
    G.start('waves');
    S.game = null;
    for (const p of [...S.planes]) if (p !== S.me) { p.dispose(); S.planes.splice(S.planes.indexOf(p), 1); }
    G.setView(0);
    G.setAssist(false);
  };
  // The jet at `back` metres before touchdown on base i's path, wings level along the runway.
  B.onPath = (i, back, dy = 0) => {
    const b = B.BASES[i], a = B.TD - back;
    const p = B.world(b, a, 0, B.pathY(a) + dy, S.me.pos, {});
    S.me.place(p.x, p.y, p.z, b.h, 75);
    return p;
  };
  B.hold = (p, n) => { for (let i = 0; i < n; i++) { S.me.pos.set(p.x, p.y, p.z); G.step(); } };
  return true;
};

test('the bases in the page: approaches, night, wrecks, crew, the jet\'s shadow and the set pieces', async (t) => {
  await withPage(t, { width: 480, height: 270 }, async (h) => {
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    assert.equal(await h.eval(SETUP), true);
    await h.eval(() => B.alone());

    // Every base from 3 km out on the glide path.
    for (let i = 0; i < 4; i++) {
      const name = await h.eval((i) => { G.setView(1); const p = B.onPath(i, 3000); B.hold(p, 3); G.setView(0); B.hold(p, 1); G.setView(1); B.hold(p, 1); return G.S.base.at.name; }, i);
      assert.equal(name, ['Northlight', 'Glacier', 'Anvil', 'Frostgate'][i]);
      await shot(h, `bases-1-approach-${name}`);
    }

    // The glide-slope lights seen from the cockpit on the path at 200 m.
    await h.eval(() => { const p = B.onPath(0, 200); G.setView(1); B.hold(p, 3); });
    await shot(h, 'bases-2-glide-slope');

    // Northlight at night.
    await h.eval(() => {
      G.setView(1);
      const p = B.onPath(0, 1500);
      UU.uNight.value = 1;
      UU.uSunE.value.setScalar(0.02);
      UU.uAmb.value.setScalar(0.05);
      B.hold(p, 4);
    });
    await shot(h, 'bases-3-night');
    await h.eval(() => { G.setView(0); UU.uNight.value = 0; UU.uSunE.value.setRGB(20.5, 18.1, 15.2); UU.uAmb.value.setRGB(2, 3, 5); });

    // A wrecked base: the hangar, tower and dome down at Northlight, seen from above the apron.
    const wrecked = await h.eval(() => {
      for (const k of ['hangar', 'tower', 'dome']) G.S.base.wreck(B.BLD.findIndex((b) => b.kind === k));
      const b = B.BASES[0];
      const p = B.world(b, -150, 60, B.HB + 120, G.S.me.pos, {});
      G.S.me.place(p.x, p.y, p.z, b.h + 1.2, 75);
      B.hold(p, 4);
      return G.S.base.g.children.filter((m) => m.name === 'static:charcoal').length;
    });
    assert.equal(wrecked, 1);
    await shot(h, 'bases-4-wrecked');
    await h.eval(() => G.S.base.wreck(-1));

    // The crew by the parked jets, and the jet's own shadow on the apron.
    const crew = await h.eval(() => {
      const b = B.BASES[0];
      const p = B.world(b, -60, 40, B.HB + 14, G.S.me.pos, {});
      G.S.me.place(p.x, p.y, p.z, b.h + 1.4, 60);
      B.hold(p, 6);
      return G.S.base.g.getObjectByName('crew').visible;
    });
    assert.equal(crew, true);
    await shot(h, 'bases-5-crew');
    const shadowOn = await h.eval(() => {
      const b = B.BASES[0];
      const p = B.world(b, 200, 0, B.HB + 25, G.S.me.pos, {});
      G.S.me.place(p.x, p.y, p.z, b.h, 70);
      B.hold(p, 4);
      return UU.uJetOn.value;
    });
    assert.equal(shadowOn, 1, 'the jet shadow is on low over the strip');
    await shot(h, 'bases-6-jet-shadow');

    // Every set piece, parked over the strip in front of the camera.
    for (const name of ['bomber', 'radarSite', 'leviathan', 'helicopter', 'survivor']) {
      const ok = await h.eval((name) => {
        const b = B.BASES[0], S = G.S;
        const far = { bomber: 90, radarSite: 60, leviathan: 520, helicopter: 30, survivor: 16 }[name];
        const cam = B.world(b, -400, 0, B.HB + (name === 'leviathan' ? 160 : 12), S.me.pos, {});
        S.me.place(cam.x, cam.y, cam.z, b.h, 60);
        const g = MD[name](S.env, name === 'helicopter' ? {} : undefined);
        const at = B.world(b, -400 + far, 0, B.HB + (name === 'leviathan' ? 160 : name === 'radarSite' || name === 'survivor' ? 0 : 8), S.me.pos, {});
        g.position.set(at.x, at.y, at.z);
        g.rotation.y = -b.h + (name === 'bomber' || name === 'leviathan' ? 2.2 : 0.6);
        S.scene.add(g);
        G.setView(3);
        for (let i = 0; i < 4; i++) {
          S.me.pos.set(cam.x, cam.y, cam.z);
          if (g.userData.spin) g.userData.spin(1 / 60, i / 60);
          if (g.userData.person) g.userData.person.play('hang', i / 60);
          S.cam.position.set(cam.x, cam.y, cam.z);
          S.cam.lookAt(at.x, at.y + (name === 'leviathan' ? 0 : 3), at.z);
          G.draw();
        }
        window.__piece = g;
        return true;
      }, name);
      assert.ok(ok);
      await shot(h, `bases-7-piece-${name}`);
      await h.eval(() => { MD.free(window.__piece); G.setView(0); });
    }
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});

// The glide-slope bar seen down the path through a narrow lens, so each light is
// several pixels wide: each light's point is projected with the same camera and the
// brightest pixel around it read off the drawn picture. At night the snow around the
// bar is dark and cannot pass for a white light.
const GLIDE = async () => {
  const S = G.S;
  B.glideLook = (i, back, dDeg, fov) => {
    const b = B.BASES[i], c = S.cam;
    const y = B.pathY(B.TD) + Math.tan(((4.5 + dDeg) * Math.PI) / 180) * back;
    const cam = B.world(b, B.TD - back, 0, y, S.me.pos, {});
    // The jet above and behind the camera, out of the picture.
    const jet = B.world(b, B.TD - back - 400, 0, y + 150, S.me.pos, {});
    const mid = B.world(b, B.TD, -41.5, B.HB + 0.9, S.me.pos, {});
    c.fov = fov;
    c.updateProjectionMatrix();
    c.up.set(0, 1, 0);
    c.position.set(cam.x, cam.y, cam.z);
    c.lookAt(mid.x, mid.y, mid.z);
    c.updateMatrixWorld();
    for (let k = 0; k < 4; k++) { S.me.place(jet.x, jet.y, jet.z, b.h, 75); G.sim(); G.draw(); }
    const gl = document.getElementById('gl');
    const W = gl.width, H = gl.height;
    const cv = document.createElement('canvas');
    cv.width = W; cv.height = H;
    const cx = cv.getContext('2d', { willReadFrequently: true });
    cx.drawImage(gl, 0, 0);
    const v = c.position.clone(), at = [], out = [];
    for (let k = 0; k < 4; k++) {
      const p = B.world(b, B.TD, -34 - 5 * k, B.HB + 0.8, S.me.pos, {});
      v.set(p.x, p.y, p.z).project(c);
      at.push([Math.round(((v.x + 1) / 2) * W), Math.round(((1 - v.y) / 2) * H)]);
    }
    // A band across each light reaching 0.4 of the way to its neighbours: the
    // brightest pixel in it, and the reddest lit one (a red core burns out pale).
    const half = Math.max(3, Math.floor(0.4 * Math.abs(at[1][0] - at[0][0])));
    for (const [px, py] of at) {
      const d = cx.getImageData(px - half, py - 3, 2 * half + 1, 7).data;
      let best = -1, bright = [0, 0, 0], red = -1, reddest = [0, 0, 0];
      for (let q = 0; q < d.length; q += 4) {
        const r = d[q], g = d[q + 1], bl = d[q + 2], sum = r + g + bl, chroma = r - Math.max(g, bl);
        if (sum > best) { best = sum; bright = [r, g, bl]; }
        if (r > 150 && chroma > red) { red = chroma; reddest = [r, g, bl]; }
      }
      out.push({ px, py, bright, reddest });
    }
    return { deg: B.glideAngle(b, c.position), lights: out };
  };
  return true;
};

// Red: somewhere a strong red well above green and blue; white: a bright core with
// every channel strong and no red anywhere around it.
const colourOf = ({ bright, reddest: [r, g, b] }) =>
  r > 150 && r - Math.max(g, b) > 0.3 * r ? 'red'
    : Math.min(...bright) > 180 && r - Math.max(g, b) < 0.15 * r ? 'white' : 'other';

test('the glide-slope lights read two white and two red on the path, four red below it and four white above', async (t) => {
  // Tall: far streaks are drawn no narrower than a share of the picture's height
  // whatever the lens, so only a tall picture keeps the four apart at 1.5 km.
  await withPage(t, { width: 640, height: 1080 }, async (h) => {
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    assert.equal(await h.eval(SETUP), true);
    assert.equal(await h.eval(GLIDE), true);
    await h.eval(() => {
      B.alone();
      G.setView(3);
      UU.uNight.value = 1;
      UU.uSunE.value.setScalar(0.02);
      UU.uAmb.value.setScalar(0.05);
    });
    const cases = [
      { back: 1500, dDeg: 0, fov: 2, want: ['white', 'white', 'red', 'red'] },
      { back: 600, dDeg: 0, fov: 4, want: ['white', 'white', 'red', 'red'] },
      { back: 1500, dDeg: -1, fov: 2, want: ['red', 'red', 'red', 'red'] },
      { back: 1500, dDeg: 1, fov: 2, want: ['white', 'white', 'white', 'white'] },
    ];
    const results = [];
    for (const c of cases) {
      const got = await h.eval((c) => B.glideLook(0, c.back, c.dDeg, c.fov), c);
      t.diagnostic(`${c.back} m, ${c.dDeg}°: ${got.deg.toFixed(3)}° ${JSON.stringify(got.lights)}`);
      await shot(h, `bases-8-glide-${c.back}-${c.dDeg}`);
      results.push(got.lights.map(colourOf));
    }
    for (const [k, c] of cases.entries()) {
      assert.deepEqual(results[k], c.want, `${c.back} m out, ${c.dDeg}° off the path`);
    }
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
