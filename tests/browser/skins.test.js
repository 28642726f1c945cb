// Every paint scheme on the real page with ?test: all 68 painted top and side onto
// contact sheets (kept in tests/artifacts/), each view non-blank and the same pixels
// when painted again; the glowing schemes lit, and those that glow by day too lit
// in the same places; every card of the hangar's paint tabs drawn, and a click on
// each stores the scheme and repaints the jet.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { open, pageCheck, ARTIFACTS } from './harness.js';
import { stubModels } from './boot-page.js';

const SETS = ['Military', 'Anime', 'Punk', 'Sci-fi', 'Fantasy', 'Feminine', 'Masculine', 'Steezy', 'Wild'];
const COUNTS = [11, 7, 7, 7, 7, 7, 6, 8, 8];

const keep = async (name, url) => {
  await fs.mkdir(ARTIFACTS, { recursive: true });
  await fs.writeFile(path.join(ARTIFACTS, name + '.png'), Buffer.from(url.split(',')[1], 'base64'));
};

// In the page: paints one set's schemes twice in both views at full size, and lays
// them out on a sheet, top view over side view, four to a row.
function paintSet(set) {
  return import('/scripts/skins/index.js').then((m) => {
    const list = m.SKINS.filter((s) => s.set === set);
    const views = [[2048, 2048, 0], [2048, 1024, 1]];
    const canvases = views.map(([w, h]) => { const c = document.createElement('canvas'); c.width = w; c.height = h; c.getContext('2d', { willReadFrequently: true }); return c; });
    // A hash of every pixel, and how many of 1024 samples differ from the first.
    const read = (c) => {
      const d = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
      let h = 2166136261, spread = 0, clear = 0;
      for (let i = 0; i < d.length; i++) h = Math.imul(h ^ d[i], 16777619);
      // A 32 x 32 grid of samples over the picture.
      for (let i = 0; i < 1024; i++) {
        const p = d[Math.floor(((i >> 5) + 0.5) * c.height / 32) * c.width + Math.floor(((i & 31) + 0.5) * c.width / 32)];
        if (p !== d[0]) spread++;
        if (p >>> 24 !== 255) clear++;
      }
      return { hash: h >>> 0, spread, clear };
    };
    const cw = 300, cols = 4, sheet = document.createElement('canvas');
    sheet.width = cw * cols; sheet.height = 480 * Math.ceil(list.length / cols);
    const sx = sheet.getContext('2d');
    sx.fillStyle = '#24272c'; sx.fillRect(0, 0, sheet.width, sheet.height);
    sx.font = '15px sans-serif';
    const out = list.map((s, i) => {
      const res = views.map(([w, h, side], j) => {
        const c = canvases[j], x = c.getContext('2d');
        m.paintSkin(x, w, h, side, s, m.dice(17));
        const a = read(c);
        x.clearRect(0, 0, w, h);
        m.paintSkin(x, w, h, side, s, m.dice(17));
        const b = read(c);
        const X = (i % cols) * cw + 6, Y = Math.floor(i / cols) * 480 + 4;
        if (side) sx.drawImage(c, X, Y + 296, 288, 144); else sx.drawImage(c, X, Y, 288, 288);
        return { same: a.hash === b.hash, spread: a.spread, clear: a.clear };
      });
      const X = (i % cols) * cw + 6, Y = Math.floor(i / cols) * 480;
      sx.fillStyle = '#e8e8e8'; sx.fillText(`${s.id}  ${s.name}`, X, Y + 462);
      return { id: s.id, top: res[0], side: res[1] };
    });
    const url = sheet.toDataURL('image/png');
    // Big canvases are let go of at once rather than left to the collector.
    for (const c of [...canvases, sheet]) c.width = c.height = 0;
    return { out, url };
  });
}

