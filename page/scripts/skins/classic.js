// The thirteen classic schemes: a palette and pattern keys, painted in pixels of
// the top canvas (2048 x 2048, nose up, centreline at the middle column) or the
// side canvas (2048 x 1024, nose left, body near row 0.58 H).
import { sw } from './kit.js';

const rec = (id, name, set, pal, keys, more, swatch) =>
  Object.freeze({ id, name, set, sw: sw(...(swatch || pal)), pal, ...keys, ...more });

const LIST = [
  rec('grey', 'Air superiority', 'Military', ['#7e868c', '#636b72', '#8d959a'], { blob: 1 }),
  rec('arctic', 'Arctic splinter', 'Military', ['#dbe2e6', '#7f919d', '#39454e'], { split: 1 }),
  rec('black', 'Black ops', 'Military', ['#1b1d1f', '#141617', '#232628'], { blob: 1 }, { rough: 0.62 }, ['#1b1d1f', '#232628', '#a3221c']),
  rec('desert', 'Desert', 'Military', ['#b8976a', '#7d5b3a', '#c9ae84'], { blob: 1 }),
  rec('sunset', 'Sunset fade', 'Steezy', null, { fade: ['#ffd25e', '#ff8a3c', '#ff3d7f', '#5b2a86'], stripes: '#fff4e0' }, { rough: 0.3 },
    ['#ffd25e', '#ff8a3c', '#ff3d7f', '#5b2a86']),
  rec('chrome', 'Liquid chrome', 'Steezy', ['#d9dde0', '#cfd4d8', '#e2e6e8'], { blob: 1 }, { rough: 0.13, metal: 1, clean: true }),
  rec('gold', 'Gold and ink', 'Steezy', ['#101113', '#0c0d0e', '#141517'], { gold: 1 }, { rough: 0.22, metal: 0.75 }, ['#101113', '#e0a92e']),
  rec('retro', 'Retro wave', 'Steezy', ['#14304f', '#112a46', '#173757'], { wave: 1 }, { rough: 0.32 }, ['#14304f', '#19c3c0', '#ff5fa2', '#ffd34d']),
  rec('punk', 'Loud and pink', 'Punk', ['#141314', '#0e0d0e', '#1b191b'], { punk: '#ff1f8f' }, { rough: 0.5 }, ['#141314', '#ff1f8f', '#f7f2ea']),
  rec('acid', 'Acid checker', 'Punk', ['#c8ff00', '#b7ea00', '#d4ff33'], { check: '#111', punk: '#111' }, { rough: 0.4 }, ['#c8ff00', '#111']),
  rec('flame', 'Hot rod flames', 'Wild', ['#0f0f11', '#0b0b0d', '#151517'], { flame: 1 }, { rough: 0.2 }, ['#0f0f11', '#ff4a00', '#ff9a00', '#ffe14a']),
  rec('shark', 'Shark', 'Wild', ['#3f6480', '#375a75', '#476e8b'], { shark: 1 }, { rough: 0.38 }, ['#3f6480', '#e9eef0', '#8e1111']),
  rec('tiger', 'Tiger', 'Wild', ['#f08a1c', '#e27d12', '#f79a35'], { tiger: 1 }, { rough: 0.4 }, ['#f08a1c', '#17120d']),
];
export default Object.freeze(LIST);

const TAU = Math.PI * 2;
const FONT = 'Impact,"Arial Black",sans-serif';

function shape(x, pts, smooth) {
  const n = pts.length;
  x.beginPath();
  if (!smooth) {
    x.moveTo(pts[0][0], pts[0][1]);
    for (let i = 1; i < n; i++) x.lineTo(pts[i][0], pts[i][1]);
  } else {
    const mid = (i) => [(pts[i % n][0] + pts[(i + 1) % n][0]) / 2, (pts[i % n][1] + pts[(i + 1) % n][1]) / 2];
    const m = mid(n - 1);
    x.moveTo(m[0], m[1]);
    for (let i = 0; i < n; i++) { const q = mid(i); x.quadraticCurveTo(pts[i][0], pts[i][1], q[0], q[1]); }
  }
  x.closePath();
}

