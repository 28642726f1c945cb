// The airframe kit: a definition's build places parts on named pieces that can
// move or fall off; finish adds nozzles, pylons and wheels, measures the outline
// and merges each piece into one mesh per material. Built once per aircraft type.
import {
  BufferAttribute, Color, CircleGeometry, ConeGeometry, CylinderGeometry, Euler, Group, Matrix3, Matrix4,
  Mesh, MeshBasicMaterial, PlaneGeometry, Quaternion, SphereGeometry, TorusGeometry, Vector3,
} from 'three';
import * as G from './shapes.js';

// Unpainted materials: [colour, roughness, metalness, how much sky light reaches it].
export const STUFF = Object.freeze({
  dark: [0x0b0c0d, 0.85, 0, 1],
  duct: [0x15171a, 0.7, 0, 0.0625],
  metal: [0x55504a, 0.36, 0.92, 1],
  burnt: [0x3a3230, 0.42, 0.85, 1],
  hot: [0x6b5a4a, 0.3, 0.95, 1],
  white: [0xb9bdbd, 0.42, 0, 1],
  rubber: [0x1c1f22, 0.6, 0, 1],
  tyre: [0x0d0e0f, 0.9, 0, 1],
  leg: [0xb4b9ba, 0.4, 0.4, 1],
  chrome: [0xd8dcde, 0.14, 0.95, 1],
  suit: [0x39402f, 0.9, 0, 1],
  visor: [0x050607, 0.06, 0.6, 1],
  lens: [0x0a1420, 0.05, 0.7, 1.4],
  gold: [0x6a4a1c, 0.12, 0.9, 1.2],
  zinc: [0x5d6b3c, 0.7, 0.1, 0.5],
  ceramic: [0x24272b, 0.5, 0.35, 1],
  coil: [0x7a4326, 0.35, 0.9, 1],
});
for (const v of Object.values(STUFF)) Object.freeze(v);

const PAINTED = new Set(['skin', 'radome']);
const LIT = new Set(['light']);
const BARE = new Set(['glass', 'strip', 'lamp']);
// Materials that neither cast nor receive shadows.
const NO_SHADOW = (m) => m === 'glass' || m === 'light' || m === 'lamp' || m === 'strip' || m.startsWith('glow');
export const isParts = (m) => Object.hasOwn(STUFF, m);

const _c = new Color(), _m = new Matrix4(), _n3 = new Matrix3(), _q = new Quaternion(), _v = new Vector3(), _w = new Vector3();
const V = (a) => new Vector3(a[0], a[1], a[2]);
const sgn = (v) => (v < 0 ? -1 : 1);
const twin = (name) => (typeof name === 'string' && name.endsWith('R') ? name.slice(0, -1) + 'L' : name);

// The rows of a surface table between spans a and b: both ends interpolated, the
// table's own rows more than 0.02 m inside them kept between.
export function cut(st, a, b) {
  const at = (s) => {
    let i = 0;
    while (i < st.length - 2 && s > st[i + 1][0]) i++;
    const p = st[i], q = st[Math.min(i + 1, st.length - 1)];
    const t = q[0] === p[0] ? 0 : (s - p[0]) / (q[0] - p[0]);
    return p.map((v, j) => (j === 0 ? s : v + (q[j] - v) * t));
  };
  const out = [at(a)];
  for (const r of st) if (r[0] > a + 0.02 && r[0] < b - 0.02) out.push([...r]);
  out.push(at(b));
  return out;
}

// A wing table's point at span s and chord fraction u: [span, y, z].
function chordAt(st, s, u) {
  const r = cut(st, s, s + 1)[0];
  return [r[0], r[3], r[1] + (r[2] - r[1]) * u];
}

// Spans of [a, b] that no entry covers, longer than 0.03 m.
function gaps(a, b, list) {
  const sorted = [...list].sort((p, q) => p[0] - q[0]);
  const out = [];
  let s = a;
  for (const e of sorted) {
    if (e[0] - s > 0.03) out.push([s, e[0]]);
    s = Math.max(s, e[1]);
  }
  if (b - s > 0.03) out.push([s, b]);
  return out;
}

function place(o, at, q) {
  const m = new Matrix4().compose(at ? V(at) : new Vector3(), q || new Quaternion(), new Vector3(1, 1, 1));
  o.userData.place = m;
  o.userData.rest = m.clone().invert();
  return o;
}

export class Kit {
  constructor(def) {
    this.def = def || {};
    this.root = place(new Group(), null, null);
    this.root.name = 'hull';
    this.nodes = Object.create(null);
    this.nodes.hull = this.root;
    this.parts = new Map(); // node -> Map(mat -> geometries in the node's space)
    this.skins = []; // { node, g } painted surfaces in airframe space, for skinAt and the outline
    this.wings = [];
    this.fins = [];
    this.seams = [];
    this.J = { surf: [], legs: [], stations: {}, engines: [], tips: null, lerx: null, bays: {}, sweep: [] };
    this.plan = null;
    this.done = false;
    for (const n of ['nose', 'wingL', 'wingR', 'gear']) this.group(n);
  }

  // A node placed at `at` with rotation q in airframe space under parent.
  node(parent, at, q) {
    const p = this.of(parent);
    const o = place(new Group(), at, q);
    _m.multiplyMatrices(p.userData.rest, o.userData.place);
    _m.decompose(o.position, o.quaternion, o.scale);
    p.add(o);
    return o;
  }

  // The piece of that name (made on the hull when new) or the node itself.
  of(on) {
    if (on && on.isObject3D) return on;
    if (on === undefined || on === null || on === '') return this.root;
    if (on === 'wing') return this.nodes.wingR;
    return this.nodes[on] || this.group(on);
  }

  group(name, { on, at } = {}) {
    const o = this.node(on === undefined ? this.root : on, at || [0, 0, 0]);
    o.name = name;
    this.nodes[name] = o;
    return o;
  }

