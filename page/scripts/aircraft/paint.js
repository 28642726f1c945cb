// Paint textures and their fit onto each airframe. A scheme is painted once, in the
// metres of the reference twin-engine jet, into a top and a side canvas with grime,
// panel lines and stencils; the skin material fits that space onto every airframe,
// and each airframe gets a greyscale panel-line map of its own instead.
import {
  CanvasTexture, DataTexture, LinearFilter, LinearMipmapLinearFilter, RedFormat, RepeatWrapping, SRGBColorSpace, UnsignedByteType,
} from 'three';
import { byId, dice, paintSkin, paintGlow } from '../skins/index.js';

export { byId };

// One canvas maker, so tests can hand in their own.
export const canvas = {
  make(w, h) {
    if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(w, h);
    if (globalThis.document) { const c = globalThis.document.createElement('canvas'); c.width = w; c.height = h; return c; }
    return null;
  },
};

const FOE = { foe: ['#4f5a63', '#333b42', '#6d7a83'], ace: ['#17181b', '#101113', '#7a0f14'] };
const CAP = 8;
const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

// Texture sets by key, oldest first; each { key, tex, worn }. A set some live model
// wears is never disposed, since three.js would only upload it again.
const sets = new Map();
const byTex = new WeakMap();

function texOf(cv, glow) {
  const t = new CanvasTexture(cv);
  t.colorSpace = SRGBColorSpace;
  t.wrapS = t.wrapT = RepeatWrapping;
  t.anisotropy = 8;
  if (glow) t.userData.glow = true;
  return t;
}

function use(key) {
  const rec = sets.get(key);
  if (!rec) return null;
  sets.delete(key);
  sets.set(key, rec);
  return rec.tex;
}

function keep(key, tex) {
  const rec = { key, tex, worn: 0 };
  sets.set(key, rec);
  for (const t of tex) byTex.set(t, rec);
  for (const [k, r] of sets) {
    if (sets.size <= CAP) break;
    if (r.worn > 0 || r === rec) continue;
    for (const t of r.tex) t.dispose();
    sets.delete(k);
  }
  return tex;
}

// Marks the set a skin material shows as worn while its model is in a scene and
// the material is not disposed.
export function wear(material, root) {
  const h = material && material.userData && material.userData.haze;
  const t = h && h.tTop && h.tTop.value;
  const rec = t && byTex.get(t);
  if (!rec) return;
  let live = true, gone = false;
  rec.worn++;
  const off = () => { if (live) { live = false; rec.worn--; } };
  if (root && typeof root.addEventListener === 'function') {
    root.addEventListener('removed', off);
    root.addEventListener('added', () => { if (!live && !gone) { live = true; rec.worn++; } });
  }
  if (typeof material.addEventListener === 'function') material.addEventListener('dispose', () => { off(); gone = true; });
}

// The keys of the sets kept, oldest first, and how many live models wear each.
export function kept() { return [...sets.values()].map((r) => ({ key: r.key, worn: r.worn })); }

// Drops every set (tests, and a lost graphics context).
export function forget() {
  for (const r of sets.values()) for (const t of r.tex) t.dispose();
  sets.clear();
}

