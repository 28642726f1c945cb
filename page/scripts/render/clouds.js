// The cloud layer's shared camera and march uniforms. The sky pass reads the
// camera slots too, so one camera drives both.
// The cloud march, accumulation and composite join this module with makeClouds.
import { Matrix4, Vector2 } from 'three';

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
