// Flies the player's jet over the real terrain with the game's own step, and draws
// it from a chase camera, for the browser flight test. Everything is driven from
// window.T: the simulation advances only when the test asks, at a fixed dt.
import {
  DirectionalLight, FloatType, HalfFloatType, PerspectiveCamera, Scene, Vector3, WebGLRenderTarget, WebGLRenderer,
  DepthTexture, RGBAFormat, NearestFilter,
} from 'three';
import '/scripts/features/index.js';
import { S, key, hit } from '/scripts/core/state.js';
import { clamp } from '/scripts/core/math.js';
import { U, NEAR, FAR, bakeNoise, bakeSky, full } from '/scripts/render/gl.js';
import { V } from '/scripts/render/clouds.js';
import { loadWorld, makeTerrain, makeSky, makeEnv, groundH } from '/scripts/render/world.js';
import { Particles } from '/scripts/render/fx.js';
import { setHear } from '/scripts/audio/comms.js';
import { BASES, TD, HB, pathY, world, local } from '/scripts/world/base.js';
import { Plane } from '/scripts/sim/plane.js';
import { step } from '/scripts/sim/step.js';

const DT = 1 / 60;
const W = innerWidth, H = innerHeight;
const canvas = document.getElementById('view');
const sun = new DirectionalLight(0xffffff, 1);
const renderer = new WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: true });
renderer.setPixelRatio(1);
renderer.setSize(W, H, false);

const scene = new Scene();
const camera = new PerspectiveCamera(60, W / H, NEAR, FAR);
const hdr = new WebGLRenderTarget(W, H, { type: HalfFloatType, format: RGBAFormat, depthBuffer: true,
  depthTexture: new DepthTexture(W, H, FloatType), minFilter: NearestFilter, magFilter: NearestFilter });
U.uRes.value.set(W, H);
U.tDepth.value = hdr.depthTexture;

// Exposure, a plain filmic curve and the fade, standing in for the post chain.
const present = full(`uniform sampler2D tIn; uniform float uExp, uFade; in vec2 vUv; layout(location = 0) out vec4 oC;
  void main() {
    vec3 c = texture(tIn, vUv).rgb * uExp;
    c = c * (2.51 * c + .03) / (c * (2.43 * c + .59) + .14);
    oC = vec4(pow(clamp(c, 0., 1.), vec3(1. / 2.2)) * uFade, 1.);
  }`, { tIn: { value: hdr.texture }, uExp: { value: 0.37 }, uFade: { value: 1 } });

const T = { ready: false, calls: [], log: [] };
window.T = T;
setHear((c) => T.calls.push(c.text));
let terrain = null;

// The frame loop's fade: at black the pending action runs once and the picture returns.
function fade(dt) {
  S.fade = clamp(S.fade + (S.fadeTo ? dt : -dt) * 3.2, 0, 1);
  if (S.fade === 0 && S.fadeFn) {
    const fn = S.fadeFn;
    S.fadeFn = null;
    S.fadeTo = 1;
    fn();
  }
}

const _back = new Vector3();
// Draws one frame from behind and above the jet (from the side while it stands still).
T.draw = () => {
  const me = S.me;
  me.sync(DT, camera.position);
  if (me.sp > 5) _back.copy(me.f).multiplyScalar(-45).addScaledVector(me.u, 9);
  else _back.copy(me.r).multiplyScalar(-30).add(me.f.clone().multiplyScalar(-20)).setY(8);
  camera.position.copy(me.pos).add(_back);
  const floor = groundH(camera.position.x, camera.position.z) + 2;
  if (camera.position.y < floor) camera.position.y = floor;
  camera.up.set(0, 1, 0);
  camera.lookAt(me.pos);
  camera.updateMatrixWorld();
  U.uCam.value.copy(camera.position);
  V.uInvP.value.copy(camera.projectionMatrixInverse);
  V.uCamW.value.copy(camera.matrixWorld);
  terrain.update(camera.position);
  // The sun lights the jet from where the sky draws it, as in the game.
  sun.position.copy(me.pos).addScaledVector(U.uSun.value, 40);
  sun.target.position.copy(me.pos);
  present.u.uFade.value = S.fade;
  renderer.setRenderTarget(hdr);
  renderer.setClearColor(0x000000, 1);
  renderer.render(scene, camera);
  present.draw(renderer, null);
  return true;
};

// What the test reads about the jet.
T.state = () => {
  const me = S.me;
  const l = local(BASES[0], me.pos);
  return {
    alive: me.alive, gs: me.gs, ap: me.ap || '', ldg: !!me.ldg, hp: me.hp, sp: me.sp, tk: me.tk,
    y: me.pos.y, agl: me.pos.y - groundH(me.pos.x, me.pos.z), a: l.a, r: l.r, time: S.time, fade: S.fade,
    base: me.lb ? me.lb.name : '',
  };
};

// Runs the simulation until the condition on T.state() holds or the simulated
// seconds run out; returns the state then. Keys held are listed by code.
T.fly = ({ seconds, until = null, hold = [] } = {}) => {
  for (const k of hold) key[k] = true;
  const stop = until ? new Function('s', 'return ' + until) : () => false;
  const n = Math.round(seconds / DT);
  let i = 0;
  for (; i < n; i++) {
    if (stop(T.state()) || !S.me.alive) break;
    fade(DT);
    step(DT);
    for (const k of Object.keys(hit)) delete hit[k];
  }
  for (const k of hold) delete key[k];
  return T.state();
};

T.press = (code) => { hit[code] = true; };

// The jet placed at (x, y, z) on heading h, or on the approach to Northlight.
T.place = ({ x, y, z, h = 0, sp = 230, approach = false } = {}) => {
  const me = S.me;
  if (approach) {
    const b = BASES[0];
    const p = world(b, TD - 5400, 300, pathY(TD - 3900) + 60, null, new Vector3());
    me.place(p.x, p.y, p.z, b.h + 0.3, me.craft.flight.approach[0]);
  } else me.place(x, y, z, h, sp);
  return T.state();
};

async function boot() {
  await loadWorld(renderer, () => {});
  bakeNoise(renderer, {});
  bakeSky(renderer);
  S.env = makeEnv(renderer).texture;
  terrain = makeTerrain(scene);
  makeSky(scene);
  S.scene = scene;
  sun.color.copy(U.uSunE.value);
  scene.add(sun, sun.target);
  S.fxs = scene;
  S.parts = new Particles(scene);
  S.cam = camera;
  S.mode = 'play';
  S.assist = true;
  const me = new Plane(false, 'grey', 'lancer');
  me.id = 'me';
  me.human = true;
  me.name = 'Skarvel One';
  S.me = me;
  S.planes.push(me);
  const b = BASES[0];
  me.place(b.x - 3000, HB + 1600, b.z + 2000, 0.5, 230);
  T.ready = true;
}
boot().catch((err) => {
  window.__failed.push(String(err.message) + (err.cause ? ' (' + err.cause + ')' : ''));
});
