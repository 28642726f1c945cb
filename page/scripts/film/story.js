// The editor: reads the journal's log of a flight, decides what kind of story it was,
// lays out its acts and shots in beats of the music, picks the look and the title,
// places the radio calls and keeps only the footage the shots use. Every choice comes
// from the film's own generator, so a seed always makes the same film.
import { scout } from './shots.js';
import { NO_ONE, isId, open, rise, turn, strike, heist, end } from './story-acts.js';
import { bend, lay, trim } from './story-lay.js';

export { bend, lay, trim };

// The kinds of story, best fit first on a tie. `titles` are the choices; `or` gives
// other choices when its condition holds (see `when` below). Keys are semitones from D.
const kind = (o) => Object.freeze(Object.assign(o, {
  looks: Object.freeze(o.looks), titles: Object.freeze(o.titles),
  or: o.or ? Object.freeze({ when: o.or.when, titles: Object.freeze(o.or.titles) }) : null,
}));
export const KINDS = Object.freeze([
  kind({ id: 'loss', bpm: 60, key: -2, mood: 'loss', looks: ['noir'], titles: ['Down', 'The Last of {name}', 'Snow, Falling'] }),
  kind({ id: 'heist', bpm: 92, key: 2, mood: 'epic', looks: ['golden', 'seventies', 'large'],
    titles: ['Mine Now', 'Changing Planes', 'Borrowed Wings', 'Wrong Seat'],
    or: { when: 'gold', titles: ['The Golden Jet', 'All That Glitters'] } }),
  kind({ id: 'revenge', bpm: 84, key: 0, mood: 'dark', looks: ['cold', 'seventies'],
    titles: ['Paid in Full', 'He Shot First'], or: { when: 'owed', titles: ['For {name}'] } }),
  kind({ id: 'ace', bpm: 88, key: 1, mood: 'dark', looks: ['cold', 'large'], titles: ['The Rival', 'Better Than Me'] }),
  kind({ id: 'mountain', bpm: 72, key: -3, mood: 'epic', looks: ['large', 'cold'], titles: ['The Mountain Took Him', 'White Death'] }),
  kind({ id: 'survivor', bpm: 72, key: -2, mood: 'hope', looks: ['golden', 'seventies'],
    titles: ['Still Flying', 'What Was Left of Her'], or: { when: 'worn', titles: ['Held Together by Luck', 'What Was Left of Her'] } }),
  kind({ id: 'last', bpm: 84, key: 2, mood: 'dark', looks: ['seventies', 'cold'],
    titles: ['The Last Missile'], or: { when: 'gun', titles: ['The Last Rounds'] } }),
  kind({ id: 'double', bpm: 92, key: 3, mood: 'epic', looks: ['seventies', 'large'], titles: ['Two in {seconds}'] }),
  kind({ id: 'close', bpm: 88, key: 0, mood: 'dark', looks: ['cold', 'golden'], titles: ['Missed by {metres} Metres'] }),
  kind({ id: 'deck', bpm: 84, key: 1, mood: 'epic', looks: ['large', 'golden'], titles: ['Below the Ridgeline', 'Close to the Snow'] }),
  kind({ id: 'hunt', bpm: 76, key: -1, mood: 'epic', looks: ['golden', 'large', 'cold'],
    titles: ['Cold Air', 'Thin Air', 'High Country'], or: { when: 'waves', titles: ['Wave {number}', 'Thin Air', 'High Country'] } }),
]);

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const mineKill = (m) => m.kind === 'kill' && !!m.mine;
const named = (v) => typeof v === 'string' && v.length > 0;

// How well each kind fits the facts, 0 to 100.
const FITS = {
  loss: (F) => (F.down ? 100 : 0),
  heist: (F) => (F.top.kind === 'steal' ? 99 : 0),
  revenge: (F) => (!mineKill(F.top) ? 0 : named(F.top.owed) ? 95 : F.top.paid > 25 ? 72 : 0),
  ace: (F) => (mineKill(F.top) && F.top.ace ? 90 : 0),
  mountain: (F) => (F.top.kind === 'kill' && F.top.how === 'avalanche' ? 88 : 0),
  survivor: (F) => (F.low < 45 ? 84 - F.low / 2 : 0),
  last: (F) => {
    const m = F.top;
    if (!mineKill(m)) return 0;
    if (m.how === 'missile' && m.msl <= 0) return 78;
    return m.how === 'gun' && m.ammo < 120 ? 74 : 0;
  },
  double: (F) => (F.gap < 9 ? 64 : 0),
  close: (F) => (F.near && F.near.d < 45 ? 62 : 0),
  deck: (F) => (F.deck ? 50 : 0),
  hunt: () => 20,
};

