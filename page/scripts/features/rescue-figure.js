// The parachute's thirty-two cords are built as a mesh each; drawn for a whole rescue,
// they are baked into one mesh so the canopy costs a few draw calls, not forty.
import { BufferAttribute, BufferGeometry, Mesh } from 'three';

// Merges group's child meshes named in `names` (one material among them) into one mesh
// in their place; returns the merged mesh, or null when there was nothing to merge.
export function bundle(group, names) {
  if (!group) return null;
  const parts = group.children.filter((o) => o.isMesh && names.includes(o.name) && o.geometry && o.geometry.index);
  if (parts.length < 2 || parts.some((o) => o.material !== parts[0].material)) return null;
  let nv = 0, ni = 0;
  for (const o of parts) { nv += o.geometry.attributes.position.count; ni += o.geometry.index.count; }
  const pos = new Float32Array(nv * 3), nor = new Float32Array(nv * 3), idx = new Uint32Array(ni);
  let v0 = 0, i0 = 0;
  for (const o of parts) {
    o.updateMatrix();
    const g = o.geometry.clone().applyMatrix4(o.matrix);
    const p = g.attributes.position, n = g.attributes.normal, ix = g.index;
    pos.set(p.array, v0 * 3);
    if (n) nor.set(n.array, v0 * 3);
    for (let i = 0; i < ix.count; i++) idx[i0 + i] = ix.array[i] + v0;
    v0 += p.count;
    i0 += ix.count;
    g.dispose();
  }
  const geo = new BufferGeometry();
  geo.setAttribute('position', new BufferAttribute(pos, 3));
  geo.setAttribute('normal', new BufferAttribute(nor, 3));
  geo.setIndex(new BufferAttribute(idx, 1));
  geo.computeBoundingSphere();
  const m = new Mesh(geo, parts[0].material);
  m.name = 'cords';
  m.castShadow = parts[0].castShadow;
  m.receiveShadow = parts[0].receiveShadow;
  for (const o of parts) { group.remove(o); o.geometry.dispose(); }
  group.add(m);
  return m;
}
