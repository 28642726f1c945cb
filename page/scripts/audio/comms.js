// The radio queue. Stand-in until the radio is built: nothing is spoken; every call
// goes straight to the tap (the film journal listens there, and so do tests).
export const missing = new Set();
let tap = null;

export function call(who, text, o = {}) {
  if (tap) tap({ who, text, key: o.key || '', pri: o.pri || 0, say: o.say, voice: o.voice });
}
export function updateComms() {}
export function clearComms() {}
export function initComms() {}
export function setVoice() {}
export function setTap(fn) { tap = typeof fn === 'function' ? fn : null; }