function patches(x, sc, R, H, side) {
  const blob = !!sc.blob;
  if (blob) x.filter = 'blur(7px)';
  for (let i = 0; i < 30; i++) {
    x.fillStyle = sc.pal[1 + (i % 2)];
    const cx = R() * 2048, cy = R() * H, a0 = R() * 6, n = blob ? 9 : 5, pts = [];
    for (let j = 0; j < n; j++) {
      const a = a0 + (j * TAU) / n, r = blob ? 80 + 160 * R() : 110 + 230 * R();
      pts.push([cx + Math.cos(a) * r * (blob ? 1.5 : 1), cy + Math.sin(a) * r]);
    }
    shape(x, pts, blob);
    x.fill();
  }
  if (blob) x.filter = 'none';
}

const band = (x, pts, c) => { shape(x, pts, false); x.fillStyle = c; x.fill(); };

function stripes(x, c, side, mid) {
  for (let i = 0; i < 3; i++) {
    if (side) band(x, [[1180 + 70 * i, 0], [1215 + 70 * i, 0], [1015 + 70 * i, 1024], [980 + 70 * i, 1024]], c);
    else for (const s of [1, -1]) band(x, [[mid + s * (420 + 110 * i), 900], [mid + s * (475 + 110 * i), 900], [mid + s * (475 + 110 * i), 1900], [mid + s * (420 + 110 * i), 1900]], c);
  }
}

function gold(x, side, mid) {
  const c = '#e0a92e';
  x.fillStyle = c;
  if (side) {
    x.beginPath();
    x.moveTo(60, 640);
    x.bezierCurveTo(500, 520, 900, 700, 2048, 470);
    x.lineTo(2048, 510);
    x.bezierCurveTo(900, 745, 500, 570, 60, 660);
    x.closePath();
    x.fill();
    x.fillRect(1560, 0, 40, 330);
    return;
  }
  x.fillRect(mid - 16, 0, 32, 2048);
  for (const s of [1, -1]) {
    band(x, [[mid + s * 215, 820], [mid + s * 250, 820], [mid + s * 1000, 1490], [mid + s * 1000, 1440]], c);
    x.fillRect(mid + s * 900 - 9, 1200, 18, 500);
  }
}

function wave(x, side, mid) {
  const cols = ['#19c3c0', '#ff5fa2', '#ffd34d'];
  x.lineJoin = 'round';
  x.lineCap = 'round';
  cols.forEach((c, i) => {
    x.strokeStyle = c;
    x.lineWidth = side ? 34 : 44;
    x.beginPath();
    if (side) {
      const d = 38 * i;
      x.moveTo(300, 700 + d); x.lineTo(900, 640 + d); x.lineTo(1300, 420 + d); x.lineTo(1800, 120 + d);
    } else {
      const d = 50 * i;
      for (const s of [1, -1]) {
        x.moveTo(mid + s * (60 + d), 420); x.lineTo(mid + s * (90 + d), 980); x.lineTo(mid + s * 1020, 1330 + d);
      }
    }
    x.stroke();
  });
}

function check(x, c, side, mid, H) {
  x.fillStyle = c;
  for (let row = 0; row * 64 < H; row++) {
    for (let col = 0; col < 32; col++) {
      if ((col + row) % 2 === 0) continue;
      if (side ? col < 22 : !(Math.abs(col * 64 + 32 - mid) > 420 || row >= 25)) continue;
      x.fillRect(col * 64, row * 64, 64, 64);
    }
  }
}

