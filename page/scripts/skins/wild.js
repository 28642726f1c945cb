// Schemes of the sets "Steezy" and "Wild" drawn with the kit: tie-dye, an oil film,
// a vapour grid, candy flakes, and the stripes, bands and patches of animals.
import { sw } from './kit.js';

const TAU = Math.PI * 2;
const anywhere = (k) => [k.rr(-10, 10), k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5)];

// These schemes write nothing.
export const FONTS = [];

// Rings of six colour wedges spiralling round (u, v).
function spiral(k, u, v, cols) {
  for (let r = 60; r >= 1; r--) {
    const rad = r * 0.2, twist = r * 0.22;
    for (let i = 0; i < 6; i++) {
      k.x.beginPath();
      k.x.moveTo(u, v);
      k.x.arc(u, v, rad, twist + (i * TAU) / 6, twist + ((i + 1) * TAU) / 6);
      k.x.closePath();
      k.x.fillStyle = cols[i];
      k.x.fill();
    }
  }
}

// A sun of horizontal slices, yellow at the top to pink at the bottom.
function sun(k, u, v, r) {
  for (let i = 0; i < 8; i++) {
    const y0 = v - r + (i * 2 * r) / 8, y1 = y0 + (2 * r) / 8 - (i > 3 ? 0.04 * (i - 3) : 0);
    const t = i / 7, c = `rgb(255,${Math.round(220 - 140 * t)},${Math.round(60 + 90 * t)})`;
    k.at(0, 0, 0, 1, (x) => {
      x.beginPath(); x.rect(u - r, y0, 2 * r, y1 - y0); x.clip();
      k.dot(u, v, r, c);
    });
  }
}

function koi(k, u, v, s, body, spot, rot) {
  k.at(u, v, rot, s, () => {
    k.poly([[0, 0.9], [-0.45, 1.5], [0.45, 1.5]], body);
    k.dot(0, 0, 0.38, body, 1);
    k.dot(0.12, -0.2, 0.16, spot, 0.24);
    k.dot(-0.1, 0.3, 0.14, spot, 0.2);
    for (const e of [-1, 1]) k.dot(e * 0.4, -0.2, 0.22, body, 0.1, e * 0.6);
  });
}

function lily(k, u, v, r) {
  k.x.beginPath(); k.x.moveTo(u, v); k.x.arc(u, v, r, 0.4, TAU - 0.1); k.x.closePath(); k.x.fillStyle = '#3f8a4a'; k.x.fill();
}

