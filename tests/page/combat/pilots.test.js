// Computer pilots: choosing a target and the wingmen's orders, skill, looking (ridges,
// stealth, alertness, the long-lost guess), defending (decoys, breaks, the brake,
// the radio), fleeing, the ceiling and the ground, and how they use the gun, the rail,
// the beam, stores and pods.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from './fixture.js';
import { chooseTarget, think, order2, skillOf } from '../../../page/scripts/sim/ai.js';
import { gunnery, stores, pods } from '../../../page/scripts/arms/pilot.js';
import { predict } from '../../../page/scripts/arms/hud.js';
import { arm, fit } from '../../../page/scripts/arms/index.js';
import { launch } from '../../../page/scripts/arms/sim.js';
import { Prop } from '../../../page/scripts/sim/props.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { SIZE } from '../../../page/scripts/render/gl.js';

const { S, DT } = W;
const foe = (o) => W.add({ foe: true, body: 'talon', ...o });
const wing = (id, o) => { const p = W.add({ id, body: 'lancer', ...o }); p.aiAlly = true; p.name = id === 'a1' ? 'Skarvel Two' : 'Skarvel Three'; return p; };
const steps = (p, n) => { for (let i = 0; i < n; i++) think(p, DT); };

test('targets: plug-in answer wins, orders in force, a2 takes the second nearest, enemies prefer people', () => {
  W.fresh({ height: W.flat(500) });
  const me = W.addMe({ x: 0, y: 2000, z: 0 });
  const a1 = wing('a1', { x: 40, y: 2000, z: 40 });
  const a2 = wing('a2', { x: -40, y: 2000, z: 40 });
  assert.equal(order2(), 'form', 'free with no enemy alive is form');
  const near = foe({ x: 0, y: 2000, z: -1000 }), far = foe({ x: 0, y: 2000, z: -5000 });
  assert.equal(order2(), 'free');
  assert.equal(chooseTarget(a1), near);
  assert.equal(chooseTarget(a2), far, 'the second wingman takes the second nearest');
  S.order = 'form';
  assert.equal(chooseTarget(a1), near, 'form: within 1300 m');
  near.pos.z = -1400;
  assert.equal(chooseTarget(a1), null, 'form: nothing near, no target');
  S.order = 'attack';
  S.target = far;
  assert.equal(chooseTarget(a1), far);
  S.order = 'cover';
  near.pos.z = -2500;
  far.ai.tgt = me;
  assert.equal(chooseTarget(a2), far, 'cover: the one on the player');
  far.ai.tgt = null;
  near.pos.z = -2000;
  assert.equal(chooseTarget(a2), near, 'cover: within 2200 m of the player');
  near.pos.z = -1400;
  S.order = 'free';
  W.answers.offLimits = (q) => q === near;
  assert.equal(chooseTarget(a1), far, 'off limits for friendly pilots');
  assert.equal(chooseTarget(far), me, 'but not for enemies');
  W.answers.offLimits = null;
  W.answers.target = () => null;
  assert.equal(chooseTarget(a1), null, 'a null answer wins');
  W.answers.target = null;
  far.rtb = true;
  assert.equal(chooseTarget(a2), near, 'returning to base is never picked');
  // Two enemies on the player: a third 3 km from the player (7900) takes the free
  // wingman 6 km away (6000).
  W.fresh({ height: W.flat(500) });
  const p = W.addMe({ x: 0, y: 2000, z: 0 });
  const w = wing('a1', { x: 9000, y: 2000, z: 0 });
  for (const z of [900, 1200]) foe({ x: 0, y: 2000, z }).ai.tgt = p;
  const third = foe({ x: 3000, y: 2000, z: 0 });
  assert.equal(chooseTarget(third), w);
  w.pos.x = 8000;
  assert.equal(chooseTarget(third), w);
  w.pos.x = 11000;
  assert.equal(chooseTarget(third), p, '8000 > 7900: the player again');
});

test('skill: by wave, difficulty and the aircraft\'s edge, clamped; fixed skill overrides; friends 0.74', () => {
  W.fresh({ height: W.flat(500) });
  const e = foe({});
  const rows = [
    // wave, diff, edge, skill
    [1, 1, 0, 0.65], [1, 0, 0, 0.49], [1, 2, 0, 0.81], [5, 1, 0.05, 0.82], [20, 2, 0.2, 1.05], [0, 0, -0.3, 0.4],
    [1, 1, NaN, 0.65], [1, 1, undefined, 0.65],
  ];
  for (const [wave, diff, edge, want] of rows) {
    S.wave = wave; S.diff = diff; e.edge = edge;
    assert.ok(Math.abs(skillOf(e) - want) < 1e-9, `wave ${wave}, diff ${diff}, edge ${edge}: ${skillOf(e)}`);
  }
  e.skill = 0.9;
  assert.equal(skillOf(e), 0.9);
  assert.equal(skillOf(W.add({})), 0.74);
});

