// The simulation step: re-centring, enemy collisions, ground contact, disposal of
// wrecks and a world without a player's jet.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { S, rec, rem } from '../../../page/scripts/core/state.js';
import { shift } from '../../../page/scripts/sim/step.js';

const TILE = 40960;

test('re-centring: at x = 30,800 the world moves a whole tile and every relative place is kept', () => {
  W.reset();
  const me = W.addMe({ x: 30800, y: 3000, z: 1000, h: Math.PI / 2 });
  const a = W.add({ foe: true, x: 31500, y: 2500, z: -800 });
  const b = W.add({ x: 29000, y: 3500, z: 4000 });
  a.ai.lp.set(30000, 2000, 100);
  const prop = { pos: new Vector3(32000, 900, 2000) };
  const bullet = { x: 30900, y: 3000, z: 1100 };
  const flare = { p: new Vector3(30700, 2900, 950) };
  const msl = { pos: new Vector3(31000, 3100, 1200) };
  const remote = { pos: new Vector3(30500, 2800, 600), np: new Vector3(30510, 2800, 610) };
  S.props.push(prop); S.bullets.push(bullet); S.flares.push(flare); S.msls.push(msl); rem.set('r1', remote);
  S.cam.position.set(30780, 3005, 1010);
  const points = () => [me.pos, a.pos, b.pos, a.ai.lp, prop.pos, bullet, flare.p, msl.pos, remote.pos, remote.np, S.cam.position]
    .map((p) => new Vector3(p.x, p.y, p.z));
  try {
    const before = points();
    shift(TILE, 0);
    const after = points();
    for (let i = 0; i < before.length; i++) {
      for (let j = i + 1; j < before.length; j++) {
        assert.ok(Math.abs(before[i].distanceTo(before[j]) - after[i].distanceTo(after[j])) < 1e-6, `${i}-${j}`);
      }
      assert.equal(after[i].x, before[i].x - TILE);
      assert.equal(after[i].z, before[i].z);
    }
    assert.equal(me.pos.x, 30800 - TILE);
    assert.equal(me.pos.x, -10160);
    // The step itself re-centres once the jet passes three quarters of the tile.
    me.pos.set(30800, 3000, -31000);
    W.frame();
    assert.ok(Math.abs(me.pos.x + 10160) < 10, String(me.pos.x));
    assert.ok(Math.abs(me.pos.z - (-31000 + TILE)) < 10, String(me.pos.z));
  } finally {
    S.props.length = 0; S.bullets.length = 0; S.flares.length = 0; S.msls.length = 0; rem.clear();
  }
});

// An enemy held at the player's jet, flown by nothing, while `steps` run.
function contact(diff, steps, hp = 1e4, set = {}) {
  W.reset({ diff });
  const me = W.addMe({ y: 3000 });
  const e = W.add({ foe: true, y: 3000 });
  e.hp = hp;
  e.held = true;
  Object.assign(e, set);
  for (let i = 0; i < steps; i++) {
    e.pos.copy(me.pos);
    W.frame();
  }
  return { me, e };
}

test('enemy collisions: one hit per contact, by difficulty, and only with enemies in the air', () => {
  for (const [diff, hp] of [[0, 50], [1, 20], [2, 0]]) {
    const { me, e } = contact(diff, 10);
    assert.equal(Math.max(0, me.hp), hp, `difficulty ${diff}`);
    assert.equal(me.alive, hp > 0);
    assert.equal(e.hp, 1e4 - 200 * 100 / e.craft.hull.hp / (e.craft.hull.armour.collision || 1));
  }
  const { me } = contact(0, 10, 1e4, { gs: 'roll' });
  assert.equal(me.hp, 100, 'an enemy on the ground is not hit');
  // Apart and together again: a second contact.
  const again = contact(0, 3);
  const { me: m2, e: e2 } = again;
  e2.pos.set(m2.pos.x + 500, m2.pos.y, m2.pos.z);
  W.frame();
  for (let i = 0; i < 3; i++) { e2.pos.copy(m2.pos); W.frame(); }
  assert.equal(m2.hp, 0);
  assert.equal(m2.alive, false);
});

test('a computer-flown plane that meets the ground crashes with no killer; a remote living one does not', () => {
  W.reset();
  W.addMe({ y: 3000 });
  const low = W.add({ foe: true, x: 2000, z: 2000, y: 100, h: 1 });
  const far = W.add({ foe: true, x: 2500, z: 2500, y: 100 });
  far.remote = true;
  W.frame();
  assert.equal(low.alive, false);
  assert.equal(low.gone, true);
  assert.equal(rec.req[rec.req.length - 1].how, 'crash');
  assert.equal(far.alive, true);
});

test('wrecks go 12 s after going in or 25 s after death; targets naming them are cleared; wingmen stay', () => {
  W.reset();
  const me = W.addMe({ y: 3000 });
  const gone = W.add({ foe: true, x: 3000, y: 200 });
  const dead = W.add({ foe: true, x: -3000, y: 30000 });
  const wing = W.add({ x: 6000, y: 200 });
  wing.aiAlly = true;
  S.target = gone; S.mine = gone; S.focus = dead;
  dead.kill(me, 'gun');
  W.run(1);
  assert.equal(gone.gone, true);
  assert.ok(gone.gt > 0.9 && gone.gt < 1.1, `the step counts time while gone: ${gone.gt}`);
  W.run(11.5);
  assert.ok(!S.planes.includes(gone));
  assert.equal(S.target, null);
  assert.equal(S.mine, null);
  assert.ok(S.planes.includes(dead));
  W.run(13);
  assert.ok(!S.planes.includes(dead));
  assert.equal(S.focus, null);
  assert.ok(S.planes.includes(wing), 'an AI wingman is never removed');
  assert.ok(S.planes.includes(me));
});

test('a world without a player\'s jet steps on', () => {
  W.reset();
  const a = W.add({ foe: true, y: 3000 });
  const b = W.add({ foe: true, y: 3000, x: 100 });
  W.run(2);
  assert.ok(a.alive && b.alive);
  assert.equal(S.black, 0);
  b.kill(a, 'gun');
  assert.equal(rec.req[rec.req.length - 1].score, 35);
});

test('in the menus the jet circles slowly and never meets the ground test', () => {
  W.reset({ mode: 'demo' });
  const me = W.addMe({ y: 3100 });
  const p0 = me.pos.clone();
  let far = 0, low = Infinity, high = -Infinity;
  W.run(30, W.DT, () => {
    far = Math.max(far, me.pos.distanceTo(p0));
    low = Math.min(low, me.pos.y);
    high = Math.max(high, me.pos.y);
  });
  assert.ok(me.alive);
  assert.ok(low > 2500 && high < 3700, `${low} to ${high}`);
  assert.ok(far > 1000 && far < 4000, `a circle, not a straight line: ${far}`);
});
