// The fight's radio talk over the headless world: the bandit on the player's tail, the
// hunters losing him (and `S.hiddenBy` for the HUD), and the controller's bearing calls.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { chatter, onTail, bearingCall, SIX, HIDDEN, OPEN } from '../../../page/scripts/features/chatter.js';

const { S } = W;
const said = (who) => W.calls.filter((c) => c.who === who);

// The player's jet level at 3000 m heading north (nose −z, right +x); enemies are held.
function sky() {
  W.reset();
  chatter.reset();
  const me = W.addMe({ x: 0, y: 3000, z: 0, h: 0 });
  return me;
}

// An enemy at (right, up, ahead) of the player, facing the player or away from him.
function foe(me, right, up, ahead, facing = 'him') {
  const at = new Vector3(me.pos.x + right, me.pos.y + up, me.pos.z - ahead);
  const d = me.pos.clone().sub(at);
  if (facing === 'away') d.negate();
  const p = W.add({ foe: true, x: at.x, y: at.y, z: at.z, h: Math.atan2(d.x, -d.z) });
  p.held = true;
  return p;
}

describe('check six', () => {
  test('an enemy within 1700 m behind the player, pointing at him and not blinded', () => {
    const rows = [
      // [what, right, up, ahead, facing, reason, on his tail]
      ['800 m behind, pointing at him', 0, 0, -800, 'him', '', true],
      ['800 m behind, flying away', 0, 0, -800, 'away', '', false],
      ['800 m ahead, pointing at him', 0, 0, 800, 'him', '', false],
      ['behind and blinded by the sun', 0, 0, -800, 'him', 'SUN', false],
      ['2000 m behind', 0, 0, -2000, 'him', '', false],
      ['45° off the tail', 560, 0, -560, 'him', '', true],
      ['60° off the tail', 690, 0, -400, 'him', '', false],
    ];
    for (const [what, r, u, a, facing, why, want] of rows) {
      const me = sky();
      const q = foe(me, r, u, a, facing);
      q.ai.why = why;
      assert.equal(onTail(me) === q, want, what);
    }
  });

  test('Skarvel Two calls it with priority, at most once in 12 s, and only with the player in the air', () => {
    const me = sky();
    foe(me, 0, 0, -700);
    W.frame();
    const c = said('Skarvel Two');
    assert.equal(c.length, 1);
    assert.ok(SIX.includes(c[0].text));
    assert.deepEqual([c[0].key, c[0].pri], ['sx', 1]);
    W.run(5);
    assert.equal(said('Skarvel Two').length, 1, 'not again within 12 s');
    chatter.reset();
    W.calls.length = 0;
    me.gs = 'roll';
    W.frame();
    assert.equal(said('Skarvel Two').length, 0, 'on the ground: no call');
  });
});

describe('hidden', () => {
  // A hunter on the player that last saw him `ago` seconds back, for `why`.
  function hunter(me, ago, why, right = 3000) {
    const q = foe(me, right, 0, 2000);
    q.ai.tgt = me;
    q.ai.seen = S.time - ago;
    q.ai.why = why;
    return q;
  }

  test('every hunter blind for 1.3 s and held 0.1 s: the reason kept and one Overlord call', () => {
    const rows = [
      // [what, hunters as [seconds since seen, reason], hidden by]
      ['one behind a ridge', [[2, 'RIDGE']], 'RIDGE'],
      ['no reason given', [[2, '']], 'CLOUD'],
      ['the first hunter\'s reason', [[2, ''], [3, 'SUN']], 'CLOUD'],
      ['one still sees him', [[2, 'RIDGE'], [0.5, '']], ''],
      ['lost him only 1 s ago', [[1, 'RIDGE']], ''],
      ['nobody hunting', [], ''],
    ];
    for (const [what, list, want] of rows) {
      const me = sky();
      for (const [ago, why] of list) hunter(me, ago, why);
      W.run(3 * W.DT);
      assert.equal(S.hiddenBy, '', `${what}: not before 0.1 s`);
      W.run(4 * W.DT);
      assert.equal(S.hiddenBy, want, what);
      const c = said('Overlord').filter((x) => x.key === 'hid');
      assert.equal(c.length, want ? 1 : 0, what);
      if (want) assert.ok(HIDDEN.includes(c[0].text));
    }
  });

  test('cleared once a hunter sees the player again, or the player is down', () => {
    const me = sky();
    const q = hunter(me, 2, 'RIDGE');
    W.run(0.2);
    assert.equal(S.hiddenBy, 'RIDGE');
    q.ai.seen = S.time;
    W.frame();
    assert.equal(S.hiddenBy, '', 'seen again');
    q.ai.seen = S.time - 2;
    W.run(0.2);
    assert.equal(S.hiddenBy, 'RIDGE', 'hidden again');
    W.run(1);
    assert.equal(said('Overlord').filter((x) => x.key === 'hid').length, 2, 'each time it starts');
    me.kill(null, 'gun');
    W.frame();
    assert.equal(S.hiddenBy, '', 'the player is down');
  });
});

