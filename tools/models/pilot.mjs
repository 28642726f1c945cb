// The pilot: a 1.8 m figure in a flight suit, survival vest, harness, anti-g
// trousers, gloves, boots, a helmet with its visor down and an oxygen mask,
// standing at rest facing −z, rigged to 21 bones with nine recorded poses.
import { noise2 } from './mesh.mjs';
import {
  TAU, add, sub, mul, profile, polyline, squircle, dome, blob, ribbon, box, shell, skinner, orient,
  rgb, shade, band, clamp, lerp, smooth, norm, tube,
} from './shapes.mjs';

// Name, parent, rest position (model space, metres). Left is −x.
const LEFT = [
  ['clav', 2, [-0.035, 1.44, 0.005]],
  ['arm', 0, [-0.19, 1.415, 0.01]],
  ['fore', 0, [-0.215, 1.13, 0.02]],
  ['hand', 0, [-0.235, 0.878, 0.0]],
];
const LEG = [
  ['thigh', 0, [-0.097, 0.905, 0.0]],
  ['shin', 0, [-0.104, 0.49, 0.006]],
  ['foot', 0, [-0.108, 0.085, 0.03]],
  ['toe', 0, [-0.112, 0.022, -0.105]],
];

export function skeleton() {
  const bones = [
    { n: 'hips', p: -1, at: [0, 0.9467, 0.0] },
    { n: 'spine', p: 0, at: [0, 1.07, 0.012] },
    { n: 'chest', p: 1, at: [0, 1.27, 0.0] },
    { n: 'neck', p: 2, at: [0, 1.5, 0.012] },
    { n: 'head', p: 3, at: [0, 1.6, 0.0] },
  ];
  for (const [side, sx] of [['L', 1], ['R', -1]]) {
    const chain = (list, root) => list.forEach(([n, p, at], k) => bones.push({
      n: n + side, p: k === 0 ? root : bones.length - 1, at: [at[0] * sx, at[1], at[2]] }));
    chain(LEFT, 2);
    chain(LEG, 0);
  }
  for (const b of bones) b.at = b.at.map((v) => Math.round(v * 1e4) / 1e4);
  return bones;
}

const BONES = skeleton();
const ID = Object.fromEntries(BONES.map((b, i) => [b.n, i]));
const AT = (n) => BONES[ID[n]].at;

// Capsules for the skin: from each bone to its child (or a set reach), with a radius.
function segments() {
  const seg = {};
  const put = (n, b, r) => { seg[n] = { i: ID[n], a: AT(n), b, r }; };
  put('hips', [0, 1.07, 0], 0.12);
  seg.hips.a = [0, 0.84, 0];
  put('spine', AT('chest'), 0.13);
  put('chest', [0, 1.47, 0], 0.14);
  put('neck', AT('head'), 0.05);
  put('head', [0, 1.82, 0], 0.09);
  for (const s of ['L', 'R']) {
    const x = s === 'L' ? -1 : 1;
    put('clav' + s, AT('arm' + s), 0.05);
    put('arm' + s, AT('fore' + s), 0.055);
    put('fore' + s, AT('hand' + s), 0.045);
    put('hand' + s, add(AT('hand' + s), [x * 0.012, -0.17, 0]), 0.03);
    put('thigh' + s, AT('shin' + s), 0.075);
    put('shin' + s, AT('foot' + s), 0.052);
    put('foot' + s, AT('toe' + s), 0.04);
    put('toe' + s, add(AT('toe' + s), [0, 0, -0.07]), 0.028);
  }
  return seg;
}
const SKIN = skinner(segments());

// --- Paint -------------------------------------------------------------------
const N1 = noise2(11), N2 = noise2(23), N3 = noise2(37);
const fabric = (u, v, su, sv, base, o = {}) => {
  const n = N1(u * su * 3, v * sv * 3, Math.round(su * 3)) - 0.5;
  const weave = (Math.sin(u * su * 180) * Math.sin(v * sv * 180)) * 0.00012;
  const grime = N2(u * su * 0.8, v * sv * 0.8, Math.max(1, Math.round(su * 0.8))) - 0.5;
  return { c: shade(base, 1 + 0.07 * n + 0.08 * grime), h: weave + n * 0.0006, ao: 1, r: o.r ?? 0.86, m: 0, ...o };
};
// A stitched seam across v at value a: a shallow groove with darker thread.
const seam = (x, a, w = 0.004) => { const d = Math.abs(x - a); return d < w ? 1 - d / w : 0; };

