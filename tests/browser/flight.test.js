// The player's jet in a real browser over the real terrain, through the test page's
// console: a minute of hands-off easy flying, then the landing autopilot brings it
// down at Northlight, rolls it out and the crew service it. Screenshots of each
// stage are kept in tests/artifacts/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';

test('a minute in the air, then a landing at Northlight', async (t) => {
  await withPage(t, { width: 320, height: 180 }, async (h) => {
    await h.goto('/test/flight.html?test');
    await h.until('window.T && T.ready', 180000);

    const cruise = await h.eval(() => T.fly({ seconds: 60 }));
    assert.equal(cruise.alive, true, 'still flying after a minute');
    assert.ok(cruise.time > 59.9, String(cruise.time));
    assert.ok(cruise.agl > 100, `height above the ground: ${cruise.agl}`);
    assert.ok(Math.abs(cruise.sp - 245) < 15, `settled near cruise: ${cruise.sp}`);
    await h.eval(() => T.draw());
    await h.shot('flight-1-cruise');

    await h.eval(() => { T.place({ approach: true }); T.press('KeyG'); });
    const final = await h.eval(() => T.fly({ seconds: 200, until: "s.ap === 'final' && s.a > -2200" }));
    assert.equal(final.alive, true);
    assert.equal(final.ldg, true);
    assert.equal(final.base, 'Northlight');
    assert.ok(Math.abs(final.r) < 60, `lined up: ${final.r} m off the centreline`);
    await h.eval(() => T.draw());
    await h.shot('flight-2-final');

    const down = await h.eval(() => T.fly({ seconds: 120, until: "s.gs === 'roll'" }));
    assert.equal(down.alive, true, 'no crash on the way down');
    assert.equal(down.gs, 'roll');
    assert.ok(Math.abs(down.r) < 25);
    await h.eval(() => T.draw());
    await h.shot('flight-3-touchdown');
    const calls = await h.eval(() => T.calls);
    assert.ok(calls.some((c) => /Northlight base has you/.test(c)), calls.join(' / '));
    assert.ok(calls.some((c) => c === 'Good touchdown. Welcome back.' || c === 'Wheels down. Nice work.'));

    const parked = await h.eval(() => T.fly({ seconds: 60, until: "s.gs === 'serv' && s.fade === 1" }));
    assert.equal(parked.gs, 'serv');
    await h.eval(() => T.draw());
    await h.shot('flight-4-service');
    assert.deepEqual(h.errors, [], 'no page errors');
  });
});
