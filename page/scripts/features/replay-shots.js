// The shot list of one kill: which cameras, in which windows around the kill, chosen
// from the usual names or the ones the weapon asks for, never the seven most recent
// when another will do, and never one that shows a shooter when none is on screen.
import { Vector3 } from 'three';
import { random, rnd, clamp } from '../core/math.js';
import { groundH } from '../render/world.js';
import { NEED, ON_IT, ON_HIM, across } from './replay-cameras.js';
import { sightFrom, makeSlug } from './replay-fly.js';

const UP = Object.freeze(new Vector3(0, 1, 0));
const _p = new Vector3(), _v = new Vector3(), _w = new Vector3(), _e = new Vector3();
const sign = () => (random() < 0.5 ? -1 : 1);

// The cameras picked most recently, across clips and replays.
const RECENT = [];
const KEEP = 7;
const MIN = 0.15;

export function recent() { return RECENT.slice(); }
export function forget() { RECENT.length = 0; }

// One of the names, preferring those not picked lately; remembered.
export function choose(R, names) {
  const ok = [];
  for (const n of names) {
    if (!n || (typeof n !== 'string' && typeof n !== 'function')) continue;
    if (!R.withS && NEED.includes(n)) continue;
    if (!ok.includes(n)) ok.push(n);
  }
  if (!ok.length) return null;
  const fresh = ok.filter((n) => !RECENT.includes(n));
  const from = fresh.length ? fresh : ok;
  const n = from[Math.floor(random() * from.length) % from.length];
  RECENT.push(n);
  if (RECENT.length > KEEP) RECENT.splice(0, RECENT.length - KEEP);
  return n;
}

// The weapon's own names for a slot (launch, ride, hit), less those that need a
// shooter when none is on screen and limited to `only`; else the usual names.
export function ask(R, slot, usual, only) {
  const f = R.W && R.W.film;
  const own = f && Array.isArray(f[slot]) ? f[slot] : null;
  if (own) {
    const l = own.filter((n) => typeof n === 'function'
      || (typeof n === 'string' && (R.withS || !NEED.includes(n)) && (!only || only.includes(n))));
    if (l.length) { const c = choose(R, l); if (c) return c; }
  }
  return choose(R, usual);
}

