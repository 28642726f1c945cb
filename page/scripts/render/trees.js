// Conifer shapes in units of the tree's height: three stacked open cones for the
// distant trees, and a ragged fir of drooping tiers for someone on the ground.
import { BufferAttribute, BufferGeometry } from 'three';

function geometry(pos, e) {
  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(new Float32Array(pos), 3));
  if (e) g.setAttribute('e', new BufferAttribute(new Float32Array(e), 1));
  return g;
}

export function coneGeometry() {
  const pos = [];
  for (const [base, tip, r] of [[0.05, 0.55, 0.17], [0.33, 0.8, 0.125], [0.6, 1, 0.08]])
    for (let k = 0; k < 6; k++) {
      const a0 = (k / 6) * Math.PI * 2, a1 = ((k + 1) / 6) * Math.PI * 2;
      pos.push(Math.cos(a0) * r, base, Math.sin(a0) * r, 0, tip, 0, Math.cos(a1) * r, base, Math.sin(a1) * r);
    }
  return geometry(pos);
}

export function firGeometry() {
  const pos = [], e = [];
  const tri = (p, q, r, ep, eq, er) => { pos.push(...p, ...q, ...r); e.push(ep, eq, er); };
  for (let l = 0; l < 17; l++) {
    const k = l / 17, y = 0.15 + 0.81 * k, r = 0.18 * (1 - k) ** 0.85 + 0.01;
    const n = 13 - Math.floor(l / 2);
    const centre = [0, y + 0.07 * (1 - 0.3 * k), 0];
    const ring = [];
    for (let p = 0; p < 2 * n; p++) {
      const v = 0.5 * Math.sin((p % (2 * n)) * 12.99 + 78.2 * l);
      const a = (p / (2 * n)) * Math.PI * 2 + 0.7 * l;
      const tip = p % 2 === 0;
      const rr = tip ? r * (1 + 0.45 * v) : r * (0.7 + 0.2 * v);
      const yy = tip ? y - (0.05 + 0.03 * v) : y - 0.012;
      ring.push({ p: [Math.cos(a) * rr, yy, Math.sin(a) * rr], e: tip ? 1 : 0.7 });
    }
    for (let p = 0; p < ring.length; p++) {
      const q = ring[(p + 1) % ring.length];
      tri(centre, ring[p].p, q.p, 0, ring[p].e, q.e);
    }
  }
  for (let s = 0; s < 7; s++) {
    const a0 = (s / 7) * Math.PI * 2, a1 = ((s + 1) / 7) * Math.PI * 2, r = 0.014;
    const p0 = [Math.cos(a0) * r, -0.02, Math.sin(a0) * r], p1 = [Math.cos(a1) * r, -0.02, Math.sin(a1) * r];
    const q0 = [p0[0], 0.8, p0[2]], q1 = [p1[0], 0.8, p1[2]];
    tri(p0, q0, p1, -1, -1, -1);
    tri(p1, q0, q1, -1, -1, -1);
  }
  return geometry(pos, e);
}