test('formation: a1 on the right, a2 on the left, in the slot within 40 m after 60 s; holding circles without the player', () => {
  W.fresh({ height: W.flat(500), wave: 0 });
  const me = W.addMe({ x: 0, y: 2500, z: 0, h: 0.3 });
  const a1 = wing('a1', { x: 900, y: 2300, z: 1200, h: 0.3 });
  const a2 = wing('a2', { x: -700, y: 2700, z: 800, h: 0.3 });
  W.run(60);
  const slot = (side) => me.pos.clone().addScaledVector(me.r, side).addScaledVector(me.f, -34);
  assert.ok(a1.pos.distanceTo(slot(46)) < 40, `a1 ${a1.pos.distanceTo(slot(46)).toFixed(1)} m from its slot`);
  assert.ok(a2.pos.distanceTo(slot(-46)) < 40, `a2 ${a2.pos.distanceTo(slot(-46)).toFixed(1)} m from its slot`);
  assert.ok(a1.tvo >= 95 && a1.tvo <= 400);
  // Without the player's jet a wingman circles its own place and nothing reads S.me.
  W.fresh({ height: W.flat(500) });
  const w = wing('a1', { x: 0, y: 2000, z: 0 });
  W.run(20);
  assert.ok(Number.isFinite(w.pos.x) && w.alive && w.pos.distanceTo(new Vector3(0, 2900, 0)) < 6000);
  assert.ok(Math.abs(w.pos.y - 2900) < 700, 'climbing toward 2900 m');
});

test('drive takes the plane after the timers; the target timer re-chooses at once when the target dies', () => {
  W.fresh({ height: W.flat(500) });
  const p = foe({ x: 0, y: 2000, z: 0 });
  const t = W.add({ x: 0, y: 2000, z: -2000 });
  let flown = 0;
  W.answers.drive = () => { flown++; return true; };
  const steer = p.steer;
  let steered = 0;
  p.steer = function (...a) { steered++; return steer.apply(this, a); };
  p.tvo = 300;
  think(p, DT);
  assert.deepEqual([flown, steered, p.tvo, p.ai.tgt], [1, 0, 0, t]);
  W.answers.drive = null;
  think(p, DT);
  assert.equal(steered, 1);
  const other = W.add({ x: 0, y: 2000, z: 3000 });
  t.kill(null, 'gun');
  think(p, DT);
  assert.equal(p.ai.tgt, other, 'chosen again at once');
  assert.ok(Math.abs(p.ai.seen - S.time) < 1e-9, 'a new choice counts as just seen');
});

// A ridge straight across the tile at z = −1500 (the field is filled over 0..SIZE).
const wall = (x, z) => (Math.abs(z - (SIZE - 1500)) < 200 ? 3600 : 500);

test('hidden behind a ridge for 1.3 s the pilot flies to where it should be and stops shooting; after 13 s it guesses', () => {
  W.fresh({ height: wall });
  const p = foe({ x: 0, y: 2200, z: 0 });
  const t = W.drone({ x: 0, y: 2200, z: -3000, h: Math.PI / 2, sp: 200 });
  p.ai.tgt = t; p.ai.tt = 99; p.ai.seen = S.time;
  // Hold the pilot in place while it looks: only what it sees matters here.
  const hold = () => { p.place(0, 2200, 0, 0, 230); };
  const tick = () => { S.time += DT; think(p, DT); };
  let n = 0;
  for (; n < 600; n++) { hold(); tick(); if (p.ai.why) break; }
  assert.equal(p.ai.why, 'RIDGE');
  p.ai.gun = 0.5; p.gun = true;
  for (let i = 0; i < 90; i++) { hold(); tick(); }
  assert.equal(p.gun, false);
  assert.equal(p.ai.gun, 0);
  const lp = p.ai.lp.clone();
  assert.ok(lp.distanceTo(t.pos) > 100, 'the remembered place is not the true one');
  for (let i = 0; i < 13 * 60; i++) { hold(); tick(); }
  assert.ok(Math.abs(p.ai.lp.x - t.pos.x) <= 1300 && Math.abs(p.ai.lp.y - t.pos.y) <= 300 && Math.abs(p.ai.lp.z - t.pos.z) <= 1300);
  assert.ok(S.time - p.ai.seen >= 5 - 1e-6 && S.time - p.ai.seen < 13, 'the guess is used a while');
});

