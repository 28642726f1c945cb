// Draws the game's jets, effects and cockpits with the game's own materials for the
// browser test: window.T builds a plane, aims a turntable-like camera, draws into a
// half-float target with its depth, adds the effects pass and tone-maps to the canvas.
import {
  BackSide, Color, DataTexture, DepthTexture, FloatType, HalfFloatType, Mesh, MeshStandardMaterial, NearestFilter, PerspectiveCamera,
  PlaneGeometry, PMREMGenerator, RGBAFormat, RedFormat, Scene, ShaderMaterial, SphereGeometry, Vector3, WebGLRenderer, WebGLRenderTarget,
  DirectionalLight, Quaternion, UnsignedByteType, CanvasTexture, SRGBColorSpace, BoxGeometry,
} from 'three';
import { U, bakeNoise, bakeSky, full, SUN } from '/scripts/render/gl.js';
import { makeCraft, park, silhouette, portrait, cost } from '/scripts/aircraft/build.js';
import { cockpitOf } from '/scripts/aircraft/cockpit.js';
import { shine } from '/scripts/aircraft/glass.js';
import { AIRCRAFT } from '/scripts/aircraft/index.js';
import { pose } from '/scripts/aircraft/surfaces.js';
import { Particles, Tracers, Ribbon, boom } from '/scripts/render/fx.js';
import { matte } from '/scripts/render/jet.js';
import { SKINS, thumb } from '/scripts/skins/index.js';

const W = innerWidth, H = innerHeight;
const canvas = document.getElementById('view');
const R = new WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: true, alpha: false });
R.setPixelRatio(1);
R.setSize(W, H, false);
R.shadowMap.enabled = true;
bakeNoise(R, { volume: false });
bakeSky(R);

const depth = new DepthTexture(W, H);
const rt = new WebGLRenderTarget(W, H, { type: HalfFloatType, depthTexture: depth });
// Effects draw into a copy, as in the game: they read the scene's depth, so they cannot draw where it is attached.
const rtB = new WebGLRenderTarget(W, H, { type: HalfFloatType, depthBuffer: false });
U.tDepth.value = depth;
U.uRes.value.set(W, H);
// No clouds on this page: fully clear, infinitely far.
U.tCloud.value = Object.assign(new DataTexture(new Uint8Array([0, 0, 0, 255]), 1, 1, RGBAFormat, UnsignedByteType), { needsUpdate: true });
U.tCloudZ.value = Object.assign(new DataTexture(new Float32Array([1e9, 0, 0, 0]), 1, 1, RGBAFormat, FloatType), { needsUpdate: true });

// A sky dome from the baked sky, also the environment map.
const SKY_FS = `varying vec3 vP; uniform sampler2D tSky; uniform vec3 uSkyMul;
${'#define PI 3.14159265'}
vec3 skyLut(vec3 d) { float e = asin(clamp(d.y, -1., 1.)) / (PI * .5);
  vec2 uv = vec2(atan(d.z, d.x) / (2. * PI) + .5, .5 + .5 * sign(e) * sqrt(abs(e))); return textureLod(tSky, uv, 0.).rgb * uSkyMul; }
void main() { gl_FragColor = vec4(skyLut(normalize(vP)), 1.); }`;
const skyMat = new ShaderMaterial({
  side: BackSide, depthWrite: false, uniforms: { tSky: U.tSky, uSkyMul: U.uSkyMul },
  vertexShader: 'varying vec3 vP; void main() { vP = position; gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.); }',
  fragmentShader: SKY_FS,
});
const envScene = new Scene();
envScene.add(new Mesh(new SphereGeometry(50, 32, 16), skyMat));
const env = new PMREMGenerator(R).fromScene(envScene, 0.02).texture;

