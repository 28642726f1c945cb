// The firing range on the real page with the test flag, booted once: every one of the
// 23 weapons fired through `G.range` and checked against what its hangar blurb
// promises, the stated errors, a scene kept up and drawn, the hangar drawn after it,
// and sheets of every store, trail, boom and reticle kept in tests/artifacts/ to be
// looked at. The test console steps the game; nothing waits on the clock.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { open, pageCheck, ARTIFACTS } from './harness.js';
import { stubModels } from './boot-page.js';

// Every weapon with what its blurb says it does, as options and a check of the result.
// Decoys are tried on the target: the same missile, with and without them, over runs.
const RUNS = [
  ['cannon', {}, (r) => r.kills === 1 && r.how === 'gun' && r.shots >= 10, 'a hundred rounds a second: one target down'],
  ['heat', { dist: 2000 }, (r) => r.kills === 1 && r.how === 'missile', 'a heat seeker from behind kills'],
  ['hammer', {}, (r) => r.kills === 1 && r.shots <= 16 && /gun|blast/.test(r.how), 'four heavy shells a second'],
  ['hornet', {}, (r) => r.kills === 1 && r.fired >= 0.3 && r.last - r.first < 0.6, 'spins up, then saws it in half'],
  ['longshot', {}, (r) => r.kills === 1 && r.fired + r.first > 4, 'reaches across the valley'],
  ['whiplash', { off: 60, dist: 1200 }, (r) => r.hits === 1 && r.how === 'missile', 'locks well off the nose'],
  ['hail', { n: 4 }, (r) => r.shots === 8 && new Set(r.log.map((e) => e.who)).size >= 2 && r.log.every((e) => e.d < 20),
    'eight that split between everyone ahead, each only stinging'],
  ['icicle', { at: 'ground', n: 1 }, (r) => r.shots >= 6 && r.hits >= 3 && r.how === 'blast', 'rippled into a building'],
  ['thunder', { n: 3 }, (r) => r.hits >= 2 && r.how === 'blast', 'a flak burst for a bunched-up group'],
  ['keystone', {}, (r) => r.kills === 1 && r.dmg >= 300, 'a glide bomb from far out finds the building'],
  ['sledge', {}, (r) => r.hits === 1 && r.dmg > 300, 'the biggest bang'],
  ['scatter', {}, (r) => r.hits > 1 && r.log.some((e) => e.arm === 'bomblet'), 'carpets the strip'],
  ['bomblet', { alt: 200 }, (r) => r.hits === 1 && r.log[0].arm === 'bomblet', 'one bomblet, dropped low, bursts on it'],
  ['blackout', {}, (r) => r.how === 'emp' && r.dmg < 20 && r.kills === 0, 'barely scratches paint'],
  ['sunlance', {}, (r) => r.kills === 1 && r.how === 'beam' && r.first < 0.3, 'hits the instant you squeeze'],
  ['skewer', {}, (r) => r.kills === 1 && r.first === 0, 'arrives instantly'],
  ['lurker', { off: 180, dist: 1200 }, (r) => r.hits === 1 && r.how === 'blast', 'jumps at whoever follows'],
  ['hound', {}, (r) => r.kills === 1 && r.log.filter((e) => e.how === 'gun').length > 3, 'chases and nips with its gun'],
  // A slide's fronts wander: about one in ten misses the jet below, so it has three tries.
  ['whiteout', { at: 'slope', tries: 3 }, (r) => r.slides >= 1 && r.kills === 1 && r.how === 'avalanche',
    'the face comes down on the valley'],
  ['flares', {}, (r) => r.shots === 1 && r.left === 11, 'thrown'],
  ['chaff', {}, (r) => r.shots === 1 && r.left === 13, 'thrown'],
  ['mixed', {}, (r) => r.shots === 1 && r.left === 15, 'thrown'],
  ['tagalong', {}, (r) => r.shots === 1 && r.left === 2, 'reeled out'],
];
// Decoys on the target against a missile: [decoy, missile, fooled at least, fooled at most]
// of TRIES seeded runs (a decoy fools a missile at its odds, 0.42 to 0.6 from an enemy).
const DECOYS = [
  ['flares', 'heat', 1, 10],      // heat seekers love them
  ['chaff', 'heat', 0, 0],        // heat seekers fly straight through it
  ['chaff', 'longshot', 1, 10],   // it blinds radar missiles
  ['mixed', 'longshot', 1, 10],   // whichever the missile hates
  ['tagalong', 'heat', 1, 10],    // takes the hit
];
const TRIES = 10;

