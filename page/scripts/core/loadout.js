// Which stores hang on the player's aircraft, remembered per aircraft, with the
// hardpoints in mirrored pairs so both wings always carry the same thing.
import { S, store } from './state.js';
import { ARMS } from '../arms/index.js';
import { craft, forPlayer } from '../aircraft/index.js';

const EPS = 0.05;
const own = Object.prototype.hasOwnProperty;
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function at(s) {
  const a = Array.isArray(s.at) ? s.at : null;
  return a ? [+a[0] || 0, +a[1] || 0, +a[2] || 0] : [0, 0, 0];
}

function tags(s) { return Array.isArray(s.fits) ? s.fits : []; }

function sameTags(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function group(slot) {
  if (slot.fits.includes('gun')) return 0;
  if (slot.fits.includes('decoy')) return 2;
  return 1;
}

export function slots(def) {
  const list = def && Array.isArray(def.stations) ? def.stations.filter(isRecord) : [];
  const used = new Set();
  const out = [];
  for (let i = 0; i < list.length; i++) {
    if (used.has(i)) continue;
    const s = list[i], ps = at(s), fs = tags(s);
    used.add(i);
    let twin = -1;
    if (Math.abs(ps[0]) > EPS) {
      for (let j = 0; j < list.length; j++) {
        if (used.has(j)) continue;
        const pq = at(list[j]);
        if (Math.abs(pq[0] + ps[0]) <= EPS && Math.abs(pq[2] - ps[2]) <= EPS
          && Math.abs(pq[1] - ps[1]) <= EPS && sameTags(tags(list[j]), fs)) { twin = j; break; }
      }
    }
    const ids = [s.id];
    if (twin >= 0) { used.add(twin); ids.push(list[twin].id); }
    out.push({ ids, fits: fs.slice(), x: Math.abs(ps[0]), z: ps[2] });
  }
  // Guns first, decoys last; wing tips inwards, then nose first (the sort is stable).
  out.sort((a, b) => group(a) - group(b) || b.x - a.x || a.z - b.z);
  const L = def && isRecord(def.loadout) ? def.loadout : {};
  const has = (id) => list.some((s) => s.id === id);
  if (L.gun && !has('gun')) out.unshift({ ids: ['gun'], fits: ['gun'], x: 0, z: 0 });
  if (L.decoy && !has('decoy')) out.push({ ids: ['decoy'], fits: ['decoy'], x: 0, z: 0 });
  return out;
}

export function choices(slot) {
  const fits = slot && Array.isArray(slot.fits) ? slot.fits : [];
  return ARMS.filter((a) => !a.foeOnly && !a.bad && Array.isArray(a.tags)
    && a.tags.some((t) => fits.includes(t)));
}

// An aircraft id, or a definition record standing in for one.
function defOf(id) {
  return isRecord(id) ? id : craft(id);
}

function stored() {
  const ld = store.get('ld', {});
  return isRecord(ld) ? ld : {};
}

export function loadout(id = S.craft) {
  const def = defOf(id);
  const L = Object.assign({}, def && isRecord(def.loadout) ? def.loadout : {});
  if (!def) return L;
  const mine = stored()[def.id];
  if (!isRecord(mine)) return L;
  for (const slot of slots(def)) {
    const fixed = slot.fits[0] === 'gun' || slot.fits[0] === 'decoy';
    let ok = null;
    for (const sid of slot.ids) {
      if (!own.call(mine, sid)) continue;
      const v = mine[sid];
      if (v === null) {
        if (!fixed) L[sid] = null;
      } else if (typeof v === 'string') {
        ok = ok || choices(slot);
        if (ok.some((a) => a.id === v)) L[sid] = v;
      }
    }
  }
  return L;
}

export function setArm(slot, weapon, id = S.craft) {
  const def = defOf(id);
  const key = def ? def.id : id;
  if (typeof key !== 'string' || !slot || !Array.isArray(slot.ids)) return;
  const ld = Object.assign({}, stored());
  const entry = Object.assign({}, isRecord(ld[key]) ? ld[key] : {});
  for (const sid of slot.ids) entry[sid] = typeof weapon === 'string' ? weapon : null;
  ld[key] = entry;
  store.set('ld', ld);
}

export function standard(id = S.craft) {
  const def = defOf(id);
  const key = def ? def.id : id;
  const ld = Object.assign({}, stored());
  delete ld[key];
  store.set('ld', ld);
}

export function mine() { return forPlayer(); }
