// The weapon workshop on a real graphics context, for the kit's benchmark and for
// looking at the models: window.T builds weapons from the registry, hangs loadouts on a
// jet, lays models out for a picture and counts draw calls.
import {
  BackSide, DataTexture, DirectionalLight, FloatType, HalfFloatType, Mesh, PMREMGenerator, PerspectiveCamera, RGBAFormat,
  Scene, ShaderMaterial, SphereGeometry, UnsignedByteType, Vector3, WebGLRenderTarget, WebGLRenderer, Box3, DepthTexture,
} from 'three';
import { U, bakeNoise, bakeSky, full, SUN } from '/scripts/render/gl.js';
import { S } from '/scripts/core/state.js';
import { makeCraft } from '/scripts/aircraft/build.js';
import { AIRCRAFT } from '/scripts/aircraft/index.js';
import { ARMS } from '/scripts/arms/index.js';
import { Rack } from '/scripts/arms/rack.js';
import { build, warm } from '/scripts/arms/kit.js';

const W = innerWidth, H = innerHeight;
const canvas = document.getElementById('view');
const R = new WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: true, alpha: false });
R.setPixelRatio(1);
R.setSize(W, H, false);
R.shadowMap.enabled = true;
const T = { ready: false };
window.T = T;

// Warming first, before anything else has painted or compiled: what loading pays.
{
  const t0 = performance.now();
  for (const a of ARMS) warm(a);
  T.warmMs = performance.now() - t0;
}

bakeNoise(R, { volume: false });
bakeSky(R);
const depth = new DepthTexture(W, H);
const rt = new WebGLRenderTarget(W, H, { type: HalfFloatType, depthTexture: depth });
U.tDepth.value = depth;
U.uRes.value.set(W, H);
U.tCloud.value = Object.assign(new DataTexture(new Uint8Array([0, 0, 0, 255]), 1, 1, RGBAFormat, UnsignedByteType), { needsUpdate: true });
U.tCloudZ.value = Object.assign(new DataTexture(new Float32Array([1e9, 0, 0, 0]), 1, 1, RGBAFormat, FloatType), { needsUpdate: true });

const SKY_FS = `varying vec3 vP; uniform sampler2D tSky; uniform vec3 uSkyMul;
#define PI 3.14159265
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
S.env = new PMREMGenerator(R).fromScene(envScene, 0.02).texture;

const scene = new Scene();
const dome = new Mesh(new SphereGeometry(6000, 32, 16), skyMat);
dome.renderOrder = -1;
scene.add(dome);
const cam = new PerspectiveCamera(30, W / H, 0.05, 20000);
const sun = new DirectionalLight(0xffffff, 1);
sun.color.copy(U.uSunE.value);
sun.castShadow = true;
sun.shadow.mapSize.set(1024, 1024);
Object.assign(sun.shadow.camera, { left: -8, right: 8, top: 8, bottom: -8, near: 1, far: 80 });
sun.shadow.bias = -0.0006;
scene.add(sun, sun.target);
const tone = full(`precision highp float; in vec2 vUv; out vec4 o; uniform sampler2D tIn; uniform float uExp;
vec3 aces(vec3 x) { return clamp(x * (2.51 * x + .03) / (x * (2.43 * x + .59) + .14), 0., 1.); }
void main() { vec4 c = texture(tIn, vUv); vec3 t = aces(c.rgb * uExp); o = vec4(pow(t, vec3(1. / 2.2)), 1.); }`,
{ tIn: { value: rt.texture }, uExp: { value: 0.16 } });

let shown = [];
const clear = () => { for (const o of shown) scene.remove(o); shown = []; };
const byId = (id) => ARMS.find((a) => a.id === id);

function aim(box, dir) {
  const c = box.getCenter(new Vector3()), s = box.getSize(new Vector3());
  const t = Math.tan((cam.fov * Math.PI) / 360), a = W / H;
  const d = 1.1 * Math.max(s.y / (2 * t), Math.max(s.x, s.z) / (2 * t * a), 0.3) + Math.max(s.x, s.y, s.z) / 2;
  cam.position.copy(c).addScaledVector(new Vector3(...dir).normalize(), d);
  cam.up.set(0, 1, 0);
  cam.lookAt(c);
  cam.updateMatrixWorld();
  sun.target.position.copy(c);
  sun.position.copy(c).addScaledVector(SUN, 40);
  sun.updateMatrixWorld(); sun.target.updateMatrixWorld();
}

// Models stacked up the picture, each [id, what, age for its pose]; seen from dir.
T.show = (list, dir = [1, 0.3, -0.45], gap = 0.12) => {
  clear();
  let y = 0;
  const box = new Box3();
  for (const [id, what, pose] of list) {
    const a = byId(id);
    const g = build(a, undefined, what || 'model');
    if (pose !== undefined && typeof a.pose === 'function') a.pose(g, pose, 0);
    g.updateMatrixWorld(true);
    const b = new Box3().setFromObject(g);
    g.position.set(0, y - b.min.y, 0);
    y += b.max.y - b.min.y + gap;
    scene.add(g);
    shown.push(g);
    g.updateMatrixWorld(true);
    box.union(new Box3().setFromObject(g));
  }
  aim(box, dir);
  return shown.length;
};

// Draws a frame; the count of draw calls is of the colour pass alone when shadows are off.
T.draw = (shadows = true) => {
  U.uCam.value.copy(cam.position);
  U.uFrame.value++;
  sun.castShadow = shadows;
  R.shadowMap.needsUpdate = true;
  R.setRenderTarget(rt);
  R.setClearColor(0x000000, 0);
  R.clear();
  R.render(scene, cam);
  const calls = R.info.render.calls;
  tone.draw(R, null);
  return calls;
};

// A jet of aircraft id with a loadout: draw calls of the bare jet and of the loaded
// one, and how many store parts (meshes) the rack hung.
T.jet = (id, load, dir = [-0.8, 0.5, 0.9]) => {
  clear();
  const def = AIRCRAFT.find((d) => d.id === id);
  const J = makeCraft(def, S.env, 'grey');
  scene.add(J.root);
  shown.push(J.root);
  J.root.updateMatrixWorld(true);
  aim(new Box3().setFromObject(J.root), dir);
  const bare = T.draw(false);
  const rack = new Rack({ J, craft: def, foe: false }, load);
  let parts = 0;
  for (const h of rack.objs) h.o.traverse((o) => { if (o.isMesh) parts++; });
  J.root.updateMatrixWorld(true);
  const loaded = T.draw(false);
  return { bare, loaded, parts, stores: rack.objs.length };
};

T.programs = () => R.info.programs.length;
T.ready = true;