const SUIT = rgb(0x767a68), SKIN_C = rgb(0xc99a7e), BOOT = rgb(0x1c1a18), GLOVE = rgb(0x2b231d);
const VEST = rgb(0x5a5c4c), WEB = rgb(0x45473d), HELMET = rgb(0xc9c9c4), VISOR = rgb(0x3a2c18);
const RUBBER = rgb(0x2e302e), GSUIT = rgb(0x66695a), STEEL = rgb(0xa0a3a6);

function paintSuit(su, sv, extra) {
  return (u, v) => {
    const p = fabric(u, v, su, sv, SUIT);
    if (extra) extra(p, u, v);
    return p;
  };
}

// --- The figure ----------------------------------------------------------------
// Torso of the flight suit: crotch to collar, sections [y, half width, front, back, z shift].
const TORSO = profile([
  [0.80, 0.05, 0.04, 0.04, 0.0],
  [0.86, 0.145, 0.095, 0.105, 0.0],
  [0.95, 0.172, 0.105, 0.12, 0.0],
  [1.05, 0.158, 0.1, 0.105, 0.0],
  [1.15, 0.152, 0.108, 0.1, 0.0],
  [1.26, 0.162, 0.118, 0.105, 0.0],
  [1.36, 0.168, 0.12, 0.105, 0.005],
  [1.43, 0.17, 0.105, 0.1, 0.01],
  [1.48, 0.12, 0.075, 0.085, 0.01],
  [1.52, 0.068, 0.06, 0.065, 0.012],
  [1.55, 0.062, 0.058, 0.06, 0.012],
]);
const Y0 = 0.8, Y1 = 1.55;
// A point on the torso at height y and angle u (0 = right, 0.25 = front), pushed out by `out`.
function torsoAt(u, y, out = 0, e = 2.4) {
  const [w, f, b, z] = TORSO(y);
  const [a, c] = squircle(u, w + out, (Math.sin(u * TAU) > 0 ? f : b) + out, e);
  return [a, y, -c + z];
}

function suitTorso() {
  const nu = 56, nv = 44;
  const P = [];
  for (let j = 0; j <= nv; j++) {
    const v = j / nv, y = lerp(Y0, Y1, v);
    // Closed at the crotch.
    const k = v < 0.06 ? Math.sqrt(1 - (1 - v / 0.06) ** 2) : 1;
    for (let i = 0; i <= nu; i++) {
      const p = torsoAt(i / nu, y);
      P.push([p[0] * k, y, p[2] * (v < 0.06 ? lerp(k, 1, 0.3) : 1)]);
    }
  }
  return surf(nu, nv, P, {
    wrap: true,
    skin: SKIN(['hips', 'spine', 'chest', 'neck', 'clavL', 'clavR'], { neck: -0.02 }),
    paint: paintSuit(1.0, 0.75, (p, u, v) => {
      const y = lerp(Y0, Y1, v);
      const s = Math.max(seam(u, 0.0, 0.006), seam(u, 0.5, 0.006), seam(u, 1.0, 0.006), seam(y, 0.98, 0.004));
      const zip = band(u, 0.244, 0.256, 0.003) * band(y, 0.86, 1.5, 0.01);
      p.h += zip * 0.0012 - s * 0.0008;
      if (zip > 0.5) { p.c = shade(SUIT, 0.5); p.m = 0.4; p.r = 0.45; }
      if (y > 1.49) { p.c = shade(p.c, 0.88); p.h += 0.0015 * smooth(1.49, 1.5, y); }
      p.c = shade(p.c, 1 - 0.35 * s);
    }),
  });
}

function surf(nu, nv, P, o) {
  return orient({ nu, nv, P, wrap: !!o.wrap, flip: false, keep: o.keep || null, paint: o.paint, skin: o.skin || null,
    res: o.res || 1 });
}

// A limb along a polyline with a radius profile over its length; both ends rounded.
function limb(pts, radius, o) {
  const spine = polyline(pts);
  return orient(tube(o.nu || 28, o.nv || 40, spine, (u, v) => {
    const [rx, rz] = radius(v);
    const k = (o.capA === 0 ? 1 : capK(v, o.capA ?? 0.08)) * capK(1 - v, o.capB ?? 0.05);
    return squircle(u, rx * k, (rz ?? rx) * k, o.e || 2);
  }, { up: o.up || [1, 0, 0], ...o }));
}
const capK = (v, s) => (s > 0 && v < s ? Math.sqrt(Math.max(0, 1 - (1 - v / s) ** 2)) : 1);

