// The rescue helicopter: a lofted cabin and tail boom in red and white, an engine
// cowling with its mast, a fin and tailplane, skids on bent cross tubes, an open
// right-hand cabin door with a lined cabin, seats and panel behind the glass.
// The hub, one main blade and the tail rotor are modelled about their own centres
// (rotor axis +y); the file's `tail` matrix places the tail rotor.
import { noise2 } from './mesh.mjs';
import {
  TAU, profile, polyline, squircle, dome, box, orient, rgb, shade, lerp, smooth, tube, grid,
} from './shapes.mjs';

export const HELI = { size: 2048, quality: 86 };

const N1 = noise2(101), N2 = noise2(211);

// Fuselage rows: [z, half width, top, bottom, exponent].
const HULL = profile([
  [-4.4, 0.001, -0.319, -0.321, 2],
  [-4.22, 0.42, -0.02, -0.82, 2.1],
  [-3.85, 0.74, 0.34, -1.12, 2.3],
  [-3.2, 0.96, 0.78, -1.28, 2.6],
  [-2.4, 1.06, 1.02, -1.34, 3],
  [-1.2, 1.12, 1.1, -1.36, 3.3],
  [0.6, 1.12, 1.1, -1.35, 3.3],
  [1.6, 1.04, 1.06, -1.22, 3.1],
  [2.5, 0.72, 0.98, -0.72, 2.7],
  [3.5, 0.4, 0.88, -0.05, 2.3],
  [4.6, 0.28, 0.82, 0.24, 2.1],
  [7.0, 0.21, 0.8, 0.37, 2],
  [9.2, 0.17, 0.8, 0.45, 2],
  [10.05, 0.15, 0.82, 0.5, 2],
  [10.38, 0.03, 0.72, 0.6, 2],
]);
const Z0 = -4.4, Z1 = 10.38;

// A point on the hull at angle u (0 right, 0.25 top, 0.5 left, 0.75 bottom) and row z,
// pushed out by `out` metres.
function hullAt(u, z, out = 0) {
  const [w, top, bot, e] = HULL(z);
  const mid = (top + bot) / 2, hh = (top - bot) / 2;
  const [a, b] = squircle(u, w + out, hh + out, e);
  return [a, mid + b, z];
}

// Openings in the hull, as ranges of angle u and row z so their edges follow the
// grid: the windscreen, chin windows, cockpit door windows, cabin windows on the
// left and the open door on the right.
const inU = (u, a, b) => (a < 0 ? u > a + 1 || u < b : u > a && u < b);
function opening(u, z) {
  if (z > -4.14 && z < -2.8 && (inU(u, 0.05, 0.242) || inU(u, 0.258, 0.45))) return 'glass';
  if (z > -4.02 && z < -3.3 && (inU(u, 0.86, 0.95) || inU(u, 0.55, 0.64))) return 'glass';
  if (z > -2.62 && z < -1.62 && (inU(u, -0.045, 0.095) || inU(u, 0.405, 0.545))) return 'glass';
  if (inU(u, 0.41, 0.5) && ((z > -1.25 && z < -0.35) || (z > -0.15 && z < 0.75))) return 'glass';
  if (inU(u, -0.15, 0.115) && z > -1.5 && z < 0.4) return 'door';
  return null;
}

const WHITE = rgb(0xe8e8e2), RED = rgb(0xb8231c), DARK = rgb(0x2a2c2e), GREY = rgb(0x8a8e90), INSIDE = rgb(0x4a4d4c);

// 5 x 7 letters for the markings, rows top first.
const FONT = {
  R: ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
  E: ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
  S: ['01111', '10000', '10000', '01110', '00001', '00001', '11110'],
  C: ['01110', '10001', '10000', '10000', '10000', '10001', '01110'],
  U: ['10001', '10001', '10001', '10001', '10001', '10001', '01110'],
  A: ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
  N: ['10001', '11001', '10101', '10011', '10001', '10001', '10001'],
  G: ['01110', '10001', '10000', '10111', '10001', '10001', '01110'],
  L: ['10000', '10000', '10000', '10000', '10000', '10000', '11111'],
  6: ['00110', '01000', '10000', '11110', '10001', '10001', '01110'],
  ' ': ['00000', '00000', '00000', '00000', '00000', '00000', '00000'],
};
// Whether (s, t) in a text box (0..1 each) falls on a letter's stroke.
function lettering(text, s, t) {
  if (s < 0 || s >= 1 || t < 0 || t >= 1) return false;
  const n = text.length, k = Math.floor(s * n), f = s * n - k;
  const col = Math.floor(f * 6), row = Math.floor(t * 7);
  if (col > 4) return false;
  return FONT[text[k]][row][col] === '1';
}

