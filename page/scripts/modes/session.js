// Flight control: clearing the world, placing the player's jet, launching, pausing
// and the result screen. Stand-in until the session is built: `spawnMe` places the
// player's jet for the flight behind the menu; launching, respawning and results
// only switch the mode.
import { S, key, net } from '../core/state.js';
import { each } from '../core/plug.js';
import { Plane } from '../sim/plane.js';
import { loadout } from '../core/loadout.js';
import { V } from '../render/clouds.js';

function dispose(p) {
  if (p && typeof p.dispose === 'function') {
    try { p.dispose(); } catch (err) { console.error(err); }
  }
}

export function clearAll() {
  for (const p of S.planes) dispose(p);
  S.planes.length = 0;
  S.bullets.length = 0;
  S.debris.length = 0;
  S.props.length = 0;
  S.msls.length = 0;
  S.me = null;
  S.target = null;
  S.note = null;
  S.hiddenBy = '';
  each('reset');
}

export function spawnMe(slot = 0) {
  clearAll();
  const me = new Plane(false, S.skin, S.craft, loadout(S.craft));
  me.id = net.on && net.id ? net.id : 'me';
  me.human = true;
  me.name = net.on ? net.name : 'Skarvel One';
  if (typeof me.place === 'function') me.place(9000 - 60 * slot, 3700 + 12 * slot, 14000 + 70 * slot, 2.0, 245);
  S.planes.push(me);
  S.me = me;
  S.lockT = 0; S.shake = 0; S.dmgFx = 0; S.black = 0; S.deadT = 0; S.ice = 0; S.cleared = 0;
  V.uReset.value = 1;
  S.fade = 1; S.fadeTo = 1; S.fadeFn = null;
  return me;
}

export function addWing() { return []; }

export function launch(slot = 0) {
  S.started = true;
  spawnMe(slot);
  S.mode = 'play';
}

export function start() {}
export function respawn() {}
export function end() { S.mode = 'over'; }

export function pause(on) {
  if (on && S.mode === 'play') {
    S.mode = 'pause';
    for (const k of Object.keys(key)) delete key[k];
  } else if (!on && S.mode === 'pause') {
    S.mode = 'play';
    S.last = 0;
  }
}

export function revive() {}