test('looking: stealth beyond seenAt, the blind spot only while not alert, friends always see', () => {
  W.fresh({ height: W.flat(500) });
  const p = foe({ x: 0, y: 2000, z: 0 });
  const t = W.add({ x: 0, y: 2000, z: -5000 });
  t.sig.radar = 0.3;
  p.ai.tgt = t; p.ai.tt = 99; p.ai.look = 0;
  think(p, DT);
  assert.equal(p.ai.why, 'STEALTH');
  t.sig.radar = 1;
  t.pos.set(0, 2000, 1200);
  p.place(0, 2000, 0, 0, 230);
  p.ai.seen = S.time - 3; p.ai.look = 0;
  think(p, DT);
  assert.equal(p.ai.why, '', 'alert within 4 s: not fooled by the blind spot');
  p.place(0, 2000, 0, 0, 230);
  p.ai.seen = S.time - 4.5; p.ai.look = 0;
  think(p, DT);
  assert.equal(p.ai.why, 'BLIND SPOT');
  const f = W.add({ x: 0, y: 2000, z: 0 });
  const e = foe({ x: 0, y: 2000, z: 1200 });
  e.sig.radar = 0.2;
  f.ai.tgt = e; f.ai.tt = 99; f.ai.look = 0;
  think(f, DT);
  assert.equal(f.ai.why, '');
});

test('decoys: one decision per 1.4 s at 0.35 + 0.4 skill + wary, over 10,000 seeded draws; the first comes at once', () => {
  for (const wary of [0, 0.2]) {
    W.fresh({ height: W.flat(500), seed: 11 });
    const p = foe({ x: 0, y: 2000, z: 0 });
    p.wary = wary;
    const t = W.add({ x: 0, y: 2000, z: -3000 });
    p.ai.tgt = t; p.ai.tt = 1e9;
    const m = launch(arm('heat'), t, p);
    m.pos.set(0, 2000, 1500);
    let thrown = 0;
    for (let i = 0; i < 10000; i++) {
      S.flares.length = 0;
      p.place(0, 2000, 0, 0, 230);
      m.pos.set(0, 2000, 1500); m.tgt = p;
      S.time += 1.5;
      think(p, DT);
      if (S.flares.length) thrown++;
    }
    const want = 0.35 + 0.4 * skillOf(p) + wary;
    assert.ok(Math.abs(thrown / 10000 - want) < 0.02, `wary ${wary}: ${thrown / 10000} against ${want}`);
  }
  W.fresh({ height: W.flat(500) });
  const p = foe({ x: 0, y: 2000, z: 0 });
  p.wary = 1;
  const t = W.add({ x: 0, y: 2000, z: -3000 });
  p.ai.tgt = t; p.ai.tt = 1e9;
  launch(arm('heat'), t, p).pos.set(0, 2000, 1500);
  think(p, DT);
  assert.ok(S.flares.length > 0, 'a new pilot decides on the first munition at once');
  const n = S.flares.length;
  for (let i = 0; i < 60; i++) think(p, DT);
  assert.equal(S.flares.length, n, 'not again within 1.4 s');
});