function punk(x, c, side, mid, H, R) {
  x.fillStyle = c;
  for (let i = 0; i < 22; i++) {
    const cx = R() * 2048, cy = R() * H, r = 18 + 60 * R();
    x.beginPath(); x.arc(cx, cy, r, 0, TAU); x.fill();
    for (let j = 0; j < 16; j++) {
      const a = R() * TAU, d = r * (1.1 + 2.2 * R()), s = r * (0.05 + 0.2 * R());
      x.beginPath(); x.arc(cx + Math.cos(a) * d, cy + Math.sin(a) * d, s, 0, TAU); x.fill();
    }
    for (let j = 0; j < 3; j++) {
      const w = 4 + 6 * R(), l = r * (1 + 2 * R()), dx = (R() - 0.5) * r;
      x.fillRect(cx + dx - w / 2, cy, w, l);
      x.beginPath(); x.arc(cx + dx, cy + l, w * 0.7, 0, TAU); x.fill();
    }
  }
  const seam = (a, b) => {
    x.strokeStyle = '#f7f2ea';
    x.lineWidth = 7;
    x.lineCap = 'round';
    x.beginPath(); x.moveTo(a[0], a[1]); x.lineTo(b[0], b[1]); x.stroke();
    const dx = b[0] - a[0], dy = b[1] - a[1], l = Math.hypot(dx, dy) || 1, nx = (-dy / l) * 22, ny = (dx / l) * 22;
    for (let i = 0; i < 12; i++) {
      const t = (i + 0.5) / 12, px = a[0] + dx * t, py = a[1] + dy * t;
      x.beginPath(); x.moveTo(px - nx, py - ny); x.lineTo(px + nx, py + ny); x.stroke();
    }
  };
  if (side) { seam([300, 480], [760, 455]); return; }
  const word = (t, px, py, rot, size) => {
    x.save();
    x.translate(px, py); x.rotate(rot);
    x.font = `900 ${size}px ${FONT}`;
    x.textAlign = 'center'; x.textBaseline = 'middle';
    x.lineJoin = 'round';
    x.lineWidth = 26; x.strokeStyle = '#f7f2ea'; x.strokeText(t, 0, 0);
    x.fillStyle = c; x.fillText(t, 0, 0);
    x.restore();
  };
  word('NO', mid - 620, 1430, -0.08, 190);
  word('BRAKES', mid + 560, 1440, 0.06, 118);
  seam([mid - 170, 600], [mid - 150, 1240]);
  seam([mid + 170, 640], [mid + 190, 1300]);
}

// A pointed tongue of fire from (px, py) along rot (0 points down the canvas).
function lick(x, px, py, w, l, rot) {
  x.save();
  x.translate(px, py); x.rotate(rot);
  x.beginPath();
  x.moveTo(-w, 0);
  x.quadraticCurveTo(-w * 0.9, l * 0.55, w * 0.25, l);
  x.quadraticCurveTo(w * 0.2, l * 0.5, w, 0);
  x.closePath();
  x.fill();
  x.restore();
}

function flame(x, side, mid, R) {
  for (const [c, m] of [['#ff4a00', 1], ['#ff9a00', 0.78], ['#ffe14a', 0.5]]) {
    x.fillStyle = c;
    if (side) {
      x.fillRect(0, 0, 330 * m + 60, 1024);
      for (let i = 0; i < 10; i++) lick(x, 300 * m, 330 + 52 * i, 44 * m, (420 + 420 * R()) * m, -Math.PI / 2 + (R() - 0.5) * 0.12);
    } else {
      x.fillRect(mid - 200 * m, 0, 400 * m, 300 * m + 40);
      for (let i = 0; i < 7; i++) lick(x, mid - 150 + 50 * i, 270 * m, 34 * m, (340 + 330 * R()) * m, (R() - 0.5) * 0.12);
      for (const s of [1, -1]) {
        for (let i = 0; i < 9; i++) lick(x, mid + s * (270 + 88 * i), 850 + 71 * i, 52 * m, (260 + 260 * R()) * m, (R() - 0.5) * 0.1);
      }
    }
  }
}

