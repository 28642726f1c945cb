// The film library: kept films as flight data in the page's database, newest first,
// at most 24, and the films tab's rows. A film is kept as its planned data (not as
// pictures), so it plays again as it was seen, with any look, and makes a video.
// The library never stops the game: failures give empty answers, never throws.
import { lay } from './story-lay.js';

export { still, Camera_ } from './capture.js';

export const KEEP = 24;
const DB = 'skarvel-films';
const VERSION = 1;
const STORE = 'films';

// Longest entry fields kept and shown.
const ID = 64;
const TITLE = 400;
const LOOK = 40;
const SHOWN = 80;
// How long Delete waits for its second click, in ms.
const CONFIRM_MS = 3500;

export const TEXT = {
  none: 'No films yet. Win a fight and yours starts here.',
  blocked: "This browser isn't letting the game keep films, so they only play once.",
  watch: 'Watch',
  video: 'Make video',
  del: 'Delete',
  sure: 'Delete for good?',
};

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const text = (v, n, d = '') => (typeof v === 'string' ? v.slice(0, n) : d);
const isPoster = (v) => typeof v === 'string' && v.startsWith('data:image/');

// --- the database -------------------------------------------------------------

function factory() {
  try { return globalThis.indexedDB || null; } catch { return null; }
}

// One open connection per database factory, opened on first use.
let opened = null;

function forget(p) { if (opened && opened.p === p) opened = null; }

function db() {
  const f = factory();
  if (!f) return Promise.reject(new Error('no database here'));
  if (opened && opened.f === f) return opened.p;
  const p = new Promise((resolve, reject) => {
    const r = f.open(DB, VERSION);
    r.onupgradeneeded = () => {
      const d = r.result;
      if (!d.objectStoreNames.contains(STORE)) d.createObjectStore(STORE, { keyPath: 'id' });
    };
    r.onsuccess = () => {
      const d = r.result;
      d.onversionchange = () => { d.close(); forget(p); };
      d.onclose = () => forget(p);
      resolve(d);
    };
    r.onerror = () => reject(r.error || new Error('database not opened'));
    r.onblocked = () => reject(new Error('database blocked'));
  });
  opened = { f, p };
  p.catch(() => forget(p));
  return p;
}

// Runs `fn(store, tx)` in one transaction; settles with what `fn` left in `out.v`
// once the transaction is complete.
async function run(mode, fn) {
  const d = await db();
  return new Promise((resolve, reject) => {
    const tx = d.transaction(STORE, mode);
    const out = { v: undefined };
    tx.oncomplete = () => resolve(out.v);
    tx.onabort = () => reject(tx.error || new Error('transaction aborted'));
    tx.onerror = () => {};
    try {
      fn(tx.objectStore(STORE), out, tx);
    } catch (err) {
      try { tx.abort(); } catch { /* already over */ }
      reject(err);
    }
  });
}

// Newest first; entries without a date go last, ties by id.
function newest(a, b) {
  const da = fin(a.date) ? a.date : -Infinity, db_ = fin(b.date) ? b.date : -Infinity;
  if (da !== db_) return db_ > da ? 1 : -1;
  return a.id < b.id ? 1 : a.id > b.id ? -1 : 0;
}

const entryLike = (e) => e && typeof e === 'object' && typeof e.id === 'string';

// --- the data ------------------------------------------------------------------

// A number to 4 decimals; past 1e15 there are none to cut.
const round4 = (v) => (Math.abs(v) >= 1e15 ? v : Math.round(v * 1e4) / 1e4);

// JSON of a film without its poster: numbers to 4 decimals (not finite ones null),
// Maps as objects, Sets and typed arrays as lists.
export function pack(film) {
  const top = { ...film };
  delete top.poster;
  return JSON.stringify(top, (k, v) => {
    if (typeof v === 'number') return Number.isFinite(v) ? round4(v) : null;
    if (v instanceof Map) return Object.fromEntries([...v].map(([key, x]) => [String(key), x]));
    if (v instanceof Set) return [...v];
    if (ArrayBuffer.isView(v) && !(v instanceof DataView)) return Array.from(v);
    return v;
  });
}

const zips = () => typeof globalThis.CompressionStream === 'function';

