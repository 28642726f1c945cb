// The head-up display's record and its frame: the warning, the page's flight lines
// (radio, talk, tips, ground panel), the record filled from the player's jet and
// changed by the plug-ins, the cockpit screens ten times a second, and the per-frame
// input of the sound mix. Drawing lives in the view module.
//
// One record is reused every frame: its entries come from pools, its lists are
// emptied, number texts are made again only when the number changes and the page's
// elements are written only when what they show changes.
import { Vector3 } from 'three';
import { S, net, rem, $ } from '../core/state.js';
import { each, ask } from '../core/plug.js';
import { clamp } from '../core/math.js';
import { groundH } from '../render/world.js';
import { HB, TD, nearest, local, world, pathY } from '../world/base.js';
import { FLIGHT } from '../aircraft/laws.js';
import { cautions } from '../sim/plane.js';
import { leadPoint } from '../sim/weapons.js';
import { other } from '../arms/warhead.js';
import { warnOf, burned, armsHud } from '../arms/hud.js';
import { mixArms, prime } from '../arms/sound.js';
import { air } from '../sim/air.js';
import { updateComms } from '../audio/comms.js';
import { updatePtt, ptt } from '../audio/ptt.js';
import { updateAudio } from '../audio/audio.js';
import { pad, lab } from './pad.js';
import { needy } from '../modes/common.js';
import {
  proj, sigQ, mmss, nm, initHud, sizeHud, drawHud, flickers, tools, hudSize,
} from './view.js';
import { drawScreens, seedScreens } from './screens.js';
import { layout, drawnRects } from './layout.js';

export { proj, sigQ, mmss, nm, initHud, sizeHud, drawHud, drawScreens, seedScreens, flickers, tools };

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
const tri = () => [0, 0, false];

// ---- The record ----------------------------------------------------------------

function entry() {
  return {
    s: tri(), d: 0, vc: 0, az: 0, sel: false, part: false, lit: false, name: '', claim: null, n: '',
    ref: null, _claim: { mine: false, t: 0, n: '' },
    // the drawing's own texts for this entry
    _nk: -1, _ns: '', _sk: -1, _ss: '', _vk: NaN, _vs: '', _ck: -1, _cw: '', _cs: '',
  };
}

export const HUD = {
  bore: tri(), fpm: tri(), pad: false, bank: 0, pitch: 0, ppd: 0, kts: 0, mach: 0, g: 1, alt: 0, agl: 0, hdg: 0,
  burn: false, brake: false, gear: false, gnd: false,
  targets: [], friends: [], lock: 0, lockP: 0, noLock: '',
  lead: null, rng: 0, hot: false, arms: null, ammo: 0, msl: 0, flr: 0, wave: 0, kills: 0, hp: 100,
  warn: '', warnSub: '', mslDir: null, hitT: 0, t: 0,
  base: { s: tri(), d: 0, vc: 0, az: 0, need: false, name: '', here: false },
  gates: [], marks: [], timers: [], caution: [], mode: '', hidden: '', hiddenText: '', hudBad: false, sys: null,
};
const LEAD = tri();
const T_POOL = [], F_POOL = [], G_POOL = [], M_POOL = [];
const TIMER = [];
for (let i = 0; i < 4; i++) TIMER.push(['', '']);
for (let i = 0; i < 11; i++) G_POOL.push({ a: 0, p: [tri(), tri(), tri(), tri()] });

// This frame's record, or null when the frame drew none (no HUD, bare markers only).
let shown = null;
export const hudData = () => shown;

// ---- Scratch ---------------------------------------------------------------------

const _a = new Vector3(), _d = new Vector3(), _v = new Vector3(), _w = new Vector3();
const _l = { a: 0, r: 0 };