// One streaked, panelled, stencilled view. kind: 'scheme' or 'greys'.
function finish(x, W, H, side, r, o) {
  const n = o.clean ? 300 : o.military ? 2600 : 1100;
  for (let i = 0; i < n; i++) {
    x.strokeStyle = r() > 0.55 ? `rgba(20,22,24,${0.05 * r()})` : `rgba(235,240,245,${0.05 * r()})`;
    x.lineWidth = 1 + 5 * r();
    const x0 = r() * W, y0 = r() * H, l = 20 + 190 * r(), d = (r() - 0.5) * 16;
    x.beginPath();
    x.moveTo(x0, y0);
    if (side) x.lineTo(x0 + l, y0 + d); else x.lineTo(x0 + d, y0 + l);
    x.stroke();
  }
  const mid = W / 2;
  if (!o.bare) {
    const seam = (ax, ay, bx, by) => {
      x.strokeStyle = 'rgba(18,20,23,.62)'; x.lineWidth = 2;
      x.beginPath(); x.moveTo(ax, ay); x.lineTo(bx, by); x.stroke();
      x.strokeStyle = 'rgba(230,236,240,.16)'; x.lineWidth = 1;
      x.beginPath(); x.moveTo(ax + 2, ay + 2); x.lineTo(bx + 2, by + 2); x.stroke();
      const len = Math.hypot(bx - ax, by - ay);
      if (len < 1) return;
      const ux = (bx - ax) / len, uy = (by - ay) / len;
      x.fillStyle = 'rgba(15,17,20,.35)';
      for (let s = 0; s < len; s += 13) x.fillRect(ax + ux * s - uy * 6 - 1, ay + uy * s + ux * 6 - 1, 2, 2);
    };
    if (side) {
      for (let i = 0; i < 24; i++) { const px = 90 + 84 * i + 26 * r(); seam(px, 0, px + (r() - 0.5) * 30, H); }
      for (const y of [250, 400, 520, 640]) {
        for (let i = 0; i < 9; i++) {
          const a = 230 * i + 60 * r(), b = 230 * i + 160 + 60 * r(), yy = y + (r() - 0.5) * 32;
          seam(a, yy, b, yy);
        }
      }
    } else {
      for (let i = 0; i < 25; i++) { const y = 70 + 80 * i + 20 * r(); seam(mid - 210, y, mid + 210, y); }
      for (const d of [70, 140, 210]) for (const s of [1, -1]) seam(mid + s * d, 60, mid + s * d, H);
      for (const s of [1, -1]) {
        for (let i = 0; i < 7; i++) seam(mid + s * (260 + 95 * i), 800, mid + s * (260 + 95 * i), 1820);
        for (let i = 0; i < 7; i++) seam(mid + s * 230, 1010 + 105 * i, mid + s * 960, 1230 + 78 * i);
      }
      for (let i = 0; i < 26; i++) {
        const hx = mid + 1500 * (r() - 0.5), hy = 700 + 1100 * r(), w = 24 + 46 * r(), h = 24 + 60 * r();
        x.strokeStyle = 'rgba(20,22,25,.45)'; x.lineWidth = 1.6;
        x.strokeRect(hx - w / 2, hy - h / 2, w, h);
        const f = r();
        if (r() > 0.6) { x.fillStyle = `rgba(200,205,210,${0.14 * f})`; x.fillRect(hx - w / 2, hy - h / 2, w, h); }
      }
    }
  }
  // Stencils.
  x.fillStyle = 'rgba(30,33,37,.75)';
  x.textAlign = 'center';
  x.textBaseline = 'middle';
  if (side) {
    for (let i = 0; i < 12; i++) x.fillRect(r() * W, 300 + 300 * r(), 26, 3);
  } else {
    if (o.wingMarks) {
      for (const s of [1, -1]) {
        const cx = mid + s * 650;
        x.strokeStyle = 'rgba(30,33,37,.6)'; x.lineWidth = 9;
        x.beginPath(); x.arc(cx, 1390, 58, 0, Math.PI * 2); x.stroke();
        x.fillStyle = 'rgba(30,33,37,.75)';
        x.beginPath();
        if (o.greys) { x.moveTo(cx, 1345); x.lineTo(cx + 40, 1415); x.lineTo(cx - 40, 1415); } else { x.moveTo(cx - 40, 1410); x.lineTo(cx, 1350); x.lineTo(cx + 40, 1410); }
        x.closePath(); x.fill();
        if (!o.greys) { x.font = '700 40px Arial,Helvetica,sans-serif'; x.fillText('207', cx, 1530); }
      }
    }
    if (!o.bare) {
      x.font = '700 15px Arial,Helvetica,sans-serif';
      for (const s of [1, -1]) { x.fillText('NO STEP', mid + s * 470, 1600); x.fillText('NO STEP', mid + s * 800, 1640); }
    }
  }
  const g = side ? x.createLinearGradient(0.74 * W, 0, W, 0) : x.createLinearGradient(0, 0.8 * H, 0, H);
  g.addColorStop(0, 'rgba(25,22,20,0)');
  g.addColorStop(1, 'rgba(25,22,20,.6)');
  x.fillStyle = g;
  if (side) x.fillRect(0.74 * W, 0, 0.26 * W, H); else x.fillRect(0, 0.8 * H, W, 0.2 * H);
}

