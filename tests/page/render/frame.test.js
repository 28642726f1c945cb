// The frame loop in Node: how a frame's time becomes simulation steps, the
// render-scale control and the render size, without drawing anything.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S, hit } from '../fixtures/world.js';
import { net } from '../../../page/scripts/core/state.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { V } from '../../../page/scripts/render/clouds.js';
import { U } from '../../../page/scripts/render/gl.js';
import { HOW } from '../../../page/scripts/features/replays.js';
import { advance, tick, tune, maxS, size, caption, frameDt, notices, FLOOR } from '../../../page/scripts/render/frame.js';

// Every simulation step's dt, and what the mode's time question answers.
const steps = [];
let factor;
let onStep = null;
plug({
  id: 'frame-probe',
  step(dt) { steps.push(Math.round(dt * 1e6) / 1e6); if (onStep) onStep(); },
  ask: { time: () => factor },
});

function reset() {
  steps.length = 0;
  factor = undefined;
  onStep = null;
  S.mode = 'demo';
  S.rep = null;
  S.me = null;
  S.planes.length = 0;
  net.on = false;
  S.fade = 1; S.fadeTo = 1; S.fadeFn = null;
  for (const k of Object.keys(hit)) delete hit[k];
}

describe('advance', () => {
  beforeEach(reset);

  const cases = [
    // [what, frame dt, time answer, squad, mode, expected step dts]
    ['a 50 ms frame is two steps of 25 ms', 0.05, undefined, false, 'demo', [0.025, 0.025]],
    ['a 20 ms frame is one step', 0.02, undefined, false, 'demo', [0.02]],
    ['22 ms exactly is still one step', 0.022, undefined, false, 'demo', [0.022]],
    ['a time factor of 0.5 makes a 40 ms frame one step of 20 ms', 0.04, 0.5, false, 'demo', [0.02]],
    ['a time factor of 2 splits a 20 ms frame', 0.02, 2, false, 'demo', [0.02, 0.02]],
    ['a negative time answer counts as 1', 0.02, -3, false, 'demo', [0.02]],
    ['a time answer that is not a number counts as 1', 0.02, NaN, false, 'demo', [0.02]],
    ['an infinite time answer counts as 1', 0.02, Infinity, false, 'demo', [0.02]],
    ['a squad ignores the time factor', 0.04, 0.5, true, 'demo', [0.02, 0.02]],
    ['paused alone, nothing is simulated', 0.02, undefined, false, 'pause', []],
    ['paused in a squad, the world runs on', 0.02, 0.5, true, 'pause', [0.02]],
  ];
  for (const [what, dt, k, squad, mode, want] of cases) {
    test(what, () => {
      factor = k;
      net.on = squad;
      S.mode = mode;
      advance(dt);
      assert.deepEqual(steps, want);
    });
  }

  test('a step that starts a replay skips the rest of the frame', () => {
    onStep = () => { S.mode = 'replay'; S.rep = null; };
    advance(0.05);
    assert.deepEqual(steps, [0.025]);
  });

  test('keys hit before a step are gone after it', () => {
    hit.Space = true;
    let seen = null;
    onStep = () => { seen = seen === null ? !!hit.Space : seen; };
    advance(0.05);
    assert.equal(seen, true, 'the first step sees the key');
    assert.equal(hit.Space, undefined);
  });

  test('the fade runs its action once at black and fades back in', () => {
    let runs = 0;
    S.fade = 0.1; S.fadeTo = 0; S.fadeFn = () => runs++;
    advance(0.05);
    assert.equal(S.fade, 0);
    assert.equal(runs, 1);
    assert.equal(S.fadeTo, 1);
    advance(0.05);
    assert.equal(runs, 1);
    assert.ok(S.fade > 0.15);
  });
});

describe('tick', () => {
  beforeEach(() => {
    reset();
    globalThis.requestAnimationFrame = () => 0;
    S.last = 0;
    S.slow.length = 0;
  });

  test('the first frame only takes the time; nothing moves until the second', () => {
    tick(1000);
    assert.deepEqual(steps, []);
    assert.equal(S.last, 1000);
    tick(1016);
    assert.deepEqual(steps, [0.016]);
  });

  test('frame times are held to 0..50 ms', () => {
    const cases = [[0.07, 0.05], [0.2, 0.05], [-0.5, 0], [NaN, 0], [0.016, 0.016]];
    for (const [real, dt] of cases) assert.equal(frameDt(real), dt, `real ${real}`);
    tick(1000);
    tick(1070);
    assert.deepEqual(steps, [0.025, 0.025], 'a 70 ms frame is two steps of 25 ms');
  });

  test('in mode "load" the loop idles and a bad stamp changes nothing', () => {
    S.mode = 'load';
    tick(1000);
    tick(2000);
    assert.equal(S.last, 0);
    S.mode = 'demo';
    tick(NaN);
    assert.equal(S.last, 0);
  });

  test('long frames count in the tuning too', () => {
    tick(1000);
    tick(1300);
    tick(3300);
    assert.equal(S.slow.length, 2, 'frames of 300 ms and 2 s are counted');
  });
});

