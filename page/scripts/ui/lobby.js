// The Lobby tab and the play bar: who is in the squad, who leads, what game is
// shown and whether this page may start it; creating and joining squads; squad voice.
// Peer names and error texts reach the page as text only.
import { S, net, store, $ } from '../core/state.js';
import * as room from '../net/room.js';
import { byMode } from '../modes/index.js';
import { byId } from '../skins/index.js';
import * as ptt from '../audio/ptt.js';

const homeShown = () => !$('home').hidden;
const presence = (card) => (card && card.presence && typeof card.presence === 'object' ? card.presence : {});
const text = (v) => (typeof v === 'string' ? v : '');

// Why the play button cannot start the shown game, or '' when it can.
export function blocker(leading, inSquad, game, pilots) {
  if (!leading) return 'Waiting';
  if (inSquad && game.solo) return 'Solo only';
  if (!inSquad && game.squadOnly) return 'Needs a squad';
  if (inSquad && game.id === 'versus' && pilots < 2) return 'Needs two pilots';
  return '';
}

// The line under the play button.
export function waiting(leading, inSquad, leadInMatch, leadName, pilots) {
  if (!leading && leadInMatch) return 'A match is running. You join the next one.';
  if (!leading) return 'Waiting for ' + room.clean(leadName) + ' to start.';
  if (inSquad && pilots > 1) return 'Starts for all ' + pilots + ' of you.';
  return '';
}

// A pilot's role line in the squad list.
function role(card, lead, game) {
  const p = presence(card);
  if (game === 'versus') return p.tm === 1 ? 'Blue team' : 'Red team';
  if (lead && card.peer === lead.peer) return 'Leads the squad';
  if (p.ph === 'play') return 'In a match';
  return byId(text(p.k)).name;
}

function el(tag, cls, content) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (content !== undefined) e.textContent = content;
  return e;
}

function pilotRows(list, lead, game) {
  const ul = $('plist');
  ul.textContent = '';
  for (const card of list) {
    const p = presence(card);
    const li = el('li');
    const sw = el('span', 'sw');
    // The colour comes from our own scheme table, never from the peer's text.
    sw.style.background = byId(text(p.k)).sw;
    li.append(sw, el('span', 'nm', room.clean(p.n) + (card.sameTab ? ' (you)' : '')), el('span', 'role', role(card, lead, game)));
    ul.append(li);
  }
}

function openSquads() {
  const box = $('open');
  box.textContent = '';
  const list = room.squads();
  for (const s of list) {
    const b = el('button', 'btn', s.code + ': ' + s.who.join(', '));
    b.dataset.join = s.code;
    box.append(b);
  }
  $('opent').hidden = list.length === 0;
}

export function lobbyUi() {
  const home = homeShown();
  if (home) S.mode = net.on ? 'squad' : 'demo';
  const inSquad = net.on;
  const leading = !inSquad || net.host;
  const lead = inSquad ? room.hostPeer() : null;
  const lp = presence(lead);
  const list = inSquad ? room.pilots() : [];

  $('nolink').hidden = !(net.state === 'off' && !inSquad);
  $('nowait').hidden = net.state !== 'wait';
  $('sqout').hidden = !(net.state === 'ok' && !inSquad);
  $('sqin').hidden = !inSquad;
  const n = room.long(), jc = $('jc');
  jc.maxLength = n;
  jc.placeholder = 'ABCDEF'.slice(0, n);
  $('shareh').hidden = net.app;
  $('sharer').hidden = net.app;
  $('tn').textContent = inSquad ? String(list.length) : '';

  const chip = $('chipb');
  const cs = store.get('cs', '');
  chip.textContent = inSquad ? 'Squad ' + net.code : net.state === 'ok' ? 'Invite friends' : cs ? room.clean(cs) : '';
  chip.hidden = chip.textContent === '';

  const game = byMode(leading ? S.gameId : text(lp.g) || 'last');
  $('mname').textContent = game.name;
  $('mblurb').textContent = game.blurb;
  $('teams').hidden = !(inSquad && game.id === 'versus');
  for (const b of $('modes').children) {
    const m = byMode(b.value);
    b.disabled = !leading || (inSquad && !!m.solo) || (!inSquad && !!m.squadOnly);
    b.setAttribute('aria-pressed', String(m.id === game.id));
  }
  const why = blocker(leading, inSquad, game, list.length);
  const play = $('play');
  play.disabled = why !== '';
  play.textContent = why || 'Play';
  const inMatch = lp.ph === 'play';
  $('waitl').textContent = waiting(leading, inSquad, inMatch, text(lp.n), list.length);
  // Joining a running match belongs to the squad game; until then the guest waits here.
  if (!leading && inMatch && net.phase === 'lobby') return;
  if (!home) return;
  if (!inSquad) openSquads();
  else {
    $('code').textContent = net.code;
    pilotRows(list, lead, game.id);
  }
}

let voiceOn = false;

const MIC_DENIED = "The microphone isn't available. If you just allowed it, press the button again once the page reloads.";

// Any rejection as text: an Error's message, a plain string, or nothing at all.
export function why(err) {
  if (typeof err === 'string') return err;
  if (err && typeof err.message === 'string' && err.message) return err.message;
  if (err && err.code !== undefined && err.code !== null) return String(err.code);
  return '';
}

export async function mic(ask) {
  if (voiceOn) {
    voiceOn = false;
    ptt.disable();
    store.set('mic', false);
    $('micm').textContent = '';
    $('micb').textContent = 'Turn on squad voice';
    return;
  }
  if (ask) store.set('mic', true);
  try {
    await ptt.enable(room.voice);
    voiceOn = true;
    $('micb').textContent = 'Turn off squad voice';
    $('micm').textContent = 'Voice is on. Hold Z, or LB on a controller, to talk.';
  } catch (err) {
    const name = err && err.name;
    $('micm').textContent = name === 'NotAllowedError' || name === 'SecurityError' ? MIC_DENIED
      : name === 'NotFoundError' ? 'No microphone found.' : why(err);
  }
}

const SHOWN = /letters|available|full|updat/;

export async function sq(action, code) {
  if (store.get('mic', false) && !voiceOn) mic(false);
  const name = room.clean($('cs').value);
  $('cs').value = name;
  net.name = name;
  net.skin = S.skin;
  store.set('cs', name);
  const line = $('sqerr');
  line.textContent = net.app ? 'Connecting' : '';
  try {
    if (action === 'create') await room.create();
    else await room.join(code !== undefined ? code : $('jc').value);
    line.textContent = '';
  } catch (err) {
    const t = why(err);
    line.textContent = SHOWN.test(t) ? t : 'Could not join that squad. Check the code and try again.';
  }
  lobbyUi();
}
