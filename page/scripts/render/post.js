// Post-processing: exposure and film response from the composited picture to the
// screen. Stand-in until the full chain (bloom, blur, glare, vision modes, looks)
// is built: a plain tone map with vignette, fade and letterbox.
import { Vector2, Vector3, Vector4 } from 'three';
import { full } from './gl.js';

export const PU = {
  tIn: { value: null }, tBloom: { value: null },
  uSunS: { value: new Vector3() }, uExp: { value: 0.37 }, uG: { value: 0 }, uRed: { value: 0 },
  uHit: { value: 0 }, uHeatA: { value: new Vector2() }, uHeatB: { value: new Vector2() },
  uHeat: { value: 0 }, uBlur: { value: 1 }, uFade: { value: 1 }, uMode: { value: 0 }, uIce: { value: 0 },
  uBar: { value: 0 }, uDof: { value: 0 }, uFoc: { value: 100 }, uRet: { value: 0 }, uAsp: { value: 1 },
  uLk: { value: 0 }, uDim: { value: 1 }, uCut: { value: 1 }, uLA: { value: new Vector4() },
  uLB: { value: new Vector3(1, 1, 1) }, uLC: { value: new Vector3(1, 1, 1) }, uLD: { value: new Vector4() },
};

const FS = /* glsl */ `
in vec2 vUv;
uniform sampler2D tIn;
uniform float uExp, uFade, uBar, uG, uDim, uCut;
layout(location = 0) out vec4 oC;
vec3 film(vec3 x) {
  // A smooth shoulder that keeps hues: the full film response comes with the chain.
  x = max(x, 0.);
  vec3 a = x * (2.51 * x + .03), b = x * (2.43 * x + .59) + .14;
  return clamp(a / b, 0., 1.);
}
void main() {
  vec3 c = texture(tIn, vUv).rgb * uExp * uDim;
  c = film(c);
  vec2 q = vUv - .5;
  c *= 1. - .35 * dot(q, q) * 2. - .8 * uG * smoothstep(.1, .7, length(q));
  c = pow(c, vec3(1. / 2.2));
  c *= uFade * uCut;
  if (abs(vUv.y - .5) > .5 - uBar) c = vec3(0.);
  oC = vec4(c, 1.);
}
`;

export function makePost() {
  let pass = null;
  return {
    resize() {},
    render(renderer, source, w, h, out = null) {
      if (!pass) pass = full(FS, PU);
      PU.tIn.value = source && source.texture ? source.texture : source;
      pass.draw(renderer, out);
    },
  };
}
