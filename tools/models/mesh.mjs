// Building blocks of the sculpted models: parametric surfaces (grids of points over
// u around and v along), tubes along a spine, the atlas that gives each surface its
// rectangle of the three maps, the painting of those maps, and the model file.
import { encodeJpeg } from './jpeg.mjs';

export const clamp = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);
export const lerp = (a, b, t) => a + (b - a) * t;
export const smooth = (a, b, x) => { const t = clamp((x - a) / (b - a), 0, 1); return t * t * (3 - 2 * t); };
const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
export const norm = (a) => { const l = Math.hypot(a[0], a[1], a[2]) || 1; return [a[0] / l, a[1] / l, a[2] / l]; };

// The seeded Park-Miller generator: the same numbers on every run.
export function dice(seed) {
  let s = seed % 2147483647 || 1;
  return () => (s = (s * 16807) % 2147483647) / 2147483647;
}

// Value noise in 2D, periodic in x over `px` cells when given (for tubes).
export function noise2(seed) {
  const r = dice(seed), tab = new Float64Array(4096);
  for (let i = 0; i < tab.length; i++) tab[i] = r();
  const at = (i, j) => tab[(((i * 73856093) ^ (j * 19349663)) >>> 0) % 4096];
  return (x, y, px = 0) => {
    const i = Math.floor(x), j = Math.floor(y), fx = x - i, fy = y - j;
    const w = (k) => (px ? ((k % px) + px) % px : k);
    const sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const a = at(w(i), j), b = at(w(i + 1), j), c = at(w(i), j + 1), d = at(w(i + 1), j + 1);
    return lerp(lerp(a, b, sx), lerp(c, d, sx), sy);
  };
}

// A surface: (nu + 1) x (nv + 1) points from f(u, v). `wrap` closes it around u.
// `keep(u, v)` (quad centre) leaves out quads; `paint(u, v)` fills its maps;
// `skin(point, u, v)` gives [[bone, weight], ...].
export function grid(nu, nv, f, o = {}) {
  const P = [];
  for (let j = 0; j <= nv; j++) for (let i = 0; i <= nu; i++) P.push(f(i / nu, j / nv));
  return { nu, nv, P, wrap: !!o.wrap, flip: !!o.flip, keep: o.keep || null, paint: o.paint, skin: o.skin || null,
    res: o.res || 1, uvOf: null };
}

// Parallel-transported frames along a sampled spine; `up` seeds the first normal.
function frames(C, up) {
  const T = C.map((c, i) => norm(sub(C[Math.min(C.length - 1, i + 1)], C[Math.max(0, i - 1)])));
  let N = norm(cross(cross(T[0], up), T[0]));
  if (!Number.isFinite(N[0]) || Math.hypot(...cross(T[0], up)) < 1e-6) N = norm(cross(T[0], [0, 0, 1]));
  const out = [];
  for (let i = 0; i < C.length; i++) {
    const t = T[i];
    const d = dot(N, t);
    N = norm([N[0] - d * t[0], N[1] - d * t[1], N[2] - d * t[2]]);
    out.push([N, cross(t, N), t]);
  }
  return out;
}

// A tube: spine(v) -> point; sec(u, v) -> [a, b], the offset along the frame's N and B.
// With N right of the spine and B ahead of it, u runs around counter-clockwise.
export function tube(nu, nv, spine, sec, o = {}) {
  const C = [];
  for (let j = 0; j <= nv; j++) C.push(spine(j / nv));
  const F = o.frames ? C.map((_, j) => o.frames(j / nv)) : frames(C, o.up || [1, 0, 0]);
  return grid(nu, nv, (u, v) => {
    const j = Math.round(v * nv), [N, B] = F[j];
    const [a, b] = sec(u, v);
    const c = C[j];
    return [c[0] + N[0] * a + B[0] * b, c[1] + N[1] * a + B[1] * b, c[2] + N[2] * a + B[2] * b];
  }, { wrap: true, ...o });
}

// A rounded end: the section's scale near v = 0 (over s0) and v = 1 (over s1).
export function cap(v, s0, s1) {
  let k = 1;
  if (s0 > 0 && v < s0) k *= Math.sqrt(Math.max(0, 1 - (1 - v / s0) ** 2));
  if (s1 > 0 && v > 1 - s1) k *= Math.sqrt(Math.max(0, 1 - (1 - (1 - v) / s1) ** 2));
  return k;
}

export const ring = (u) => [Math.cos(u * 2 * Math.PI), Math.sin(u * 2 * Math.PI)];

// Rough size of a surface in metres: mean length around u and along v.
function extent(s) {
  const { nu, nv, P } = s;
  let lu = 0, lv = 0;
  for (let j = 0; j <= nv; j++) for (let i = 0; i < nu; i++) lu += Math.hypot(...sub(P[j * (nu + 1) + i + 1], P[j * (nu + 1) + i]));
  for (let i = 0; i <= nu; i++) for (let j = 0; j < nv; j++) lv += Math.hypot(...sub(P[(j + 1) * (nu + 1) + i], P[j * (nu + 1) + i]));
  return [Math.max(0.01, lu / (nv + 1)), Math.max(0.01, lv / (nu + 1))];
}