// Fills entry e for the thing at pos moving at vel, seen from plane me.
function place(e, me, pos, vel) {
  proj(pos, e.s);
  _d.subVectors(pos, me.pos);
  const d = _d.length();
  e.d = d;
  if (d > 1e-6) {
    _v.copy(vel || _w.set(0, 0, 0)).sub(me.vel);
    e.vc = -_v.dot(_d) / d;
  } else e.vc = 0;
  e.az = Math.atan2(_d.dot(me.r), _d.dot(me.f));
  if (!fin(e.vc)) e.vc = 0;
  if (!fin(e.az)) e.az = 0;
}

// ---- The page's elements -----------------------------------------------------------

const IDS = ['gs', 'gst', 'gsi', 'gsb', 'radio', 'talk', 'tips', 'keybox', 'padbox', 'k2', 'p2', 'tk', 'tp', 'padn'];
const els = {};
let doc = null;
const last = new Map();

function elements() {
  const d = globalThis.document;
  if (d === doc) return d ? els : null;
  doc = d;
  last.clear();
  for (const id of IDS) els[id] = d ? $(id) : null;
  els.track = els.gsb ? els.gsb.parentNode || null : null;
  return d ? els : null;
}

// Writes only on change; text goes in as a text node, never as markup.
function setText(el, s) {
  if (!el || last.get(el) === s) return;
  last.set(el, s);
  el.textContent = s;
}
const HID = new Map();
function setHidden(el, on) {
  if (!el || HID.get(el) === on) return;
  HID.set(el, on);
  el.hidden = on;
}
const CLS = new Map();
function setClass(el, name, on) {
  if (!el || !el.classList) return;
  let m = CLS.get(el);
  if (!m) { m = new Map(); CLS.set(el, m); }
  if (m.get(name) === on) return;
  m.set(name, on);
  el.classList.toggle(name, on);
}
const WIDTH = [];
const widthOf = (k) => WIDTH[k] || (WIDTH[k] = k + '%');
function setWidth(el, k) {
  if (!el || !el.style) return;
  const w = widthOf(Math.round(clamp(num(k, 0), 0, 1) * 1000) / 10);
  if (last.get(el.style) === w) return;
  last.set(el.style, w);
  el.style.width = w;
}

// Texts with pad button names, kept per text while the pad's use stays the same.
const PADS = new Map();
function padText(s) {
  if (typeof s !== 'string') return '';
  let t = PADS.get(s);
  if (t === undefined) {
    if (PADS.size > 200) PADS.clear();
    const l = lab(s);
    t = typeof l === 'string' ? l : s;
    PADS.set(s, t);
  }
  return t;
}

// ---- Cached texts ------------------------------------------------------------------

function slot() { return { a: NaN, b: NaN, s: '' }; }
const S_ENG = slot(), S_WAVE = slot(), S_LAND = slot(), S_SERV = slot(), S_HIDE = slot(), S_TALK = slot();
function cached(c, a, b, make) {
  if (c.a !== a || c.b !== b) { c.a = a; c.b = b; c.s = make(a, b); }
  return c.s;
}

// ---- The warning ---------------------------------------------------------------------

let nearestMsl = null, nearestD = Infinity;
const _m = new Vector3();

function incoming(me) {
  nearestMsl = null;
  nearestD = Infinity;
  const L = S.msls;
  for (let i = 0; i < L.length; i++) {
    const m = L[i];
    if (!m || m.tgt !== me || !m.pos || !warnOf(m.arm, me)) continue;
    const d = m.pos.distanceToSquared(me.pos);
    if (d < nearestD) { nearestD = d; nearestMsl = m; }
  }
  if (net.on && me.id !== undefined) {
    rem.forEach(remoteAt);
  }
}
function remoteAt(c) {
  const me = S.me;
  if (!c || !c.pos || c.tgt === 0 || c.tgt !== me.id || !warnOf(c.arm, me)) return;
  const d = c.pos.distanceToSquared(me.pos);
  if (d < nearestD) { nearestD = d; nearestMsl = c; }
}

