// The hangar behind the home screen as objects: its lights, the simple room its
// reflections are made from, and the hall itself (floor, walls, roof, trusses with
// strip lights, clutter). Each material count is one draw call: the pieces that
// share a material are merged into one geometry.
import {
  BackSide, BoxGeometry, Color, ConeGeometry, CylinderGeometry, DirectionalLight, Group, HemisphereLight, Mesh,
  MeshBasicMaterial, MeshStandardMaterial, PlaneGeometry, PMREMGenerator, RepeatWrapping, Scene, SRGBColorSpace,
  CanvasTexture, NoColorSpace,
} from 'three';
import { merge } from '../aircraft/shapes.js';
import { canvas } from '../aircraft/paint.js';
import { haze } from '../render/jet.js';
import { seeded } from '../core/math.js';

// The hall's size: side walls, the end wall with its great doorway, the roof.
export const WALL_L = -38, WALL_R = 42, END = -46, BACK = 25, ROOF = 17;
export const DOOR = Object.freeze({ x0: -19, x1: 23, h: 13 });
export const TRUSS_Z0 = 4, TRUSS_STEP = 6.2, TRUSSES = 9;

// A box of w x h x d centred at (x, y, z), turned by ry about y and rz about z.
function box(w, h, d, x, y, z, ry = 0, rz = 0) {
  const g = new BoxGeometry(w, h, d);
  if (rz) g.rotateZ(rz);
  if (ry) g.rotateY(ry);
  g.translate(x, y, z);
  return g;
}

function merged(list) {
  const g = merge(list, ['position', 'normal']);
  for (const x of list) x.dispose();
  g.computeBoundingSphere();
  return g;
}

// ---- Lights ---------------------------------------------------------------------

export function lights(scene) {
  const key = new DirectionalLight(0xffffff, 1);
  key.color.setRGB(9.5, 9, 8.3);
  key.position.set(-9, 15, 13);
  key.target.position.set(1, 0, -9);
  key.castShadow = true;
  key.shadow.mapSize.set(2048, 2048);
  const c = key.shadow.camera;
  c.left = -22; c.right = 22; c.top = 22; c.bottom = -22; c.near = 1; c.far = 60;
  c.updateProjectionMatrix();
  key.shadow.bias = -0.0008;
  key.shadow.normalBias = 0.03;
  const rim = new DirectionalLight(0xffffff, 1);
  rim.color.setRGB(9, 7.4, 5.8);
  rim.position.set(6, 9, -40);
  rim.target.position.set(0, 1, 0);
  const fill = new HemisphereLight(0xcfe0f2, 0x6a6664, 3.4);
  scene.add(key, key.target, rim, rim.target, fill);
  return { key, rim, fill };
}

// ---- Reflections ---------------------------------------------------------------------

const bright = (r, g, b) => new MeshBasicMaterial({ color: new Color().setRGB(r, g, b), toneMapped: false });

// The simple room the reflections are made from, seen from 3 m above the floor.
export function reflectionRoom() {
  const scene = new Scene();
  const mats = [];
  const add = (geo, mat) => { mats.push(mat); const m = new Mesh(geo, mat); scene.add(m); return m; };
  const shell = bright(0.55, 0.6, 0.66);
  shell.side = BackSide;
  add(new BoxGeometry(80, 17, 80).translate(0, 5.5, -20), shell);
  add(new PlaneGeometry(80, 80).rotateX(-Math.PI / 2).translate(0, -2.95, -20), bright(0.3, 0.3, 0.31));
  const strips = [];
  for (let i = 0; i < 4; i++) {
    for (let j = 0; j < 5; j++) {
      const x = -22 + 15 * i, z = -24 + 12 * j;
      strips.push(box(1.2, 0.1, 7, x, 13.8, z));
    }
  }
  // Twenty strips, their brightness 26 to 31 from one side of the room to the other.
  const warm = (k) => bright(26 + k, 25 + k, 23 + k);
  for (let i = 0; i < 4; i++) add(merged(strips.slice(i * 5, i * 5 + 5)), warm((5 * i) / 3));
  add(new PlaneGeometry(42, 13).translate(0, 3.5, -39.9), bright(60, 62, 66));
  add(new PlaneGeometry(18, 6).rotateY(Math.PI / 2).translate(-39.9, 6, -6), bright(22, 23, 25));
  return { scene, dispose() { scene.traverse((o) => { if (o.geometry) o.geometry.dispose(); }); for (const m of mats) m.dispose(); } };
}

// The pre-filtered reflection map, made once; null without a renderer.
export function reflections(R) {
  if (!R) return null;
  const room = reflectionRoom();
  const pm = new PMREMGenerator(R);
  const rt = pm.fromScene(room.scene, 0, 0.1, 200);
  pm.dispose();
  room.dispose();
  R.setRenderTarget(null);
  return rt;
}

// ---- Drawn textures ---------------------------------------------------------------------

