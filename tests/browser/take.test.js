// One Take played through the page: the card, Play, the valley with four jets and no
// HUD, the overlay's clock and first keys, the day's route the same as Node builds it,
// twenty seconds hands off between the walls; then out of the jet: V, the ring and
// "V" chip on the jet within reach, the grab, the ride, Space stealing it (the chain
// and its notices), F blowing one up; a fall cut to "Take 2" on black; Backspace
// starting over, and a five-second take ending on its result page. The test console
// steps the game; screenshots are kept in tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';
import { stubModels } from './boot-page.js';
import * as W from '../page/fixtures/world.js';
import { Route } from '../../page/scripts/take/route.js';

// The run as the page holds it.
const state = (h) => h.eval(async () => {
  const { K } = await import('/scripts/take/run.js');
  const me = G.me;
  const f = { x: me.vel.x, z: me.vel.z };
  const ahead = G.planes.filter((p) => p.foe && p.alive && !p.gone)
    .filter((p) => (p.pos.x - me.pos.x) * f.x + (p.pos.z - me.pos.z) * f.z > 0).length;
  const a = K.R ? K.R.at(K.s, me.pos) : null;
  return {
    panels: [...document.getElementsByClassName('panel')].filter((p) => !p.hidden).map((p) => p.id),
    mode: G.S.mode, game: G.S.gameId, on: K.on, ph: K.ph, run: K.run, takes: K.takes, lat: K.lat,
    room: a ? (K.lat >= 0 ? a.right : a.left) + 40 : 0, noHud: G.ask('noHud') === true,
    foes: G.planes.filter((p) => p.foe && p.alive && !p.gone).length, ahead,
    seed: K.R ? K.R.seed : null, sum: K.R ? K.R.sum() : null,
  };
});

// Steps the game without drawing, in rounds, until the page expression holds.
async function stepUntil(h, expr, seconds) {
  const ok = await h.eval(({ expr, rounds }) => {
    const done = new Function('return (' + expr + ');');
    for (let i = 0; i < rounds; i += 15) {
      if (done()) return true;
      G.quiet(15, 1 / 60);
    }
    return done();
  }, { expr, rounds: Math.ceil(seconds * 60) });
  assert.ok(ok, `within ${seconds} s: ${expr}`);
}

// One drawn frame, then what the overlay says it drew, the run, and the colours of
// its canvas at the points asked (CSS pixels), each [r, g, b, a].
const look = (h, points = []) => h.eval((points) => {
  G.step(1 / 60);
  const cv = document.getElementById('show');
  const g = cv.getContext('2d');
  const k = cv.width / window.innerWidth;
  const px = (x, y) => [...g.getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data];
  const d = window.TS.drawn, K = window.TK;
  // The grab ring: its most covered pixel round the circle.
  let ring = [0, 0, 0, 0];
  if (d.grab) {
    for (let i = 0; i < 32; i++) {
      const a = (i / 32) * 2 * Math.PI, c = px(d.gx + d.gr * Math.cos(a), d.gy + d.gr * Math.sin(a));
      if (c[3] > ring[3]) ring = c;
    }
  }
  const texts = (l) => (l ? l.map((e) => e[1]) : null);
  return {
    hidden: cv.hidden, on: d.on, wipe: d.wipe, grab: d.grab, vchip: d.vchip, clock: d.clock, notices: d.notices,
    hints: texts(d.hints), ring, pixels: points.map(([x, y]) => px(x, y)),
    ph: K.ph, takes: K.takes, cand: !!K.cand, chain: K.chain ? K.chain.n : 0, pops: Array.isArray(K.pops) ? K.pops.length : 0,
    list: { ...K.list }, score: K.score, W: window.innerWidth, H: window.innerHeight,
  };
}, points);

// A pixel of about that colour; an antialiased line's may be half covered.
const near = (c, [r, g, b], e = 40, cover = 150) => Math.abs(c[0] - r) < e && Math.abs(c[1] - g) < e && Math.abs(c[2] - b) < e && c[3] > cover;
const HOT = [255, 106, 61], GOLD = [255, 200, 61];

// Falls until a jet is in reach and grabs it, until riding (or the answer says where
// the player ended up instead).
const grab = (h) => h.eval(() => {
  const K = window.TK;
  for (let i = 0; i < 300; i++) {
    if (K.ph === 'ride') return 'ride';
    if (K.ph === 'leap' && K.cand && K.t > 0.15) G.hit.KeyV = true;
    G.quiet(1, 1 / 60);
  }
  return `${K.ph} after 5 s, ${K.cand ? 'a jet' : 'none'} in reach`;
});

