// The missions' set pieces, built at run time from the airframe kit's loft and wing
// tools (the bomber, the radar site, the flying carrier) and from the sculpted
// models (the rescue helicopter, the pilot on foot under his parachute). Every
// model's nose points to −z.
import {
  BoxGeometry, BufferAttribute, BufferGeometry, CircleGeometry, Color, CylinderGeometry, DoubleSide, Group, Matrix4,
  Mesh, MeshBasicMaterial, MeshStandardMaterial, SphereGeometry, TorusGeometry, Vector3,
} from 'three';
import { haze, loft, mirror, wing, plating, matte, tinted } from '../render/jet.js';
import { baked, model, piece } from './assets.js';
import { Person } from './people.js';

const PI = Math.PI;

// An unlit glowing material, colour × k in the page's radiance scale.
function glow(r, g, b, k = 1, o = {}) {
  const m = new MeshBasicMaterial({ color: new Color(r * k, g * k, b * k), toneMapped: false, ...o });
  m.userData.glow = true;
  return m;
}

function mesh(geo, mat, parent, name) {
  const m = new Mesh(geo, mat);
  if (name) m.name = name;
  m.castShadow = m.receiveShadow = !mat.userData.glow && !mat.transparent;
  if (parent) parent.add(m);
  return m;
}

// Both sides of a surface built for the right (+x).
const sides = (g) => [g, mirror(g)];
const disc = (r, x, y, z) => new CircleGeometry(r, 24).rotateY(PI).translate(x, y, z);

// ---------------------------------------------------------------------------
// Atlas, the bomber: 46 m long, four engines.
const ATLAS_HULL = [[-23, 0, -0.4, 0.1, 0.1, 0.1, 2], [-21, 0, -0.1, 1.2, 1.1, 1.1, 2], [-17, 0, 0.2, 2.1, 2.2, 2, 2.2],
  [-8, 0, 0.2, 2.3, 2.3, 2.3, 2.3], [8, 0, 0.2, 2.3, 2.3, 2.2, 2.3], [16, 0, 0.8, 1.5, 1.7, 1.3, 2.1], [23, 0, 1.6, 0.3, 0.4, 0.3, 2]];
const ATLAS_WING = [[1.6, -7, 3, 0.6, 1.4], [12, 1, 7, 1, 0.9], [27, 12, 15.5, 1.9, 0.4]];
const ATLAS_TAIL = [[0.3, 16, 21, 1.4, 0.5], [9, 21, 23.5, 1.7, 0.2]];
const ATLAS_FIN = [[0, 13, 21, 0, 0.6], [8.5, 20.5, 24, 0, 0.25]];
const ATLAS_POD = [[-3.2, 0, 0, 0.95, 0.95, 0.95, 2], [-1, 0, 0, 1.15, 1.15, 1.15, 2], [2.4, 0, 0, 0.75, 0.75, 0.75, 2]];
const ATLAS_PODS = [[7.5, -1.2, -1.5], [-7.5, -1.2, -1.5], [15, -1.2, 3.5], [-15, -1.2, 3.5]];

export function bomber(env) {
  const g = new Group();
  g.name = 'bomber';
  const skin = plating(env, null, 'grey');
  const glass = haze(new MeshStandardMaterial({ color: 0x0e1a22, metalness: 0.6, roughness: 0.08, envMap: env || null, envMapIntensity: 1.4 }), null);
  const black = matte(env, 0x050505);
  const dark = matte(env, 0x1b1e21);
  mesh(loft(ATLAS_HULL, 40, 6), skin, g, 'hull');
  mesh(new SphereGeometry(1.5, 20, 12).scale(1, 0.6, 1.5).translate(0, 1.5, -17.5), glass, g, 'canopy');
  for (const s of sides(wing(ATLAS_WING))) mesh(s, skin, g, 'wing');
  for (const s of sides(wing(ATLAS_TAIL))) mesh(s, skin, g, 'tailplane');
  mesh(wing(ATLAS_FIN).rotateZ(PI / 2).translate(0, 1.8, 0), skin, g, 'fin');
  const engines = [];
  for (const [x, y, z] of ATLAS_PODS) {
    const pod = new Group();
    pod.position.set(x, y, z);
    mesh(loft(ATLAS_POD, 24, 4), skin, pod, 'nacelle');
    mesh(disc(0.85, 0, 0, -3.15), black, pod, 'intake');
    mesh(new BoxGeometry(0.35, 1.1, 3.2).translate(0, 1.1, -0.4), dark, pod, 'pylon');
    g.add(pod);
    engines.push(new Vector3(x, y, z + 2.6));
  }
  g.userData.engines = engines;
  return g;
}

