// Flight control: clearing the world, placing the player's jet and the AI wingmen,
// launching a flight, respawning, pausing and the result screen.
import { S, key, net, rec, camQ } from '../core/state.js';
import { each, emit } from '../core/plug.js';
import { Plane, stock } from '../sim/plane.js';
import { replacePlane as replace } from '../sim/replace.js';
import { gearH, lineUp } from '../sim/player.js';
import { clearMunitions } from '../arms/sim.js';
import { craft } from '../aircraft/index.js';
import { sit } from '../aircraft/cockpit.js';
import { loadout } from '../core/loadout.js';
import { nearest, world, HB } from '../world/base.js';
import { V } from '../render/clouds.js';
import { PU } from '../render/post.js';
import { call, clearComms } from '../audio/comms.js';
import { initAudio, airframe } from '../audio/audio.js';
import { leave } from '../ui/hall.js';

// The registry and the menus both load this module (the registry through the
// missions' shared blocks), so they hand over what it needs from them as they load
// instead of being imported: `byMode` from the registry, `show` from the menus.
// `el` finds a page element (the document's when unset; tests hand in their own).
export const links = { byMode: null, show: null, el: null };

const PRI = Object.freeze({ pri: 1 });
const BACK = Object.freeze({ key: 'bk' });
const WING = Object.freeze([['a1', 'Skarvel Two', 1], ['a2', 'Skarvel Three', -1]]);
const HEADING = 2.0;

function el(id) {
  if (typeof links.el === 'function') return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}

function show(id) {
  if (typeof links.show === 'function') links.show(id);
}

function dispose(o) {
  if (o && typeof o.dispose === 'function') {
    try { o.dispose(); } catch (err) { console.error(err); }
  }
}

// Heading of a direction (x, z): the compass angle whose direction is (sin h, −cos h).
const headingOf = (f) => Math.atan2(f.x, -f.z);


export function clearAll() {
  for (const p of S.planes) dispose(p);
  clearMunitions();
  for (const d of S.debris) if (d && d.big && d.o && d.o.parent) d.o.parent.remove(d.o);
  S.planes.length = 0;
  S.bullets.length = 0;
  S.debris.length = 0;
  S.props.length = 0;
  if (S.parts) S.parts.n = 0;
  S.me = null;
  S.focus = null;
  S.mine = null;
  S.target = null;
  S.note = null;
  each('reset');
  rec.clear();
  clearComms();
  if (S.rep) {
    dispose(S.rep);
    S.rep = null;
  }
  PU.uBar.value = 0;
  S.hiddenBy = '';
}

// The player's own jet, not yet placed or listed.
function ownJet(skin) {
  const def = craft(S.craft);
  sit(def);
  const me = new Plane(false, skin, def.id, loadout(def.id));
  me.id = net.on && net.id ? net.id : 'me';
  me.human = true;
  me.name = net.on ? net.name : 'Skarvel One';
  stock(me);
  me.limp = 0;
  airframe.voice(def.sound);
  return me;
}

// Screen and feel timers that belong to the jet before this one.
function freshFeel(me) {
  S.lockT = 0; S.shake = 0; S.dmgFx = 0; S.black = 0; S.deadT = 0; S.ice = 0;
  S.me = me;
  S.focus = me;
  camQ.copy(me.q);
  V.uReset.value = 1;
}

export function spawnMe(slot = 0) {
  const n = Number.isFinite(slot) ? slot : 0;
  clearAll();
  const me = ownJet(S.skin);
  me.place(9000 - 60 * n, 3700 + 12 * n, 14000 + 70 * n, HEADING, 245);
  S.planes.push(me);
  freshFeel(me);
  S.cleared = 0;
  S.fade = 1; S.fadeTo = 1; S.fadeFn = null;
  return me;
}

function wingman(def, skin, id, name) {
  const p = new Plane(false, skin, def.id);
  p.id = id;
  p.name = name;
  p.aiAlly = true;
  stock(p, 4);
  return p;
}

// Up to two AI wingmen off the player's wing.
export function addWing(n = 0) {
  const me = S.me;
  const out = [];
  if (!me) return out;
  const count = Math.max(0, Math.min(WING.length, Math.floor(Number(n) || 0)));
  const def = craft(S.wing || me.craft.id);
  const fx = Math.sin(HEADING), fz = -Math.cos(HEADING);
  for (let i = 0; i < count; i++) {
    const [id, name, side] = WING[i];
    const p = wingman(def, S.skin, id, name);
    p.place(me.pos.x - 40 * fx - 50 * side * fz, me.pos.y, me.pos.z - 40 * fz + 50 * side * fx, HEADING, 245);
    out.push(replace(p));
  }
  return out;
}

