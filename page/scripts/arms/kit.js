// The weapon model workshop. A definition's model(k), pod(k) and shell(k) draw with a
// Kit's tools; each drawing becomes one geometry per movable part with colour and
// material per vertex, and one material per weapon, kind and shade, so a loaded wing
// costs one draw call per store part. Parts made of "paint" wear a texture painted
// once per weapon. Metres; nose to -z, y up, a store hangs from +y.
import {
  BufferAttribute, BufferGeometry, CanvasTexture, CatmullRomCurve3, ClampToEdgeWrapping, CylinderGeometry, Euler,
  ExtrudeGeometry, Group, Matrix4, Mesh, Object3D, RepeatWrapping, SRGBColorSpace, Shape, SphereGeometry, TorusGeometry,
  TubeGeometry, Vector3, BoxGeometry,
} from 'three';
import { wing as surface } from '../aircraft/shapes.js';
import { canvas } from '../aircraft/paint.js';
import { lathe, noseProfile, bellProfile, boreProfile, disc, podLayout, holedFace } from './kit-shapes.js';
import { paintCanvases } from './kit-paint.js';
import { armMaterial, freshen } from './kit-mat.js';

const TAU = Math.PI * 2;

// Materials: linear r, g, b, metalness, roughness, glow.
export const MATS = Object.freeze({
  white: [0.56, 0.58, 0.57, 0.15, 0.42, 0],
  grey: [0.3, 0.32, 0.33, 0.2, 0.5, 0],
  dark: [0.022, 0.024, 0.027, 0.4, 0.42, 0],
  black: [0.008, 0.008, 0.009, 0.1, 0.7, 0],
  olive: [0.1, 0.115, 0.06, 0.12, 0.62, 0],
  sand: [0.36, 0.29, 0.18, 0.1, 0.6, 0],
  steel: [0.42, 0.41, 0.39, 0.95, 0.3, 0],
  burnt: [0.2, 0.16, 0.13, 0.95, 0.38, 0], // heat-stained nozzle metal
  brass: [0.62, 0.42, 0.14, 0.95, 0.3, 0],
  copper: [0.62, 0.27, 0.12, 0.97, 0.26, 0],
  gold: [0.75, 0.5, 0.15, 1, 0.22, 0],
  alloy: [0.62, 0.64, 0.66, 0.92, 0.34, 0],
  red: [0.42, 0.02, 0.015, 0.1, 0.42, 0],
  yellow: [0.65, 0.4, 0.02, 0.1, 0.45, 0],
  orange: [0.62, 0.16, 0.015, 0.1, 0.45, 0],
  blue: [0.03, 0.1, 0.32, 0.15, 0.42, 0],
  rubber: [0.016, 0.017, 0.018, 0, 0.85, 0],
  ceramic: [0.62, 0.6, 0.55, 0.02, 0.32, 0], // radar-transparent nose
  glass: [0.012, 0.018, 0.02, 0.35, 0.04, 0], // seeker window
  amber: [0.2, 0.075, 0.01, 0.55, 0.05, 0],
  ruby: [0.16, 0.006, 0.012, 0.55, 0.05, 0],
  teal: [0.006, 0.085, 0.09, 0.55, 0.05, 0],
  fabric: [0.5, 0.17, 0.04, 0, 0.9, 0],
  lampred: [1, 0.08, 0.03, 0, 0.3, 9],
  lampblue: [0.1, 0.45, 1, 0, 0.3, 9],
  lampgreen: [0.1, 1, 0.3, 0, 0.3, 6],
});

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
const count = (n, most = 64) => Math.max(0, Math.min(most, Math.floor(num(n, 0))));
const _e = new Euler(), _v = new Vector3();

