// The radio talk the fight causes: a mate's warning of a bandit on the player's tail,
// the controller's word that the hunters have lost him (kept for the HUD in
// `S.hiddenBy`), and the controller's bearing calls to the selected target. The step
// allocates nothing but the text of a call it makes.
import { S } from '../core/state.js';
import { plug, ask } from '../core/plug.js';
import { NUMS, cap, clamp, pick, random } from '../core/math.js';
import { up } from '../sim/plane.js';
import { call } from '../audio/comms.js';

export const SIX = Object.freeze(["Check six! He's right behind you!", 'Break, lead! Bandit on your tail!', "He's lining you up! Move!"]);
export const HIDDEN = Object.freeze(['They lost you. Pick your moment.', "They're searching. You're hidden."]);
export const OPEN = 'Skarvel One, Overlord.';
const SX = Object.freeze({ key: 'sx', gap: 12, pri: 1 });
const HID = Object.freeze({ key: 'hid', gap: 30 });
const BOGEY = Object.freeze({ key: 'bogey' });
const NM = 1852;
const SIX_VOICE = 'Skarvel Two';
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

let sixT = -Infinity;

// An enemy within 1700 m behind the player, pointing at him and not blinded.
export function onTail(me) {
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (!q.foe || !up(q)) continue;
    const dx = q.pos.x - me.pos.x, dy = q.pos.y - me.pos.y, dz = q.pos.z - me.pos.z;
    const d = Math.sqrt(dx * dx + dy * dy + dz * dz);
    if (!(d < 1700) || !(d > 0)) continue;
    if (!((dx * me.f.x + dy * me.f.y + dz * me.f.z) / d < -0.6)) continue;
    if (!(-(dx * q.f.x + dy * q.f.y + dz * q.f.z) / d > 0.9)) continue;
    if (q.ai && q.ai.why) continue;
    return q;
  }
  return null;
}

function checkSix(me) {
  if (!up(me) || !onTail(me)) return;
  const since = S.time - sixT;
  if (since < SX.gap && since >= 0) return;
  sixT = S.time;
  call(SIX_VOICE, pick(SIX), SX);
}

// Hidden: every hunter lost sight more than 1.3 s ago, held for 0.1 s with the player
// up. A hunter that sees him again, or no hunter left, ends it.
function hidden(me, dt) {
  let n = 0, why = '';
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (!q.foe || !q.alive || q.gone || !q.ai || q.ai.tgt !== me) continue;
    if (!(S.time - q.ai.seen > 1.3)) { n = -1; break; }
    if (n === 0) why = q.ai.why;
    n++;
  }
  if (n <= 0) { S.hideT = 0; S.hiddenBy = ''; return; }
  if (!up(me)) { S.hideT = 0; return; }
  S.hideT += dt;
  if (S.hideT >= 0.1 && !S.hiddenBy) {
    S.hiddenBy = typeof why === 'string' && why ? why.slice(0, 40) : 'CLOUD';
    call('Overlord', pick(HIDDEN), HID);
  }
}

// The controller's call to target T from the player's jet me, or the empty text when
// it is within 1200 m; `open` begins it with the callsigns.
export function bearingCall(me, T, open) {
  const dx = T.pos.x - me.pos.x, dy = T.pos.y - me.pos.y, dz = T.pos.z - me.pos.z;
  const d = Math.sqrt(dx * dx + dy * dy + dz * dz);
  if (!(d > 1200) || !fin(d)) return '';
  const ahead = dx * me.f.x + dy * me.f.y + dz * me.f.z;
  const right = dx * me.r.x + dy * me.r.y + dz * me.r.z;
  const az = Math.atan2(right, ahead);
  const k = Math.round(az / (Math.PI / 6));
  const clock = ((((k + 11) % 12) + 12) % 12) + 1;
  const el = dy / d;
  const miles = clamp(Math.round(d / NM), 1, 10);
  return (open ? OPEN + '|' : '') + 'Bandit, ' + NUMS[clock] + " o'clock" + (el > 0.2 ? ' high' : el < -0.2 ? ' low' : '')
    + '.|' + cap(NUMS[miles]) + ' mile' + (d > 2778 ? 's' : '') + '.';
}

function bearing(me, dt) {
  S.callT -= dt;
  if (S.callT > 0) return;
  S.callT = 17 + 8 * random();
  const T = S.target;
  // A site or a building on the ground is no bandit to call.
  if (!T || !T.pos || T.prop || T.alive === false || T.gone || !up(me)) return;
  const text = bearingCall(me, T, random() < 0.3);
  if (text) call('Overlord', text, BOGEY);
}

export const chatter = plug({
  id: 'chatter',
  reset() {
    sixT = -Infinity;
    // The first bearing call comes a while into the flight, the same in every run.
    S.callT = 20;
    S.hideT = 0;
    S.hiddenBy = '';
  },
  step(dt, playing) {
    const me = S.me;
    if (!me || !me.alive) { S.hideT = 0; S.hiddenBy = ''; return; }
    if (!playing) return;
    // A mode that silences the flight's own wingman has a radio of its own (Last Seat,
    // One Take): the flight's talk has no place in it.
    if (ask('hush', SIX_VOICE) === true) { S.hideT = 0; S.hiddenBy = ''; return; }
    checkSix(me);
    hidden(me, dt);
    bearing(me, dt);
  },
});

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
const CLOCK = NUMS.slice(1, 13).flatMap((n) => ['', ' high', ' low'].map((h) => 'Bandit, ' + n + " o'clock" + h + '.'));
const MILES = NUMS.slice(1, 11).map((n, i) => cap(n) + ' mile' + (i > 0 ? 's' : '') + '.');
export const LINES = Object.freeze([
  { voice: 'Skarvel Two', pack: 'wing', twice: true, words: SIX },
  { voice: 'Overlord', pack: 'wing', twice: true, words: [...HIDDEN, OPEN, ...CLOCK, ...MILES] },
]);
