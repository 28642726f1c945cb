import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { health, power, single, engineKind, flame, ENGINES } from '../../../page/scripts/aircraft/engines.js';
import { SURFACES, pose } from '../../../page/scripts/aircraft/surfaces.js';
import { STYLES, seenAt } from '../../../page/scripts/aircraft/tactics.js';
import { craft } from '../../../page/scripts/aircraft/index.js';
import { setRandom } from '../../../page/scripts/core/math.js';

const close = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-9, `${what}: ${a} is not ${b}`);
const on = (id, sys, more = {}) => ({ craft: craft(id), sys: { L: 1, R: 1, ...sys }, ...more });

test('engine health and power by side', () => {
  const cases = [
    // aircraft, sides, health of each engine, power
    ['wisp', { L: 0.5 }, [0.5], 0.5], // one centre engine: the worse side
    ['talon', { R: 0 }, [0], 0],
    ['lancer', {}, [1, 1], 1],
    ['lancer', { L: 0 }, [1, 0], 0.5], // engines listed right, left
    ['nimbus', { L: 0.5 }, [1, 1, 1, 0], 0.75], // right inner, left inner, right outer, left outer
    ['nimbus', { R: 0.5, L: 0 }, [1, 0, 0, 0], 0.25],
    ['bulwark', { R: 0.5 }, [1, 1, 0, 1], 0.75],
    // a centre engine among side engines averages the sides; thrust weighs each engine
    ['quasar', { L: 0 }, [0.5, 1, 0], (2 * 0.5 + 0.5 * 1 + 0.5 * 0) / 3],
    ['quasar', { L: 0.5, R: 0.5 }, [0.5, 0.5, 0.5], 0.5],
  ];
  for (const [id, sys, each, pw] of cases) {
    const p = on(id, sys);
    assert.deepEqual(p.craft.engines.map((e, i) => health(p, i)), each, `${id} ${JSON.stringify(sys)}`);
    close(power(p), pw, `${id} power`);
  }
  const out = on('lancer', {}, { flame: true });
  assert.equal(health(out, 0), 0);
  assert.equal(power(out), 0);
  assert.equal(health(on('lancer', {}), 5), 0);
});

test('single, engine kinds', () => {
  assert.equal(single(on('wisp')), true);
  assert.equal(single(on('quasar')), false);
  assert.equal(single(craft('talon')), true);
  const own = { a: [1, 1, 1], b: [1, 1, 1], d: [1, 1, 1], len: 3, idle: 0, glow: [1, 1, 1, 0, 1] };
  assert.equal(engineKind(own), own);
  assert.equal(engineKind('rocket'), ENGINES.rocket);
  assert.equal(engineKind('warp'), ENGINES.jet);
  assert.equal(engineKind(() => {}), ENGINES.jet);
  assert.equal(engineKind('toString'), ENGINES.jet);
});

test('seenAt from the live signature', () => {
  const cases = [
    [{}, 1e9],
    [{ sig: { heat: 1, radar: 1 } }, 1e9],
    [{ sig: { heat: 1, radar: 0.9 } }, 1e9],
    [{ sig: { heat: 1, radar: 0.22 } }, 1750],
    [{ sig: { heat: 0.5, radar: 0.22 }, burn: 0.5 }, 1750 + 720],
    [{ sig: { heat: 0.5, radar: 0.22 }, burn: 0.4 }, 1750],
    [{ sig: { heat: 0.5, radar: 0.22 }, gun: true }, 2650],
    [{ sig: { heat: 1, radar: NaN } }, 1e9],
  ];
  for (const [t, want] of cases) close(seenAt(t), want, JSON.stringify(t));
});

