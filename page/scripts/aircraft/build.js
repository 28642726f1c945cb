// One plane's model: a copy of its type's airframe node tree on the shared
// geometry, with the plane's own materials (paint, light level, cloak and wear
// differ per plane); parking, the plan-view outline, hangar pictures, costs and
// the background pre-build.
import {
  CanvasTexture, Group, Matrix4, Mesh, MeshBasicMaterial, MeshDepthMaterial, MeshPhysicalMaterial, MeshStandardMaterial, RGBADepthPacking,
  Vector2, Vector3,
} from 'three';
import { airframe, isParts } from './model.js';
import { engineKind } from './engines.js';
import { haze } from '../render/jet.js';
import { skinTex, foeTex, fitOf, panelMap, byId, canvas, wear } from './paint.js';
import { COCKPITS, sit } from './cockpit.js';
import { shine } from './glass.js';
import { dice, paintSkin } from '../skins/index.js';
import { S } from '../core/state.js';

export { COCKPITS, sit, shine, skinTex, foeTex, fitOf, panelMap, byId };

const FOES = new Set(['foe', 'ace']);
const HIDDEN = new Set(['glass', 'light', 'lamp', 'strip']);
const _m = new Matrix4(), _v = new Vector3();

// The set "Military" keeps a plain radome, all but the arctic scheme.
function radomeColour(sk, foe, P) {
  if (foe) return P.radomeFoe ?? 0x2c3135;
  if (!sk || sk.set !== 'Military' || sk.id === 'arctic') return null;
  return sk.id === 'grey' ? 0x5a6066 : sk.id === 'black' ? 0x141517 : 0x4a3a28;
}

// Lamps dim with the cloak through one slot per plane.
function lamps(dim, colour, vertex) {
  const m = new MeshBasicMaterial(vertex ? { vertexColors: true } : { color: colour });
  m.onBeforeCompile = (sh) => {
    sh.uniforms.uDim = dim;
    sh.fragmentShader = sh.fragmentShader.replace('#include <common>', '#include <common>\nuniform float uDim;')
      .replace('#include <dithering_fragment>', '#include <dithering_fragment>\ngl_FragColor.rgb *= uDim;');
  };
  m.customProgramCacheKey = () => 'lamp' + (vertex ? 1 : 0);
  return m;
}

// The shadow pass honours the wing cut and the cloak too.
function depthOf(shade) {
  const m = new MeshDepthMaterial({ depthPacking: RGBADepthPacking });
  m.onBeforeCompile = (sh) => {
    sh.uniforms.uCut = shade.cut;
    sh.uniforms.uVeil = shade.veil;
    sh.vertexShader = sh.vertexShader.replace('#include <common>', '#include <common>\nattribute vec3 po;\nvarying float vX;')
      .replace('#include <begin_vertex>', '#include <begin_vertex>\nvX = po.x;');
    sh.fragmentShader = sh.fragmentShader.replace('#include <common>', '#include <common>\nuniform vec2 uCut;\nuniform float uVeil;\nvarying float vX;')
      .replace('void main() {', `void main() {
  if ((vX > 0. ? uCut.x - vX : uCut.y + vX) < 0.) discard;
  if (fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(.06711056, .00583715)))) < .92 * uVeil) discard;`);
  };
  m.customProgramCacheKey = () => 'jetDepth';
  return m;
}