function warning(h, me, own) {
  let w = '', sub = '', state = '';
  if (own && !me.gs) {
    if (me.pullUp) { w = 'PULL UP'; state = 'pull'; }
    const W = nearestMsl ? warnOf(nearestMsl.arm, me) : null;
    if (W) { w = W.title; sub = W.sub; state = 'msl'; } else if (burned()) {
      w = 'BEAM'; sub = 'break left or right, or get into cloud'; state = 'msl';
    } else if (!w) {
      const F = (me.craft && me.craft.flight) || FLIGHT;
      const stall = num(F.stall, FLIGHT.stall);
      if (me.sp < stall + 7 && !me.ldg) {
        w = 'TOO SLOW';
        sub = me.flame ? 'nose down to keep flying' : 'hold Shift for burner';
      } else if (me.flame || me.limp > 0) state = 'caution';
    }
  }
  S.lastWarn = state;
  h.warn = w;
  h.warnSub = w && sub ? padText(sub) : sub;
}

// ---- The page lines: talk, tips, pad, radio ---------------------------------------------

function talkLine(E) {
  const who = updatePtt();
  S.talker = typeof who === 'string' ? who : '';
  let s = '';
  if (ptt.talking) s = 'Transmitting';
  else if (S.talker) s = cached(S_TALK, 0, S.talker, talking);
  if (E) setText(E.talk, s);
}
const talking = (a, who) => who.slice(0, 40) + ' is talking';

function padSwap(E) {
  const on = !!pad.on;
  // The first frame on a page writes the lists' state once even without a change.
  if (on === S.padWas && (!E || HID.has(E.padn))) return;
  if (on !== S.padWas) PADS.clear();
  S.padWas = on;
  if (!E) return;
  const body = globalThis.document && globalThis.document.body;
  if (body) setClass(body, 'pad', on);
  setHidden(E.keybox, on); setHidden(E.padbox, !on);
  setHidden(E.k2, on); setHidden(E.p2, !on);
  setHidden(E.tk, on); setHidden(E.tp, !on);
  setHidden(E.padn, !on);
}

// ---- The ground panel -----------------------------------------------------------------

const SERV = [];
let ch = false, n = 0;
function put(v) { if (SERV[n] !== v) { SERV[n] = v; ch = true; } n++; }
function serviceInfo(me) {
  const rack = me.arms;
  ch = false; n = 0;
  put(Math.max(0, Math.round(num(me.hp, 0))));
  put(S.fadeTo ? 1 : 0);
  if (rack && Array.isArray(rack._all)) {
    for (let i = 0; i < rack._all.length; i++) put(Math.round(num(rack._all[i].left, 0)));
  } else { put(num(me.ammo, 0)); put(num(me.msl, 0)); put(num(me.flr, 0)); }
  if (SERV.length !== n) { SERV.length = n; ch = true; }
  if (!ch && S_SERV.s) return S_SERV.s;
  let s = 'Airframe ' + SERV[0] + '%';
  if (rack && Array.isArray(rack._all)) {
    for (let i = 0; i < rack._all.length; i++) {
      const g = rack._all[i], a = g.arm || {};
      s += '   ' + (a.name || a.short || a.id || '') + ' ' + SERV[2 + i];
    }
  } else s += '   Gun ' + SERV[2] + '   Missiles ' + SERV[3] + '   Flares ' + SERV[4];
  s += '. ' + (S.fadeTo ? 'Space to leave early.' : '');
  S_SERV.s = s;
  return s;
}

const servTitle = (k) => 'Repairing and reloading: ' + k + ' s';

function prompted() {
  if (S.mode !== 'play') return null;
  const p = ask('prompt');
  return p && typeof p === 'object' && typeof p.title === 'string' ? p : null;
}