test('surface angles', () => {
  const p = { g: 5, gearT: 0.5, brakeT: 0.5, burn: 1, gs: '' };
  const s = { el: 0.4, rl: 0.5, yw: 0.2 };
  const R = { side: 1, gain: 1 }, L = { side: -1, gain: 0.5 };
  const cases = [
    ['flap', R, 0.1 + 0.175], ['bigflap', R, 0.06 + 0.31], ['aileron', R, -0.55 + 0.02 + 0.175], ['aileron', L, 0.55 + 0.02 + 0.175],
    ['elevon', R, -0.55 - 0.22 + 0.05], ['slat', R, -(0.18 + 0.2)], ['stab', R, -0.22 - 0.2], ['stab0', R, -0.22 + 0.2],
    ['elevator', R, -0.28], ['canard', R, 0.28], ['canard0', R, 0.28], ['rudder', R, 0.24], ['ruddervator', L, 0.18 + 0.24],
    ['drag', R, 0.4 + 0.48], ['drag', L, 0.4], ['airbrake', R, -0.5],
    ['vector', L, -0.64 * 0.5], ['vector3d', R, -1],
  ];
  for (const [kind, c, want] of cases) close(SURFACES[kind](p, s, c, null), want, `${kind} side ${c.side}`);
  close(SURFACES.canard({ ...p, gs: 'roll' }, s, R), 0.98, 'canard rolling out');
  close(SURFACES.slat({ ...p, g: 9, gearT: 1 }, s, R), -0.42, 'slat held');
  const o = { rotation: { x: 0, y: 0 } };
  SURFACES.vector3d(p, { el: 0, rl: 0, yw: 0.1 }, { side: 1, gain: 0.36 }, o);
  close(o.rotation.y, 0.3 * 0.36, 'vector3d sideways');
});

test('pose turns hinges, swinging panels, legs and bay doors', () => {
  const node = () => ({ rotation: { x: 0, y: 0 }, visible: false });
  const J = {
    surf: [{ o: node(), kind: 'elevator', side: 1, gain: 0.5 }, { o: node(), kind: 'vector', side: 1, gain: 0.36, i: 0 },
      { o: node(), kind: (p, s) => s.yw * 2, side: 1, gain: 2 }, { o: node(), kind: 'unknown', side: 1 }],
    sweep: [{ o: node(), side: 1, max: 0.84 }, { o: node(), side: -1, max: 0.84 }],
    legs: [{ o: node(), a: -1.5 }],
    bays: { main: { n: node(), open: 0.5, doors: [{ o: node(), s: 1 }, { o: node(), s: -1 }] }, aft: { n: node(), open: 0.01, doors: [] } },
  };
  const p = { g: 1, gearT: 0.25, brakeT: 0, burn: 0, sweep: 0.5 };
  pose(J, p, { el: 0.5, rl: 0, yw: 0.1 });
  close(J.surf[0].o.rotation.x, -0.35 * 0.5, 'elevator times gain');
  close(J.surf[1].o.rotation.x, -0.8 * 0.36 * 0.35, 'nozzle holds its own gain');
  close(J.surf[2].o.rotation.x, 0.4, 'a function kind, times gain');
  assert.equal(J.surf[3].o.rotation.x, 0);
  close(J.sweep[0].o.rotation.y, -0.42, 'right panel');
  close(J.sweep[1].o.rotation.y, 0.42, 'left panel');
  close(J.legs[0].o.rotation.x, -1.5 * 0.75, 'leg');
  close(J.bays.main.doors[0].o.rotation.x, 0.825, 'door');
  close(J.bays.main.doors[1].o.rotation.x, -0.825, 'door');
  assert.equal(J.bays.main.n.visible, true);
  assert.equal(J.bays.aft.n.visible, false);
});

