// The music of a run. For now silent: `make` resolves at once and the rest does
// nothing, so a run and Last Seat can call it as they will.
const made = Promise.resolve();
export function make() { return made; }
export function start() {}
export function stop() {}
export function frame() {}
export function sting() {}
export function cash() {}
export function siren() {}
export function tick() {}
export function horn() {}
