// Decoys: how a throw leaves the jet, the odds of fooling a missile over seeded draws,
// towed decoys that lure again and again and burst, and the list's reuse and cap.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { decoy, decoys, fly, launch, clearMunitions, MAX_DECOYS } from '../../../page/scripts/arms/sim.js';
import { on } from '../../../page/scripts/core/plug.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';

const { S } = F;
const DT = 1 / 60;

const booms = [];
on('boom', (p, k) => booms.push({ p: p.clone(), k }));

function jet() {
  F.fresh({ height: F.flat(600) });
  const me = F.addMe({ x: 10000, y: 3000, z: 20000, h: 0.7, sp: 250 });
  return me;
}

test('a flare throw: four flares 0.09 s apart, alternating sides, thrown out and down along the jet', () => {
  const me = jet();
  decoy(F.arm('flares'), me);
  assert.equal(S.flares.length, 4);
  S.flares.forEach((d, i) => {
    const s = i % 2 ? 1 : -1;
    assert.ok(Math.abs(d.t + i * 0.09) < 1e-9, `flare ${i} waits ${-d.t}`);
    const rel = d.v.clone().addScaledVector(me.vel, -0.86);
    assert.ok(Math.abs(rel.dot(me.r) - s * (16 + 6 * i)) < 1e-6, `sideways ${rel.dot(me.r)}`);
    assert.ok(Math.abs(rel.dot(me.u) + (20 + 5 * i)) < 1e-6, `down ${rel.dot(me.u)}`);
    const off = d.p.clone().sub(me.pos);
    assert.ok(Math.abs(off.dot(me.r) - 0.8 * s) < 1e-6 && Math.abs(off.dot(me.f) + 4) < 1e-6, 'starts behind, to its side');
  });
  // A waiting flare does not move; once its turn comes it falls and slows.
  const p1 = S.flares[1].p.clone();
  decoys(0.05);
  assert.ok(S.flares[1].p.equals(p1), 'still waiting');
  for (let i = 0; i < 12; i++) decoys(DT);
  assert.ok(!S.flares[1].p.equals(p1), 'flying');
  for (let i = 0; i < 4 * 60; i++) decoys(DT);
  assert.equal(S.flares.length, 0, 'burnt out after their life');
});

// The share of seeded throws that fool a missile aimed at o from distance d.
function odds(weapon, missile, o, d, n = 3000) {
  setRandom(seeded(17));
  let fooled = 0;
  const a = F.arm(weapon), ma = F.arm(missile);
  for (let i = 0; i < n; i++) {
    const m = { arm: ma, tgt: o, pos: o.pos.clone().add(new Vector3(0, 0, d)), decoy: null };
    S.msls.push(m);
    decoy(a, o);
    if (m.tgt !== o) { fooled++; assert.ok(m.decoy, 'it chases the lure'); }
    clearMunitions();
  }
  return fooled / n;
}

test('the odds of fooling a missile at the throw, over seeded draws', () => {
  const me = jet();
  const foe = F.add({ foe: true, x: 12000, y: 3000, z: 20000, h: 0, sp: 250 });
  const cases = [
    // weapon, missile, thrower, distance, brightness, difficulty, expected share
    ['flares', 'heat', me, 2000, 1, 1, 0.85],
    ['flares', 'heat', me, 2000, 1.5, 1, 0.85 / 1.5],
    ['flares', 'heat', me, 2000, 1, 2, 0.7],
    ['flares', 'heat', me, 3300, 1, 1, 0],
    ['flares', 'heat', foe, 2000, 1, 1, 0.42],
    ['flares', 'whiplash', me, 1000, 1, 1, 0.55 * 0.85],
    ['chaff', 'heat', me, 2000, 1, 1, 0],
    ['chaff', 'longshot', me, 3000, 1, 0, 0.95],
  ];
  for (const [w, msl, o, d, heat, diff, want] of cases) {
    S.diff = diff;
    o.sig.heat = heat;
    const got = odds(w, msl, o, d);
    assert.ok(Math.abs(got - want) < 0.03, `${w} against ${msl} at ${d} m (heat ${heat}, diff ${diff}): ${got} not ${want}`);
  }
  S.diff = 1;
  me.sig.heat = 1;
});

