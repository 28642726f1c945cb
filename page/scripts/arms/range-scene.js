// The firing range's scene: options read and held to sane bounds, the player's
// jet fitted and placed, the targets (jets in the air, buildings or jets on the
// ground, a jet under a loaded snow face), and how the targets fly (`drive`).
import { Vector3, Matrix4, BoxGeometry, MeshStandardMaterial, Mesh } from 'three';
import { S, av } from '../core/state.js';
import { clamp } from '../core/math.js';
import { groundH } from '../render/world.js';
import { slope } from '../world/avalanche.js';
import { Plane, boom } from '../sim/plane.js';
import { addProp } from '../sim/props.js';
import { dropFlares } from '../sim/weapons.js';
import { other } from './warhead.js';
import { ARMS, arm, fit } from './index.js';
import { HELD } from './rack.js';

const own = Object.prototype.hasOwnProperty;
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export const MOVES = Object.freeze(['straight', 'jink', 'beam', 'break']);
export const WHERE = Object.freeze(['air', 'ground', 'slope']);
const SKIES = Object.freeze(['auto', 'day', 'storm', 'night', 'tempest']);
// Where the player starts in the air, and how high every air fight is flown.
export const START = Object.freeze({ x: 9000, z: 14000, y: 4300 });
export const MOST_SECONDS = 300;
export const MOST_TARGETS = 12;
// The slope search: a spiral from 1500 m out to 30 km, points 150 m apart along it
// and 300 m between its turns.
export const SPIRAL = Object.freeze({ from: 1500, to: 30000, step: 150, turn: 300 });

// The weapon of exactly that id, or null: a name on Object's prototype, a faulty
// definition and anything that is not a text are no weapon.
export function weaponOf(id) {
  if (typeof id !== 'string') return null;
  for (let i = 0; i < ARMS.length; i++) {
    const a = ARMS[i];
    if (isRecord(a) && a.id === id && !a.bad) return a === arm(id) ? a : null;
  }
  return null;
}

// An id as the error names it; a huge one cut short, so the message stays readable.
const MOST_ID = 200;
function idText(id) {
  let t;
  if (typeof id === 'string') t = id;
  else try { t = String(id); } catch { t = typeof id; }
  return t.length > MOST_ID ? t.slice(0, MOST_ID) + '…' : t;
}
export const unknown = (id) => new Error(`no weapon called "${idText(id)}"`);

const seeks = (a) => !!(a.seek && a.seek.type && a.seek.type !== 'none');
// A round that is only dropped (the bomblet) goes where bombs go.
const dropped = (a) => a.kind === 'round' && !!a.round && !(a.round.speed > 0);

export function defaultDist(a) {
  if (a.kind === 'gun') return 600;
  if (a.kind === 'rocket') return 1000;
  if (a.kind === 'beam') return 900;
  if (seeks(a) && fin(a.seek.range) && a.seek.range > 6000) return 5000;
  return 1500;
}

// Every option read once, each held to its bounds; anything unusable takes the default.
export function options(a, opts) {
  const o = isRecord(opts) ? opts : {};
  const get = (k) => (own.call(o, k) ? o[k] : undefined);
  const n = (k, d, lo, hi) => { const v = get(k); return fin(v) ? clamp(v, lo, hi) : d; };
  const whole = (k, d, lo, hi) => { const v = get(k); return fin(v) ? clamp(Math.floor(v), lo, hi) : d; };
  const oneOf = (k, list, d) => { const v = get(k); return list.includes(v) ? v : d; };
  const ground = a.kind === 'bomb' || dropped(a);
  const fl = get('flares');
  const decoy = typeof fl === 'string' ? weaponOf(fl) : null;
  return {
    dist: n('dist', defaultDist(a), 30, 20000),
    off: n('off', 0, -180, 180),
    n: whole('n', 1, 1, MOST_TARGETS),
    move: oneOf('move', MOVES, 'straight'),
    // true: the target's own decoys; a decoy weapon's id: that one.
    flares: decoy && decoy.kind === 'decoy' ? decoy.id : !!fl,
    diff: whole('diff', 1, 0, 2),
    seconds: n('seconds', 30, 1 / 60, MOST_SECONDS),
    at: oneOf('at', WHERE, ground ? 'ground' : 'air'),
    by: get('by') === 'foe' ? 'foe' : '',
    keep: get('keep') === true,
    jet: get('jet') === true,
    hdg: fin(get('hdg')) ? get('hdg') % (2 * Math.PI) : 5.2,
    sp: n('sp', 250, 60, 700),
    tsp: n('tsp', 250, 60, 700),
    hp: n('hp', 100, 1, 1e5),
    alt: n('alt', 700, 50, 5000),
    pairs: whole('pairs', 1, 1, 6),
    pod: get('pod') === true,
    face: get('face') === 'at' ? 'at' : '',
    shots: whole('shots', 1, 1, 1e5),
    from: n('from', 1500, 0, 20000),
    aim: get('aim') !== false,
    replay: get('replay') === true,
    wx: oneOf('wx', SKIES, ''),
  };
}

