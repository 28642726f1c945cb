// The shared mission blocks: enemy groups, being shot down alone and in a squad,
// finishing and closing a mission, and the counts the missions read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S, W, fly, alone, squad as inSquad, panel, result, clips, holdFoes } from './fixture.js';
import { net, rec } from '../../../page/scripts/core/state.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { humans, needy, foesAlive, fallen, squad, wingmenBack, finish, closing, etaHome } from '../../../page/scripts/modes/common.js';
import { BASES, local } from '../../../page/scripts/world/base.js';

// A fixture mission that finishes when told and otherwise only closes.
const fixture = {
  id: 'fixture', start() {}, rules: '',
  run(dt) { fallen(dt); closing(dt); },
};

// Whether some plug-in takes the player's death over.
let handling;
plug({ id: 'death-probe', ask: { handlingDeath: () => handling } });

// Runs the world until the result panel shows; the seconds it took.
const untilOver = (s) => W.until(() => S.mode === 'over', s);

test('squad: three with the defaults stand 6400, 6660 and 6920 m out, offset 170 and 90 m a place, 1500..5200 m up', () => {
  for (const [what, height, y, lo, hi] of [
    ['over low ground', W.flat(0), 400, 1500, 1500], ['over valleys', W.rolling, 2600, 2450, 3050],
    ['over high ground', W.flat(4800), 4000, 5200, 5200],
  ]) {
    W.reset({ height });
    const me = W.addMe({ x: 1000, y, z: -2000 });
    S.pid = 40;
    S.time = 12;
    const l = squad(3);
    assert.equal(l.length, 3);
    assert.deepEqual(S.planes.slice(1), l);
    l.forEach((p, i) => {
      const dx = p.pos.x - me.pos.x - 170 * i, dz = p.pos.z - me.pos.z - 90 * i;
      assert.ok(Math.abs(Math.hypot(dx, dz) - (6400 + 260 * i)) < 1e-6, `${what}: ${i} at ${Math.hypot(dx, dz)}`);
      assert.ok(p.pos.y >= lo && p.pos.y <= hi && p.pos.y >= 1500 && p.pos.y <= 5200, `${what}: ${p.pos.y}`);
      assert.deepEqual([p.id, p.foe, p.skin, p.sp, p.ai.seen], [40 + i, true, 'foe', 240, 12]);
      // They face back toward the player, give or take 0.3 + 0.25 rad.
      const back = Math.atan2(-dx, dz);
      const h = Math.atan2(p.f.x, -p.f.z);
      const off = Math.abs(Math.atan2(Math.sin(h - back), Math.cos(h - back)));
      assert.ok(off < 0.56, `${what}: facing off by ${off}`);
    });
    assert.equal(S.pid, 43);
  }
});

test('squad: options place, aim, arm and task the group', () => {
  W.reset();
  W.addMe();
  const at = { x: 5000, y: 3000, z: 5000 };
  const l = squad(2, { at, dir: 0, dist: 1000, alt: 4000, face: 1, skill: 0.7, duty: 'base', crafts: ['umbra', 'talon'],
    arms: [{ s1: 'heat' }, { s1: 'hound' }] });
  assert.deepEqual(l.map((p) => p.craft.id), ['umbra', 'talon']);
  for (const p of l) {
    assert.ok(p.pos.z < at.z - 800, 'north of the point');
    assert.ok(p.pos.y >= 3700 && p.pos.y <= 4300);
    assert.ok(Math.abs(Math.atan2(p.f.x, -p.f.z) - 1) <= 0.25 + 1e-9);
    assert.deepEqual([p.ai.skill, p.ai.duty], [0.7, 'base']);
  }
  assert.deepEqual(squad(-3), []);
  assert.deepEqual(squad(NaN), []);
  assert.ok(squad(1e9).length <= 12, 'a count from nowhere never floods the sky');
});

test('humans, needy, foesAlive and etaHome', () => {
  const me = fly('waves');
  try {
    assert.equal(humans(), 1);
    inSquad(3);
    assert.equal(humans(), 3);
    net.peers = [];
    assert.equal(humans(), 1, 'before the first delivery the own card may be missing');
    net.peers = [{ peer: 'x', presence: { a: 1 }, kind: 'agent' }, { peer: 'y', presence: { a: 0 } }];
    assert.equal(humans(), 1);
  } finally {
    alone();
  }
  assert.equal(needy(), false);
  me.hp = 79;
  assert.equal(needy(), true);
  me.hp = 100;
  me.limp = 40;
  assert.equal(needy(), true, 'on borrowed engine time');
  me.limp = 0;
  for (const g of me.arms.all()) g.left = 0;
  assert.equal(needy(), me.arms.low, 'low on weapons');
  me.kill(null, 'crash');
  assert.equal(needy(), false, 'a wreck lands nowhere');
  // Counting the enemies: dead and gone ones are not counted, and counting makes nothing.
  squad(4);
  S.planes[S.planes.length - 1].alive = false;
  S.planes[S.planes.length - 2].gone = true;
  assert.equal(foesAlive(), 2);
  const b = BASES[0];
  me.pos.set(b.x + 6000, 3000, b.z - 8000);
  assert.ok(Math.abs(etaHome() - (10000 / 215 + 55)) < 1e-9);
  me.pos.set(b.x + 6000 - 40960, 3000, b.z - 8000 + 40960);
  assert.ok(Math.abs(etaHome() - (10000 / 215 + 55)) < 1e-9, 'across the world tile');
});