const MARGIN = 4;

// Packs every surface's rectangle into a size x size atlas at the largest
// common density that fits; each surface keeps its rectangle in texels.
function pack(surfaces, size) {
  const ext = surfaces.map(extent);
  const fit = (d) => {
    const rects = surfaces.map((s, k) => ({ k, w: Math.max(8, Math.round(ext[k][0] * d * s.res)) + 2 * MARGIN,
      h: Math.max(8, Math.round(ext[k][1] * d * s.res)) + 2 * MARGIN }));
    if (rects.some((r) => r.w > size)) return null;
    // Skyline: each rectangle, tallest first, goes where the filled line is lowest.
    const order = [...rects].sort((a, b) => b.h - a.h || b.w - a.w || a.k - b.k);
    const sky = new Int32Array(size);
    for (const r of order) {
      let best = -1, bestY = Infinity;
      for (let x = 0; x + r.w <= size; x += 2) {
        let y = 0;
        for (let i = x; i < x + r.w; i++) if (sky[i] > y) y = sky[i];
        if (y < bestY) { bestY = y; best = x; }
      }
      if (best < 0 || bestY + r.h > size) return null;
      r.x = best; r.y = bestY;
      for (let i = best; i < best + r.w; i++) sky[i] = bestY + r.h;
    }
    return rects;
  };
  let lo = 1, hi = 4096;
  for (let it = 0; it < 30; it++) { const mid = (lo + hi) / 2; if (fit(mid)) lo = mid; else hi = mid; }
  const rects = fit(lo);
  rects.forEach((r) => { surfaces[r.k].rect = r; });
  return lo;
}

// Paints every surface's rectangle (plus margin, by extending u and v) into the
// colour, normal and occlusion-roughness-metal maps. paint(u, v) returns
// { c: [r, g, b] sRGB 0..1, h: height in metres, ao, r, m }.
function paintMaps(surfaces, size, density) {
  const c = new Uint8Array(size * size * 3).fill(128);
  const nmap = new Uint8Array(size * size * 3);
  const orm = new Uint8Array(size * size * 3);
  for (let i = 0; i < size * size; i++) { nmap[i * 3] = 128; nmap[i * 3 + 1] = 128; nmap[i * 3 + 2] = 255; orm[i * 3] = 255; orm[i * 3 + 1] = 200; }
  const b = (v) => clamp(Math.round(v * 255), 0, 255);
  for (const s of surfaces) {
    const { x: rx, y: ry, w, h } = s.rect;
    const iw = w - 2 * MARGIN, ih = h - 2 * MARGIN;
    const hs = new Float64Array(w * h);
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const u = (x - MARGIN + 0.5) / iw, v = (y - MARGIN + 0.5) / ih;
        const p = s.paint(s.wrap ? u - Math.floor(u) : u, v);
        const k = ((ry + y) * size + rx + x) * 3;
        c[k] = b(p.c[0]); c[k + 1] = b(p.c[1]); c[k + 2] = b(p.c[2]);
        orm[k] = b(p.ao ?? 1); orm[k + 1] = b(p.r ?? 0.7); orm[k + 2] = b(p.m ?? 0);
        hs[y * w + x] = p.h || 0;
      }
    }
    // Slopes in metres per metre: a texel spans 1 / (density * res) metres.
    const dens = density * s.res;
    const ku = (iw / (extent(s)[0] * dens)) * dens, kv = (ih / (extent(s)[1] * dens)) * dens;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const gx = (hs[y * w + Math.min(w - 1, x + 1)] - hs[y * w + Math.max(0, x - 1)]) * 0.5 * ku;
        const gy = (hs[Math.min(h - 1, y + 1) * w + x] - hs[Math.max(0, y - 1) * w + x]) * 0.5 * kv;
        const n = norm([s.flip ? gx : -gx, -gy, 1]);
        const k = ((ry + y) * size + rx + x) * 3;
        nmap[k] = b(n[0] * 0.5 + 0.5); nmap[k + 1] = b(n[1] * 0.5 + 0.5); nmap[k + 2] = b(n[2] * 0.5 + 0.5);
      }
    }
  }
  return { c, nmap, orm };
}

