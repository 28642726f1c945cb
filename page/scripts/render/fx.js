// Effects drawn after the clouds into the effects scene: lit smoke and fire, the
// explosion recipe, glowing streaks and vapour ribbons. None of them test depth
// against the scene: they read its depth and the clouds and hide themselves.
// Every per-frame call works in place on flat arrays.
import {
  BufferAttribute, BufferGeometry, CustomBlending, DoubleSide, DynamicDrawUsage, InstancedBufferAttribute,
  InstancedBufferGeometry, Mesh, OneFactor, OneMinusSrcAlphaFactor, ShaderMaterial,
} from 'three';
import { U, G_COMMON, G_FX } from './gl.js';
import { seeded } from '../core/math.js';

// Looks draw from their own seeded source, so smoke never changes how a fight goes.
const random = seeded(4099);

const MAX = 6500;
const F = 12; // numbers per particle: life, age, s0, s1, alpha, heat, albedo, drag, rot, spin, grav, seed

const UNI = ['uSun', 'uSunE', 'uAmb', 'uHor', 'uCam', 'uSkyMul', 'uTime', 'uFrame', 'uCov', 'uHaz', 'uNight', 'uAur', 'uPL', 'uPC',
  'uPN', 'tSky', 'tD', 'tDN', 'tCov', 'tDepth', 'tCloud', 'tCloudZ', 'uRes'];
const shared = () => { const u = {}; for (const n of UNI) u[n] = U[n]; return u; };
const PREMUL = { transparent: true, depthTest: false, depthWrite: false, blending: CustomBlending, blendSrc: OneFactor, blendDst: OneMinusSrcAlphaFactor };

// A colour in 0..1 packed into one float, exact in single precision; 0 means no tint.
export function packTint(c) {
  if (!c) return 0;
  const k = (v) => Math.min(1, Math.max(0, Number.isFinite(v) ? v : 0));
  return Math.floor(255 * k(c[0])) * 65536 + Math.floor(255 * k(c[1])) * 256 + Math.floor(254 * k(c[2])) + 1;
}

const P_VS = /* glsl */ `
uniform vec3 uSun;
attribute vec4 iA; // position, size
attribute vec4 iB; // rotation, alpha, albedo, heat
attribute vec3 iC; // tint, start size, seed
varying vec2 vQ;
varying vec4 vB;
varying vec3 vTint, vW, vSunV;
varying float vTw, vSeed, vDepth, vSize;
void main() {
  vec4 mv = viewMatrix * vec4(iA.xyz, 1.);
  float c = cos(iB.x), s = sin(iB.x);
  vec2 q = position.xy;
  mv.xy += vec2(c * q.x - s * q.y, s * q.x + c * q.y) * iA.w;
  vQ = q;
  vB = iB;
  vW = iA.xyz;
  vSize = iA.w;
  vDepth = -mv.z;
  vSeed = iC.z;
  vSunV = (viewMatrix * vec4(uSun, 0.)).xyz;
  float t = iC.x;
  if (t > .5) {
    t -= 1.;
    float r = floor(t / 65536.), g = floor((t - r * 65536.) / 256.), b = t - r * 65536. - g * 256.;
    vTint = vec3(r / 255., g / 255., b / 254.);
    vTw = 1.;
  } else { vTint = vec3(1.); vTw = 0.; }
  gl_Position = projectionMatrix * mv;
}`;

