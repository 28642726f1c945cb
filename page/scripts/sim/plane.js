// One aircraft in the world: its flight integrator, pilot-like steering, damage and
// death with their squad authority rules, the kill score and the small shared tests.
// fly, steer, trouble and sync run every step or frame for every plane: they use
// the module's scratch objects and allocate nothing.
import { Quaternion, Vector3 } from 'three';
import { S, net, rec, store } from '../core/state.js';
import { emit, ask } from '../core/plug.js';
import { ev } from '../net/room.js';
import { clamp, lerp, ease, rnd, random, pick, X, Y, Z, r1 } from '../core/math.js';
import { craft } from '../aircraft/index.js';
import { makeCraft, shine as makeShine, byId } from '../aircraft/build.js';
import { LAWS, FLIGHT } from '../aircraft/laws.js';
import { runMove } from '../aircraft/moves.js';
import { power, health, single, flame, engineKind } from '../aircraft/engines.js';
import { soak, breakUp, ignite, regrow, BREAKUPS } from '../aircraft/damage.js';
import { pose } from '../aircraft/surfaces.js';
import { fit } from '../arms/index.js';
import { drop as dropStores } from '../arms/kit.js';
import { law as airLaw, air } from './air.js';
import { Ribbon, boom as fxBoom } from '../render/fx.js';
import { U } from '../render/gl.js';
import { sunSeen } from '../render/world.js';
import { call } from '../audio/comms.js';
import { sfx } from '../audio/audio.js';
import { rumble } from '../ui/pad.js';

// Scratch, used within one call only.
const _q = new Quaternion();
const _v = new Vector3();
const _w = new Vector3();
const _d = new Vector3();
const DOWN = Object.freeze(new Vector3(0, -1, 0));

// The one flight table every plane's step fills and reads. Its shape is fixed here
// and filled key by key: copying a definition's table onto a fresh object would box
// every number anew on each step.
const KEYS = Object.freeze(Object.keys(FLIGHT));
const I = { ...FLIGHT, p: 0, e: 0, y: 0, wy: 0, burn: false, slow: 0, brake: false };

// This page decides AI aircraft, waves, props and mission state.
export function auth() { return !net.on || net.host; }
export function ally(p) { return !!p && !p.foe; }
export function up(p) { return !!p && p.alive && !p.gone && !p.gs && !p.away; }
export function freshSys() { return { L: 1, R: 1, WL: 1, WR: 1, HUD: 1, TAIL: 1 }; }

// The camera's place when there is one, else the player's jet: what sound and shake
// measure from.
function viewPoint() {
  if (S.cam && S.cam.position) return S.cam.position;
  return S.me ? S.me.pos : null;
}

// The whole explosion: particles, the plug-in event, the recorder, sound and shake.
export function boom(p, v, k = 1) {
  fxBoom(S.parts, p, v, k);
  emit('boom', p, k);
  rec.event('boom', { p: [p.x, p.y, p.z], v: v ? [v.x, v.y, v.z] : [0, 0, 0], s: k });
  const c = viewPoint();
  if (c) {
    _v.copy(p).sub(c);
    sfx.boom(_v, k);
    const s = clamp(1.4 * k - _v.length() / 300, 0, 1.6);
    if (s > S.shake) S.shake = s;
  } else sfx.boom(p, k);
}

// Fixed magazines for a plane whose rack does not rearm itself.
export function stock(p, n = 6) {
  if (p.arms && typeof p.arms.rearm === 'function') return;
  p.msl = n;
  if (p.human) { p.ammo = 900; p.flr = 12; }
}

const KILL_LINES = ['Good splash.', 'Good kill, good kill.', 'Splash one. Nice shooting.', 'Overlord confirms, bandit is down.'];
const WING_LINES = ['Splash one!', 'Got him! Good hit!', 'Tally one, going down.'];

// The radio credit for a kill.
export function credit(from, how, called) {
  if (from && from === S.me) {
    S.kills++;
    if (S.kills > S.best) { S.best = S.kills; store.set('best', S.best); }
    if (called) {
      S.claimed++;
      call('Overlord', pick(['Called it, and dropped him. Good kill.', 'All yours, and you got him. Beautiful.']), { pri: 1 });
    } else if (how === 'avalanche') {
      call('Overlord', pick(['Did you just drop a mountain on him?', 'Avalanche took him. Unbelievable.']), { key: 'kill', gap: 2 });
    } else {
      call('Overlord', pick(KILL_LINES), { key: 'kill', gap: 2 });
    }
  } else if (from && !from.foe) {
    if (from.aiAlly) call(from.name || 'Skarvel Two', pick(WING_LINES), { key: 'wk', gap: 3 });
    else call('Overlord', (from.name || 'Friendly') + ' has a splash.', { key: 'wk', gap: 3, say: "Your flight's got a splash." });
  } else if (!from && how === 'crash') {
    call('Overlord', pick(['Bandit just hit the mountain.', 'Bandit just flew into the ground.']), { key: 'cr', gap: 5 });
  }
}

