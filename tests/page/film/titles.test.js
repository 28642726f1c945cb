// The film's titles in Node, drawn onto a 2D context that records every call: the
// layer made once and sized only when the window changes; the main title in the
// look's face, shrunk with its spacing to 82 % of the width; the place; the credits'
// rows, the victories left out without kills, the names shrunk to fit; the radio call
// with blanks for its phrase marks; the help line; nothing fainter than 0.004; and
// hostile films (10 kB texts, markup, "|" runs, NaN) drawn as bounded plain text.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LOOKS, ORDER } from '../../../page/scripts/film/looks.js';

// ---- A window, a document and a canvas that record what is done to them ----

// Widths: half the font's pixel size a character, letter spacing not counted (the
// module measures without it and adds it itself).
const px = (font) => parseFloat(/(\d+(?:\.\d+)?)px/.exec(font)[1]);
function context() {
  const calls = [];
  const st = { font: '10px sans-serif', globalAlpha: 1, letterSpacing: '0px', shadowBlur: 0, fillStyle: '#000' };
  const g = {
    calls, st, sets: [],
    measureText: (t) => { calls.push({ op: 'measureText', t }); return { width: 0.5 * px(st.font) * t.length }; },
    fillText: (t, x, y) => calls.push({ op: 'fillText', t, x, y, font: st.font, a: st.globalAlpha, ls: parseFloat(st.letterSpacing), blur: st.shadowBlur, fill: st.fillStyle }),
    clearRect: (...a) => calls.push({ op: 'clearRect', a }),
    setTransform: (...a) => calls.push({ op: 'setTransform', a }),
  };
  return new Proxy(g, {
    get(o, k) {
      if (k in o) return o[k];
      if (k in st) return st[k];
      return (...a) => calls.push({ op: k, a });
    },
    set(o, k, v) { st[k] = v; g.sets.push(k); return true; },
  });
}
const g = context();
const sized = [];
const attrs = {};
const made = [];
const canvas = {
  _w: 300, _h: 150, hidden: false, style: {}, id: '',
  get width() { return this._w; }, set width(v) { this._w = v; sized.push(['width', v]); },
  get height() { return this._h; }, set height(v) { this._h = v; sized.push(['height', v]); },
  setAttribute(k, v) { attrs[k] = v; },
  getContext: (kind) => (kind === '2d' ? g : null),
};
// Any markup written anywhere would land on one of these: none may be set.
const watched = (o) => new Proxy(o, { set(t, k, v) { if (k === 'innerHTML' || k === 'outerHTML') throw new Error('markup set'); t[k] = v; return true; } });
const placed = [];
const hud = { nextSibling: { id: 'show' }, parentNode: { insertBefore: (n, ref) => placed.push([n, ref]) } };
const listeners = {};
function doc() {
  return {
    createElement: (tag) => { made.push(tag); return watched(canvas); },
    getElementById: (id) => (id === 'hud' ? hud : null),
    body: { appendChild: () => assert.fail('placed at the end of the page, not after the HUD') },
    fonts: { status: 'loaded' },
  };
}
function windowOf(w, h, ratio) {
  globalThis.innerWidth = w; globalThis.innerHeight = h;
  if (ratio === undefined) delete globalThis.devicePixelRatio; else globalThis.devicePixelRatio = ratio;
}
function resize(w, h, ratio) {
  windowOf(w, h, ratio);
  for (const f of listeners.resize || []) f();
}

// Importing touches no document: any look at one throws here.
globalThis.document = new Proxy({}, { get() { throw new Error('the document was touched at import'); } });
const titles = await import('../../../page/scripts/film/titles.js');
delete globalThis.document;

const texts = () => g.calls.filter((c) => c.op === 'fillText');
const drew = (t) => texts().find((c) => c.t === t);
const size = (c) => px(c.font);
const inkWidth = (c) => size(c) * 0.5 * c.t.length + (c.t.length - 1) * c.ls;
const ss = (a, b, x) => { const k = Math.min(1, Math.max(0, (x - a) / (b - a))); return k * k * (3 - 2 * k); };
const near = (a, b, what, eps = 0.02) => assert.ok(Math.abs(a - b) <= eps, `${what}: ${a} is not ${b}`);