function materials(def, env, skinId, air, shade) {
  const P = def.paint || {};
  const foe = FOES.has(skinId);
  const sk = byId(skinId);
  const own = !!P.classic && (P.classic === 'foe') === foe;
  const fit = own ? null : air.fit || (air.fit = fitOf(air));
  const tex = foe ? foeTex(skinId, !own, own ? undefined : P.foe) : skinTex(skinId, sk, !own);
  const panel = own ? null : air.panel === undefined ? (air.panel = panelMap(air)) : air.panel;
  const env8 = { envMap: env || null, envMapIntensity: 0.8 };
  const metal = foe ? 0.28 : sk && typeof sk.metal === 'number' ? sk.metal : 0.28;
  const rough = foe ? 0.48 : sk && typeof sk.rough === 'number' ? sk.rough : 0.48;
  const base = { ...env8, metalness: metal, roughness: rough };
  const skinM = !foe && sk && sk.phys ? new MeshPhysicalMaterial({ ...base, ...sk.phys }) : new MeshStandardMaterial(base);
  const M = { skin: haze(skinM, tex, shade, { fit, panel, rest: true, veil: true }) };
  M.parts = haze(new MeshStandardMaterial({ ...env8, color: 0xffffff, vertexColors: true }), null, shade, { parts: true, rest: true, veil: true });
  const rc = radomeColour(sk, foe, P);
  M.radome = rc === null ? M.skin
    : haze(new MeshStandardMaterial({ ...env8, color: rc, roughness: 0.55, metalness: 0.1 }), null, shade, { rest: true, veil: true });
  const c = def.cockpit || {};
  M.glass = haze(new MeshStandardMaterial({
    color: c.tint ?? 0x2b2517, metalness: c.gild ?? 0.1, roughness: 0.035, transparent: true, opacity: c.opacity ?? 0.42,
    envMap: env || null, envMapIntensity: 1.5, depthWrite: false,
  }), null, shade, { rest: true, veil: true });
  const dim = { value: 1 };
  M.light = lamps(dim, null, true);
  M.strip = new MeshBasicMaterial({ color: 0x5c6048 });
  M.lamp = lamps(dim, 0xffffff, false);
  M.lamp.color.setRGB(60, 58, 50);
  M.glow = (def.engines || []).map((e, i) => Object.assign(new MeshBasicMaterial({ color: 0x000000 }), { name: 'glow' + i }));
  M.dim = dim;
  M.depth = depthOf(shade);
  return M;
}