// ---------------------------------------------------------------------------
// The radar site: block, tower, turning dish, beacon and a gun pit beside it.
export function radarSite(env, shade) {
  const g = new Group();
  g.name = 'radarSite';
  const concrete = tinted(env, 0x8d8a83, shade), snow = tinted(env, 0xdfe6ea, shade);
  const olive = tinted(env, 0x3d4536, shade), steel = tinted(env, 0x5b666d, shade), dark = tinted(env, 0x1b1e21, shade);
  mesh(new BoxGeometry(12, 5, 9).translate(0, 2.5, 0), concrete, g, 'block');
  mesh(new BoxGeometry(12.6, 0.5, 9.6).translate(0, 5.25, 0), snow, g, 'roof');
  mesh(new CylinderGeometry(0.9, 1.4, 9, 10).translate(0, 9.5, 0), olive, g, 'tower');
  const dish = new Group();
  dish.position.set(0, 15, 0);
  mesh(new CylinderGeometry(0.5, 0.7, 1.4, 10), steel, dish, 'mount');
  const bowl = new SphereGeometry(7, 24, 8, 0, 2 * PI, 0, 0.55).rotateX(-PI / 2).translate(0, 0.9, 6.2);
  mesh(bowl, steel, dish, 'dish').material.side = DoubleSide;
  mesh(new CylinderGeometry(0.12, 0.12, 4.5, 6).rotateX(PI / 2).translate(0, 0.9, -2), steel, dish, 'feed');
  g.add(dish);
  mesh(new CylinderGeometry(0.1, 0.1, 6.6, 6).translate(4.5, 19.2, 3), steel, g, 'mast');
  mesh(new SphereGeometry(0.3, 10, 8).translate(4.5, 22.5, 3), glow(1, 0.1, 0.05, 30), g, 'beacon');
  // The gun pit.
  const pit = new Group();
  pit.position.set(16, 1.6, 6);
  mesh(new TorusGeometry(3.2, 0.8, 8, 20).rotateX(PI / 2).translate(0, -0.8, 0), concrete, pit, 'wall');
  const gun = new Group();
  mesh(new CylinderGeometry(1.1, 1.3, 1, 12).translate(0, 0, 0), olive, gun, 'mount');
  const barrel = new Group();
  barrel.position.set(0, 0.8, 0);
  for (const x of [-0.35, 0.35]) mesh(new CylinderGeometry(0.09, 0.12, 3.4, 8).rotateX(PI / 2).translate(x, 0, -1.9), dark, barrel, 'barrel');
  gun.add(barrel);
  pit.add(gun);
  g.add(pit);
  g.userData.dish = dish;
  g.userData.gun = gun;
  g.userData.barrel = barrel;
  return g;
}

// ---------------------------------------------------------------------------
// Leviathan, the flying carrier: about 300 m across.
const LEV_HULL = [[-96, 0, 0, 1, 0.6, 0.6, 2], [-84, 0, 0, 13, 5, 4, 2.4], [-55, 0, 0, 27, 11, 9, 2.8],
  [-10, 0, 0, 36, 15, 13, 3.2], [40, 0, 0, 34, 14, 12, 3.4], [78, 0, 0, 27, 10, 9, 3.6], [92, 0, 0, 24, 8, 7, 4]];