function groundPanel(E, me, own, pr) {
  if (!E) return;
  const onGround = own && !!me.gs;
  setHidden(E.gs, !(onGround || pr));
  setClass(E.gs, 'low', !!pr);
  let title = '', info = '', bar = null;
  if (pr) {
    title = pr.title.slice(0, 120);
    info = typeof pr.info === 'string' ? pr.info.slice(0, 200) : '';
    bar = fin(pr.bar) ? pr.bar : null;
  }
  if (onGround) {
    const v = me.svc;
    if (me.gs === 'serv' && v) {
      const left = Math.max(0, Math.ceil(num(v.T, 0) - num(v.t, 0)));
      title = cached(S_SVT, left, 0, servTitle);
      info = serviceInfo(me);
      bar = clamp(num(v.t, 0) / Math.max(1e-6, num(v.T, 1)), 0, 1);
    } else {
      title = me.gs === 'to' ? 'Hold Shift to take off' : 'Rolling out. Hold Q to brake harder';
      info = '';
      bar = null;
    }
  }
  if (!onGround && !pr) return;
  setText(E.gst, padText(title));
  setText(E.gsi, padText(info));
  setHidden(E.track, bar === null);
  if (bar !== null) setWidth(E.gsb, bar);
}
const S_SVT = slot();

// ---- Bare markers ---------------------------------------------------------------------

const okPoint = (p) => !!p && fin(p.x) && fin(p.y) && fin(p.z);

function markPoints(list, me) {
  if (!Array.isArray(list)) return;
  for (let i = 0; i < list.length; i++) {
    const m = list[i];
    if (!m || typeof m !== 'object') continue;
    if (!okPoint(m.p)) { m.s = null; continue; }
    if (i >= M_POOL.length) M_POOL.push(tri());
    m.s = proj(m.p, M_POOL[i]);
    m.d = me && me.pos ? me.pos.distanceTo(m.p) : 0;
  }
}

function bareOf() {
  if (S.mode !== 'play') return null;
  const b = ask('bareHud');
  if (!b || typeof b !== 'object') return null;
  return b;
}

// ---- Filling the record ----------------------------------------------------------------

function fillTargets(h, me) {
  h.targets.length = 0;
  h.friends.length = 0;
  let nt = 0, nf = 0;
  const P = S.planes;
  for (let i = 0; i < P.length; i++) {
    const p = P[i];
    if (p === me || !p || !p.alive || p.gone || p.away || !p.pos) continue;
    if (other(p, me)) {
      if (nt === T_POOL.length) T_POOL.push(entry());
      const e = T_POOL[nt++];
      place(e, me, p.pos, p.vel);
      e.ref = p;
      e.sel = p === S.target;
      e.part = false;
      const g = p.arms && p.arms.gun;
      e.lit = p.lit > 0 || p.burn > 0.4 || !!(g && (g.on || g.was)) || !!p.gun;
      e.name = typeof p.label === 'string' && p.label ? p.label : '';
      claimOf(e, p, me);
      h.targets.push(e);
    } else {
      if (nf === F_POOL.length) F_POOL.push(entry());
      const e = F_POOL[nf++];
      place(e, me, p.pos, p.vel);
      e.ref = p;
      e.n = typeof p.name === 'string' ? p.name : '';
      h.friends.push(e);
    }
  }
  const Q = S.props;
  for (let i = 0; i < Q.length; i++) {
    const p = Q[i];
    if (!p || !p.alive || !p.lock || !p.pos || !other(p, me)) continue;
    if (nt === T_POOL.length) T_POOL.push(entry());
    const e = T_POOL[nt++];
    place(e, me, p.pos, p.vel);
    e.ref = p;
    e.sel = p === S.target;
    e.part = true;
    e.lit = p.lit > 0;
    e.name = typeof p.name === 'string' ? p.name : typeof p.label === 'string' ? p.label : '';
    e.claim = null;
    h.targets.push(e);
  }
}

function claimOf(e, p, me) {
  const c = p.claim;
  if (!c || typeof c !== 'object') { e.claim = null; return; }
  const k = e._claim;
  k.mine = c.by === me.id || c.by === 'me';
  k.t = num(c.t, 0);
  k.n = typeof c.name === 'string' ? c.name : '';
  e.claim = k;
}

