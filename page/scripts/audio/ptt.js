// Push-to-talk between squad members. Stand-in until squad voice is built: the
// platform counts as unable to send voice, so the menu hides the voice controls.
export const ptt = { ok: false, talking: false, who: new Map() };

export function supported() { return false; }
export async function enable() { throw new Error("This browser can't send voice. Try the latest Chrome or Safari."); }
export function talk() {}
export function disable() {}
export function hear() {}
export function updatePtt() { return ''; }
export function forget() {}