const scene = new Scene();
const dome = new Mesh(new SphereGeometry(60000, 32, 16), skyMat);
dome.renderOrder = -1;
scene.add(dome);
const fxs = new Scene();
const cps = new Scene();
const cam = new PerspectiveCamera(42, W / H, 2, 110000);
const sun = new DirectionalLight(0xffffff, 1);
sun.color.copy(U.uSunE.value);
sun.castShadow = true;
sun.shadow.mapSize.set(1024, 1024);
Object.assign(sun.shadow.camera, { left: -14, right: 14, top: 14, bottom: -14, near: 1, far: 80 });
sun.shadow.bias = -0.0006;
scene.add(sun, sun.target);
const ground = new Mesh(new PlaneGeometry(4000, 4000), matte(env, 0x4a4a46, { roughness: 0.9 }));
ground.rotation.x = -Math.PI / 2;
ground.receiveShadow = true;
ground.visible = false;
scene.add(ground);

// Tone mapping to the canvas: exposure, a filmic curve, sRGB.
const tone = full(`precision highp float; in vec2 vUv; out vec4 o; uniform sampler2D tIn; uniform float uExp;
vec3 aces(vec3 x) { return clamp(x * (2.51 * x + .03) / (x * (2.43 * x + .59) + .14), 0., 1.); }
void main() { vec4 c = texture(tIn, vUv); vec3 t = aces(c.rgb * uExp); o = vec4(pow(t, vec3(1. / 2.2)), 1.); }`,
{ tIn: { value: rtB.texture }, uExp: { value: 0.16 } });
const copy = full(`precision highp float; in vec2 vUv; out vec4 o; uniform sampler2D tIn; void main() { o = texture(tIn, vUv); }`, { tIn: { value: rt.texture } });
// The scene's alpha as a picture: the heat mark of patched materials.
const heat = full(`precision highp float; in vec2 vUv; out vec4 o; uniform sampler2D tIn;
void main() { float a = texture(tIn, vUv).a; o = vec4(a / 2., a / 2., a / 2., 1.); }`, { tIn: { value: rt.texture } });

const parts = new Particles(fxs);
const trc = new Tracers(fxs, 900);
const VIEWS = {
  quarter: [-0.75, 0.32, 0.85], rear: [0.7, 0.4, -0.95], top: [0.02, 1.35, -0.12], side: [-1.15, 0.06, 0],
  under: [0.5, -0.8, 0.5], front: [0, 0.08, 1.35], chase: [0, 0.3, -1.3],
};

const T = { ready: false, J: null, shine: null, ribbons: [], error: null };
window.T = T;
const _v = new Vector3();

function clear() {
  if (T.J) { scene.remove(T.J.root); T.J = null; }
  if (T.shine) { fxs.remove(T.shine); T.shine.material.dispose(); T.shine = null; }
}

// One plane of aircraft id in a scheme, seen from a named view; gear down on the ground when asked.
T.show = (id, skin = 'grey', view = 'quarter', o = {}) => {
  clear();
  const def = AIRCRAFT.find((d) => d.id === id);
  const J = makeCraft(def, env, skin);
  T.J = J;
  J.root.position.set(0, o.ground ? def.gear.height : 0, 0);
  if (o.ground) park(J);
  if (o.yaw) J.root.rotation.y = o.yaw;
  if (o.cut) J.shade.cut.value.set(o.cut[0], o.cut[1]);
  if (o.veil) J.shade.veil.value = o.veil;
  if (o.bays) for (const b of Object.values(J.bays)) b.open = 1;
  if (o.pose) pose(J, { g: 1, gearT: o.ground ? 1 : 0, brakeT: 0, burn: 0, sweep: o.sweep || 0, gs: '' }, o.pose);
  if (o.sweep) for (const s of J.sweep) s.o.rotation.y = -s.side * s.max * o.sweep;
  if (o.bays) for (const b of Object.values(J.bays)) { for (const d of b.doors) d.o.rotation.x = d.s * 1.65; if (b.n) b.n.visible = true; }
  scene.add(J.root);
  J.root.updateMatrixWorld(true);
  T.shine = shine(fxs, J);
  ground.visible = !!o.ground;
  ground.position.y = 0;
  const L = def.size.length / 2 + def.size.span / 2;
  const [x, y, z] = VIEWS[view] || view;
  const q = J.root.quaternion;
  const at = J.root.position;
  cam.position.set(x * L, y * L, -z * L).applyQuaternion(q).add(at);
  cam.up.set(0, 1, 0);
  if (Math.abs(y) > 1) cam.up.set(0, 0, -1).applyQuaternion(q);
  cam.fov = o.fov || 42;
  cam.updateProjectionMatrix();
  cam.lookAt(at);
  cam.updateMatrixWorld();
  sun.target.position.copy(at);
  sun.position.copy(at).addScaledVector(SUN, 40);
  sun.updateMatrixWorld(); sun.target.updateMatrixWorld();
  return cost(def);
};

