// Nerve on the headless match: the four powers and their refusals, the time scale
// frame by frame (also through the real frame loop), the missile ride from the launch
// to the burst, bringing down the mountain, and the swaps, bought and forced.
import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { on } from '../../../page/scripts/core/plug.js';
import { av } from '../../../page/scripts/core/state.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { SIZE } from '../../../page/scripts/render/gl.js';
import { advance } from '../../../page/scripts/render/frame.js';
import { sit } from '../../../page/scripts/seat/seats.js';
import * as still from '../../../page/scripts/seat/still.js';
import * as powers from '../../../page/scripts/seat/nerve.js';

const { L, S, key, hit } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);
const big = (text) => L.feed.some((n) => n.text === text && n.big);
const ridden = () => powers.riding();
const kills = [];
on('kill', (p, from, how) => kills.push([p, from, how]));

// Pilot P in empty jet k, flying heading h at (x, y, z) at 240 m/s, its computer pilot
// off so that nothing but the test moves it.
function fly(P, k, x, y, z, h = 0) {
  const p = F.empties()[k];
  sit(P, p);
  p.place(x, y, z, h, 240);
  p.vel.copy(p.f).multiplyScalar(240);
  if (!P.me) p.held = true;
  return p;
}

// The player's jet alone, 14 km from the drop and 3000 m up, heading north.
function alone() {
  const c = L.me.pos;
  return fly(L.me, 0, c.x + 14000, 3000, c.z, 0);
}

// One pass of the powers with a key pressed.
function press(code) {
  hit[code] = true;
  powers.step(F.DT);
  delete hit[code];
}

beforeEach(() => { F.match({ seed: 9 }); F.W.run(1); kills.length = 0; });
afterEach(() => {
  for (const k of Object.keys(key)) delete key[k];
  F.link.on = false;
  still.clear();
  setRandom(seeded(1));
  F.alone();
});

describe('the powers', () => {
  test('four powers on the number keys, with their costs', () => {
    assert.deepEqual(powers.POWERS.map((W) => [W.key, W.n, W.name, W.cost]), [
      ['Digit1', 1, 'Ride a missile', 0.35],
      ['Digit2', 2, 'Swap jets', 0.55],
      ['Digit3', 3, 'Bring down the mountain', 1],
      ['Digit4', 4, 'Stop time', 0.75],
    ]);
  });

  // [what, set-up, key, nerve, the notice]
  const refusals = [
    ['a ride with too little nerve', () => alone(), 'Digit1', 0.34, 'Not enough nerve'],
    ['the mountain with too little nerve', () => {}, 'Digit3', 0.99, 'Not enough nerve'],
    ['stopping time with too little nerve, in the final', () => { L.ro.ph = 'final'; }, 'Digit4', 0.5, 'Not enough nerve'],
    ['stopping time in the final', () => { L.ro.ph = 'final'; }, 'Digit4', 1, 'Not now'],
    ['a ride in the final', () => { alone(); L.ro.ph = 'final'; }, 'Digit1', 1, 'Not now'],
    ['the mountain in the introduction', () => { L.ro.ph = 'intro'; }, 'Digit3', 1, 'Not now'],
    ['the mountain in the breather', () => { L.ro.ph = 'rest'; }, 'Digit3', 1, 'Not now'],
    ['a ride without a jet', () => {}, 'Digit1', 1, 'Not now'],
    ['a swap without a target', () => { alone(); S.target = null; }, 'Digit2', 1, 'Not now'],
    ['a swap with a target 4 km away', () => {
      const a = alone();
      S.target = fly(L.P[1], 1, a.pos.x + 4000, 3000, a.pos.z);
    }, 'Digit2', 1, 'Not now'],
    ['a swap with an empty jet', () => { alone(); S.target = F.empties()[1]; }, 'Digit2', 1, 'Not now'],
    ['stopping time while it stands still', () => { still.freeze(L.me); }, 'Digit4', 1, 'Not now'],
    ['the mountain while somebody else stopped time', () => { still.freeze(L.P[1]); }, 'Digit3', 1, 'Not now'],
  ];
  for (const [what, set, code, nerve, text] of refusals) {
    test(`refused, costing nothing: ${what}`, () => {
      set();
      L.me.nerve = nerve;
      const before = [L.me.ph, L.me.plane, L.still, av.most, av.l.length, L.feed.length];
      press(code);
      assert.equal(L.me.nerve, nerve, 'nerve kept');
      assert.deepEqual([L.short.text, L.short.W.key], [text, code]);
      assert.deepEqual([L.me.ph, L.me.plane, L.still, av.most, av.l.length, L.feed.length], before, 'nothing happened');
      assert.equal(ridden(), null);
    });
  }

  test('the refusal shows for 1.4 s', () => {
    L.me.nerve = 0;
    press('Digit3');
    F.W.run(1.35);
    assert.equal(L.short.text, 'Not enough nerve');
    F.W.run(0.1);
    assert.equal(L.short, null);
  });
});