describe('bearing calls', () => {
  test('the clock position, high or low, and the distance in nautical miles, as two phrases', () => {
    const d30 = (deg, m) => [Math.sin((deg * Math.PI) / 180) * m, Math.cos((deg * Math.PI) / 180) * m];
    const rows = [
      // [what, right, up, ahead, with the callsigns, text]
      ['2 nm dead ahead and level', 0, 0, 3704, false, "Bandit, twelve o'clock.|Two miles."],
      ['3 nm to the right', 5556, 0, 0, false, "Bandit, three o'clock.|Three miles."],
      ['5 nm behind', 0, 0, -9260, false, "Bandit, six o'clock.|Five miles."],
      ['4 nm to the left', -7408, 0, 0, false, "Bandit, nine o'clock.|Four miles."],
      ['30° right', ...d30(30, 3704).slice(0, 1), 0, d30(30, 3704)[1], false, "Bandit, one o'clock.|Two miles."],
      ['30° left', -d30(30, 3704)[0], 0, d30(30, 3704)[1], false, "Bandit, eleven o'clock.|Two miles."],
      ['ahead and high', 0, 1200, 3000, false, "Bandit, twelve o'clock high.|Two miles."],
      ['ahead and low', 0, -1200, 3000, false, "Bandit, twelve o'clock low.|Two miles."],
      ['1300 m: one mile', 0, 0, 1300, false, "Bandit, twelve o'clock.|One mile."],
      ['2700 m: still one mile', 0, 0, 2700, false, "Bandit, twelve o'clock.|One mile."],
      ['30 nm: ten at most', 0, 0, 55560, false, "Bandit, twelve o'clock.|Ten miles."],
      ['within 1200 m: no call', 0, 0, 1000, false, ''],
      ['with the callsigns first', 0, 0, 3704, true, OPEN + "|Bandit, twelve o'clock.|Two miles."],
    ];
    const me = sky();
    for (const [what, r, u, a, open, text] of rows) {
      const T = { pos: new Vector3(me.pos.x + r, me.pos.y + u, me.pos.z - a) };
      assert.equal(bearingCall(me, T, open), text, what);
    }
  });

  test('every 17 to 25 s with a target selected and the player up: Overlord under the key bogey', () => {
    const me = sky();
    const t = foe(me, 0, 0, 3704, 'away');
    S.target = t;
    S.callT = 0;
    W.frame();
    const c = said('Overlord').filter((x) => x.key === 'bogey');
    assert.equal(c.length, 1);
    assert.ok(c[0].text.endsWith("Bandit, twelve o'clock.|Two miles."), c[0].text);
    assert.ok(S.callT > 16 && S.callT <= 25, `next in ${S.callT.toFixed(1)} s`);
    // The bandit keeps 2 nm off the nose.
    const keep = () => t.pos.copy(me.pos).addScaledVector(me.f, 3704);
    W.run(16, W.DT, keep);
    assert.equal(said('Overlord').filter((x) => x.key === 'bogey').length, 1, 'not again within 17 s');
    W.run(9.1, W.DT, keep);
    assert.equal(said('Overlord').filter((x) => x.key === 'bogey').length, 2, 'again by 25 s');
    S.planes.splice(S.planes.indexOf(t), 1);
    t.dispose();
    S.target = null;
    S.callT = 0;
    W.frame();
    assert.equal(said('Overlord').filter((x) => x.key === 'bogey').length, 2, 'no target, no call');
  });

  test('no bandit call for a site on the ground, and no flight talk under a mode that hushes the wingman', () => {
    const me = sky();
    const site = { pos: new Vector3(0, 0, -4000), alive: true, prop: true };
    S.target = site;
    S.callT = 0;
    W.frame();
    assert.equal(said('Overlord').length, 0, 'a prop is no bandit');
    const t = foe(me, 0, 0, -800, 'him');
    S.target = t;
    S.callT = 0;
    const mode = plug({ id: 'hushing-mode', ask: { hush: (who) => who !== 'Director' } });
    try {
      W.frame();
      assert.deepEqual(W.calls.map((c) => c.who), [], 'neither check six nor bearing');
    } finally {
      mode.off = true;
    }
    S.callT = 0;
    W.frame();
    assert.equal(said('Skarvel Two').length, 1, 'the flight talks again once the mode is gone');
  });
});