function arm(s) {
  const x = s === 'L' ? 1 : -1;
  const sh = AT('arm' + s), el = AT('fore' + s), wr = AT('hand' + s);
  const r = profile([[0, 0.066, 0.07], [0.12, 0.064, 0.066], [0.4, 0.054, 0.056], [0.53, 0.047, 0.05], [0.62, 0.05, 0.052],
    [0.93, 0.038, 0.04], [1, 0.041, 0.043]]);
  return limb([add(sh, [x * 0.006, 0.03, 0]), el, add(wr, [0, 0.03, 0])], (v) => r(v), {
    nu: 28, nv: 44, capA: 0.16, capB: 0.02,
    skin: SKIN(['clav' + s, 'arm' + s, 'fore' + s, 'hand' + s], { ['hand' + s]: -0.03 }),
    paint: paintSuit(0.35, 0.6, (p, u, v) => {
      // A pen pocket at the front of the upper arm, a squadron patch outside the left, the cuff.
      const pocket = band(u, 0.6, 0.74, 0.01) * band(v, 0.2, 0.36, 0.01);
      if (pocket > 0) { p.h += 0.002 * pocket; p.c = shade(p.c, 1 - 0.1 * (1 - pocket)); }
      if (s === 'L') {
        const d = Math.hypot((u - 0.47) * 2.2, (v - 0.17) * 1.6);
        if (d < 0.06) { p.c = d < 0.045 ? (d < 0.02 ? rgb(0xd8b43a) : rgb(0x2a3f6a)) : rgb(0x1a1a1a); p.h += 0.0008; }
      }
      if (v > 0.94) { p.c = shade(p.c, 0.82); p.h += 0.001; }
      p.h -= 0.0008 * seam(u, 0.75, 0.008);
    }),
  });
}

function leg(s) {
  const hip = AT('thigh' + s), kn = AT('shin' + s), an = AT('foot' + s);
  const r = profile([[0, 0.09, 0.092], [0.15, 0.086, 0.09], [0.42, 0.07, 0.074], [0.52, 0.06, 0.064], [0.64, 0.06, 0.066],
    [0.9, 0.048, 0.052], [1, 0.046, 0.05]]);
  return limb([add(hip, [0, 0.04, 0]), kn, add(an, [0, 0.04, 0])], (v) => r(v), {
    nu: 30, nv: 52, capA: 0.14, capB: 0.0,
    skin: SKIN(['hips', 'thigh' + s, 'shin' + s, 'foot' + s], { hips: -0.06 }),
    paint: paintSuit(0.5, 1.0, (p, u, v) => {
      // Thigh pocket with its flap, knee pad stitching, the outer seam.
      const side = s === 'L' ? 0.5 : 0.0;
      const du = Math.min(Math.abs(u - side - 0.0), Math.abs(u - side - 1), Math.abs(u - side));
      const pocket = band(du, -1, 0.09, 0.01) * band(v, 0.22, 0.4, 0.01);
      if (pocket > 0) { p.h += 0.0025 * pocket; if (v < 0.25) p.c = shade(p.c, 0.85); }
      const knee = band(u, 0.18, 0.32, 0.01) * band(v, 0.44, 0.56, 0.01);
      p.h += 0.0012 * knee;
      p.h -= 0.0008 * seam(du, 0.0, 0.01);
      p.c = shade(p.c, 1 - 0.25 * seam(du, 0.0, 0.006));
    }),
  });
}

// The shoe the crew wear and the sole the boots sit on.
function foot(s, grow = 0, paint, name = 'foot') {
  const a = AT('foot' + s), t = AT('toe' + s);
  const x = a[0];
  const pts = [[x, 0.05, 0.085], [x, 0.055, 0.02], [x, 0.04, -0.1], [t[0], 0.035, -0.18]];
  const r = profile([[0, 0.036, 0.05], [0.2, 0.044, 0.06], [0.55, 0.048, 0.045], [0.8, 0.045, 0.032], [1, 0.035, 0.026]]);
  const sp = polyline(pts);
  return orient(tube(26, 30, sp, (u, v) => {
    const [w, hgt] = r(v);
    const k = capK(v, 0.12) * capK(1 - v, 0.14);
    const [a_, b_] = squircle(u, (w + grow) * k, (hgt + grow) * k, 3);
    // B points down along this spine: flatten the sole at the ground.
    return [a_, Math.min(b_, sp(v)[1] - 0.001 + grow * 0.3)];
  }, {
    up: [1, 0, 0],
    skin: SKIN(['shin' + s, 'foot' + s, 'toe' + s], { ['shin' + s]: -0.04 }),
    paint,
  }));
}
const shoePaint = (u, v) => {
  const sole = band(u, 0.15, 0.35, 0.02);
  return { c: sole > 0.5 ? rgb(0x111111) : shade(BOOT, 1 + 0.1 * (N3(u * 20, v * 20, 20) - 0.5)), h: 0, ao: 1, r: sole > 0.5 ? 0.9 : 0.5, m: 0 };
};