describe('the time scale', () => {
  const k13 = 13 / 60, k6 = 6 / 60;
  // [what, set-up, real seconds, scale before, scale after, hit-stop after, nerve after]
  const cases = [
    ['slow motion from full speed in one frame', () => { key.KeyX = true; }, 1 / 60, 1, 1 - 0.72 * k13, 0, 0.5 - 0.16 / 60],
    ['slow motion on the pad\'s bumper', () => { key.PadLB = true; }, 1 / 60, 1, 1 - 0.72 * k13, 0, 0.5 - 0.16 / 60],
    ['slow motion wanted with nerve 0.05', () => { key.KeyX = true; L.me.nerve = 0.05; }, 1 / 60, 1, 1, 0, 0.05],
    ['slow motion held on down to nearly no nerve', () => { key.KeyX = true; L.slow = true; L.me.nerve = 0.01; }, 1 / 60, 0.3, 0.3 - 0.02 * k13, 0, 0.01 - 0.16 / 60],
    ['with friends there is no slow motion', () => { key.KeyX = true; F.link.on = true; }, 1 / 60, 1, 1, 0, 0.5],
    ['letting go of X: back up six times slower than down', () => {}, 1 / 60, 0.28, 0.28 + 0.72 * k6, 0, 0.5],
    ['hit-stop, counted down by the real time', () => { L.stop = 0.05; }, 1 / 60, 1, 0.03, 0.05 - 1 / 60, 0.5],
    ['hit-stop over slow motion', () => { L.stop = 0.1; key.KeyX = true; }, 1 / 60, 0.6, 0.03, 0.1 - 1 / 60, 0.5],
    ['hit-stop running out in a long frame', () => { L.stop = 0.01; }, 0.05, 1, 0.03, 0, 0.5],
    ['dead', () => { L.me.alive = false; }, 1 / 60, 1, 1 - 0.7 * k13, 0, 0.5],
    ['on a missile', () => { L.me.ph = 'missile'; }, 1 / 60, 1, 1 - 0.3 * k13, 0, 0.5],
    ['reeling in', () => { L.me.ph = 'reel'; }, 1 / 60, 1, 1 - 0.25 * k13, 0, 0.5],
    ['choosing how he leaves', () => { L.me.ph = 'ride'; L.me.fin = L.me.finRec; }, 1 / 60, 1, 1 - 0.84 * k13, 0, 0.5],
    ['the breath, falling by a jet', () => { L.me.ph = 'fall'; L.me.cand = F.empties()[0]; L.t = 10; L.air = 2; }, 1 / 60, 1,
      1 - (1 - (0.5 + 0.45 * (2 + 1 / 60 - 1.5) / 0.9)) * k13, 0, 0.5],
    ['the breath, in the first 4 s of the match', () => { L.me.ph = 'fall'; L.me.cand = F.empties()[0]; L.t = 3; L.air = 2; }, 1 / 60, 1, 1, 0, 0.5],
    ['the result panel', () => { S.mode = 'over'; }, 1 / 60, 1, 1 - 0.55 * (1 - Math.exp(-3 / 60)), 0, 0.5],
    ['paused', () => { S.mode = 'pause'; L.stop = 0.05; }, 1 / 60, 0.5, 0.5, 0.05, 0.5],
    ['a frame without a time', () => { L.stop = 0.05; key.KeyX = true; }, undefined, 0.6, 0.6, 0.05, 0.5],
    ['a frame of NaN', () => { L.stop = 0.05; }, NaN, 0.6, 0.6, 0.05, 0.5],
    ['a frame of Infinity', () => { key.KeyX = true; }, Infinity, 0.6, 0.6, 0, 0.5],
    ['a frame of less than nothing', () => { key.KeyX = true; }, -0.02, 0.6, 0.6, 0, 0.5],
  ];
  for (const [what, set, real, from, to, stop, nerve] of cases) {
    test(`${what}: ${from} to ${Math.round(to * 1000) / 1000}`, () => {
      alone();
      L.me.nerve = 0.5;
      L.slow = false;
      set();
      L.ts = from;
      const k = powers.time(real);
      close(L.ts, to, 1e-9, 'the scale');
      assert.equal(k, S.mode === 'pause' ? 1 : L.ts, 'the answer');
      close(L.stop, stop, 1e-9, 'hit-stop left');
      close(L.me.nerve, nerve, 1e-9, 'nerve');
      S.mode = 'play';
      L.me.alive = true;
    });
  }

  test('the real frame loop: slow motion on X bends the very next frame\'s step', () => {
    alone();
    L.me.nerve = 0.5;
    key.KeyX = true;
    const t = L.t;
    advance(1 / 60);
    close(L.ts, 0.844, 0.001, 'the scale after a frame');
    close(L.t - t, 0.844 / 60, 1e-6, 'the match clock went at the new scale');
  });

  test('with friends the step holds slow motion off and the scale at 1', () => {
    F.link.on = true;
    L.ts = 0.28;
    L.slow = true;
    powers.step(F.DT);
    assert.deepEqual([L.ts, L.slow], [1, false]);
  });
});