// Breaks parts off the player's jet as a hit of d would (the test console).
export function breakParts(d, info) {
  if (S.me) breakUp(S.me, d, info || {});
}

const CAUTIONS = [];
// The HUD's caution texts for plane p, in their order. The list is reused: read it
// before the next call.
export function cautions(p = S.me) {
  CAUTIONS.length = 0;
  if (!p) return CAUTIONS;
  const s = p.sys;
  if (p.flame) CAUTIONS.push('ENGINES OUT');
  if (single(p)) {
    if (s.L <= 0) CAUTIONS.push('ENGINE OUT');
    else if (s.L < 1) CAUTIONS.push('ENGINE WEAK');
  } else {
    if (s.L <= 0) CAUTIONS.push('L ENGINE OUT'); else if (s.L < 1) CAUTIONS.push('L ENGINE WEAK');
    if (s.R <= 0) CAUTIONS.push('R ENGINE OUT'); else if (s.R < 1) CAUTIONS.push('R ENGINE WEAK');
  }
  if (s.WL <= 0) CAUTIONS.push('L WINGTIP GONE'); else if (s.WL < 1) CAUTIONS.push('L WING HIT');
  if (s.WR <= 0) CAUTIONS.push('R WINGTIP GONE'); else if (s.WR < 1) CAUTIONS.push('R WING HIT');
  if (s.TAIL < 1) CAUTIONS.push('TAIL JAMMED');
  if (s.HUD < 1) CAUTIONS.push('HUD FAULT');
  if (p.leak) CAUTIONS.push('FUEL LEAK');
  if (p.fireT > 0) CAUTIONS.push('FIRE');
  if (p.stunT > 0) CAUTIONS.push('SYSTEMS DOWN');
  if (S.ice > 0.3) CAUTIONS.push('ICE ' + Math.round(S.ice * 100) + '%');
  return CAUTIONS;
}

const finite = (x) => typeof x === 'number' && Number.isFinite(x);

export class Plane {
  constructor(foe = false, skin, body, loadout) {
    const def = craft(body === undefined ? (foe ? 'foe' : 'us') : body, foe);
    this.craft = def;
    this.foe = !!foe;
    this.skin = skin || (foe ? 'foe' : 'grey');
    this.J = makeCraft(def, S.env, this.skin);
    if (S.scene && this.J.root) S.scene.add(this.J.root);
    this.pos = new Vector3();
    this.vel = new Vector3();
    this.q = new Quaternion();
    this.f = new Vector3(0, 0, -1);
    this.u = new Vector3(0, 1, 0);
    this.r = new Vector3(1, 0, 0);
    this.w = new Vector3();
    this.sp = 230;
    this.g = 1;
    this.hp = 100;
    this.burn = 0;
    this.thr = 0.7;
    this.alive = true;
    this.dead = 0;
    this.aoa = 0;
    this.sys = freshSys();
    this.engF = 1;
    this.gl = 1;
    this.name = '';
    this.gearT = 0;
    this.brakeT = 0;
    this.sweep = 0;
    this.sig = { heat: 1, radar: 1 };
    this.stunT = 0;
    this.fireT = 0;
    this.daze = 0;
    this.veil = 0;
    this.mv = { on: false, t: 0, cool: 0 };
    this.tr = (this.J.tips || []).map(() => new Ribbon(S.fxs, 70));
    this.con = new Ribbon(S.fxs, 110);
    this.shine = this.J.canopy ? makeShine(S.fxs, this.J) : null;
    this.pl = (this.J.jets || []).map((j) => flame(S.fxs, def.engines[j.i] || j, j.kind || engineKind()));
    this.sm = 0;
    this.vx = 0;
    this.paint = byId(this.skin);
    this.sf = { el: 0, rl: 0, yw: 0 };
    this.ai = {
      t: 0, off: new Vector3(), brk: 0, mt: 6 + random() * 5, gun: 0, seen: S.time,
      lp: new Vector3(), lv: new Vector3(), look: random() * 0.3, tt: 0, why: '',
      // The computer pilot's working memory, made here so a step allocates nothing: the
      // last decoy decision 1.4 s back (so the first incoming munition may be decoyed),
      // the break turn's side and climb, the round clock, a held pod, the styles' run-out.
      tgt: null, fl: S.time - 1.4, sd: 1, vt: 0, ac: 0, pod: { g: null, t: 0 }, ext: 0,
    };
    // Flying state other parts set; present from the start so every plane has one shape.
    this.gs = '';
    this.tvo = 0;
    this.tk = 0;
    this.gt = 0;
    this.bump = false;
    this.stunHud = 0;
    this.fireBy = null;
    this.spin = null;
    this.wingOff = -1;
    fit(this, loadout === undefined ? def.loadout : loadout);
  }

