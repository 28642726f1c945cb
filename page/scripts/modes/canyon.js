// Canyon run: three radar sites in the valleys. Below 500 ft their radar cannot see
// the player; above it the heat builds and missiles come up. Each site also has a
// gun pit that covers it. The sites are shared props, so the lead decides their
// health and every page sees them fall.
import { Vector3 } from 'three';
import { S, net } from '../core/state.js';
import { emit, tell } from '../core/plug.js';
import { near, rnd } from '../core/math.js';
import { auth, up, boom } from '../sim/plane.js';
import { fireMissile, shootFrom, smoke } from '../sim/weapons.js';
import { addProp } from '../sim/props.js';
import { groundH, sunSeen } from '../render/world.js';
import { call } from '../audio/comms.js';
import { radarSite, free } from '../things/models.js';
import { fallen, closing, finish, squad, wingmenBack } from './common.js';
import { PRI, scored, Line, topLine } from './mission-kit.js';
import { CEIL, REACH, FROM, pickSites, sees } from './canyon-sites.js';

export { CEIL, REACH, pickSites };

// By difficulty: seconds from cold to full heat, seconds between missiles, gun spread.
export const HEAT_UP = Object.freeze([15, 10, 7]);
export const SAM_EVERY = Object.freeze([16, 12, 9]);
const SPREAD = Object.freeze([0.03, 0.022, 0.014]);
const COOL = 5;                 // seconds from full heat to cold
const WARN_AT = 0.35, WARN_GAP = 14;
const GUN_REACH = 2100, BURST = 0.9, PAUSE = 2.2, ROUND = 0.07, GUN_DMG = 2.6, RV = 900;
const GUN = Object.freeze([16, 2.4, 6]);   // the gun pit's barrels in the site's frame
const SAM_SPEED = 80;
const SMOKE_RATE = 14, DISH_TURN = 0.9;
const OPEN = "Skarvel flight, Overlord.|Stay under five hundred feet. Their radar can't see you down there.";
const WARN = "They've got you on radar! Get low!";
const OFF = "You're off their radar.";
const DOWN = 'Radar site down.', ALL_DOWN = 'All sites down. Nice flying.';

// { prop, o (model), dish, gun, barrel, g (ground point of the copy in play), bt, on, shot, puff }
const sites = [];
// The player's heat, the site watching, the warning's clock, whether "off their
// radar" is due, the missile clock, whether a site has fallen yet; the pilots'
// last asked-for missiles (the lead's page).
const C = { heat: 0, watch: null, warnT: -Infinity, told: false, samT: 0, fell: false, asked: new Map() };

const UP = Object.freeze(new Vector3(0, 1, 0));
const THROW = Object.freeze(new Vector3(0, 14, 0));
const _g = new Vector3(), _d = new Vector3(), _l = new Vector3();

const diff = () => (S.diff === 0 || S.diff === 2 ? S.diff : 1);

export function alive() {
  let n = 0;
  for (let i = 0; i < sites.length; i++) if (sites[i].prop.alive) n++;
  return n;
}

// A missile from site s at target: straight up at 80 m/s, the site as the launcher.
export function fire(s, target = null) {
  if (!s || !s.prop || !s.prop.alive) return null;
  const p = s.prop;
  _d.set(rnd(0.2), 1, rnd(0.2)).normalize();
  p.f.copy(_d);
  const m = fireMissile(p, target);
  if (m) {
    m.f.copy(_d);
    m.sp = SAM_SPEED;
    m.v.copy(_d).multiplyScalar(SAM_SPEED);
  }
  p.f.copy(UP);
  return m;
}

function down(s, from) {
  const p = s.prop;
  boom(p.pos, THROW, 1.5);
  if (s.dish) s.dish.visible = false;
  if (s.gun) s.gun.visible = false;
  scored(from);
  call('Overlord', alive() > 0 ? DOWN : ALL_DOWN, PRI);
  if (!C.fell) {
    C.fell = true;
    if (auth()) squad(S.diff === 2 ? 3 : 2, { dist: 6000 });
  }
  emit('light', p.pos, 1.5);
}

// The gun pit: bursts at the nearest friendly jet in reach, leading it.
function gunStep(s, dt, lead) {
  const g = s.g;
  _g.set(g.x + GUN[0], g.y + GUN[1], g.z + GUN[2]);
  let best = null, bd = GUN_REACH * GUN_REACH;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (q.foe || !up(q)) continue;
    const d = q.pos.distanceToSquared(_g);
    if (d < bd) { bd = d; best = q; }
  }
  if (!best) { s.on = false; return; }
  const t = Math.sqrt(bd) / RV;
  _l.copy(best.pos).addScaledVector(best.vel, t);
  _d.subVectors(_l, _g);
  if (s.gun) {
    s.gun.rotation.y = Math.atan2(-_d.x, -_d.z);
    if (s.barrel) s.barrel.rotation.x = Math.atan2(_d.y, Math.hypot(_d.x, _d.z));
  }
  s.bt -= dt;
  if (s.bt <= 0) {
    s.on = !s.on;
    s.bt += s.on ? BURST : PAUSE;
    if (s.bt <= 0) s.bt = s.on ? BURST : PAUSE;
    s.shot = 0;
  }
  if (!s.on) return;
  s.shot -= dt;
  while (s.shot <= 0) {
    shootFrom(_g, _d, s.prop, lead ? GUN_DMG : 0, SPREAD[diff()]);
    s.shot += ROUND;
  }
}

