// The HUD in a real browser at 640 x 360, pixel ratio 1 and 2: fixture records drawn and
// their pixels read against the layout worked out here; the cockpit screens; and a flight
// of Endless waves where the HUD, the subtitle and the ground panel agree with the game.
// Screenshots are kept in tests/artifacts/.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { serve, chromiumPath, CHROMIUM_ARGS, saveShot, withPage } from './harness.js';
import { stubModels } from './boot-page.js';

const W = 640, H = 360;

async function openAt(ratio) {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
  const context = await browser.newContext({ viewport: { width: W, height: H }, deviceScaleFactor: ratio });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(base + '/test/hud.html?test', { waitUntil: 'load' });
  await page.waitForFunction('window.T && T.ready || (window.__failed && __failed.length)', null, { timeout: 60000 });
  const failed = await page.evaluate(() => window.__failed);
  if (failed.length) throw new Error(failed.join('; '));
  return {
    page, errors,
    eval: (fn, a) => page.evaluate(fn, a),
    async close() { await browser.close().catch(() => {}); await new Promise((ok) => server.close(ok)); },
  };
}

// What colour a pixel is, by the HUD's palette.
function kind([r, g, b, a]) {
  if (a < 60) return '';
  if (r > 215 && g > 215 && b > 215) return 'white';
  if (b > 200 && r < 175 && g > 165) return 'blue';
  if (r > 200 && g < 145 && b < 130) return 'red';
  if (r > 200 && g >= 200 && b < 130) return 'gold';
  if (r > 200 && g > 150 && b < 130) return 'amb';
  if (g > 175 && r < 195 && b < 200) return 'green';
  return 'other';
}

// Counts of each colour in a box of CSS pixels round (x, y), and the brightest pixel.
async function look(h, x, y, r = 2, which = 'hud', w = 0, hh = 0) {
  const p = await h.eval(([x0, y0, w, hh, which]) => T.pixels(x0, y0, w, hh, which),
    [x - r, y - r, w || 2 * r + 1, hh || 2 * r + 1, which]);
  const n = {}, px = [];
  let sumX = 0, cnt = 0, top = 0;
  for (let j = 0; j < p.h; j++) for (let i = 0; i < p.w; i++) {
    const o = 4 * (j * p.w + i);
    const c = [p.d[o], p.d[o + 1], p.d[o + 2], p.d[o + 3]];
    const k = kind(c);
    if (k) { n[k] = (n[k] || 0) + 1; px.push(c); }
    if (k === 'green' || k === 'white') { sumX += (i + 0.5) / p.k; cnt++; }
    top = Math.max(top, c[0] * c[3] / 255);
  }
  return { n, cx: cnt ? x - r + sumX / cnt : NaN, cnt, top, px };
}
const has = (l, k, min = 1) => (l.n[k] || 0) >= min;

