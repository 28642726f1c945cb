// The replay's cameras: where each shot stands, what it looks at, its field of view
// and its feel, and the playback speed of each shot. `aim` fills a view record from
// the replay's copies and the shot's plan; it allocates nothing.
import { Vector3 } from 'three';
import { clamp, lerp } from '../core/math.js';
import { ss } from './replay-world.js';

export const NAMES = Object.freeze(['flyby', 'wing', 'nose', 'rail', 'drop', 'swarmout', 'swarm', 'bombfall',
  'highline', 'beamline', 'burst', 'orbitS', 'shoulder', 'guncam', 'mchase', 'mside', 'mfront', 'seeker', 'smash',
  'vtail', 'vfront', 'tele', 'bullet', 'side', 'under', 'round', 'through', 'hero', 'fall', 'wide', 'ground']);
// The cameras that show the shooter: never chosen without one on screen.
export const NEED = Object.freeze(['wing', 'nose', 'orbitS', 'shoulder', 'guncam', 'through', 'hero', 'drop',
  'swarmout', 'beamline']);
export const ON_IT = Object.freeze(['mside', 'mfront', 'mchase', 'orbitS', 'swarm', 'bombfall', 'highline']);
export const ON_HIM = Object.freeze(['seeker', 'vtail', 'tele', 'vfront', 'shoulder']);
// Cameras whose focus follows the munition while it is shown.
const MUN = Object.freeze(['mchase', 'mside', 'mfront', 'bombfall']);

const UP = Object.freeze(new Vector3(0, 1, 0));
const _a = new Vector3(), _b = new Vector3(), _c = new Vector3();

// The playback speed of shot `name`, d seconds from the kill, age seconds into the shot.
export function rate(name, d, age) {
  switch (name) {
    case 'rail': return age < 0.7 ? 0.45 : 0.8;
    case 'round': return lerp(0.5, 0.16, ss(-0.25, 0, d));
    case 'smash': return lerp(1, 0.3, ss(-0.3, -0.02, d));
    case 'drop': case 'swarmout': return age < 0.9 ? 0.5 : 0.85;
    case 'beamline': return 0.7;
    case 'bullet': case 'side': case 'under': case 'burst': {
      const k = name === 'bullet' ? 0.026 : 0.042;
      if (d < -0.075) return lerp(0.8, 0.1, ss(-0.34, -0.09, d));
      if (d >= -0.034 && d < 0) return 0.45 * k;
      if (d <= 0.015) return k;
      if (d <= 0.16) return lerp(1.6 * k, 0.16, ss(0.015, 0.16, d));
      return lerp(0.16, 0.55, ss(0.16, 0.5, d));
    }
    case 'ground': return d >= -0.2 && d <= 0.6 ? 0.4 : 1;
    case 'through': return 0.7;
    case 'fall': return 0.75;
    case 'guncam': return 0.8;
    default: return 1;
  }
}

// The level unit vector to the right of direction f (world x when f is vertical).
function across(f, out) {
  const x = -f.z, z = f.x, l = Math.sqrt(x * x + z * z);
  if (l > 1e-9) out.set(x / l, 0, z / l); else out.set(1, 0, 0);
  return out;
}
// p + x along j's right, y along its up, z along its forward axis.
function on(j, x, y, z, out) {
  return out.copy(j.pos).addScaledVector(j.r, x).addScaledVector(j.u, y).addScaledVector(j.f, z);
}
// The unit direction from a to b (forward of a's jet when they meet).
function toward(a, b, out, d) {
  out.subVectors(b, a);
  const l = out.length();
  return l > 1e-6 ? out.multiplyScalar(1 / l) : out.copy(d || UP);
}
// The victim's path: its velocity's direction, else its nose.
const path = (v, out) => (v.vel.lengthSq() > 1 ? out.copy(v.vel).normalize() : out.copy(v.f));

