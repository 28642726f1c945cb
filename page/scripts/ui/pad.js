// The gamepad: an Xbox-layout controller plays as the keyboard does. The sticks are
// read into `pad`; the buttons press the matching keys, or drive the menus while a
// panel shows; some buttons do one thing on a tap and another on a hold. Also the
// controller's vibration, and the key names in prompts swapped for button names.

export const pad = { on: false, x: 0, y: 0, lx: 0, ly: 0, name: '' };

// Standard layout: the button pressed as a key on its first frame down.
export const MAP = Object.freeze({
  0: 'Space', 1: 'KeyF', 2: 'KeyE', 3: 'KeyV', 5: 'PadMove', 6: 'KeyQ', 7: 'ShiftLeft', 8: 'KeyG',
  9: 'KeyP', 10: 'KeyT', 11: 'KeyC', 12: 'Digit1', 15: 'Digit2', 13: 'Digit3', 14: 'Digit4',
});

// D-pad sides that change weapon while held; a tap still gives the order in MAP.
export const HOLD = Object.freeze({ 14: 'Backquote', 15: 'Digit5' });

export const PADKEYS = Object.freeze([
  ['Left stick', 'Turn and pitch (pull back to climb)'],
  ['RT', 'Afterburner. Light it out of a hard turn for a kick'],
  ['LT', 'Air brake. Hold it in a turn to whip the nose round'],
  ['A', 'Cannon'],
  ['RB', 'Signature move of your aircraft'],
  ['B', 'Missile'],
  ['X', 'Flares'],
  ['Y', 'Tap to claim target, hold to look at it'],
  ['LB', 'Next target. Hold to talk to your squad'],
  ['Right stick', 'Look around'],
  ['View', 'Fly home and land'],
  ['L3', 'Vision mode'],
  ['R3', 'Cockpit / chase view'],
  ['D-pad', 'Attack, cover, form up, free'],
  ['Hold D-pad left or right', 'Change weapon'],
  ['L3 + R3', 'Eject'],
  ['Menu', 'Pause'],
].map((r) => Object.freeze(r)));

const A = 0, B = 1, Yb = 3, LB = 4, RB = 5, MENU = 9, L3 = 10, R3 = 11, UP = 12, DOWN = 13, LEFT = 14, RIGHT = 15;
const BUTTONS = 16;
const DOWN_AT = 0.35;
const DEAD = 0.14, CURVE = 1.35;
// Hold timers: the first hold press, the repeat, and where a repeat starts again.
const HOLD_FIRST = 0.28, HOLD_AGAIN = 0.75, HOLD_BACK = 0.29;
const TALK = 0.25, CLAIM = 0.22, NAV_REPEAT = 0.22, NAV_AT = 0.5, WAKE = 0.3;
const MAX_MS = 5000, DEFAULT_MS = 90, GUARD = 0.8;

// Buttons down last frame; hold timers (-1: not timing); which controller is followed.
const was = new Uint8Array(BUTTONS);
// Buttons that came down this frame: a press restarts LB's and Y's hold times.
const fresh = new Uint8Array(BUTTONS);
const held = new Float64Array(BUTTONS).fill(-1);
let index = -1, id = '';
let act = null;
let guard = 0;
let lbT = -1, yT = -1, both = false, navDir = 0, navT = 0;

const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const unit = (v) => { const n = num(v, 0); return n < 0 ? 0 : n > 1 ? 1 : n; };

// Dead zone and response curve of one raw axis; NaN reads 0, beyond ±1 as ±1.
export function curve(v) {
  let a = typeof v === 'number' && v === v ? v : 0;
  if (a > 1) a = 1; else if (a < -1) a = -1;
  const m = a < 0 ? -a : a;
  if (m < DEAD) return 0;
  const k = Math.pow((m - DEAD) / (1 - DEAD), CURVE);
  return a < 0 ? -k : k;
}