function gunLead(h, me) {
  h.lead = null; h.rng = 0; h.hot = false;
  const t = S.target;
  if (!t || t.alive === false || !t.pos || me.gs) return;
  const g = me.arms && me.arms.gun;
  const a = g ? g.arm : null;
  if (g && (!a || a.kind !== 'gun')) return;
  const H = (a && a.hud) || {};
  const reach = num(H.reach, 1900) > 0 ? num(H.reach, 1900) : 0;
  const d = t.pos.distanceTo(me.pos);
  if (!(reach > 0) || !(d <= reach)) return;
  leadPoint(me, t, _a);
  h.lead = proj(_a, LEAD);
  h.rng = clamp(1 - d / reach, 0, 1);
  _d.subVectors(_a, me.pos);
  const l = _d.length();
  h.hot = d <= num(H.hot, 1200) && l > 1e-6 && _d.dot(me.f) / l > 0.9994;
}

function baseEntry(h, me) {
  const b = nearest(me.pos);
  world(b, 0, 0, HB, me.pos, _a);
  const e = h.base;
  place(e, me, _a, null);
  e.name = b.name;
  e.need = needy() || !!me.ldg || S.cleared > 0;
  // On the ground at it: the jet is there, no marker or distance to fly to.
  e.here = !!me.gs && e.d < 4000;
}

function gatesOf(h, me) {
  h.gates.length = 0;
  if (!me.ldg || me.gs) return;
  const b = me.lb || nearest(me.pos);
  local(b, me.pos, _l);
  let n = 0;
  for (let s = 500; s < 6200; s += 570) {
    const a = TD - s;
    if (a < _l.a) continue;
    const g = G_POOL[n++];
    const hw = 26 + 0.016 * s, hh = 14 + 0.01 * s;
    const c = pathY(a) + 9, lo = HB + 2;
    g.a = clamp(1 - s / 7000, 0.25, 0.9);
    proj(world(b, a, -hw, Math.max(lo, c - hh), me.pos, _v), g.p[0]);
    proj(world(b, a, hw, Math.max(lo, c - hh), me.pos, _v), g.p[1]);
    proj(world(b, a, hw, Math.max(lo, c + hh), me.pos, _v), g.p[2]);
    proj(world(b, a, -hw, Math.max(lo, c + hh), me.pos, _v), g.p[3]);
    h.gates.push(g);
  }
}

const engText = (k, landing) => 'ENGINES FAIL IN ' + mmss(k) + ': ' + (landing ? 'COMING HOME' : 'PRESS G TO LAND');
const WAVE_END = ['', '   G: LAND AND REARM', '   N: START NOW'];
const waveText = (k, v) => 'NEXT WAVE ' + mmss(k) + WAVE_END[v];
const landText = (i, assist) => (assist ? 'AUTOPILOT TO ' : 'LANDING AT ') + NAMES[i] + '   G: CANCEL';
const NAMES = [], BASE_NAMES = [];

function timer(h, i, text, c) {
  const t = TIMER[i];
  t[0] = padText(text);
  t[1] = c;
  h.timers.push(t);
}

function timers(h, me) {
  h.timers.length = 0;
  let n = 0;
  const aloft = !me.gs;
  if (me.flame) timer(h, n++, 'ENGINES OUT: GLIDE TO THE RUNWAY', 'red');
  else if (me.limp > 0) timer(h, n++, cached(S_ENG, Math.ceil(me.limp), me.ldg ? 1 : 0, engText), 'red');
  if (S.cleared > 0 && S.lull > 0) {
    const v = aloft && !me.ldg ? (needy() ? 1 : net.on && !net.host ? 0 : 2) : 0;
    timer(h, n++, cached(S_WAVE, Math.ceil(S.lull), v, waveText), 'amb');
  }
  const note = S.note;
  if (Array.isArray(note) && typeof note[0] === 'string' && note[0]) timer(h, n++, note[0].slice(0, 80), 'amb');
  if (me.ldg && aloft) {
    const b = me.lb || nearest(me.pos);
    let i = BASE_NAMES.indexOf(b.name);
    if (i < 0) { i = BASE_NAMES.push(b.name) - 1; NAMES.push(String(b.name).toUpperCase()); }
    timer(h, n++, cached(S_LAND, i, S.assist ? 1 : 0, landText), 'blue');
  }
}