// Fills the view o for shot `name`, g seconds into it. R is the replay: S the shooter's
// copy (the victim's without a shooter), V the victim's, mm the shown munition.
export function aim(R, name, g, o) {
  const S = R.S || R.V, V = R.V, m = R.mm, side = R.side, k = R.k, d = R.d;
  const p = o.p, at = o.at;
  o.up.copy(UP); o.fov = 50; o.hard = false; o.wob = 0.35; o.dof = 0; o.vis = 0; o.roll = 0;
  o.focus = V; o.slow = 14;
  switch (name) {
    case 'flyby':
      p.copy(R.pp); at.copy(S.pos);
      o.fov = clamp(1500 / Math.max(18, p.distanceTo(at)), 13, 74); o.wob = 1.3;
      break;
    case 'wing':
      on(S, 5.9 * side, 1.1, -5.2, p); on(S, -3 * side, 0, 42, at); o.up.copy(S.u);
      o.fov = 66; o.hard = true; o.wob = 0.8;
      break;
    case 'nose':
      on(S, 1.6 * side, 1, 13.5 - 0.8 * g, p); on(S, 0, 0.7, 2, at); o.up.copy(S.u);
      o.fov = 40; o.hard = true; o.dof = 0.7;
      break;
    case 'rail':
      on(S, side * (7.5 - g), -2.6, 6.5 - 2.5 * g, p); on(S, 2.5 * side, 0, m ? 8 : 0, at);
      if (m) at.lerp(m.pos, clamp(0.8 * g, 0, 0.85));
      o.up.copy(S.u); o.fov = 62; o.hard = true; o.wob = 0.7;
      break;
    case 'drop':
      on(S, side * (6.5 + g), -4.2 - 1.5 * g, 8 - 3 * g, p); on(S, 0, -1.2, 0, at);
      if (m) at.lerp(m.pos, clamp(0.35 + 0.6 * g, 0, 0.92));
      o.up.copy(S.u); o.fov = 58; o.hard = true; o.wob = 0.8;
      break;
    case 'swarmout':
      on(S, side * (12 + 2 * g), 3.5, 15 + 4 * g, p); on(S, 0, 0, 4 + 14 * g, at);
      o.fov = 60; o.hard = true; o.wob = 1;
      break;
    case 'swarm': {
      if (!m) { mchaseNone(S, V, p, at); o.fov = 50; o.hard = true; break; }
      // The rearmost of the munition's fellows within 260 m, and their mean direction.
      const l = R.mu;
      let rear = m, rz = Infinity, n = 0;
      _c.set(0, 0, 0);
      for (let i = 0; i < l.length; i++) {
        const x = l[i];
        if (!x.shown || x.aid !== m.aid || x.pos.distanceToSquared(m.pos) > 260 * 260) continue;
        const z = _a.subVectors(x.pos, m.pos).dot(m.f);
        if (z < rz) { rz = z; rear = x; }
      }
      across(m.f, _b);
      p.copy(rear.pos).addScaledVector(m.f, -7.5).addScaledVector(UP, 1.7).addScaledVector(_b, 2.4 * side);
      for (let i = 0; i < l.length; i++) {
        const x = l[i];
        if (!x.shown || x.aid !== m.aid || x.pos.distanceToSquared(m.pos) > 260 * 260) continue;
        _c.add(toward(p, x.pos, _a, m.f)); n++;
      }
      if (n > 0 && _c.lengthSq() > 1e-9) at.copy(p).addScaledVector(_c.normalize(), 60); else at.copy(V.pos);
      o.fov = 60; o.hard = true; o.wob = 1.4;
      break;
    }
    case 'bombfall':
      if (!m) { mchaseNone(S, V, p, at); o.hard = true; break; }
      p.set(2.6 * side, -6.5, 1.5).add(m.pos).addScaledVector(m.f, 4); at.copy(m.pos);
      o.fov = 56; o.dof = 0.4; o.hard = true; o.wob = 1.2;
      break;
    case 'highline':
      if (!m) { mchaseNone(S, V, p, at); o.hard = true; break; }
      across(m.f, _b);
      p.copy(m.pos).addScaledVector(m.f, -(15 - 3 * g)).addScaledVector(_b, 7 * side).addScaledVector(UP, 7);
      at.copy(m.pos).addScaledVector(m.f, 40).addScaledVector(UP, -4);
      o.fov = 68; o.hard = true; o.wob = 0.7;
      break;
    case 'beamline':
      toward(S.pos, V.pos, _a, S.f);
      p.copy(S.pos).addScaledVector(_a, 9 + 4 * g).addScaledVector(S.r, 2.2 * side).addScaledVector(UP, 1.8);
      at.copy(V.pos);
      o.fov = lerp(40, 22, ss(0, 1.4, g)); o.hard = true; o.wob = 1.3;
      break;
    case 'burst': {
      const a = 2 * Math.PI * k + 0.35 * side * g;
      p.set(58 * Math.cos(a), 16, 58 * Math.sin(a)).add(R.b);
      at.copy(R.b); if (m) at.lerp(m.pos, 0.4);
      o.fov = 54; o.hard = true; o.wob = 0.8;
      break;
    }
    case 'orbitS': {
      const a = side * (0.75 * g + 2 * k);
      p.set(21 * Math.cos(a), 3 + 5 * Math.sin(0.6 * g), 21 * Math.sin(a)).add(S.pos); at.copy(S.pos);
      o.fov = 44; o.hard = true;
      break;
    }
    case 'shoulder':
      toward(S.pos, V.pos, _a, S.f);
      p.copy(S.pos).addScaledVector(_a, -17).addScaledVector(S.r, 6 * side).addScaledVector(UP, 3.4);
      at.copy(V.pos);
      o.fov = lerp(38, 24, ss(0, 1.6, g)); o.hard = true;
      break;
    case 'guncam':
      on(S, 0, 1.15, 5.2, p); at.copy(S.pos).addScaledVector(S.f, 400);
      if (V !== S && V.pos.distanceToSquared(S.pos) < 2500 * 2500) at.lerp(V.pos, 0.75);
      o.up.copy(S.u); o.fov = 17; o.vis = 3; o.hard = true; o.wob = 2;
      break;
    case 'mchase':
      if (!m) { mchaseNone(S, V, p, at); o.fov = 50; o.dof = 0.25; o.hard = true; o.wob = 1.1; break; }
      {
        const a = 0.5 * side * (1 + g);
        across(m.f, _b);
        p.copy(m.pos).addScaledVector(m.f, -5.2).addScaledVector(_b, 1.9 * Math.sin(a)).addScaledVector(UP, 0.95 + 0.25 * Math.sin(2 * g));
        at.copy(m.pos).addScaledVector(m.f, 14);
      }
      o.fov = 50; o.dof = 0.25; o.hard = true; o.wob = 1.1;
      break;
    case 'mside': {
      if (!m) { mchaseNone(S, V, p, at); o.hard = true; break; }
      const a = lerp(-1.2, 1.2, clamp(g / 1.5, 0, 1));
      across(m.f, _b);
      p.copy(m.pos).addScaledVector(_b, 4.4 * side * Math.cos(a)).addScaledVector(m.f, 4.8 * Math.sin(a)).addScaledVector(UP, 0.35);
      at.copy(m.pos);
      o.fov = 52; o.dof = 0.9; o.hard = true; o.wob = 0.8;
      break;
    }
    case 'mfront':
      if (!m) { mchaseNone(S, V, p, at); o.hard = true; break; }
      across(m.f, _b);
      p.copy(m.pos).addScaledVector(m.f, 4.6).addScaledVector(_b, 1.1 * side).addScaledVector(UP, 0.6);
      at.copy(m.pos).addScaledVector(m.f, -9);
      o.fov = 58; o.dof = 0.5; o.hard = true; o.wob = 1.2;
      break;
    case 'seeker': case 'smash':
      if (m) p.copy(m.pos).addScaledVector(m.f, 2.4);
      else on(S, 0, 1.5, -12, p);
      at.copy(V.pos);
      if (name === 'seeker') { o.fov = lerp(30, 20, ss(0, 1.2, g)); o.vis = 2; o.wob = 1; } else { o.fov = 44; o.wob = 1.6; }
      o.hard = true;
      break;
    case 'vtail': {
      on(V, 2.6 * side, 3.1, 7.5, p);
      toward(p, V.pos, _a, V.f);
      const to = m ? m.pos : !R.killed && S !== V ? S.pos : null;
      if (to) { toward(p, to, _b, _a); _a.lerp(_b, 0.45); if (_a.lengthSq() > 1e-9) _a.normalize(); else _a.copy(V.f); }
      at.copy(p).addScaledVector(_a, 30);
      o.up.copy(V.u); o.fov = 58; o.hard = true; o.wob = 1.3;
      break;
    }
    case 'vfront':
      on(V, 3.4 * side, 0.9, 17 - 1.5 * g, p); on(V, 0, 0, -4, at);
      if (m) at.addScaledVector(toward(V.pos, m.pos, _a, V.f), 2.6);
      o.up.copy(V.u); o.fov = 42; o.dof = 0.35; o.hard = true; o.wob = 0.9;
      break;
    case 'tele': {
      p.copy(R.pp).addScaledVector(R.drift, g);
      at.copy(V.pos); if (m) at.lerp(m.pos, 0.5);
      const dv = Math.max(1, p.distanceTo(V.pos));
      const spread = m ? 60 * m.pos.distanceTo(V.pos) / dv : 0;
      o.fov = clamp((34 + spread) * 95 / dv, 3.5, 40); o.wob = 1; o.slow = 7;
      break;
    }
    case 'bullet': {
      const a = 2 * Math.PI * k + 0.52 * side * g;
      const r = lerp(27, 21, ss(0, 3, g)) + 46 * Math.max(0, d);
      p.set(r * Math.cos(a), lerp(-3, 8, ss(0, 4, g)), r * Math.sin(a)).add(R.b);
      at.copy(R.b); if (!R.killed) at.addScaledVector(V.f, -2.5);
      o.fov = 46; o.dof = 0.15; o.hard = true; o.wob = 0.5;
      break;
    }
    case 'side':
      path(V, _a); across(_a, _b);
      p.copy(R.b).addScaledVector(_b, side * (19 + 50 * Math.max(0, d))).addScaledVector(_a, lerp(-9, 4, ss(0, 3, g))).addScaledVector(UP, 2.2);
      at.copy(R.b).addScaledVector(_a, -4.5);
      o.fov = 48; o.dof = 0.2; o.hard = true; o.roll = 0.1 * side;
      break;
    case 'under':
      path(V, _a); across(_a, _b);
      p.copy(R.b).addScaledVector(_a, 13 + 30 * Math.max(0, d)).addScaledVector(_b, 7 * side).addScaledVector(UP, -12 - 26 * Math.max(0, d));
      at.copy(R.b).addScaledVector(_a, -3);
      o.fov = 52; o.hard = true; o.roll = -0.16 * side;
      break;
    case 'round': {
      const rd = R.ride;
      across(rd.dir, _b);
      p.copy(rd.pos).addScaledVector(rd.dir, -5.2).addScaledVector(_b, side).addScaledVector(UP, 0.85);
      at.copy(rd.pos).addScaledVector(rd.dir, 30);
      o.fov = 62; o.hard = true; o.wob = 0.5;
      break;
    }
    case 'through':
      on(S, 7 * side, 2, 25, p); on(S, 0, 0, -2, at);
      o.fov = 44; o.hard = true; o.wob = 1.2; o.focus = S;
      break;
    case 'hero': {
      const a = side * (0.5 + 0.22 * g);
      p.copy(S.pos).addScaledVector(S.f, 19 * Math.cos(a)).addScaledVector(S.r, 22 * Math.sin(a)).addScaledVector(UP, -3);
      at.copy(S.pos);
      o.fov = 46; o.dof = 0.3; o.hard = true; o.focus = S;
      break;
    }
    case 'fall': {
      const a = 2 * Math.PI * k + 0.3 * side * g;
      p.set(34 * Math.cos(a), 15, 34 * Math.sin(a)).add(R.last); at.copy(R.last);
      o.fov = 48; o.hard = true; o.wob = 0.8;
      break;
    }
    case 'wide':
      p.copy(R.pp).addScaledVector(R.drift, g); at.copy(R.last);
      o.fov = clamp(6400 / Math.max(60, p.distanceTo(at)), 14, 52); o.wob = 0.8;
      break;
    case 'ground':
      p.copy(R.pp); at.copy(V.J && V.J.root && !V.J.root.visible ? R.last : V.pos);
      o.fov = clamp(7800 / Math.max(60, p.distanceTo(at)), 16, 64); o.wob = 1.5; o.slow = 7;
      break;
    default:
      // No such camera: a plain chase of the victim.
      on(V, 0, 4, -24, p); at.copy(V.pos);
      break;
  }
  o.munition = !!m && MUN.includes(name);
  return o;
}

// A munition camera with no munition shown: 4 m above the shooter, looking at the victim.
function mchaseNone(S, V, p, at) {
  p.copy(S.pos).addScaledVector(UP, 4);
  at.copy(V.pos);
  if (p.distanceToSquared(at) < 1) at.addScaledVector(S.f, 10);
}

export { across, on };
