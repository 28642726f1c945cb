// The sky in the headless world: which sky plays, how it blends and when it re-bakes,
// lightning with its thunder and the lit planes, the strike on a jet that sits in a
// storm cloud and the HUD it takes away, the dark hiding targets, snow, and what a
// squad's peers may send.
import { describe, test, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { W, S, fly, squad, alone } from '../modes/fixture.js';
import { plug, hearAll, deliver } from '../../../page/scripts/core/plug.js';
import { net } from '../../../page/scripts/core/state.js';
import { U } from '../../../page/scripts/render/gl.js';
import { PU } from '../../../page/scripts/render/post.js';
import { setClouds, cloudAt } from '../../../page/scripts/world/sight.js';
import { sfx } from '../../../page/scripts/audio/audio.js';
import {
  SKIES, ORDER, FIXED, NAMES, st, choose, skyNow, holdSky, relight, strike, frame, step, hud, link, skyFeature,
} from '../../../page/scripts/features/sky.js';
import { bolt } from '../../../page/scripts/features/sky-bolt.js';
import { snowMesh, flakeAt, FLAKES, SU, mod } from '../../../page/scripts/features/sky-snow.js';
import { flashes } from '../../../page/scripts/features/lights.js';

const DT = 1 / 60;
const NIGHT = 12, STORM = 14;

// A mode's answer to `sky`, when a row gives one.
let answer;
plug({ id: 'sky-answer', ask: { sky: () => answer } });

// Every thunder heard: [simulated time, loudness].
const heard = [];
sfx.thunder = (k) => { heard.push([S.time, k]); };

const flatOf = (id) => {
  const s = SKIES[id];
  return [...s.e, ...s.a, ...s.m, s.x, s.cov, s.haz, s.n, s.aur, s.storm];
};
// The current sky set to `id` at once, as a launch does.
function setNow(id) {
  st.now.set(flatOf(id));
  st.baked.set(st.now);
  st.bakeT = 0;
}

// Simulated seconds of steps, each with its display frame.
function live(seconds) {
  for (let i = 0; i < seconds * 60; i++) { W.frame(DT); frame(DT); }
}

function fresh({ mode = 'play', wx = 'auto', gameId = 'waves' } = {}) {
  W.reset({ seed: 5, mode });
  alone();
  holdSky(null);
  relight(null);
  answer = undefined;
  S.wx = wx;
  S.gameId = gameId;
  S.game = null;
  S.wave = 0;
  S.cleared = 0;
  S.netSky = '';
  S.vision = 0;
  skyFeature.run.reset();
  setNow('day');
  heard.length = 0;
}

after(() => { setClouds(null, null); alone(); });

describe('which sky plays', () => {
  beforeEach(() => fresh());

  test('in order: a film, a mode, the home screen, the lead, the choice, the waves, the mission', () => {
    const rows = [
      ['a film holds its own sky over everything', () => { S.wx = 'day'; answer = 'storm'; holdSky({ sky: 'night' }); }, 'night'],
      ['a film with no known sky holds day', () => { S.wx = 'night'; holdSky({ sky: 'fog' }); }, 'day'],
      ['a mode\'s answer over the choice', () => { S.wx = 'day'; answer = 'tempest'; }, 'tempest'],
      ['a mode\'s unknown answer plays day', () => { S.wx = 'night'; answer = '__proto__'; }, 'day'],
      ['the home screen is day whatever is asked', () => { S.mode = 'demo'; S.wx = 'night'; answer = 'storm'; }, 'day'],
      ['so is the squad lobby', () => { S.mode = 'squad'; S.wx = 'storm'; }, 'day'],
      ['a guest takes the lead\'s sky over its own choice', () => { squad(2, { lead: false }); S.wx = 'day'; S.netSky = 'tempest'; }, 'tempest'],
      ['a guest with no word from the lead keeps the one it has', () => { squad(2, { lead: false }); st.base = 'storm'; }, 'storm'],
      ['the lead plays its own choice', () => { squad(2); S.netSky = 'night'; S.wx = 'storm'; }, 'storm'],
      ['the player\'s choice', () => { S.wx = 'night'; S.wave = 1; }, 'night'],
      ['a stored choice that is no sky: the waves decide', () => { S.wx = 'constructor'; S.wave = 3; }, 'storm'],
      ...[1, 2, 3, 4, 5, 6, 7, 8, 9].map((w, i) => [`wave ${w} on "auto"`, () => { S.wave = w; },
        ['day', 'day', 'storm', 'night', 'night', 'tempest', 'day', 'storm', 'day'][i]]),
      ['the lull before the first wave', () => { S.wave = 0; }, 'day'],
      ['wave 2 cleared: wave 3\'s storm already', () => { S.wave = 2; S.cleared = 1e-9; }, 'storm'],
      ['wave 8 cleared: wave 9\'s day', () => { S.wave = 8; S.cleared = 4; }, 'day'],
      ['a broken wave count', () => { S.wave = NaN; }, 'day'],
      ...Object.entries({ canyon: 'day', escort: 'storm', defend: 'night', carrier: 'day', versus: 'day' })
        .map(([id, want]) => [`the ${id} mission`, () => { S.gameId = id; }, want]),
      ['a mission of no fixed sky', () => { S.gameId = 'training'; }, 'day'],
      ['an id from the object prototype', () => { S.gameId = 'toString'; }, 'day'],
    ];
    for (const [what, set, want] of rows) {
      fresh();
      set();
      assert.equal(skyNow(), want, what);
      frame(DT);
      assert.equal(st.want, want, what + ' (a frame)');
    }
    assert.deepEqual(FIXED, { canyon: 'day', escort: 'storm', defend: 'night', carrier: 'day', versus: 'day' });
    assert.deepEqual(ORDER, ['day', 'day', 'storm', 'night', 'night', 'tempest', 'day', 'storm']);
    assert.deepEqual(NAMES.map((n) => [n.id, n.label]),
      [['auto', 'Changes'], ['day', 'Day'], ['storm', 'Storm'], ['night', 'Night'], ['tempest', 'Night storm']]);
  });

  test('a film\'s hold is set at once and baked; letting go brings the game\'s sky back at once', () => {
    S.wx = 'storm';
    setNow('storm');
    const bakes = st.bakes;
    holdSky({ sky: 'night' });
    assert.deepEqual([...st.now], flatOf('night'));
    assert.equal(U.uNight.value, 1);
    assert.equal(st.bakes, bakes + 1);
    holdSky(null);
    assert.deepEqual([...st.now], flatOf('storm'));
    assert.equal(st.drawn, 0, 'nothing rendered headless');
  });

  test('a launch sets the wanted sky at once, baked, and the first bolt comes 4 s later', () => {
    S.wx = 'tempest';
    fly('escort');
    assert.equal(S.mode, 'play');
    assert.deepEqual([...st.now], flatOf('tempest'), 'the choice over the mission');
    assert.deepEqual([U.uNight.value, U.uAur.value, PU.uExp.value, U.uCov.value, U.uHaz.value], [1, 0, 1.15, 0.17, 2.2]);
    assert.equal(st.next, 4);
    const n = st.strikes;
    S.lull = 1e9;
    W.run(3.9);
    assert.equal(st.strikes, n, 'no bolt before 4 s');
    W.run(0.2);
    assert.equal(st.strikes, n + 1, 'the first bolt');
  });
});

describe('blending and baking', () => {
  beforeEach(() => fresh());

  test('from night to day: 86 % of the way in 1 s at home, 10.5 % in play, and the uniforms follow', () => {
    for (const [mode, part] of [['demo', 1 - Math.exp(-2)], ['squad', 1 - Math.exp(-2)], ['play', 1 - Math.exp(-1 / 9)]]) {
      fresh({ mode, wx: 'day' });
      setNow('night');
      for (let i = 0; i < 60; i++) frame(DT);
      assert.ok(Math.abs(1 - st.now[NIGHT] - part) < 1e-9, `${mode}: ${1 - st.now[NIGHT]}`);
      assert.equal(U.uNight.value, st.now[NIGHT]);
      const x = SKIES.night.x + (SKIES.day.x - SKIES.night.x) * part;
      assert.ok(Math.abs(PU.uExp.value - x) < 1e-9, `${mode}: exposure`);
    }
    // Settled, the sky is exactly day again and stays so.
    fresh({ mode: 'demo' });
    setNow('night');
    for (let i = 0; i < 3000; i++) frame(DT);
    assert.deepEqual([...st.now], flatOf('day'));
  });

  test('re-baked only past 0.12 of change, at most every 1.2 s, and never rendered headless', () => {
    S.wx = 'night';
    const at = [];
    let was = st.bakes, move = 0;
    for (let i = 0; i < 60 * 60; i++) {
      const before = [st.now[NIGHT], st.now[STORM], st.now[9]];
      const baked = [st.baked[NIGHT], st.baked[STORM], st.baked[9]];
      frame(DT);
      if (st.bakes !== was) {
        was = st.bakes;
        at.push(i * DT);
        move = Math.abs(before[0] - baked[0]) + Math.abs(before[1] - baked[1]) + Math.abs(before[2] - baked[2]);
        assert.ok(move > 0.1, `baked at ${move}`);
      }
    }
    assert.ok(at.length >= 6 && at.length <= 14, `${at.length} bakes over the change`);
    for (let i = 1; i < at.length; i++) assert.ok(at[i] - at[i - 1] >= 1.2 - 1e-9, `${at[i] - at[i - 1]} s apart`);
    const last = at[at.length - 1];
    assert.ok(Math.abs(st.baked[NIGHT] - 1) + Math.abs(st.baked[9] - 1.05) <= 0.12, 'the last bake is within 0.12');
    for (let i = 0; i < 600; i++) frame(DT);
    assert.equal(at[at.length - 1], last, 'settled: no more');
    assert.equal(st.drawn, 0);
  });

  test('a film look lays its multipliers over the sky now shown; bad ones count 1', () => {
    setNow('night');
    relight(null);
    const own = [U.uSunE.value.r, U.uAmb.value.g, U.uHor.value.b, U.uHaz.value];
    relight({ sun: [2, 1, 1], amb: [1, 3, 1], sky: [1, 1, 0.5], haz: 4 });
    assert.deepEqual([U.uSunE.value.r, U.uAmb.value.g, U.uHor.value.b, U.uHaz.value], [own[0] * 2, own[1] * 3, own[2] * 0.5, own[3] * 4]);
    for (const bad of [{ sun: [NaN, Infinity, -Infinity], amb: 'x', sky: [null, {}, []], haz: NaN }, { sun: 1e400 }, 7, 'look']) {
      relight(bad);
      assert.deepEqual([U.uSunE.value.r, U.uAmb.value.g, U.uHor.value.b, U.uHaz.value], own, JSON.stringify(bad));
    }
    // The look stays laid as the sky blends on.
    relight({ haz: 2 });
    S.wx = 'day';
    frame(DT);
    assert.equal(U.uHaz.value, st.now[11] * 2);
  });
});

describe('lightning', () => {
  beforeEach(() => fresh());

  test('thunder after distance / 340 s, as loud as the distance allows; planes within 5500 m lit', () => {
    const me = W.addMe({ x: 0, y: 1500, z: 0 });
    const near = W.add({ foe: true, x: 3000, y: 2000, z: 5400 });
    const far = W.add({ foe: true, x: 3400, y: 2000, z: 5600 });
    S.cam.position.set(0, 1500, 0);
    for (const [d, loud] of [[3400, 1 - 3400 / 11000], [680, 1 - 680 / 11000], [13600, 0.05]]) {
      heard.length = 0;
      near.lit = far.lit = 0;
      const t0 = S.time;
      // Straight down at (d, 0): the nearest point of the bolt is d away.
      assert.ok(strike({ x: d, y: 0, z: 0 }, { pos: { x: d, y: 800, z: 0 } }));
      assert.deepEqual([near.lit > 0, far.lit > 0], [d === 3400, false], `${d} m: lit`);
      for (let i = 0; i < (d / 340 + 1) * 60 && !heard.length; i++) { S.time += DT; step(DT, true); }
      assert.equal(heard.length, 1, `${d} m: heard once`);
      const late = heard[0][0] - t0;
      assert.ok(late >= d / 340 - 1e-9 && late < d / 340 + DT + 1e-9, `${d} m: after ${late} s`);
      assert.ok(Math.abs(heard[0][1] - loud) < 1e-9, `${d} m: loudness ${heard[0][1]}`);
    }
    assert.ok(me.alive);
  });

  test('the bolt: 16 jagged segments down to the target, branches, one flash, its life, a shift moves it once', () => {
    S.cam.position.set(0, 1500, 0);
    const target = { pos: { x: 5000, y: 900, z: -2000 } };
    strike({ x: 5000, y: 0, z: -2000 }, target);
    const s = bolt.seg, n = bolt.n;
    assert.ok(n >= 16 && n <= 192, `${n} segments`);
    assert.deepEqual([s[0], s[1], s[2]], [5000, 2950 + 700, -2000], 'from 700 m over the cloud base');
    const end = Array.from({ length: n }, (_, i) => i).find((i) => s[i * 7 + 3] === 5000 && s[i * 7 + 4] === 900 && s[i * 7 + 5] === -2000);
    assert.ok(end !== undefined, 'to the target');
    assert.ok(Math.abs(s[6] - 2.6) < 1e-6 && Math.abs(s[end * 7 + 6] - 2.6 * (1 - 0.4 * 15 / 16)) < 1e-5, 'width 2.6 falling by up to 40 %');
    for (let i = 0; i < n; i++) assert.ok(s[i * 7 + 6] > 0 && s[i * 7 + 6] <= 2.6 + 1e-6, 'every width');
    const f = flashes.find((q) => q.on && q.k > 5000);
    assert.ok(f && f.y === 2950 + 450 && f.rad === 1150 && f.hold === 0.05 && Math.abs(f.life - 0.4) < 1e-9, 'its flash');
    // Drawn into the tracer batch while it lives.
    const trc = { n: 0, put() { this.n++; } };
    skyFeature.run.lights(trc);
    assert.equal(trc.n, n);
    const [x0, z0] = [s[3], s[5]];
    skyFeature.run.shift(40960, -40960);
    assert.deepEqual([s[3], s[5]], [Math.fround(x0 - 40960), Math.fround(z0 + 40960)]);
    for (let i = 0; i < 26; i++) step(DT, true);
    trc.n = 0;
    skyFeature.run.lights(trc);
    assert.equal(trc.n, 0, 'gone after 0.42 s');
  });

  test('in a storm, a bolt every 3.5 to 10.5 s somewhere ahead, 2600 to 10,100 m out; none at home', () => {
    const me = W.addMe({ x: 0, y: 3000, z: 0, h: 1 });
    S.cam.position.copy(me.pos);
    setNow('storm');
    S.wx = 'storm';
    const gaps = [];
    let last = 0, n = st.strikes;
    for (let i = 1; i <= 60 * 120; i++) {
      step(DT, true);
      if (st.strikes !== n) {
        n = st.strikes;
        gaps.push(i * DT - last);
        last = i * DT;
        const bx = bolt.seg[0], bz = bolt.seg[2], d = Math.hypot(bx, bz);
        const off = Math.atan2(Math.sin(Math.atan2(bx, -bz) - 1), Math.cos(Math.atan2(bx, -bz) - 1));
        assert.ok(d >= 2600 - 1e-6 && d <= 10100 + 1e-6 && Math.abs(off) <= 1.1 + 1e-9, `at ${d} m, ${off} rad off the nose`);
      }
    }
    assert.ok(gaps.length >= 11, `${gaps.length} bolts in 2 minutes`);
    for (const g of gaps.slice(1)) assert.ok(g >= 3.5 - DT && g <= 10.5 + DT, `${g} s apart`);
    S.mode = 'demo';
    for (let i = 0; i < 60 * 30; i++) step(DT, false);
    assert.equal(st.strikes, n, 'the home screen stays quiet');
  });
});

describe('a jet in a storm cloud', () => {
  const COV = new Float32Array(256 * 256).fill(1), VOL = new Float32Array(32 ** 3).fill(0.9);

  // The player's jet in a storm cloud (or clear air), the waves held off; the sky a storm.
  function inCloud(seed, { cloud = true } = {}) {
    fly('waves', { seed });
    S.lull = 1e9;
    S.wx = 'storm';
    setNow('storm');
    setClouds(COV, VOL);
    S.me.place(0, cloud ? 3700 : 1800, 0, 0, 240);
    st.next = 1e9; // no bolts elsewhere: every strike counted is on the jet
    S.cam.position.copy(S.me.pos);
    assert.ok((cloudAt(0, 3700, 0) > 0.2) === true);
    return S.me;
  }
  after(() => setClouds(null, null));

  test('struck after more than 14 s inside: HUD out for 5 s, the flash and the shake, the call', () => {
    for (const seed of [1, 2, 3]) {
      const me = inCloud(seed);
      const n = st.strikes;
      let t = 0;
      for (; t < 60 && st.strikes === n; t += DT) W.frame(DT);
      assert.ok(st.strikes === n + 1, `seed ${seed}: struck`);
      assert.ok(t > 14, `seed ${seed}: after ${t} s inside`);
      assert.ok(me.sys.HUD === 0, 'the HUD out');
      assert.ok(S.dmgFx > 0.55 && S.shake > 1, 'the damage flash and the shake');
      assert.ok(W.said('Lightning in the area. Watch yourselves.'));
      assert.ok(me.lit > 0, 'lit by it');
      assert.ok(st.inside <= DT, 'the time inside starts again');
      W.run(4.9);
      assert.ok(me.sys.HUD === 0, 'still out at 4.9 s');
      W.run(0.15);
      assert.equal(me.sys.HUD, 1, 'back after 5 s');
    }
  });

  test('clear air and a day sky never strike; cloud shakes the picture in any sky', () => {
    inCloud(4, { cloud: false });
    const n = st.strikes;
    W.run(30);
    assert.equal(st.strikes, n, 'clear air');
    const me = inCloud(4);
    S.wx = 'day';
    setNow('day');
    W.run(30);
    assert.equal(st.strikes, n, 'a day cloud');
    assert.equal(st.inside, 0);
    S.shake = 0;
    W.frame(DT);
    assert.ok(S.shake >= 0.16, `shake ${S.shake}`);
    assert.equal(me.sys.HUD, 1);
  });

  test('the outage gives back only what it took', () => {
    const rows = [
      ['left alone', () => {}, 1],
      ['repaired meanwhile to half', (me) => { me.sys.HUD = 0.5; }, 0.5],
      ['broken meanwhile', (me) => { me.sys.HUD = 0; }, 0],
      ['broken meanwhile by a hit', (me) => { me.sys.HUD = Math.max(0, me.sys.HUD - 0.6); }, 0],
      ['a jet with a fresh record', (me) => { me.sys = { ...me.sys, HUD: 0 }; }, 0],
      ['a stun still running takes the hand-back', (me) => { me.stunT = 30; }, 0],
    ];
    for (const [what, meanwhile, want] of rows) {
      const me = inCloud(7);
      st.inside = 29;
      for (let i = 0; i < 6000 && me.sys.HUD !== 0; i++) W.frame(DT);
      assert.ok(me.sys.HUD === 0, what + ': out');
      meanwhile(me);
      W.run(5.2);
      assert.ok(me.sys.HUD === want, `${what}: ${me.sys.HUD}`);
      if (me.stunT > 0) assert.equal(me.stunHud, 1, what + ': the stun gives it back');
    }
    // A HUD already dead stays dead; a reset clears the timer and touches nothing.
    let me = inCloud(8);
    me.sys.HUD = 0;
    st.inside = 29;
    const n = st.strikes;
    for (let i = 0; i < 6000 && st.strikes === n; i++) W.frame(DT);
    W.run(6);
    assert.equal(me.sys.HUD, 0, 'a dead HUD stays dead');
    me = inCloud(9);
    st.inside = 29;
    for (let i = 0; i < 6000 && me.sys.HUD !== 0; i++) W.frame(DT);
    skyFeature.run.reset();
    me.sys.HUD = 0.25;
    W.run(6);
    assert.deepEqual([st.hudT, me.sys.HUD], [0, 0.25], 'reset');
  });
});

describe('the dark and the calls', () => {
  beforeEach(() => fresh());

  // A HUD record with targets of these kinds at these ranges.
  const record = (list) => ({
    targets: list.map(([d, kind]) => ({ d, part: kind === 'prop', lit: kind === 'lit', claim: kind === 'claimed' ? {} : null })),
    timers: [],
  });
  const LINE = 'NO VISUAL IN THE DARK: PRESS T FOR THERMAL';

  test('at night without a vision mode, only props, near, lit and claimed targets stay; the line when none is left', () => {
    const rows = [
      ['night', 1, 0, [[5000, ''], [2400, '']], [], true],
      ['night, one near', 1, 0, [[5000, ''], [2300, '']], [2300], false],
      ['night, lit, prop, claimed', 1, 0, [[9000, 'lit'], [9000, 'prop'], [9000, 'claimed'], [9000, '']], [9000, 9000, 9000], false],
      ['dusk at 0.6', 0.6, 0, [[5000, '']], [], true],
      ['dusk at 0.59', 0.59, 0, [[5000, '']], [5000], false],
      ['thermal', 1, 1, [[5000, '']], [5000], false],
      ['night vision', 1, 2, [[5000, '']], [5000], false],
      ['night, nothing to hide', 1, 0, [], [], false],
    ];
    for (const [what, n, vision, list, kept, line] of rows) {
      st.now[NIGHT] = n;
      S.vision = vision;
      const h = record(list);
      hud(h);
      assert.deepEqual(h.targets.map((e) => e.d), kept, what);
      assert.deepEqual(h.timers.map((t) => t[0]), line ? [LINE] : [], what + ': the line');
      if (line) assert.equal(h.timers[0][1], 'blue');
    }
  });

  test('a new sky close to shown is called once after the first second; nothing for day', () => {
    fly('waves');
    S.lull = 1e9;
    for (const [id, text] of [['storm', "Storm's moving in. Stay sharp."], ['night', "It's dark out there. Use your thermals."],
      ['tempest', "It's dark out there. Use your thermals."]]) {
      W.calls.length = 0;
      S.wx = id;
      live(60);
      assert.deepEqual(W.calls.filter((c) => c.who === 'Overlord' && c.text === text).length, 1, id);
    }
    W.calls.length = 0;
    S.wx = 'day';
    live(60);
    assert.equal(W.calls.filter((c) => c.who === 'Overlord').length, 0, 'day');
  });
});

describe('snow', () => {
  beforeEach(() => fresh());

  test('one instanced mesh of 2600 streaks: falls in a storm below the cloud tops, never in thermal view or by day', () => {
    const m = snowMesh();
    assert.equal(m.geometry.instanceCount, FLAKES);
    assert.equal(m.parent, S.fxs);
    const rows = [
      ['storm, low', 'storm', 1000, 0, 1], ['storm, 450 m under the base', 'storm', 2950 + 450, 0, 0.5],
      ['storm, at the base', 'storm', 2950 + 900, 0, 0], ['tempest, low', 'tempest', 1200, 0, 1],
      ['storm, thermal view', 'storm', 1000, 1, 0], ['day', 'day', 1000, 0, 0], ['night', 'night', 1000, 0, 0],
    ];
    for (const [what, id, y, vision, amount] of rows) {
      S.wx = id;
      setNow(id);
      S.vision = vision;
      S.cam.position.set(-31000.5, y, -77);
      frame(DT);
      assert.ok(Math.abs(SU.uAmt.value - amount) < 1e-9, `${what}: ${SU.uAmt.value}`);
      assert.equal(m.visible, amount > 0.02, what);
    }
  });

  test('the field wraps round the camera west and south of 0 too, and drifts with the wind', () => {
    S.wx = 'storm';
    setNow('storm');
    const p = { x: 0, y: 0, z: 0 }, q = { x: 0, y: 0, z: 0 };
    for (const c of [{ x: -12345.6, y: 800, z: -98765.4 }, { x: 40000, y: 1500, z: 3 }, { x: -0.001, y: 2000, z: -89.999 }]) {
      S.cam.position.set(c.x, c.y, c.z);
      U.uTime.value = 100;
      frame(DT);
      for (const v of SU.uOff.value.toArray()) assert.ok(v >= 0 && v < 90, `offset ${v}`);
      for (let i = 0; i < FLAKES; i += 13) {
        flakeAt(i, c, p);
        assert.ok(Math.abs(p.x - c.x) <= 45 && Math.abs(p.y - c.y) <= 45 && Math.abs(p.z - c.z) <= 45, `flake ${i} near ${c.x}`);
      }
      // 0.1 s later a flake away from the wrap has moved (1.4, −0.7, 0.6) m.
      flakeAt(7, c, p);
      U.uTime.value = 100.1;
      frame(DT);
      flakeAt(7, c, q);
      if (Math.abs(q.x - p.x) < 10) assert.ok(Math.abs(q.x - p.x - 1.4) < 1e-3 && Math.abs(q.y - p.y + 0.7) < 1e-3, 'drift');
    }
    assert.deepEqual([mod(-1, 90), mod(-90, 90), mod(181, 90)], [89, 0, 1]);
  });

  test('the streak runs along the flakes\' motion less the jet\'s, and only the flying player\'s', () => {
    S.wx = 'storm';
    setNow('storm');
    const me = W.addMe({ y: 1000 });
    me.vel.set(200, 0, -50);
    S.cam.position.set(0, 1000, 0);
    frame(DT);
    const s = SU.uStreak.value;
    assert.ok(Math.abs(s.x - (14 - 200) * 0.012) < 1e-9 && Math.abs(s.y + 7 * 0.012) < 1e-9 && Math.abs(s.z - 56 * 0.012) < 1e-9);
    me.alive = false;
    frame(DT);
    assert.ok(Math.abs(s.x - 14 * 0.012) < 1e-9, 'a dead jet leaves the wind alone');
  });
});

describe('squad', () => {
  beforeEach(() => fresh());

  test('the lead shares the sky it wants; a guest takes a known sky from the lead only', () => {
    squad(2);
    S.wx = 'night';
    frame(DT);
    assert.equal(skyFeature.run.state(), 'night');
    holdSky('storm');
    assert.equal(skyFeature.run.state(), 'night', 'a film\'s sky stays on its page');
    holdSky(null);
    squad(2, { lead: false });
    link.lead = () => 'peer1';
    assert.equal(skyFeature.run.state(), undefined);
    hearAll('peer2', { sky: 'storm' });
    assert.equal(S.netSky, '', 'not from another guest');
    hearAll('peer1', { sky: 'storm' });
    assert.equal(S.netSky, 'storm');
    assert.equal(skyNow(), 'storm');
  });

  test('hostile sky state changes nothing and throws nothing', () => {
    squad(3, { lead: false });
    link.lead = () => 'peer1';
    hearAll('peer1', { sky: 'tempest' });
    const deep = (n) => { let v = ['night']; for (let i = 0; i < n; i++) v = { sky: v }; return v; };
    const many = {};
    for (let i = 0; i < 10000; i++) many['k' + i] = 'night';
    const rows = [undefined, null, NaN, Infinity, -0, 1e308, '', 'x'.repeat(100000), 'Night', ' night', 'night\u0000',
      '__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf', ['night'], { night: 1 }, { toString: () => 'night' },
      deep(2000), new Array(10000).fill('night'), many, true, Symbol.iterator.description, 'auto'];
    const was = console.error;
    let logged = 0;
    console.error = () => { logged++; };
    try {
      for (const peer of ['peer1', 'peer2', '__proto__', null, 5, {}]) {
        for (const v of rows) {
          hearAll(peer, { sky: v });
          hearAll(peer, JSON.parse(JSON.stringify({ sky: v === undefined ? null : v })));
          deliver(peer, 'sky', [v]);
        }
        hearAll(peer, JSON.parse('{"__proto__": "night", "sky": {"__proto__": "night"}}'));
        hearAll(peer, many);
      }
    } finally {
      console.error = was;
    }
    assert.deepEqual([S.netSky, skyNow(), skyFeature.errors, skyFeature.off, logged], ['tempest', 'tempest', undefined, undefined, 0]);
    frame(DT);
    assert.equal(st.want, 'tempest');
    assert.ok(Number.isFinite(U.uNight.value) && Number.isFinite(U.uSunE.value.r));
    net.on = false;
  });
});

test('choose reads nothing it cannot: a game record without rules, a wave count of any kind', () => {
  fresh();
  for (const [game, wave, cleared] of [[{}, 3, 0], [{ rules: 'waves' }, 1e9, 0], [null, -4, 2], [{ rules: null }, 2.5, NaN]]) {
    S.game = game;
    S.wave = wave;
    S.cleared = cleared;
    assert.ok(Object.prototype.hasOwnProperty.call(SKIES, choose()), JSON.stringify([game, wave]));
  }
});