test('fighting styles', () => {
  setRandom(() => 0.5);
  const v = (x, y, z) => new Vector3(x, y, z);
  const me = (o = {}) => ({ pos: v(0, 1000, 0), f: v(0, 0, -1), r: v(1, 0, 0), sp: 250, ...o });
  const ctx = (o = {}) => ({ dir: v(0, 0, -1), maxE: 1, burn: false, brake: false, d: 1000, los: v(0, 0, -1), t: { pos: v(0, 1000, -1000), f: v(0, 0, -1) }, sk: 1, ...o });

  // boom: close in, an extension of 5 + 3 × 0.5 s starts, run out level and climbing
  let A = {}, c = ctx({ d: 400 });
  STYLES.boom(me(), A, c, 0.02);
  close(A.ext, 6.5, 'extension');
  close(c.maxE, 0.7, 'boom maxE');
  assert.equal(c.burn, true);
  const k = Math.hypot(0, 0.22, -0.3);
  close(c.dir.y, 0.22 / k, 'boom climb');
  close(c.dir.z, -0.3 / k, 'boom out');
  // boom far away: the extension ends, it climbs back in
  A = { ext: 3 }; c = ctx({ d: 4000 });
  STYLES.boom(me(), A, c, 0.02);
  assert.equal(A.ext, 0);
  close(c.dir.length(), 1, 'unit');
  assert.ok(c.dir.y > 0);

  // brawl: brakes to keep the guns on
  c = ctx({ d: 500 });
  STYLES.brawl(me(), {}, c, 0.02);
  assert.deepEqual([c.brake, c.burn], [true, false]);
  close(c.maxE, 1.08, 'brawl maxE');
  c = ctx({ d: 500, burn: true });
  STYLES.brawl(me({ sp: 150 }), {}, c, 0.02);
  assert.deepEqual([c.brake, c.burn], [false, true]);

  // stalk: in front of the target, it goes for the point 1300 m behind it and 280 m below
  c = ctx({ d: 2000, t: { pos: v(0, 1000, -2000), f: v(0, 0, 1) } });
  STYLES.stalk(me(), {}, c, 0.02);
  const want = v(0, -280, -3300).normalize();
  close(c.dir.x, want.x, 'stalk x'); close(c.dir.y, want.y, 'stalk y'); close(c.dir.z, want.z, 'stalk z');
  assert.equal(c.burn, false);
  // already behind it: the attack's own direction stands; slow, it lights the burner
  c = ctx({ d: 2000, t: { pos: v(0, 1000, -2000), f: v(0, 0, -1) } });
  STYLES.stalk(me({ sp: 150 }), {}, c, 0.02);
  assert.deepEqual(c.dir.toArray(), [0, 0, -1]);
  assert.equal(c.burn, true);

  // siege: a 9 s run, offset to the side of its random offset, climb held to 0.2
  A = { off: v(-0.5, 0, 0) }; c = ctx({ d: 600, brake: true, t: { pos: v(0, 2000, -600), f: v(0, 0, -1) } });
  STYLES.siege(me({ sp: 160 }), A, c, 0.02);
  close(A.ext, 9, 'siege run');
  const s = v(-0.25, 0.2, -1).normalize();
  close(c.dir.x, s.x, 'siege x'); close(c.dir.y, s.y, 'siege y');
  close(c.maxE, 0.6, 'siege maxE');
  assert.deepEqual([c.burn, c.brake], [true, false]);
  setRandom(Math.random);
});

test('afterburner flames', () => {
  const [slot] = craft('umbra').engines;
  const f = flame(null, slot);
  const u = f.material.uniforms;
  close(u.uLen.value, 4, 'burner length');
  close(u.uR.value, 0.86 * 0.42, 'radius');
  close(u.uXY.value.x, 0.58 / 0.42, 'flattened x'); close(u.uXY.value.y, 0.12 / 0.42, 'flattened y');
  assert.deepEqual(u.uC1.value.toArray(), [0.8, 0.5, 0.35]);
  assert.deepEqual(u.uC3.value.toArray(), ENGINES.fan.d);
  assert.equal(u.uB.value, 0);
  assert.equal(f.renderOrder, 3);
  assert.equal(f.frustumCulled, false);
  const round = flame(null, craft('razor').engines[0]);
  assert.equal(round.geometry, f.geometry, 'one tube for every flame');
  assert.notEqual(round.material, f.material);
  close(round.material.uniforms.uLen.value, 10, 'rocket burner');
  assert.deepEqual(round.material.uniforms.uXY.value.toArray(), [1, 1]);
});
