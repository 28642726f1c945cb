// The drawing kit on a recording context: the metre frames over a prior transform,
// mirroring, the tools' geometry, glow reseeding, the generator and swatches.
import test from 'node:test';
import assert from 'node:assert/strict';
import { kit, sw } from '../../../page/scripts/skins/kit.js';
import { dice, paintSkin, paintGlow } from '../../../page/scripts/skins/index.js';
import { recorder } from './record.js';

const near = (a, b, e = 1e-9) => Math.abs(a - b) <= e;
const close = (p, q, e = 1e-6) => near(p[0], q[0], e) && near(p[1], q[1], e);

test('the metre frames land where they should, laid over the transform the canvas already has', () => {
  const cases = [
    { side: 0, W: 2048, H: 2048, at: [3.7, 2.8], px: (u, v, W, H) => [W / 2 + (u * W) / 14, 0.48 * H + (v * H) / 21] },
    { side: 1, W: 2048, H: 1024, at: [6, -3.6], px: (u, v, W, H) => [0.48 * W + (u * W) / 21, 0.58 * H + (v * H) / 9] },
  ];
  for (const c of cases) {
    for (const prior of [null, [10, 20, 0.25]]) {
      const cv = recorder(c.W, c.H), x = cv.getContext('2d');
      if (prior) { x.translate(prior[0], prior[1]); x.scale(prior[2], prior[2]); }
      const before = x.getTransform();
      const k = kit(x, c.W, c.H, c.side, dice(77));
      assert.equal(!!k.side, !!c.side);
      assert.equal(!!k.top, !c.side);
      assert.equal(x.lineJoin, 'round');
      assert.equal(x.lineCap, 'round');
      k.dot(c.at[0], c.at[1], 0.3, '#f00');
      k.end();
      let [ex, ey] = c.px(c.at[0], c.at[1], c.W, c.H);
      if (prior) { ex = prior[0] + ex * prior[2]; ey = prior[1] + ey * prior[2]; }
      const dot = x.log.find((e) => e.op === 'ellipse');
      assert.ok(close(dot.pts[0], [ex, ey]), `side ${c.side} prior ${!!prior}: ${dot.pts[0]} vs ${[ex, ey]}`);
      assert.deepEqual(x.getTransform(), before, 'end() gives the canvas back as it was');
      assert.equal(x.depth, 0);
    }
  }
});

test('both: the top view twice, the second mirrored with -1; the side view once with 1', () => {
  for (const side of [0, 1]) {
    const cv = recorder(2048, side ? 1024 : 2048), x = cv.getContext('2d');
    const k = kit(x, cv.width, cv.height, side, dice(77));
    const seen = [];
    k.both((s) => { seen.push(s); k.dot(3, 1, 0.2, '#fff'); });
    k.end();
    assert.deepEqual(seen, side ? [1] : [1, -1]);
    const dots = x.log.filter((e) => e.op === 'ellipse').map((e) => e.pts[0]);
    if (!side) {
      assert.ok(near(dots[0][0] - 1024, -(dots[1][0] - 1024), 1e-6) && near(dots[0][1], dots[1][1]), 'mirrored across the centreline');
      assert.ok(dots[0][0] > 1024);
    } else assert.equal(dots.length, 1);
  }
});

