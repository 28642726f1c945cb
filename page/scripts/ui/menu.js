// Panels and menus: which panel shows, the paint-scheme tabs and game cards, option
// buttons turned into settings, and the page's keyboard and window handlers.
import { S, key, hit, net, store, $ } from '../core/state.js';
import { random } from '../core/math.js';
import { SETS, SKINS, byId, thumb } from '../skins/index.js';
import { modes } from '../modes/index.js';
import { PADKEYS } from './pad.js';
import { levels, setLevels, initAudio, sfx } from '../audio/audio.js';
import { setVoice } from '../audio/comms.js';
import { air } from '../sim/air.js';
import { spawnMe, start, pause, links } from '../modes/session.js';
import { stopReplay } from '../features/replays.js';
import { openFilms } from '../film/index.js';
import * as room from '../net/room.js';
import { coop } from '../net/coop.js';
import { size, input, notices } from '../render/frame.js';
import * as hall from './hall.js';
import { lobbyUi, mic, sq } from './lobby.js';
import { syncHangar } from './hangar.js';

export const TABS = Object.freeze(['menu', 'squad', 'hangar', 'films', 'setup']);
const PANELS = Object.freeze(['pause', 'over', 'take', 'last']);

// ---- Panels ------------------------------------------------------------------

const laidOut = (e) => e.getClientRects().length > 0;

function firstButton(panel) {
  for (const b of panel.querySelectorAll('[data-first]')) if (!b.disabled && laidOut(b)) return b;
  return null;
}

// The first panel showing, in page order.
function shownPanel() {
  for (const p of document.getElementsByClassName('panel')) if (!p.hidden) return p;
  return null;
}

let tab = 'menu';

export function show(id) {
  const home = TABS.includes(id);
  $('home').hidden = !home;
  for (const p of TABS) $(p).hidden = p !== id;
  for (const p of PANELS) $(p).hidden = p !== id;
  const any = id !== null && id !== undefined;
  $('radio').hidden = any;
  $('tips').hidden = any;
  $('tags').hidden = !home;
  if (home) {
    tab = id;
    S.mode = net.on ? 'squad' : 'demo';
    hall.look(id);
    for (const b of $('tabs').children) b.setAttribute('aria-selected', String(b.dataset.tab === id));
    if (id === 'hangar') syncHangar();
    lobbyUi();
  }
  const panel = home ? $('home') : any ? $(id) : null;
  const b = panel && firstButton(panel);
  if (b) b.focus({ preventScroll: true });
  slowLine();
}

// ---- The slow-machine notice -------------------------------------------------------

// The median frame time (ms) while the game runs slow where the tuning can do no more, else 0.
let slowMs = 0;

// The notice's words: how slow, and what a capped frame does to the world's speed.
export function slowText(ms) {
  const fps = 1000 / ms, speed = Math.min(1, 50 / ms);
  const f = fps < 10 ? fps.toFixed(1) : String(Math.round(fps));
  return `The game is running slow here: ${f} frames a second, the world at ${Math.round(speed * 100)} % speed.`;
}

// Shown over a panel (the HUD owns the screen in flight) while slow, unless the
// player turned it away or already flies on Low.
function slowLine() {
  const el = $('slow');
  if (!el) return;
  const on = slowMs > 0 && S.quality !== 'low' && !store.get('slowx', false) && !!shownPanel();
  if (on) $('slowt').textContent = slowText(slowMs);
  el.hidden = !on;
}

function onSlow(ms) {
  slowMs = Number.isFinite(ms) && ms > 0 ? ms : 0;
  slowLine();
}

function dismissSlow() {
  store.set('slowx', true);
  slowLine();
}

// The flight control shows its panels through the menus.
links.show = show;

export function openTab(id) {
  show(id);
  if (id === 'films') openFilms();
}

// ---- Options -------------------------------------------------------------------

// The value each option group marks now, as its buttons' text values.
function current(o) {
  switch (o) {
    case 'df': return S.diff;
    case 'as': return S.assist;
    case 'inv': return S.invert;
    case 'air': return air.level;
    case 'q': return S.quality;
    case 'vw': return S.view;
    case 'vo': return S.voice;
    case 'rp': return S.replays;
    case 'sk': return S.skin;
    case 'gm': return S.gameId;
    case 'tm': return S.team;
    case 'wx': return S.wx;
    case 'snd': return levels.on;
    case 'vol': case 'vfx': case 'vvo': case 'vmu': return levels[o];
    default: return undefined;
  }
}

const same = (value, v) => (typeof v === 'number' ? Number(value) === v : String(v) === value);