// A film as plain data: the opening carries the title, the last shot the credits.
const filmOf = (o = {}) => ({
  v: 1, look: 'large', title: 'Cold Air', place: 'Over the northern range', names: ['Skarvel One', 'Wren'], count: 3,
  date: Date.UTC(2026, 11, 24, 12), len: 20,
  shots: [{ at: 0, d: 8, title: true }, { at: 8, d: 4 }, { at: 12, d: 8, credits: true }],
  ...o,
});
// The playing film as the director hands it over: its data and its look.
const playing = (o = {}, look = 'large') => ({ film: filmOf(o), L: LOOKS[look] });
function frame(film, t, o = {}) {
  g.calls.length = 0;
  titles.draw(film, t, o);
  return texts();
}

const W = 1280, H = 720, U = Math.min(W / 16, H / 9);
const barOf = (look) => Math.max(0, (H - W / LOOKS[look].bar) / 2);

test('without a document there is no layer and drawing does nothing', () => {
  assert.equal(titles.layer(), null);
  titles.draw(playing(), 3, {});
  titles.hide();
});

describe('the layer', () => {
  before(() => {
    globalThis.document = doc();
    globalThis.addEventListener = (type, f) => { (listeners[type] ||= []).push(f); };
    windowOf(W, H, 1);
  });
  after(() => { delete globalThis.document; delete globalThis.addEventListener; });

  test('made once: a hidden canvas "film", hidden from assistive technology, after the HUD, above nothing it blocks', () => {
    const a = titles.layer(), b = titles.layer();
    assert.equal(a, b);
    assert.deepEqual(made, ['canvas']);
    assert.equal(a.id, 'film');
    assert.equal(attrs['aria-hidden'], 'true');
    assert.equal(a.hidden, true, 'hidden until a film draws');
    assert.equal(a.style.pointerEvents, 'none');
    assert.equal(a.style.position, 'fixed');
    assert.deepEqual(placed.map(([n, ref]) => [n.id, ref.id]), [['film', 'show']]);
  });

  test('sized to the window at min(2, pixel ratio), and again only when the window changes', () => {
    const CASES = [
      // [width, height, ratio, canvas width, height]
      [W, H, 1, 1280, 720], [800, 450, 3, 1600, 900], [641, 359, 1.5, 962, 539], [500, 300, undefined, 500, 300], [W, H, 1, 1280, 720],
    ];
    for (const [w, h, r, cw, ch] of CASES) {
      resize(w, h, r);
      sized.length = 0;
      for (let i = 0; i < 50; i++) frame(playing(), 3 + i / 60);
      assert.deepEqual([canvas.width, canvas.height], [cw, ch], `${w}x${h} at ${r}`);
      assert.ok(sized.length <= 2, `${w}x${h} at ${r}: sized ${sized.length} times over 50 frames`);
      const scale = g.calls.filter((c) => c.op === 'setTransform');
      assert.ok(scale.length <= 1 && (!scale.length || scale[0].a[0] === Math.min(2, r || 1)), `${w}x${h}: ${JSON.stringify(scale)}`);
      // Every frame after: no size written at all.
      sized.length = 0;
      for (let i = 0; i < 20; i++) frame(playing(), 4);
      assert.deepEqual(sized, [], `${w}x${h}: resized without the window changing`);
    }
    // The window's size changing without a word is not looked for each frame.
    windowOf(900, 500, 1);
    frame(playing(), 3);
    assert.equal(canvas.width, 1280);
    resize(W, H, 1);
  });

  test('each frame clears what the last one drew; hiding clears and hides; drawing shows it again', () => {
    frame(playing(), 3);
    frame(playing(), 3);
    const clear = g.calls.find((c) => c.op === 'clearRect');
    assert.ok(clear && clear.a[0] <= 0 && clear.a[1] <= 0 && clear.a[2] >= W && clear.a[3] >= H, JSON.stringify(clear));
    assert.equal(canvas.hidden, false);
    g.calls.length = 0;
    titles.hide();
    assert.equal(canvas.hidden, true);
    assert.ok(g.calls.some((c) => c.op === 'clearRect'), 'cleared on hiding, so a poster taken after holds no title');
    frame(playing(), 3);
    assert.equal(canvas.hidden, false);
  });
});