function suite(ratio) {
  describe(`the HUD drawn at pixel ratio ${ratio}`, () => {
    let h;
    before(async () => { h = await openAt(ratio); });
    after(() => h && h.close());

    const check = (name, body) => test(name, async (t) => {
      try {
        await body();
        assert.deepEqual(h.errors, [], 'no page errors');
      } catch (err) {
        const f = await saveShot(h.page, `failed-hud-${ratio}-${t.name}`).catch(() => null);
        if (f) err.message += `\n(screenshot: ${f})`;
        throw err;
      }
    });
    const draw = (over, bare) => h.eval(([o, b]) => {
      const r = o ? Object.assign(T.record(), o) : null;
      return T.draw(r, b);
    }, [over, bare]);

    check('the canvas is the window times the ratio', async () => {
      const s = await draw({});
      assert.deepEqual([s.W, s.H, s.cw, s.ch], [W, H, W * ratio, H * ratio]);
    });

    check('boresight, path marker and the ladder turned by bank', async () => {
      await draw({ fpm: [300, 240, true], bank: 30 / 57.29578, pitch: 0 });
      await saveShot(h.page, `hud-${ratio}-flight`);
      const cx = W / 2, cy = H / 2;
      // The cross has arms left, right and up, none down.
      assert.ok(has(await look(h, cx - 11, cy), 'green'));
      assert.ok(has(await look(h, cx + 11, cy), 'green'));
      assert.ok(has(await look(h, cx, cy - 10), 'green'));
      assert.ok(!has(await look(h, cx, cy + 10, 1), 'green'));
      // The path marker: ring of 7, wings to 19, a fin up to 14; the middle empty.
      assert.ok(has(await look(h, 307, 240, 1), 'green') && has(await look(h, 285, 240, 1), 'green'));
      assert.ok(has(await look(h, 300, 229, 1), 'green'));
      assert.ok(!has(await look(h, 300, 240, 1), 'green'));
      // The horizon from 48 px each side, turned by -bank: the right side rises. On this
      // small window the ladder keeps to the middle, 118 px each side.
      const a = -30 / 57.29578;
      for (const d of [60, 85, 110]) {
        assert.ok(has(await look(h, cx + d * Math.cos(a), cy + d * Math.sin(a), 2), 'green'), `horizon at +${d}`);
        assert.ok(has(await look(h, cx - d * Math.cos(a), cy - d * Math.sin(a), 2), 'green'), `horizon at -${d}`);
      }
      assert.ok(!has(await look(h, cx - 150, cy, 2), 'green'), 'not where a level horizon would be');
    });

    check('text keeps a dark outline, so the green reads on white cloud', async () => {
      await draw({});
      // Round the knots figure: the green face, and nearly opaque dark pixels round it
      // (half as many as the face has at ratio 1, none with the glow alone).
      const L = W / 2 - Math.min(330, 0.27 * W);
      const p = await h.eval(([x0, y0]) => T.pixels(x0, y0, 40, 22, 'hud'), [L - 37 - 20, H / 2 - 11]);
      let dark = 0, face = 0;
      for (let i = 0; i < p.d.length; i += 4) {
        const [r, g, b, a] = p.d.slice(i, i + 4);
        if (a > 200 && r < 60 && g < 60 && b < 60) dark++;
        if (kind([r, g, b, a]) === 'green') face++;
      }
      assert.ok(face > 10 * ratio * ratio, `face ${face}`);
      assert.ok(dark > face / 4, `outline ${dark} round a face of ${face}`);
    });

    check('the heading tape puts N just right of the caret at 359.9 and just left at 0.1', async () => {
      await draw({ hdg: 359.9 });
      const right = await look(h, W / 2, 26, 9);
      await draw({ hdg: 0.1 });
      const left = await look(h, W / 2, 26, 9);
      assert.ok(right.cnt > 5 && left.cnt > 5, 'the label is drawn');
      // Text lands on whole pixels at ratio 1: the label's two places are a pixel apart,
      // right of the caret at 359.9 and left at 0.1, each within a pixel of its place.
      assert.ok(right.cx > left.cx + 0.5, `centres ${left.cx} and ${right.cx}`);
      assert.ok(Math.abs(right.cx - (W / 2 + 0.5)) < 1.5 && Math.abs(left.cx - (W / 2 - 0.5)) < 1.5);
      // The caret under the centre.
      assert.ok(has(await look(h, W / 2, 54, 2), 'green'));
    });

    const tgt = (o) => ({
      s: [450, 150, true], d: 1850, vc: 100, az: 0.5, sel: false, part: false, lit: false, name: '', claim: null, ...o,
    });

    check('target squares of 19 and 11 px, the lock diamond, claim brackets', async () => {
      await draw({ targets: [tgt({ sel: true }), tgt({ s: [200, 150, true], d: 5000 })], lock: 2, lockP: 1 });
      await saveShot(h.page, `hud-${ratio}-targets`);
      assert.ok(has(await look(h, 450 + 19, 150, 1), 'green'), 'selected square edge at 19 px');
      assert.ok(!has(await look(h, 450 + 14, 150, 1), 'green'), 'nothing inside it');
      // The other square at half opacity: half as bright.
      const other = await look(h, 200 + 11, 150, 1), sel = await look(h, 450 + 19, 150, 1);
      assert.ok(other.top > 0.3 * sel.top && other.top < 0.75 * sel.top, `dim square ${other.top} of ${sel.top}`);
      assert.ok((await look(h, 200 + 16, 150, 1)).top < 0.2 * sel.top);
      // The diamond 7 px outside the selected square, in red.
      assert.ok(has(await look(h, 450 + 26, 150, 1), 'red'), 'lock diamond');
      assert.ok(has(await look(h, 450, 150 - 25, 2), 'red'));
      // Claim brackets 6 px outside the square: gold for the player's own, blue for someone else's.
      await draw({ targets: [tgt({ sel: true, claim: { mine: true, t: 100, n: 'Skarvel One' } })] });
      assert.ok(has(await look(h, 450 - 25, 150 - 25, 2), 'gold'), 'own claim is gold');
      await draw({ targets: [tgt({ sel: true, claim: { mine: false, t: 100, n: 'Frosty' } })] });
      await saveShot(h.page, `hud-${ratio}-claim`);
      assert.ok(has(await look(h, 450 + 25, 150 + 25, 2), 'blue'), 'another\'s claim is blue');
    });

    check('the gun lead is red when hot, and the selected target off screen gets an edge arrow', async () => {
      await draw({ lead: [340, 220, true], rng: 0.5, hot: true });
      assert.ok(has(await look(h, 340 + 24, 220, 1), 'red'));
      await draw({ lead: [340, 220, true], rng: 0.5, hot: false });
      assert.ok(has(await look(h, 340 + 24, 220, 1), 'green') && !has(await look(h, 340 + 24, 220, 1), 'red'));
      // The arrow's tip on the ellipse of radii min(0.3 W, 235), min(0.32 H, 205), towards the point.
      // Down and right at 45 degrees on screen.
      await draw({ targets: [tgt({ sel: true, s: [W / 2 + 1000, H / 2 + 1000, true], d: 8000 })] });
      await saveShot(h.page, `hud-${ratio}-edge`);
      const rx = Math.min(0.3 * W, 235), ry = Math.min(0.32 * H, 205), c = Math.SQRT1_2;
      const at = (k, s = 1) => [W / 2 + s * k * rx * c, H / 2 + s * k * ry * c];
      const tip = (k, s) => { const [x, y] = at(1, s); return [x - s * k * c, y - s * k * c]; };
      assert.ok(has(await look(h, ...tip(4, 1), 2), 'green'), 'tip on the ellipse');
      assert.ok(!has(await look(h, ...tip(-8, 1), 2), 'green'), 'nothing beyond it');
      // Behind: away from the point.
      await draw({ targets: [tgt({ sel: true, s: [W / 2 + 1000, H / 2 + 1000, false], d: 8000 })] });
      assert.ok(has(await look(h, ...tip(4, -1), 2), 'green'), 'a point behind points the other way');
      assert.ok(!has(await look(h, ...tip(4, 1), 2), 'green'));
    });

    check('the warning at full and at 0.55 opacity a tenth of a second apart', async () => {
      const y = H / 2 + 128 * Math.min(W, H) / 700 + 20;
      await draw({ warn: 'MISSILE', warnSub: 'press E for flares', mslDir: Math.PI / 2, t: 0.02 });
      await saveShot(h.page, `hud-${ratio}-warning`);
      const full = await look(h, W / 2 - 60, y - 12, 0, 'hud', 120, 24);
      // The arrowhead at radius 128 U to the right.
      const r = 128 * Math.min(W, H) / 700;
      assert.ok(has(await look(h, W / 2 + r - 6, H / 2, 3), 'red'));
      await draw({ warn: 'MISSILE', warnSub: 'press E for flares', mslDir: Math.PI / 2, t: 0.12 });
      const dim = await look(h, W / 2 - 60, y - 12, 0, 'hud', 120, 24);
      assert.ok(has(full, 'red', 20), 'drawn in red');
      const k = dim.top / full.top;
      assert.ok(k > 0.45 && k < 0.65, `dimmed to ${k.toFixed(2)}`);
    });

    check('a damaged HUD leaves out only the flight symbology; thermal draws white', async () => {
      // A moment when the flicker is out, and one when it is in.
      const out = [], shown = [];
      for (let t = 0; t < 6; t += 0.01) {
        const v = Math.sin(7.3 * t) + Math.sin(17.1 * t) + Math.sin(2.1 * t);
        if (v > -0.2 && out.length < 1) out.push(t);
        if (v < -0.5 && shown.length < 1) shown.push(t);
      }
      const rec = (t) => ({ hudBad: true, t, warn: 'PULL UP', timers: [['NEXT WAVE 0:30', 'amb']], caution: ['HUD FAULT'] });
      await draw(rec(out[0]));
      await saveShot(h.page, `hud-${ratio}-flicker`);
      assert.ok(!has(await look(h, W / 2 - 11, H / 2), 'green'), 'no boresight');
      assert.ok(has(await look(h, W / 2 - 70, 72 - 8, 0, 'hud', 140, 16), 'amb', 5), 'the timer stays');
      assert.ok(has(await look(h, W / 2 - 60, H / 2 + 128 * Math.min(W, H) / 700 + 8, 0, 'hud', 120, 24), 'red', 5), 'the warning stays');
      await draw(rec(shown[0]));
      assert.ok(has(await look(h, W / 2 - 11, H / 2), 'green'), 'the boresight back');
      await draw({ mode: 'THERMAL' });
      await saveShot(h.page, `hud-${ratio}-thermal`);
      const w = await look(h, W / 2 - 11, H / 2);
      assert.ok(has(w, 'white') && !has(w, 'green'), 'white in thermal');
    });

    check('bare markers and lines without a record', async () => {
      await draw(null, { marks: [{ s: [200, 200, true], n: 'Rescue', c: 'gold' }], lines: [['HOLD ON', 'red']] });
      await saveShot(h.page, `hud-${ratio}-bare`);
      assert.ok(has(await look(h, 200, 200, 8), 'gold'));
      assert.ok(has(await look(h, W / 2 - 40, 72 - 8, 0, 'hud', 80, 16), 'red', 5), 'the lines under the tape');
      assert.ok(!has(await look(h, W / 2 - 11, H / 2), 'green'), 'no flight symbology');
    });

    check('the cockpit screens: radar dots, the ball turned by -bank, damage colours', async () => {
      await h.eval(() => {
        const r = T.record(640, 360);
        r.bank = 0.4;
        r.pitch = 0;
        r.hp = 70;
        r.sys = { L: 1, R: 0, WL: 0.5, WR: 0.05, HUD: 1, TAIL: 1 };
        r.targets = [{ s: [0, 0, true], d: 5000, az: Math.PI / 2, sel: true }, { s: [0, 0, true], d: 3000, az: Math.PI, sel: false }];
        r.friends = [{ s: [0, 0, true], d: 25000, az: 0 }];
        r.base = { s: [0, 0, false], d: 4000, az: -Math.PI / 2 };
        return T.screens(r);
      });
      await saveShot(h.page, `hud-${ratio}-screens`);
      const px = async (x, y) => (await look(h, x, y, 0, 'scr')).px[0] || [0, 0, 0, 0];
      const near = (c, hex) => {
        const v = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
        return Math.abs(c[0] - v[0]) + Math.abs(c[1] - v[1]) + Math.abs(c[2] - v[2]) < 40;
      };
      assert.ok(near(await px(384 + 50, 128), '#ff7a5c'), 'selected target 5 km to the right');
      assert.ok(near(await px(384, 128 + 30), '#ffd27a'), 'another 3 km behind');
      assert.ok(near(await px(384, 128 - 100), '#78cdff'), 'a friend beyond 10 km sits on the rim');
      assert.ok(near(await px(384 - 40, 128), '#ffffff'), 'the base 4 km to the left');
      // The ball: blue sky over brown ground, the horizon turned by -bank.
      const a = -0.4;
      const up = await px(640 + 60 * Math.sin(-a) * -1 + 0, 128 - 40);
      assert.ok(near(up, '#2f6fa8'), 'sky above');
      assert.ok(near(await px(640, 128 + 40), '#6b5138'), 'ground below');
      const rside = await px(640 + 80 * Math.cos(a), 128 + 80 * Math.sin(a) - 6);
      const lside = await px(640 - 80 * Math.cos(a), 128 - 80 * Math.sin(a) + 6);
      assert.ok(near(rside, '#2f6fa8') && near(lside, '#6b5138'), 'the horizon tilts with the bank');
      // Damage: the left wing amber, the right wing red, the right engine red, the tail green.
      const amber = await px(180 - 36, 150 + 4), red = await px(180 + 36, 150 + 4);
      assert.ok(amber[0] > 200 && amber[1] > 150 && amber[2] < 120, 'damaged wing amber');
      assert.ok(red[0] > 200 && red[1] < 120, 'wing below 0.1 red');
      const eng = await px(180 + 15, 150 + 33), tail = await px(180, 150 + 52);
      assert.ok(eng[0] > 200 && eng[1] < 120, 'dead engine red');
      assert.ok(tail[1] > 200 && tail[0] < 120, 'whole tail green');
    });
  });
}

