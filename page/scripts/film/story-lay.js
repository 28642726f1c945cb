// A film's clock: flight time bent around a hit, the shots laid end to end on the
// screen with their blows and radio calls, and the footage cut down to what the
// shots show. A stored film comes back through here, so nothing in it is trusted.
import { NAMES } from '../features/replay-cameras.js';
import { OWN } from './cams-place.js';

// The cameras a shot may name: the film's own and the replay's.
const CAMS = new Set([...OWN, ...NAMES]);

// A radio call placed on the screen: at most this long, this far apart, and this
// long on the air while judged against a held breath.
export const CALL_MAX = 62;
const CALL_GAP = 5;
const CALL_FROM = 5;
const CALL_AIR = 2.2;
const CALL_IN = 0.35;
// Longest shot a stored film may ask for, in beats.
const MOST_BEATS = 64;

// Longest speaker and spoken text kept with a call.
const WHO = 40;
const SAY = 300;
const cap = (v, n, d) => (typeof v === 'string' ? v.slice(0, n) : d);
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const has = (o, k) => o[k] !== undefined && o[k] !== null;

// Flight seconds at x screen seconds from a hit. A shot that starts after the hit has
// no run-up: time is already almost stopped. Otherwise it slows into the hit, all but
// stops, then lets go; value and slope meet at 1.7 s.
export function bend(x, after) {
  if (!fin(x)) return 0;
  if (x < 0) {
    if (after) return 0.06 * x;
    const y = -x;
    return -(0.045 * y + 0.8 * (y - 0.75 * (1 - Math.exp(-y / 0.75))));
  }
  if (x <= 1.7) return 0.035 * x + 0.1 * x * x;
  return 0.3485 + 0.375 * (x - 1.7);
}

// The flight seconds a shot that is not timed on a hit shows.
export const flight = (s, beat) => s.b * beat * s.sp;

// Screen seconds a beat lasts; a stored film with a wild tempo plays at 60.
export function beatOf(film) {
  const bpm = film && film.bpm;
  return fin(bpm) && bpm >= 20 && bpm <= 300 ? 60 / bpm : 1;
}

// A shot fit to play: its moment exists, its camera is known, its numbers are
// numbers. Optional timings, when present, must be numbers too.
function sound(s, n) {
  if (!s || typeof s !== 'object') return false;
  if (!Number.isInteger(s.m) || s.m < 0 || s.m >= n) return false;
  if (typeof s.n !== 'string' || !CAMS.has(s.n)) return false;
  if (!fin(s.t) || !fin(s.b) || !fin(s.sp) || s.b <= 0 || s.b > MOST_BEATS || s.sp <= 0) return false;
  for (const k of ['hit', 'off', 'bb', 'lv']) if (has(s, k) && !fin(s[k])) return false;
  return true;
}

// When the held breaths are: from the start of a shot that holds it (or a big one
// timed on a hit) to 1.2 s after its hit.
function breaths(shots, beat) {
  const out = [];
  for (const s of shots) {
    if (!has(s, 'hit') || !(s.hold || s.big)) continue;
    out.push([s.at, s.at + s.hit * beat + 1.2]);
  }
  return out;
}

// The radio calls that fit the film: each in the window of a shot's flight, placed
// at least 5 s after the last, none over a held breath.
function place(film, log, beat) {
  const heard = log && Array.isArray(log.calls) ? log.calls : [];
  const used = new Set();
  const held = breaths(film.shots, beat);
  const out = [];
  let last = -Infinity;
  for (const s of film.shots) {
    if (s.act === 'open' || s.act === 'end') continue;
    const m = film.moments[s.m];
    const timed = has(s, 'hit');
    const at = timed ? s.at + s.hit * beat + 1.5 : s.at + CALL_IN;
    if (at < CALL_FROM || at < last + CALL_GAP || at + CALL_AIR > film.len) continue;
    const mt = m && fin(m.t) ? m.t : s.t;
    const a = timed ? mt + 0.4 : s.t - 1.5;
    const b = timed ? mt + 4 : s.t + flight(s, beat) + 1.5;
    for (let i = 0; i < heard.length; i++) {
      const c = heard[i];
      if (used.has(i) || !c || !fin(c.t) || c.t < a || c.t > b) continue;
      if (typeof c.text !== 'string' || c.text.length >= CALL_MAX) continue;
      used.add(i);
      if (held.some(([h0, h1]) => at < h1 && at + CALL_AIR > h0)) break;
      out.push({ at, who: cap(c.who, WHO, ''), text: c.text, say: cap(c.say, SAY, c.text), voice: cap(c.voice, WHO, null) });
      last = at;
      break;
    }
  }
  return out;
}