  axes() {
    this.f.set(0, 0, -1).applyQuaternion(this.q);
    this.u.set(0, 1, 0).applyQuaternion(this.q);
    this.r.set(1, 0, 0).applyQuaternion(this.q);
  }

  place(x, y, z, heading, speed) {
    this.pos.set(x, y, z);
    this.q.setFromAxisAngle(Y, -heading);
    this.sp = speed;
    this.axes();
    this.vel.copy(this.f).multiplyScalar(speed);
  }

  fly(dt, p, e, y, wy, burn, brake) {
    const F = this.craft.flight;
    for (let i = 0; i < KEYS.length; i++) I[KEYS[i]] = F[KEYS[i]];
    I.p = p; I.e = e; I.y = y; I.wy = wy; I.burn = !!burn;
    I.slow = F.brake;
    I.brake = !!brake;
    const laws = this.craft.laws;
    for (let i = 0; i < laws.length; i++) {
      const l = laws[i];
      const fn = typeof l === 'function' ? l : LAWS[l];
      if (fn) fn(this, dt, I);
    }
    if (typeof F.curve === 'function') F.curve(this, dt, I);
    if (this === S.me && S.mode === 'play') airLaw(this, dt, I);
    this.trouble(dt, I);
    runMove(this, dt, I);
    // 3. Read back.
    if (this.engF < 0.3) I.burn = false;
    const roll = I.p;
    let pitch = I.e;
    const yaw = I.y, wyaw = I.wy;
    burn = I.burn; brake = I.brake;
    // 4. Pitch authority.
    pitch *= this.gl;
    if (this.sys.TAIL < 1) pitch *= 0.72;
    if (I.limit) {
      const most = I.limit * 9.81 * 1.55 / Math.max(60, this.sp);
      pitch = clamp(pitch, -0.5 * most, most);
    }
    // 5. Authority.
    const slowOK = this.gearT > 0.3 || this.tk > 0;
    const corner = slowOK ? Math.min(90, I.corner) : I.corner;
    const auth = clamp(this.sp / corner, I.minAuth, 1);
    // 6. Rates.
    const w = this.w;
    w.x += (roll * auth - w.x) * ease(I.rollResp, dt);
    w.y += (pitch * auth - w.y) * ease(I.pitchResp, dt);
    w.z += (wyaw - w.z) * ease(I.yawResp, dt);
    // 7. Attitude: body roll and pitch, body yaw, then the world yaw.
    const q = this.q;
    q.multiply(_q.setFromAxisAngle(Z, -w.x * dt));
    q.multiply(_q.setFromAxisAngle(X, w.y * dt));
    if (yaw !== 0) q.multiply(_q.setFromAxisAngle(Y, -yaw * dt));
    q.premultiply(_q.setFromAxisAngle(Y, -w.z * dt));
    q.normalize();
    this.axes();
    // 8. Load factor.
    let om = Math.abs(w.y + w.z * Math.abs(this.r.y));
    if (w.y < -0.05) om = -om;
    const gT = clamp(this.u.y * 0.9 + om * this.sp / 9.81 / 1.55, I.gMin, I.gMax);
    this.g += (gT - this.g) * ease(6, dt);
    // 9. Burner, boards, throttle.
    const bT = burn ? 1 : 0;
    this.burn += (bT - this.burn) * ease(bT > this.burn ? 3 : 5, dt);
    const kT = brake ? 1 : 0;
    this.brakeT += (kT - this.brakeT) * ease(5, dt);
    const dead = this.engF < 0.1;
    const tT = dead ? 0 : brake ? 0.25 : burn ? 1 : 0.72;
    this.thr += (tT - this.thr) * ease(2, dt);
    // 10. Thin air.
    const thin = clamp(1 - (this.pos.y - I.ceiling) / I.thin, 0.15, 1);
    // 11. Speed.
    const bleedG = Math.max(0, Math.abs(this.g) - 2);
    if (dead) {
      const k = this.sp / 150;
      this.sp += (-9.81 * this.f.y - I.glide - k * k * 0.9 - bleedG * 2) * dt;
    } else {
      const over = this.tvo > 0 && !burn;
      let settle, rate, climb;
      if (over) { settle = this.tvo * thin; rate = 0.5; climb = 1; } else {
        settle = (brake ? I.slow : burn ? I.burner : I.cruise) * thin * lerp(0.62, 1, this.engF);
        rate = brake ? I.brakeAccel : burn ? I.burnAccel : I.accel;
        climb = 9.81 * I.climbCost;
      }
      const bleed = burn ? I.burnTurnBleed : I.turnBleed;
      this.sp += ((settle - this.sp) * rate - climb * this.f.y - bleedG * bleed) * dt;
    }
    // 12. Floor.
    const floor = slowOK ? Math.min(55, I.minSpeed) : I.minSpeed;
    if (this.sp < floor) this.sp = floor;
    // 13. Stall: the nose falls toward the ground about nose × down.
    const stall = dead ? I.glideStall : I.stall;
    if (this.sp < stall && !slowOK) {
      _w.crossVectors(this.f, DOWN);
      const l = _w.length();
      // A nose pointing straight down or up has no axis to fall about.
      if (l > 1e-6) {
        _w.multiplyScalar(1 / l);
        q.premultiply(_q.setFromAxisAngle(_w, (stall - this.sp) * I.dropRate * dt));
        q.normalize();
      }
    }
    // 14. Angle of attack drawn.
    const aT = clamp(this.g * I.aoa * 240 / Math.max(40, this.sp), -0.05, slowOK ? 0.13 : I.aoaMax);
    this.aoa += (aT - this.aoa) * ease(6, dt);
    // 15. Velocity and position.
    _v.copy(this.f).multiplyScalar(this.sp).sub(this.vel).multiplyScalar(ease(I.drift, dt));
    this.vel.add(_v);
    this.pos.addScaledVector(this.vel, dt);
    // 16. Control-surface pose.
    const sf = this.sf;
    const k12 = ease(12, dt);
    sf.el += (clamp(0.5 * pitch, -0.4, 0.4) - sf.el) * k12;
    sf.rl += (clamp(0.12 * w.x, -0.35, 0.35) - sf.rl) * k12;
    sf.yw += (clamp(0.6 * yaw + 0.2 * wyaw, -0.3, 0.3) - sf.yw) * ease(8, dt);
  }

