// The hand-placed parts the two classic jets share: a plain crew, the canopy bow,
// petal nozzles, the old plain pylons, the undercarriage, an antenna mast and a
// nose probe. Each jet passes its own mast height and probe place.
import { CircleGeometry, CylinderGeometry } from 'three';
import { petals, tube, twoSided } from './shapes.js';

export function classicParts(k, { mast, probe }) {
  const d = k.def;
  const eye = d.cockpit.eye;
  k.crew(eye, { plain: true });
  // A half hoop over the glass, ahead of the eye.
  const hoop = [];
  for (let i = 0; i <= 16; i++) {
    const a = (Math.PI * i) / 16;
    hoop.push([0.42 * Math.cos(a), 0.56 + 0.42 * Math.sin(a), eye[2] - 0.62]);
  }
  if (!k.nodes.bow) k.group('bow', { on: 'nose' });
  k.mesh(tube(hoop, 0.028, 32, 6), 'rubber', { on: 'bow' });
  d.engines.forEach((e, i) => {
    const [x, y, z] = e.at, r = e.r;
    k.put(petals(r, x, y, z, 1.3, 0.28), 'metal', k.root);
    k.put(twoSided(new CylinderGeometry(0.96 * r, 0.72 * r, 1.5, 24, 1, true).rotateX(-Math.PI / 2).translate(x, y, z - 0.75)), 'duct', k.root);
    k.put(new CircleGeometry(0.8 * r, 24).translate(x, y, z - 1.3), 'glow' + i, k.root);
  });
  for (const st of d.stations) {
    if (!st.legacyPylon) continue;
    const [x, y, z] = st.at;
    k.box(0.09, 0.34, 1.7, [x, y + 0.24, z], 'skin', { on: x > 0 ? 'wingR' : 'wingL' });
  }
  k.gear({
    height: d.gear.height, fold: 'fwd',
    nose: { z: -4.7, r: 0.27, twin: true, from: -0.5, w: 0.14 },
    main: { x: 1.55, z: 1.5, r: 0.4, from: -0.42 },
  });
  // The mast behind the canopy reaches the given height; the probe ends at the given place.
  const top = k.skinAt(0, 0.6, 1);
  k.blade(0, top - 0.02, 0.6, Math.max(0.12, mast - top), 0.4);
  k.pitot(0, probe[0], probe[1] + 1.1, 1.1);
}
