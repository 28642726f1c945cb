// The film library in a real browser: its database, compression streams, the poster
// from a WebGL canvas and a recording, driven from window.T.
import { keep, list, load, rows, still, Camera_ } from '/scripts/film/library.js';

const T = { ready: false };
window.T = T;

const gl = document.getElementById('gl').getContext('webgl2', { preserveDrawingBuffer: false });

// Paints the game canvas one colour (0..1 channels).
function paint(r, g, b) {
  gl.clearColor(r, g, b, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
}

// A small film as the editor makes it.
T.film = (i, o = {}) => {
  const date = Date.UTC(2026, 2, 14, 12) + i * 86400000;
  return {
    v: 1, id: 'f' + date.toString(36), date, seed: 5, kind: 'hunt', look: 'cold', bpm: 60, key: 0, mode: 'epic',
    title: `Film ${i}`, place: 'The canyon', names: ['Skarvel One'], count: 1, sky: 'day', me: 1,
    cast: new Map([[1, { name: 'Skarvel One', foe: false }]]),
    shots: [
      { act: 'open', n: 'drift', m: 0, t: 1.5, b: 8, sp: 0.6, title: true },
      { act: 'end', n: 'crane', m: 0, t: 2, b: 8, sp: 0.45, credits: true },
    ],
    moments: [{ kind: 'kill', t: 2, vic: 2, by: 1, me: 1, f: [{ t: 1, p: [[1, 0.123456, 2, 3]], m: [] }, { t: 3, p: [], m: [] }], e: [] }],
    calls: [], len: 16, blows: [], ...o,
  };
};

// Keeps films i.. and loads the first back: what the database holds and gives.
T.keepLoad = async (titles) => {
  const kept = [];
  for (let i = 0; i < titles.length; i++) {
    const e = await keep(T.film(i, { title: titles[i] }));
    kept.push(e ? { gz: e.gz, blob: e.data instanceof Blob, size: e.data.size } : null);
  }
  const l = await list();
  const back = await load(T.film(0).id);
  return {
    kept, order: l.map((e) => e.title),
    stored: l.map((e) => ({ blob: e.data instanceof Blob, gz: e.gz })),
    back: back && { title: back.title, len: back.len, at: back.shots.map((s) => s.at), p: back.moments[0].f[0].p[0], cast: back.cast['1'] && back.cast['1'].name },
  };
};

// Fills the films tab; what a player sees in it.
T.rows = async () => {
  const n = await rows(() => {});
  const box = document.getElementById('flist');
  return {
    n, none: document.getElementById('fnone').textContent, noneHidden: document.getElementById('fnone').hidden,
    imgs: box.querySelectorAll('img').length, scripts: box.querySelectorAll('script').length,
    titles: [...box.querySelectorAll('b')].map((b) => b.textContent),
    lines: [...box.querySelectorAll('small')].map((s) => s.textContent),
    buttons: [...box.querySelectorAll('.frow')].map((r) => [...r.querySelectorAll('button')].map((b) => b.textContent)),
  };
};

// The poster of a canvas painted one colour, decoded: its size and middle pixel.
T.poster = async () => {
  paint(0.9, 0.1, 0.1);
  const url = still();
  if (!url) return null;
  const img = new Image();
  img.src = url;
  await img.decode();
  const c = document.createElement('canvas');
  c.width = img.width; c.height = img.height;
  const g = c.getContext('2d');
  g.drawImage(img, 0, 0);
  return { head: url.slice(0, 23), w: img.width, h: img.height, px: [...g.getImageData(240, 135, 1, 1).data] };
};

// A recording of `frames` drawn frames, from a canvas of w × h.
T.record = async (frames, w, h) => {
  const cv = document.getElementById('gl');
  cv.width = w; cv.height = h;
  const type = Camera_.type;
  if (!type) return { type };
  const cam = new Camera_({ sound: null });
  // The capture opens its encoders first, as the films tab waits for it to.
  await cam.ready;
  cam.begin();
  for (let i = 0; i < frames; i++) {
    await new Promise((r) => requestAnimationFrame(r));
    paint(i / frames, 0.3, 0.6);
    cam.frame(i / 60);
  }
  const blob = await cam.stop(frames / 60);
  cv.width = 320; cv.height = 180;
  return { type, w: cam.canvas.width, h: cam.canvas.height, size: blob.size, blobType: blob.type };
};

T.ready = true;
