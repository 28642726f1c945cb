// The view through the hangar's doors: the real airfield and mountains, photographed
// once with the game's own world pass from beside the first base's parking spot,
// looking where the most mountain rises.
import { HalfFloatType, Mesh, MeshBasicMaterial, PlaneGeometry, Vector3, WebGLRenderTarget } from 'three';
import { S } from '../core/state.js';
import { V } from '../render/clouds.js';
import { full } from '../render/gl.js';
import { BASES, SPOT, HB, world } from '../world/base.js';

export const HEADINGS = 48;
const OFFSETS = Object.freeze([-0.4, -0.2, 0, 0.2, 0.4]);
const RANGES = Object.freeze([1800, 3000, 4500, 7000]);
const FRAMES = 6, FRAME_DT = 0.016, FOV = 40;
// Where the picture hangs: 98 m down the hall from z 6, centred at (2, 4.5, -92).
export const HANG = Object.freeze({ x: 2, y: 4.5, z: -92, h: 2 * 98 * Math.tan((20 * Math.PI) / 180) });

// The place the picture is taken from: 40 m behind the parking spot, 5 m above the strip.
export function stand(b = BASES[0], out = new Vector3()) {
  world(b, SPOT[0] - 40, SPOT[1], HB + 5, null, out);
  return out;
}

// How much mountain a heading h sees from (x, z): terrain above the strip over range.
export function score(height, x, z, h) {
  let s = 0;
  for (let i = 0; i < OFFSETS.length; i++) {
    const a = h + OFFSETS[i], dx = Math.sin(a), dz = -Math.cos(a);
    for (let j = 0; j < RANGES.length; j++) {
      const r = RANGES[j];
      const up = height(x + dx * r, z + dz * r) - HB;
      if (up > 0) s += up / r;
    }
  }
  return s;
}

// The first of the headings round the circle with the highest score.
export function heading(height, x, z, n = HEADINGS) {
  let best = 0, top = -Infinity;
  for (let i = 0; i < n; i++) {
    const h = (i / n) * Math.PI * 2;
    const s = score(height, x, z, h);
    if (s > top) { top = s; best = h; }
  }
  return best;
}

let copy = null;

// Takes the picture with the world camera and returns the hanging plane, or null
// when there is no renderer or world pass to take it with. Every plane keeps its
// own visibility; the camera, the post chain and the frame count come back as they were.
export function takePhoto(height) {
  const R = S.R, cam = S.cam;
  if (!R || !cam || typeof S.photo !== 'function' || !S.rtB) return null;
  const at = stand();
  const h = heading(height, at.x, at.z);
  const seen = S.planes.map((p) => (p && p.J && p.J.root ? p.J.root.visible : null));
  const pos = cam.position.clone(), q = cam.quaternion.clone(), fov = cam.fov;
  const post = S.post, frame = S.frame;
  let rt = null;
  try {
    for (const p of S.planes) if (p && p.J && p.J.root) p.J.root.visible = false;
    cam.position.copy(at);
    cam.fov = FOV;
    cam.updateProjectionMatrix();
    cam.lookAt(at.x + Math.sin(h) * 100, at.y + 6, at.z - Math.cos(h) * 100);
    cam.updateMatrixWorld();
    V.uReset.value = 1;
    S.post = null;
    for (let i = 0; i < FRAMES; i++) S.photo(FRAME_DT);
    rt = new WebGLRenderTarget(S.rw, S.rh, { type: HalfFloatType, depthBuffer: false });
    if (!copy) {
      copy = full(`uniform sampler2D tSrc; in vec2 vUv; layout(location = 0) out vec4 oC;
        void main() { oC = vec4(texture(tSrc, vUv).rgb, 1.); }`, { tSrc: { value: null } });
    }
    copy.u.tSrc.value = S.rtB.texture;
    copy.draw(R, rt);
    copy.u.tSrc.value = null;
    R.setRenderTarget(null);
  } finally {
    S.planes.forEach((p, i) => { if (p && p.J && p.J.root && seen[i] !== null && seen[i] !== undefined) p.J.root.visible = seen[i]; });
    cam.position.copy(pos);
    cam.quaternion.copy(q);
    cam.fov = fov;
    cam.updateProjectionMatrix();
    cam.updateMatrixWorld();
    S.post = post;
    S.frame = frame;
    V.uReset.value = 1;
  }
  const aspect = S.rw > 0 && S.rh > 0 ? S.rw / S.rh : 16 / 9;
  const mat = new MeshBasicMaterial({ map: rt.texture, toneMapped: false });
  mat.color.setRGB(1.15, 1.13, 1.1);
  const m = new Mesh(new PlaneGeometry(HANG.h * aspect, HANG.h), mat);
  m.position.set(HANG.x, HANG.y, HANG.z);
  m.name = 'outside';
  m.userData.rt = rt;
  return m;
}