// Vertex normals of a surface from its quads, closed across the seam and at poles.
function normals(s) {
  const { nu, nv, P } = s;
  const N = P.map(() => [0, 0, 0]);
  const at = (i, j) => j * (nu + 1) + i;
  for (let j = 0; j < nv; j++) {
    for (let i = 0; i < nu; i++) {
      const a = P[at(i, j)], b = P[at(i + 1, j)], c = P[at(i + 1, j + 1)], d = P[at(i, j + 1)];
      const n = cross(sub(c, a), sub(d, b));
      for (const k of [at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)]) {
        N[k][0] += n[0]; N[k][1] += n[1]; N[k][2] += n[2];
      }
    }
  }
  if (s.wrap) {
    for (let j = 0; j <= nv; j++) {
      const a = N[at(0, j)], b = N[at(nu, j)];
      const m = [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
      N[at(0, j)] = m; N[at(nu, j)] = m;
    }
  }
  // A row of coincident points is a pole: one normal for all of it.
  for (let j = 0; j <= nv; j++) {
    const p0 = P[at(0, j)];
    let pole = true;
    for (let i = 1; i <= nu && pole; i++) pole = Math.hypot(...sub(P[at(i, j)], p0)) < 1e-6;
    if (!pole) continue;
    const m = [0, 0, 0];
    for (let i = 0; i <= nu; i++) { m[0] += N[at(i, j)][0]; m[1] += N[at(i, j)][1]; m[2] += N[at(i, j)][2]; }
    for (let i = 0; i <= nu; i++) N[at(i, j)] = m;
  }
  return N.map((n) => { const v = norm(n); return s.flip ? [-v[0], -v[1], -v[2]] : v; });
}

// Assembles named parts (each a list of surfaces) into one model file with its maps.
// opt: { size (map size), bones, clips, tail, quality }.
export function build(parts, opt) {
  const all = Object.values(parts).flat();
  const density = pack(all, opt.size);
  const maps = paintMaps(all, opt.size, density);
  const pos = [], nor = [], uv = [], joint = [], weight = [], idx = [];
  const groups = {};
  for (const [name, list] of Object.entries(parts)) {
    const first = idx.length;
    for (const s of list) {
      const base = pos.length / 3;
      const N = normals(s);
      const { x: rx, y: ry, w, h } = s.rect;
      for (let j = 0; j <= s.nv; j++) {
        for (let i = 0; i <= s.nu; i++) {
          const p = s.P[j * (s.nu + 1) + i], n = N[j * (s.nu + 1) + i];
          pos.push(...p); nor.push(...n);
          uv.push((rx + MARGIN + (i / s.nu) * (w - 2 * MARGIN)) / opt.size, (ry + MARGIN + (j / s.nv) * (h - 2 * MARGIN)) / opt.size);
          if (opt.bones) {
            const sk = s.skin(p, i / s.nu, j / s.nv).filter((e) => e[1] > 0).sort((a, b) => b[1] - a[1] || a[0] - b[0]).slice(0, 4);
            const sum = sk.reduce((a, e) => a + e[1], 0);
            const q = sk.map((e) => Math.round((e[1] / sum) * 255));
            q[0] += 255 - q.reduce((a, e) => a + e, 0);
            for (let k = 0; k < 4; k++) { joint.push(sk[k] ? sk[k][0] : 0); weight.push(sk[k] ? q[k] : 0); }
          }
        }
      }
      const at = (i, j) => base + j * (s.nu + 1) + i;
      for (let j = 0; j < s.nv; j++) {
        for (let i = 0; i < s.nu; i++) {
          if (s.keep && !s.keep((i + 0.5) / s.nu, (j + 0.5) / s.nv)) continue;
          const a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
          const tris = s.flip ? [a, d, b, b, d, c] : [a, b, d, b, c, d];
          // Leave out triangles that collapse at a pole.
          for (let t = 0; t < 6; t += 3) {
            const [p, q, r] = [tris[t], tris[t + 1], tris[t + 2]].map((k) => pos.slice(k * 3, k * 3 + 3));
            if (Math.hypot(...cross(sub(q, p), sub(r, p))) > 1e-10) idx.push(tris[t], tris[t + 1], tris[t + 2]);
          }
        }
      }
    }
    groups[name] = [first, idx.length - first];
  }
  const count = pos.length / 3;
  let max = 0;
  for (const v of pos) max = Math.max(max, Math.abs(v));
  const scale = Math.fround(max);
  const i16 = Int16Array.from(pos, (v) => clamp(Math.round((v / scale) * 32767), -32767, 32767));
  const wide = count > 65535;
  const b64 = (ta) => Buffer.from(ta.buffer, ta.byteOffset, ta.byteLength).toString('base64');
  const file = {
    scale, count,
    pos: b64(i16),
    nor: b64(Int8Array.from(nor, (v) => clamp(Math.round(v * 127), -127, 127))),
    uv: b64(Uint16Array.from(uv, (v) => clamp(Math.round(v * 65535), 0, 65535))),
    idx: b64(wide ? Uint32Array.from(idx) : Uint16Array.from(idx)),
    wide, groups,
  };
  if (opt.bones) {
    file.joint = b64(Uint8Array.from(joint));
    file.weight = b64(Uint8Array.from(weight));
    file.bones = opt.bones;
    file.clips = opt.clips;
  }
  if (opt.tail) file.tail = opt.tail;
  const q = opt.quality || 88;
  return {
    json: JSON.stringify(file),
    c: encodeJpeg(maps.c, opt.size, opt.size, q),
    n: encodeJpeg(maps.nmap, opt.size, opt.size, q + 4),
    r: encodeJpeg(maps.orm, opt.size, opt.size, q),
  };
}