  trouble(dt, I) {
    if (this.fireT > 0) {
      this.fireT -= dt * (this.sp > 340 || this.inCloud > 0.3 ? 5 : 1);
      if (!this.remote) this.scorch(1.3 * dt);
    }
    if (this.daze > 0) {
      this.daze -= dt;
      I.p += Math.sin(S.time * 3.1) * 0.5;
      I.e = 0.6 * I.e + Math.sin(S.time * 1.7) * 0.05;
    }
    if (this.stunT > 0) {
      this.stunT -= dt;
      I.burn = false;
      I.p *= 0.35; I.e *= 0.35; I.wy *= 0.35;
      if (this.stunT <= 0) {
        this.stunT = 0;
        this.endStun();
      }
      // Sparks from a random point of the airframe, 14 a second.
      if (S.parts && random() < 14 * dt) {
        const s = this.craft.size;
        _d.set(rnd(s.span / 2), rnd(s.height / 2), rnd(s.length / 2)).applyQuaternion(this.q).add(this.pos);
        S.parts.add(_d.x, _d.y, _d.z, this.vel.x, this.vel.y, this.vel.z, SPARK);
      }
    }
  }

  // The stun is over (run out, or cleared by service): the HUD it switched off comes back.
  endStun() {
    if (this.stunHud > 0) this.sys.HUD = this.stunHud;
    this.stunHud = 0;
  }

  stun(t) {
    if (!this.alive || this.gs) return;
    if (!(t > 0)) return;
    this.stunT = Math.max(this.stunT, t);
    if (this === S.me) {
      if (this.sys.HUD > 0) { this.stunHud = this.sys.HUD; this.sys.HUD = 0; }
      if (S.shake < 0.6) S.shake = 0.6;
    }
  }

  scorch(d) {
    if (!finite(d) || d < 0 || !this.alive) return;
    this.hp -= d;
    if (this.hp <= 0) this.kill(this.fireBy || null, 'fire');
  }