// A material as [r, g, b, metal, rough, glow, painted].
function matOf(mat, finish) {
  if (mat === 'paint') return [1, 1, 1, finish[0], finish[1], 0, 1];
  if (Array.isArray(mat) && mat.length >= 3 && mat.slice(0, 6).every((v) => v === undefined || fin(v))) {
    return [mat[0], mat[1], mat[2], num(mat[3], 0.2), num(mat[4], 0.5), num(mat[5], 0), 0];
  }
  const m = (typeof mat === 'string' && Object.prototype.hasOwnProperty.call(MATS, mat) && MATS[mat]) || MATS.grey;
  return [m[0], m[1], m[2], m[3], m[4], m[5], 0];
}

// One kit per model being drawn: its parts (the first unnamed), the part drawn into,
// the placement stack, a launcher's mouths and the lug radius.
export class Kit {
  constructor(def = null) {
    this.def = def;
    this.parts = [{ name: '', at: [0, 0, 0], pieces: [] }];
    this.cur = this.parts[0];
    this.stack = [new Matrix4()];
    this.mouths = [];
    this.lug = null;
  }

  get matrix() { return this.stack[this.stack.length - 1]; }

  // Adds a geometry, placed by the current matrix, to the current part.
  put(g, mat = 'grey') {
    if (!g || !g.attributes || !g.attributes.position) return this;
    let q = g.index ? g.toNonIndexed() : g;
    if (!q.attributes.normal) q.computeVertexNormals();
    q.applyMatrix4(this.matrix);
    this.cur.pieces.push({ g: q, mat });
    return this;
  }

  push(m) { this.stack.push(this.matrix.clone().multiply(m)); }

  at(x, y, z, fn, rz = 0, rx = 0, ry = 0) {
    _e.set(num(rx, 0), num(ry, 0), num(rz, 0), 'ZYX');
    this.push(new Matrix4().makeRotationFromEuler(_e).setPosition(num(x, 0), num(y, 0), num(z, 0)));
    try { if (typeof fn === 'function') fn(this); } finally { this.stack.pop(); }
    return this;
  }

  ring(n, fn, phase = 0) {
    const c = count(n);
    for (let i = 0; i < c; i++) {
      this.push(new Matrix4().makeRotationZ(num(phase, 0) + (TAU * i) / c));
      try { if (typeof fn === 'function') fn(this, i); } finally { this.stack.pop(); }
    }
    return this;
  }

  part(name, at, fn) {
    const o = Array.isArray(at) ? at : at && typeof at === 'object' ? [at.x, at.y, at.z] : [0, 0, 0];
    const p = { name: String(name), at: [num(o[0], 0), num(o[1], 0), num(o[2], 0)], pieces: [] };
    this.parts.push(p);
    const was = this.cur;
    this.cur = p;
    try { if (typeof fn === 'function') fn(this); } finally { this.cur = was; }
    return this;
  }

  // A turned shape through [z, r] points. It faces to the left of the way the points
  // run, seen with z to the right and r up: points running toward +z face away from
  // the axis, points running back toward -z face it (the inside of a bore or bell).
  lathe(p, mat = 'paint', { seg = 22, from = 0, arc = TAU } = {}) { return this.put(lathe(p, seg, from, arc), mat); }

  body(z0, z1, r, mat = 'paint', bevel = 0.012) {
    const b = Math.max(0, Math.min(num(bevel, 0.012), r / 2, Math.abs(z1 - z0) / 2));
    return this.put(lathe([[z0, 0], [z0, r - b], [z0 + b, r], [z1 - b, r], [z1, r - b], [z1, 0]], 26), mat);
  }

  nose(kind, z, r, len, mat = 'paint') {
    const p = noseProfile(kind, z, r, len);
    return this.put(kind === 'facet' ? lathe(p, 6, 0.5236, TAU, true) : lathe(p, 26), mat);
  }

  nozzle(z, r, len, mat = 'burnt') {
    this.put(lathe(bellProfile(z, r, len), 20), mat);
    return this.put(disc(z + 0.24 * len, 0.52 * r, false, 20), 'black');
  }

