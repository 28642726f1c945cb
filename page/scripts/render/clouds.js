// The cloud layer's shared camera and march uniforms. The sky pass reads the
// camera slots too, so one camera drives both.
// The cloud march, accumulation and composite join this module with makeClouds.
import { Matrix4, Vector2 } from 'three';
import { full } from './gl.js';

export const V = {
  uInvP: { value: new Matrix4() },
  uCamW: { value: new Matrix4() },
  uPrevVP: { value: new Matrix4() },
  tCur: { value: null },
  tCurZ: { value: null },
  tHist: { value: null },
  tHistZ: { value: null },
  tScene: { value: null },
  uReset: { value: 1 },
  uSteps: { value: 60 },
  uSee: { value: 1 },
  uLow: { value: new Vector2(1, 1) },
};

// Stand-in for the cloud layer until the march is built: no clouds are drawn and
// the composite copies the scene as it is.
export function makeClouds() {
  let copy = null;
  return {
    resize(w, h) {
      V.uLow.value.set(Math.max(2, Math.floor(w)), Math.max(2, Math.floor(h)));
      V.uReset.value = 1;
    },
    render() { V.uReset.value = 0; },
    composite(renderer, scene, target) {
      if (!copy) {
        copy = full(`uniform sampler2D tScene; layout(location = 0) out vec4 oC;
          void main() { oC = texelFetch(tScene, ivec2(gl_FragCoord.xy), 0); }`, { tScene: V.tScene });
      }
      V.tScene.value = scene;
      copy.draw(renderer, target);
    },
  };
}
