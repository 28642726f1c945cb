// A recording 2D context: keeps the transform and style state like a canvas does and
// logs every drawing call with its arguments as given (`args`) and its points
// through the current transform (`pts`), so tests can read where paint lands.
const I = () => [1, 0, 0, 1, 0, 0];
const mul = (m, n) => [
  m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1],
  m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
  m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5],
];
const apply = (m, x, y) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];

const STYLE = ['fillStyle', 'strokeStyle', 'lineWidth', 'globalAlpha', 'globalCompositeOperation', 'font', 'textAlign', 'textBaseline',
  'lineJoin', 'lineCap', 'filter'];

export function recorder(width, height) {
  const log = [];
  let st = { m: I(), fillStyle: '#000', strokeStyle: '#000', lineWidth: 1, globalAlpha: 1, globalCompositeOperation: 'source-over',
    font: '10px sans-serif', textAlign: 'start', textBaseline: 'alphabetic', lineJoin: 'miter', lineCap: 'butt', filter: 'none' };
  const stack = [];
  let path = [];
  const put = (op, args, pts = []) => {
    const e = { op, args, pts, m: [...st.m] };
    for (const k of STYLE) e[k] = st[k];
    log.push(e);
    return e;
  };
  const pt = (x, y) => apply(st.m, x, y);
  const gradient = (kind, args) => ({ kind, args, stops: [], addColorStop(o, c) { this.stops.push([o, c]); } });
  const ctx = {
    canvas: null,
    log,
    get depth() { return stack.length; },
    save() { stack.push({ ...st, m: [...st.m] }); },
    restore() { if (stack.length) st = stack.pop(); },
    translate(x, y) { st.m = mul(st.m, [1, 0, 0, 1, x, y]); },
    scale(x, y) { st.m = mul(st.m, [x, 0, 0, y, 0, 0]); },
    rotate(a) { const c = Math.cos(a), s = Math.sin(a); st.m = mul(st.m, [c, s, -s, c, 0, 0]); },
    transform(a, b, c, d, e, f) { st.m = mul(st.m, [a, b, c, d, e, f]); },
    setTransform(a, b, c, d, e, f) { st.m = typeof a === 'object' ? [a.a, a.b, a.c, a.d, a.e, a.f] : [a, b, c, d, e, f]; },
    resetTransform() { st.m = I(); },
    getTransform() { const [a, b, c, d, e, f] = st.m; return { a, b, c, d, e, f }; },
    beginPath() { path = []; },
    closePath() {},
    moveTo(x, y) { path.push(pt(x, y)); },
    lineTo(x, y) { path.push(pt(x, y)); },
    quadraticCurveTo(cx, cy, x, y) { path.push(pt(x, y)); },
    bezierCurveTo(a, b, c, d, x, y) { path.push(pt(x, y)); },
    arcTo(a, b, x, y) { path.push(pt(x, y)); },
    arc(x, y, r, a0 = 0, a1 = Math.PI * 2) { path.push(pt(x, y)); put('arc', [x, y, r, a0, a1], [pt(x, y)]); },
    ellipse(x, y, rx, ry, rot, a0, a1) { path.push(pt(x, y)); put('ellipse', [x, y, rx, ry, rot, a0, a1], [pt(x, y)]); },
    rect(x, y, w, h) { path.push(pt(x, y), pt(x + w, y), pt(x + w, y + h), pt(x, y + h)); },
    fill() { put('fill', [], [...path]); },
    stroke() { put('stroke', [], [...path]); },
    clip() { put('clip', [], [...path]); },
    fillRect(x, y, w, h) { put('fillRect', [x, y, w, h], [pt(x, y), pt(x + w, y + h)]); },
    strokeRect(x, y, w, h) { put('strokeRect', [x, y, w, h], [pt(x, y), pt(x + w, y + h)]); },
    clearRect(x, y, w, h) { put('clearRect', [x, y, w, h], [pt(x, y), pt(x + w, y + h)]); },
    fillText(t, x, y) { put('fillText', [t, x, y], [pt(x, y)]); },
    strokeText(t, x, y) { put('strokeText', [t, x, y], [pt(x, y)]); },
    measureText(t) { return { width: String(t).length * 10 }; },
    drawImage(img, x = 0, y = 0) { put('drawImage', [img, x, y], [pt(x, y)]); },
    createLinearGradient(...a) { return gradient('linear', a); },
    createRadialGradient(...a) { return gradient('radial', a); },
    createPattern() { return null; },
    getImageData(x, y, w, h) { put('getImageData', [x, y, w, h]); return { width: w, height: h, data: new Uint8ClampedArray(w * h * 4).fill(128) }; },
    putImageData() {},
  };
  for (const k of STYLE) Object.defineProperty(ctx, k, { get: () => st[k], set: (v) => { st[k] = v; }, enumerable: true });
  const cv = { width, height, getContext: () => ctx };
  ctx.canvas = cv;
  return cv;
}

// A canvas maker that hands out recording canvases and remembers them.
export function recordingMaker() {
  const made = [];
  return { made, make(w, h) { const c = recorder(w, h); made.push(c); return c; } };
}
