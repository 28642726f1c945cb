// The air around the player's jet in the headless world at the fixed dt: the levels,
// landing configuration, the hard turn, the burner's shove, shock waves, wakes and
// slipstreams, ridge lift, the sound barrier, the noise and the camera's tremble.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Quaternion, Vector3 } from 'three';
import { W, air, fresh, table, hold, thuds, lights } from './fixture.js';
import { law, feel, knock, tremble, noise, WIND, LEVEL } from '../../../page/scripts/sim/air.js';
import { emit, each, plug } from '../../../page/scripts/core/plug.js';
import { shift } from '../../../page/scripts/sim/step.js';
import { setClouds } from '../../../page/scripts/world/sight.js';
import { CB, CT } from '../../../page/scripts/render/gl.js';

// The question air, answered as Last Seat does near its storm.
let extra;
plug({ id: 'air-test', ask: { air: () => extra } });

const near = (a, b, tol, what) => assert.ok(Math.abs(a - b) <= tol, `${what}: ${a}, wanted ${b} ± ${tol}`);

test('constants: the wind from the west and the three levels', () => {
  assert.deepEqual([WIND.x, WIND.y, WIND.z], [13, 0, 6]);
  assert.deepEqual({ ...LEVEL }, { calm: 0.3, normal: 1, wild: 1.7 });
});

test('calm, normal and wild give 0.3, 1 and 1.7 times the roughness and the knocks', () => {
  const got = {};
  for (const level of ['calm', 'normal', 'wild']) {
    fresh({ level, still: true });
    // High over the valleys: the air wants its floor of 0.1.
    const me = W.addMe({ y: 3000, sp: 250 });
    hold(me, 6);
    const rough = air.rough;
    W.S.shake = 0;
    knock(0.5);
    const shake = W.S.shake;
    knock(2);
    got[level] = { rough, shake, thud: thuds[thuds.length - 1] };
  }
  for (const level of ['calm', 'normal', 'wild']) {
    const f = LEVEL[level];
    near(got[level].rough, 0.1 * f, 1e-3, `${level} roughness`);
    near(got[level].shake, 0.4 * 0.5 * f, 1e-9, `${level} shake of a knock of 0.5`);
    near(got[level].thud.k, 2 * f, 1e-9, `${level} thud of a knock of 2`);
  }
  // A small knock on calm is felt but not heard.
  fresh({ level: 'calm', still: true });
  knock(1);
  assert.equal(thuds.length, 0);
});

test('an unknown level flies as normal, and a reset of the plug-ins keeps the level', () => {
  fresh({ level: 'gale', still: true });
  const me = W.addMe({ y: 3000, sp: 250 });
  hold(me, 6);
  near(air.rough, 0.1, 1e-3, 'roughness');
  air.level = 'wild';
  each('reset');
  assert.equal(air.level, 'wild');
  assert.equal(air.rough, 0);
  assert.equal(air.agl, 10000);
  assert.equal(air.q.w, 1);
});

test('gear out: a quarter of the roughness, no shudder, no hard turn, no kick and an untouched path', () => {
  // The same low pass with the gear up and down.
  const pass = (gear, sp, input) => {
    fresh({ still: true });
    const me = W.addMe({ y: W.groundH(0, 0) + 150, sp });
    me.gearT = gear;
    const y0 = me.pos.y;
    const I = hold(me, 3, input);
    return { me, I, rough: air.rough, load: air.load, hard: air.hard, kick: air.kick, dy: me.pos.y - y0 };
  };
  const up = pass(0, 250, {});
  const down = pass(1, 250, {});
  near(down.rough, 0.25 * up.rough, 1e-3 * up.rough, 'roughness with the gear out');
  assert.equal(down.dy, 0, 'no bumps in the path');
  assert.equal(down.I.p, 0, 'no roll noise');
  assert.equal(down.I.e, 0, 'no pitch noise');
  assert.notEqual(up.dy, 0, 'with the gear up the air moves the path');
  // The lancer's final and short speeds, pulling, are below 1.3 x its stall.
  const F = W.addMe().craft.flight;
  for (const sp of F.approach.slice(2)) {
    assert.ok(sp < 1.3 * F.stall);
    const e = { e: 0.5 * F.pitch };
    const gear = pass(1, sp, e);
    assert.equal(gear.load, 0, `no shudder at ${sp} m/s on final`);
    assert.ok(pass(0, sp, e).load > 0.1, `shudder at ${sp} m/s with the gear up`);
  }
  // Air brake and full pull: no hard turn; then the burner: no kick.
  const turn = pass(1, 300, { e: F.pitch, brake: true });
  assert.equal(turn.hard, 0);
  assert.equal(air.stored, 0);
  const sp0 = turn.me.sp;
  hold(turn.me, 0.5, { burn: true });
  assert.equal(turn.me.sp, sp0);
  assert.equal(air.kick, 0);
  assert.equal(lights.length, 0);
});

