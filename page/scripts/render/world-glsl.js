// Shader text of the terrain, the conifers, the sky pass and the environment
// map. Each is appended to G_COMMON (and the terrain's fragment stage to G_BASE).

// Height of the field at world xz from one mip of tH, mixed bilinearly by hand;
// the forest density formula shared with forestAt.
export const G_TERR = /* glsl */ `
uniform sampler2D tH, tN, tS, tS_;
float hMip(vec2 w, int l) {
  vec2 p = (w / 20. + .5) / exp2(float(l)) - .5;
  vec2 f = floor(p), t = p - f;
  int m = (2048 >> l) - 1;
  ivec2 i0 = ivec2(f) & m, i1 = (ivec2(f) + 1) & m;
  float h00 = texelFetch(tH, i0, l).r, h10 = texelFetch(tH, ivec2(i1.x, i0.y), l).r;
  float h01 = texelFetch(tH, ivec2(i0.x, i1.y), l).r, h11 = texelFetch(tH, i1, l).r;
  return mix(mix(h00, h10, t.x), mix(h01, h11, t.x), t.y);
}
vec2 fieldUv(vec2 w) { return (w / 20. + .5) / 2048.; }
float forest(float h, float ny, float q) {
  return (1. - smoothstep(1300., 1780., h + (q - .5) * 620.)) * smoothstep(.62, .76, ny) *
    smoothstep(832., 850., h) * smoothstep(.34, .52, q);
}
`;

export const TERRAIN_VS = /* glsl */ `
${G_TERR}
uniform vec2 uOrg;
uniform float uSp, uL;
out vec3 vP;
void main() {
  vec2 g = position.xy;
  vec2 w = uOrg + (g - 80.) * uSp;
  vec2 m = abs(w - uCam.xz) / (80. * uSp);
  float a = smoothstep(.70, .94, max(m.x, m.y));
  w -= fract(g * .5) * 2. * uSp * a;  // odd vertices slide onto their even neighbour at the rim
  int l = int(uL + .5);
  float h = mix(hMip(w, max(l - 1, 0)), hMip(w, l), a);
  float nf = 1. - smoothstep(1200., 4000., length(vec3(w.x, h, w.y) - uCam));
  if (nf > 0.) {
    float ny = textureLod(tS_, fieldUv(w), 1.).g;
    float r = textureLod(tD, w / 310., 1.).g;
    h += (r - .45) * 22. * (1. - smoothstep(.62, .86, ny)) * nf;
  }
  vP = vec3(w.x, h, w.y);
  gl_Position = projectionMatrix * viewMatrix * vec4(vP, 1.);
}
`;

