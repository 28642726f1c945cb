// The film's titles alone in the browser, with the page's own fonts: window.T draws
// fixture films onto the titles layer over a painted stand-in for the picture (a
// mountain sky with the look's letterbox), and reads the layer's pixels back.
import { draw, hide, layer } from '/scripts/film/titles.js';
import { LOOKS } from '/scripts/film/looks.js';

const W = innerWidth, H = innerHeight;
const gl = document.getElementById('gl');
gl.width = W; gl.height = H;
const bg = gl.getContext('2d');

// The picture under the titles: a dusk sky, two ridges, the look's bars in black.
function picture(look) {
  const sky = bg.createLinearGradient(0, 0, 0, H);
  sky.addColorStop(0, '#27405e'); sky.addColorStop(0.55, '#a7b7c4'); sky.addColorStop(1, '#dfe4e6');
  bg.fillStyle = sky;
  bg.fillRect(0, 0, W, H);
  for (const [c, y0, k] of [['#5d6e7d', 0.55, 7], ['#34404b', 0.68, 11]]) {
    bg.fillStyle = c;
    bg.beginPath();
    bg.moveTo(0, H);
    for (let x = 0; x <= W; x += 8) bg.lineTo(x, H * (y0 + 0.06 * Math.sin(x / W * k) + 0.03 * Math.sin(x / W * k * 3.7)));
    bg.lineTo(W, H);
    bg.fill();
  }
  const bar = Math.max(0, (H - W / LOOKS[look].bar) / 2);
  bg.fillStyle = '#000';
  bg.fillRect(0, 0, W, bar);
  bg.fillRect(0, H - bar, W, bar + 1);
}

// A film as plain data: the opening carries the title, the last shot the credits.
function filmOf(o = {}) {
  return {
    v: 1, look: 'large', title: 'Cold Air', place: 'Over the northern range', names: ['Skarvel One', 'Wren'], count: 2,
    date: Date.UTC(2026, 11, 24, 12), len: 20,
    shots: [{ at: 0, d: 8, title: true }, { at: 8, d: 4 }, { at: 12, d: 8, credits: true }],
    ...o,
  };
}

// Bright (the text itself, not its shadow) pixels of the layer in a box: the
// columns they span and the bands of rows they stand in.
function ink(x0 = 0, y0 = 0, x1 = W, y1 = H) {
  const cv = layer(), r = cv.width / W;
  const X0 = Math.floor(x0 * r), Y0 = Math.floor(y0 * r), w = Math.ceil((x1 - x0) * r), h = Math.ceil((y1 - y0) * r);
  const d = cv.getContext('2d').getImageData(X0, Y0, w, h).data;
  let lo = Infinity, hi = -Infinity, n = 0;
  const bands = [];
  let band = null;
  for (let y = 0; y < h; y++) {
    let lit = false;
    for (let x = 0; x < w; x++) {
      const i = 4 * (y * w + x);
      if (d[i + 3] > 170 && d[i] > 170) { lit = true; n++; if (x < lo) lo = x; if (x > hi) hi = x; }
    }
    if (lit && !band) { band = [y, y]; bands.push(band); } else if (lit) band[1] = y; else band = null;
  }
  const css = (v) => v / r;
  return { n, left: css(X0 + lo), right: css(X0 + hi + 1), bands: bands.map(([a, b]) => [css(Y0 + a), css(Y0 + b + 1)]) };
}

// Shadow pixels of the layer in a box: dark and partly covering.
function shade(x0, y0, x1, y1) {
  const cv = layer(), r = cv.width / W;
  const d = cv.getContext('2d').getImageData(Math.floor(x0 * r), Math.floor(y0 * r), Math.ceil((x1 - x0) * r), Math.ceil((y1 - y0) * r)).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i + 3] > 6 && d[i] < 90) n++;
  return n / (d.length / 4);
}

// The layer's pixels in a box, as one string to compare.
function pixels(x0, y0, x1, y1) {
  const cv = layer(), r = cv.width / W;
  const d = cv.getContext('2d').getImageData(Math.floor(x0 * r), Math.floor(y0 * r), Math.ceil((x1 - x0) * r), Math.ceil((y1 - y0) * r)).data;
  let s = 0;
  const out = [];
  for (let i = 0; i < d.length; i++) { s = (s * 31 + d[i]) >>> 0; if (i % 4096 === 4095) { out.push(s); s = 0; } }
  out.push(s);
  return out.join(',');
}

window.T = {
  ready: false, W, H, LOOKS,
  // One frame of film o (fields over the fixture's) at screen time t in a look.
  show(o, t, opts = {}, look = 'large') {
    picture(look);
    draw({ film: filmOf(o), L: LOOKS[look] }, t, opts);
    return { bar: Math.max(0, (H - W / LOOKS[look].bar) / 2), u: Math.min(W / 16, H / 9) };
  },
  hide, ink, pixels, shade,
  layer: () => { const c = layer(); return { id: c.id, aria: c.getAttribute('aria-hidden'), after: c.previousElementSibling && c.previousElementSibling.id, w: c.width, h: c.height, hidden: c.hidden }; },
};

await Promise.all(['300', '400', '500', '600', '700'].map((w) => document.fonts.load(`${w} 40px Jost`)));
T.fonts = document.fonts.check('500 40px Jost');
T.ready = true;