test('the tools: star points, bolt ends, text size, rows from the tail, dots, haze colours, splat, fill and fades', () => {
  const cv = recorder(1400, 2100), x = cv.getContext('2d');
  const k = kit(x, 1400, 2100, 0, dice(5));
  const m = (u, v) => [700 + u * 100, 1008 + v * 100];
  k.star(1, 2, 1, '#ff0');
  const star = x.log.at(-1);
  assert.equal(star.pts.length, 10);
  assert.ok(close(star.pts[0], m(1, 1)), 'first point toward -v');
  const pts = k.bolt([0, 0], [0, 9], 0.1, '#fff');
  assert.equal(pts.length, 10);
  assert.deepEqual(pts[0], [0, 0]);
  assert.deepEqual(pts[9], [0, 9]);
  assert.ok(pts.slice(1, 9).every((p) => Math.abs(p[0]) <= 9 * 0.08 + 1e-9), 'inner points within rough * length / 2');
  k.text('310', 3.4, 2.9, 0.95, '#123', { edge: '#fff' });
  const [stroke, fill] = x.log.slice(-2);
  assert.equal(stroke.op, 'strokeText');
  assert.equal(fill.op, 'fillText');
  assert.ok(close(fill.pts[0], m(3.4, 2.9)));
  assert.ok(near(fill.m[0], 0.95, 1e-9), 'a 100 px font scaled to 0.95 m');
  assert.ok(fill.font.startsWith('900 100px'));
  assert.ok(near(stroke.lineWidth, 12), 'edge 0.12 of the size');
  const rowsSeen = [];
  k.rows(1, 1, (row) => rowsSeen.push(row), { u0: 0, u1: 2, v0: 0, v1: 3 });
  assert.ok(rowsSeen[0] > rowsSeen.at(-1), 'tail rows first');
  const before = x.log.length;
  k.dots(7, 0.5, '#000', (u) => (u > 0 ? 1 : 0));
  const dots = x.log.slice(before).filter((e) => e.op === 'arc');
  assert.ok(dots.length > 0 && dots.every((e) => e.args[0] > 0), 'no dot where keep gives 0');
  assert.equal(dots.length, x.log.slice(before).filter((e) => e.op === 'fill').length);
  const hz = x.log.length;
  k.haze(['#336699'], 3, 2, 0.5);
  const g = x.log.slice(hz).filter((e) => e.op === 'fill').map((e) => e.fillStyle);
  assert.equal(g.length, 3);
  assert.deepEqual(g[0].stops, [[0, '#336699' + '80'], [1, '#33669900']]);
  const sp = x.log.length;
  k.splat(0, 0, 1, '#f00');
  const ops = x.log.slice(sp);
  assert.equal(ops.filter((e) => e.op === 'stroke').length, 7);
  assert.equal(ops.filter((e) => e.op === 'ellipse').length, 19);
  k.fill('#abc');
  assert.deepEqual(x.log.at(-1).args, [-12, -12, 24, 24]);
  k.fade(['#000', '#888', '#fff']);
  const fd = x.log.at(-1).fillStyle;
  assert.deepEqual(fd.args, [0, -9, 0, 9]);
  assert.deepEqual(fd.stops.map((s) => s[0]), [0, 0.5, 1]);
  k.spread(['#000', '#fff']);
  assert.deepEqual(x.log.at(-1).fillStyle.stops, [[0.5, '#000'], [0.5, '#000'], [0, '#fff'], [1, '#fff']]);
  k.end();
});

test('glowing parts that a day paint lays in land where the glow texture has them', () => {
  const scheme = {
    id: 'fixture', set: 'Sci-fi',
    draw(k) { for (let i = 0; i < 17; i++) k.dot(k.rr(-9, 9), k.rr(-9, 9), 0.1, '#333'); this.glow(k); },
    glow(k) { k.dot(k.rr(-6, 6), k.rr(-6, 6), 0.3, '#0ff'); },
  };
  for (const side of [0, 1]) {
    const day = recorder(2048, 2048), night = recorder(2048, 2048);
    paintSkin(day.getContext('2d'), 2048, 2048, side, scheme);
    paintGlow(night.getContext('2d'), 2048, 2048, side, scheme);
    const cyan = (cv) => cv.getContext('2d').log.filter((e) => e.op === 'fill' && e.fillStyle === '#0ff').map((e) => e.pts[0]);
    assert.equal(cyan(day).length, 1);
    assert.ok(close(cyan(day)[0], cyan(night)[0]), `side ${side}: ${cyan(day)} vs ${cyan(night)}`);
    const first = night.getContext('2d').log[0];
    assert.equal(first.op, 'fillRect');
    assert.equal(first.fillStyle, '#000');
  }
});

test('dice is the minimal standard generator; sw gives hard bands', () => {
  const r = dice(77);
  assert.ok(near(r(), (77 * 16807) / 2147483647, 1e-15));
  assert.ok(near(r(), ((77 * 16807 * 16807) % 2147483647) / 2147483647, 1e-15));
  assert.ok(near(dice(17)(), (17 * 16807) / 2147483647, 1e-15));
  const a = dice(123456), b = dice(123456);
  for (let i = 0; i < 1000; i++) { const v = a(); assert.equal(v, b()); assert.ok(v > 0 && v < 1); }
  assert.ok(dice(0)() > 0, 'a zero seed still runs');
  assert.equal(sw('#a', '#b'), 'linear-gradient(120deg,#a 0% 50%,#b 50% 100%)');
  assert.equal(sw('#a', '#b', '#c').split(',').length, 4);
});
