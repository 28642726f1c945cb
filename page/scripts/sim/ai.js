// Computer pilots. Stand-in until the computer pilots are built: no targets, and
// every computer-flown jet holds its course with wings level.
import { S } from '../core/state.js';
import { t1 } from '../core/math.js';

export function chooseTarget() { return null; }

export function think(p, dt) {
  t1.set(p.f.x, 0, p.f.z);
  if (t1.lengthSq() < 1e-6) t1.set(0, 0, -1);
  t1.normalize();
  p.steer(dt, t1, 0.3, false, false, 1.5);
}

export function order2() { return S.order; }
