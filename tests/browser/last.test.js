// Last Seat played through the page: three matches on one page, each started from the menu
// as a player starts it. A match's first pictures compile the shaders of thirty figures,
// twenty jets and the carrier in software; sharing the page, the later matches find most
// of them compiled.
//  - A match from the card: Play, the drop from the carrier, a jet hooked and pried open,
//    out on foot in the snow, the key list in the pause panel, and the result panel after
//    flying into the mountain.
//  - The storm: its wall seen from inside the eye and from out in the blizzard, and the sky
//    it darkens. The camera is placed by hand and the storm's frame run at 60 Hz before
//    each picture; the pictures are read back to check that the wall draws a textured
//    blizzard, neither nothing nor a flat block.
//  - The screen, at 960 x 540: the overlay read back from its canvas (the jet count in hot
//    red while jets are fewer than pilots, the map's disc with the storm outside the eye, a
//    ring round the jet in reach), the ride, the seat, the final's entrance and the result
//    panel's texts.
// The test console steps the game; pictures of each stage are kept in tests/artifacts/.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';
import { stubModels } from './boot-page.js';

// Steps the game (without drawing) in rounds until the page expression holds.
async function stepUntil(h, expr, seconds, hold = null) {
  const ok = await h.eval(({ expr, rounds, hold }) => {
    const done = new Function('return (' + expr + ');');
    for (let i = 0; i < rounds; i += 6) {
      if (done()) return true;
      if (hold) G.key[hold] = true;
      G.quiet(6, 1 / 60);
    }
    if (hold) delete G.key[hold];
    return done();
  }, { expr, rounds: Math.ceil(seconds * 60), hold });
  assert.ok(ok, `within ${seconds} s: ${expr}`);
}

// Back on the home screen the way a player gets there: the result panel's Main menu, or
// the pause panel's Quit to menu from a match.
async function home(h) {
  const mode = await h.eval(() => G.S.mode);
  if (mode === 'over') await h.page.click('#lquit');
  if (mode === 'play') await h.page.keyboard.press('KeyP');
  if (mode === 'play' || mode === 'pause') {
    await h.until("G.S.mode === 'pause'", 60000);
    // A frame under the pause panel, as the page's own loop draws while a player reaches
    // for Quit: the match's overlay is put away then, not by leaving it.
    await h.eval(() => G.step());
    await h.page.click('#pause [data-a="quit"]');
  }
  await h.until("G.S.mode === 'demo' && !document.getElementById('home').hidden", 60000);
  // The frame the page's own loop would draw next on the home screen.
  await h.eval(() => G.step());
}

// Starts a Last Seat match from the menu's card.
// Each match is drawn from a seed of its own, so a run meets the same rivals, jets and
// drop as the last one and a failure can be played again.
async function play(h, seed) {
  await h.page.click('#tabs [data-tab="menu"]');
  await h.page.click('#modes button[value="last"]');
  assert.equal(await h.eval(() => document.getElementById('mname').textContent), 'Last Seat');
  await h.eval(async (seed) => {
    const m = await import('/scripts/core/math.js');
    m.setRandom(m.seeded(seed));
  }, seed);
  await h.page.click('#play');
}

const state = (h) => h.eval(() => ({
  panels: [...document.getElementsByClassName('panel')].filter((p) => !p.hidden).map((p) => p.id),
  mode: G.S.mode, game: G.S.gameId, ph: window.LS.L.me ? window.LS.L.me.ph : '',
  pilots: window.LS.L.P.length, seat: document.body.classList.contains('seat'),
}));

