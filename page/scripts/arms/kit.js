// The weapon model workshop. Stand-in until the weapon models are built: the kit's
// tools record only the store's size, lug height and launcher mouths, and a built
// model is one plain shared box of that size.
import { BoxGeometry, Group, Mesh, MeshStandardMaterial } from 'three';

export const MATS = Object.freeze({
  grey: [0.35, 0.36, 0.37, 0.3, 0.6, 0], paint: [1, 1, 1, 0.12, 0.45, 0], dark: [0.04, 0.04, 0.05, 0.2, 0.7, 0],
  white: [0.7, 0.7, 0.68, 0.1, 0.5, 0], steel: [0.45, 0.46, 0.47, 0.8, 0.35, 0], glass: [0.05, 0.07, 0.08, 0.1, 0.05, 0],
  burnt: [0.06, 0.05, 0.04, 0.4, 0.8, 0], rubber: [0.02, 0.02, 0.02, 0, 0.9, 0], black: [0, 0, 0, 0, 1, 0],
});

export class Kit {
  constructor() { this.z0 = Infinity; this.z1 = -Infinity; this.r = 0; this.top = 0; this.mouths = []; }
  grow(z0, z1, r) {
    if (z0 < this.z0) this.z0 = z0;
    if (z1 > this.z1) this.z1 = z1;
    if (r > this.r) this.r = r;
    return this;
  }
  put() { return this; }
  at(x, y, z, fn) { if (typeof fn === 'function') fn(this); return this; }
  ring(n, fn) { for (let i = 0; i < n; i++) if (typeof fn === 'function') fn(this, i); return this; }
  part(name, at, fn) { if (typeof fn === 'function') fn(this); return this; }
  lathe(p) { for (const [z, r] of p || []) this.grow(z, z, r); return this; }
  body(z0, z1, r) { return this.grow(z0, z1, r); }
  nose(kind, z, r, len) { return this.grow(z - len, z, r); }
  nozzle(z, r, len) { return this.grow(z, z + len, r); }
  fins() { return this; }
  wing() { return this; }
  band() { return this; }
  box(w, h, l, x = 0, y = 0, z = 0) { return this.grow(z - l / 2, z + l / 2, Math.max(Math.abs(x) + w / 2, Math.abs(y) + h / 2)); }
  slab(w, h, l, x = 0, y = 0, z = 0) { return this.box(w, h, l, x, y, z); }
  tube(r, len, x = 0, y = 0, z = 0) { return this.grow(z - len / 2, z + len / 2, r + Math.hypot(x, y)); }
  bore(r, len, x = 0, y = 0, z = 0) { return this.tube(r, len, x, y, z); }
  ball(r, x = 0, y = 0, z = 0) { return this.grow(z - r, z + r, r + Math.hypot(x, y)); }
  lugs(z0, z1, r) { this.top = r + 0.026; return this; }
  conduit() { return this; }
  wires() { return this; }
  screws() { return this; }
  pod(n, { r = 0.2, len = 1.6 } = {}) {
    this.grow(-len / 2, len / 2, r);
    for (let i = 0; i < n; i++) {
      const a = (i / Math.max(1, n)) * Math.PI * 2;
      this.mouths.push([i ? Math.cos(a) * r * 0.6 : 0, i ? Math.sin(a) * r * 0.6 : 0, -len / 2]);
    }
    return this;
  }
}

const made = new Map(); // weapon id + kind -> { kit, geo, mat }

function shape(def, what) {
  const key = def.id + '/' + what;
  let s = made.get(key);
  if (!s) {
    const fn = typeof def[what] === 'function' ? def[what] : def.model;
    const kit = new Kit();
    if (typeof fn === 'function') fn(kit);
    if (!(kit.z1 > kit.z0)) { kit.z0 = -0.5; kit.z1 = 0.5; kit.r = Math.max(kit.r, 0.1); }
    const d = Math.max(0.02, 2 * kit.r);
    const geo = new BoxGeometry(d, d, kit.z1 - kit.z0);
    geo.translate(0, 0, (kit.z0 + kit.z1) / 2);
    geo.userData.keep = true;
    s = { kit, geo, mat: new MeshStandardMaterial({ color: 0x7a7f80, roughness: 0.6 }) };
    made.set(key, s);
  }
  return s;
}

export function build(def, shade, what = 'model') {
  const s = shape(def, what);
  const g = new Group();
  const m = new Mesh(s.geo, s.mat);
  m.userData.keep = true;
  g.add(m);
  g.userData.part = {};
  g.userData.keep = true;
  const k = (def.scale > 0 ? def.scale : 1);
  g.scale.setScalar(k);
  return g;
}

export function warm(def) {
  shape(def, 'model');
  if (typeof def.pod === 'function') shape(def, 'pod');
  if (typeof def.shell === 'function') shape(def, 'shell');
}

export function extent(def, what = 'model') {
  const { kit } = shape(def, what);
  return { x: kit.r, y0: -kit.r, y1: kit.r, z0: kit.z0, z1: kit.z1, top: kit.top || 0 };
}

export function mouths(def) { return typeof def.pod === 'function' ? shape(def, 'pod').kit.mouths : []; }