// A hand hanging at the side: palm, four fingers and a thumb. Palm faces the thigh.
function hand(s, grow = 0, paint, gloved = false) {
  const x = s === 'L' ? -1 : 1;
  const w = AT('hand' + s);
  const skin = SKIN(['fore' + s, 'hand' + s], { ['fore' + s]: -0.05 });
  const list = [];
  const g = grow;
  list.push(orient(tube(20, 14, polyline([add(w, [0, 0.02, 0]), add(w, [x * 0.004, -0.085, 0])]), (u, v) => {
    const k = capK(v, 0.15) * capK(1 - v, 0.25);
    return squircle(u, (0.016 + g) * k, (0.043 + g - 0.006 * v) * k, 3);
  }, { up: [1, 0, 0], skin, paint })));
  for (let f = 0; f < 4; f++) {
    const z = lerp(-0.031, 0.03, f / 3), len = [0.075, 0.082, 0.078, 0.064][f];
    const b = add(w, [x * 0.004, -0.08, z]);
    const m = add(b, [x * -0.012, -len * 0.55, 0]);
    const e = add(m, [x * -0.02, -len * 0.4, 0.0]);
    list.push(orient(tube(10, 10, polyline([b, m, e]), (u, v) => {
      const k = capK(1 - v, 0.3);
      return squircle(u, (0.0095 + g) * k, (0.0095 + g) * k);
    }, { up: [1, 0, 0], skin, paint })));
  }
  const tb = add(w, [x * -0.008, -0.03, -0.04]);
  list.push(orient(tube(10, 10, polyline([tb, add(tb, [x * -0.012, -0.035, -0.012]), add(tb, [x * -0.024, -0.062, -0.006])]),
    (u, v) => { const k = capK(1 - v, 0.3) * capK(v, 0.2); return squircle(u, (0.011 + g) * k, (0.011 + g) * k); },
    { up: [1, 0, 0], skin, paint })));
  if (gloved) {
    // The gauntlet over the sleeve cuff.
    list.push(limb([add(w, [0, 0.075, 0]), add(w, [0, -0.01, 0])], (v) => [0.046 - 0.008 * v, 0.05 - 0.008 * v], {
      nu: 20, nv: 8, capA: 0, capB: 0.3, skin, paint,
    }));
  }
  return list;
}
const skinPaint = (u, v) => ({ c: shade(SKIN_C, 1 + 0.06 * (N2(u * 12, v * 12) - 0.5)), h: 0.0002 * N3(u * 60, v * 60), ao: 1, r: 0.62, m: 0 });
const glovePaint = (u, v) => ({ c: shade(GLOVE, 1 + 0.12 * (N3(u * 14, v * 14, 14) - 0.5)), h: 0.0004 * N1(u * 40, v * 40, 40), ao: 1, r: 0.55, m: 0 });

// --- Head, helmet, visor, mask -----------------------------------------------------
const HC = [0, 1.668, 0.004];
function face() {
  return blob(40, 36, HC, [0.076, 0.112, 0.096], {
    skin: SKIN(['neck', 'head'], { head: 0.03 }),
    paint: (u, v) => {
      const p = skinPaint(u, v);
      // Brows and eyes under the visor, lips under the mask.
      const fu = Math.abs(u > 0.5 ? u - 1 : u);
      const eye = band(v, 0.40, 0.45, 0.01) * band(fu, 0.04, 0.11, 0.01);
      if (eye > 0.5) p.c = rgb(0x2a211c);
      if (band(v, 0.36, 0.38, 0.01) * band(fu, 0.03, 0.12, 0.01) > 0.5) p.c = rgb(0x4a3a30);
      return p;
    },
  }, (d) => {
    // Nose, brow and chin on the front of the head.
    const f = Math.max(0, -d[2]);
    const nose = 0.02 * Math.exp(-((d[0] / 0.12) ** 2) - (((d[1] + 0.05) / 0.18) ** 2)) * f;
    const brow = 0.008 * Math.exp(-(((d[1] - 0.22) / 0.08) ** 2)) * f;
    const jaw = -0.012 * smooth(-0.3, -0.8, d[1]) * (1 - f);
    return nose + brow + jaw;
  });
}
function neck() {
  return limb([[0, 1.46, 0.016], [0, 1.64, 0.012]], () => [0.056, 0.058], {
    nu: 24, nv: 10, capA: 0, capB: 0, skin: SKIN(['chest', 'neck', 'head'], { chest: -0.04 }), paint: skinPaint,
  });
}

