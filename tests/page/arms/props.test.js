// Props: anything shootable that is not a jet. Their defaults, damage and death, who
// decides their damage in a squad, and whether a round or munition touches one.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { Prop, addProp, dropProp, touches } from '../../../page/scripts/sim/props.js';
import { net } from '../../../page/scripts/core/state.js';

const { S } = F;
after(() => { net.on = false; net.host = false; });

test('a prop takes its maker\'s fields over the defaults, keeps its position by reference', () => {
  F.fresh();
  const pos = new Vector3(1, 2, 3);
  const p = addProp({ id: 'radar', pos, hp: 250, foe: false, extra: 7 });
  assert.equal(p.pos, pos);
  assert.deepEqual([p.r, p.hp, p.max, p.foe, p.lock, p.alive, p.prop, p.extra], [8, 250, 250, false, true, true, true, 7]);
  assert.deepEqual(p.f.toArray(), [0, 0, -1]);
  assert.ok(S.props.includes(p));
  dropProp(p);
  assert.ok(!S.props.includes(p));
  assert.ok(new Prop() instanceof Prop && new Prop().pos.isVector3);
});

test('hurt and die: hard props take nothing, death comes once', () => {
  F.fresh();
  const seen = [];
  const p = new Prop({ id: 'bunker', hp: 30, onHurt: (d, from, how) => seen.push(['hurt', d, how]), onDead: (from, how) => seen.push(['dead', how]) });
  p.hard = true;
  p.hurt(50, null, 'blast');
  assert.equal(p.hp, 30);
  p.hard = false;
  p.hurt(20, null);
  p.hurt(NaN, null);
  p.hurt(-5, null);
  p.hurt(20, null, 'blast');
  p.hurt(20, null, 'blast');
  assert.deepEqual(seen, [['hurt', 20, 'gun'], ['hurt', 20, 'blast'], ['dead', 'blast']]);
  assert.equal(p.hp, 0);
  assert.equal(p.alive, false);
});

test("in a squad a guest passes only the player's hits on; the flight lead and the prop's own page decide", () => {
  F.fresh();
  const me = F.addMe({ x: 0, y: 2000, z: 0 });
  const other = F.add({ foe: false, x: 0, y: 2000, z: 100 });
  const rows = [
    // squad, lead, prop is this page's, shooter, hp after a hit of 10
    [false, false, false, me, 90],
    [true, true, false, other, 90],
    [true, false, false, me, 100],
    [true, false, false, other, 100],
    [true, false, true, other, 90],
  ];
  for (const [on, host, mine, from, hp] of rows) {
    net.on = on; net.host = host;
    const p = new Prop({ id: 'p', hp: 100, mine });
    p.hurt(10, from, 'gun');
    assert.equal(p.hp, hp, `squad ${on} lead ${host} mine ${mine} by ${from.id}`);
  }
  net.on = false; net.host = false;
});

test('touches: a hit shape at the point or half a step ahead, else the path relative to the prop', () => {
  const margins = [];
  const shaped = new Prop({ pos: new Vector3(0, 0, 0), test: (x, y, z, m = 0) => { margins.push(m); return Math.abs(x) < 5 && Math.abs(y) < 5 && Math.abs(z) < 5; } });
  const plain = new Prop({ pos: new Vector3(0, 0, 0), r: 8, vel: new Vector3(0, 0, -100) });
  const b = (x, y, z, vx, vy, vz) => ({ x, y, z, vx, vy, vz });
  const dt = 0.1;
  const rows = [
    // prop, bullet or munition, touches
    [shaped, b(0, 0, 4, 0, 0, -10), true],
    [shaped, b(0, 0, 8, 0, 0, -100), true],
    [shaped, b(0, 0, 12, 0, 0, -100), false],
    [plain, b(7, 0, 50, 0, 0, -1000), true],
    [plain, b(9, 0, 50, 0, 0, -1000), false],
    [plain, b(0, 0, 30, 0, 0, -100), false],
    [plain, b(0, 0, 7, 0, 0, -100), true],
    [plain, { pos: new Vector3(3, 0, 40), v: new Vector3(0, 0, -500) }, true],
  ];
  rows.forEach(([p, x, want], i) => assert.equal(touches(p, x, dt), want, `row ${i}`));
  assert.ok(margins.every((m) => m === 0), 'rounds test the shape without a margin');
});
