// Snow slides on synthetic ground: where they start, how the fronts run and rest,
// what they catch, the sonic boom's search, and the feature's two callbacks.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { Avalanches, slope } from '../../../page/scripts/world/avalanche.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { use, bowl, X0, Z0, RISE } from './fields.js';

const DT = 1 / 60;
const parts = () => ({ n: 0, adds: [], add(...a) { this.n++; if (this.adds.length < 4000) this.adds.push(a); } });
const planeAt = (x, y, z, o = {}) => ({ id: o.id || 'p', alive: true, gs: null, gone: false, pos: { x, y, z } , ...o });

beforeEach(() => { use(bowl); setRandom(seeded(7)); });

describe('slope and loaded snow', () => {
  test('gradient, magnitude and the loaded band', () => {
    const s = slope(X0 + 600, Z0);
    assert.ok(Math.abs(s.x - RISE) < 1e-3 && Math.abs(s.z) < 1e-6 && Math.abs(s.m - RISE) < 1e-3);
    const av = new Avalanches();
    const cases = [
      [X0 + 600, true, 'steep and high'],
      [X0 + 200, false, 'steep but below 1250 m'],
      [X0 - 500, false, 'the flat floor'],
      [X0 + 2000, false, 'the flat summit'],
    ];
    for (const [x, want, what] of cases) assert.equal(av.loaded(x, Z0), want, what);
    // Slopes past 1.5 are bare rock.
    use((x) => (x > X0 ? 1300 + 2 * (x - X0) : 1300));
    assert.equal(av.loaded(X0 + 200, Z0), false);
  });
});

describe('trigger', () => {
  test('26 fronts along the contour, heading downhill at six times the slope', () => {
    const av = new Avalanches();
    assert.equal(av.trigger(X0 + 700, Z0, 'me', 0), true);
    const sl = av.l[0];
    assert.equal(sl.a.length, 26);
    assert.equal(sl.by, 'me');
    assert.equal(sl.t, 0);
    for (const f of sl.a) {
      assert.ok(Math.abs(f.z - Z0) <= 210 && Math.abs(f.x - (X0 + 700)) <= 45, 'inside the band');
      assert.ok(Math.abs(f.vx + 6 * RISE) < 1e-3 && Math.abs(f.vz) < 1e-6, 'downhill at 6 x slope');
      assert.ok(f.t >= 0 && f.t <= 0.1 && Math.abs(f.d) <= 1 && f.slow === 0);
      assert.equal(f.y, groundH(f.x, f.z));
    }
  });

  test('climbs to the loaded face, and refuses below it without the climb', () => {
    const av = new Avalanches();
    assert.equal(av.trigger(X0 + 200, Z0, 0, 0), false, 'no climb, no snow');
    assert.equal(av.trigger(X0 + 200, Z0), true, 'the default 260 m climb reaches the face');
    assert.ok(av.l[0].a.every((f) => f.x > X0 + 400 - 46));
    assert.equal(new Avalanches().trigger(X0 - 1500, Z0), false, 'the floor is too far below');
    assert.equal(new Avalanches().trigger(NaN, Z0), false);
  });

  test('a third slide is refused while two run; Last Seat raises the cap', () => {
    const av = new Avalanches();
    assert.ok(av.trigger(X0 + 700, Z0 - 3000, 0, 0));
    assert.ok(av.trigger(X0 + 700, Z0, 0, 0));
    assert.equal(av.trigger(X0 + 700, Z0 + 3000, 0, 0), false);
    av.most = 2;
    assert.ok(av.trigger(X0 + 700, Z0 + 3000, 0, 0));
  });
});