  // n fins evenly round a body of radius r.
  fins(n, { z = 0, root = 0.3, tip = 0.15, span = 0.2, sweep = 0.1, r = 0.07, t = 0.02, mat = 'white', phase = Math.PI / 4, cant = 0 } = {}) {
    const rows = [[0.92 * r, z, z + root, 0, t], [r + span, z + sweep, z + sweep + tip, 0, t / 2]];
    const mid = z + root / 2;
    return this.ring(n, (k) => {
      const g = surface(rows, 0, 1, 3);
      if (cant) g.translate(0, 0, -mid).rotateX(cant).translate(0, 0, mid);
      k.put(g, mat);
    }, phase);
  }

  wing(rows, mat = 'white', m = 6) {
    if (!Array.isArray(rows) || rows.length < 2) return this;
    return this.put(surface(rows, 0, 1, Math.max(1, count(m, 24))), mat);
  }

  band(z, w, r, mat = 'dark') {
    const a = z - w / 2, b = z + w / 2, o = r + 0.003;
    return this.put(lathe([[a, r], [a, o], [a, o], [b, o], [b, o], [b, r]], 26), mat);
  }

  box(w, h, l, x = 0, y = 0, z = 0, mat = 'grey', rx = 0, ry = 0, rz = 0) {
    const g = new BoxGeometry(w, h, l);
    if (rx) g.rotateX(rx);
    if (ry) g.rotateY(ry);
    if (rz) g.rotateZ(rz);
    return this.put(g.translate(x, y, z), mat);
  }

  // A box with chamfered long edges along z and a slight bevel: pods and fairings.
  slab(w, h, l, x = 0, y = 0, z = 0, mat = 'paint', c = 0.18) {
    const ch = Math.max(0, num(c, 0.18)) * Math.min(w, h);
    const hw = w / 2, hh = h / 2, e = Math.min(ch, hw, hh);
    const s = new Shape();
    s.moveTo(-hw + e, -hh); s.lineTo(hw - e, -hh); s.lineTo(hw, -hh + e); s.lineTo(hw, hh - e);
    s.lineTo(hw - e, hh); s.lineTo(-hw + e, hh); s.lineTo(-hw, hh - e); s.lineTo(-hw, -hh + e); s.closePath();
    const bt = 0.6 * e, depth = Math.max(1e-4, l - 2 * bt);
    const g = new ExtrudeGeometry(s, {
      depth, bevelEnabled: e > 0, bevelThickness: bt, bevelSize: 0.4 * e, bevelOffset: -0.4 * e, bevelSegments: 1, curveSegments: 1,
    });
    g.deleteAttribute('uv');
    g.computeVertexNormals();
    return this.put(g.translate(x, y, z - depth / 2), mat);
  }

  tube(r, len, x = 0, y = 0, z = 0, mat = 'steel', r2 = r, seg = 14) {
    const g = new CylinderGeometry(r2, r, len, Math.max(3, count(seg, 128)), 1, false);
    return this.put(g.rotateX(Math.PI / 2).translate(x, y, z), mat);
  }

  // An open pipe with its mouth at -z, closed inside by a black disc.
  bore(r, len, x = 0, y = 0, z = 0, mat = 'steel', wall = 0.78) {
    const deep = Math.min(0.6 * len, 5 * r);
    this.put(lathe(boreProfile(r, len, 0, wall, deep), 14).translate(x, y, z), mat);
    return this.put(disc(z - len / 2 + deep, wall * r, true, 14).translate(x, y, 0), 'black');
  }

  ball(r, x = 0, y = 0, z = 0, mat = 'glass', sz = 1) {
    return this.put(new SphereGeometry(r, 18, 12).scale(1, 1, num(sz, 1)).translate(x, y, z), mat);
  }

  // The two hooks a store hangs by, on top of a body of radius r.
  lugs(z0, z1, r) {
    for (const z of [z0, z1]) {
      this.box(0.03, 0.02, 0.075, 0, r + 0.004, z, 'steel');
      this.put(new TorusGeometry(0.018, 0.0055, 6, 14).rotateY(Math.PI / 2).translate(0, r + 0.026, z), 'steel');
    }
    this.lug = r;
    return this;
  }