// The conditions a kind's other titles wait for.
const WHEN = {
  gold: (F) => !!F.top.gold,
  owed: (F) => named(F.top.owed),
  worn: (F) => F.low < 20,
  gun: (F) => F.top.how === 'gun',
  waves: (F) => F.waves,
};

const WORDS = ['Zero', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten', 'Eleven', 'Twelve'];
const word = (n) => (Number.isInteger(n) && n >= 0 && n < WORDS.length ? WORDS[n] : String(n));

const PLACES = new Map([['waves', 'Over the northern range'], ['canyon', 'The canyon'], ['escort', 'Escort, northern range'],
  ['defend', 'The base'], ['carrier', 'The carrier'], ['versus', 'Squad against squad'], ['take', 'Shot in one take']]);
const PLACE = 'Over the northern range';

// The skies in which the warm looks turn cold.
const DARK = new Set(['night', 'tempest', 'storm']);
const WARM = new Set(['golden', 'seventies']);

const ME = 'Skarvel One';
const NAME = 24;
// The journal keeps these kinds of moment; anything else in a log is no moment.
const MOMENTS = new Set(['kill', 'hit', 'near', 'merge', 'tailed', 'chase', 'low', 'pull', 'lost', 'down', 'calm', 'steal']);
// Footage shorter than this holds no shot.
const SHORTEST = 0.5;
const CAST_MOST = 256;

// A generator of numbers in [0, 1) from a seed.
export function dice(seed) {
  let n = seed >>> 0;
  return () => {
    n = (Math.imul(n, 1664525) + 1013904223) >>> 0;
    return n / 4294967296;
  };
}

// The film's seed: the one asked for (a whole number below 1e9), else one from the clock.
let drawn = 0;
function seedOf(s) {
  if (fin(s)) return (s >>> 0) % 1e9;
  return Math.floor(dice(Date.now() + 7919 * ++drawn)() * 1e9);
}

const text = (v) => (typeof v === 'string' ? v.slice(0, NAME) : '');

function entries(cast) {
  if (cast instanceof Map) return [...cast.entries()];
  // Object keys are strings: the numbered ones were plane numbers.
  if (cast && typeof cast === 'object') return Object.keys(cast).map((k) => [String(Number(k)) === k ? Number(k) : k, cast[k]]);
  return [];
}

// The log's cast as a Map of plain entries (ids may be any string, "__proto__" too).
function castOf(log) {
  const out = new Map();
  for (const [id, e] of entries(log.cast)) {
    if (out.size >= CAST_MOST) break;
    if (!e || typeof e !== 'object' || !isId(id)) continue;
    out.set(id, { name: text(e.name), skin: e.skin, foe: e.foe, craft: e.craft, load: e.load });
  }
  return out;
}

// A moment's footage in time order, frames without a time left out.
function footage(f) {
  const out = [];
  let last = -Infinity;
  for (const fr of f) if (fr && typeof fr === 'object' && fin(fr.t) && fr.t >= last) { out.push(fr); last = fr.t; }
  return out;
}

// The log's moments that can be filmed, copied, in time order.
function usable(list) {
  const out = [];
  for (const m of Array.isArray(list) ? list : []) {
    if (!m || typeof m !== 'object' || !MOMENTS.has(m.kind) || !fin(m.t) || !Array.isArray(m.f)) continue;
    const f = footage(m.f);
    if (f.length < 2 || f[f.length - 1].t - f[0].t < SHORTEST) continue;
    out.push(Object.assign({}, m, { f, score: fin(m.score) ? m.score : 0 }));
  }
  return out.sort((a, b) => a.t - b.t);
}

// The best-scoring of a list, the earlier on a tie.
function best(list) {
  let b = null;
  for (const m of list) if (!b || m.score > b.score) b = m;
  return b;
}

// What the story is told from.
function facts(log, M, cast) {
  const kills = M.filter((m) => m.kind === 'kill');
  const down = M.find((m) => m.kind === 'down') || null;
  const steal = best(M.filter((m) => m.kind === 'steal'));
  const top = down || steal || best(kills);
  if (!top) return null;
  let gap = 99;
  const mine = kills.filter((m) => m.mine);
  for (let i = 1; i < mine.length; i++) gap = Math.min(gap, mine[i].t - mine[i - 1].t);
  const near = best(M.filter((m) => m.kind === 'near' && fin(m.d)));
  const deck = best(M.filter((m) => m.kind === 'low'));
  const me = cast.get(log.me);
  const name = log.mode !== 'take' && me && named(me.name) ? me.name : ME;
  return { top, down, steal, kills, mine, gap, low: fin(log.hp) ? log.hp : 100, near, deck,
    wave: fin(log.wave) ? log.wave : 0, waves: log.mode === 'waves', name };
}

function story(F) {
  let k = KINDS[0], fit = -1;
  for (const K of KINDS) {
    const f = FITS[K.id](F);
    if (f > fit) { fit = f; k = K; }
  }
  return k;
}

function titled(K, F, rnd) {
  const list = K.or && WHEN[K.or.when](F) ? K.or.titles : K.titles;
  const t = list[Math.min(list.length - 1, Math.floor(rnd() * list.length))];
  return t.replace('{name}', K.id === 'revenge' ? text(F.top.owed) : F.name)
    .replace('{seconds}', word(Math.max(1, Math.round(F.gap))))
    .replace('{metres}', F.near ? String(Math.round(F.near.d)) : '')
    .replace('{number}', word(F.wave));
}

function looked(K, avoid, sky, rnd) {
  const can = K.looks.filter((l) => l !== avoid);
  let l = can.length ? can[Math.min(can.length - 1, Math.floor(rnd() * can.length))] : K.looks[0];
  if (typeof sky === 'string' && DARK.has(sky) && WARM.has(l)) l = 'cold';
  return l;
}

// The pilots named in the credits: the player, then his friends.
function credits(F, cast) {
  const out = [F.name];
  for (const e of cast.values()) if (!e.foe && named(e.name) && !out.includes(e.name)) out.push(e.name);
  return out;
}

// The film of a flight's log, or null when nothing in it makes one (no kill, no steal,
// no shoot-down). Options: `short` (a squad's: no rise, turn or climb), `seed`, `avoid`
// (a look not to take), `opened` (the last film's opening camera).
export function plan(log, o = {}) {
  if (!log || typeof log !== 'object') return null;
  const opts = o && typeof o === 'object' ? o : {};
  const seed = seedOf(opts.seed);
  const rnd = dice(seed);
  const M = usable(log.moments);
  const cast = castOf(log);
  const F = facts(log, M, cast);
  if (!F) return null;
  const K = story(F);
  const beat = 60 / K.bpm;
  const idx = (m) => (m ? M.indexOf(m) : -1);
  const endState = log.end && typeof log.end === 'object' ? log.end : {};
  const P = { moments: M, beat, rnd, pics: scout(M, log.me, 0.7 * 8 * beat, rnd), shots: [], used: [],
    names: new Set(), down: idx(F.down), alive: !!endState.alive };
  const top = F.top, ti = idx(top);

  open(P, opts.opened);
  const tm = best(M.filter((m) => m !== top && m.t < top.t + 3
    && (m.kind === 'hit' || m.kind === 'lost' || m.kind === 'tailed' || (m.kind === 'near' && m === F.near))));
  if (!opts.short) {
    const meet = best(M.filter((m) => m.kind === 'merge')) || best(M.filter((m) => m.kind === 'chase'))
      || M.find((m) => m !== top && m !== tm) || null;
    rise(P, meet && meet !== top ? idx(meet) : -1);
    if (tm) turn(P, idx(tm));
    const before = F.kills.filter((m) => m !== top && (top.kind === 'steal' || m.t < top.t + 1));
    const two = before.slice().sort((a, b) => b.score - a.score || a.t - b.t).slice(0, 2).sort((a, b) => a.t - b.t);
    for (const m of two) strike(P, idx(m), false);
  }
  if (top.kind === 'steal') heist(P, ti);
  else strike(P, ti, true);
  end(P, !F.down && P.alive);

  const film = {
    v: 1, id: 'f', date: 0, seed,
    kind: K.id, look: looked(K, opts.avoid, log.sky, rnd), bpm: K.bpm, key: K.key, mode: K.mood,
    title: titled(K, F, rnd), place: PLACES.get(log.mode) || PLACE, names: credits(F, cast), count: F.mine.length,
    sky: typeof log.sky === 'string' ? text(log.sky) : null, me: isId(log.me) ? log.me : NO_ONE, cast,
    shots: P.shots, moments: M, calls: [], len: 0, blows: [],
  };
  film.date = fin(log.date) ? log.date : 0;
  film.id = 'f' + Math.floor(Math.abs(film.date)).toString(36);
  return lay(trim(film), log);
}