// Paints [top, side] (and the two glow views) with base(context, W, H, side, r).
function paintSet(base, o, glow) {
  const views = [[2048, 2048, 0], [2048, 1024, 1]];
  const cvs = views.map(([w, h]) => canvas.make(w, h));
  const ctx = cvs.map((c) => (c && c.getContext ? c.getContext('2d') : null));
  if (ctx.some((x) => !x)) return null;
  views.forEach(([w, h, side], i) => {
    const x = ctx[i];
    const r = dice(o.seed);
    x.save();
    base(x, w, h, side, r);
    x.restore();
    x.save();
    finish(x, w, h, side, r, o);
    x.restore();
  });
  const tex = cvs.map((c) => texOf(c, false));
  if (glow) {
    const gl = views.map(([w, h]) => canvas.make(w, h));
    if (gl.every((c) => c && c.getContext && c.getContext('2d'))) {
      views.forEach(([w, h, side], i) => glow(gl[i].getContext('2d'), w, h, side));
      for (const c of gl) tex.push(texOf(c, true));
    }
  }
  return tex;
}

// A scheme's texture set [top, side] (plus its glowing views when it has a glow),
// kept by the resolved scheme; bare sets have no panel lines for fitted airframes.
export function skinTex(id, sk = byId(id), bare = false) {
  const s = sk && typeof sk === 'object' ? sk : byId(id);
  const key = s.id + (bare ? '|bare' : '');
  const had = use(key);
  if (had) return had;
  const military = s.set === 'Military';
  const tex = paintSet((x, W, H, side, r) => paintSkin(x, W, H, side, s, r), {
    seed: 17, bare: !!bare, clean: !!s.clean, military, wingMarks: military || typeof s.draw !== 'function', greys: false,
  }, typeof s.glow === 'function' ? (x, W, H, side) => paintGlow(x, W, H, side, s) : null);
  return tex ? keep(key, tex) : null;
}

const isColour = (c) => typeof c === 'string' && c.length > 0 && c.length < 64;

// The enemy greys for "foe" or "ace": "foe" takes an aircraft's own three colours
// when given, "ace" never.
export function foeTex(id, bare = false, tint) {
  const ace = id === 'ace';
  const own = !ace && Array.isArray(tint) && tint.length >= 3 && tint.slice(0, 3).every(isColour) ? tint.slice(0, 3) : null;
  const cols = own || FOE[ace ? 'ace' : 'foe'];
  const key = (ace ? 'ace!' : 'foe!') + (bare ? '|bare' : '') + (own ? own.join(',') : '');
  const had = use(key);
  if (had) return had;
  const tex = paintSet((x, W, H, side, r) => {
    x.fillStyle = cols[0];
    x.fillRect(0, 0, W, H);
    for (let i = 0; i < 26; i++) {
      x.fillStyle = cols[1 + (i % 2)];
      const cx = r() * W, cy = r() * H;
      let a = r() * 6;
      x.beginPath();
      for (let k = 0; k < 5; k++, a += 1.256) {
        const rad = 120 + 190 * r();
        x.lineTo(cx + Math.cos(a) * rad, cy + Math.sin(a) * rad * 0.8);
      }
      x.closePath();
      x.fill();
    }
  }, { seed: 91, bare: !!bare, clean: false, military: true, wingMarks: true, greys: true });
  return tex ? keep(key, tex) : null;
}