describe('the firing range on the page', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && G.range && document.getElementById("load").hidden');
    await h.page.evaluate(`window.__label = ${label}; window.__cut = ${cut}`);
  });
  after(async () => { if (h) await h.close(); });

  check('every weapon hits as its blurb says', async () => {
    const out = await h.eval(async (runs) => {
      const M = await import('/scripts/core/math.js');
      const was = M.getRandom();
      try {
        return runs.map(([id, o]) => {
          let r = null;
          try {
            // Seeded, so a run that fails fails again the same way.
            for (let i = 0; i < (o.tries || 1) && !(r && r.kills); i++) { M.setRandom(M.seeded(1 + i)); r = G.range(id, o); }
          } catch (err) { r = { error: String(err.message) }; }
          return r;
        });
      } finally { M.setRandom(was); }
    }, RUNS.map(([id, o]) => [id, o]), { name: 'G.range of the 23' });
    const bad = [];
    RUNS.forEach(([id, o, ok, says], i) => {
      const r = out[i];
      if (r.error || !ok(r)) bad.push(`${id} ${JSON.stringify(o)} (${says}): ${JSON.stringify({ ...r, log: r.log ? r.log.length : 0 })}`);
    });
    assert.deepEqual(bad, []);
    assert.equal(await h.eval(() => G.S.mode), 'demo', 'each run taken down');
  });

  check('decoys thrown by the target fool the missiles they are made for', async () => {
    const out = await h.eval(async ({ list, tries }) => {
      const M = await import('/scripts/core/math.js');
      const was = M.getRandom();
      try {
        return list.map(([decoy, id]) => {
          let fooled = 0;
          for (let i = 0; i < tries; i++) {
            M.setRandom(M.seeded(1 + i));
            if (G.range(id, { flares: decoy, dist: 2500 }).hits === 0) fooled++;
          }
          return fooled;
        });
      } finally { M.setRandom(was); }
    }, { list: DECOYS, tries: TRIES }, { name: 'decoy runs' });
    const bad = DECOYS.filter(([, , lo, hi], i) => !(out[i] >= lo && out[i] <= hi))
      .map(([d, id, lo, hi], i) => `${d} against ${id}: ${out[i]} of ${TRIES} fooled, not ${lo} to ${hi}`);
    assert.deepEqual(bad, []);
  });

  check('the stated errors', async () => {
    const said = await h.eval(() => {
      const tryIt = (f) => { try { f(); return null; } catch (err) { return err.message; } };
      const kept = G.stage('cannon', {});
      const out = [
        tryIt(() => G.range('constructor')),
        tryIt(() => G.range('nope', { seconds: 1 })),
        tryIt(() => G.stage('toString')),
      ];
      // A world without a loaded face anywhere on the spiral.
      G.av.loaded = () => false;
      try { out.push(tryIt(() => G.stage('whiteout', { at: 'slope' }))); } finally { delete G.av.loaded; }
      out.push(G.S.me && G.planes.length > 1 && kept.id === 'cannon' && G.S.mode === 'play');
      G.rangeEnd();
      return out;
    });
    assert.deepEqual(said, ['no weapon called "constructor"', 'no weapon called "nope"', 'no weapon called "toString"',
      'no loaded slope found', true]);
  });

  check('a kept scene drawn, then the hangar', async () => {
    // Stopped as the first rockets leave for the buildings ahead.
    const r = await h.eval(() => {
      const res = G.range('icicle', { at: 'ground', n: 3, keep: true, seconds: 5 });
      G.step();
      return { ...res, log: res.log.length, mode: G.S.mode, up: G.S.msls.length };
    });
    assert.deepEqual([r.mode, r.shots > 0, r.up > 0], ['play', true, true], JSON.stringify(r));
    await h.shot('range-kept');
    await h.eval(() => G.rangeEnd());
    await h.page.click('#tabs [data-tab="hangar"]');
    await h.eval(() => G.step());
    await h.shot('range-hangar');
    await h.page.click('#tabs [data-tab="menu"]');
  });

  check('sheets of every store, trail, boom and reticle', async () => {
    await sheet(h, 'stores', storesSheet);
    await sheet(h, 'trails', trailsSheet);
    await sheet(h, 'booms', boomsSheet);
    const png = await h.eval(reticleSheet, null, { name: 'reticle sheet' });
    await fs.mkdir(ARTIFACTS, { recursive: true });
    await fs.writeFile(path.join(ARTIFACTS, 'range-reticles.png'), Buffer.from(png.replace(/^data:image\/png;base64,/, ''), 'base64'));
    await h.eval(() => G.rangeEnd());
  });
});

