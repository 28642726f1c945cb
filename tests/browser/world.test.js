// The terrain and sky drawn by the game's modules in headless chromium.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { open, pageCheck } from './harness.js';
import { committedHeights, samples, HEIGHT_PNG, LIGHT_JPG } from '../page/render/terrain-files.js';
import { N, terrainBytes, heightMips } from '../../page/scripts/render/world.js';

const NORTHLIGHT = { x: 6560, z: 12940, h: 1.83 };

describe('the world page', () => {
  let h;
  before(async () => {
    h = await open({ width: 192, height: 108 });
    await h.goto('/test/world.html?volume');
    await h.until('window.T && T.ready', 180000);
  });
  after(() => h && h.close());

  // Runs a test body, keeping a screenshot when it fails.
  const check = pageCheck(test, () => h);

  check('streams both images with byte progress', async () => {
    const total = fs.statSync(HEIGHT_PNG).size + fs.statSync(LIGHT_JPG).size;
    assert.equal(await h.eval(() => T.bytes), total);
  });

  check('textures read back equal the bytes the Node decode computes', async () => {
    const table = samples();
    const points = table.map(([i, j]) => [i, j]);
    const got = await h.eval((p) => T.probe(p), points);
    const got3 = await h.eval((p) => T.probe(p, 3), points.map(([i, j]) => [i >> 3, j >> 3]));
    const { h: heights } = committedHeights();
    // Light bytes as the generator decoded its own JPEG, laid out as the page reads them.
    const light = new Uint8Array(N * N * 3 * 4);
    for (const [i, j, , sun, occ, snow] of table) {
      const k = (j * N + i) * 4;
      light[k] = sun; light[k + N * N * 4] = occ; light[k + 2 * N * N * 4] = snow;
    }
    const { tn, ts } = terrainBytes(heights, light);
    const mip3 = heightMips(heights)[3];
    table.forEach(([i, j], n) => {
      const k = (j * N + i) * 4;
      assert.equal(got.th[n], heights[j * N + i], `tH at (${i}, ${j})`);
      assert.equal(got3.th[n], mip3.data[(j >> 3) * 256 + (i >> 3)], `tH level 3 at (${i}, ${j})`);
      assert.deepEqual(got.tn[n], Array.from(tn.slice(k, k + 4)), `tN at (${i}, ${j})`);
      assert.deepEqual(got.ts[n], Array.from(ts.slice(k, k + 4)), `tS at (${i}, ${j})`);
    });
  });

  check('the noise bakes fill every channel they promise', async () => {
    const s = await h.eval(() => T.noiseStats());
    // Cover is red; green and blue hold the slow drift of the cloud noise; alpha is 1.
    const varied = { tD: [0, 1, 2, 3], tDN: [0, 1, 2, 3], tCov: [0, 1, 2], tN3: [0, 1] };
    for (const [name, channels] of Object.entries(varied))
      for (const c of channels) {
        const [mean, spread] = s[name][c];
        assert.ok(mean > 0.05 && mean < 0.95 && spread > 0.02, `${name} channel ${c}: mean ${mean}, spread ${spread}`);
      }
    assert.deepEqual(s.tN3[3].map((v) => Math.round(v * 100) / 100), [1, 0], 'cloud volume alpha is 1');
    assert.deepEqual(s.tCov[3].map((v) => Math.round(v * 100) / 100), [1, 0], 'cover alpha is 1');
    assert.notDeepEqual(s.tCov[1], s.tCov[2], 'two drifts, not one');
  });

  check('forestAt agrees with the forest the conifers are placed by', async () => {
    // Points on a forested slope near Northlight and along a line across valleys and ridges.
    const points = [];
    for (let k = 0; k < 64; k++) points.push([4000 + k * 97.3, 14000 + (k % 8) * 61.7]);
    const shader = await h.eval((p) => T.forestShader(p), points);
    const cpu = await h.eval((p) => p.map(([x, z]) => T.forestAt(x, z)), points);
    const diffs = shader.map((f, k) => Math.abs(f - cpu[k])).sort((a, b) => a - b);
    assert.ok(cpu.filter((f) => f > 0.2).length >= 8, 'the line crosses forest');
    assert.ok(diffs[Math.floor(diffs.length * 0.9)] < 0.15, `90% within 0.15: ${diffs.slice(-8)}`);
    const zeroed = await h.eval(() => [T.forestAt(6560, 12940), T.forestAt(6560 + 40960, 12940 - 40960)]);
    assert.deepEqual(zeroed, [0, 0], 'no forest on a base strip, on any copy of the tile');
  });

  check('no gaps open between levels as the camera crosses their boundaries', async () => {
    const cams = [];
    // 2560 m is twice the coarsest spacing: every level's origin and ring change there.
    for (const x of [2559.5, 2560.5, 5119.9, 5120.1])
      for (const z of [12799.5, 12800.5]) {
        cams.push({ x, z, agl: 900, yaw: 0.3, pitch: -1.2 });
        cams.push({ x, z, agl: 250, yaw: 2.2, pitch: -0.45 });
      }
    const gaps = await h.eval((c) => T.gaps(c), cams);
    assert.deepEqual(gaps, cams.map(() => 0));
  });

  check('the zenith is bluer than the horizon, and stars come out only at night', async () => {
    const centre = (f) => {
      const k = (54 * 192 + 96) * 4;
      return [f[k], f[k + 1], f[k + 2]];
    };
    // Points of light: pixels well above the mean of their eight neighbours.
    const starPixels = (f) => {
      const W = 192, H = 108, lum = (x, y) => {
        const k = (y * W + x) * 4;
        return f[k] * 0.3 + f[k + 1] * 0.59 + f[k + 2] * 0.11;
      };
      let n = 0;
      for (let y = 1; y < H - 1; y++)
        for (let x = 1; x < W - 1; x++) {
          let ring = 0;
          for (const [dx, dy] of [[-1, -1], [0, -1], [1, -1], [-1, 0], [1, 0], [-1, 1], [0, 1], [1, 1]]) ring += lum(x + dx, y + dy);
          if (lum(x, y) > (ring / 8) * 1.4 + 0.01) n++;
        }
      return n;
    };
    const up = { x: 0, y: 1500, z: 0, yaw: 0, pitch: Math.PI / 2 - 0.05 };
    const zen = centre(await h.eval((c) => T.skyFloats(c), up));
    const hor = centre(await h.eval((c) => T.skyFloats(c), { x: 0, y: 1500, z: 0, yaw: 0, pitch: 0.03 }));
    assert.ok(zen[2] / zen[0] > hor[2] / hor[0] * 1.3, `zenith ${zen} against horizon ${hor}`);
    const day = starPixels(await h.eval((c) => T.skyFloats(c), up));
    await h.eval(() => T.set({ uNight: 1 }));
    const night = starPixels(await h.eval((c) => T.skyFloats(c), up));
    await h.eval(() => T.set({ uNight: 0 }));
    assert.equal(day, 0, 'no stars by day');
    assert.ok(night >= 5, `${night} star pixels at night`);
  });

  check('the sun shows through a clear sky and all but vanishes behind the overcast deck', async () => {
    // Looking straight at the sun: azimuth 2.35 rad is the compass heading atan2(x, -z) of SUN.
    const sun = { x: 0, y: 1500, z: 0, yaw: Math.atan2(Math.cos(2.35), -Math.sin(2.35)), pitch: 0.4 };
    const peak = (f) => {
      let m = 0;
      for (let k = 0; k < f.length; k += 4) m = Math.max(m, f[k + 1]);
      return m;
    };
    const clear = peak(await h.eval((c) => T.skyFloats(c), sun));
    await h.eval(() => T.set({ uHaz: 2.6 }));
    const overcast = peak(await h.eval((c) => T.skyFloats(c), sun));
    await h.eval(() => T.set({ uHaz: 1 }));
    assert.ok(clear > 500, `the sun disc at ${clear}`);
    assert.ok(overcast < clear * 0.1, `overcast ${overcast} against clear ${clear}`);
  });
});