  conduit(z0, z1, r, a = 0, mat = 'white', w = 0.026) {
    return this.at(0, 0, 0, (k) => k.slab(w, 0.016, Math.abs(z1 - z0), 0, r + 0.006, (z0 + z1) / 2, mat, 0.3), a);
  }

  wires(pts, r = 0.006, mat = 'rubber') {
    const P = (Array.isArray(pts) ? pts : []).filter((p) => Array.isArray(p) && p.length >= 3 && p.every(fin));
    if (P.length < 2) return this;
    const curve = new CatmullRomCurve3(P.map((p) => new Vector3(p[0], p[1], p[2])));
    return this.put(new TubeGeometry(curve, 5 * P.length, r, 6, false), mat);
  }

  screws(n, z, r, mat = 'steel') {
    return this.ring(n, (k) => k.put(new CylinderGeometry(0.0055, 0.0055, 0.004, 8).translate(0, r + 0.002, z), mat));
  }

  // A launcher of n tubes: a rounded casing centred on 0, grey faces, a steel lip and a
  // bore with a black bottom at each mouth, and with `rear` a burnt cup behind.
  pod(n, { r = 0.2, tube = 0.035, len = 1.6, mat = 'paint', rear = true } = {}) {
    const h = len / 2, e = Math.min(0.008, 0.05 * r, h / 3), face = r - e;
    this.put(lathe([[-h, face], [-h + 0.3 * e, r - 0.3 * e], [-h + e, r], [h - e, r], [h - 0.3 * e, r - 0.3 * e], [h, face]], 30), mat);
    const at = podLayout(n, r);
    // A hole never reaches past the face's rim.
    const holes = at.map(([x, y]) => [x, y, Math.max(0.002, Math.min(tube, face - Math.hypot(x, y) - 0.004))]);
    this.put(holedFace(face, -h, holes, true, 30), 'grey');
    this.put(disc(h, face, false, 30), 'grey');
    at.forEach(([x, y], i) => {
      const t = holes[i][2], lip = 1.16 * tube;
      this.put(lathe([[-h, t], [-h - 0.006, t], [-h - 0.006, t], [-h - 0.006, lip], [-h - 0.006, lip], [-h, lip]], 14).translate(x, y, 0), 'steel');
      this.put(lathe([[-h + 0.16, t], [-h, t]], 14).translate(x, y, 0), 'dark');
      this.put(disc(-h + 0.16, t, true, 14).translate(x, y, 0), 'black');
      if (rear) this.put(lathe([[h, 1.05 * tube], [h + 0.012, 0.9 * tube], [h + 0.022, 0.5 * tube], [h + 0.026, 0]], 14).translate(x, y, 0), 'burnt');
      _v.set(x, y, -h).applyMatrix4(this.matrix);
      this.mouths.push([_v.x, _v.y, _v.z]);
    });
    return this;
  }
}

// ---------------------------------------------------------------------------------------
// Shapes: one per definition and kind, kept for the page's life.

const shapes = new Map(); // weapon id -> Map(kind -> shape)
const loose = new WeakMap(); // definitions without an id: def -> Map(kind -> shape)

// The builder used for a kind: its own, else the model.
const kindOf = (def, what) => (what !== 'model' && typeof def[what] === 'function' ? what : 'model');

function texture(cv, colour) {
  const t = new CanvasTexture(cv);
  if (colour) t.colorSpace = SRGBColorSpace;
  t.wrapS = ClampToEdgeWrapping;
  t.wrapT = RepeatWrapping;
  t.anisotropy = 4;
  return t;
}