const LEV_WING = [[24, -40, 70, 0, 20], [75, 8, 84, 1, 13], [150, 62, 98, 4, 4]];
const LEV_FIN = [[0, 62, 96, 0, 4], [34, 84, 104, 0, 1.6]];
const LEV_BRIDGE = [[-14, 0, 0, 3, 5, 2, 4], [0, 0, 0, 5.5, 9, 2, 4], [15, 0, 0, 4, 5, 2, 4]];
const LEV_POD = [[-24, 0, 0, 5.6, 5.6, 5.6, 2], [-12, 0, 0, 7.2, 7.2, 7.2, 2], [10, 0, 0, 6.6, 6.6, 6.6, 2], [24, 0, 0, 4.8, 4.8, 4.8, 2]];
const LEV_PODS = [[44, -7, 52], [-44, -7, 52], [76, -5, 60], [-76, -5, 60], [108, -2, 70], [-108, -2, 70]];
const LEV_TURRETS = [[0, 11, -58, 1], [34, 11, -4, 1], [-34, 11, -4, 1], [92, 6, 48, 1], [-92, 6, 48, 1],
  [24, -12, -30, -1], [-24, -12, -30, -1], [0, -13, 60, -1]];

export function leviathan(env) {
  const g = new Group();
  g.name = 'leviathan';
  const skin = plating(env, null, 'black'), grey = plating(env, null, 'grey');
  const dark = matte(env, 0x1b1e21), black = matte(env, 0x050505), armour = matte(env, 0x2a2d30, { metalness: 0.5, roughness: 0.5 });
  const lamp = glow(1, 0.85, 0.6, 12), violet = glow(0.55, 0.25, 1, 30), deck = glow(0.3, 0.8, 1, 10);
  mesh(loft(LEV_HULL, 60, 7), skin, g, 'hull');
  for (const s of sides(wing(LEV_WING))) mesh(s, skin, g, 'wing');
  for (const side of [1, -1]) {
    const f = wing(LEV_FIN).rotateZ(1.35);
    mesh(side > 0 ? f.translate(74, 5, 0) : mirror(f.translate(74, 5, 0)), skin, g, 'fin');
  }
  mesh(new BoxGeometry(24, 1.2, 120).translate(0, 14.4, 12), dark, g, 'deck');
  for (let i = 0; i < 9; i++) mesh(new BoxGeometry(1.2, 0.1, 4).translate(0, 15.06, -42 + 13.5 * i), deck, g, 'deckMark');
  const bridge = new Group();
  bridge.position.set(21, 16, 18);
  mesh(loft(LEV_BRIDGE, 24, 4), grey, bridge, 'bridge');
  mesh(new BoxGeometry(11.2, 1, 0.2).translate(0, 6, -9.4), lamp, bridge, 'windows');
  mesh(new CylinderGeometry(0.25, 0.35, 10, 6).translate(0, 14, 2), armour, bridge, 'mast');
  g.add(bridge);
  mesh(new BoxGeometry(30, 8, 0.5).translate(0, 0, 91.6), black, g, 'hangarMouth');
  mesh(new BoxGeometry(30, 0.4, 0.3).translate(0, -4.3, 91.9), deck, g, 'hangarStrip');
  // Small lights along both sides of the hull.
  const hl = [];
  for (let i = 0; i < 23; i++) {
    const z = -70 + (150 * i) / 22;
    for (const x of [-1, 1]) hl.push(new SphereGeometry(0.5, 6, 4).translate(x * (hullHalf(z) + 0.3), -1, z));
  }
  for (const s of hl) mesh(s, lamp, g, 'hullLight');
  const engines = [];
  for (const [x, y, z] of LEV_PODS) {
    const e = new Group();
    e.position.set(x, y, z);
    mesh(loft(LEV_POD, 32, 4), skin, e, 'engine');
    mesh(disc(5, 0, 0, -23.9), black, e, 'intake');
    const fire = mesh(disc(4.3, 0, 0, 0).rotateY(PI).translate(0, 0, 24.1), violet, e, 'fire');
    g.add(e);
    engines.push({ group: e, fire, at: new Vector3(x, y, z) });
  }
  const turrets = [];
  for (const [x, y, z, s] of LEV_TURRETS) {
    const t = new Group();
    t.position.set(x, y, z);
    if (s < 0) t.rotation.z = PI;
    mesh(new SphereGeometry(4, 16, 8, 0, 2 * PI, 0, PI / 2), armour, t, 'dome');
    const barrel = new Group();
    barrel.position.set(0, 2.6, 0);
    for (const bx of [-0.8, 0.8]) mesh(new CylinderGeometry(0.3, 0.4, 8, 8).rotateX(PI / 2).translate(bx, 0, -5), dark, barrel, 'barrel');
    t.add(barrel);
    g.add(t);
    turrets.push({ group: t, barrel, at: new Vector3(x, y + 2.6 * s, z), s });
  }
  const core = new Group();
  core.name = 'reactor';
  const orb = mesh(new SphereGeometry(8, 24, 16).translate(0, -13.5, 14), glow(1, 0.55, 0.2, 40), core, 'orb');
  const doors = [-5, 5].map((x) => mesh(new BoxGeometry(10, 1.6, 22).translate(x, -17.5, 14), armour, core, 'door'));
  g.add(core);
  g.userData = { engines, turrets, core, orb, doors };
  return g;
}

