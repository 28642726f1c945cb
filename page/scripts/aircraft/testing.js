// The model stand and the developer tools. The `turntable` plug-in holds one fixed
// camera shot of the player's jet while a shot is set; `onTurntable` puts any aircraft
// in any scheme on it. The tools exist only with the page's test flag, and only then
// does the plug-in answer.
import { Vector3 } from 'three';
import { plug } from '../core/plug.js';
import { S, TEST, store, camQ } from '../core/state.js';
import { clamp } from '../core/math.js';
import { Plane, stock } from '../sim/plane.js';
import { lineUp } from '../sim/player.js';
import { start, spawnMe } from '../modes/session.js';
import { loadout } from '../core/loadout.js';
import { known as knownSky } from '../features/sky.js';
import { V } from '../render/clouds.js';
import { byId } from '../skins/index.js';
import { AIRCRAFT, craft, forPlayer } from './index.js';
import { cost } from './build.js';
import { use } from './moves.js';
import { flight } from './testing-flight.js';

// The named shots: right, up and ahead of the jet in lengths (half length + half
// span), and a look point metres ahead of it.
const shotOf = (x, y, z, a) => Object.freeze([x, y, z, a]);
export const VIEWS = Object.freeze({
  quarter: shotOf(-0.75, 0.32, 0.85, 0),
  rear: shotOf(0.7, 0.4, -0.95, 0),
  top: shotOf(0.02, 1.35, -0.12, 0),
  side: shotOf(-1.15, 0.06, 0, 0),
  under: shotOf(0.5, -0.8, 0.5, 0),
  front: shotOf(0, 0.08, 1.35, 0),
  nose: shotOf(-0.3, 0.16, 0.62, 4.5),
  tail: shotOf(0.34, 0.2, -0.72, -6),
  belly: shotOf(0.02, -1.35, 0.1, 0),
  chase: shotOf(0, 0.3, -1.3, 0),
});

const FOES = new Set(['foe', 'ace']);
// The waves held off for as long as anyone looks.
const HOLD = 1e9;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// A view name or a place [x, y, z] or [x, y, z, a] of finite numbers; anything else
// is the quarter view.
export function placeOf(view) {
  if (typeof view === 'string' && Object.hasOwn(VIEWS, view)) return VIEWS[view];
  if (Array.isArray(view) && (view.length === 3 || view.length === 4) && view.every(fin)) {
    return shotOf(view[0], view[1], view[2], view.length === 4 ? view[3] : 0);
  }
  return VIEWS.quarter;
}

const _at = new Vector3(), _d = new Vector3(), _c = new Vector3();

// Stands cam at place [x, y, z, a] of plane p and aims it. Its up is the nose for the
// views from above and below (|y| over 1) and the jet's up otherwise; whichever one
// the view line runs within 0.01 of gives way to the other, so the look never has
// an up along it.
export function aim(cam, p, place) {
  const s = p.craft && p.craft.size;
  const L = s ? s.length / 2 + s.span / 2 : 16;
  const [x, y, z, a] = place;
  cam.position.copy(p.pos).addScaledVector(p.r, x * L).addScaledVector(p.u, y * L).addScaledVector(p.f, z * L);
  _at.copy(p.pos).addScaledVector(p.f, a);
  let up = Math.abs(y) > 1 ? p.f : p.u;
  _d.subVectors(_at, cam.position);
  const len = _d.length();
  if (len > 1e-9) {
    _d.multiplyScalar(1 / len);
    if (_c.crossVectors(_d, up).length() < 0.01) up = up === p.f ? p.u : p.f;
  }
  cam.up.copy(up);
  cam.lookAt(_at);
  return cam;
}

// The shot in use, and what it took over: the field of view, the waves' lull, the
// HUD, and the settings the stand changed without storing them.
const shot = { on: false, place: VIEWS.quarter, fov: 42 };
let took = null;
let settings = null;
const SETTINGS = ['craft', 'skin', 'wx', 'gameId', 'replays'];

function el(id) {
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}

// Ends the shot: the field of view, the lull and the HUD come back, so the flight
// that follows is neither framed nor frozen. With `all`, the settings the stand
// changed come back too, those nobody has changed since.
function undo(all) {
  shot.on = false;
  if (took) {
    const t = took;
    took = null;
    S.fov = t.fov;
    if (S.lull > HOLD / 10) S.lull = t.lull;
    if (t.hud) { const h = el('hud'); if (h) h.hidden = false; }
  }
  if (all && settings) {
    const { was, set } = settings;
    settings = null;
    for (const k of SETTINGS) if (S[k] === set[k]) S[k] = was[k];
  }
}

