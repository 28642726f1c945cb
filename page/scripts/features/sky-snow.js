// Falling snow: 2600 streaks in one instanced draw, in a 90 m cube that wraps round the
// camera. The field slides with the wind; each streak runs along the flakes' motion
// as the pilot sees it. Drawn late in the effects scene, cut where the scene is nearer.
import {
  BufferAttribute, CustomBlending, DoubleSide, InstancedBufferAttribute, InstancedBufferGeometry, Mesh,
  OneFactor, OneMinusSrcAlphaFactor, ShaderMaterial, Vector3,
} from 'three';
import { U, G_COMMON, G_FX, CB } from '../render/gl.js';
import { seeded, clamp } from '../core/math.js';

export const FLAKES = 2600;
export const CUBE = 90;
// The flakes' own motion, m/s.
export const WIND = Object.freeze([14, -7, 6]);

// A true modulo: JS `%` keeps the sign of the dividend, so west of 0 it would go negative.
export const mod = (a, m) => a - m * Math.floor(a / m);

// How much snow falls at camera height y in a sky of storm s: all of it below the cloud
// base less 900 m, none at the base and above.
export const amountAt = (storm, y) => storm * clamp((CB + 900 - y) / 900, 0, 1);

const VS = /* glsl */ `
uniform vec3 uOff, uStreak;
uniform float uAmt;
uniform vec2 uRes;
attribute vec3 iS;
varying float vA, vX, vDepth;
void main() {
  vec3 p = mod(iS * 90. - uOff, 90.) - 45. + cameraPosition;
  vec3 a = (viewMatrix * vec4(p, 1.)).xyz, b = (viewMatrix * vec4(p + uStreak, 1.)).xyz;
  float ahead = -a.z;
  float fade = smoothstep(3., 9., ahead) * (1. - smoothstep(18., 45., length(a)));
  vX = position.x;
  if (fade * uAmt < .002) { vA = 0.; vDepth = 0.; gl_Position = vec4(0., 0., 2., 1.); return; }
  float t = position.y;
  vec3 q = mix(a, b, t);
  float depth = max(-q.z, .1);
  vec2 sa = a.xy / max(-a.z, .1), sb = b.xy / max(-b.z, .1), d = sb - sa;
  d = dot(d, d) < 1e-10 ? vec2(0., 1.) : normalize(d);
  float w = max(.035, 1.3 * depth / uRes.y);
  q += vec3(-d.y, d.x, 0.) * w * position.x;
  vA = fade * uAmt * .55 * min(1., .035 / w);
  vDepth = depth;
  gl_Position = projectionMatrix * vec4(q, 1.);
}`;

const FS = /* glsl */ `
${G_COMMON}
${G_FX}
varying float vA, vX, vDepth;
void main() {
  float a = vA * (1. - vX * vX);
  if (a < .002 || sceneZ() < vDepth) discard;
  gl_FragColor = vec4((uSunE * .10 + uAmb * .35) * a, a);
}`;

const UNI = ['uSunE', 'uAmb', 'uSun', 'uHor', 'uCam', 'uSkyMul', 'uTime', 'uFrame', 'uCov', 'uHaz', 'uNight', 'uAur',
  'uPL', 'uPC', 'uPN', 'tSky', 'tD', 'tDN', 'tCov', 'tDepth', 'tCloud', 'tCloudZ', 'uRes'];

// The snow's own uniforms (the shared ones are added when the mesh is made).
export const SU = {
  uOff: { value: new Vector3() }, uStreak: { value: new Vector3(WIND[0], WIND[1], WIND[2]).multiplyScalar(0.012) },
  uAmt: { value: 0 },
};

let mesh = null;

// The mesh, made once: every flake a quad from a seed in the unit cube.
export function snowMesh() {
  if (mesh) return mesh;
  const g = new InstancedBufferGeometry();
  g.setAttribute('position', new BufferAttribute(new Float32Array([-1, 0, 0, 1, 0, 0, 1, 1, 0, -1, 1, 0]), 3));
  g.setIndex([0, 1, 2, 0, 2, 3]);
  const rnd = seeded(9029);
  const seeds = new Float32Array(FLAKES * 3);
  for (let i = 0; i < seeds.length; i++) seeds[i] = rnd();
  g.setAttribute('iS', new InstancedBufferAttribute(seeds, 3));
  g.instanceCount = FLAKES;
  const uniforms = { ...SU };
  for (const n of UNI) uniforms[n] = U[n];
  const m = new ShaderMaterial({
    vertexShader: VS, fragmentShader: FS, uniforms, transparent: true, depthTest: false, depthWrite: false,
    blending: CustomBlending, blendSrc: OneFactor, blendDst: OneMinusSrcAlphaFactor, side: DoubleSide,
  });
  mesh = new Mesh(g, m);
  mesh.frustumCulled = false;
  mesh.renderOrder = 7;
  mesh.visible = false;
  mesh.name = 'snow';
  return mesh;
}

// This frame's snow: the amount, shown above 0.02 unless hidden; the streak from the
// flakes' motion less the jet's velocity `v` (or none); the field's offset from the
// camera at c and the shader clock t. Allocates nothing.
export function updateSnow(amount, hidden, c, t, v) {
  const m = snowMesh();
  const on = amount > 0.02 && !hidden && !!c;
  m.visible = on;
  SU.uAmt.value = on ? amount : 0;
  if (!on) return false;
  const vx = v ? v.x : 0, vy = v ? v.y : 0, vz = v ? v.z : 0;
  SU.uStreak.value.set((WIND[0] - vx) * 0.012, (WIND[1] - vy) * 0.012, (WIND[2] - vz) * 0.012);
  SU.uOff.value.set(mod(c.x - WIND[0] * t, CUBE), mod(c.y - WIND[1] * t, CUBE), mod(c.z - WIND[2] * t, CUBE));
  return true;
}

// Where flake i stands for the camera at c (as the vertex shader places it), for tests.
export function flakeAt(i, c, out) {
  const m = snowMesh(), s = m.geometry.getAttribute('iS').array, o = SU.uOff.value;
  out.x = mod(s[i * 3] * CUBE - o.x, CUBE) - CUBE / 2 + c.x;
  out.y = mod(s[i * 3 + 1] * CUBE - o.y, CUBE) - CUBE / 2 + c.y;
  out.z = mod(s[i * 3 + 2] * CUBE - o.z, CUBE) - CUBE / 2 + c.z;
  return out;
}
