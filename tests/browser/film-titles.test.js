// The film's titles in the browser with the page's own fonts, on a light page that
// draws fixture films onto the titles layer: pixel checks that a long title fits 82 %
// of the width, a film with no kills has no victories row, a radio call's phrase
// marks read as blanks and many names fit their row. Pictures of a title frame and a
// credits frame are kept in tests/artifacts/.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';

const W = 960, H = 540;
// Bands of ink closer than a few pixels are one line of small type.
const rows = (bands, gap = 4) => bands.reduce((out, b) => {
  const last = out[out.length - 1];
  if (last && b[0] - last[1] <= gap) last[1] = b[1]; else out.push(b.slice());
  return out;
}, []);

describe('the film\'s titles', () => {
  let h;
  before(async () => {
    h = await open({ width: W, height: H });
    await h.goto('/test/film-titles.html');
    await h.until('window.T && T.ready', 120000);
  });
  after(() => h && h.close());
  const check = pageCheck(test, () => h);

  check('the layer: canvas "film" after the HUD, hidden from assistive technology, the window\'s size; the page\'s Jost loaded', async () => {
    assert.equal(await h.eval(() => T.fonts), true, 'Jost loaded');
    const L = await h.eval(() => { T.show({}, 3); return T.layer(); });
    assert.deepEqual(L, { id: 'film', aria: 'true', after: 'hud', w: W, h: H, hidden: false });
  });

  check('a long title fits 82 % of the width, shrunk as a whole; a short one keeps its size', async () => {
    const mid = [H / 2 - 0.6 * (H / 9), H / 2 + 0.3 * (H / 9)];
    const measure = (title) => h.eval(([title, mid]) => { T.show({ title, place: '' }, 4); return T.ink(0, mid[0], T.W, mid[1]); }, [title, mid]);
    const short = await measure('Down');
    const long = await measure('Held Together by Luck and Nothing Else at All');
    const span = (m) => m.right - m.left;
    const tall = (m) => m.bands.reduce((a, [y0, y1]) => Math.max(a, y1 - y0), 0);
    assert.ok(long.n > 0 && short.n > 0, 'both drawn');
    assert.ok(span(long) <= 0.82 * W + 2, `the long title spans ${span(long)} of ${W}`);
    assert.ok(span(long) >= 0.74 * W, `the long title shrunk to ${span(long)}, more than it needed`);
    assert.ok(Math.abs((long.left + long.right) / 2 - W / 2) < 3, `centred: ${long.left}..${long.right}`);
    // The short title stands at its size, capitals about 0.7 of 0.92 u; the long one lower.
    const u = Math.min(W / 16, H / 9);
    assert.ok(Math.abs(tall(short) - 0.7 * 0.92 * u) < 0.12 * u, `short title ${tall(short)} px tall`);
    assert.ok(tall(long) < 0.8 * tall(short), `long title ${tall(long)} px tall against ${tall(short)}`);
    assert.ok(span(short) < 0.5 * W, `short title ${span(short)} wide`);
    // The soft shadow lies round the letters: under the short title, not far beside it.
    const [top, foot] = short.bands[0];
    const [under, aside] = await h.eval(([a, b, l, r]) => {
      T.show({ title: 'Down', place: '' }, 4);
      return [T.shade(l, b + 1, r, b + 0.25 * (b - a)), T.shade(0, a, 0.1 * T.W, b)];
    }, [top, foot, short.left, short.right]);
    assert.ok(under > 0.5, `shadow under the title: ${under}`);
    assert.equal(aside, 0, 'no shadow far from the letters');
    await h.eval(() => T.show({ title: 'The Mountain Took Him' }, 4, {}, 'cold'));
    await h.shot('film-titles-title');
  });

  check('the credits: a victories row only with kills, the rows standing where they should; many names fit', async () => {
    const credits = (o, look = 'golden') => h.eval(([o, look]) => {
      const { bar, u } = T.show(o, 16, {}, look);
      const x0 = 0.08 * T.W;
      return { bar, u, all: T.ink(0, 0, T.W, T.H), gap: T.ink(x0 + 1.15 * u, T.H - bar - 2.4 * u, x0 + 1.4 * u, T.H - bar) };
    }, [o, look]);
    const won = await credits({ count: 3 });
    const none = await credits({ count: 0 });
    const { bar, u } = won;
    // Three rows with kills (names, victories, date), two without; each row's ink ends on its baseline.
    const base = (i) => H - bar - (1.9 - 0.44 * i) * u;
    assert.equal(rows(won.all.bands).length, 3, `rows with kills: ${JSON.stringify(won.all.bands)}`);
    assert.equal(rows(none.all.bands).length, 2, `rows without kills: ${JSON.stringify(none.all.bands)}`);
    for (const [m, count] of [[won, 3], [none, 2]]) {
      rows(m.all.bands).forEach(([, y1], i) => assert.ok(Math.abs(y1 - base(i)) < 0.1 * u, `row ${i} of ${count} ends at ${y1}, not ${base(i)}`));
    }
    // Between the headings and their values only the date (at the left, no heading)
    // has ink: the last row with kills, the second without.
    for (const [m, i] of [[won, 2], [none, 1]]) {
      const b = rows(m.gap.bands);
      assert.equal(b.length, 1, JSON.stringify(m.gap.bands));
      assert.ok(Math.abs(b[0][1] - base(i)) < 0.1 * u, `the date ends at ${b[0][1]}, not ${base(i)}`);
    }
    // A crowd of names shrinks to end before the right margin.
    const many = await credits({ names: Array.from({ length: 14 }, (_, i) => `Wingman number ${i + 1}`) });
    assert.equal(rows(many.all.bands).length, 3);
    assert.ok(many.all.right <= W - 0.08 * W + 2, `names end at ${many.all.right} of ${W}`);
    assert.ok(many.all.right >= W - 0.08 * W - 0.05 * W, `names shrunk to end at ${many.all.right}, more than needed`);
    await h.eval(() => T.show({ count: 2, names: ['Skarvel One', 'Wren', 'Kite'] }, 16, {}, 'golden'));
    await h.shot('film-titles-credits');
  });

  check('a radio call reads its phrase marks as blanks', async () => {
    const band = await h.eval(() => {
      const { bar, u } = T.show({}, 10, {}, 'seventies');
      return [T.H - bar - 0.45 * u - 0.4 * u, T.H - bar - 0.45 * u + 0.15 * u];
    });
    const take = (text) => h.eval(([text, band]) => {
      T.show({}, 10, { call: { who: 'Ghost', text, a: 1 } }, 'seventies');
      return { px: T.pixels(0, band[0], T.W, band[1]), ink: T.ink(0, band[0], T.W, band[1]) };
    }, [text, band]);
    const marked = await take('Splash|one|good kill');
    const blank = await take('Splash one good kill');
    const literal = await take('Splash!one!good kill');
    assert.ok(marked.ink.n > 0, 'the call drawn');
    assert.equal(marked.px, blank.px, 'the marks drawn as blanks');
    assert.notEqual(literal.px, blank.px, 'the comparison sees a mark in the place of a blank');
    // A long call shrinks to 0.86 of the width.
    const long = await take('Break right|break right|he is on your tail|'.repeat(3));
    assert.ok(long.ink.right - long.ink.left <= 0.86 * W + 2, `a long call spans ${long.ink.right - long.ink.left}`);
    await h.eval(() => T.hide());
    assert.equal(await h.eval(() => T.ink().n), 0, 'hidden and cleared');
  });
});
