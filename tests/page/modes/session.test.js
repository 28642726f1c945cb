// The flight control over the headless world: clearing, the player's jet and the
// wingmen, launching, the result panel, pausing, respawning and reviving.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { S, W, el, fly, alone, squad, panel, result, shown } from './fixture.js';
import { net, rec, camQ } from '../../../page/scripts/core/state.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { clearAll, spawnMe, addWing, end, pause, respawn, revive } from '../../../page/scripts/modes/session.js';
import { nearest, local, BASES, HB } from '../../../page/scripts/world/base.js';
import { advance, tick } from '../../../page/scripts/render/frame.js';

// Every reset and launch the plug-ins see.
const heard = [];
plug({ id: 'session-probe', reset() { heard.push('reset'); }, on: { launch() { heard.push('launch:' + S.mode); } } });

test('spawnMe clears the world and places the player\'s jet by slot', () => {
  W.reset();
  W.add({ foe: true });
  S.bullets.push({}); S.debris.push({ p: new Vector3() }); S.props.push({ id: 'x' });
  rec.clips.push({});
  S.target = S.planes[0]; S.note = ['x', 3]; S.hiddenBy = 'cloud';
  Object.assign(S, { lockT: 2, shake: 1, dmgFx: 1, black: 0.5, deadT: 4, ice: 0.7, cleared: 12, fade: 0.2, fadeTo: 0, fadeFn: () => {} });
  heard.length = 0;
  const me = spawnMe(2);
  assert.deepEqual(S.planes, [me]);
  assert.deepEqual([S.bullets.length, S.debris.length, S.props.length, rec.clips.length], [0, 0, 0, 0]);
  assert.deepEqual([S.target, S.note, S.hiddenBy], [null, null, '']);
  assert.deepEqual(heard, ['reset']);
  assert.deepEqual([me.pos.x, me.pos.y, me.pos.z, me.sp], [9000 - 120, 3700 + 24, 14000 + 140, 245]);
  assert.ok(Math.abs(Math.atan2(me.f.x, -me.f.z) - 2.0) < 1e-9, 'heading 2.0 rad');
  assert.deepEqual([me.id, me.name, me.human, me.foe], ['me', 'Skarvel One', true, false]);
  assert.equal(S.me, me);
  assert.equal(S.focus, me, 'the camera follows it');
  assert.ok(camQ.equals(me.q));
  assert.deepEqual([S.lockT, S.shake, S.dmgFx, S.black, S.deadT, S.ice, S.cleared], [0, 0, 0, 0, 0, 0, 0]);
  assert.deepEqual([S.fade, S.fadeTo, S.fadeFn], [1, 1, null]);
  squad(2);
  const mine = spawnMe();
  assert.deepEqual([mine.id, mine.name], ['peer0', 'Viper'], 'in a squad: the peer id and the callsign');
  alone();
  clearAll();
  assert.deepEqual([S.planes.length, S.me], [0, null]);
});

test('launch: two wingmen off the wing, the counters zeroed, the game started, the panels closed and the HUD shown', () => {
  S.kills = 5; S.claimed = 2; S.wave = 9; S.order = 'cover';
  heard.length = 0;
  const me = fly('waves');
  const [a1, a2] = S.planes.slice(1);
  assert.equal(S.planes.length, 3);
  for (const [p, id, name, side] of [[a1, 'a1', 'Skarvel Two', 1], [a2, 'a2', 'Skarvel Three', -1]]) {
    assert.deepEqual([p.id, p.name, p.aiAlly, p.foe, p.human], [id, name, true, false, undefined]);
    // 40 m behind and 50 m to the right (a1) or left (a2), same height, same heading and speed.
    const f = new Vector3(Math.sin(2), 0, -Math.cos(2)), r = new Vector3(Math.cos(2), 0, Math.sin(2));
    const d = p.pos.clone().sub(me.pos);
    assert.ok(Math.abs(d.dot(f) + 40) < 1e-6 && Math.abs(d.dot(r) - 50 * side) < 1e-6 && d.y === 0, `${id} at ${d.toArray()}`);
    assert.ok(p.q.equals(me.q) && p.sp === 245);
    assert.equal(p.craft.id, me.craft.id);
  }
  assert.deepEqual([S.wave, S.kills, S.claimed, S.order, S.started], [0, 0, 0, 'free', true]);
  assert.deepEqual([S.mode, S.game.id, S.lull], ['play', 'waves', 2.4]);
  assert.deepEqual(heard, ['reset', 'launch:play']);
  assert.deepEqual(shown, [null]);
  assert.equal(el('hud').hidden, false);
  // The squad link's launch: a slot, and as many wingmen as it asks for, at most two.
  fly('waves', { pilots: 3, wingmen: 0 });
  assert.equal(S.planes.length, 1);
  addWing(7);
  assert.deepEqual(S.planes.map((p) => p.id), ['peer0', 'a1', 'a2']);
  alone();
});