  openBay(t = 1.3) {
    const bays = this.J.bays;
    if (bays) for (const id in bays) if (bays[id].t < t) bays[id].t = t;
  }

  steer(dt, dir, maxE, burn, brake, maxR = 3.4) {
    const F = this.craft.flight;
    maxE *= F.aiPitch;
    maxR *= F.aiRoll;
    let side = dir.x * this.r.x + dir.y * this.r.y + dir.z * this.r.z;
    let upc = dir.x * this.u.x + dir.y * this.u.y + dir.z * this.u.z;
    let ahead = dir.x * this.f.x + dir.y * this.f.y + dir.z * this.f.z;
    const len = Math.sqrt(side * side + upc * upc + ahead * ahead);
    // No direction (or a broken one): keep the nose.
    if (!(len > 1e-9) || !Number.isFinite(len)) { side = 0; upc = 0; ahead = 1; } else { side /= len; upc /= len; ahead /= len; }
    const off = Math.acos(clamp(ahead, -1, 1));
    let roll, pitch, yaw = 0;
    if (off < 0.09) {
      const bank = Math.atan2(-this.r.y, this.u.y);
      roll = clamp(-bank, -maxR, maxR);
      pitch = clamp(Math.atan2(upc, ahead) * 2.2, -maxE, maxE);
      yaw = clamp(Math.atan2(side, ahead) * 1.8, -0.12, 0.12);
    } else {
      const err = Math.atan2(side, upc);
      roll = clamp(err * 3.4, -maxR, maxR);
      const c = Math.cos(err);
      pitch = c > 0 ? maxE * c * clamp(off * 2.6, 0, 1) : 0;
    }
    this.fly(dt, roll, pitch, yaw, 0, burn, brake);
    return off;
  }

  apply() {
    this.engF = power(this);
    const s = this.sys;
    this.gl = 1 - (2 - s.WL - s.WR) * 0.17;
    const cut = this.craft.damage.cut;
    const cutOf = (h) => (h > 0.9 ? 99 : h > 0.3 ? cut[0] : cut[1]);
    const cR = cutOf(s.WR), cL = cutOf(s.WL);
    const J = this.J;
    const sh = J.shade;
    if (sh) {
      if (sh.cut && sh.cut.value && sh.cut.value.set) sh.cut.value.set(cR, cL);
      else if (sh.cut) { sh.cut.x = cR; sh.cut.y = cL; }
      const scar = clamp(1 - this.hp / 100, 0, 1);
      if (sh.scar && typeof sh.scar === 'object') sh.scar.value = scar; else sh.scar = scar;
    }
    if (J.surf) for (const c of J.surf) {
      if (!c.o || (c.kind !== 'aileron' && c.kind !== 'elevon')) continue;
      const right = c.side > 0;
      const h = right ? s.WR : s.WL;
      const x = Math.abs(c.at ? c.at[0] : 0);
      c.o.visible = h > 0.3 || x < (right ? cR : cL);
    }
    if (J.stations && this.arms && Array.isArray(this.arms.groups)) {
      for (const g of this.arms.groups) {
        for (const st of g.stations || []) {
          const js = J.stations[st.id || st];
          if (!js || !Array.isArray(js.at)) continue;
          const c = js.wing === 'R' ? cR : js.wing === 'L' ? cL : 99;
          // Gone with the wing: the rack neither shows nor fires what hangs there.
          js.off = Math.abs(js.at[0]) > c - 0.4;
          const m = st.mesh || js.mesh;
          if (m && m.scale) m.scale.setScalar(js.off ? 0.001 : 1);
        }
      }
    }
    if (J.tipLamps) {
      for (const m of J.tipLamps[0]) m.visible = s.WL > 0.9;
      for (const m of J.tipLamps[1]) m.visible = s.WR > 0.9;
    }
    regrow(this);
  }

