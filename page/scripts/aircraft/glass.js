// The canopy's reflecting layer. Clouds are painted over the scene wherever
// nothing solid is behind them, so see-through glass would vanish against the sky;
// this layer is drawn after the clouds on the canopy's own geometry.
import { Color, CustomBlending, Mesh, OneFactor, OneMinusSrcAlphaFactor, ShaderMaterial, DoubleSide } from 'three';
import { U, G_COMMON, G_FX } from '../render/gl.js';

const VS = /* glsl */ `
varying vec3 vW, vN;
void main() {
  vec4 w = modelMatrix * vec4(position, 1.);
  vW = w.xyz;
  vN = normalize(mat3(modelMatrix) * normal);
  gl_Position = projectionMatrix * viewMatrix * w;
}`;

const FS = /* glsl */ `
${G_COMMON}
${G_FX}
uniform vec3 uTint;
uniform float uGild, uSh;
varying vec3 vW, vN;
void main() {
  float d = length(vW - uCam);
  if (sceneZ() < d * .98 - .3) discard;
  vec3 N = normalize(vN), e = normalize(vW - uCam);
  if (dot(N, e) > 0.) N = -N;
  vec3 r = reflect(e, N);
  float c = sat(-dot(e, N));
  float f = .05 + .95 * pow(1. - c, 5.);
  vec3 sky = mix(.35 * uHor, skyLut(normalize(vec3(r.x, max(r.y, .02), r.z))), smoothstep(-.35, .05, r.y));
  vec3 g = mix(vec3(1.), 9. * uTint, uGild);
  float k = mix(f, .22 + .78 * f, uGild);
  float dd = sat(dot(r, uSun));
  vec3 glint = uSunE * uSh * (pow(dd, 900.) * 16. + pow(dd, 60.) * .05);
  float fade = cloudFade(d);
  vec3 col = (sky * g * k * .9 + glint) * fade;
  float a = mix(.16 + .5 * f, .8, uGild * uGild) * fade;
  gl_FragColor = vec4(col, a);
}`;

const _c = new Color();
const NAMES = ['uSun', 'uSunE', 'uAmb', 'uHor', 'uCam', 'uSkyMul', 'uTime', 'uFrame', 'uCov', 'uHaz', 'uNight', 'uAur', 'uPL', 'uPC',
  'uPN', 'tSky', 'tD', 'tDN', 'tCov', 'tDepth', 'tCloud', 'tCloudZ', 'uRes'];

// Whether o and every parent up to a scene are visible.
function shown(o) {
  for (let p = o; p; p = p.parent) { if (!p.visible) return false; if (p.isScene) return true; }
  return false;
}

// The reflecting layer of one plane's canopy in the given scene; null without a canopy.
export function shine(scene, J) {
  const glass = J && J.canopy;
  if (!glass) return null;
  const c = (J.def && J.def.cockpit) || {};
  const uniforms = { uTint: { value: _c.setHex(c.tint ?? 0x2b2517).clone() }, uGild: { value: c.gild ?? 0.1 }, uSh: J.shade };
  for (const n of NAMES) uniforms[n] = U[n];
  const m = new ShaderMaterial({
    vertexShader: VS, fragmentShader: FS, uniforms, transparent: true, depthTest: false, depthWrite: false, side: DoubleSide,
    blending: CustomBlending, blendSrc: OneFactor, blendDst: OneMinusSrcAlphaFactor,
  });
  const o = new Mesh(glass.geometry, m);
  o.frustumCulled = false;
  o.renderOrder = 0;
  o.matrixAutoUpdate = false;
  o.userData.keep = true;
  o.onBeforeRender = () => {
    o.matrixWorld.copy(glass.matrixWorld);
  };
  // Shown only with its canopy, and not on a cloaked plane: hiding or breaking the jet needs no bookkeeping.
  Object.defineProperty(o, 'visible', {
    get: () => shown(glass) && !(J.shade && J.shade.veil && J.shade.veil.value >= 0.5),
    set: () => {},
  });
  if (scene) scene.add(o);
  return o;
}
