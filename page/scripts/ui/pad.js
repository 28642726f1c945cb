// The gamepad. Stand-in until the gamepad is built: no controller is ever in use.
export const pad = { on: false, x: 0, y: 0, lx: 0, ly: 0, name: '' };
export const PADKEYS = [];
export function pollPad() {}
export function rumble() {}
export function lab(t) { return t; }
