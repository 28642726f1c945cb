// Standing orders on keys 1 to 4 over the headless world: the order, the player's call,
// the wingmen choosing again at once and the first one up answering; in a squad the
// event `c` goes out, and whatever a member sends back as `c` never breaks this page.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as W from '../fixtures/world.js';
import { net } from '../../../page/scripts/core/state.js';
import { ORDERS, GIVE, REPLY, KEYS } from '../../../page/scripts/features/orders.js';
import { wingmen } from '../../../page/scripts/features/wingmen.js';
import { sky as squad, sent, coop, jet } from '../net/fixtures/coop.js';

const { S } = W;
const said = (who) => W.calls.filter((c) => c.who === who);

// The player's jet with two wingmen off its wing and two enemies held far off.
function flight() {
  W.reset();
  wingmen.reset();
  S.order = 'free';
  const me = W.addMe({ x: 1000, y: 3000, z: 1000 });
  const mates = ['a1', 'a2'].map((id, i) => {
    const p = W.add({ id, x: 1040 + 60 * i, y: 3000, z: 1040 });
    p.aiAlly = true;
    p.name = i ? 'Skarvel Three' : 'Skarvel Two';
    return p;
  });
  const foes = [W.add({ foe: true, x: 6000, z: 1000 }), W.add({ foe: true, x: -5000, z: 1000 })];
  for (const f of foes) f.held = true;
  return { me, mates, foes };
}

describe('orders on keys 1 to 4', () => {
  test('each key sets its order, the player says it with priority, and the first wingman up answers', () => {
    for (let i = 0; i < 4; i++) {
      flight();
      W.press(KEYS[i]);
      W.frame();
      assert.equal(S.order, ORDERS[i], KEYS[i]);
      const mine = said('Skarvel One');
      assert.deepEqual(mine.map((c) => [c.text, c.pri]), [[GIVE[i], 1]], KEYS[i]);
      const reply = said('Skarvel Two');
      assert.equal(reply.length, 1, KEYS[i]);
      assert.ok(REPLY[i].includes(reply[0].text), `${KEYS[i]}: ${reply[0].text}`);
      assert.equal(said('Skarvel Three').length, 0, 'one answer');
    }
  });

  test('the wingmen choose again at once; one on the ground does not answer; no key, or not playing, no order', () => {
    const { mates: [a1, a2], foes: [near, far] } = flight();
    S.target = far;
    for (const p of [a1, a2]) { p.ai.tgt = near; p.ai.tt = 100; }
    a1.gs = 'serv';
    W.press('Digit1');
    W.frame();
    assert.equal(a2.ai.tgt, far, 'attack: the player\'s target, at once');
    assert.equal(a1.ai.tgt, far, 'chosen again on the ground too');
    assert.equal(said('Skarvel Two').length, 0);
    assert.ok(REPLY[0].includes(said('Skarvel Three')[0].text), 'the first wingman up answers');
    W.calls.length = 0;
    W.frame();
    assert.equal(W.calls.filter((c) => c.who === 'Skarvel One').length, 0, 'no key, no order');
    S.mode = 'over';
    W.press('Digit3');
    W.frame();
    assert.equal(S.order, 'attack', 'only while playing');
    S.mode = 'play';
    for (const p of [a1, a2]) { S.planes.splice(S.planes.indexOf(p), 1); p.dispose(); }
    W.press('Digit2');
    W.frame();
    assert.deepEqual([S.order, said('Skarvel Two').length, said('Skarvel Three').length], ['cover', 0, 0], 'no wingmen: nobody answers');
  });
});

describe('orders in a squad', () => {
  test('the event c carries the order and the selected target\'s id, or 0', async () => {
    const s = await squad({ lead: true, mates: 1 });
    const foe = W.add({ foe: true, x: 5000, z: 1500 });
    foe.held = true;
    S.target = foe;
    W.press('Digit1');
    W.frame();
    // Nothing left to select.
    S.planes.splice(S.planes.indexOf(foe), 1);
    foe.dispose();
    S.target = null;
    W.press('Digit4');
    W.frame();
    const r = await sent(s);
    const orders = r.o.e.filter((e) => e[1] === 'c').map((e) => e.slice(2));
    assert.deepEqual(orders, [[0, foe.id], [3, 0]]);
    net.on = false;
  });

  test('hostile rows as the event c from a member: nothing throws, nothing dies, the target only ever a living foe', async () => {
    const s = await squad({ lead: true, mates: 2 });
    const evil = s.ids[0];
    coop.onState(evil, { a: 1, n: 'Evil', k: 'grey', ph: 'play', s: jet({ x: 1300 }) });
    const foes = [W.add({ foe: true, x: 5000, z: 1500 }), W.add({ foe: true, x: -5000, z: 1500 })];
    for (const f of foes) f.held = true;
    const BIG = 'x'.repeat(65536);
    const nested = [[[[[[0]]]]]];
    const junk = [NaN, Infinity, -Infinity, 1e308, -1e308, '0', '1', BIG, nested, {}, { id: foes[0].id }, null, undefined, true, -0, 3.7, -3];
    const rows = [
      ...junk.map((v) => [v, foes[0].id]),
      ...junk.map((v) => [0, v]),
      [], [0], [0, foes[0].id, ...Array.from({ length: 10000 }, (_, i) => i)],
      [0, s.jet.id], [0, evil], [0, 'a1'],
    ];
    for (let i = 0; i < 10000; i++) rows.push([junk[i % junk.length], junk[(i * 7) % junk.length]]);
    const kills = S.kills, n = S.planes.length;
    for (const row of rows) {
      assert.doesNotThrow(() => coop.onEvent(evil, 'c', row));
      assert.doesNotThrow(() => coop.onEvent(BIG, 'c', row));
      const t = S.target;
      assert.ok(t === null || (t.foe && t.alive && !t.gone), 'the target is nothing or a living foe');
    }
    assert.deepEqual([S.kills, S.planes.length, foes.every((f) => f.alive), S.me.alive], [kills, n, true, true]);
    assert.equal(S.order, 'free', 'a member\'s order is said, never made ours');
    net.on = false;
  });
});
