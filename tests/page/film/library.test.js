// The film library over an in-memory database: keeping and trimming, the stored
// form of the data, loading back (broken entries too), the films tab's rows with
// Delete's second click, and the capture's pictures.
import { test, describe, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { IDBFactory } from 'fake-indexeddb';
import { kill, log } from './story-fixture.js';
import { plan } from '../../../page/scripts/film/story.js';
import { lay } from '../../../page/scripts/film/story-lay.js';
import {
  KEEP, TEXT, keep, list, drop, load, change, rows, line, still, Camera_,
} from '../../../page/scripts/film/library.js';
import { captureSize, TYPES } from '../../../page/scripts/film/capture.js';
import { page, recorderFor, Track } from './library-fixture.js';

const DAY = 86400000;
const DATE0 = Date.UTC(2026, 2, 14, 12);
const POSTER = 'data:image/jpeg;base64,AAAA';

// A small film as the editor makes it: two shots on one moment.
function tiny(i, o = {}) {
  const date = DATE0 + i * DAY;
  return {
    v: 1, id: 'f' + date.toString(36), date, seed: 5, kind: 'hunt', look: 'cold', bpm: 60, key: 0, mode: 'epic',
    title: `Film ${i}`, place: 'The canyon', names: ['Skarvel One'], count: 1, sky: 'day', me: 1,
    cast: new Map([[1, { name: 'Skarvel One', foe: false }]]),
    shots: [
      { act: 'open', n: 'drift', m: 0, t: 1.5, b: 8, sp: 0.6, title: true },
      { act: 'end', n: 'crane', m: 0, t: 2, b: 8, sp: 0.45, credits: true },
    ],
    moments: [{ kind: 'kill', t: 2, vic: 2, by: 1, me: 1, f: [{ t: 1, p: [], m: [] }, { t: 3, p: [], m: [] }], e: [] }],
    calls: [], len: 16, blows: [],
    ...o,
  };
}

// A film planned from a fight: a gun kill at 30 s.
const planned = () => plan(log([kill(30)]), { seed: 7 });

// Bounded waiting for the database's own turns: fails with the stage's name.
async function until(cond, what, turns = 2000) {
  for (let i = 0; i < turns; i++) {
    if (cond()) return;
    await new Promise((r) => setImmediate(r));
  }
  assert.fail(`timed out: ${what}`);
}

// Writes entries straight into the store, as some other page (or a fault) left them.
async function raw(...entries) {
  await list();
  const d = await new Promise((ok, no) => {
    const r = globalThis.indexedDB.open('skarvel-films', 1);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => no(r.error);
  });
  await new Promise((ok, no) => {
    const tx = d.transaction('films', 'readwrite');
    for (const e of entries) tx.objectStore('films').put(e);
    tx.oncomplete = ok;
    tx.onabort = () => no(tx.error);
  });
  d.close();
}

// Runs fn with a global replaced (undefined deletes it), then puts it back.
async function without(name, fn) {
  const was = Object.getOwnPropertyDescriptor(globalThis, name);
  Object.defineProperty(globalThis, name, { value: undefined, configurable: true, writable: true });
  try { return await fn(); } finally {
    if (was) Object.defineProperty(globalThis, name, was); else delete globalThis[name];
  }
}

let P;
beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
  P = page();
  globalThis.document = P.doc;
});
afterEach(() => {
  delete globalThis.indexedDB;
  delete globalThis.document;
});

