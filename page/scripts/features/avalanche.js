// Avalanches feature: runs the snow slides every step. A slide mauls the player's
// jet for as long as it is caught and kills any other local plane outright, on
// the account of whoever set it off.
import { plug } from '../core/plug.js';
import { S, av } from '../core/state.js';
import { clamp } from '../core/math.js';
import { sfx } from '../audio/audio.js';

export const CAUGHT = 24;  // damage a second to the player's jet
export const BURIED = 200; // damage, once per slide, to any other local plane

// The plane that started a slide, by its id; none for nobody.
function starter(id) {
  if (!id) return null;
  if (S.me && (id === 'me' || S.me.id === id)) return S.me;
  const l = S.planes || [];
  for (let i = 0; i < l.length; i++) if (l[i] && l[i].id === id) return l[i];
  return null;
}

export function onHit(p, slide, dt) {
  if (p === S.me) {
    p.hurt(CAUGHT * dt, null, 'avalanche');
    S.shake = Math.max(S.shake || 0, 0.9);
    return;
  }
  if (p.remote || slide.hit.has(p.id)) return;
  slide.hit.add(p.id);
  p.hurt(BURIED, starter(slide.by), 'avalanche');
}

const _rel = { x: 0, y: 0, z: 0 };
export function onRumble(at) {
  const c = S.cam && S.cam.position;
  if (!c) return;
  _rel.x = at.x - c.x; _rel.y = at.y - c.y; _rel.z = at.z - c.z;
  const d = Math.hypot(_rel.x, _rel.y, _rel.z);
  if (sfx && typeof sfx.rumble === 'function') sfx.rumble(_rel);
  S.shake = Math.max(S.shake || 0, clamp(0.4 - d / 2500, 0, 0.3));
}

plug({
  id: 'avalanche',
  reset() { av.l.length = 0; av.cd = 0; },
  shift(x, z) { av.shift(x, z); },
  step(dt) { av.update(dt, S.parts, S.planes, onHit, onRumble); },
});
