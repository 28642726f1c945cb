// The two small helpers every table lookup of the weapons goes through.

// `x` itself when it is a function, else the table's entry named `x`, else the one named `d`.
export function from(table, x, d) {
  if (typeof x === 'function') return x;
  if (Array.isArray(x)) x = x[0];
  if (table && typeof x === 'string' && Object.prototype.hasOwnProperty.call(table, x)) return table[x];
  return table ? table[d] : undefined;
}

export const by = {
  // The level unit vector to the right of v (v × up, normalised). Straight up or down
  // has no level right: the world's +x stands in so callers never see NaN.
  side(v, out) {
    const x = -v.z, z = v.x, l = Math.sqrt(x * x + z * z);
    if (l > 1e-9) { out.x = x / l; out.y = 0; out.z = z / l; } else { out.x = 1; out.y = 0; out.z = 0; }
    return out;
  },
};