test('a hard turn held 1.7 s tires to 0.35 of its strength; the burner adds 38 m/s out of it, 8 from cruise', () => {
  fresh({ still: true });
  const me = W.addMe({ y: 3000, sp: 300 });
  const F = me.craft.flight;
  const turn = { e: F.pitch, brake: true };
  let peak = 0;
  hold(me, 1.7, turn, () => { peak = Math.max(peak, air.hard); });
  assert.ok(peak > 0.9, `full strength first: ${peak}`);
  // The strength eases behind the fatigue, which is full at 1.7 s.
  assert.ok(air.hard < 0.46 && air.hard > 0.35, `at 1.7 s: ${air.hard}`);
  const I = hold(me, 0.3, turn);
  near(air.hard, 0.35, 0.02, 'held on');
  // The pull grows with the strength (beside a little of the air's noise).
  near(I.e, F.pitch * (1 + 0.45 * air.hard), 0.01, 'the pull');
  near(I.drift, F.drift + (Math.min(F.drift, 2.1) - F.drift) * air.hard, 1e-9, 'the path follows the nose later');
  near(air.stored, 1, 0, 'energy stored');
  // Straight out of it the burner lights.
  const sp = me.sp;
  hold(me, 1 / 60, { burn: true });
  near(me.sp - sp, 38, 0.5, 'out of a long hard turn');
  near(air.kick, 1, 0.05, 'a full kick');
  assert.equal(air.stored, 0);
  assert.ok(W.S.shake >= 0.5);
  assert.equal(lights.length, 1);
  // The kick fades at 1.6 a second; the burner held does not light again.
  hold(me, 0.5, { burn: true });
  near(air.kick, 1 - 0.026 - 0.8, 0.03, 'faded');
  assert.equal(lights.length, 1);
  // From cruise, off and on again.
  hold(me, 3, {});
  me.sp = 250;
  const sp2 = me.sp;
  hold(me, 1 / 60, { burn: true });
  near(me.sp - sp2, 8, 0.1, 'from cruise');
  near(air.kick, 0.3 - 1.6 / 60, 1e-9, 'a small kick');
  // Engines too weak to light it: no shove.
  hold(me, 0.2, {});
  me.engF = 0.2;
  const sp3 = me.sp;
  hold(me, 1 / 60, { burn: true });
  assert.equal(me.sp, sp3);
});

test('a hard turn needs the brake, a real pull and speed above 1.12 x the stall', () => {
  const rows = [
    // pull (share of the table's pitch), horizon turn (share of assistTurn), brake, speed (x stall), hard turn
    [1, 0, true, 3, true],
    [1, 0, false, 3, false],
    [0.5, 0, true, 3, false],
    [1, 0, true, 1.1, false],
    [0, 0.6, true, 3, true],
  ];
  for (const [e, wy, brake, sp, want] of rows) {
    fresh({ still: true });
    const me = W.addMe({ y: 3000 });
    const F = me.craft.flight;
    me.sp = sp * F.stall;
    // The law turns the horizon turn up by 1.28 before it judges the pull.
    hold(me, 0.5, { e: e * F.pitch, wy: wy * F.assistTurn / 1.28, brake });
    assert.equal(air.hard > 0.5, want, `pull ${e}, turn ${wy}, brake ${brake}, ${sp} x stall: ${air.hard}`);
  }
});