// Draws one frame: scene into the target, effects over it, then tone mapping or the heat picture.
T.draw = (mode = 'tone') => {
  U.uCam.value.copy(cam.position);
  U.uFrame.value++;
  R.shadowMap.needsUpdate = true;
  R.setRenderTarget(rt);
  R.setClearColor(0x000000, 0);
  R.clear();
  R.render(scene, cam);
  copy.draw(R, rtB);
  R.autoClear = false;
  R.setRenderTarget(rtB);
  R.render(fxs, cam);
  R.autoClear = true;
  (mode === 'heat' ? heat : tone).draw(R, null);
};

// Reads one pixel of the target's alpha at canvas coordinates (x right, y down).
T.alphaAt = (px, py) => {
  const buf = new Uint16Array(4);
  R.readRenderTargetPixels(rt, px, H - 1 - py, 1, 1, buf);
  const f = (h) => { const s = (h & 0x8000) ? -1 : 1, e = (h >> 10) & 0x1f, m = h & 0x3ff; return e === 0 ? s * 6.1e-5 * (m / 1024) : s * 2 ** (e - 15) * (1 + m / 1024); };
  return f(buf[3]);
};

// Where an airframe point lands on the canvas.
T.project = (p) => {
  _v.set(p[0], p[1], p[2]).applyMatrix4(T.J.root.matrixWorld).project(cam);
  return [Math.round((_v.x * 0.5 + 0.5) * W), Math.round((0.5 - _v.y * 0.5) * H)];
};

// Effects around the shown jet: a boom, smoke, vapour ribbons off the tips and a contrail, tracers.
T.fx = (what, age = 0.3) => {
  const J = T.J;
  parts.n = 0;
  for (const r of T.ribbons) r.dispose();
  T.ribbons = [];
  trc.begin();
  const p = J.root.position;
  if (what.includes('boom')) boom(parts, new Vector3(p.x + 30, p.y + 4, p.z - 40), new Vector3(0, 0, 0), 0.6);
  // A smoking, burning trail crossing ahead and to the left.
  if (what.includes('smoke')) for (let i = 0; i < 160; i++) parts.add(p.x - 14 + i * 0.12, p.y - 2, p.z - 40 + i * 0.5, 0, 1.2, 0, { life: 4, s0: 1.5, s1: 6, a: 0.5, alb: 0.3, drag: 0.9, grav: 1.5 });
  if (what.includes('fire')) for (let i = 0; i < 60; i++) parts.add(p.x - 14 + i * 0.05, p.y - 2, p.z - 42 + i * 0.3, 0, 2, 0, { life: 1.5, s0: 1, s1: 3, a: 0.9, heat: 1.2, alb: 0.1 });
  const cw = [0, 0, -1];
  if (what.includes('vapour') || what.includes('contrail')) {
    for (const t of J.tips) {
      const r = new Ribbon(fxs, 90);
      T.ribbons.push(r);
      for (let i = 60; i >= 0; i--) {
        _v.set(t.v[0], t.v[1], t.v[2]);
        if (t.o !== J.root) t.o.localToWorld(_v); else _v.applyMatrix4(J.root.matrixWorld);
        r.update(0.02, _v.x, _v.y, _v.z + i * 3, 0.9, 0.08, 0.5, 1.6, 0.01);
      }
    }
    const c = new Ribbon(fxs, 110);
    T.ribbons.push(c);
    for (let i = 90; i >= 0; i--) c.update(0.05, p.x + 8, p.y + 6, p.z - 60 + i * 6, 0.6, 0.5, 4, 11, 0.01);
  }
  if (what.includes('tracers')) for (let i = 0; i < 40; i++) trc.put(p.x - 6 + i * 0.3, p.y + 1, p.z - 20 - i * 8, p.x - 6 + i * 0.3, p.y + 1, p.z - 26 - i * 8, 0.1, 30, 18, 6);
  trc.end();
  const fwd = new Vector3();
  cam.getWorldDirection(fwd);
  for (let t = 0; t < age; t += 0.05) parts.update(0.05, cam.position, fwd);
  return { n: parts.n, drawn: parts.drawn, tracers: trc.n };
};

