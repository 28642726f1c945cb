// The weapons in a real browser with the test flag: every definition passes the
// plug-in's start-up validation, and the page copy of the cloud textures puts cloud
// where the card draws it, and none below the cloud base.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';

describe('the weapons page', () => {
  let h;
  before(async () => {
    h = await open({ width: 64, height: 64 });
    await h.goto('/test/arms.html?test');
    await h.until('window.T && T.ready', 180000);
  });
  after(() => h && h.close());

  const check = pageCheck(test, () => h);

  check('init validates all 23 weapons cleanly', async () => {
    assert.equal(await h.eval(() => T.init()), '');
    // Faults are raised after the current task: wait for the next one to have run.
    await h.eval(() => new Promise((ok) => setTimeout(ok, 50)));
    await h.until('true');
    const w = await h.eval(() => T.weapons());
    assert.equal(w.length, 23);
    assert.deepEqual(w.filter((a) => a.bad).map((a) => a.id), []);
  });

  check('after readClouds, cloud density is positive inside a drawn cloud and 0 below the cloud base', async () => {
    assert.equal(await h.eval(() => T.read), true, 'the textures were copied');
    const { CB, CT } = await h.eval(() => ({ CB: T.CB, CT: T.CT }));
    // Points at the centres of the noise copy's cells, where the copy holds the card's
    // own sample; across the tile, at a height a fifth into the layer.
    const y = 64 + 128 * Math.ceil((CB + 0.15 * (CT - CB) - 64) / 128);
    const points = [];
    for (let i = 0; i < 32; i++) for (let k = 0; k < 32; k++) points.push([64 + 128 * 10 * i, y, 64 + 128 * 10 * k + 128 * (i % 7)]);
    const gpu = await h.eval((p) => T.gpu(p), points);
    const cpu = await h.eval((p) => T.cpu(p), points);
    const inside = gpu.map((g, i) => [g, cpu[i]]).filter(([g]) => g > 0.3);
    assert.ok(inside.length >= 20, `the sample meets drawn cloud (${inside.length} points)`);
    const missed = inside.filter(([, c]) => !(c > 0));
    assert.ok(missed.length <= inside.length * 0.05, `${missed.length} of ${inside.length} drawn cloud points read as clear`);
    const diff = gpu.reduce((s, g, i) => s + Math.abs(g - cpu[i]), 0) / gpu.length;
    assert.ok(diff < 0.1, `mean difference ${diff}`);
    const below = await h.eval((p) => T.cpu(p), points.map(([x, , z]) => [x, CB - 5, z]));
    assert.deepEqual([...new Set(below)], [0]);
  });
});