describe('update', () => {
  test('fronts run at most 82 m/s, rest on the flat floor, and the slide ends by 38 s', () => {
    const av = new Avalanches();
    av.trigger(X0 + 1400, Z0, 0, 0);
    const sl = av.l[0], p = parts();
    const rumbles = [];
    let top = 0, t = 0, ended = null;
    for (let i = 0; i < 40 * 60; i++) {
      av.update(DT, p, [], null, (at, s) => rumbles.push([t, at.x, at.y, at.z, s]));
      t += DT;
      for (const f of sl.a) {
        top = Math.max(top, Math.hypot(f.vx, f.vz));
        assert.ok(Number.isFinite(f.x + f.y + f.z + f.vx + f.vz), 'finite');
      }
      if (!av.l.length) { ended = t; break; }
    }
    assert.ok(top <= 82 + 1e-9 && top > 30, `top speed ${top}`);
    assert.ok(ended !== null && ended <= 38 + DT, 'ended');
    // Rested fronts lie on the floor, west of the foot.
    const rest = sl.a.filter((f) => f.slow > 1.6);
    assert.ok(rest.length > 20, `${rest.length} at rest`);
    for (const f of rest) assert.ok(f.x < X0 + 5, 'came to rest at the foot');
    // A rumble every 0.42 s at the fronts' mean, 20 m over the ground.
    assert.ok(rumbles.length > 10);
    for (let i = 1; i < rumbles.length; i++) assert.ok(Math.abs(rumbles[i][0] - rumbles[i - 1][0] - 0.42) < DT + 1e-9);
    const [, x, y, z, s] = rumbles[0];
    assert.ok(Math.abs(y - groundH(x, z) - 20) < 1e-6 && s === sl);
    // Powder clouds from every running front, spray with some of them.
    const clouds = p.adds.filter((a) => a[6].alb === 0.95), spray = p.adds.filter((a) => a[6].alb === 0.7);
    assert.ok(clouds.length > 26 * 10 && spray.length > 0.25 * clouds.length && spray.length < 0.55 * clouds.length);
    assert.ok(clouds.every((a) => a[4] >= 5 && a[4] <= 20 && a[6].life >= 6 && a[6].life <= 10));
  });

  test('a front thrown faster than 82 m/s is held to it', () => {
    const av = new Avalanches();
    av.l.push({ a: [{ x: X0 + 900, y: 0, z: Z0, vx: -300, vz: 20, t: 1, slow: 0, d: -1 }], t: 0, by: 0, hit: new Set(), snd: 9 });
    av.update(DT, null, [], null, null);
    const f = av.l[0].a[0];
    assert.ok(Math.abs(Math.hypot(f.vx, f.vz) - 82) < 1e-9);
  });

  test('a front on exactly flat ground stays finite and comes to rest, still or moving', () => {
    use(() => 829, false);
    const av = new Avalanches();
    const fr = (vx) => ({ x: 5000, y: 829, z: 5000, vx, vz: 0, t: 0.05, slow: 0, d: 1 });
    av.l.push({ a: [fr(0), fr(30)], t: 0, by: 0, hit: new Set(), snd: 0 });
    const sl = av.l[0];
    for (let i = 0; i < 20 * 60 && av.l.length; i++) {
      av.update(DT, parts(), [], null, null);
      for (const f of sl.a) assert.ok(Number.isFinite(f.x + f.z + f.vx + f.vz));
    }
    assert.equal(av.l.length, 0, 'the slide ended with both fronts at rest');
    assert.equal(sl.a[0].x, 5000, 'a still front does not wander');
  });

  test('catches a low plane over a fast front once a step, and nothing else', () => {
    const front = () => ({ x: X0 + 800, y: groundH(X0 + 800, Z0), z: Z0, vx: -40, vz: 0, t: 1, slow: 0, d: 1 });
    const run = (plane, f = front(), steps = 5) => {
      const av = new Avalanches();
      av.l.push({ a: [f, { ...f }], t: 0, by: 'x', hit: new Set(), snd: 9 });
      const got = [];
      for (let i = 0; i < steps; i++) av.update(DT, null, [plane], (p, s, dt) => got.push([p, s, dt]), null);
      return got;
    };
    const g = groundH(X0 + 800, Z0);
    const over = planeAt(X0 + 800, g + 100, Z0);
    const got = run(over);
    assert.equal(got.length, 5, 'once a step although two fronts are under it');
    assert.equal(got[0][0], over);
    assert.equal(got[0][2], DT);
    const cases = [
      ['160 m up', planeAt(X0 + 800, g + 160, Z0)],
      ['70 m aside', planeAt(X0 + 800, g + 100, Z0 + 70)],
      ['on the ground', planeAt(X0 + 800, g + 2, Z0, { gs: 'roll' })],
      ['dead', planeAt(X0 + 800, g + 100, Z0, { alive: false })],
    ];
    for (const [what, p] of cases) assert.equal(run(p).length, 0, what);
    assert.equal(run(over, { ...front(), slow: 1.1 }).length, 0, 'a slowing front');
    assert.equal(run(over, { ...front(), vx: -12 }).length, 0, 'a slow front');
  });

  test('shift moves every front with the world', () => {
    const av = new Avalanches();
    av.trigger(X0 + 700, Z0, 0, 0);
    const before = av.l[0].a.map((f) => [f.x, f.z]);
    av.shift(30720, -30720);
    av.l[0].a.forEach((f, i) => assert.deepEqual([f.x, f.z], [before[i][0] - 30720, before[i][1] + 30720]));
  });

  test('a seed repeats the same slide', () => {
    const once = () => {
      setRandom(seeded(42));
      const av = new Avalanches();
      av.trigger(X0 + 900, Z0, 0, 0);
      for (let i = 0; i < 600; i++) av.update(DT, parts(), [], null, null);
      return av.l[0].a.map((f) => [f.x, f.z, f.vx, f.vz]);
    };
    assert.deepEqual(once(), once());
  });
});