  // A hinge line from a to b: the returned node turns about its local x, the line.
  hinge(a, b, { on, kind, side = 1, gain = 1, i, name } = {}) {
    _v.set(b[0] - a[0], b[1] - a[1], b[2] - a[2]).normalize();
    const frame = this.node(on, a, new Quaternion().setFromUnitVectors(new Vector3(1, 0, 0), _v));
    const o = new Group();
    o.userData.place = frame.userData.place;
    o.userData.rest = frame.userData.rest;
    frame.add(o);
    if (name) { o.name = name; this.nodes[name] = o; }
    if (kind) this.J.surf.push({ o, kind, side, gain, x: Math.abs(a[0]), at: [...a], i });
    return o;
  }

  // Adds a copy of g (airframe space unless `local`) to a piece; `pair` also puts
  // its mirror on the twin piece.
  mesh(g, mat = 'skin', o = {}) {
    const on = o.on;
    const node = this.of(on);
    this.put(g, mat, node, o);
    if (o.pair) {
      const name = on === 'wing' ? 'wingL' : on && on.isObject3D ? null : twin(on || 'hull');
      const other = name ? this.of(name) : node;
      this.put(G.mirror(g), mat, other, o);
    }
    return this;
  }

  put(g, mat, node, o = {}) {
    const h = g.index ? g.toNonIndexed() : g.clone();
    if (!h.attributes.normal) h.computeVertexNormals();
    const n = h.attributes.position.count;
    const pos = h.attributes.position, nor = h.attributes.normal;
    if (!o.local && PAINTED.has(mat)) this.skins.push({ node, g: h.clone() });
    const po = new Float32Array(pos.array.subarray(0, n * 3)), no = new Float32Array(nor.array.subarray(0, n * 3));
    if (!o.local) {
      const rest = node.userData.rest;
      h.applyMatrix4(rest);
    } else if (PAINTED.has(mat)) {
      const k = h.clone();
      k.applyMatrix4(node.userData.place);
      this.skins.push({ node, g: k });
    }
    const out = new (h.constructor)();
    out.setAttribute('position', h.attributes.position);
    out.setAttribute('normal', h.attributes.normal);
    if (PAINTED.has(mat) || isParts(mat) || mat === 'glass') {
      out.setAttribute('po', new BufferAttribute(po, 3));
      out.setAttribute('no', new BufferAttribute(no, 3));
    }
    if (isParts(mat)) {
      const s = STUFF[mat];
      colour(o.tint === undefined ? s[0] : o.tint);
      out.setAttribute('color', fill(n, _c.r, _c.g, _c.b));
      out.setAttribute('rm', fill(n, s[1], s[2], s[3]));
    } else if (LIT.has(mat)) {
      const t = o.tint === undefined ? [14, 14, 12] : o.tint;
      out.setAttribute('color', fill(n, t[0], t[1], t[2]));
    }
    let per = this.parts.get(node);
    if (!per) this.parts.set(node, (per = new Map()));
    const key = isParts(mat) ? 'parts' : mat;
    if (!per.has(key)) per.set(key, []);
    per.get(key).push(out);
    return this;
  }

  loft(rows, o = {}) {
    return this.mesh(G.loft(rows, o.seg ?? 40, o.sub ?? 6, o.rake ?? 0, !!o.inner), o.mat || 'skin', o);
  }

  hull(secs, o = {}) {
    return this.mesh(G.skinned(secs, o), o.mat || 'skin', o);
  }

  box(w, h, d, at, mat = 'dark', o = {}) {
    const g = G.box(w, h, d);
    if (o.rot) g.applyMatrix4(_m.makeRotationFromEuler(new Euler(...o.rot)));
    g.translate(at[0], at[1], at[2]);
    return this.mesh(g, mat || 'dark', o);
  }

  rod(a, b, r, mat = 'leg', o = {}) {
    return this.mesh(G.rod(a, b, r, o.r2 ?? r, o.seg ?? 10), mat || 'leg', o);
  }

  // Height of the painted surface above (dir 1) or below (dir -1) the point (x, z).
  skinAt(x, z, dir = 1, on) {
    const node = on === undefined ? null : this.of(on);
    let best = null;
    for (const s of this.skins) {
      if (node && s.node !== node) continue;
      const p = s.g.attributes.position.array;
      for (let i = 0; i < p.length; i += 9) {
        const y = hitY(p, i, x, z);
        if (y === null) continue;
        if (best === null || (dir > 0 ? y > best : y < best)) best = y;
      }
    }
    return best === null ? 0 : best;
  }

