// The film plug-in's decisions, headless: the replay's question is answered only with
// a film that was planned and begun; a recording waits for the music, starts the film
// over and ends as a video waiting to be saved under its file name; the save runs once
// at a time, through the host's downloads or a download link, and says how it went.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fight, ctx } from '../features/fight.js';
import { filmOf as fixtureFilm } from './director-fixture.js';
import { S, rec, store } from '../../../page/scripts/core/state.js';
import { ask } from '../../../page/scripts/core/plug.js';
import { Film } from '../../../page/scripts/film/director.js';
import { worth } from '../../../page/scripts/film/journal.js';
import { st, begin, lastFilm, helpLine, HELP_LINES, actions } from '../../../page/scripts/film/index.js';
import * as vid from '../../../page/scripts/film/export.js';
import { FakeStorage, installStorage } from '../fixtures/storage.js';

installStorage(new FakeStorage());

const DT = 1 / 60;
const BOUND = { timeout: 120000 };  // no case may hang the run

// A page of the few elements the plug-in writes to, and a recorder that keeps what it
// is handed (one chunk of `size` bytes when stopped).
function page({ size = 3 * 1024 * 1024 } = {}) {
  const els = {};
  for (const id of ['fmsg', 'fsave', 'ofilm', 'fnone', 'flist']) {
    els[id] = { id, textContent: '', hidden: id === 'fsave' || id === 'ofilm', focused: 0, focus() { this.focused++; } };
  }
  const clicks = [];
  const canvas = () => ({
    width: 0, height: 0, drawn: 0,
    // A 2D context that takes any call; only the pictures copied are counted.
    getContext() {
      const c = this;
      return new Proxy({}, { get: (o, k) => (k === 'drawImage' ? () => { c.drawn++; } : k in o ? o[k] : () => {}), set: (o, k, v) => { o[k] = v; return true; } });
    },
    captureStream() { this.streamed = true; return { tracks: [], addTrack(t) { this.tracks.push(t); }, getTracks() { return this.tracks; }, getAudioTracks() { return []; } }; },
  });
  const doc = {
    els, clicks, canvases: [],
    getElementById: (id) => (id === 'gl' ? doc.gl : els[id] || null),
    createElement(tag) {
      if (tag === 'canvas') { const c = canvas(); doc.canvases.push(c); return c; }
      return { tag, click() { clicks.push({ href: this.href, download: this.download }); }, remove() {} };
    },
    body: { appendChild() {} },
    gl: Object.assign(canvas(), { width: 640, height: 360 }),
  };
  class Recorder {
    static isTypeSupported(t) { return t === 'video/webm;codecs=vp9,opus'; }
    constructor(stream, o) { this.mimeType = o.mimeType; this.state = 'inactive'; Recorder.made.push(this); }
    start() { this.state = 'recording'; }
    stop() {
      this.state = 'inactive';
      this.ondataavailable({ data: new Blob([new Uint8Array(size)]) });
      queueMicrotask(() => this.onstop && this.onstop());
    }
  }
  Recorder.made = [];
  globalThis.document = doc;
  globalThis.MediaRecorder = Recorder;
  // Music can be rendered here, so a recording waits for it.
  globalThis.OfflineAudioContext = class {};
  return { doc, els, Recorder };
}

function unpage() {
  delete globalThis.document;
  delete globalThis.MediaRecorder;
  delete globalThis.OfflineAudioContext;
  delete globalThis.window;
  delete globalThis.claude;
  vid.forgetHost();
  vid.out.ready = null;
  st.rec = null;
  st.poster = null;
}

const settle = () => new Promise((r) => setImmediate(r));

test('the replay\'s question after a fight: a film only when one is planned and begun', BOUND, async (t) => {
  const cases = [
    { name: 'nothing worth a film', prep: () => { fight({ missile: false }); while (worth()) ask('film', ctx()); }, film: false },
    {
      // The log holds kills, but their footage cannot be filmed: the plan gives nothing.
      name: 'worth a film, nothing planned',
      prep: () => { fight(); for (const f of rec.f) f.t = NaN; },
      film: false,
    },
    { name: 'a fight worth a film', prep: () => fight(), film: true },
  ];
  for (const c of cases) {
    c.prep();
    const before = lastFilm();
    const a = ask('film', ctx());
    if (!c.film) {
      assert.equal(a, undefined, `${c.name}: no answer, so the plain replay plays`);
      assert.equal(lastFilm(), before, `${c.name}: no film remembered`);
      assert.equal(worth(), false, `${c.name}: the log is taken`);
      continue;
    }
    assert.ok(a instanceof Film && !a.done && !a.kept, `${c.name}: a film that plays, not kept`);
    assert.equal(a.film, lastFilm(), `${c.name}: remembered as the film just made`);
    assert.equal(store.get('look0', ''), a.film.look, `${c.name}: its look avoided next time`);
    assert.equal(store.get('open0', ''), a.film.shots[0].n, `${c.name}: its opening avoided next time`);
    assert.equal(st.poster && st.poster.f, a, `${c.name}: a poster is due`);
    a.dispose();
  }
  unpage();
});