// Sets a sheet up in the page, draws it, keeps its picture and takes it down.
async function sheet(h, name, make) {
  const n = await h.eval(make, null, { name: name + ' sheet' });
  assert.ok(n > 0, `${name}: nothing on the sheet`);
  await h.eval(() => G.draw());
  await h.shot('range-' + name);
  await h.eval(() => { if (window.__sheet) window.__sheet(); window.__sheet = null; });
}

// --- In the page -------------------------------------------------------------------------

// Every store's model in rows before a camera up in the sky, each with its id.
async function storesSheet() {
  const { ARMS } = await import('/scripts/arms/index.js');
  const { build } = await import('/scripts/arms/kit.js');
  G.stage('cannon', {});
  const S = G.S, me = S.me;
  me.J.root.visible = false;
  const list = ARMS;
  const made = [];
  const cols = 6;
  const at = me.pos.clone();
  list.forEach((a, i) => {
    const g = build(a, me.J.shade);
    const x = (i % cols - (cols - 1) / 2) * 1.5, y = -Math.floor(i / cols) * 1.1 + 1.6;
    g.position.set(at.x + x, at.y + y, at.z);
    g.rotation.y = Math.PI / 2;
    S.scene.add(g);
    made.push([a.id, g]);
  });
  await window.__cut(at.clone().setZ(at.z + 7.5), at);
  const labels = window.__label(made.map(([id, g]) => [id, g.position.clone().setY(g.position.y - 0.35)]));
  window.__sheet = () => { for (const [, g] of made) g.removeFromParent(); labels(); me.J.root.visible = true; };
  return made.length;
}

// Each munition with a trail or plume launched one above the other, above the cloud,
// seen from the side two thirds of a second later.
async function trailsSheet() {
  const { ARMS } = await import('/scripts/arms/index.js');
  const { launch } = await import('/scripts/arms/sim.js');
  // A bomb in the air never meets its falling line: nothing else is fired.
  G.stage('sledge', { at: 'air', dist: 8000 });
  const me = G.S.me;
  me.pos.y = 8500;
  const O = me.pos.clone(), f = me.f.clone(), r = me.r.clone(), u = me.u.clone();
  const list = ARMS.filter((a) => a.look && ((a.look.trail && a.look.trail !== 'none') || a.look.flame));
  const made = list.map((a, i) => {
    const at = O.clone().addScaledVector(u, (i - (list.length - 1) / 2) * 14).addScaledVector(f, 40);
    return [a.id, launch(a, me, null, { at, quiet: true })];
  });
  for (let i = 0; i < 40; i++) G.tick();
  const mid = O.clone().addScaledVector(f, 260);
  await window.__cut(mid.clone().addScaledVector(r, 330), mid);
  window.__sheet = window.__label(made.filter(([, m]) => m && m.pos).map(([id, m]) => [id, m.pos.clone()]));
  return made.length;
}