// Station ids of a plane's aircraft that take stores, in their order.
function storeStations(p) {
  const list = p && p.craft && Array.isArray(p.craft.stations) ? p.craft.stations : [];
  const out = [];
  for (const s of list) if (s && typeof s.id === 'string' && s.id !== 'gun' && s.id !== 'decoy' && !out.includes(s.id)) out.push(s.id);
  return out;
}

// Fits weapon a to plane p without the tag check: the gun slot for a gun, beam or rail
// (unless `pod`), the decoy slot for a decoy, else the first 2 × pairs stations; the
// cannon and the flares in the slots left over.
export function fitFor(p, a, o) {
  const inGun = HELD.includes(a.kind) && !o.pod;
  const L = { gun: inGun ? a.id : 'cannon' };
  if (a.kind !== 'decoy' && !inGun) {
    const st = storeStations(p);
    for (let i = 0; i < st.length && i < 2 * o.pairs; i++) L[st[i]] = a.id;
  }
  L.decoy = a.kind === 'decoy' ? a.id : 'flares';
  fit(p, L, true);
  return inGun ? 'gun' : a.kind === 'decoy' ? 'decoy' : 'main';
}

// The shooter's groups of weapon a (a pack's decoy groups for a pack).
export function groupsOf(p, a, slot) {
  const r = p && p.arms;
  if (!r) return [];
  if (slot === 'gun') return r.gun && r.gun.arm === a ? [r.gun] : [];
  if (slot === 'decoy') {
    if (a.pack) return r.decoys.filter((g) => own.call(a.pack, g.arm.id));
    return r.decoys.filter((g) => g.arm === a);
  }
  return r.groups.filter((g) => g.arm === a);
}

// ---- Placing -----------------------------------------------------------------------

const dirOf = (h, out) => out.set(Math.sin(h), 0, -Math.cos(h));
const headingOf = (x, z) => Math.atan2(x, -z);
const _f = new Vector3();
const _r = new Vector3();
const _v = new Vector3();

export function placeMe(me, o, where) {
  if (where === 'air') { me.place(START.x, START.y, START.z, o.hdg, o.sp); return; }
  const x = START.x + 3000, z = START.z;
  me.place(x, groundH(x, z) + 900, z, o.hdg, o.sp);
}

// The highest ground under 12 points from the player to the farthest target.
function highest(from, to) {
  let h = -Infinity;
  for (let i = 0; i < 12; i++) {
    const k = i / 11;
    h = Math.max(h, groundH(from.x + (to.x - from.x) * k, from.z + (to.z - from.z) * k));
  }
  return h;
}

function enemy(o, x, y, z, h, loadout) {
  const p = new Plane(true, 'foe', undefined, loadout);
  p.id = S.pid++;
  p.place(x, y, z, h, o.tsp);
  p.hp = o.hp;
  p.ai.seen = S.time;
  S.planes.push(p);
  return p;
}

