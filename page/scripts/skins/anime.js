// Schemes of the set "Anime" drawn with the kit: characters on the wings and the
// fin, snow, speed lines, stars, a robot's panels, cats, a witch and manga ink.
import { sw } from './kit.js';
import { face } from './anime-face.js';

const TAU = Math.PI * 2;
const INK = '#1a1420';
const JP = '"Hiragino Kaku Gothic ProN","Yu Gothic","Meiryo","Noto Sans CJK JP","Noto Sans JP",sans-serif';
const BLOCK = 'Impact,"Arial Black",sans-serif';

// What the schemes write, so the text can wait for its fonts.
export const FONTS = [[`900 100px ${JP}`, 'ゴォ!!'], [`900 100px ${BLOCK}`, '07']];

// A face on each wing and, in the side view, on the fin.
function faces(k, o, wing = 1.1, fin = 0.58) {
  if (k.side) { k.at(7, -1.9, 0, fin, (x) => face(x, o)); return; }
  k.both(() => k.at(3.75, 2.7, 0, wing, (x) => face(x, o)));
}

// Path helpers for the extras, drawn in the face's unit frame.
function starPath(x, u, v, r, n = 5, q = 0.45) {
  x.beginPath();
  for (let i = 0; i < 2 * n; i++) {
    const a = (i * Math.PI) / n, rad = i % 2 ? q * r : r;
    x.lineTo(u + Math.sin(a) * rad, v - Math.cos(a) * rad);
  }
  x.closePath();
}

function heartPath(x, u, v, r) {
  x.beginPath();
  x.moveTo(u, v + 0.9 * r);
  x.bezierCurveTo(u - 1.2 * r, v + 0.1 * r, u - 0.9 * r, v - 0.95 * r, u, v - 0.35 * r);
  x.bezierCurveTo(u + 0.9 * r, v - 0.95 * r, u + 1.2 * r, v + 0.1 * r, u, v + 0.9 * r);
  x.closePath();
}

const catEars = (inner) => (x, d, when) => {
  if (when !== 'behind') return;
  for (const s of [-1, 1]) {
    x.beginPath(); x.moveTo(s * 0.35, -0.9); x.lineTo(s * 0.95, -1.75); x.lineTo(s * 1.05, -0.55); x.closePath();
    x.fillStyle = d.hair; x.fill();
    x.beginPath(); x.moveTo(s * 0.5, -0.9); x.lineTo(s * 0.9, -1.45); x.lineTo(s * 0.95, -0.7); x.closePath();
    x.fillStyle = inner; x.fill();
  }
};

function headband(x, d, when) {
  if (when !== 'front') return;
  x.beginPath(); x.arc(0, 0.15, 1.02, 3.55, 5.87); x.lineWidth = 0.2; x.strokeStyle = '#d71d24'; x.stroke();
  x.beginPath(); x.moveTo(0.95, -0.4); x.lineTo(1.7, -0.15); x.lineTo(1.55, 0.1); x.closePath();
  x.moveTo(0.95, -0.35); x.lineTo(1.55, 0.35); x.lineTo(1.3, 0.5); x.closePath();
  x.fillStyle = '#d71d24'; x.fill();
}

function tiara(x, d, when) {
  if (when !== 'front') return;
  x.beginPath(); x.arc(0, 0.05, 1, 3.75, 5.67); x.lineWidth = 0.1; x.strokeStyle = '#f2c84b'; x.stroke();
  starPath(x, 0, -1.12, 0.3);
  x.fillStyle = '#f2c84b'; x.fill();
  heartPath(x, -0.5, -0.98, 0.14); x.fillStyle = '#ff5fa8'; x.fill();
  heartPath(x, 0.5, -0.98, 0.14); x.fill();
}

function witchHat(x, d, when) {
  if (when !== 'front') return;
  x.fillStyle = '#2b1847';
  x.beginPath(); x.ellipse(0, -0.82, 1.6, 0.3, 0, 0, TAU); x.fill();
  x.beginPath(); x.moveTo(-0.85, -0.85); x.quadraticCurveTo(-0.3, -1.7, 0.55, -2.5); x.quadraticCurveTo(0.45, -1.6, 0.85, -0.85); x.closePath(); x.fill();
  x.beginPath(); x.moveTo(-0.82, -0.98); x.lineTo(0.82, -0.98); x.lineWidth = 0.16; x.strokeStyle = '#f2c84b'; x.stroke();
  starPath(x, 0.05, -1.45, 0.24); x.fillStyle = '#f2c84b'; x.fill();
  starPath(x, 0.38, -2.0, 0.13); x.fill();
}

