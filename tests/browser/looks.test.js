// How jets look, in headless chromium with the game's own materials: every aircraft
// from four views in two schemes, the wave aircraft in the enemy greys, parked on
// the ground, every cockpit style, the scheme thumbnails and the effects, with
// pixel checks of the paint's fit, the wing cut, the heat mark and the effects'
// hiding, and the card's memory after a hundred planes. Sheets are kept in
// tests/artifacts/.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';

const VIEWS = ['quarter', 'side', 'top', 'rear'];
const WAVE = ['talon', 'razor', 'bulwark', 'mantis', 'umbra'];
const STYLES = [['lancer', 'classic'], ['halberd', 'glass'], ['wisp', 'bubble'], ['talon', 'steam'], ['ironback', 'tub'], ['umbra', 'facet'],
  ['nimbus', 'deck'], ['quasar', 'halo']];

describe('the look of the jets', () => {
  let h;
  before(async () => {
    h = await open({ width: 480, height: 300 });
    await h.goto('/test/looks.html');
    await h.until('window.T && T.ready', 120000);
  });
  after(() => h && h.close());

  const check = pageCheck(test, () => h, { prepare: (p) => p.eval(() => T.sheetHide()) });
  const sheet = async (name) => { await h.eval(() => T.sheetShow()); await h.shot(name); await h.eval(() => T.sheetHide()); };

  check('every aircraft from four views in grey and arctic splinter', async () => {
    const ids = await h.eval(() => T.ids);
    assert.equal(ids.length, 11);
    for (const id of ids) {
      const drawn = await h.eval(([id, views]) => {
        T.sheetStart(4, 2);
        const out = [];
        for (const skin of ['grey', 'arctic']) for (const v of views) {
          const c = T.show(id, skin, v);
          T.draw();
          T.sheetAdd(`${id} ${skin} ${v}`);
          out.push(c);
        }
        return out[0];
      }, [id, VIEWS]);
      assert.ok(drawn.calls > 5 && drawn.tris > 2000, `${id}: ${JSON.stringify(drawn)}`);
      await sheet('looks-' + id);
    }
  });

  check('the wave aircraft in the enemy greys and the ace scheme', async () => {
    await h.eval((ids) => {
      T.sheetStart(5, 2);
      for (const skin of ['foe', 'ace']) for (const id of ids) { T.show(id, skin, 'quarter'); T.draw(); T.sheetAdd(`${id} ${skin}`); }
    }, WAVE);
    await sheet('looks-wave');
  });

  check('parked with the gear down on the ground', async () => {
    await h.eval(() => {
      T.sheetStart(4, 3);
      for (const id of T.ids) { T.show(id, 'grey', [-0.7, 0.12, 0.75], { ground: true }); T.draw(); T.sheetAdd(id + ' parked'); }
    });
    await sheet('looks-parked');
  });

  check('every cockpit style from the seat', async () => {
    await h.eval((styles) => {
      T.sheetStart(4, 2);
      for (const [id, st] of styles) { T.cockpit(id); T.sheetAdd(st); }
    }, STYLES);
    await sheet('looks-cockpits');
  });

  check('the thirteen scheme thumbnails on one sheet', async () => {
    await h.eval(async () => { T.sheetStart(1, 1); await T.sheetImage(T.sheet()); });
    await sheet('looks-thumbnails');
  });

  check('a boom, smoke, vapour and a contrail in chase, cockpit and menu views', async () => {
    const n = await h.eval(() => {
      T.sheetStart(3, 1);
      T.show('lancer', 'grey', 'chase');
      const n = T.fx(['boom', 'smoke', 'fire', 'vapour', 'contrail', 'tracers']);
      T.draw();
      T.sheetAdd('chase');
      T.look([0, 0.98, -5.05], [-6, -1, -60]);
      T.draw();
      T.sheetAdd('cockpit');
      T.look([-22, 7, 8], [-4, 0, -12]);
      T.draw();
      T.sheetAdd('menu');
      return n;
    });
    assert.ok(n.n > 100 && n.drawn > 50 && n.tracers === 40, JSON.stringify(n));
    await sheet('looks-effects');
  });

  check('the fitted paint puts the scheme\'s wing middle on the wing middle', async () => {
    for (const id of ['wisp', 'halberd', 'ironback', 'nimbus', 'lancer']) {
      const res = await h.eval((id) => {
        T.show(id, id === 'lancer' ? 'foe' : 'grey', 'top', { fov: 60 });
        const [wx, wz] = T.marker();
        T.draw();
        const y = T.J.air.skinAt(wx, wz, 1);
        return { r: T.pixel(...T.project([wx, y, wz])), l: T.pixel(...T.project([-wx, y, wz])) };
      }, id);
      for (const side of ['r', 'l']) {
        const [r, g, b] = res[side];
        assert.ok(r > 20 && r > 1.6 * Math.max(g, b), `${id} ${side}: the marker is not at the wing middle (${res[side]})`);
      }
    }
    await h.shot('looks-marker');
  });

  check('a cut wing shows sky past the cut, and the jet marks the heat channel', async () => {
    const res = await h.eval(() => {
      T.show('lancer', 'grey', 'top', { fov: 60 });
      T.draw();
      const p = T.project([5.2, 0, 4.6]);
      const whole = T.pixel(...p);
      const heat = T.alphaAt(...T.project([0, 0.6, 0]));
      const sky = T.alphaAt(2, 2);
      T.show('lancer', 'grey', 'top', { fov: 60, cut: [3.0, 99] });
      T.draw();
      return { whole, cut: T.pixel(...p), left: T.pixel(...T.project([-5.2, 0, 4.6])), sky: T.pixel(2, 150), heat, skyAlpha: sky };
    });
    const d = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);
    assert.ok(d(res.cut, res.sky) < 40, `past the cut ${res.cut} is sky ${res.sky}`);
    assert.ok(d(res.whole, res.sky) > 20, `the whole wing ${res.whole} is not sky`);
    assert.ok(d(res.left, res.sky) > 20, `the other wing ${res.left} is still there`);
    assert.ok(Math.abs(res.heat - 2) < 0.01 && res.skyAlpha < 1.01, `heat ${res.heat}, sky ${res.skyAlpha}`);
    await h.shot('looks-cut');
  });

  check('particles and tracers behind a ridge are hidden', async () => {
    const res = await h.eval(() => {
      T.show('lancer', 'grey', 'chase');
      T.J.root.visible = false;
      T.fx([]);
      T.ridge(true, -25);
      T.draw();
      const bare = [T.pixel(240, 190), T.pixel(200, 200), T.pixel(300, 180)];
      // The boom and the tracers lie beyond the ridge.
      T.fx(['boom', 'tracers']);
      T.ridge(true, -25);
      T.draw();
      const fx = [T.pixel(240, 190), T.pixel(200, 200), T.pixel(300, 180)];
      T.ridge(false);
      T.draw();
      const open = [T.pixel(240, 190), T.pixel(200, 200), T.pixel(300, 180)];
      return { bare, fx, open };
    });
    assert.deepEqual(res.fx, res.bare, 'nothing of the effects shows through the ridge');
    assert.notDeepEqual(res.open, res.bare, 'without the ridge they show');
    await h.shot('looks-ridge');
  });

  check('a hundred planes made and disposed leave the card\'s memory as it was', async () => {
    const before = await h.eval(() => T.many(11));
    const afterwards = await h.eval(() => T.many(100));
    assert.deepEqual(afterwards, before);
  });
});
