// What to press next, at the bottom of Last Seat's screen: the first situation that
// applies names its keys. Rows are reused lists; names come from cached texts.
import { S } from '../core/state.js';
import { up } from '../sim/plane.js';
import { pad } from '../ui/pad.js';
import { row, chip, text, opt, box } from '../take/show.js';
import { L } from './game.js';
import { rider, BUCK } from './bodies.js';
import { riding } from './nerve.js';
import { known } from './lessons.js';
import { bar, memo, INK, HOT, GOLD, GREEN } from './paint.js';

const pair = (k, t, hot) => (hot === undefined ? [k, t] : [k, t, hot]);
const CHOOSE = Object.freeze([
  Object.freeze(['↑', 'Eject him']), Object.freeze(['← →', 'Over the side']),
  Object.freeze(['↓', 'Flip and dump him']), Object.freeze(['Space', 'Leave him hanging']),
]);
const RIDE = Object.freeze([pair('Space', 'Hold to pull him out'), pair('F', 'Blow it up'), pair('V', 'Let go')]);
const RIDDEN = Object.freeze([pair('Z', 'Roll', true), pair('Arrows', 'Throw him off', true)]);
const LOCKED = Object.freeze([pair('Arrows', 'On target', true), pair('V', 'Step off')]);
const STEER = Object.freeze([pair('Arrows', 'Steer'), pair('V', 'Step off')]);
const CHUTE = Object.freeze([pair('Arrows', 'Steer the parachute')]);
const GLIDE_PAD = Object.freeze([pair('Arrows', 'Glide or dive to a jet')]);
const GLIDE_KEYS = Object.freeze([pair('Arrows', '↓ glide   ↑ dive   ← → turn')]);
const RUN = Object.freeze([pair('Arrows', 'Run')]);
const RUN_FLARE = Object.freeze([pair('Arrows', 'Run'), pair('F', 'Flare: lure one down')]);
const BEFORE = Object.freeze([pair('V', 'Jump out before it goes')]);
const DRY = Object.freeze([pair('V', 'Out of weapons. Take someone else’s jet')]);
const JUMP = Object.freeze([pair('V', 'Jump now', true)]);
const CLOSER = Object.freeze([pair('V', 'Get close to a safe jet, then jump', true)]);
// One row whose label changes: [key, label, hot].
const ONE = [['V', '', true]];

const grabName = memo((n) => 'Grab ' + n + '’s jet');
const hookName = memo((n) => 'Hook ' + n);
const truceName = memo((n) => 'Truce with ' + n);
const one = (k, label, hot = true) => { ONE[0][0] = k; ONE[0][1] = label; ONE[0][2] = hot; return ONE; };

const HOLD = { a: 1, hot: true, measure: false };
const HOLD_M = { a: 1, hot: true, measure: true };
const pulse = (t) => 1 + 0.08 * Math.sin(7 * t);

// A jet that is up and not condemned within 330 m of the player's.
function safeNear(p) {
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (q === p || q === L.dummy || !q.alive || q.gone || q.away || q.doom || !up(q)) continue;
    if (q.pos.distanceToSquared(p.pos) < 330 * 330) return true;
  }
  return false;
}

function centred(e, x, y, k) {
  const w = chip(e[0], e[1], 0, 0, k, HOLD_M);
  chip(e[0], e[1], x - w / 2, y, k, HOLD);
}

function chooser(F, fin) {
  const u = F.u, cx = F.W / 2, k = 1.35 * u;
  const y = F.H - 165 * u;
  text('How does he leave?', cx, y - 92 * u, 34 * u, opt(INK, 1, 700, 'center'));
  centred(CHOOSE[0], cx, y - 48 * u, k);
  centred(CHOOSE[1], cx - 260 * u, y, k);
  centred(CHOOSE[2], cx, y + 48 * u, k);
  centred(CHOOSE[3], cx + 270 * u, y, k);
  const left = 1 - Math.min(1, (fin.t || 0) / 1.5);
  box(cx - 150 * u, y + 84 * u, 300 * u * left, 6 * u, 3 * u, GOLD);
}