const HELM = [0, 1.7, 0.014];
// The shell's radius in a direction: taller above, deeper at the back, with ear cups
// and the visor housing standing out.
function helmetR(d, grow = 0) {
  const ry = d[1] > 0 ? 0.134 : 0.165;
  const rz = d[2] > 0 ? 0.152 : 0.14;
  let r = 1 / Math.hypot(d[0] / 0.128, d[1] / ry, d[2] / rz);
  const ear = Math.exp(-(((Math.abs(d[0]) - 0.95) / 0.12) ** 2) - (((d[1] + 0.3) / 0.25) ** 2) - ((d[2] / 0.25) ** 2));
  r += 0.012 * ear;
  const front = Math.max(0, -d[2]);
  const housing = smooth(0.12, 0.22, d[1]) * (1 - smooth(0.42, 0.55, d[1])) * smooth(0.2, 0.6, front);
  r += 0.011 * housing + grow;
  return r;
}
// Where the shell ends, from the top: at the brow in front, under the jaw at the sides.
const helmEdge = (u) => {
  const a = Math.abs(u > 0.5 ? u - 1 : u) * TAU; // 0 front, π back
  return lerp(1.62, 2.38, smooth(0.45, 1.25, a)) + 0.1 * smooth(1.6, 3.0, a);
};
function helmet() {
  return dome(64, 40, HELM, (d) => helmetR(d), helmEdge, {
    skin: SKIN(['head'], {}),
    paint: (u, v) => {
      const a = Math.abs(u > 0.5 ? u - 1 : u);
      const n = N1(u * 30, v * 20, 30) - 0.5;
      const p = { c: shade(HELMET, 1 + 0.03 * n), h: 0.0002 * n, ao: 1, r: 0.28, m: 0 };
      // A stripe over the crown, a reflective band at the back, the rubber edge.
      if (band(a, -1, 0.025, 0.004) > 0.5 && v < 0.8) p.c = rgb(0x9a2a22);
      if (a > 0.4 && band(v, 0.62, 0.68, 0.01) > 0.5) { p.c = rgb(0x8a8a80); p.r = 0.2; p.m = 0.5; }
      const edge = smooth(0.93, 0.97, v);
      if (edge > 0) { p.c = rgb(0x1e1e1e); p.r = 0.7; p.h += 0.0015 * edge; }
      p.h += 0.001 * seam(v, 0.35, 0.01) * smooth(0, 0.15, 0.25 - a);
      return p;
    },
  });
}
function visor() {
  // A band of the shell's front, standing clear of the face, from brow to nose tip.
  return grid0(36, 14, (u, v) => {
    const ph = lerp(-1.25, 1.25, u), th = lerp(1.36, 2.02, v);
    const d = [-Math.sin(ph) * Math.sin(th), Math.cos(th), -Math.cos(ph) * Math.sin(th)];
    const r = helmetR(d, 0.008) + 0.004 * Math.cos(ph);
    return add(HELM, mul(d, r));
  }, {
    skin: SKIN(['head'], {}),
    paint: (u, v) => {
      const e = Math.min(u, 1 - u, v, 1 - v);
      if (e < 0.04) return { c: rgb(0x222222), h: 0.001, ao: 1, r: 0.5, m: 0.2 };
      return { c: shade(VISOR, 1 - 0.3 * v), h: 0, ao: 1, r: 0.06, m: 0.85 };
    },
  });
}
// An open sheet of points f(u, v).
function grid0(nu, nv, f, o) {
  const P = [];
  for (let j = 0; j <= nv; j++) for (let i = 0; i <= nu; i++) P.push(f(i / nu, j / nv));
  return orientOut(surf(nu, nv, P, o));
}
// An open sheet faces away from the head centre.
function orientOut(s) {
  const { nu, P } = s;
  const mid = P[Math.floor(s.nv / 2) * (nu + 1) + Math.floor(nu / 2)];
  const a = P[Math.floor(s.nv / 2) * (nu + 1) + Math.floor(nu / 2) + 1], b = P[(Math.floor(s.nv / 2) + 1) * (nu + 1) + Math.floor(nu / 2)];
  const n = [ (a[1] - mid[1]) * (b[2] - mid[2]) - (a[2] - mid[2]) * (b[1] - mid[1]),
    (a[2] - mid[2]) * (b[0] - mid[0]) - (a[0] - mid[0]) * (b[2] - mid[2]),
    (a[0] - mid[0]) * (b[1] - mid[1]) - (a[1] - mid[1]) * (b[0] - mid[0])];
  const out = sub(mid, HELM);
  s.flip = n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0;
  return s;
}

