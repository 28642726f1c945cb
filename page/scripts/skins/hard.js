// Schemes of the set "Masculine" drawn with the kit: racing stripes, carbon weave,
// leather and brass, brushed metal, plaid and bronze.
import { sw } from './kit.js';

const TAU = Math.PI * 2;
const BLOCK = 'Impact,"Arial Black",sans-serif';
const anywhere = (k) => [k.rr(-10, 10), k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5)];

// What the schemes write, so the text can wait for its fonts.
export const FONTS = [[`900 100px ${BLOCK}`, '9']];

// A weave of squares s across in two tones, over the area.
function weave(k, s, a, b, area) {
  const [u0, u1, v0, v1] = area;
  k.x.fillStyle = a;
  k.x.fillRect(u0, v0, u1 - u0, v1 - v0);
  k.x.fillStyle = b;
  for (let i = 0, u = u0; u < u1; i++, u += s) for (let j = 0, v = v0; v < v1; j++, v += s) if ((i + (j >> 1)) % 2) k.x.fillRect(u, v, s, s * 0.5);
}

// A Greek key border between two points, band h high.
function key(k, a, b, h, c) {
  const len = Math.hypot(b[0] - a[0], b[1] - a[1]), rot = Math.atan2(b[1] - a[1], b[0] - a[0]), n = Math.floor(len / h);
  k.at(a[0], a[1], rot, 1, () => {
    const pts = [[0, h / 2]];
    for (let i = 0; i < n; i++) {
      const x0 = i * h;
      pts.push([x0, -h / 2], [x0 + 0.75 * h, -h / 2], [x0 + 0.75 * h, 0.15 * h], [x0 + 0.35 * h, 0.15 * h], [x0 + 0.35 * h, -0.15 * h], [x0 + 0.5 * h, -0.15 * h]);
      pts.push([x0 + 0.5 * h, 0.15 * h], [x0 + 0.2 * h, 0.15 * h], [x0 + 0.2 * h, h / 2], [x0 + h, h / 2]);
    }
    k.line(pts, 0.06, c);
  });
}

function seam(k, a, b) {
  k.line([a, b], 0.12, '#3a2314');
  const len = Math.hypot(b[0] - a[0], b[1] - a[1]), n = Math.floor(len / 0.3), nu = -(b[1] - a[1]) / len, nv = (b[0] - a[0]) / len;
  for (let i = 0; i < n; i++) {
    const t = (i + 0.25) / n, t2 = (i + 0.6) / n;
    for (const e of [-1, 1]) {
      const o = 0.14 * e;
      k.line([[a[0] + (b[0] - a[0]) * t + nu * o, a[1] + (b[1] - a[1]) * t + nv * o], [a[0] + (b[0] - a[0]) * t2 + nu * o, a[1] + (b[1] - a[1]) * t2 + nv * o]], 0.035, '#d6a84a');
    }
  }
}