// Poured concrete: slabs with joints, blotches and grit. Null where no canvas exists.
function concrete(n = 512) {
  const cv = canvas.make(n, n);
  const x = cv && cv.getContext ? cv.getContext('2d') : null;
  if (!x) return null;
  const r = seeded(4711);
  x.fillStyle = '#8c8a86';
  x.fillRect(0, 0, n, n);
  for (let i = 0; i < 90; i++) {
    const l = 118 + Math.floor(r() * 40);
    x.fillStyle = `rgba(${l},${l - 2},${l - 6},${0.05 + 0.1 * r()})`;
    x.beginPath();
    x.arc(r() * n, r() * n, 10 + r() * 70, 0, Math.PI * 2);
    x.fill();
  }
  for (let i = 0; i < 5000; i++) {
    const l = Math.floor(70 + r() * 120);
    x.fillStyle = `rgba(${l},${l},${l},${0.25 * r()})`;
    x.fillRect(r() * n, r() * n, 1 + r() * 1.5, 1 + r() * 1.5);
  }
  x.strokeStyle = 'rgba(40,38,36,0.55)';
  x.lineWidth = 2;
  x.strokeRect(1, 1, n - 2, n - 2);
  x.beginPath(); x.moveTo(n / 2, 0); x.lineTo(n / 2, n); x.stroke();
  return cv;
}

// Roughness: mostly matte, with smoother worn patches and speckles.
function speckle(n = 256) {
  const cv = canvas.make(n, n);
  const x = cv && cv.getContext ? cv.getContext('2d') : null;
  if (!x) return null;
  const r = seeded(99);
  x.fillStyle = 'rgb(0,215,0)';
  x.fillRect(0, 0, n, n);
  for (let i = 0; i < 40; i++) {
    x.fillStyle = `rgba(0,${120 + Math.floor(r() * 60)},0,0.25)`;
    x.beginPath();
    x.arc(r() * n, r() * n, 8 + r() * 40, 0, Math.PI * 2);
    x.fill();
  }
  for (let i = 0; i < 3000; i++) {
    const g = Math.floor(r() * 255);
    x.fillStyle = `rgb(0,${g},0)`;
    x.fillRect(r() * n, r() * n, 1, 1);
  }
  return cv;
}

function repeated(cv, colour) {
  if (!cv) return null;
  const t = new CanvasTexture(cv);
  t.wrapS = t.wrapT = RepeatWrapping;
  t.repeat.set(8, 8);
  t.anisotropy = 8;
  t.colorSpace = colour ? SRGBColorSpace : NoColorSpace;
  return t;
}

// ---- The hall ----------------------------------------------------------------------