const P_FS = /* glsl */ `
${G_COMMON}
${G_FX}
varying vec2 vQ;
varying vec4 vB;
varying vec3 vTint, vW, vSunV;
varying float vTw, vSeed, vDepth, vSize;
void main() {
  float r2 = dot(vQ, vQ);
  if (r2 > 1.) discard;
  float r = sqrt(r2);
  float alpha = vB.y, alb = vB.z, heat = vB.w;
  float gap = sceneZ() - vDepth;
  vec2 nq = .16 * vQ + vec2(vSeed, 1.7 * vSeed);
  float n1 = texture(tD, nq).r, n2 = texture(tD, nq * 2.7 + .3).r;
  float ns = .62 * n1 + .38 * n2;
  if (heat > 5.) {
    float g = exp(-7. * r2) * (1. - r2);
    vec3 col = mix(vec3(1., .72, .42), vTint, vTw) * g * heat * alpha * (1. - .6 * uNight);
    col *= smoothstep(0., 6., gap) * cloudFade(vDepth);
    gl_FragColor = vec4(col, 0.);
    return;
  }
  float dens = smoothstep(0., .75, sat(2.1 * (1. - r) - 1.9 * (ns - .30)));
  float a = dens * alpha;
  if (a < .003) discard;
  a *= smoothstep(0., .5 * vSize + .5, gap) * smoothstep(1.5, 7., vDepth) * cloudFade(vDepth);
  float h = sqrt(max(0., 1. - r2)) * .8;
  vec3 N = normalize(vec3(vQ + vec2(n1 - .5, n2 - .5) * 1.1, h));
  vec3 sv = normalize(vSunV);
  float w = .5 * dot(N, sv) + .5;
  float bk = pow(sat(-sv.z), 3.) * (1. - dens) * .8;
  vec3 col = alb * vTint * (uSunE * (.34 * w * w + .2 * bk) + .45 * uAmb + .5 * plit(vW, normalize(uCam - vW))) / PI * 1.5;
  vec3 em = vec3(0.);
  if (heat > .001) {
    float t = sat(1.35 * heat - 1.7 * (ns - .3) - .35 * (1. - h));
    em = vec3(1., .36 * t + .12, .10 * t * t + .012) * t * t * (10. + 34. * heat) * (1. - .55 * uNight);
    if (vTw > .5) em = vTint * dot(em, vec3(.2126, .7152, .0722)) / max(dot(vTint, vec3(.2126, .7152, .0722)), .05);
    col *= 1. - .8 * t;
  }
  gl_FragColor = vec4(aerial(col + em, vW) * a, a * (1. - sat(.35 * heat)));
}`;

const _key = new Float64Array(MAX).fill(Infinity);
const SLOT = 8192;

export class Particles {
  constructor(scene) {
    this.n = 0;
    this.drawn = 0;
    this.sorted = MAX;
    this.p = new Float32Array(MAX * 3);
    this.v = new Float32Array(MAX * 3);
    this.d = new Float32Array(MAX * F);
    this.tint = new Float32Array(MAX);
    const g = new InstancedBufferGeometry();
    g.setAttribute('position', new BufferAttribute(new Float32Array([-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0]), 3));
    g.setIndex([0, 1, 2, 0, 2, 3]);
    const attr = (name, size) => {
      const a = new InstancedBufferAttribute(new Float32Array(MAX * size), size);
      a.setUsage(DynamicDrawUsage);
      g.setAttribute(name, a);
      return a;
    };
    this.iA = attr('iA', 4);
    this.iB = attr('iB', 4);
    this.iC = attr('iC', 3);
    g.instanceCount = 0;
    this.geo = g;
    const m = new ShaderMaterial({ vertexShader: P_VS, fragmentShader: P_FS, uniforms: shared(), ...PREMUL });
    this.mesh = new Mesh(g, m);
    this.mesh.frustumCulled = false;
    this.mesh.renderOrder = 2;
    if (scene) scene.add(this.mesh);
  }

  // A new particle; with every slot live a random one is overwritten.
  add(x, y, z, vx, vy, vz, o) {
    const i = this.n < MAX ? this.n++ : Math.floor(random() * MAX) % MAX;
    const p = this.p, v = this.v, d = this.d, k = i * F;
    p[i * 3] = x; p[i * 3 + 1] = y; p[i * 3 + 2] = z;
    v[i * 3] = vx; v[i * 3 + 1] = vy; v[i * 3 + 2] = vz;
    const life = o && o.life > 0 ? o.life : 1;
    d[k] = life; d[k + 1] = 0;
    d[k + 2] = o && Number.isFinite(o.s0) ? o.s0 : 1;
    d[k + 3] = o && Number.isFinite(o.s1) ? o.s1 : d[k + 2];
    d[k + 4] = o && o.a !== undefined ? o.a : 1;
    d[k + 5] = o && o.heat !== undefined ? o.heat : 0;
    d[k + 6] = o && o.alb !== undefined ? o.alb : 0.8;
    d[k + 7] = o && o.drag !== undefined ? o.drag : 1;
    d[k + 8] = random() * 6.28;
    d[k + 9] = (random() - 0.5) * 0.7;
    d[k + 10] = o && o.grav !== undefined ? o.grav : 0;
    d[k + 11] = random();
    this.tint[i] = o && o.c ? packTint(o.c) : 0;
    return i;
  }

