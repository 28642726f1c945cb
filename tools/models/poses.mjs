// The pilot's recorded poses: two cycles (walk, run) and seven still poses, as
// Euler angles per bone turned into the file's 16-bit quaternions. Rest rotations
// are all zero, so each angle turns a bone about its own joint in model axes:
// +x swings a leg or arm forward and bends an elbow, −x bends a knee; the left
// side's angles mirror to the right.
import { TAU } from './shapes.mjs';
import { skeleton } from './pilot.mjs';

const BONES = skeleton();

function quat([x, y, z]) {
  // Euler XYZ to a quaternion, as three.js composes them.
  const c1 = Math.cos(x / 2), c2 = Math.cos(y / 2), c3 = Math.cos(z / 2);
  const s1 = Math.sin(x / 2), s2 = Math.sin(y / 2), s3 = Math.sin(z / 2);
  return [s1 * c2 * c3 + c1 * s2 * s3, c1 * s2 * c3 - s1 * c2 * s3, c1 * c2 * s3 + s1 * s2 * c3, c1 * c2 * c3 - s1 * s2 * s3];
}

// Both sides from one description: the left bones take L, the right ones R with
// y and z turned the other way.
function sided(o, L, R) {
  for (const [k, v] of Object.entries(L)) o[k + 'L'] = v;
  for (const [k, v] of Object.entries(R)) o[k + 'R'] = [v[0], -v[1], -v[2]];
  return o;
}

const S = Math.sin, C = Math.cos;
// Each pose: (phase) -> { bone: [x, y, z] Euler angles }, root offset y.
const POSES = {
  stand: () => [sided({ spine: [0.02, 0, 0], head: [0.03, 0, 0] },
    { arm: [0.04, 0, -0.07], fore: [0.18, 0, 0], hand: [0, 0.1, 0.05], thigh: [0.02, 0, -0.03], shin: [-0.03, 0, 0], foot: [0.01, 0, 0.03] },
    { arm: [0.04, 0, -0.07], fore: [0.18, 0, 0], hand: [0, 0.1, 0.05], thigh: [0.02, 0, -0.03], shin: [-0.03, 0, 0], foot: [0.01, 0, 0.03] }), 0],
  walk: (p) => gait(p, { swing: 0.42, knee: 1.05, arm: 0.36, elbow: 0.32, lean: 0.04, bob: 0.035, twist: 0.09 }),
  run: (p) => gait(p, { swing: 0.68, knee: 1.75, arm: 0.62, elbow: 1.35, lean: 0.2, bob: 0.06, twist: 0.16, lift: 0.2 }),
  kneel: () => [{ hips: [-0.05, 0, 0], spine: [0.12, 0, 0], chest: [0.06, 0, 0], head: [0.0, 0, 0],
    thighL: [1.1, 0, -0.1], shinL: [-1.12, 0, 0], footL: [0.02, 0, 0.05],
    thighR: [-0.28, 0, 0.05], shinR: [-1.45, 0, 0], footR: [0.85, 0, 0], toeR: [-0.6, 0, 0],
    armL: [0.55, 0, -0.12], foreL: [0.9, 0, 0.1], armR: [0.1, 0, 0.1], foreR: [0.4, 0, 0] }, -0.2441],
  hang: () => [sided({ spine: [0.05, 0, 0], head: [0.15, 0, 0] },
    { clav: [0, 0, -0.12], arm: [0.9, 0, -2.35], fore: [0.9, 0.3, 0.3], hand: [0, 0, 0.2], thigh: [0.22, 0, -0.06], shin: [-0.32, 0, 0], foot: [-0.45, 0, 0] },
    { clav: [0, 0, -0.12], arm: [0.9, 0, -2.35], fore: [0.9, 0.3, 0.3], hand: [0, 0, 0.2], thigh: [0.12, 0, -0.05], shin: [-0.18, 0, 0], foot: [-0.4, 0, 0] }), 0],
  sit: () => [sided({ spine: [0.08, 0, 0], chest: [0.02, 0, 0], head: [-0.06, 0, 0] },
    { arm: [0.5, 0, -0.15], fore: [0.85, 0, 0.12], hand: [0, 0, 0.1], thigh: [1.52, 0, -0.1], shin: [-1.45, 0, 0.05], foot: [-0.1, 0, 0] },
    { arm: [0.62, 0, -0.12], fore: [0.72, 0, 0.05], hand: [0, 0, 0.1], thigh: [1.5, 0, -0.08], shin: [-1.4, 0, 0.05], foot: [-0.05, 0, 0] }), 0],
  fall: () => [sided({ hips: [-1.5, 0, 0], spine: [-0.12, 0, 0], chest: [-0.1, 0, 0], neck: [-0.3, 0, 0], head: [-0.35, 0, 0] },
    { clav: [0, 0, 0.1], arm: [0.2, 0.3, -1.45], fore: [0.0, 0.2, -1.1], hand: [0, 0, 0.2], thigh: [-0.1, 0, -0.35], shin: [-0.75, 0, 0], foot: [-0.6, 0, 0] },
    { clav: [0, 0, 0.1], arm: [0.2, 0.3, -1.45], fore: [0.0, 0.2, -1.1], hand: [0, 0, 0.2], thigh: [-0.1, 0, -0.35], shin: [-0.75, 0, 0], foot: [-0.6, 0, 0] }), -0.7967],
  wave: () => [sided({ spine: [0.0, 0, 0.03], chest: [0, 0, 0.04], head: [0.05, 0, -0.08] },
    { arm: [0.05, 0, -0.08], fore: [0.2, 0, 0], thigh: [0.02, 0, -0.05], shin: [-0.02, 0, 0] },
    { clav: [0, 0, -0.2], arm: [0.25, 0, -2.55], fore: [0.2, 0.6, 0.9], hand: [0, 0, 0.3], thigh: [0.02, 0, -0.07], shin: [-0.03, 0, 0] }), 0],
  guard: () => [sided({ spine: [0.0, 0, 0], head: [0.05, 0, 0] },
    { arm: [0.3, 0, 0.1], fore: [0.95, 0, 0.62], hand: [0, 0.3, 0.15], thigh: [0.0, 0, -0.16], shin: [-0.04, 0, 0], foot: [0, 0, 0.15] },
    { arm: [0.3, 0, 0.1], fore: [0.95, 0, 0.62], hand: [0, 0.3, 0.15], thigh: [0.0, 0, -0.16], shin: [-0.04, 0, 0], foot: [0, 0, 0.15] }), 0],
};