export function syncOpts() {
  for (const g of document.querySelectorAll('[data-o]')) {
    const v = current(g.dataset.o);
    for (const b of g.children) if (b.tagName === 'BUTTON') b.setAttribute('aria-pressed', String(same(b.value, v)));
  }
  $('skn').textContent = byId(S.skin).name;
}

const LEVEL = ['0', '0.25', '0.5', '0.75', '1'];
const CHOICES = {
  df: ['0', '1', '2'], vw: ['0', '1'], tm: ['0', '1'], q: ['auto', 'low', 'high', 'ultra'],
  air: ['calm', 'normal', 'wild'], wx: ['auto', 'day', 'storm', 'night', 'tempest'],
  as: ['true', 'false'], inv: ['true', 'false'], vo: ['true', 'false'], rp: ['true', 'false'], snd: ['true', 'false'],
  vol: LEVEL, vfx: LEVEL, vvo: LEVEL, vmu: LEVEL,
};

// One option button: the setting changes and is kept.
export function option(o, v) {
  if (CHOICES[o] && !CHOICES[o].includes(v)) return;
  switch (o) {
    case 'df': S.diff = Number(v); store.set('df', S.diff); break;
    case 'as': S.assist = v === 'true'; store.set('as', S.assist); break;
    case 'inv': S.invert = v === 'true'; store.set('inv', S.invert); break;
    case 'rp': S.replays = v === 'true'; store.set('rp', S.replays); break;
    case 'vo': S.voice = v === 'true'; store.set('vo', S.voice); setVoice(S.voice); break;
    case 'wx': S.wx = v; store.set('wx', v); break;
    case 'vw': S.view = Number(v); store.set('vw', S.view); break;
    case 'gm': if (!modes.some((m) => m.id === v)) return; S.gameId = v; store.set('gm', v); break;
    case 'air': air.level = v; store.set('air', v); break;
    case 'q': S.quality = v; store.set('q', v); if (S.R) size(); break;
    case 'sk': if (!SKINS.some((s) => s.id === v)) return; S.skin = v; store.set('sk', v); refit(); break;
    case 'snd': setLevels({ on: v === 'true' }); store.set('snd', levels.on); break;
    case 'vol': case 'vfx': case 'vvo': case 'vmu': setLevels({ [o]: Number(v) }); store.set(o, Number(v)); break;
    case 'tm': S.team = Number(v); break;
    default: return;
  }
  syncOpts();
  if (!$('home').hidden) lobbyUi();
  slowLine();
}

// ---- Paint schemes and game cards ------------------------------------------------

function keyList(list, rows) {
  list.textContent = '';
  for (const [k, t] of rows) {
    const li = document.createElement('li'), kb = document.createElement('kbd'), s = document.createElement('span');
    kb.textContent = k;
    s.textContent = t;
    li.append(kb, s);
    list.append(li);
  }
}

let shownSet = null;

function showSet(set) {
  if (set === shownSet) return;
  shownSet = set;
  for (const b of $('sktabs').children) b.setAttribute('aria-pressed', String(b.dataset.set === set));
  const box = $('skins');
  box.textContent = '';
  const list = SKINS.filter((s) => s.set === set);
  for (const s of list) {
    const b = document.createElement('button'), c = document.createElement('canvas'), n = document.createElement('span');
    b.value = s.id;
    c.width = 224;
    c.height = 144;
    n.textContent = s.name;
    b.append(c, n);
    box.append(b);
  }
  syncOpts();
  // One preview a timer tick, so the pane opens at once; a newer set stops the round.
  let i = 0;
  const next = () => {
    if (shownSet !== set || i >= list.length) return;
    const b = box.children[i];
    thumb(b.firstChild, list[i++]);
    setTimeout(next, 0);
  };
  setTimeout(next, 0);
}

// Any scheme but the one flown now.
export function surprise(now = S.skin, list = SKINS, rnd = random) {
  const pool = list.filter((s) => s.id !== now);
  return pool[Math.min(pool.length - 1, Math.floor(rnd() * pool.length))];
}

function surpriseMe() {
  const s = surprise();
  if (!s) return;
  showSet(s.set);
  for (const b of $('skins').children) if (b.value === s.id) { b.click(); return; }
}

export function buildSkins() {
  keyList($('padbox'), PADKEYS);
  keyList($('p2'), PADKEYS);
  const tabs = $('sktabs');
  tabs.textContent = '';
  for (const set of SETS) {
    // A set with no schemes yet gets no tab.
    if (!SKINS.some((s) => s.set === set)) continue;
    const b = document.createElement('button');
    b.className = 'btn small';
    b.dataset.set = set;
    b.textContent = set;
    tabs.append(b);
  }
  const r = document.createElement('button');
  r.className = 'btn small';
  r.dataset.set = '*';
  r.textContent = 'Surprise me';
  tabs.append(r);
  shownSet = null;
  showSet(byId(S.skin).set);
}