  // Both wings: the aerofoil, fixed strips and moving edges on the wing pieces.
  wing({ st, c = 0.8, le = 0.13, flaps, slats, on = 'wing', m = 12, local, mat = 'skin', plan = true, facet } = {}) {
    const R = on === 'wing' ? this.nodes.wingR : this.of(on);
    const L = on === 'wing' ? this.nodes.wingL : this.of(on && on.isObject3D ? on : twin(on));
    const surf = (t, c0, c1) => (facet ? G.slab(t, c0, c1) : G.wing(t, c0, c1, m));
    const both = (g, r, l) => { this.put(g, mat, r, { local }); this.put(G.mirror(g), mat, l, { local }); };
    const a = st[0][0], b = st[st.length - 1][0];
    const c0 = slats && slats.length ? le : 0, c1 = flaps && flaps.length ? c : 1;
    if (plan) this.wings.push(st);
    both(surf(st, c0, c1), R, L);
    if (flaps && flaps.length) for (const [s0, s1] of gaps(a, b, flaps)) both(surf(cut(st, s0, s1), c, 1), R, L);
    if (slats && slats.length) for (const [s0, s1] of gaps(a, b, slats)) both(surf(cut(st, s0, s1), 0, le), R, L);
    const edge = (e, u, u0, u1, kind, end) => {
      const s0 = e[0] + 0.012, s1 = e[1] - 0.012;
      const gain = e[3] === undefined ? 1 : e[3];
      const p = chordAt(st, s0, u), q = chordAt(st, s1, u);
      const g = surf(cut(st, s0, s1), u0, u1);
      const hr = this.hinge(p, q, { on: R, kind: e[2] || kind, side: 1, gain });
      this.put(g, mat, hr, { local });
      const hl = this.hinge([-q[0], q[1], q[2]], [-p[0], p[1], p[2]], { on: L, kind: e[2] || kind, side: -1, gain });
      this.put(G.mirror(g), mat, hl, { local });
      const pe = chordAt(st, s0, end), qe = chordAt(st, s1, end);
      for (const sx of [1, -1]) {
        this.seams.push(['t', [sx * p[0], p[2]], [sx * q[0], q[2]]]);
        this.seams.push(['t', [sx * p[0], p[2]], [sx * pe[0], pe[2]]]);
        this.seams.push(['t', [sx * q[0], q[2]], [sx * qe[0], qe[2]]]);
      }
    };
    for (const f of flaps || []) edge(f, c - 0.008, c - 0.008, 1, 'flap', 1);
    for (const s of slats || []) edge(s, le + 0.006, 0, le + 0.006, 'slat', 0);
    return this;
  }

  // Wing panels that sweep about a pivot on each wing piece.
  swing(pivot, max, panel) {
    const [x, y, z] = pivot;
    const r = this.node(this.nodes.wingR, [x, y, z]);
    r.name = 'swingR';
    this.nodes.swingR = r;
    const l = this.node(this.nodes.wingL, [-x, y, z]);
    l.name = 'swingL';
    this.nodes.swingL = l;
    this.J.sweep.push({ o: r, side: 1, max }, { o: l, side: -1, max });
    panel('swingR');
    return this;
  }

  // Fins, V-tails, strakes and all-moving fins.
  fin({ st, at = [0, 0, 0], cant = 0, rudder, c = 0.7, pair, name = 'fin', kind = 'rudder', mat = 'skin', down, move, facet } = {}) {
    const paired = pair === undefined ? at[0] !== 0 : pair;
    const al = (down ? -1 : 1) * (Math.PI / 2 - cant);
    const ca = Math.cos(al), sa = Math.sin(al);
    const M = new Matrix4().makeRotationZ(al).setPosition(at[0], at[1], at[2]);
    const pt = (u, z) => [at[0] + ca * u, at[1] + sa * u, at[2] + z];
    const surf = (t, c0, c1) => (facet ? G.slab(t, c0, c1) : G.wing(t, c0, c1, 12)).clone().applyMatrix4(M);
    const side = at[0] > 0 ? 'R' : at[0] < 0 ? 'L' : 'C';
    const R = this.of(name + side);
    const L = paired ? this.of(name + (side === 'L' ? 'R' : 'L')) : R;
    const r0 = st[0], r1 = st[st.length - 1];
    const rec = (sx) => this.fins.push({ y0: at[1] + sa * r0[0], y1: at[1] + sa * r1[0], a0: at[2] + r0[1], b0: at[2] + r0[2], a1: at[2] + r1[1], b1: at[2] + r1[2], x: sx * at[0] });
    rec(1);
    if (paired) rec(-1);
    const both = (g, r, l) => { this.put(g, mat, r); if (paired) this.put(G.mirror(g), mat, l); };
    const mirrorP = (p) => [-p[0], p[1], p[2]];
    if (move !== undefined) {
      const a = pt(r0[0], move - at[2]), b = pt(r1[0], move - at[2]);
      const hr = this.hinge(a, b, { on: R, kind, side: sgn(at[0]) });
      this.put(surf(st, 0, 1), mat, hr);
      if (paired) {
        const hl = this.hinge(mirrorP(a), mirrorP(b), { on: L, kind, side: -sgn(at[0]) });
        this.put(G.mirror(surf(st, 0, 1)), mat, hl);
      }
      return this;
    }
    both(surf(st, 0, rudder ? c : 1), R, L);
    if (rudder) {
      const [f0, f1, k2] = rudder;
      for (const [s0, s1] of gaps(r0[0], r1[0], [rudder])) both(surf(cut(st, s0, s1), c, 1), R, L);
      const s0 = f0 + 0.012, s1 = f1 - 0.012;
      const p = chordAt(st, s0, c), q = chordAt(st, s1, c);
      const a = pt(p[0], p[2]), b = pt(q[0], q[2]);
      const g = surf(cut(st, s0, s1), c - 0.008, 1);
      const hr = this.hinge(a, b, { on: R, kind: k2 || kind, side: at[0] === 0 ? 1 : sgn(at[0]) });
      this.put(g, mat, hr);
      this.seams.push(['s', [a[1], a[2]], [b[1], b[2]]]);
      if (paired) {
        const hl = this.hinge(mirrorP(a), mirrorP(b), { on: L, kind: k2 || kind, side: -sgn(at[0]) });
        this.put(G.mirror(g), mat, hl);
      }
    }
    return this;
  }

  // All-moving tailplanes and canards.
  tail({ st, pivot, kind = 'stab', name = 'tail', mat = 'skin', gain = 1 } = {}) {
    this.wings.push(st);
    const r0 = st[0], r1 = st[st.length - 1];
    const g = G.wing(st, 0, 1, 12);
    const hr = this.hinge([r0[0], r0[3], pivot], [r1[0], r1[3], pivot], { on: name + 'R', kind, side: 1, gain });
    this.put(g, mat, hr);
    const hl = this.hinge([-r1[0], r1[3], pivot], [-r0[0], r0[3], pivot], { on: name + 'L', kind, side: -1, gain });
    this.put(G.mirror(g), mat, hl);
    return this;
  }

