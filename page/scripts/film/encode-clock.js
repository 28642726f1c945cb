// A film recorded as a video runs by the capture's clock, not the frame loop's: the
// loop gives a frame at most 50 ms (and the film at most 0.25 s a step), so wherever
// frames come slower the film would fall behind its own sound. `follow` has the film
// step, each frame, as far as the capture's clock has gone since it began, in steps
// the film allows; a kept film's pause stops the clock with it. Nothing here touches
// the page.

// The longest step a film takes (its own bound).
export const MOST_STEP = 0.25;

// Film `f` (its `step`, `time`, `held`, `done`, `cut`) driven by `cam` (`now`, `pause`)
// from now on; answers the undo.
export function follow(f, cam) {
  const step = f.step;
  f.step = function stepByClock(dt) {
    cam.pause(!!this.held);
    if (this.held || this.done) return step.call(this, dt);
    let left = cam.now() - this.time, moved = 0, cut = false;
    // Before the clock starts (a lead-in) the film is held unstepped at its start, so
    // its music does not begin early; later, a frame inside one tick of the clock
    // still places the camera and the sound.
    if (!(left > 0)) return this.time > 0 ? step.call(this, 0) : 0;
    while (left > 1e-9 && !this.done) {
      const d = left < MOST_STEP ? left : MOST_STEP;
      const r = step.call(this, d);
      moved += Number.isFinite(r) ? r : 0;
      cut = cut || !!this.cut;
      left -= d;
    }
    this.cut = cut;
    return moved;
  };
  return () => { f.step = step; };
}