// Every weapon's boom in rows on the flat beside the first base's runway, 0.3 s after
// each went off: in the air, or on the ground for those made for it.
async function boomsSheet() {
  const { ARMS } = await import('/scripts/arms/index.js');
  const { bang } = await import('/scripts/arms/sim.js');
  const { groundH } = await import('/scripts/render/world.js');
  G.stage('sledge', { alt: 400 });
  const B = G.BASES[0];
  const ahead = G.S.me.f.clone().set(Math.sin(B.h), 0, -Math.cos(B.h)), side = ahead.clone().set(-ahead.z, 0, ahead.x);
  const base = ahead.clone().set(B.x, 0, B.z).addScaledVector(side, 400);
  const list = ARMS.filter((a) => a.look && a.look.boom);
  const cols = 6, gap = 45;
  const spots = list.map((a, i) => {
    const p = base.clone().addScaledVector(side, (i % cols - (cols - 1) / 2) * gap).addScaledVector(ahead, Math.floor(i / cols) * gap);
    const low = /ground|bomb|snow|split/.test(String(Array.isArray(a.look.boom) ? a.look.boom[0] : a.look.boom));
    p.y = groundH(p.x, p.z) + (low ? 1 : 25);
    bang(a, p, null, low ? 'rock' : 'air', true);
    return [a.id, p];
  });
  for (let i = 0; i < 18; i++) G.tick();
  const gy = groundH(base.x, base.z);
  await window.__cut(base.clone().addScaledVector(ahead, -170).setY(gy + 55), base.clone().addScaledVector(ahead, 1.5 * gap).setY(gy + 15));
  window.__sheet = window.__label(spots);
  return spots.length;
}

// The HUD of each weapon with a reticle, drawn with its target in view, laid out on one
// sheet with the reticle's name; returns the sheet as a PNG data address.
async function reticleSheet() {
  const { ARMS } = await import('/scripts/arms/index.js');
  const { hud } = await import('/scripts/ui/hud.js');
  const seen = new Map();
  for (const a of ARMS) {
    const n = a.hud && typeof a.hud.reticle === 'string' ? a.hud.reticle : '';
    if (n && n !== 'none' && !seen.has(n)) seen.set(n, a.id);
  }
  const how = { sledge: { alt: 500 }, whiteout: { at: 'slope' }, icicle: { dist: 900 }, lurker: { off: 180, dist: 900 } };
  const canvas = document.getElementById('hud');
  const cell = { w: canvas.width, h: canvas.height }, cols = 3;
  const out = document.createElement('canvas');
  out.width = cell.w * cols;
  out.height = cell.h * Math.ceil(seen.size / cols);
  const x = out.getContext('2d');
  x.fillStyle = '#1d2731';
  x.fillRect(0, 0, out.width, out.height);
  let i = 0;
  for (const [name, id] of seen) {
    // Targets that last, so there is something to aim at.
    G.stage(id, { hp: 1e6, ...how[id] });
    // Long enough to lock, spin up, charge, or drop a mine that hangs behind.
    for (let k = 0; k < 50; k++) G.tick();
    G.quiet(1);
    hud(1 / 60, false);
    const cx = (i % cols) * cell.w, cy = Math.floor(i / cols) * cell.h;
    x.drawImage(canvas, cx, cy, cell.w, cell.h);
    x.fillStyle = '#ffd34d';
    x.font = '18px monospace';
    x.fillText(`${name} (${id})`, cx + 8, cy + 22);
    i++;
  }
  return out.toDataURL('image/png');
}

// A cut to a camera placed by hand: no cloud history and no motion blur carried over.
async function cut(at, look) {
  const { V } = await import('/scripts/render/clouds.js');
  const cam = G.S.cam;
  cam.position.copy(at);
  cam.up.set(0, 1, 0);
  cam.lookAt(look);
  cam.updateMatrixWorld();
  V.uReset.value = 1;
  V.uPrevVP.value.multiplyMatrices(cam.projectionMatrix, cam.matrixWorldInverse);
}

// Names over points of the scene, as page elements over the canvas; returns their remover.
function label(list) {
  const cam = G.S.cam;
  const box = document.createElement('div');
  box.style.cssText = 'position:fixed;inset:0;pointer-events:none;z-index:50;font:11px monospace;color:#ffe27a;text-shadow:0 0 3px #000';
  for (const [text, p] of list) {
    const v = p.clone().project(cam);
    if (!(v.z < 1)) continue;
    const d = document.createElement('div');
    d.textContent = text;
    d.style.cssText = `position:absolute;left:${((v.x + 1) / 2) * innerWidth}px;top:${((1 - v.y) / 2) * innerHeight}px;transform:translate(-50%,14px)`;
    box.appendChild(d);
  }
  document.body.appendChild(box);
  return () => box.remove();
}