function mask() {
  const list = [];
  const skinH = SKIN(['head'], {});
  const rub = (u, v) => ({ c: shade(RUBBER, 1 + 0.08 * (N3(u * 10, v * 10, 10) - 0.5)), h: 0.0003 * N1(u * 30, v * 30, 30), ao: 1, r: 0.55, m: 0 });
  // The cup over nose and mouth, from the cheeks out to the valve.
  list.push(limb([[0, 1.612, -0.062], [0, 1.598, -0.11], [0, 1.59, -0.128]], (v) => {
    const k = 1 - smooth(0.2, 1, v) * 0.6;
    return [0.05 * k, 0.06 * k];
  }, { nu: 28, nv: 12, capA: 0, capB: 0.15, e: 2.4, up: [1, 0, 0], skin: skinH, paint: rub }));
  // The valve housing and its bayonet arms to the helmet.
  list.push(limb([[0, 1.588, -0.122], [0, 1.585, -0.146]], () => [0.02, 0.02], { nu: 16, nv: 4, capA: 0, capB: 0.3, skin: skinH,
    paint: (u, v) => ({ c: rgb(0x3c3e3c), h: 0, ao: 1, r: 0.35, m: 0.5 }) }));
  for (const x of [-1, 1]) {
    list.push(limb([[x * 0.04, 1.615, -0.1], [x * 0.085, 1.635, -0.075], [x * 0.118, 1.648, -0.035]], () => [0.006, 0.011],
      { nu: 10, nv: 10, capA: 0.1, capB: 0.1, skin: skinH, paint: rub }));
  }
  // The hose down to the chest connector, ribbed.
  const hose = [[0, 1.578, -0.14], [0.01, 1.52, -0.16], [0.045, 1.43, -0.175], [0.07, 1.33, -0.17], [0.06, 1.25, -0.155]];
  list.push(limb(hose, () => [0.012, 0.012], { nu: 14, nv: 40, capA: 0, capB: 0.03,
    skin: (p) => { const t = clamp((1.56 - p[1]) / 0.25, 0, 1); return [[ID.head, 1 - t], [ID.chest, t]].filter((x) => x[1] > 0.01); },
    paint: (u, v) => { const rib = Math.sin(v * 260); return { c: shade(RUBBER, 0.9 + 0.1 * rib), h: 0.0007 * rib, ao: 1, r: 0.6, m: 0 }; } }));
  return list;
}