const VISION = ['', 'THERMAL', 'NIGHT VISION'];
const hideText = (a, why) => 'HIDDEN: ' + why.slice(0, 40);

function fill(h, me, cp) {
  const cam = S.cam;
  _a.copy(me.f).multiplyScalar(4000).add(me.pos);
  proj(_a, h.bore);
  const sp = me.vel.length();
  if (sp > 1e-3) _a.copy(me.vel).multiplyScalar(4000 / sp).add(me.pos);
  else _a.copy(me.f).multiplyScalar(4000).add(me.pos);
  proj(_a, h.fpm);
  h.pad = S.padK > 0.02;
  h.bank = Math.atan2(-me.r.y, me.u.y);
  h.pitch = Math.asin(clamp(me.f.y, -1, 1));
  const fov = cam && cam.fov > 0 ? cam.fov : 60;
  h.ppd = hudSize().H / fov;
  h.kts = num(me.sp, 0) * 1.944;
  h.mach = num(me.sp, 0) / 325;
  h.g = num(me.g, 1);
  h.alt = me.pos.y * 3.281;
  h.agl = (me.pos.y - groundH(me.pos.x, me.pos.z)) * 3.281;
  h.hdg = (Math.atan2(me.f.x, -me.f.z) * 57.296 + 360) % 360;
  h.burn = me.burn > 0.5;
  h.brake = !!me.brake || me.brakeT > 0.5;
  h.gear = me.gearT > 0.5;
  h.gnd = !!me.gs;
  fillTargets(h, me);
  h.lock = me.lock === 2 ? 2 : me.lock === 1 ? 1 : 0;
  h.lockP = clamp(num(me.lockP, 0), 0, 1);
  h.noLock = typeof me.noLock === 'string' ? me.noLock : '';
  gunLead(h, me);
  h.arms = armsHud(me);
  const rack = me.arms;
  if (rack && Array.isArray(rack.groups)) {
    h.ammo = rack.gun ? num(rack.gun.left, 0) : 0;
    let m = 0, f = 0;
    for (let i = 0; i < rack.groups.length; i++) m += num(rack.groups[i].left, 0);
    for (let i = 0; i < rack.decoys.length; i++) f += num(rack.decoys[i].left, 0);
    h.msl = m; h.flr = f;
  } else { h.ammo = num(me.ammo, 0); h.msl = num(me.msl, 0); h.flr = num(me.flr, 0); }
  h.wave = num(S.wave, 0);
  h.kills = num(S.kills, 0);
  h.hp = num(me.hp, 0);
  h.mslDir = null;
  if (nearestMsl) {
    _d.subVectors(nearestMsl.pos, me.pos);
    const a = Math.atan2(_d.dot(me.r), _d.dot(me.f));
    h.mslDir = fin(a) ? a : null;
  }
  h.hitT = num(S.hitT, 0);
  h.t = num(S.time, 0);
  baseEntry(h, me);
  gatesOf(h, me);
  timers(h, me);
  h.marks.length = 0;
  h.caution.length = 0;
  const C = cautions(me);
  for (let i = 0; i < C.length; i++) h.caution.push(C[i]);
  h.mode = VISION[S.vision] || '';
  h.hidden = typeof S.hiddenBy === 'string' ? S.hiddenBy : '';
  h.hiddenText = h.hidden ? cached(S_HIDE, 0, h.hidden, hideText) : '';
  h.hudBad = !!(me.sys && me.sys.HUD < 1);
  h.sys = me.sys || null;
}

// ---- The page's lines in the layout ------------------------------------------------------