// Stored calls kept only when they can be shown.
const keptCalls = (calls) => (Array.isArray(calls) ? calls : []).filter((c) => c && fin(c.at)
  && typeof c.text === 'string' && c.text.length < CALL_MAX);

// The film with its screen times: every sound shot gets `at` and `d`, the rest are
// left out; `len` is their sum; the blows fall on their beats; given the log, the
// radio calls are placed afresh. The same film object comes back (null for none).
export function lay(film, log) {
  if (!film || typeof film !== 'object') return null;
  if (!Array.isArray(film.moments)) film.moments = [];
  const beat = beatOf(film);
  const n = film.moments.length;
  const shots = (Array.isArray(film.shots) ? film.shots : []).filter((s) => sound(s, n));
  let at = 0;
  for (const s of shots) {
    s.at = at;
    s.d = s.b * beat;
    at += s.d;
  }
  film.shots = shots;
  film.len = at;
  const last = new Set();
  for (const s of shots) if (s.last) last.add(s.m);
  film.blows = [];
  for (const s of shots) {
    if (!has(s, 'lv')) continue;
    const k = has(s, 'hit') ? s.hit : has(s, 'bb') ? s.bb : 0;
    film.blows.push({ at: s.at + k * beat, lv: Math.min(7, Math.max(1, Math.round(s.lv))), big: last.has(s.m) });
  }
  film.calls = log ? place(film, log, beat) : keptCalls(film.calls);
  return film;
}

// The spans of a moment's footage its shots need, in recorder seconds.
function spans(film, beat) {
  const out = new Map();
  for (const s of film.shots) {
    const m = film.moments[s.m];
    if (!m) continue;
    const mt = fin(m.t) ? m.t : s.t;
    const span = has(s, 'hit') ? [mt - 3.6, mt + 3.4] : [s.t - 2.4, s.t + flight(s, beat) + 0.3];
    if (!out.has(s.m)) out.set(s.m, []);
    out.get(s.m).push(span);
  }
  return out;
}

const inside = (list, t) => fin(t) && list.some(([a, b]) => t >= a && t <= b);

// What a film keeps of a moment.
function kept(m, list) {
  const f = Array.isArray(m.f) ? m.f.filter((fr) => fr && inside(list, fr.t)) : [];
  const e = Array.isArray(m.e) ? m.e.filter((ev) => ev && (ev.k === 'av' || inside(list, ev.t))) : [];
  const o = { kind: m.kind, t: m.t, vic: m.vic, by: m.by };
  if (fin(m.tc)) o.tc = m.tc;
  o.arm = m.arm === undefined ? null : m.arm;
  o.mid = m.mid === undefined ? null : m.mid;
  o.dir = Array.isArray(m.dir) ? m.dir.slice(0, 3) : null;
  o.how = m.how === undefined ? null : m.how;
  o.me = m.me;
  if (fin(m.hooked)) o.hooked = m.hooked;
  o.f = f;
  o.e = e;
  return o;
}

// The footage cut down to the shots' spans: only their frames and events (and every
// avalanche); moments no shot uses go and the shots are renumbered.
export function trim(film) {
  if (!film || !Array.isArray(film.moments) || !Array.isArray(film.shots)) return film;
  const beat = beatOf(film);
  const n = film.moments.length;
  film.shots = film.shots.filter((s) => s && Number.isInteger(s.m) && s.m >= 0 && s.m < n);
  const use = spans(film, beat);
  const index = new Map();
  const moments = [];
  for (let i = 0; i < n; i++) {
    if (!use.has(i) || !film.moments[i]) continue;
    index.set(i, moments.length);
    moments.push(kept(film.moments[i], use.get(i)));
  }
  film.shots = film.shots.filter((s) => index.has(s.m));
  for (const s of film.shots) s.m = index.get(s.m);
  film.moments = moments;
  return film;
}
