// The HUD on the headless world: a fake of the page's elements, a 2D context that
// records what is drawn, and a camera that follows the player's nose like the chase view.
import { S } from '../fixtures/world.js';
import { initHud, sizeHud, hud, sound } from '../../../page/scripts/ui/hud.js';

export * from '../fixtures/world.js';

// An element with the parts the HUD touches: text, hidden, classes, style and writes counted.
export class El {
  constructor(id) {
    this.id = id;
    this._text = '';
    this._hidden = false;
    this.writes = 0;
    this.style = { width: '' };
    this.parentNode = null;
    const cls = new Set();
    this.classList = {
      toggle: (n, on) => { this.writes++; if (on) cls.add(n); else cls.delete(n); return on; },
      contains: (n) => cls.has(n),
      add: (n) => cls.add(n),
      remove: (n) => cls.delete(n),
    };
  }
  get textContent() { return this._text; }
  set textContent(s) { this.writes++; this._text = String(s); }
  get innerHTML() { throw new Error('the HUD must not read or write markup'); }
  set innerHTML(s) { throw new Error('the HUD must not read or write markup'); }
  get hidden() { return this._hidden; }
  set hidden(v) { this.writes++; this._hidden = !!v; }
}

const IDS = ['gs', 'gst', 'gsi', 'gsb', 'radio', 'talk', 'tips', 'keybox', 'padbox', 'k2', 'p2', 'tk', 'tp', 'padn'];

// A fake document with the HUD's elements; the ground bar's track is gsb's parent.
export function fakePage() {
  const els = {};
  for (const id of IDS) els[id] = new El(id);
  els.track = new El('track');
  els.gsb.parentNode = els.track;
  els.body = new El('body');
  page = {
    getElementById: (id) => els[id] || null,
    body: els.body,
    visibilityState: 'visible',
  };
  return els;
}

// The fake document stands only while the HUD runs: the rest of the world must not
// take it for a page (it would try to make canvases).
let page = null;
export function onPage(fn) {
  const was = globalThis.document;
  globalThis.document = page;
  try { return fn(); } finally { if (was === undefined) delete globalThis.document; else globalThis.document = was; }
}

// One HUD frame on the fake page: hud, then sound.
export function hudFrame(dt = 1 / 60, cp = false) {
  onPage(() => { hud(dt, cp); sound(dt, cp); });
}

// A 2D context that keeps every text drawn and counts the strokes and fills, with the
// state a canvas keeps (alpha, colours, font) saved and restored.
export class Rec {
  constructor() {
    this.ops = [];
    this.texts = [];
    this.shapes = 0;
    this.globalAlpha = 1;
    this.fillStyle = '#000';
    this.strokeStyle = '#000';
    this.font = '';
    this.textAlign = 'left';
    this.textBaseline = 'alphabetic';
    this.lineWidth = 1;
    this.shadowBlur = 0;
    this.shadowColor = '';
    this.lineCap = 'butt';
    this.lineJoin = 'miter';
    this._stack = [];
    this._dash = [];
    this.arcs = [];
    this.rects = [];
  }
  reset() { this.ops.length = 0; this.texts.length = 0; this.shapes = 0; this.arcs.length = 0; this.rects.length = 0; }
  save() { this._stack.push([this.globalAlpha, this.fillStyle, this.strokeStyle, this.font, this.textAlign, this.lineWidth, this._dash]); }
  restore() {
    const s = this._stack.pop();
    if (s) [this.globalAlpha, this.fillStyle, this.strokeStyle, this.font, this.textAlign, this.lineWidth, this._dash] = s;
  }
  // Both the HUD and the screens start a frame from the identity: the record starts over.
  setTransform(a, b, c, d, e, f) { if (a === 1 && d === 1 && !e && !f) this.reset(); }
  translate() {}
  rotate() {}
  clip() {}
  clearRect() { this.reset(); this.ops.push('clear'); }
  beginPath() {}
  closePath() {}
  moveTo() {}
  lineTo() {}
  rect() {}
  arc(x, y, r, a0, a1) { this.arcs.push({ x, y, r, a0, a1, alpha: this.globalAlpha, style: this.strokeStyle }); }
  setLineDash(d) { this._dash = d; }
  stroke() { this.check(); this.shapes++; }
  fill() { this.check(); this.shapes++; }
  strokeRect(x, y, w, h) { this.check(); this.shapes++; this.rects.push({ x, y, w, h, alpha: this.globalAlpha, style: this.strokeStyle }); }
  fillRect(x, y, w, h) { this.check(); this.shapes++; this.rects.push({ x, y, w, h, alpha: this.globalAlpha, style: this.fillStyle, fill: true }); }
  fillText(s, x, y) {
    this.check();
    if (!Number.isFinite(x) || !Number.isFinite(y)) throw new Error('text at a point that is not finite: ' + s);
    this.texts.push({ s, x, y, alpha: this.globalAlpha, style: this.fillStyle, align: this.textAlign, font: this.font });
  }
  check() {
    if (!(this.globalAlpha > 0 && this.globalAlpha <= 1)) throw new Error('drawn at opacity ' + this.globalAlpha);
  }
  has(s) { return this.texts.some((t) => t.s === s); }
  find(s) { return this.texts.find((t) => t.s === s); }
  starts(s) { return this.texts.find((t) => typeof t.s === 'string' && t.s.startsWith(s)); }
}

// A canvas holding a recording context, and the HUD sized to w x h.
export function recCanvas(w = 640, h = 360) {
  const ctx = new Rec();
  const canvas = { width: 0, height: 0, style: {}, getContext: () => ctx };
  initHud(canvas);
  sizeHud(w, h);
  S.W = w;
  S.H = h;
  return ctx;
}

// The camera behind the player's jet, looking along its nose, as the chase view sits.
export function follow(p = S.me, back = 0) {
  const cam = S.cam;
  cam.aspect = S.W / S.H;
  cam.fov = 60;
  cam.updateProjectionMatrix();
  cam.position.copy(p.pos).addScaledVector(p.f, -back);
  cam.quaternion.copy(p.q);
  cam.updateMatrixWorld(true);
}
