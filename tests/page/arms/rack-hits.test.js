// What racks put into the world: beam doses and who they reach, rail shots through a
// line of jets, a friend's gun for show, hung stores, and the plug-in's frame hooks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { S } from '../../../page/scripts/core/state.js';
import { addProp } from '../../../page/scripts/sim/props.js';
import { ARMS, fit, armsFeature } from '../../../page/scripts/arms/index.js';
import { extent } from '../../../page/scripts/arms/kit.js';

// The player flying level along -z at 3000 m, carrying L.
function range(L) {
  W.reset();
  const me = W.addMe({ body: 'lancer', x: 0, y: 3000, z: 0, h: 0, sp: 250 });
  fit(me, L, true);
  S.bullets.length = 0;
  return me;
}
// An enemy at distance d ahead and x to the side, flying the same way; its hits noted.
function foe(d, x = 0) {
  const p = W.add({ foe: true, x, y: 3000.5, z: -d, h: 0, sp: 250 });
  p.hits = [];
  const hurt = p.hurt.bind(p);
  p.hurt = (dmg, o, how, info) => { p.hits.push([Math.round(dmg * 10) / 10, how, info && info.id]); hurt(dmg, o, how, info); };
  return p;
}
function holdFor(r, slot, steps, dt = 1 / 60) {
  for (let i = 0; i < steps; i++) { r.fire(slot, null, dt); r.run(dt); }
}

test('a beam doses the first jet in its line every eighth step, and marks the player when it is the victim', () => {
  const me = range({ gun: 'sunlance' });
  const near = foe(800), far = foe(1200);
  holdFor(me.arms, 'gun', 60);
  // 95 a second for the player on normal, delivered once more than 0.12 s has gathered.
  const dose = Math.round(95 * (8 / 60) * 10) / 10;
  assert.deepEqual(near.hits, Array(7).fill([dose, 'beam', 'sunlance']));
  assert.deepEqual(far.hits, [], 'a beam stops at the first thing it meets');
  assert.ok(me.arms.gun.lit && Math.abs(me.arms.gun.lit.z + 800) < 3, 'lit where it ended');
  me.arms.run(1 / 60);
  assert.equal(me.arms.gun.lit, null);
  // Turned on the player.
  const shooter = foe(900);
  shooter.q.setFromAxisAngle(new Vector3(0, 1, 0), Math.PI);
  shooter.axes();
  fit(shooter, { gun: 'sunlance' }, true);
  S.time = 12;
  S.beamT = 0;
  shooter.arms.fire('gun', me, 1 / 60);
  assert.equal(S.beamT, 12);
  armsFeature.reset();
  assert.equal(S.beamT, 0);
});

test('a rail goes through every jet in line, each taking 0.8 of the one before, and stops at a prop', () => {
  const me = range({ gun: 'skewer' });
  const a = foe(500), b = foe(900), off = foe(700, 60);
  holdFor(me.arms, 'gun', 60);
  me.arms.run(1 / 60);
  assert.deepEqual([a.hits, b.hits, off.hits], [[[105, 'gun', 'skewer']], [[84, 'gun', 'skewer']], []]);
  const me2 = range({ gun: 'skewer' });
  const c = foe(500), d = foe(1300);
  const wall = addProp({ pos: new Vector3(0, 3000, -900), r: 14, hp: 500, foe: true });
  holdFor(me2.arms, 'gun', 60);
  me2.arms.run(1 / 60);
  assert.deepEqual([c.hits.length, d.hits.length], [1, 0]);
  assert.equal(wall.hp, 500 - 84);
  S.props.length = 0;
});

test('a friend\'s gun fires harmless rounds for show at its own pace', () => {
  W.reset();
  const p = W.add({ body: 'lancer', id: 'pA', x: 0, y: 3000, z: 0 });
  p.remote = true;
  S.bullets.length = 0;
  p.arms.far = 1;
  for (let i = 0; i < 60; i++) p.arms.echo(1 / 60);
  assert.ok(Math.abs(S.bullets.length - 1 / 0.035) <= 1, String(S.bullets.length));
  assert.ok(S.bullets.every((b) => b.dmg === 0 && b.o === p));
  assert.equal(p.ammo, 900, 'a show gun counts nothing');
});