// The scheme on the hull, by position: white above, red below and on the boom,
// a dark band between, panel lines, rivets, markings.
function hullPaint(x, y, z, side) {
  const n = N1(z * 3, y * 3 + x) - 0.5;
  const line = 0.12 + 0.05 * smooth(2, 4.5, z);
  let c = y > line ? WHITE : RED;
  if (z > 3.2) c = (z > 5.6 && z < 6.3) || (z > 7.6 && z < 8.3) ? WHITE : RED;
  if (Math.abs(y - line) < 0.035 && z < 3.2) c = DARK;
  let h = 0, r = 0.34, m = 0.05, ao = 1;
  // Panel lines across and along the hull.
  for (const pz of [-3.3, -2.7, -1.55, 0.45, 1.7, 2.8, 4.6, 7.0, 9.2]) if (Math.abs(z - pz) < 0.008) h -= 0.0015;
  if (Math.abs(y - 1.0) < 0.006 || Math.abs(y + 1.1) < 0.006) h -= 0.0012;
  if (Math.abs(z - 4.6) < 0.06 || Math.abs(z - 7.0) < 0.04) { if ((y * 40) % 1 < 0.3) h += 0.0008; }
  // The cockpit door outline and its handle.
  const doorLine = Math.abs(x) > 0.6 && ((Math.abs(z + 2.72) < 0.008 || Math.abs(z + 1.52) < 0.008) && y > -1.05 && y < 0.95);
  if (doorLine) h -= 0.0015;
  if (Math.abs(x) > 0.6 && Math.abs(z + 1.72) < 0.05 && Math.abs(y + 0.35) < 0.02) { c = DARK; m = 0.8; r = 0.3; h += 0.001; }
  // "RESCUE" on the cabin sides and the call sign on the boom.
  if (Math.abs(x) > 0.55) {
    const s = side > 0 ? (1.5 - z) / 1.05 : (z - 0.45) / 1.05;
    if (lettering('RESCUE', s, (-0.28 - y) / 0.2)) c = WHITE;
  }
  if (z > 4.7 && z < 9.1 && Math.abs(x) > 0.05) {
    const s = side > 0 ? (7.4 - z) / 0.95 : (z - 6.45) / 0.95;
    if (lettering('ANGEL6', s, (0.72 - y) / 0.17)) c = WHITE;
  }
  // A cross on the cowling-side panel behind the cockpit.
  const cz = z - 1.05, cy = y - 0.55;
  if (Math.abs(x) > 0.7 && ((Math.abs(cz) < 0.22 && Math.abs(cy) < 0.07) || (Math.abs(cz) < 0.07 && Math.abs(cy) < 0.22))) c = RED;
  if (y < -1.2) { ao = 0.75; c = shade(c, 0.85); }
  const rivet = ((z * 25) % 1 < 0.12) && Math.abs(((y * 25) % 1) - 0.5) < 0.06;
  if (rivet) h += 0.0004;
  return { c: shade(c, 1 + 0.04 * n), h: h + 0.0002 * n, ao, r: r + 0.06 * n, m };
}

