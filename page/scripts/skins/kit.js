// The drawing kit a scheme paints itself with: a 2D context wrapped in a frame of
// metres on the reference jet, a random source, and the tools below. Positions,
// sizes and widths are metres of the frame; colours CSS texts; angles radians.
const TAU = 6.28319;
const FONT = 'Impact,"Arial Black",sans-serif';

// Hard colour bands of equal width, for the lobby's swatch.
export function sw(...c) {
  const n = c.length;
  return 'linear-gradient(120deg,' + c.map((x, i) => `${x} ${(i * 100) / n}% ${((i + 1) * 100) / n}%`).join(',') + ')';
}

// The frame: top view u right, v back (canvas shows u -7..7, v -10.08..10.92);
// side view u back, v down (u -10.08..10.92, v -5.22..3.78). Laid over the
// context's own transform, so the same drawing scales into a thumbnail.
function frame(x, W, H, side) {
  if (side) { x.translate(0.48 * W, 0.58 * H); x.scale(W / 21, H / 9); } else { x.translate(W / 2, 0.48 * H); x.scale(W / 14, H / 21); }
}

const path = (x, pts, close) => {
  x.beginPath();
  x.moveTo(pts[0][0], pts[0][1]);
  for (let i = 1; i < pts.length; i++) x.lineTo(pts[i][0], pts[i][1]);
  if (close) x.closePath();
};

// A smooth closed loop through the midpoints of a ring of points.
const loop = (x, pts) => {
  const n = pts.length;
  const mid = (i) => [(pts[i % n][0] + pts[(i + 1) % n][0]) / 2, (pts[i % n][1] + pts[(i + 1) % n][1]) / 2];
  const m0 = mid(n - 1);
  x.beginPath();
  x.moveTo(m0[0], m0[1]);
  for (let i = 0; i < n; i++) { const m = mid(i); x.quadraticCurveTo(pts[i][0], pts[i][1], m[0], m[1]); }
  x.closePath();
};