// Half width of the carrier's hull at z, from its loft rows (straight between them).
function hullHalf(z) {
  for (let i = 0; i < LEV_HULL.length - 1; i++) {
    const a = LEV_HULL[i], b = LEV_HULL[i + 1];
    if (z <= b[0]) return a[3] + ((b[3] - a[3]) * (z - a[0])) / (b[0] - a[0]);
  }
  return LEV_HULL[LEV_HULL.length - 1][3];
}

// ---------------------------------------------------------------------------
// Angel Six, the rescue helicopter.

// Part geometries over the model's shared buffers: never disposed by their users.
function part(name, mats) {
  const [geo, list] = piece(name, mats);
  geo.userData.shared = true;
  // A mesh of one material ignores the draw groups and draws the whole model: its range
  // is the part's own.
  if (list.length === 1 && geo.groups.length === 1) geo.setDrawRange(geo.groups[0].start, geo.groups[0].count);
  return [geo, list.length === 1 ? list[0] : list];
}

// The blade part's span: along x or z of the model.
function bladeAxis() {
  const { d, g } = model('heli');
  const r = d.groups.blade;
  const p = g.attributes.position.array, idx = g.index.array;
  let mx = 0, mz = 0;
  if (r) for (let i = r[0]; i < r[0] + r[1]; i++) { const k = idx[i] * 3; mx = Math.max(mx, Math.abs(p[k])); mz = Math.max(mz, Math.abs(p[k + 2])); }
  return mx >= mz ? 'x' : 'z';
}

// The smear four blades leave in one frame: wedges of 0.75 rad fading out behind each.
function blur(r0, r1) {
  const pos = [], col = [], idx = [];
  const seg = 10;
  for (let b = 0; b < 4; b++) {
    const a0 = (b * PI) / 2, base = pos.length / 3;
    for (let s = 0; s <= seg; s++) {
      const f = s / seg, a = a0 - 0.75 * f;   // trailing the spin
      const alpha = 0.62 * (1 - f) ** 1.5;
      for (const r of [r0, r1]) {
        pos.push(Math.cos(a) * r, 0, -Math.sin(a) * r);
        col.push(0.03, 0.03, 0.035, alpha);
      }
    }
    for (let s = 0; s < seg; s++) {
      const i = base + s * 2;
      idx.push(i, i + 1, i + 2, i + 1, i + 3, i + 2);
    }
  }
  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(new Float32Array(pos), 3));
  g.setAttribute('color', new BufferAttribute(new Float32Array(col), 4));
  g.setIndex(idx);
  return g;
}

export const LAMPS = Object.freeze([
  [-1.12, 0.74, 0.95, [1, 0.06, 0.03], false],
  [1.12, 0.74, 0.95, [0.05, 1, 0.25], false],
  [0, 2.1, 10.4, [1, 1, 0.95], false],
  [0, 2.28, 9.55, [1, 0.08, 0.04], true],
  [0, -1.36, 1.6, [1, 0.08, 0.04], true],
]);

