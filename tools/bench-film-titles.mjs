// What a frame of the film's titles costs. In headless chromium on the light titles
// page, with the page's fonts: microseconds per `draw` for the title, the credits,
// a radio call with the help line, and a frame with nothing up, at 1280 x 720 and at
// 1920 x 1080 with a pixel ratio of 2; first the script's own time (what the frame
// loop waits for), then with the layer's drawing forced through at each frame (a
// one-pixel read, whose own cost is taken off), an upper bound of what the browser
// does for it, here in software. In Node, on a
// do-nothing 2D context: nanoseconds and heap per frame. Prints figures, asserts
// nothing. Goal: 500 µs a frame.
//   node --expose-gc tools/bench-film-titles.mjs
import { open } from '../tests/browser/harness.js';
import { measure, done } from './bench-util.mjs';

// ---- Node: the module's own work and what it keeps ----
{
  const nop = () => {};
  const ctx = { measureText: (t) => ({ width: 9 * t.length }), fillText: nop, clearRect: nop, setTransform: nop, drawImage: nop };
  const canvas = { width: 0, height: 0, style: {}, setAttribute() {}, getContext: () => ctx };
  globalThis.document = { createElement: () => canvas, getElementById: () => null, body: { appendChild() {} }, fonts: { status: 'loaded' } };
  globalThis.addEventListener = () => {};
  globalThis.innerWidth = 1280; globalThis.innerHeight = 720;
  const { draw } = await import('../page/scripts/film/titles.js');
  const { LOOKS } = await import('../page/scripts/film/looks.js');
  const film = {
    film: {
      v: 1, look: 'cold', title: 'The Mountain Took Him', place: 'Over the northern range', names: ['Skarvel One', 'Wren', 'Kite'],
      count: 2, date: Date.UTC(2026, 11, 24), shots: [{ at: 0, d: 8, title: true }, { at: 8, d: 8, credits: true }],
    },
    L: LOOKS.cold,
  };
  const o = { help: 'Space skip   L change the look   C your own camera', helpA: 1, call: { who: 'Ghost', text: 'Splash|one', a: 1 } };
  await measure('titles draw, title up (Node)', 200000, (i) => draw(film, 2.5 + (i % 3000) / 1000, o));
  await measure('titles draw, credits up (Node)', 200000, (i) => draw(film, 10 + (i % 4000) / 1000, o));
  done();
  delete globalThis.document; delete globalThis.addEventListener;
}

// ---- The browser ----
for (const [width, height, ratio] of [[1280, 720, 1], [1920, 1080, 2]]) {
  const h = await open({ width, height, ratio });
  try {
    await h.goto('/test/film-titles.html');
    await h.until('window.T && T.ready', 120000);
    const rows = await h.eval(async () => {
      const { draw, layer } = await import('/scripts/film/titles.js');
      const film = {
        film: {
          v: 1, look: 'cold', title: 'The Mountain Took Him', place: 'Over the northern range', names: ['Skarvel One', 'Wren', 'Kite'],
          count: 2, date: Date.UTC(2026, 11, 24), shots: [{ at: 0, d: 8, title: true }, { at: 8, d: 4 }, { at: 12, d: 8, credits: true }],
        },
        L: T.LOOKS.cold,
      };
      const help = 'Space skip   L change the look   C your own camera';
      const scenes = [
        ['title and place', 2.5, 3, {}],
        ['credits', 14, 5, {}],
        ['radio call and help line', 9.5, 0.1, { help, helpA: 1, call: { who: 'Ghost', text: 'Splash|one|good kill', a: 1 } }],
        ['nothing up', 9.5, 0.1, {}],
      ];
      const g = layer().getContext('2d');
      const out = [];
      const N = 600;
      // The one-pixel read alone: what "drawn through" pays beside the drawing.
      let a = performance.now();
      for (let i = 0; i < N / 4; i++) g.getImageData(0, 0, 1, 1);
      const read = ((performance.now() - a) * 1000) / (N / 4);
      for (const [name, t0, span, o] of scenes) {
        for (let i = 0; i < 60; i++) draw(film, t0 + (i / N) * span, o);
        g.getImageData(0, 0, 1, 1);
        a = performance.now();
        for (let i = 0; i < N; i++) draw(film, t0 + (i / N) * span, o);
        const js = ((performance.now() - a) * 1000) / N;
        g.getImageData(0, 0, 1, 1);
        a = performance.now();
        for (let i = 0; i < N / 4; i++) { draw(film, t0 + (i / N) * span, o); g.getImageData(0, 0, 1, 1); }
        const all = ((performance.now() - a) * 1000) / (N / 4);
        out.push([name, js, all - read]);
      }
      return out;
    });
    for (const [name, js, all] of rows) {
      console.log(`titles draw ${width}x${height} @${ratio}, ${name.padEnd(26)} ${js.toFixed(0).padStart(5)} µs script   ${all.toFixed(0).padStart(6)} µs drawn through, less the read (goal 500)`);
    }
  } finally {
    await h.close();
  }
}
