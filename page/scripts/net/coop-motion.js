// Remote jets between reports: each report leaves a target in `p.net` (position next to
// own jet, attitude, when it was heard), and every simulation step moves the jet on by
// its velocity and blends it toward where the report says it is by now. The world's
// re-centring moves `p.net.p` with everything else. Nothing here allocates after a
// plane's first report.
import { Vector3, Quaternion } from 'three';
import { S } from '../core/state.js';
import { clamp, ease, near } from '../core/math.js';

// How far ahead of a report a jet is extrapolated, and how far off it may drift before
// it jumps.
export const AHEAD = 0.6;
export const JUMP = 400;

const _aim = new Vector3();
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

export const now = () => performance.now();

// The plane's motion target, made on first use and then reused.
export function target(p) {
  let n = p.net;
  if (!n) n = p.net = { p: new Vector3(), q: new Quaternion(), t: -1, seen: 0, moving: false };
  return n;
}

// A motion report: position (x and z brought next to own jet), attitude (normalised;
// a quaternion of no length keeps the last one), heard now.
export function report(p, x, y, z, qx, qy, qz, qw, t = now()) {
  const n = target(p);
  const me = S.me;
  const cx = clamp(x, -1e7, 1e7), cz = clamp(z, -1e7, 1e7);
  n.p.set(me && me !== p ? near(cx, me.pos.x) : cx, clamp(y, -1000, 60000), me && me !== p ? near(cz, me.pos.z) : cz);
  const l = Math.sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (l > 1e-6 && fin(l)) n.q.set(qx / l, qy / l, qz / l, qw / l);
  else if (n.t < 0) n.q.copy(p.q);
  n.t = t;
  n.seen = t;
  return n;
}

export function follow(p, dt, t = now()) {
  const n = p.net;
  if (!n || n.t < 0) {
    p.pos.addScaledVector(p.vel, dt);
    return;
  }
  const age = clamp((t - n.t) / 1000, 0, AHEAD);
  _aim.copy(n.p).addScaledVector(p.vel, age);
  if (p.pos.distanceToSquared(_aim) > JUMP * JUMP) p.pos.copy(_aim);
  else {
    p.pos.addScaledVector(p.vel, dt);
    p.pos.lerp(_aim, ease(9, dt));
  }
  p.q.slerp(n.q, ease(12, dt));
  p.q.normalize();
  if (typeof p.axes === 'function') p.axes();
  p.burn += ((p.netBurn ? 1 : 0) - p.burn) * ease(4, dt);
  const F = p.craft && p.craft.flight;
  const k = F && fin(F.aoa) ? F.aoa : 0;
  p.aoa = clamp(f0(p.g) * k, 0, 0.2);
  const sh = p.J && p.J.shade;
  if (sh) {
    const v = clamp(1 - f0(p.hp) / 100, 0, 1);
    if (sh.scar && typeof sh.scar === 'object') sh.scar.value = v; else sh.scar = v;
  }
  if (p.gun && !p.gs && p.arms && typeof p.arms.echo === 'function') p.arms.echo(dt);
}

const f0 = (v) => (fin(v) ? v : 0);