function hull() {
  const nu = 96, nv = 150;
  const P = [];
  for (let j = 0; j <= nv; j++) {
    // Rows closer together at the nose, where the shape turns most.
    const t = j / nv, z = lerp(Z0, Z1, t * t * 0.25 + t * 0.75);
    for (let i = 0; i <= nu; i++) P.push(hullAt(i / nu, z));
  }
  const at = (u, v) => {
    const t = v, z = lerp(Z0, Z1, t * t * 0.25 + t * 0.75);
    return hullAt(u, z);
  };
  const outer = orient({ nu, nv, P, wrap: true, flip: false, res: 1,
    keep: (u, v) => !opening(u, at(u, v)[2]),
    paint: (u, v) => {
      const p = at(u, v), out = hullPaint(p[0], p[1], p[2], p[0] > 0 ? 1 : -1);
      // Dark frames round the glass.
      for (const [du, dz] of [[0.012, 0], [-0.012, 0], [0, 0.06], [0, -0.06]]) {
        if (opening((u + du + 1) % 1, p[2] + dz) === 'glass') { out.c = shade(DARK, 1.2); out.r = 0.5; break; }
      }
      return out;
    } });
  // The glass over the openings but the door, and the cabin's lining inside.
  const glass = orient({ nu, nv, P: P.map((p, k) => { const u = (k % (nu + 1)) / nu, v = Math.floor(k / (nu + 1)) / nv;
    return hullAt(u, at(u, v)[2], 0.006); }), wrap: true, flip: false, res: 0.15,
  keep: (u, v) => opening(u, at(u, v)[2]) === 'glass',
  paint: () => ({ c: [0.2, 0.22, 0.24], h: 0, ao: 1, r: 0.05, m: 0 }) });
  const lined = [];
  const jn = Math.round(nv * 0.47);
  for (let j = 0; j <= jn; j++) {
    const t = j / nv, z = lerp(Z0, Z1, t * t * 0.25 + t * 0.75);
    for (let i = 0; i <= nu; i++) lined.push(hullAt(i / nu, z, -0.045));
  }
  const lining = { nu, nv: jn, P: lined, wrap: true, res: 0.35,
    keep: (u, v) => { const t = v * jn / nv; const z = lerp(Z0, Z1, t * t * 0.25 + t * 0.75); return z > -3.55 && !opening(u, z); },
    paint: () => ({ c: INSIDE, h: 0, ao: 0.7, r: 0.85, m: 0 }) };
  // The lining faces inward.
  orient(lining);
  lining.flip = !lining.flip;
  return { outer, glass, lining };
}

const metal = (base, r = 0.4, m = 0.6) => (u, v) => {
  const n = N2(u * 20, v * 20, 20) - 0.5;
  return { c: shade(base, 1 + 0.08 * n), h: 0.0002 * n, ao: 1, r: r + 0.05 * n, m };
};
const painted = (base) => (u, v) => ({ c: shade(base, 1 + 0.05 * (N1(u * 12, v * 12, 12) - 0.5)), h: 0, ao: 1, r: 0.38, m: 0.05 });

function cowling() {
  // The engine housing on the roof, rounded in front, its exhausts at the back.
  const list = [];
  const row = profile([[-1.85, 0.05, 1.02, 1.0], [-1.55, 0.46, 1.5, 1.0], [-0.6, 0.6, 1.7, 1.0], [1.6, 0.58, 1.68, 1.0],
    [2.6, 0.4, 1.42, 0.96], [3.1, 0.1, 1.0, 0.9]]);
  const nu = 48, nv = 50;
  const P = [];
  const atC = (u, v) => {
    const z = lerp(-1.85, 3.1, v), [w, top, bot] = row(z);
    const [a, b] = squircle(u, w, (top - bot) / 2, 3);
    return [a, (top + bot) / 2 + b, z];
  };
  for (let j = 0; j <= nv; j++) for (let i = 0; i <= nu; i++) P.push(atC(i / nu, j / nv));
  list.push(orient({ nu, nv, P, wrap: true, res: 1, paint: (u, v) => {
    const [x, y, z] = atC(u, v);
    const p = hullPaint(x, Math.max(y, 1.2), z, x > 0 ? 1 : -1);
    // Intake grilles at the front, walkway and access panels.
    if (z > -1.45 && z < -0.85 && Math.abs(x) > 0.3 && y > 1.2 && y < 1.55) { p.c = shade(DARK, 0.6 + 0.4 * ((y * 50) % 1 < 0.5)); p.h -= 0.001; }
    if (Math.abs(z - 0.3) < 0.008 || Math.abs(z - 1.9) < 0.008) p.h -= 0.0015;
    if (y > 1.6) { p.c = shade(GREY, 0.9); p.r = 0.6; }
    return p;
  } }));
  for (const x of [-1, 1]) {
    list.push(orient(tube(20, 8, polyline([[x * 0.36, 1.38, 2.2], [x * 0.52, 1.42, 2.75], [x * 0.62, 1.46, 3.0]]),
      (u, v) => squircle(u, 0.16 - 0.02 * v, 0.16 - 0.02 * v), { up: [0, 1, 0], paint: metal(rgb(0x3a3836), 0.5, 0.8) })));
    // Inner dark of the pipe's end.
    list.push(orient(dome(16, 4, [x * 0.62, 1.46, 3.0], () => 0.13, 0.9, { paint: () => ({ c: [0.03, 0.03, 0.03], ao: 0.3, r: 0.9, m: 0 }) })));
  }
  return list;
}