export function launch(slot = 0, wingmen = 0) {
  S.started = true;
  leave();
  initAudio();
  spawnMe(slot);
  addWing(wingmen);
  S.wave = 0;
  S.kills = 0;
  S.claimed = 0;
  S.lull = 3;
  S.order = 'free';
  const g = typeof links.byMode === 'function' ? links.byMode(S.gameId, net.on) : null;
  S.game = g;
  if (g) S.gameId = g.id;
  S.mode = 'play';
  emit('launch');
  if (g && typeof g.start === 'function') g.start();
  show(null);
  const hud = el('hud');
  if (hud) hud.hidden = false;
}

// Alone: the chosen game (or the one given) with two wingmen; a squad-only game falls
// back to the waves through the registry's choice.
export function start(id) {
  if (typeof id === 'string' && id) S.gameId = id;
  launch(0, 2);
}

// A spare jet on the runway of the base nearest the one that went down.
export function respawn() {
  const old = S.me;
  if (!old) return null;
  const b = nearest(old.pos);
  const me = ownJet(old.skin);
  const ref = S.cam && S.cam.position ? S.cam.position : old.pos;
  world(b, 0, 0, HB + gearH(me), ref, me.pos);
  me.lb = b;
  replace(me);
  if (S.planes.indexOf(old) >= 0 && old.id !== me.id) {
    dispose(old);
    S.planes.splice(S.planes.indexOf(old), 1);
  }
  freshFeel(me);
  lineUp();
  call('Tower', "Spare jet's ready. Cleared for takeoff.", PRI);
  return me;
}

const kills = (n) => n + ' kill' + (n === 1 ? '' : 's');
const text = (v) => (typeof v === 'string' && v ? v : '');

// The result screen: the result's own title and text, else what the flight came to.
export function end(result) {
  S.mode = 'over';
  const r = result && typeof result === 'object' ? result : null;
  const g = S.game;
  let body = r ? text(r.text) : '';
  if (!body) {
    if (g && (g.id === 'waves' || g.rules === 'waves')) {
      body = 'Reached wave ' + S.wave + '. Your best is ' + kills(S.best) + '.';
    } else if (net.on) body = 'The whole squad went down.';
  }
  const title = el('otitle'), o = el('otext'), ok = el('ok');
  if (title) title.textContent = (r && text(r.title)) || 'Shot down';
  if (o) o.textContent = body;
  if (ok) ok.textContent = kills(S.kills) + (S.claimed > 0 ? ', ' + S.claimed + ' called' : '') + '.';
  show('over');
  clearComms();
}

export function pause(on) {
  if (on) {
    if (S.mode !== 'play') return false;
    S.mode = 'pause';
    for (const k of Object.keys(key)) delete key[k];
    show('pause');
    return true;
  }
  if (S.mode !== 'pause') return false;
  S.mode = 'play';
  show(null);
  // The next frame only notes the time, so no long step follows the pause.
  S.last = 0;
  return true;
}

// A fresh jet for a missing AI wingman, back near the fight (or over the base while
// the player is on the ground).
export function revive(p) {
  const me = S.me;
  if (!p || !me) return null;
  const n = wingman(p.craft, p.skin, p.id, p.name);
  if (me.gs) {
    const b = nearest(me.pos);
    world(b, 600, p.id === 'a1' ? 200 : -200, HB + 900, me.pos, n.pos);
    n.place(n.pos.x, n.pos.y, n.pos.z, b.h, 230);
  } else {
    const h = headingOf(me.f);
    const fx = Math.sin(h), fz = -Math.cos(h);
    n.place(me.pos.x - 700 * fx - 90 * fz, me.pos.y + 120, me.pos.z - 700 * fz + 90 * fx, h, 250);
  }
  replace(n);
  call(n.name, "I'm back in the fight.", BACK);
  return n;
}

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Tower', pack: 'core', words: ["Spare jet's ready. Cleared for takeoff."] },
  ...WING.map(([, voice]) => ({ voice, pack: 'core', twice: true, words: ["I'm back in the fight."] })),
]);
