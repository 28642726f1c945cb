// What hits break, the engine time the tower gives, parts torn off and grown back, and
// how wrecks come apart: on real planes of the headless world, with seeded draws.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3, Quaternion } from 'three';
import * as W from '../fixtures/world.js';
import { S } from '../../../page/scripts/core/state.js';
import { freshSys } from '../../../page/scripts/sim/plane.js';
import { craft, problems } from '../../../page/scripts/aircraft/index.js';
import wisp from '../../../page/scripts/aircraft/wisp.js';
import { breakUp, ignite, apply, struck, zonesOf, shed, regrow, EFFECTS, BREAKUPS } from '../../../page/scripts/aircraft/damage.js';

const TOWER = "Skarvel One, Tower.|You've got about ";

// A bare plane record with its own zones, for counting what a hit reaches.
function dummy(zones) {
  return {
    alive: true, sys: freshSys(), pos: new Vector3(), q: new Quaternion(), vel: new Vector3(),
    craft: { id: 'dummy', hull: { zones }, damage: {}, engines: [{ side: 'L' }, { side: 'R' }] },
  };
}

// The world point at airframe point a of plane p.
const worldAt = (p, a) => new Vector3(...a).applyQuaternion(p.q).add(p.pos);
const zone = (p, id) => zonesOf(p.craft).find((z) => z.id === id);
const hitAt = (p, id, d = 12) => breakUp(p, d, { at: worldAt(p, zone(p, id).at) });
const thrown = () => S.debris.filter((d) => d.big).map((d) => d.o.name).sort();
const saidCount = (text) => W.calls.filter((c) => c.text === text).length;

test('how many things a hit breaks, and the second-nearest zone', () => {
  W.reset({ seed: 7 });
  let n = 0;
  const p = dummy([{ id: 'a', at: [0, 0, 0], r: 1, does: () => n++ }]);
  for (const [d, lo, hi] of [[0, 0, 0], [5, 0.45, 0.55], [10, 1, 1], [25, 1, 1], [26, 2, 2], [80, 2, 2]]) {
    n = 0;
    const N = 2000;
    for (let i = 0; i < N; i++) breakUp(p, d, { at: new Vector3(0.2, 0, 0) });
    assert.ok(n / N >= lo && n / N <= hi, `a hit of ${d} broke ${n / N} things a time`);
  }
  // The second nearest is taken a quarter of the time, and only within 1.5 m.
  for (const [gap, lo, hi] of [[1.0, 0.22, 0.28], [1.5, 0.22, 0.28], [1.6, 0, 0]]) {
    let a = 0, b = 0;
    const q = dummy([{ id: 'a', at: [0, 0, 0], r: 1, does: () => a++ }, { id: 'b', at: [2 + gap, 0, 0], r: 1, does: () => b++ }]);
    for (let i = 0; i < 4000; i++) breakUp(q, 12, { at: new Vector3(1, 0, 0) });
    assert.equal(a + b, 4000);
    assert.ok(b / 4000 >= lo && b / 4000 <= hi, `second zone ${gap} m away taken ${b / 4000}`);
  }
  // Nothing at all for a hit that is no number.
  for (const d of [NaN, Infinity, -Infinity, -5, undefined]) {
    n = 0;
    breakUp(p, d, { at: new Vector3() });
    assert.equal(n, 0, String(d));
  }
});

test('struck: every zone nearest first, in the airframe however the plane is turned; the list is the plane\'s own', () => {
  W.reset();
  const p = W.add({ body: 'wisp', x: 100, y: 2000, z: -50, h: 1.1 });
  p.q.multiply(new Quaternion().setFromAxisAngle(new Vector3(0, 0, 1), 0.7));
  p.axes();
  for (const id of ['nose', 'cockpit', 'tanks', 'wingL', 'wingR', 'tail', 'engine0']) {
    const list = struck(p, worldAt(p, zone(p, id).at));
    assert.equal(list[0].zone.id, id);
    assert.equal(list[0].d, 0);
    for (let i = 1; i < list.length; i++) assert.ok(list[i].d >= list[i - 1].d, `${id}: sorted`);
  }
  const a = struck(p, worldAt(p, [30, 0, 0]));
  assert.equal(a[0].zone.id, 'wingR');
  assert.ok(Math.abs(a[0].d - (30 - 2.815 - 1.65)) < 1e-3, `${a[0].d}`);
  assert.equal(struck(p, [0, 0, 0]), a, 'the same list, refilled');
  assert.equal(a.length, zonesOf(p.craft).length);
});