test('the result panel: titles, texts and the score line', () => {
  const cases = [
    // [what, setup, result, expected title, text, score line]
    ['no kills', { kills: 0, best: 0, wave: 1 }, undefined, 'Shot down', 'Reached wave 1. Your best is 0 kills.', '0 kills.'],
    ['one kill, singular', { kills: 1, best: 1, wave: 2 }, undefined, 'Shot down', 'Reached wave 2. Your best is 1 kill.', '1 kill.'],
    ['three kills, one called', { kills: 3, claimed: 1, best: 7, wave: 4 }, undefined, 'Shot down',
      'Reached wave 4. Your best is 7 kills.', '3 kills, 1 called.'],
    ['a result\'s own title and text', { kills: 2 }, { title: 'Canyon cleared', text: 'All three radar sites are scrap.' },
      'Canyon cleared', 'All three radar sites are scrap.', '2 kills.'],
    ['a result without its own text', { kills: 0, wave: 3, best: 2 }, { ok: false, title: 'Base lost' }, 'Base lost',
      'Reached wave 3. Your best is 2 kills.', '0 kills.'],
  ];
  for (const [what, setup, res, title, text, ok] of cases) {
    fly('waves');
    Object.assign(S, { kills: 0, claimed: 0 }, setup);
    end(res);
    assert.deepEqual([S.mode, panel(), result()], ['over', 'over', { title, text, ok }], what);
  }
  // Outside the waves: a squad's end, and nothing at all alone.
  fly('waves', { pilots: 2 });
  S.game = { id: 'fixture', start() {}, run() {} };
  end();
  assert.equal(result().text, 'The whole squad went down.');
  fly('waves');
  S.game = { id: 'fixture', start() {}, run() {} };
  end();
  assert.equal(result().text, '');
  // A record flying the waves rules reads like the waves.
  fly('waves');
  S.game = { id: 'fixture', rules: 'waves', start() {}, run() {} };
  end();
  assert.equal(result().text, 'Reached wave 0. Your best is 0 kills.');
  alone();
});

test('pause freezes the world alone, not in a squad; after it the next frame only notes the time', () => {
  for (const inSquad of [false, true]) {
    if (inSquad) fly('waves', { pilots: 2 }); else fly('waves');
    W.hold('ArrowLeft');
    assert.equal(pause(true), true);
    assert.deepEqual([S.mode, panel()], ['pause', 'pause']);
    assert.deepEqual(Object.keys(W.key), [], 'every held key is released');
    assert.equal(pause(true), false, 'already paused');
    const t = S.time, x = S.me.pos.x;
    advance(0.02);
    assert.equal(S.time > t, inSquad, 'the clock runs only in a squad');
    assert.equal(S.me.pos.x !== x, inSquad);
    S.last = 1234;
    assert.equal(pause(false), true);
    assert.deepEqual([S.mode, panel(), S.last], ['play', null, 0]);
    assert.equal(pause(false), false);
  }
  alone();
  // The frame after the pause: the clock is only noted, nothing is stepped.
  const raf = globalThis.requestAnimationFrame;
  globalThis.requestAnimationFrame = () => 0;
  try {
    const t = S.time;
    tick(50000);
    assert.deepEqual([S.last, S.time], [50000, t]);
    tick(50016);
    assert.ok(S.time > t);
  } finally {
    globalThis.requestAnimationFrame = raf;
  }
  // Only a flight pauses.
  W.reset({ mode: 'demo' });
  assert.equal(pause(true), false);
  assert.equal(S.mode, 'demo');
});