  // Ages and moves every particle, dropping the spent ones; nothing is sorted or uploaded.
  age(dt) {
    const p = this.p, v = this.v, d = this.d;
    let i = 0;
    while (i < this.n) {
      const k = i * F;
      d[k + 1] += dt;
      if (d[k + 1] >= d[k]) { this.kill(i); continue; }
      const f = Math.exp(-d[k + 7] * dt);
      v[i * 3] *= f; v[i * 3 + 1] *= f; v[i * 3 + 2] *= f;
      v[i * 3 + 1] += d[k + 10] * dt;
      p[i * 3] += v[i * 3] * dt; p[i * 3 + 1] += v[i * 3 + 1] * dt; p[i * 3 + 2] += v[i * 3 + 2] * dt;
      d[k + 8] += d[k + 9] * dt;
      i++;
    }
  }

  // Ages, moves, sorts far to near and uploads the drawn range.
  update(dt, cam, fwd) {
    this.age(dt);
    const p = this.p, d = this.d;
    // Keys packed with the slot into one number: a plain numeric sort, no comparator.
    let m = 0;
    const cx = cam ? cam.x : 0, cy = cam ? cam.y : 0, cz = cam ? cam.z : 0;
    const fx = fwd ? fwd.x : 0, fy = fwd ? fwd.y : 0, fz = fwd ? fwd.z : -1;
    for (let j = 0; j < this.n; j++) {
      const key = (p[j * 3] - cx) * fx + (p[j * 3 + 1] - cy) * fy + (p[j * 3 + 2] - cz) * fz;
      if (!(key >= 0)) continue;
      _key[m++] = Math.floor(Math.min(key, 1e6) * 16) * SLOT + j;
    }
    // Slots no longer live sort to the end.
    for (let j = m; j < this.sorted; j++) _key[j] = Infinity;
    if (m > 1 || this.sorted > 1) _key.sort();
    this.sorted = m;
    const keys = _key;
    const A = this.iA.array, B = this.iB.array, C = this.iC.array;
    for (let s = 0; s < m; s++) {
      const j = keys[m - 1 - s] % SLOT, k = j * F;
      const u = d[k + 1] / d[k];
      const flash = d[k + 5] > 5;
      const size = d[k + 2] + (d[k + 3] - d[k + 2]) * Math.sqrt(u);
      const a = flash ? d[k + 4] * (1 - u) * (1 - u) : d[k + 4] * Math.min(1, 14 * u) * Math.pow(1 - u, 1.3);
      const heat = flash ? d[k + 5] : d[k + 5] * Math.max(0, 1 - 2.1 * u);
      A[s * 4] = p[j * 3]; A[s * 4 + 1] = p[j * 3 + 1]; A[s * 4 + 2] = p[j * 3 + 2]; A[s * 4 + 3] = size;
      B[s * 4] = d[k + 8]; B[s * 4 + 1] = a; B[s * 4 + 2] = d[k + 6]; B[s * 4 + 3] = heat;
      C[s * 3] = this.tint[j]; C[s * 3 + 1] = d[k + 2]; C[s * 3 + 2] = d[k + 11];
    }
    this.drawn = m;
    this.geo.instanceCount = m;
    upload(this.iA, m * 4);
    upload(this.iB, m * 4);
    upload(this.iC, m * 3);
  }

  // Removes particle i by moving the last live one into its slot.
  kill(i) {
    const last = --this.n;
    if (i === last) return;
    this.p.copyWithin(i * 3, last * 3, last * 3 + 3);
    this.v.copyWithin(i * 3, last * 3, last * 3 + 3);
    this.d.copyWithin(i * F, last * F, last * F + F);
    this.tint[i] = this.tint[last];
  }

  shift(x, z) {
    const p = this.p;
    for (let i = 0; i < this.n; i++) { p[i * 3] -= x; p[i * 3 + 2] -= z; }
  }
}