// An airframe's outline with every field finite; one without skin falls back to its size.
function planOf(air) {
  const p = (air && air.plan) || {};
  const s = (air && air.def && air.def.size) || {};
  const L = num(s.length, 16), half0 = num(s.span, 10) / 2, h = num(s.height, 4);
  const nose = num(p.nose, -L / 2), tail = num(p.tail, L / 2) > nose + 1 ? num(p.tail, L / 2) : nose + L;
  const half = num(p.half, half0) > 0 ? num(p.half, half0) : half0;
  const body = num(p.body, 1) > 0 ? num(p.body, 1) : 1;
  const spine = num(p.spine, 1) > 0 ? num(p.spine, 1) : 1;
  const belly = num(p.belly, -h / 2), top = Math.max(num(p.top, h / 2), spine + 0.1);
  const wing = Array.isArray(p.wing) && Number.isFinite(p.wing[0]) && Number.isFinite(p.wing[1]) ? p.wing : [body + (half - body) * 0.43, 0];
  return { nose, tail, half, body, spine, belly, top, wing };
}

// How the scheme's metre space lies over an airframe: three vectors for the material.
export function fitOf(air) {
  const p = planOf(air);
  const body = Math.max(0.05, p.body), half = Math.max(body + 0.1, p.half);
  const [wx, wz] = p.wing;
  const s = Math.min(1.12, 4.65 / Math.max(1, half - body));
  const kz = 19.2 / Math.max(1, p.tail - p.nose);
  const spine = p.spine;
  return {
    a: [body, 3.7 - (wx - body) * s, wx, s],
    b: [kz, -9.6 - p.nose * kz, wz, spine],
    c: [1 / Math.max(0.5, spine), 2.5 / Math.max(0.6, p.top - spine)],
  };
}

// A wing table's leading and trailing edge z and height at span s.
function edgeAt(st, s) {
  let i = 0;
  while (i < st.length - 2 && s > st[i + 1][0]) i++;
  const a = st[i], b = st[Math.min(i + 1, st.length - 1)];
  const t = b[0] === a[0] ? 0 : Math.min(1, Math.max(0, (s - a[0]) / (b[0] - a[0])));
  return [a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];
}

const okTable = (st) => Array.isArray(st) && st.length >= 2 && st.every((r) => Array.isArray(r) && r.length >= 3 && [r[0], r[1], r[2]].every(Number.isFinite));
const okFin = (f) => f && [f.y0, f.y1, f.a0, f.b0, f.a1, f.b1].every(Number.isFinite);