test('the default zones are made once, kept in the definition, and never hold an empty box', () => {
  const def = craft('wisp');
  const z = zonesOf(def);
  assert.equal(zonesOf(def), z);
  assert.equal(def.hull.zones, z);
  assert.deepEqual(z.map((e) => [e.id, e.does]), [['nose', 'hud'], ['cockpit', 'pilot'], ['tanks', 'fuel'],
    ['wingL', 'wing:L'], ['wingR', 'wing:R'], ['tail', 'tail'], ['engine0', 'engine:C']]);
  // A nose within a metre of the eye and a wing no wider than the body.
  const stub = { id: 'stubtest', size: { length: 16, span: 1, height: 3 }, cockpit: { eye: [0, 1, -7.8] }, engines: [{ at: [0, 0, 8], r: 0.5, side: 'C' }], hull: {} };
  const zs = zonesOf(stub);
  for (const e of zs) for (const h of e.half) assert.ok(h >= 0.1, `${e.id}: half ${h}`);
  assert.equal(zs.find((e) => e.id === 'nose').half[2], 0.1);
  assert.equal(zs.find((e) => e.id === 'wingR').half[0], 0.1);
  // A zone of the definition's own with a side of zero is refused.
  const bad = (half) => problems({ ...wisp, hull: { zones: [{ at: [0, 0, 0], half, does: 'hud' }] } }).filter((t) => t.includes('zones'));
  assert.deepEqual(bad([1, 0, 1]), ['wisp: hull.zones[0] needs half: [x, y, z] or a radius r']);
  assert.deepEqual(bad([1, -1, 1]).length, 1);
  assert.deepEqual(bad([1, 0.2, 1]), []);
});

test('engines: the spared side, the candidates without a point, one engine for both sides', () => {
  W.reset({ seed: 3 });
  const me = W.addMe({ body: 'lancer' });
  me.sys.L = 0;
  apply(me, { does: 'engine:R' }, 12);
  assert.equal(me.sys.R, 1, "the player's right engine is spared while the left is out");
  const other = W.add({ body: 'lancer' });
  other.sys.L = 0;
  apply(other, { does: 'engine:R' }, 12);
  assert.equal(other.sys.R, 0.5, 'any other plane loses it');
  // Without a point, on any plane: never the engine beside one already out.
  for (const [out, kept] of [['L', 'R'], ['R', 'L']]) {
    const q = W.add({ body: 'lancer' });
    q.sys[out] = 0;
    for (let i = 0; i < 400; i++) breakUp(q, 30, {});
    assert.equal(q.sys[kept], 1, `${out} out`);
    assert.equal(q.sys.WL + q.sys.WR + q.sys.HUD + q.sys.TAIL, 0, 'the other systems were all picked');
    assert.equal(q.leak, true);
  }
  // Both engines are candidates while each other side holds above 0.4.
  const both = W.add({ body: 'lancer' });
  for (let i = 0; i < 400; i++) breakUp(both, 30, {});
  const [lo, hi] = [Math.min(both.sys.L, both.sys.R), Math.max(both.sys.L, both.sys.R)];
  assert.ok(lo === 0 && hi >= 0.5, `one engine gone, the other spared once its twin was out: ${both.sys.L}, ${both.sys.R}`);
  // One centre engine: an "L" hit weakens both sides alike.
  const w = W.addMe({ body: 'wisp' });
  for (const [does, L] of [['engine:L', 0.5], ['engine:L', 0], ['engine:C', 0]]) {
    apply(w, { does }, 12);
    assert.deepEqual([w.sys.L, w.sys.R], [L, L], does);
  }
  assert.equal(saidCount("Your engine's on fire! Get home!"), 1);
  const t = W.addMe({ body: 'lancer' });
  apply(t, { does: 'engine:L' }, 12);
  apply(t, { does: 'engine:L' }, 12);
  assert.equal(saidCount("Your left engine's on fire! Get home!"), 1);
});