async function gzip(s) {
  const z = new Blob([s]).stream().pipeThrough(new globalThis.CompressionStream('gzip'));
  const b = await new Response(z).blob();
  return new Blob([b], { type: 'application/gzip' });
}

async function gunzip(b) {
  const z = b.stream().pipeThrough(new globalThis.DecompressionStream('gzip'));
  return new Response(z).text();
}

// Stored data back as a Blob, whatever form it was stored in.
function blobOf(data) {
  if (data instanceof Blob) return data;
  if (typeof data === 'string' || data instanceof ArrayBuffer || ArrayBuffer.isView(data)) return new Blob([data]);
  return null;
}

// An entry's data as text: null when it cannot be read.
async function unpack(e) {
  const b = blobOf(e.data);
  if (!b) return null;
  if (e.gz !== true) return b.text();
  if (typeof globalThis.DecompressionStream !== 'function') return null;
  return gunzip(b);
}

// The entry for a film: the data compressed when this page can.
export async function entryOf(film) {
  const date = fin(film.date) ? film.date : Date.now();
  const id = typeof film.id === 'string' && film.id && film.id.length <= ID ? film.id : 'f' + Math.round(date).toString(36);
  const json = pack(film);
  const gz = zips();
  const data = gz ? await gzip(json) : new Blob([json], { type: 'application/json' });
  return {
    id, title: text(film.title, TITLE), date, look: text(film.look, LOOK), len: fin(film.len) && film.len > 0 ? film.len : 0,
    poster: isPoster(film.poster) ? film.poster : null, gz, data,
  };
}

// A database that cannot hold blobs keeps the bytes or the text instead.
async function plainer(e) {
  if (!e.gz) return { ...e, data: await e.data.text() };
  return { ...e, data: await e.data.arrayBuffer() };
}

// Puts the entry and deletes every one past the newest KEEP, in one transaction.
function put(e) {
  return run('readwrite', (st, out) => {
    st.put(e);
    const all = st.getAll();
    all.onsuccess = () => {
      const list = all.result.filter(entryLike).sort(newest);
      for (const old of list.slice(KEEP)) st.delete(old.id);
      out.v = list.slice(0, KEEP).some((x) => x.id === e.id);
    };
  });
}

// --- the library -----------------------------------------------------------------

// Keeps a film: its entry when stored (it may be trimmed away at once when older
// than the KEEP newest), null when it could not be kept.
export async function keep(film) {
  if (!film || typeof film !== 'object') return null;
  try {
    let e = await entryOf(film);
    let stored;
    try {
      stored = await put(e);
    } catch (err) {
      if (!err || err.name !== 'DataCloneError') throw err;
      e = await plainer(e);
      stored = await put(e);
    }
    return stored ? e : null;
  } catch {
    return null;
  }
}

// Every entry, newest first; throws when the database cannot be used.
async function entries() {
  const all = await run('readonly', (st, out) => {
    const r = st.getAll();
    r.onsuccess = () => { out.v = r.result; };
  });
  return (Array.isArray(all) ? all : []).filter(entryLike).sort(newest);
}

// Every entry, newest first (none when the database cannot be used).
export async function list() {
  try { return await entries(); } catch { return []; }
}

// Deletes a film; true when the database took the deletion.
export async function drop(id) {
  if (typeof id !== 'string') return false;
  try {
    await run('readwrite', (st) => { st.delete(id); });
    return true;
  } catch {
    return false;
  }
}

// Merges `fields` into the entry (never its id); true when an entry was changed.
export async function change(id, fields) {
  if (typeof id !== 'string' || !fields || typeof fields !== 'object') return false;
  try {
    return await run('readwrite', (st, out) => {
      const r = st.get(id);
      r.onsuccess = () => {
        const e = r.result;
        if (!entryLike(e)) { out.v = false; return; }
        const merged = Object.assign({}, e, fields, { id: e.id });
        st.put(merged);
        out.v = true;
      };
    });
  } catch {
    return false;
  }
}

// A kept film laid out again with its screen times, with the entry's look and
// poster; null when it is missing or broken (data unreadable, not JSON, another version).
export async function load(id) {
  if (typeof id !== 'string') return null;
  try {
    const e = await run('readonly', (st, out) => {
      const r = st.get(id);
      r.onsuccess = () => { out.v = r.result; };
    });
    if (!entryLike(e)) return null;
    const s = await unpack(e);
    if (typeof s !== 'string') return null;
    const film = JSON.parse(s);
    if (!film || typeof film !== 'object' || Array.isArray(film) || film.v !== 1) return null;
    if (!lay(film)) return null;
    film.id = e.id;
    if (typeof e.look === 'string' && e.look) film.look = e.look;
    film.poster = isPoster(e.poster) ? e.poster : null;
    return film;
  } catch {
    return null;
  }
}