  // An intake: the outside, an inward-facing duct and a compressor face.
  intake({ rows, depth = 2, rake = 0, face, seg = 44, sub = 5, pair = true, on, lip = 0.985, fan = true, mat = 'skin' } = {}) {
    const [z, x, y, w, t, b, n] = rows[0];
    const [fx, fy, fr] = face || [x, y, 0.95 * Math.min(w, t, b)];
    this.mesh(G.loft(rows, seg, sub, rake), mat, { on, pair });
    const duct = [
      [z, x, y, lip * w, lip * t, lip * b, n],
      [z + 0.22, x, y, 0.86 * w, 0.88 * t, 0.88 * b, n],
      [z + 0.6 * depth, x + 0.6 * (fx - x), y + 0.6 * (fy - y), (0.8 * w + fr) / 2, (0.8 * t + fr) / 2, (0.8 * b + fr) / 2, (n + 2) / 2],
      [z + depth, fx, fy, fr, fr, fr, 2],
    ];
    this.mesh(G.loft(duct, seg, sub, rake, true), 'duct', { on, pair });
    if (fan) this.mesh(G.fan(fr, fx, fy, z + depth - 0.12), 'ceramic', { on, pair });
    return this;
  }

  // The nozzle of engine i.
  nozzle(e, i) {
    const [x, y, z] = e.at, r = e.r;
    let on = e.on ? this.of(e.on) : this.root;
    if (e.vector) {
      const p = [x, y, z - 2.6 * r];
      on = this.hinge(p, [x + 1, y, p[2]], { on, kind: e.steer || 'vector', side: x === 0 ? 1 : sgn(x), gain: e.vector, i });
      on.name = 'throat';
    }
    const put = (g, mat) => this.put(g, mat, on);
    const kind = e.nozzle || 'round';
    if (kind === 'round') {
      const L = Math.max(1, 2.7 * r);
      put(G.petals(r, x, y, z, L), 'metal');
      put(G.twoSided(new CylinderGeometry(0.97 * r, 0.7 * r, 1.15 * L, 24, 1, true).rotateX(-Math.PI / 2).translate(x, y, z - 0.585 * L)), 'duct');
      if (!e.plain) {
        put(new TorusGeometry(0.45 * r, 0.035 * r, 6, 24).translate(x, y, z - L), 'burnt');
        for (let k = 0; k < 8; k++) {
          put(G.box(0.05 * r, 0.72 * r, 0.03).translate(0, 0.36 * r, 0).rotateZ((k * Math.PI) / 4).translate(x, y, z - L), 'burnt');
        }
        put(new ConeGeometry(0.2 * r, 0.7 * r, 14).rotateX(Math.PI / 2).translate(x, y, z - L + 0.2 * r + 0.35 * r), 'burnt');
      }
      put(new CircleGeometry(0.8 * r, 24).translate(x, y, z - L), 'glow' + i);
    } else if (kind === 'flat' || kind === 'slot') {
      const w = e.w ?? 1.5 * r, h = e.h ?? 0.62 * r, L = e.len ?? 1.2, slope = kind === 'flat' ? 0.55 : 0.2;
      const tilt = Math.atan2(h * slope, L);
      for (const s of [1, -1]) {
        const ramp = G.box(2 * w, 0.07, L).rotateX(s * tilt).translate(x, y + s * h, z - L / 2);
        put(ramp, kind === 'flat' ? 'metal' : 'ceramic');
        put(G.box(1.9 * w, 0.02, 0.94 * L).rotateX(s * tilt).translate(x, y + s * (h - 0.05), z - L / 2), 'duct');
        const ribs = Math.max(3, Math.round(4 * w)) - 1;
        for (let k = 0; k < ribs; k++) {
          const rx = x - w + (2 * w * (k + 1)) / (ribs + 1);
          put(G.box(0.03, 0.03, 0.9 * L).rotateX(s * tilt).translate(rx, y + s * (h - 0.06), z - L / 2), 'burnt');
        }
        put(G.box(0.07, 2 * h + 0.1, 0.92 * L).translate(x + s * w, y, z - 0.52 * L), 'metal');
      }
      put(G.twoSided(new PlaneGeometry(1.94 * w, 2.2 * h).translate(x, y, z - 0.99 * L)), 'dark');
      put(new PlaneGeometry(1.8 * w, 1.5 * h).translate(x, y, z - 0.95 * L), 'glow' + i);
    } else if (kind === 'ring') {
      for (let q = 0; q < 4; q++) put(new TorusGeometry(r * (1.12 - 0.05 * q), 0.085 * r, 8, 32).translate(x, y, z - 0.26 * r * q), q % 2 ? 'coil' : 'metal');
      put(G.twoSided(new CylinderGeometry(1.02 * r, 0.9 * r, 1.1 * r, 28, 1, true).rotateX(-Math.PI / 2).translate(x, y, z - 0.55 * r)), 'duct');
      for (let q = 1; q <= 4; q++) put(new TorusGeometry(0.2 * r * q, 0.018 * r, 4, 28).translate(x, y, z - 0.3 * r), 'ceramic');
      for (let k = 0; k < 6; k++) put(G.box(0.03 * r, 1.9 * r, 0.04).rotateZ((k * Math.PI) / 6).translate(x, y, z - 0.32 * r), 'ceramic');
      put(new CircleGeometry(0.96 * r, 28).translate(x, y, z - 0.4 * r), 'glow' + i);
    }
    this.J.engines.push({ at: [x, y, z], r, n: on, i });
    return this;
  }