test('the effects: wings, fuel, tail, HUD, fire, pilot, and radio lines for the player only', () => {
  W.reset();
  const me = W.addMe({ body: 'wisp' });
  const foe = W.add({ body: 'wisp', foe: true });
  for (const p of [me, foe]) {
    for (const [does, key, v] of [['wing:R', 'WR', 0.5], ['wing:R', 'WR', 0], ['wing', 'WL', 0.5], ['hud', 'HUD', 0]]) {
      apply(p, { does }, 12);
      assert.equal(p.sys[key], v, does);
    }
    apply(p, { does: 'fuel' }, 12);
    apply(p, { does: 'fuel' }, 12);
    assert.equal(p.leak, true);
  }
  assert.equal(saidCount('You just lost part of your wing!'), 1);
  assert.equal(saidCount("Lead, you're streaming fuel!"), 1, 'a second leak starts nothing');
  assert.ok(W.calls.every((c) => c.who === 'Skarvel Two'));
  // The tail: the fins of damage.tail torn off once.
  S.debris.length = 0;
  apply(me, { does: 'tail' }, 12);
  apply(me, { does: 'tail' }, 12);
  assert.equal(me.sys.TAIL, 0);
  assert.deepEqual(thrown(), ['finL']);
  assert.equal(me.J.nodes.finL.visible, false);
  assert.equal(S.debris[0].o.parent, S.scene, 'its copy flies in the scene');
  // The pilot: dazed for 0.12 d held to 1..4 s, the blackout and flash for the player only.
  S.black = 0; S.dmgFx = 0;
  apply(foe, { does: 'pilot' }, 50);
  assert.deepEqual([foe.daze, S.black, S.dmgFx], [4, 0, 0]);
  apply(me, { does: 'pilot' }, 2);
  assert.deepEqual([me.daze, S.black, S.dmgFx], [1, 0.55, 1]);
  apply(me, { does: 'fire' }, 20);
  assert.equal(me.fireT, 8);
  // A zone's own function gets the hit.
  let got = null;
  apply(me, { does: (p, d, info) => { got = [p, d, info]; } }, 3, { at: 1 });
  assert.deepEqual(got, [me, 3, { at: 1 }]);
  apply(me, { does: 'nonsense' }, 3);
});

test('ignite: 14 s at most, never shorter, one call; nonsense times ignored', () => {
  W.reset();
  const me = W.addMe({ body: 'lancer' });
  for (const t of [NaN, 0, -3, Infinity, undefined]) ignite(me, t);
  assert.equal(me.fireT, 0);
  assert.equal(W.calls.length, 0);
  for (const [t, after] of [[20, 14], [3, 14], [30, 14]]) { ignite(me, t); assert.equal(me.fireT, after); }
  me.fireT = 10;
  ignite(me, 3);
  assert.equal(me.fireT, 10);
  assert.equal(saidCount("You're on fire! Dive to blow it out!"), 1);
});

test('borrowed engine time: the first estimate, later hits shorten it, 8 s at least, none once the engines are out', () => {
  const def = craft('wisp');
  const was = def.damage.limp;
  try {
    // Far from any base, so each fresh estimate is longer than the time left.
    const first = (k) => {
      W.reset({ seed: 5 });
      def.damage.limp = k;
      const me = W.addMe({ body: 'wisp', x: 9000, z: 9000 });
      me.hp = 40;
      breakUp(me, 0, {});
      return me;
    };
    const one = first(1).limp;
    const me = first(1.5);
    assert.ok(Math.abs(me.limp - 1.5 * one) < 1e-6, `${me.limp} against ${one}`);
    assert.equal(W.calls.filter((c) => c.who === 'Tower' && c.text.startsWith(TOWER) && c.text.endsWith(' of engine left.|Come on home now.')).length, 1);
    for (const [d, k] of [[26, 0.72], [5, 0.93], [30, 0.72]]) {
      const before = me.limp;
      me.hp = 40;
      breakUp(me, d, {});
      assert.ok(Math.abs(me.limp - Math.max(8, before * k)) < 1e-6, `a hit of ${d}: ${before} to ${me.limp}`);
    }
    me.limp = 9;
    breakUp(me, 30, {});
    assert.equal(me.limp, 8);
    assert.equal(W.calls.filter((c) => c.who === 'Tower').length, 1, 'the tower called once');
    // A factor of 0 still leaves the first time at 8 s, and later hits count it down.
    const z = first(0);
    assert.equal(z.limp, 8);
    breakUp(z, 0, {});
    assert.equal(W.calls.filter((c) => c.who === 'Tower').length, 1);
    // Out of engine: no new time, no promise.
    z.limp = 0; z.flame = true;
    breakUp(z, 0, {});
    assert.equal(z.limp, 0);
    assert.equal(W.calls.filter((c) => c.who === 'Tower').length, 1);
    // A healthy jet gets none; nor does anyone but the player.
    W.reset();
    const fit = W.addMe({ body: 'wisp' });
    breakUp(fit, 0, {});
    assert.equal(fit.limp, undefined);
    const foe = W.add({ body: 'wisp', foe: true });
    foe.hp = 30;
    breakUp(foe, 0, {});
    assert.equal(foe.limp, undefined);
  } finally {
    def.damage.limp = was;
  }
});

