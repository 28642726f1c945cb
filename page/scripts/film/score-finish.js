// The finishing chain over the mixed recording, sample by sample and in order: the
// held breaths gated down, a level follower and the levelling, a swell that the blows
// push up so levelling never flattens the climb, the fade at the end and a soft clip.
// Pure: it works on plain sample arrays, a stretch at a time, keeping its state.

const GATE_LOW = 0.3;
const GATE_IN = 0.0004;
const GATE_OUT = 0.02;
const KNEE = 0.32;
const SLOPE = 0.42;
const REST = 0.62;
const SWELL_UP = 0.004;
const SWELL_DOWN = 0.00004;
const FADE = 2;

// held: [from, to] spans in seconds, in order; blows: { at, lv } in order; total:
// the recording's length in samples.
export function finisher(held, blows, rate, total) {
  const att = 1 - Math.exp(-1 / (0.006 * rate));
  const rel = 1 - Math.exp(-1 / (0.28 * rate));
  const st = { gate: 1, level: 0, swell: REST, push: 0, hi: 0, bi: 0 };
  const fade = FADE * rate;
  // Finishes samples [from, to) of the two channels in place.
  function run(L, R, from, to) {
    for (let i = from; i < to; i++) {
      const t = i / rate;
      while (st.hi < held.length && held[st.hi][1] <= t) st.hi++;
      const inside = st.hi < held.length && t >= held[st.hi][0];
      st.gate += inside ? (GATE_LOW - st.gate) * GATE_IN : (1 - st.gate) * GATE_OUT;
      const l = L[i] * st.gate, r = R[i] * st.gate;
      const a = Math.max(Math.abs(l), Math.abs(r));
      st.level += (a > st.level ? att : rel) * (a - st.level);
      while (st.bi < blows.length && blows[st.bi].at <= t) st.push = 0.5 + 0.1 * blows[st.bi++].lv;
      if (st.push) {
        st.swell += (st.push - st.swell) * SWELL_UP;
        if (Math.abs(st.push - st.swell) < 0.02) st.push = 0;
      } else st.swell += (REST - st.swell) * SWELL_DOWN;
      const lv = st.level;
      const even = lv > KNEE ? KNEE * Math.pow(lv / KNEE, SLOPE) / lv : 1;
      const g = st.swell * even * Math.min(1, (total - i) / fade) * 1.6;
      L[i] = Math.tanh(l * g);
      R[i] = Math.tanh(r * g);
    }
  }
  return { run, state: st };
}
