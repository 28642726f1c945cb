// What One Take draws over the picture, and the result page. For now there is no
// overlay: `init` only writes the key list into the pause panel, the drawing
// operations draw nothing, and `results` writes only the grade, the score and the
// day's notes into the result panel.
import { grade, STUNTS } from './stunts.js';
import { list, done } from './notes.js';

export { STUNTS };

const links = { el: null };
// Where page elements come from (the document's unless set).
export function setEl(fn) { links.el = typeof fn === 'function' ? fn : null; }
function el(id) {
  if (links.el) return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}

const put = (id, text) => { const e = el(id); if (e) e.textContent = text; };
export const commas = (v) => String(Math.round(Number.isFinite(v) ? v : 0)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');

// The One Take keys: keyboard key, pad button, what it does.
export const KEYS = Object.freeze([
  ['Arrows', 'Left stick', 'Steer'], ['Space', 'A', 'Cannon. On a jet: steal it'],
  ['F', 'B', 'Missile. On a jet: blow it up'], ['V', 'Y', 'Jump out, then grab the next jet'],
  ['X', 'LB', 'Hold for slow motion'], ['Z', 'RB', 'Roll: shakes off missiles'], ['Shift', 'RT', 'Faster'],
  ['Q', 'LT', 'Slower'], ['Backspace', 'View', 'Start over'],
]);

export function init() {
  const d = globalThis.document, ul = el('ktake');
  if (!ul || !d || typeof d.createElement !== 'function') return;
  ul.textContent = '';
  for (const [k, p, t] of KEYS) {
    const li = d.createElement('li'), kk = d.createElement('kbd'), kp = d.createElement('kbd'), s = d.createElement('span');
    kk.className = 'kk'; kk.textContent = k;
    kp.className = 'kp'; kp.textContent = p;
    s.textContent = t;
    li.append(kk, kp, s);
    ul.append(li);
  }
}
export function reset() {}
export function frame() {}
export function sheet() { return null; }
export function text() { return 0; }
export function box() {}
export function chip() { return 0; }
export function row() {}
export function edge() {}
export function learn() {}

// The day's three notes into a list element, done ones marked.
export function tell(ul, day) {
  const d = globalThis.document;
  if (!ul || !d || typeof d.createElement !== 'function') return;
  const ids = done(day);
  ul.textContent = '';
  for (const n of list(day)) {
    const li = d.createElement('li');
    li.textContent = n.text;
    if (ids.includes(n.id)) li.className = 'done';
    ul.appendChild(li);
  }
}

export function results(K) {
  const r = K && K.result;
  if (!r) return;
  put('tgrade', grade(r.score).name);
  put('tscore', commas(r.score));
  put('thow', '');
  put('twhat', '');
  put('ttakes', '');
  tell(el('tnotes'), r.day);
}