// The subtitle with the talk line, the prompt panel and the key strip sit in the boxes the
// HUD's layout leaves them, handed to the page's styles as variables when the size changes.
const VARS = ['--hud-m', '--hud-lw', '--hud-lh', '--hud-rw', '--hud-rh', '--hud-kx', '--hud-kw', '--hud-kh', '--hud-k'];
let placedW = 0, placedH = 0;
function placeLines() {
  const d = globalThis.document, root = d && d.documentElement;
  if (!root || !root.style || typeof root.style.setProperty !== 'function') return;
  const z = hudSize();
  if (z.W === placedW && z.H === placedH) return;
  placedW = z.W; placedH = z.H;
  const l = layout(z.W, z.H);
  const v = [l.m, l.left.w, l.left.h, l.right.w, l.right.h, l.keys.x, l.keys.w, l.keys.h];
  for (let i = 0; i < v.length; i++) root.style.setProperty(VARS[i], Math.round(v[i]) + 'px');
  root.style.setProperty('--hud-k', String(Math.round(l.k * 100) / 100));
}

// Every block on screen as { name: [x, y, w, h] } in CSS pixels: what the last frame
// drew on the canvas, and the page's lines that show; with the window's size and the
// middle zone kept clear for the jet and the warnings. For the test console.
const LINES = ['radio', 'talk', 'tips', 'gs'];
export function hudRects() {
  const z = hudSize(), l = layout(z.W, z.H);
  const out = { W: z.W, H: z.H, keep: [l.keep.x, l.keep.y, l.keep.w, l.keep.h], blocks: drawnRects() };
  const d = globalThis.document;
  for (const id of LINES) {
    const e = d && d.getElementById(id);
    if (!e || typeof e.getBoundingClientRect !== 'function' || e.hidden || e.closest('[hidden]')) continue;
    if (id === 'tips' && !e.classList.contains('on')) continue;
    const r = e.getBoundingClientRect();
    if (r.width > 0 && r.height > 0) out.blocks[id] = [r.x, r.y, r.width, r.height];
  }
  return out;
}

// ---- The frame -------------------------------------------------------------------------

const SCR = { x: null, tx: null };
let ownScreen = null;
// The cockpit's screen record, or until a cockpit has one a 768 x 256 canvas of our own.
function screens() {
  const c = S.cockpit;
  if (c && c.ctx) { SCR.x = c.ctx; SCR.tx = c.tex || null; return SCR; }
  if (!ownScreen) {
    const d = globalThis.document;
    const cv = d && typeof d.createElement === 'function' ? d.createElement('canvas') : null;
    if (cv) { cv.width = 768; cv.height = 256; }
    ownScreen = { x: cv && cv.getContext ? cv.getContext('2d') : null, tx: null };
  }
  return ownScreen;
}

export function hud(dt, cp) {
  dt = fin(dt) && dt > 0 ? dt : 0;
  const me = S.me;
  const own = S.mode === 'play' && !!me && me.alive;
  shown = null;
  // 1. incoming munitions, nearest first
  nearestMsl = null;
  if (own) incoming(me);
  // 2. the warning
  warning(HUD, me, own);
  const E = elements();
  placeLines();
  // 3. push to talk
  talkLine(E);
  // 4. tips
  S.tipT = num(S.tipT, 0) - dt;
  if (E) setClass(E.tips, 'on', S.tipT > 0 && S.mode === 'play' && !!me && me.alive && !me.gs);
  // 5. the pad's key lists
  padSwap(E);
  // 6. radio subtitles
  updateComms(dt, E ? E.radio : null, S.mode !== 'play');
  // 7. no HUD at all
  if (ask('noHud') !== undefined) {
    if (E) setHidden(E.gs, true);
    drawHud(null);
    return;
  }
  // 8, 9. the ground panel
  const pr = prompted();
  groundPanel(E, me, own, pr);
  // 10. bare markers only
  if (!own || me.gs === 'serv') {
    const b = bareOf();
    if (b) markPoints(b.marks, me);
    drawHud(null, b);
    return;
  }
  // 11-16. the record
  fill(HUD, me, cp);
  // 17. the plug-ins, then the marks' points
  each('hud', HUD);
  markPoints(HUD.marks, me);
  shown = HUD;
  drawHud(HUD);
  // 18. cockpit screens ten times a second
  if (cp) {
    S.scrT = num(S.scrT, 0) - dt;
    if (S.scrT < 0) {
      S.scrT = 0.1;
      drawScreens(screens(), HUD);
    }
  }
}