function snowflake(k, u, v, r, c) {
  for (let i = 0; i < 6; i++) {
    const a = (i * TAU) / 6, ca = Math.cos(a), sa = Math.sin(a);
    k.line([[u, v], [u + ca * r, v + sa * r]], r * 0.14, c);
    for (const t of [0.45, 0.7]) {
      const bu = u + ca * r * t, bv = v + sa * r * t, l = r * 0.3;
      for (const s of [-0.7, 0.7]) k.line([[bu, bv], [bu + Math.cos(a + s) * l, bv + Math.sin(a + s) * l]], r * 0.1, c);
    }
  }
}

// A cat's head, one unit across, eyes open or shut.
function catFace(x, fur, open) {
  x.fillStyle = fur;
  for (const s of [-1, 1]) { x.beginPath(); x.moveTo(s * 0.3, -0.75); x.lineTo(s * 0.9, -1.3); x.lineTo(s * 0.98, -0.35); x.closePath(); x.fill(); }
  x.beginPath(); x.ellipse(0, 0, 1, 0.85, 0, 0, TAU); x.fill();
  x.lineWidth = 0.05; x.strokeStyle = INK; x.stroke();
  x.fillStyle = '#ffb3c6';
  for (const s of [-1, 1]) { x.beginPath(); x.moveTo(s * 0.45, -0.8); x.lineTo(s * 0.82, -1.1); x.lineTo(s * 0.86, -0.55); x.closePath(); x.fill(); }
  for (const s of [-1, 1]) {
    x.beginPath();
    if (open) { x.ellipse(s * 0.38, -0.05, 0.15, 0.2, 0, 0, TAU); x.fillStyle = INK; x.fill(); x.beginPath(); x.arc(s * 0.38 - 0.05, -0.12, 0.05, 0, TAU); x.fillStyle = '#fff'; x.fill(); } else { x.arc(s * 0.38, -0.08, 0.15, 0.3, Math.PI - 0.3); x.lineWidth = 0.07; x.strokeStyle = INK; x.stroke(); }
  }
  x.beginPath(); x.moveTo(-0.08, 0.2); x.lineTo(0.08, 0.2); x.lineTo(0, 0.3); x.closePath(); x.fillStyle = '#ff7f9f'; x.fill();
  x.beginPath(); x.arc(-0.1, 0.32, 0.1, 0, Math.PI); x.arc(0.1, 0.32, 0.1, 0, Math.PI); x.lineWidth = 0.04; x.strokeStyle = INK; x.stroke();
  for (const s of [-1, 1]) for (const t of [-0.1, 0.05, 0.2]) {
    x.beginPath(); x.moveTo(s * 0.5, 0.25 + t * 0.5); x.lineTo(s * 1.25, 0.15 + t * 1.6); x.lineWidth = 0.025; x.stroke();
  }
}

function paw(k, u, v, r, c) {
  k.dot(u, v + 0.25 * r, 0.5 * r, c, 0.42 * r);
  for (let i = 0; i < 4; i++) k.dot(u + (i - 1.5) * 0.32 * r, v - 0.35 * r - (i === 1 || i === 2 ? 0.12 * r : 0), 0.16 * r, c);
}

// A framed manga panel on a wing, with its face.
function panel(k, o) {
  k.poly([[1.9, 1.0], [5.7, 1.3], [5.6, 4.6], [2.0, 4.3]], '#fff');
  k.line([[1.9, 1.0], [5.7, 1.3], [5.6, 4.6], [2.0, 4.3], [1.9, 1.0]], 0.08, '#111');
  k.at(3.75, 2.95, 0, 1.05, (x) => face(x, o));
}