  sync(dt, cam) {
    const J = this.J;
    const root = J.root;
    if (root) {
      root.position.copy(this.pos);
      root.quaternion.copy(this.q);
      if (!this.gs) root.quaternion.multiply(_q.setFromAxisAngle(X, this.aoa));
      if (this === S.me && this.alive && !this.gs && S.mode === 'play') {
        root.quaternion.multiply(air.q);
        _v.copy(air.off).applyQuaternion(this.q);
        root.position.add(_v);
      }
    }
    // No flight law runs for remote planes and replays: read the pose off the speed.
    if (this.remote || S.mode === 'replay') {
      if (this.craft.laws.includes('sweep')) {
        const want = this.gearT > 0.05 ? 0 : clamp((this.sp - 230) / 105, 0, 1);
        this.sweep += (want - this.sweep) * ease(1.6, dt);
      }
      const net0 = this.net;
      const want = net0 && net0.moving && this.craft.moves === 'cloak' ? 1 : 0;
      this.veil += (want - this.veil) * ease(3, dt);
    }
    let open = 0;
    if (J.bays) for (const id in J.bays) {
      const b = J.bays[id];
      if (b.t > 0) b.t -= dt;
      b.open += ((b.t > 0 ? 1 : 0) - b.open) * ease(b.t > 0 ? 14 : 5, dt);
      if (b.open > open) open = b.open;
    }
    pose(J, this, this.sf);
    if (J.gear) J.gear.visible = this.gearT > 0.04;
    if (J.shade) {
      const sun = this.gs ? 1 : sunSeen(this.pos);
      J.shade.value += (sun - J.shade.value) * ease(4, dt);
      if (J.shade.veil && typeof J.shade.veil === 'object') J.shade.veil.value = this.veil;
    }
    this.syncLamps();
    const sg = this.craft.signature;
    const live = this.alive && !this.gs;
    const hot = live ? this.burn : 0;
    this.sig.heat = sg.heat * (lerp(0.7, 1, clamp(this.thr / 0.72, 0, 1)) + (this.burn > 0 ? sg.burnerHeat * hot + 1 : 0)) * (1 - 0.8 * this.veil);
    this.sig.radar = sg.radar * (1 + 0.3 * this.gearT) * (open > 0.3 ? 3 : 1) * (1 - 0.85 * this.veil);
    this.syncFlames(cam);
    this.syncTrails(dt);
    this.syncVortex(dt, cam);
    this.syncSmoke(dt);
  }

  // The lamps dim with the cloak; the light strip takes the paint's strip colour,
  // brighter by day, or a dim green-white that grows with the night.
  syncLamps() {
    const J = this.J;
    const lamp = J.lamp;
    if (lamp && typeof lamp === 'object' && typeof lamp.value === 'number') lamp.value = 1 - this.veil;
    const strip = J.strip && (J.strip.isColor ? J.strip : J.strip.value && J.strip.value.isColor ? J.strip.value : null);
    if (!strip) return;
    const n = U.uNight ? U.uNight.value : 0;
    const c = this.paint && this.paint.strip;
    if (Array.isArray(c) && c.length >= 3) {
      const k = 2.6 - 1.2 * n;
      strip.setRGB(c[0] * k, c[1] * k, c[2] * k);
    } else strip.setRGB(0.1 + 0.32 * n, 0.105 + 0.75 * n, 0.07 + 0.34 * n);
  }

  // Vortex puffs off the wing roots in a hard pull, only near the camera.
  syncVortex(dt, cam) {
    const roots = this.J.lerx;
    if (!S.parts || !cam || !roots || !roots.length || !this.alive || this.gs || this.g <= 5.4
      || this.pos.distanceToSquared(cam) > 3.6e5) { this.vx = 0; return; }
    this.vx = (this.vx || 0) + 90 * dt;
    let n = 0;
    while (this.vx >= 1 && n < 6) {
      this.vx -= 1;
      const r = roots[n % roots.length];
      n++;
      _v.set(r[0], r[1], r[2]).applyQuaternion(this.q).add(this.pos);
      S.parts.add(_v.x, _v.y, _v.z, this.vel.x * 0.9, this.vel.y * 0.9, this.vel.z * 0.9, VORTEX);
    }
    if (this.vx > 1) this.vx = 0;
  }

  syncFlames(cam) {
    const pl = this.pl, jets = this.J.jets;
    if (!pl.length) return;
    const near = !cam || this.pos.distanceToSquared(cam) < 4e7;
    for (let i = 0; i < pl.length; i++) {
      const m = pl[i];
      const j = jets[i];
      let k = 0;
      if (this.alive && !this.flame && health(this, j.i) > 0.1) {
        k = Math.max(this.burn, (j.kind ? j.kind.idle : 0) * (0.5 + 0.7 * this.thr));
      }
      const show = near && k > 0.03 && this.veil < 0.6;
      m.visible = show;
      if (show && m.material && m.material.uniforms) m.material.uniforms.uB.value = k * (0.9 + 0.2 * random());
      if (show && j.o && j.exit) {
        _v.set(j.exit[0], j.exit[1], j.exit[2]);
        if (this.J.root) this.J.root.localToWorld(_v); else _v.applyQuaternion(this.q).add(this.pos);
        m.position.copy(_v);
        if (this.J.root) m.quaternion.copy(this.J.root.quaternion); else m.quaternion.copy(this.q);
      }
    }
  }