// Uploads the first count numbers of an attribute; the one range record is reused.
function upload(a, count) {
  if (!(count > 0)) return;
  const r = a.range || (a.range = { start: 0, count: 0 });
  r.count = count;
  a.updateRanges.length = 0;
  a.updateRanges.push(r);
  a.needsUpdate = true;
}

// Options reused by every explosion: they are read when a particle is added.
const FLASH = { life: 0.22, s0: 90, s1: 130, heat: 60, a: 1, alb: 0, drag: 1, grav: 0 };
const FIRE = { life: 1, s0: 4, s1: 17, a: 0.95, heat: 1.15, alb: 0.1, drag: 1.7, grav: 0 };
const SMOKE = { life: 5, s0: 5, s1: 34, a: 0.7, heat: 0.35, alb: 0.1, drag: 1.3, grav: 1.2 };
const r1 = () => random() * 2 - 1;

// Explosion particles: one flash, fire puffs and rising smoke, k scaling sizes,
// spreads and counts (capped, so a huge k cannot flood the slots).
export function boom(parts, p, v, k = 1) {
  if (!parts || !p || typeof parts.add !== 'function') return;
  k = Math.min(6, Math.max(0, Number.isFinite(k) ? k : 1));
  if (!(k > 0)) return;
  const vx = v ? v.x || 0 : 0, vy = v ? v.y || 0 : 0, vz = v ? v.z || 0 : 0;
  FLASH.s0 = 90 * k; FLASH.s1 = 130 * k;
  parts.add(p.x, p.y, p.z, 0.4 * vx, 0.4 * vy, 0.4 * vz, FLASH);
  const n = Math.ceil(26 * k);
  FIRE.s0 = 4 * k; FIRE.s1 = 17 * k;
  for (let i = 0; i < n; i++) {
    FIRE.life = 1.1 + 1.3 * random();
    parts.add(p.x + 4 * k * r1(), p.y + 4 * k * r1(), p.z + 4 * k * r1(),
      0.5 * vx + 34 * k * r1(), 0.5 * vy + 34 * k * r1(), 0.5 * vz + 34 * k * r1(), FIRE);
  }
  SMOKE.s0 = 5 * k; SMOKE.s1 = 34 * k;
  for (let i = 0; i < n; i++) {
    SMOKE.life = 5 + 6 * random();
    SMOKE.alb = 0.09 + 0.08 * random();
    parts.add(p.x + 6 * k * r1(), p.y + 6 * k * r1(), p.z + 6 * k * r1(),
      0.45 * vx + 26 * k * r1(), 0.45 * vy + 26 * k * r1(), 0.45 * vz + 26 * k * r1(), SMOKE);
  }
}

const T_VS = /* glsl */ `
uniform vec2 uRes;
attribute vec4 iA; // end a, width
attribute vec3 iB; // end b
attribute vec3 iC; // colour
varying vec2 vUv;
varying vec3 vC;
varying float vDepth;
void main() {
  vec3 a = (viewMatrix * vec4(iA.xyz, 1.)).xyz, b = (viewMatrix * vec4(iB, 1.)).xyz;
  a.z = min(a.z, -.5); b.z = min(b.z, -.5);
  vec4 pa = projectionMatrix * vec4(a, 1.), pb = projectionMatrix * vec4(b, 1.);
  vec2 sa = pa.xy / pa.w * uRes, sb = pb.xy / pb.w * uRes;
  vec2 d = sb - sa;
  d = dot(d, d) < 1e-6 ? vec2(0., 1.) : normalize(d);
  float t = position.y;
  vec3 p = mix(a, b, t);
  float depth = -p.z;
  float w = max(iA.w, 1.6 * depth / uRes.y);
  vec3 along = length(b - a) > 1e-4 ? normalize(b - a) : vec3(0., 1., 0.);
  vec3 side = normalize(vec3(-d.y, d.x, 0.));
  p += along * w * (2. * t - 1.) + side * w * position.x;
  vUv = vec2(position.x, t);
  vC = iC * min(1., 1.6 * iA.w / w);
  vDepth = depth;
  gl_Position = projectionMatrix * vec4(p, 1.);
}`;

