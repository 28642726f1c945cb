// The film maker's plug-in: joins the film parts to the game. A fight worth it ends in
// a film instead of a plain replay; a player shot down gets his film kept and a button
// to watch it; the films tab plays kept films again and records them as videos; the
// poster is taken as a film begins. Library faults never stop the game: they only
// lose the film's place in the library.
import { plug, ask, emit } from '../core/plug.js';
import { S, net, store } from '../core/state.js';
import { pad } from '../ui/pad.js';
import { initAudio } from '../audio/audio.js';
import { clearComms } from '../audio/comms.js';
import * as sky from '../features/sky.js';
import { playFilm } from '../features/replays.js';
import { links } from '../modes/session.js';
import { take, worth } from './journal.js';
import { plan } from './story.js';
import { Film } from './director.js';
import * as lib from './library.js';
import * as vid from './export.js';
import { follow } from './encode-clock.js';

const NAME = 24;
const HELP = 3.4;      // seconds the help line shows as a film begins
const POSTER_AT = 0.55; // of the first shot's screen time
// A score that only flags itself ready, and never does, holds the recording back no longer.
const MUSIC_WAIT = 20000;

export const HELP_LINES = Object.freeze({
  keys: { kept: 'Space pause   L change the look   C your own camera   Esc close', made: 'Space skip   L change the look   C your own camera' },
  pad: { kept: 'A pause   X change the look   Y your own camera   B close', made: 'A skip   X change the look   Y your own camera' },
});

// The plug-in's state: the film of the flight just flown, the recording under way,
// the poster to take, the held sky, and the newest film's way into the library.
export const st = { made: null, rec: null, poster: null, sky: false, stored: null, ofilm: false };

const el = (id) => {
  if (typeof links.el === 'function') return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
};

const quiet = (p) => { if (p && typeof p.catch === 'function') p.catch((err) => console.warn('film library:', err)); return p; };

// The film just made, for the library to keep and play again.
export const lastFilm = () => st.made;

// The help line for film f as the viewer holds his controls now.
export function helpLine(f) {
  const set = pad.on ? HELP_LINES.pad : HELP_LINES.keys;
  return f && f.kept ? set.kept : set.made;
}

// The cast entry of plane `id` in a film's cast (a Map, or an object once stored).
function entryOf(cast, id) {
  if (cast instanceof Map) return cast.get(id) || cast.get(String(id)) || null;
  if (cast && typeof cast === 'object') {
    const k = String(id);
    return Object.prototype.hasOwnProperty.call(cast, k) && cast[k] && typeof cast[k] === 'object' ? cast[k] : null;
  }
  return null;
}

// A copy of plane `id`: one kept whole in the pool, else built from the film's cast
// entry (its scheme, grey by default, its aircraft and loadout), else the replay's own.
function maker(ctx, film, pool) {
  const Plane = ctx.Plane;
  return (id, side) => {
    if (pool.has(id)) { const p = pool.get(id); pool.delete(id); return p; }
    const e = entryOf(film.cast, id);
    if (!e || typeof Plane !== 'function') return typeof ctx.make === 'function' ? ctx.make(id, side) : null;
    const foe = e.foe !== undefined ? !!e.foe : side !== 0 && side !== false;
    const skin = typeof e.skin === 'string' && e.skin.length <= 40 ? e.skin : 'grey';
    const craft = typeof e.craft === 'string' && e.craft.length <= 40 ? e.craft : undefined;
    const load = e.load && typeof e.load === 'object' && !Array.isArray(e.load) ? { ...e.load } : undefined;
    const p = new Plane(foe, skin, craft, load);
    p.name = typeof e.name === 'string' ? e.name.slice(0, NAME) : '';
    return p;
  };
}

// A film made with replay context `ctx`: kept films pause on Space instead of ending.
export function filmOf(ctx, film, { kept = false, onLook = null } = {}) {
  const pool = new Map();
  const c = Object.assign({}, ctx, { film, kept, onLook, pool });
  c.make = maker(ctx, film, pool);
  delete c.caption;
  const f = new Film(c);
  f.helpT = HELP;
  return f;
}

// Plans the journal's film (short in a squad), avoiding the last film's look and
// opening; null when nothing is worth a film or none comes out of the log.
export function make() {
  if (!worth()) return null;
  let film = null;
  try {
    film = plan(take(), { short: !!net.on, avoid: store.get('look0', ''), opened: store.get('open0', '') });
  } catch (err) {
    console.error('film not planned:', err);
    film = null;
  }
  if (!film || typeof film !== 'object') return null;
  st.made = film;
  store.set('look0', film.look);
  if (Array.isArray(film.shots) && film.shots[0]) store.set('open0', film.shots[0].n);
  return film;
}

