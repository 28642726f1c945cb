// Schemes of the set "Sci-fi" drawn with the kit: circuit traces, hull plates,
// alien cells, foil, deep space, a street runner's neon and a reactor's cells.
import { sw } from './kit.js';

const TAU = Math.PI * 2;
const CYAN = '#19f0ff', MAGENTA = '#ff2bd6';
const HULL = '"Eurostile","Helvetica Neue",Arial,sans-serif';
const JP = '"Hiragino Kaku Gothic ProN","Yu Gothic","Meiryo","Noto Sans CJK JP","Noto Sans JP",sans-serif';

// What the schemes write, so the text can wait for its fonts.
export const FONTS = [[`700 100px ${HULL}`, 'HX-207'], [`700 100px ${JP}`, '夜行']];

// The view's own axes: "back" is v in the top view and u in the side view.
const at = (k, a, b) => (k.side ? [b, a] : [a, b]);
const grid = (k, n, g) => Math.round(k.rr(-n, n) / g) * g;
const anywhere = (k) => [k.rr(-10, 10), k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5)];

// Hull plates: n upright rectangles in the given greys, thinly outlined, some with vents.
function plates(k, n, greys, edge, vents) {
  for (let i = 0; i < n; i++) {
    const [u, v] = anywhere(k), w = k.rr(1, 2.6), h = k.rr(0.6, 1.8), c = k.pick(greys);
    const box = [[u, v], [u + w, v], [u + w, v + h], [u, v + h]];
    k.poly(box, c);
    k.line([...box, box[0]], 0.035, edge);
    if (k.R < vents) for (let j = 0; j < 4; j++) k.line([[u + 0.2, v + 0.2 + j * 0.13], [u + Math.min(1, w - 0.2), v + 0.2 + j * 0.13]], 0.05, edge);
  }
}

// One circuit trace: five steps straight back, sideways or diagonally back.
function trace(k, c) {
  let a = grid(k, 9, 0.25), b = grid(k, 9, 0.25);
  const pts = [at(k, a, b)];
  for (let i = 0; i < 5; i++) {
    const l = k.rr(0.4, 1.8), d = Math.min(4, Math.floor(k.R * 5));
    const [da, db] = [[0, l], [l, 0], [-l, 0], [0.6 * l, 0.6 * l], [-0.6 * l, 0.6 * l]][d];
    a += da; b += db;
    pts.push(at(k, a, b));
  }
  k.line(pts, 0.055, c);
  k.dot(pts[0][0], pts[0][1], 0.1, c);
  k.ring(pts[5][0], pts[5][1], 0.11, 0.05, c);
}

function slitEye(k, u, v, r, iris, rot = 0) {
  k.at(u, v, rot, r, () => {
    k.dot(0, 0, 1, '#0b140c', 0.55);
    k.dot(0, 0, 0.9, iris, 0.45);
    k.dot(0, 0, 0.12, '#050805', 0.42);
  });
}

function galaxy(k, u, v, r) {
  k.dot(u, v, 0.25 * r, '#fff6e0');
  for (let arm = 0; arm < 3; arm++) {
    const pts = [];
    for (let i = 0; i <= 12; i++) {
      const t = i / 12, a = (arm * TAU) / 3 + t * 3.4;
      pts.push([u + Math.cos(a) * r * t, v + Math.sin(a) * r * t]);
    }
    k.curve(pts, 0.16 * r, '#c9b6ff');
    k.curve(pts, 0.06 * r, '#ffffff');
  }
}

const hexagon = (k, r, c) => {
  const pts = [];
  for (let i = 0; i < 6; i++) pts.push([Math.sin((i * TAU) / 6) * r, -Math.cos((i * TAU) / 6) * r]);
  return pts;
};