// ---- Sound --------------------------------------------------------------------------

function foe() { return { d: 0, vr: 0, x: 0, y: 0, z: 0, v: null }; }
const FOES = [foe(), foe(), foe(), foe()];
export const MIX = {
  speed: 60, thr: 0, burn: 0, G: 1, load: 0, rough: 0, hard: 0, low: 0, cockpit: false, gun: false, seek: 0,
  warn: '', foes: [], paused: false,
};
const NEAR = [null, null, null, null];
const ND = [Infinity, Infinity, Infinity, Infinity];

function nearestFour(list, me, cam) {
  for (let i = 0; i < 4; i++) { NEAR[i] = null; ND[i] = Infinity; }
  if (!Array.isArray(list) || !cam) return;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!p || p === me || !p.alive || p.gone || p.away || !p.pos) continue;
    const d = p.pos.distanceToSquared(cam.position);
    if (!(d < ND[3])) continue;
    let j = 3;
    while (j > 0 && ND[j - 1] > d) { ND[j] = ND[j - 1]; NEAR[j] = NEAR[j - 1]; j--; }
    ND[j] = d; NEAR[j] = p;
  }
}

export function sound(dt, cp) {
  const me = S.me, cam = S.cam;
  const rep = S.mode === 'replay' && S.rep ? S.rep : null;
  const list = rep ? rep.planes : S.planes;
  nearestFour(list, rep ? null : me, cam);
  MIX.foes.length = 0;
  if (cam) {
    cam.updateMatrixWorld();
    for (let i = 0; i < 4; i++) {
      const p = NEAR[i];
      if (!p) break;
      const e = FOES[i];
      _d.subVectors(p.pos, cam.position);
      e.d = _d.length();
      _v.copy(p.vel || _w.set(0, 0, 0));
      if (!rep && me && me.vel) _v.sub(me.vel);
      e.vr = e.d > 1e-6 ? -_v.dot(_d) / e.d : 0;
      _a.copy(p.pos).applyMatrix4(cam.matrixWorldInverse);
      e.x = _a.x; e.y = _a.y; e.z = _a.z;
      e.v = (p.craft && p.craft.sound) || null;
      if (!fin(e.vr)) e.vr = 0;
      MIX.foes.push(e);
    }
  }
  const own = !rep && !!me && me.alive;
  const airborne = own && S.mode === 'play' && !me.gs && !me.away;
  MIX.speed = own ? num(me.sp, 0) : 60;
  MIX.thr = own ? num(me.thr, 0) : 0;
  MIX.G = own ? num(me.g, 1) : 1;
  MIX.burn = own && !me.flame ? num(me.burn, 0) : 0;
  MIX.load = airborne ? num(air.load, 0) : 0;
  MIX.rough = airborne ? num(air.rough, 0) : 0;
  MIX.hard = airborne ? num(air.hard, 0) : 0;
  MIX.low = airborne ? clamp(1 - num(air.agl, 1e4) / 90, 0, 1) : 0;
  MIX.cockpit = !!cp;
  const g = me && me.arms && me.arms.gun;
  const loop = g && g.arm && g.arm.sound ? g.arm.sound.loop : null;
  MIX.gun = S.mode === 'play' && !!me && me.alive && !!g && !!g.on && loop === 'cannon';
  MIX.seek = S.mode === 'play' && me && me.alive ? (me.lock === 2 ? 2 : me.lock === 1 ? 1 : 0) : 0;
  MIX.warn = S.lastWarn || '';
  MIX.paused = S.mode === 'pause' && !net.on;
  updateAudio(fin(dt) ? dt : 0, MIX);
  mixArms(S.mode === 'play' && airborne);
  // Tried again each frame until it takes (the sound may not have started yet).
  const rack = me && me.arms;
  if (rack && rack !== S.primed && prime(rack)) S.primed = rack;
}