// --- Vest, harness, anti-g trousers, boots, gloves ----------------------------------
function vest() {
  const nu = 24, nv = 24, ya = 0.99, yb = 1.47;
  // Under the arms the vest opens into a yoke: each panel narrows toward the top.
  const shrink = (y) => 0.1 * smooth(1.28, 1.36, y) + 0.8 * Math.max(0, y - 1.36);
  const panel = (u0, u1, back) => {
    const at = (u, v) => {
      const y = lerp(ya, yb, v), k = shrink(y);
      return [lerp(u0 + k, u1 - k, u), y];
    };
    const P = [];
    for (let j = 0; j <= nv; j++) {
      for (let i = 0; i <= nu; i++) {
        const [gu, y] = at(i / nu, j / nv);
        P.push(torsoAt(gu, y, 0.022 + 0.004 * Math.sin(j * 0.8), 2.6));
      }
    }
    return surf(nu, nv, P, {
      skin: SKIN(['hips', 'spine', 'chest', 'clavL', 'clavR'], { clavL: -0.03, clavR: -0.03 }),
      paint: (u, v) => {
        const [gu] = at(u, v);
        const p = fabric(gu, v, 1, 0.5, VEST, { r: 0.9 });
        // Rows of webbing across the vest, the zip down the front, bound edges.
        const web = band((v * 14) % 1, 0.15, 0.55, 0.05);
        p.h += 0.0012 * web;
        p.c = shade(p.c, 1 - 0.12 * web);
        if (!back && band(gu, 0.244, 0.256, 0.004) > 0.5) { p.c = rgb(0x202020); p.h += 0.001; }
        const edge = v > 0.94 || v < 0.05 || (v > 0.55 && (u < 0.04 || u > 0.96));
        if (edge) { p.c = shade(p.c, 0.7); p.h += 0.0008; }
        return p;
      },
    });
  };
  const list = [panel(0, 0.5, false), panel(0.5, 1, true)];
  // Pouches on the front: a radio, a flare pouch, a knife.
  const pouch = (x, y, h, z = 0.032) => {
    const base = torsoAt(0.25 + x / 1.1, y, 0.02);
    return box([base[0], base[1], base[2] - z / 2 + 0.008], h, {
      nu: 20, nv: 12,
      skin: SKIN(['spine', 'chest'], {}),
      paint: (u, v) => {
        const p = fabric(u, v, 0.4, 0.3, VEST, { r: 0.9 });
        const flap = band(v, 0.0, 0.36, 0.02);
        if (flap > 0.5) { p.c = shade(p.c, 0.86); p.h += 0.001; }
        if (band(v, 0.34, 0.37, 0.01) > 0.5) p.c = shade(VEST, 0.5);
        return p;
      },
    }, 5);
  };
  list.push(orient(pouch(-0.09, 1.24, [0.045, 0.06, 0.02])));
  list.push(orient(pouch(0.09, 1.24, [0.045, 0.06, 0.02])));
  list.push(orient(pouch(-0.1, 1.08, [0.04, 0.045, 0.018])));
  list.push(orient(pouch(0.1, 1.08, [0.04, 0.045, 0.018])));
  list.push(orient(pouch(0.0, 1.36, [0.03, 0.04, 0.014])));
  return list;
}

// A strap pressed on the vest along a path of (angle, height) points.
function strap(pts, w, lift, skin) {
  // A third number in a point lifts the strap there instead of `lift`.
  const path = polyline(pts.map(([u, y, l = lift]) => [u, y, l]));
  const at = (v) => { const q = path(v); return torsoAt(q[0], q[1], q[2], 2.6); };
  return orient(ribbon(Math.max(8, pts.length * 8), (v) => {
    const c = at(v), e = 1e-3;
    const a = at(Math.min(1, v + e)), b = at(Math.max(0, v - e));
    const t = norm(sub(a, b));
    const out = norm([c[0], 0, c[2]]);
    const s = norm([t[1] * out[2] - t[2] * out[1], t[2] * out[0] - t[0] * out[2], t[0] * out[1] - t[1] * out[0]]);
    return { c, n: out, s };
  }, w, 0.005, { skin, paint: webPaint }));
}
// A point on the front (side −1) or back (+1) of the torso at x and height y.
function onTorso(x, y, side, lift) {
  const [w, f, b, z] = TORSO(y), e = 2.6;
  const t = Math.min(1, Math.abs(x) / (w + lift));
  return [x, y, z + side * ((side < 0 ? f : b) + lift) * (1 - t ** e) ** (1 / e)];
}

// A shoulder strap at x: up the front, over the shoulder, down the back.
function shoulderStrap(x, skin) {
  const pts = [];
  for (let k = 0; k <= 12; k++) pts.push(onTorso(x, lerp(0.96, 1.43, k / 12), -1, 0.03));
  pts.push([x, 1.478, -0.075], [x * 1.02, 1.5, 0.0], [x, 1.482, 0.07]);
  for (let k = 12; k >= 0; k--) pts.push(onTorso(x, lerp(0.96, 1.43, k / 12), 1, 0.03));
  const path = polyline(pts);
  return orient(ribbon(64, (v) => {
    const c = path(v), e = 1e-3;
    const t = norm(sub(path(Math.min(1, v + e)), path(Math.max(0, v - e))));
    const n = norm(sub(c, [0.6 * c[0], Math.min(c[1], 1.38), 0]));
    return { c, n, s: norm([t[1] * n[2] - t[2] * n[1], t[2] * n[0] - t[0] * n[2], t[0] * n[1] - t[1] * n[0]]) };
  }, 0.022, 0.005, { skin, paint: webPaint }));
}

const webPaint = (u, v) => {
  const buckle = band((v * 5) % 1, 0.45, 0.55, 0.01);
  if (buckle > 0.5) return { c: STEEL, h: 0.001, ao: 1, r: 0.3, m: 0.9 };
  const rib = Math.sin(v * 900) * 0.5 + 0.5;
  return { c: shade(WEB, 0.95 + 0.08 * rib), h: 0.0002 * rib, ao: 1, r: 0.9, m: 0 };
};

