// The cloud layer and the post chain in headless chromium: the real world's clouds
// seen from below, inside and above, with no grid from above and no streaks after
// a cut; made-up pictures through the post chain against plain-number references;
// and the faults a broken pixel, a resize storm or the clock's wrap could cause.
// Screenshots of the sky are kept.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';
import { normal, intensifier, heatWeight } from './pages/clouds-ref.js';

const W = 320, H = 200;
const FAR = 110000;
// Under a cloud the sight copy calls dense, looking up into it.
const DENSE = [0, 3165, -1280];
const UNDER = { x: 0, y: 2000, z: -1280, pitch: 1.45, yaw: 0 };
const INSIDE = { x: 0, y: 3165, z: -1280, yaw: 0.8 };
const GROUND = { x: 6560, z: 12940, agl: 100, pitch: 0.3, yaw: 0.5 };
const ABOVE_UP = { x: 0, y: 6500, z: 0, pitch: 0.6, yaw: 1 };
const ABOVE_DOWN = { x: 0, y: 6500, z: 0, pitch: -0.5, yaw: 1 };
// 3000 m over the top, looking out over the layer toward the horizon.
const OVER = [{ x: 0, y: 8100, z: 0, pitch: -0.45, yaw: 0.3 }, { x: 9000, y: 8100, z: -5000, pitch: -0.3, yaw: 2 }];
// On the runway by the jet, looking along the ground at the sky: the home screen's view.
const HOME = { x: 6560, z: 12940, agl: 8, pitch: 0.08, yaw: 2.2 };
const TILE = 4096, WORLD = 40960;

// Luminance of a low-resolution cloud picture (premultiplied radiance).
const lum = ({ w, h, px }) => {
  const L = new Float64Array(w * h);
  for (let i = 0; i < w * h; i++) L[i] = 0.3 * px[i * 4] + 0.59 * px[i * 4 + 1] + 0.11 * px[i * 4 + 2];
  return L;
};
// Pearson correlation of two pictures, each row less its mean: the brightening
// with distance that every view of the layer shares does not count as likeness.
function likeness(a, b, w) {
  const rows = (L) => L.map((v, i) => v - L.subarray(i - (i % w), i - (i % w) + w).reduce((s, x) => s + x, 0) / w);
  const x = rows(a), y = rows(b);
  let xy = 0, xx = 0, yy = 0;
  for (let i = 0; i < x.length; i++) { xy += x[i] * y[i]; xx += x[i] * x[i]; yy += y[i] * y[i]; }
  return xy / Math.sqrt(xx * yy);
}
// Mean squared change between horizontal and between vertical neighbours.
function grain({ w, h, px }) {
  const L = lum({ w, h, px });
  let dx = 0, dy = 0;
  for (let y = 0; y < h - 1; y++) for (let x = 0; x < w - 1; x++) {
    const i = y * w + x;
    dx += (L[i + 1] - L[i]) ** 2;
    dy += (L[i + w] - L[i]) ** 2;
  }
  const n = (w - 1) * (h - 1);
  return { dx: dx / n, dy: dy / n, ratio: dx / dy };
}

