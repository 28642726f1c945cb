// The post chain and the cloud layer as plain modules: their uniforms, their shader
// text's ramps, and the reference maths the browser's pixel checks lean on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { PU, G_AGX, makePost } from '../../../page/scripts/render/post.js';
import { V, G_CLOUD, makeClouds } from '../../../page/scripts/render/clouds.js';
import { agx, normal, tunnel, smooth, heatWeight, intensifier } from '../../browser/pages/clouds-ref.js';

test('PU holds the post uniforms in their declared order, each its own slot', () => {
  assert.deepEqual(Object.keys(PU), ['tIn', 'tBloom', 'uSunS', 'uExp', 'uG', 'uRed', 'uHit', 'uHeatA', 'uHeatB',
    'uHeat', 'uBlur', 'uFade', 'uMode', 'uIce', 'uBar', 'uDof', 'uFoc', 'uRet', 'uAsp', 'uLk', 'uDim', 'uCut',
    'uLA', 'uLB', 'uLC', 'uLD']);
  assert.equal(PU.uExp.value, 0.37);
  assert.equal(PU.uFoc.value, 100);
  assert.deepEqual(PU.uLB.value.toArray(), [1, 1, 1]);
  assert.equal(new Set(Object.values(PU)).size, Object.keys(PU).length);
  assert.deepEqual(Object.keys(V), ['uInvP', 'uCamW', 'uPrevVP', 'tCur', 'tCurZ', 'tHist', 'tHistZ', 'tScene',
    'uReset', 'uSteps', 'uSee', 'uLow']);
});

// Every smoothstep written with two number literals in the module sources: a reversed
// pair is undefined in GLSL and must be written as 1 - smoothstep(low, high, x).
test('no shader ramp has reversed edges', () => {
  for (const file of ['post.js', 'clouds.js']) {
    const text = fs.readFileSync(new URL('../../../page/scripts/render/' + file, import.meta.url), 'utf8');
    const num = '(-?(?:\\d+\\.?\\d*|\\.\\d+))';
    const re = new RegExp(`smoothstep\\(\\s*${num}\\s*,\\s*${num}\\s*,`, 'g');
    let m, seen = 0;
    while ((m = re.exec(text))) {
      seen++;
      assert.ok(Number(m[1]) < Number(m[2]), `${file}: ${m[0]}`);
    }
    assert.ok(seen > 2, `${file}: ramps found`);
  }
});

test('the modules load in Node without touching the card', () => {
  assert.equal(typeof makePost().render, 'function');
  assert.deepEqual(Object.keys(makeClouds()).slice(0, 3), ['resize', 'render', 'composite']);
  assert.match(G_CLOUD, /\(7\., 0\., 3\.\) \* uTime/, 'the wind moves the noise with the clock');
  assert.match(G_AGX, /max\(c, vec3\(1e-10\)\)/);
});

test('AgX: finite for black, negative and huge input, rising with light, white at the top', () => {
  for (const c of [[0, 0, 0], [-1, -5, 0], [1e-30, 0, 0], [1e6, 1e6, 1e6], [0, 0, 100]]) {
    const r = agx(c);
    assert.ok(r.every((x) => Number.isFinite(x) && x >= 0 && x <= 1), `${c} -> ${r}`);
  }
  assert.ok(agx([0, 0, 0]).every((x) => x < 0.01), 'black stays black');
  assert.ok(agx([1e4, 1e4, 1e4]).every((x) => x > 0.97), 'bright goes white');
  let last = -1;
  for (let e = -8; e <= 6; e += 0.5) {
    const y = agx([2 ** e, 2 ** e, 2 ** e])[1];
    assert.ok(y >= last, `monotone at 2^${e}`);
    last = y;
  }
  const g = agx([0.18, 0.18, 0.18])[1];
  assert.ok(g > 0.3 && g < 0.6, `mid grey ${g}`);
});

test('reference ramps: G tunnel, heat cone and eyepiece run the right way', () => {
  assert.equal(smooth(0.2, 0.6, 0.1), 0);
  assert.equal(smooth(0.2, 0.6, 0.7), 1);
  // No G: the tunnel starts past the corners; full G closes in toward the middle.
  assert.equal(tunnel(0.5, 0), 1);
  assert.equal(tunnel(0.7, 1), 0);
  assert.ok(tunnel(0.1, 1) === 1 && tunnel(0.3, 1) < 1);
  // The haze is strongest a little behind the nozzle on the line, none beside or ahead of it.
  const a = [0.5, 0.5], b = [0.5, 0.1];
  assert.ok(heatWeight(0.5, 0.4, a, b, 1, 1) > 0.5);
  assert.equal(heatWeight(0.7, 0.4, a, b, 1, 1), 0);
  assert.equal(heatWeight(0.5, 0.6, a, b, 1, 1), 0);
  assert.equal(heatWeight(0.5, 0.3, a, a, 1, 1), 0, 'a zero-length cone draws nothing');
  // Through the eyepiece the rim is near black, the middle bright.
  const mid = intensifier([1, 1, 1], 0.5, 0.5)[1], rim = intensifier([1, 1, 1], 0.5, 1.25)[1];
  assert.ok(rim < 0.05 * mid);
});

test('reference picture: exposure brightens, fades and cuts reach black, the bar is black', () => {
  const c = [1, 1, 1];
  assert.ok(normal(c, 0.5, 0.5, { exp: 1 })[1] > normal(c, 0.5, 0.5, { exp: 0.37 })[1]);
  assert.deepEqual(normal(c, 0.5, 0.5, { fade: 0 }), [0, 0, 0]);
  assert.deepEqual(normal(c, 0.5, 0.5, { cut: 0 }), [0, 0, 0]);
  assert.deepEqual(normal(c, 0.5, 0.05, { bar: 0.105 }), [0, 0, 0]);
  assert.ok(normal(c, 0.02, 0.02)[1] < normal(c, 0.5, 0.5)[1], 'the vignette darkens the corners');
  const red = normal(c, 0.5, 0.5, { red: 1 });
  assert.ok(red[0] > red[1] && red[0] > red[2]);
});