function shark(x, side, mid) {
  if (!side) {
    x.fillStyle = '#e9eef0';
    for (const s of [1, -1]) x.fillRect(mid + s * 910 - 60, 1150, 120, 500);
    return;
  }
  x.fillStyle = '#e9eef0';
  x.beginPath();
  x.moveTo(0, 625);
  x.bezierCurveTo(500, 600, 1100, 690, 2048, 640);
  x.lineTo(2048, 1024); x.lineTo(0, 1024);
  x.closePath();
  x.fill();
  // The mouth near the nose, with its teeth.
  x.fillStyle = '#8e1111';
  x.beginPath();
  x.moveTo(80, 600);
  x.quadraticCurveTo(260, 560, 420, 600);
  x.quadraticCurveTo(260, 700, 80, 600);
  x.closePath();
  x.fill();
  x.fillStyle = '#fff';
  const tooth = (px, py, dy) => { x.beginPath(); x.moveTo(px - 11, py); x.lineTo(px + 11, py); x.lineTo(px, py + dy); x.closePath(); x.fill(); };
  for (let i = 0; i < 11; i++) { const t = (i + 0.5) / 11, px = 80 + 340 * t; tooth(px, 600 - 40 * Math.sin(Math.PI * t) + 6, 26); }
  for (let i = 0; i < 9; i++) { const t = (i + 0.5) / 9, px = 100 + 300 * t; tooth(px, 600 + 48 * Math.sin(Math.PI * t) - 4, -24); }
  x.fillStyle = '#fff';
  x.beginPath(); x.ellipse(430, 500, 40, 21, -0.15, 0, TAU); x.fill();
  x.fillStyle = '#000';
  x.beginPath(); x.arc(436, 500, 14, 0, TAU); x.fill();
  x.strokeStyle = '#1d3444'; x.lineWidth = 7; x.lineCap = 'round';
  for (let i = 0; i < 4; i++) { x.beginPath(); x.moveTo(640 + 34 * i, 500); x.quadraticCurveTo(655 + 34 * i, 560, 640 + 34 * i, 620); x.stroke(); }
}

function tiger(x, side, mid, R) {
  x.fillStyle = '#17120d';
  for (let i = 0; i < 46; i++) {
    const u = Math.floor(i / 2) / 23, w = 16 + 22 * R(), from = i % 2;
    x.beginPath();
    if (side) {
      const cx = 180 + 1800 * u, y0 = from ? 0 : 1024, ym = 580 + (R() - 0.5) * 40;
      x.moveTo(cx - w, y0);
      x.quadraticCurveTo(cx - w * 0.2, (y0 + ym) / 2, cx + w * 0.6, ym);
      x.quadraticCurveTo(cx + w * 0.8, (y0 + ym) / 2, cx + w, y0);
    } else {
      const right = !from, x0 = right ? 2048 : 0, sgn = right ? 1 : -1, yEdge = 320 + 1750 * u, yIn = 200 + 1750 * u;
      const xIn = mid + sgn * (20 + 60 * R());
      x.moveTo(x0, yEdge - w);
      x.quadraticCurveTo((x0 + xIn) / 2, yIn - w * 0.4, xIn, yIn);
      x.quadraticCurveTo((x0 + xIn) / 2, yIn + w * 1.4, x0, yEdge + w);
    }
    x.closePath();
    x.fill();
  }
}

// Paints a classic scheme; random choices from R. Any canvas size: the recipes are
// in pixels of the full-size canvases and scaled to this one.
export function paintClassic(x, W, H, side, sc, R) {
  const H0 = side ? 1024 : 2048, mid = 1024;
  x.save();
  x.scale(W / 2048, H / H0);
  if (sc.fade) {
    const g = side ? x.createLinearGradient(0, 0, 2048, 0) : x.createLinearGradient(0, 0, 0, 2048);
    const n = sc.fade.length;
    sc.fade.forEach((c, i) => g.addColorStop(0.12 + (n > 1 ? (0.78 * i) / (n - 1) : 0), c));
    x.fillStyle = g;
  } else x.fillStyle = sc.pal[0];
  x.fillRect(0, 0, 2048, H0);
  if ((sc.blob || sc.split) && sc.pal) patches(x, sc, R, H0, side);
  if (sc.id === 'black') {
    x.fillStyle = '#a3221c';
    if (side) x.fillRect(1500, 0, 26, 1024);
    else for (const s of [1, -1]) band(x, [[mid + s * 300, 1010], [mid + s * 330, 1010], [mid + s * 960, 1330], [mid + s * 930, 1330]], '#a3221c');
  }
  if (sc.stripes) stripes(x, sc.stripes, side, mid);
  if (sc.gold) gold(x, side, mid);
  if (sc.wave) wave(x, side, mid);
  if (sc.check) check(x, sc.check, side, mid, H0);
  if (sc.punk) punk(x, sc.punk, side, mid, H0, R);
  if (sc.flame) flame(x, side, mid, R);
  if (sc.shark) shark(x, side, mid);
  if (sc.tiger) tiger(x, side, mid, R);
  x.restore();
}