export function buildModes() {
  const box = $('modes');
  box.textContent = '';
  for (const m of modes) {
    const b = document.createElement('button'), name = document.createElement('b'), s = document.createElement('span');
    b.value = m.id;
    name.textContent = m.name;
    s.textContent = m.short;
    b.append(name, s);
    box.append(b);
  }
}

// ---- Flight and menus -------------------------------------------------------------

export function toMenu() {
  net.phase = 'lobby';
  if (!net.on) S.gameId = store.get('gm', 'last');
  if (S.rep) stopReplay();
  spawnMe();
  $('replay').hidden = true;
  show(net.on ? 'squad' : 'menu');
}

export function toSquad() {
  spawnMe();
  show('squad');
}

// A new jet behind the menu where the old one flew, keeping the camera's orbit.
export function refit() {
  if (S.mode !== 'demo' || !S.me) return;
  const old = S.me, orbit = S.orbit;
  const pos = old.pos.clone(), q = old.q.clone(), vel = old.vel.clone(), sp = old.sp;
  const me = spawnMe();
  me.pos.copy(pos);
  me.q.copy(q);
  if (me.axes) me.axes();
  me.vel.copy(vel);
  me.sp = sp;
  S.orbit = orbit;
  S.mode = 'demo';
}

function pauseGame() {
  pause(true);
  if (S.mode === 'pause') show('pause');
}

function resume() {
  if (S.mode !== 'pause') return;
  pause(false);
  if (S.mode !== 'pause') show(null);
}

function toggleView() {
  S.view = S.view ? 0 : 1;
  store.set('vw', S.view);
  syncOpts();
}

function cycleVision() {
  S.vision = ((S.vision | 0) + 1) % 3;
  sfx.squelch(0.6);
}

export function press(code) {
  hit[code] = true;
  key[code] = true;
  if (S.mode !== 'play') return;
  if (code === 'Digit4' && S.cleared) hit.KeyN = true;
  else if (code === 'KeyP') { delete key.KeyP; pauseGame(); }
  else if (code === 'KeyC') toggleView();
  else if (code === 'KeyT') cycleVision();
}

// The gamepad in menus.
export function nav(a) {
  const panel = shownPanel();
  if (!panel) return;
  const home = panel.id === 'home';
  if (a === 'left' || a === 'right') {
    if (!home) return;
    const i = TABS.indexOf(tab);
    openTab(TABS[(i + (a === 'right' ? 1 : TABS.length - 1)) % TABS.length]);
    return;
  }
  if (a === 'back' || a === 'menu') {
    if (S.mode === 'pause') resume();
    else if (home) openTab('menu');
    return;
  }
  const list = [...panel.querySelectorAll('button, summary')].filter((e) => !e.disabled && laidOut(e));
  const now = document.activeElement;
  if (a === 'ok') {
    const b = list.includes(now) ? now : firstButton(panel);
    if (!b) return;
    const at = list.indexOf(b);
    b.click();
    if (!panel.hidden) {
      const again = [...panel.querySelectorAll('button, summary')].filter((e) => !e.disabled && laidOut(e));
      const e = again[Math.min(Math.max(at, 0), again.length - 1)];
      if (e) e.focus({ preventScroll: true });
    }
    return;
  }
  if ((a === 1 || a === -1) && list.length) {
    const i = list.indexOf(now);
    const j = i < 0 ? (a > 0 ? 0 : list.length - 1) : (i + a + list.length) % list.length;
    list[j].focus({ preventScroll: true });
    list[j].scrollIntoView({ block: 'nearest' });
  }
}

// ---- Clicks -----------------------------------------------------------------------

function copyCode(b) {
  const done = () => { b.textContent = 'Copied'; };
  try {
    const c = navigator.clipboard;
    if (c && c.writeText) c.writeText(net.code).then(done, () => {});
  } catch {
    // No clipboard here: the button still comes back.
  }
  setTimeout(() => { b.textContent = 'Copy'; }, 1500);
}

function again() {
  if (!net.on) { start(S.gameId); return; }
  net.phase = 'lobby';
  if (!net.host || !coop()) toSquad();
}

function action(a, b) {
  switch (a) {
    case 'mic': mic(true); break;
    case 'play': if (!net.on) start(S.gameId); else if (net.host) coop(); break;
    case 'resume': resume(); break;
    case 'quit': toMenu(); break;
    case 'watch': show(null); break;
    case 'copy': copyCode(b); break;
    case 'create': sq('create'); break;
    case 'join': sq('join', $('jc').value); break;
    case 'leave': room.leave(); break;
    case 'again': again(); break;
    case 'low': option('q', 'low'); dismissSlow(); break;
    case 'slowx': dismissSlow(); break;
    default: break; // "update" is the bridge's; the films' buttons are the film library's
  }
}