const T_FS = /* glsl */ `
${G_FX}
varying vec2 vUv;
varying vec3 vC;
varying float vDepth;
void main() {
  if (sceneZ() < vDepth) discard;
  float k = exp(-4. * vUv.x * vUv.x) * smoothstep(0., .12, vUv.y) * smoothstep(1., .75, vUv.y);
  gl_FragColor = vec4(vC * k * cloudFade(vDepth), 0.);
}`;

// Glowing streaks, one instanced call, refilled every simulation step.
export class Tracers {
  constructor(scene, n = 700) {
    this.max = n;
    this.n = 0;
    const g = new InstancedBufferGeometry();
    g.setAttribute('position', new BufferAttribute(new Float32Array([-1, 0, 0, 1, 0, 0, 1, 1, 0, -1, 1, 0]), 3));
    g.setIndex([0, 1, 2, 0, 2, 3]);
    const attr = (name, size) => {
      const a = new InstancedBufferAttribute(new Float32Array(n * size), size);
      a.setUsage(DynamicDrawUsage);
      g.setAttribute(name, a);
      return a;
    };
    this.iA = attr('iA', 4);
    this.iB = attr('iB', 3);
    this.iC = attr('iC', 3);
    g.instanceCount = 0;
    this.geo = g;
    const m = new ShaderMaterial({
      vertexShader: T_VS, fragmentShader: T_FS, uniforms: shared(), transparent: true, depthTest: false, depthWrite: false,
      blending: CustomBlending, blendSrc: OneFactor, blendDst: OneFactor, side: DoubleSide,
    });
    this.mesh = new Mesh(g, m);
    this.mesh.frustumCulled = false;
    this.mesh.renderOrder = 4;
    if (scene) scene.add(this.mesh);
  }

  begin() { this.n = 0; }

  // A streak from a to b; ignored when the batch is full.
  put(ax, ay, az, bx, by, bz, w, r, g, b) {
    if (this.n >= this.max) return;
    const i = this.n++, A = this.iA.array, B = this.iB.array, C = this.iC.array;
    A[i * 4] = ax; A[i * 4 + 1] = ay; A[i * 4 + 2] = az; A[i * 4 + 3] = w;
    B[i * 3] = bx; B[i * 3 + 1] = by; B[i * 3 + 2] = bz;
    C[i * 3] = r; C[i * 3 + 1] = g; C[i * 3 + 2] = b;
  }

  end() {
    this.geo.instanceCount = this.n;
    upload(this.iA, this.n * 4);
    upload(this.iB, this.n * 3);
    upload(this.iC, this.n * 3);
  }
}

const R_VS = /* glsl */ `
attribute vec3 tang;
attribute vec4 aw; // width, alpha, side, u
varying float vA, vSide, vU, vDepth;
varying vec3 vW;
void main() {
  vec3 toCam = normalize(cameraPosition - position);
  vec3 t = length(tang) > 1e-5 ? tang : vec3(0., 0., 1.);
  vec3 s = cross(t, toCam);
  s = length(s) > 1e-6 ? normalize(s) : vec3(1., 0., 0.);
  vec3 p = position + s * aw.x * aw.z;
  vA = aw.y; vSide = aw.z; vU = aw.w; vW = p;
  vec4 mv = viewMatrix * vec4(p, 1.);
  vDepth = -mv.z;
  gl_Position = projectionMatrix * mv;
}`;

const R_FS = /* glsl */ `
${G_COMMON}
${G_FX}
varying float vA, vSide, vU, vDepth;
varying vec3 vW;
void main() {
  float n = texture(tD, vec2(.013 * vU, .12 * vSide)).r;
  float a = vA * (1. - vSide * vSide) * smoothstep(.25, .6, n + .12 - .15 * abs(vSide));
  a *= smoothstep(0., 2., sceneZ() - vDepth) * smoothstep(3., 14., vDepth) * cloudFade(vDepth);
  if (a < .002) discard;
  float m = sat(dot(normalize(vW - uCam), uSun));
  vec3 c = (uSunE * (.24 + .7 * pow(m, 5.)) + .8 * uAmb) / PI * 1.1;
  gl_FragColor = vec4(aerial(c, vW) * a, a);
}`;

let ribbonMat = null;
const RF = 6; // x, y, z, alpha, age, u

