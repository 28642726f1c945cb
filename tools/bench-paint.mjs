// Prints what painting the schemes costs in headless chromium (software drawing):
// per scheme the ms to paint its top (2048 x 2048) and side (2048 x 1024) views,
// on the processor and read back so the drawing is really done, with the median and the worst of all 68
// (goal: at most 60 ms a view); the ms to draw each menu tab's thumbnails; and the
// page heap's growth over 3 x 68 repaints after a warm-up, collected before and
// after (goal: none). Run:
//   node tools/bench-paint.mjs
import { open } from '../tests/browser/harness.js';

const h = await open({ width: 320, height: 200 });
try {
  await h.goto('/test/bridge.html');
  const cdp = await h.page.context().newCDPSession(h.page);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  await h.eval(async () => {
    const m = await import('/scripts/skins/index.js');
    const views = [[2048, 2048, 0], [2048, 1024, 1]].map(([w, h, side]) => {
      const c = document.createElement('canvas'); c.width = w; c.height = h;
      return { c, x: c.getContext('2d', { willReadFrequently: true }), w, h, side };
    });
    // One view painted and read back: the time until the pixels exist.
    const paint = (s, v) => {
      const t0 = performance.now();
      m.paintSkin(v.x, v.w, v.h, v.side, s, m.dice(17));
      v.x.getImageData(0, 0, 1, 1);
      return performance.now() - t0;
    };
    window.B = { m, views, paint, all: () => { for (const s of m.SKINS) for (const v of views) paint(s, v); } };
  });
  const ids = await h.eval(() => B.m.SKINS.map((s) => s.id));
  const rows = [];
  console.log('scheme      set        top ms  side ms');
  for (const id of ids) {
    rows.push(await h.eval((id) => {
      const s = B.m.byId(id);
      return { id, set: s.set, kit: typeof s.draw === 'function', ms: B.views.map((v) => { B.paint(s, v); return Math.min(B.paint(s, v), B.paint(s, v)); }) };
    }, id, { name: `paint ${id}` }));
    const r = rows.at(-1);
    console.log(`${r.id.padEnd(10)}  ${r.set.padEnd(9)}  ${r.ms[0].toFixed(1).padStart(6)}  ${r.ms[1].toFixed(1).padStart(7)}`);
  }
  // The kit schemes and the classic ones apart: the classic painter's soft patches
  // go through a blur filter, which costs far more on the processor.
  for (const [what, list] of [['kit', rows.filter((r) => r.kit)], ['classic', rows.filter((r) => !r.kit)], ['all', rows]]) {
    for (const [i, view] of ['top', 'side'].entries()) {
      const ms = list.map((r) => r.ms[i]).sort((a, b) => a - b);
      const worst = list.reduce((a, r) => (r.ms[i] > a.ms[i] ? r : a));
      console.log(`${what} schemes (${list.length}), ${view}: median ${ms[ms.length >> 1].toFixed(1)} ms, worst ${worst.ms[i].toFixed(1)} ms (${worst.id}); goal <= 60 ms at 2048`);
    }
  }
  const tabs = await h.eval(() => {
    const c = document.createElement('canvas'); c.width = 224; c.height = 144;
    return ['Military', 'Anime', 'Punk', 'Sci-fi', 'Fantasy', 'Feminine', 'Masculine', 'Steezy', 'Wild'].map((set) => {
      const list = B.m.SKINS.filter((s) => s.set === set);
      const t0 = performance.now();
      for (const s of list) { B.m.thumb(c, s); c.getContext('2d').getImageData(0, 0, 1, 1); }
      return { set, n: list.length, ms: performance.now() - t0 };
    });
  }, null, { name: 'the thumbnails of each tab' });
  for (const t of tabs) console.log(`tab ${t.set.padEnd(9)} ${t.n} cards: ${t.ms.toFixed(0)} ms (${(t.ms / t.n).toFixed(1)} a card)`);
  await h.eval(() => B.all(), null, { name: 'warm-up' });
  const before = await heap();
  await h.eval(() => { for (let i = 0; i < 3; i++) B.all(); }, null, { name: '3 x 68 repaints' });
  const after = await heap();
  console.log(`page heap growth over 3 x 68 repaints after a warm-up: ${((after - before) / 1024).toFixed(0)} KB (goal: none)`);
} finally {
  await h.close();
}