  // Glass loft on the nose, frame hoops on "bow", sills along the lower edges.
  canopy({ rows, bows = [], frame = 'rubber', w = 0.026, sill = true, seg = 36, mat = 'glass' } = {}) {
    this.mesh(G.loft(rows, seg, 7), mat, { on: 'nose' });
    for (const bw of bows) {
      const [z, lean] = Array.isArray(bw) ? bw : [bw, 0];
      const r = loftRowAt(rows, z);
      const [, x, y, wd, t, , n] = r;
      const pts = [];
      for (let i = 0; i <= 16; i++) {
        const a = (Math.PI * i) / 16, ca = Math.cos(a), sa = Math.sin(a);
        pts.push([x + sgn(ca) * Math.abs(ca) ** (2 / n) * 1.012 * wd, y + Math.max(0, sa) ** (2 / n) * 1.012 * t, z + lean * sa]);
      }
      if (!this.nodes.bow) this.group('bow', { on: 'nose' });
      this.mesh(G.tube(pts, w, 32, 6), frame, { on: 'bow' });
    }
    if (sill) {
      for (const s of [1, -1]) {
        const pts = rows.map((q) => [q[1] + s * q[3], q[2], q[0]]);
        if (pts.length >= 2) this.mesh(G.tube(pts, 0.9 * w, 24, 6), frame, { on: 'nose' });
      }
    }
    return this;
  }

  // A one-piece canopy round the eye point.
  bubble({ w = 0.47, fwd = 1, aft = 1, h = 1, back = 0.44, n = 2.05, ...o } = {}) {
    const [, ey, ez] = (this.def.cockpit && this.def.cockpit.eye) || [0, 1, -4];
    const s = ey - 0.71;
    const rows = [
      [ez - 1.8 * fwd, 0, s, 0.05, 0.04, 0.06, 2],
      [ez - 1.3 * fwd, 0, s, 0.64 * w, 0.42 * h, 0.1, 2],
      [ez - 0.5 * fwd, 0, s, 0.96 * w, 0.88 * h, 0.1, n],
      [ez + 0.3, 0, s + 0.02, w, 0.93 * h, 0.1, n],
      [ez + 1.1 * aft, 0, s + 0.4 * back, 0.89 * w, 0.93 * h - 0.55 * back, 0.1, 2],
      [ez + 2.3 * aft, 0, s + back, 0.3 * w, 0.1, 0.1, 2],
    ];
    return this.canopy({ rows, ...o });
  }

  // Tub, seat and a simple seated pilot at the eye.
  crew(eye, o = {}) {
    const [ex, ey, ez] = eye || (this.def.cockpit && this.def.cockpit.eye) || [0, 1, -4];
    const nose = { on: 'nose' };
    if (!o.plain) {
      const L = o.len ?? 1.25;
      this.loft([[ez - L, ex, ey - 0.72, 0.2, 0.02, 0.1, 3], [ez - L + 0.25, ex, ey - 0.71, 0.34, 0.03, 0.1, 4],
        [ez + 0.75, ex, ey - 0.7, 0.4, 0.03, 0.1, 4], [ez + 0.95, ex, ey - 0.66, 0.36, 0.02, 0.1, 3]], { mat: 'dark', ...nose });
      this.loft([[ez - L + 0.1, ex, ey - 0.66, 0.16, 0.1, 0.2, 2.6], [ez - 0.85, ex, ey - 0.52, 0.32, 0.16, 0.3, 3],
        [ez - 0.62, ex, ey - 0.5, 0.35, 0.16, 0.3, 3.4]], { mat: 'dark', ...nose });
      for (const s of [1, -1]) this.box(0.1, 0.16, 1.1, [ex + s * 0.36, ey - 0.64, ez + 0.05], 'rubber', nose);
    } else {
      const y = ey - 0.46;
      this.loft([[ez - 1.5, ex, y, 0.3, 0.1, 0.1, 2.5], [ez, ex, y + 0.04, 0.42, 0.1, 0.1, 3], [ez + 1.4, ex, y + 0.12, 0.36, 0.12, 0.1, 2.5]], { mat: 'dark', ...nose });
    }
    if (!this.nodes.pilot) this.group('pilot', { on: 'nose' });
    const P = { on: 'pilot' };
    this.box(0.44, 0.72, 0.16, [ex, ey - 0.2, ez + 0.42], 'rubber', { ...P, rot: [0.3, 0, 0] });
    this.mesh(G.ball(0.24, ex, ey - 0.38, ez + 0.12, [1.1, 1, 0.8]), 'suit', P);
    this.mesh(G.ball(0.145, ex, ey - 0.02, ez + 0.08), 'white', P);
    this.mesh(G.ball(0.135, ex, ey - 0.03, ez + 0.03, [1, 0.75, 1]), 'visor', P);
    if (!o.plain) {
      this.box(0.34, 0.12, 0.2, [ex, ey + 0.13, ez + 0.52], 'dark', P);
      for (const s of [1, -1]) this.rod([ex + s * 0.2, ey - 0.5, ez + 0.5], [ex + s * 0.2, ey + 0.22, ez + 0.62], 0.02, 'leg', P);
    }
    return this;
  }

