// One simulation step of the whole world, and re-centring the world by whole tiles.
// Runs once or twice a frame: nothing here allocates.
import { Matrix4 } from 'three';
import { S, rec, rem, net } from '../core/state.js';
import { each, ask } from '../core/plug.js';
import { clamp, ease, X, Z, q1 } from '../core/math.js';
import { groundH } from '../render/world.js';
import { SIZE } from '../render/gl.js';
import { V } from '../render/clouds.js';
import { follow } from '../net/coop.js';
import { think } from './ai.js';
import { weapons, projectiles, crash } from './weapons.js';
import { up } from './plane.js';
import { flyMe, touchdown } from './player.js';

const T = new Matrix4();
const _dir = { x: 0, y: 0, z: 0 };

// A wingman whose trip home has reached the rail or the runway is flown onto the strip.
const onTrip = (p) => !!p.trip && typeof p.trip.a === 'number';

export function step(dt) {
  // 1. Clocks.
  S.time += dt;
  S.hitT -= dt;
  S.shake *= Math.exp(-3.2 * dt);
  S.dmgFx *= Math.exp(-2.2 * dt);
  // 2.
  const playing = S.mode === 'play' || (S.mode === 'pause' && net.on);
  const menus = S.mode === 'demo' || S.mode === 'squad';
  const me = S.me;
  // 3. The player's jet.
  if (me && me.alive) {
    if (menus) {
      const k = 0.16 * S.time;
      _dir.x = Math.cos(k);
      _dir.y = 0.16 * Math.sin(1.7 * k) + clamp((3100 - me.pos.y) / 1500, -0.4, 0.5);
      _dir.z = Math.sin(k);
      me.steer(dt, _dir, 0.24, false, false, 1.1);
    } else if (ask('flyme', dt) !== true) {
      flyMe(dt);
      weapons(dt);
      each('pilot', dt);
    }
  }
  // 4 and 5. Every other plane, and ground contact.
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (p.gone) { p.gt = (p.gt || 0) + dt; continue; }
    if (p.away || p.held || (p === me && p.alive)) continue;
    if (p.alive) {
      if (p.remote) follow(p, dt);
      else think(p, dt);
    } else fall(p, dt);
    if (p.gs || onTrip(p) || (p.alive && p.remote)) continue;
    if (p.pos.y < groundH(p.pos.x, p.pos.z) + 3) {
      if (p.alive) p.kill(null, 'crash');
      crash(p);
    }
  }
  // 6. The player's crash or touchdown.
  if (me && me.alive && !me.gs && !menus && ask('wipe') !== true) {
    const gh = groundH(me.pos.x, me.pos.z);
    if (me.pos.y < gh + 3 && !(me.tk > 0) && !touchdown()
      && me.pos.y < gh + gearOf(me) - 0.05) {
      me.kill(null, 'crash');
      crash(me);
    }
  }
  // 7. Collisions with enemies: once per contact, only with enemies in the air.
  collide(me);
  // 8.
  if (S.note) {
    S.note[1] -= dt;
    if (!(S.note[1] > 0)) S.note = null;
  }
  // 9 to 11.
  each('step', dt, playing);
  if (!S.still) projectiles(dt);
  if (playing) {
    rec.step(dt, S.planes, S.msls, rem);
    if (S.game && typeof S.game.run === 'function') S.game.run(dt);
  }
  // 12. Disposal of wrecks, from the end of the list.
  for (let i = planes.length - 1; i >= 0; i--) {
    const p = planes[i];
    if (p === S.me || p.aiAlly || p.human) continue;
    if ((p.gone && p.gt > 12) || (!p.alive && p.dead > 25)) {
      p.dispose();
      planes.splice(i, 1);
      forget(p);
    }
  }
  // 13. G blackout.
  const g = me && me.alive ? me.g : 0;
  const want = clamp((g - 7.6) / 3.4, 0, 0.6);
  S.black += (want - S.black) * ease(g > 7.6 ? 0.7 : 1.6, dt);
  // 14. Re-centring.
  if (me) {
    const lim = 0.75 * SIZE;
    if (Math.abs(me.pos.x) > lim || Math.abs(me.pos.z) > lim) {
      shift(Math.round(me.pos.x / SIZE) * SIZE, Math.round(me.pos.z / SIZE) * SIZE);
    }
  }
}

const gearOf = (p) => (p.craft.gear && p.craft.gear.height) || 1.95;

// A dead plane falls and tumbles.
function fall(p, dt) {
  p.dead += dt;
  p.vel.y -= 9.81 * dt;
  p.vel.multiplyScalar(Math.exp(-0.08 * dt));
  p.pos.addScaledVector(p.vel, dt);
  if (p.spin) {
    p.q.multiply(q1.setFromAxisAngle(Z, p.spin.z * dt));
    p.q.multiply(q1.setFromAxisAngle(X, p.spin.x * dt));
    p.q.normalize();
    p.axes();
  }
  p.burn *= 0.95;
  p.g = 1;
}

const HIT = [50, 80, 200];

// Each enemy in contact with the player's jet carries `bump` until the pair separates,
// so one contact is one collision, not one every step.
function collide(me) {
  const planes = S.planes;
  const live = up(me);
  const mh = live ? me.craft.size.hit : 0;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (!p.foe) continue;
    if (!live) { p.bump = false; continue; }
    const r = (11 / 15) * (mh + p.craft.size.hit);
    const close = up(p) && p.pos.distanceToSquared(me.pos) < r * r;
    if (!close) { p.bump = false; continue; }
    if (p.bump || !me.alive) continue;
    p.bump = true;
    p.hurt(200, me, 'collision');
    me.hurt(HIT[S.diff] !== undefined ? HIT[S.diff] : 80, p, 'collision');
  }
}

// A removed plane is no longer anybody's target, claim or focus.
function forget(p) {
  if (S.target === p) S.target = null;
  if (S.mine === p) S.mine = null;
  if (S.focus === p) S.focus = null;
}

const sub = (v, x, z) => { if (v) { v.x -= x; v.z -= z; } };

// Re-centres the world by (x, z), whole tiles: everything moves by (−x, −z) so the
// jet flies on near the origin and every relative place is kept.
export function shift(x, z) {
  for (const p of S.planes) {
    sub(p.pos, x, z);
    if (p.ai) sub(p.ai.lp, x, z);
    if (p.net && p.net.p) sub(p.net.p, x, z);
    for (const t of p.tr) t.shift(x, z);
    p.con.shift(x, z);
  }
  for (const m of S.msls) { sub(m.pos, x, z); }
  for (const m of rem.values()) {
    if (!m) continue;
    sub(m.pos, x, z);
    if (m.np && m.np !== m.pos) sub(m.np, x, z);
  }
  for (const d of S.flares) sub(d.p, x, z);
  for (const b of S.bullets) { b.x -= x; b.z -= z; }
  for (const d of S.debris) {
    if (d.big && d.o) sub(d.o.position, x, z);
    else sub(d.p, x, z);
  }
  for (const pr of S.props) sub(pr.pos, x, z);
  if (S.parts && typeof S.parts.shift === 'function') S.parts.shift(x, z);
  each('shift', x, z);
  rec.shift(x, z);
  if (S.cam) S.cam.position.x -= x, S.cam.position.z -= z;
  if (V.uPrevVP) V.uPrevVP.value.multiply(T.makeTranslation(x, 0, z));
}
