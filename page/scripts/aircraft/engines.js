// Engine kinds, and how the health of each engine follows the damage of its side.
// health, power and single run every frame for every plane: they allocate nothing.

// a near flame colour, b far, d shock diamonds; len flame length (m); idle flame
// strength shown without the burner; glow the inside of the nozzle [r, g, b, idle, full].
export const ENGINES = Object.freeze({
  jet: Object.freeze({ a: [1, 0.52, 0.22], b: [0.42, 0.36, 1], d: [1, 0.66, 0.38], len: 6.5, idle: 0, glow: [1, 0.42, 0.14, 0.25, 26] }),
  // quiet, cool, short flame
  fan: Object.freeze({ a: [1, 0.6, 0.3], b: [0.5, 0.45, 0.9], d: [0.6, 0.4, 0.25], len: 4.6, idle: 0, glow: [1, 0.4, 0.13, 0.12, 13] }),
  // white-hot and long
  rocket: Object.freeze({ a: [1, 0.82, 0.55], b: [1, 0.55, 0.25], d: [1, 0.86, 0.6], len: 13, idle: 0, glow: [1, 0.7, 0.4, 0.4, 44] }),
  // always lit, brighter with power
  ion: Object.freeze({ a: [0.25, 0.75, 1], b: [0.35, 0.25, 1], d: [0.2, 0.5, 0.8], len: 9, idle: 0.32, glow: [0.22, 0.75, 1, 5, 30] }),
});
for (const k of Object.values(ENGINES)) for (const v of Object.values(k)) if (Array.isArray(v)) Object.freeze(v);

// A record stands for itself; a name gives its entry; anything else the jet.
export function engineKind(k) {
  if (k !== null && typeof k === 'object') return k;
  if (typeof k === 'string' && Object.hasOwn(ENGINES, k)) return ENGINES[k];
  return ENGINES.jet;
}

const enginesOf = p => {
  const d = p && (p.craft || p);
  return (d && Array.isArray(d.engines)) ? d.engines : null;
};

// True when every engine sits on the centre line (no engine of side L or R).
export function single(p) {
  const E = enginesOf(p);
  if (!E) return true;
  for (let i = 0; i < E.length; i++) if (E[i].side === 'L' || E[i].side === 'R') return false;
  return true;
}

const side01 = v => (typeof v === 'number' && v > 0 ? (v < 1 ? v : 1) : 0);

// Health 0..1 of engine i of plane p. Centre engines follow both sides; side
// engines fail one at a time from the outside in.
export function health(p, i) {
  if (p.flame) return 0;
  const E = enginesOf(p);
  const e = E && E[i];
  if (!e) return 0;
  const sys = p.sys || {};
  const L = side01(sys.L), R = side01(sys.R);
  if (e.side !== 'L' && e.side !== 'R') return single(p) ? Math.min(L, R) : (L + R) / 2;
  // Place of this engine among its side's, innermost first (|x|, then y, then list order).
  const ax = Math.abs(e.at[0]), ay = e.at[1];
  let n = 0, j = 0;
  for (let k = 0; k < E.length; k++) {
    const o = E[k];
    if (o.side !== e.side) continue;
    n++;
    const ox = Math.abs(o.at[0]), oy = o.at[1];
    if (ox < ax || (ox === ax && (oy < ay || (oy === ay && k < i)))) j++;
  }
  const h = (e.side === 'L' ? L : R) * n - j;
  return h < 0 ? 0 : h > 1 ? 1 : h;
}

// Share of thrust left, 0..1: every engine counted by its thrust share.
export function power(p) {
  const E = enginesOf(p);
  if (!E) return 0;
  let sum = 0, got = 0;
  for (let i = 0; i < E.length; i++) {
    const t = E[i].thrust === undefined ? 1 : E[i].thrust;
    sum += t;
    got += t * health(p, i);
  }
  return sum > 0 ? got / sum : 0;
}
