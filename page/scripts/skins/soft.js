// Schemes of the set "Feminine" drawn with the kit: blossoms, roses, lace,
// butterflies, a leopard's rosettes, lavender and bows.
import { sw } from './kit.js';

const TAU = Math.PI * 2;
const anywhere = (k) => [k.rr(-10, 10), k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5)];

// These schemes write nothing.
export const FONTS = [];

// A butterfly of size s, wings in c with a darker edge.
function butterfly(k, u, v, s, c, edge, rot = 0) {
  k.at(u, v, rot, s, () => {
    for (const e of [-1, 1]) {
      k.dot(e * 0.55, -0.3, 0.6, edge, 0.48, e * 0.5);
      k.dot(e * 0.55, -0.3, 0.5, c, 0.38, e * 0.5);
      k.dot(e * 0.4, 0.42, 0.38, edge, 0.3, -e * 0.6);
      k.dot(e * 0.4, 0.42, 0.3, c, 0.22, -e * 0.6);
      k.dot(e * 0.6, -0.35, 0.12, '#ffffffcc');
      k.curve([[0, -0.55], [e * 0.15, -0.9], [e * 0.3, -1.05]], 0.04, '#2a1a2e');
    }
    k.dot(0, 0, 0.09, '#2a1a2e', 0.6);
  });
}

function petal(k, u, v, r, c, rot) {
  k.at(u, v, rot, r, (x) => {
    x.beginPath(); x.moveTo(0, -1); x.quadraticCurveTo(0.9, -0.3, 0, 1); x.quadraticCurveTo(-0.9, -0.3, 0, -1); x.fillStyle = c; x.fill();
  });
}

// A branch with blossoms along it.
function branch(k, pts, bloom) {
  k.curve(pts, 0.12, '#5a3a2e');
  for (let i = 1; i < pts.length; i++) k.blossom(pts[i][0], pts[i][1], 0.42, bloom, '#e0457b', i);
}

// A flower of eight lace petals.
function laceFlower(k, u, v, r) {
  for (let i = 0; i < 8; i++) {
    const a = (i * TAU) / 8;
    k.ring(u + Math.cos(a) * r * 0.55, v + Math.sin(a) * r * 0.55, r * 0.38, 0.05, '#111');
  }
  k.ring(u, v, r * 0.22, 0.05, '#111');
}

function sprig(k, u, v, l, rot) {
  k.at(u, v, rot, l, () => {
    k.line([[0, 0], [0, -1]], 0.05, '#5f7a4a');
    for (let i = 0; i < 7; i++) for (const e of [-1, 1]) k.dot(e * 0.06, -0.45 - i * 0.08, 0.06, i % 2 ? '#9a7fd0' : '#b79be6', 0.04);
  });
}

function bow(k, u, v, s, c) {
  k.at(u, v, 0, s, () => {
    for (const e of [-1, 1]) {
      k.poly([[0, 0], [e * 1, -0.6], [e * 1.1, 0.5]], c);
      k.line([[0, 0.1], [e * 0.5, 1.1]], 0.22, c);
    }
    k.dot(0, 0, 0.25, '#a3101f');
  });
}

