// The radio queue: which call gets the channel, its subtitle, and its playback through
// the radio. Callers' text may come from other machines (callsigns), so it is cut and
// reaches the page as text nodes only.
import { ask } from '../core/plug.js';
import { duck } from './audio.js';
import { sfx } from './audio.js';
import { norm, has, transmit, loadVoices, stepOn, silence, prune, clipCount } from './radio.js';

export const missing = new Set();
export const MAX_MISSING = 400;
export const MAX_WAIT = 3;        // ordinary calls waiting
export const MAX_PRI = 4;         // waiting calls after a priority call
const MAX_KEYS = 512;
const WHO_CUT = 40;
const TEXT_CUT = 300;

const queue = [];
let cur = null;
let left = 0;
let clock = 0;
let voiceOn = true;
let tap = null;
let hear = null;
let quality = () => 1;
let busy = () => false;
const last = new Map();           // key -> radio clock of its last call
let shown = null;                 // element holding a subtitle

const txt = (v, n) => (typeof v === 'string' ? v : typeof v === 'number' || typeof v === 'boolean' ? String(v) : '').slice(0, n);

export function call(who, text, o) {
  who = txt(who, WHO_CUT);
  text = txt(text, TEXT_CUT);
  const opt = o && typeof o === 'object' ? o : {};
  const pri = opt.pri ? (typeof opt.pri === 'number' && Number.isFinite(opt.pri) ? opt.pri : 1) : 0;
  if (hear) {
    try { hear({ who, text, key: txt(opt.key, 80), pri, say: txt(opt.say, TEXT_CUT) || text, voice: txt(opt.voice, WHO_CUT) || who }); } catch { /* ignored */ }
  }
  let hushed = false;
  try { hushed = ask('hush', who) === true; } catch { hushed = false; }
  if (hushed) return;
  const key = txt(opt.key, 80);
  if (key) {
    const gap = Number.isFinite(opt.gap) ? opt.gap : 9;
    const prev = last.has(key) ? last.get(key) : clock - 1000;
    if (clock - prev < gap) return;
    last.delete(key);
    last.set(key, clock);
    if (last.size > MAX_KEYS) last.delete(last.keys().next().value);
  }
  const c = {
    who, text, key, pri, say: txt(opt.say, TEXT_CUT) || text,
    voice: txt(opt.voice, WHO_CUT) || who, at: clock, cut: false,
  };
  if (c.pri) {
    let place = queue.findIndex((q) => !q.pri);
    for (let i = queue.length - 1; i >= 0; i--) {
      if (!queue[i].pri && clock - queue[i].at >= 1) queue.splice(i, 1);
    }
    if (place < 0 || place > queue.length) place = queue.length;
    queue.splice(place, 0, c);
    if (queue.length > MAX_PRI) queue.splice(1, 1);
    if (cur && !cur.pri && left > 0.5) {
      stepOn();
      left = 0.16;
      cur.cut = true;
    }
  } else if (queue.length < MAX_WAIT) queue.push(c);
}

// Each friend's callsign gets its own pitch when the stand-in voice speaks for it.
export function mateRate(name) {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = (h * 31 + name.charCodeAt(i)) % 97;
  return 0.92 + 0.16 * h / 97;
}

function subtitle(el, c) {
  if (!el) return;
  const d = el.ownerDocument;
  if (d && el.replaceChildren) {
    const b = d.createElement('b');
    b.textContent = c.who;
    el.replaceChildren(b, d.createTextNode(' ' + c.text.replace(/\|/g, ' ')));
  } else el.textContent = c.who + ' ' + c.text.replace(/\|/g, ' ');
  shown = el;
}

function unshow() {
  if (shown) { shown.textContent = ''; shown = null; }
}

function air(c, el) {
  if (tap) { try { tap(c); } catch { /* a listener must not stop the radio */ } }
  subtitle(el, c);
  duck(true, 'radio');
  let d = 0, heard = false;
  if (voiceOn) {
    const keys = [];
    for (const phrase of c.say.split('|')) {
      if (!phrase.trim()) continue;
      const k = norm(c.voice, phrase);
      keys.push(k);
      if (has(k)) heard = true;
      else if (missing.size < MAX_MISSING) missing.add(k);
    }
    const rate = c.voice === 'Mate' ? mateRate(c.who) : 1;
    let q = 1;
    try { q = Number(quality(c.who)); } catch { q = 1; }
    d = transmit(c.voice, keys, { q: Number.isFinite(q) ? q : 1, rate });
  } else sfx.squelch(0.8);
  // Without a recorded phrase the reader needs the text's own time.
  const byText = 1 + 0.055 * c.text.length;
  left = d && heard ? d + 0.12 : Math.max(d ? d + 0.12 : 0, byText);
}

export function updateComms(dt, el, quiet) {
  dt = Number.isFinite(dt) && dt > 0 ? Math.min(dt, 1) : 0;
  clock += dt;
  if (cur) {
    left -= dt;
    if (left <= 0) { cur = null; left = 0; duck(false, 'radio'); unshow(); }
  }
  if (!cur && shown) unshow();
  if (quiet) return;
  prune();
  while (!cur && queue.length) {
    let b = false;
    try { b = !!busy(); } catch { b = false; }
    if (b) break;
    const c = queue.shift();
    if (clock - c.at > (c.pri ? 12 : 7)) continue;
    cur = c;
    air(c, el);
  }
}

export function clearComms() {
  queue.length = 0;
  cur = null;
  left = 0;
  last.clear();
  silence();
  duck(false, 'radio');
}

export function initComms(o = {}) {
  if (o && typeof o.quality === 'function') quality = o.quality;
  if (o && typeof o.busy === 'function') busy = o.busy;
  const p = loadVoices(o && o.load);
  if (p && p.catch) p.catch(() => {});
  return p;
}

export function setVoice(on) {
  voiceOn = !!on;
  if (!voiceOn) silence();
}

export function setTap(fn) { tap = typeof fn === 'function' ? fn : null; }
// Hears every call as it is asked for, before any rule drops it: the headless world
// and test pages check what a module asked to say without running the queue.
export function setHear(fn) { hear = typeof fn === 'function' ? fn : null; }

// For tests: the queue as it stands.
export function commsState() {
  return { queue: queue.slice(), cur, left, clock, voice: voiceOn, keys: last.size, packs: clipCount() };
}
