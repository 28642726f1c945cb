// Counts kept in stored settings under one key: a whole 0..9 per id, read once and
// written on every change. Whatever the store holds under that key is only read:
// an id missing or not a finite number counts 0, anything else is ignored.
import { store } from './state.js';

export const MOST = 9;

// A stored count as a whole 0..MOST; anything else is 0.
export function whole(v) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return 0;
  const n = Math.floor(v);
  return n < 0 ? 0 : n > MOST ? MOST : n;
}

// The counts of `ids` under the stored setting `key`.
export function counts(key, ids) {
  const list = Object.freeze([...ids]);
  const KNOW = {};
  for (const id of list) KNOW[id] = 0;
  let read = false;
  function load() {
    const v = store.get(key, {});
    const o = v && typeof v === 'object' && !Array.isArray(v) ? v : null;
    for (const id of list) KNOW[id] = o && Object.hasOwn(o, id) ? whole(o[id]) : 0;
    read = true;
    return KNOW;
  }
  function known(id) {
    if (!read) load();
    return Object.hasOwn(KNOW, id) ? KNOW[id] : 0;
  }
  // One more of id (up to MOST), stored at once.
  function learn(id) {
    if (!read) load();
    if (!Object.hasOwn(KNOW, id) || KNOW[id] >= MOST) return;
    KNOW[id]++;
    const o = {};
    for (const k of list) o[k] = KNOW[k];
    store.set(key, o);
  }
  return Object.freeze({ load, known, learn });
}