// One drawn frame, then what the overlay says it drew and the colours of its canvas
// at the points asked (CSS pixels), each [r, g, b, a].
const look = (h, points = []) => h.eval((points) => {
  G.step(1 / 60);
  const cv = document.getElementById('show');
  const g = cv.getContext('2d');
  const k = cv.width / window.innerWidth;
  const px = (x, y) => [...g.getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data];
  const d = window.VW.drawn;
  const [x, y, w, hh] = d.jets;
  // The jet count's box: how many of its pixels are the hot red, and how many are drawn.
  const box = g.getImageData(Math.round(x * k), Math.round(y * k), Math.max(1, Math.round(w * k)), Math.max(1, Math.round(hh * k))).data;
  let hot = 0, ink = 0;
  for (let i = 0; i < box.length; i += 4) {
    if (box[i + 3] < 200) continue;
    ink++;
    if (Math.abs(box[i] - 255) < 24 && Math.abs(box[i + 1] - 106) < 24 && Math.abs(box[i + 2] - 61) < 24) hot++;
  }
  // The grab ring drawn in this frame: its most covered pixel round the circle.
  const m = d.marks;
  let ring = [0, 0, 0, 0];
  if (m.grab) {
    for (let a = 0; a < 8; a++) {
      for (const dr of [-1, 0, 1]) {
        const c = px(m.gx + (m.gr + dr) * Math.cos(a * 0.785), m.gy + (m.gr + dr) * Math.sin(a * 0.785));
        if (c[3] > ring[3]) ring = c;
      }
    }
  }
  return {
    hidden: cv.hidden, ratio: k, hot, ink, drawnHot: d.hot, map: { ...d.map }, marks: { ...d.marks }, ring,
    piloted: !!(window.LS.L.me.cand && window.LS.L.me.cand.pilot),
    pixels: points.map(([a, b]) => px(a, b)), pilots: window.LS.alive().length, jets: window.LS.jets().length,
  };
}, points);

// A pixel of about that colour; an antialiased line's may be half covered.
const near = (c, [r, g, b], e = 40, cover = 150) => Math.abs(c[0] - r) < e && Math.abs(c[1] - g) < e && Math.abs(c[2] - b) < e && c[3] > cover;