// The panel-line map of an airframe: a one-byte picture, plan view over side view;
// mid grey leaves the paint alone, darker and lighter multiply it.
export function panelMap(air) {
  if (!air) return null;
  const plan = canvas.make(2048, 2048), sideC = canvas.make(2048, 1024);
  // Read back once whole: a processor-side canvas skips the card's round trip.
  const ctx2 = (c) => (c && c.getContext ? c.getContext('2d', { willReadFrequently: true }) : null);
  if (!ctx2(plan) || !ctx2(sideC)) return null;
  const p = planOf(air);
  const def = air.def || {};
  const pan = { frame: 0.95, rib: 0.85, style: 'rivet', ...(def.panels || {}) };
  const frameStep = Math.max(0.2, num(pan.frame, 0.95)) * (pan.style === 'smooth' ? 1.9 : 1);
  const ribStep = Math.max(0.2, num(pan.rib, 0.85));
  const W = p.half * 2 * 1.04, z0 = p.nose - 0.3, L = p.tail - p.nose + 0.6, yT = p.top + 0.2, yB = p.belly - 0.2;
  let seed = 1234;
  for (const ch of String(def.id || '')) seed = (seed * 31 + ch.charCodeAt(0)) % 2147483647;
  const r = dice(seed || 1);
  const P = {
    plan: (u, z) => [(u / W + 0.5) * 2048, ((z - z0) / L) * 2048],
    side: (y, z) => [((z - z0) / L) * 2048, ((yT - y) / (yT - yB)) * 1024],
  };
  const pxPerM = 2048 / L;
  let x = null, proj = P.plan;
  const view = (c, side) => {
    x = ctx2(c);
    x.fillStyle = '#808080';
    x.fillRect(0, 0, c.width, c.height);
    x.lineCap = 'round';
    x.lineJoin = 'round';
    proj = side ? P.side : P.plan;
  };
  // A seam from a to b, points in the view's metres ([u, z] plan, [y, z] side).
  const line = (a, b, { soft = false } = {}) => {
    if (![a[0], a[1], b[0], b[1]].every(Number.isFinite)) return;
    let pts = [a, b];
    const lm = Math.hypot(b[0] - a[0], b[1] - a[1]);
    if (!soft && pan.style === 'saw' && lm > 0) {
      const n = Math.max(1, Math.round(lm / 0.55)), nu = -(b[1] - a[1]) / lm, nz = (b[0] - a[0]) / lm;
      pts = [];
      for (let i = 0; i <= 2 * n; i++) {
        const t = i / (2 * n), o = i % 2 ? 0.11 : 0;
        pts.push([a[0] + (b[0] - a[0]) * t + nu * o, a[1] + (b[1] - a[1]) * t + nz * o]);
      }
    }
    const px = pts.map((q) => proj(q[0], q[1]));
    const A = px[0], B = px[px.length - 1];
    const len = Math.hypot(B[0] - A[0], B[1] - A[1]);
    if (len < 2) return;
    const stroke = (c, w, d) => {
      x.strokeStyle = c; x.lineWidth = w;
      x.beginPath();
      x.moveTo(px[0][0] + d, px[0][1] + d);
      for (let i = 1; i < px.length; i++) x.lineTo(px[i][0] + d, px[i][1] + d);
      x.stroke();
    };
    if (soft) stroke('rgba(40,40,40,.55)', 1.3, 0); else stroke('rgba(26,26,26,.72)', 2, 0);
    stroke('rgba(205,205,205,.35)', 1, 2);
    if (!soft && pan.style === 'rivet') {
      const ux = (B[0] - A[0]) / len, uy = (B[1] - A[1]) / len;
      x.fillStyle = 'rgba(30,30,30,.5)';
      for (let s = 0; s <= len; s += 12) x.fillRect(A[0] + ux * s - uy * 6 - 1, A[1] + uy * s + ux * 6 - 1, 2, 2);
    }
  };
  // A polygon lightened (t > 0) or darkened; |t| held to 1.
  const tint = (pts, t) => {
    if (!Number.isFinite(t) || t === 0 || pts.length < 3) return;
    const a = Math.min(1, Math.abs(t));
    const px = pts.map((q) => proj(q[0], q[1]));
    if (!px.every((q) => Number.isFinite(q[0]) && Number.isFinite(q[1]))) return;
    x.fillStyle = t > 0 ? `rgba(255,255,255,${a})` : `rgba(0,0,0,${a})`;
    x.beginPath();
    x.moveTo(px[0][0], px[0][1]);
    for (let i = 1; i < px.length; i++) x.lineTo(px[i][0], px[i][1]);
    x.closePath();
    x.fill();
  };
  // A rounded access panel w across by l along, centred at c.
  const hatch = (c, w, l) => {
    const [cx, cy] = proj(c[0], c[1]);
    const sx = proj === P.plan ? 2048 / W : 1024 / (yT - yB);
    const pw = Math.abs(w * sx), pl = Math.abs(l * pxPerM);
    if (![cx, cy, pw, pl].every(Number.isFinite) || pw < 2 || pl < 2) return;
    const [hw, hh] = proj === P.plan ? [pw, pl] : [pl, pw];
    const x0 = cx - hw / 2, y0 = cy - hh / 2, rad = 0.18 * Math.min(hw, hh);
    x.beginPath();
    x.moveTo(x0 + rad, y0);
    x.arcTo(x0 + hw, y0, x0 + hw, y0 + hh, rad);
    x.arcTo(x0 + hw, y0 + hh, x0, y0 + hh, rad);
    x.arcTo(x0, y0 + hh, x0, y0, rad);
    x.arcTo(x0, y0, x0 + hw, y0, rad);
    x.closePath();
    x.fillStyle = r() < 0.5 ? 'rgba(255,255,255,.05)' : 'rgba(0,0,0,.07)';
    x.fill();
    x.strokeStyle = 'rgba(30,30,30,.6)'; x.lineWidth = 1.6; x.stroke();
    x.fillStyle = 'rgba(25,25,25,.55)';
    for (const f of [0.12, 0.88]) {
      for (const [fx, fy] of [[x0 + hw * f, y0], [x0 + hw * f, y0 + hh], [x0, y0 + hh * f], [x0 + hw, y0 + hh * f]]) x.fillRect(fx - 1.2, fy - 1.2, 2.4, 2.4);
    }
  };
  const frames = [];
  for (let z = p.nose + 1.1; z < p.tail - 0.4; z += frameStep * (0.8 + 0.4 * r())) frames.push(z);
  const D = { side: false, line, hatch, tint, R: r, x: null, P };

  // Side view.
  view(sideC, true);
  const hs = [p.spine, 0.62 * p.spine, 0.22 * p.spine, 0.2 * p.belly, 0.62 * p.belly, p.belly];
  for (let i = 0; i + 1 < frames.length; i++) {
    const a = frames[i], b = frames[i + 1];
    for (let j = 0; j + 1 < hs.length; j++) tint([[hs[j], a], [hs[j], b], [hs[j + 1], b], [hs[j + 1], a]], (r() - 0.5) * 0.09);
    for (let j = 1; j <= 4; j++) if (r() > 0.35) line([hs[j], a], [hs[j], b]);
  }
  for (const z of frames) line([p.spine, z], [p.belly, z]);
  for (let i = 0; i < 16; i++) {
    const y = p.belly + 0.8 * r() * (p.spine - p.belly), z = p.nose + 2 + r() * (L - 5);
    hatch([y, z], 0.24 + 0.2 * r(), 0.3 + 0.5 * r());
  }
  for (const f of air.fins || []) {
    if (!okFin(f)) continue;
    for (const c of [0.16, 0.42, 0.7]) line([f.y0, f.a0 + c * (f.b0 - f.a0)], [f.y1, f.a1 + c * (f.b1 - f.a1)]);
    const n = Math.max(2, Math.round(Math.abs(f.y1 - f.y0) / 0.7));
    for (let i = 1; i < n; i++) {
      const t = i / n, y = f.y0 + (f.y1 - f.y0) * t;
      line([y, f.a0 + (f.a1 - f.a0) * t], [y, f.b0 + (f.b1 - f.b0) * t]);
    }
  }
  const seams = Array.isArray(air.seams) ? air.seams : [];
  for (const s of seams) if (s && s[0] === 's' && Array.isArray(s[1]) && Array.isArray(s[2])) line(s[1], s[2]);
  if (typeof pan.extra === 'function') { D.side = true; D.x = x; pan.extra(D); }
  const sideX = x;

  // Plan view.
  view(plan, false);
  const bd = p.body;
  for (let i = 0; i + 1 < frames.length; i++) {
    const a = frames[i], b = frames[i + 1];
    for (const [u0, u1] of [[-bd, -0.45 * bd], [-0.45 * bd, 0.45 * bd], [0.45 * bd, bd]]) tint([[u0, a], [u1, a], [u1, b], [u0, b]], (r() - 0.5) * 0.09);
  }
  for (const z of frames) line([-bd, z], [bd, z]);
  for (const f of [0.45, 0.94]) for (const s of [1, -1]) line([s * f * bd, p.nose + 2], [s * f * bd, p.tail - 0.3]);
  for (let i = 0; i < 9; i++) {
    const u = 0.7 * r() * bd, z = p.nose + 2.5 + r() * (L - 5), w = 0.25 + 0.25 * r(), l = 0.3 + 0.5 * r();
    hatch([u, z], w, l);
    hatch([-u, z], w, l);
  }
  for (const st of air.wings || []) {
    if (!okTable(st)) continue;
    const s0 = st[0][0], s1 = st[st.length - 1][0];
    const a = Math.max(s0, 0.9 * bd);
    if (!(s1 > a)) continue;
    const n = Math.max(2, Math.round((s1 - a) / ribStep));
    const ribs = [];
    for (let i = 0; i <= n; i++) ribs.push(a + ((s1 - a) * i) / n);
    const bays = ribs.slice(0, -1).map((rb, i) => ({ rb, rc: ribs[i + 1], t: [0, 1, 2, 3, 4].map(() => (r() - 0.5) * 0.08), sp: [0.13, 0.36, 0.58, 0.8].map((c) => c < 0.5 || r() > 0.2), h: r() > 0.45 ? [r(), r(), r()] : null }));
    for (const sx of [1, -1]) {
      const at = (s, c) => { const [le, te] = edgeAt(st, s); return [sx * s, le + (te - le) * c]; };
      // Clipped to the wing's outline.
      x.save();
      const out = [...st.map((q) => proj(sx * q[0], q[1])), ...[...st].reverse().map((q) => proj(sx * q[0], q[2]))];
      x.beginPath();
      x.moveTo(out[0][0], out[0][1]);
      for (const q of out.slice(1)) x.lineTo(q[0], q[1]);
      x.closePath();
      x.clip();
      const C = [0, 0.13, 0.36, 0.58, 0.8, 1];
      bays.forEach((B) => {
        for (let j = 0; j < 5; j++) tint([at(B.rb, C[j]), at(B.rc, C[j]), at(B.rc, C[j + 1]), at(B.rb, C[j + 1])], B.t[j]);
        [0.13, 0.36, 0.58, 0.8].forEach((c, j) => { if (B.sp[j]) line(at(B.rb, c), at(B.rc, c)); });
        if (B.h) hatch(at((B.rb + B.rc) / 2, 0.25 + 0.4 * B.h[0]), 0.3 + 0.25 * B.h[1], 0.3 + 0.4 * B.h[2]);
      });
      ribs.forEach((s, i) => { if (i > 0) line(at(s, i % 2 ? 0.13 : 0), at(s, 1), { soft: i % 2 === 1 }); });
      x.restore();
    }
  }
  for (const s of seams) if (s && s[0] === 't' && Array.isArray(s[1]) && Array.isArray(s[2])) line(s[1], s[2]);
  if (typeof pan.extra === 'function') { D.side = false; D.x = x; pan.extra(D); }

  // The red channel of both views into one byte picture, plan first.
  const data = new Uint8Array(2048 * 3072);
  const copy = (c, ctx, row0) => {
    const img = ctx.getImageData(0, 0, c.width, c.height);
    const px = img && img.data;
    if (!px) { data.fill(128, row0 * 2048, (row0 + c.height) * 2048); return; }
    for (let i = 0, j = row0 * 2048; i < px.length && j < data.length; i += 4, j++) data[j] = px[i];
  };
  copy(plan, x, 0);
  copy(sideC, sideX, 2048);
  const t = new DataTexture(data, 2048, 3072, RedFormat, UnsignedByteType);
  t.generateMipmaps = true;
  t.minFilter = LinearMipmapLinearFilter;
  t.magFilter = LinearFilter;
  t.anisotropy = 8;
  t.needsUpdate = true;
  return { t, m: [1 / W, 1 / L, -z0 / L, 0], s: [yT, 1 / (yT - yB)] };
}
