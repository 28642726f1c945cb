// The hangar pane: the aircraft a player may fly, their portraits and figures,
// the hardpoints and what hangs on each.
import { S, store, $ } from '../core/state.js';
import { craft, forPlayer } from '../aircraft/index.js';
import { portrait } from '../aircraft/build.js';
import { slots, choices, loadout, setArm, standard } from '../core/loadout.js';
import { arm } from '../arms/index.js';
import { cap } from '../core/math.js';

const EPS = 0.05;

// Each slot's place on the airframe, in slot order.
export function places(list) {
  const wings = [];
  const out = list.map((s, i) => {
    const fits = s.fits || [];
    if (fits.includes('gun')) return 'Gun';
    if (fits.includes('decoy')) return 'Decoys';
    const centre = s.ids.length < 2 && Math.abs(s.x || 0) <= EPS;
    const bay = fits.includes('bay');
    if (centre) return bay ? 'Bay' : 'Centre';
    if (bay) return 'Bays';
    wings.push(i);
    return null;
  });
  const n = wings.length;
  wings.forEach((at, k) => {
    if (n < 2) out[at] = 'Wings';
    else if (k === 0) out[at] = 'Wing tips';
    else if (k === n - 1) out[at] = 'Inner wings';
    else out[at] = n > 3 ? 'Wings ' + (k + 1) : 'Mid wings';
  });
  return out;
}

const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

// The six figures of an aircraft; undefined where it lacks the value.
export function figures(def) {
  const f = def.flight || {};
  const radar = def.signature ? num(def.signature.radar) : undefined;
  return {
    Speed: num(f.burner),
    Turning: num(f.pitch),
    Roll: num(f.roll),
    Toughness: def.hull ? num(def.hull.hp) : undefined,
    Stealth: radar === undefined ? undefined : 1 / (0.2 + radar),
    Hardpoints: Array.isArray(def.stations) ? def.stations.length : undefined,
  };
}

// Bar widths in percent, from the weakest to the strongest of the list.
export function bars(def, list) {
  const mine = figures(def), all = list.map(figures);
  const out = [];
  for (const name of Object.keys(mine)) {
    const v = mine[name];
    if (v === undefined) continue;
    const vs = all.map((x) => x[name]).filter((x) => x !== undefined);
    const lo = Math.min(...vs), hi = Math.max(...vs);
    const share = hi > lo ? (v - lo) / (hi - lo) : 0.6;
    out.push([name, 14 + 86 * share]);
  }
  return out;
}

let rebuild = () => {};
let slot = 0;
let drawnFor = null;  // the scheme the portraits show
let drawing = 0;      // bumped to stop an older round of portraits

function el(tag, cls, content) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (content !== undefined) e.textContent = content;
  return e;
}

function showSub(id) {
  for (const [tab, box] of [['hc', 'hcb'], ['hp', 'hpb'], ['hw', 'hwb']]) {
    $(tab).setAttribute('aria-pressed', String(tab === id));
    $(box).hidden = tab !== id;
  }
}

function refocus(box, value) {
  for (const b of $(box).children) if (b.value === value) { b.focus({ preventScroll: true }); return; }
}

function onClick(e) {
  const b = e.target.closest('button');
  if (!b) return;
  if (b.dataset.h) { showSub(b.dataset.h); return; }
  const box = b.parentElement && b.parentElement.id;
  if (box === 'hcraft') {
    const def = forPlayer().find((d) => d.id === b.value);
    if (!def) return;
    S.craft = def.id;
    store.set('cr', def.id);
    slot = 0;
    rebuild();
  } else if (box === 'hslots') {
    slot = Number(b.value) || 0;
  } else if (box === 'harms') {
    const list = slots(craft(S.craft));
    const s = list[slot];
    if (!s) return;
    const id = b.value === '' ? null : b.value;
    if (id !== null && !choices(s).some((a) => a.id === id)) return;
    setArm(s, id, S.craft);
    rebuild();
  } else if (b.id === 'hstd') {
    standard(S.craft);
    rebuild();
  } else return;
  syncHangar();
  if (box) refocus(box, b.value);
}

export function buildHangar(onRebuild) {
  if (typeof onRebuild === 'function') rebuild = onRebuild;
  const box = $('hcraft');
  box.textContent = '';
  for (const def of forPlayer()) {
    const b = el('button');
    b.value = def.id;
    const c = el('canvas');
    c.width = 220;
    c.height = 220;
    b.append(c, el('span', '', def.name));
    box.append(b);
  }
  $('hangar').addEventListener('click', onClick);
  showSub('hc');
}

function portraits() {
  if (drawnFor === S.skin) return;
  drawnFor = S.skin;
  const round = ++drawing, skin = S.skin;
  const buttons = [...$('hcraft').children];
  let i = 0;
  const next = () => {
    if (round !== drawing || skin !== S.skin || i >= buttons.length) return;
    const b = buttons[i++];
    try {
      portrait(b.firstChild, craft(b.value), skin);
    } catch (err) {
      console.error(err);
    }
    setTimeout(next, 0);
  };
  setTimeout(next, 0);
}

export function syncHangar() {
  const def = craft(S.craft);
  const list = slots(def);
  slot = Math.max(0, Math.min(list.length - 1, slot | 0));
  for (const b of $('hcraft').children) b.setAttribute('aria-pressed', String(b.value === def.id));
  portraits();
  $('hname').textContent = def.name;
  $('hrole').textContent = cap(def.role || '');
  $('hblurb').textContent = def.blurb || '';
  const hb = $('hbars');
  hb.textContent = '';
  for (const [name, w] of bars(def, forPlayer())) {
    const row = el('div'), track = el('s'), fill = el('i');
    fill.style.width = w.toFixed(1) + '%';
    track.append(fill);
    row.append(el('span', '', name), track);
    hb.append(row);
  }
  const L = loadout(def);
  const names = places(list);
  const hs = $('hslots');
  hs.textContent = '';
  list.forEach((s, i) => {
    const w = L[s.ids[0]];
    const b = el('button', 'btn small');
    b.value = String(i);
    b.setAttribute('aria-pressed', String(i === slot));
    b.append(el('b', '', names[i]), el('span', '', w ? arm(w).name : 'Empty'));
    hs.append(b);
  });
  const ha = $('harms');
  ha.textContent = '';
  const s = list[slot];
  if (!s) return;
  const fitted = L[s.ids[0]] || '';
  for (const a of choices(s)) {
    const b = el('button', 'btn small');
    b.value = a.id;
    b.setAttribute('aria-pressed', String(a.id === fitted));
    b.append(el('b', '', a.name), el('span', '', a.blurb || ''));
    ha.append(b);
  }
  if (!s.fits.includes('gun') && !s.fits.includes('decoy')) {
    const b = el('button', 'btn small');
    b.value = '';
    b.setAttribute('aria-pressed', String(fitted === ''));
    b.append(el('b', '', 'Empty'), el('span', '', 'Lighter, nothing to carry.'));
    ha.append(b);
  }
}