// The controller to follow: the first connected one, or a later connected "standard" one.
function choose() {
  let list;
  try {
    const n = globalThis.navigator;
    if (!n || typeof n.getGamepads !== 'function') return null;
    list = n.getGamepads();
  } catch {
    return null;
  }
  if (!list || typeof list.length !== 'number') return null;
  let got = null;
  for (let i = 0; i < list.length; i++) {
    const g = list[i];
    if (!g || typeof g !== 'object' || !g.connected) continue;
    if (!got || g.mapping === 'standard') got = g;
  }
  return got;
}

const down = (bs, i) => {
  const b = bs[i];
  return !!b && (b.pressed === true || b.value > DOWN_AT);
};

function tap(press, code) {
  press(code);
  delete keys[code];
}

// The key record of the last poll, for releases outside it.
let keys = {};

// Let go of everything this controller holds, as when it goes away.
function release(key) {
  for (let i = 0; i < BUTTONS; i++) {
    if (was[i] && MAP[i] !== undefined) delete key[MAP[i]];
    was[i] = 0;
    held[i] = -1;
  }
  delete key.PadLB;
  delete key.PadTalk;
  lbT = -1; yT = -1; both = false; navDir = 0; navT = 0;
  pad.on = false;
  pad.x = pad.y = pad.lx = pad.ly = 0;
  act = null;
  index = -1;
  id = '';
}

// Another held button still maps to this code.
function sharedHold(bs, i) {
  const code = MAP[i];
  for (let j = 0; j < BUTTONS; j++) if (j !== i && MAP[j] === code && down(bs, j)) return true;
  return false;
}

const NAV = { [LB]: 'left', [RB]: 'right', [A]: 'ok', [B]: 'back', [MENU]: 'menu', [UP]: -1, [LEFT]: -1, [DOWN]: 1, [RIGHT]: 1 };

const noop = () => {};