describe('Last Seat on the page', () => {
  let h = null;
  const kept = pageCheck(test, () => h);
  // A failure also lists what the page reported as errors.
  const check = (name, body) => kept(name, async () => {
    try {
      await body();
    } catch (err) {
      if (h && h.errors.length) err.message += '\npage errors:\n' + h.errors.join('\n');
      throw err;
    }
  });
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    await h.eval(async () => {
      window.LS = await import('/scripts/seat/game.js');
      window.VW = await import('/scripts/seat/view.js');
    });
  });
  after(async () => { if (h) await h.close(); });

  check('Last Seat from the home screen: the drop, a jet, on foot, the result', async () => {
    await home(h);
    await play(h, 1101);
    await h.eval(() => G.step());
    let s = await state(h);
    assert.deepEqual([s.panels, s.mode, s.game, s.pilots, s.ph, s.seat], [[], 'play', 'last', 30, 'fall', true]);
    await h.eval(() => { G.quiet(20, 1 / 60); G.step(); });
    // The first picture of a match draws thirty figures, twenty jets and the carrier for the first time.
    await h.shot('last-1-drop', { timeout: 360000 });

    // V hooks the jet in reach; Space pries its canopy open.
    await stepUntil(h, '!!window.LS.L.me.cand', 3);
    await h.eval(() => { G.hit.KeyV = true; G.quiet(1, 1 / 60); });
    assert.equal((await state(h)).ph, 'reel');
    await stepUntil(h, "window.LS.L.me.ph === 'ride'", 3);
    await stepUntil(h, "window.LS.L.me.ph === 'fly'", 3, 'Space');
    await h.eval(() => { G.quiet(30, 1 / 60); G.step(); });
    await h.shot('last-2-jet');

    // Out again, and down to the snow.
    await h.eval(() => { G.hit.KeyV = true; G.quiet(1, 1 / 60); });
    assert.equal((await state(h)).ph, 'fall');
    await h.eval(async () => {
      const { groundH } = await import('/scripts/render/world.js');
      const me = window.LS.L.me;
      me.pos.y = groundH(me.pos.x, me.pos.z) + 120;
      me.t = 5;
      // No empty jet is sent to catch this fall: the snow is the point here.
      me.adrift = true;
      me.wait = 1e9;
    });
    await stepUntil(h, "window.LS.L.me.ph === 'foot'", 20);
    await h.eval(() => { G.quiet(30, 1 / 60); G.step(); });
    await h.shot('last-3-foot');

    // The pause panel lists the mode's keys.
    await h.page.keyboard.press('KeyP');
    s = await state(h);
    assert.deepEqual([s.panels, s.mode], [['pause'], 'pause']);
    assert.ok(await h.eval(() => getComputedStyle(document.getElementById('kseat')).display !== 'none'), 'kseat shown');
    await h.shot('last-4-pause');
    await h.page.keyboard.press('KeyP');
    // Paused, a seated jet is held level: the dive below waits until play is back.
    await h.until("G.S.mode === 'play'", 60000);

    // Back in a jet, into the mountain: the result panel 2 s later. The flying aid's
    // ground-collision recovery pulls a jet out of this dive where the snow falls away
    // ahead, so it is off for the dive, as a player may set it, and back on after.
    const aid = await h.eval(() => G.S.assist);
    await h.eval(() => G.setAssist(false));
    await h.eval(async () => {
      const { groundH } = await import('/scripts/render/world.js');
      const { sit } = await import('/scripts/seat/seats.js');
      const L = window.LS.L;
      // A jet with a rival hooked to it or riding it would be stolen from under the player.
      const p = G.S.planes.find((q) => q !== L.dummy && q.alive && !q.pilot && !q.gs && !(q.rider && q.rider.host === q));
      sit(L.me, p);
      // Nose down at the snow 40 m below, diving at 150 m/s whatever the jet was doing.
      p.pos.y = groundH(p.pos.x, p.pos.z) + 40;
      p.q.setFromAxisAngle({ x: 1, y: 0, z: 0 }, -0.9).premultiply(p.q.clone().setFromAxisAngle({ x: 0, y: 1, z: 0 }, -2));
      p.axes();
      p.sp = Math.max(p.sp, 150);
      p.vel.copy(p.f).multiplyScalar(p.sp);
      window.crashJet = p;
    });
    const dive = () => h.eval(async () => {
      const { groundH } = await import('/scripts/render/world.js');
      const L = window.LS.L, p = window.crashJet;
      return { ph: L.me.ph, alive: L.me.alive, mine: G.S.me === p, jetAlive: p.alive, gs: p.gs,
        agl: Math.round(p.pos.y - groundH(p.pos.x, p.pos.z)), sp: Math.round(p.sp), mode: G.S.mode };
    });
    try {
      await stepUntil(h, '!window.LS.L.me.alive', 4).catch(async (err) => {
        err.message += ' ' + JSON.stringify(await dive());
        throw err;
      });
      await stepUntil(h, "G.S.mode === 'over'", 3);
    } finally {
      await h.eval((on) => G.setAssist(on), aid).catch(() => {});
    }
    s = await state(h);
    assert.deepEqual(s.panels, ['last']);
    const lines = await h.eval(() => ['lplace', 'lhow', 'lagain', 'lquit'].map((id) => document.getElementById(id).textContent));
    assert.match(lines[0], /^\d+(st|nd|rd|th)$/);
    assert.deepEqual(lines.slice(1), ['You flew into the mountain.', 'Go again', 'Main menu']);
    assert.ok(await h.eval(() => document.getElementById('lwatch').hidden));
    assert.match(await h.eval(() => localStorage.getItem('skarvel.last')), /^\{"runs":1,"wins":0,"place":\d+\}$/);
    await h.eval(() => G.step());
    await h.shot('last-5-result');
  });

  describe('the storm of a Last Seat match', () => {
    before(async () => {
      await home(h);
      await play(h, 2202);
      await h.eval(() => G.step());
      await h.until("G.S.mode === 'play' && G.S.gameId === 'last'", 60000);
      await h.eval(async () => {
        const [storm, game, link, last, rounds, gl, sky, world] = await Promise.all(['/scripts/seat/storm.js',
          '/scripts/seat/game.js', '/scripts/seat/link.js', '/scripts/modes/last.js', '/scripts/seat/rounds.js',
          '/scripts/render/gl.js', '/scripts/features/sky.js', '/scripts/render/world.js'].map((m) => import(m)));
        const { L } = game;
        // The match's own base light, as the mode hands it to the storm.
        const base = () => rounds.light(last.LIGHTS[Math.max(0, Math.min(2, Math.floor(Number(link.link.where[3]) || 0)))]);
        // The camera `far` m outside the wall (negative: inside) on the bearing `b` from
        // the eye, `up` m above the snow (and at least at the height y), looking at the point
        // `to` m further out, `pitch` up.
        const place = (far, b, up, to, pitch = 0.08, y = null) => {
          const cam = G.S.cam, r = L.zone.r + far;
          const x = L.zone.x + Math.cos(b) * r, z = L.zone.z + Math.sin(b) * r;
          cam.position.set(x, Math.max(world.groundH(x, z) + up, y === null ? -Infinity : y), z);
          cam.up.set(0, 1, 0);
          cam.lookAt(x + Math.cos(b) * to, cam.position.y + pitch * Math.abs(to), z + Math.sin(b) * to);
          cam.updateMatrixWorld();
          for (let i = 0; i < 600; i++) storm.frame(base(), 1 / 60);
        };
        // Mean luminance of 32 x 18 cells of the picture just drawn (0..255, top row first).
        const cells = () => {
          const R = G.S.R, gl = R.getContext();
          R.setRenderTarget(null);
          const w = gl.drawingBufferWidth, hh = gl.drawingBufferHeight, px = new Uint8Array(w * hh * 4);
          gl.readPixels(0, 0, w, hh, gl.RGBA, gl.UNSIGNED_BYTE, px);
          const out = new Array(32 * 18).fill(0), n = new Array(32 * 18).fill(0);
          for (let y = 0; y < hh; y++) for (let x = 0; x < w; x++) {
            const i = (y * w + x) * 4, c = (17 - Math.floor((y * 18) / hh)) * 32 + Math.floor((x * 32) / w);
            out[c] += 0.3 * px[i] + 0.59 * px[i + 1] + 0.11 * px[i + 2];
            n[c]++;
          }
          return out.map((v, i) => v / n[i]);
        };
        // The picture with the storm drawn, then without it.
        const draw = () => {
          const { wall, veil } = storm.meshes();
          for (let i = 0; i < 3; i++) G.draw(1 / 60);
          const on = cells();
          const seen = [wall.visible, veil.visible];
          wall.visible = veil.visible = false;
          G.draw(1 / 60);
          const off = cells();
          [wall.visible, veil.visible] = seen;
          G.draw(1 / 60);
          return { on, off, depth: storm.inside() };
        };
        // The bearing from the eye whose wall, seen from `far` m inside it at the height y,
        // the terrain hides least: the highest slope up to it is the lowest.
        const open = (far, y) => {
          let best = 0, low = Infinity;
          for (let k = 0; k < 24; k++) {
            const b = (k / 24) * 2 * Math.PI, r = L.zone.r - far;
            const x = L.zone.x + Math.cos(b) * r, z = L.zone.z + Math.sin(b) * r;
            let steep = -Infinity;
            for (let d = 200; d <= far; d += 200) {
              const h = world.groundH(x + Math.cos(b) * d, z + Math.sin(b) * d);
              steep = Math.max(steep, (h - y) / d);
            }
            if (steep < low) { low = steep; best = b; }
          }
          return best;
        };
        window.ST = { storm, L, base, place, draw, gl, sky, open };
      });
    });

    // How much of the picture the storm changed, and how uneven it is where it did.
    function changed({ on, off }) {
      const moved = on.map((v, i) => Math.abs(v - off[i]));
      const hit = on.filter((v, i) => moved[i] > 6);
      const mean = hit.reduce((s, v) => s + v, 0) / Math.max(1, hit.length);
      const spread = Math.sqrt(hit.reduce((s, v) => s + (v - mean) ** 2, 0) / Math.max(1, hit.length));
      // Neighbouring cells along rows: a flat block changes little from one to the next.
      let grain = 0, n = 0;
      for (let i = 0; i < on.length - 1; i++) {
        if (i % 32 === 31 || !(moved[i] > 6 && moved[i + 1] > 6)) continue;
        grain += Math.abs(on[i + 1] - on[i]);
        n++;
      }
      return { share: hit.length / on.length, mean, spread, grain: n ? grain / n : 0 };
    }

    check('from inside the eye, 3500 m from the wall: a blizzard wall behind the mountains, under the clouds', async () => {
      const r = await h.eval(() => { ST.place(-3500, ST.open(3500, 1800), 150, 1000, 0, 1800); return ST.draw(); });
      await h.shot('storm-inside');
      const l = changed(r);
      const seen = `${Math.round(l.share * 100)} % of the picture, spread ${l.spread.toFixed(1)}, grain ${l.grain.toFixed(2)}`;
      assert.equal(r.depth, 0, 'not in the storm');
      assert.ok(l.share > 0.15 && l.share < 0.95, `the wall covers ${seen}`);
      assert.ok(l.spread > 3 && l.grain > 0.8, `textured, not a flat block: ${seen}`);
      // The snow in front of it is left as it is.
      const low = r.on.slice(15 * 32).map((v, i) => Math.abs(v - r.off[15 * 32 + i]));
      assert.ok(low.filter((d) => d < 6).length > low.length / 2, `the snow in front of the wall is not covered: ${seen}`);
    });

    check('from out in the storm, 1200 m past the wall: a grey whiteout, and the sun at 0.18 of its light', async () => {
      const r = await h.eval(() => {
        ST.sky.relight(null);
        const own = ST.gl.U.uSunE.value.toArray();
        ST.place(1200, 2.4, 300, -1000);
        const b = ST.base();
        return { ...ST.draw(), own, sun: ST.gl.U.uSunE.value.toArray(), mul: b && b.sun ? b.sun : [1, 1, 1] };
      });
      await h.shot('storm-outside');
      assert.equal(r.depth, 1, 'deep in the storm');
      r.sun.forEach((v, i) => {
        const want = r.own[i] * r.mul[i] * 0.18;
        assert.ok(Math.abs(v - want) <= 1e-4 * Math.max(1, want), `sun channel ${i}: ${v} is the base ${want / 0.18} × 0.18`);
      });
      const l = changed(r);
      assert.ok(l.share > 0.9, `the blizzard covers ${Math.round(l.share * 100)} % of the picture`);
      assert.ok(l.mean > 40 && l.mean < 245, `a grey whiteout, mean ${l.mean.toFixed(0)}`);
    });

    check('Lights out: the sky goes dark over the eye, the sun at the twist\'s own fraction of its light', async () => {
      const r = await h.eval(async () => {
        const tw = await import('/scripts/seat/twists.js');
        const b = ST.open(3500, 1800);
        ST.place(-3500, b, 150, 1000, 0, 1800);
        const lit = ST.draw();
        ST.sky.relight(null);
        const own = ST.gl.U.uSunE.value.toArray();
        const ro = ST.L.ro, kept = [ro.ph, ro.tw.slice()];
        ro.ph = 'scramble';
        ro.tw.length = 0;
        ro.tw.push('dark');
        tw.timers.flick = 2;
        ST.place(-3500, b, 150, 1000, 0, 1800);
        const dark = ST.draw();
        const sun = ST.gl.U.uSunE.value.toArray();
        [ro.ph] = kept;
        ro.tw.length = 0;
        ro.tw.push(...kept[1]);
        ST.place(-3500, b, 150, 1000, 0, 1800);
        const mean = (c) => c.reduce((a, v) => a + v, 0) / c.length;
        return { own, sun, want: tw.DARK.sun, lit: mean(lit.on), dark: mean(dark.on), back: ST.gl.U.uSunE.value.toArray() };
      });
      await h.shot('storm-lights-out');
      r.sun.forEach((v, i) => {
        const want = r.own[i] * r.want[i];
        assert.ok(Math.abs(v - want) <= 1e-4 * Math.max(1, want), `sun channel ${i}: ${v}, want ${want}`);
      });
      assert.ok(r.dark < 0.5 * r.lit, `the picture darkens: mean ${r.dark.toFixed(0)} against ${r.lit.toFixed(0)} lit`);
      assert.ok(r.back[0] > 5 * r.sun[0], 'the light comes back once the twist is off');
    });

    check('Bombardment: a shell coming down draws its red ring on the snow', async () => {
      const r = await h.eval(async () => {
        const tw = await import('/scripts/seat/twists.js');
        const rounds = await import('/scripts/seat/rounds.js');
        const { groundH } = await import('/scripts/render/world.js');
        const cam = G.S.cam, L = ST.L;
        const x = L.zone.x + 400, z = L.zone.z - 300, y = groundH(x, z);
        // The ring lies level at its shell's height: on a slope the snow uphill would bury
        // part of it, so the shell comes down at the highest snow under its ring.
        let top = y;
        for (let j = 0; j < 24; j++) {
          const a = (j / 24) * 2 * Math.PI;
          top = Math.max(top, groundH(x + Math.cos(a) * 50, z + Math.sin(a) * 50));
        }
        // From above, the ring in the lower half of the picture, clear of the news in the middle.
        cam.position.set(x, y + 170, z + 110);
        cam.up.set(0, 1, 0);
        cam.lookAt(x, y + 40, z - 60);
        cam.updateMatrixWorld();
        const picture = () => {
          const R = G.S.R, gl = R.getContext(), trc = G.S.trc;
          // The tracer lines as a step fills them: the match's shells and bolts among them.
          trc.begin();
          rounds.lights(trc);
          trc.end();
          for (let i = 0; i < 3; i++) G.draw(1 / 60);
          R.setRenderTarget(null);
          const w = gl.drawingBufferWidth, hh = gl.drawingBufferHeight, px = new Uint8Array(w * hh * 4);
          gl.readPixels(0, 0, w, hh, gl.RGBA, gl.UNSIGNED_BYTE, px);
          return px;
        };
        tw.clearShells();
        const before = picture();
        tw.copyShell(x, z, top + 2);
        // Half a second before it lands: the ring has closed in and burns brightest.
        if (tw.shells.length) tw.shells[0].t = 0.5;
        const shells = tw.shells.length;
        const ring = picture();
        // Pixels the ring turned toward red: on dark rock it glows, on bright snow (near
        // white already) it can only tint, so the shift of red over green is what counts.
        let n = 0;
        for (let i = 0; i < ring.length; i += 4) {
          if ((ring[i] - ring[i + 1]) - (before[i] - before[i + 1]) > 12 && ring[i] >= before[i]) n++;
        }
        return { n, shells };
      });
      await h.shot('storm-shell-ring');
      await h.eval(async () => (await import('/scripts/seat/twists.js')).clearShells());
      assert.equal(r.shells, 1, 'one shell coming');
      assert.ok(r.n > 150, `the ring draws ${r.n} red pixels`);
    });

    check('at the wall itself, half in: the wall and the blizzard both seen, the stop takes them away', async () => {
      const r = await h.eval(() => { ST.place(60, 4.1, 200, -800); return ST.draw(); });
      await h.shot('storm-edge');
      assert.ok(r.depth > 0.5 && r.depth < 0.9, `depth ${r.depth}`);
      const stopped = await h.eval(() => {
        ST.storm.stop();
        const { wall, veil } = ST.storm.meshes();
        return [wall.visible, veil.visible, ST.storm.inside()];
      });
      assert.deepEqual(stopped, [false, false, 0]);
      assert.deepEqual(h.errors, []);
    });
  });

  check('Last Seat\'s screen from the drop to the results', async () => {
    await home(h);
    // The screen at 960 x 540: the page sizes its picture, HUD and overlay to the window anew.
    await h.page.setViewportSize({ width: 960, height: 540 });
    await h.until('G.S.W === 960 && G.S.H === 540 && innerWidth === 960', 60000);
    // The match above left its record: the result panel below is a first match's.
    await h.eval(() => localStorage.removeItem('skarvel.last'));
    assert.deepEqual(await h.eval(() => {
      const c = document.getElementById('show');
      return [c.previousElementSibling.id, c.getAttribute('aria-hidden'), getComputedStyle(c).pointerEvents, c.hidden];
    }), ['hud', 'true', 'none', true], 'the overlay right after the HUD, hidden from assistive technology and the pointer');

    await play(h, 3303);
    await h.eval(() => { G.step(); G.quiet(20, 1 / 60); });
    // Past the carrier's shot, falling with a jet in reach and in the picture.
    await stepUntil(h, 'window.LS.L.t > 2.8 && !!window.LS.L.me.cand', 6);
    let s = await look(h);
    for (let i = 0; i < 20 && !s.marks.grab; i++) s = await look(h);

    // Falling: the counts, the map, the ring round the jet in reach.
    assert.equal(s.hidden, false);
    assert.ok(s.jets < s.pilots, `${s.jets} jets for ${s.pilots} pilots`);
    assert.ok(s.drawnHot && s.ink > 20 && s.hot > 0.6 * s.ink, `the jet count in hot red: ${s.hot} of ${s.ink} pixels`);
    const { x, y, r, ex, ey, er } = s.map;
    // Down the disc's middle: the eye dark, the storm beyond its edge light.
    const edge = ey + er;
    assert.ok(edge > y - r && edge < y + r - 6, `the storm's edge inside the disc: ${edge} in ${y - r}..${y + r}`);
    const m = s.marks;
    assert.ok(m.grab && m.gr > 0, 'a grab ring');
    const points = [[x, y - r * 0.5], [x, Math.min(y + r - 3, edge + 6)], [x + r + 6, y]];
    s = await look(h, points);
    // The jet in reach may fly out of it by the next frame: the ring's colour is read off a
    // frame that draws one, after falling on to the next jet in reach if need be.
    for (let i = 0; i < 4 && !s.marks.grab; i++) {
      await stepUntil(h, '!!window.LS.L.me.cand', 6);
      s = await look(h, points);
      for (let j = 0; j < 20 && !s.marks.grab; j++) s = await look(h, points);
    }
    const [eye, storm, outside] = s.pixels;
    const ring = s.ring;
    assert.ok(near(eye, [8, 20, 34], 30), 'inside the eye, the disc\'s dark ground: ' + eye);
    assert.ok(storm[0] > eye[0] + 60 && storm[2] > eye[2] + 60, `outside the eye, the storm's light grey: ${storm} against ${eye}`);
    assert.equal(outside[3], 0, 'nothing beyond the disc');
    assert.ok(s.marks.grab && near(ring, s.piloted ? [255, 106, 61] : [143, 240, 164], 40, 60), 'the grab ring\'s colour: ' + ring);
    await h.shot('seat-screen-1-falling');

    // Riding, then in the seat: the HUD is the jet's, the overlay keeps to its edges.
    // V hooks a jet only while one is in reach, which the frames drawn above may have ended.
    await stepUntil(h, '!!window.LS.L.me.cand', 6);
    await h.eval(() => { G.hit.KeyV = true; G.quiet(1, 1 / 60); });
    await stepUntil(h, "window.LS.L.me.ph === 'ride'", 3);
    await h.eval(() => G.quiet(4, 1 / 60));
    await look(h);
    await h.shot('seat-screen-2-riding');
    await stepUntil(h, "window.LS.L.me.ph === 'fly'", 3, 'Space');
    await h.eval(() => G.quiet(30, 1 / 60));
    s = await look(h);
    assert.equal(s.hidden, false);
    // The nerve block and the map keep clear of the HUD's blocks.
    const crossing = await h.eval(() => {
      const d = window.VW.drawn, m = d.map;
      const mine = { nerve: d.nerve, map: [m.x - m.r, m.y - m.r, 2 * m.r, 2 * m.r] };
      const hud = G.hudRects().blocks;
      const meet = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
      const out = [];
      for (const [n, r] of Object.entries(mine)) for (const [k, b] of Object.entries(hud)) if (meet(r, b)) out.push(`${n} over ${k}`);
      return out;
    });
    assert.deepEqual(crossing, []);
    await h.shot('seat-screen-3-flying');

    // The final's entrance: three finalists coming in.
    await h.eval(() => {
      const { L } = window.LS;
      L.ro.ph = 'intro';
      L.ro.len = 7;
      L.ro.t = 3.6;
      L.ro.tw.length = 0;
      L.ro.cast = L.P.filter((P) => !P.me && P.alive).slice(0, 3);
      L.ro.cast[0].stole = true;
    });
    await look(h);
    await h.shot('seat-screen-4-entrance');

    // Out: the result panel 2 s later, its lines as text.
    await h.eval(async () => {
      const { die } = await import('/scripts/seat/bodies.js');
      const me = window.LS.L.me;
      me.steals = 2;
      me.kills = 0;
      me.downs = 1;
      die(me, 'mountain');
    });
    await stepUntil(h, "G.S.mode === 'over'", 3);
    const panel = await h.eval(() => ({
      texts: ['lround', 'lplace', 'lhow', 'lbest'].map((id) => document.getElementById(id).textContent),
      what: [...document.getElementById('lwhat').children].map((e) => [e.tagName, e.firstChild.tagName, e.textContent]),
      held: document.getElementById('lagain').disabled,
      hidden: document.getElementById('show').hidden,
    }));
    const [round, place, how, best] = panel.texts;
    assert.equal(round, 'Out in the final');
    assert.match(place, /^\d+(st|nd|rd|th)$/);
    assert.equal(how, 'You flew into the mountain.');
    assert.equal(best, '');
    assert.deepEqual(panel.what, [['SPAN', 'B', '2jets stolen'], ['SPAN', 'B', '1jet shot down']]);
    assert.ok(panel.held, 'the buttons held at first');
    await h.until('document.activeElement && document.activeElement.id === "lagain" && !document.activeElement.disabled', 10000);
    await h.eval(() => G.step());
    assert.equal(await h.eval(() => document.getElementById('show').hidden), true, 'no overlay over the results');
    await h.shot('seat-screen-5-results');
  });
});