describe('maxS', () => {
  test('the pixel ratio held to 2, times 0.95, never below the tuning floor', () => {
    const cases = [[1, 0.95], [2, 1.9], [3, 1.9], [1.5, 1.425], [undefined, 0.95], [0, 0.95], [NaN, 0.95],
      [0.5, 0.5], [0.3, 0.5]];
    for (const [ratio, want] of cases) {
      globalThis.devicePixelRatio = ratio;
      assert.equal(Math.round(maxS() * 1e6) / 1e6, want, `ratio ${ratio}`);
    }
    delete globalThis.devicePixelRatio;
  });
});

describe('tune', () => {
  const run = (ms, { scale = 1, quality = 'auto', ratio = 1, n = 50 } = {}) => {
    globalThis.devicePixelRatio = ratio;
    S.quality = quality;
    S.scale = scale;
    S.slow.length = 0;
    for (let i = 0; i < n; i++) tune(ms / 1000);
    return Math.round(S.scale * 1e6) / 1e6;
  };

  test('the median of 50 frames moves the scale', () => {
    const cases = [
      // [median ms, start scale, ratio, expected scale]
      [25, 1, 1, 0.9],
      [35, 1, 1, 0.8],
      [35, 0.55, 1, 0.5],
      [25, 0.5, 1, 0.5],
      [12, 0.8, 1, 0.848],
      [12, 0.94, 1, 0.95],
      [12, 0.95, 1, 0.95],
      [12, 1.85, 2, 1.9],
      [17, 0.8, 1, 0.8],
      // A tiny pixel ratio must not make "raising" the scale shrink it.
      [12, 0.5, 0.3, 0.5],
    ];
    for (const [ms, scale, ratio, want] of cases) assert.equal(run(ms, { scale, ratio }), want, `${ms} ms from ${scale}`);
  });

  test('a window closes at 50 frames, or at a second of frames once it holds three', () => {
    // [frame ms, frames in the window]
    const cases = [[10, 50], [16, 50], [25, 40], [40, 25], [500, 3], [2000, 3]];
    for (const [ms, n] of cases) {
      run(ms, { n: n - 1 });
      assert.equal(S.slow.length, n - 1, `${ms} ms: still collecting`);
      tune(ms / 1000);
      assert.equal(S.slow.length, 0, `${ms} ms: decided after ${n} frames`);
    }
  });

  // Frame-time sequences, as the loop feeds them: the scale they end at and what the
  // slow-machine notice was told last (a median in ms, 0 for "fine again", null for nothing).
  const seq = (...parts) => parts.flatMap(([n, ms]) => Array(n).fill(ms / 1000));
  const sequences = [
    // [what, frame times as [count, ms] runs, start scale, quality, scale at the end, notice]
    ['steady 2 fps reaches the floor, then offers Low', seq([40, 500]), 1, 'auto', FLOOR, 500],
    ['steady 1 fps does too, a second at a time', seq([20, 1000]), 1.25, 'auto', FLOOR, 1000],
    ['steady 8 fps reaches the floor and, still slow, offers Low', seq([40, 125]), 1, 'auto', FLOOR, 125],
    ['one long hitch among fast frames changes nothing', seq([25, 16], [1, 2000], [24, 16]), 1, 'auto', 1, 0],
    ['a hitch a second among fast frames changes nothing', seq([30, 16], [1, 400], [30, 16], [1, 400], [30, 16]), 0.9, 'auto', 0.9, 0],
    ['two hitches of a second in a row lower the scale', seq([2, 1200], [1, 16]), 1, 'auto', 0.8, null],
    ['four long frames in a second of fast ones change nothing', seq([4, 200], [50, 16]), 0.9, 'auto', 0.9, 0],
    ['20 fps lowers to the floor and asks nothing', seq([200, 50]), 1, 'auto', FLOOR, null],
    ['recovery: fast frames raise the scale from the floor, 6 % a window', seq([300, 10]), FLOOR, 'auto', 0.7093, 0],
    ['slow, then fast again: the notice is withdrawn', seq([20, 500], [150, 10]), 1, 'auto', 0.5618, 0],
    ['slow on "high": the scale stays, Low is offered', seq([10, 500]), 1, 'high', 1, 500],
    ['slow on "low": nothing to offer', seq([10, 500]), 1, 'low', 1, 0],
  ];
  for (const [what, times, scale, quality, want, told] of sequences) {
    test(what, () => {
      globalThis.devicePixelRatio = 1;
      globalThis.innerWidth = 640;
      globalThis.innerHeight = 360;
      S.R = null;
      S.quality = quality;
      S.scale = scale;
      S.slow.length = 0;
      let last = null;
      notices.slow = (ms) => { last = ms === 0 ? 0 : Math.round(ms); };
      try {
        for (const t of times) tune(t);
      } finally {
        notices.slow = null;
      }
      assert.equal(Math.round(S.scale * 1e4) / 1e4, want, 'scale');
      assert.equal(last, told, 'notice');
    });
  }

  test('bad frame times are not counted', () => {
    S.slow.length = 0;
    for (const t of [0, -1, NaN, Infinity]) tune(t);
    assert.equal(S.slow.length, 0);
  });

  test('only "auto" quality is tuned', () => {
    for (const q of ['low', 'high', 'ultra']) assert.equal(run(35, { quality: q }), 1, q);
  });
});