// Enemy jets ahead at the player's height, the i-th dist + 30 i out, turned `off`
// degrees to alternate sides and 70 m further sideways each.
export function airTargets(me, o) {
  const out = [];
  dirOf(o.hdg, _f);
  _r.set(-_f.z, 0, _f.x);
  for (let i = 0; i < o.n; i++) {
    const side = i % 2 ? -1 : 1;
    const b = o.hdg + side * o.off * Math.PI / 180;
    const d = o.dist + 30 * i;
    const x = me.pos.x + Math.sin(b) * d + _r.x * 70 * i * side;
    const z = me.pos.z - Math.cos(b) * d + _r.z * 70 * i * side;
    const h = o.face === 'at' ? headingOf(me.pos.x - x, me.pos.z - z) : o.hdg;
    out.push(enemy(o, x, me.pos.y, z, h));
  }
  return out;
}

// Plain buildings for the ground targets: one box shape and material for all.
let boxGeo = null, boxMat = null, ruinMat = null;
function shapes() {
  if (!boxGeo) {
    boxGeo = new BoxGeometry(16, 12, 16);
    boxGeo.userData.keep = true;
    boxMat = new MeshStandardMaterial({ color: 0x8d8a80, roughness: 0.9 });
    ruinMat = new MeshStandardMaterial({ color: 0x2b2926, roughness: 1 });
  }
}
const THROW = Object.freeze(new Vector3(0, 16, 0));

function building(i, x, z, meshes) {
  shapes();
  const gh = groundH(x, z);
  const mesh = new Mesh(boxGeo, boxMat);
  mesh.position.set(x, gh + 6, z);
  mesh.name = 'Range';
  if (S.scene) S.scene.add(mesh);
  meshes.push(mesh);
  return addProp({
    id: 'range' + i, name: 'Range', r: 12, hp: 300, pos: new Vector3(x, gh + 6, z),
    onDead() {
      boom(this.pos, THROW, 1.6);
      mesh.material = ruinMat;
      mesh.scale.set(1.1, 0.25, 1.1);
      mesh.position.y = gh + 1.5;
    },
  });
}

// Buildings (or jets held 22 m up) dist + 1500 + 60 i ahead and 40 i to the side; the
// player put `alt` above the highest ground on the way.
export function groundTargets(me, o, meshes, held) {
  dirOf(o.hdg, _f);
  _r.set(-_f.z, 0, _f.x);
  const at = [];
  for (let i = 0; i < o.n; i++) {
    const d = o.dist + 1500 + 60 * i;
    at.push([me.pos.x + _f.x * d + _r.x * 40 * i, me.pos.z + _f.z * d + _r.z * 40 * i]);
  }
  const far = at[at.length - 1];
  const y = highest(me.pos, _v.set(far[0], 0, far[1])) + o.alt;
  me.place(me.pos.x, y, me.pos.z, o.hdg, o.sp);
  const out = [];
  for (let i = 0; i < at.length; i++) {
    const [x, z] = at[i];
    if (!o.jet) { out.push(building(i, x, z, meshes)); continue; }
    const p = enemy(o, x, groundH(x, z) + 22, z, o.hdg);
    held.set(p, p.pos.clone());
    out.push(p);
  }
  return out;
}

// A loaded face with open air downhill: loaded snow, the ground 700 m downhill at least
// 100 m lower and 1500 m downhill at least 350 m lower, and room for the player 2100 m
// downhill and 420 m above it. `out` takes the face and the downhill direction.
const _s = { x: 0, z: 0, m: 0 };
function faceAt(x, z, out) {
  if (!av.loaded(x, z)) return false;
  slope(x, z, _s);
  if (!(_s.m > 0)) return false;
  const dx = -_s.x / _s.m, dz = -_s.z / _s.m;
  const h = groundH(x, z);
  if (!(groundH(x + dx * 700, z + dz * 700) <= h - 100)) return false;
  if (!(groundH(x + dx * 1500, z + dz * 1500) <= h - 350)) return false;
  // The player starts clear of the ground under him.
  if (!(groundH(x + dx * 2100, z + dz * 2100) < h + 420 - 150)) return false;
  out.x = x; out.y = h; out.z = z; out.dx = dx; out.dz = dz;
  return true;
}