// Into the library; `st.stored` settles (true or false) once it is there or failed.
function keepIt(film) {
  let p;
  try { p = Promise.resolve(lib.keep(film)); } catch (err) { p = Promise.reject(err); }
  st.stored = p.then(() => true, (err) => { console.warn('film not kept:', err); return false; });
  return st.stored;
}

// A change to a film's library entry, once the film is there; failures ignored.
function changeEntry(film, fields) {
  const id = film && film.id;
  if (typeof id !== 'string' || !id) return;
  const after = film === st.made && st.stored ? st.stored : Promise.resolve(true);
  quiet(after.then((ok) => (ok ? lib.change(id, fields) : undefined)));
}

function holdSky(film) {
  if (typeof sky.holdSky !== 'function') return;
  try { sky.holdSky(film); st.sky = true; } catch (err) { console.warn('film sky:', err); }
}

function releaseSky() {
  if (!st.sky) return;
  st.sky = false;
  try { sky.holdSky(null); } catch (err) { console.warn('film sky:', err); }
}

// Starts film data `film` for replay context ctx: its sky held, the look the viewer
// picks stored and written into its library entry, the help line up (not while
// recording), a poster due when it has none. Null when it cannot begin.
export function begin(ctx, film, { kept = false, record = false } = {}) {
  holdSky(film);
  const onLook = (f) => {
    try {
      store.set('look', f.look);
      film.look = f.look;
      changeEntry(film, { look: f.look });
    } catch (err) { console.warn('film look:', err); }
  };
  let f = null;
  try { f = filmOf(ctx, film, { kept, onLook }); } catch (err) { console.error('film not started:', err); f = null; }
  if (!f || f.done) {
    if (f) { try { f.dispose(); } catch (err) { console.error(err); } }
    releaseSky();
    return null;
  }
  if (record) {
    f.helpT = 0;
    st.rec = { f, film, cam: null, on: false, undo: null, since: Date.now(), score: null, music: false };
  }
  st.poster = film.poster ? null : { f, film };
  return f;
}

// Watches film data `film` as a kept film, then `after`; sound started first.
function watch(film, after, o = {}) {
  if (!film) return false;
  try { initAudio(); } catch (err) { console.warn(err); }
  return playFilm((ctx) => begin(ctx, film, { kept: true, ...o }), after);
}

// Back to the films tab, refreshed.
function backToFilms() {
  if (typeof links.show === 'function') links.show('films');
  openFilms();
}

// The panel shown now among those a film button sits on.
function panelNow() {
  for (const id of ['over', 'last', 'take']) { const p = el(id); if (p && !p.hidden) return id; }
  return null;
}

// "Watch the film" on the shot-down (or a mode's) panel: the film just made.
function lastfilm() {
  const panel = panelNow();
  watch(st.made, () => { if (panel && typeof links.show === 'function') links.show(panel); });
}

// The mode's own "Watch the film": a new film when the journal holds one, else the
// film just made; afterwards the mode's panel again and its light back.
function takefilm() {
  if (worth()) { const f = make(); if (f) keepIt(f); }
  if (!st.made) return;
  const mode = ask('lateFilm');
  watch(st.made, () => {
    if (typeof links.show === 'function') links.show(mode === 'last' ? 'last' : 'take');
    emit('relit');
  });
}

// A row's action: watch a kept film, or record it.
async function onRow(what, id) {
  const key = typeof id === 'string' ? id : id && typeof id.id === 'string' ? id.id : '';
  const a = String(what || '').toLowerCase();
  const video = a.includes('video') || a.includes('make') || a === 'record';
  if (video && !vid.videoType()) { vid.say(vid.TEXT.cant); return; }
  let film = null;
  try { film = await lib.load(key); } catch (err) { console.warn('film not loaded:', err); film = null; }
  if (!film) { openFilms(); return; }
  if (video) {
    vid.say('');
    watch(film, backToFilms, { record: true });
  } else watch(film, backToFilms);
}

// The films tab was opened: its rows from the library.
export function openFilms() {
  try { quiet(lib.rows(onRow)); } catch (err) { console.warn('films tab:', err); }
}

// Whether the recording's music is all rendered, or there is none to wait for.
function musicReady(r) {
  const s = r.f.score;
  if (!s || s.disposed || s.stopped) return true;
  // A score that renders ahead settles `done` when all of it is (or when there is none).
  if (s.done && typeof s.done.then === 'function') {
    if (r.score !== s) {
      r.score = s;
      r.music = false;
      const heard = () => { if (r.score === s) r.music = true; };
      s.done.then(heard, heard);
    }
    return r.music;
  }
  // A score that only flags itself: ready, failed, or nothing to render with.
  if (s.ready === true || s.failed || s.error) return true;
  if (typeof globalThis.OfflineAudioContext !== 'function') return true;
  return Date.now() - r.since > MUSIC_WAIT;
}