// In the page: each glowing scheme's glow views and day views; how much is lit, and
// of the brightest glowing samples how many show the same colour by day.
function glows() {
  return import('/scripts/skins/index.js').then((m) => {
    const list = m.SKINS.filter((s) => typeof s.glow === 'function');
    const cw = 300, sheet = document.createElement('canvas');
    sheet.width = cw * 4; sheet.height = 460 * Math.ceil(list.length / 4);
    const sx = sheet.getContext('2d');
    sx.fillStyle = '#24272c'; sx.fillRect(0, 0, sheet.width, sheet.height);
    sx.font = '15px sans-serif';
    const px = (c) => c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    // Painted on the processor, since every pixel is read back; one pair per view.
    const pairs = [[2048, 2048], [2048, 1024]].map(([w, h]) => [0, 1].map(() => {
      const c = document.createElement('canvas'); c.width = w; c.height = h; c.getContext('2d', { willReadFrequently: true }); return c;
    }));
    const out = list.map((s, i) => {
      const r = [[2048, 2048, 0], [2048, 1024, 1]].map(([w, h, side]) => {
        const [g, d] = pairs[side];
        m.paintGlow(g.getContext('2d'), w, h, side, s);
        d.getContext('2d').clearRect(0, 0, w, h);
        m.paintSkin(d.getContext('2d'), w, h, side, s);
        const G = px(g), D = px(d);
        let lit = 0, bright = 0, same = 0;
        for (let p = 0; p < G.length; p += 4 * 7) {
          const top = Math.max(G[p], G[p + 1], G[p + 2]);
          if (top > 60) lit++;
          if (top > 200) {
            bright++;
            if (Math.abs(G[p] - D[p]) + Math.abs(G[p + 1] - D[p + 1]) + Math.abs(G[p + 2] - D[p + 2]) < 40) same++;
          }
        }
        const X = (i % 4) * cw + 6, Y = Math.floor(i / 4) * 460 + 4;
        if (side) sx.drawImage(g, X, Y + 296, 288, 144); else sx.drawImage(g, X, Y, 288, 288);
        return { lit: lit / (G.length / 28), bright, same: bright ? same / bright : 0 };
      });
      sx.fillStyle = '#e8e8e8'; sx.fillText(s.id, (i % 4) * cw + 6, Math.floor(i / 4) * 460 + 454);
      return { id: s.id, top: r[0], side: r[1] };
    });
    const url = sheet.toDataURL('image/png');
    for (const c of [...pairs.flat(), sheet]) c.width = c.height = 0;
    return { out, url };
  });
}