describe('the words', () => {
  before(() => {
    globalThis.document = doc();
    globalThis.addEventListener = (type, f) => { (listeners[type] ||= []).push(f); };
    resize(W, H, 1);
  });
  after(() => { delete globalThis.document; delete globalThis.addEventListener; });

  test('the title in capitals in each look\'s face, then the fallbacks, at 0.92 u, spaced (0.16 + 0.012 t) × size, centred', () => {
    for (const look of ORDER) {
      const t = 3;
      const c = drew('COLD AIR', frame(playing({}, look), t));
      assert.ok(c, look);
      const [weight] = LOOKS[look].face.split(' ');
      assert.equal(c.font, `${weight} ${Math.floor(0.92 * U * 8) / 8}px Jost, Futura, "Century Gothic", sans-serif`, look);
      near(c.ls, (0.16 + 0.012 * t) * size(c), `${look}: spacing`, 1 / 16);
      near(c.x + inkWidth(c) / 2, W / 2, `${look}: centre`, 0.1);
      near(c.blur, 0.5 * size(c), `${look}: shadow`, 0.25);
      assert.equal(c.fill, '#ffffff');
    }
    // With the look the viewer changed to, not the one the film was made in.
    const c = drew('COLD AIR', frame({ film: filmOf({ look: 'noir' }), L: LOOKS.seventies }, 3));
    assert.ok(c.font.startsWith('700 '), c.font);
    // Plain film data is drawn in its own look.
    assert.ok(drew('COLD AIR', frame(filmOf({ look: 'noir' }), 3)).font.startsWith('300 '));
  });

  test('a title too long for the picture shrinks with its spacing to 82 % of the width; a short one keeps its size', () => {
    const CASES = [
      // [title, window width, height, shrunk]
      ['Cold Air', W, H, false],
      ['Held Together by Luck and Nothing Else at All', W, H, true],
      ['Held Together by Luck Alone', 480, 270, true],
      ['What Was Left of Her, Still Flying', 1600, 500, false],
      ['What Was Left of Her, Still Flying', 800, 450, true],
      ['Down', 320, 180, false],
    ];
    for (const [title, w, h, shrunk] of CASES) {
      resize(w, h, 1);
      const u = Math.min(w / 16, h / 9);
      for (const t of [2.5, 4, 6]) {
        const c = drew(title.toUpperCase(), frame(playing({ title }), t));
        assert.ok(c, `${title} at ${t}`);
        const ink = inkWidth(c);
        assert.ok(ink <= 0.82 * w + 0.01, `${title} ${w}x${h} at ${t}: ${ink} wider than ${0.82 * w}`);
        if (shrunk) {
          assert.ok(ink >= 0.8 * w, `${title} ${w}x${h} at ${t}: shrunk to ${ink}, more than needed`);
          assert.ok(size(c) < 0.92 * u);
        } else near(size(c), Math.floor(0.92 * u * 8) / 8, `${title}: its size`, 0.001);
        near(c.ls / size(c), 0.16 + 0.012 * t, `${title} at ${t}: spacing shrinks with it`, 0.002);
        near(c.x, w / 2 - ink / 2, `${title}: centred`, 0.1);
      }
    }
    resize(W, H, 1);
  });

  test('the title comes up out of the first shot and goes before it ends; the place line under it, later', () => {
    const film = playing({ shots: [{ at: 0, d: 6.5, title: true }, { at: 6.5, d: 9, credits: true }] });
    for (const t of [0, 1, 1.1, 1.5, 2, 2.4, 2.9, 4, 5.3, 5.8, 6.3, 6.4, 8]) {
      const A = ss(1.1, 2.4, t) * (1 - ss(6.5 - 1.2, 6.5 - 0.2, t));
      const out = frame(film, t);
      const c = drew('COLD AIR', out), p = drew('Over the northern range', out);
      if (A < 0.004) assert.equal(c, undefined, `title at ${t}`);
      else near(c.a, A, `title strength at ${t}`, 1e-9);
      const P = 0.85 * A * ss(1.9, 2.9, t);
      if (P < 0.004) assert.equal(p, undefined, `place at ${t}`);
      else {
        near(p.a, P, `place strength at ${t}`, 1e-9);
        near(p.y - c.y, 1.15 * size(c), `place 1.15 sizes below at ${t}`, 0.01);
        assert.equal(p.font, `400 ${Math.floor(0.24 * U * 8) / 8}px Jost, Futura, "Century Gothic", sans-serif`);
        near(p.ls, 0.03 * U, 'place spacing', 1 / 16);
      }
    }
  });

  test('the credits over their shot: names, victories (none without kills), the date; row by row in, all out at the end', () => {
    const date = new Date(filmOf().date).toLocaleDateString(undefined, { day: 'numeric', month: 'long', year: 'numeric' });
    const CASES = [
      // [count, rows as [heading, value]]
      [3, [['Flown by', 'Skarvel One, Wren'], ['Victories', '3'], ['', date]]],
      [1, [['Flown by', 'Skarvel One, Wren'], ['Victory', '1'], ['', date]]],
      [0, [['Flown by', 'Skarvel One, Wren'], ['', date]]],
      [NaN, [['Flown by', 'Skarvel One, Wren'], ['', date]]],
    ];
    const look = 'golden', bar = barOf(look), x0 = 0.08 * W;
    for (const [count, rows] of CASES) {
      const film = playing({ count }, look);
      // All rows up: 12 s in, the shot 8 s long.
      const out = frame(film, 12 + 4);
      assert.deepEqual(out.map((c) => c.t), rows.flat().filter(Boolean), `count ${count}`);
      assert.ok(!out.some((c) => /^Victor/.test(c.t)) || count > 0, `count ${count}: a victories row`);
      rows.forEach(([head, value], i) => {
        const y = H - bar - (1.9 - 0.44 * i) * U;
        const v = drew(value, out);
        near(v.y, y, `count ${count}: row ${i} height`);
        near(v.x, head ? x0 + 1.45 * U : x0, `count ${count}: row ${i} value at`);
        assert.ok(v.font.startsWith('500 ') && v.a === 1, `${value}: ${v.font} at ${v.a}`);
        near(size(v), 0.25 * U, `${value}: size`, 0.125);
        if (head) {
          const c = drew(head, out);
          assert.deepEqual([c.x, c.a, c.font.split(' ')[0]], [x0, 0.75, '400']);
          near(size(c), 0.2 * U, `${head}: size`, 0.125);
        }
      });
      // Row i fades in between 0.7 + 0.5 i and 1.6 + 0.5 i s into the shot; all fade over its last 0.9 s.
      for (const g0 of [0, 0.5, 0.8, 1.2, 1.7, 2.1, 2.6, 7.2, 7.6, 7.95, 8.2]) {
        const now = frame(film, 12 + g0);
        rows.forEach(([, value], i) => {
          const a = ss(0.7 + 0.5 * i, 1.6 + 0.5 * i, g0) * (1 - ss(8 - 0.9, 8, g0));
          const v = drew(value, now);
          if (a < 0.004) assert.equal(v, undefined, `${value} at ${g0}`);
          else near(v.a, a, `${value} at ${g0}`, 1e-9);
        });
      }
    }
    // No credits outside their shot, none in a film without a shot carrying them.
    assert.deepEqual(frame(playing(), 11).map((c) => c.t), []);
    assert.deepEqual(frame(playing({ shots: [{ at: 0, d: 8, title: true }] }), 14).map((c) => c.t), []);
  });

  test('names too many for the row shrink to fit its width', () => {
    const CASES = [
      // [names, window]
      [['Skarvel One', 'Wren', 'Kite', 'Osprey'], [W, H]],
      [Array.from({ length: 12 }, (_, i) => `Wingman number ${i + 1}`), [W, H]],
      [['Skarvel One', 'Wren', 'Kite', 'Osprey'], [320, 180]],
    ];
    for (const [names, [w, h]] of CASES) {
      resize(w, h, 1);
      const u = Math.min(w / 16, h / 9);
      const v = drew(names.join(', '), frame(playing({ names }), 16));
      assert.ok(v, names.join());
      assert.ok(v.x + inkWidth(v) <= w - 0.08 * w + 0.01, `${w}x${h} ${names.length} names: ends at ${v.x + inkWidth(v)} of ${w}`);
      assert.ok(size(v) <= 0.25 * u);
    }
    resize(W, H, 1);
  });

  test('the radio call reads as one line, a blank for every phrase mark, above the letterbox, shrunk to 0.86 of the width', () => {
    const CASES = [
      // [who, text, line]
      ['Ghost', 'Fox two', 'Ghost: Fox two'],
      ['Ghost', 'Fox|two', 'Ghost: Fox two'],
      ['Ghost', 'Splash|one|good kill', 'Ghost: Splash one good kill'],
      ['Ghost', 'a||b', 'Ghost: a  b'],
      ['Ghost', '|lead|', 'Ghost:  lead '],
      ['', 'Fox|three', 'Fox three'],
    ];
    const look = 'seventies', bar = barOf(look);
    for (const [who, text, want] of CASES) {
      const out = frame(playing({}, look), 10, { call: { who, text, a: 0.7 } });
      assert.deepEqual(out.map((c) => c.t), [want]);
      const c = out[0];
      assert.ok(!c.t.includes('|'));
      near(c.y, H - bar - 0.45 * U, 'above the letterbox');
      assert.equal(c.a, 0.7);
      assert.ok(c.font.startsWith('500 '));
      near(size(c), Math.max(14, 0.27 * U), 'size', 0.125);
      near(c.x + inkWidth(c) / 2, W / 2, 'centred', 0.1);
    }
    const long = 'Break right|break right|he is on you|'.repeat(4);
    const c = frame(playing({}, look), 10, { call: { who: 'Ghost', text: long, a: 1 } })[0];
    assert.ok(inkWidth(c) <= 0.86 * W + 0.01 && inkWidth(c) >= 0.84 * W, `a long call ${inkWidth(c)} wide`);
    // Small windows keep it readable: never under 14 px unless shrunk to fit.
    resize(320, 180, 1);
    assert.equal(size(frame(playing(), 10, { call: { who: 'Ghost', text: 'Fox two', a: 1 } })[0]), 14);
    resize(W, H, 1);
  });

  test('the help line above the bottom at max(13, 0.17 u), at 0.8 of its strength', () => {
    const help = 'Space pause   L change the look   C your own camera   Esc close';
    const CASES = [
      // [look, window, strength]
      ['large', [W, H], 1], ['seventies', [W, H], 0.5], ['noir', [320, 180], 1], ['golden', [900, 900], 0.25],
    ];
    for (const [look, [w, h], a] of CASES) {
      resize(w, h, 1);
      const u = Math.min(w / 16, h / 9), bar = Math.max(0, (h - w / LOOKS[look].bar) / 2);
      const c = drew(help, frame(playing({}, look), 10, { help, helpA: a }));
      near(c.y, h - Math.max(16, 0.45 * bar), `${look} ${w}x${h}: height`);
      near(c.a, 0.8 * a, 'strength', 1e-9);
      assert.ok(size(c) <= Math.max(13, 0.17 * u) && inkWidth(c) <= w, `${look} ${w}x${h}: ${size(c)} px, ${inkWidth(c)} wide`);
      if (inkWidth(c) < 0.9 * w) near(size(c), Math.max(13, 0.17 * u), 'its size', 0.125);
    }
    resize(W, H, 1);
  });

  test('nothing is drawn fainter than 0.004', () => {
    const CASES = [
      // [o, expected texts] at a time with no title or credits up
      [{ call: { who: 'a', text: 'b', a: 0.004 } }, ['a: b']],
      [{ call: { who: 'a', text: 'b', a: 0.0039 } }, []],
      [{ call: { who: 'a', text: 'b', a: NaN } }, []],
      [{ help: 'h', helpA: 0.005 } , ['h']],
      [{ help: 'h', helpA: 0.0049 }, []],
      [{ help: 'h', helpA: -1 }, []],
    ];
    for (const [o, want] of CASES) assert.deepEqual(frame(playing(), 10, o).map((c) => c.t), want, JSON.stringify(o));
    // Over a whole film, frame by frame.
    const film = playing();
    for (let t = 0; t < 21; t += 1 / 30) {
      for (const c of frame(film, t, { help: 'h', helpA: Math.max(0, 1 - t / 3), call: { who: 'w', text: 'x', a: Math.sin(t) } })) {
        assert.ok(c.a >= 0.004 && c.a <= 1, `"${c.t}" at ${t}: ${c.a}`);
      }
    }
  });

  test('hostile films: 10 kB texts, markup, phrase-mark runs, NaN, wrong types: no throw, plain bounded text', () => {
    const big = '<img src=x onerror=alert(1)>|'.repeat(360);
    const CASES = [
      { title: big, place: big, names: [big, big, big], count: 1e300, date: 8.64e15 + 1 },
      { title: '|||||', names: Array(100000).fill('<b>x</b>'), count: -4, date: NaN },
      { title: 42, place: {}, names: 'Wren', count: '3', date: 'today' },
      { title: null, names: [null, 7, { toString: () => assert.fail('a name was turned into text') }], shots: 'none' },
      { shots: [null, { at: NaN, d: NaN, credits: true }] },
      { shots: [{ at: 0, d: -5 }, { at: 1, d: Infinity, credits: true }] },
      { shots: [{ d: 1e308, title: true }], look: '__proto__' },
    ];
    const OPTS = [
      { call: { who: big, text: big, a: 1 }, help: big, helpA: 1 },
      { call: { who: 7, text: null, a: 1 }, help: 3, helpA: '1' },
      { call: 'Fox two', help: null, helpA: NaN },
      null,
    ];
    for (const o of CASES) for (const opts of OPTS) for (const t of [NaN, -Infinity, 0, 2.5, 3, 14, 16, Infinity, 1e12]) {
      const out = frame(playing(o), t, opts);
      assert.ok(g.calls.length < 40, `${g.calls.length} calls in a frame`);
      for (const c of out) {
        assert.equal(typeof c.t, 'string');
        assert.ok(c.t.length <= 260, `a line ${c.t.length} long`);
        assert.ok(Number.isFinite(c.x) && Number.isFinite(c.y) && Number.isFinite(size(c)) && Number.isFinite(c.ls), JSON.stringify({ ...c, t: c.t.slice(0, 20) }));
      }
    }
    for (const film of [null, undefined, 7, 'film', {}, { film: null }, { film: filmOf(), L: { bar: NaN } }]) {
      assert.doesNotThrow(() => titles.draw(film, 3, null));
    }
    // Measuring is done once per text, not each frame.
    g.calls.length = 0;
    for (let i = 0; i < 100; i++) titles.draw(playing(CASES[0]), 16, OPTS[0]);
    assert.ok(g.calls.filter((c) => c.op === 'measureText').length <= 8, 'measured again every frame');
  });
});
