// The window on screens smaller and larger than its configured size:
//
//   node window_fit_test.mjs <skarvel-window-fixture>
//
// On each screen of the table the window must lie inside the work area (the
// screen less the panels a window manager announces), frame and all, be as
// large as its configured size allows there, sit in the middle of the work area,
// and show all four corner marks of its page. With a window manager it must
// also go full screen and come back to the same size. Each stage waits on a
// condition with a deadline; every case keeps a screenshot in tests/artifacts/.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { appEnv, launch, report, screenshot, startWindowManager, startXvfb, waitFor, x11 } from './harness.mjs';
import { WINDOW, mappedWindow, pixel } from './app-check.mjs';

// Panels are margins the window manager keeps free.
const CASES = [
  { what: 'a 1280x720 screen: the window fills it', screen: { w: 1280, h: 720 } },
  { what: 'a 1600x900 screen: the configured size, centred', screen: { w: 1600, h: 900 } },
  { what: 'an 800x600 screen: smaller than the smallest size', screen: { w: 800, h: 600 } },
  {
    what: 'a 1280x720 desktop with panels above and below: shrunk to the work area, full screen and back',
    screen: { w: 1280, h: 720 },
    panels: { top: 32, bottom: 40 },
  },
  {
    what: 'a 1920x1080 desktop with a dock at the left and a panel below: centred on the work area',
    screen: { w: 1920, h: 1080 },
    panels: { left: 64, bottom: 48 },
  },
];

const MARKS = [
  ['top left', (g) => [g.x + 4, g.y + 4], '#D03030'],
  ['top right', (g) => [g.x + g.w - 5, g.y + 4], '#30D030'],
  ['bottom left', (g) => [g.x + 4, g.y + g.h - 5], '#3030D0'],
  ['bottom right', (g) => [g.x + g.w - 5, g.y + g.h - 5], '#D0D030'],
];

const numbers = (text) => (text.match(/-?\d+/g) || []).map(Number);

function workArea(display, screen) {
  const [x, y, w, h] = numbers(x11(display, 'xprop', ['-root', '_NET_WORKAREA']).split('=')[1] || '');
  return h > 0 ? { x, y, w, h } : { x: 0, y: 0, ...screen };
}

// The window manager's frame around the window: left, right, top, bottom.
function frameOf(display, id) {
  const [left = 0, right = 0, top = 0, bottom = 0] = numbers(x11(display, 'xprop', ['-id', id, '_NET_FRAME_EXTENTS']).split('=')[1] || '');
  return { left, right, top, bottom };
}

function smallestSize(display, id) {
  const m = /minimum size: (\d+) by (\d+)/.exec(x11(display, 'xprop', ['-id', id, 'WM_NORMAL_HINTS']));
  return m ? [Number(m[1]), Number(m[2])] : null;
}

async function check(exe, c, n) {
  const x = await startXvfb(c.screen);
  const home = mkdtempSync(path.join(tmpdir(), 'skarvel-window-'));
  let wm;
  let run;
  const name = `window-fit-${n}-${c.screen.w}x${c.screen.h}${c.panels ? '-panels' : ''}`;
  try {
    if (c.panels) wm = await startWindowManager(x.display, home, c.panels);
    run = launch(exe, appEnv(x.display, home, { SKARVEL_FIXTURE_FULL_SCREEN: c.panels ? '1' : '' }));
    await waitFor('the window to map', () => {
      if (run.code !== undefined) throw new Error(`the app ended (${run.code}) before its window mapped`);
      return mappedWindow(x.display);
    }, 60000);
    const page = await waitFor('the page to report', () => report(run), 60000);
    assert.equal(page.error, undefined, 'the page failed');
    const { id, g } = await waitFor('the window to map again', () => mappedWindow(x.display), 10000);
    const area = workArea(x.display, c.screen);
    if (c.panels) assert.notDeepEqual(area, { x: 0, y: 0, ...c.screen }, 'the panels are left out of the work area');
    const f = frameOf(x.display, id);
    const outer = { x: g.x - f.left, y: g.y - f.top, w: g.w + f.left + f.right, h: g.h + f.top + f.bottom };
    const shown = JSON.stringify({ window: g, frame: f, area });

    assert.ok(outer.x >= area.x && outer.y >= area.y && outer.x + outer.w <= area.x + area.w &&
      outer.y + outer.h <= area.y + area.h, `the window lies inside the work area: ${shown}`);
    const fits = [Math.min(WINDOW.w, area.w - f.left - f.right), Math.min(WINDOW.h, area.h - f.top - f.bottom)];
    assert.deepEqual([g.w, g.h], fits, `as large as the configured size allows: ${shown}`);
    // Where the window manager draws a frame the app cannot know it before the window
    // opens, so the middle may be off by the frame's thickness, and by the half pixel of an odd gap.
    const offCentre = (lo, size, areaLo, areaSize) => Math.abs(2 * (lo - areaLo) + size - areaSize);
    assert.ok(offCentre(outer.x, outer.w, area.x, area.w) <= f.left + f.right + 1, `centred across: ${shown}`);
    assert.ok(offCentre(outer.y, outer.h, area.y, area.h) <= f.top + f.bottom + 1, `centred up and down: ${shown}`);
    assert.deepEqual(smallestSize(x.display, id), [Math.min(WINDOW.minW, area.w), Math.min(WINDOW.minH, area.h)],
      'the smallest size, where the work area allows it');

    assert.deepEqual(page.start, [g.w, g.h], 'the page sees the whole window');
    for (const [where, at, colour] of MARKS) {
      await waitFor(`the ${where} mark on the screen`, () => pixel(x.display, ...at(g)) === colour, 20000);
    }
    if (c.panels) {
      assert.deepEqual(page.full, [c.screen.w, c.screen.h], 'full screen covers the screen');
      assert.deepEqual(page.back, page.start, 'back from full screen at the size it had');
    }
    screenshot(x.display, name);
    console.log(`ok: ${c.what}: ${g.w}x${g.h} at ${g.x},${g.y} in the work area ${area.w}x${area.h} at ${area.x},${area.y}`);
  } catch (e) {
    screenshot(x.display, name + '-failed');
    if (run) console.error(run.stderr);
    throw new Error(`${c.what}: ${e.message}`, { cause: e });
  } finally {
    if (run) await run.stop();
    if (wm) wm.kill();
    x.proc.kill();
    rmSync(home, { recursive: true, force: true });
  }
}

let failed = 0;
for (const [n, c] of CASES.entries()) {
  try {
    await check(process.argv[2], c, n + 1);
  } catch (e) {
    failed++;
    console.error(e.stack || e);
  }
}
console.log(`${CASES.length - failed} passed, ${failed} failed`);
if (failed) process.exit(1);