suite(1);
suite(2);

// A picture of the running game to look at, not a check: software rendering of the
// whole world can take longer than a screenshot waits on a loaded machine.
async function keep(h, name) {
  try { await h.shot(name); } catch (err) { console.log(`(no screenshot ${name}: ${String(err.message).split('\n')[0]})`); }
}

test('in a flight of Endless waves the HUD, the subtitle and the ground panel agree with the game', async (t) => {
  await withPage(t, { width: W, height: H }, async (h) => {
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    await h.page.click('#tabs [data-tab="menu"]');
    await h.page.click('#modes button[value="waves"]');
    await h.page.click('#play');
    await h.eval(() => { for (let i = 0; i < 30; i++) G.step(); });
    const a = await h.eval(async () => {
      const { hudData } = await import('/scripts/ui/hud.js');
      const d = hudData();
      const me = G.me;
      return {
        kts: d.kts, sp: me.sp, alt: d.alt, y: me.pos.y, hdg: d.hdg, f: me.f.toArray(),
        friends: d.friends.map((f) => f.n).sort(), names: G.planes.filter((p) => !p.foe && p !== me).map((p) => p.name).sort(),
        hud: !document.getElementById('hud').hidden,
      };
    });
    assert.ok(a.hud, 'the HUD canvas shows');
    assert.ok(Math.abs(a.kts - a.sp * 1.944) < 1e-6 && Math.abs(a.alt - a.y * 3.281) < 1e-6);
    const hd = (Math.atan2(a.f[0], -a.f[2]) * 57.296 + 360) % 360;
    assert.ok(Math.abs(a.hdg - hd) < 1e-6);
    assert.deepEqual(a.friends, a.names);
    await keep(h, 'hud-flight');
    // A radio call shows as the subtitle.
    await h.eval(() => { G.call('Overlord', 'Radio check, Skarvel.', { pri: true }); for (let i = 0; i < 3; i++) G.step(); });
    const sub = await h.eval(() => document.getElementById('radio').textContent);
    assert.match(sub, /Radio check, Skarvel\./);
    // On the runway, lined up: the ground panel says so.
    await h.eval(async () => {
      const { lineUp } = await import('/scripts/sim/player.js');
      lineUp();
      for (let i = 0; i < 3; i++) G.step();
    });
    const gs = await h.eval(() => ({
      hidden: document.getElementById('gs').hidden, t: document.getElementById('gst').textContent, g: G.me.gs,
    }));
    assert.deepEqual(gs, { hidden: false, t: 'Hold Shift to take off', g: 'to' });
    await keep(h, 'hud-flight-ground');
  });
});