export function helicopter(env, { parked = false } = {}) {
  const g = new Group();
  g.name = 'helicopter';
  const bodyM = baked('heli', env);
  const glassM = haze(new MeshStandardMaterial({
    color: 0x0e1a22, metalness: 0.6, roughness: 0.08, envMap: env || null, envMapIntensity: 1.4, transparent: true, opacity: 0.42,
  }), null);
  mesh(part('heli', { body: bodyM })[0], bodyM, g, 'body');
  const glass = mesh(part('heli', { glass: glassM })[0], glassM, g, 'glass');
  glass.renderOrder = 1;

  const rotor = new Group();
  rotor.name = 'rotor';
  rotor.position.y = 1.96;
  mesh(part('heli', { hub: bodyM })[0], bodyM, rotor, 'hub');
  const [bladeG] = part('heli', { blade: bodyM });
  const axis = bladeAxis();
  const blades = [];
  for (let i = 0; i < 4; i++) {
    const arm = new Group();
    arm.rotation.y = (i * PI) / 2;
    const flap = new Group();
    mesh(bladeG, bodyM, flap, 'blade');
    arm.add(flap);
    rotor.add(arm);
    blades.push(flap);
  }
  const droop = (v) => { for (const f of blades) { if (axis === 'x') f.rotation.z = -v; else f.rotation.x = v; } };
  droop(parked ? 0.022 : -0.045);
  g.add(rotor);

  const tail = new Group();
  tail.name = 'tailRotor';
  const { d } = model('heli');
  if (Array.isArray(d.tail) && d.tail.length === 16 && d.tail.every(Number.isFinite)) {
    tail.matrixAutoUpdate = false;
    tail.matrix.fromArray(d.tail);
  } else tail.position.set(0.3, 2.02, 9.72);
  const tailSpin = new Group();
  mesh(part('heli', { tail: bodyM })[0], bodyM, tailSpin, 'tailBlades');
  tail.add(tailSpin);
  g.add(tail);

  const people = [];
  let guest = null;
  if (!parked) {
    const smear = new MeshBasicMaterial({ vertexColors: true, transparent: true, depthWrite: false, side: DoubleSide });
    mesh(blur(1.3, 8.1), smear, rotor, 'blurMain').renderOrder = 2;
    const tb = mesh(blur(0.35, 1.62), smear, tailSpin, 'blurTail');
    tb.renderOrder = 2;
    tb.rotation.x = 0;
    const seat = (kit, x, y, z, pose, o = {}, turn = 0) => {
      const p = new Person(env, { kit, ...o });
      p.mesh.position.set(x, y, z);
      p.mesh.rotation.y = turn;
      p.mesh.userData.person = p;
      g.add(p.mesh);
      people.push([p, pose]);
      return p;
    };
    seat('aircrew', 0.52, -1.55, -2.6, 'sit');
    seat('aircrew', -0.52, -1.55, -2.6, 'sit');
    seat('aircrew', 0.62, -1.09, -0.62, 'kneel', { helmet: [1.5, 1.45, 1.35] }, -PI / 2);
    guest = seat('pilot', -0.35, -1.52, 0.28, 'sit').mesh;
    guest.visible = false;
  }

  g.userData.parked = parked;
  g.userData.guest = guest;
  g.userData.spin = (dt, t) => {
    rotor.rotation.y += 27 * dt;
    tailSpin.rotation.y += 124 * dt;
    if (!parked) droop(-0.045 + 0.006 * Math.sin(27 * t));
    for (let i = 0; i < people.length; i++) {
      const [p, pose] = people[i];
      if (p.mesh.visible) p.play(pose, t);
    }
  };
  g.userData.lamps = LAMPS;
  g.userData.rotor = rotor;
  g.userData.tail = tailSpin;
  return g;
}

// ---------------------------------------------------------------------------
// The pilot on foot and his round parachute.
const CREAM = [0.86, 0.85, 0.8], ORANGE = [0.95, 0.27, 0.03], OLIVE = [0.16, 0.2, 0.1], KHAKI = [0.52, 0.45, 0.3];
const GORES = [CREAM, ORANGE, CREAM, KHAKI, OLIVE, KHAKI, CREAM];

