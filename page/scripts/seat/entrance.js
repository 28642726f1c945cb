// The final's introduction on Last Seat's screen: the title, the rule, and the
// finalists coming in one after another with why to fear each; the last seconds.
import { text, opt } from '../take/show.js';
import { memo, INK, HOT, GOLD } from './paint.js';
import { grudge } from './words.js';

// Why to fear him, by personality (the roll's short ids and the names both read).
const FEAR = Object.freeze({
  hot: 'angry', hothead: 'angry', coward: 'terrified', ice: 'never misses twice',
  joker: 'thinks this is funny', old: 'has done this for thirty years', 'old man': 'has done this for thirty years',
});
const MOST = 8;
const KILLS = Array.from({ length: MOST }, () => memo((n) => n + ' pilots finished'));
const SECS = memo((n) => String(n));


export function why(P, i) {
  if (P.stole) return 'stole your jet';
  if (grudge(P.name) > 1) return 'has beaten you before';
  if (P.kills > 2) return KILLS[Math.min(i, MOST - 1)](P.kills);
  const w = typeof P.who === 'string' ? P.who.toLowerCase() : '';
  return Object.hasOwn(FEAR, w) ? FEAR[w] : '';
}

// F the frame's record; ro the round state in its introduction.
export function entrance(F, ro) {
  const u = F.u, cx = F.W / 2;
  const e = (ro.len || 0) - (ro.t || 0);
  text('The final', cx, 96 * u, 60 * u, opt(GOLD, 1, 700, 'center'));
  text('Every truce is off. Lose your jet and you are out.', cx, 132 * u, 21 * u, opt(INK, 0.92, 600, 'center'));
  const list = Array.isArray(ro.cast) ? ro.cast : null;
  const n = list ? Math.min(list.length, MOST) : 0;
  for (let i = 0; i < n; i++) {
    const P = list[i];
    if (!P || typeof P.name !== 'string') continue;
    const k = Math.max(0, Math.min(1, (e - 0.7 - 0.55 * i) / 0.25));
    if (!(k > 0)) continue;
    const y = 206 * u + 50 * u * i;
    text(P.name, cx - 12 * u, y, 36 * u * (1 + 0.4 * (1 - k)), opt(INK, k, 700, 'right'));
    const w = why(P, i);
    if (w) text(w, cx + 12 * u, y, 21 * u, opt(HOT, k, 600, 'left'));
  }
  if (ro.t > 0 && ro.t <= 3) text(SECS(Math.ceil(ro.t)), cx, F.H * 0.9, 130 * u, opt(HOT, 1, 700, 'center'));
}