describe('the missile ride', () => {
  test('a ridden missile that meets nothing bursts at 9 s and throws the rider clear', () => {
    const p = alone();
    L.me.nerve = 1;
    F.tap('Digit1');
    const r = ridden();
    assert.ok(r, 'riding');
    assert.deepEqual([L.me.ph, L.me.plane, p.pilot, S.me], ['missile', null, null, L.dummy]);
    assert.equal(r.from, p);
    close(L.me.nerve, 0.65, 1e-9, 'nerve after the cost');
    assert.ok(big('Riding a missile'));
    assert.ok(r.o && r.o.visible && r.o.scale.x > 1.69, 'the big missile is shown');
    let at = null;
    const t = F.W.until(() => !ridden(), 10, F.DT, () => { if (ridden()) at = ridden().pos.clone(); });
    close(t, 9, 2 * F.DT, 'seconds to the burst');
    assert.ok(!L.feed.some((n) => n.text.startsWith('Bullseye')), 'nothing hit');
    const me = L.me;
    assert.deepEqual([me.alive, me.ph, me.why, me.cool], [true, 'fall', 'jump', 0.3]);
    assert.equal(me.vel.y, 74, 'thrown upward');
    close(Math.hypot(me.vel.x, me.vel.z), 110, 1e-9, 'along the heading');
    assert.ok(me.pos.y >= r.pos.y + 12 - 1e-9, 'above the burst');
    assert.ok(me.pos.y > groundH(me.pos.x, me.pos.z) + 12 - 1e-9, 'above the terrain');
    assert.ok(r.pos.distanceTo(at) < 430 / 60 + 1, 'burst where it flew');
    assert.equal(r.o.visible, false, 'the model put away');
  });

  test('a jet ahead: the missile locks on and the burst is the player\'s, 600 blast', () => {
    const p = alone();
    const Q = L.P[1];
    const q = fly(Q, 1, p.pos.x, 3000, p.pos.z - 1400, 0);
    L.me.nerve = 1;
    F.tap('Digit1');
    F.W.frame();
    assert.equal(ridden().lock, q, 'locked on');
    F.wait(() => !ridden(), 6, 'the burst');
    assert.equal(q.alive, false);
    assert.deepEqual(kills.find((k) => k[0] === q).slice(1), [L.dummy, 'blast']);
    assert.ok(big('Bullseye'));
    // The hit's 0.15, and more for the jet shot down and its pilot.
    assert.ok(L.me.nerve >= 0.8 - 1e-9, `nerve after the hit: ${L.me.nerve}`);
    assert.equal(L.me.vel.y, 74, 'the rider thrown clear');
  });

  // [what, a jet ahead, seconds to V, still riding after it, the missile then]
  const offs = [
    ['V before a quarter second does nothing', false, 0.1, true, ''],
    ['stepping off with nothing ahead: the missile bursts at once', false, 1.5, false, 'gone'],
    ['stepping off with a jet ahead: the missile flies on and hits it', true, 1.5, false, 'hit'],
  ];
  for (const [what, ahead, when, riding, then] of offs) {
    test(what, () => {
      const p = alone();
      const q = ahead ? fly(L.P[1], 1, p.pos.x, 3000, p.pos.z - 1600, 0) : null;
      L.me.nerve = 1;
      F.tap('Digit1');
      F.W.run(when);
      const r = ridden();
      const v = r.dir.clone().multiplyScalar(r.sp);
      F.tap('KeyV');
      assert.equal(!!ridden(), riding);
      if (riding) return;
      assert.deepEqual([L.me.ph, L.me.why, L.me.cool], ['fall', 'jump', 0.3]);
      close(L.me.vel.y, v.y + 38, 1, 'stepping off upward');
      F.W.frame();
      if (then === 'gone') {
        assert.equal(r.o.visible, false, 'burst');
        assert.ok(!L.feed.some((n) => n.text.startsWith('Bullseye')));
        return;
      }
      assert.equal(r.o.visible, true, 'flying on alone');
      F.W.until(() => !q.alive, 5);
      assert.equal(q.alive, false, 'the missile found him');
      assert.ok(big('Bullseye'));
      assert.equal(L.me.ph, 'fall', 'the player falls on, not thrown');
      assert.notEqual(L.me.vel.y, 74);
    });
  }
});