// A vapour or contrail ribbon of up to n points, newest first.
export class Ribbon {
  constructor(scene, n = 90) {
    this.n = n;
    this.m = 0;
    this.since = 0;
    this.pts = new Float32Array(n * RF);
    const g = new BufferGeometry();
    this.pos = new BufferAttribute(new Float32Array(n * 2 * 3), 3).setUsage(DynamicDrawUsage);
    this.tang = new BufferAttribute(new Float32Array(n * 2 * 3), 3).setUsage(DynamicDrawUsage);
    this.aw = new BufferAttribute(new Float32Array(n * 2 * 4), 4).setUsage(DynamicDrawUsage);
    g.setAttribute('position', this.pos);
    g.setAttribute('tang', this.tang);
    g.setAttribute('aw', this.aw);
    const idx = new Uint16Array(Math.max(0, n - 1) * 6);
    for (let i = 0; i < n - 1; i++) {
      const a = i * 2;
      idx.set([a, a + 1, a + 2, a + 1, a + 3, a + 2], i * 6);
    }
    g.setIndex(new BufferAttribute(idx, 1));
    g.setDrawRange(0, 0);
    this.geo = g;
    if (!ribbonMat) ribbonMat = new ShaderMaterial({ vertexShader: R_VS, fragmentShader: R_FS, uniforms: shared(), ...PREMUL, side: DoubleSide });
    this.mesh = new Mesh(g, ribbonMat);
    this.mesh.frustumCulled = false;
    this.mesh.renderOrder = 1;
    this.mesh.visible = false;
    this.scene = scene || null;
    if (scene) scene.add(this.mesh);
  }

  update(dt, x, y, z, alpha, w0, w1, life, step = 0.035) {
    const P = this.pts;
    for (let i = 0; i < this.m; i++) P[i * RF + 4] += dt;
    while (this.m > 0 && P[(this.m - 1) * RF + 4] > life) this.m--;
    this.since += dt;
    if (x !== null && x !== undefined) {
      if (this.since > step || this.m === 0) {
        const u = this.m ? P[5] + 7 : 0;
        const keep = Math.min(this.m, this.n - 1);
        P.copyWithin(RF, 0, keep * RF);
        this.m = keep + 1;
        P[5] = u;
        this.since = 0;
      }
      P[0] = x; P[1] = y; P[2] = z; P[3] = alpha; P[4] = 0;
    }
    const m = this.m, pos = this.pos.array, tg = this.tang.array, aw = this.aw.array;
    let any = false;
    for (let i = 0; i < m; i++) {
      const o = i * RF, pr = Math.max(0, i - 1) * RF, nx = Math.min(m - 1, i + 1) * RF;
      const k = Math.min(1, P[o + 4] / life);
      const w = w0 + (w1 - w0) * Math.sqrt(k);
      const a = P[o + 3] * (1 - k) * Math.min(1, i / 1.5 + 0.2);
      if (a > 0.004) any = true;
      for (let s = 0; s < 2; s++) {
        const v = i * 2 + s;
        pos[v * 3] = P[o]; pos[v * 3 + 1] = P[o + 1]; pos[v * 3 + 2] = P[o + 2];
        tg[v * 3] = P[pr] - P[nx]; tg[v * 3 + 1] = P[pr + 1] - P[nx + 1]; tg[v * 3 + 2] = P[pr + 2] - P[nx + 2];
        aw[v * 4] = w; aw[v * 4 + 1] = a; aw[v * 4 + 2] = s ? 1 : -1; aw[v * 4 + 3] = P[o + 5];
      }
    }
    upload(this.pos, m * 6);
    upload(this.tang, m * 6);
    upload(this.aw, m * 8);
    this.geo.setDrawRange(0, Math.max(0, m - 1) * 6);
    this.mesh.visible = m >= 2 && any;
  }

  shift(x, z) {
    const P = this.pts;
    for (let i = 0; i < this.m; i++) { P[i * RF] -= x; P[i * RF + 2] -= z; }
  }

  clear() {
    this.m = 0;
    this.since = 0;
    this.geo.setDrawRange(0, 0);
    this.mesh.visible = false;
  }

  dispose() {
    if (this.mesh.parent) this.mesh.parent.remove(this.mesh);
    this.geo.dispose();
    this.scene = null;
    this.m = 0;
  }
}
