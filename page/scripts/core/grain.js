// A small random source of its own (xorshift) for what only the picture draws, such as
// a camera's shake: the simulation's seeded draws stay the same whether frames are
// drawn or not. The state lives in a typed array, so a draw boxes nothing.
export function grain(seed) {
  const g = new Uint32Array([seed >>> 0 || 1]);
  return () => {
    let x = g[0];
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    g[0] = x;
    return g[0] / 4294967296;
  };
}
