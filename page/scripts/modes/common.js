// Shared mission blocks: enemy groups, being shot down, and closing a mission with a
// last call, the film and the result screen.
import { S, net, rec } from '../core/state.js';
import { ask } from '../core/plug.js';
import { clamp, rnd, near } from '../core/math.js';
import { Plane, auth } from '../sim/plane.js';
import { lineup } from '../aircraft/index.js';
import { groundH } from '../render/world.js';
import { nearest } from '../world/base.js';
import { pilots } from '../net/room.js';
import { call } from '../audio/comms.js';
import { startReplay } from '../features/replays.js';
import { end, respawn, revive } from './session.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const ORIGIN = Object.freeze({ x: 9000, y: 3700, z: 14000 });
// More than any mission sends at once; a bad count never floods the sky.
const MOST = 12;

// Pilots in the squad; before the first delivery lists this page's own card, still one.
export function humans() {
  return net.on ? Math.max(1, pilots().length) : 1;
}

// The player should land: hurt, low on weapons, or on borrowed engine time.
export function needy() {
  const me = S.me;
  if (!me || !me.alive) return false;
  return me.hp < 80 || !!(me.arms && me.arms.low) || me.limp > 0;
}

export function foesAlive() {
  let n = 0;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.foe && p.alive && !p.gone) n++;
  }
  return n;
}

// After the player is shot down, unless a result is pending or a plug-in (the rescue,
// Last Seat) takes the death over.
export function fallen(dt) {
  const me = S.me;
  if (!me || me.alive || S.done) return;
  if (ask('handlingDeath') === true) return;
  S.deadT += dt;
  if (!net.on) {
    if (S.deadT >= 5.5) end();
    return;
  }
  // A mate on the ground or away still lives: waiting for one that is up could last
  // for ever, so any living human's jet brings the spare.
  let alive = false;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p !== me && p.human && p.alive && !p.gone) { alive = true; break; }
  }
  if (alive) {
    if (S.deadT >= 9) respawn();
  } else if (S.deadT >= 7 && auth()) {
    net.phase = 'over';
    end();
  }
}

// Sends n enemies (see the options below); returns them.
export function squad(n, o = {}) {
  const opt = o && typeof o === 'object' ? o : {};
  const me = S.me;
  const at = opt.at && fin(opt.at.x) && fin(opt.at.z) ? opt.at : me ? me.pos : ORIGIN;
  const ay = fin(at.y) ? at.y : ORIGIN.y;
  const dir = fin(opt.dir) ? opt.dir : rnd(3.14);
  const dist = fin(opt.dist) ? opt.dist : 6400;
  const face = fin(opt.face) ? opt.face : dir + Math.PI;
  const count = clamp(Math.floor(fin(n) ? n : 0), 0, MOST);
  const crafts = Array.isArray(opt.crafts) && opt.crafts.length ? opt.crafts : lineup(count);
  const out = [];
  for (let i = 0; i < count; i++) {
    const stores = Array.isArray(opt.arms) ? opt.arms[i % opt.arms.length] : opt.arms;
    const p = new Plane(true, 'foe', crafts[i % crafts.length], stores && typeof stores === 'object' ? stores : undefined);
    p.id = S.pid++;
    const a = dir + rnd(0.3);
    const d = dist + 260 * i;
    const x = at.x + Math.sin(a) * d + 170 * i;
    const z = at.z - Math.cos(a) * d + 90 * i;
    const want = (fin(opt.alt) ? opt.alt : ay + 150) + rnd(300);
    const y = clamp(Math.max(groundH(x, z) + 900, want), 1500, 5200);
    p.place(x, y, z, face + rnd(0.25), 240);
    p.ai.seen = S.time;
    p.ai.skill = opt.skill;
    p.ai.edge = p.craft.ai ? p.craft.ai.skill : undefined;
    p.ai.duty = opt.duty;
    S.planes.push(p);
    out.push(p);
  }
  return out;
}

// Every local AI wingman that is away gets a fresh jet.
export function wingmenBack() {
  const list = S.planes;
  for (let i = list.length - 1; i >= 0; i--) {
    const p = list[i];
    if (p && p.aiAlly && !p.remote && p.away) revive(p);
  }
}

export function finish(ok, title, text) {
  if (S.done) return;
  S.done = { ok: !!ok, title, text, t: 0 };
  call('Overlord', ok ? 'Mission complete. Come on home.' : 'Mission failed. Come on home.');
}

// While a result is pending: the film after 6 s, the result after 9 s. True while
// one is pending, so the mission's run does nothing else.
export function closing(dt) {
  const d = S.done;
  if (!d) return false;
  d.t += dt;
  if (d.t > 6 && rec.clips.length > 0 && S.me && S.me.alive) startReplay();
  if (d.t > 9 && S.mode !== 'over') {
    if (net.on && auth()) net.phase = 'over';
    end(d);
  }
  return true;
}

// Seconds to fly home to the nearest base and be over it.
export function etaHome() {
  const me = S.me;
  if (!me) return 55;
  const b = nearest(me.pos);
  const dx = near(b.x, me.pos.x) - me.pos.x, dz = near(b.z, me.pos.z) - me.pos.z;
  return Math.hypot(dx, dz) / 215 + 55;
}

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Overlord', pack: 'core', words: ['Mission complete. Come on home.', 'Mission failed. Come on home.'] },
]);