describe('every paint scheme on the page', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
  });
  after(async () => { if (h) await h.close(); });

  check('the hangar: every tab\'s cards drawn, and a click on each of the 68 stores it and repaints the jet', async () => {
    await h.page.click('#tabs [data-tab="hangar"]');
    await h.page.click('#hp');
    const tabs = await h.eval(() => [...document.querySelectorAll('#sktabs button')].map((b) => b.dataset.set));
    assert.deepEqual(tabs, [...SETS, '*']);
    const seen = [];
    for (const [i, set] of SETS.entries()) {
      await h.page.click(`#sktabs [data-set="${set}"]`);
      // Each card's preview is drawn a timer tick after the last: wait for every one.
      await h.until(`[...document.querySelectorAll('#skins canvas')].length === ${COUNTS[i]} && [...document.querySelectorAll('#skins canvas')].every((c) => c.getContext('2d').getImageData(112, 72, 1, 1).data[3] > 0)`,
        { name: `the ${set} cards drawn` });
      const ids = await h.eval(() => [...document.querySelectorAll('#skins button')].map((b) => b.value));
      assert.equal(ids.length, COUNTS[i], set);
      // The first card clicked as a player would, the others through the same
      // listener from inside the page, a tab at a time.
      await h.eval(() => { window.__was = G.me; });
      await h.page.click(`#skins button[value="${ids[0]}"]`);
      const rows = await h.eval(async (ids) => {
        const { kept, skinTex } = await import('/scripts/aircraft/paint.js');
        // The texture set the new jet's skin shows is the one kept for the scheme.
        const shows = (id) => kept().some((k) => k.key.split('|')[0] === id
          && skinTex(id, undefined, k.key.endsWith('|bare'))[0] === G.me.J.mats.skin.userData.haze.tTop.value);
        return ids.map((id, i) => {
          const was = i ? G.me : window.__was;
          if (i) document.querySelector(`#skins button[value="${id}"]`).click();
          return {
            id, skin: G.S.skin, stored: localStorage.getItem('skarvel.sk'), worn: G.me.skin, painted: G.me.paint.id, shows: shows(id),
            fresh: G.me !== was, pressed: document.querySelector('#skins [aria-pressed="true"]').value,
            named: document.getElementById('skn').textContent === document.querySelector(`#skins button[value="${id}"] span`).textContent,
          };
        });
      }, ids, { name: `click the ${set} cards` });
      for (const r of rows) {
        const id = r.id;
        assert.deepEqual([r.skin, r.stored, r.worn, r.painted, r.pressed, r.fresh, r.named, r.shows], [id, JSON.stringify(id), id, id, id, true, true, true], `${set}: ${id}`);
        seen.push(id);
      }
    }
    assert.equal(new Set(seen).size, 68);
    await h.eval(() => G.draw());
    await h.shot('skins-hangar');
  });

  check('all 68 schemes top and side: non-blank, the same pixels painted twice, on contact sheets', async () => {
    let n = 0;
    for (const [i, set] of SETS.entries()) {
      const { out, url } = await h.eval(paintSet, set, { name: `paint the ${set} schemes twice` });
      await keep('skins-' + set.toLowerCase().replace(/[^a-z]/g, ''), url);
      assert.equal(out.length, COUNTS[i], set);
      for (const s of out) {
        for (const v of ['top', 'side']) {
          assert.ok(s[v].same, `${s.id} ${v}: painted twice, the pixels differ`);
          assert.ok(s[v].spread >= 4 && s[v].clear === 0, `${s.id} ${v}: blank or see-through (${JSON.stringify(s[v])})`);
        }
      }
      n += out.length;
    }
    assert.equal(n, 68);
  });

  check('the twelve glowing schemes are lit, and those that glow by day too in the same places', async () => {
    const { out, url } = await h.eval(glows, null, { name: 'paint the glows' });
    await keep('skins-glow', url);
    assert.equal(out.length, 12);
    for (const s of out) {
      for (const v of ['top', 'side']) {
        const r = s[v];
        assert.ok(r.lit > 0.002, `${s.id} ${v}: ${r.lit} of the glow texture lit`);
        if (s.id === 'phoenix') continue;
        assert.ok(r.bright === 0 || r.same > 0.6, `${s.id} ${v}: only ${r.same} of the brightest glow shows by day`);
      }
    }
  });

  check('the Japanese lettering of the schemes is drawn in its own face, not as boxes', async () => {
    // The page ships the pieces of the face it needs: with no CJK face on the machine, a
    // missing glyph is one and the same box for every character.
    const r = await h.eval(async () => {
      const stack = '"Hiragino Kaku Gothic ProN","Yu Gothic","Meiryo","Noto Sans CJK JP","Noto Sans JP",sans-serif';
      const chars = [['700', '夜'], ['700', '行'], ['900', 'ゴ'], ['900', 'ォ']];
      await Promise.all(chars.map(([w, c]) => document.fonts.load(`${w} 64px ${stack}`, c)));
      const ink = (w, c, font) => {
        const cv = document.createElement('canvas');
        cv.width = cv.height = 80;
        const x = cv.getContext('2d');
        x.font = `${w} 64px ${font}`;
        x.textBaseline = 'middle';
        x.fillText(c, 8, 40);
        const d = x.getImageData(0, 0, 80, 80).data;
        let bits = '';
        for (let i = 3; i < d.length; i += 4 * 9) bits += d[i] > 127 ? '1' : '0';
        return bits;
      };
      return {
        shipped: chars.map(([w, c]) => document.fonts.check(`${w} 64px "Noto Sans JP"`, c)),
        shapes: chars.map(([w, c]) => ink(w, c, stack)),
      };
    }, null, { name: 'draw the Japanese lettering' });
    assert.deepEqual(r.shipped, [true, true, true, true], 'each character has its face loaded');
    assert.equal(new Set(r.shapes).size, 4, 'four characters, four shapes');
    assert.ok(r.shapes.every((b) => b.includes('1')), 'every character leaves ink');
  });
});
