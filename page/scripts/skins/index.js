// Paint schemes: the records of the nine scheme files ordered by set, lookups, the
// seeded generator and the painters (a scheme onto a canvas, its glow, the menu's
// thumbnail).
import { kit, sw } from './kit.js';
import classic, { paintClassic } from './classic.js';
import military from './military.js';
import anime from './anime.js';
import punk from './punk.js';
import scifi from './scifi.js';
import fantasy from './fantasy.js';
import soft from './soft.js';
import hard from './hard.js';
import wild from './wild.js';

export { sw };

export const SETS = Object.freeze(['Military', 'Anime', 'Punk', 'Sci-fi', 'Fantasy', 'Feminine', 'Masculine', 'Steezy', 'Wild']);

// File order, then regrouped by set; a record outside SETS is left out.
export function gather(files) {
  const all = files.flat();
  return SETS.flatMap((set) => all.filter((s) => s && s.set === set));
}

export const SKINS = Object.freeze(gather([classic, military, anime, punk, scifi, fantasy, soft, hard, wild]));

const index = new Map(SKINS.map((s) => [s.id, s]));

// A scheme by id; anything else (the enemy greys too) is the first, grey.
export function byId(id) { return index.get(id) || SKINS[0]; }

// Park–Miller minimal standard generator; the product stays exact in a double.
export function dice(n) {
  let s = Math.abs(Math.floor(Number(n) || 0)) % 2147483647 || 1;
  return () => {
    s = (s * 16807) % 2147483647;
    return s / 2147483647;
  };
}

// A scheme onto a W x H context, side 0 the top view, 1 the side view. Classic
// schemes draw from R; kit schemes always start from seed 77, and their own glow
// restarts from 77 so that by day it lands where the glow texture has it.
export function paintSkin(x, W, H, side, sc, R) {
  const s = sc || SKINS[0];
  if (typeof s.draw !== 'function') {
    paintClassic(x, W, H, side, s, typeof R === 'function' ? R : dice(17));
    return;
  }
  const k = kit(x, W, H, side, dice(77));
  const own = Object.create(s);
  own.glow = (kk = k) => { if (typeof s.glow === 'function') { kk.reseed(dice(77)); s.glow.call(own, kk); } };
  try {
    s.draw.call(own, k);
  } finally {
    k.end();
  }
}

// What shines in the dark, on black.
export function paintGlow(x, W, H, side, sc) {
  x.save();
  x.fillStyle = '#000';
  x.fillRect(0, 0, W, H);
  x.restore();
  if (!sc || typeof sc.glow !== 'function') return;
  const k = kit(x, W, H, side, dice(77));
  try {
    sc.glow(k);
  } finally {
    k.end();
  }
}

// The outline of the reference jet from above (right half, nose first).
const OUT_U = [0, 0.32, 0.72, 0.95, 1.55, 1.75, 6.25, 6.25, 1.8, 1.8, 3.85, 3.85, 1.7, 1.4, 0.25, 0];
const OUT_V = [-9.4, -8.4, -6.4, -4.2, -2.6, -1.5, 2.9, 5, 5.2, 6, 8.2, 9.6, 9.2, 9.9, 9.9, 9.2];

function outline(x) {
  x.beginPath();
  x.moveTo(OUT_U[0], OUT_V[0]);
  for (let i = 1; i < OUT_U.length; i++) x.lineTo(OUT_U[i], OUT_V[i]);
  for (let i = OUT_U.length - 1; i >= 0; i--) x.lineTo(-OUT_U[i], OUT_V[i]);
  x.closePath();
}

// The menu card: the jet from above, nose to the right, wearing the scheme.
export function thumb(canvas, sc) {
  const x = canvas && canvas.getContext ? canvas.getContext('2d') : null;
  if (!x) return;
  const w = canvas.width, h = canvas.height;
  x.clearRect(0, 0, w, h);
  x.save();
  x.translate(0.49 * w, h / 2);
  x.rotate(Math.PI / 2);
  x.scale(w / 20.5, w / 20.5);
  x.save();
  outline(x);
  x.clip();
  x.save();
  x.scale(14 / 2048, 21 / 2048);
  x.translate(-1024, -0.48 * 2048);
  paintSkin(x, 2048, 2048, 0, sc || SKINS[0], dice(17));
  x.restore();
  const g = x.createLinearGradient(-1.7, 0, 1.7, 0);
  g.addColorStop(0, '#0006'); g.addColorStop(0.35, '#0000'); g.addColorStop(0.6, '#fff3'); g.addColorStop(1, '#0007');
  x.fillStyle = g;
  x.fillRect(-1.7, -9.4, 3.4, 19.4);
  x.fillStyle = '#0b1218d0';
  x.beginPath();
  x.ellipse(0, -4.6, 0.52, 1.55, 0, 0, Math.PI * 2);
  x.fill();
  x.fillStyle = '#141414c0';
  for (const u of [-0.85, 0.85]) x.fillRect(u - 0.5, 9.1, 1, 0.9);
  x.restore();
  outline(x);
  x.lineWidth = 0.18;
  x.lineJoin = 'round';
  x.strokeStyle = '#0005';
  x.stroke();
  x.restore();
}
