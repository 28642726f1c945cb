// A recorded film runs by the capture's clock: however long a frame takes, the film
// reaches the clock's time in the steps it allows (never one over 0.25 s), a cut in any
// of them is seen by the frame, a film that ends on the way stops there, and a kept
// film's pause is handed to the capture's clock; undone, the film steps as before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { follow, MOST_STEP } from '../../../page/scripts/film/encode-clock.js';

// A film as the frame loop sees it: time, at most 0.25 s a step, a cut at each whole
// second crossed, over at `len`; each step flies half its time of footage.
function film(len = 100) {
  return {
    time: 0, held: false, done: false, cut: false, steps: [],
    step(dt) {
      if (this.done) return 0;
      const d = Math.min(Math.max(dt, 0), MOST_STEP);
      this.steps.push(d);
      this.cut = Math.floor(this.time + d) > Math.floor(this.time);
      this.time += this.held ? 0 : d;
      if (this.time >= len) this.done = true;
      return d / 2;
    },
  };
}
const clock = () => ({ t: 0, paused: [], now() { return this.t; }, pause(on) { this.paused.push(on); } });

test('the film keeps the capture\'s clock, frame by frame, however slow', () => {
  const cases = [
    // [what, the clock at each frame, the film's time after each, its steps in the last frame]
    ['60 a second', [1 / 60, 2 / 60], [1 / 60, 2 / 60], 1],
    ['a frame of a second and a half', [0.1, 1.6], [0.1, 1.6], 6],
    ['a clock that did not move', [0.5, 0.5], [0.5, 0.5], 1],
    ['a lead-in: the clock not yet started, the film held unstepped', [0, 0], [0, 0], 0],
  ];
  for (const [what, ticks, want, last] of cases) {
    const f = film(), c = clock();
    follow(f, c);
    let moved = 0;
    for (const t of ticks) { c.t = t; f.steps.length = 0; moved = f.step(0.05); }
    assert.ok(Math.abs(f.time - want[want.length - 1]) < 1e-9, `${what}: the film at ${f.time}`);
    assert.equal(f.steps.length, last, `${what}: steps in the last frame`);
    assert.ok(f.steps.every((d) => d <= MOST_STEP), what);
    assert.ok(Math.abs(moved - (ticks[1] - ticks[0]) / 2) < 1e-9, `${what}: the footage flown in the frame is all its steps'`);
  }
});

test('a cut in any step of a frame is the frame\'s; the film ending on the way stops there', () => {
  const f = film(2.2), c = clock();
  follow(f, c);
  c.t = 0.9; f.step(0);
  c.t = 1.9; f.step(0);
  assert.equal(f.cut, true, 'the cut at 1 s, three steps before the frame ended');
  c.t = 9; f.steps.length = 0; f.step(0);
  assert.equal(f.done, true);
  assert.ok(f.time < 2.5 && f.steps.length === 2, `stopped at the end: ${f.time} after ${f.steps.length} steps`);
});

test('a kept film\'s pause is handed to the capture\'s clock (which stops with it); undone, the film steps by the frame again', () => {
  const f = film(), c = clock();
  const undo = follow(f, c);
  c.t = 1; f.step(0);
  f.held = true; c.t = 5; f.step(0.05);
  f.held = false; f.step(0.05);
  assert.deepEqual(c.paused, [false, true, false]);
  undo();
  f.step(0.05);
  assert.ok(Math.abs(f.time - 5.05) < 1e-9, `${f.time}`);
});
