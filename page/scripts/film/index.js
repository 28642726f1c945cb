// The film maker's plug-in: a fight worth it ends in a film instead of a plain replay,
// and every frame of a film its overlay is painted. The library of kept films, the
// poster and the video export come with the library.
import { plug } from '../core/plug.js';
import { S, net, store } from '../core/state.js';
import { take, worth } from './journal.js';
import { plan } from './story.js';
import { Film } from './director.js';

const NAME = 24;
const HELP = 3.4;   // seconds the help line shows as a film begins
const HELP_KEPT = 'Space pause   L change the look   C your own camera   Esc close';
const HELP_NEW = 'Space skip   L change the look   C your own camera';

const made = { film: null };

// The film just made, for the library to keep and play again.
export const lastFilm = () => made.film;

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
// opening; null when nothing is worth a film.
export function make() {
  if (!worth()) return null;
  let film = null;
  try {
    film = plan(take(), { short: !!net.on, avoid: store.get('look0', ''), opened: store.get('open0', '') });
  } catch (err) {
    console.error('film not planned:', err);
    film = null;
  }
  if (!film) return null;
  made.film = film;
  store.set('look0', film.look);
  if (film.shots && film.shots[0]) store.set('open0', film.shots[0].n);
  return film;
}

function lookStored(f) { store.set('look', f.look); }

export const film = plug({
  id: 'film',
  frame() {
    const f = S.rep;
    if (!(f instanceof Film) || f.done) return;
    f.paint(f.kept ? HELP_KEPT : HELP_NEW);
  },
  ask: {
    // The replay's question after a fight: a film when the journal holds one.
    film(ctx) {
      const data = make();
      if (!data) return undefined;
      const f = filmOf(ctx, data, { kept: false, onLook: lookStored });
      // A film that could not begin leaves the plain replay to play.
      if (f.done) { f.dispose(); return undefined; }
      return f;
    },
  },
});

// The films tab was opened: nothing to list until the library is built.
export function openFilms() {}