function rideRows(F, me, foot) {
  const u = F.u, cx = F.W / 2;
  bar('Grip', cx, foot - 76 * u, 260 * u, 8 * u, me.grip, me.grip < 0.35 ? HOT : INK, u);
  bar('', cx, foot - 58 * u, 260 * u, 6 * u, me.prying, GREEN, u);
  const b = me.buck;
  if (b && b.on) {
    const right = b.d > 0;
    const label = b.t < BUCK[0] ? 'Hold on' : 'Hold on!';
    const k = 1.8 * u;
    const w = chip(right ? '→' : '←', label, 0, 0, k, HOLD_M);
    chip(right ? '→' : '←', label, F.W * (right ? 0.78 : 0.22) - w / 2, F.H * 0.5, k, HOLD);
  }
  row(RIDE, cx, foot, u);
}

// The situations, in order: the first that applies is shown.
export function press(F) {
  const me = F.me, u = F.u, cx = F.W / 2;
  if (!me.alive) return;
  const foot = F.H - (F.jet ? 34 : 54) * u;
  const ph = me.ph;
  if (ph === 'ride' && me.fin) { chooser(F, me.fin); return; }
  if (ph === 'ride' && me.host && me.host.pilot) { rideRows(F, me, foot); return; }
  if (F.jet) {
    const R = rider(me.plane);
    if (R && R.ph === 'ride') {
      const k = 1.5 * u * pulse(F.clock);
      row(RIDDEN, cx, F.H * 0.36, k);
      bar('', cx, F.H * 0.36 + 34 * u, 260 * u, 7 * u, R.prying, HOT, u);
      return;
    }
  }
  if (ph === 'missile') {
    const m = riding();
    row(m && m.lock ? LOCKED : STEER, cx, foot, u);
    return;
  }
  const c = me.cand;
  if (ph === 'fall') {
    if (c) {
      const label = c.doom ? 'Condemned. Find another' : c.pilot ? grabName(c.pilot.name)
        : c.gold ? 'Grab the golden jet' : 'Grab the empty one';
      row(one('V', label, !c.doom), cx, foot, u);
    } else row(me.chute ? CHUTE : pad.on ? GLIDE_PAD : GLIDE_KEYS, cx, foot, u);
    return;
  }
  if (ph === 'foot') {
    if (c) row(one('V', c.pilot ? hookName(c.pilot.name) : 'Get in'), cx, foot, u);
    else row(me.flares > 0 && !(me.lit > 0) ? RUN_FLARE : RUN, cx, foot, u);
    return;
  }
  if (!F.jet) return;
  const p = me.plane;
  const o = L.offer;
  if (o && o.P) { row(one('Y', truceName(o.P.name)), cx, foot, u); return; }
  if (p.doom) { row(safeNear(p) ? JUMP : CLOSER, cx, F.H * 0.66, u * pulse(F.clock)); return; }
  if (F.end) return;
  if (p.hp < 45 && L.t > 25 && known('jump') < 2) { row(BEFORE, cx, foot, u); return; }
  if (p.arms && p.arms.empty) row(DRY, cx, foot, u);
}

// A refused power, for 1.4 s above the nerve bar: the age is the screen's own, so it
// holds whoever else ages the record.
let was = null, wasT = 0, age = 9;
export function refused(F, dt, x, y) {
  const r = L.short;
  if (!r) { was = null; return; }
  const t = Number.isFinite(r.t) ? r.t : 0;
  if (r !== was || t < wasT) age = 0;
  else age += dt;
  was = r; wasT = t;
  if (age >= 1.4 || !r.W) return;
  const short = (F.me.nerve || 0) < (Number(r.W.cost) || 0);
  text(short ? 'Not enough nerve' : 'Not now', x, y, 18 * F.u, opt(HOT, 1, 600, 'right'));
}