// The player 100 m straight behind another jet, both heading north.
function behind(d, { side = 0, h = 0, foe = false } = {}) {
  const lead = W.add({ foe, x: side, y: 3000, z: 0, h, sp: 250 });
  const me = W.addMe({ y: 3000, z: d, sp: 250 });
  return { lead, me };
}

test('100 m straight behind another jet: full slip and 34 m/s more cruise', () => {
  fresh({ still: true });
  const { me } = behind(100);
  const F = me.craft.flight;
  const I = hold(me, 5);
  near(air.slip, 1, 1e-3, 'slip');
  near(I.cruise - F.cruise, 34, 0.05, 'cruise');
  near(I.burner - F.burner, 44, 0.05, 'burner');
  near(I.accel, 2 * F.accel, 1e-3, 'accel');
  // Off to one side it fades; far behind or facing the other way there is none.
  const rows = [[{ d: 100, side: 20 }, (s) => s > 0.5 && s < 1], [{ d: 500 }, (s) => s === 0], [{ d: 100, h: Math.PI }, (s) => s === 0],
    [{ d: 10 }, (s) => s === 0], [{ d: -100 }, (s) => s === 0]];
  for (const [o, ok] of rows) {
    fresh({ still: true });
    const { me: m } = behind(o.d, o);
    hold(m, 5);
    assert.ok(ok(air.slip), `${JSON.stringify(o)}: slip ${air.slip}`);
  }
  // With the gear out there is no slipstream.
  fresh({ still: true });
  const g = behind(100).me;
  g.gearT = 1;
  hold(g, 5);
  assert.equal(air.slip, 0);
});

test('with several jets ahead the strongest slip and wake count, whatever the list order', () => {
  const got = [];
  for (const order of [0, 1]) {
    fresh({ still: true });
    const a = () => W.add({ x: 25, y: 3000, z: 0, sp: 250 });
    const b = () => W.add({ x: 0, y: 3000, z: -150, sp: 250 });
    if (order) { b(); a(); } else { a(); b(); }
    const me = W.addMe({ y: 3000, z: 100, sp: 250 });
    hold(me, 5);
    got.push([air.slip, air.rough]);
  }
  near(got[0][0], got[1][0], 1e-12, 'slip');
  near(got[0][1], got[1][1], 1e-12, 'roughness');
  near(got[0][0], 1, 1e-3, 'the jet straight ahead gives full slip');
});

test('one knock as a wake rises through 0.3, another only after leaving it', () => {
  fresh({ still: true });
  const lead = W.add({ y: 3000, z: 0, sp: 250 });
  const me = W.addMe({ x: 200, y: 3000, z: 150, sp: 250 });
  const wakeKnocks = () => thuds.filter((t) => t.k === 0.55).length;
  hold(me, 1);
  assert.equal(wakeKnocks(), 0, 'beside the wake');
  me.pos.x = 0;
  hold(me, 2);
  assert.equal(wakeKnocks(), 1, 'into it');
  assert.ok(air.rough > 0.3, `the wake is rough: ${air.rough}`);
  me.pos.x = 200;
  hold(me, 1);
  me.pos.x = 0;
  hold(me, 1);
  assert.equal(wakeKnocks(), 2, 'out and in again');
  assert.ok(lead.alive);
});