export const TERRAIN_FS = /* glsl */ `
${G_TERR}
uniform sampler2D tShadow;
uniform mat4 uShM;
uniform float uShOn;
in vec3 vP;
layout(location = 0) out vec4 oC;
vec2 slope2(vec4 t) { return (t.xy - .5) * 2.; }
float unpackDepth(vec4 v) {
  return dot(v, vec4(255. / 256. / vec3(1., 256., 65536.), 1. / 16777216.));
}
float sharpShadow(vec3 P) {
  vec4 s = uShM * vec4(P, 1.);
  vec3 q = s.xyz / s.w;
  if (any(lessThan(q, vec3(.002))) || any(greaterThan(q, vec3(.998)))) return 1.;
  float turn = hash12(gl_FragCoord.xy) * 6.28, lit = 0.;
  for (int k = 0; k < 12; k++) {
    float r = sqrt((float(k) + .5) / 12.) * 1.7 / 2048., a = 2.4 * float(k) + turn;
    lit += unpackDepth(texture(tShadow, q.xy + r * vec2(cos(a), sin(a)))) >= q.z - .0012 ? 1. : 0.;
  }
  float edge = min(min(q.x, 1. - q.x), min(q.y, 1. - q.y));
  return mix(1., lit / 12., smoothstep(0., .06, edge));
}
void main() {
  vec3 P = vP;
  vec3 view = uCam - P;
  float d = length(view);
  vec3 V = view / max(d, 1e-3);
  vec2 uv = fieldUv(P.xz);
  vec4 tn = texture(tN, uv), ts = texture(tS, uv);
  vec3 n = vec3(tn.r * 2. - 1., 0., tn.g * 2. - 1.);
  n.y = sqrt(max(.02, 1. - n.x * n.x - n.z * n.z));
  float sunVis = tn.a, occ = tn.b, ny = ts.g, snowBias = ts.r;

  vec4 a = texture(tD, P.xz / 2560.), b = texture(tD, P.zx / 640. + .31);
  vec4 c = texture(tD, P.xz / 150.), e = texture(tD, P.xz / 31.);
  vec2 vp = abs(n.x) > abs(n.z) ? P.zy : P.xy;
  vec4 vr = texture(tD, vp / vec2(420., 300.)), vr2 = texture(tD, vp / vec2(74., 60.));

  float nz = (a.r - .5) * .24 + (b.g - .45) * .34 + (c.g - .45) * .20 + (vr.g - .45) * .22;
  float snow = smoothstep(-.055, .055, ny - .715 + nz + (snowBias - .5) * .22 + .05 * smoothstep(2300., 3300., P.y));

  vec2 r1 = slope2(texture(tDN, P.xz / 640.)), r2 = slope2(texture(tDN, P.zx / 150.)).yx;
  vec2 pr = r1 * 1.5 + r2 * 1.5 + slope2(texture(tDN, P.xz / 31.)) + slope2(texture(tDN, vp / vec2(74., 60.))) * .9;
  vec2 ps = slope2(texture(tDN, P.xz / 420.).baba) * .34 + slope2(texture(tDN, P.xz / 70.).baba) * .24 +
    slope2(texture(tDN, P.xz / 9.).baba) * .14 + .22 * (r1 + r2);
  if (d < 140.)
    ps += (slope2(texture(tDN, P.xz / 2.3).baba) + .5 * slope2(texture(tDN, P.zx / .71).baba)) * .16 * (1. - d / 140.);
  vec2 bump = mix(pr, ps, snow) * .35;
  vec3 N = normalize(n - vec3(bump.x, 0., bump.y));

  float st = P.y + (a.r - .5) * 260. + (b.r - .5) * 70.;
  float band = .6 * texture(tD, vec2(st / 330., .37)).r + .4 * texture(tD, vec2(st / 60., .71)).r;
  vec3 rock = mix(vec3(.052, .050, .050), vec3(.185, .160, .138),
    sat((band - .5) * 2.2 + .42 + (vr2.g - .45) * .7 + (c.r - .5) * .5));
  rock *= .55 + .9 * vr.g * (.5 + e.g);
  rock = mix(rock, vec3(.55, .58, .62), .22 * smoothstep(.45, .85, .6 * c.r + .4 * e.r + .25 * N.y));
  vec3 albedo = mix(rock, vec3(.80, .835, .875) * (.93 + .1 * (c.r + e.r - 1.)), snow);

  float fo = forest(P.y, ny, .55 * a.r + .45 * b.r);
  float cr = texture(tD, P.xz / 300.).b, crA = texture(tD, P.zx / 170.).b;
  float cover = sat(smoothstep(1.02 - .95 * fo, 1.15 - .75 * fo, .62 * cr + .5 * crA));
  cover = mix(cover, .78 * fo, smoothstep(3000., 15000., d)) * mix(.05, 1., smoothstep(40., 650., d));
  vec3 tree = mix(vec3(.014, .022, .015), vec3(.10, .115, .115), sat(.75 * crA - .12 + .2 * a.r));
  albedo = mix(albedo, tree, .93 * cover);
  N = normalize(mix(N, normalize(n + vec3(0., .5, 0.)), .6 * cover));

  float ice = smoothstep(834., 826., P.y) * smoothstep(.55, .68, .6 * a.r + .4 * b.r + (c.r - .5) * .25);
  albedo = mix(albedo, vec3(.30, .40, .47), .7 * ice);

  float shadow = 1.;
  basePaint(P, d, b, e, albedo, shadow, ice);
  if (uShOn > .5 && d < 160.) shadow *= sharpShadow(P);
  float sh = sunVis * cloudShadow(P) * shadow;
  float ao = mix(occ, 1., .1);

  float nl = dot(N, uSun);
  float df = mix(sat(nl), sat((nl + .12) / 1.12), snow);
  vec3 E = uSunE * df * sh + uAmb * ao * (.62 + .38 * N.y) + uSunE * vec3(.75, .82, .9) * .055 * ao * (1.2 - N.y);
  if (uPN > 0) E += plit(P, N);
  vec3 col = albedo * E / PI;

  vec3 hv = normalize(uSun + V);
  col += uSunE * sh * pow(sat(dot(N, hv)), mix(14., 90., ice)) * mix(mix(.006, .022, snow), .30, ice) * (1. - cover);
  if (d < 900.) {
    float g = texture(tD, P.xz / 7. + fract(V.xz * 3.)).a * texture(tD, P.zx / 5.3).a;
    col += uSunE * sh * snow * (1. - cover) * smoothstep(.93, .99, g) * .35 * (1. - d / 900.);
  }
  oC = vec4(aerial(col, P), 1.);
}
`;