  syncTrails(dt) {
    const tips = this.J.tips, tr = this.tr;
    const live = this.alive && !this.gs;
    const t = this.craft.trail;
    const a = live ? clamp((this.g - 4.2) / 3, 0, 1) * 0.85 * t.alpha : 0;
    for (let i = 0; i < tr.length; i++) {
      const tip = tips[i];
      const gone = this.wingOff === i;
      if (a > 0 && !gone && tip) {
        _v.set(tip.v[0], tip.v[1], tip.v[2]);
        if (tip.o && tip.o.matrixWorld && this.J.root && tip.o !== this.J.root && tip.o.parent) tip.o.localToWorld(_v);
        else _v.applyQuaternion(this.q).add(this.pos);
        tr[i].update(dt, _v.x, _v.y, _v.z, a, 0.07 * t.width, 0.5 * t.width, 1.15, 0.02);
      } else tr[i].update(dt, null, 0, 0, 0, 0, 0, 1.15, 0.02);
    }
    const ca = this.alive ? clamp((this.pos.y - 4700) / 900, 0, 1) * 0.55 : 0;
    if (ca > 0) {
      _v.copy(this.f).multiplyScalar(-0.63 * this.J.len).add(this.pos);
      this.con.update(dt, _v.x, _v.y, _v.z, ca, t.contrail, 6 * t.contrail / 0.7, 11, 0.11);
    } else this.con.update(dt, null, 0, 0, 0, 0, 0, 11, 0.11);
  }

  syncSmoke(dt) {
    const parts = S.parts;
    if (!parts) return;
    let eng = -1;
    const jets = this.J.jets;
    for (let i = 0; i < jets.length; i++) if (health(this, jets[i].i) < 0.1) { eng = i; break; }
    const smoking = this.hp < 55 || this.fireT > 0 || eng >= 0 || !this.alive;
    if (smoking) {
      const thick = !this.alive || this.hp < 25 || this.fireT > 0;
      const every = thick ? 0.011 : 0.028;
      this.sm += dt;
      let n = 0;
      while (this.sm > every && n < 7) {
        this.sm -= every;
        n++;
        if (eng >= 0) {
          const e = jets[eng].at;
          _v.set(e[0], e[1], e[2]).applyQuaternion(this.q).add(this.pos);
        } else _v.copy(this.f).multiplyScalar(-0.45 * this.J.len).add(this.pos);
        parts.add(_v.x, _v.y, _v.z, this.vel.x * 0.3, this.vel.y * 0.3 + 2, this.vel.z * 0.3, thick ? SMOKE_THICK : SMOKE);
      }
      if (this.sm > every) this.sm = 0;
    } else this.sm = 0;
    if (this.leak && this.alive && random() < 60 * dt) {
      _v.set(-1.2, 0, 0).applyQuaternion(this.q).add(this.pos);
      parts.add(_v.x, _v.y, _v.z, this.vel.x * 0.6, this.vel.y * 0.6, this.vel.z * 0.6, LEAK);
    }
  }

  hurt(d, from, how = 'gun', info) {
    if (!this.alive || this.gs) return;
    if (!finite(d) || d < 0) return;
    if (ask('canHurt', this, from, how, d) === false) return;
    if (this.remote) {
      if (!this.human && from && from === S.me) ev('h', this.id, r1(d), how);
      else if (this.human && auth() && (!from || from.foe !== this.foe)) ev('d', this.id, r1(d), how, from ? from.id : 0);
      return;
    }
    d = soak(this, d, how);
    if (!finite(d) || d < 0) return;
    this.hp -= d;
    if (how === 'fire') { this.fireBy = from || null; ignite(this, 2 + 0.3 * d); }
    else if (how === 'emp') this.stun(clamp(0.12 * d, 1, 6));
    if (this === S.me) {
      S.shake = Math.min(1.6, S.shake + 0.35 + 0.02 * d);
      S.dmgFx = Math.min(1, S.dmgFx + 0.4);
      sfx.hit();
      rumble(1, 0.7, 220);
      if (this.hp > 0) breakUp(this, d, info || {});
    } else if (info && info.at && this.hp > 0 && this.hp < 80) breakUp(this, 0.7 * d, info);
    emit('hurt', this, d, from, how);
    if (this.hp <= 0) this.kill(from, how);
    else if (this === S.me) this.apply();
  }