test('shock waves: 420 m off felt 1 s later, 520 m never, six pending at most, garbage ignored', () => {
  fresh({ still: true });
  const me = W.addMe({ y: 3000, sp: 250 });
  const big = () => thuds.filter((t) => t.k > 0.5);
  let t0 = W.S.time;
  emit('boom', new Vector3(me.pos.x + 420, me.pos.y, me.pos.z), 8);
  W.until(() => big().length > 0, 3);
  near(big()[0].t - t0, 1, 0.02, 'the bang after the flash');
  thuds.length = 0;
  emit('boom', new Vector3(me.pos.x, me.pos.y, me.pos.z + 520), 8);
  W.run(2);
  assert.equal(big().length, 0, 'at 520 m');
  for (let i = 0; i < 7; i++) emit('boom', new Vector3(me.pos.x, me.pos.y - 100 - 20 * i, me.pos.z), 8);
  W.run(2);
  assert.equal(big().length, 6, 'a seventh pending is refused');
  // At the jet itself, or with garbage, nothing breaks.
  thuds.length = 0;
  for (const [p, k] of [[me.pos.clone(), 1], [me.pos.clone(), NaN], [new Vector3(NaN, 0, 0), 1], [me.pos.clone(), Infinity],
    [me.pos.clone(), -3], [null, 1], [{ x: '1', y: 2, z: 3 }, 1]]) emit('boom', p, k);
  W.run(0.5);
  assert.equal(big().length, 1, 'only the blast at the jet');
  for (const v of [air.q.x, air.q.w, air.off.x, air.off.y, air.cam.x, air.rough]) assert.ok(Number.isFinite(v));
  // Not while parked or in the menus.
  thuds.length = 0;
  W.S.mode = 'demo';
  emit('boom', new Vector3(me.pos.x + 100, me.pos.y, me.pos.z), 8);
  W.S.mode = 'play';
  W.run(1);
  assert.equal(big().length, 0, 'in the menus');
});

test('a knock with a direction pushes away from the blast; without one it still knocks', () => {
  fresh({ still: true });
  const me = W.addMe({ y: 3000, sp: 250 });
  hold(me, 0.5);
  const y0 = air.off.y;
  emit('boom', new Vector3(me.pos.x, me.pos.y - 200, me.pos.z), 2);
  hold(me, 0.5);
  assert.ok(W.S.shake > 0.3);
  const peak = { y: -1 };
  hold(me, 0.6, {}, () => { peak.y = Math.max(peak.y, air.off.y); });
  assert.ok(peak.y > y0 + 0.1, `heaved up: ${peak.y} from ${y0}`);
  // A non-finite knock changes nothing.
  const s = W.S.shake;
  knock(NaN);
  knock(Infinity, new Vector3(1, 0, 0));
  assert.equal(W.S.shake, s);
  knock(1, new Vector3(NaN, 1, 0));
  assert.ok(Number.isFinite(air.off.y));
});

test('shift moves the pending shock waves with the world', () => {
  const run = (moved) => {
    fresh({ still: true });
    const me = W.addMe({ y: 3000, sp: 250 });
    W.run(0.5);
    emit('boom', new Vector3(me.pos.x, me.pos.y - 300, me.pos.z), 4);
    W.run(0.2);
    if (moved) shift(40960, -40960);
    let peak = -1;
    W.run(1, W.DT, () => { peak = Math.max(peak, air.off.y); });
    return peak;
  };
  const still = run(false), moved = run(true);
  assert.ok(still > 0.15, `the wave from below heaves the jet up: ${still}`);
  near(moved, still, 1e-6, 'the same heave after a shift');
});

test('ridge lift over the windward face, sink and rougher air in its lee', () => {
  // One long ridge running north-south at x = 10,000 m, 600 m high.
  const ridge = (x) => 400 + 600 * Math.exp(-(((x - 10000) / 900) ** 2));
  const at = (x) => {
    fresh({ still: true, height: ridge });
    const me = W.addMe({ x, z: 20000, y: W.groundH(x, 20000) + 120, sp: 250, h: Math.PI / 2 });
    hold(me, 0.13);
    return { lift: air.lift, rough: air.rough, agl: air.agl, me };
  };
  const windward = at(9300), lee = at(10700), flat = at(4000);
  assert.ok(windward.lift > 0.3, `windward ${windward.lift}`);
  assert.ok(lee.lift < -0.3, `lee ${lee.lift}`);
  near(flat.lift, 0, 1e-3, 'over the flat');
  near(windward.agl, 120, 2, 'height above the terrain');
  // Sinking air is rough; rising air is not.
  const want = (o) => { hold(o.me, 3); return air.rough; };
  const rw = want(at(9300)), rl = want(at(10700));
  assert.ok(rl > rw + 0.1, `lee ${rl}, windward ${rw}`);
  // Lift raises the path, sink lowers it.
  const dy = (x) => { const o = at(x); const y0 = o.me.pos.y; hold(o.me, 2); return o.me.pos.y - y0; };
  assert.ok(dy(9300) > 2 && dy(10700) < -2);
  // High above it the ridge is not felt.
  fresh({ still: true, height: ridge });
  const hi = W.addMe({ x: 9300, z: 20000, y: 2000, sp: 250 });
  hold(hi, 0.2);
  assert.equal(air.lift, 0);
});

