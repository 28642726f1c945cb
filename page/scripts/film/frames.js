// The two recorded frames around an instant of footage, and how far between them
// it lies. Footage is a list of recorder frames {t, p, m, j} in time order.

// One record, reused by every call: read it before the next call, never keep it.
const OUT = { a: null, b: null, k: 0 };

// Index of the last frame at or before t; 0 before the first (or for a NaN t).
function index(F, t) {
  let lo = 0, hi = F.length - 1;
  if (F[0] && !(t >= F[0].t)) return 0;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1, f = F[mid];
    if (f && f.t <= t) lo = mid; else hi = mid - 1;
  }
  return lo;
}

// {a: the frame at or before t, b: the frame after it, k: the blend 0..1}, or null
// without frames. Before the first frame and after the last both are that end
// frame and k is 0; two frames of one time blend 0, so nothing divides by zero.
// A hole in the list (not a frame) where a frame is wanted gives null, or no blend.
export function at(F, t) {
  if (!Array.isArray(F) || F.length === 0) return null;
  const n = F.length, i = index(F, t);
  const a = F[i];
  if (a === null || typeof a !== 'object') return null;
  OUT.a = a; OUT.b = a; OUT.k = 0;
  const b = i + 1 < n ? F[i + 1] : null;
  if (b !== null && typeof b === 'object' && t >= a.t) {
    const span = b.t - a.t;
    OUT.b = b;
    if (span > 0) {
      const k = (t - a.t) / span;
      OUT.k = k < 0 ? 0 : k > 1 ? 1 : k;
    }
  }
  return OUT;
}