// The cockpit of an aircraft seen from the seat.
T.cockpit = (id) => {
  clear();
  const def = AIRCRAFT.find((d) => d.id === id);
  cps.clear();
  const c = cockpitOf(def);
  cps.add(c);
  const l = new DirectionalLight(0xffffff, 0.55);
  l.color.copy(U.uSunE.value);
  l.position.set(0.3, 1, 0.5);
  cps.add(l);
  const cc = new PerspectiveCamera(68, W / H, 0.04, 200);
  // The cockpit stands at the eye in the jet's space, as the game's cockpit camera does.
  cc.position.copy(c.position);
  cc.lookAt(c.position.x, c.position.y - 0.3, c.position.z - 1);
  cc.updateMatrixWorld();
  if (c.ctx) {
    const x = c.ctx;
    x.fillStyle = '#031'; x.fillRect(0, 0, 768, 256);
    x.strokeStyle = '#3f8'; x.lineWidth = 3; x.strokeRect(10, 10, 236, 236); x.strokeRect(266, 10, 236, 236); x.strokeRect(522, 10, 236, 236);
    c.tex.needsUpdate = true;
  }
  U.uCam.value.set(0, 0, 0);
  R.setRenderTarget(rt);
  R.setClearColor(0x000000, 0);
  R.clear();
  R.render(envScene, cc);
  R.autoClear = false;
  R.clearDepth();
  R.render(cps, cc);
  R.autoClear = true;
  copy.draw(R, rtB);
  tone.draw(R, null);
};

// Every scheme's thumbnail on one sheet.
T.sheet = () => {
  const cv = document.createElement('canvas');
  cv.width = W; cv.height = H;
  const x = cv.getContext('2d');
  const cols = 5, tw = Math.floor(W / cols), th = Math.floor(H / 3);
  const t = document.createElement('canvas');
  t.width = tw; t.height = th;
  SKINS.slice(0, 13).forEach((s, i) => { thumb(t, s); x.drawImage(t, (i % cols) * tw, Math.floor(i / cols) * th); });
  return cv.toDataURL();
};

// The hangar picture of an aircraft in a scheme.
T.portrait = (id, skin) => {
  const cv = document.createElement('canvas');
  cv.width = W; cv.height = H;
  portrait(cv, AIRCRAFT.find((d) => d.id === id), skin);
  return cv.toDataURL();
};