test('hung stores: bays hidden, pairs side by side under an ejector beam, far jets and cut wings shrink them', () => {
  W.reset();
  const me = W.addMe({ body: 'nimbus', x: 0, y: 3000, z: 0 });
  const r = fit(me, { s1: 'heat', s2: 'heat' }, true);
  const g = r.groups[0];
  assert.deepEqual(g.tubes.map((t) => [t.id, t.hide, t.obj.visible]), [['s1', true, false], ['s2', true, false]],
    'carried in a bay: never shown');
  me.msl = 1;
  assert.deepEqual(g.tubes.map((t) => t.full), [true, false], 'emptied from the last tube back');
  // Two stores on one station, 0.1 m down at either side, under an ejector beam.
  const jet = W.add({ body: 'lancer', x: 0, y: 3000, z: 0 });
  const q = fit(jet, { s3: 'thunder', s1: 'heat', s2: 'heat' }, true);
  const at = jet.craft.stations.find((s) => s.id === 's3').at;
  const R = 0.12 + 0.4 * extent(q.groups[0].arm).x;
  // Placed in the station node's frame, or by the station's own place on a model whose
  // stations all hang from its root.
  const xs = q.groups[0].tubes.map((t) => Math.round((t.obj.position.x - (t.st.node === jet.J.root ? at[0] : 0)) * 1000) / 1000);
  assert.deepEqual(xs, [-R, R].map((v) => Math.round(v * 1000) / 1000));
  assert.equal(q.groups[0].tubes[0].obj.position.y, q.groups[0].tubes[1].obj.position.y);
  assert.equal(q.objs.length, 2 + 1 + 2, 'two stores and a beam on s3, one store each on s1 and s2');
  // Near the camera at full size; far away shrunk; outboard of a cut right wing shrunk.
  S.cam.position.copy(jet.pos);
  armsFeature.frame(1 / 60);
  assert.ok(q.objs.every((h) => h.o.scale.x === 1));
  // The right wing weak, cut back to 5.2 m: the tip station at 6.45 m goes with it.
  jet.sys.WR = 0.5;
  jet.apply();
  armsFeature.frame(1 / 60);
  const small = q.objs.filter((h) => h.o.scale.x < 0.001).map((h) => h.st === jet.J.stations.s1);
  assert.deepEqual(small, [true], 'only the right wing tip station beyond the cut');
  S.cam.position.set(0, 3000, 5000);
  armsFeature.frame(1 / 60);
  assert.ok(q.objs.every((h) => h.o.scale.x === 0.0001));
});

test('init validates every weapon and pre-builds its model; a model that fails is kept out of play', () => {
  const errors = [];
  const log = console.error;
  console.error = (m) => errors.push(String(m));
  const hound = ARMS[18];
  const model = hound.model;
  try {
    armsFeature.init();
    assert.deepEqual(errors, []);
    assert.ok(ARMS.every((a) => !a.bad));
    hound.model = () => { throw new Error('no wings in the kit'); };
    hound.id = 'hound2'; // a fresh shape, not one built already
    armsFeature.init();
    assert.deepEqual(errors, ['hound2: model(k) failed: no wings in the kit']);
    assert.equal(hound.bad, true);
  } finally {
    console.error = log;
    hound.model = model;
    hound.id = 'hound';
    delete hound.bad;
  }
});

test('shift moves where each held beam ended', () => {
  const me = range({ gun: 'sunlance' });
  foe(800);
  me.arms.fire('gun', null, 1 / 60);
  const z = me.arms.gun.lit.z, x = me.arms.gun.lit.x;
  armsFeature.shift(100, -50);
  assert.deepEqual([me.arms.gun.lit.x, me.arms.gun.lit.z], [x - 100, z + 50]);
});

test('stores leave from their own tube: pod mouths taking turns, falling stores a little lower, an undrawn jet from itself', () => {
  W.reset();
  const me = W.addMe({ body: 'lancer', x: 100, y: 3000, z: 50 });
  const r = fit(me, { s3: 'hail', s4: 'hail', s5: 'sledge', s6: 'sledge' }, true);
  const from = () => S.msls[S.msls.length - 1].pos.clone().sub(me.pos);
  S.msls.length = 0;
  // Not drawn yet: the airframe still sits at the origin, so the jet's own launch point.
  r.release(r.groups[0], null, 0);
  assert.ok(from().length() < 2, `from ${from().toArray()}`);
  me.J.root.position.copy(me.pos);
  me.J.root.quaternion.copy(me.q);
  me.J.root.updateMatrixWorld(true);
  const xs = [];
  for (let i = 0; i < 3; i++) { r.release(r.groups[0], null, i); xs.push(Math.sign(from().x)); }
  assert.deepEqual(xs, [-1, 1, -1], 'left and right take turns');
  assert.ok(Math.abs(from().z - (2.2 - 1.45 / 2)) < 1e-6, 'from the pod\'s mouth');
  r.release(r.groups[1], null, 0);
  const bomb = from();
  const top = extent(r.groups[1].arm).top;
  assert.ok(Math.abs(bomb.x - 4.5) < 1e-6 && Math.abs(bomb.y - (-0.5 + 0.075 - top - 0.25)) < 1e-6, `${bomb.toArray()}`);
  assert.equal(r.groups[1].tubes[0].obj.visible, false, 'its mesh is gone from the station');
});
