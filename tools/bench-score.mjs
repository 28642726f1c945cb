// Cost of a film's score in headless chromium: the milliseconds each 9 s section takes
// to compose (written, rendered on its offline context and finished) and a whole 60 s
// film, against the goals: the first section within 1.5 s, so the film starts at once,
// and the whole film faster than it plays. Run: node tools/bench-score.mjs [films]
import { open } from '../tests/browser/harness.js';

const runs = Math.max(1, Number(process.argv[2]) || 3);
const h = await open({ width: 200, height: 100 });
try {
  await h.goto('/test/score.html');
  await h.until('window.T && T.ready');
  const r = await h.eval(async (n) => {
    const { compose, RATE } = await import('/scripts/film/score.js');
    const { scoreFilm } = await import('/test/score-film.js');
    const films = [];
    for (let k = 0; k < n; k++) {
      // The first film of the page also makes the hall and the noise.
      const film = scoreFilm({ seed: 1000 + k }, 2);
      const marks = [];
      const t0 = performance.now();
      const buf = await compose(film, () => marks.push(performance.now() - t0), RATE);
      const ms = performance.now() - t0;
      films.push({ len: film.len, ms, sections: marks.map((m, i) => m - (i ? marks[i - 1] : 0)), ok: !!buf });
    }
    return films;
  }, runs, { timeout: 600000, name: 'compose 60 s films' });
  for (const [i, f] of r.entries()) {
    const first = f.sections[0], rest = f.sections.slice(1);
    console.log(`film ${i + 1} (${f.len.toFixed(0)} s${f.ok ? '' : ', NO SCORE'}): ${f.ms.toFixed(0)} ms in all, ${(f.ms / 1000 / f.len).toFixed(3)} s a second of film; `
      + `sections ${f.sections.map((s) => s.toFixed(0)).join(', ')} ms (first ${first.toFixed(0)} ms, the others ${(rest.reduce((a, b) => a + b, 0) / Math.max(1, rest.length)).toFixed(0)} ms on average)`);
  }
  const worstFirst = Math.max(...r.map((f) => f.sections[0]));
  const worstFilm = Math.max(...r.map((f) => f.ms / 1000 / f.len));
  console.log(`goals: first section ${worstFirst.toFixed(0)} ms (≤ 1500: ${worstFirst <= 1500 ? 'met' : 'MISSED'}); `
    + `the film at ${worstFilm.toFixed(3)} s a second (< 1: ${worstFilm < 1 ? 'met' : 'MISSED'})`);
} finally {
  await h.close();
}