// Texture coordinates of painted vertices: along the body, and 1 minus the angle about
// the axis as a share of a turn; a triangle across the join stays on one side of it.
function uvOf(pos, i0, z0, z1, uv) {
  const L = z1 - z0;
  const v = [0, 0, 0];
  let known = 0, sum = 0;
  for (let k = 0; k < 3; k++) {
    const x = pos[(i0 + k) * 3], y = pos[(i0 + k) * 3 + 1];
    if (Math.hypot(x, y) < 1e-6) { v[k] = NaN; continue; }
    const a = Math.atan2(y, x) / TAU;
    v[k] = 1 - (a - Math.floor(a));
    known++;
  }
  const hi = Math.max(...v.filter((q) => !Number.isNaN(q))), lo = Math.min(...v.filter((q) => !Number.isNaN(q)));
  for (let k = 0; k < 3; k++) if (!Number.isNaN(v[k]) && hi - lo > 0.5 && v[k] < 0.5) v[k] += 1;
  for (let k = 0; k < 3; k++) if (!Number.isNaN(v[k])) sum += v[k];
  for (let k = 0; k < 3; k++) {
    const z = pos[(i0 + k) * 3 + 2];
    uv[(i0 + k) * 2] = (z - z0) / L;
    uv[(i0 + k) * 2 + 1] = Number.isNaN(v[k]) ? (known ? sum / known : 0.5) : v[k];
  }
}

function finish(k, def) {
  const P = def && def.paint;
  const f = P && typeof P === 'object' && Array.isArray(P.finish) ? P.finish : [];
  const fin2 = [num(f[0], 0.12), num(f[1], 0.45)];
  // The painted extent.
  let z0 = Infinity, z1 = -Infinity, R = 0, painted = false;
  for (const part of k.parts) {
    for (const pc of part.pieces) {
      const a = pc.g.attributes.position.array;
      for (let i = 0; i < a.length; i += 3) {
        if (!fin(a[i]) || !fin(a[i + 1]) || !fin(a[i + 2])) throw new Error(`a point of the drawing is not a number (${a[i]}, ${a[i + 1]}, ${a[i + 2]})`);
        if (pc.mat !== 'paint') continue;
        painted = true;
        if (a[i + 2] < z0) z0 = a[i + 2];
        if (a[i + 2] > z1) z1 = a[i + 2];
        const r = Math.hypot(a[i], a[i + 1]);
        if (r > R) R = r;
      }
    }
  }
  let tex = null;
  if (painted && z1 > z0) {
    const cv = paintCanvases(P, z0, z1, R, (w, h) => canvas.make(w, h));
    if (cv) tex = { map: texture(cv.c, true), bump: texture(cv.b, false) };
  }
  const box = { x0: Infinity, x1: -Infinity, y0: Infinity, y1: -Infinity, z0: Infinity, z1: -Infinity };
  const parts = [];
  for (const part of k.parts) {
    let n = 0;
    for (const pc of part.pieces) n += pc.g.attributes.position.count;
    if (!n) { parts.push({ name: part.name, at: part.at, geo: null }); continue; }
    const pos = new Float32Array(n * 3), nor = new Float32Array(n * 3), col = new Float32Array(n * 3);
    const mr = new Float32Array(n * 4), uv = new Float32Array(n * 2);
    let o = 0;
    for (const pc of part.pieces) {
      const a = pc.g.attributes.position.array, nn = pc.g.attributes.normal.array, c = pc.g.attributes.position.count;
      pos.set(a.subarray(0, c * 3), o * 3);
      nor.set(nn.subarray(0, c * 3), o * 3);
      const m = matOf(pc.mat, fin2);
      for (let i = 0; i < c; i++) {
        col.set([m[0], m[1], m[2]], (o + i) * 3);
        mr.set([m[3], m[4], m[5], m[6]], (o + i) * 4);
      }
      if (m[6] && z1 > z0) for (let i = 0; i + 2 < c; i += 3) uvOf(pos, o + i, z0, z1, uv);
      o += c;
    }
    for (let i = 0; i < n; i++) {
      const x = pos[i * 3], y = pos[i * 3 + 1], z = pos[i * 3 + 2];
      if (x < box.x0) box.x0 = x; if (x > box.x1) box.x1 = x;
      if (y < box.y0) box.y0 = y; if (y > box.y1) box.y1 = y;
      if (z < box.z0) box.z0 = z; if (z > box.z1) box.z1 = z;
      pos[i * 3] -= part.at[0]; pos[i * 3 + 1] -= part.at[1]; pos[i * 3 + 2] -= part.at[2];
    }
    const g = new BufferGeometry();
    g.setAttribute('position', new BufferAttribute(pos, 3));
    g.setAttribute('normal', new BufferAttribute(nor, 3));
    g.setAttribute('color', new BufferAttribute(col, 3));
    g.setAttribute('mr', new BufferAttribute(mr, 4));
    g.setAttribute('uv', new BufferAttribute(uv, 2));
    g.computeBoundingBox();
    g.computeBoundingSphere();
    g.userData.keep = true;
    parts.push({ name: part.name, at: part.at, geo: g });
  }
  for (const key of Object.keys(box)) if (!fin(box[key])) box[key] = 0;
  return { parts, box, top: k.lug, mouths: k.mouths, tex, paint: painted && z1 > z0 ? [z0, z1, R] : null, extent: null };
}

