// Synthesised sound. Stand-in until the sound is built: the same calls, all silent.
const quiet = () => {};

export const levels = { on: true, vol: 0.8, vfx: 0.8, vvo: 0.8, vmu: 0.6 };
export function initAudio() {}
export function setLevels(o) { Object.assign(levels, o); }
export function mute() { levels.on = !levels.on; return levels.on; }
export function updateAudio() {}
export function duck() {}
export function audio() { return undefined; }
export function synth() { return undefined; }

export const sfx = {
  drop: quiet, squelch: quiet, rumble: quiet, thud: quiet, light: quiet, thunder: quiet, chop: quiet,
  step: quiet, chirp: quiet, ratchet: quiet, gunEnd: quiet, boom: quiet, whoosh: quiet, flare: quiet,
  hit: quiet, foeGun: quiet, snap: quiet,
};
export const airframe = { voice: quiet, mix: quiet, servo: quiet, move: quiet };
