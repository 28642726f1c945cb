// Weapon sounds. Stand-in until the weapon sounds are built: the names validation
// admits, and calls that play nothing.
export const SOUNDS = Object.freeze(['none', 'whoosh', 'boom', 'flare', 'gun', 'snap', 'tail', 'roar', 'swish',
  'fizz', 'chuff', 'clunk', 'puff', 'thump', 'cannon', 'rotary', 'spin', 'beam', 'charge', 'beamoff', 'rail',
  'burst', 'crackle', 'heavy', 'thud', 'crack', 'emp']);

export function play(name, p, k = 1) {}
export function mixArms(live) {}
export function prime(rack) { return false; }