  kill(from, how = 'gun') {
    if (!this.alive) return;
    this.alive = false;
    this.hp = 0;
    this.dead = 0;
    this.veil = 0;
    this.spin = new Vector3(rnd(1), rnd(1.4), 3 + random() * 4);
    boom(this.pos, this.vel, 0.8);
    this.wingOff = random() < 0.5 ? 0 : 1;
    const b = this.craft.damage.breakup;
    const fn = typeof b === 'function' ? b : BREAKUPS[b];
    if (fn) fn(this, this.wingOff);
    const me = S.me;
    if (this.foe) {
      const mine = !!from && from === me;
      const called = mine && this === S.mine;
      let score = (mine ? 60 : 0) + (called ? 80 : 0)
        + (how === 'avalanche' ? 90 : how === 'crash' ? 10 : how === 'gun' ? 35 : how === 'missile' ? 25 : 0);
      // Without a jet of our own there is nothing to measure from.
      if (me) score += clamp(this.pos.distanceTo(me.pos) / 200, 0, 12);
      rec.kill(this, from, how, score);
      if (net.on && auth()) ev('k', this.id, from ? from.id : 0, how);
      emit('kill', this, from, how);
      if (!this.quiet) credit(from, how, called);
      if (called) S.mine = null;
    } else if (this === me) {
      S.deadT = 0;
      S.orbit = random() * 6;
      emit('down', how, from);
      call('Skarvel Two', pick(['Lead is hit! Lead is going down!', 'We lost Skarvel One!']), { pri: 1 });
    } else {
      emit('lost', this, from, how);
      call('Overlord', (this.name || 'Friendly') + ' is down.', { pri: 1, say: 'Friendly is down! Friendly is down!' });
    }
  }

  dispose() {
    const root = this.J.root;
    if (root) {
      if (root.parent) root.parent.remove(root);
      root.traverse((o) => {
        if (o.geometry && !o.userData.keep && !o.geometry.userData.keep) o.geometry.dispose();
      });
    }
    // The plane's own materials over the shared geometry: freeing them also lets the
    // paint cache know this plane no longer wears its set.
    const mats = this.J.mats;
    if (mats) {
      for (const m of Object.values(mats)) if (m && typeof m.dispose === 'function') m.dispose();
      if (Array.isArray(mats.glow)) for (const m of mats.glow) if (m && typeof m.dispose === 'function') m.dispose();
    }
    // The stores' materials made for this plane's shade go with it.
    dropStores(this.J.shade);
    for (const t of this.tr) t.dispose();
    this.con.dispose();
    if (this.shine) {
      if (this.shine.parent) this.shine.parent.remove(this.shine);
      if (this.shine.material && this.shine.material.dispose) this.shine.material.dispose();
      if (this.shine.dispose) this.shine.dispose();
    }
    for (const m of this.pl) {
      if (m.parent) m.parent.remove(m);
      if (m.material && m.material.dispose) m.material.dispose();
    }
  }
}

// Particle looks, as the particle system's add options (sizes and colours are this
// module's own choice beyond the sparks' life, size and heat).
const SPARK = Object.freeze({ life: 0.09, s0: 0.5, s1: 1.4, heat: 16 });
const SMOKE = Object.freeze({ life: 2.2, s0: 2, s1: 7, a: 0.45, alb: 0.25, drag: 0.9, grav: 1.5 });
const SMOKE_THICK = Object.freeze({ life: 3.2, s0: 3, s1: 11, a: 0.7, alb: 0.08, drag: 0.9, grav: 2 });
const VORTEX = Object.freeze({ life: 0.35, s0: 0.8, s1: 2.4, a: 0.25, alb: 1, drag: 3 });
const LEAK = Object.freeze({ life: 0.9, s0: 0.6, s1: 3, a: 0.3, alb: 0.9, drag: 1.4 });

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Overlord', pack: 'core', twice: true, words: [...KILL_LINES, 'Did you just drop a mountain on him?',
    'Avalanche took him. Unbelievable.', "Your flight's got a splash.", 'Bandit just hit the mountain.',
    'Bandit just flew into the ground.'] },
  { voice: 'Overlord', pack: 'core', words: ['Called it, and dropped him. Good kill.', 'All yours, and you got him. Beautiful.',
    'Friendly is down! Friendly is down!'] },
  ...['Skarvel Two', 'Skarvel Three'].map((voice) => ({ voice, pack: 'core', twice: true, words: WING_LINES })),
  { voice: 'Skarvel Two', pack: 'core', words: ['Lead is hit! Lead is going down!', 'We lost Skarvel One!'] },
]);
