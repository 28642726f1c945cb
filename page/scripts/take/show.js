// What One Take draws over the picture, and the result page. The overlay canvas
// `show` and its drawing operations (draw.js) are shared with Last Seat's screen;
// the frame's steps are in overlay.js, the words in words.js, what the player has
// learned in know.js. `init` writes the key list into the pause panel.
import { S } from '../core/state.js';
import { STUNTS } from './stunts.js';
import { list, done } from './notes.js';
import { el, setEl } from './draw.js';
import { frame as draw, reset as clean } from './overlay.js';
import { commas, how, what, single, COUNT } from './words.js';
import { grade } from './stunts.js';
import { learn } from './know.js';
import { calm } from './calm.js';
import { K } from './run.js';

export {
  sheet, fit, hide, place, opt, dirty, pen, text, box, chip, row, edge, keyName, INK, HOT, GOLD,
} from './draw.js';
export { STUNTS, COUNT, commas, learn, setEl };
export { drawn, hint, HINT } from './overlay.js';

const put = (id, t) => { const e = el(id); if (e) e.textContent = t; };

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

// Clears the score shown and the notices; hides the overlay unless a run is loaded.
export function reset() {
  clean();
  if (!K.on) draw(0);
}

// Draws the overlay for this frame.
export function frame(dt) { draw(dt); }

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

// ---- The result page ----

function whatLines(e, lines) {
  if (!e) return;
  const d = globalThis.document;
  if (!d || typeof d.createElement !== 'function' || typeof e.append !== 'function') {
    e.textContent = lines.map(([n, w]) => n + ' ' + w).join('\n');
    return;
  }
  e.textContent = '';
  for (const [n, w] of lines) {
    const line = d.createElement('span');
    const b = d.createElement('b');
    b.textContent = n;
    line.append(b, w);
    e.append(line);
  }
}

const timer = (fn, ms) => {
  const t = setTimeout(fn, ms);
  if (t && typeof t.unref === 'function') t.unref();
  return t;
};
let shown = 0;

// The page's buttons wait 450 ms, so a finger still on the trigger skips nothing;
// then the first takes the focus if the result is still up.
function settle(mine) {
  const p = el('take');
  const buttons = p && typeof p.querySelectorAll === 'function' ? [...p.querySelectorAll('button')] : [];
  for (const b of buttons) b.disabled = true;
  timer(() => {
    if (mine !== shown) return;
    for (const b of buttons) b.disabled = false;
    // Without scrolling: on a short window the grade at the top is what to see first.
    if (S.mode === 'over' && buttons[0] && typeof buttons[0].focus === 'function') buttons[0].focus({ preventScroll: true });
  }, 450);
}

// The score counts up over 700 ms, easing out; a newer result stops an older count.
function countUp(mine, score) {
  const raf = globalThis.requestAnimationFrame;
  if (calm() || typeof raf !== 'function' || !(score > 0)) { put('tscore', commas(score)); return; }
  const now = () => (globalThis.performance ? globalThis.performance.now() : Date.now());
  const t0 = now();
  put('tscore', '0');
  const tick = () => {
    if (mine !== shown) return;
    const x = Math.min(1, (now() - t0) / 700);
    put('tscore', commas(score * (1 - (1 - x) ** 3)));
    if (x < 1) raf(tick);
  };
  raf(tick);
}

// The result record of the state K into the result page.
export function results(k) {
  const r = k && k.result;
  if (!r) return;
  const mine = ++shown;
  const score = Number.isFinite(r.score) ? r.score : 0;
  put('tgrade', grade(score).name);
  put('thow', how(r));
  whatLines(el('twhat'), what(k.list, score, k.bestChain));
  put('ttakes', single(r));
  tell(el('tnotes'), r.day);
  countUp(mine, score);
  settle(mine);
}