describe('keeping', () => {
  test('the 25th film deletes the oldest, kept in any order; the list is newest first', async () => {
    const order = [3, 17, 0, 24, 9, 12, 1, 22, 5, 14, 7, 19, 2, 11, 20, 8, 16, 4, 23, 10, 13, 6, 21, 15, 18];
    for (const i of order.slice(0, KEEP)) assert.ok(await keep(tiny(i)), `film ${i} kept`);
    assert.equal((await list()).length, KEEP);
    const e = await keep(tiny(order[KEEP]));
    assert.equal(e.title, 'Film 18');
    const l = await list();
    assert.deepEqual(l.map((x) => x.title), Array.from({ length: KEEP }, (_, k) => `Film ${24 - k}`));
    assert.equal(await load(tiny(0).id), null, 'the oldest is gone');
    // A film older than all the kept ones is trimmed at once.
    assert.equal(await keep(tiny(-1)), null);
    assert.equal((await list()).length, KEEP);
  });

  test('an entry holds the film\'s id, title, date, look, length and poster; the data has no poster', async () => {
    const f = tiny(2, { poster: POSTER, title: 'Snow, Falling', len: 33.3 });
    const e = await keep(f);
    const [got] = await list();
    for (const x of [e, got]) {
      assert.deepEqual({ id: x.id, title: x.title, date: x.date, look: x.look, len: x.len, poster: x.poster, gz: x.gz },
        { id: f.id, title: 'Snow, Falling', date: f.date, look: 'cold', len: 33.3, poster: POSTER, gz: true });
      assert.ok(x.data instanceof Blob);
    }
    assert.equal(f.poster, POSTER, 'the film itself keeps its poster');
    const back = await load(f.id);
    assert.equal(back.poster, POSTER, 'the poster comes from the entry');
    const text = await new Response(got.data.stream().pipeThrough(new DecompressionStream('gzip'))).text();
    assert.ok(!text.includes('poster'));
  });

  test('without compression streams the data is plain JSON, gz false, and loads back the same', async () => {
    const f = planned();
    assert.ok(f && f.shots.length > 3, 'a film was planned');
    const zipped = await keep(f);
    assert.equal(zipped.gz, true);
    const plainFilm = { ...f, id: 'fplain', date: f.date + 1 };
    const plain = await without('CompressionStream', () => keep(plainFilm));
    assert.equal(plain.gz, false);
    const text = await plain.data.text();
    assert.equal(JSON.parse(text).title, f.title, 'stored as JSON text');
    assert.ok(zipped.data.size < text.length / 2, `compressed ${zipped.data.size} of ${text.length}`);
    const a = await load(zipped.id), b = await load('fplain');
    assert.ok(a && b);
    b.id = a.id; b.date = a.date;
    assert.deepEqual(b, a);
    // A plain entry still loads where the page has no streams at all.
    const c = await without('DecompressionStream', () => load('fplain'));
    assert.equal(c.title, f.title);
  });

  test('a kept film plays as it was: the same shots and screen times as the planned one', async () => {
    const f = planned();
    await keep(f);
    const back = await load(f.id);
    assert.equal(back.shots.length, f.shots.length);
    assert.equal(back.len.toFixed(3), f.len.toFixed(3));
    for (let i = 0; i < f.shots.length; i++) {
      const s = f.shots[i], t = back.shots[i];
      assert.deepEqual([t.act, t.n, t.m, t.b], [s.act, s.n, s.m, s.b], `shot ${i}`);
      assert.ok(Math.abs(t.at - s.at) < 1e-3 && Math.abs(t.t - s.t) < 1e-4, `shot ${i} timing`);
    }
    assert.equal(back.moments[0].f.length, f.moments[0].f.length);
    assert.deepEqual(back.blows.map((x) => x.lv), f.blows.map((x) => x.lv));
    const cast = back.cast;
    assert.equal(cast['1'].name, 'Skarvel One', 'the cast comes back as an object keyed by id');
  });

  test('every number is stored to 4 decimals; not-finite ones as null', async () => {
    const cases = [
      ['seed', 1.23456789, 1.2346],
      ['len', 12345.67891, 12345.6789],
      ['key', -0.00004, 0],
      ['count', -2.00005, -2],
      ['bpm', 1e20, 1e20],
      ['sky', NaN, null],
      ['me', -Infinity, null],
    ];
    const f = tiny(1, Object.fromEntries(cases.map(([k, v]) => [k, v])));
    f.moments[0].f[0].p = [[1, 0.123456, 2.99999, new Float32Array([0.5, 0.33333334])]];
    f.cast = new Map([[7, { name: 'X', hp: 3.14159265 }], ['__proto__', { name: 'Odd', x: 0.99999 }]]);
    await without('CompressionStream', () => keep(f));
    const [e] = await list();
    const j = JSON.parse(await e.data.text());
    assert.deepEqual(Object.fromEntries(cases.map(([k]) => [k, j[k]])), Object.fromEntries(cases.map(([k, , w]) => [k, w])));
    assert.deepEqual(j.moments[0].f[0].p, [[1, 0.1235, 3, [0.5, 0.3333]]]);
    assert.equal(j.cast['7'].hp, 3.1416);
    assert.ok(Object.prototype.hasOwnProperty.call(j.cast, '__proto__'));
    assert.equal(j.cast.__proto__.x, 1);
    assert.equal(f.seed, 1.23456789, 'the film itself is not changed');
  });

  test('a database that refuses blobs keeps the text or the bytes instead', async () => {
    const { IDBObjectStore } = await import('fake-indexeddb');
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (v, ...rest) {
      if (v && v.data instanceof Blob) throw new DOMException('no blobs here', 'DataCloneError');
      return put.call(this, v, ...rest);
    };
    try {
      const a = tiny(1), b = tiny(2);
      assert.ok(await keep(a));
      assert.ok(await without('CompressionStream', () => keep(b)));
      const [eb, ea] = await list();
      assert.ok(ea.data instanceof ArrayBuffer && ea.gz);
      assert.ok(typeof eb.data === 'string' && !eb.gz);
      assert.equal((await load(a.id)).title, 'Film 1');
      assert.equal((await load(b.id)).title, 'Film 2');
    } finally {
      IDBObjectStore.prototype.put = put;
    }
  });
});