test('alone, the result shows 5.5 s after the crash and not earlier, unless a plug-in handles the death', () => {
  for (const h of [undefined, true]) {
    handling = h;
    const me = fly('waves');
    S.game = fixture;
    me.pos.y = W.groundH(me.pos.x, me.pos.z) + 1;
    W.frame();
    assert.equal(me.alive, false, 'crashed');
    const t = untilOver(8);
    if (h) {
      assert.equal(t, Infinity, 'the rescue takes over');
      assert.equal(S.deadT, 0);
    } else {
      assert.ok(t >= 5.45 && t <= 5.5 + 2 * W.DT, String(t));
      assert.deepEqual([panel(), result()], ['over', { title: 'Shot down', text: '', ok: '0 kills.' }]);
    }
  }
  handling = undefined;
});

test('in a squad: respawn after 9 s while a mate lives, even on the ground or away; else the squad\'s end after 7 s with authority', () => {
  const mate = (o) => {
    const p = W.add({ id: 'peer1', x: 9000, y: 3000, z: 15000, ...o.at });
    Object.assign(p, { human: true, remote: true, held: true }, o.set);
    return p;
  };
  for (const [what, set, lead, want] of [
    ['a mate flying', {}, true, 'respawn'],
    ['a mate on the ground', { gs: 'serv' }, true, 'respawn'],
    ['a mate away', { away: true }, false, 'respawn'],
    ['no mate alive, as lead', { alive: false }, true, 'end'],
    ['no mate alive, as a guest', { alive: false }, false, 'wait'],
  ]) {
    const me = fly('waves', { pilots: 2, lead });
    S.game = fixture;
    mate({ set });
    net.phase = 'play';
    me.kill(null, 'gun');
    W.calls.length = 0;
    if (want === 'respawn') {
      const t = W.until(() => S.me !== me, 12);
      assert.ok(t >= 8.95 && t <= 9 + 2 * W.DT, `${what}: ${t}`);
      assert.ok(S.me.alive && S.me.gs === 'to', what);
      assert.ok(W.calls.some((c) => c.who === 'Tower' && c.text === "Spare jet's ready. Cleared for takeoff."), what);
      const l = local(S.me.lb, S.me.pos);
      assert.ok(Math.abs(l.r) < 1, `${what}: on the runway`);
    } else if (want === 'end') {
      const t = untilOver(10);
      assert.ok(t >= 6.95 && t <= 7 + 2 * W.DT, `${what}: ${t}`);
      assert.deepEqual([net.phase, result().text], ['over', 'The whole squad went down.'], what);
    } else {
      assert.equal(untilOver(12), Infinity, what);
      assert.equal(S.me, me);
      assert.equal(net.phase, 'play');
    }
  }
  alone();
});

test('finish once, with the last call; closing shows the result 9 s later, asking for the film once at 6 s when there are clips', () => {
  for (const withClips of [false, true]) {
    fly('waves');
    S.game = fixture;
    holdFoes();
    const asked = [];
    const reset = rec.reset;
    rec.reset = function () { asked.push(+S.done.t.toFixed(3)); return reset.call(this); };
    try {
      if (withClips) clips(2);
      W.calls.length = 0;
      finish(true, 'Canyon cleared', 'All three radar sites are scrap.');
      finish(false, 'Nope', 'Never shown.');
      assert.deepEqual(S.done, { ok: true, title: 'Canyon cleared', text: 'All three radar sites are scrap.', t: 0 });
      assert.deepEqual(W.calls.map((c) => [c.who, c.text]), [['Overlord', 'Mission complete. Come on home.']]);
      const t = untilOver(12);
      assert.ok(t >= 9 && t <= 9 + 2 * W.DT, String(t));
      assert.deepEqual([panel(), result().title, result().text], ['over', 'Canyon cleared', 'All three radar sites are scrap.']);
      if (withClips) {
        assert.equal(asked.length, 1, 'the film is asked for once');
        assert.ok(asked[0] > 6 && asked[0] <= 6 + 2 * W.DT, String(asked[0]));
      } else assert.deepEqual(asked, []);
    } finally {
      rec.reset = reset;
    }
  }
  fly('waves');
  finish(false);
  assert.equal(W.calls.at(-1).text, 'Mission failed. Come on home.');
  assert.equal(closing(1), true);
  S.done = null;
  assert.equal(closing(1), false);
  // In a squad only the lead sets the squad phase; every page shows the result.
  for (const lead of [true, false]) {
    fly('waves', { pilots: 2, lead });
    S.game = fixture;
    net.phase = 'play';
    finish(true, 'Won');
    untilOver(12);
    assert.deepEqual([S.mode, net.phase], ['over', lead ? 'over' : 'play']);
  }
  alone();
});

test('wingmenBack brings back the local wingmen that are away, and only them', () => {
  fly('waves');
  const [a1, a2] = S.planes.slice(1);
  a1.away = true;
  const remote = Object.assign(W.add({ id: 'a9' }), { aiAlly: true, away: true, remote: true });
  wingmenBack();
  assert.ok(!S.planes.includes(a1) && S.planes.includes(a2) && S.planes.includes(remote));
  assert.equal(S.planes.filter((p) => p.id === 'a1').length, 1);
});