export default Object.freeze([
  {
    id: 'tiedye', name: 'Tie-dye', set: 'Steezy', sw: sw('#ff3d7f', '#ffd25e', '#3ddc84', '#3d8bff', '#a35bff'), rough: 0.5, clean: true,
    draw(k) {
      const cols = ['#ff3d7f', '#ff9a3c', '#ffd25e', '#3ddc84', '#3d8bff', '#a35bff'];
      k.fill('#ffffff');
      if (k.side) spiral(k, 0, -0.5, cols);
      else {
        // Each half of the view has its own spiral, clipped to that half.
        for (const e of [-1, 1]) k.at(0, 0, 0, 1, (x) => { x.beginPath(); x.rect(e < 0 ? -8 : 0, -12, 8, 24); x.clip(); spiral(k, e * 3.4, 1.8, cols); });
      }
      k.alpha(0.5, () => { for (let i = 0; i < 40; i++) { const [u, v] = anywhere(k); k.curve([[u, v], [u + k.rr(-1, 1), v + k.rr(0.5, 1.5)], [u + k.rr(-1, 1), v + k.rr(1.5, 3)]], k.rr(0.05, 0.15), '#ffffff'); } });
    },
  },
  {
    id: 'oilslick', name: 'Oil slick', set: 'Steezy', sw: sw('#7d8396', '#5a2fae', '#0f8f9a', '#b0407f', '#c98f3a'), rough: 0.1, metal: 1, clean: true,
    phys: { iridescence: 1, iridescenceIOR: 2.2, iridescenceThicknessRange: [270, 270], clearcoat: 1, clearcoatRoughness: 0.03 },
    draw(k) {
      k.fill('#7d8396');
      k.haze(['#5a2fae', '#0f8f9a', '#b0407f', '#2b2f3c', '#c98f3a'], 90, 1.8, 0.5);
    },
  },
  {
    id: 'vapor', name: 'Vapour grid', set: 'Steezy', sw: sw('#ff7ac8', '#a35bff', '#3df5ff', '#ffd25e'), rough: 0.24, clean: true,
    draw(k) {
      k.fade(['#ff8ad0', '#c86bff', '#6a3ad8']);
      if (k.top) k.both(() => sun(k, 3.8, 2.6, 1.5));
      this.glow(k);
    },
    glow(k) {
      const C = '#3df5ff';
      if (k.side) {
        for (let i = 0; i < 12; i++) k.line([[-10 + i * 2, 0.4], [-10 + i * 2 + (i - 6) * 0.4, 1.4]], 0.05, C);
        for (let j = 0; j < 4; j++) k.line([[-10, 0.4 + j * j * 0.07], [10, 0.4 + j * j * 0.07]], 0.05, C);
      } else {
        k.both(() => {
          for (let i = 0; i < 7; i++) k.line([[2.3 + i * 0.5, 4.0], [1.8 + i * 0.65, 5.1]], 0.04, C);
          for (let j = 0; j < 4; j++) k.line([[1.9, 4.0 + j * j * 0.08], [6.2, 4.0 + j * j * 0.08]], 0.04, C);
        });
      }
      // Lines across the body from v -6 back, closer together toward the nose.
      for (let i = 0; i < 22; i++) {
        const p = -6 + 0.035 * i * i;
        k.line(k.side ? [[p, -1.2], [p, 1.1]] : [[-1.3, p], [1.3, p]], 0.035, C);
      }
    },
  },
  {
    id: 'candy', name: 'Candy flake', set: 'Steezy', sw: sw('#e0203a', '#ff4f6a', '#a3101f', '#e0a92e'), rough: 0.14, metal: 0.8, clean: true,
    phys: { clearcoat: 1, clearcoatRoughness: 0.03 },
    draw(k) {
      k.fade(['#ff4f6a', '#e0203a', '#a3101f']);
      for (let i = 0; i < 5200; i++) { const [u, v] = anywhere(k); k.x.fillStyle = i % 3 ? '#ffb0bc' : '#ffffff'; k.x.fillRect(u, v, 0.03, 0.03); }
      const G = '#e0a92e';
      if (k.side) { for (const o of [0, 0.15]) k.curve([[-9.5, 0.2 + o], [-3, -0.3 + o], [3, 0.3 + o], [9.5, -0.2 + o]], 0.05, G); return; }
      k.both(() => {
        for (const o of [0, 0.15]) {
          const pts = [];
          for (let i = 0; i <= 24; i++) { const t = i / 24, a = t * 4.4, r = 0.3 + 1.2 * t + o; pts.push([3.8 + Math.cos(a) * r, 2.9 + Math.sin(a) * r]); }
          k.curve(pts, 0.05, G);
          k.curve(pts.map(([u, v]) => [7.6 - u + 0.1, 5.8 - v + 0.4]).slice(0, 12), 0.05, G);
        }
      });
    },
  },
  {
    id: 'zebra', name: 'Zebra', set: 'Wild', sw: sw('#f4f4f0', '#111111', '#f4f4f0', '#111111'), rough: 0.42, clean: true,
    draw(k) {
      k.fill('#f4f4f0');
      if (k.side) {
        for (let i = 0; i < 44; i++) {
          const u = -10 + i * 0.48, w = k.rr(0.08, 0.2), bend = k.rr(-0.5, 0.5);
          k.curve([[u, -5], [u + bend, -1.5], [u - bend * 0.6 + 0.3, 1], [u + 0.2, 4]], w, '#111');
        }
        return;
      }
      k.both(() => {
        for (let i = 0; i < 46; i++) {
          const v = -9.5 + i * 0.44, w = k.rr(0.08, 0.2), bend = k.rr(-0.4, 0.4);
          k.curve([[-0.05, v], [2.5, v + bend], [4.5, v + 0.5 - bend], [7, v + 0.9]], w, '#111');
        }
      });
    },
  },
  {
    id: 'hornet', name: 'Hornet', set: 'Wild', sw: sw('#ffbf0b', '#111111', '#ffbf0b', '#111111'), rough: 0.3, clean: true,
    draw(k) {
      const B = '#111111';
      k.fill('#ffbf0b');
      if (k.side) {
        for (let i = 0; i < 8; i++) k.poly([[-3 + i * 1.6, -6], [-2.3 + i * 1.6, -6], [-2.6 + i * 1.6, 4], [-3.3 + i * 1.6, 4]], B);
        k.poly([[-11, -6], [-8, -6], [-8.3, 4], [-11, 4]], B);
        k.dot(-6.8, -0.35, 0.45, B, 0.3, -0.2);
        k.dot(-6.9, -0.42, 0.12, '#ffffff');
        return;
      }
      k.poly([[-7, -11], [7, -11], [7, -7.6], [-7, -7.6]], B);
      for (let i = 0; i < 9; i++) k.line([[-1.3, -5 + i * 1.5], [0, -5.8 + i * 1.5], [1.3, -5 + i * 1.5]], 0.35, B);
      k.both(() => { for (let i = 0; i < 5; i++) k.line([[2.3 + i * 0.8, 0], [2.3 + i * 0.8, 6]], 0.36, B); });
    },
  },
  {
    id: 'orca', name: 'Orca', set: 'Wild', sw: sw('#101317', '#f4f6f8', '#9aa2aa', '#101317'), rough: 0.18, clean: true,
    phys: { clearcoat: 1, clearcoatRoughness: 0.06 },
    draw(k) {
      k.fill('#101317');
      if (k.side) {
        k.x.beginPath(); k.x.moveTo(-10.5, 0.9); k.x.bezierCurveTo(-6, -0.2, 2, 0.1, 10.5, 0.7); k.x.lineTo(10.5, 4); k.x.lineTo(-10.5, 4); k.x.closePath(); k.x.fillStyle = '#f4f6f8'; k.x.fill();
        k.dot(-6.2, -0.45, 0.75, '#f4f6f8', 0.3, -0.1);
        return;
      }
      k.both(() => {
        k.poly([[0.6, -1], [1.9, -0.6], [2.2, 3.5], [0.6, 4.2]], '#9aa2aa');
        k.poly([[5.3, 1.9], [6.4, 2.9], [6.4, 5.1], [5.3, 5.1]], '#f4f6f8');
      });
    },
  },
  {
    id: 'koi', name: 'Koi pond', set: 'Wild', sw: sw('#1b8a8a', '#0f5a6a', '#ff7a1a', '#f4f4f0'), rough: 0.24, clean: true,
    phys: { clearcoat: 0.9, clearcoatRoughness: 0.05 },
    draw(k) {
      k.fade(['#2aa0a0', '#1b8a8a', '#0f5a6a']);
      for (let i = 0; i < 26; i++) { const [u, v] = anywhere(k), r = k.rr(0.4, 1.4); k.ring(u, v, r, 0.05, '#ffffff40'); k.ring(u, v, r * 0.65, 0.04, '#ffffff30'); }
      const O = '#ff7a1a', W = '#f4f4f0';
      if (k.side) {
        koi(k, -4, 0.2, 0.7, O, W, -Math.PI / 2);
        koi(k, 2, 0.4, 0.6, W, O, -Math.PI / 2 + 0.3);
        koi(k, 7.3, -2.1, 0.55, O, '#111', -2.2);
        return;
      }
      k.both((s) => {
        lily(k, 4.5, 3.6, 0.7);
        lily(k, 2.8, 1.8, 0.5);
        k.blossom(4.4, 3.5, 0.3, '#ffd0e0', '#e8b84a');
        koi(k, 3.4, 2.6, 0.9, O, W, 0.8);
        koi(k, 4.8, 2.0, 0.7, s > 0 ? '#111' : '#e0a92e', s > 0 ? W : O, -0.6);
      });
      koi(k, 0, -7, 0.6, O, W, Math.PI);
    },
  },
  {
    id: 'macaw', name: 'Macaw', set: 'Wild', sw: sw('#e0203a', '#ffd21f', '#2eaa4a', '#1f5fd8'), rough: 0.4, clean: true,
    draw(k) {
      k.spread(['#e0203a', '#ffd21f', '#2eaa4a', '#1f5fd8']);
      if (k.side) {
        for (let i = 0; i < 30; i++) k.leaf(-9 + i * 0.6, -0.6 + (i % 3) * 0.5, 1.2, 0.1, i % 2 ? '#e0203a' : '#b3121b', '#7a0a12');
        return;
      }
      const band = ['#e0203a', '#e0203a', '#ffd21f', '#1f5fd8', '#1f5fd8'];
      k.both(() => {
        for (let r = 0; r < 5; r++) for (let i = 0; i < 10; i++) {
          const u = 2 + i * 0.45, v = -0.2 + i * 0.42 + r * 0.9;
          k.dot(u, v, 0.3, band[r], 0.45, 0.2);
          k.ring(u, v + 0.1, 0.28, 0.03, '#00000033', 0.3, 2.8);
        }
      });
    },
  },
]);
