// A small page for the films tab: elements that hold text, children, attributes and
// click listeners, and refuse markup; plus a canvas whose 2D context records what is
// drawn, and a media recorder that hands over chunks.

// The tags the films tab may make; anything else is a fault.
export const TAGS = new Set(['div', 'img', 'b', 'small', 'button', 'p', 'canvas']);

export class Node {
  constructor(tag, id = '') {
    if (!TAGS.has(tag)) throw new Error(`unexpected element <${tag}>`);
    this.tagName = tag.toUpperCase();
    this.id = id;
    this.kids = [];
    this.words = '';
    this.hidden = false;
    this.disabled = false;
    this.className = '';
    this.on = new Map();
  }
  get textContent() { return this.words + this.kids.map((k) => k.textContent).join(''); }
  set textContent(s) { this.kids = []; this.words = String(s); }
  get innerHTML() { throw new Error('markup read'); }
  set innerHTML(s) { throw new Error('markup written'); }
  insertAdjacentHTML() { throw new Error('markup written'); }
  append(...k) {
    for (const n of k) {
      if (!(n instanceof Node)) throw new Error('only elements are appended here');
      this.kids.push(n);
    }
  }
  replaceChildren(...k) { this.kids = []; this.words = ''; this.append(...k); }
  addEventListener(type, fn) {
    if (!this.on.has(type)) this.on.set(type, []);
    this.on.get(type).push(fn);
  }
  click() { if (!this.disabled) for (const fn of this.on.get('click') || []) fn({ target: this }); }
  all(tag) {
    const out = [];
    for (const k of this.kids) {
      if (k.tagName === tag.toUpperCase()) out.push(k);
      out.push(...k.all(tag));
    }
    return out;
  }
  button(words) { return this.all('button').find((b) => b.textContent === words) || null; }
}

// A 2D context keeping each drawImage call.
export class Ctx2D {
  constructor(canvas) { this.canvas = canvas; this.draws = []; }
  drawImage(src, x, y, w, h) { this.draws.push({ src, x, y, w, h }); }
}

export class Canvas extends Node {
  constructor() {
    super('canvas');
    this.width = 300;
    this.height = 150;
    this.ctx = null;
    this.opts = null;
    this.streams = [];
  }
  getContext(kind, opts) {
    if (kind !== '2d') return null;
    this.opts = opts || null;
    this.ctx = this.ctx || new Ctx2D(this);
    return this.ctx;
  }
  toDataURL(type, q) { return `data:${type};q=${q};${this.width}x${this.height}`; }
  captureStream(fps) {
    const s = new Stream(fps);
    this.streams.push(s);
    return s;
  }
}

export class Track {
  constructor(kind) { this.kind = kind; this.stopped = false; }
  stop() { this.stopped = true; }
}

export class Stream {
  constructor(fps) { this.fps = fps; this.tracks = [new Track('video')]; }
  addTrack(t) { this.tracks.push(t); }
  getTracks() { return this.tracks.slice(); }
  getAudioTracks() { return this.tracks.filter((t) => t.kind === 'audio'); }
}

// A document with the films tab's elements and the game canvas.
export function page({ glW = 1280, glH = 720 } = {}) {
  const els = {
    fnone: new Node('p', 'fnone'),
    flist: new Node('div', 'flist'),
    gl: new Canvas(),
  };
  els.fnone.textContent = 'placeholder';
  els.gl.width = glW;
  els.gl.height = glH;
  const made = [];
  const doc = {
    getElementById: (id) => els[id] || null,
    createElement: (tag) => {
      const n = tag === 'canvas' ? new Canvas() : new Node(tag);
      made.push(n);
      return n;
    },
  };
  return { doc, els, made };
}

// A media recorder supporting the types in `ok`; started, it hands over one chunk
// a second of fake time, and one more on stop.
export function recorderFor(ok) {
  class Recorder {
    static isTypeSupported(t) { return ok.includes(t); }
    constructor(stream, opts) {
      this.stream = stream;
      this.opts = opts;
      this.mimeType = opts.mimeType;
      this.state = 'inactive';
      this.ondataavailable = null;
      this.onstop = null;
      Recorder.made.push(this);
    }
    start(ms) { this.state = 'recording'; this.ms = ms; this.hand(); }
    hand() { this.ondataavailable({ data: new Blob([`chunk${Recorder.n++}`]) }); }
    stop() {
      this.state = 'inactive';
      queueMicrotask(() => { this.hand(); this.onstop(); });
    }
  }
  Recorder.made = [];
  Recorder.n = 0;
  return Recorder;
}
