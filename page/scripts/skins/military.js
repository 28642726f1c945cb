// Schemes of the set "Military" drawn with the kit: camouflage, a dazzle, the
// high-visibility navy jet, a warbird and night camouflage.
import { sw } from './kit.js';

const NAVY = '#12295c', RED = '#d8202a', YELLOW = '#f3c21b';

// The number on the navy jet, so its font can be waited for.
export const FONTS = [['900 100px Impact,"Arial Black",sans-serif', '310']];

// A whole number of steps from -n to n, each equally likely.
const steps = (k, n) => Math.min(n, Math.floor(k.R * (2 * n + 1)) - n);

export default Object.freeze([
  {
    id: 'woodland', name: 'Woodland', set: 'Military', sw: sw('#4d5936', '#2a2c21', '#69543a', '#37452a'),
    draw(k) {
      k.fill('#4d5936');
      k.camo(['#2a2c21', '#69543a', '#37452a', '#2a2c21'], 58, 1.35);
    },
  },
  {
    id: 'digital', name: 'Digital grey', set: 'Military', sw: sw('#8d979d', '#a9b2b7', '#66727a', '#465057'),
    // Every corner and size is a whole number of 0.2 m steps, so the pixels sit on
    // one grid on every airframe.
    draw(k) {
      k.fill('#8d979d');
      for (const [c, n] of [['#a9b2b7', 60], ['#66727a', 70], ['#465057', 44]]) {
        k.x.fillStyle = c;
        for (let i = 0; i < n; i++) {
          const cu = steps(k, 50), cv = steps(k, 50);
          for (let j = 0; j < 16; j++) {
            const u = (cu + steps(k, 5)) * 0.2, v = (cv + steps(k, 3)) * 0.2;
            const w = (1 + Math.floor(k.R * 4)) * 0.2, h = (k.R < 0.5 ? 1 : 2) * 0.2;
            k.x.fillRect(u, v, w, h);
          }
        }
      }
    },
  },
  {
    id: 'dazzle', name: 'Dazzle', set: 'Military', sw: sw('#e7eaea', '#23282d', '#8f9ca6', '#23282d'),
    draw(k) {
      k.fill('#e7eaea');
      for (let i = 0; i < 24; i++) {
        const u = k.rr(-9, 9), v = k.side ? k.rr(-4, 2.5) : k.rr(-9, 9.5), rot = k.rr(-3.1, 3.1);
        const w = k.rr(3, 5.4), h = k.rr(2, 3.6), ground = k.pick(['#c9cfd2', '#8f9ca6', '#b4bcc2', '#6f7f8b']);
        k.at(u, v, rot, 1, (x) => {
          x.beginPath();
          x.rect(-w / 2, -h / 2, w, h);
          x.clip();
          x.fillStyle = ground;
          x.fillRect(-w / 2, -h / 2, w, h);
          for (let s = 0; s < 16; s++) k.line([[-w / 2 - 3 + s * 0.62, -h / 2 - 0.2], [-w / 2 - 3 + s * 0.62 + 1.2, h / 2 + 0.2]], 0.3, '#23282d');
        });
      }
    },
  },
  {
    id: 'carrier', name: 'High-vis navy', set: 'Military', sw: sw('#dde1e2', NAVY, RED, YELLOW), rough: 0.36, clean: true,
    draw(k) {
      k.fill('#dde1e2');
      if (k.side) {
        k.poly([[4, -0.8], [6.2, -4], [10, -4], [10, -0.8]], NAVY);
        for (let i = 0; i < 4; i++) k.line([[4.6 + 0.9 * i, -0.9], [6.6 + 0.9 * i, -3.9]], 0.45, i % 2 ? YELLOW : RED);
        k.line([[-9.5, -0.12], [9, 0.13]], 0.2, NAVY);
        k.line([[-9.5, 0.16], [9, 0.41]], 0.16, RED);
        return;
      }
      k.poly([[-0.75, -10], [0.75, -10], [0.4, -5], [-0.4, -5]], '#16181b');
      k.both(() => {
        [NAVY, RED, YELLOW].forEach((c, j) => k.line([[4.9, 0.9 + 0.75 * j], [6.6, 2.6 + 0.75 * j]], 0.42, c));
        k.poly([[1.4, 6.2], [4.4, 8.9], [4.4, 10], [1.4, 10]], NAVY);
      });
      // Markings that must read: the star on the left wing, the number on the right.
      k.star(-3.5, 2.9, 0.75, NAVY, 6, 0.55 / 0.75);
      k.star(-3.5, 2.9, 0.42, YELLOW, 6, 0.55 / 0.75);
      k.text('310', 3.4, 2.9, 0.95, NAVY);
    },
  },
  {
    id: 'warbird', name: 'Warbird', set: 'Military', sw: sw('#575939', '#f2c21b', '#f4f1e6', '#121212'), rough: 0.66,
    draw(k) {
      k.fill('#575939');
      k.camo(['#46482d', '#63654a', '#4b4a34'], 30, 1.1);
      const stripes = (from, w, a, b, across) => {
        for (let i = 0; i < 5; i++) {
          const c = i % 2 ? '#121212' : '#f4f1e6', s = from + i * w;
          k.poly(across ? [[s, a], [s + w, a], [s + w, b], [s, b]] : [[a, s], [b, s], [b, s + w], [a, s + w]], c);
        }
      };
      if (k.side) {
        k.poly([[-10.5, -6], [-7.3, -6], [-7.3, 4], [-10.5, 4]], '#f2c21b');
        stripes(1.2, 0.42, -6, 4, true);
        k.poly([[-11, 0.55], [11, 0.55], [11, 4], [-11, 4]], '#9aa0a0');
        for (let i = 0; i < 9; i++) k.star(-6.4 + i * 0.3, 0.25, 0.12, '#f4f1e6');
        k.poly([[5.6, -5], [11, -5], [11, -3.1], [6.1, -3.1]], '#b3261e');
        return;
      }
      k.poly([[-7, -10.5], [7, -10.5], [7, -7.3], [-7, -7.3]], '#f2c21b');
      k.both(() => {
        stripes(2.1, 0.36, -3, 6, true);
        k.dot(5.1, 3.4, 0.72, '#1c2a4f');
        k.star(5.1, 3.4, 0.62, '#f4f1e6', 4, 0.36);
      });
    },
  },
  {
    id: 'jungle', name: 'Jungle stripe', set: 'Military', sw: sw('#66713f', '#2c321c', '#5a4528', '#3b4524'),
    draw(k) {
      k.fill('#66713f');
      const tones = ['#2c321c', '#5a4528', '#3b4524', '#473622'];
      for (let i = 0; i < 150; i++) {
        const u = k.rr(-10, 10), v = k.side ? k.rr(-4.5, 2.5) : k.rr(-10, 10.5);
        const len = k.rr(1, 3.4), a = k.rr(-0.6, 0.6) + (k.side ? 0 : Math.PI / 2), w = k.rr(0.12, 0.34);
        const pts = [];
        for (let j = 0; j < 5; j++) {
          const t = j / 4, wob = (j % 2 ? 1 : -1) * k.rr(0.1, 0.35);
          pts.push([u + Math.cos(a) * len * t - Math.sin(a) * wob, v + Math.sin(a) * len * t + Math.cos(a) * wob]);
        }
        k.curve(pts, w, tones[i % 4]);
      }
    },
  },
  {
    id: 'nightops', name: 'Night camo', set: 'Military', sw: sw('#1b2340', '#141a31', '#263056', '#5e1a22'), rough: 0.6,
    draw(k) {
      k.fill('#1b2340');
      k.camo(['#141a31', '#263056', '#10152a'], 54, 1.6, true);
      if (k.side) k.line([[5.8, -3.3], [10.5, -3.3]], 0.22, '#5e1a22');
    },
  },
]);