describe('sonic', () => {
  const jet = (x, y, f) => ({ pos: { x, y, z: Z0 }, f });
  test('shakes loose the face beside a low jet, then waits 14 s', () => {
    const av = new Avalanches();
    assert.equal(av.sonic(jet(X0 + 100, 1150, { x: 0, y: 0, z: -1 }), 'me'), true);
    assert.equal(av.cd, 14);
    assert.equal(av.l.length, 1);
    assert.equal(av.l[0].by, 'me');
    assert.equal(av.sonic(jet(X0 + 100, 1150, { x: 0, y: 0, z: -1 }), 'me'), false, 'refused while cd runs');
    assert.equal(av.cd, 14);
  });
  test('fails with cd 1 s high above the snow, or with the nose straight up', () => {
    for (const [what, j] of [['high', jet(X0 + 100, 4000, { x: 0, y: 0, z: -1 })], ['vertical', jet(X0 + 100, 1150, { x: 0, y: 1, z: 0 })]]) {
      const av = new Avalanches();
      assert.equal(av.sonic(j, 'me'), false, what);
      assert.equal(av.cd, 1, what);
      assert.equal(av.l.length, 0, what);
    }
  });
});

describe('the avalanche feature', async () => {
  const { S } = await import('../../../page/scripts/core/state.js');
  const { onHit, onRumble, CAUGHT, BURIED } = await import('../../../page/scripts/features/avalanche.js');
  const hurtable = (id) => ({ id, got: [], hurt(d, from, how) { this.got.push([d, from, how]); } });
  test('the player takes 24 a second and a shake; another plane 200 once, on the starter\'s account', () => {
    const me = hurtable('me'), foe = hurtable('f1'), bomber = hurtable('b7'), far = hurtable('r'); far.remote = true;
    S.me = me; S.planes = [me, foe, bomber, far]; S.shake = 0;
    const sl = { by: 'b7', hit: new Set() };
    for (let i = 0; i < 3; i++) { onHit(me, sl, 0.5); onHit(foe, sl, 0.5); onHit(far, sl, 0.5); }
    assert.deepEqual(me.got, [[CAUGHT * 0.5, null, 'avalanche'], [12, null, 'avalanche'], [12, null, 'avalanche']]);
    assert.equal(S.shake, 0.9);
    assert.deepEqual(foe.got, [[BURIED, bomber, 'avalanche']]);
    assert.equal(BURIED, 200);
    assert.equal(far.got.length, 0, 'a remote plane is decided on its own page');
    const nobody = { by: 0, hit: new Set() };
    onHit(foe, nobody, 0.1);
    assert.deepEqual(foe.got[1], [200, null, 'avalanche']);
  });
  test('a rumble shakes the picture less the farther it is', () => {
    S.cam = { position: { x: 0, y: 0, z: 0 } };
    const at = (d) => { S.shake = 0; onRumble({ x: d, y: 0, z: 0 }); return S.shake; };
    assert.equal(at(0), 0.3);
    assert.ok(Math.abs(at(500) - 0.2) < 1e-9);
    assert.equal(at(1200), 0);
  });
});