T.memory = () => ({ ...R.info.memory });
T.many = (n) => {
  const out = [];
  for (let i = 0; i < n; i++) {
    const d = AIRCRAFT[i % AIRCRAFT.length];
    const J = makeCraft(d, env, i % 2 ? 'grey' : 'foe');
    scene.add(J.root);
    out.push(J);
  }
  T.draw();
  for (const J of out) {
    scene.remove(J.root);
    J.root.traverse((o) => { if (o.isMesh && !o.userData.keep) o.geometry.dispose(); });
    for (const m of Object.values(J.mats)) if (m && m.dispose) m.dispose();
  }
  T.draw();
  return T.memory();
};
// A sheet of pictures: each call draws the frame into the next cell; show() lays it over the page.
const sheet = document.createElement('canvas');
const sx = sheet.getContext('2d');
let cell = 0, cols = 4, rows = 2;
T.sheetStart = (c = 4, r = 2) => {
  cols = c; rows = r; cell = 0;
  sheet.width = W; sheet.height = H;
  sx.fillStyle = '#000'; sx.fillRect(0, 0, W, H);
};
T.sheetAdd = (label) => {
  const w = W / cols, h = H / rows;
  const x = (cell % cols) * w, y = Math.floor(cell / cols) * h;
  sx.drawImage(canvas, x, y, w, h);
  if (label) { sx.fillStyle = '#fff'; sx.font = '11px sans-serif'; sx.fillText(label, x + 4, y + 12); }
  cell++;
};
T.sheetImage = (url) => {
  const img = new Image();
  return new Promise((ok) => { img.onload = () => { sx.drawImage(img, 0, 0, W, H); ok(); }; img.src = url; });
};
T.sheetShow = () => {
  let img = document.getElementById('sheet');
  if (!img) {
    img = document.createElement('img');
    img.id = 'sheet';
    img.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%';
    document.body.appendChild(img);
  }
  img.src = sheet.toDataURL();
  img.hidden = false;
  return new Promise((ok) => { if (img.complete) ok(); else img.onload = ok; });
};
T.sheetHide = () => { const img = document.getElementById('sheet'); if (img) img.hidden = true; };