test('the help line: kept or not, keyboard or gamepad', BOUND, async () => {
  const { pad } = await import('../../../page/scripts/ui/pad.js');
  const was = pad.on;
  const cases = [
    [false, false, HELP_LINES.keys.made, 'Space skip   L change the look   C your own camera'],
    [false, true, HELP_LINES.keys.kept, 'Space pause   L change the look   C your own camera   Esc close'],
    [true, false, HELP_LINES.pad.made, 'A skip   X change the look   Y your own camera'],
    [true, true, HELP_LINES.pad.kept, 'A pause   X change the look   Y your own camera   B close'],
  ];
  for (const [on, kept, line, text] of cases) {
    pad.on = on;
    assert.equal(helpLine({ kept }), line);
    assert.equal(line, text);
  }
  pad.on = was;
});

test('file names and the ready message: punctuation out of the name, kept in the message', BOUND, () => {
  const mp4 = 'video/mp4;codecs=avc1.64002A,mp4a.40.2', webm = 'video/webm;codecs=vp9,opus';
  const cases = [
    ['Snow, Falling', mp4, 'Skarvel Snow Falling.mp4'],
    ['Snow, Falling', webm, 'Skarvel Snow Falling.webm'],
    ['Snow, Falling', 'video/mp4', 'Skarvel Snow Falling.mp4'],
    ['', webm, 'Skarvel.webm'],
    ['<img src=x onerror=alert(1)>', webm, 'Skarvel img srcx onerroralert1.webm'],
    ['Ünder_the Ice!', mp4, 'Skarvel nder_the Ice.mp4'],
    ['..|||..', mp4, 'Skarvel.mp4'],
  ];
  for (const [title, type, name] of cases) assert.equal(vid.fileName(title, type), name, JSON.stringify(title));
  // A 10 kB title is cut so that the shell, which keeps 90 characters, keeps the extension.
  const long = vid.fileName('A'.repeat(10000), mp4);
  assert.ok(long.length <= 90 && long.endsWith('A.mp4') && long.startsWith('Skarvel A'), long);

  const sizes = [['Snow, Falling', 3.4 * 1048576, '"Snow, Falling" is ready, 3 MB.'], ['x', 0, '"x" is ready, 1 MB.'],
    ['x', 1.6 * 1048576, '"x" is ready, 2 MB.'], ['x', NaN, '"x" is ready, 1 MB.']];
  for (const [title, bytes, text] of sizes) assert.equal(vid.readyText(title, bytes), text);
});

// The scores a recording may meet: one that flags itself ready, one that renders
// ahead and settles `done` with the music, one whose rendering fails (no music: the
// recording starts anyway).
const SCORES = [
  { name: 'a score that flags itself ready', make: () => ({ ready: false }), finish: (s) => { s.ready = true; } },
  { name: 'a score rendered ahead', make: () => { const s = { ready: 9 }; s.done = new Promise((r) => { s.end = r; }); return s; }, finish: async (s) => { s.ready = 1e9; s.end({}); await settle(); } },
  { name: 'a score that fails', make: () => { const s = { ready: 0 }; s.done = new Promise((r, no) => { s.end = no; }); return s; }, finish: async (s) => { s.end(new Error('no offline audio')); await settle(); } },
];