// The nearest face on the spiral round (cx, cz), or null once the spiral has reached
// its end.
export function findSlope(cx, cz, out = { x: 0, y: 0, z: 0, dx: 0, dz: 0 }) {
  const b = SPIRAL.turn / (2 * Math.PI);
  let r = SPIRAL.from, th = 0;
  while (r <= SPIRAL.to) {
    if (faceAt(cx + r * Math.cos(th), cz + r * Math.sin(th), out)) return out;
    th += SPIRAL.step / r;
    r = SPIRAL.from + b * th;
  }
  return null;
}

// The player 2100 m downhill of the face and 420 m above it, flying at it (nose on the
// face, so a charge let go now drives into it); a jet held 60 m above the ground
// 420 m downhill of it.
const _look = new Matrix4();
const UP = Object.freeze(new Vector3(0, 1, 0));
export function slopeTargets(me, o, face, held) {
  const x = face.x + face.dx * 2100, z = face.z + face.dz * 2100;
  me.place(x, face.y + 420, z, headingOf(-face.dx, -face.dz), o.sp);
  me.q.setFromRotationMatrix(_look.lookAt(me.pos, _v.set(face.x, face.y, face.z), UP));
  me.axes();
  me.vel.copy(me.f).multiplyScalar(o.sp);
  const jx = face.x + face.dx * 420, jz = face.z + face.dz * 420;
  const p = enemy(o, jx, groundH(jx, jz) + 60, jz, headingOf(-face.dx, -face.dz));
  held.set(p, p.pos.clone());
  return [p];
}

// The shooter when the weapon is fired at the player: `dist` behind him, nose on.
export function foeBehind(me, o) {
  dirOf(o.hdg, _f);
  return enemy(o, me.pos.x - _f.x * o.dist, me.pos.y, me.pos.z - _f.z * o.dist, o.hdg);
}

// A target's own decoys, or the named decoy in its decoy slot.
export function decoysFor(p, id) {
  if (typeof id !== 'string') return;
  const L = {};
  for (const k of Object.keys(p.arms ? p.arms.load : {})) L[k] = p.arms.load[k];
  L.decoy = id;
  fit(p, L, true);
}

// ---- How targets fly -----------------------------------------------------------------

const _d = new Vector3();
const _m = new Vector3();

// The nearest munition of another side than p within `within` metres, or null.
function incoming(p, within) {
  let best = null, bd = within * within;
  for (let i = 0; i < S.msls.length; i++) {
    const m = S.msls[i];
    if (!m || !m.pos || !other(m.o, p)) continue;
    const d = m.pos.distanceToSquared(p.pos);
    if (d < bd) { bd = d; best = m; }
  }
  return best;
}

// One step of a range target: held ones stay put and hold fire; the rest fly level
// toward 4300 m and move as told. Never fires.
export function fly(p, o, hold, t, dt, threw) {
  p.gun = false;
  if (hold) {
    p.pos.copy(hold);
    p.vel.set(0, 0, 0);
    return;
  }
  _d.set(p.f.x, 0, p.f.z);
  if (!(_d.lengthSq() > 1e-9)) _d.set(0, 0, -1);
  _d.normalize();
  _r.set(-_d.z, 0, _d.x);
  let k = 0.3;
  if (o.move === 'jink') _d.addScaledVector(_r, Math.sin(1.4 * t) * 1.2);
  else if (o.move === 'beam') {
    const m = incoming(p, 6000);
    if (m) {
      _m.set(m.v.x, 0, m.v.z);
      if (_m.lengthSq() > 1e-6) {
        _m.normalize();
        // Square across its path, on the side nearer the present heading.
        const sx = -_m.z, sz = _m.x;
        const s = sx * _d.x + sz * _d.z >= 0 ? 1 : -1;
        _d.set(sx * s, 0, sz * s);
        k = 0.6;
      }
    }
  } else if (o.move === 'break' && incoming(p, 1500)) {
    _d.copy(_r);
    k = 0.6;
  }
  if (o.flares && !threw.has(p) && incoming(p, 1200)) {
    threw.add(p);
    dropFlares(p);
  }
  _d.y = clamp((4300 - p.pos.y) / 2000, -0.2, 0.2);
  p.tvo = o.tsp;
  p.steer(dt, _d, k, false, false);
}
