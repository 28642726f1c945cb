// The model stand on the real page with the test flag: every aircraft put on the
// turntable through the console in the quarter, side and top views, alone in the sky
// with the HUD hidden and the camera where the view puts it; the quarter views checked
// against the same frame drawn without the jet (the jet is there and framed); then the
// free camera gives the flight back. One contact sheet per view is kept in
// tests/artifacts/ (turntable-quarter.png, -side.png, -top.png) to be looked at.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { open, pageCheck, ARTIFACTS } from './harness.js';
import { stubModels } from './boot-page.js';

const IDS = ['lancer', 'wisp', 'halberd', 'ironback', 'umbra', 'mantis', 'nimbus', 'quasar', 'talon', 'razor', 'bulwark'];
const VIEWS = ['quarter', 'side', 'top'];
const COLS = 4, ROWS = 3;

// One shot: the stand, one quiet round to place the camera and pose the model, the
// frame drawn and laid into the sheet's next cell; with `compare`, drawn again without
// the jet and the difference measured. Reading a frame back waits for the software
// renderer, which is most of a shot's time, so only one view draws the second frame.
function shoot([id, view, cell, cols, rows, compare]) {
  const gl = document.getElementById('gl');
  const w = gl.width, h = gl.height;
  if (!window.__sheet) window.__sheet = document.createElement('canvas');
  const sheet = window.__sheet;
  if (cell === 0) { sheet.width = w * cols; sheet.height = h * rows; const x = sheet.getContext('2d'); x.fillStyle = '#000'; x.fillRect(0, 0, sheet.width, sheet.height); }
  const grab = () => {
    const c = document.createElement('canvas');
    c.width = w; c.height = h;
    const x = c.getContext('2d');
    x.drawImage(gl, 0, 0);
    return { c, px: x.getImageData(0, 0, w, h).data };
  };
  const p = G.test.turntable(id, { view });
  G.quiet(1);
  const L = p.craft.size.length / 2 + p.craft.size.span / 2;
  const seen = { id: p.craft.id, skin: p.skin, planes: G.planes.length, hud: document.getElementById('hud').hidden, fov: G.cam.fov,
    dist: G.cam.position.distanceTo(p.pos) / L, lull: G.lull };
  G.draw(0);
  const a = grab();
  const sx2 = sheet.getContext('2d');
  const cx = (cell % cols) * w, cy = Math.floor(cell / cols) * h;
  sx2.drawImage(a.c, cx, cy);
  sx2.fillStyle = '#fff'; sx2.font = '12px sans-serif';
  sx2.fillText(`${id} ${view}`, cx + 4, cy + 14);
  if (!compare) return seen;
  p.J.root.visible = false;
  G.draw(0);
  const b = grab();
  p.J.root.visible = true;
  // The jet's pixels: where the two frames differ clearly. The post chain and the
  // clouds spread a faint difference over the whole frame, so the jet's extent is
  // where the middle 98 % of those pixels lie.
  const xs = new Uint32Array(w), ys = new Uint32Array(h);
  let n = 0, sx = 0, sy = 0;
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
    const i = (y * w + x) * 4;
    const d = Math.max(Math.abs(a.px[i] - b.px[i]), Math.abs(a.px[i + 1] - b.px[i + 1]), Math.abs(a.px[i + 2] - b.px[i + 2]));
    if (d < 40) continue;
    n++; sx += x; sy += y; xs[x]++; ys[y]++;
  }
  const span = (hist, len) => {
    let lo = 0, hi = len - 1, c = 0;
    while (lo < len - 1 && (c += hist[lo]) < 0.01 * n) lo++;
    c = 0;
    while (hi > 0 && (c += hist[hi]) < 0.01 * n) hi--;
    return [lo / len, hi / len];
  };
  const [x0, x1] = span(xs, w), [y0, y1] = span(ys, h);
  return { ...seen, w, h, cover: n / (w * h), box: [x0, y0, x1, y1], mid: n ? [sx / n / w, sy / n / h] : null };
}

describe('the model stand on the page', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: 320, height: 200 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
  });
  after(async () => { if (h) await h.close(); });

  check('the eleven on the turntable in the quarter, side and top views', async () => {
    assert.deepEqual(await h.eval(() => G.test.AIRCRAFT.map((d) => d.id)), IDS);
    const bad = [];
    for (const view of VIEWS) {
      for (const [cell, id] of IDS.entries()) {
        const compare = view === 'quarter';
        const s = await h.eval(shoot, [id, view, cell, COLS, ROWS, compare], { name: `turntable ${id} ${view}` });
        const at = `${id} ${view}`;
        assert.deepEqual([s.id, s.skin, s.planes, s.hud, s.fov], [id, 'grey', 1, true, 42], `${at}: alone, grey, HUD hidden, 42°`);
        assert.ok(s.lull > 1e8, `${at}: the waves held off`);
        const want = Math.hypot(...{ quarter: [-0.75, 0.32, 0.85], side: [-1.15, 0.06, 0], top: [0.02, 1.35, -0.12] }[view]);
        assert.ok(Math.abs(s.dist - want) < 1e-3, `${at}: the camera ${s.dist} lengths away, not ${want}`);
        if (!compare) continue;
        // The jet in the picture and in the middle of it: neither a speck nor the whole frame.
        console.log(`# ${at}: covers ${s.cover.toFixed(3)}, box ${s.box.map((v) => v.toFixed(2))}, middle ${s.mid && s.mid.map((v) => v.toFixed(2))}`);
        const [x0, y0, x1, y1] = s.box;
        if (!(s.cover > 0.03 && s.cover < 0.7)) bad.push(`${at} covers ${s.cover.toFixed(3)} of the frame`);
        else if (x1 - x0 < 0.25 && y1 - y0 < 0.25) bad.push(`${at} is small: ${s.box.map((v) => v.toFixed(2))}`);
        else if (Math.abs(s.mid[0] - 0.5) > 0.2 || Math.abs(s.mid[1] - 0.5) > 0.2) bad.push(`${at} is off the middle: ${s.mid.map((v) => v.toFixed(2))}`);
      }
      const url = await h.eval(() => window.__sheet.toDataURL('image/png'));
      await fs.mkdir(ARTIFACTS, { recursive: true });
      await fs.writeFile(path.join(ARTIFACTS, `turntable-${view}.png`), Buffer.from(url.split(',')[1], 'base64'));
    }
    assert.deepEqual(bad, []);
  });

  check('the free camera gives the flight back: the chase camera, the HUD and the waves', async () => {
    const s = await h.eval(() => {
      const p = G.test.turntable('talon', { view: 'belly', fov: 30 });
      G.quiet(1);
      const framed = G.cam.fov;
      G.test.freeCamera();
      G.step();
      return { framed, fov: G.cam.fov, hud: document.getElementById('hud').hidden, lull: G.lull, behind: G.cam.position.clone().sub(p.pos).dot(p.f) };
    });
    assert.equal(s.framed, 30);
    // The field of view starts from the one before the stand (the menu's) and eases to the chase camera's.
    assert.ok(s.fov > 42 && !s.hud && s.lull < 10 && s.behind < 0, `after the free camera: ${JSON.stringify(s)}`);
    await h.shot('turntable-free-camera');
  });
});