describe('changing, dropping, loading', () => {
  test('change merges fields into the entry, never moves it, never makes one', async () => {
    const f = tiny(1, { poster: null });
    await keep(f);
    assert.equal(await change(f.id, { look: 'noir' }), true);
    assert.equal(await change(f.id, { poster: POSTER, id: 'elsewhere' }), true);
    const [e] = await list();
    assert.deepEqual([e.id, e.title, e.look, e.poster, e.len, e.gz], [f.id, 'Film 1', 'noir', POSTER, 16, true]);
    const back = await load(f.id);
    assert.deepEqual([back.look, back.poster], ['noir', POSTER]);
    assert.equal(await change('fnothing', { look: 'noir' }), false);
    for (const bad of [[null, {}], [f.id, null], [f.id, 'look']]) assert.equal(await change(...bad), false);
    assert.deepEqual((await list()).map((x) => x.id), [f.id]);
  });

  test('drop deletes one film; a missing one is no fault', async () => {
    await keep(tiny(1));
    await keep(tiny(2));
    assert.equal(await drop(tiny(1).id), true);
    assert.equal(await drop('fnothing'), true);
    assert.deepEqual((await list()).map((x) => x.title), ['Film 2']);
  });

  test('a broken entry loads as null, never a throw', async () => {
    const gz = async (s) => new Response(new Blob([s]).stream().pipeThrough(new CompressionStream('gzip'))).blob();
    const good = JSON.stringify(tiny(1));
    const zipped = await gz(good);
    const cases = [
      ['plain bytes marked gzip', { gz: true, data: new Blob([good]) }],
      ['cut-off gzip', { gz: true, data: zipped.slice(0, zipped.size - 9) }],
      ['gzip of no JSON', { gz: true, data: await gz('{"v":1,') }],
      ['no JSON', { gz: false, data: '{"v": 1, "shots": [' }],
      ['NaN', { gz: false, data: '{"v": NaN}' }],
      ['version 2', { gz: false, data: JSON.stringify({ ...tiny(1), v: 2 }) }],
      ['version "1"', { gz: false, data: JSON.stringify({ ...tiny(1), v: '1' }) }],
      ['no version', { gz: true, data: await gz(JSON.stringify({ ...tiny(1), v: undefined })) }],
      ['null', { gz: false, data: 'null' }],
      ['a list', { gz: false, data: '[1]' }],
      ['no data', { gz: false }],
      ['a number for data', { gz: false, data: 5 }],
    ];
    await raw(...cases.map(([name, e]) => ({ id: name, title: name, date: 1, ...e })));
    for (const [name] of cases) assert.equal(await load(name), null, name);
    assert.equal(await load('fnothing'), null);
    assert.equal(await load(7), null);
    // The sound one beside them loads.
    await raw({ id: 'sound', gz: true, data: zipped, look: 'noir', poster: 'javascript:alert(1)' });
    const f = await load('sound');
    assert.deepEqual([f.title, f.look, f.poster, f.len], ['Film 1', 'noir', null, 16]);
  });

  test('a stored film with wild shots is laid out again: only the sound shots play', async () => {
    const f = tiny(1);
    f.shots.push({ act: 'hit', n: 'nowhere', m: 0, t: 1, b: 4, sp: 1 }, { act: 'hit', n: 'drift', m: 9, t: 1, b: 4, sp: 1 }, null);
    f.len = 999;
    await keep(f);
    const back = await load(f.id);
    assert.deepEqual(back.shots.map((s) => [s.n, s.at, s.d]), [['drift', 0, 8], ['crane', 8, 8]]);
    assert.equal(back.len, 16);
    assert.deepEqual(back, lay(JSON.parse(JSON.stringify({ ...back }))), 'laying out again changes nothing');
  });

  test('without a database nothing throws: keep and load give null, list nothing', async () => {
    const forbidden = { get() { throw new DOMException('no', 'SecurityError'); }, configurable: true };
    for (const how of ['missing', 'forbidden', 'open throws']) {
      if (how === 'missing') delete globalThis.indexedDB;
      if (how === 'forbidden') Object.defineProperty(globalThis, 'indexedDB', forbidden);
      if (how === 'open throws') globalThis.indexedDB = { open() { throw new Error('denied'); } };
      assert.equal(await keep(tiny(1)), null, how);
      assert.deepEqual(await list(), [], how);
      assert.equal(await load(tiny(1).id), null, how);
      assert.equal(await change(tiny(1).id, { look: 'x' }), false, how);
      assert.equal(await drop(tiny(1).id), false, how);
      delete globalThis.indexedDB;
    }
  });
});

