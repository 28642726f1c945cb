// Aircraft registry (first cut: names only, filled in shortly).
import { on } from '../core/plug.js';
import './moves.js';

export const ALL = [];
export const AIRCRAFT = [];
export function craft(id, foe) { return AIRCRAFT[0]; }
export function forPlayer() { return AIRCRAFT.filter(d => d.side !== 'foe'); }
export function lineup(n, level) { return []; }

on('missile', m => { const p = m && m.o; if (p && typeof p.openBay === 'function') p.openBay(1.3); });