describe('clouds and the post chain', () => {
  let h;
  before(async () => {
    h = await open({ width: W, height: H });
    await h.goto('/test/clouds.html');
    await h.until('window.T && T.ready', 180000);
  });
  after(() => h && h.close());

  const check = pageCheck(test, () => h);
  const frame = (o) => h.eval((x) => T.frame(x), o);
  // A few frames at one view, so the history settles.
  const settle = async (o, n = 6) => {
    await frame({ ...o, reset: true });
    for (let i = 1; i < n; i++) await frame(o);
  };
  const flat = (colour, more = {}) => ({ colour, depth: FAR, ...more });

  check('the sky as a player sees it: below, inside, above the layer and toward the sun', async () => {
    for (const [name, cam] of [['below', GROUND], ['under-a-cloud', UNDER], ['inside', INSIDE],
      ['above', ABOVE_DOWN], ['toward-the-sun', { x: 6560, z: 12940, agl: 300, pitch: 0.3, yaw: -0.79 }]]) {
      await settle({ cam });
      const out = await h.eval(() => T.read('out').px.some((v) => typeof v === 'string'));
      assert.equal(out, false, `${name}: every output pixel finite`);
      await h.shot('clouds-' + name);
    }
    // The cloud edges on the runway at each quality's cloud resolution and steps.
    for (const q of ['low', 'high', 'ultra']) {
      await h.eval((x) => T.quality(x), q);
      await settle({ cam: HOME }, 6);
      assert.equal(await h.eval(() => T.read('out').px.some((v) => typeof v === 'string')), false, `${q}: finite`);
      await h.shot('clouds-edges-' + q);
    }
    await h.eval(() => T.quality('high'));
  });

  check('above the top, looking up the picture is the one without clouds; looking down shows the top', async () => {
    for (const yaw of [0, 1.5, 3]) {
      await settle({ cam: { ...ABOVE_UP, yaw } }, 2);
      const d = await h.eval(() => T.diff('comp', 'scene'));
      assert.equal(d.count, 0, `yaw ${yaw}: ${d.count} pixels changed`);
    }
    await settle({ cam: ABOVE_DOWN }, 2);
    assert.ok(await h.eval(() => T.share('hist0', 3, 0.5)) > 0.2, 'much of the view is cloud top');
    // The top is 1400 m below the camera: nothing marched nearer.
    const near = await h.eval(() => T.share('hist1', 0, 1400));
    assert.equal(near, 0);
  });

  check('where no cloud is, attachment 1 holds 60000 and the composite leaves the scene bit-exact', async () => {
    await settle({ cam: GROUND, u: { uCov: -1 } }, 2);
    assert.equal(await h.eval(() => T.share('cur1', 0, 60000)), 0, 'no march found cloud');
    assert.equal(await h.eval(() => T.share('hist1', 0, 60000)), 0, 'nor does the history');
    assert.equal((await h.eval(() => T.diff('comp', 'scene'))).count, 0);
    await h.eval(() => T.set({ uCov: 0 }));
  });

  check('the near jet keeps the cloud behind it; a near object inside a cloud is fogged', async () => {
    const box = [140, 80, 180, 120];
    const jet = flat([0.3, 0.3, 0.35], { blocks: [{ box, depth: 20, colour: [0.4, 0.2, 0.1], alpha: 2 }] });
    await settle({ cam: UNDER, synth: jet }, 3);
    // The march behind the jet still found the cloud...
    const low = await h.eval(() => T.at('hist0', [[67, 42], [66, 41]]));
    for (const v of low) assert.ok(v[3] < 0.5, `cloud behind the jet: transmittance ${v[3]}`);
    // ...the jet stays as it was, and the sky around it is clouded.
    const inner = [box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3];
    assert.equal((await h.eval((b) => T.diff('comp', 'scene', 0, b), inner)).count, 0, 'the jet is untouched');
    const sky = await h.eval(() => T.diff('comp', 'scene', 0.05, [0, 0, 320, 60]));
    assert.ok(sky.count > sky.n * 0.5, `the sky around it is clouded (${sky.count} of ${sky.n})`);
    // Inside a cloud a thing 60 m off is fogged.
    const near = flat([0.3, 0.3, 0.35], { blocks: [{ box, depth: 60, colour: [0.05, 0.05, 0.05], alpha: 2 }] });
    await settle({ cam: INSIDE, synth: near }, 3);
    const [comp] = await h.eval((b) => T.means([b], 'comp'), inner);
    assert.ok(comp[0] > 0.05 * 3, `fogged: ${comp}`);
    const [alpha] = await h.eval(() => T.at('comp', [[160, 100]]));
    assert.equal(alpha[3], 2, 'the heat alpha is kept');
  });

  check('after a reset the history starts from the neighbourhood mean, without the march\'s streaks, and settles', async () => {
    for (const cam of [GROUND, HOME]) {
      await frame({ cam, reset: true });
      const first = grain(await h.eval(() => T.read('hist0')));
      const march = grain(await h.eval(() => T.read('cur0')));
      if (cam === HOME) await h.shot('clouds-first-frame');
      assert.ok(first.dx < 0.5 * march.dx, `smoother than the bare march: ${first.dx} vs ${march.dx}`);
      const moves = [];
      for (let i = 0; i < 12; i++) {
        await h.eval(() => { T.snap('hist0'); T.snap('cur0'); });
        await frame({ cam });
        moves.push(await h.eval(() => [T.delta('hist0').mean, T.delta('cur0').mean]));
      }
      const [hist, cur] = moves.at(-1);
      assert.ok(cur > 0, 'the march is jittered frame to frame');
      assert.ok(hist < 0.5 * cur, `settled: history moves ${hist}, the march ${cur}`);
      assert.ok(moves.at(-1)[0] < moves[0][0], 'it settles over frames');
      // Streaks down the picture: change across columns outweighing change down them
      // beyond what the settled picture of the same sky shows.
      const settled = grain(await h.eval(() => T.read('hist0')));
      assert.ok(first.ratio <= 1.15 * settled.ratio, `no streaks: across/down ${first.ratio} first, ${settled.ratio} settled`);
      assert.ok(first.dx <= 1.5 * settled.dx, `no grain across: ${first.dx} first, ${settled.dx} settled`);
    }
  });

  check('from 3,000 m over the layer no grid: the picture one noise tile over is unlike it, one world tile over the same', async () => {
    // The camera moved by one repeat of the cloud noise shifts the picture by that
    // repeat at every depth; the same clock and jitter in both.
    const picture = async (cam) => {
      for (let i = 0; i < 5; i++) await frame({ cam, reset: i === 0, time: 0, frame: i });
      return h.eval(() => T.read('hist0'));
    };
    for (const [k, cam] of OVER.entries()) {
      const at = await picture(cam);
      if (k === 0) await h.shot('clouds-above-3000m');
      const a = lum(at);
      const world = likeness(a, lum(await picture({ ...cam, x: cam.x + WORLD })), at.w);
      assert.ok(world > 0.95, `view ${k}: one world tile over, the layer repeats (${world})`);
      // Heavier weather fills the cover, where the noise alone shapes the layer.
      for (const uCov of [0, 0.3]) {
        await h.eval((v) => T.set({ uCov: v }), uCov);
        const here = uCov ? lum(await picture(cam)) : a;
        for (const [dx, dz] of [[TILE, 0], [0, TILE], [-TILE, TILE]]) {
          const r = likeness(here, lum(await picture({ ...cam, x: cam.x + dx, z: cam.z + dz })), at.w);
          assert.ok(r < 0.5, `view ${k}, cover +${uCov}: moved (${dx}, ${dz}) m the picture correlates ${r.toFixed(3)}`);
        }
      }
      await h.eval(() => T.set({ uCov: 0 }));
    }
  });

  check('mode 0: a constant colour equals the reference within 2/255 over block means', async () => {
    const blocks = [[155, 95, 165, 105], [0, 0, 10, 10], [310, 190, 320, 200], [0, 95, 10, 105], [155, 0, 165, 10], [60, 40, 70, 50]];
    const cases = [
      { c: [1, 1, 1] }, { c: [4, 2, 1], p: { uExp: 0.6 } }, { c: [0.2, 0.5, 3], p: { uExp: 1.05 } },
      { c: [30, 25, 20] }, { c: [0, 0, 0] }, { c: [0.02, 0.01, 0.005], p: { uExp: 1.15 } },
      { c: [2, 2, 2], p: { uG: 0.8 } }, { c: [2, 2, 2], p: { uG: 0.4, uRed: 0.3 } }, { c: [2, 2, 2], p: { uHit: 1 } },
      { c: [2, 2, 2], p: { uDim: 0.5, uFade: 0.5 } }, { c: [3, 1, 0.5], p: { uG: 1, uCut: 0.7 } },
    ];
    for (const { c, p = {} } of cases) {
      await frame({ cam: GROUND, synth: flat(c), clouds: false, post: p, frame: 11 });
      const got = await h.eval((b) => T.means(b), blocks);
      const q = { exp: p.uExp, dim: p.uDim, g: p.uG, red: p.uRed, hit: p.uHit, fade: p.uFade, cut: p.uCut };
      blocks.forEach(([x0, y0, x1, y1], k) => {
        const ref = [0, 0, 0];
        for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) {
          const r = normal(c, (x + 0.5) / W, (y + 0.5) / H, q);
          for (let i = 0; i < 3; i++) ref[i] += r[i] / ((x1 - x0) * (y1 - y0));
        }
        for (let i = 0; i < 3; i++)
          assert.ok(Math.abs(got[k][i] - ref[i]) <= 2 / 255, `${JSON.stringify(c)} ${JSON.stringify(p)} block ${k}: ${got[k]} vs ${ref}`);
      });
    }
  });

  check('image intensifier: phosphor and eyepiece against the reference, exposure ignored in modes 1 and 2', async () => {
    const c = [1.5, 1.2, 1];
    const blocks = [[154, 94, 166, 106], [250, 94, 262, 106], [258, 150, 270, 162], [290, 180, 302, 192]];
    await frame({ cam: GROUND, synth: flat(c), clouds: false, post: { uMode: 1 }, frame: 3 });
    const got = await h.eval((b) => T.means(b), blocks);
    blocks.forEach(([x0, y0, x1, y1], k) => {
      const ref = [0, 0, 0];
      for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) {
        const r = intensifier(c, (x + 0.5) / W, (y + 0.5) / H, { asp: W / H });
        for (let i = 0; i < 3; i++) ref[i] += r[i] / 144;
      }
      for (let i = 0; i < 3; i++) assert.ok(Math.abs(got[k][i] - ref[i]) < 0.012, `block ${k}: ${got[k]} vs ${ref}`);
    });
    await h.shot('post-intensifier');
    const scene = flat([0.8, 0.9, 1], { blocks: [{ box: [100, 60, 220, 140], colour: [3, 2, 1], depth: 400, alpha: 2 }] });
    for (const uMode of [1, 2]) {
      await frame({ cam: GROUND, synth: scene, clouds: false, post: { uMode, uExp: 0.37 }, frame: 9 });
      await h.eval(() => T.snap('out'));
      await frame({ cam: GROUND, synth: scene, clouds: false, post: { uMode, uExp: 1.6 }, frame: 9 });
      assert.equal((await h.eval(() => T.delta('out'))).count, 0, `mode ${uMode} ignores uExp`);
    }
  });

  check('thermal: grey, hot airframes brighter than terrain of the same colour', async () => {
    const scene = flat([0.8, 0.7, 0.6], { depth: 2000, blocks: [{ box: [130, 80, 190, 120], depth: 50, alpha: 2 }] });
    await frame({ cam: GROUND, synth: scene, clouds: false, post: { uMode: 2 } });
    const { px } = await h.eval(() => T.read('out'));
    for (let i = 0; i < px.length; i += 4) {
      assert.ok(px[i] === px[i + 1] && px[i + 1] === px[i + 2], `grey at ${i / 4}`);
    }
    const [hot, cold] = await h.eval(() => T.means([[140, 90, 180, 110], [20, 90, 60, 110]]));
    assert.ok(hot[0] > cold[0] + 0.1, `hot ${hot[0]}, terrain ${cold[0]}`);
    await h.shot('post-thermal');
  });

  check('uBar 0.105 blacks exactly the top and bottom 10.5 % of rows in modes 0, 2, 3, not 1', async () => {
    const rows = Math.round(0.105 * H);
    for (const uMode of [0, 1, 2, 3]) {
      await frame({ cam: GROUND, synth: flat([3, 3, 3]), clouds: false, post: { uMode, uBar: 0.105 } });
      const r = await h.eval(() => T.rows());
      const black = r.map((v) => v === 0);
      if (uMode === 1) {
        assert.ok(!black[0] && !black[H - 1], 'no letterbox through the eyepiece');
        continue;
      }
      assert.deepEqual(black.slice(0, rows), Array(rows).fill(true), `mode ${uMode}: bottom rows`);
      assert.deepEqual(black.slice(H - rows), Array(rows).fill(true), `mode ${uMode}: top rows`);
      assert.ok(!black[rows] && !black[H - rows - 1], `mode ${uMode}: the picture starts right after the bar`);
      if (uMode === 3) await h.shot('post-gun-film');
    }
  });

  check('uFade 0 and uCut 0 give black in every mode', async () => {
    for (const uMode of [0, 1, 2, 3])
      for (const fade of [{ uFade: 0 }, { uCut: 0 }]) {
        await frame({ cam: GROUND, clouds: false, synth: flat([5, 4, 3]), post: { uMode, uRet: 1, uIce: 1, uLk: 1, uLD: [0.2, 0.5, 1, 1], ...fade } });
        const r = await h.eval(() => T.rows());
        assert.equal(Math.max(...r), 0, `mode ${uMode} ${JSON.stringify(fade)}`);
      }
  });

  check('motion blur smears the far world and leaves everything nearer than 70 m sharp', async () => {
    const box = [110, 60, 210, 140];
    const scene = flat([2, 1.6, 1.2], { depth: 5000, stripe: 3, blocks: [{ box, depth: 30, colour: [1, 1.5, 2] }] });
    const cam = { x: 0, y: 2000, z: 0, yaw: 0.2 }, prev = { ...cam, yaw: 0.17 };
    await frame({ cam, prev, synth: scene, clouds: false, post: { uBlur: 0 }, frame: 4 });
    await h.eval(() => T.snap('out'));
    await frame({ cam, prev, synth: scene, clouds: false, post: { uBlur: 1 }, frame: 4 });
    assert.equal((await h.eval((b) => T.delta('out', 'out', 0, b), box)).count, 0, 'the near block is sharp');
    const far = await h.eval(() => T.delta('out', 'out', 0.02, [0, 0, 320, 50]));
    assert.ok(far.count > far.n * 0.3, `the far stripes are smeared (${far.count} of ${far.n})`);
  });

  check('the heat haze bends the picture only inside its cone behind the nozzle', async () => {
    const scene = flat([2, 1.6, 1.2], { depth: 5000, stripe: 2 });
    const a = [0.5, 0.55], b = [0.5, 0.2], asp = W / H;
    await frame({ cam: GROUND, synth: scene, clouds: false, post: { uHeat: 0 }, time: 3.3, frame: 6 });
    const still = (await h.eval(() => T.read('out'))).px;
    await frame({ cam: GROUND, synth: scene, clouds: false, post: { uHeat: 1, uHeatA: a, uHeatB: b }, time: 3.3, frame: 6 });
    const { px } = await h.eval(() => T.read('out'));
    let outside = 0, strong = 0, moved = 0;
    for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) {
      const k = (y * W + x) * 4, w = heatWeight((x + 0.5) / W, (y + 0.5) / H, a, b, asp, 1);
      const d = Math.abs(px[k] - still[k]) + Math.abs(px[k + 2] - still[k + 2]);
      if (w === 0 && d > 0) outside++;
      if (w > 0.3) { strong++; if (d > 0) moved++; }
    }
    assert.equal(outside, 0, 'nothing moves outside the cone');
    assert.ok(strong > 50 && moved > strong * 0.3, `inside the cone ${moved} of ${strong} moved`);
  });

  check('depth of field: a zero focus stays finite, the focused thing sharp and the far stripes soft', async () => {
    const box = [120, 70, 200, 130];
    const scene = flat([2, 1.6, 1.2], { depth: 6000, stripe: 3, blocks: [{ box, depth: 40, colour: [1, 1.5, 2] }] });
    await frame({ cam: GROUND, synth: scene, clouds: false, post: { uFoc: 0, uDof: 1 }, frame: 5 });
    assert.equal(await h.eval(() => T.read('out').px.some((v) => typeof v === 'string')), false, 'finite with focus 0');
    await frame({ cam: GROUND, synth: scene, clouds: false, frame: 5 });
    await h.eval(() => T.snap('out'));
    await frame({ cam: GROUND, synth: scene, clouds: false, post: { uFoc: 40, uDof: 1 }, frame: 5 });
    const inner = [box[0] + 4, box[1] + 4, box[2] - 4, box[3] - 4];
    assert.equal((await h.eval((b) => T.delta('out', 'out', 1 / 255, b), inner)).count, 0, 'in focus');
    const far = await h.eval(() => T.delta('out', 'out', 0.02, [0, 0, 320, 50]));
    assert.ok(far.count > far.n * 0.3, `the far stripes soften (${far.count} of ${far.n})`);
  });

  check('a NaN pixel in the source stays one pixel', async () => {
    await frame({ cam: GROUND, synth: flat([1.5, 1.2, 1]), clouds: false, frame: 2 });
    await h.eval(() => T.snap('out'));
    await frame({ cam: GROUND, synth: flat([1.5, 1.2, 1], { nan: [100, 100] }), clouds: false, frame: 2 });
    const d = await h.eval(() => T.delta('out', 'out', 1 / 255));
    assert.equal(d.bad, 0, 'every output pixel is finite');
    assert.ok(d.count <= 1, `${d.count} pixels changed`);
    assert.equal(await h.eval(() => T.read('bloom').px.some((v) => typeof v === 'string')), false, 'the bloom is finite');
  });

  check('a NaN from the march does not live on in the cloud history', async () => {
    // A broken shared value poisons one frame's march; the next good frame recovers.
    await settle({ cam: GROUND }, 2);
    await frame({ cam: GROUND, u: { uCov: Number.NaN } });
    await h.eval(() => T.set({ uCov: 0 }));
    await frame({ cam: GROUND });
    await frame({ cam: GROUND });
    assert.equal(await h.eval(() => T.read('hist0').px.some((v) => typeof v === 'string')), false);
    assert.equal(await h.eval(() => T.read('out').px.some((v) => typeof v === 'string')), false);
  });

  check('100 resizes leave the card memory as it was', async () => {
    // One round first, so whatever earlier checks left behind is settled.
    await h.eval(() => { T.resize(50, 40); T.quality('high'); });
    await frame({ cam: GROUND });
    const was = await h.eval(() => T.memory());
    await h.eval(() => {
      for (let i = 0; i < 100; i++) {
        T.resize(40 + (i * 37) % 200, 30 + (i * 53) % 120);
        if (i % 10 === 0) T.frame({ cam: { x: 6560, z: 12940, agl: 100, pitch: 0.3 }, show: false });
      }
      T.resize(Number.NaN, Infinity);
      T.quality('high');
    });
    await frame({ cam: GROUND });
    assert.deepEqual(await h.eval(() => T.memory()), was);
  });

  check('the march at uTime 0 and 4096 s matches', async () => {
    await frame({ cam: GROUND, reset: true, time: 0, frame: 7 });
    await h.eval(() => T.snap('cur0'));
    await frame({ cam: GROUND, reset: true, time: 4096, frame: 7 });
    const d = await h.eval(() => T.delta('cur0', 'cur0', 0.05));
    assert.ok(d.count <= d.n * 0.01, `${d.count} of ${d.n} pixels differ, mean ${d.mean}`);
    await frame({ cam: GROUND, reset: true, time: 1000, frame: 7 });
    assert.ok((await h.eval(() => T.delta('cur0', 'cur0', 0.05))).count > d.n * 0.05, 'the wind moves the clouds');
    await h.eval(() => T.set({ uTime: 0 }));
  });

  check('the march draws the density the sight copy reads, with the wind on', async () => {
    for (const time of [0, 777]) {
      await h.eval((t) => T.set({ uTime: t }), time);
      const points = [];
      for (let i = 0; i < 24; i++) for (let k = 0; k < 24; k++)
        points.push([i * 1706.7 + 40, 3165 + ((i + k) % 4) * 260, k * 1706.7 + 90 * (i % 5)]);
      const cpu = await h.eval((p) => T.cloudAt(p), points);
      const gpu = [];
      for (let s = 0; s < points.length; s += 64) gpu.push(...await h.eval((p) => T.density(p), points.slice(s, s + 64)));
      const dense = cpu.map((c, i) => [c, gpu[i][0]]).filter(([c]) => c > 0.5);
      assert.ok(dense.length >= 15, `time ${time}: ${dense.length} dense points`);
      const missed = dense.filter(([, g]) => !(g > 0)).length;
      assert.ok(missed <= dense.length * 0.1, `time ${time}: ${missed} of ${dense.length} dense points drawn clear`);
      const drawn = gpu.map((g, i) => [g[0], cpu[i]]).filter(([g]) => g > 0.3);
      const clear = drawn.filter(([, c]) => !(c > 0)).length;
      assert.ok(clear <= drawn.length * 0.1, `time ${time}: ${clear} of ${drawn.length} drawn points read clear`);
    }
    await h.eval(() => T.set({ uTime: 0 }));
    const [c] = await h.eval((p) => T.cloudAt([p]), DENSE);
    assert.ok(c > 0.5, `the sight copy is dense at (${DENSE}): ${c}`);
    await settle({ cam: INSIDE }, 2);
    const [mid] = await h.eval(() => T.at('hist0', [[67, 42]]));
    const [z] = await h.eval(() => T.at('hist1', [[67, 42]]));
    assert.ok(mid[3] < 0.5 && z[0] < 1000, `drawn dense there too: transmittance ${mid[3]} at ${z[0]} m`);
  });
});