describe('bringing down the mountain', () => {
  // Parallel ridges 2 km apart, 800 to 2200 m: steep loaded faces everywhere.
  const ridges = (x) => 1500 + 700 * Math.sin((2 * Math.PI * 20 * x) / SIZE);

  test('nine slides at most; pilots on foot buried, low jets hurt, all by the player, within 3100 m', () => {
    F.match({ seed: 9, height: ridges });
    F.W.run(1);
    const me = L.me, c = me.pos;
    const ground = (x, z) => groundH(x, z);
    const foot = (P, dx, dz) => {
      P.ph = 'foot';
      P.pos.set(c.x + dx, ground(c.x + dx, c.z + dz), c.z + dz);
      return P;
    };
    const over = (P, k, dx, h) => fly(P, k, c.x + dx, ground(c.x + dx, c.z) + h, c.z);
    const A = foot(L.P[1], 1000, 0), D = foot(L.P[4], 0, 3300), E = foot(L.P[5], 500, 0);
    E.ally = true;
    const b = over(L.P[2], 0, 2000, 300), cc = over(L.P[3], 1, -1500, 700), f = over(L.P[6], 2, 800, 1200);
    const g = fly(L.P[7], 3, c.x, 1800, c.z + 3300);
    const buried = powers.mountain();
    assert.equal(buried, 2);
    assert.ok(big('The whole mountain: 2 buried'));
    assert.equal(av.most, 9);
    assert.ok(av.l.length >= 1 && av.l.length <= 9, `${av.l.length} slides`);
    assert.deepEqual([A.alive, A.how, A.by], [false, 'mountain', me], 'buried on foot');
    assert.deepEqual([L.P[2].alive, L.P[2].by, b.alive], [false, me, false], 'a low jet, and its pilot with it');
    assert.ok(cc.alive && cc.hp < 100, `a jet below 900 m hurt, not downed: ${cc.hp}`);
    assert.equal(L.P[3].hitBy, me, 'by the player');
    assert.deepEqual([f.hp, g.hp, D.alive, E.alive], [100, 100, true, true], 'too high, too far, an ally');
  });

  test('with nobody near, the mountain buries nobody', () => {
    for (const P of L.P) if (!P.me) P.pos.x += 20000;
    assert.equal(powers.mountain(), 0);
    assert.ok(big('The whole mountain'));
  });
});