test('parts torn off in flight come back once repaired', () => {
  W.reset({ seed: 2 });
  const me = W.addMe({ body: 'mantis' });
  shed(me, 'finL', 'TAIL');
  shed(me, 'finL', 'TAIL');
  shed(me, 'nothing', 'TAIL');
  shed(me, '__proto__', 'TAIL');
  assert.equal(me.lost.length, 1);
  assert.equal(S.debris.length, 1);
  me.sys.TAIL = 0.3;
  regrow(me);
  assert.equal(me.J.nodes.finL.visible, false, 'not at 0.3');
  me.sys.TAIL = 0.5;
  me.apply();
  assert.equal(me.J.nodes.finL.visible, true);
  assert.equal(me.lost.length, 0);
  // Headless: a plane without a model sheds nothing and throws nothing.
  const bare = dummy([]);
  shed(bare, 'finL', 'TAIL');
  for (const b of Object.values(BREAKUPS)) b(bare, 0);
  assert.equal(S.debris.filter((d) => d.big).length, 1);
});

test('the five break-ups throw only what still hangs and shows, and clear what was lost', () => {
  const CASES = [
    // aircraft, break-up, wing, parts thrown, burning bits, spin (z) after, from spin z 4
    ['lancer', 'wing', 1, ['wingR'], 14, 4],
    ['mantis', 'fold', 0, ['finL', 'wingL', 'wingR'], 12, 4],
    ['halberd', 'tail', 0, ['finC', 'tailL', 'tailR', 'wingL'], 18, 6.5],
    ['nimbus', 'founder', 1, ['wingR'], 26, 1.2],
    ['wisp', 'shatter', 0, ['finL', 'wingL', 'wingR'], 22, 4],
    ['talon', 'shatter', 0, ['canardL', 'canardR', 'wingL', 'wingR'], 22, 4],
    ['quasar', 'shatter', 1, ['finR', 'wingL', 'wingR'], 22, 4],
  ];
  for (const [id, how, i, names, n, spin] of CASES) {
    W.reset({ seed: 4 });
    const p = W.add({ body: id });
    p.spin = new Vector3(1, 0.5, 4);
    BREAKUPS[how](p, i);
    assert.deepEqual(thrown(), names, `${id} ${how}`);
    assert.equal(S.debris.filter((d) => !d.big).length, n, `${id} bits`);
    assert.ok(Math.abs(p.spin.z - spin) < 1e-9, `${id} spin ${p.spin.z}`);
    for (const d of S.debris) {
      if (d.big) assert.equal(d.o.parent, S.scene);
      else assert.ok(d.life >= 0.8 && d.life <= 4.4 && Number.isFinite(d.p.x));
    }
    // A second break-up finds nothing left to throw.
    BREAKUPS[how](p, i);
    assert.deepEqual(thrown(), names, `${id} twice`);
  }
  // A fin already torn off in flight stays with its copy; the wreck forgets it; no spin is no spin.
  W.reset();
  const w = W.add({ body: 'wisp' });
  EFFECTS.tail(w, 10);
  assert.equal(w.lost.length, 1);
  w.spin = null;
  for (const how of Object.keys(BREAKUPS)) BREAKUPS[how](w, 0);
  assert.deepEqual(thrown(), ['finL', 'wingL', 'wingR']);
  assert.equal(w.lost.length, 0);
  assert.equal(w.spin, null);
  w.sys.TAIL = 1;
  regrow(w);
  assert.equal(w.J.nodes.finL.visible, false);
  // Through the plane's own kill, in the world's step.
  W.reset({ seed: 9 });
  const k = W.add({ body: 'wisp', foe: true });
  k.hurt(500, null, 'missile');
  assert.equal(k.alive, false);
  assert.deepEqual(thrown(), ['finL', 'wingL', 'wingR']);
  W.run(2);
  assert.ok(S.debris.every((d) => Number.isFinite(d.big ? d.o.position.y : d.p.y)));
});