// The model record J of one plane.
export function makeCraft(def, env, skinId = 'grey') {
  const air = airframe(def);
  const shade = { value: 1, cut: { value: new Vector2(99, 99) }, scar: { value: 0 }, veil: { value: 0 } };
  const M = materials(def, env, skinId || 'grey', air, shade);
  const map = new Map();
  const matOf = (tag) => (tag.startsWith('glow') ? M.glow[+tag.slice(4)] || M.glow[0] : isParts(tag) || tag === 'parts' ? M.parts : M[tag] || M.parts);
  const copy = (o) => {
    let c;
    if (o.isMesh) {
      c = new Mesh(o.geometry, matOf(o.userData.mat));
      c.castShadow = o.castShadow;
      if (c.castShadow) c.customDepthMaterial = M.depth;
      c.receiveShadow = o.receiveShadow;
      c.userData.mat = o.userData.mat;
      c.userData.keep = true;
    } else c = new Group();
    c.name = o.name;
    c.position.copy(o.position);
    c.quaternion.copy(o.quaternion);
    c.scale.copy(o.scale);
    c.userData.rest = o.userData.rest;
    map.set(o, c);
    for (const k of o.children) c.add(copy(k));
    return c;
  };
  const root = copy(air.root);
  // Its paint stays on the card while the model is in a scene.
  wear(M.skin, root);
  const nodes = {};
  for (const name in air.nodes) nodes[name] = map.get(air.nodes[name]);
  const A = air.J;
  const canopy = nodes.nose ? nodes.nose.children.find((o) => o.isMesh && o.userData.mat === 'glass') || null : null;
  const lampsUnder = (n) => {
    const out = [];
    if (n) n.traverse((o) => { if (o.isMesh && (o.userData.mat === 'light' || o.userData.mat === 'strip')) out.push(o); });
    return out;
  };
  const bays = {};
  for (const id in A.bays) {
    const b = A.bays[id];
    const n = map.get(b.n);
    if (n) n.visible = false;
    bays[id] = { n, open: 0, t: 0, doors: b.doors.map((d) => ({ o: map.get(d.o), s: d.s })) };
  }
  const engines = def.engines || [];
  const jets = A.engines.map((e) => ({
    at: e.at, r: e.r, i: e.i, o: map.get(e.n) || root, kind: engineKind(engines[e.i] && engines[e.i].kind),
    // The flame starts half a metre ahead of the exit; model space, as the flame is placed from the root.
    exit: [e.at[0], e.at[1], e.at[2] - 0.5],
  }));
  const stations = {};
  for (const id in A.stations) {
    const s = A.stations[id];
    stations[id] = { node: map.get(s.node), at: [...s.at], wing: s.wing, on: s.on };
  }
  const rails = (def.stations || []).filter((s) => s.id !== 'gun' && s.id !== 'decoy').map(() => ({ visible: true }));
  const tips = (A.tips || []).map((t) => {
    const o = typeof t[3] === 'string' && nodes[t[3]] ? nodes[t[3]] : root;
    const v = [t[0], t[1], t[2]];
    if (o !== root && o.userData.rest) {
      _v.set(t[0], t[1], t[2]).applyMatrix4(o.userData.rest);
      v[0] = _v.x; v[1] = _v.y; v[2] = _v.z;
    }
    return { o, v };
  });
  const lerx = A.lerx ? A.lerx.map((p) => [...p]) : (A.tips || []).map((t) => [t[0] * 0.3, t[1] + 0.3, t[2] - 5]);
  const eye = def.cockpit && Array.isArray(def.cockpit.eye) ? new Vector3(...def.cockpit.eye) : new Vector3(0, 1, -4);
  const gear = nodes.gear || null;
  if (gear) gear.visible = false;
  const J = {
    root, def, air, nodes, body: nodes.nose || null, bow: nodes.bow || null, pilot: nodes.pilot || null, canopy,
    wings: [nodes.wingL, nodes.wingR], gear, shade, glow: M.glow, strip: M.strip.color, lights: M.light, lamp: M.dim,
    tipLamps: [lampsUnder(nodes.wingL), lampsUnder(nodes.wingR)],
    surf: A.surf.map((c) => ({ ...c, o: map.get(c.o) })),
    legs: A.legs.map((l) => ({ o: map.get(l.o), a: l.a })),
    sweep: A.sweep.map((s) => ({ o: map.get(s.o), side: s.side, max: s.max })),
    bays, nozzles: engines.map((e) => [e.at[0], e.at[1], e.at[2], e.r]), jets, stations, rails, tips, lerx,
    eye, len: (def.size && def.size.length) || 16, mats: M,
  };
  J.outline = shadowOf(def);
  return J;
}

// Shows the gear with every leg standing.
export function park(J) {
  if (!J) return J;
  if (J.gear) J.gear.visible = true;
  for (const l of J.legs || []) if (l.o) l.o.rotation.x = 0;
  return J;
}

// Every triangle of the airframe at rest that shows from above, in airframe space.
function restTriangles(air, fn) {
  const skip = new Set();
  if (air.nodes.gear) skip.add(air.nodes.gear);
  for (const id in air.J.bays) skip.add(air.J.bays[id].n);
  air.root.updateMatrixWorld(true);
  const walk = (o) => {
    if (skip.has(o)) return;
    if (o.isMesh && !HIDDEN.has(o.userData.mat) && !String(o.userData.mat).startsWith('glow')) {
      const g = o.geometry, p = g.attributes.position.array, idx = g.index ? g.index.array : null;
      _m.copy(air.root.matrixWorld).invert().multiply(o.matrixWorld);
      const n = idx ? idx.length : p.length / 3;
      const a = new Vector3(), b = new Vector3(), c = new Vector3();
      for (let i = 0; i < n; i += 3) {
        const i0 = idx ? idx[i] : i, i1 = idx ? idx[i + 1] : i + 1, i2 = idx ? idx[i + 2] : i + 2;
        a.fromArray(p, i0 * 3).applyMatrix4(_m);
        b.fromArray(p, i1 * 3).applyMatrix4(_m);
        c.fromArray(p, i2 * 3).applyMatrix4(_m);
        fn(a, b, c);
      }
    }
    for (const k of o.children) walk(k);
  };
  walk(air.root);
}