export default Object.freeze([
  {
    id: 'yuki', name: 'Snow spirit', set: 'Anime', sw: sw('#ffffff', '#cfe0ff', '#7fa8e8', '#b9a6ec'), rough: 0.34, clean: true,
    draw(k) {
      k.fade(['#ffffff', '#dbe8ff', '#8fb3ee']);
      k.haze(['#ffffff', '#c9b8f0'], 26, 2.6, 0.4);
      for (let i = 0; i < 70; i++) snowflake(k, k.rr(-10, 10), k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5), k.rr(0.12, 0.38), '#ffffff');
      faces(k, { hair: '#f4f6ff', dark: '#c8d0ea', light: '#ffffff', eye: '#2f6fd6', eye2: '#9fd4ff', back: 'long', bangs: 'soft', extra: catEars('#ffc9dc') });
    },
  },
  {
    id: 'blaze', name: 'Hot-blooded', set: 'Anime', sw: sw('#ffd43b', '#ff7a1a', '#e0211c', '#3a1037'), rough: 0.35, clean: true,
    draw(k) {
      k.fade(['#ffd43b', '#ff7a1a', '#e0211c', '#3a1037']);
      const [cu, cv] = k.side ? [-6, -0.5] : [0, -6];
      k.alpha(0.55, () => {
        for (let i = 0; i < 60; i++) {
          const a = k.rr(0, TAU), r0 = k.rr(2.5, 5), r1 = r0 + k.rr(4, 12);
          k.line([[cu + Math.cos(a) * r0, cv + Math.sin(a) * r0], [cu + Math.cos(a) * r1, cv + Math.sin(a) * r1]], k.rr(0.05, 0.18), '#fff4c2');
        }
      });
      for (let i = 0; i < 9; i++) {
        const u = k.rr(-8, 8), v = k.side ? k.rr(-3, 1) : k.rr(-7, 8);
        k.bolt([u, v], [u + k.rr(-1.5, 1.5), v + k.rr(1.5, 3)], 0.12, '#ffffff', 0.25);
      }
      faces(k, { hair: '#d8261c', dark: '#7a0f12', light: '#ff9a3c', eye: '#ff8a00', eye2: '#ffe066', back: 'spiky', bangs: 'spiky', mood: 'fierce', extra: headband });
    },
  },
  {
    id: 'manga', name: 'Manga ink', set: 'Anime', sw: sw('#f6f4ee', '#16151a', '#f6f4ee', '#16151a'), rough: 0.55, clean: true,
    draw(k) {
      k.fill('#f6f4ee');
      // The dots grow from nothing to full size over eleven metres; ahead of the
      // start the growth is negative, so it is held at 0 and those dots are skipped.
      const grow = k.side ? (u) => (u + 3) / 11 : (u, v) => (v + 2) / 11;
      k.dots(0.17, 0.085, '#16151a', (u, v) => Math.min(1, Math.max(0, grow(u, v))));
      if (k.side) {
        k.poly([[-6.5, -3], [-5.6, -3], [-7.4, 2.5], [-8.3, 2.5]], '#16151a');
        k.poly([[1.5, -4], [2.1, -4], [0.4, 2.5], [-0.2, 2.5]], '#16151a');
        return;
      }
      k.poly([[-7, 0.6], [7, 0.6], [7, 0.78], [-7, 0.78]], '#16151a');
      k.both((s) => panel(k, s > 0
        ? { hair: '#1a1420', dark: '#0d0a10', light: '#5a5560', eye: '#2a2a2a', eye2: '#9a9a9a', back: 'long', bangs: 'straight', mood: 'calm' }
        : { hair: '#ffffff', dark: '#d8d8d8', light: '#ffffff', eye: '#1a1420', eye2: '#7a7a7a', back: 'spiky', bangs: 'spiky', mood: 'fierce' }));
      const fx = { font: JP, edge: '#ffffff', ew: 0.2 };
      k.text('ゴ', -0.62, -5.8, 1.1, '#111', { ...fx, rot: -0.2 });
      k.text('ォ', 0.35, -4.7, 1.0, '#111', { ...fx, rot: 0.12 });
      k.text('ォ', -0.3, -3.5, 1.2, '#111', { ...fx, rot: -0.08 });
      k.text('!!', 0.4, -2.2, 1.1, '#111', { ...fx, rot: 0.2 });
    },
  },
  {
    id: 'magical', name: 'Starlight heroine', set: 'Anime', sw: sw('#ffb6d9', '#e58bd8', '#9a6ee8', '#ffe27a'), rough: 0.26, clean: true,
    phys: { clearcoat: 1, clearcoatRoughness: 0.08 },
    draw(k) {
      k.fade(['#ffc2e0', '#e58bd8', '#8e63e0']);
      k.haze(['#ffffff', '#ffd6f0', '#c9b2ff'], 22, 2.4, 0.35);
      for (let i = 0; i < 120; i++) {
        const u = k.rr(-10, 10), v = k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5), r = k.rr(0.1, 0.3);
        if (i % 3 === 2) k.sparkle(u, v, r * 1.5, '#ffffff'); else k.star(u, v, r, i % 2 ? '#fff3a8' : '#ffffff', 5, 0.45, k.rr(0, 1));
      }
      if (k.top) k.both(() => k.curve([[1.8, -0.8], [3.2, 0.9], [4.6, 1.4], [5.6, 3.0], [6.0, 4.8]], 0.22, '#ff5fa8'));
      else k.curve([[-8, 0.3], [-3, -0.4], [2, 0.4], [6, -0.2]], 0.18, '#ff5fa8');
      faces(k, { hair: '#ff8ccc', dark: '#d4529c', light: '#ffd1ea', eye: '#8a4fe0', eye2: '#e2c6ff', back: 'long', bangs: 'soft', mood: 'happy', extra: tiara });
    },
  },
  {
    id: 'mecha', name: 'Mecha hero', set: 'Anime', sw: sw('#f1f2ef', '#d8262c', '#1c8c8c', '#f3c21b'), rough: 0.36, metal: 0.3, clean: true,
    draw(k) {
      const RED = '#d8262c', TEAL = '#1c8c8c', YEL = '#f3c21b', EDGE = '#3a3d42';
      const plate = (pts, c) => { k.poly(pts, c); k.line([...pts, pts[0]], 0.06, EDGE); };
      k.fill('#f1f2ef');
      if (k.side) {
        plate([[-10.5, -1.6], [-6.5, -1.6], [-6, 1.6], [-10.5, 1.6]], RED);
        plate([[-3.5, -0.5], [3.5, -0.6], [3.2, 0.5], [-3.2, 0.6]], TEAL);
        plate([[4.2, -0.9], [6.2, -4.1], [10.2, -4.1], [10.2, -0.9]], TEAL);
        k.line([[5.2, -1.2], [7.3, -4.0]], 0.3, YEL);
        for (let i = 0; i < 5; i++) k.poly([[7.6 + i * 0.45, -1.5], [7.9 + i * 0.45, -1.5], [7.9 + i * 0.45, -2.6], [7.6 + i * 0.45, -2.6]], YEL);
        return;
      }
      plate([[-0.9, -10.5], [0.9, -10.5], [0.8, -6.8], [-0.8, -6.8]], RED);
      plate([[-0.35, -4], [0.35, -4], [0.35, 8], [-0.35, 8]], YEL);
      k.both(() => {
        plate([[0.9, -2.5], [1.9, -1.4], [1.9, 4.6], [0.9, 4.6]], TEAL);
        plate([[5.2, 1.9], [6.4, 3.0], [6.4, 5.1], [5.2, 5.1]], RED);
        for (let i = 0; i < 3; i++) k.poly([[1.05, 5.0 + i * 0.35], [1.75, 5.0 + i * 0.35], [1.75, 5.2 + i * 0.35], [1.05, 5.2 + i * 0.35]], EDGE);
        plate([[1.8, 6.1], [3.9, 8.3], [3.9, 9.7], [1.8, 9.3]], TEAL);
        for (let i = 0; i < 4; i++) k.line([[2.5 + i * 0.55, 0.6 + i * 0.55], [2.5 + i * 0.55, 1.6 + i * 0.55]], 0.2, YEL);
      });
      // Numbers written once per wing, so both read the right way round.
      for (const s of [1, -1]) k.text('07', 3.9 * s, 4.72, 0.75, '#202226', { edge: '#f1f2ef', ew: 0.1 });
    },
  },
  {
    id: 'neko', name: 'Neko patrol', set: 'Anime', sw: sw('#fff4e4', '#f29a38', '#7a4a2a', '#ff9bb5'), rough: 0.4, clean: true,
    draw(k) {
      k.fill('#fff4e4');
      k.camo(['#f29a38', '#7a4a2a'], 26, 1.1);
      if (k.side) { k.at(7, -1.9, 0, 0.6, (x) => catFace(x, '#ffffff', false)); return; }
      k.both((s) => k.at(3.75, 2.8, 0, 1.1, (x) => catFace(x, s > 0 ? '#ffffff' : '#f29a38', s < 0)));
      for (let i = 0; i < 8; i++) paw(k, (i % 2 ? 0.25 : -0.25), -7 + i * 2, 0.45, '#ff9bb5');
    },
  },
  {
    id: 'mahou', name: 'Midnight witch', set: 'Anime', sw: sw('#2a1240', '#6b2a8c', '#e86bb4', '#f2c84b'), rough: 0.3, clean: true,
    draw(k) {
      k.fade(['#1d0b33', '#4a1c6e', '#c2509c', '#f08cc0']);
      k.haze(['#8e4fd0', '#ff7fc0', '#2a1240'], 24, 2.6, 0.35);
      faces(k, { hair: '#7b3fc4', dark: '#3d1a6e', light: '#c39bff', eye: '#d99a1a', eye2: '#ffe27a', back: 'long', bangs: 'straight', extra: witchHat });
      this.glow(k);
    },
    glow(k) {
      for (let i = 0; i < 90; i++) k.sparkle(k.rr(-10, 10), k.side ? k.rr(-4.5, 3) : k.rr(-10, 10.5), k.rr(0.08, 0.3), i % 3 ? '#ffe9a8' : '#ffb3ec');
      if (k.side) return;
      k.both(() => {
        k.ring(3.75, 2.7, 2.35, 0.08, '#f2c84b');
        k.ring(3.75, 2.7, 2.05, 0.05, '#f2c84b');
        for (let i = 0; i < 24; i++) {
          const a = (i * TAU) / 24;
          k.line([[3.75 + Math.cos(a) * 2.08, 2.7 + Math.sin(a) * 2.08], [3.75 + Math.cos(a) * 2.32, 2.7 + Math.sin(a) * 2.32]], 0.05, '#f2c84b');
        }
      });
    },
  },
]);
