// The exhaust plume of a munition: one shared open tube, shaped, flickered and
// coloured in its shader; a plume per burning munition, idle ones pooled.
import { CustomBlending, CylinderGeometry, DoubleSide, Mesh, OneFactor, ShaderMaterial, Vector3 } from 'three';
import { U, G_COMMON, G_FX } from '../render/gl.js';

const fin = Number.isFinite;
const num = (v, d) => (typeof v === 'number' && fin(v) ? v : d);
export const KEEP = 40;
const NEG_Z = Object.freeze(new Vector3(0, 0, -1));

const VS = /* glsl */ `
uniform float uTime, uLen, uR;
varying float vV, vDepth, vFace, vA;
void main() {
  float v = position.z;
  float r = uR * (1. - .12 * v + .12 * sin(26. * v) * exp(-3. * v)) * mix(1., .2, smoothstep(.4, 1., v));
  float len = uLen * (1. + .06 * sin(83. * uTime + 9. * uLen));
  vec3 p = vec3(position.xy * r, v * len);
  vec4 mv = modelViewMatrix * vec4(p, 1.);
  vec3 n = normalize(normalMatrix * vec3(position.xy, 0.));
  vFace = pow(abs(dot(n, normalize(-mv.xyz))), 1.5);
  vV = v;
  vA = atan(position.y, position.x) / 6.2832 + .5;
  vDepth = -mv.z;
  gl_Position = projectionMatrix * mv;
}`;

const FS = /* glsl */ `
${G_COMMON}
${G_FX}
uniform float uK;
uniform vec3 uTint;
varying float vV, vDepth, vFace, vA;
void main() {
  if (sceneZ() < vDepth) discard;
  float v = vV;
  float dia = pow(abs(cos(4.5 * PI * v)), 7.) * exp(-3. * v);
  float n = texture(tD, vec2(vA, .35 * v - 3.1 * uTime)).r;
  vec3 c = mix(vec3(1., .55, .24), vec3(1., .36, .12), smoothstep(0., .5, v)) * exp(-3.2 * v) * 3.4
    + vec3(1., .72, .45) * dia * 8.;
  c *= (1. - smoothstep(.5, 1., v)) * vFace * uK * (.6 + .8 * n) * uTint;
  gl_FragColor = vec4(c * 2.1 * cloudFade(vDepth), 0.);
}`;

let geo = null;
let slots = null;
const idle = [];
let live = 0;

export const plumeCounts = () => ({ live, idle: idle.length });

function shared() {
  if (geo) return;
  // Radius 1, length 1 from the nozzle along +z.
  geo = new CylinderGeometry(1, 1, 1, 14, 14, true);
  geo.rotateX(Math.PI / 2);
  geo.translate(0, 0, 0.5);
  slots = ['uSun', 'uSunE', 'uAmb', 'uHor', 'uCam', 'uSkyMul', 'uTime', 'uFrame', 'uCov', 'uHaz', 'uNight', 'uAur',
    'uPL', 'uPC', 'uPN', 'tSky', 'tD', 'tDN', 'tCov', 'tDepth', 'tCloud', 'tCloudZ', 'uRes'];
}

// One material per plume for its own values; the same source gives one program.
function material() {
  const u = {};
  for (const n of slots) u[n] = U[n];
  u.uLen = { value: 2 };
  u.uR = { value: 0.1 };
  u.uK = { value: 0 };
  u.uTint = { value: new Vector3(1, 1, 1) };
  return new ShaderMaterial({
    vertexShader: VS, fragmentShader: FS, uniforms: u, transparent: true, depthTest: false, depthWrite: false,
    // Light added as it is: the effects target's alpha carries heat, not coverage.
    blending: CustomBlending, blendSrc: OneFactor, blendDst: OneFactor, side: DoubleSide,
  });
}

// A plume for flame record F ({ len, r, at, tint }), in the scene.
export function flame(scene, F) {
  shared();
  let o = idle.pop();
  if (!o) {
    o = new Mesh(geo, material());
    o.frustumCulled = false;
    o.renderOrder = 3;
    o.userData.keep = true;
  }
  const u = o.material.uniforms, f = F && typeof F === 'object' ? F : {};
  u.uLen.value = Math.max(0, num(f.len, 2));
  u.uR.value = Math.max(0, num(f.r, 0.1));
  const t = Array.isArray(f.tint) ? f.tint : null;
  u.uTint.value.set(t ? num(t[0], 1) : 1, t ? num(t[1], 1) : 1, t ? num(t[2], 1) : 1);
  o.userData.at = num(f.at, 1.35);
  o.userData.F = F;
  o.visible = false;
  o.on = 0;
  if (scene && typeof scene.add === 'function') scene.add(o);
  live++;
  return o;
}

// Places and lights plume o on munition m (position, nose, model): shown above on 0.02.
export function setFlame(o, m, on, k = 3) {
  if (!o || !o.material || !o.material.uniforms) return;
  o.on = on;
  if (!(on > 0.02) || !m || !m.pos || !fin(m.pos.x) || !fin(m.pos.y) || !fin(m.pos.z)) { o.visible = false; return; }
  const g = m.mesh, s = g && g.scale && fin(g.scale.x) ? g.scale.x : 1;
  if (g && g.quaternion) o.quaternion.copy(g.quaternion);
  else if (m.f && m.f.lengthSq() > 1e-9) o.quaternion.setFromUnitVectors(NEG_Z, m.f);
  const f = m.f && fin(m.f.x) ? m.f : NEG_Z, at = o.userData.at * s;
  o.position.set(m.pos.x - f.x * at, m.pos.y - f.y * at, m.pos.z - f.z * at);
  o.material.uniforms.uK.value = num(k, 3) * (0.35 + 0.65 * Math.min(1, on));
  o.visible = true;
}

export function freeFlame(o) {
  if (!o || !o.isMesh || o.geometry !== geo) return;
  if (o.parent) o.parent.remove(o);
  o.visible = false;
  if (idle.includes(o)) return;
  live = Math.max(0, live - 1);
  if (idle.length < KEEP) idle.push(o);
  else o.material.dispose();
}