// The plan-view outline: a canvas n x n with the jet in white, and its size in metres.
export function silhouette(def, n = 512) {
  const air = airframe(def);
  const key = 'sil' + n;
  if (air[key]) return air[key];
  const p = air.plan;
  const size = 2 * Math.max(p.half, -p.nose, p.tail) * 1.06;
  const cv = canvas.make(n, n);
  const out = { canvas: cv, size };
  if (cv) {
    const x = cv.getContext('2d');
    x.fillStyle = '#fff';
    x.strokeStyle = '#fff';
    x.lineWidth = 0.7;
    x.beginPath();
    const P = (v) => [(v.x / size + 0.5) * n, (v.z / size + 0.5) * n];
    restTriangles(air, (a, b, c) => {
      let [ax, ay] = P(a), [bx, by] = P(b), [cx, cy] = P(c);
      const area = ((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
      if (Math.abs(area) < 0.05) return;
      if (area < 0) { const t = bx; bx = cx; cx = t; const u = by; by = cy; cy = u; }
      x.moveTo(ax, ay); x.lineTo(bx, by); x.lineTo(cx, cy); x.closePath();
    });
    x.fill('nonzero');
    x.stroke();
  }
  air[key] = out;
  return out;
}

// The outline over opaque black, as the ground shadow's texture.
export function shadowOf(def) {
  const air = airframe(def);
  if (air.shadow !== undefined) return air.shadow;
  const s = silhouette(def);
  let tex = null;
  if (s.canvas) {
    const cv = canvas.make(s.canvas.width, s.canvas.height);
    const x = cv.getContext('2d');
    x.fillStyle = '#000';
    x.fillRect(0, 0, cv.width, cv.height);
    x.drawImage(s.canvas, 0, 0);
    tex = new CanvasTexture(cv);
    tex.flipY = false;
    tex.generateMipmaps = true;
  }
  air.shadow = { canvas: s.canvas, size: s.size, tex };
  return air.shadow;
}

// The hangar picture of an aircraft in a scheme, nose to the right, on any 2D canvas.
export function portrait(cv, id, skinId = 'grey') {
  const ctx = cv && cv.getContext ? cv.getContext('2d') : null;
  if (!ctx) return;
  const def = typeof id === 'object' && id ? id : lookup(id);
  if (!def) return;
  const air = airframe(def);
  const p = air.plan;
  const s = silhouette(def);
  const N = 512;
  const pic = canvas.make(N, N);
  if (!pic || !s.canvas) return;
  const x = pic.getContext('2d');
  const sk = byId(skinId);
  const fit = air.fit || (air.fit = fitOf(air));
  const mpp = s.size / N; // metres per picture pixel
  // Three patches of the scheme's top view, each laid the way the fitted projection
  // lays it: scheme metres (14 x 21 m over 2048 px) back to airframe metres.
  const [bx, ay, wx, ws] = fit.a, [kz, by, wz] = fit.b;
  const patch = (x0, x1, place) => {
    x.save();
    x.beginPath();
    x.rect((x0 / s.size + 0.5) * N, 0, ((x1 - x0) / s.size) * N, N);
    x.clip();
    x.translate(N / 2, N / 2);
    x.scale(N / s.size, N / s.size);
    place();
    x.scale(14 / 2048, 21 / 2048);
    x.translate(-1024, -0.48 * 2048);
    paintSkin(x, 2048, 2048, 0, sk, dice(17));
    x.restore();
  };
  patch(p.body, s.size / 2, () => { x.translate(wx, wz); x.scale(1 / ws, 1 / ws); x.translate(-3.7, -2.8); });
  patch(-s.size / 2, -p.body, () => { x.translate(-wx, wz); x.scale(1 / ws, 1 / ws); x.translate(3.7, -2.8); });
  patch(-p.body, p.body, () => { x.translate(0, -by / kz); x.scale(bx / Math.max(0.1, ay), 1 / kz); });
  x.globalCompositeOperation = 'destination-in';
  x.drawImage(s.canvas, 0, 0);
  x.globalCompositeOperation = 'source-atop';
  const toPx = (m) => (m / s.size + 0.5) * N;
  const g = x.createLinearGradient(toPx(-p.body), 0, toPx(p.body), 0);
  g.addColorStop(0, '#0006'); g.addColorStop(0.35, '#0000'); g.addColorStop(0.6, '#fff3'); g.addColorStop(1, '#0007');
  x.fillStyle = g;
  x.fillRect(0, 0, N, N);
  const eye = def.cockpit && def.cockpit.eye ? def.cockpit.eye : [0, 1, -4];
  x.fillStyle = '#0b1218d0';
  x.beginPath();
  x.ellipse(toPx(0), toPx(eye[2]), (0.5 / s.size) * N, (1.5 / s.size) * N, 0, 0, Math.PI * 2);
  x.fill();
  x.fillStyle = '#141414c0';
  for (const e of def.engines || []) {
    const w = e.w || e.r;
    x.fillRect(toPx(e.at[0] - w), toPx(e.at[2] - 1), (2 * w / s.size) * N, (1 / s.size) * N);
  }
  x.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, cv.width, cv.height);
  const k = 0.94 * Math.min(cv.width / Math.max(p.tail - p.nose, 1), cv.height / (2 * p.half));
  ctx.save();
  ctx.translate(cv.width / 2, cv.height / 2);
  ctx.rotate(Math.PI / 2);
  ctx.scale(k * mpp, k * mpp);
  // Centre on the middle of nose and tail.
  ctx.translate(-N / 2, -toPx((p.nose + p.tail) / 2));
  ctx.drawImage(pic, 0, 0);
  ctx.restore();
}

let registry = null;
function lookup(id) {
  if (!registry) return null;
  return registry.find((d) => d.id === id) || null;
}
// The aircraft list the hangar looks ids up in (handed over by the registry's user).
export function known(list) { registry = list; }

// Background pre-build: three small jobs per aircraft, 600 ms after the call, then 120 ms apart.
export function warm(list, renderer = S.R) {
  const jobs = [];
  // The jet programs first: one per option set, shared by every plane that needs it.
  if (renderer && typeof renderer.compile === 'function' && S.scene && S.cam && list && list.length) {
    const first = list[0], classic = list.find((d) => d.paint && d.paint.classic) || first;
    for (const [def, skin] of [[first, 'foe'], [first, 'grey'], [classic, classic.paint && classic.paint.classic === 'foe' ? 'foe' : 'grey']]) {
      jobs.push(() => {
        const J = makeCraft(def, S.env, skin);
        renderer.compile(J.root, S.cam, S.scene);
        for (const m of Object.values(J.mats)) if (m && m.dispose) m.dispose();
        for (const m of J.mats.glow) m.dispose();
      });
    }
  }
  for (const def of list || []) {
    jobs.push(() => airframe(def));
    if (!(def.paint && def.paint.classic === 'foe')) {
      jobs.push(() => {
        const air = airframe(def);
        if (air.panel === undefined) air.panel = panelMap(air);
        if (renderer && air.panel && air.panel.t) renderer.initTexture(air.panel.t);
      });
    }
    if (def.wave) {
      jobs.push(() => {
        const set = foeTex('foe', !(def.paint && def.paint.classic === 'foe'), def.paint && def.paint.foe);
        if (renderer && set) for (const t of set) renderer.initTexture(t);
      });
    }
  }
  let i = 0;
  const next = () => {
    if (i >= jobs.length) return;
    try { jobs[i++](); } catch (e) { console.error(e); }
    setTimeout(next, 120);
  };
  setTimeout(next, 600);
  return jobs.length;
}

// Triangles and draw calls of an airframe.
export function cost(def) {
  const air = airframe(def);
  let tris = 0, calls = 0;
  air.root.traverse((o) => {
    if (!o.isMesh) return;
    calls++;
    const g = o.geometry;
    tris += (g.index ? g.index.count : g.attributes.position.count) / 3;
  });
  return { tris, calls };
}