// Placement shared by both conifer kinds: each instance finds its 20 m cell
// around the camera, its jitter, size and forest density.
const G_PLACE = /* glsl */ `
${G_TERR}
uniform float uNearT;
in vec2 off;
out vec3 vP, vN, vL;
out float vSun, vY, vR3;
bool place(float nearOnly, out vec3 wp, out float size, out float r3) {
  vec2 c = floor(uCam.xz / 20.) + off;
  vec2 id = mod(c, 2048.);
  float r = hash12(id), r2 = hash12(id + 71.3);
  r3 = hash12(id + 13.7);
  vec2 w = (c + vec2(r2, r3)) * 20.;
  float h = hMip(w, 0) - 1.;
  float ny = textureLod(tS_, fieldUv(w), 0.).g;
  float q = .55 * textureLod(tD, w / 2560., 0.).r + .45 * textureLod(tD, w.yx / 640. + .31, 0.).r;
  float f = forest(h + 1., ny, q);
  float dist = length(w - uCam.xz);
  size = (13. + 13. * r2);
  wp = vec3(w.x, h, w.y);
  bool keep = r <= .95 * f && abs(h - uCam.y) < 1500.;
  if (nearOnly > .5) return keep && dist < uNearT;
  size *= 1. - smoothstep(1100., 1390., dist);
  return keep && dist >= uNearT && size > .01;
}
void standAt(vec3 wp, float size, float r3, float lean) {
  float a = r3 * 6., ca = cos(a), sa = sin(a);
  vec3 lp = position;
  vec3 rp = vec3(ca * lp.x - sa * lp.z, lp.y, sa * lp.x + ca * lp.z);
  vP = wp + rp * size;
  vN = normalize(vec3(rp.x, lean, rp.z));
  vL = lp;
  vY = lp.y;
  vR3 = r3;
  vSun = texture(tN, fieldUv(wp.xz)).a * cloudShadow(vP);
  gl_Position = projectionMatrix * viewMatrix * vec4(vP, 1.);
}
`;

export const TREE_VS = /* glsl */ `
${G_PLACE}
void main() {
  vec3 wp; float size, r3;
  if (!place(0., wp, size, r3)) { gl_Position = vec4(2., 2., 2., 1.); return; }
  standAt(wp, size, r3, .09);
}
`;

export const TREE_FS = /* glsl */ `
in vec3 vP, vN, vL;
in float vSun, vY, vR3;
layout(location = 0) out vec4 oC;
void main() {
  vec3 n = normalize(vN);
  float g = texture(tD, vP.xz * .35 + vP.y * .21).r;
  float sn = smoothstep(.46, .60, g + .2 * n.y + .04);
  vec3 albedo = mix(vec3(.014, .024, .014), vec3(.62, .66, .70), .55 * sn);
  vec3 L = uSunE * sat(.75 * dot(n, uSun) + .25) * vSun + uAmb * (.3 + .7 * vY);
  if (uPN > 0) L += plit(vP, n);
  oC = vec4(aerial(albedo / PI * L, vP), 1.);
}
`;

export const FIR_VS = /* glsl */ `
${G_PLACE}
in float e;
out float vE;
void main() {
  vec3 wp; float size, r3;
  if (!place(1., wp, size, r3)) { gl_Position = vec4(2., 2., 2., 1.); return; }
  vE = e;
  standAt(wp, size, r3, .16);
}
`;

