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

// Per engine list, made once on first use: each engine's side (0 centre,
// 1 left, 2 right), its place among its side's engines counted from the
// inside (|x|, then y, then list order), how many that side has, and its
// thrust share. Reading typed arrays keeps the hot calls free of allocation
// whatever shape the definitions' engine records have.
const TABLES = new WeakMap();
function tableOf(E) {
  let t = TABLES.get(E);
  if (t) return t;
  const n = E.length;
  t = { n, side: new Int8Array(n), place: new Int8Array(n), count: new Int8Array(n), thrust: new Float64Array(n), total: 0, centred: true };
  for (let i = 0; i < n; i++) {
    const e = E[i];
    t.side[i] = e.side === 'L' ? 1 : e.side === 'R' ? 2 : 0;
    if (t.side[i]) t.centred = false;
    t.thrust[i] = e.thrust === undefined ? 1 : e.thrust;
    t.total += t.thrust[i];
  }
  for (let i = 0; i < n; i++) {
    if (!t.side[i]) continue;
    const ax = Math.abs(E[i].at[0]), ay = E[i].at[1];
    for (let k = 0; k < n; k++) {
      if (t.side[k] !== t.side[i]) continue;
      t.count[i]++;
      const ox = Math.abs(E[k].at[0]), oy = E[k].at[1];
      if (ox < ax || (ox === ax && (oy < ay || (oy === ay && k < i)))) t.place[i]++;
    }
  }
  TABLES.set(E, t);
  return t;
}

// True when every engine sits on the centre line (no engine of side L or R).
export function single(p) {
  const E = enginesOf(p);
  return !E || tableOf(E).centred;
}

const side01 = v => (typeof v === 'number' && v > 0 ? (v < 1 ? v : 1) : 0);

// Health of engine i given the health of each side.
function share(t, i, L, R) {
  const side = t.side[i];
  if (side === 0) return t.centred ? (L < R ? L : R) : (L + R) / 2;
  const h = (side === 1 ? L : R) * t.count[i] - t.place[i];
  return h < 0 ? 0 : h > 1 ? 1 : h;
}

const WHOLE = Object.freeze({ L: 1, R: 1 });

// Health 0..1 of engine i of plane p. Centre engines follow both sides (the
// worse one when every engine is centred); side engines fail one at a time
// from the outside in; both run out (p.flame) stops them all.
export function health(p, i) {
  const E = enginesOf(p);
  if (p.flame || !E) return 0;
  const t = tableOf(E);
  if (!(i >= 0 && i < t.n)) return 0;
  const sys = p.sys || WHOLE;
  return share(t, i | 0, side01(sys.L), side01(sys.R));
}

// Share of thrust left, 0..1: every engine counted by its thrust share.
export function power(p) {
  const E = enginesOf(p);
  if (p.flame || !E) return 0;
  const t = tableOf(E);
  if (!(t.total > 0)) return 0;
  const sys = p.sys || WHOLE;
  const L = side01(sys.L), R = side01(sys.R);
  let got = 0;
  for (let i = 0; i < t.n; i++) got += t.thrust[i] * share(t, i, L, R);
  return got / t.total;
}