// The capture opens once the music is ready; the film plays on unrecorded meanwhile.
function openCapture(r) {
  try { r.cam = new lib.Camera_(); } catch (err) {
    console.warn('no video:', err);
    st.rec = null;
    vid.say(vid.TEXT.cant);
  }
}

// The capture is open: the film begins again from its start (shot, radio and music)
// and runs by the capture's clock from here on.
function startCapture(r) {
  const f = r.f;
  try { clearComms(); } catch (err) { console.warn(err); }
  f.nextClip();
  const s = f.score;
  if (s && typeof s.restart === 'function') s.restart();
  if (f.done) { st.rec = null; r.cam.stop(); return; }
  r.on = true;
  r.cam.begin();
  r.undo = follow(f, r.cam);
}

function poster(p) {
  const f = p.f, s = f.film && Array.isArray(f.film.shots) ? f.film.shots[0] : null;
  const first = s && typeof f.dur === 'function' ? f.dur(s) : 0;
  if (!(f.time > POSTER_AT * (Number.isFinite(first) ? first : 0))) return;
  st.poster = null;
  const url = lib.still();
  if (typeof url !== 'string' || !url) return;
  p.film.poster = url;
  changeEntry(p.film, { poster: url });
}

// After every frame drawn during a replay.
function drawn() {
  const f = S.rep;
  if (!(f instanceof Film) || f.done) return;
  const p = st.poster;
  if (p && p.f === f) poster(p);
  const r = st.rec;
  if (!r || r.f !== f) return;
  if (!r.cam) {
    if (!musicReady(r)) return;
    openCapture(r);
    if (!r.cam) return;
  }
  if (!r.on) {
    if (r.cam.live) startCapture(r);
    else if (r.cam.failed) { console.warn('no video:', r.cam.failed); st.rec = null; vid.say(vid.TEXT.cant); }
    return;
  }
  r.cam.frame(r.f.time);
}

// A replay ended: the sky back, and a recording wrapped into a video waiting to save.
function filmOver(rep) {
  releaseSky();
  if (st.poster && st.poster.f === rep) st.poster = null;
  const r = st.rec;
  if (!r || r.f !== rep) return;
  st.rec = null;
  if (r.undo) r.undo();
  if (!r.cam) return;
  if (!r.on) { r.cam.stop(); return; }
  const title = typeof r.film.title === 'string' ? r.film.title : '';
  quiet(Promise.resolve(r.cam.stop(r.f.time)).then((blob) => {
    if (blob && blob.size > 0) vid.ready(title, blob, r.cam.type || blob.type);
    else vid.say(vid.TEXT.failed);
  }));
}

// Shot down: while the game is over, a film worth it made and kept (unless the mode
// makes its own), and its button shown once it is in the library.
function overFilm() {
  if (S.mode !== 'over') {
    if (st.ofilm && S.mode === 'play') { st.ofilm = false; const b = el('ofilm'); if (b) b.hidden = true; }
    return;
  }
  if (!worth() || ask('lateFilm')) return;
  const film = make();
  if (!film) return;
  keepIt(film).then(() => {
    if (st.made !== film || S.mode !== 'over') return;
    const b = el('ofilm');
    if (b) { b.hidden = false; st.ofilm = true; }
  });
}

function onClick(e) {
  const t = e && e.target;
  const b = t && typeof t.closest === 'function' ? t.closest('button') : null;
  if (!b || b.disabled) return;
  try {
    if (b.id === 'fsave') { vid.save(); return; }
    const a = b.dataset ? b.dataset.a : '';
    if (a === 'lastfilm') lastfilm();
    else if (a === 'takefilm') takefilm();
  } catch (err) { console.error('film button:', err); }
}

let listening = false;

export const film = plug({
  id: 'film',
  init() {
    const d = globalThis.document;
    if (!listening && d && typeof d.addEventListener === 'function') { listening = true; d.addEventListener('click', onClick); }
    quiet(vid.downloads());
  },
  frame() {
    const f = S.rep;
    if (f instanceof Film && !f.done) f.paint(st.rec && st.rec.f === f ? '' : helpLine(f));
    overFilm();
  },
  ask: {
    // The replay's question after a fight: a film when one can be planned and begun.
    film(ctx) {
      const data = make();
      if (!data) return undefined;
      keepIt(data);
      return begin(ctx, data, { kept: false }) || undefined;
    },
    drawn() { drawn(); return undefined; },
    filmOver(rep) { filmOver(rep); return undefined; },
  },
});

// For the test console and tests: the actions the page's buttons run.
export const actions = { lastfilm, takefilm, onRow, save: () => vid.save() };
