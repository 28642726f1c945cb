// Starting and stopping replays and films: after a fight the best kills re-flown, the
// captions by damage kind, and the way back to the game. Both ways go through the
// fade: the world is swapped while the picture is black.
import { S, rec, av, camQ } from '../core/state.js';
import { ask } from '../core/plug.js';
import { Replay } from './replay-director.js';
import { Plane } from '../sim/plane.js';
import { ARMS, arm } from '../arms/index.js';
import * as look from '../arms/look.js';
import { build } from '../arms/kit.js';
import { clearMunitions } from '../arms/sim.js';
import { sfx } from '../audio/audio.js';
import { clearComms } from '../audio/comms.js';
import { V } from '../render/clouds.js';
import { links } from '../modes/session.js';

// The replay caption by damage kind (no inherited names: a kind is only one of these).
export const HOW = Object.assign(Object.create(null), {
  gun: 'Cannon', missile: 'Missile', blast: 'Blast', beam: 'Beam', emp: 'Pulse', fire: 'Fire',
  avalanche: 'Avalanche', crash: 'Flew into the mountain',
});

const USABLE = 60;   // a clip needs more frames than this to be shown
const NAME = 24;     // characters of a shooter's name in the caption
const NO_ONE = -99;

function el(id) {
  if (typeof links.el === 'function') return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}

function planeOf(id) {
  const l = S.planes;
  for (let i = 0; i < l.length; i++) if (l[i] && l[i].id === id) return l[i];
  return null;
}

// ---- The replay's context ---------------------------------------------------------------

// A weapon by id or index, or null for one this page does not know.
function known(id) {
  if (typeof id === 'number') {
    const a = Number.isInteger(id) ? ARMS[id] : undefined;
    return a && !a.bad ? a : null;
  }
  if (typeof id !== 'string') return null;
  const a = arm(id);
  return a && a.id === id ? a : null;
}

const skin = (id) => {
  const p = planeOf(id);
  return p && typeof p.skin === 'string' ? p.skin : S.me && S.me.skin ? S.me.skin : S.skin;
};

// A copy of plane `id`: the same aircraft, scheme and loadout as the plane in the world
// (a plain jet of its recorded side when that plane is gone).
function make(id, side) {
  const p = planeOf(id);
  const foe = p ? !!p.foe : side !== 0 && side !== false;
  const body = p && p.craft ? p.craft.id : undefined;
  const load = p && p.arms && p.arms.load && typeof p.arms.load === 'object' && Object.keys(p.arms.load).length
    ? { ...p.arms.load } : undefined;
  const c = new Plane(foe, skin(id), body, load);
  c.name = p && typeof p.name === 'string' ? p.name.slice(0, NAME) : '';
  return c;
}

function missile(a, what = 'model') {
  return build(a || arm('heat'), undefined, what);
}

// The strip's text for the clip now playing: "2 of 3   Cannon: you".
export function caption(rep) {
  const c = (rep && rep.c) || {};
  const count = rep && Array.isArray(rep.reel) ? rep.reel.length : 0;
  let s = count > 1 ? (rep.n + 1) + ' of ' + count + '   ' : '';
  s += (typeof c.title === 'string' && c.title ? c.title.slice(0, NAME) : '') || HOW[c.how] || 'Kill';
  const by = c.by !== undefined && c.by !== NO_ONE ? planeOf(c.by) : null;
  if (by) s += ': ' + (by === S.me ? 'you' : typeof by.name === 'string' ? by.name.slice(0, NAME) : '');
  return s;
}

// What a replay is made with, from the shared state as it is now.
export function context() {
  return {
    Plane, scene: S.scene, fxs: S.fxs, parts: S.parts, trc: S.trc, cam: S.cam, sfx, env: S.env,
    skin, make, arm: known, look, missile, caption,
  };
}

// ---- Beginning and stopping -------------------------------------------------------------

let pending = null;   // the fade action of a begin under way
let stopping = null;  // the replay being stopped