function mast() {
  return orient(tube(24, 6, polyline([[0, 1.62, 0], [0, 1.88, 0]]), (u) => squircle(u, 0.12, 0.12),
    { up: [1, 0, 0], paint: metal(GREY) }));
}

function skids() {
  const list = [];
  for (const x of [-1, 1]) {
    // The skid tube with its upturned toe.
    const pts = [[x * 1.18, -1.75, 1.8], [x * 1.18, -1.75, -2.4], [x * 1.18, -1.69, -2.78], [x * 1.18, -1.5, -3.0]];
    list.push(orient(tube(14, 40, polyline(pts), (u, v) => squircle(u, 0.05 * (1 - 0.1 * v), 0.05 * (1 - 0.1 * v)),
      { up: [1, 0, 0], paint: metal(rgb(0x6e7274), 0.45, 0.7) })));
    // A step at the cabin door.
    list.push(orient(box([x * 1.14, -1.5, -0.8], [0.12, 0.015, 0.22], { paint: metal(DARK, 0.7, 0.5) })));
  }
  for (const z of [-1.75, 0.9]) {
    // A cross tube bent down from the belly to both skids.
    const pts = [];
    for (let k = 0; k <= 16; k++) {
      const s = lerp(-1, 1, k / 16), a = Math.abs(s);
      pts.push([s * 1.18, -1.25 - 0.5 * smooth(0.45, 1, a), z]);
    }
    list.push(orient(tube(12, 32, polyline(pts), (u) => squircle(u, 0.045, 0.045), { up: [0, 0, 1], paint: metal(rgb(0x6e7274), 0.45, 0.7) })));
  }
  return list;
}

// A thin wing-like slab: stations [s, lead, trail, thickness] across `span` axis.
function slab(stations, place, paint, nu = 20) {
  const st = profile(stations);
  const s0 = stations[0][0], s1 = stations[stations.length - 1][0];
  return orient(grid(nu, 24, (u, v) => {
    const s = lerp(s0, s1, v), [lead, trail, th] = st(s);
    const a = u * TAU;
    // An aerofoil: round at the lead, sharp at the trail.
    const cx = (1 - Math.cos(a)) / 2;
    const t = th * 0.5 * Math.sin(a) * (1 - cx) ** 0.6 * 1.6 * (v === 0 || v === 1 ? 0.3 : 1);
    return place(s, lerp(lead, trail, cx), t);
  }, { wrap: true, paint }));
}

function tailSurfaces() {
  const list = [];
  // The fin: up from the boom, swept back.
  list.push(slab([[0.6, 8.75, 10.35, 0.16], [1.5, 9.15, 10.4, 0.12], [2.36, 9.45, 10.48, 0.08]],
    (s, z, t) => [t, s, z], (u, v) => ({ ...hullPaint(0.2 * Math.sign(Math.sin(u * TAU)), 0.8, 9, 1), c: v > 0.85 ? WHITE : RED })));
  // The tailplane with its end plates.
  for (const x of [-1, 1]) {
    list.push(slab([[0.1, 7.95, 8.55, 0.09], [1.15, 8.05, 8.5, 0.06]], (s, z, t) => [x * s, 0.66 + t, z],
      (u, v) => ({ c: v > 0.8 ? WHITE : RED, h: 0, ao: 1, r: 0.38, m: 0.05 })));
    list.push(slab([[0.42, 7.95, 8.52, 0.05], [0.9, 8.1, 8.55, 0.04]], (s, z, t) => [x * 1.15 + t, s, z],
      (u, v) => ({ c: RED, h: 0, ao: 1, r: 0.38, m: 0.05 })));
  }
  // The tail rotor's gearbox on the fin.
  list.push(orient(box([0.13, 2.02, 9.72], [0.09, 0.11, 0.14], { paint: metal(GREY) }, 3)));
  return list;
}

