// Schemes of the set "Punk" drawn with the kit: skulls and spikes, tartan with
// safety pins, a ransom note, two-tone chequers and spray paint.
import { sw } from './kit.js';

const TAU = Math.PI * 2;
const CARD_FONTS = ['Georgia,serif', 'Impact,sans-serif', '"Courier New",monospace'];
const MARKER = '"Marker Felt","Comic Sans MS",Impact,sans-serif';

// What the schemes write, so the text can wait for its fonts.
export const FONTS = [...CARD_FONTS.map((f) => [`700 100px ${f}`, 'CATCHMEIFYOUCAN']), [`900 100px ${MARKER}`, 'LOUDFAST']];

// A skull one unit across, facing up the frame.
function skull(k, u, v, s, bone, dark) {
  k.at(u, v, 0, s, () => {
    k.dot(0, -0.15, 0.62, bone, 0.58);
    k.poly([[-0.34, 0.25], [0.34, 0.25], [0.28, 0.68], [-0.28, 0.68]], bone);
    for (const e of [-1, 1]) k.dot(e * 0.24, -0.1, 0.16, dark, 0.19);
    k.poly([[0, 0.12], [-0.07, 0.28], [0.07, 0.28]], dark);
    for (let i = -2; i <= 2; i++) k.line([[i * 0.1, 0.44], [i * 0.1, 0.66]], 0.035, dark);
  });
}

function bones(k, u, v, s, bone) {
  k.at(u, v, 0, s, () => {
    for (const a of [0.75, -0.75]) {
      const c = Math.cos(a), d = Math.sin(a);
      k.line([[-c * 0.9, -d * 0.9], [c * 0.9, d * 0.9]], 0.16, bone);
      for (const e of [-1, 1]) for (const o of [-0.08, 0.08]) k.dot(e * c * 0.92 - d * o, e * d * 0.92 + c * o, 0.1, bone);
    }
  });
}

// A spike standing on the line at (u, v), pointing along angle a.
const spike = (k, u, v, a, l, w, c) => k.poly([[u - Math.sin(a) * w, v + Math.cos(a) * w], [u + Math.cos(a) * l, v + Math.sin(a) * l], [u + Math.sin(a) * w, v - Math.cos(a) * w]], c);

function pin(k, u, v, rot, s) {
  k.at(u, v, rot, s, () => {
    k.line([[-1, 0.08], [0.95, 0.08]], 0.06, '#c9ccd0');
    k.line([[-1, -0.08], [0.9, -0.08]], 0.06, '#e3e6ea');
    k.ring(-1, 0, 0.1, 0.05, '#c9ccd0');
    k.poly([[0.8, -0.2], [1.15, -0.2], [1.15, 0.2], [0.8, 0.2]], '#aeb2b7');
  });
}

// A torn scrap of paper: top and bottom edges torn over ten points.
function scrap(k, w, h, c) {
  const pts = [];
  for (let i = 0; i <= 9; i++) pts.push([-w / 2 + (w * i) / 9, -h / 2 + k.rr(-0.08, 0.08)]);
  for (let i = 9; i >= 0; i--) pts.push([-w / 2 + (w * i) / 9, h / 2 + k.rr(-0.08, 0.08)]);
  k.poly(pts, c);
}

const CARDS = [['#111', '#fff'], ['#fff', '#111'], ['#ff2e7e', '#fff'], ['#f3e24b', '#111']];

// A word in cut-out letters, each on its own card, centred at (u, v).
function ransom(k, word, u, v, s) {
  const n = word.length;
  for (let i = 0; i < n; i++) {
    const [card, ink] = k.pick(CARDS), font = k.pick(CARD_FONTS);
    const cu = u + (i - (n - 1) / 2) * 0.98 * s, cv = v + k.rr(-0.12, 0.12), rot = k.rr(-0.16, 0.16);
    k.at(cu, cv, rot, 1, () => {
      k.poly([[-0.46 * s, -0.55 * s], [0.46 * s, -0.55 * s], [0.46 * s, 0.55 * s], [-0.46 * s, 0.55 * s]], card);
      if (word[i] !== ' ') k.text(word[i], 0, 0.03 * s, 0.95 * s, ink, { font, weight: 700 });
    });
  }
}