// A walking or running cycle at phase p (0..1): the left leg leads at p = 0.25.
function gait(p, o) {
  const leg = (ph) => {
    const a = TAU * ph;
    const swing = Math.max(0, C(a));
    const thigh = o.swing * S(a) + (o.lift || 0) * swing;
    const knee = -(0.08 + o.knee * swing ** 1.6 + (o.lift ? 0.25 : 0));
    // The foot stays near level on the ground and pushes off behind.
    const foot = -0.6 * (thigh + knee) * (1 - swing) + 0.25 * swing + (S(a) < -0.6 ? -0.3 * (-S(a) - 0.6) : 0);
    return { thigh: [thigh, 0, -0.03], shin: [knee, 0, 0], foot: [foot, 0, 0.02] };
  };
  const armOf = (ph) => ({ arm: [-o.arm * S(TAU * ph) + (o.lift ? 0.15 : 0.03), 0, -0.1], fore: [o.elbow + 0.15 * Math.max(0, -S(TAU * ph)), 0, 0], hand: [0, 0.1, 0.05] });
  const L = { ...leg(p), ...armOf(p) }, R = { ...leg(p + 0.5), ...armOf(p + 0.5) };
  const base = { hips: [0, -o.twist * 0.5 * S(TAU * p), 0], spine: [-o.lean, 0, 0], chest: [0, o.twist * S(TAU * p), 0], head: [o.lean * 0.6, 0, 0] };
  const y = -o.bob * (0.5 + 0.5 * C(2 * TAU * (p - 0.25))) * 1.0;
  return [sided(base, L, R), y];
}

const CLIPS = { run: [24, 0.733, 3.64], walk: [24, 0.8, 2.93], stand: [1, 1, 0], kneel: [1, 1, 0], hang: [1, 1, 0],
  sit: [1, 1, 0], fall: [1, 1, 0], wave: [1, 1, 0], guard: [1, 1, 0] };

export function clips() {
  const out = {};
  for (const [name, [n, dur, speed]] of Object.entries(CLIPS)) {
    const q = new Int16Array(n * BONES.length * 4), y = [];
    for (let f = 0; f < n; f++) {
      const [pose, dy] = POSES[name](f / n);
      y.push(Math.round(dy * 1e4) / 1e4);
      BONES.forEach((b, i) => {
        const e = quat(pose[b.n] || [0, 0, 0]);
        for (let k = 0; k < 4; k++) q[(f * BONES.length + i) * 4 + k] = Math.round(e[k] * 32767);
      });
    }
    out[name] = { n, dur, speed, y, q: Buffer.from(q.buffer).toString('base64') };
  }
  return out;
}

