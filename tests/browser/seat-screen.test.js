// Last Seat's screen on the real page: a match from the drop, the overlay read back
// from its canvas (the jet count in hot red while jets are fewer than pilots, the
// map's disc with the storm outside the eye, a ring round the jet in reach), the
// ride, the seat, the final's entrance and the result panel's texts. Pictures of
// falling, riding, the entrance and the results are kept in tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';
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

test('Last Seat\'s screen from the drop to the results', async (t) => {
  await withPage(t, { width: 960, height: 540 }, async (h) => {
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 180000);
    await h.eval(async () => {
      window.LS = await import('/scripts/seat/game.js');
      window.VW = await import('/scripts/seat/view.js');
    });
    assert.deepEqual(await h.eval(() => {
      const c = document.getElementById('show');
      return [c.previousElementSibling.id, c.getAttribute('aria-hidden'), getComputedStyle(c).pointerEvents, c.hidden];
    }), ['hud', 'true', 'none', true], 'the overlay right after the HUD, hidden from assistive technology and the pointer');

    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="last"]');
    await h.page.click('#play');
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
    s = await look(h, [[x, y - r * 0.5], [x, Math.min(y + r - 3, edge + 6)], [x + r + 6, y]]);
    const [eye, storm, outside] = s.pixels;
    const ring = s.ring;
    assert.ok(near(eye, [8, 20, 34], 30), 'inside the eye, the disc\'s dark ground: ' + eye);
    assert.ok(storm[0] > eye[0] + 60 && storm[2] > eye[2] + 60, `outside the eye, the storm's light grey: ${storm} against ${eye}`);
    assert.equal(outside[3], 0, 'nothing beyond the disc');
    assert.ok(s.marks.grab && near(ring, s.piloted ? [255, 106, 61] : [143, 240, 164], 40, 60), 'the grab ring\'s colour: ' + ring);
    await h.shot('seat-screen-1-falling');

    // Riding, then in the seat: the HUD is the jet's, the overlay keeps to its edges.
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