function scrawl(k, c) {
  const u = k.rr(-9, 9), v = k.side ? k.rr(-3.5, 2) : k.rr(-9, 9.5), pts = [];
  let a = k.rr(0, TAU);
  for (let i = 0; i < 7; i++) { pts.push([u + i * 0.35 * Math.cos(a) + k.rr(-0.4, 0.4), v + i * 0.35 * Math.sin(a) + k.rr(-0.4, 0.4)]); a += k.rr(-0.8, 0.8); }
  k.curve(pts, k.rr(0.1, 0.22), c);
  for (let i = 0; i < 2; i++) {
    const p = pts[1 + Math.floor(k.R * 5)], l = k.rr(0.3, 1.1);
    k.line([p, [p[0], p[1] + l]], 0.05, c);
    k.dot(p[0], p[1] + l, 0.06, c);
  }
}

export default Object.freeze([
  {
    id: 'skull', name: 'Skull and spikes', set: 'Punk', sw: sw('#131114', '#e8e2d4', '#b3121b', '#8a8d91'), rough: 0.5,
    draw(k) {
      k.fill('#131114');
      for (let i = 0; i < 16; i++) k.splat(k.rr(-9, 9), k.side ? k.rr(-3.5, 2) : k.rr(-9, 9.5), k.rr(0.25, 0.6), '#b3121b');
      if (k.side) {
        for (let i = 0; i < 26; i++) spike(k, -8 + i * 0.5, -1.0, -Math.PI / 2, 0.55, 0.14, '#8a8d91');
        skull(k, 7.2, -2.0, 1.2, '#e8e2d4', '#131114');
        return;
      }
      k.both(() => { bones(k, 3.8, 2.9, 1.5, '#e8e2d4'); skull(k, 3.8, 2.7, 1.5, '#e8e2d4', '#131114'); });
      for (let i = 0; i < 7; i++) spike(k, -0.9 + i * 0.3, -7.2, -Math.PI / 2, 0.6, 0.11, '#8a8d91');
      for (let i = 0; i < 9; i++) spike(k, -1.2 + i * 0.3, -2.4, Math.PI / 2, 0.6, 0.11, '#8a8d91');
    },
  },
  {
    id: 'tartan', name: 'Safety-pin tartan', set: 'Punk', sw: sw('#b8141f', '#111111', '#f4f0e6', '#f2c21b'), rough: 0.7,
    draw(k) {
      k.fill('#b8141f');
      k.alpha(0.55, () => {
        for (let i = -9; i <= 9; i++) {
          const p = i * 1.3;
          k.poly([[p - 0.25, -12], [p + 0.25, -12], [p + 0.25, 12], [p - 0.25, 12]], '#111111');
          k.poly([[-12, p - 0.25], [12, p - 0.25], [12, p + 0.25], [-12, p + 0.25]], '#111111');
        }
      });
      for (let i = -9; i <= 9; i++) {
        const p = i * 1.3;
        k.line([[p + 0.45, -12], [p + 0.45, 12]], 0.05, '#f4f0e6');
        k.line([[-12, p + 0.45], [12, p + 0.45]], 0.05, '#f4f0e6');
        k.line([[p - 0.55, -12], [p - 0.55, 12]], 0.04, '#f2c21b');
        k.line([[-12, p - 0.55], [12, p - 0.55]], 0.04, '#f2c21b');
      }
      if (k.side) { pin(k, -4, 0.2, -0.2, 1.2); pin(k, 7.4, -2.1, 0.5, 0.9); return; }
      k.both(() => {
        k.poly([[2.6, 1.6], [5.0, 1.9], [4.9, 4.1], [2.7, 3.9]], '#111111');
        k.line([[2.6, 1.6], [5.0, 1.9], [4.9, 4.1], [2.7, 3.9], [2.6, 1.6]], 0.09, '#f4f0e6');
        pin(k, 3.8, 2.9, 0.7, 1.1);
      });
    },
  },
  {
    id: 'zine', name: 'Ransom note', set: 'Punk', sw: sw('#e9e4d6', '#141214', '#ff2e7e', '#f3e24b'), rough: 0.62,
    draw(k) {
      k.fill('#e9e4d6');
      const paper = ['#f7f4ec', '#f3e24b', '#141214', '#ff2e7e', '#cfcabd', '#f7f4ec'];
      for (let i = 0; i < 80; i++) {
        const u = k.rr(-10, 10), v = k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5), w = k.rr(1, 3), h = k.rr(0.7, 2), rot = k.rr(-0.6, 0.6);
        const c = k.pick(paper), print = k.R < 0.35;
        k.at(u, v, rot, 1, () => {
          scrap(k, w, h, c);
          if (print) k.alpha(0.55, () => { for (let j = 0; j < 7; j++) { const y = -h / 2 + (h * (j + 0.7)) / 7.4; k.line([[-w / 2 + 0.15, y], [w / 2 - 0.15, y]], 0.035, '#555'); } });
        });
      }
      if (k.side) return;
      // Written once per wing, never mirrored.
      ransom(k, 'CATCH', -3.6, 2.6, 0.68);
      ransom(k, 'ME', -3.75, 3.7, 1);
      ransom(k, 'IF YOU', 3.55, 2.75, 0.52);
      ransom(k, 'CAN', 3.75, 3.6, 1);
    },
  },
  {
    id: 'ska', name: 'Two-tone', set: 'Punk', sw: sw('#f2f0ea', '#111111', '#f2f0ea', '#111111'), rough: 0.38, clean: true,
    draw(k) {
      const INK = '#111111';
      const check = (u0, v0, cols, rows, s) => {
        for (let r = 0; r < rows; r++) for (let c = 0; c < cols; c++) {
          if ((r + c) % 2) continue;
          const u = u0 + c * s, v = v0 + r * s;
          k.poly([[u, v], [u + s, v], [u + s, v + s], [u, v + s]], INK);
        }
      };
      k.fill('#f2f0ea');
      if (k.side) {
        k.poly([[-12, -6], [4.2, -6], [4.2, -0.45], [-12, -0.45]], INK);
        check(-10, -0.45, 46, 2, 0.32);
        k.poly([[4.4, -0.9], [6.3, -4.2], [10.5, -4.2], [10.5, -0.9]], '#f2f0ea');
        check(6.4, -3.8, 12, 4, 0.34);
        return;
      }
      k.poly([[-0.8, -11], [0.8, -11], [0.8, 11], [-0.8, 11]], INK);
      check(-0.16, -10, 1, 60, 0.32);
      k.both(() => {
        k.poly([[4.4, -0.5], [7.4, 2.5], [7.4, 6], [4.4, 6]], INK);
        check(3.72, 0.2, 2, 18, 0.34);
        check(1.6, 6.2, 7, 2, 0.34);
      });
    },
  },
  {
    id: 'riot', name: 'Riot spray', set: 'Punk', sw: sw('#2b282e', '#23e07a', '#ff2e7e', '#f3e24b'), rough: 0.6,
    draw(k) {
      k.fill('#2b282e');
      k.haze(['#4a4650', '#1a181c', '#5a5660'], 30, 2.4, 0.45);
      const cols = ['#23e07a', '#ff2e7e', '#f3e24b', '#2ea8ff', '#f5f2ea'];
      for (let i = 0; i < 26; i++) scrawl(k, cols[i % 5]);
      if (k.side) {
        k.line([[6.6, -2.9], [8.4, -1.3]], 0.28, '#f5f2ea');
        k.line([[8.4, -2.9], [6.6, -1.3]], 0.28, '#f5f2ea');
        return;
      }
      const o = { font: MARKER, edge: '#f5f2ea', ew: 0.16 };
      k.text('LOUD', -3.8, 3.0, 1.5, '#ff2e7e', { ...o, rot: -0.12 });
      k.text('FAST', 3.8, 3.0, 1.5, '#23e07a', { ...o, rot: 0.1 });
    },
  },
]);