export function freeCamera() {
  undo(false);
}

export const turntable = plug({
  id: 'turntable',
  // Every clearing of the world (a new flight, the menu, a respawn from scratch) ends the shot.
  reset() { undo(true); },
  ask: {
    camera() {
      if (!TEST || !shot.on) return undefined;
      const me = S.me, cam = S.cam;
      if (!me || !me.pos || !cam) return undefined;
      aim(cam, me, shot.place);
      S.fov = shot.fov;
      return true;
    },
  },
});

// The player's plane swapped for a new one of the same aircraft in scheme `skin`.
function repaint(def, skin) {
  const old = S.me;
  const p = new Plane(false, skin, def.id, loadout(def.id));
  p.id = 'me';
  p.human = true;
  p.name = (old && old.name) || 'Skarvel One';
  stock(p);
  const i = old ? S.planes.indexOf(old) : -1;
  if (i >= 0) S.planes[i] = p; else S.planes.push(p);
  if (old) old.dispose();
  S.me = p;
  S.focus = p;
  S.target = null;
  return p;
}

// Puts aircraft `id` on the stand and returns its plane: a flight of the waves with
// nobody else in the sky and no wave coming, the camera on the named view (or a place),
// the HUD hidden. Options: skin "grey", view "quarter", sky "day", gear 0, burn 0,
// ground off, fov 42, pose(plane) last. An unknown id or scheme is the registries' fallback.
export function onTurntable(id, o = {}) {
  const opt = o && typeof o === 'object' ? o : {};
  const def = craft(id);
  const skin = FOES.has(opt.skin) ? opt.skin : byId(opt.skin === undefined ? 'grey' : opt.skin).id;
  const sky = knownSky(opt.sky) ? opt.sky : 'day';
  // 1. The flight, alone and unhurried.
  undo(true);
  const was = {};
  for (const k of SETTINGS) was[k] = S[k];
  const fov = S.fov;
  S.craft = def.id;
  S.skin = skin;
  S.wx = sky;
  S.gameId = 'waves';
  S.replays = false;
  start('waves');
  const me = S.me;
  for (const p of S.planes) if (p !== me) p.dispose();
  S.planes.length = 0;
  if (me) S.planes.push(me);
  settings = { was, set: { craft: S.craft, skin: S.skin, wx: S.wx, gameId: S.gameId, replays: S.replays } };
  took = { fov, lull: S.lull, hud: false };
  S.lull = HOLD;
  // 2. The shot.
  shot.place = placeOf(opt.view === undefined ? 'quarter' : opt.view);
  shot.fov = fin(opt.fov) ? clamp(opt.fov, 1, 170) : 42;
  shot.on = true;
  // 3. The enemy schemes need a plane made for them.
  const p = FOES.has(skin) ? repaint(def, skin) : S.me;
  // 4. Placed, posed and returned.
  const hud = el('hud');
  if (hud) { hud.hidden = true; took.hud = true; }
  if (opt.ground) lineUp();
  else p.place(9000, 3900, 14000, 5.2, 240);
  p.gearT = opt.ground ? 1 : fin(opt.gear) ? clamp(opt.gear, 0, 1) : 0;
  p.burn = fin(opt.burn) ? clamp(opt.burn, 0, 1) : 0;
  camQ.copy(p.q);
  V.uReset.value = 1;
  if (typeof opt.pose === 'function') opt.pose(p);
  return p;
}

// Every aircraft's triangles and draw calls, from the one airframe each type shares.
export function costs() {
  return AIRCRAFT.map((d) => ({ id: d.id, ...cost(d) }));
}

// Flies aircraft `id` from now on: stored as the player's choice, the jet respawned.
// An aircraft the player may not fly is refused, and nothing is stored.
export function fly(id) {
  const def = forPlayer().find((d) => d.id === id);
  if (!def) return null;
  undo(true);
  store.set('cr', def.id);
  S.craft = def.id;
  return spawnMe();
}

export const helpers = Object.freeze(TEST ? {
  AIRCRAFT, craft, Plane, flight, turntable: onTurntable, freeCamera, costs, fly, useMove: use,
} : {});
