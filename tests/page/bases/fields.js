// Synthetic height fields for the slide and base tests, away from every strip
// except where a test wants one.
import { N, CELL, setHeights } from '../../../page/scripts/render/world.js';
import { flatten } from '../../../page/scripts/world/base.js';

// The slope's foot: west of X0 a flat floor at 1000 m, east of it a face rising
// at 0.8 to 2200 m, then a flat summit.
export const X0 = 30000, Z0 = 20000, FLOOR = 1000, RISE = 0.8;

export function face(x) {
  const u = x - X0;
  if (u <= 0) return FLOOR;
  return FLOOR + RISE * Math.min(u, 1500);
}

let field = null, made = null;
export function use(f, level = true) {
  if (made === f) return;
  field = field || new Float32Array(N * N);
  for (let j = 0; j < N; j++) for (let i = 0; i < N; i++) field[j * N + i] = f(i * CELL, j * CELL);
  if (level) flatten(field, N, CELL);
  setHeights(field);
  made = f;
}

// The face band (x from X0 - 3000 to X0 + 3000) over a flat land at 829 m.
export const bowl = (x) => (Math.abs(x - X0) < 3000 ? face(x) : 829);
export const flatAt = (h) => () => h;