  // A weapon bay: a well on its own piece and doors hinged along z.
  bay(id, { x = 0, z = 0, w = 1.2, l = 3.4, dir = -1, split = true, saw = false } = {}) {
    const hs = [z, z - 0.45 * l, z + 0.45 * l].map((q) => this.skinAt(x, q, dir));
    const y = dir < 0 ? Math.max(...hs) : Math.min(...hs);
    const well = this.group('bay_' + id);
    const W = { on: well };
    this.box(0.97 * w, 0.02, 0.97 * l, [x, y - dir * 0.25, z], 'dark', W);
    for (let k = 0; k < 6; k++) this.box(0.92 * w, 0.03, 0.05, [x, y - dir * 0.24, z - 0.45 * l + (0.9 * l * k) / 5], 'zinc', W);
    for (const s of [1, -1]) this.box(0.04, 0.04, 0.95 * l, [x + s * 0.3 * w, y - dir * 0.22, z], 'metal', W);
    const doors = [];
    const halves = split ? [1, -1] : [1];
    const dw = split ? w / 2 : w;
    for (const s of halves) {
      const hx = x + s * w / 2;
      const o = this.hinge([hx, y, z - l / 2], [hx, y, z + l / 2], { on: this.root });
      const cx = hx - s * (dw - 0.02) / 2;
      this.put(G.box(dw - 0.02, 0.025, l - 0.02).translate(cx, y, z), 'skin', o);
      if (saw) for (let k = 0; k < 4; k++) {
        this.put(G.box(0.3 * dw, 0.025, 0.1).rotateY(0.785).translate(hx - s * (dw * (k + 0.5)) / 4, y, z - l / 2 - 0.03), 'skin', o);
      }
      doors.push({ o, s: s * -dir });
      this.seams.push(['t', [hx, z - l / 2], [hx, z + l / 2]]);
    }
    this.seams.push(['t', [x - w / 2, z - l / 2], [x + w / 2, z - l / 2]], ['t', [x - w / 2, z + l / 2], [x + w / 2, z + l / 2]]);
    this.J.bays[id] = { n: well, doors };
    return this;
  }

  pylon(x, yTop, yBot, z, l = 1.7, o = {}) {
    const on = o.on || (x > 0.9 ? 'wingR' : x < -0.9 ? 'wingL' : 'hull');
    const h = yTop - yBot;
    const st = [[0, z - l / 2, z + l / 2, 0, 0.12], [h, z - 0.42 * l, z + 0.42 * l, 0, 0.09]];
    const M = new Matrix4().makeRotationZ(-Math.PI / 2).setPosition(x, yTop, 0);
    this.mesh(G.wing(st, 0, 1, 6).clone().applyMatrix4(M), o.mat || 'skin', { on });
    this.box(0.1, 0.06, 0.6 * l, [x, yBot + 0.02, z + 0.04], 'rubber', { on });
    return this;
  }

  // An antenna standing up, or hanging under for negative h.
  blade(x, y, z, h = 0.22, l = 0.34, o = {}) {
    const st = [[0, -l / 2, l / 2, 0, 0.03], [Math.abs(h), -0.3 * l + 0.15 * l, 0.3 * l + 0.15 * l, 0, 0.02]];
    const M = new Matrix4().makeRotationZ(h < 0 ? -Math.PI / 2 : Math.PI / 2).setPosition(x, y, z);
    return this.mesh(G.wing(st, 0, 1, 5).clone().applyMatrix4(M), 'rubber', o);
  }

  pitot(x, y, z, l = 1.1, o = {}) {
    const on = o.on || 'nose';
    this.rod([x, y, z], [x, y, z - 0.45 * l], 0.03, 'metal', { on, r2: 0.022 });
    return this.rod([x, y, z - 0.45 * l], [x, y, z - l], 0.016, 'metal', { on, r2: 0.009 });
  }

  eye(x, y, z, r = 0.16, o = {}) {
    this.mesh(G.ball(r, x, y, z), 'lens', o);
    return this.mesh(new TorusGeometry(1.02 * r, 0.14 * r, 6, 20).rotateX(Math.PI / 2).translate(x, y, z), 'ceramic', o);
  }

  vent(x, z, w = 0.4, l = 0.5, { n = 5, dir = 1, y, on, pair } = {}) {
    const yy = y === undefined ? this.skinAt(x, z, dir) : y;
    const o = { on, pair };
    this.box(w, 0.03, l, [x, yy - dir * 0.02, z], 'dark', o);
    for (let k = 0; k < n; k++) {
      this.box(0.98 * w, 0.02, (0.55 * l) / n, [x, yy, z - l / 2 + (l * (k + 0.5)) / n], 'metal', { ...o, rot: [0.5 * dir, 0, 0] });
    }
    return this;
  }

  gunport(x, y, z, r = 0.09, o = {}) {
    this.mesh(G.ball(1, x, y, z + 0.5, [1.5 * r, 1.3 * r, 0.85]), 'dark', o);
    for (let k = 0; k < 5; k++) {
      const a = (k * Math.PI * 2) / 5;
      const bx = x + 0.45 * r * Math.cos(a), by = y + 0.45 * r * Math.sin(a);
      this.rod([bx, by, z + 0.3], [bx, by, z - 0.35], 0.24 * r, 'metal', { ...o, seg: 6 });
    }
    return this;
  }

  light(at, c = [14, 14, 12], r = 0.05, o = {}) {
    return this.mesh(G.ball(r, at[0], at[1], at[2], [1, 0.8, 1.5]), 'light', { ...o, tint: c });
  }

  navLights(tip, tail, on = 'wing') {
    const R = on === 'wing' ? 'wingR' : on, L = on === 'wing' ? 'wingL' : twin(on);
    this.light(tip, [1, 18, 5], 0.06, { on: R });
    this.light([-tip[0], tip[1], tip[2]], [20, 1.2, 0.8], 0.06, { on: L });
    if (tail) this.light(tail, [13, 13, 11], 0.05);
    return this;
  }

  strip(at, w, h, l, o = {}) {
    return this.box(w, h, l, at, 'strip', { pair: true, ...o });
  }

