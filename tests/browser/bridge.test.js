// The desktop bridge in a real browser: without the desktop app's object it leaves the host
// page's window.claude, F11 and the context menu alone; with it the bridge takes all three.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withPage } from './harness.js';

// Presses F11 and opens the context menu the way a player does, then reads what the page saw.
async function keysAndMenu(h) {
  await h.page.keyboard.press('F11');
  await h.page.mouse.click(40, 40, { button: 'right' });
  await h.until('B.seen.length >= 2', 20000);
  return h.eval(() => B.seen.filter((s) => s.type === 'contextmenu' || s.code === 'F11'));
}

test('in a browser the host-made window.claude survives the bridge', async (t) => {
  await withPage(t, { width: 160, height: 120 }, async (h) => {
    await h.goto('/test/bridge.html');
    await h.until('window.B && B.ready', 20000);
    const got = await h.eval(async () => ({
      same: window.claude === B.made, app: window.claude.app, room: await window.claude.use('room'),
    }));
    assert.deepEqual(got, { same: true, app: false, room: 'host room' });
    assert.deepEqual(h.errors, []);
  });
});

for (const [where, query, prevented] of [['in a browser', '', false], ['in the desktop app', '?desktop', true]]) {
  test(`${where} F11 and the context menu ${prevented ? 'are the bridge\'s' : 'stay the browser\'s'}`, async (t) => {
    await withPage(t, { width: 160, height: 120 }, async (h) => {
      await h.goto('/test/bridge.html' + query);
      await h.until('window.B && B.ready', 20000);
      const seen = await keysAndMenu(h);
      assert.deepEqual(seen, [
        { type: 'keydown', code: 'F11', prevented },
        { type: 'contextmenu', code: '', prevented },
      ]);
      if (prevented) await h.until('B.calls.includes("full_screen")', 20000);
      else assert.equal(await h.eval(() => B.calls.length), 0);
      assert.deepEqual(h.errors, []);
    });
  });
}
