// Whom the rivals remember from earlier matches: a grudge from 0 to 9 per rival, kept
// in the stored setting `rivals`, and the choice of a match's rivals by it. The stored
// record is read as untrusted: only the roll's names, each a finite number, count.
import { store } from '../core/state.js';
import { clamp, random } from '../core/math.js';
import { ROLL } from './lines.js';

export const MOST = 9;
const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
const NAMES = new Set(ROLL.map((r) => r.name));

// The grudges by name: only roll names, each 0..9.
export const memory = {};

// The stored grudges, read again: anything else in the record is dropped.
export function load() {
  for (const k of Object.keys(memory)) delete memory[k];
  const m = store.get('rivals', {});
  if (!m || typeof m !== 'object' || Array.isArray(m)) return memory;
  for (let i = 0; i < ROLL.length; i++) {
    const name = ROLL[i].name;
    if (!own(m, name)) continue;
    const v = m[name];
    if (typeof v === 'number' && Number.isFinite(v)) memory[name] = clamp(v, 0, MOST);
  }
  return memory;
}

export const grudge = (name) => (own(memory, name) ? memory[name] : 0);

// Adds to a rival's grudge, held to 0..9, and stores the whole clean record.
export function remember(name, k) {
  if (typeof k !== 'number' || !Number.isFinite(k) || !NAMES.has(name)) return;
  load();
  memory[name] = clamp(grudge(name) + k, 0, MOST);
  store.set('rivals', { ...memory });
}

// The roll indices of a match's `count` rivals: the most remembered first, ties in
// random order.
export function draw(count) {
  const n = clamp(Math.floor(Number(count)) || 0, 0, ROLL.length);
  load();
  const all = ROLL.map((_, i) => i);
  for (let i = all.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    const t = all[i]; all[i] = all[j]; all[j] = t;
  }
  // A stable sort keeps the shuffled order among equal grudges.
  all.sort((a, b) => grudge(ROLL[b].name) - grudge(ROLL[a].name));
  return all.slice(0, n);
}