test('respawn: a new jet in the old one\'s place on the nearest runway, followed by the camera, with the Tower\'s call', () => {
  const me = fly('waves', { pilots: 2 });
  const b = BASES[2];
  me.pos.set(b.x + 3000, 2500, b.z - 2000);
  S.cam.position.copy(me.pos);
  me.kill(null, 'crash');
  const n = S.planes.length, at = S.planes.indexOf(me);
  W.calls.length = 0;
  const spare = respawn();
  assert.notEqual(spare, me);
  assert.equal(S.me, spare);
  assert.equal(S.focus, spare);
  assert.equal(S.planes.length, n);
  assert.equal(S.planes[at], spare);
  assert.equal(S.planes.filter((p) => p.id === spare.id).length, 1);
  assert.deepEqual([spare.alive, spare.human, spare.id, spare.skin, spare.lb], [true, true, 'peer0', me.skin, b]);
  assert.equal(spare.gs, 'to', 'lined up for take-off');
  const l = local(b, spare.pos);
  assert.ok(Math.abs(l.r) < 1 && l.a < -1000, `on the runway's start: ${l.a}, ${l.r}`);
  assert.ok(Math.abs(spare.pos.y - HB) < 4);
  assert.ok(spare.pos.distanceTo(S.cam.position) < 6000, 'the copy of the base near the camera');
  assert.equal(nearest(spare.pos), b);
  assert.ok(W.calls.some((c) => c.who === 'Tower' && c.text === "Spare jet's ready. Cleared for takeoff." && c.pri));
  alone();
});

test('revive replaces the wingman of that id, in the air behind the player or over the base while it is on the ground', () => {
  const me = fly('waves');
  const a1 = S.planes.find((p) => p.id === 'a1');
  a1.away = true;
  W.calls.length = 0;
  const fresh = revive(a1);
  assert.equal(S.planes.filter((p) => p.id === 'a1').length, 1);
  assert.ok(S.planes.includes(fresh) && !S.planes.includes(a1));
  assert.deepEqual([fresh.name, fresh.aiAlly, fresh.skin, fresh.craft, fresh.away], ['Skarvel Two', true, a1.skin, a1.craft, undefined]);
  const h = Math.atan2(me.f.x, -me.f.z);
  const f = new Vector3(Math.sin(h), 0, -Math.cos(h)), r = new Vector3(Math.cos(h), 0, Math.sin(h));
  const d = fresh.pos.clone().sub(me.pos);
  assert.ok(Math.abs(d.dot(f) + 700) < 1e-6 && Math.abs(d.dot(r) - 90) < 1e-6 && Math.abs(d.y - 120) < 1e-6, d.toArray().join());
  assert.equal(fresh.sp, 250);
  assert.ok(W.calls.some((c) => c.who === 'Skarvel Two' && c.text === "I'm back in the fight." && c.key === 'bk'));
  // A second plane of the same id never stays beside it.
  S.planes.push(Object.assign(W.add({ id: 'a2' }), { aiAlly: true }));
  const a2 = S.planes.find((p) => p.id === 'a2');
  const n = revive(a2);
  assert.equal(S.planes.filter((p) => p.id === 'a2').length, 1);
  assert.ok(S.planes.includes(n));
  // On the ground: 600 m along the nearest runway, 200 m right (a1) or left, 900 m above the strip.
  me.gs = 'serv';
  const b = nearest(me.pos);
  for (const [p, side] of [[fresh, 1], [n, -1]]) {
    const q = revive(p);
    const l = local(b, q.pos);
    assert.ok(Math.abs(l.a - 600) < 1e-6 && Math.abs(l.r - 200 * side) < 1e-6, `${l.a} ${l.r}`);
    assert.ok(Math.abs(q.pos.y - (HB + 900)) < 1e-9);
    assert.ok(Math.abs(Math.atan2(q.f.x, -q.f.z) - Math.atan2(Math.sin(b.h), Math.cos(b.h))) < 1e-9);
    assert.equal(q.sp, 230);
  }
  assert.equal(S.planes.length, 3);
});