test('a cut wing takes along the stores beyond its end: they neither show nor fire, and come back with the wing', () => {
  const CASES = [
    // aircraft, right wing, left wing, stations gone with their wing
    ['wisp', 1, 1, []],
    ['wisp', 0.5, 1, ['s1']],
    ['wisp', 0, 0.5, ['s1', 's2', 's3']],
    ['lancer', 0.5, 0.5, ['s1', 's2']],
    ['lancer', 0, 0, ['s1', 's2', 's5', 's6']],
    ['nimbus', 0.5, 0.5, []],
    ['nimbus', 0, 1, ['s9']],
    ['ironback', 0, 0.5, ['s5', 's7', 's8']],
  ];
  for (const [id, WR, WL, gone] of CASES) {
    const name = `${id} at ${WR}/${WL}`;
    W.reset({ seed: 3 });
    const p = W.add({ body: id });
    const r = p.arms;
    p.sys.WR = WR; p.sys.WL = WL;
    p.apply();
    const off = Object.keys(p.J.stations).filter((k) => p.J.stations[k].off).sort();
    assert.deepEqual(off, [...gone].sort(), name);
    // What the rack draws near the camera: nothing hung on a station that is gone.
    r.sync(true);
    for (const h of r.objs) {
      const sid = Object.keys(p.J.stations).find((k) => p.J.stations[k] === h.st);
      assert.equal(h.o.scale.x, gone.includes(sid) ? 0.0001 : 1, `${name}: ${sid} drawn`);
    }
    // Every missile and bomb left is fired: only those on stations still there leave.
    S.msls.length = 0;
    const tubes = r.groups.flatMap((g) => g.tubes);
    const stay = tubes.filter((t) => !gone.includes(t.id)).length;
    for (const g of r.groups) {
      for (let i = 0; i < 40; i++) { g.cool = 0; r.queue.length = 0; if (!r.fire(g, null)) break; }
      assert.equal(r.fire(g, null), false, `${name}: ${g.arm.id} has nothing left to fire`);
    }
    assert.equal(tubes.filter((t) => !t.full).length, stay, `${name}: fired`);
    assert.ok(tubes.every((t) => t.full === gone.includes(t.id)), `${name}: only from stations still there`);
    assert.ok(S.msls.length <= stay, `${name}: ${S.msls.length} launched`);
    // Mended: the wings grow back with every station and what still hangs on them.
    p.sys.WR = 1; p.sys.WL = 1;
    p.apply();
    r.sync(true);
    assert.ok(Object.values(p.J.stations).every((s) => !s.off), `${name}: mended`);
    assert.ok(r.objs.every((h) => h.o.scale.x === 1), `${name}: drawn again`);
    if (gone.length) assert.ok(r.fire(r.groups.find((g) => g.next()), null), `${name}: fires again`);
  }
});

test('everything on a wing ends where the wing does: shader-cut at the same span, or a lamp put out', () => {
  for (const id of ['wisp', 'lancer', 'nimbus', 'mantis', 'ironback']) {
    W.reset();
    const p = W.add({ body: id });
    p.sys.WR = 0.5; p.sys.WL = 0;
    p.apply();
    const J = p.J;
    const lamps = new Set([...J.tipLamps[0], ...J.tipLamps[1]]);
    for (const w of J.wings) {
      w.traverse((o) => {
        if (!o.isMesh) return;
        // Stores hang from the stations and are the rack's to hide.
        for (let n = o; n && n !== w; n = n.parent) if (/^st_/.test(n.name)) return;
        const cut = o.material.userData.haze && o.material.userData.haze.uCut;
        assert.ok(cut === J.shade.cut || (lamps.has(o) && !o.visible), `${id} ${w.name}: ${o.name} outlives the cut`);
      });
    }
    // And a wing thrown off in a break-up takes its stores along.
    BREAKUPS.wing(p, 1);
    const under = (o, a) => { for (let n = o; n; n = n.parent) if (n === a) return true; return false; };
    for (const h of p.arms.objs) {
      if (h.st.wing === 'R') assert.ok(under(h.o, J.nodes.wingR) && J.nodes.wingR.parent === S.scene, `${id}: a right store thrown`);
      if (h.st.wing === 'L') assert.ok(under(h.o, J.root), `${id}: a left store stays`);
    }
  }
});