// --- the films tab ---------------------------------------------------------------

// A title as shown in a row: cut to a line.
function shown(title) {
  const t = typeof title === 'string' ? title : '';
  const cps = Array.from(t);
  return cps.length > SHOWN ? cps.slice(0, SHOWN - 1).join('') + '…' : t;
}

// "{day short-month}, {seconds} seconds" in the viewer's locale; without a date only
// the seconds.
export function line(e) {
  const secs = `${fin(e.len) ? Math.max(0, Math.round(e.len)) : 0} seconds`;
  if (!fin(e.date)) return secs;
  try {
    const d = new Date(e.date);
    if (!fin(d.getTime())) return secs;
    return `${d.toLocaleDateString(undefined, { day: 'numeric', month: 'short' })}, ${secs}`;
  } catch {
    return secs;
  }
}

function el(d, tag, cls, words) {
  const n = d.createElement(tag);
  if (cls) n.className = cls;
  if (words !== undefined) n.textContent = words;
  return n;
}

// Delete asks once more: the first click arms it for 3.5 s, a click while armed deletes.
function deleter(d, e, refresh, timers) {
  const b = el(d, 'button', 'btn small', TEXT.del);
  let armed = null;
  b.addEventListener('click', () => {
    if (armed !== null) {
      clearTimeout(armed);
      timers.delete(armed);
      armed = null;
      b.disabled = true;
      drop(e.id).then(refresh, refresh);
      return;
    }
    b.textContent = TEXT.sure;
    armed = setTimeout(() => {
      timers.delete(armed);
      armed = null;
      b.textContent = TEXT.del;
    }, CONFIRM_MS);
    timers.add(armed);
  });
  return b;
}

// One row: the poster, the title in bold (text, never markup: titles hold pilots'
// names), the date and length, and the three buttons.
function row(d, e, act, refresh, timers) {
  const r = el(d, 'div', 'frow');
  const img = el(d, 'img', 'fposter');
  img.alt = '';
  if (isPoster(e.poster)) img.src = e.poster;
  else img.hidden = true;
  const words = el(d, 'div', 'ftext');
  words.append(el(d, 'b', null, shown(e.title)), el(d, 'small', null, line(e)));
  const buttons = el(d, 'div', 'fbtns');
  const watch = el(d, 'button', 'btn small', TEXT.watch);
  watch.addEventListener('click', () => act('watch', e.id, e));
  const video = el(d, 'button', 'btn small', TEXT.video);
  video.addEventListener('click', () => act('video', e.id, e));
  buttons.append(watch, video, deleter(d, e, refresh, timers));
  r.append(img, words, buttons);
  return r;
}

// Rows of the films tab, filled by the newest call only.
let filling = 0;
const armedTimers = new Set();

// Fills the films tab: one row per film, newest first, each with Watch and Make video
// (calling `action("watch" | "video", id, entry)`) and Delete. The note says there
// are no films, or that the database cannot be used. Gives the number of films.
export async function rows(action) {
  const d = globalThis.document;
  if (!d || typeof d.getElementById !== 'function') return 0;
  const me = ++filling;
  let films = null;
  try { films = await entries(); } catch { films = null; }
  if (me !== filling) return films ? films.length : 0;
  const none = d.getElementById('fnone');
  const box = d.getElementById('flist');
  for (const t of armedTimers) clearTimeout(t);
  armedTimers.clear();
  if (none) {
    none.textContent = films ? TEXT.none : TEXT.blocked;
    none.hidden = !!films && films.length > 0;
  }
  if (!box) return films ? films.length : 0;
  const act = typeof action === 'function' ? (what, id, e) => {
    try { action(what, id, e); } catch (err) { console.error('film action failed:', err); }
  } : () => {};
  const refresh = () => rows(action);
  const out = (films || []).map((e) => row(d, e, act, refresh, armedTimers));
  box.replaceChildren(...out);
  return films ? films.length : 0;
}
