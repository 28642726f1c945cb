// The head-up display on its own canvas, the cockpit screens and the per-frame
// sound inputs. Stand-in until the HUD is built: the canvas is sized and kept
// clear, and nothing is drawn or mixed.
import { proj, sigQ, mmss } from './view.js';

export { proj, sigQ, mmss };

let canvas = null, ctx = null;

export function initHud(el) {
  canvas = el || null;
  ctx = canvas && canvas.getContext ? canvas.getContext('2d') : null;
}

export function sizeHud(w, h) {
  if (!canvas) return;
  const r = Math.min(globalThis.devicePixelRatio || 1, 2);
  canvas.width = Math.max(1, Math.round(w * r));
  canvas.height = Math.max(1, Math.round(h * r));
  canvas.style.width = w + 'px';
  canvas.style.height = h + 'px';
  if (ctx) ctx.setTransform(r, 0, 0, r, 0, 0);
}

export function drawHud() {
  if (ctx && canvas) ctx.clearRect(0, 0, canvas.width, canvas.height);
}

export function drawScreens() {}
export function hud() {}
export function sound() {}