describe('the films tab', () => {
  const rowsOf = () => P.els.flist.kids;
  const parts = (r) => ({
    img: r.all('img')[0], title: r.all('b')[0].textContent, line: r.all('small')[0].textContent,
    buttons: r.all('button').map((b) => b.textContent),
  });

  test('no films: the note says how one starts, the list is empty', async () => {
    assert.equal(await rows(() => {}), 0);
    assert.equal(P.els.fnone.textContent, 'No films yet. Win a fight and yours starts here.');
    assert.equal(P.els.fnone.hidden, false);
    assert.equal(rowsOf().length, 0);
  });

  test('a database that cannot be used says so in the note', async () => {
    for (const broken of [undefined, { open() { throw new Error('denied'); } }]) {
      globalThis.indexedDB = broken;
      assert.equal(await rows(() => {}), 0);
      assert.equal(P.els.fnone.textContent, "This browser isn't letting the game keep films, so they only play once.");
      assert.equal(P.els.fnone.hidden, false);
    }
  });

  test('one row per film, newest first: poster, bold title, date and seconds, three buttons', async () => {
    await keep(tiny(1, { poster: POSTER, len: 32.6 }));
    await keep(tiny(3, { title: 'Snow, Falling', len: 20.2 }));
    assert.equal(await rows(() => {}), 2);
    assert.equal(P.els.fnone.hidden, true);
    const [a, b] = rowsOf().map(parts);
    const day = (i) => new Date(DATE0 + i * DAY).toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
    assert.deepEqual([a.title, a.line, a.buttons], ['Snow, Falling', `${day(3)}, 20 seconds`, ['Watch', 'Make video', 'Delete']]);
    assert.deepEqual([b.title, b.line], ['Film 1', `${day(1)}, 33 seconds`]);
    assert.match(b.line, /1[56]/, 'the day of the month is in the line');
    assert.deepEqual([b.img.alt, b.img.src, b.img.hidden], ['', POSTER, false]);
    assert.deepEqual([a.img.alt, a.img.src, a.img.hidden], ['', undefined, true], 'no poster yet: no picture');
  });

  test('Watch and Make video call the action with the film\'s id; a throwing action stops nothing', async () => {
    await keep(tiny(1));
    const calls = [];
    await rows((what, id) => { calls.push([what, id]); throw new Error('the player\'s own fault'); });
    const r = rowsOf()[0];
    const err = mock.method(console, 'error', () => {});
    try {
      r.button('Watch').click();
      r.button('Make video').click();
    } finally {
      err.mock.restore();
    }
    assert.deepEqual(calls, [['watch', tiny(1).id], ['video', tiny(1).id]]);
  });

  test('Delete asks once more for 3.5 s, then a second click deletes and refreshes', async () => {
    await keep(tiny(1));
    await keep(tiny(2));
    await rows(() => {});
    mock.timers.enable({ apis: ['setTimeout'] });
    try {
      const del = () => rowsOf()[0].all('button')[2];
      const b = del();
      b.click();
      assert.equal(b.textContent, 'Delete for good?');
      mock.timers.tick(3499);
      assert.equal(b.textContent, 'Delete for good?');
      mock.timers.tick(1);
      assert.equal(b.textContent, 'Delete', 'back after 3.5 s');
      mock.timers.tick(60000);
      assert.equal((await list()).length, 2, 'one click deletes nothing');
      b.click();
      mock.timers.tick(3400);
      b.click();
      await until(() => rowsOf().length === 1, 'the list refreshed after deleting');
      assert.deepEqual(rowsOf().map((r) => parts(r).title), ['Film 1']);
      assert.deepEqual((await list()).map((x) => x.title), ['Film 1']);
      // The new row's Delete starts unarmed.
      assert.equal(del().textContent, 'Delete');
      del().click();
      del().click();
      await until(() => rowsOf().length === 0, 'the last film deleted');
      assert.equal(P.els.fnone.hidden, false);
      assert.equal(P.els.fnone.textContent, TEXT.none);
    } finally {
      mock.timers.reset();
    }
  });

  test('hostile titles and entries: text only, cut to a line, no throw', async () => {
    const markup = '<img src=x onerror="alert(1)"><b>hi</b>&amp;';
    const long = 'W'.repeat(10240);
    await keep(tiny(1, { title: markup }));
    await keep(tiny(2, { title: long }));
    await keep(tiny(3, { title: 'ÅÆ😀'.repeat(60) }));
    await raw(
      { id: 'nan', title: 5, date: NaN, len: NaN, poster: 'javascript:alert(1)', gz: false, data: '{"v":NaN}' },
      { id: 'bare' },
    );
    assert.equal(await rows(() => {}), 5);
    const got = rowsOf().map(parts);
    assert.equal(Array.from(got[0].title).length, 80, 'a long title is cut to a line of characters');
    assert.ok(got[0].title.startsWith('ÅÆ😀') && got[0].title.endsWith('…') && !got[0].title.includes('\uFFFD'));
    assert.equal(got[1].title, 'W'.repeat(79) + '…');
    assert.equal(got[2].title, markup, 'markup stays text');
    const tags = new Set(P.made.map((n) => n.tagName));
    assert.deepEqual([...tags].sort(), ['B', 'BUTTON', 'DIV', 'IMG', 'SMALL']);
    assert.equal(P.made.filter((n) => n.tagName === 'IMG').length, 5, 'one picture a row, none from a title');
    const nan = got.find((r) => r.title === '' && r.img.src === undefined && r.line === '0 seconds');
    assert.ok(nan, 'the NaN entry shows no date and 0 seconds');
    assert.ok(!got.some((r) => /NaN|Invalid/.test(r.line)));
    assert.equal(await load('nan'), null);
    assert.equal(await load('bare'), null);
    // Kept, a 10 kB title stays whole in the film.
    assert.equal((await load(tiny(2).id)).title, long);
  });

  test('the date line: day and short month, a comma, the rounded seconds', () => {
    const d = Date.UTC(2026, 6, 4, 12);
    const day = new Date(d).toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
    const table = [
      [{ date: d, len: 33.49 }, `${day}, 33 seconds`],
      [{ date: d, len: 33.5 }, `${day}, 34 seconds`],
      [{ date: d, len: -4 }, `${day}, 0 seconds`],
      [{ date: NaN, len: 12 }, '12 seconds'],
      [{ date: '2026-07-04', len: 12 }, '12 seconds'],
      [{ date: 8.64e15 + 1, len: 12 }, '12 seconds'],
      [{ date: d }, `${day}, 0 seconds`],
    ];
    for (const [e, want] of table) assert.equal(line(e), want, JSON.stringify(e));
  });
});