export function kit(x, W, H, side, source) {
  x.save();
  frame(x, W, H, side);
  x.lineJoin = 'round';
  x.lineCap = 'round';
  let src = typeof source === 'function' ? source : Math.random;
  const k = {
    x, side: !!side, top: !side,
    get R() { return src(); },
    rr: (a, b) => a + (b - a) * src(),
    pick: (list) => list[Math.min(list.length - 1, Math.floor(src() * list.length))],
    reseed(s) { if (typeof s === 'function') src = s; return k; },
    end() { x.restore(); },

    fill(c) { x.fillStyle = c; x.fillRect(-12, -12, 24, 24); },
    fade(cols, a = -9, b = 9) {
      const g = side ? x.createLinearGradient(a, 0, b, 0) : x.createLinearGradient(0, a, 0, b);
      const n = cols.length;
      cols.forEach((c, i) => g.addColorStop(n > 1 ? i / (n - 1) : 0, c));
      k.fill(g);
    },
    spread(cols) {
      const n = cols.length;
      let g;
      if (side) {
        g = x.createLinearGradient(0, -3.6, 0, 1.2);
        cols.forEach((c, i) => g.addColorStop(n > 1 ? i / (n - 1) : 0, c));
      } else {
        g = x.createLinearGradient(-6.4, 0, 6.4, 0);
        cols.forEach((c, i) => {
          const t = n > 1 ? (0.5 * i) / (n - 1) : 0;
          g.addColorStop(0.5 - t, c);
          g.addColorStop(0.5 + t, c);
        });
      }
      k.fill(g);
    },
    poly(pts, c) { if (pts.length < 2) return; path(x, pts, true); x.fillStyle = c; x.fill(); },
    line(pts, w, c) { if (pts.length < 2) return; path(x, pts, false); x.lineWidth = w; x.strokeStyle = c; x.stroke(); },
    curve(pts, w, c) {
      if (pts.length < 2) return;
      x.beginPath();
      x.moveTo(pts[0][0], pts[0][1]);
      for (let i = 1; i < pts.length - 1; i++) {
        x.quadraticCurveTo(pts[i][0], pts[i][1], (pts[i][0] + pts[i + 1][0]) / 2, (pts[i][1] + pts[i + 1][1]) / 2);
      }
      const e = pts[pts.length - 1];
      x.lineTo(e[0], e[1]);
      x.lineWidth = w; x.strokeStyle = c; x.stroke();
    },
    dot(u, v, r, c, r2 = r, rot = 0) {
      x.beginPath(); x.ellipse(u, v, Math.abs(r), Math.abs(r2), rot, 0, TAU); x.fillStyle = c; x.fill();
    },
    ring(u, v, r, w, c, a = 0, b = TAU) {
      x.beginPath(); x.arc(u, v, Math.abs(r), a, b); x.lineWidth = w; x.strokeStyle = c; x.stroke();
    },
    at(u, v, rot, s, f) {
      x.save();
      x.translate(u, v);
      if (rot) x.rotate(rot);
      if (Array.isArray(s)) x.scale(s[0], s[1]); else if (s !== undefined && s !== 1) x.scale(s, s);
      try { f(x); } finally { x.restore(); }
    },
    // Top view: once as given and once mirrored across the centreline; side view once.
    // (`at`, `both` and `alpha` restore the canvas even when f throws, so a broken
    // scheme can be painted over.)
    both(f) {
      f(1);
      if (side) return;
      x.save(); x.scale(-1, 1);
      try { f(-1); } finally { x.restore(); }
    },
    alpha(a, f, mode) {
      x.save();
      x.globalAlpha *= a;
      if (mode) x.globalCompositeOperation = mode;
      try { f(); } finally { x.restore(); }
    },
    star(u, v, r, c, n = 5, q = 0.45, rot = 0) {
      const pts = [];
      for (let i = 0; i < 2 * n; i++) {
        const a = rot + (i * Math.PI) / n, rad = i % 2 ? q * r : r;
        pts.push([u + Math.sin(a) * rad, v - Math.cos(a) * rad]);
      }
      k.poly(pts, c);
    },
    sparkle(u, v, r, c) {
      const q = 0.12 * r;
      x.beginPath();
      x.moveTo(u, v - r);
      x.quadraticCurveTo(u + q, v - q, u + r, v);
      x.quadraticCurveTo(u + q, v + q, u, v + r);
      x.quadraticCurveTo(u - q, v + q, u - r, v);
      x.quadraticCurveTo(u - q, v - q, u, v - r);
      x.closePath();
      x.fillStyle = c; x.fill();
    },
    heart(u, v, r, c, rot = 0) {
      k.at(u, v, rot, r, () => {
        x.beginPath();
        x.moveTo(0, 0.9);
        x.bezierCurveTo(-1.2, 0.1, -0.9, -0.95, 0, -0.35);
        x.bezierCurveTo(0.9, -0.95, 1.2, 0.1, 0, 0.9);
        x.closePath();
        x.fillStyle = c; x.fill();
      });
    },
    blossom(u, v, r, c, core = '#e0457b', rot = 0) {
      k.at(u, v, rot, r, () => {
        x.fillStyle = c;
        for (let i = 0; i < 5; i++) {
          x.save();
          x.rotate((i * TAU) / 5);
          x.beginPath();
          x.moveTo(0, 0);
          x.bezierCurveTo(-0.55, -0.35, -0.45, -0.95, -0.12, -1);
          x.lineTo(0, -0.86);
          x.lineTo(0.12, -1);
          x.bezierCurveTo(0.45, -0.95, 0.55, -0.35, 0, 0);
          x.fill();
          x.beginPath(); x.moveTo(0, 0); x.lineTo(0, -0.42);
          x.lineWidth = 0.05; x.strokeStyle = core; x.stroke();
          x.beginPath(); x.arc(0, -0.45, 0.06, 0, TAU); x.fillStyle = core; x.fill();
          x.fillStyle = c;
          x.restore();
        }
        x.beginPath(); x.arc(0, 0, 0.13, 0, TAU); x.fillStyle = core; x.fill();
      });
    },
    rose(u, v, r, c, d, rot = 0) {
      k.at(u, v, rot, r, () => {
        const counts = [6, 5, 4, 3];
        for (let l = 0; l < 4; l++) {
          const rad = 0.62 - 0.17 * l, n = counts[l];
          for (let i = 0; i < n; i++) {
            const a = 0.6 * l + (i * TAU) / n, ca = Math.cos(a), sa = Math.sin(a);
            k.dot(ca * rad, sa * rad, 0.46 - 0.08 * l, d, 0.4 - 0.07 * l, a);
            k.dot(ca * rad * 0.94, sa * rad * 0.94, 0.42 - 0.08 * l, c, 0.35 - 0.07 * l, a);
          }
        }
        k.ring(0, 0, 0.11, 0.06, d, 0, 4.4);
      });
    },
    leaf(u, v, l, rot, c, vein) {
      k.at(u, v, rot, l, () => {
        x.beginPath();
        x.moveTo(0, 0);
        x.quadraticCurveTo(0.5, -0.32, 1, 0);
        x.quadraticCurveTo(0.5, 0.32, 0, 0);
        x.closePath();
        x.fillStyle = c; x.fill();
        if (vein) { x.beginPath(); x.moveTo(0.05, 0); x.lineTo(0.9, 0); x.lineWidth = 0.04; x.strokeStyle = vein; x.stroke(); }
      });
    },
    bolt(a, b, w, c, rough = 0.16) {
      const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
      const pts = [];
      for (let i = 0; i <= 9; i++) {
        const t = i / 9;
        let pu = a[0] + (b[0] - a[0]) * t, pv = a[1] + (b[1] - a[1]) * t;
        if (i > 0 && i < 9) { pu += (src() - 0.5) * len * rough; pv += (src() - 0.5) * len * rough; }
        pts.push([pu, pv]);
      }
      k.line(pts, w, c);
      return pts;
    },
    // Drawn at 100 px and scaled, since canvases round tiny font sizes.
    text(t, u, v, size, c, { rot = 0, font = FONT, weight = 900, edge, ew = 0.12, align = 'center' } = {}) {
      x.save();
      x.translate(u, v);
      if (rot) x.rotate(rot);
      x.scale(size / 100, size / 100);
      x.font = `${weight} 100px ${font}`;
      x.textAlign = align;
      x.textBaseline = 'middle';
      if (edge) { x.lineWidth = ew * 100; x.strokeStyle = edge; x.strokeText(t, 0, 0); }
      x.fillStyle = c;
      x.fillText(t, 0, 0);
      x.restore();
    },
    camo(cols, n, size, sharp) {
      const m = sharp ? 5 : 11;
      for (let i = 0; i < n; i++) {
        const cu = k.rr(-10, 10), cv = side ? k.rr(-4, 2) : k.rr(-10, 10);
        const a0 = src() * TAU, pts = [];
        for (let j = 0; j < m; j++) {
          const a = a0 + (j * TAU) / m, rad = size * k.rr(0.45, 1.15);
          pts.push([cu + Math.cos(a) * rad * 1.3, cv + Math.sin(a) * rad * 0.85]);
        }
        if (sharp) path(x, pts, true); else loop(x, pts);
        x.fillStyle = cols[i % cols.length];
        x.fill();
      }
    },
    // Overlapping rows of cells, tail row first; f paints a cell in a frame of one
    // cell width with its tip pointing back, given its row, index and centre.
    rows(w, h, f, area) {
      const A = area || (side ? { u0: -3.8, u1: 1.8, v0: -10, v1: 10.5 } : { u0: -7, u1: 7, v0: -10, v1: 10.5 });
      const nr = Math.max(1, Math.ceil((A.v1 - A.v0) / h) + 1), nc = Math.max(1, Math.ceil((A.u1 - A.u0) / w) + 2);
      for (let row = nr - 1; row >= 0; row--) {
        const rv = A.v0 + row * h, shift = row % 2 ? w / 2 : 0;
        for (let i = 0; i < nc; i++) {
          const cu = A.u0 - w / 2 + shift + i * w;
          const [pu, pv] = side ? [rv, cu] : [cu, rv];
          x.save();
          x.translate(pu, pv);
          if (side) x.rotate(-Math.PI / 2);
          x.scale(w, w);
          f(row, i, pu, pv);
          x.restore();
        }
      }
    },
    scales(cols, w, edge, shine) {
      const n = cols.length;
      k.rows(w, 0.62 * w, (row, i) => {
        const c = cols[(7 * row + 5 * i + (src() < 0.5 ? 0 : 1)) % n];
        x.beginPath();
        x.moveTo(-0.5, -0.45);
        x.lineTo(0.5, -0.45);
        x.bezierCurveTo(0.5, 0.15, 0.25, 0.5, 0, 0.62);
        x.bezierCurveTo(-0.25, 0.5, -0.5, 0.15, -0.5, -0.45);
        x.closePath();
        x.fillStyle = c; x.fill();
        if (edge) { x.lineWidth = 0.07 / w; x.strokeStyle = edge; x.stroke(); }
        if (shine) { x.beginPath(); x.arc(-0.05, 0, 0.28, 3.6, 4.6); x.lineWidth = 0.06; x.strokeStyle = shine; x.stroke(); }
      });
    },
    feathers(cols, edge, { n = 17, len = 3.4, w = 0.44 } = {}) {
      const one = (u, v, rot, l, fw) => k.at(u, v, rot, 1, () => {
        const c = k.pick(cols);
        x.beginPath();
        x.moveTo(0, 0);
        x.quadraticCurveTo(fw, l * 0.45, 0, l);
        x.quadraticCurveTo(-fw, l * 0.45, 0, 0);
        x.fillStyle = c; x.fill();
        x.lineWidth = fw * 0.05;
        x.strokeStyle = edge || 'rgba(0,0,0,.3)';
        for (let b = 1; b <= 22; b++) {
          const t = b / 23, half = fw * Math.sin(Math.PI * t) * 0.9;
          x.beginPath(); x.moveTo(0, t * l); x.lineTo(b % 2 ? half : -half, t * l + fw * 0.35); x.stroke();
        }
        x.beginPath(); x.moveTo(0, 0); x.lineTo(0, l); x.lineWidth = fw * 0.08; x.stroke();
      });
      if (side) {
        for (let r = 0; r < 4; r++) for (let i = 0; i < 26; i++) one(-9 + i * 0.72 + (r % 2) * 0.36, -1 + r * 0.5, -Math.PI / 2, 1.1, 0.22);
        for (let i = 0; i < 8; i++) one(5 + i * 0.55, -1.2 - i * 0.32, -Math.PI / 2 - 0.5, 1, 0.2);
        return;
      }
      k.both(() => {
        for (let r = 0; r < 3; r++) {
          for (let i = 0; i <= n; i++) {
            const t = i / n, l = len * (1 - 0.24 * r) * (1 - 0.22 * t);
            one(1.8 + t * 4.4, -0.9 + t * 3.5 + r * 0.9, -0.15 - 0.25 * t, l, w);
          }
        }
        for (let i = 0; i < 7; i++) one(0.3 + i * 0.22, 6.4 + i * 0.25, -0.1 * i, 2.4, w * 0.8);
      });
      for (let r = 0; r < 18; r++) for (let i = 0; i < 5; i++) one((i - 2) * 0.32, -8 + r * 0.9, 0, 0.9, 0.18);
    },
    haze(cols, n, size, a = 0.35) {
      const hex = Math.round(Math.min(1, Math.max(0, a)) * 255).toString(16).padStart(2, '0');
      for (let i = 0; i < n; i++) {
        const c = cols[i % cols.length];
        const u = k.rr(-10, 10), v = side ? k.rr(-4.5, 3) : k.rr(-10, 10.5), r = size * k.rr(0.4, 1.3);
        const g = x.createRadialGradient(u, v, 0, u, v, r);
        g.addColorStop(0, c + hex);
        g.addColorStop(1, c + '00');
        x.fillStyle = g;
        x.beginPath(); x.arc(u, v, r, 0, TAU); x.fill();
      }
    },
    dots(w, r, c, keep) {
      const n = Math.ceil(21 / w);
      x.fillStyle = c;
      for (let row = 0; row < n; row++) {
        const v = -10 + row * 0.866 * w;
        for (let i = 0; i < n; i++) {
          const u = -10 + i * w + (row % 2 ? w / 2 : 0);
          const q = keep ? keep(u, v) : 1;
          if (!(q > 0.04)) continue;
          x.beginPath(); x.arc(u, v, r * q, 0, TAU); x.fill();
        }
      }
    },
    splat(u, v, r, c) {
      k.dot(u, v, r, c);
      for (let i = 0; i < 18; i++) {
        const a = src() * TAU, d = r * k.rr(1, 3), s = r * k.rr(0.05, 0.28);
        const pu = u + Math.cos(a) * d, pv = v + Math.sin(a) * d;
        if (i < 7) k.line([[u, v], [pu, pv]], r * k.rr(0.06, 0.2), c);
        k.dot(pu, pv, s, c);
      }
    },
  };
  return k;
}