export const canopyR = (k) => 0.32 + 4 * Math.sin(1.62 * k) * (1 - 0.06 * k * k);
export const canopyY = (k) => 9.1 - 2.75 * k * k * (1.15 - 0.15 * k);

function canopy() {
  const n = 28, across = 6, down = 12, pos = [], col = [], idx = [];
  for (let gi = 0; gi < n; gi++) {
    const c = GORES[gi % GORES.length], base = pos.length / 3;
    for (let j = 0; j <= down; j++) {
      const k = j / down;
      for (let i = 0; i <= across; i++) {
        const u = i / across, a = ((gi + u) * 2 * PI) / n;
        const r = canopyR(k) * (1 + 0.05 * Math.sin(PI * u) * k);   // the cloth bellies out between lines
        pos.push(Math.cos(a) * r, canopyY(k), Math.sin(a) * r);
        const seam = u < 0.08 || u > 0.92 ? 0.7 : 1;
        col.push(c[0] * seam, c[1] * seam, c[2] * seam);
      }
    }
    for (let j = 0; j < down; j++) {
      for (let i = 0; i < across; i++) {
        const a = base + j * (across + 1) + i, b = a + across + 1;
        idx.push(a, b, a + 1, a + 1, b, b + 1);
      }
    }
  }
  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(new Float32Array(pos), 3));
  g.setAttribute('color', new BufferAttribute(new Float32Array(col), 3));
  g.setIndex(idx);
  g.computeVertexNormals();
  return g;
}

function line(a, b, r) {
  const A = new Vector3(...a), B = new Vector3(...b);
  const len = A.distanceTo(B);
  const g = new CylinderGeometry(r, r, len, 4, 1, true);
  const q = new Matrix4().lookAt(A, B, new Vector3(0, 1, 0.001));
  g.rotateX(PI / 2).applyMatrix4(q).translate((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
  return g;
}

export function survivor(env) {
  const g = new Group();
  g.name = 'survivor';
  const person = new Person(env, { kit: 'pilot' });
  person.mesh.userData.person = person;
  g.add(person.mesh);
  const chute = new Group();
  chute.name = 'chute';
  const cloth = new MeshStandardMaterial({ vertexColors: true, side: DoubleSide, roughness: 0.9, envMap: env || null, envMapIntensity: 0.6 });
  mesh(canopy(), haze(cloth, null), chute, 'canopy');
  const cord = matte(env, 0xb8b2a0);
  const R = canopyR(1), Y = canopyY(1), ends = [[0.18, 2.35, 0.12], [-0.18, 2.35, 0.12], [0.18, 2.35, -0.12], [-0.18, 2.35, -0.12]];
  for (let i = 0; i < 28; i++) {
    const a = (i * 2 * PI) / 28;
    const e = ends[(Math.cos(a) < 0 ? 1 : 0) + (Math.sin(a) < 0 ? 2 : 0)];
    mesh(line([Math.cos(a) * R, Y, Math.sin(a) * R], e, 0.008), cord, chute, 'line');
  }
  for (const e of ends) mesh(line(e, [e[0] * 1.2, 1.44, e[2] * 0.8], 0.02), cord, chute, 'riser');
  g.add(chute);
  g.userData.chute = chute;
  g.userData.person = person;
  return g;
}

// Takes a set piece out of the scene and frees what it owns: its own geometry,
// materials and people, never the sculpted models' shared buffers.
export function free(group) {
  if (!group) return;
  group.removeFromParent();
  const geos = new Set(), mats = new Set(), people = [];
  group.traverse((o) => {
    const who = o.userData && o.userData.person;
    if (who) people.push(who);
    if (!o.isMesh) return;
    // A person's mesh draws over the pilot model's buffers.
    if (o.geometry && !who && !o.geometry.userData.shared) geos.add(o.geometry);
    for (const m of Array.isArray(o.material) ? o.material : [o.material]) if (m) mats.add(m);
  });
  for (const p of people) p.dispose();
  for (const x of geos) x.dispose();
  for (const m of mats) m.dispose();
}
