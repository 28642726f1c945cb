// Every aircraft still lands under the autopilot from the entry gate with the air
// on "wild": first a few seconds of wild air with landing mode off, then landing
// mode and the whole way down to touchdown.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { W, air, fresh } from './fixture.js';
import { AIRCRAFT } from '../../../page/scripts/aircraft/index.js';

for (const def of AIRCRAFT) {
  test(`${def.id} lands in wild air`, () => {
    fresh({ level: 'wild' });
    const b = W.BASES[0];
    const v = W.baseWorld(b, W.TD - 5400 - 2000, 300, W.pathY(W.TD - 3900) + 60, null, new Vector3());
    const me = W.addMe({ body: def.id, x: v.x, y: v.y, z: v.z, h: b.h + 0.3, sp: def.flight.approach[0] });
    let rough = 0;
    W.run(4, W.DT, () => { rough = Math.max(rough, air.rough); });
    assert.ok(rough > 0.1, `the air was rough: ${rough}`);
    W.press('KeyG');
    const landed = W.until(() => !me.alive || me.gs === 'roll', 260);
    assert.ok(me.alive, 'no crash');
    assert.ok(landed < 260, 'touched down');
    assert.equal(me.belly, false, 'on its wheels');
    assert.ok(Math.abs(me.lr) < 25, `${me.lr} m off the centreline`);
    assert.equal(air.level, 'wild');
  });
}