test('a recording waits for the music, starts the film over, and ends as a video waiting to be saved', BOUND, async () => {
  for (const c of SCORES) {
    // The film's aircraft are built first: the page stand-in below has no real canvas.
    const film = fixtureFilm({ one: true, film: { title: 'Snow, Falling' } });
    film.calls = [{ at: 0.5, who: 'Skarvel One', text: 'Guns guns guns' }];
    const f = begin(ctx(), film, { kept: true, record: true });
    const { els, doc, Recorder } = page();
    try {
      assert.ok(f && st.rec && st.rec.f === f, c.name);
      // A score still rendering: the film plays on, nothing is captured.
      const score = Object.assign(c.make(), { play() {}, sync() {}, seek() {}, fade() {}, dispose() {}, restarted: 0, restart() { this.restarted++; } });
      f.score = score;
      S.rep = f; S.mode = 'replay';
      for (let i = 0; i < 120; i++) { f.step(DT); ask('drawn'); }
      await settle();
      ask('drawn');
      assert.ok(f.time > 1.9 && f.spoken === 1 && f.saying, `${c.name}: the film played on and the call is on screen`);
      assert.equal(Recorder.made.length, 0, `${c.name}: nothing recorded before the music`);
      // The music is ready: back to the start (time, shot, radio, music), then captured.
      await c.finish(score);
      ask('drawn');
      assert.deepEqual([f.time, f.shotI, f.spoken, f.saying, score.restarted], [0, 0, 0, null, 1], c.name);
      assert.equal(Recorder.made.length, 1, c.name);
      assert.equal(Recorder.made[0].mimeType, 'video/webm;codecs=vp9,opus');
      const cap = doc.canvases.find((x) => x.streamed);
      const drawn0 = cap.drawn;
      for (let i = 0; i < 10; i++) { f.step(DT); ask('drawn'); }
      assert.ok(cap.drawn >= drawn0 + 10, `${c.name}: every drawn frame copied`);
      f.dispose();
      ask('filmOver', f);
      S.rep = null; S.mode = 'demo';
      await settle();
      assert.equal(els.fmsg.textContent, '"Snow, Falling" is ready, 3 MB.', c.name);
      assert.deepEqual([els.fsave.hidden, els.fsave.focused], [false, 1], c.name);
      assert.equal(vid.out.ready.name, 'Skarvel Snow Falling.webm');
      assert.equal(st.rec, null);
    } finally {
      f.dispose();
      S.rep = null; S.mode = 'demo';
      unpage();
    }
  }
});

test('saving: once at a time, through the host or a link, and what it says', BOUND, async (t) => {
  const blob = new Blob([new Uint8Array(10)], { type: 'video/webm' });
  const cases = [
    { name: 'saved by the host', host: 'ok', msg: vid.TEXT.saved, left: false },
    { name: 'declined', host: 'declined', msg: vid.TEXT.declined, left: true },
    { name: 'the host failed', host: 'fail', msg: vid.TEXT.failed, left: true },
    { name: 'no host: a download link', host: null, msg: vid.TEXT.saved, left: false },
  ];
  for (const c of cases) {
    const { els, doc } = page();
    const calls = [];
    let release;
    if (c.host) {
      globalThis.window = {
        claude: {
          use: async (name) => (name !== 'downloads' ? null : {
            save: (o) => {
              calls.push(o);
              return new Promise((res, rej) => {
                release = () => (c.host === 'ok' ? res({ where: 'Downloads' })
                  : rej(Object.assign(new Error('no'), c.host === 'declined' ? { code: 'declined' } : {})));
              });
            },
          }),
        },
      };
    }
    const made = [], revoked = [];
    const { createObjectURL, revokeObjectURL } = URL;
    URL.createObjectURL = (b) => { made.push(b); return 'blob:film'; };
    URL.revokeObjectURL = (u) => revoked.push(u);
    t.mock.timers.enable({ apis: ['setTimeout'] });
    try {
      vid.ready('Snow, Falling', blob, 'video/webm');
      const first = vid.save();
      const second = vid.save();
      await settle();
      if (c.host) {
        assert.equal(calls.length, 1, `${c.name}: one save while one is in flight`);
        assert.deepEqual([calls[0].filename, calls[0].data], ['Skarvel Snow Falling.webm', blob]);
        release();
      }
      await first;
      assert.equal(await second, false, `${c.name}: the second click did nothing`);
      assert.equal(els.fmsg.textContent, c.msg, c.name);
      assert.equal(!!vid.out.ready, c.left, `${c.name}: the video ${c.left ? 'stays' : 'is no longer'} waiting`);
      assert.equal(els.fsave.hidden, !c.left, `${c.name}: the button`);
      if (!c.host) {
        assert.deepEqual(doc.clicks, [{ href: 'blob:film', download: 'Skarvel Snow Falling.webm' }]);
        assert.deepEqual(made, [blob]);
        assert.deepEqual(revoked, [], 'the address lives while the download starts');
        t.mock.timers.tick(10000);
        assert.deepEqual(revoked, ['blob:film'], 'then it is revoked');
      }
      // A later click tries again while the video waits, and has nothing to save after.
      const n = calls.length;
      const again = vid.save();
      await settle();
      if (c.left) release();
      await again;
      assert.equal(calls.length, n + (c.left ? 1 : 0), `${c.name}: a later click ${c.left ? 'tries again' : 'has nothing to save'}`);
    } finally {
      t.mock.timers.reset();
      URL.createObjectURL = createObjectURL; URL.revokeObjectURL = revokeObjectURL;
      unpage();
    }
  }
});

test('"Make video" where no type can be recorded says why and records nothing', BOUND, async () => {
  const { els, Recorder } = page();
  try {
    Recorder.isTypeSupported = () => false;
    await actions.onRow('video', 'fnothing');
    assert.equal(els.fmsg.textContent, vid.TEXT.cant);
    assert.equal(S.rep, null);
    assert.equal(st.rec, null);
  } finally { unpage(); }
});