test('defending: across a munition\'s path to the offset\'s side, breaks off an attacker on the six, the brake and the call', () => {
  W.fresh({ height: W.flat(500) });
  const p = foe({ x: 0, y: 2000, z: 0 });
  const t = W.add({ x: 0, y: 2000, z: -3000 });
  p.ai.tgt = t; p.ai.tt = 1e9; p.ai.fl = S.time; p.ai.off.set(1, 0, 0);
  const m = launch(arm('heat'), t, p);
  m.pos.set(0, 2000, 1500);
  const dirs = [];
  const steer = p.steer;
  p.steer = function (dt, dir, maxE, burn, brake) { dirs.push([dir.clone(), maxE, burn, brake]); return steer.call(this, dt, dir, maxE, burn, brake); };
  // Straight down the munition's path: the break is level across it.
  m.f.set(0, -1, 0); m.v.set(0, -600, 0);
  think(p, DT);
  let [d, maxE, burn] = dirs.pop();
  assert.ok(Number.isFinite(d.x + d.y + d.z) && d.length() > 0.5, 'a vertical path still gives a heading');
  m.f.set(0, 0, -1); m.v.set(0, 0, -600);
  think(p, DT);
  [d, maxE, burn] = dirs.pop();
  assert.ok(Math.abs(d.z) < 0.1 && d.y < -0.1, `across the path, a little down: ${d.toArray()}`);
  assert.equal(burn, true);
  assert.ok(Math.abs(maxE - 0.62 * skillOf(p)) < 1e-9);
  m.tgt = null;
  // An attacker 300 m behind on the same heading: break and, skilled, brake.
  const q = W.add({ x: 0, y: 2000, z: 300 });
  p.skill = 0.9;
  p.ai.brk = 0;
  think(p, DT);
  let brake;
  [d, maxE, , brake] = dirs.pop();
  // The right axis times the side, plus 0.35 of the nose, at a climb of ±0.55 (then made unit).
  const l = Math.hypot(1, 0.35, 0.55);
  assert.ok(Math.abs(Math.abs(d.x) - 1 / l) < 0.05 && Math.abs(Math.abs(d.y) - 0.55 / l) < 0.05 && Math.abs(d.z + 0.35 / l) < 0.05, `a break: ${d.toArray()}`);
  assert.equal(brake, true);
  assert.ok(Math.abs(maxE - 0.54 * 0.9) < 1e-9);
  // A friendly in the same spot calls for help under its own name, keyed by its id.
  const f = wing('a1', { x: 500, y: 2000, z: 0 });
  const e = foe({ x: 500, y: 2000, z: 300 });
  f.ai.tgt = q === e ? null : foe({ x: 500, y: 2000, z: -3000 });
  f.ai.tt = 1e9;
  think(f, DT);
  const c = W.heard().find((x) => x.key === 'sixa1');
  assert.ok(c && c.who === 'Skarvel Two' && /tail|defensive/.test(c.text));
});

test('fleeing goes straight away and climbs toward 3600 m; high up the climb is capped; low it pulls up', () => {
  W.fresh({ height: W.flat(500) });
  const me = W.addMe({ x: 0, y: 2000, z: 0 });
  const p = foe({ x: 0, y: 2000, z: -2000, h: Math.PI });
  p.flee = true;
  steps(p, 600);
  assert.ok(p.pos.z < -2500 && p.pos.y > 2000, 'away from the player and up');
  S.me = null;
  const q = foe({ x: 0, y: 2000, z: 5000, h: 1 });
  q.flee = true;
  steps(q, 60);
  assert.ok(Number.isFinite(q.pos.x), 'without the player it flies straight on');
  S.me = me;
  // Chasing a target far above, the climb is held near the ceiling.
  const hi = foe({ x: 3000, y: 6600, z: 0 });
  hi.ai.tgt = W.add({ x: 3000, y: 12000, z: -100 });
  hi.ai.tt = 1e9;
  let most = 0;
  const steer = hi.steer;
  hi.steer = function (dt, dir, ...r) { const l = Math.hypot(dir.x, dir.z); most = Math.max(most, dir.y / Math.max(l, 1e-9)); return steer.call(this, dt, dir, ...r); };
  think(hi, DT);
  assert.ok(most <= 0.5 - 400 / 1500 + 1e-6, `climb ${most}`);
  // Diving at the ground 60 m up with an attacker on its tail: it pulls up regardless.
  const low = foe({ x: -3000, y: 560, z: 0 });
  low.q.setFromAxisAngle(new Vector3(1, 0, 0), -0.3); low.axes();
  low.vel.copy(low.f).multiplyScalar(230);
  low.ai.tgt = W.add({ x: -3000, y: 520, z: -1500 });
  low.ai.tt = 1e9;
  W.add({ x: -3000, y: 600, z: 300 });
  let pull = null;
  const steer2 = low.steer;
  low.steer = function (dt, dir, maxE, ...r) { pull = [dir.y / Math.hypot(dir.x, dir.z), maxE]; return steer2.call(this, dt, dir, maxE, ...r); };
  think(low, DT);
  assert.ok(Math.abs(pull[0] - 1.4) < 1e-6 && pull[1] === 0.75, `pulling up: ${pull}`);
  const before = low.f.y;
  steps(low, 30);
  assert.ok(low.f.y > before, 'nose coming up');
});