// Taps a key for one step of the game.
const tap = (h, code) => h.eval((code) => { G.hit[code] = true; G.key[code] = true; G.quiet(1, 1 / 60); delete G.key[code]; }, code);

test('One Take from the card to its result', async (t) => {
  await withPage(t, { width: 640, height: 360 }, async (h) => {
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    await h.eval(async () => {
      window.TS = await import('/scripts/take/show.js');
      window.TK = (await import('/scripts/take/run.js')).K;
      window.TL = await import('/scripts/take/leap.js');
    });

    // The card, then Play.
    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="take"]');
    assert.equal(await h.eval(() => document.getElementById('mname').textContent), 'One Take');
    const front = await h.eval(() => {
      G.step();
      const ul = document.getElementById('mnotes');
      return [document.getElementById('tbest').textContent, ul.hidden, ul.children.length];
    });
    assert.deepEqual(front, ['What the director wants today:', false, 3], 'the day\'s notes on the card');
    await h.shot('take-0-card');
    await h.page.click('#play');
    let s = await state(h);
    assert.deepEqual([s.panels, s.mode, s.game, s.on, s.ph, s.noHud], [[], 'play', 'take', true, 'fly', true]);
    assert.equal(s.foes, 4);
    assert.equal(s.ahead, 3, 'three ahead, one behind');

    // The same valley as Node builds from the same seed on the same terrain.
    W.heights(W.terrain());
    assert.equal(s.sum, new Route(s.seed).sum(), `route of ${s.seed}`);

    // The overlay: the clock at three minutes, the first keys while they are not known.
    let v = await look(h);
    assert.deepEqual([v.hidden, v.on, v.wipe], [false, true, false], 'the overlay shown');
    assert.ok(v.clock === '3:00' || v.clock === '2:59', `the clock reads ${v.clock}`);
    assert.deepEqual(v.hints, ['Steer', 'Shoot', 'Missile']);
    // The music: its four layers rendered once, 15 s each at 32 kHz, and playing.
    const music = await h.eval(async () => {
      const beat = await import('/scripts/take/beat.js');
      window.BEAT = beat;
      const bufs = await beat.make();
      return (bufs || []).map((b) => [b.sampleRate, Math.round(b.duration * 1000) / 1000]);
    });
    assert.deepEqual(music, [[32000, 15], [32000, 15], [32000, 15], [32000, 15]]);
    await h.until('window.BEAT.music().playing', 60000);
    await h.shot('take-1-valley');

    // Twenty seconds without a key: between the walls, still the first take. The
    // hunters' hits are kept off (a hit throws the player out): this is about the walls.
    let worst = 0;
    for (let i = 0; i < 8; i++) {
      await h.eval(() => { window.TK.safe = 3; G.quiet(150, 1 / 60); });
      s = await state(h);
      worst = Math.max(worst, Math.abs(s.lat) - s.room);
      assert.deepEqual([s.mode, s.takes, s.ph], ['play', 1, 'fly'], `at ${s.run.toFixed(1)} s`);
    }
    assert.ok(worst < 90, `${worst} m beyond the room`);
    await h.eval(() => G.step());
    await h.shot('take-2-twenty-seconds');

    // Out of the jet. V jumps; the jet within reach gets the ring and the "V" chip.
    await tap(h, 'KeyV');
    v = await look(h);
    assert.equal(v.ph, 'leap', 'V jumps out');
    await stepUntil(h, 'window.TK.cand || window.TK.ph !== "leap"', 4);
    v = await look(h);
    for (let i = 0; i < 20 && v.ph === 'leap' && !v.grab; i++) v = await look(h);
    assert.ok(v.grab && v.vchip, 'a ring and a "V" chip on the jet within reach');
    assert.ok(near(v.ring, HOT, 40, 60) || near(v.ring, GOLD, 40, 60), `the ring's colour: ${v.ring}`);
    assert.deepEqual(v.hints, ['Grab on']);
    await h.shot('take-4-in-reach');

    // The grab, the ride: the three choices.
    assert.equal(await grab(h), 'ride');
    v = await look(h);
    assert.deepEqual(v.hints, ['Steal it', 'Blow it up', 'Jump off']);
    await h.shot('take-5-riding');

    // Space steals it: back in a jet, the chain running with its notices.
    await tap(h, 'Space');
    await stepUntil(h, "window.TK.ph === 'fly'", 3);
    v = await look(h);
    assert.ok(v.chain >= 3 && v.pops >= 3 && v.notices >= 1, `a chain of ${v.chain}, ${v.pops} notices, ${v.notices} drawn`);
    assert.ok(v.list.steal >= 1, 'the steal counted');
    await h.shot('take-6-stolen');

    // F on the next one blows it up from its own back.
    await tap(h, 'KeyV');
    assert.equal(await grab(h), 'ride', 'the second grab');
    await tap(h, 'KeyF');
    await stepUntil(h, 'window.TK.list.bomb >= 1', 3);
    v = await look(h);
    assert.equal(v.takes, 1, 'still the first take');

    // A fall into the snow: the take is cut, "Take 2" on black. Six catches are on
    // record, so the cable no longer saves a fall; diving, jumping off whatever
    // catches the player, down he goes.
    const black = await h.eval(async () => {
      const K = window.TK;
      const { best } = await import('/scripts/take/stunts.js');
      best.set({ leaps: 6 });
      for (let i = 0; i < 1800 && K.ph !== 'wipe'; i++) {
        if (K.ph !== 'leap' && K.ph !== 'reel' && K.t > 0.2) G.hit.KeyV = true;
        G.key.ArrowDown = true;
        G.quiet(1, 1 / 60);
      }
      delete G.key.ArrowDown;
      // Frame by frame: the screen is black from 0.16 s into the cut until the next take.
      for (let i = 0; i < 300 && K.ph === 'wipe' && !(K.t > 0.18); i++) G.quiet(1, 1 / 60);
      return K.ph === 'wipe' && K.t > 0.18;
    });
    assert.ok(black, 'the cut lasts past its fade to black');
    v = await look(h, [[20, 20], [60, 60]]);
    assert.deepEqual([v.ph, v.wipe, v.takes], ['wipe', true, 1], 'cut, before the next take');
    for (const c of v.pixels) assert.ok(near(c, [5, 9, 13], 6, 250), `black round the words: ${c}`);
    await h.shot('take-7-take-two');
    await stepUntil(h, "window.TK.ph === 'fly'", 3);
    v = await look(h);
    assert.deepEqual([v.takes, v.wipe], [2, false], 'the second take');

    // Backspace starts over.
    await h.eval(async () => { const { K } = await import('/scripts/take/run.js'); K.length = 5; });
    await h.page.keyboard.press('Backspace');
    await h.eval(() => { G.step(); G.step(); });
    s = await state(h);
    assert.ok(s.on && s.run < 0.2 && s.mode === 'play', `run at ${s.run} s after Backspace`);

    // A five-second take ends on the panel `take`.
    await stepUntil(h, "G.S.mode === 'over'", 9);
    s = await state(h);
    assert.deepEqual(s.panels, ['take']);
    assert.equal(await h.eval(() => document.getElementById('tgrade').textContent), 'Extra');
    // The result page: the score counted up, the way to the next grade, the buttons
    // back after a moment with the first focused; the overlay hidden.
    const r = await h.eval(() => ({ score: window.TK.result.score, hidden: document.getElementById('show').hidden }));
    const want = r.score.toLocaleString('en-US');
    await h.until(`document.getElementById('tscore').textContent === ${JSON.stringify(want)}`, 10000);
    await h.until('!document.querySelector("#take button").disabled && document.activeElement === document.querySelector("#take button")', 10000);
    const page = await h.eval(() => ['thow', 'ttakes'].map((id) => document.getElementById(id).textContent));
    assert.match(page[0], /^[\d,]+ more and you're the stunt double\.$/);
    assert.equal(page[1], '');
    assert.equal(await h.eval(() => document.getElementById('tnotes').children.length), 3);
    // The day's notes with the done one marked, as the card and the result page list them.
    const marked = await h.eval(async () => {
      const { best } = await import('/scripts/take/stunts.js');
      const { list } = await import('/scripts/take/notes.js');
      const day = window.TK.result.day, ids = list(day).map((n) => n.id);
      const keep = best.get();
      best.set({ nd: day, notes: [ids[1]] });
      const ul = document.createElement('ul');
      window.TS.tell(ul, day);
      best.set({ nd: keep.nd, notes: keep.notes });
      return [...ul.children].map((li) => li.className);
    });
    assert.deepEqual(marked, ['', 'done', '']);
    await h.eval(() => G.step());
    assert.equal(await h.eval(() => document.getElementById('show').hidden), true, 'no overlay over the result');
    await h.shot('take-3-result');
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
