// Paint textures and their fit onto each airframe. Stand-in until the painted
// schemes are built: a scheme's set is its colours laid in bands by the scheme
// module's painter on small canvases, the enemy greys a flat base with blobs, and
// no panel map; the fit is the real one, so paint already lands in place.
import { CanvasTexture, RepeatWrapping, SRGBColorSpace } from 'three';
import { byId, dice, paintSkin } from '../skins/index.js';

export { byId };

// One canvas maker, so tests can hand in their own.
export const canvas = {
  make(w, h) {
    if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(w, h);
    if (globalThis.document) { const c = globalThis.document.createElement('canvas'); c.width = w; c.height = h; return c; }
    return null;
  },
};

const sets = new Map();
const FOE = { foe: ['#4f5a63', '#333b42', '#6d7a83'], ace: ['#17181b', '#101113', '#7a0f14'] };

function texOf(cv) {
  const t = new CanvasTexture(cv);
  t.colorSpace = SRGBColorSpace;
  t.wrapS = t.wrapT = RepeatWrapping;
  t.anisotropy = 8;
  return t;
}

function paintSet(W, draw) {
  const top = canvas.make(W, W), side = canvas.make(W, W / 2);
  if (!top || !side) return null;
  draw(top.getContext('2d'), W, W, 0);
  draw(side.getContext('2d'), W, W / 2, 1);
  return [texOf(top), texOf(side)];
}

// A scheme's texture set [top, side]; null where nothing can paint.
export function skinTex(id, sk = byId(id), bare = false) {
  const key = (sk && sk.id) + (bare ? '|bare' : '');
  if (sets.has(key)) return sets.get(key);
  const set = paintSet(512, (x, W, H, side) => paintSkin(x, W, H, side, sk));
  sets.set(key, set);
  return set;
}

// The enemy greys: "foe" takes the aircraft's own colours when given, "ace" never.
export function foeTex(id, bare = false, tint) {
  const ace = id === 'ace';
  const cols = !ace && Array.isArray(tint) && tint.length >= 3 ? tint : FOE[ace ? 'ace' : 'foe'];
  const key = (ace ? 'ace!' : 'foe!') + (bare ? '|bare' : '') + (!ace && tint ? String(tint) : '');
  if (sets.has(key)) return sets.get(key);
  const set = paintSet(512, (x, W, H) => {
    const r = dice(91);
    x.fillStyle = cols[0];
    x.fillRect(0, 0, W, H);
    for (let i = 0; i < 26; i++) {
      x.fillStyle = cols[1 + (i % 2)];
      const cx = r() * W, cy = r() * H;
      let a = r() * 6;
      x.beginPath();
      for (let k = 0; k < 5; k++, a += 1.256) {
        const rad = (120 + 190 * r()) * (W / 2048);
        x.lineTo(cx + Math.cos(a) * rad, cy + Math.sin(a) * rad * 0.8);
      }
      x.closePath();
      x.fill();
    }
  });
  sets.set(key, set);
  return set;
}

const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

// How the scheme's metre space lies over an airframe: three vectors for the material.
export function fitOf(air) {
  const p = air.plan;
  const body = Math.max(0.05, num(p.body, 1)), half = Math.max(body + 0.1, num(p.half, 5));
  const wx = p.wing ? num(p.wing[0], body) : body, wz = p.wing ? num(p.wing[1], 0) : 0;
  const s = Math.min(1.12, 4.65 / Math.max(1, half - body));
  const len = Math.max(1, num(p.tail, 8) - num(p.nose, -8));
  const kz = 19.2 / len;
  const spine = num(p.spine, 1);
  return {
    a: [body, 3.7 - (wx - body) * s, wx, s],
    b: [kz, -9.6 - num(p.nose, -8) * kz, wz, spine],
    c: [1 / Math.max(0.5, spine), 2.5 / Math.max(0.6, num(p.top, spine + 1) - spine)],
  };
}

// The panel-line map: none yet, so the paint shows without it.
export function panelMap() { return null; }