export const FIR_FS = /* glsl */ `
in vec3 vP, vN, vL;
in float vSun, vY, vR3, vE;
layout(location = 0) out vec4 oC;
void main() {
  float dist = length(vP - uCam);
  if (dist < 5. && hash12(gl_FragCoord.xy) > (dist - 1.5) / 3.5) discard;  // nothing solid right at the eye
  vec3 n = normalize(vN);
  float e = vE;
  vec3 albedo;
  if (e < -.5) {
    albedo = vec3(.035, .026, .019);
  } else {
    float an = 24. * atan(vL.z, vL.x) + 5. * texture(tD, vP.xz * .21).r + 9. * vR3;
    float cut = max(abs(fract(an + .9 * e) - .5) * 2., .9 * abs(fract(2.7 * an - 2.6 * e + .8 * vP.y) - .5) * 2.);
    if (e > .05 && cut < 1.02 * e * e - .06) discard;
    float g = .5 * texture(tD, vP.xz * .35 + vP.y * .21).r + .3 * texture(tD, vP.zx * 1.3).g +
      .2 * texture(tD, vP.xz * 4.1 + vP.y).r;
    // Snow lies in clumps on the upper faces (the fans wind clockwise seen from above).
    float sn = smoothstep(.50, .68, g + .1 * n.y) * (gl_FrontFacing ? .10 : .55);
    albedo = mix(vec3(.014, .024, .014), vec3(.62, .66, .70), sn) * mix(.45, 1.15, e);
  }
  vec3 L = uSunE * sat(.75 * dot(n, uSun) + .25) * vSun + uAmb * (.3 + .7 * vY);
  if (uPN > 0) L += plit(vP, n);
  oC = vec4(aerial(albedo / PI * L, vP), 1.);
}
`;

