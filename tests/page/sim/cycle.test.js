// The whole ground cycle for every aircraft under the landing autopilot: from the
// entry gate to touchdown, roll-out, service, line-up and back into the air.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { S } from '../../../page/scripts/core/state.js';
import { AIRCRAFT } from '../../../page/scripts/aircraft/index.js';

// The jet flies the approach in easy flying with landing mode on, from a point
// off the centreline before the gate; returns the phases it went through.
function approach(id, { a = W.TD - 5400, r = 300, dy = 60, h = 0.3, base = 0 } = {}) {
  W.reset();
  const b = W.BASES[base];
  const v = W.baseWorld(b, a, r, W.pathY(W.TD - 3900) + dy, null, new Vector3());
  const me = W.addMe({ body: id, x: v.x, y: v.y, z: v.z, h: b.h + h, sp: me0(id) });
  me.ldg = true;
  me.ap = 'entry';
  return me;
}
const me0 = (id) => AIRCRAFT.find((d) => d.id === id).flight.approach[0];

for (const def of AIRCRAFT) {
  test(`${def.id}: the autopilot lands it, the crew turn it round and it flies again`, () => {
    const me = approach(def.id);
    const seen = [];
    const note = () => { const s = me.gs || me.ap; if (seen[seen.length - 1] !== s) seen.push(s); };
    const landed = W.until(() => !me.alive || me.gs === 'roll', 240, W.DT, note);
    assert.ok(me.alive, `crashed: ${seen}`);
    assert.ok(landed < 240, `never touched down: ${seen}`);
    assert.equal(me.belly, false, 'the gear was down');
    assert.ok(Math.abs(me.lr) < 25, `touched down ${me.lr} m off the centreline`);
    W.until(() => me.gs === 'to', 120, W.DT, note);
    assert.equal(me.gs, 'to', `never lined up: ${seen}`);
    assert.equal(me.hp, 100);
    assert.ok(Math.abs(me.la + W.HL - 60) < 1 && Math.abs(me.lr) < 1e-6);
    W.hold('ShiftLeft');
    W.until(() => !me.alive || !me.gs, 60, W.DT, note);
    W.hold('ShiftLeft', false);
    assert.equal(me.gs, '', 'lifted off');
    assert.ok(me.la < W.HL, 'before the end of the runway');
    W.run(20, W.DT, note);
    assert.ok(me.alive, `crashed after take-off: ${seen}`);
    assert.ok(me.pos.y - W.groundH(me.pos.x, me.pos.z) > 50);
    assert.deepEqual(seen.filter((s) => s !== 'entry' && s !== 'final'), ['roll', 'serv', 'to']);
    assert.equal(me.gearT, 0, 'gear up after the climb');
  });
}

test('wide of the centreline on final: the tower sends it round, and it lands from the second try', () => {
  const me = approach('lancer', { a: W.TD - 1500, r: 0, dy: -200, h: 0 });
  me.ap = 'final';
  me.pos.addScaledVector(new Vector3(Math.cos(W.BASES[0].h), 0, Math.sin(W.BASES[0].h)), 320);
  W.until(() => me.ap === 'entry', 30);
  assert.ok(W.said("You're wide. Going around."));
  assert.equal(me.miss, 1);
  W.until(() => !me.alive || me.gs === 'roll', 300);
  assert.ok(me.alive);
  assert.equal(me.gs, 'roll');
});

test('far too high for the gate: the gate moves out and the jet still lands', () => {
  const me = approach('ironback', { dy: 1500 });
  W.until(() => !me.alive || me.gs === 'roll', 400);
  assert.ok(me.alive);
  assert.equal(me.gs, 'roll');
  assert.equal(S.me, me);
});
