// Schemes of the set "Fantasy" drawn with the kit: dragons' scales, eyes and wing
// bones, runes, feathers, vines and bones.
import { sw } from './kit.js';

const TAU = Math.PI * 2;

// These schemes write nothing.
export const FONTS = [];
const anywhere = (k) => [k.rr(-10, 10), k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5)];

// A slit-pupilled eye, r across, turned by rot.
function eye(k, u, v, r, iris, rot = 0) {
  k.at(u, v, rot, r, () => {
    k.dot(0, 0, 1.1, '#1a0a06', 0.6);
    k.dot(0, 0, 1, iris, 0.5);
    k.dot(0, 0, 0.13, '#0a0503', 0.46);
    k.dot(-0.3, -0.18, 0.12, '#ffffffaa');
  });
}

// The bones of a dragon's wing on a wing, with the membranes between them.
function wingBones(k, skin, bone) {
  const root = [1.9, -0.6], tips = [[6.1, 2.9], [5.9, 4.6], [4.6, 5.1], [3.0, 5.2]];
  for (let i = 0; i < tips.length - 1; i++) k.poly([root, tips[i], [(tips[i][0] + tips[i + 1][0]) / 2 - 0.3, (tips[i][1] + tips[i + 1][1]) / 2 - 0.3], tips[i + 1]], skin);
  for (const t of tips) k.curve([root, [(root[0] + t[0]) / 2 + 0.2, (root[1] + t[1]) / 2 - 0.3], t], 0.16, bone);
  k.line([[1.8, -1.4], root], 0.24, bone);
  k.dot(root[0], root[1], 0.22, bone);
}

// Eight rune glyphs, each a few strokes in a unit box.
const GLYPHS = [
  [[[0, -1], [0, 1]], [[0, -0.4], [0.6, -1]], [[0, 0], [0.6, -0.6]]],
  [[[0, -1], [0, 1]], [[0, -1], [0.6, -0.5], [0, 0]]],
  [[[-0.5, -1], [0.5, 1]], [[0.5, -1], [-0.5, 1]]],
  [[[0, -1], [0, 1]], [[-0.5, -0.3], [0.5, -0.3]]],
  [[[-0.5, 1], [-0.5, -1], [0.5, 0], [0.5, -1]]],
  [[[0, -1], [0.5, 0], [0, 1], [-0.5, 0], [0, -1]]],
  [[[-0.5, -1], [-0.5, 1]], [[0.5, -1], [0.5, 1]], [[-0.5, -0.2], [0.5, 0.3]]],
  [[[0, 1], [0, -1]], [[-0.5, -0.5], [0, -1], [0.5, -0.5]]],
];
function rune(k, i, u, v, s, c, rot = 0) {
  k.at(u, v, rot, s, () => { for (const l of GLYPHS[i % 8]) k.line(l, 0.16, c); });
}