// A canvas pixel of the last tone-mapped frame [r, g, b].
T.pixel = (x, y) => {
  const gl = R.getContext();
  const px = new Uint8Array(4);
  gl.readPixels(x, H - 1 - y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  return [px[0], px[1], px[2]];
};

// A fixture scheme: plain white with a red marker at the scheme's wing middle
// (3.7, 2.8 m) on the top view, laid over the shown jet.
T.marker = () => {
  const mk = (w, h, dot) => {
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    const x = c.getContext('2d');
    x.fillStyle = '#fff'; x.fillRect(0, 0, w, h);
    if (dot) {
      x.fillStyle = '#f00';
      x.beginPath();
      x.arc((3.7 / 14 + 0.5) * w, (0.48 + 2.8 / 21) * h, 24, 0, Math.PI * 2);
      x.moveTo((-3.7 / 14 + 0.5) * w + 24, (0.48 + 2.8 / 21) * h);
      x.arc((-3.7 / 14 + 0.5) * w, (0.48 + 2.8 / 21) * h, 24, 0, Math.PI * 2);
      x.fill();
    }
    const t = new CanvasTexture(c);
    t.colorSpace = SRGBColorSpace;
    return t;
  };
  const u = T.J.mats.skin.userData.haze;
  u.tTop.value = mk(1024, 1024, true);
  u.tSide.value = mk(1024, 512, false);
  return T.J.air.plan.wing;
};

// A ridge between the camera and the jet's surroundings, or none.
const ridge = new Mesh(new BoxGeometry(400, 60, 10), matte(env, 0x3a3a36));
ridge.visible = false;
scene.add(ridge);
T.ridge = (on, z = -60) => {
  ridge.visible = on;
  ridge.position.copy(cam.position).add(new Vector3(0, -20, z).applyQuaternion(cam.quaternion));
  ridge.quaternion.copy(cam.quaternion);
  ridge.updateMatrixWorld();
};

// The effects alone, for pictures in a chase, cockpit or menu-like view.
T.look = (place, at) => {
  cam.position.set(...place);
  cam.up.set(0, 1, 0);
  cam.lookAt(new Vector3(...at));
  cam.updateMatrixWorld();
};

// Frames with n jets in view (mixed types and schemes), a full particle system and
// tracer batch: mean frame time, draw calls and triangles of the last frame.
T.bench = (n, frames = 60) => {
  clear();
  const skins = ['grey', 'foe', 'arctic', 'ace', 'desert', 'tiger'];
  const jets = [];
  for (let i = 0; i < n; i++) {
    const J = makeCraft(AIRCRAFT[i % AIRCRAFT.length], env, skins[i % skins.length]);
    const a = (i / Math.max(1, n)) * Math.PI * 2, r = 30 + 14 * (i % 5);
    J.root.position.set(Math.sin(a) * r * 0.6, (i % 3) * 6 - 6, -60 - Math.cos(a) * r);
    J.root.rotation.y = a;
    scene.add(J.root);
    jets.push(J);
  }
  cam.position.set(0, 4, 30);
  cam.lookAt(0, 0, -60);
  cam.fov = 60;
  cam.updateProjectionMatrix();
  cam.updateMatrixWorld();
  const fwd = new Vector3();
  cam.getWorldDirection(fwd);
  parts.n = 0;
  const o = { life: 1e6, s0: 2, s1: 3, a: 0.4, alb: 0.5 };
  for (let i = 0; i < 6500; i++) parts.add((i % 100) - 50, Math.floor(i / 100) % 20 - 10, -40 - (i % 37) * 3, 0, 0, 0, o);
  R.info.autoReset = false;
  const step = () => {
    R.info.reset();
    trc.begin();
    for (let i = 0; i < 900; i++) trc.put((i % 30) - 15, (i % 7) - 3, -20 - i * 0.2, (i % 30) - 15, (i % 7) - 3, -24 - i * 0.2, 0.08, 30, 18, 6);
    trc.end();
    parts.update(0.016, cam.position, fwd);
    T.draw();
  };
  step();
  R.getContext().finish();
  const t0 = performance.now();
  for (let f = 0; f < frames; f++) step();
  R.getContext().finish();
  const ms = (performance.now() - t0) / frames;
  // The last frame's scene and effects passes, without the copy and tone passes.
  const info = { calls: R.info.render.calls - 2, triangles: R.info.render.triangles - 2 };
  R.info.autoReset = true;
  for (const J of jets) { scene.remove(J.root); for (const m of Object.values(J.mats)) if (m && m.dispose) m.dispose(); }
  parts.n = 0;
  return { jets: n, ms, ...info };
};
// Heap growth of the frame's effects work over many frames, nothing drawn.
T.heap = (frames = 1000) => {
  const fwd = new Vector3(0, 0, -1);
  const o = { life: 1e6, s0: 2, s1: 3, a: 0.4, alb: 0.5 };
  parts.n = 0;
  for (let i = 0; i < 6500; i++) parts.add((i % 100) - 50, 0, -40 - (i % 37) * 3, 0, 0, 0, o);
  const rib = new Ribbon(fxs, 90);
  const run = (k) => {
    for (let f = 0; f < k; f++) {
      trc.begin();
      for (let i = 0; i < 900; i++) trc.put(i, 0, -20, i, 0, -24, 0.08, 30, 18, 6);
      trc.end();
      parts.update(0.016, cam.position, fwd);
      rib.update(0.016, f, 0, -30, 1, 0.1, 0.5, 1.15, 0.02);
    }
  };
  run(100);
  const m0 = performance.memory ? performance.memory.usedJSHeapSize : 0;
  run(frames);
  const m1 = performance.memory ? performance.memory.usedJSHeapSize : 0;
  rib.dispose();
  parts.n = 0;
  return { frames, grown: m1 - m0 };
};

T.ids = AIRCRAFT.map((d) => d.id);
T.ready = true;