describe('swaps', () => {
  // [what, my jet's health, his, the news]
  const bought = [
    ['for a better jet', 30, 80, 'Viper has your wreck now'],
    ['for a wreck', 90, 40, 'Swapped with Viper'],
  ];
  for (const [what, mine, his, text] of bought) {
    test(`the player swaps jets ${what}`, () => {
      const a = alone();
      const Q = L.P[1];
      Q.name = 'Viper';
      const b = fly(Q, 1, a.pos.x + 900, 3000, a.pos.z);
      a.hp = mine;
      b.hp = his;
      S.target = b;
      L.me.nerve = 1;
      press('Digit2');
      assert.deepEqual([L.me.plane, Q.plane, S.me, Q.hate], [b, a, b, 1]);
      close(L.me.nerve, 0.45, 1e-9, 'nerve after the cost');
      assert.ok(big(text));
      assert.deepEqual([L.flash, L.stop], [1, 0.09]);
    });
  }

  // A rival in a bad way 500 m off the player's wing, with nerve to spare, a minute in.
  function desperate() {
    const a = alone();
    const Q = L.P[1];
    const b = fly(Q, 1, a.pos.x + 500, 3000, a.pos.z);
    b.hp = 30;
    Q.nerve = 0.5;
    L.t = 61;
    L.ro.ph = 'scramble';
    L.ro.t = 20;
    return [a, b, Q];
  }

  // [what, change, swapped]
  const forced = [
    ['when everything holds', () => {}, true],
    ['early in a last call', () => { L.ro.ph = 'call'; L.ro.t = 15; }, true],
    ['in the first minute', () => { L.t = 59; }, false],
    ['in the breather', () => { L.ro.ph = 'rest'; }, false],
    ['in the final', () => { L.ro.ph = 'final'; }, false],
    ['in the last 10 s of a call', () => { L.ro.ph = 'call'; L.ro.t = 9; }, false],
    ['with the player\'s jet at 60', (a) => { a.hp = 60; }, false],
    ['with his jet at 45', (a, b) => { b.hp = 45; }, false],
    ['with his nerve at 0.42', (a, b, Q) => { Q.nerve = 0.42; }, false],
    ['1900 m away', (a, b) => { b.pos.x += 1400; }, false],
    ['after three', () => { L.swapped = 3; }, false],
    ['while time stands still', () => { still.freeze(L.P[2]); }, false],
    ['in a truce', (a, b, Q) => { Q.ally = true; }, false],
    ['when the chance is not taken', () => { setRandom(() => 0.99); }, false],
  ];
  for (const [what, change, done] of forced) {
    test(`a rival forces a swap on the player ${what}: ${done ? 'swapped' : 'not'}`, () => {
      const [a, b, Q] = desperate();
      setRandom(() => 0);
      change(a, b, Q);
      powers.step(F.DT);
      assert.deepEqual([L.me.plane, Q.plane], done ? [b, a] : [a, b]);
      if (!done) return;
      assert.deepEqual([L.swapped, Q.nerve, L.flash], [1, 0, 1]);
      assert.ok(L.feed.some((n) => n.text === Q.name + ' swapped jets with you' && n.big && n.c === '#ff6a3d'));
    });
  }

  test('at most one swap a step, however many want one', () => {
    const [a, b] = desperate();
    const R = L.P[2];
    const c = fly(R, 2, a.pos.x - 500, 3000, a.pos.z);
    c.hp = 20;
    R.nerve = 0.9;
    setRandom(() => 0);
    powers.step(F.DT);
    assert.equal(L.swapped, 1);
    assert.ok(L.me.plane === b || L.me.plane === c);
  });
});
