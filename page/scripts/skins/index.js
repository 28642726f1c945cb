// Paint schemes: the records of the nine scheme files ordered by set, lookups, the
// seeded generator and the painters (a scheme onto a canvas, its glow, the menu's
// thumbnail).
import { kit, sw } from './kit.js';
import classic, { paintClassic } from './classic.js';
import military, { FONTS as F1 } from './military.js';
import anime, { FONTS as F2 } from './anime.js';
import punk, { FONTS as F3 } from './punk.js';
import scifi, { FONTS as F4 } from './scifi.js';
import fantasy, { FONTS as F5 } from './fantasy.js';
import soft, { FONTS as F6 } from './soft.js';
import hard, { FONTS as F7 } from './hard.js';
import wild, { FONTS as F8 } from './wild.js';

export { sw };

export const SETS = Object.freeze(['Military', 'Anime', 'Punk', 'Sci-fi', 'Fantasy', 'Feminine', 'Masculine', 'Steezy', 'Wild']);

// File order, then regrouped by set; a record outside SETS is left out.
export function gather(files) {
  const all = files.flat();
  return SETS.flatMap((set) => all.filter((s) => s && s.set === set));
}

// The page address is read once at load; with the test flag a faulty scheme file
// stops the page. Read here, not from the shared state, which paints jets itself.
function testFlag() {
  try {
    const q = globalThis.location && globalThis.location.search;
    return typeof q === 'string' && new URLSearchParams(q).has('test');
  } catch {
    return false;
  }
}

const held = (v, lo, d) => (typeof v === 'number' && Number.isFinite(v) ? Math.min(1, Math.max(lo, v)) : d);
const PHYS_LEVEL = ['clearcoat', 'clearcoatRoughness', 'iridescence'];

// The physical-material options a scheme may set, checked; a fresh copy each time it
// is read, so no two materials share (or change) one record's film range.
function physOf(p) {
  if (!p || typeof p !== 'object') return null;
  const o = {};
  for (const k of PHYS_LEVEL) if (typeof p[k] === 'number' && Number.isFinite(p[k])) o[k] = held(p[k], 0, 0);
  if (typeof p.iridescenceIOR === 'number' && Number.isFinite(p.iridescenceIOR)) o.iridescenceIOR = Math.min(2.333, Math.max(1, p.iridescenceIOR));
  const r = p.iridescenceThicknessRange;
  if (Array.isArray(r) && r.length === 2 && r.every((v) => typeof v === 'number' && Number.isFinite(v) && v >= 0)) o.iridescenceThicknessRange = [r[0], r[1]];
  return Object.keys(o).length ? o : null;
}

const REQUIRED = ['id', 'name', 'set', 'sw'];

// Checks the records of the scheme files in file order: a record lacking id, name,
// set or swatch text, or reusing an earlier id, is reported and left out; the others
// are held (roughness and metalness to 0..1, physical options copied per material)
// and ordered by set.
export function load(files) {
  const seen = new Set(), good = [], faults = [];
  for (const r of files.flat()) {
    if (!r || typeof r !== 'object') { faults.push('a scheme file holds something that is not a record'); continue; }
    const name = typeof r.id === 'string' && r.id ? r.id : '(no id)';
    const lack = REQUIRED.filter((k) => typeof r[k] !== 'string' || !r[k]);
    if (lack.length) { faults.push(`${name}: ${lack.join(', ')} missing`); continue; }
    if (seen.has(r.id)) { faults.push(`${r.id}: id is already used by an earlier scheme`); continue; }
    seen.add(r.id);
    const o = { ...r, rough: held(r.rough, 0, 0.48), metal: held(r.metal, 0, 0.28) };
    delete o.phys;
    const p = physOf(r.phys);
    if (p) Object.defineProperty(o, 'phys', { get: () => physOf(p), enumerable: true });
    good.push(Object.freeze(o));
  }
  if (faults.length) console.error(faults.join('\n'));
  return { skins: gather([good]), faults };
}

const loaded = load([classic, military, anime, punk, scifi, fantasy, soft, hard, wild]);
export const SKINS = Object.freeze(loaded.skins);
export const faults = loaded.faults;
if (testFlag() && faults.length) throw new Error(faults.join('\n'));

const index = new Map(SKINS.map((s) => [s.id, s]));
const GREY = SKINS.find((s) => s.id === 'grey') || SKINS[0];

// A scheme by id; anything else (the enemy greys too) is the first, grey.
export function byId(id) { return index.get(id) || SKINS[0]; }

// The fonts and texts the schemes write, so text can wait for them.
const TEXTS = [F1, F2, F3, F4, F5, F6, F7, F8].flat();

// Settles once every font the schemes write with has loaded (the Japanese glyphs
// too) or after `ms`, whichever comes first; never fails. Called before the first
// jet is painted, since a texture drawn in a stand-in font is kept as it is.
export function fonts(doc = globalThis.document, ms = 4000) {
  const f = doc && doc.fonts;
  if (!f || typeof f.load !== 'function') return Promise.resolve(false);
  let timer;
  const late = new Promise((ok) => { timer = setTimeout(() => ok(false), ms); });
  const all = Promise.all(TEXTS.map(([font, t]) => Promise.resolve().then(() => f.load(font, t)).catch(() => null)))
    .then(() => f.ready).then(() => true, () => false);
  return Promise.race([all, late]).finally(() => clearTimeout(timer));
}

// A scheme whose painting throws is reported once, then painted grey.
const broken = new Set();
function broke(s, what, err) {
  const key = s.id + ' ' + what;
  if (broken.has(key)) return;
  broken.add(key);
  console.error(`${s.id}: its ${what} failed and it is painted grey: ${err && err.message ? err.message : err}`);
}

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
  // Defined, not assigned: the record is frozen, and assigning would not shadow it.
  const own = Object.create(s, { glow: { value: (kk = k) => { if (typeof s.glow === 'function') { kk.reseed(dice(77)); s.glow.call(own, kk); } } } });
  let ok = true;
  try {
    s.draw.call(own, k);
  } catch (err) {
    ok = false;
    broke(s, 'paint', err);
  } finally {
    k.end();
  }
  if (!ok) paintClassic(x, W, H, side, GREY, typeof R === 'function' ? R : dice(17));
}

// What shines in the dark, on black.
export function paintGlow(x, W, H, side, sc) {
  x.save();
  x.fillStyle = '#000';
  x.fillRect(0, 0, W, H);
  x.restore();
  if (!sc || typeof sc.glow !== 'function') return;
  const k = kit(x, W, H, side, dice(77));
  let ok = true;
  try {
    sc.glow(k);
  } catch (err) {
    ok = false;
    broke(sc, 'glow', err);
  } finally {
    k.end();
  }
  if (ok) return;
  x.save();
  x.fillStyle = '#000';
  x.fillRect(0, 0, W, H);
  x.restore();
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
