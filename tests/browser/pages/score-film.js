// A 30 s film as the score reads it: 84 beats a minute, its acts from the opening to
// the end, a held breath before the big hit and three blows. Plain data, laid out the
// way the editor lays one (screen start `at` and length `d` of every shot).
const BPM = 84;
const B = 60 / BPM;
const SHOTS = [
  { act: 'open', n: 'drift', b: 8, title: true },
  { act: 'rise', n: 'helmet', b: 6 },
  { act: 'turn', n: 'whip', b: 4 },
  { act: 'climb', n: 'rail', b: 4, lv: 1 },
  { act: 'climb', n: 'side', b: 2, hit: 2, lv: 2 },
  { act: 'climax', n: 'helmet', b: 4 },
  { act: 'hit', n: 'xray', b: 6, hit: 4, lv: 3, hold: true, big: true },
  { act: 'after', n: 'chute', b: 4 },
  { act: 'end', n: 'wide', b: 4, credits: true },
];

// `stretch` makes every shot that many times longer (2: a 60 s film).
export function scoreFilm(over = {}, stretch = 1) {
  let at = 0;
  const shots = SHOTS.map((s) => {
    const b = s.b * stretch;
    const o = Object.assign({ m: 0, t: 0, sp: 1 }, s, { b, at, d: b * B });
    at += o.d;
    return o;
  });
  const blows = shots.filter((s) => s.lv).map((s) => ({ at: s.at + (s.hit || 0) * B, lv: s.lv, big: !!s.big }));
  return Object.assign({ v: 1, seed: 4242, bpm: BPM, key: 0, mode: 'dark', len: at, shots, blows }, over);
}

export const BEAT = B;
