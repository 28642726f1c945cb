// The three cockpit displays on one 768 x 256 canvas, drawn from the HUD's record ten
// times a second: the weapon rows and the damage diagram, the radar, the attitude ball.
import { seeded } from '../core/math.js';

const TAU = Math.PI * 2;
const fin0 = (v) => (Number.isFinite(v) ? v : 0);
const FONTS = [];
const font = (n) => FONTS[n] || (FONTS[n] = n + 'px "B612 Mono", monospace');
// The percentage text is made again only when the number changes.
const T_SHP = { v: NaN, s: '' };
function shpText(v) {
  if (v !== T_SHP.v) { T_SHP.v = v; T_SHP.s = v + '%'; }
  return T_SHP.s;
}

const SCR_BG = '#020503';
const SCR = 'rgb(90,230,130)';
const SYS_AMB = 'rgb(255,190,70)', SYS_RED = 'rgb(255,92,70)';
const sysCol = (k) => (!(k >= 0.1) ? SYS_RED : k < 1 ? SYS_AMB : SCR);

// The HUD's own coin for a damaged screen's blank frames: the game's random draws
// must not depend on whether the cockpit is in view.
let coin = null;
export function seedScreens(fn) { coin = typeof fn === 'function' ? fn : null; }

function panel(c, h) {
  // Weapon rows, first five.
  const A = h.arms;
  c.textAlign = 'left';
  c.font = font(16);
  let n = 0, y = 30;
  const row = (r) => {
    if (!r || n >= 5) return;
    c.fillStyle = r.out ? SYS_AMB : SCR;
    c.fillText(r.txt, 22, y);
    if (r.sel) c.fillRect(10, y - 7, 5, 14);
    n++;
    y += 24;
  };
  if (A) {
    row(A.gun);
    for (let i = 0; i < A.list.length; i++) row(A.list[i]);
    for (let i = 0; i < A.decoy.length; i++) row(A.decoy[i]);
  }
  // The damage diagram: fuselage, wings, engines, tail.
  const s = h.sys || NOSYS;
  const ox = 180, oy = 150;
  c.fillStyle = sysCol(fin0(h.hp) / 100); c.fillRect(ox - 7, oy - 48, 14, 92);
  c.fillStyle = sysCol(s.WL); c.fillRect(ox - 62, oy - 4, 52, 16);
  c.fillStyle = sysCol(s.WR); c.fillRect(ox + 10, oy - 4, 52, 16);
  c.fillStyle = sysCol(s.L); c.fillRect(ox - 20, oy + 22, 10, 22);
  c.fillStyle = sysCol(s.R); c.fillRect(ox + 10, oy + 22, 10, 22);
  c.fillStyle = sysCol(s.TAIL); c.fillRect(ox - 26, oy + 48, 52, 8);
  c.fillStyle = SCR;
  c.font = font(18);
  c.fillText(shpText(Math.max(0, Math.round(fin0(h.hp)))), 22, 224);
}
const NOSYS = Object.freeze({ L: 1, R: 1, WL: 1, WR: 1, HUD: 1, TAIL: 1 });

function dot(c, cx, cy, e, colour) {
  const r = Math.min(100, fin0(e.d) / 100), a = fin0(e.az);
  c.fillStyle = colour;
  c.beginPath();
  c.arc(cx + Math.sin(a) * r, cy - Math.cos(a) * r, 3.5, 0, TAU);
  c.fill();
}

function radar(c, h) {
  const cx = 384, cy = 128;
  c.strokeStyle = SCR;
  c.lineWidth = 1.5;
  for (const r of RINGS) { c.beginPath(); c.arc(cx, cy, r, 0, TAU); c.stroke(); }
  c.fillStyle = SCR;
  c.font = font(13);
  c.textAlign = 'left';
  c.fillText('10 KM', cx + 62, cy + 112);
  c.beginPath();
  c.moveTo(cx, cy - 7); c.lineTo(cx - 5, cy + 5); c.lineTo(cx + 5, cy + 5);
  c.closePath();
  c.fill();
  for (let i = 0; i < h.friends.length; i++) dot(c, cx, cy, h.friends[i], '#78cdff');
  if (h.base && h.base.s) dot(c, cx, cy, h.base, '#ffffff');
  for (let i = 0; i < h.targets.length; i++) {
    const t = h.targets[i];
    dot(c, cx, cy, t, t.sel ? '#ff7a5c' : '#ffd27a');
  }
}
const RINGS = [35, 70, 100];

const BALL = ['10', '20', '30'];
function ball(c, h) {
  const cx = 640, cy = 128, R = 112, k = 3.2;
  const p = fin0(h.pitch) * 57.29578;
  c.save();
  c.beginPath();
  c.arc(cx, cy, R, 0, TAU);
  c.clip();
  c.translate(cx, cy);
  c.rotate(-fin0(h.bank));
  c.fillStyle = '#2f6fa8';
  c.fillRect(-200, -400, 400, 400 + p * k);
  c.fillStyle = '#6b5138';
  c.fillRect(-200, p * k, 400, 400);
  c.strokeStyle = '#ffffff';
  c.fillStyle = '#ffffff';
  c.lineWidth = 2;
  c.beginPath(); c.moveTo(-200, p * k); c.lineTo(200, p * k); c.stroke();
  c.lineWidth = 1;
  c.font = font(11);
  c.textAlign = 'left';
  for (let i = 1; i <= 3; i++) {
    for (const sg of SIGNS) {
      const y = (p - sg * 10 * i) * k;
      c.beginPath(); c.moveTo(-22, y); c.lineTo(22, y); c.stroke();
      c.fillText(BALL[i - 1], 26, y);
    }
  }
  c.restore();
  c.strokeStyle = '#ffd24a';
  c.lineWidth = 3;
  c.beginPath();
  c.moveTo(cx - 40, cy); c.lineTo(cx - 14, cy); c.lineTo(cx - 7, cy + 7);
  c.moveTo(cx + 40, cy); c.lineTo(cx + 14, cy); c.lineTo(cx + 7, cy + 7);
  c.stroke();
  c.fillStyle = '#ffd24a';
  c.fillRect(cx - 2, cy - 2, 4, 4);
}
const SIGNS = [1, -1];

// The three cockpit displays on one 768 x 256 canvas, from the same record.
export function drawScreens(scr, h) {
  const c = scr && scr.x;
  if (!c || !h) return;
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.globalAlpha = 1;
  c.shadowBlur = 0;
  c.fillStyle = SCR_BG;
  c.fillRect(0, 0, 768, 256);
  if (h.hudBad) {
    if (!coin) coin = seeded(7331);
    if (coin() < 0.5) { if (scr.tx) scr.tx.needsUpdate = true; return; }
  }
  c.textBaseline = 'middle';
  panel(c, h);
  radar(c, h);
  ball(c, h);
  if (scr.tx) scr.tx.needsUpdate = true;
}