export default Object.freeze([
  {
    id: 'circuit', name: 'Neon circuit', set: 'Sci-fi', sw: sw('#080b14', CYAN, MAGENTA, '#080b14'), rough: 0.3, clean: true,
    draw(k) {
      k.fill('#080b14');
      k.camo(['#0c1220', '#05070d'], 20, 2, true);
      this.glow(k);
    },
    glow(k) {
      for (let i = 0; i < 95; i++) trace(k, i % 3 === 2 ? MAGENTA : CYAN);
      if (k.side) { k.line([[-9, -0.1], [-3, -0.1], [-2, 0.3], [6, 0.3], [8.8, -3.3]], 0.1, CYAN); return; }
      k.both(() => {
        k.line([[1.9, -1.4], [6.1, 2.9], [6.1, 5]], 0.12, CYAN);
        k.ring(3.9, 3, 0.9, 0.09, MAGENTA);
        k.ring(3.9, 3, 0.6, 0.05, CYAN, 0.4, 5);
      });
    },
  },
  {
    id: 'starship', name: 'Starship hull', set: 'Sci-fi', sw: sw('#d6d9dc', '#b9bec3', '#ff7a1a', '#2b2e31'), rough: 0.5,
    draw(k) {
      k.fill('#c9cdd1');
      plates(k, 520, ['#d6d9dc', '#c4c8cc', '#b9bec3', '#e1e3e5', '#aeb3b8'], '#8d9297', 0.3);
      if (k.side) {
        k.line([[-9.5, 0.1], [9.5, 0.1]], 0.22, '#ff7a1a');
        k.line([[5.2, -1.1], [7.1, -3.9]], 0.3, '#ff7a1a');
      } else {
        k.both(() => { k.line([[2.2, -0.6], [6.1, 3.3]], 0.26, '#ff7a1a'); k.line([[2.2, 0.0], [6.1, 3.9]], 0.1, '#ff7a1a'); });
        k.text('HX-207', 3.8, 3.6, 0.62, '#2b2e31', { font: HULL, weight: 700 });
      }
      this.glow(k);
    },
    glow(k) {
      for (let i = 0; i < 170; i++) {
        const [u, v] = anywhere(k);
        k.dot(u, v, k.rr(0.04, 0.08), k.R < 0.8 ? '#ffe9b8' : '#7fc8ff');
      }
    },
  },
  {
    id: 'xeno', name: 'Xeno', set: 'Sci-fi', sw: sw('#0f2a17', '#3cff7a', '#5b2a86', '#0f2a17'), rough: 0.25, clean: true,
    phys: { clearcoat: 1, clearcoatRoughness: 0.12 },
    draw(k) {
      k.fill('#0f2a17');
      k.haze(['#1f6a32', '#4a1f6e', '#2f8a3e'], 40, 2.4, 0.45);
      for (let i = 0; i < 240; i++) {
        const [u, v] = anywhere(k), r = k.rr(0.15, 0.5);
        k.dot(u, v, r, k.pick(['#153d21', '#1c4a2a', '#2a1f40']), r * k.rr(0.7, 1));
        k.ring(u, v, r, 0.04, '#0a1a0e');
      }
      this.glow(k);
    },
    glow(k) {
      for (let i = 0; i < 60; i++) {
        const [u, v] = anywhere(k), pts = [[u, v]];
        for (let j = 0; j < 5; j++) pts.push([pts[j][0] + k.rr(-0.9, 0.9), pts[j][1] + k.rr(-0.9, 0.9)]);
        k.curve(pts, k.rr(0.04, 0.1), '#3cff7a');
      }
      for (let i = 0; i < 50; i++) { const [u, v] = anywhere(k); k.dot(u, v, k.rr(0.06, 0.16), '#b8ffc8'); }
      if (k.top) k.both(() => slitEye(k, 3.8, 2.9, 0.9, '#9bff3c', -0.5));
    },
  },
  {
    id: 'holo', name: 'Hologram foil', set: 'Sci-fi', sw: sw('#dfe6ee', '#ffc6e8', '#b8f3ff', '#fff2b0'), rough: 0.12, metal: 0.55, clean: true,
    phys: { iridescence: 1, iridescenceIOR: 2, iridescenceThicknessRange: [240, 240] },
    draw(k) {
      k.fill('#dfe6ee');
      const pastel = ['#ffc6e8', '#b8f3ff', '#fff2b0', '#d2c4ff', '#c4ffd8'];
      k.alpha(0.4, () => {
        for (let i = 0; i < 150; i++) {
          const [u, v] = anywhere(k), r = k.rr(0.6, 2.2), a = k.rr(0, TAU);
          k.poly([0, 1, 2].map((j) => [u + Math.cos(a + (j * TAU) / 3) * r, v + Math.sin(a + (j * TAU) / 3) * r]), pastel[i % 5]);
        }
      });
    },
  },
  {
    id: 'nebula', name: 'Deep space', set: 'Sci-fi', sw: sw('#07061a', '#5b2a86', '#c23b8c', '#1b8a9a'), rough: 0.28, clean: true,
    draw(k) {
      k.fill('#07061a');
      k.haze(['#5b2a86', '#2a3a9a', '#c23b8c', '#1b8a9a'], 44, 3, 0.4);
      k.haze(['#ff9ac8', '#ffc49a'], 16, 1.8, 0.3);
      this.glow(k);
    },
    glow(k) {
      for (let i = 0; i < 700; i++) { const [u, v] = anywhere(k); k.dot(u, v, k.rr(0.015, 0.05), k.R < 0.85 ? '#ffffff' : '#bcd6ff'); }
      for (let i = 0; i < 26; i++) { const [u, v] = anywhere(k); k.sparkle(u, v, k.rr(0.15, 0.35), '#ffffff'); }
      if (k.top) k.both(() => galaxy(k, 3.8, 2.9, 1.3));
    },
  },
  {
    id: 'cyber', name: 'Street runner', set: 'Sci-fi', sw: sw('#1a1c22', '#ff2a6d', '#05d9e8', '#f3c21b'), rough: 0.3, metal: 0.5, clean: true,
    draw(k) {
      k.fill('#1a1c22');
      plates(k, 240, ['#22252c', '#1c1e24', '#2a2d35', '#16181d'], '#0c0d10', 0.3);
      const hazard = (pts, n) => {
        k.poly(pts, '#f3c21b');
        k.at(0, 0, 0, 1, (x) => {
          x.beginPath(); x.moveTo(pts[0][0], pts[0][1]); for (const p of pts) x.lineTo(p[0], p[1]); x.closePath(); x.clip();
          for (let i = 0; i < n; i++) k.line([[pts[0][0] + i * 0.5 - 1, pts[0][1] - 1.5], [pts[0][0] + i * 0.5 + 0.5, pts[0][1] + 1.5]], 0.2, '#111');
        });
      };
      if (k.side) hazard([[-8, 0.55], [8, 0.55], [8, 0.8], [-8, 0.8]], 36);
      else k.both(() => hazard([[2.0, 4.9], [5.8, 4.9], [5.8, 5.25], [2.0, 5.25]], 12));
      this.glow(k);
    },
    glow(k) {
      const PINK = '#ff2a6d', CY = '#05d9e8';
      if (k.side) {
        k.line([[-9.5, -0.35], [4.5, -0.35], [7, -3.8]], 0.08, PINK);
        k.line([[-9, 0.35], [9.5, 0.35]], 0.08, CY);
        k.line([[5.6, -1.0], [7.8, -3.7], [10, -3.7]], 0.06, CY);
        return;
      }
      k.both(() => { k.line([[1.9, -1.3], [6.1, 2.9]], 0.1, PINK); k.line([[1.9, -0.95], [6.0, 3.2]], 0.05, CY); });
      k.line([[-0.3, -7], [-0.3, 8]], 0.06, CY);
      k.line([[0.3, -7], [0.3, 8]], 0.06, CY);
      k.text('夜行', -3.7, 2.9, 1.35, PINK, { font: JP, weight: 700 });
      for (let i = 0; i < 8; i++) k.poly([[3 + i * 0.22, 3.5], [3.14 + i * 0.22, 3.5], [3.14 + i * 0.22, 3.5 - 0.2 - i * 0.09], [3 + i * 0.22, 3.5 - 0.2 - i * 0.09]], CY);
    },
  },
  {
    id: 'reactor', name: 'Reactor core', set: 'Sci-fi', sw: sw('#26292f', '#14161a', '#ffe08a', '#ff7a18'), rough: 0.42, metal: 0.7,
    draw(k) {
      k.fill('#26292f');
      const cell = hexagon(k, 0.47 / 0.8);
      k.rows(0.8, 0.69, () => {
        k.star(0, 0, 0.54 / 0.8, '#14161a', 6, 0.87);
        k.poly(cell, k.pick(['#30343b', '#292d33', '#373c44']));
      });
      this.glow(k);
    },
    // A cell lights the likelier the nearer it is to the middle of a wing (top) or
    // to the point 6 m back on the body line (side): the core glows hottest there.
    glow(k) {
      const ring = hexagon(k, 0.48 / 0.8);
      k.rows(0.8, 0.69, (row, i, u, v) => {
        const d = k.side ? Math.hypot(u - 6, v) : Math.hypot(Math.abs(u) - 3.8, v - 2.9);
        if (k.R >= Math.max(0.03, 0.95 - 0.42 * d)) return;
        k.line([...ring, ring[0]], 0.08 / 0.8, d < 1 ? '#ffe08a' : '#ff7a18');
      });
    },
  },
]);