describe('size', () => {
  const made = [];
  const fakeRenderer = { setPixelRatio() {}, setSize(w, h, style) { made.push([w, h, style]); } };
  const at = (w, h, quality, scale, ratio = 1) => {
    globalThis.innerWidth = w;
    globalThis.innerHeight = h;
    globalThis.devicePixelRatio = ratio;
    S.quality = quality;
    S.scale = scale;
    size();
    return [S.rw, S.rh];
  };

  test('the render size follows window, quality and scale', () => {
    S.R = null;
    const cases = [
      [[300, 150, 'auto', 0.7], [320, 200]],
      [[300, 150, 'low', 1], [320, 200]],
      [[1000, 500, 'low', 1], [500, 250]],
      [[1000, 500, 'high', 1], [1150, 575]],
      [[1000, 500, 'ultra', 0.6, 2], [1900, 950]],
      [[1000, 500, 'auto', 0.83], [830, 415]],
    ];
    for (const [args, want] of cases) assert.deepEqual(at(...args), want, args.join(' '));
    assert.equal(at(1000, 500, 'low', 1) && S.scale, 0.5, 'a fixed quality fixes the scale');
  });

  test('the renderer and both targets take the size; the old targets are released', () => {
    S.R = fakeRenderer;
    made.length = 0;
    at(800, 400, 'auto', 1);
    const first = [S.rtA, S.rtB, S.rtA.depthTexture];
    let released = 0;
    for (const o of first) o.addEventListener('dispose', () => released++);
    at(640, 360, 'auto', 0.5);
    assert.equal(released, 3, 'old targets and their depth texture are released');
    assert.deepEqual(made.at(-1), [320, 200, false], 'the canvas keeps its CSS size');
    assert.deepEqual([S.rtA.width, S.rtA.height, S.rtB.width, S.rtB.height], [320, 200, 320, 200]);
    assert.equal(S.rtA.samples, 4);
    assert.equal(U.tDepth.value, S.rtA.depthTexture);
    assert.deepEqual([U.uRes.value.x, U.uRes.value.y], [320, 200]);
    S.R = null;
  });

  test('the cloud march steps follow the quality', () => {
    for (const [q, n] of [['low', 44], ['auto', 64], ['high', 64], ['ultra', 90]]) {
      at(640, 360, q, 1);
      assert.equal(V.uSteps.value, n, q);
    }
  });
});

describe('the replay caption', () => {
  test('names the clip, its kind and who made the kill', () => {
    const me = { id: 'me' }, foe = { id: 7, name: 'Bandit 2' };
    HOW.gun = 'Guns';
    try {
      const cases = [
        [{ n: 1, reel: [{}, {}], c: { how: 'gun', by: 'me' } }, '2 of 2   Guns: you'],
        [{ n: 0, reel: [{}], c: { how: 'gun', by: 7 } }, 'Guns: Bandit 2'],
        [{ n: 0, reel: [{}], c: { title: 'Head-on', by: 99 } }, 'Head-on'],
        [{ n: 0, reel: [{}], c: { how: 'nothing known' } }, 'Kill'],
        [{ caption: 'Own words', n: 0, reel: [{}, {}], c: {} }, 'Own words'],
      ];
      for (const [rep, want] of cases) assert.equal(caption(rep, [me, foe], me), want);
    } finally {
      delete HOW.gun;
    }
  });
});