// Hides the world for a replay: planes, flames and trails, munitions, sparks, beams,
// rounds, debris, avalanches and particles.
function hideWorld() {
  for (const p of S.planes) {
    if (p.J && p.J.root) p.J.root.visible = false;
    if (p.pl) for (const m of p.pl) m.visible = false;
    if (p.tr) for (const t of p.tr) t.clear();
    if (p.con) p.con.clear();
    if (p.shine) p.shine.visible = false;
  }
  clearMunitions();
  look.clearSparks();
  look.clearBeams();
  S.bullets.length = 0;
  for (const d of S.debris) if (d && d.big && d.o && d.o.parent) d.o.parent.remove(d.o);
  S.debris.length = 0;
  av.l.length = 0;
  if (S.parts) S.parts.n = 0;
}

function showWorld() {
  for (const p of S.planes) {
    if (p.gone || p.away) continue;
    if (p.J && p.J.root) p.J.root.visible = true;
    if (p.shine) p.shine.visible = true;
  }
}

// After the fade-out: the replay made, kept on the state, the mode "replay".
function begin(make, after) {
  const me = S.me;
  const fn = () => {
    if (pending !== fn) return;
    pending = null;
    // A launch since the fade began: that flight goes on.
    if (S.me !== me || S.rep || S.mode === 'replay') return;
    hideWorld();
    let rep = null;
    try { rep = make(context()); } catch (err) { console.error('replay not started:', err); }
    if (!rep || typeof rep.step !== 'function') { showWorld(); return; }
    rep.from = S.mode;
    rep.back = typeof after === 'function' ? after : null;
    S.mode = 'replay';
    S.rep = rep;
    if (rep.back && typeof links.show === 'function') links.show(null);
    clearComms();
    const panel = el('replay'), text = el('rtext');
    if (panel) panel.hidden = rep.caption === '';
    if (text) text.textContent = '';
  };
  pending = fn;
  S.fadeTo = 0;
  S.fadeFn = fn;
}

const fading = () => pending !== null && S.fadeFn === pending;

// After a fight: the film, else a plain replay of the best clips. Refused (and the
// clips dropped) with replays off, no clip to show, the jet on the ground or down, or
// the game not in play.
export function startReplay() {
  if (fading()) return false;
  pending = null;
  const me = S.me;
  const usable = rec.clips.filter((c) => c && Array.isArray(c.f) && c.f.length > USABLE);
  const ok = S.replays !== false && usable.length > 0 && !!me && me.alive && !me.gs && S.mode === 'play' && !S.rep;
  rec.reset();
  if (!ok) return false;
  begin((ctx) => {
    const film = ask('film', ctx, usable);
    return film && typeof film.step === 'function' ? film : new Replay(usable, rec, ctx);
  }, null);
  return true;
}

// A film not about this moment, made by `make` (context → replay), then `after`.
export function playFilm(make, after) {
  if (typeof make !== 'function' || fading() || S.rep) return false;
  begin(make, after);
  return true;
}

// Ends the replay and goes back, once: later calls while it stops do nothing.
export function stopReplay() {
  const rep = S.rep;
  if (!rep) { stopping = null; return; }
  if (stopping === rep && !rep.disposed) return;
  stopping = rep;
  const fn = () => {
    if (stopping === rep) stopping = null;
    // A launch disposed it meanwhile: nothing is left to go back from.
    if (S.rep !== rep) return;
    finish(rep);
  };
  S.fadeTo = 0;
  S.fadeFn = fn;
}

function finish(rep) {
  try { rep.dispose(); } catch (err) { console.error(err); }
  ask('filmOver', rep);
  S.rep = null;
  if (S.parts) S.parts.n = 0;
  S.mode = typeof rep.from === 'string' && rep.from && rep.from !== 'replay' ? rep.from : 'play';
  const panel = el('replay');
  if (panel) panel.hidden = true;
  showWorld();
  S.focus = S.me;
  if (S.me) camQ.copy(S.me.q);
  V.uReset.value = 1;
  if (typeof rep.back === 'function') {
    try { rep.back(); } catch (err) { console.error(err); }
  }
}