function cabin() {
  const list = [];
  // Floor, rear bulkhead, the panel under the windscreen, two crew seats, a bench.
  list.push(orient(box([0, -1.12, -1.15], [1.02, 0.03, 2.75], { paint: (u, v) => ({ c: rgb(0x3a3c3a), h: 0.0006 * ((u * 60) % 1 < 0.5), ao: 0.7, r: 0.8, m: 0.2 }) }, 8)));
  list.push(orient(box([0, -0.1, 1.62], [1.05, 1.2, 0.02], { paint: painted(INSIDE) }, 8)));
  list.push(orient(box([0, -0.32, -3.38], [0.8, 0.2, 0.22], { paint: (u, v) => {
    const dial = ((u * 24) % 1 - 0.5) ** 2 + ((v * 8) % 1 - 0.5) ** 2 < 0.1;
    return { c: dial ? rgb(0x8fa08a) : rgb(0x1c1d1e), h: 0, ao: 0.8, r: dial ? 0.2 : 0.7, m: 0 };
  } }, 6)));
  for (const x of [-0.52, 0.52]) {
    list.push(orient(box([x, -0.72, -2.55], [0.25, 0.06, 0.25], { paint: painted(rgb(0x35382f)) }, 5)));
    list.push(orient(box([x, -0.25, -2.28], [0.25, 0.42, 0.05], { paint: painted(rgb(0x35382f)) }, 5)));
  }
  list.push(orient(box([0, -0.82, 1.3], [0.95, 0.06, 0.26], { paint: painted(rgb(0x45503e)) }, 5)));
  list.push(orient(box([0, -0.35, 1.52], [0.95, 0.4, 0.06], { paint: painted(rgb(0x45503e)) }, 5)));
  // A rescue hoist over the open door.
  list.push(orient(box([1.18, 0.88, -0.55], [0.22, 0.08, 0.09], { paint: metal(GREY) }, 4)));
  list.push(orient(tube(10, 6, polyline([[1.12, 0.95, -0.55], [1.12, 0.55, -0.55]]), (u) => squircle(u, 0.025, 0.025), { up: [1, 0, 0], paint: metal(DARK) })));
  // The door slid back along the hull.
  const door = [];
  const nu = 14, nv = 16;
  for (let j = 0; j <= nv; j++) {
    const z = lerp(0.45, 1.9, j / nv);
    for (let i = 0; i <= nu; i++) {
      const y = lerp(-1.04, 0.82, i / nu);
      door.push([1.19 - 0.3 * ((y + 0.1) / 0.95) ** 4, y, z]);
    }
  }
  const doorS = orient({ nu, nv, P: door, wrap: false, res: 1, paint: (u, v) => {
    const win = u > 0.55 && u < 0.88 && v > 0.15 && v < 0.75;
    const p = hullPaint(1.2, lerp(-1.04, 0.82, u), lerp(0.45, 1.9, v), 1);
    if (win) { p.c = rgb(0x1e2226); p.r = 0.05; p.m = 0.3; }
    if (u < 0.04 || u > 0.96 || v < 0.04 || v > 0.96) { p.c = DARK; p.h -= 0.001; }
    return p;
  } });
  list.push(doorS);
  // Both faces of the door: a copy facing the other way.
  list.push({ ...doorS, flip: !doorS.flip, P: door.map((p) => [p[0] - 0.01, p[1], p[2]]) });
  return list;
}

function hubParts() {
  const list = [];
  // Mast head, hub plate, blade grips and the cap, about the rotor centre.
  list.push(orient(tube(24, 6, polyline([[0, -0.35, 0], [0, 0.02, 0]]), (u) => squircle(u, 0.1, 0.1), { up: [1, 0, 0], paint: metal(GREY) })));
  list.push(orient(box([0, 0.0, 0], [0.42, 0.07, 0.42], { paint: metal(rgb(0x3c3e40), 0.45, 0.7), nu: 32, nv: 12 }, 2.6)));
  for (let k = 0; k < 4; k++) {
    const a = (k * Math.PI) / 2, c = Math.cos(a), s = Math.sin(a);
    list.push(orient(tube(14, 8, polyline([[c * 0.3, 0, -s * 0.3], [c * 0.72, 0, -s * 0.72]]), (u, v) => squircle(u, 0.07 - 0.02 * v, 0.05, 3),
      { up: [0, 1, 0], paint: metal(rgb(0x505456), 0.4, 0.8) })));
    // A pitch link down to the swash plate.
    list.push(orient(tube(8, 6, polyline([[c * 0.38 - s * 0.12, -0.02, -s * 0.38 - c * 0.12], [c * 0.3 - s * 0.12, -0.3, -s * 0.3 - c * 0.12]]),
      (u) => squircle(u, 0.018, 0.018), { up: [1, 0, 0], paint: metal(GREY) })));
  }
  list.push(orient(box([0, -0.3, 0], [0.26, 0.035, 0.26], { paint: metal(rgb(0x5a5e60)), nu: 28, nv: 10 }, 2)));
  list.push(orient(dome(24, 8, [0, 0.06, 0], () => 0.16, Math.PI / 2, { paint: painted(RED) })));
  return list;
}