function onClick(e) {
  const b = e.target.closest && e.target.closest('button');
  if (!b || b.disabled) return;
  const group = b.parentElement && b.parentElement.closest('[data-o]');
  if (b.dataset.tab) openTab(b.dataset.tab);
  else if (b.dataset.a) { action(b.dataset.a, b); b.blur(); }
  else if (b.dataset.set !== undefined) { if (b.dataset.set === '*') surpriseMe(); else showSet(b.dataset.set); }
  else if (b.dataset.join) sq('join', b.dataset.join);
  else if (group && b.parentElement === group) option(group.dataset.o, b.value);
}

// ---- Keys and the window --------------------------------------------------------------

const ARROWS = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };
let toastT = 0, tipsT = 0;

function toggleSound() {
  setLevels({ on: !levels.on });
  store.set('snd', levels.on);
  syncOpts();
  const t = $('snd');
  t.textContent = levels.on ? 'Sound on' : 'Sound off. M turns it back on';
  t.classList.add('on');
  clearTimeout(toastT);
  toastT = setTimeout(() => t.classList.remove('on'), 1600);
}

function toggleTips() {
  const t = $('tips');
  clearTimeout(tipsT);
  if (t.classList.contains('on')) { t.classList.remove('on'); return; }
  t.classList.add('on');
  tipsT = setTimeout(() => t.classList.remove('on'), 14000);
}

function fields(panel) {
  return [...panel.querySelectorAll('button, input, summary')].filter((e) => !e.disabled && laidOut(e));
}

function onKey(e) {
  if (e.metaKey || e.ctrlKey || e.altKey) return;
  const code = e.code, t = e.target;
  if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')) {
    if (code === 'Enter' || code === 'NumpadEnter') {
      e.preventDefault();
      if (t.id === 'jc') sq('join', t.value);
    }
    return;
  }
  if (code === 'KeyM') {
    if (!e.repeat) toggleSound();
    return;
  }
  if (S.mode === 'replay') {
    e.preventDefault();
    if (!e.repeat) hit[code] = true;
    return;
  }
  if (S.mode !== 'play') {
    if (S.mode === 'pause' && !e.repeat && (code === 'Escape' || code === 'KeyP')) {
      e.preventDefault();
      resume();
      return;
    }
    const panel = shownPanel();
    if (!panel) return;
    if (ARROWS[code]) {
      e.preventDefault();
      const list = fields(panel);
      if (!list.length) return;
      const i = list.indexOf(document.activeElement), d = ARROWS[code];
      const j = i < 0 ? (d > 0 ? 0 : list.length - 1) : (i + d + list.length) % list.length;
      list[j].focus();
    } else if ((code === 'Enter' || code === 'Space' || code === 'NumpadEnter') && !panel.contains(document.activeElement)) {
      const b = firstButton(panel);
      if (b) { e.preventDefault(); b.click(); }
    }
    return;
  }
  e.preventDefault();
  if (!e.repeat) hit[code] = true;
  key[code] = true;
  if (e.repeat) return;
  if (code === 'Escape' || code === 'KeyP') pauseGame();
  else if (code === 'KeyC') toggleView();
  else if (code === 'KeyT') cycleVision();
  else if (code === 'KeyH') toggleTips();
}

function onKeyUp(e) {
  delete key[e.code];
}

function releaseAll() {
  for (const k of Object.keys(key)) delete key[k];
}

function wake() {
  if (S.started) initAudio();
}

function onHidden() {
  const hidden = document.visibilityState === 'hidden';
  if (hidden) pauseGame();
  if (net.on) room.away(hidden);
}

function onResize() {
  clearTimeout(S.rz);
  S.rz = setTimeout(() => {
    S.rz = null;
    if (S.R && S.cam) size();
  }, 80);
}

let listening = false;

// The page's document and window handlers, attached once.
export function listen() {
  if (listening) return;
  listening = true;
  input.press = press;
  input.nav = nav;
  notices.slow = onSlow;
  document.addEventListener('click', onClick);
  document.addEventListener('keydown', onKey);
  document.addEventListener('keyup', onKeyUp);
  document.addEventListener('keydown', wake, true);
  document.addEventListener('pointerdown', wake, true);
  document.addEventListener('visibilitychange', onHidden);
  window.addEventListener('blur', () => { releaseAll(); pauseGame(); });
  window.addEventListener('pagehide', () => { if (net.on) room.leave(); });
  window.addEventListener('resize', onResize);
}
