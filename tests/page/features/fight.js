// A short recorded fight on the headless world for the replay tests: the player's jet
// guns down a bandit flying straight ahead of it, then a heat seeker takes a second
// one, each kill recorded and cut into a clip as in play. Also a test context for the
// replay (the page's own, with a camera that is never drawn) and hostile rows.
import { Vector3 } from 'three';
import * as C from '../combat/fixture.js';
import { S, rec } from '../../../page/scripts/core/state.js';
import { context } from '../../../page/scripts/features/replays.js';

export { C };
export const { key, hit } = C;

// The fight: two kills by the player, the gun's first, and 5.5 s after each for its
// clip's tail. Returns the clips, best first (as the recorder keeps them).
// `others` more jets fly by in the frames (for a fight of many planes).
export function fight({ seed = 1, missile = true, others = 0 } = {}) {
  C.fresh({ seed });
  S.mode = 'play';
  const me = C.addMe({ x: 0, y: 3200, z: 0, h: 0, sp: 250 });
  const BODIES = ['umbra', 'nimbus', 'razor', 'mantis', 'quasar', 'halberd', 'bulwark', 'ironback'];
  for (let i = 0; i < others; i++) {
    const a = i * 0.7;
    C.drone({ foe: i % 2 === 0, id: 100 + i, body: BODIES[i % BODIES.length], x: 900 * Math.cos(a), y: 3000 + 60 * i,
      z: -1500 + 900 * Math.sin(a), h: 0.3 * i, sp: 210 + 5 * i });
  }
  const gun = C.drone({ foe: true, id: 11, body: 'talon', x: 0, y: 3200, z: -520, h: 0, sp: 200 });
  C.drone({ foe: false, id: 'a1', body: 'lancer', x: 120, y: 3250, z: 300, h: 0, sp: 240 });
  // The player flies level and straight; the gun until the bandit is down.
  C.answers.target = () => null;
  // Four seconds of flight first, so the gun's clip has a run-up to show.
  C.run(4);
  key.Space = true;
  C.until(() => !gun.alive, 8);
  delete key.Space;
  if (gun.alive) throw new Error('the gun kill did not happen');
  C.run(2);
  if (missile) {
    const far = C.drone({ foe: true, id: 12, body: 'wisp', x: me.pos.x + 5 * me.f.x, y: me.pos.y + 30, z: me.pos.z + 1400 * me.f.z, h: 0, sp: 200 });
    S.target = far;
    C.until(() => S.lockT >= 1.5, 4);
    hit.KeyF = true;
    C.until(() => !far.alive, 12);
    if (far.alive) throw new Error('the missile kill did not happen');
  }
  C.until(() => rec.ready(), 7);
  return rec.clips.slice();
}

// A clip like c with some fields changed.
export const clip = (c, o = {}) => Object.assign({}, c, o);

// The replay's context with the page's own makers.
export const ctx = (o = {}) => Object.assign(context(), o);

// Rows no replay may trust: bad numbers in every place, unknown weapons, wing 99, a
// 10 kB name.
export function hostile(c) {
  const bad = [NaN, Infinity, -Infinity, 1e308, -1e308];
  const f = c.f.map((fr, i) => {
    const p = fr.p.map((r) => r.slice());
    const m = fr.m.map((r) => r.slice());
    const v = bad[i % bad.length];
    if (p.length) p[i % p.length][1 + (i % 19)] = v;
    p.push(['x'.repeat(10000), 1, 2, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 50, 1, 0, 0, 0, 99, 200]);
    p.push([77, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v]);
    p.push([78, 1e308, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 50, 1, 0, 0, 0, 99, 200]);
    m.push(['m' + i, 1, 3000, 2, v, 0, 0, 1, 11, 300, 'no-such-weapon']);
    m.push(['n' + i, 0, 3000, 0, 0, 0, -1, 1, 11, v, 9999]);
    if (m.length) m[0] = m[0].slice(0, 5);
    return { t: fr.t, p, m };
  });
  const e = c.e.concat([
    { k: 'boom', t: c.t, p: [NaN, 0, 0], v: [0, 0, 0], s: 1 },
    { k: 'boom', t: c.t - 0.5, p: [0, 3000, 0], v: [1e308, 0, 0], s: Infinity },
    { k: 'gun', t: c.t - 0.5, p: [0, 3000, 0], v: [NaN, 1, 1], a: 1e9, by: {} },
    { k: 'beam', t: c.t - 0.3, p: [0, 3000, 0], q: [Infinity, 0, 0], a: -3, by: 11 },
    { k: 'fx', t: c.t - 0.2, p: [0, 3000, 0], n: 'x'.repeat(10000), s: 1e308, sf: {} },
    { k: 'puff', t: c.t - 0.2, p: [0, 3000, 0], o: { life: NaN, s0: 1e308 } },
    { k: 'av', t: c.t - 1, p: [0, 3000, 0], c: NaN },
    { k: 'nope', t: NaN },
  ]);
  return Object.assign({}, c, { f, e, arm: 'no-such-weapon', dir: [NaN, 1, 0], name: 'x'.repeat(10000) });
}

export const finite = (v) => Number.isFinite(v.x) && Number.isFinite(v.y) && Number.isFinite(v.z);
export const v3 = (a) => new Vector3(a[0], a[1], a[2]);
