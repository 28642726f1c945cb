// Film stocks: the numbers the last post-processing pass reads for each look, and the
// change of light while a film plays. Plain data; a missing light multiplier leaves
// that light as it is.
//
// name   what the viewer is told      face   the title font ("1em" stands for the size)
// sat    colour saturation            con    contrast
// lo, hi the tints of shadows and highlights (RGB)
// grain, hal (red glow round lights), lift (faded blacks), vig (dark corners),
// weave (frame wander), flare (wide-lens streaks), bar (the picture's width / height)
// sun, amb, sky (RGB) and haz: the light multipliers while the film plays.

const look = (o) => Object.freeze(Object.fromEntries(Object.entries(o).map(([k, v]) => [k, Array.isArray(v) ? Object.freeze(v) : v])));

export const LOOKS = Object.freeze(Object.assign(Object.create(null), {
  large: look({
    name: 'Large format', face: '500 1em Jost', sat: 1.08, con: 0.18, lo: [0.95, 1, 1.05], hi: [1.03, 1.01, 0.97],
    grain: 0.25, hal: 0.12, lift: 0, vig: 0.12, weave: 0, flare: 0.35, bar: 2.2,
  }),
  golden: look({
    name: 'Golden hour', face: '400 1em Jost', sat: 1.06, con: 0.12, lo: [0.92, 0.95, 1.1], hi: [1.1, 1.0, 0.86],
    grain: 0.6, hal: 0.4, lift: 0.015, vig: 0.22, weave: 0.1, flare: 0.8, bar: 2.39,
    sun: [1.12, 0.74, 0.42], amb: [0.78, 0.76, 0.98], sky: [1.02, 0.84, 0.76], haz: 1.5,
  }),
  cold: look({
    name: 'Cold war', face: '600 1em Jost', sat: 0.58, con: 0.42, lo: [0.82, 0.98, 1.16], hi: [0.98, 1.0, 1.02],
    grain: 0.9, hal: 0.1, lift: 0, vig: 0.4, weave: 0.1, flare: 0.5, bar: 2.39,
    sun: [0.8, 0.84, 0.92], amb: [0.9, 0.96, 1.05], sky: [0.82, 0.88, 0.96], haz: 1.3,
  }),
  seventies: look({
    name: 'Seventies', face: '700 1em Jost', sat: 0.84, con: 0.08, lo: [1.08, 1.0, 0.88], hi: [1.08, 1.02, 0.84],
    grain: 1.8, hal: 0.7, lift: 0.055, vig: 0.42, weave: 0.7, flare: 0.25, bar: 1.85,
    sun: [1.02, 0.94, 0.78], haz: 1.25,
  }),
  noir: look({
    name: 'Black and white', face: '300 1em Jost', sat: 0, con: 0.5, lo: [1, 1, 1], hi: [1, 0.995, 0.975],
    grain: 1.5, hal: 0.25, lift: 0.01, vig: 0.5, weave: 0.35, flare: 0.1, bar: 2.0, haz: 1.35,
  }),
}));

// The order the viewer steps through them.
export const ORDER = Object.freeze(['large', 'golden', 'cold', 'seventies', 'noir']);

// The look of id `id`, or the first for one this page does not know.
export const lookOf = (id) => (typeof id === 'string' && LOOKS[id]) || LOOKS[ORDER[0]];