function shape(def, what = 'model') {
  if (!def || typeof def !== 'object') throw new Error('no definition to build');
  const kind = kindOf(def, what);
  const named = typeof def.id === 'string' && def.id;
  let m = named ? shapes.get(def.id) : loose.get(def);
  if (!m) {
    m = new Map();
    if (named) shapes.set(def.id, m); else loose.set(def, m);
  }
  let s = m.get(kind);
  if (!s) {
    const fn = def[kind];
    if (typeof fn !== 'function') throw new Error(`${kind}(k) is missing`);
    const k = new Kit(def);
    fn.call(def, k);
    s = finish(k, def);
    m.set(kind, s);
  }
  return s;
}

// ---------------------------------------------------------------------------------------
// Materials: one per shade, weapon and kind; a shade's are dropped with it.

const FLAT = { value: 1 };
const mats = new WeakMap(); // shade -> Map(shape -> material)

function material(s, shade) {
  const sh = shade && typeof shade === 'object' ? shade : FLAT;
  let m = mats.get(sh);
  if (!m) { m = new Map(); mats.set(sh, m); }
  let M = m.get(s);
  if (!M) { M = armMaterial(s.tex, sh); m.set(s, M); }
  return freshen(M);
}

// Disposes of the materials made for a shade (the plane that wore it is gone).
export function drop(shade) {
  const m = shade && mats.get(shade);
  if (!m) return;
  for (const M of m.values()) M.dispose();
  mats.delete(shade);
}

// A ready model: a group of one mesh per part, named parts at their origins.
export function build(def, shade, what = 'model') {
  const s = shape(def, what);
  const M = material(s, shade);
  const g = new Group();
  g.userData.part = {};
  g.userData.keep = true;
  for (const p of s.parts) {
    let o;
    if (p.geo) {
      o = new Mesh(p.geo, M);
      o.castShadow = o.receiveShadow = true;
    } else o = new Object3D();
    o.userData.keep = true;
    if (p.name) {
      o.name = p.name;
      o.position.set(p.at[0], p.at[1], p.at[2]);
      g.userData.part[p.name] = o;
    }
    g.add(o);
  }
  g.scale.setScalar(def.scale > 0 ? def.scale : 1);
  return g;
}

// Makes the shapes and paint of a definition's model, pod and shell now.
export function warm(def) {
  shape(def, 'model');
  if (typeof def.pod === 'function') shape(def, 'pod');
  if (typeof def.shell === 'function') shape(def, 'shell');
}

// The model's bounding box with its lug height (`top`), half width `x` and painted
// extent (`paint`: z0, z1 and the largest radius, or null).
// One record per shape, since a launcher's muzzle asks for it with every round.
export function extent(def, what = 'model') {
  const s = shape(def, what);
  if (!s.extent) {
    const { box, top, paint } = s;
    s.extent = Object.freeze({ ...box, x: Math.max(Math.abs(box.x0), Math.abs(box.x1)), top: top === null ? 0 : top, paint });
  }
  return s.extent;
}

// A launcher's tube mouths, each [x, y, z].
export function mouths(def) { return typeof def.pod === 'function' ? shape(def, 'pod').mouths : []; }