function vine(k, pts, leafy, blossom) {
  k.curve(pts, 0.1, '#2c4a1e');
  for (let i = 1; i < pts.length; i++) {
    const [a, b] = [pts[i - 1], pts[i]], ang = Math.atan2(b[1] - a[1], b[0] - a[0]);
    k.leaf((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, 0.6, ang + (i % 2 ? 0.9 : -0.9), leafy, '#2c4a1e');
  }
  const e = pts[pts.length - 1];
  k.blossom(e[0], e[1], 0.45, blossom, '#e8b84a');
}

export default Object.freeze([
  {
    id: 'dragon', name: 'Red dragon', set: 'Fantasy', sw: sw('#a3161a', '#6e0d10', '#e0a92e', '#ff8a3c'), rough: 0.3, clean: true,
    phys: { clearcoat: 0.8, clearcoatRoughness: 0.2 },
    draw(k) {
      k.fill('#8e1216');
      k.scales(['#a3161a', '#8e1216', '#b81f1f', '#7a0f13'], 0.5, '#3a0608', '#ff8a3c');
      if (k.side) {
        k.rows(0.9, 0.5, (row, i) => {
          k.x.beginPath(); k.x.ellipse(0, 0, 0.48, 0.3, 0, 0, TAU); k.x.fillStyle = i % 2 ? '#e0a92e' : '#c98f22'; k.x.fill();
        }, { u0: 0.6, u1: 1.8, v0: -9, v1: 9 });
        eye(k, -7.6, -0.4, 0.45, '#f2c21b', -0.1);
        return;
      }
      k.both(() => wingBones(k, '#3a0a0c', '#e0a92e'));
      for (let i = 0; i < 17; i++) k.poly([[-0.22, -8 + i * 1], [0.22, -8 + i * 1], [0, -8.6 + i * 1]], '#e0a92e');
    },
  },
  {
    id: 'frost', name: 'Frost wyrm', set: 'Fantasy', sw: sw('#cfe8f5', '#8fc3e0', '#ffffff', '#2f7fc0'), rough: 0.16, clean: true,
    phys: { clearcoat: 1, clearcoatRoughness: 0.05 },
    draw(k) {
      k.fill('#bfe0f0');
      k.scales(['#cfe8f5', '#b5d8ec', '#e2f2fa', '#a6cde6'], 0.55, '#7fb2d2', '#ffffff');
      if (k.side) {
        eye(k, -7.6, -0.4, 0.42, '#2f7fc0', -0.1);
        for (let i = 0; i < 9; i++) k.poly([[5.4 + i * 0.5, -1.2 - i * 0.25], [5.8 + i * 0.5, -1.2 - i * 0.25], [5.5 + i * 0.5, -2.4 - i * 0.3]], '#ffffff');
        return;
      }
      k.both(() => {
        for (let i = 0; i < 24; i++) {
          const t = i / 23, u = 1.9 + t * 4.2, v = -1.4 + t * 4.3, l = 0.5 + 0.5 * ((i * 7) % 5) / 4;
          k.poly([[u - 0.1, v + 0.1], [u + 0.1, v - 0.1], [u - l * 0.7, v - l * 0.7]], i % 2 ? '#ffffff' : '#5fa4d4');
        }
      });
    },
  },
  {
    id: 'runes', name: 'Runeblade', set: 'Fantasy', sw: sw('#3a3f46', '#23272c', '#5fe0ff', '#8a929b'), rough: 0.35, metal: 0.8,
    draw(k) {
      k.fill('#3a3f46');
      k.haze(['#23272c', '#4f565e', '#2c3136'], 30, 2.6, 0.4);
      if (k.top) k.both(() => k.line([[1.8, -1.4], [6.2, 2.9], [6.2, 5]], 0.4, '#8a929b'));
      this.glow(k);
    },
    glow(k) {
      const C = '#5fe0ff';
      if (k.side) {
        for (let i = 0; i < 16; i++) rune(k, i, -8 + i * 0.85, 0.05, 0.28, C);
        for (let i = 0; i < 6; i++) rune(k, i + 3, 5.6 + i * 0.55, -1.3 - i * 0.42, 0.22, C);
        return;
      }
      for (let i = 0; i < 18; i++) rune(k, i, 0, -8.5 + i * 0.95, 0.3, C);
      k.both(() => {
        k.ring(3.8, 2.9, 1.75, 0.07, C);
        k.ring(3.8, 2.9, 1.15, 0.07, C);
        for (let i = 0; i < 14; i++) {
          const a = (i * TAU) / 14;
          rune(k, i, 3.8 + Math.sin(a) * 1.45, 2.9 - Math.cos(a) * 1.45, 0.18, C, a);
        }
        const pts = [];
        for (let i = 0; i < 7; i++) pts.push([3.8 + Math.sin((i * 3 * TAU) / 7) * 1.05, 2.9 - Math.cos((i * 3 * TAU) / 7) * 1.05]);
        k.line([...pts, pts[0]], 0.06, C);
      });
    },
  },
  {
    id: 'phoenix', name: 'Phoenix', set: 'Fantasy', sw: sw('#ffcf3a', '#ff8a1c', '#d8261c', '#7a0f12'), rough: 0.36, clean: true,
    draw(k) {
      k.fade(['#ffcf3a', '#ff8a1c', '#d8261c']);
      k.feathers(['#ffcf3a', '#ffb02a', '#ff7a1a', '#d8261c', '#b3121b'], 'rgba(90,20,0,.35)');
    },
    glow(k) {
      for (let i = 0; i < 160; i++) { const [u, v] = anywhere(k); k.dot(u, v, k.rr(0.03, 0.09), k.pick(['#ffd25e', '#ff8a3c', '#ffef9a'])); }
      if (k.side) return;
      k.both(() => {
        for (let i = 0; i < 9; i++) {
          const u = 2 + i * 0.48, v = 5.2;
          k.curve([[u, v], [u + 0.25, v + 0.6], [u - 0.1, v + 1.1], [u + 0.2, v + 1.6]], 0.1, i % 2 ? '#ff8a3c' : '#ffd25e');
        }
      });
    },
  },
  {
    id: 'griffin', name: 'Griffin', set: 'Fantasy', sw: sw('#efe2c4', '#c9a36a', '#7a5230', '#e0a92e'), rough: 0.5, clean: true,
    draw(k) {
      k.fill('#efe2c4');
      k.feathers(['#efe2c4', '#e0cba0', '#c9a36a', '#9c7446', '#7a5230'], 'rgba(60,35,10,.35)');
      if (k.side) { eye(k, -7.6, -0.45, 0.42, '#e0a92e', -0.1); return; }
      k.poly([[-0.9, -7.2], [0.9, -7.2], [0.5, -8.6], [0, -9.6], [-0.5, -8.6]], '#e0a92e');
      k.line([[-0.9, -7.2], [0, -8.0], [0.9, -7.2]], 0.08, '#7a5230');
    },
  },
  {
    id: 'grove', name: 'Enchanted grove', set: 'Fantasy', sw: sw('#1f4a2a', '#3f7a3a', '#f3ead0', '#d6ff6a'), rough: 0.38, clean: true,
    draw(k) {
      k.fade(['#163a20', '#2e6a34', '#1f4a2a']);
      k.haze(['#3f7a3a', '#0f2a16', '#6a9a4a'], 30, 2.4, 0.4);
      const cream = '#f3ead0';
      if (k.side) {
        for (let i = 0; i < 7; i++) { const u = -8 + i * 2.3; vine(k, [[u, 1.2], [u + 0.6, 0.4], [u + 0.2, -0.4], [u + 0.8, -1.0]], '#4f8a3a', cream); }
      } else {
        for (let i = 0; i < 9; i++) { const v = -7 + i * 1.8, s = i % 2 ? 1 : -1; vine(k, [[0, v], [s * 0.5, v + 0.5], [s * 0.3, v + 1.0], [s * 0.9, v + 1.4]], '#4f8a3a', cream); }
        k.both(() => vine(k, [[1.9, -0.9], [3.0, 0.5], [4.2, 1.5], [5.4, 2.7], [6.0, 3.6]], '#4f8a3a', cream));
      }
      this.glow(k);
    },
    glow(k) {
      for (let i = 0; i < 90; i++) {
        const [u, v] = anywhere(k);
        k.dot(u, v, 0.16, '#d6ff6a55');
        k.dot(u, v, 0.06, '#f4ffb0');
      }
    },
  },
  {
    id: 'lich', name: 'Bone lord', set: 'Fantasy', sw: sw('#2e2838', '#1c1824', '#e8e0cc', '#6dff9e'), rough: 0.55,
    draw(k) {
      const BONE = '#e8e0cc';
      k.fill('#2e2838');
      k.haze(['#1c1824', '#443a52', '#3a3346'], 34, 2.6, 0.45);
      if (k.side) {
        for (let i = 0; i < 10; i++) { const u = -5 + i * 1.1; k.curve([[u, -0.9], [u + 0.4, 0], [u + 0.1, 0.9]], 0.2, BONE); }
        k.line([[-6, -0.9], [7, -0.9]], 0.18, BONE);
      } else {
        k.both(() => {
          wingBones(k, '#241f2c', BONE);
          for (const [u, v] of [[6.1, 2.9], [5.9, 4.6], [4.6, 5.1], [3.0, 5.2]]) k.dot(u, v, 0.2, BONE);
        });
        for (let i = 0; i < 16; i++) { k.dot(0, -7 + i * 0.95, 0.3, BONE, 0.22); k.line([[-0.45, -7 + i * 0.95], [0.45, -7 + i * 0.95]], 0.1, BONE); }
      }
      this.glow(k);
    },
    glow(k) {
      const G = '#6dff9e';
      for (let i = 0; i < 46; i++) {
        const [u, v] = anywhere(k);
        k.curve([[u, v], [u + k.rr(-0.5, 0.5), v - 0.6], [u + k.rr(-0.5, 0.5), v - 1.3]], k.rr(0.05, 0.14), G);
      }
      if (k.side) k.star(-7.6, -0.45, 0.35, G, 4, 0.3);
    },
  },
]);