function harness() {
  const list = [];
  const sk = SKIN(['hips', 'spine', 'chest', 'clavL', 'clavR'], { clavL: -0.03, clavR: -0.03 });
  // Two shoulder straps from the belly over the shoulders to the back.
  for (const x of [-0.1, 0.1]) list.push(shoulderStrap(x, sk));
  // The chest strap and the waist belt.
  list.push(strap([[0.13, 1.3], [0.25, 1.31], [0.37, 1.3]], 0.018, 0.034, sk));
  list.push(strap([[0, 0.965], [0.25, 0.965], [0.5, 0.965], [0.75, 0.965], [1, 0.965]], 0.026, 0.02, sk));
  // Leg loops round each thigh.
  for (const s of ['L', 'R']) {
    const c = AT('thigh' + s);
    const sk2 = SKIN(['hips', 'thigh' + s], { hips: -0.06 });
    list.push(orient(ribbon(32, (v) => {
      const a = v * TAU, y = 0.8 + 0.03 * Math.cos(a);
      const r = 0.088;
      const cc = [c[0] + Math.cos(a) * r, y, c[2] - Math.sin(a) * r * 1.04];
      return { c: cc, n: [Math.cos(a), 0, -Math.sin(a)], s: [0, 1, 0] };
    }, 0.02, 0.005, { skin: sk2, paint: webPaint })));
  }
  return list;
}

function gsuit(s) {
  // Anti-g trousers: a laced sleeve over thigh and calf, open at the knee.
  const base = leg(s);
  const g = shell(base, 0.011, {
    keep: (u, v) => v > 0.14 && v < 0.84 && !(v > 0.47 && v < 0.58 && (u > 0.1 && u < 0.4)),
    skin: base.skin,
    paint: (u, v) => {
      const p = fabric(u, v, 0.5, 1, GSUIT, { r: 0.85 });
      // The lacing down the outer side and the bladder quilting.
      const side = s === 'L' ? 0.5 : 0.0;
      const du = Math.min(Math.abs(u - side), Math.abs(u - side - 1), Math.abs(u - side + 1));
      const lace = band(du, -1, 0.03, 0.005);
      if (lace > 0.5) { p.c = (v * 60) % 1 < 0.5 ? rgb(0x303028) : shade(GSUIT, 0.7); p.h += 0.0008; }
      p.h += 0.0006 * Math.sin(v * 80) * (1 - lace);
      if (v < 0.16 || v > 0.82) p.c = shade(p.c, 0.75);
      return p;
    },
  });
  return orient(g);
}

function boot(s) {
  const list = [];
  list.push(foot(s, 0.007, (u, v) => {
    const p = shoePaint(u, v);
    p.c = shade(p.c, 1.05);
    const lace = band(u, 0.7, 0.8, 0.02) * band(v, 0.1, 0.5, 0.02);
    if (lace > 0.5) p.h += 0.001 * Math.sin(v * 120);
    return p;
  }));
  // The shaft up the calf, its laces in front.
  const an = AT('foot' + s);
  list.push(limb([[an[0], 0.045, an[2] + 0.01], [an[0] * 1.01, 0.28, an[2] - 0.01]], (v) => [0.06 + 0.004 * v, 0.066 - 0.01 * v], {
    nu: 26, nv: 12, capA: 0, capB: 0.0,
    skin: SKIN(['shin' + s, 'foot' + s], { ['foot' + s]: 0.01 }),
    paint: (u, v) => {
      const p = shoePaint(0.6, v);
      const lace = band(u, 0.2, 0.3, 0.01);
      if (lace > 0.5) { p.c = (v * 24) % 1 < 0.5 ? rgb(0x2a2a2a) : BOOT; p.h += 0.001; }
      if (v > 0.92) { p.c = shade(BOOT, 0.8); p.h += 0.001; }
      return p;
    },
  }));
  return list;
}

export function pilotParts() {
  const side = (f) => [f('L'), f('R')].flat();
  return {
    body: [suitTorso(), ...side(arm), ...side(leg), ...side((s) => foot(s, 0, shoePaint)), ...side((s) => hand(s, 0, skinPaint))],
    vest: vest(),
    gear: [...harness(), ...side(gsuit), ...side(boot), ...side((s) => hand(s, 0.0035, glovePaint, true))],
    head: [neck(), face(), helmet(), visor()],
    mask: mask(),
  };
}

export const PILOT = { size: 1024, quality: 88 };