test('a view from 1500 m over a valley at noon is kept', async () => {
  const h = await open({ width: 640, height: 360 });
  try {
    await h.goto('/test/world.html');
    await h.until('window.T && T.ready', 180000);
    await h.eval((b) => T.view({ x: b.x - 2500 * Math.sin(b.h), z: b.z + 2500 * Math.cos(b.h), agl: 1500, yaw: b.h,
      pitch: -0.22 }), NORTHLIGHT);
    const file = await h.shot('world-valley-noon');
    assert.ok(fs.statSync(file).size > 20000, 'a picture with something in it');
    assert.deepEqual(h.errors, []);
  } catch (err) {
    await h.shot('failed-world-valley-noon').catch(() => {});
    throw err;
  } finally {
    await h.close();
  }
});

test('a missing or wrongly sized image fails the start with "Could not load"', async () => {
  const tiny = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC', 'base64');
  for (const [what, route, want] of [
    ['missing', (r) => r.fulfill({ status: 404, body: '' }), 'Could not load data/height.png'],
    ['1 x 1', (r) => r.fulfill({ status: 200, contentType: 'image/png', body: tiny }), 'Could not load data/height.png'],
  ]) {
    const h = await open({ width: 64, height: 64 });
    try {
      await h.page.route('**/data/height.png', route);
      await h.goto('/test/world.html');
      await h.page.waitForFunction(() => window.__failed.length > 0, null, { timeout: 60000 });
      const failed = await h.eval(() => window.__failed);
      assert.ok(failed[0].startsWith(want), `${what}: ${failed[0]}`);
      assert.equal(await h.eval(() => T.ready), false);
    } catch (err) {
      await h.shot('failed-load-' + what).catch(() => {});
      throw err;
    } finally {
      await h.close();
    }
  }
});

