// The HUD's drawing in a real browser: fixture records drawn on the HUD canvas and
// the cockpit screens, and the pixels read back for the test's own layout reference.
// Everything is driven from window.T.
import { initHud, sizeHud, drawHud, hudSize } from '/scripts/ui/view.js';
import { drawScreens } from '/scripts/ui/screens.js';

const hud = document.getElementById('hud');
const scr = document.getElementById('scr');
const T = { ready: false };
window.T = T;

initHud(hud);
sizeHud(innerWidth, innerHeight);

const tri = (x, y, front = true) => [x, y, front];

// A record with everything quiet: level flight heading 0, nothing around.
T.record = (W = innerWidth, H = innerHeight) => ({
  bore: tri(W / 2, H / 2), fpm: tri(W / 2, H / 2 + 30), pad: false, bank: 0, pitch: 0, ppd: H / 60,
  kts: 420, mach: 0.64, g: 1, alt: 9000, agl: 4000, hdg: 0, burn: false, brake: false, gear: false,
  targets: [], friends: [], lock: 0, lockP: 0, noLock: '', lead: null, rng: 0, hot: false,
  arms: {
    gun: { n: 'GUN', v: 900, sel: false, out: false, k: null, full: true, txt: 'GUN  900' },
    list: [{ n: 'AAM', v: 4, sel: true, out: false, k: null, full: false, txt: 'AAM  4' }],
    decoy: [{ n: 'FLR', v: 12, sel: false, out: false, k: null, full: true, txt: 'FLR  12' }],
    ret: [], name: '', style: 'lock',
  },
  ammo: 900, msl: 4, flr: 12, wave: 2, kills: 3, hp: 100, warn: '', warnSub: '', mslDir: null, hitT: 0, t: 0,
  base: { s: tri(-1e4, -1e4, false), d: 20000, vc: 0, az: 0, need: false },
  gates: [], marks: [], timers: [], caution: [], mode: '', hidden: '', hiddenText: '', hudBad: false,
  sys: { L: 1, R: 1, WL: 1, WR: 1, HUD: 1, TAIL: 1 },
});

// Draws a record (or only a bare record) and reports the canvas's size.
T.draw = (h, bare) => {
  document.body.classList.remove('screens');
  drawHud(h, bare);
  return { ...hudSize(), cw: hud.width, ch: hud.height };
};

T.screens = (h) => {
  document.body.classList.add('screens');
  drawScreens({ x: scr.getContext('2d'), tx: null }, h);
  return true;
};

// The pixels of a box of CSS pixels (x0, y0, w, h) on the HUD or the screens, as rows
// of [r, g, b, a] at device resolution.
T.pixels = (x0, y0, w, h, which = 'hud') => {
  const c = which === 'hud' ? hud : scr;
  const k = which === 'hud' ? c.width / innerWidth : 1;
  const d = c.getContext('2d').getImageData(Math.round(x0 * k), Math.round(y0 * k), Math.max(1, Math.round(w * k)),
    Math.max(1, Math.round(h * k))).data;
  return { k, w: Math.max(1, Math.round(w * k)), h: Math.max(1, Math.round(h * k)), d: Array.from(d) };
};

document.fonts.load('14px "B612 Mono"').then(() => { T.ready = true; }, () => { T.ready = true; });