// The player's jet against the radar: who watches, the heat, the calls, the missiles.
function radar(dt) {
  const me = S.me;
  let w = null;
  if (up(me) && me.pos.y - groundH(me.pos.x, me.pos.z) > CEIL) {
    for (let i = 0; i < sites.length; i++) if (sites[i].prop.alive && sees(sites[i].g, me.pos)) w = sites[i];
  }
  C.watch = w;
  const was = C.heat;
  C.heat = w ? Math.min(1, was + dt / HEAT_UP[diff()]) : Math.max(0, was - dt / COOL);
  if (w && was < WARN_AT && C.heat >= WARN_AT) {
    // "Off their radar" answers this warning: it is due once per return to cold.
    C.told = true;
    if (S.time - C.warnT >= WARN_GAP) {
      C.warnT = S.time;
      call('Overlord', WARN, PRI);
    }
  }
  if (C.heat === 0 && was > 0 && C.told) {
    C.told = false;
    call('Overlord', OFF);
  }
  if (C.samT > 0) C.samT -= dt;
  if (w && C.heat >= 1 && C.samT <= 0) {
    C.samT = SAM_EVERY[diff()];
    if (auth()) fire(w, me);
    else tell('mission', 'sam', w.prop.id);
  }
}

export function start() {
  S.lull = 0;
  S.tipT = 9;
  const ref = S.me ? S.me.pos : FROM;
  const at = pickSites();
  for (let i = 0; i < at.length; i++) {
    const x = near(at[i].x, ref.x), z = near(at[i].z, ref.z), y = at[i].y;
    let o = null;
    try {
      o = radarSite(S.env, { value: sunSeen(_g.set(x, y + 12, z)) });
      o.position.set(x, y, z);
      if (S.scene) S.scene.add(o);
    } catch (err) {
      console.error('no radar site model:', err);
      o = null;
    }
    const s = {
      prop: null, o, dish: o ? o.userData.dish : null, gun: o ? o.userData.gun : null,
      barrel: o ? o.userData.barrel : null, g: { x, y, z }, bt: rnd(1), on: false, shot: 0, puff: 0,
    };
    s.prop = addProp({
      id: 'r' + i, name: 'Radar', pos: new Vector3(x, y + 9, z), r: 13, hp: 190, sync: true,
      f: new Vector3(0, 1, 0), sp: 0, o, onDead(from) { down(s, from); },
    });
    sites.push(s);
  }
  call('Overlord', OPEN, PRI);
}

export function run(dt) {
  fallen(dt);
  if (closing(dt)) return;
  const lead = auth();
  for (let i = 0; i < sites.length; i++) {
    const s = sites[i];
    if (!s.prop.alive) {
      s.puff += SMOKE_RATE * dt;
      while (s.puff >= 1) {
        s.puff--;
        smoke(s.g.x, s.g.y + 6, s.g.z, null);
      }
      continue;
    }
    if (s.dish) s.dish.rotation.y += DISH_TURN * dt;
    gunStep(s, dt, lead);
  }
  radar(dt);
  if (lead) wingmenBack();
  if (sites.length > 0 && alive() === 0) finish(true, 'Canyon cleared', 'All three radar sites are scrap.');
}

// A guest's page asks for the missile its radar earned: only for a pilot whose jet is
// up within reach of that living site, and once a missile interval per pilot.
export function msg(peer, kind, id) {
  if (kind !== 'sam' || !net.on || !auth() || typeof id !== 'string') return;
  let s = null;
  for (let i = 0; i < sites.length; i++) if (sites[i].prop.id === id) { s = sites[i]; break; }
  if (!s || !s.prop.alive) return;
  let jet = null;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (q.id === peer && q.human && q !== S.me) { jet = q; break; }
  }
  if (!up(jet)) return;
  _g.set(s.g.x, s.g.y + 14, s.g.z);
  if (!(jet.pos.distanceTo(_g) <= REACH)) return;
  const last = C.asked.get(peer);
  if (last !== undefined && S.time - last < SAM_EVERY[diff()]) return;
  C.asked.set(peer, S.time);
  fire(s, jet);
}

const LEFT = new Line((n) => 'RADAR SITES LEFT: ' + n);
const ON = new Line((k) => 'ON RADAR ' + k + '%: GET BELOW 500 FT');
const FULL = Object.freeze(['THEY HAVE YOU: MISSILES UP', 'red']);
const ABOVE = Object.freeze(['ABOVE 500 FT', 'amb']);

export function hud(h) {
  if (!sites.length) return;
  topLine(h, 0, LEFT.of(alive(), 0, 'amb'));
  const me = S.me;
  if (C.heat >= 1) topLine(h, 1, FULL);
  else if (C.heat > 0) topLine(h, 1, ON.of(Math.ceil(C.heat * 100), 0, 'red'));
  else if (me && me.pos.y - groundH(me.pos.x, me.pos.z) > CEIL) topLine(h, 1, ABOVE);
}

export function reset() {
  for (const s of sites) if (s.o) free(s.o);
  sites.length = 0;
  C.heat = 0;
  C.watch = null;
  C.warnT = -Infinity;
  C.told = false;
  C.samT = 0;
  C.fell = false;
  C.asked.clear();
}

export function shift(x, z) {
  for (const s of sites) {
    s.g.x -= x;
    s.g.z -= z;
    if (s.o) { s.o.position.x -= x; s.o.position.z -= z; }
  }
}

// For tests: the sites and the radar's state.
export const canyon = { sites, C };

export default {
  id: 'canyon',
  name: 'Canyon run',
  short: 'Low and fast under the radar',
  blurb: 'Knock out three radar sites. Stay under 500 feet, or their missiles come up to meet you.',
  start,
  run,
  hud,
  msg,
  reset,
  shift,
  fire,
};

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Overlord', pack: 'missions', words: [OPEN, WARN, OFF, DOWN, ALL_DOWN] },
]);