// The sky's procedural layers over the baked scattering.
export const G_SKY = /* glsl */ `
vec3 h33(vec3 p) {
  p = fract(p * vec3(.1031, .1030, .0973));
  p += dot(p, p.yxz + 33.33);
  return fract((p.xxy + p.yxx) * p.zyx);
}
vec3 starLayer(vec3 d, float scale, float thr, float fall) {
  vec3 p = d * scale, cell = floor(p);
  vec3 h = h33(cell);
  if (h.x <= thr) return vec3(0.);
  vec3 at = cell + .5 + (h33(cell + 17.) - .5) * .5;
  float r = length(p - at);
  float k = (h.x - thr) / (1. - thr);
  float b = 3.2 * pow(k, 7.) + .10;
  vec3 col = mix(vec3(1., .82, .62), vec3(.72, .84, 1.), h.y);
  return col * b * exp(-fall * r * r) * (.8 + .2 * sin(uTime * (3. + 5. * h.z) + 999. * h.y));
}
vec3 stars(vec3 d) {
  vec3 s = starLayer(d, 95., .985, 150.) + starLayer(d, 210., .972, 70.);
  vec3 pole = normalize(vec3(.35, .52, -.78));
  float g = dot(d, pole);
  vec3 t1 = normalize(cross(pole, vec3(0., 1., 0.))), t2 = cross(pole, t1);
  vec2 q = vec2(atan(dot(d, t2), dot(d, t1)) / 6.2831853, g);
  float tex = texture(tD, q * vec2(3., 1.4)).r * texture(tD, q * vec2(11., 5.) + .3).r * 2.2;
  float lane = 1. - .75 * exp(-260. * g * g) * smoothstep(.35, .6, texture(tD, q * vec2(6., 2.) + .7).r);
  s += vec3(.50, .55, .72) * .05 * exp(-16. * g * g) * tex * lane;
  return s;
}
vec3 aurora(vec3 d) {
  if (d.y < .03) return vec3(0.);
  vec3 acc = vec3(0.);
  for (int i = 0; i < 28; i++) {
    float fi = float(i);
    float t = (1. + .022 * pow(fi, 1.35)) / (1.6 * d.y + .22);
    vec2 q = d.xz * t * .9 + vec2(.013, .004) * uTime;
    q += .12 * (texture(tD, q * .11 + uTime * .002).rg - .5);
    float n = texture(tD, q * vec2(.16, .05)).r;
    float curtain = smoothstep(1. / 13., 0., abs(n - .5));
    float hf = fi / 27.;
    vec3 col = hf < .5 ? mix(vec3(.10, 1., .42), vec3(.12, .62, .72), hf * 2.) : mix(vec3(.12, .62, .72), vec3(.62, .16, .80), hf * 2. - 1.);
    col *= curtain * exp(-2.3 * hf) * (i < 2 ? .4 : 1.);
    acc = mix(acc, col, .6);
  }
  return acc * .34 * smoothstep(.03, .22, d.y);
}
vec3 skyCol(vec3 d, float disc) {
  vec3 c = skyLut(d);
  float m = dot(d, uSun);
  if (d.y > .01) {
    vec2 q = (uCam.xz + d.xz * (9500. - uCam.y) / d.y) / 38000.;
    q += .05 * texture(tD, q).rg;
    float a = .62 * texture(tD, q * vec2(1., .33)).r + .26 * texture(tD, q * vec2(3.1, .9)).r +
      .12 * texture(tD, q * vec2(9., 3.)).r;
    a = smoothstep(.52, .80, a) * smoothstep(.02, .2, d.y) * .38;
    c = mix(c, uSunE * (.055 + .10 * pow(sat(m), 6.)) + .5 * c, a);
  }
  float oc = sat(.9 * (uHaz - 1.));
  if (oc > .01) {
    vec2 q = (uCam.xz + d.xz * (9000. - uCam.y) / max(d.y, .06)) / 26000. + uTime * .0004;
    float nse = .6 * texture(tD, q).r + .4 * texture(tD, q * 3.7).r;
    vec3 deck = (.30 * uAmb + .018 * uSunE) * (.35 + 1.3 * nse) * (1. + .8 * pow(sat(m), 4.));
    c = mix(c, deck, .94 * oc * smoothstep(-.02, .10, d.y));
    disc *= 1. - .96 * oc;
  }
  if (uNight > .01) {
    c += stars(d) * disc * uNight * uNight * smoothstep(-.02, .12, d.y);
    if (uAur > .01) c += aurora(d) * uAur;
    vec3 t1 = normalize(cross(uSun, vec3(0., 1., 0.))), t2 = cross(t1, uSun);
    vec2 face = vec2(dot(d, t1), dot(d, t2)) * 13. + .37;
    float md = smoothstep(.99984, .999862, m) * disc;
    c += md * vec3(5.2, 5.4, 5.6) * (.34 + .95 * smoothstep(.30, .62, textureLod(tD, face, 1.).r)) * uNight;
    c += uSunE * (.55 * pow(sat(m), 2400.) + .16 * pow(sat(m), 260.)) * uNight;
  }
  c += disc * (1. - uNight) * uSunE * (220. * smoothstep(.99994, .999965, m) + 1.3 * pow(sat(m), 900.) + .10 * pow(sat(m), 90.));
  return c;
}
`;

export const SKY_FS = /* glsl */ `
uniform mat4 uInvP, uCamW;
in vec2 vUv;
layout(location = 0) out vec4 oC;
void main() {
  vec4 v = uInvP * vec4(vUv * 2. - 1., 1., 1.);
  vec3 d = normalize(mat3(uCamW) * (v.xyz / v.w));
  oC = vec4(skyCol(d, 1.), 1.);
}
`;

export const ENV_VS = /* glsl */ `
out vec3 vD;
void main() {
  vD = position;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.);
}
`;

export const ENV_FS = /* glsl */ `
in vec3 vD;
layout(location = 0) out vec4 oC;
void main() {
  vec3 d = normalize(vD);
  vec3 c;
  if (d.y >= 0.) c = skyCol(d, 0.);
  else {
    vec3 ground = (.10 * uSunE + .55 * uAmb) / PI * vec3(.8, .85, .95);
    c = mix(uHor, ground, smoothstep(0., .35, -d.y));
  }
  if (d.y > -.5 && d.y < .03) {
    float az = atan(d.z, d.x) / 6.2831853;
    float nse = texture(tD, vec2(az * 3., d.y * 2.)).r * .7 + texture(tD, vec2(az * 11., d.y * 5.)).r * .3;
    float band = smoothstep(-.5, -.3, d.y) * (1. - smoothstep(-.02 + .05 * nse, .03, d.y));
    c = mix(c, c * (.4 + nse), .8 * band);
  }
  oC = vec4(c, 1.);
}
`;
