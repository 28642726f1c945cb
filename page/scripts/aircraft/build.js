// Building a plane's model. Stand-in until the airframe build is made: a plain box
// of the aircraft's size carrying the record fields flight and weapons read
// (stations, bays, tips, engines, shading, gear), so every plane can be made and flown.
import { BoxGeometry, Group, Mesh, MeshBasicMaterial, Object3D } from 'three';
import { COCKPITS, sit } from './cockpit.js';
import { engineKind } from './engines.js';

export { COCKPITS, sit };

const boxes = new Map(); // aircraft id -> its shared box geometry (kept on dispose)

function boxOf(def) {
  let g = boxes.get(def.id);
  if (!g) {
    const s = def.size || {};
    g = new BoxGeometry(s.span || 10, s.height || 4, s.length || 16);
    boxes.set(def.id, g);
  }
  return g;
}

// Height and depth of the plain airframe: the belly is its least y (negative).
function planOf(def) {
  const s = def.size || {};
  const len = s.length || 16, half = (s.span || 10) / 2, h = s.height || 4;
  return { nose: -len / 2, tail: len / 2, half, body: Math.min(1.4, half), top: h / 2, belly: -h / 2, spine: h * 0.2 };
}

export function makeCraft(def, env, skinId = 'grey') {
  const root = new Group();
  const hull = new Mesh(boxOf(def), new MeshBasicMaterial({ color: 0x808890 }));
  hull.geometry.userData.keep = true;
  hull.userData.keep = true;
  root.add(hull);
  const gear = new Object3D();
  gear.visible = false;
  root.add(gear);
  const s = def.size || {};
  const half = (s.span || 10) / 2;
  const wingL = new Object3D(), wingR = new Object3D();
  root.add(wingL, wingR);
  const stations = {};
  const bays = {};
  for (const st of def.stations || []) {
    stations[st.id] = { node: root, at: [...st.at], wing: st.wing, on: st.on };
    if (Array.isArray(st.fits) && st.fits.includes('bay')) {
      const id = st.bay || 'main';
      if (!bays[id]) bays[id] = { n: new Object3D(), open: 0, t: 0, doors: [] };
    }
  }
  const engines = def.engines || [];
  const tips = [{ o: wingL, v: [-half, 0, 0] }, { o: wingR, v: [half, 0, 0] }];
  return {
    root, def, air: { plan: planOf(def) }, nodes: { hull, gear, wingL, wingR }, body: hull, bow: null,
    pilot: null, canopy: null, wings: [wingL, wingR], gear,
    shade: { value: 1, cut: { x: 99, y: 99 }, scar: { value: 0 }, veil: { value: 0 } },
    glow: [], strip: null, lights: null, lamp: null, tipLamps: [[], []], surf: [], legs: [], sweep: [],
    bays, nozzles: engines.map(e => [e.at[0], e.at[1], e.at[2], e.r]),
    jets: engines.map((e, i) => ({ at: e.at, r: e.r, i, o: root, kind: engineKind(e.kind), exit: [e.at[0], e.at[1], e.at[2] + 0.5] })),
    stations, rails: [], tips, lerx: tips.map(t => [t.v[0] * 0.3, t.v[1] + 0.3, t.v[2] - 5]),
    eye: def.cockpit && def.cockpit.eye, len: s.length || 16,
  };
}

export function park(J) {
  if (J && J.gear) J.gear.visible = true;
  return J;
}

export function silhouette(def, n = 512) { return { canvas: null, size: (def && def.size && def.size.span) || 20 }; }
export function shadowOf(def) { return { ...silhouette(def), tex: null }; }
export function portrait() {}
export function warm() {}
export function cost() { return { tris: 12, calls: 1 }; }
export function skinTex() { return null; }
export function foeTex() { return null; }
export function fitOf() { return null; }
export function panelMap() { return null; }
export function byId(id) { return { id: id || 'grey' }; }
export function shine() { return null; }
