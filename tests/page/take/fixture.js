// What the One Take tests add to the headless world: a run started as the menu starts
// one (the flight launched, then the mode's own start) on a chosen height field, a
// straight route laid out by hand for the flying cases, stored settings in memory and
// small helpers to step, hold keys and read the pack.
import { W, S, fly, el, shown, panel, alone } from '../modes/fixture.js';
import { FakeStorage, installStorage } from '../fixtures/storage.js';
import { key, hit } from '../../../page/scripts/core/state.js';
import { each } from '../../../page/scripts/core/plug.js';
import mode, { route } from '../../../page/scripts/modes/take.js';
import { K } from '../../../page/scripts/take/run.js';
import { Route } from '../../../page/scripts/take/route.js';

export { W, S, K, key, hit, el, shown, panel, mode, route, alone };
export const hold = W.hold;
export const DT = W.DT;
export const storage = installStorage(new FakeStorage());

// The day the tests fly, unless a case sets its own.
export const DAY = 20270115;

// A fresh solo run on the seeded world (the shipped terrain unless `height` is given).
export function take({ seed = 5, day = DAY, height = W.terrain(), length } = {}) {
  K.seed = day;
  K.length = length;
  fly('take', { seed, height });
  if (S.game !== mode) throw new Error(`the launch chose ${S.game && S.game.id}, not One Take`);
  return K;
}

// One frame: the step with a key pressed for it, then the plug-ins' frame hooks.
export function frame(dt = DT) {
  W.frame(dt);
  each('frame', dt);
}

export function tap(code) {
  hit[code] = true;
  key[code] = true;
  frame();
  delete key[code];
}

// Steps until done() or the seconds run out; fails naming the stage when it never happens.
export function wait(done, seconds, what, dt = DT) {
  const n = Math.ceil(seconds / dt);
  for (let i = 0; i < n; i++) {
    if (done()) return i * dt;
    frame(dt);
  }
  if (done()) return n * dt;
  throw new Error(`never happened within ${seconds} s: ${what}`);
}

// A straight route along −z from (x0, z0): n points 60 m apart, the line at height
// y, rooms l and r on each side. Built by hand so a case knows every metre of it.
export function straight({ x0 = 12000, z0 = 24000, n = 400, y = 600, l = 200, r = 200 } = {}) {
  const R = Object.create(Route.prototype);
  R.n = n;
  R.len = (n - 2) * 60;
  R.seed = -1;
  R.x = new Float64Array(n).fill(x0);
  R.z = Float64Array.from({ length: n }, (_, i) => z0 - 60 * i);
  R.y = new Float32Array(n).fill(y);
  R.l = new Float32Array(n).fill(l);
  R.r = new Float32Array(n).fill(r);
  return R;
}

// The pack's enemies that fly.
export const flying = () => K.pack.filter((e) => e.p.foe && e.p.alive && !e.p.gone);

// The player's jet alone on route R (no pack, no mode step): K set for a run, the jet
// 42 m above the line at s, for cases that call `fly` and `stick` themselves.
import { begin } from '../../../page/scripts/take/run.js';
import { reset as steer, headingOf } from '../../../page/scripts/take/fly.js';
export function solo(R, { height = W.flat(560), s = 900, up = 42, sp = 285 } = {}) {
  W.reset({ height });
  const me = W.addMe();
  begin(R, null);
  K.s = s;
  const a = R.at(s, null);
  me.pos.set(a.p.x, a.p.y + up, a.p.z);
  me.sp = sp;
  me.psi = headingOf(a.d);
  steer(me);
  return me;
}
