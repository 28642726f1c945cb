// Game over the squad link. Until it is built nothing is packed, applied or followed:
// the page plays as if no squad member ever reported.
export function pack() { return null; }
export function num(v, d = 0) { return typeof v === 'number' && Number.isFinite(v) ? v : d; }
export function netTick() {}
export function apply() {}
export function follow() {}
export function onState() {}
export function onEvent() {}
export function cutOff() { return false; }
export function onRole() {}
export function onLeft() {}
export function coop() {}