// The hall's group, and what it owns for release.
export function hall(env) {
  const g = new Group();
  g.name = 'hall';
  const mats = [], texs = [];
  const lit = (o) => {
    const m = haze(new MeshStandardMaterial({ envMap: env || null, envMapIntensity: 1, ...o }), null, null);
    mats.push(m);
    return m;
  };
  const add = (geo, mat, shadows = true) => {
    const m = new Mesh(geo, mat);
    m.receiveShadow = true;
    m.castShadow = shadows;
    g.add(m);
    return m;
  };

  // Floor: 90 x 90 m of concrete centred at z -20, its slabs repeated eight times each way.
  const map = repeated(concrete(), true), rough = repeated(speckle(), false);
  for (const t of [map, rough]) if (t) texs.push(t);
  add(new PlaneGeometry(90, 90).rotateX(-Math.PI / 2).translate(2, 0, -20),
    lit({ color: map ? 0xffffff : 0x8c8a86, map, roughnessMap: rough, roughness: 1, metalness: 0 }), false);

  // Yellow lines leading out through the doors, and the stand boxes.
  const lines = [];
  for (const x of [-9.5, 13.5]) lines.push(box(0.22, 0.012, 80, x, 0.006, -25));
  lines.push(box(34, 0.012, 0.22, 2, 0.006, -40));
  add(merged(lines), lit({ color: 0xd8a21a, roughness: 0.6 }), false);

  // Walls of ribbed metal: both sides, the end wall round the doorway, posts and lintel.
  const ribs = [];
  const len = BACK - END;
  for (const x of [WALL_L, WALL_R]) {
    const s = x < 0 ? 1 : -1;
    ribs.push(box(0.3, ROOF, len, x, ROOF / 2, (BACK + END) / 2));
    for (let z = END + 0.8; z < BACK; z += 1.6) ribs.push(box(0.25, ROOF, 0.35, x + s * 0.25, ROOF / 2, z));
  }
  const endParts = [[WALL_L, DOOR.x0 - 0.7], [DOOR.x1 + 0.7, WALL_R]];
  for (const [a, b] of endParts) {
    ribs.push(box(b - a, ROOF, 0.3, (a + b) / 2, ROOF / 2, END));
    for (let x = a + 0.8; x < b; x += 1.6) ribs.push(box(0.35, ROOF, 0.25, x, ROOF / 2, END + 0.25));
  }
  ribs.push(box(DOOR.x1 - DOOR.x0 + 1.4, ROOF - DOOR.h, 0.6, (DOOR.x0 + DOOR.x1) / 2, (ROOF + DOOR.h) / 2, END));
  add(merged(ribs), lit({ color: 0x7c8389, roughness: 0.42, metalness: 0.65 }));
  const posts = [box(1.4, DOOR.h, 1.4, DOOR.x0, DOOR.h / 2, END + 0.3), box(1.4, DOOR.h, 1.4, DOOR.x1, DOOR.h / 2, END + 0.3),
    box(DOOR.x1 - DOOR.x0 + 2, 1.1, 1.3, (DOOR.x0 + DOOR.x1) / 2, DOOR.h + 0.55, END + 0.3)];
  add(merged(posts), lit({ color: 0x3d4247, roughness: 0.5, metalness: 0.5 }));

  // A dark roof at 17 m.
  add(new PlaneGeometry(WALL_R - WALL_L, len).rotateX(Math.PI / 2).translate((WALL_L + WALL_R) / 2, ROOF, (BACK + END) / 2),
    lit({ color: 0x1b1e21, roughness: 0.8 }), false);

  // Nine trusses with diagonal braces; strip lights on every second one.
  const steel = [], strips = [];
  for (let i = 0; i < TRUSSES; i++) {
    const z = TRUSS_Z0 - TRUSS_STEP * i;
    const w = WALL_R - WALL_L, cx = (WALL_L + WALL_R) / 2;
    steel.push(box(w, 0.28, 0.28, cx, 14.6, z), box(w, 0.28, 0.28, cx, 16.6, z));
    const n = 20, step = w / n;
    for (let k = 0; k < n; k++) {
      const x = WALL_L + step * (k + 0.5);
      steel.push(box(0.16, Math.hypot(step, 2), 0.16, x, 15.6, z, 0, (k % 2 ? 1 : -1) * Math.atan2(step, 2)));
    }
    if (i % 2 === 0) for (const x of [-22, -7, 8, 23]) strips.push(box(7, 0.14, 0.45, x, 14.35, z));
  }
  add(merged(steel), lit({ color: 0x2a2e33, roughness: 0.55, metalness: 0.6 }), false);
  const glow = new MeshBasicMaterial({ color: new Color().setRGB(28, 27, 25), toneMapped: false });
  mats.push(glow);
  add(merged(strips), glow, false).receiveShadow = false;

  // Clutter: crates, a red tool cart, three orange cones.
  const crates = [box(1.6, 1.2, 1.6, -13, 0.6, -6), box(1.3, 1.1, 1.3, -14.6, 0.55, -4.6), box(1.2, 1, 1.2, -13.1, 1.7, -6.1),
    box(2.2, 1.4, 1.4, 20, 0.7, -3.5, 0.3), box(1.2, 1, 1.2, 21.4, 0.5, -1.9, 0.1), box(1.8, 1.3, 1.8, -24, 0.65, -38)];
  add(merged(crates), lit({ color: 0x6f5a3a, roughness: 0.85 }));
  const cart = [box(1.3, 0.75, 0.7, 4.6, 0.62, 2.8, -0.4), box(1.2, 0.08, 0.6, 4.6, 1.05, 2.8, -0.4), box(1.2, 0.08, 0.6, 4.6, 0.3, 2.8, -0.4)];
  add(merged(cart), lit({ color: 0xa3161a, roughness: 0.45, metalness: 0.3 }));
  const wheels = [];
  for (const [dx, dz] of [[-0.5, -0.25], [0.5, -0.25], [-0.5, 0.25], [0.5, 0.25]]) {
    const c = Math.cos(-0.4), s = Math.sin(-0.4);
    const w = new CylinderGeometry(0.12, 0.12, 0.08, 12).rotateX(Math.PI / 2).rotateY(-0.4);
    w.translate(4.6 + dx * c + dz * s, 0.12, 2.8 - dx * s + dz * c);
    wheels.push(w);
  }
  add(merged(wheels), lit({ color: 0x151515, roughness: 0.9 }));
  const cones = [];
  for (const [x, z] of [[10.5, -6.5], [1.5, -21], [13.5, -23]]) {
    cones.push(new ConeGeometry(0.2, 0.62, 14).translate(x, 0.31, z), box(0.46, 0.04, 0.46, x, 0.02, z));
  }
  add(merged(cones), lit({ color: 0xe2570f, roughness: 0.6 }));

  return {
    group: g,
    dispose() {
      g.removeFromParent();
      g.traverse((o) => { if (o.geometry) o.geometry.dispose(); });
      for (const m of mats) m.dispose();
      for (const t of texs) t.dispose();
    },
  };
}