test('the gun: bursts of 0.55 s at the lead, the gap by side, a round each 0.035 s, damage 2.4/7 and 3/7', () => {
  W.fresh({ height: W.flat(500) });
  const p = foe({ x: 0, y: 2000, z: 0 });
  const t = W.add({ x: 0, y: 2000, z: -600 });
  const los = new Vector3(0, 0, -1);
  p.ai.gun = -1.2;
  const n0 = S.bullets.length;
  let on = 0;
  for (let i = 0; i < 40; i++) { gunnery(p, t, 600, los, DT, 0.65); if (p.gun) on++; }
  assert.ok(on >= 32 && on <= 34, `a burst of ${on} steps`);
  const fired = S.bullets.length - n0;
  assert.ok(Math.abs(fired - 0.55 / 0.035) <= 1.5, `${fired} rounds`);
  assert.ok(S.bullets.every((b) => Math.abs(b.dmg - 2.4) < 1e-9 && b.o === p));
  assert.equal(p.gun, false);
  p.ai.gun = -1.05;
  gunnery(p, t, 600, los, DT, 0.65);
  assert.equal(p.gun, false, 'an enemy waits 1.1 s');
  const f = W.add({ x: 500, y: 2000, z: 0 });
  const ft = W.add({ foe: true, x: 500, y: 2000, z: -600 });
  f.ai.gun = -1.5;
  gunnery(f, ft, 600, los, DT, 0.74);
  assert.equal(f.gun, false, 'the player\'s side waits 1.6 s');
  f.ai.gun = -1.7;
  S.bullets.length = 0;
  gunnery(f, ft, 600, los, DT, 0.74);
  assert.equal(f.gun, true);
  assert.ok(S.bullets.length > 0 && S.bullets.every((b) => Math.abs(b.dmg - 3) < 1e-9));
  assert.equal(f.arms.gun.left, f.arms.gun.max, 'computer guns never run dry');
  p.ai.gun = -5;
  gunnery(p, t, 1200, los, DT, 0.65);
  assert.equal(p.gun, false, 'out of reach');
  const none = W.add({ x: 0, y: 2000, z: 0 }, {});
  fit(none, { s1: 'heat' }, true);
  none.gun = true;
  gunnery(none, t, 600, los, DT, 0.65);
  assert.equal(none.gun, false, 'no gun: not firing');
});

test('the rail charges aligned, lets go at its cone and fires on the next rack step; the beam lances when aligned', () => {
  W.fresh({ height: W.flat(500) });
  const p = foe({ x: 0, y: 2000, z: 0 });
  fit(p, { gun: 'skewer' }, true);
  const g = p.arms.gun;
  assert.equal(g.arm.id, 'skewer');
  const t = W.add({ x: 0, y: 2000, z: -2000 });
  const los = new Vector3(0, 0, -1);
  p.ai.gun = -0.1;
  let shots = 0;
  const slug = p.arms.slug;
  p.arms.slug = function (...a) { shots++; return slug.apply(this, a); };
  for (let i = 0; i < 120 && !shots; i++) { gunnery(p, t, 2000, los, DT, 0.65); p.arms.run(DT); }
  assert.equal(shots, 1, 'charged, let go, fired');
  assert.ok(p.ai.gun > 4 * (1.4 - 0.4 * 0.65) - 1e-6, 'then waits its gap');
  assert.equal(p.gun, false);
  // A full charge whose target slips out of line is let go too.
  g.cool = 0; g.charge = 1; p.ai.gun = -1;
  const off = new Vector3(1, 0, 0);
  gunnery(p, t, 2000, off, DT, 0.65);
  p.arms.run(DT);
  assert.equal(shots, 2);
  const b = foe({ x: 900, y: 2000, z: 0 });
  fit(b, { gun: 'sunlance' }, true);
  const tb = W.add({ x: 900, y: 2000, z: -800 });
  b.ai.gun = -10;
  let aimed = null;
  const lance = b.arms.lance;
  b.arms.lance = function (gr, target, ...r) { aimed = target; return lance.call(this, gr, target, ...r); };
  gunnery(b, tb, 800, los, DT, 0.65);
  assert.equal(aimed, tb);
  b.ai.gun = 0.5;
  gunnery(b, tb, 800, new Vector3(0.08, 0, -1).normalize(), DT, 0.65);
  assert.equal(aimed, null, 'off the line: at nothing');
});

