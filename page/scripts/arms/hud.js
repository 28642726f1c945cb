// What weapons put on the glass and tell their victims, where a store will land, and
// the weapons part of the HUD record. The reticles are drawn by their own modules
// (hud-reticles, hud-draw); the gun circle and the lock ring are the HUD's own.
import { S } from '../core/state.js';
import { RETICLES, tiny } from './hud-reticles.js';

export { RETICLES, tiny };
export { predict } from './hud-predict.js';

const NONE = Object.freeze({});

export const WARNINGS = Object.freeze({
  none: null,
  missile: Object.freeze({ title: 'MISSILE', sub: 'press E for flares, or put a ridge or cloud between you' }),
  radar: Object.freeze({
    title: 'RADAR MISSILE', sub: 'turn hard across it, or put a ridge between you',
    chaff: 'press E for chaff, or turn hard across it',
  }),
  swarm: Object.freeze({ title: 'SWARM', sub: 'press E for flares and dive for a ridge or cloud' }),
  emp: Object.freeze({ title: 'PULSE MISSILE', sub: 'stay well clear of it: put a ridge between you' }),
  mine: Object.freeze({ title: 'SKY MINE', sub: 'press E for flares and pull hard' }),
  drone: Object.freeze({ title: 'DRONE ON YOU', sub: 'it can be outrun: burner, then turn into it' }),
  beam: Object.freeze({ title: 'BEAM', sub: 'break left or right, or get into cloud' }),
});
// The radar warning told to a victim who still has chaff to throw.
const RADAR_CHAFF = Object.freeze({ title: WARNINGS.radar.title, sub: WARNINGS.radar.chaff });

function hasChaff(p) {
  const D = p && p.arms && p.arms.decoys;
  if (!Array.isArray(D)) return false;
  for (let i = 0; i < D.length; i++) {
    const g = D[i], d = g && g.arm && g.arm.decoy;
    if (d && d.as === 'chaff' && g.left > 0) return true;
  }
  return false;
}

// What the victim p of an incoming weapon a is told, or null.
export function warnOf(a, p) {
  const h = a && a.hud;
  const w = h && typeof h.warn === 'string' ? h.warn : 'missile';
  const W = Object.prototype.hasOwnProperty.call(WARNINGS, w) ? WARNINGS[w] : WARNINGS.missile;
  if (W === WARNINGS.radar && hasChaff(p)) return RADAR_CHAFF;
  return W;
}

export function burned() { return S.beamT > 0 && S.time - S.beamT < 0.5 && S.time >= S.beamT; }
// ---- The weapons part of the HUD record ----
//
// One record, reused every frame; rows come from a pool and their texts are made again
// only when what they show changes.

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

function newRow() {
  return { n: '', v: '', sel: false, out: false, k: null, full: false, txt: '', _n: null, _v: null };
}

const ARMS = { gun: null, list: [], decoy: [], ret: [], name: '', style: '' };
const POOL = [];
const RETS = [];
let used = 0, usedR = 0;
let nameOf = null, nameCaps = '';

function row() {
  if (used === POOL.length) POOL.push(newRow());
  return POOL[used++];
}

const PAD = ['    ', '   ', '  ', ' ', ''];
// The short name padded to four characters, a blank and the value; kept until either changes.
function label(r, short, v) {
  r.n = short;
  r.v = v;
  if (r._n !== short || r._v !== v) {
    r._n = short;
    r._v = v;
    const s = typeof short === 'string' ? short.slice(0, 8) : '';
    r.txt = s + PAD[Math.min(4, s.length)] + ' ' + v;
  }
}

const HEATS = [];
const heatText = (k) => HEATS[k] || (HEATS[k] = k + '%');

function fill(r, g, sel) {
  const a = g.arm || NONE;
  const left = fin(g.left) ? g.left : 0;
  r.sel = !!sel;
  if (a.kind === 'beam') {
    const heat = fin(g.heat) ? Math.min(1, Math.max(0, g.heat)) : 0;
    label(r, a.short, g.jam ? 'HOT' : heatText(Math.round((1 - heat) * 100)));
    r.out = !!g.jam;
    r.k = 1 - heat;
    r.full = heat <= 0;
    return r;
  }
  label(r, a.short, Math.round(left));
  r.out = !(left > 0);
  r.full = left >= g.max;
  const cd = a.fire && fin(a.fire.cooldown) ? a.fire.cooldown : 0;
  if (fin(g.cool) && g.cool > 0.05 && cd > 0.5) r.k = Math.min(1, Math.max(0, 1 - g.cool / cd));
  else if (fin(g.spin) && g.spin > 0.02) r.k = Math.min(1, g.spin);
  else r.k = null;
  return r;
}

function reticle(p, g, tgt) {
  const a = g && g.arm;
  const name = a && a.hud ? a.hud.reticle : null;
  const R = typeof name === 'string' ? (Object.prototype.hasOwnProperty.call(RETICLES, name) ? RETICLES[name] : null)
    : name && typeof name === 'object' ? name : null;
  if (!R || typeof R.data !== 'function' || typeof R.draw !== 'function') return;
  if (!(g.left > 0) && a.kind !== 'mine') return;
  const v = R.data(p, g, tgt);
  if (v === undefined || v === null || v === false) return;
  if (usedR === RETS.length) RETS.push({ draw: null, v: null });
  const e = RETS[usedR++];
  e.draw = R.draw;
  e.v = v;
  ARMS.ret.push(e);
}

export function armsHud(p) {
  const rack = p && p.arms;
  if (!rack || !Array.isArray(rack.groups)) return null;
  used = 0; usedR = 0;
  ARMS.gun = null;
  ARMS.list.length = 0;
  ARMS.decoy.length = 0;
  ARMS.ret.length = 0;
  const T = S.target;
  const tgt = T && T.alive !== false ? T : null;
  const gun = rack.gun;
  if (gun && gun.arm && gun.arm.kind !== 'gun') reticle(p, gun, tgt);
  const main = rack.groups[rack.sel] || null;
  if (main) reticle(p, main, tgt);
  if (gun) ARMS.gun = fill(row(), gun, false);
  for (let i = 0; i < rack.groups.length; i++) ARMS.list.push(fill(row(), rack.groups[i], i === rack.sel));
  const D = rack.decoys || [];
  const button = D.length > 1 ? rack.decoy : null;
  for (let i = 0; i < D.length; i++) ARMS.decoy.push(fill(row(), D[i], D[i] === button));
  const ma = main && main.arm;
  if (S.armT > 0 && ma && typeof ma.name === 'string') {
    if (nameOf !== ma.name) { nameOf = ma.name; nameCaps = ma.name.toUpperCase(); }
    ARMS.name = nameCaps;
  } else ARMS.name = '';
  const st = ma && ma.hud ? ma.hud.reticle : '';
  ARMS.style = typeof st === 'string' ? st : st ? 'own' : '';
  return ARMS;
}