function bladePart() {
  // One main blade along +x from the grip to the tip, leading edge at −z.
  const st = [[0.55, 0.09, 0.14], [0.95, 0.26, 0.07], [1.3, 0.27, 0.06], [7.9, 0.27, 0.05], [8.1, 0.2, 0.03]];
  const prof = profile(st);
  return [orient(grid(20, 60, (u, v) => {
    const s = lerp(0.55, 8.1, v), [ch, th] = prof(s);
    const a = u * TAU, cx = (1 - Math.cos(a)) / 2;
    const k = v === 1 ? 0.2 : 1;
    const t = th * 0.5 * Math.sin(a) * (1 - cx) ** 0.6 * 1.6 * k;
    return [s, t, lerp(-ch * 0.3, ch * 0.7, cx) * (v === 1 ? 0.6 : 1)];
  }, { wrap: true, res: 0.6, paint: (u, v) => {
    const s = lerp(0.55, 8.1, v);
    const tip = s > 7.55 ? (s > 7.83 ? WHITE : rgb(0xd8b020)) : null;
    return { c: tip || shade(rgb(0x2c2e30), 1 + 0.05 * (N1(v * 80, u * 8, 8) - 0.5)), h: 0, ao: 1, r: 0.45, m: 0.2 };
  } }))];
}

function tailRotor() {
  // Four blades about the local y axis, and the hub they sit on.
  const list = [];
  list.push(orient(tube(16, 4, polyline([[0, -0.1, 0], [0, 0.14, 0]]), (u) => squircle(u, 0.08, 0.08), { up: [1, 0, 0], paint: metal(GREY) })));
  list.push(orient(dome(16, 6, [0, 0.14, 0], () => 0.08, Math.PI / 2, { paint: painted(RED) })));
  for (let k = 0; k < 4; k++) {
    const a = (k * Math.PI) / 2 + 0.3, c = Math.cos(a), s = Math.sin(a);
    list.push(orient(grid(12, 20, (u, v) => {
      const r = lerp(0.1, 1.62, v), ch = r < 0.3 ? 0.1 : 0.17, th = 0.03;
      const ang = u * TAU, cx = (1 - Math.cos(ang)) / 2;
      const t = th * 0.5 * Math.sin(ang) * (1 - cx) ** 0.6 * 1.6 * (v === 1 ? 0.2 : 1);
      const w = lerp(-ch * 0.3, ch * 0.7, cx);
      return [c * r - s * w, 0.04 + t, -s * r - c * w];
    }, { wrap: true, res: 0.8, paint: (u, v) => {
      const r = lerp(0.1, 1.62, v);
      const stripe = r > 1.0 ? (Math.floor((r - 1.0) / 0.2) % 2 ? RED : WHITE) : rgb(0x2c2e30);
      return { c: stripe, h: 0, ao: 1, r: 0.45, m: 0.1 };
    } })));
  }
  return list;
}

export function heliParts() {
  const { outer, glass, lining } = hull();
  return {
    body: [outer, lining, ...cowling(), mast(), ...skids(), ...tailSurfaces(), ...cabin()],
    hub: hubParts(),
    blade: bladePart(),
    glass: [glass],
    tail: tailRotor(),
  };
}

// The tail rotor's placement, column by column: its axis (+y) turned to point right
// and 19° up, at the fin's right side.
export function tailMatrix() {
  const a = -((90 - 19) * Math.PI) / 180, c = Math.cos(a), s = Math.sin(a);
  const m = [c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0.3, 2.02, 9.72, 1];
  return m.map((v) => Math.round(v * 1e6) / 1e6);
}