  // The undercarriage from the definition's gear; the ground lies at y = -height.
  gear(g = this.def.gear || {}) {
    const H = g.height || 2;
    const legOf = (leg, nose) => {
      const kk = leg.k ?? (nose ? 0.85 : 1);
      const fold = leg.fold || g.fold || 'fwd';
      return { x: leg.x || 0, z: leg.z || 0, r: leg.r || 0.3, from: leg.from ?? -0.5, w: leg.w ?? 0.52 * (leg.r || 0.3), twin: leg.twin, tandem: leg.tandem, lean: leg.lean || 0, off: leg.off || 0, k: kk, fold, turn: leg.turn ?? 1.5, door: leg.door ?? (leg.noDoor ? 0 : 1), nose };
    };
    const one = (L, sx) => {
      const x = sx * L.x, top = [x - sgn(x) * (x === 0 ? 0 : L.lean), L.from, L.z];
      const hy = -H + L.r;
      const dirIn = L.fold === 'in';
      const o = dirIn
        ? this.hinge(top, [top[0], top[1], top[2] + 1], { on: 'gear' })
        : this.hinge(top, [top[0] + 1, top[1], top[2]], { on: 'gear' });
      const a = L.turn * (dirIn ? (x === 0 ? 1 : -sgn(x)) : L.fold === 'back' ? 1 : -1);
      this.J.legs.push({ o, a });
      const wx = x + L.off;
      const axle = [wx, hy, L.z];
      const mid = [(top[0] + wx) / 2, (top[1] + hy) / 2, L.z];
      const P = { on: o };
      const k = L.k;
      this.rod([top[0], top[1] + 0.15, L.z], mid, 0.085 * k, 'leg', P);
      this.rod(mid, axle, 0.055 * k, 'chrome', P);
      const bz = L.z + (L.fold === 'back' ? 0.75 : -0.75);
      this.rod([top[0], top[1] + 0.1, bz], [mid[0], mid[1] + 0.1, mid[2]], 0.035 * k, 'leg', P);
      const sc = [mid[0], (mid[1] + hy) / 2, L.z - 0.12];
      this.rod([mid[0], mid[1] - 0.05, L.z], sc, 0.02 * k, 'leg', P);
      this.rod(sc, [wx, hy + 0.1, L.z], 0.02 * k, 'leg', P);
      this.rod([top[0] + 0.05, top[1], L.z + 0.06], [wx + 0.05, hy + 0.15, L.z + 0.06], 0.012, 'rubber', P);
      const zs = L.tandem ? [L.z - 1.12 * L.r, L.z + 1.12 * L.r] : [L.z];
      if (L.tandem) this.box(0.12 * k, 0.12 * k, 2.24 * L.r + 0.2, [wx, hy, L.z], 'leg', P);
      const xs = L.twin ? [wx - (0.8 * L.w + 0.05), wx + (0.8 * L.w + 0.05)] : [wx];
      for (const z of zs) for (const wxx of xs) this.wheel(wxx, hy, z, L.r, L.w, P);
      if (L.nose) {
        this.mesh(G.ball(0.09, wx, hy + 0.55, L.z - 0.14), 'lamp', P);
        this.box(0.2, 0.16, 0.12, [wx, hy + 0.55, L.z - 0.06], 'leg', P);
      }
      if (L.door) {
        const dl = Math.min(1.5, 0.9 * (L.from - hy));
        if (x !== 0) this.put(G.box(0.03, dl, 2.1 * L.r).translate(x + sgn(x) * (L.w / 2 + 0.12), L.from - dl / 2, L.z), 'skin', o);
        else for (const s of [1, -1]) {
          this.box(0.025, 0.62 * dl, 3.2 * L.r, [s * (L.w + 0.3) * (L.twin ? 1.6 : 1), L.from - 0.31 * dl, L.z + (L.fold === 'back' ? 0.4 : -0.4)], 'skin', { on: 'gear', rot: [0, 0, s * 0.12] });
        }
      }
      const ww = L.twin ? 2.6 * L.w : 2 * L.w;
      this.box(ww, 0.03, 2.6 * L.r, [x, L.from + 0.05, L.z + (L.fold === 'back' ? L.r : -L.r)], 'dark', { on: 'gear' });
    };
    if (g.nose) one(legOf(g.nose, true), 1);
    const mains = Array.isArray(g.main) ? g.main : g.main ? [g.main] : [];
    for (const m of mains) { const L = legOf(m, false); one(L, 1); one(L, -1); }
    return this;
  }

  // One wheel: tyre, tread, hub, cap and lightening holes, turning about x.
  wheel(x, y, z, r, w, P) {
    const cyl = (rad, wid, mat) => this.put(new CylinderGeometry(rad, rad, wid, 24).rotateZ(Math.PI / 2).translate(x, y, z), mat, P.on);
    cyl(r - 0.03, w, 'tyre');
    cyl(r, 0.62 * w, 'tyre');
    cyl(0.56 * r, w + 0.02, 'leg');
    cyl(0.2 * r, w + 0.04, 'rubber');
    for (let k = 0; k < 6; k++) {
      const a = (k * Math.PI) / 3;
      this.put(new CylinderGeometry(0.09 * r, 0.09 * r, w + 0.03, 8).rotateZ(Math.PI / 2).translate(x, y + 0.36 * r * Math.sin(a), z + 0.36 * r * Math.cos(a)), 'dark', P.on);
    }
    return this;
  }

  // Completes the airframe after the definition's build.
  finish() {
    if (this.done) return this;
    const d = this.def;
    (d.engines || []).forEach((e, i) => {
      if (e.nozzle === 'none') this.J.engines.push({ at: [...e.at], r: e.r, n: e.on ? this.of(e.on) : this.root, i });
      else this.nozzle(e, i);
    });
    if (d.gear && !d.gear.custom) this.gear(d.gear);
    for (const st of d.stations || []) {
      const [x, y, z] = st.at;
      const on = st.on || (st.wing === 'L' ? 'wingL' : st.wing === 'R' ? 'wingR' : 'hull');
      const node = this.node(on, st.at);
      node.name = 'st_' + st.id;
      if (st.pylon) {
        const top = st.pylon === true ? this.skinAt(x, z, -1) + 0.03 : y + st.pylon;
        if (top > y + 0.1) this.pylon(x, top, y + 0.1, z + (st.pz || 0), st.pl || 1.7, { on });
      }
      this.J.stations[st.id] = { node, at: [...st.at], wing: st.wing, on };
    }
    this.measure();
    this.merge();
    if (!this.J.tips) {
      const w = this.wings[0] || FALLBACK;
      const t = w[w.length - 1];
      this.J.tips = [[-this.plan.half, t[3], t[2]], [this.plan.half, t[3], t[2]]];
    }
    this.done = true;
    return this;
  }

