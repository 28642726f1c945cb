// What weapons put on the glass and tell their victims. Stand-in until the weapon HUD
// is built: the tables' names, and answers that draw nothing.
import { S } from '../core/state.js';

const names = (list) => Object.freeze(Object.fromEntries(list.map((n) => [n, null])));

export const RETICLES = names(['lead', 'lock', 'ccip', 'rocket', 'slope', 'zone', 'wide', 'multi', 'laser', 'steer',
  'beam', 'charge', 'mine', 'drone']);

export const WARNINGS = Object.freeze({
  none: null,
  missile: { title: 'MISSILE', sub: 'press E for flares, or put a ridge or cloud between you' },
  radar: { title: 'RADAR MISSILE', sub: 'turn hard across it, or put a ridge between you' },
  swarm: { title: 'SWARM', sub: 'press E for flares and dive for a ridge or cloud' },
  emp: { title: 'PULSE MISSILE', sub: 'stay well clear of it: put a ridge between you' },
  mine: { title: 'SKY MINE', sub: 'press E for flares and pull hard' },
  drone: { title: 'DRONE ON YOU', sub: 'it can be outrun: burner, then turn into it' },
  beam: { title: 'BEAM', sub: 'break left or right, or get into cloud' },
});

export function warnOf(a, p) {
  const w = (a && a.hud && a.hud.warn) || 'missile';
  return WARNINGS[w] || null;
}

export function burned() { return S.beamT > 0 && S.time - S.beamT < 0.5; }
export function predict(p, a) { return null; }
export function armsHud(p) { return null; }