test('a towed decoy reels out, lures each missile once, and bursts when a missile reaches it or a new one comes', () => {
  const me = jet();
  const tag = F.arm('tagalong');
  decoy(tag, me);
  assert.equal(S.flares.length, 1);
  const d = S.flares[0];
  for (let i = 0; i < 120; i++) { me.pos.addScaledVector(me.vel, DT); decoys(DT); }
  assert.ok(Math.abs(d.p.distanceTo(me.pos) - 95) < 1, `trails on its cable: ${d.p.distanceTo(me.pos)}`);
  // A missile near enough is tried once every half second and never again for this decoy.
  setRandom(() => 0.999);
  const m = { arm: F.arm('heat'), tgt: me, pos: me.pos.clone().add(new Vector3(0, 0, 1000)), decoy: null, shy: null };
  S.msls.push(m);
  for (let i = 0; i < 90; i++) { me.pos.addScaledVector(me.vel, DT); decoys(DT); }
  assert.deepEqual(m.shy, [d], 'tried once');
  assert.equal(m.tgt, me, 'not fooled on a high draw');
  S.msls.length = 0;
  // A second one makes the first burst.
  booms.length = 0;
  decoy(tag, me);
  decoys(DT);
  assert.equal(S.flares.length, 1, 'the old one is gone');
  assert.ok(S.flares[0].t < 0.1 && S.flares[0].tow === me, 'the new one trails');
  assert.equal(booms.length, 1, 'the old one burst');
  // A missile chasing the towed decoy ends on it, and it bursts.
  for (let i = 0; i < 120; i++) { me.pos.addScaledVector(me.vel, DT); decoys(DT); }
  const lure = S.flares[0];
  const heat = launch(F.arm('heat'), F.add({ foe: true, x: lure.p.x, y: lure.p.y, z: lure.p.z + 600, h: 0, sp: 250 }), null);
  heat.decoy = lure;
  heat.t = 1;
  booms.length = 0;
  let ended = false;
  const at = new Vector3();
  for (let i = 0; i < 240 && !ended; i++) {
    me.pos.addScaledVector(me.vel, DT);
    at.copy(lure.p);
    ended = fly(heat, DT);
    decoys(DT);
  }
  assert.ok(ended, 'the missile went off');
  assert.ok(heat.pos.distanceTo(at) < 1e-6, 'it sits on the decoy');
  assert.ok(booms.length >= 1, 'the decoy burst');
  assert.equal(S.flares.length, 0, 'the decoy is used up');
  setRandom(seeded(1));
});

test('decoy records are reused, and the list keeps the newest when full', () => {
  const me = jet();
  const fl = F.arm('flares');
  decoy(fl, me);
  const first = S.flares.slice();
  for (let i = 0; i < 5 * 60; i++) decoys(DT);
  assert.equal(S.flares.length, 0);
  decoy(fl, me);
  assert.ok(S.flares.every((d) => first.includes(d)), 'the same records come back');
  clearMunitions();
  for (let i = 0; i < MAX_DECOYS; i++) decoy(fl, me);
  assert.equal(S.flares.length, MAX_DECOYS, 'capped');
  const newest = S.flares[S.flares.length - 1];
  decoy(fl, me);
  assert.equal(S.flares.length, MAX_DECOYS, 'still capped');
  assert.ok(S.flares.includes(newest), 'the oldest went first');
  // A towed decoy ends with its plane, without a burst.
  clearMunitions();
  booms.length = 0;
  decoy(F.arm('tagalong'), me);
  me.alive = false;
  decoys(DT);
  assert.equal(S.flares.length, 0);
  assert.equal(booms.length, 0);
});