export default Object.freeze([
  {
    id: 'muscle', name: 'Muscle stripes', set: 'Masculine', sw: sw('#1c3f9a', '#ffffff', '#1c3f9a', '#ffffff'), rough: 0.16, clean: true,
    phys: { clearcoat: 1, clearcoatRoughness: 0.04 },
    draw(k) {
      k.fill('#1c3f9a');
      if (k.side) {
        k.line([[-10.5, 0.05], [10.5, 0.05]], 0.3, '#ffffff');
        k.line([[-10.5, 0.45], [10.5, 0.45]], 0.12, '#ffffff');
        return;
      }
      for (const e of [-1, 1]) k.poly([[e * 0.25, -11], [e * 0.75, -11], [e * 0.75, 11], [e * 0.25, 11]], '#ffffff');
      // The number on a disc, written once per wing so both read the right way round.
      for (const e of [-1, 1]) { k.dot(e * 4.1, 3.05, 0.95, '#ffffff'); k.text('9', e * 4.1, 3.1, 1.45, '#111111'); }
    },
  },
  {
    id: 'carbon', name: 'Carbon and red', set: 'Masculine', sw: sw('#1a1b1d', '#2a2b2e', '#d3151c', '#1a1b1d'), rough: 0.24, metal: 0.4, clean: true,
    phys: { clearcoat: 1, clearcoatRoughness: 0.06 },
    draw(k) {
      weave(k, 0.055, '#18191b', '#25262a', k.side ? [-11, 11, -5.5, 4] : [-7.2, 7.2, -10.2, 11]);
      const R = '#d3151c';
      if (k.side) { k.line([[-10, 0.2], [10, 0.2]], 0.07, R); k.line([[6.2, -3.7], [10.5, -3.7]], 0.09, R); return; }
      k.both(() => { k.line([[1.8, -1.35], [6.2, 2.95]], 0.08, R); k.line([[1.8, 5.1], [6.2, 4.95]], 0.08, R); });
    },
  },
  {
    id: 'leather', name: 'Leather and brass', set: 'Masculine', sw: sw('#6b3f22', '#4a2a16', '#d6a84a', '#3a2314'), rough: 0.6,
    draw(k) {
      k.fill('#6b3f22');
      for (let i = 0; i < 2600; i++) {
        const [u, v] = anywhere(k), a = k.rr(0, TAU), l = k.rr(0.05, 0.18);
        k.line([[u, v], [u + Math.cos(a) * l, v + Math.sin(a) * l]], 0.02, i % 2 ? '#5a3319' : '#7a4a2a');
      }
      k.haze(['#4a2a16', '#8a5a32'], 24, 2.4, 0.35);
      if (k.side) {
        seam(k, [-9.5, -0.2], [9.5, -0.2]);
        seam(k, [-2, -1], [-2, 1]);
        for (let i = 0; i < 24; i++) k.dot(-9 + i * 0.8, 0.7, 0.07, '#d6a84a');
        return;
      }
      seam(k, [-0.6, -9], [-0.6, 9]);
      seam(k, [0.6, -9], [0.6, 9]);
      k.both(() => {
        seam(k, [2, 0], [6, 3.6]);
        for (let i = 0; i < 10; i++) k.dot(2.1 + i * 0.4, 4.8, 0.07, '#d6a84a');
      });
    },
  },
  {
    id: 'gunmetal', name: 'Brushed gunmetal', set: 'Masculine', sw: sw('#4a4f56', '#5c626a', '#ff6a13', '#3a3e44'), rough: 0.3, metal: 0.95, clean: true,
    draw(k) {
      k.fill('#4a4f56');
      for (let i = 0; i < 1800; i++) {
        const [u, v] = anywhere(k), l = k.rr(0.6, 2.4);
        k.line(k.side ? [[u, v], [u + l, v]] : [[u, v], [u, v + l]], 0.015, i % 2 ? '#5c626a' : '#3e4248');
      }
      const O = '#ff6a13';
      if (k.side) {
        for (const u of [-3.2, -2.8]) k.line([[u, -1.5], [u, 1.5]], 0.18, O);
        k.poly([[6.6, -3.5], [10.2, -3.5], [10.2, -4.2], [6.9, -4.2]], O);
        return;
      }
      for (const v of [-3.2, -2.8]) k.line([[-1.5, v], [1.5, v]], 0.18, O);
      k.both(() => { for (const o of [0, 0.4]) k.line([[4.6 + o, 1.2 + o], [4.6 + o, 5.0]], 0.16, O); });
    },
  },
  {
    id: 'plaid', name: 'Buffalo plaid', set: 'Masculine', sw: sw('#a9161f', '#111111', '#a9161f', '#111111'), rough: 0.75,
    draw(k) {
      k.fill('#a9161f');
      k.alpha(0.62, () => {
        for (let i = -8; i <= 8; i++) {
          const p = i * 1.5;
          k.poly([[p, -12], [p + 0.75, -12], [p + 0.75, 12], [p, 12]], '#111');
          k.poly([[-12, p], [12, p], [12, p + 0.75], [-12, p + 0.75]], '#111');
        }
      });
      k.alpha(0.12, () => { for (let i = -60; i <= 60; i++) k.line([[i * 0.2 - 12, -12], [i * 0.2 + 12, 12]], 0.04, '#000'); });
    },
  },
  {
    id: 'bronze', name: 'Spartan bronze', set: 'Masculine', sw: sw('#a87338', '#7a4f22', '#8e1a1f', '#2a1a10'), rough: 0.34, metal: 0.9,
    draw(k) {
      k.fill('#a87338');
      k.haze(['#c08a48', '#7a4f22'], 28, 2.6, 0.35);
      const DARK = '#2a1a10', CRIMSON = '#8e1a1f';
      if (k.side) {
        key(k, [-9.5, 0.5], [9.5, 0.5], 0.4, DARK);
        k.poly([[4.4, -0.9], [6.3, -4.1], [10.4, -4.1], [10.4, -0.9]], CRIMSON);
        return;
      }
      key(k, [0, -8.5], [0, 8.5], 0.4, DARK);
      k.both(() => {
        key(k, [1.9, 5.0], [6.2, 4.85], 0.32, DARK);
        k.dot(3.8, 2.9, 1.15, DARK);
        k.dot(3.8, 2.9, 1.02, CRIMSON);
        k.dot(3.8, 2.9, 0.8, '#b8823f');
        k.line([[3.45, 3.45], [3.8, 2.3], [4.15, 3.45]], 0.16, DARK);
      });
    },
  },
]);