test('cloud and the question air make it rough; a non-finite answer is ignored', () => {
  fresh({ still: true });
  setClouds(new Float32Array(256 * 256).fill(1), new Float32Array(32 ** 3).fill(1));
  try {
    const me = W.addMe({ y: CB + 0.2 * (CT - CB), sp: 250 });
    hold(me, 4);
    near(air.rough, 0.7, 0.01, 'in thick cloud');
  } finally { setClouds(null, null); }
  const rows = [[1.1, 1.1], [0.05, 0.1], [NaN, 0.1], [Infinity, 0.1], ['2', 0.1], [5, 1.3]];
  try {
    for (const [answer, want] of rows) {
      fresh({ still: true });
      extra = answer;
      const me = W.addMe({ y: 3000, sp: 250 });
      hold(me, 6);
      near(air.rough, want, 2e-3, `answer ${answer}`);
    }
  } finally { extra = undefined; }
});

test('the sound barrier knocks once until below 322 m/s', () => {
  fresh({ still: true });
  const me = W.addMe({ y: 3000, sp: 330 });
  const barrier = () => thuds.filter((t) => t.k === 0.5).length;
  const at = (sp, s = 0.5) => { me.sp = sp; hold(me, s); };
  at(330);
  assert.equal(barrier(), 0);
  me.sp = 345;
  hold(me, 1 / 60);
  assert.equal(barrier(), 1);
  assert.ok(air.kick >= 0.47);
  at(345); at(330); at(345);
  assert.equal(barrier(), 1, 'once');
  at(320); at(345);
  assert.equal(barrier(), 2, 'again after slowing below 322');
  // Cloaked it is not shown.
  at(300);
  me.veil = 1;
  at(345);
  assert.equal(barrier(), 2);
});

test('a new jet starts clean', () => {
  fresh({ still: true });
  const a = W.addMe({ y: 3000, sp: 300 });
  hold(a, 1, { e: a.craft.flight.pitch, brake: true });
  assert.ok(air.hard > 0.5 && air.stored > 0.5);
  const b = W.addMe({ y: 3000, x: 500, sp: 300 });
  b.vel.set(0, 0, -300);
  // The new jet's burner is already lit: no kick for it.
  hold(b, 1 / 60, { burn: true });
  assert.ok(air.hard < 0.1, `hard ${air.hard}`);
  assert.equal(air.stored, 0);
  assert.equal(air.kick, 0);
  assert.equal(lights.length, 0);
  assert.ok(air.cam.length() < 1e-9, 'the camera lag starts on the new jet');
});

test('the noise: the hash mapped to −1..1, smooth between whole numbers', () => {
  const h = (x) => { const s = Math.sin(127.1 * x) * 43758.5453; return 2 * (s - Math.floor(s)) - 1; };
  const rows = [[0, 0], [1, 0], [3.5, 2], [-2.25, 4], [1234.75, 10], [17.1, 1]];
  for (const [x, k] of rows) {
    const i = Math.floor(x), f = x - i, u = f * f * (3 - 2 * f);
    const want = h(i + 57 * k) * (1 - u) + h(i + 1 + 57 * k) * u;
    near(noise(x, k), want, 1e-12, `noise(${x}, ${k})`);
  }
  let lo = 1, hi = -1;
  for (let x = 0; x < 500; x += 0.37) { const v = noise(x, 3); lo = Math.min(lo, v); hi = Math.max(hi, v); }
  assert.ok(lo >= -1 && hi <= 1 && hi - lo > 1.5, `${lo}..${hi}`);
});