export function pollPad(dt, o) {
  const key = (o && o.key) || {};
  const press = o && typeof o.press === 'function' ? o.press : noop;
  const nav = o && typeof o.nav === 'function' ? o.nav : noop;
  const menuFn = o && typeof o.menu === 'function' ? o.menu : null;
  keys = key;
  const d = dt > 0 && dt < 1e6 ? dt : 0;
  const g = choose();
  // 1-2. None, or another controller than the one followed: let go of its keys.
  const same = g && g.index === index && String(g.id) === id;
  if (!same && index !== -1) release(key);
  if (!g) return;
  if (!same) { index = g.index; id = String(g.id); }
  // 3.
  const va = g.vibrationActuator;
  act = va && typeof va.playEffect === 'function' ? va : null;
  pad.name = typeof g.id === 'string' ? g.id.slice(0, 120) : '';
  const ax = g.axes || [];
  pad.x = curve(ax[0]); pad.y = curve(ax[1]); pad.lx = curve(ax[2]); pad.ly = curve(ax[3]);
  // 4.
  let menu = false;
  try { menu = !!(menuFn && menuFn()); } catch { menu = false; }
  guard = guard > d ? guard - d : 0;
  const bs = g.buttons || [];
  // 5.
  for (let i = 0; i < BUTTONS; i++) {
    const now = down(bs, i);
    const first = now && !was[i], up = !now && was[i];
    fresh[i] = first ? 1 : 0;
    const hk = HOLD[i];
    if (first) {
      pad.on = true;
      if (menu) { if (NAV[i] !== undefined) nav(NAV[i]); }
      else if (hk !== undefined) held[i] = 0;
      else if (MAP[i] !== undefined) press(MAP[i]);
    } else if (now && hk !== undefined) {
      if (menu) held[i] = -1;
      else if (held[i] >= 0) {
        const t0 = held[i], t = t0 + d;
        // A long frame crosses both marks at once: still one weapon step.
        if ((t0 < HOLD_FIRST && t >= HOLD_FIRST) || t >= HOLD_AGAIN) tap(press, hk);
        held[i] = t >= HOLD_AGAIN ? HOLD_BACK : t;
      }
    }
    if (up) {
      if (hk !== undefined && held[i] >= 0 && held[i] < HOLD_FIRST && !menu) tap(press, MAP[i]);
      held[i] = -1;
      if (MAP[i] !== undefined && !sharedHold(bs, i)) delete key[MAP[i]];
    }
    was[i] = now ? 1 : 0;
  }
  // 6. Eject once each time both sticks come down together.
  const pair = was[L3] && was[R3];
  if (pair && !both && !menu) tap(press, 'KeyJ');
  both = !!pair;
  // 7. LB: next target on a tap, the squad radio on a hold. A panel keys nothing.
  if (menu) {
    if (lbT >= 0 || key.PadLB || key.PadTalk) { delete key.PadLB; delete key.PadTalk; }
    lbT = -1;
    yT = -1;
  } else {
    if (was[LB]) {
      if (fresh[LB]) lbT = 0;
      else if (lbT >= 0) lbT += d;
      if (lbT >= 0) {
        key.PadLB = true;
        if (lbT > TALK) key.PadTalk = true;
      }
    } else if (lbT >= 0) {
      if (lbT <= TALK) tap(press, 'KeyR');
      lbT = -1;
      delete key.PadTalk;
      delete key.PadLB;
    }
    // 8. Y: claim on a tap (its MAP key looks at the target while held).
    if (was[Yb]) {
      if (fresh[Yb]) yT = 0;
      else if (yT >= 0) yT += d;
    } else if (yT >= 0) {
      if (yT < CLAIM) tap(press, 'KeyY');
      yT = -1;
    }
  }
  // 9.
  if ((pad.x < 0 ? -pad.x : pad.x) + (pad.y < 0 ? -pad.y : pad.y) > WAKE) pad.on = true;
  // 10. The stick in menus: at once, then every 0.22 s while held.
  const dir = !menu ? 0 : pad.y > NAV_AT ? 1 : pad.y < -NAV_AT ? -1 : pad.x > NAV_AT ? 1 : pad.x < -NAV_AT ? -1 : 0;
  if (dir === 0) { navDir = 0; navT = 0; }
  else if (dir !== navDir) { navDir = dir; navT = NAV_REPEAT; nav(dir); }
  else {
    navT -= d;
    // The wait carries over, so the pace holds at any frame rate; one move a frame at most.
    if (navT <= 0) { navT = navT + NAV_REPEAT > 0 ? navT + NAV_REPEAT : NAV_REPEAT; nav(dir); }
  }
}

export function rumble(strong, weak, ms = DEFAULT_MS) {
  if (!pad.on || !act || guard > 0) return;
  const t = ms === undefined ? DEFAULT_MS : num(ms, DEFAULT_MS);
  const duration = t < 0 ? 0 : t > MAX_MS ? MAX_MS : t;
  guard = (GUARD * duration) / 1000;
  try {
    const r = act.playEffect('dual-rumble', { startDelay: 0, duration, strongMagnitude: unit(strong), weakMagnitude: unit(weak) });
    if (r && typeof r.catch === 'function') r.catch(noop);
  } catch {
    // No vibration after all: the game plays on without it.
  }
}

// Key names in prompts, swapped for the pad's buttons while a controller is in use.
const SWAPS = Object.freeze([
  [/\bPRESS G\b/g, 'PRESS VIEW'],
  [/\bG:/g, 'VIEW:'],
  [/\bN:/g, 'D-PAD LEFT:'],
  [/press E\b/g, 'press X'],
  [/\bPress G\b/g, 'Press View'],
  [/([hH])old Shift/g, '$1old RT'],
  [/Hold Q\b/g, 'Hold LT'],
  [/Space to/g, 'A to'],
  [/\bE: flare/g, 'X: flare'],
  [/hold Q\b/g, 'hold LT'],
]);

export function lab(t) {
  if (!pad.on || typeof t !== 'string') return t;
  let s = t;
  for (let i = 0; i < SWAPS.length; i++) s = s.replace(SWAPS[i][0], SWAPS[i][1]);
  return s;
}

// Forgets the followed controller and every timer (tests, and a page coming back).
export function resetPad() {
  release(keys);
  guard = 0;
}
