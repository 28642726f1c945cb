// What the mission tests add to the headless world: a small fake of the page's
// elements (the result panel's texts, the HUD canvas), the panels the flight control
// shows, a squad of fake pilot cards, and a flight launched alone or in a squad.
import * as W from '../fixtures/world.js';
import { net, rec } from '../../../page/scripts/core/state.js';
import { links, start, launch } from '../../../page/scripts/modes/session.js';
import { link } from '../../../page/scripts/modes/index.js';

export { W };
export const { S } = W;

// Elements by id, made on first use; every one starts hidden and empty.
export const els = new Map();
export const el = (id) => {
  if (!els.has(id)) els.set(id, { id, hidden: true, textContent: '' });
  return els.get(id);
};
links.el = el;

// The panel ids shown, in order (null hides them all).
export const shown = [];
links.show = (id) => { shown.push(id); };
export const panel = () => (shown.length ? shown[shown.length - 1] : undefined);
export const result = () => ({ title: el('otitle').textContent, text: el('otext').textContent, ok: el('ok').textContent });

// n pilots in the squad, this page's own card first.
export function squad(n, { lead = true } = {}) {
  net.on = true;
  net.host = lead;
  net.id = 'peer0';
  net.name = 'Viper';
  net.peers = [];
  for (let i = 0; i < n; i++) net.peers.push({ peer: 'peer' + i, sameTab: i === 0, presence: { a: 1, n: 'P' + i } });
  link.lead = () => (lead ? null : 'peer1');
}

export function alone() {
  net.on = false;
  net.host = false;
  net.id = null;
  net.peers = [];
  link.lead = () => null;
}

// A fresh world, then a flight of game `id` launched alone (or, with pilots, in a squad
// as the link does: a slot and the wingmen).
export function fly(id = 'waves', { seed = 1, pilots = 0, lead = true, wingmen, height } = {}) {
  W.reset({ seed, mode: 'demo', height });
  shown.length = 0;
  for (const e of els.values()) { e.hidden = true; e.textContent = ''; }
  S.best = 0;
  S.pid = 1;
  S.gameId = id;
  if (pilots > 0) {
    squad(pilots, { lead });
    launch(0, wingmen === undefined ? Math.max(0, 3 - pilots) : wingmen);
  } else {
    alone();
    start();
  }
  return S.me;
}

// The enemies in the air.
export const foes = () => S.planes.filter((p) => p.foe && p.alive && !p.gone);

// Takes every enemy out of the fight without a kill for anybody.
export function clearSky() {
  for (const p of foes()) { p.alive = false; p.gone = true; }
}

// Holds every enemy where it is, so no computer pilot decides a test.
export function holdFoes() {
  for (const p of S.planes) if (p.foe) p.held = true;
}

// Fake best clips in the recorder.
export function clips(n = 1) {
  rec.clips.length = 0;
  for (let i = 0; i < n; i++) rec.clips.push({ score: 100 - i, f: [], e: [] });
}
