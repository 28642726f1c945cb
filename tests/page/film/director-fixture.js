// Films for the director's tests, cut from a real recorded fight on the headless
// world (the player guns down one bandit, then a heat seeker takes a second): the two
// kills become the film's moments and a hand-written shot list plays them the way the
// editor lays a film out (an opening, a hand-held replay camera, the held breath of
// the see-through shot, the blows of the kill, the last blast timed after the hit,
// the leaving pilot and the end), laid out in beats by the editor's own layout.
import { fight, ctx } from '../features/fight.js';
import { lay } from '../../../page/scripts/film/story.js';

export { ctx };

const BPM = 84;
let clips = null;

// The fight's two kills, [gun, missile] by kill time (recorded once per test file).
export function kills() {
  if (!clips) clips = fight().slice().sort((a, b) => a.t - b.t);
  return clips;
}

// A moment of `kind` from a recorded kill clip.
export const momentOf = (c, kind = 'kill', o = {}) => Object.assign({ kind, me: 'me' }, c, o);

// The shot list over moment 0 (the gun kill at T) and, unless `one`, moment 1.
export function shotsOf(T, T2, one) {
  const s = [
    { act: 'open', n: 'drift', m: 0, t: T - 3.9, b: 8, sp: 0.6, id: 'me', side: 1, title: true },
    { act: 'rise', n: 'tele', m: 0, t: T - 3, b: 4, sp: 0.8 },
    { act: 'climax', n: 'helmet', m: 0, t: T - 2.4, b: 2, sp: 0.4, id: 11, look: 'me', lv: 2, bb: 1, fear: true },
    { act: 'hit', n: 'xray', m: 0, t: T, b: 6, sp: 1, hit: 4, lv: 3, big: true, hold: true },
    { act: 'hit', n: 'rip', m: 0, t: T + 0.03, b: 2, sp: 0.13 / (2 * 60 / BPM), lv: 4 },
    { act: 'hit', n: 'canopy', m: 0, t: T + 0.17, b: 2, sp: 0.08 / (2 * 60 / BPM), lv: 5 },
    { act: 'hit', n: 'afar', m: 0, t: T, b: 10, sp: 1, hit: 2, off: 0.44, lv: 7, last: true, hold: true },
    { act: 'after', n: 'chute', m: 0, t: T + 1.7, b: 8, sp: 0.42, id: 11 },
  ];
  if (!one) {
    s.push({ act: 'climb', n: 'ground', m: 1, t: T2 - 0.2, b: 4, sp: 1, hit: 2 });
    s.push({ act: 'climb', n: 'wide', m: 1, t: T2 + 1.4, b: 6, sp: 0.6 });
  }
  s.push({ act: 'end', n: 'crane', m: 0, t: T + 0.5, b: 8, sp: 0.45, id: 'me', credits: true });
  return s;
}

// A laid-out film of the fight; o: kind of the moments (a kind without a kill makes
// them live), one (only the gun kill), extra fields of the film, calls, shots.
export function filmOf(o = {}) {
  const [gun, msl] = kills();
  const kind = o.kind || 'kill';
  const moments = [momentOf(gun, kind, o.vic !== undefined ? { vic: o.vic } : {}), momentOf(msl, kind)];
  const film = {
    v: 1, id: 'ftest', date: 0, seed: 4242, kind: 'hunt', look: 'cold', bpm: BPM, key: 0, mode: 'epic',
    title: 'Cold Air', place: 'Over the northern range', names: ['Skarvel One'], count: 2,
    sky: 'day', me: 'me', cast: new Map(), moments: o.one ? moments.slice(0, 1) : moments,
    shots: o.shots || shotsOf(gun.t, msl.t, o.one), calls: o.calls || [],
    ...(o.film || {}),
  };
  lay(film);
  if (o.calls) film.calls = o.calls;
  return film;
}