// The shot list of the clip now playing, times relative to the kill. R gives: withS,
// W (the weapon or null), how, last, low, L (launch, with an identified munition),
// beam (the burn start for beam and rail weapons), ride (the round's time or null),
// t0 and t1 (the clip's first and last frame).
export function script(R) {
  const out = [];
  const last = R.last, S = R.withS;
  const put = (name, a, b) => {
    if (!name) return;
    const from = Math.max(a, R.t0 + 0.1);
    if (b - from > MIN) out.push([name, from, b]);
  };
  const how = R.how;
  if (R.L !== null) {
    const L = R.L;
    if (last) {
      const n = ask(R, 'launch', ['rail', 'flyby', 'wing', 'nose']);
      if (n === 'rail') put(n, L - 0.35, L + 0.75);
      else if (n === 'drop' || n === 'swarmout') put(n, L - 0.35, L + 1.15);
      else put(n, L - 1.5, Math.min(L + 0.5, -0.6));
    }
    const a = Math.max(L + 0.55, last ? -3.4 : -1.7), len = -0.34 - a;
    if (len > 1.5) {
      const s = a + len * (0.4 + 0.2 * random());
      put(ask(R, 'ride', ['mside', 'mfront', 'mchase', 'orbitS'], ON_IT), a, s);
      put(ask(R, 'ride', ['seeker', 'vtail', 'tele', 'vfront'], ON_HIM), s, -0.34);
    } else if (len >= 0.3) put(ask(R, 'ride', ['mchase', 'vtail', 'seeker', 'mside']), a, -0.34);
    const h = ask(R, 'hit', ['bullet', 'side', 'smash', 'under']);
    if (h === 'smash') {
      put('smash', -0.34, 0.004);
      put('bullet', -0.1, last ? 0.5 : 0.4);
    } else {
      put(h, -0.34, last ? 0.55 : 0.42);
      if (last && random() < 0.45) put(h === 'side' ? 'under' : 'side', -0.06, 0.45);
    }
  } else if (R.beam !== null) {
    const b = R.beam;
    if (last) put(ask(R, 'launch', ['wing', 'nose', 'flyby']), Math.min(-3, b - 1.2), b - 0.05);
    put(ask(R, 'ride', ['shoulder', 'vtail', 'vfront']), last ? b - 0.05 : Math.min(-1.3, b - 0.4), -0.3);
    put(ask(R, 'hit', ['side', 'bullet']), -0.3, last ? 0.6 : 0.45);
    if (last) put(choose(R, ['vfront', 'under']), -0.12, 0.35);
  } else if (how === 'blast' || how === 'missile' || how === 'emp' || how === 'fire') {
    if (last) put(ask(R, 'launch', ['wing', 'flyby', 'orbitS']), -3.4, -2);
    put(ask(R, 'ride', [R.low ? 'ground' : 'tele', 'shoulder', 'vfront']), last ? -2 : -1.6, -0.35);
    put(ask(R, 'hit', ['bullet', 'side', 'under']), -0.35, 0.5);
  } else if (how === 'gun') {
    if (last) put(ask(R, 'launch', ['wing', 'flyby', 'nose', 'orbitS']), -3.6, -2.1);
    const rt = R.ride;
    put(ask(R, 'ride', ['guncam', 'shoulder', 'vfront']), last ? -2.1 : -1.5, rt !== null ? rt : -0.3);
    if (rt !== null) put(random() < 0.75 ? 'round' : choose(R, ['vtail', 'side']), rt, 0.004);
    put(ask(R, 'hit', ['bullet', 'side', 'under']), -0.05, 0.5);
  } else if (how === 'avalanche') {
    put('tele', -4.6, -3);
    put(choose(R, ['vtail', 'vfront']), -3, -1.4);
    put('ground', -1.4, 0.5);
  } else {
    put(choose(R, [R.low ? 'ground' : 'tele', 'flyby']), -3, -1.2);
    put(choose(R, ['vtail', 'vfront']), -1.2, -0.25);
    put('ground', -0.25, 0.6);
  }
  if (last) {
    const end = Math.min(4.8, R.t1 - 0.1);
    const kill = how === 'missile' || how === 'gun';
    const e1 = choose(R, ['fall', kill && S ? 'through' : '', 'wide', R.low ? 'ground' : '']);
    put(e1, 0.5, Math.min(end, 2.1));
    const e2 = choose(R, ['fall', 'wide', S ? 'hero' : '', R.low ? 'ground' : ''].filter((n) => n !== e1));
    put(e2, 2.1, Math.min(end, 4.4));
  }
  return out;
}

// The fixed points of shot `name` for replay R: a side and a k, and where it stands.
export function planShot(R, name) {
    R.side = sign();
    R.k = random();
    const s = R.shot, kill = R.kill;
    R.drift.set(rnd(5), rnd(2), rnd(5));
    if (name === 'flyby') {
      const st = (R.withS && R.state(R.by, kill + s[1] + 0.9)) || R.state(R.vic, kill + s[1] + 0.9)
        || R.state(R.vic, kill);
      if (!st) { R.pp.copy(R.V ? R.V.pos : UP); return; }
      _v.copy(st.v);
      if (_v.lengthSq() < 1) _v.set(0, 0, -1); else _v.normalize();
      across(_v, _w);
      R.pp.copy(st.p).addScaledVector(_v, 18).addScaledVector(_w, R.side * (13 + 14 * R.k)).addScaledVector(UP, sign() * (5 + 6 * R.k));
    } else if (name === 'tele' || name === 'wide') {
      const tele = name === 'tele';
      const st = R.state(R.vic, clamp(kill, kill + s[1], kill + s[2])) || R.state(R.vic, kill);
      const c = _e.copy(st ? st.p : R.last);
      sightFrom(c, 14, () => {
        const a = random() * 2 * Math.PI, r = (tele ? 420 : 260) + 380 * random();
        _p.set(c.x + r * Math.cos(a), c.y + rnd(tele ? 160 : 90) - 30, c.z + r * Math.sin(a));
        _p.y = Math.max(_p.y, groundH(_p.x, _p.z) + 6);
        return _p;
      }, R.pp);
    } else if (name === 'ground') {
      const st = R.state(R.vic, kill + 2) || R.state(R.vic, R.F[R.F.length - 1].t) || R.state(R.vic, kill);
      const c = _e.copy(st ? st.p : R.last);
      sightFrom(c, 24, () => {
        const a = random() * 2 * Math.PI, r = 70 + 380 * random();
        _p.set(c.x + r * Math.cos(a), 0, c.z + r * Math.sin(a));
        _p.y = groundH(_p.x, _p.z) + 2.4;
        return _p;
      }, R.pp);
    } else if (name === 'round' && !R.slug) makeSlug(R);
}