test('the tremble is a unit quaternion, the identity at strength 0', () => {
  const q = new Quaternion();
  for (const t of [0, 0.4, 17, 3599]) {
    W.S.time = t;
    assert.deepEqual(tremble(q, 0).toArray(), [0, 0, 0, 1]);
    for (const k of [0.001, 0.02, 0.1, 1]) {
      tremble(q, k);
      near(q.length(), 1, 1e-12, `length at ${t}, ${k}`);
      assert.ok(2 * Math.acos(Math.min(1, q.w)) < 2.4 * k, `small at ${k}`);
    }
  }
  assert.deepEqual(tremble(q, NaN).toArray(), [0, 0, 0, 1]);
});

test('less of the air reaches the path with the target on the nose', () => {
  const once = (ahead) => {
    fresh({ still: true });
    const me = W.addMe({ y: 3000, sp: 250 });
    const t = W.add({ foe: true, y: 3000, z: ahead ? -800 : 800, sp: 250 });
    W.S.target = t;
    const I = table(me);
    W.S.time += W.DT;
    law(me, W.DT, I);
    return [I.p, I.e];
  };
  const [on, off] = [once(true), once(false)];
  assert.ok(Math.abs(off[0]) > 1e-6);
  near(on[0] / off[0], 0.25, 1e-9, 'roll');
  near(on[1] / off[1], 0.25, 1e-9, 'pitch');
});

test('snow curtains below 42 m, ice specks outside the cockpit', () => {
  fresh({ seed: 3 });
  const added = [];
  const parts = W.S.parts;
  const was = parts.add;
  parts.add = (x, y, z, vx, vy, vz, o) => { added.push({ x, y, z, vx, vy, vz, a: o && o.a, life: o && o.life, s0: o && o.s0 }); };
  try {
    const me = W.addMe({ y: W.groundH(0, 0) + 30, sp: 250 });
    W.S.view = 0;
    hold(me, 1);
    const snow = added.filter((a) => a.life === 1), ice = added.filter((a) => a.life === 0.6);
    // 250 m a second, a pair every 9 m.
    assert.ok(snow.length >= 54 && snow.length <= 58, `snow ${snow.length}`);
    for (const s of snow) {
      near(s.y, W.groundH(s.x, s.z) + 0.8, 1e-6, 'on the ground');
      assert.ok(s.a > 0.1 && s.a < 0.42);
    }
    assert.ok(ice.length > 20, `ice ${ice.length}`);
    assert.ok(ice.every((s) => s.vx === 13 && s.vy === -2 && s.vz === 6 && s.s0 === 0.045));
    added.length = 0;
    W.S.view = 1;
    hold(me, 1);
    assert.equal(added.filter((a) => a.life === 0.6).length, 0, 'no specks in the cockpit');
    me.pos.y += 100;
    // The next look at the terrain sees the height.
    hold(me, 0.13);
    added.length = 0;
    hold(me, 1);
    assert.equal(added.filter((a) => a.life === 1).length, 0, 'no snow higher up');
  } finally { parts.add = was; W.S.view = 0; }
});

test('feel alone, as modes with their own flying call it: the kick fades, calm stays still', () => {
  fresh({ still: true });
  const me = W.addMe({ y: 3000, sp: 345 });
  for (let i = 0; i < 120; i++) feel(me, W.DT);
  assert.ok(air.kick < 0.5, `kick ${air.kick}`);
  fresh({ still: true });
  const m2 = W.addMe({ y: W.groundH(0, 0) + 60, sp: 100 });
  for (let i = 0; i < 120; i++) feel(m2, W.DT, 1, true);
  assert.equal(air.load, 0);
});
