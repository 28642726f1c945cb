// Whether the player asked for reduced motion: then nothing on One Take's screen
// pulses, bounces or counts up. Read from the page when first asked; tests set it.
let mq = null, tried = false, forced = null;

export function setCalm(v) { forced = typeof v === 'boolean' ? v : null; }

export function calm() {
  if (forced !== null) return forced;
  if (!tried) {
    tried = true;
    try {
      const m = globalThis.matchMedia;
      mq = typeof m === 'function' ? m.call(globalThis, '(prefers-reduced-motion: reduce)') : null;
    } catch { mq = null; }
  }
  return !!(mq && mq.matches);
}