export default Object.freeze([
  {
    id: 'sakura', name: 'Cherry blossom', set: 'Feminine', sw: sw('#ffffff', '#ffd1e0', '#ff8fb3', '#5a3a2e'), rough: 0.3, clean: true,
    draw(k) {
      k.fade(['#ffffff', '#ffe3ec', '#ffb8cf']);
      for (let i = 0; i < 170; i++) { const [u, v] = anywhere(k); petal(k, u, v, k.rr(0.1, 0.22), k.pick(['#ffc0d4', '#ff9fbd', '#ffe0ea']), k.rr(0, TAU)); }
      const bloom = '#ffb3c9';
      if (k.side) {
        branch(k, [[-9, 1.2], [-7, 0.4], [-5, 0.2], [-3, -0.4]], bloom);
        branch(k, [[4.6, -0.8], [6, -1.8], [7.2, -2.5], [8.4, -3.3]], bloom);
        return;
      }
      k.both(() => {
        branch(k, [[1.9, -0.8], [3.0, 0.6], [4.3, 1.5], [5.5, 2.9]], bloom);
        branch(k, [[2.0, 4.8], [3.2, 3.8], [4.4, 4.4]], bloom);
      });
      for (let i = 0; i < 9; i++) k.blossom(0, -7 + i * 1.8, 0.4, bloom, '#e0457b', i);
    },
  },
  {
    id: 'rosegold', name: 'Rose gold', set: 'Feminine', sw: sw('#e6aa98', '#f4d4c4', '#b97a68', '#f7ead8'), rough: 0.2, metal: 0.95, clean: true,
    draw(k) {
      const CREAM = '#f7ead8';
      k.fill('#e6aa98');
      k.haze(['#f4d4c4', '#c98a78'], 26, 2.6, 0.35);
      if (k.side) {
        k.line([[-9, 0.1], [9, 0.1]], 0.05, CREAM);
        k.line([[-9, 0.25], [9, 0.25]], 0.05, CREAM);
        k.rose(7.3, -2, 0.8, CREAM, '#b97a68');
        return;
      }
      k.both(() => {
        for (let i = 0; i < 5; i++) k.leaf(3.8, 2.9, 1.5, 0.4 + (i * TAU) / 5, '#7a8a5a', '#5a6a3a');
        for (const [u, v] of [[3.2, 2.4], [4.3, 2.9], [3.6, 3.6]]) k.rose(u, v, 0.6, CREAM, '#b97a68');
      });
      k.line([[0, -8], [0, 8.5]], 0.06, CREAM);
    },
  },
  {
    id: 'lace', name: 'Black lace', set: 'Feminine', sw: sw('#eab0bd', '#111111', '#eab0bd', '#c8102e'), rough: 0.35, clean: true,
    draw(k) {
      k.fill('#eab0bd');
      k.rows(0.42, 0.36, () => { k.x.beginPath(); k.x.arc(0, 0, 0.38, 0, TAU); k.x.lineWidth = 0.09; k.x.strokeStyle = '#111'; k.x.stroke(); });
      if (k.side) {
        for (let i = 0; i < 9; i++) laceFlower(k, -8 + i * 1.7, 0.2, 0.45);
        laceFlower(k, 7.3, -2.1, 0.6);
        return;
      }
      k.both(() => {
        for (const [u, v] of [[3.0, 1.8], [4.4, 2.8], [3.4, 3.8]]) laceFlower(k, u, v, 0.55);
        const hem = [];
        for (let i = 0; i <= 12; i++) hem.push([1.8 + (4.45 * i) / 12, 5.2 - (0.2 * i) / 12]);
        k.poly([...hem, [6.25, 4.6], [1.8, 4.8]], '#111');
        for (let i = 0; i < 12; i++) k.dot(1.98 + (4.45 * i) / 12, 5.2, 0.18, '#111', 0.14);
      });
      for (let i = 0; i < 9; i++) laceFlower(k, 0, -6.5 + i * 1.7, 0.4);
      k.poly([[-0.3, -8.6], [0.3, -8.6], [0, -9.2]], '#c8102e');
    },
  },
  {
    id: 'pearl', name: 'Pearl butterfly', set: 'Feminine', sw: sw('#f5f1ea', '#d8c8f0', '#c8e0f8', '#f8d0e0'), rough: 0.2, metal: 0.25, clean: true,
    phys: { clearcoat: 1, clearcoatRoughness: 0.05, iridescence: 0.9, iridescenceIOR: 1.6, iridescenceThicknessRange: [320, 320] },
    draw(k) {
      k.fill('#f5f1ea');
      k.haze(['#d8c8f0', '#c8e0f8', '#f8d0e0'], 36, 2.6, 0.4);
      const cols = [['#8a5ad0', '#4a2a80'], ['#ff7fb0', '#a8305e'], ['#3fd0e8', '#1a6a88']];
      if (k.side) { butterfly(k, 7.3, -2.1, 0.8, ...cols[0]); butterfly(k, -3, 0.1, 0.7, ...cols[1], 0.3); return; }
      k.both(() => { butterfly(k, 3.2, 2.0, 0.75, ...cols[0], -0.3); butterfly(k, 4.6, 3.0, 0.65, ...cols[1], 0.4); butterfly(k, 3.5, 4.1, 0.55, ...cols[2], 0.1); });
      for (let i = 0; i < 6; i++) butterfly(k, 0, -6 + i * 2.5, 0.45, ...cols[i % 3]);
    },
  },
  {
    id: 'pinkcat', name: 'Pink leopard', set: 'Feminine', sw: sw('#ffb3cf', '#ff7fae', '#3a1a2a', '#ffd6e6'), rough: 0.36, clean: true,
    draw(k) {
      k.fade(['#ffd6e6', '#ffb3cf', '#ff8fba']);
      for (let i = 0; i < 520; i++) {
        const [u, v] = anywhere(k), r = k.rr(0.18, 0.36), a = k.rr(0, TAU);
        k.dot(u, v, r * 0.7, '#ff6fa6', r * 0.55, a);
        k.ring(u, v, r, 0.08, '#3a1a2a', a, a + 2.2);
        k.ring(u, v, r, 0.08, '#3a1a2a', a + 3.1, a + 5.2);
      }
    },
  },
  {
    id: 'lavender', name: 'Lavender field', set: 'Feminine', sw: sw('#fbf4e6', '#d8c8f0', '#9a7fd0', '#5f7a4a'), rough: 0.44, clean: true,
    draw(k) {
      k.fade(['#fbf4e6', '#e6dcf4', '#c8b4ea']);
      if (k.side) {
        for (let i = 0; i < 24; i++) sprig(k, -9 + i * 0.75, 1.1, 1.2, k.rr(-0.2, 0.2));
        for (let i = 0; i < 5; i++) sprig(k, 6 + i * 0.6, -1.2, 1.1, k.rr(-0.15, 0.15));
        return;
      }
      k.both(() => { for (let i = 0; i < 17; i++) sprig(k, 2.0 + i * 0.25, 4.9, 1.3, -0.1); });
      for (let i = 0; i < 9; i++) sprig(k, 0, -5 + i * 1.5, 1.1, 0);
    },
  },
  {
    id: 'ribbon', name: 'Bows and hearts', set: 'Feminine', sw: sw('#ffffff', '#ff9fc0', '#e0203a', '#ffffff'), rough: 0.3, clean: true,
    draw(k) {
      k.fill('#ffffff');
      for (let i = -20; i <= 20; i++) {
        const p = i * 0.6;
        k.line(k.side ? [[p, -12], [p, 12]] : [[-12, p], [12, p]], 0.22, '#ffd0e0');
      }
      if (k.side) {
        bow(k, 7.3, -2.2, 0.7, '#e0203a');
        for (let i = 0; i < 18; i++) k.heart(-8.5 + i * 0.9, 0.5, 0.2, '#ff6f9a');
        return;
      }
      k.both(() => {
        bow(k, 3.8, 2.8, 0.9, '#e0203a');
        for (let i = 0; i < 9; i++) k.heart(2.0 + i * 0.5, 4.85, 0.17, '#ff6f9a');
      });
      for (let i = 0; i < 14; i++) k.heart(0, -7.5 + i * 1.1, 0.22, '#ff6f9a');
    },
  },
]);