test('stores: only from the second wave for enemies, one seeker munition per target, patience, and the fox call', () => {
  W.fresh({ height: W.flat(500), wave: 1 });
  const p = foe({ x: 0, y: 2000, z: 0 });
  const t = W.add({ x: 0, y: 2000, z: -2000 });
  p.ai.tgt = t; p.ai.tt = 1e9; p.ai.mt = -1;
  for (let i = 0; i < 30; i++) { p.place(0, 2000, 0, 0, 230); think(p, DT); }
  assert.equal(S.msls.length, 0, 'wave 1: gun only');
  S.wave = 2;
  p.place(0, 2000, 0, 0, 230); think(p, DT);
  assert.equal(S.msls.length, 1, 'wave 2: a heat seeker');
  assert.equal(S.msls[0].tgt, t);
  const wait = p.ai.mt;
  assert.ok(wait > 13 - 3 - 1e-6 && wait < 22 - 3 + 1e-6, `patience ${wait}`);
  p.ai.mt = -1;
  stores(p, t, 2000, new Vector3(0, 0, -1));
  assert.equal(S.msls.length, 1, 'one at a time at this target');
  const f = wing('a1', { x: 3000, y: 2000, z: 0 });
  const e = foe({ x: 3000, y: 2000, z: -2000 });
  f.ai.mt = -1;
  stores(f, e, 2000, new Vector3(0, 0, -1));
  assert.equal(S.msls.length, 2);
  const c = W.heard().find((x) => x.key === 'wf');
  assert.ok(c && c.who === 'Skarvel Two' && /^Fox two/.test(c.text));
  assert.ok(f.ai.mt > 13 + 4 - 1e-6);
});

test('the sledge is released only when its predicted impact lies within 0.75 × 55 m plus the target\'s radius', () => {
  W.fresh({ height: W.flat(500), wave: 3 });
  const p = foe({ x: 0, y: 1500, z: 0, body: 'ironback' });
  p.arms.groups.forEach((g) => { if (g.arm.id !== 'sledge') g.left = 0; });
  const hit = predict(p, arm('sledge'));
  assert.ok(hit && Math.abs(hit.point.y - 500) < 1e-6 && hit.t > 5 && hit.t < 20);
  const at = hit.point.clone();
  const los = new Vector3();
  const tryAt = (dx) => {
    const pr = new Prop({ pos: at.clone().add(new Vector3(dx, 0, 0)), r: 10, foe: false });
    S.props.length = 0; S.props.push(pr);
    S.msls.length = 0;
    p.ai.mt = -1;
    los.subVectors(pr.pos, p.pos);
    const d = los.length();
    los.normalize();
    stores(p, pr, d, los);
    return S.msls.length;
  };
  assert.equal(tryAt(0.75 * 55 + 10 - 1), 1);
  assert.equal(tryAt(0.75 * 55 + 10 + 2), 0);
  assert.equal(predict({ pos: new Vector3(0, 400, 0) }, arm('sledge')) !== undefined, true);
});

test('hail: four planes inside the cone share eight micro-missiles, two each', () => {
  W.fresh({ height: W.flat(500), wave: 3 });
  const p = foe({ x: 0, y: 2000, z: 0, body: 'nimbus' });
  p.arms.groups.forEach((g) => { if (g.arm.id !== 'hail') g.left = 0; });
  const ts = [W.add({ x: 0, y: 2000, z: -1200 }), W.add({ x: 150, y: 2000, z: -1500 }), W.add({ x: -150, y: 2000, z: -1400 }), W.add({ x: 0, y: 2100, z: -1800 })];
  p.ai.mt = -1;
  stores(p, ts[0], 1200, new Vector3(0, 0, -1));
  for (let i = 0; i < 60; i++) p.arms.run(DT);
  assert.equal(S.msls.length, 8);
  for (const t of ts) assert.equal(S.msls.filter((m) => m.tgt === t).length, 2);
});

test('pods: a held gun pod keeps firing for its burst, then is let go', () => {
  W.fresh({ height: W.flat(500), wave: 3 });
  const p = foe({ x: 0, y: 2000, z: 0 });
  const t = W.add({ x: 0, y: 2000, z: -500 });
  let fired = 0;
  const g = { left: 10, arm: { kind: 'gun' } };
  p.arms.fire = (gr) => { if (gr === g) fired++; return true; };
  p.ai.pod.g = g; p.ai.pod.t = 0.6;
  for (let i = 0; i < 60; i++) pods(p, t, DT);
  assert.ok(fired >= 35 && fired <= 36, `${fired} pulls`);
  assert.equal(p.ai.pod.g, null);
  p.ai.pod.g = g; p.ai.pod.t = 1; g.left = 0;
  pods(p, t, DT);
  assert.equal(p.ai.pod.g, null, 'empty: let go');
  assert.ok(groundH(0, 0) === 500);
});