describe('pictures', () => {
  test('the poster covers 480 × 270 from the game and the titles, centred, JPEG at 0.72', () => {
    const table = [
      [1280, 720, { x: 0, y: 0, w: 480, h: 270 }],
      [1000, 1000, { x: 0, y: -105, w: 480, h: 480 }],
      [800, 200, { x: -300, y: 0, w: 1080, h: 270 }],
    ];
    for (const [w, h, want] of table) {
      P.els.gl.width = w;
      P.els.gl.height = h;
      const over = { width: w, height: h };
      const url = still(P.els.gl, over);
      assert.equal(url, 'data:image/jpeg;q=0.72;480x270');
      const c = P.made.at(-1);
      const [a, b] = c.ctx.draws;
      assert.equal(a.src, P.els.gl);
      assert.equal(b.src, over);
      for (const d of [a, b]) assert.deepEqual({ x: d.x, y: d.y, w: d.w, h: d.h }, want, `${w}×${h}`);
    }
    P.els.gl.width = 0;
    assert.equal(still(P.els.gl, null), null, 'a 0-wide game gives no poster');
    assert.equal(still(null, null), null);
  });

  test('the capture size: at most 1920 wide, even sides, at least 2 × 2', () => {
    const table = [
      [[1280, 720], [1280, 720]],
      [[3840, 2160], [1920, 1080]],
      [[1921, 1081], [1920, 1080]],
      [[801, 451], [802, 452]],
      [[0, 0], [2, 2]],
      [[0, 500], [2, 500]],
      [[1, 1], [2, 2]],
      [[NaN, -5], [2, 2]],
      [[undefined, Infinity], [2, 2]],
    ];
    for (const [[w, h], [ew, eh]] of table) {
      const s = captureSize(w, h);
      assert.deepEqual([s.w, s.h], [ew, eh], `${w} × ${h}`);
    }
  });

  test('the video type is the first the recorder supports, in order; none without one', async () => {
    const table = [
      [TYPES, TYPES[0]],
      [TYPES.slice(1), TYPES[1]],
      [['video/mp4', 'video/webm'], 'video/webm'],
      [['video/mp4;codecs=avc1.42E01F,mp4a.40.2', 'video/webm;codecs=vp9,opus'], 'video/mp4;codecs=avc1.42E01F,mp4a.40.2'],
      [['video/mp4'], 'video/mp4'],
      [['video/ogg'], ''],
    ];
    for (const [ok, want] of table) {
      globalThis.MediaRecorder = recorderFor(ok);
      assert.equal(Camera_.type, want, ok.join(' '));
    }
    delete globalThis.MediaRecorder;
    assert.equal(Camera_.type, '');
    assert.throws(() => new Camera_({ src: P.els.gl, over: null, sound: null }));
  });

  test('a capture from a 0-wide window records a 2 × 2 picture and gives the video', async () => {
    globalThis.MediaRecorder = recorderFor(['video/webm']);
    try {
      P.els.gl.width = 0;
      const cam = new Camera_({ src: P.els.gl, over: null, sound: null });
      assert.deepEqual([cam.canvas.width, cam.canvas.height], [2, 720]);
      assert.deepEqual(cam.canvas.opts, { alpha: false });
      cam.frame();
      assert.equal(cam.canvas.ctx.draws.length, 0, 'nothing to copy from a 0-wide game');
      const blob = await cam.stop();
      assert.equal(blob.type, 'video/webm');
      assert.equal(await blob.text(), 'chunk0chunk1');
      assert.equal(await cam.stop(), blob, 'stopping twice gives the same video');
    } finally {
      delete globalThis.MediaRecorder;
    }
  });

  test('recording: the picture and titles scaled, the mix tapped before the master and let go on stop', async () => {
    const R = recorderFor([TYPES[3]]);
    globalThis.MediaRecorder = R;
    const links = [];
    const dest = { stream: { getAudioTracks: () => [new Track('audio')] } };
    const mix = { connect: (d) => links.push(['on', d]), disconnect: (d) => links.push(['off', d]) };
    const C = { state: 'running', createMediaStreamDestination: () => dest };
    try {
      P.els.gl.width = 2560;
      P.els.gl.height = 1440;
      const over = { width: 2560, height: 1440 };
      const cam = new Camera_({ src: P.els.gl, over, sound: { C, mix } });
      assert.deepEqual([cam.canvas.width, cam.canvas.height], [1920, 1080]);
      const rec = R.made[0];
      assert.deepEqual(rec.opts, { mimeType: TYPES[3], videoBitsPerSecond: 14e6, audioBitsPerSecond: 192e3 });
      assert.equal(rec.ms, 1000);
      assert.equal(rec.stream.fps, 60);
      assert.deepEqual(rec.stream.tracks.map((t) => t.kind), ['video', 'audio']);
      cam.frame();
      const d = cam.canvas.ctx.draws.slice(-2);
      assert.deepEqual(d.map((x) => [x.src === over, x.x, x.y, x.w, x.h]), [[false, 0, 0, 1920, 1080], [true, 0, 0, 1920, 1080]]);
      await cam.stop();
      assert.deepEqual(links, [['on', dest], ['off', dest]]);
      // Sound not running: the video has no sound track and the mix is left alone.
      links.length = 0;
      const quiet = new Camera_({ src: P.els.gl, over: null, sound: { C: { ...C, state: 'suspended' }, mix } });
      assert.deepEqual(R.made[1].stream.tracks.map((t) => t.kind), ['video']);
      await quiet.stop();
      assert.deepEqual(links, []);
      // A recorder that refuses to start lets the mix and the picture go again.
      R.prototype.start = () => { throw new Error('refused'); };
      assert.throws(() => new Camera_({ src: P.els.gl, over: null, sound: { C, mix } }), /refused/);
      assert.deepEqual(links, [['on', dest], ['off', dest]]);
      assert.ok(R.made[2].stream.tracks.every((t) => t.stopped), 'every track stopped');
    } finally {
      delete globalThis.MediaRecorder;
    }
  });
});
