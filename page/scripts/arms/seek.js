// Seekers: `look` before launch (the empty text when it can lock, else the reason the
// HUD shows) and `keep` in flight (the empty text while it still has the target, else
// why it lost it). F is the weapon's `fooledBy`; `keep` counts checks in a row that saw
// the target hidden (`m.lost`) or in the radar notch (`m.notch`) on the munition.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { random } from '../core/math.js';
import { blocked, sunBlind } from '../world/sight.js';

const _d = new Vector3();
const NONE = Object.freeze({});
const val = (F, k) => { const v = (F || NONE)[k]; return typeof v === 'number' && Number.isFinite(v) ? v : 0; };
const isPlane = (T) => !!T && !T.prop && !T.spot;
const human = (T) => T === S.me || !!T.human;

// Hidden on n checks in a row gives the obstacle; a clear check starts the count again.
function hidden(m, why, n) {
  if (!why) { m.lost = 0; return ''; }
  m.lost = (m.lost || 0) + 1;
  return m.lost >= n ? why : '';
}

const ridgeOnly = (a, b) => (blocked(a, b) === 'RIDGE' ? 'RIDGE' : '');

// The radar notch: crossing at under 48 m/s along the line of sight while faster than
// about 95 m/s, more than twice in a row, then a chance each further check.
function notch(m, T, F) {
  const v = T.vel;
  if (!v) { m.notch = 0; return ''; }
  _d.subVectors(T.pos, m.pos);
  const l = _d.length();
  const along = l > 0 ? _d.dot(v) / l : 0;
  if (Math.abs(along) < 48 && v.lengthSq() > 9000) {
    m.notch = (m.notch || 0) + 1;
    if (m.notch > 2 && random() < val(F, 'notch') * (human(T) ? 0.3 : 0.06)) return 'NOTCH';
  } else m.notch = 0;
  return '';
}

function radarKeep(m, T, F, withNotch) {
  if (val(F, 'ridge')) {
    const why = hidden(m, ridgeOnly(m.pos, T.pos), 3);
    if (why) return why;
  }
  if (withNotch && val(F, 'notch') && isPlane(T)) return notch(m, T, F);
  return '';
}

const radarLook = (a, b, F) => (val(F, 'ridge') ? ridgeOnly(a, b) : '');
const clear = () => '';

export const SEEKERS = Object.freeze({
  none: Object.freeze({ look: clear, keep: clear }),
  command: Object.freeze({ look: clear, keep: clear }),
  heat: Object.freeze({
    look(a, b, F) {
      const why = blocked(a, b);
      if (why && val(F, why === 'RIDGE' ? 'ridge' : 'cloud')) return why;
      if (val(F, 'sun') && sunBlind(a, b, 5)) return 'SUN';
      return '';
    },
    keep(m, T, F) {
      const now = blocked(m.pos, T.pos);
      const why = hidden(m, now, 3);
      if (why) return why;
      if (sunBlind(m.pos, T.pos, 4) && random() < val(F, 'sun')) return now || 'SUN';
      return '';
    },
  }),
  radar: Object.freeze({ look: radarLook, keep: (m, T, F) => radarKeep(m, T, F, true) }),
  laser: Object.freeze({
    look: (a, b) => blocked(a, b),
    keep(m, T) {
      const o = m.o;
      if (!o || !o.pos || o.alive === false) return 'NO LASER';
      const why = hidden(m, blocked(o.pos, T.pos), 4);
      if (why) return why;
      if (o.f) {
        _d.subVectors(T.pos, o.pos);
        const l = _d.length();
        if (l > 0 && _d.dot(o.f) / l < -0.3) return 'NO LASER';
      }
      return '';
    },
  }),
  tv: Object.freeze({
    look: (a, b) => ridgeOnly(a, b),
    keep: (m, T, F) => (val(F, 'ridge') ? hidden(m, ridgeOnly(m.pos, T.pos), 4) : ''),
  }),
  jam: Object.freeze({ look: radarLook, keep: (m, T, F) => radarKeep(m, T, F, false) }),
});