  // The outline: nose, tail, half span, body, belly, spine, top and wing middle.
  measure() {
    // Paint fields are unchecked at load: only positive finite values count.
    const raw = this.def.paint || {};
    const pos = (v) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : undefined);
    const P = { half: pos(raw.half), body: pos(raw.body), spine: pos(raw.spine),
      wing: Array.isArray(raw.wing) && raw.wing.length >= 2 && raw.wing.every(Number.isFinite) && raw.wing[0] > 0 ? raw.wing : undefined };
    let nose = Infinity, tail = -Infinity, half = 0, belly = Infinity, top = -Infinity, F = -Infinity;
    const gear = this.nodes.gear;
    const under = (n, a) => { for (let o = n; o; o = o.parent) if (o === a) return true; return false; };
    for (const s of this.skins) {
      if (under(s.node, gear)) continue;
      const p = s.g.attributes.position.array;
      const main = s.node === this.root || under(s.node, this.nodes.nose);
      for (let i = 0; i < p.length; i += 3) {
        const x = p[i], y = p[i + 1], z = p[i + 2];
        if (z < nose) nose = z;
        if (z > tail) tail = z;
        if (Math.abs(x) > half) half = Math.abs(x);
        if (y < belly) belly = y;
        if (y > top) top = y;
        if (main && y > F) F = y;
      }
    }
    if (!Number.isFinite(nose)) {
      const s = this.def.size || {};
      nose = -(s.length || 16) / 2; tail = (s.length || 16) / 2; half = (s.span || 10) / 2; belly = -(s.height || 4) / 2; top = (s.height || 4) / 2;
    }
    if (!Number.isFinite(F)) F = top;
    const w = this.wings[0] || FALLBACK;
    half = P.half ?? half;
    const body = P.body ?? Math.max(0.6, w[0][0]);
    const spine = P.spine ?? Math.min(1.3, F);
    top = Math.max(top, (P.spine ?? F) + 0.8);
    let wing = P.wing;
    if (!wing) {
      const wx = body + (half - body) * 0.43;
      const s = Math.min(wx, w[w.length - 1][0] - 0.05);
      const r = cut(w, s, s + 1)[0];
      wing = [wx, (r[1] + r[2]) / 2];
    }
    this.plan = { nose, tail, half, body, belly, spine, top, wing: [...wing] };
    return this.plan;
  }

  // One mesh per material on every piece; the pieces keep their geometry lists no more.
  merge() {
    for (const [node, per] of this.parts) {
      for (const [mat, list] of per) {
        const names = ['position', 'normal'];
        if (mat === 'parts') names.push('color', 'rm', 'po', 'no');
        else if (LIT.has(mat)) names.push('color');
        else if (PAINTED.has(mat) || mat === 'glass') names.push('po', 'no');
        const g = G.merge(list, names);
        g.userData.keep = true;
        g.computeBoundingSphere();
        const m = new Mesh(g, SHARED);
        m.userData.mat = mat;
        m.userData.keep = true;
        m.name = mat;
        const shadow = !NO_SHADOW(mat);
        m.castShadow = shadow;
        m.receiveShadow = shadow;
        node.add(m);
      }
    }
    this.parts.clear();
    return this;
  }
}

// The airframe's own meshes carry one plain material; each plane wears its own.
const SHARED = new MeshBasicMaterial({ color: 0x888888 });
const FALLBACK = [[1, 0, 1, 0, 0.1], [2, 0, 1, 0, 0.1]];

function colour(t) {
  if (Array.isArray(t)) _c.setRGB(t[0], t[1], t[2]);
  else _c.setHex(t);
  return _c;
}

function fill(n, a, b, c) {
  const arr = new Float32Array(n * 3);
  for (let i = 0; i < n * 3; i += 3) { arr[i] = a; arr[i + 1] = b; arr[i + 2] = c; }
  return new BufferAttribute(arr, 3);
}

// The loft row at z, linearly between the bracketing rows.
function loftRowAt(rows, z) {
  let i = 0;
  while (i < rows.length - 2 && z > rows[i + 1][0]) i++;
  const a = rows[i], b = rows[Math.min(i + 1, rows.length - 1)];
  const t = b[0] === a[0] ? 0 : Math.min(1, Math.max(0, (z - a[0]) / (b[0] - a[0])));
  return a.map((v, j) => v + (b[j] - v) * t);
}

// The y where a vertical line through (x, z) meets triangle i, or null.
function hitY(p, i, x, z) {
  const ax = p[i], az = p[i + 2], bx = p[i + 3], bz = p[i + 5], cx = p[i + 6], cz = p[i + 8];
  const d = (bz - cz) * (ax - cx) + (cx - bx) * (az - cz);
  if (Math.abs(d) < 1e-12) return null;
  const l1 = ((bz - cz) * (x - cx) + (cx - bx) * (z - cz)) / d;
  const l2 = ((cz - az) * (x - cx) + (ax - cx) * (z - cz)) / d;
  const l3 = 1 - l1 - l2;
  if (l1 < -1e-9 || l2 < -1e-9 || l3 < -1e-9) return null;
  return l1 * p[i + 1] + l2 * p[i + 4] + l3 * p[i + 7];
}

const AIRFRAMES = new Map();

// The shared airframe of an aircraft type: a new kit, the definition's build, then finish.
export function airframe(def) {
  const id = def && def.id;
  let k = AIRFRAMES.get(id);
  if (!k) {
    k = new Kit(def);
    if (typeof def.build === 'function') def.build(k);
    k.finish();
    AIRFRAMES.set(id, k);
  }
  return k;
}
