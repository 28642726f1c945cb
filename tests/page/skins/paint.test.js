// Scheme textures and panel maps on recording canvases: which sets the classic jets
// get, the cap of eight that keeps sets live models wear, the scheme list, the
// classic painter's shared pattern with the thumbnail, and the panel map.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Group, Scene } from 'three';
import { AIRCRAFT } from '../../../page/scripts/aircraft/index.js';
import { airframe } from '../../../page/scripts/aircraft/model.js';
import { makeCraft } from '../../../page/scripts/aircraft/build.js';
import { canvas, skinTex, foeTex, fitOf, panelMap, kept, forget, wear } from '../../../page/scripts/aircraft/paint.js';
import { SETS, SKINS, byId, gather, paintSkin, thumb, dice } from '../../../page/scripts/skins/index.js';
import { recordingMaker, recorder } from './record.js';

const DARK = 'rgba(18,20,23,.62)';
const lines = (tex) => tex.image.getContext('2d').log.filter((e) => e.op === 'stroke' && e.strokeStyle === DARK).length;
const def = (id) => AIRCRAFT.find((d) => d.id === id);

function withCanvas(body) {
  const keep = canvas.make;
  const maker = recordingMaker();
  canvas.make = (w, h) => maker.make(w, h);
  forget();
  try {
    return body(maker);
  } finally {
    forget();
    canvas.make = keep;
  }
}

test('the lancer and talon wear their own side\'s paint unfitted with panel lines, the other side\'s bare and fitted', () => {
  withCanvas(() => {
    const lancer = def('lancer'), talon = def('talon');
    const cases = [
      [lancer, 'grey', 'grey', true],
      [lancer, 'tiger', 'tiger', true],
      [lancer, 'foe', 'foe!|bare' + (lancer.paint.foe ? lancer.paint.foe.join(',') : ''), false],
      [lancer, 'ace', 'ace!|bare', false],
      [talon, 'foe', 'foe!', true],
      [talon, 'ace', 'ace!', true],
      [talon, 'grey', 'grey|bare', false],
      [talon, 'no-such-scheme', 'grey|bare', false],
    ];
    for (const [d, skin, key, panelled] of cases) {
      forget();
      const J = makeCraft(d, null, skin);
      const u = J.mats.skin.userData.haze;
      assert.deepEqual(kept().map((k) => k.key), [key], `${d.id} in ${skin}`);
      assert.equal(!!u.uFa, !panelled, `${d.id} in ${skin}: fitted`);
      const [top, side] = [u.tTop.value, u.tSide.value];
      assert.deepEqual([top.image.width, top.image.height, side.image.width, side.image.height], [2048, 2048, 2048, 1024]);
      assert.equal(lines(top) > 50, panelled, `${d.id} in ${skin}: panel lines in the texture`);
      assert.equal(!!u.tPan, !panelled, `${d.id} in ${skin}: its own panel map`);
    }
  });
});

test('an ace ignores the aircraft\'s own colours; a foe takes them, and garbage colours are not taken', () => {
  withCanvas(() => {
    const base = (tex) => tex[0].image.getContext('2d').log.find((e) => e.op === 'fillRect').fillStyle;
    assert.equal(base(foeTex('ace', false, ['#111111', '#222222', '#333333'])), '#17181b');
    assert.equal(base(foeTex('foe', false, ['#111111', '#222222', '#333333'])), '#111111');
    assert.equal(base(foeTex('foe', false, [1, 2, 3])), '#4f5a63');
    assert.deepEqual(kept().map((k) => k.key), ['ace!', 'foe!#111111,#222222,#333333', 'foe!']);
  });
});

test('sets are kept by the resolved scheme, at most eight, never one a live model wears', () => {
  withCanvas(() => {
    const scene = new Scene();
    const lancer = def('lancer');
    const worn = makeCraft(lancer, null, 'grey');
    scene.add(worn.root);
    assert.equal(skinTex('nothing-like-it'), skinTex('grey'), 'an unknown id is grey\'s set');
    const ids = ['arctic', 'black', 'desert', 'sunset', 'chrome', 'gold', 'retro'];
    const first = skinTex('arctic');
    let disposed = 0;
    for (const t of first) t.addEventListener('dispose', () => disposed++);
    for (const id of ids) skinTex(id);
    assert.equal(kept().length, 8);
    skinTex('punk');
    let keys = kept().map((k) => k.key);
    assert.equal(keys.length, 8);
    assert.ok(keys.includes('grey'), 'the worn set stays although it is the oldest');
    assert.ok(!keys.includes('arctic'), 'the oldest unworn set goes');
    assert.equal(disposed, 2, 'its textures are disposed');
    const again = skinTex('arctic');
    assert.notEqual(again, first, 'asking again paints it anew');
    // Using a set makes it the newest; taking the worn model out lets its set go.
    skinTex('black');
    scene.remove(worn.root);
    skinTex('acid');
    keys = kept().map((k) => k.key);
    assert.ok(!keys.includes('grey') && keys.includes('black'), keys.join(' '));
    // Every set worn: the cap bends rather than dispose paint in use.
    forget();
    const roots = [];
    for (const s of SKINS.slice(0, 10)) { const J = makeCraft(lancer, null, s.id); scene.add(J.root); roots.push(J); }
    assert.equal(kept().length, 10);
    // A disposed material no longer wears its set.
    for (const J of roots.slice(0, 5)) J.mats.skin.dispose();
    skinTex('tiger');
    assert.equal(kept().length, 8);
    keys = kept().map((k) => k.key);
    assert.deepEqual(SKINS.slice(0, 3).map((s) => keys.includes(s.id)), [false, false, false], 'the three oldest cast-off sets went');
    assert.ok(SKINS.slice(5, 10).every((s) => keys.includes(s.id)), 'every worn set stayed');
  });
});

test('a wearer put back into a scene wears its set again; a material with no set is ignored', () => {
  withCanvas(() => {
    const J = makeCraft(def('lancer'), null, 'shark');
    const g = new Group();
    const worn = () => kept().find((k) => k.key === 'shark').worn;
    assert.equal(worn(), 1);
    g.add(J.root);
    g.remove(J.root);
    assert.equal(worn(), 0);
    g.add(J.root);
    assert.equal(worn(), 1);
    wear(null);
    wear({ userData: {} });
  });
});

test('the scheme list: records by set, grey first and for anything unknown, thirteen of them classic', () => {
  assert.equal(SKINS[0].id, 'grey');
  assert.equal(new Set(SKINS.map((s) => s.id)).size, SKINS.length);
  for (const s of SKINS) {
    assert.ok(SETS.includes(s.set) && typeof s.name === 'string' && s.sw.startsWith('linear-gradient(120deg,'), s.id);
    assert.ok(Array.isArray(s.pal) || Array.isArray(s.fade) || typeof s.draw === 'function', s.id);
  }
  assert.equal(SKINS.filter((s) => typeof s.draw !== 'function').length, 13);
  const order = SKINS.map((s) => SETS.indexOf(s.set));
  assert.deepEqual(order, [...order].sort((a, b) => a - b));
  for (const id of ['foe', 'ace', 'nope', undefined, null, 7]) assert.equal(byId(id).id, 'grey');
  assert.equal(byId('tiger').name, 'Tiger');
  assert.equal(byId('black').rough, 0.62);
  assert.equal(byId('chrome').metal, 1);
  const odd = gather([[{ id: 'a', set: 'Nope' }, { id: 'b', set: 'Wild' }], [{ id: 'c', set: 'Military' }]]);
  assert.deepEqual(odd.map((s) => s.id), ['c', 'b']);
});

test('a classic scheme paints the same pattern on the jet and on its thumbnail', () => {
  for (const id of ['grey', 'arctic', 'punk', 'tiger', 'flame']) {
    const sc = byId(id);
    const jet = recorder(2048, 2048);
    paintSkin(jet.getContext('2d'), 2048, 2048, 0, sc, dice(17));
    const card = recorder(224, 144);
    thumb(card, sc);
    const raw = (cv) => cv.getContext('2d').log.filter((e) => e.op === 'fill').map((e) => e.fillStyle);
    const a = raw(jet), b = raw(card);
    assert.deepEqual(b.slice(0, a.length), a, id);
    // The thumbnail's metres meet the painting's: the pattern's first point scaled into the card.
    const cx = card.getContext('2d').log, jx = jet.getContext('2d').log;
    assert.equal(cx[0].op, 'clearRect');
    assert.ok(cx.some((e) => e.op === 'clip'));
    assert.ok(jx.every((e) => e.op !== 'fill' || e.pts.every((p) => Number.isFinite(p[0]) && Number.isFinite(p[1]))));
  }
  // Both views of every classic scheme paint without fault and start from the ground.
  for (const s of SKINS.filter((c) => typeof c.draw !== 'function')) {
    for (const [W, H, side] of [[2048, 2048, 0], [2048, 1024, 1], [256, 128, 1]]) {
      const cv = recorder(W, H);
      paintSkin(cv.getContext('2d'), W, H, side, s, dice(17));
      const log = cv.getContext('2d').log;
      assert.equal(log[0].op, 'fillRect', s.id);
      assert.equal(cv.getContext('2d').depth, 0, s.id + ' leaves the canvas as it was');
    }
  }
});

test('the panel map: sizes and vectors from the outline, seeded by id, tints held to one, extra drawing', () => {
  withCanvas((maker) => {
    const wisp = def('wisp');
    const air = airframe(wisp);
    const p = air.plan;
    const pm = panelMap(air);
    assert.deepEqual([pm.t.image.width, pm.t.image.height], [2048, 3072]);
    assert.equal(pm.t.image.data.length, 2048 * 3072);
    const W = p.half * 2 * 1.04, z0 = p.nose - 0.3, L = p.tail - p.nose + 0.6, yT = p.top + 0.2, yB = p.belly - 0.2;
    const eq = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 1e-9);
    assert.ok(eq(pm.m, [1 / W, 1 / L, -z0 / L, 0]) && eq(pm.s, [yT, 1 / (yT - yB)]));
    const [plan, side] = maker.made.slice(-2);
    const ops = (cv) => cv.getContext('2d').log.map((e) => e.op + e.args.join(',') + e.pts.join(';'));
    assert.ok(ops(plan).length > 200 && ops(side).length > 100);
    assert.equal(plan.getContext('2d').log[0].fillStyle, '#808080');
    panelMap(air);
    const [plan2] = maker.made.slice(-2);
    assert.deepEqual(ops(plan2), ops(plan), 'the same airframe draws the same map');
    // Every stroke is at least 2 px long, and every tint within 0..1 alpha.
    for (const cv of [plan, side]) {
      for (const e of cv.getContext('2d').log) {
        if (e.op === 'stroke' && e.pts.length >= 2) assert.ok(Math.hypot(e.pts.at(-1)[0] - e.pts[0][0], e.pts.at(-1)[1] - e.pts[0][1]) >= 2 - 1e-9);
      }
    }
    let seen = null;
    const fx = { ...wisp, id: 'wisp-extra', panels: { style: 'saw', extra(d) { if (!d.side) { seen = d; d.tint([[0, 0], [1, 0], [1, 1]], 7); d.tint([[0, 0], [1, 0], [1, 1]], Number.NaN); d.line([0, -3], [0, 3]); } } } };
    const pm2 = panelMap(airframe(fx));
    assert.ok(pm2 && seen && typeof seen.R === 'function' && seen.P && seen.x);
    const planLog = maker.made.at(-2).getContext('2d').log;
    assert.ok(planLog.some((e) => e.op === 'fill' && e.fillStyle === 'rgba(255,255,255,1)'), 'a tint of 7 is held to full white');
    assert.ok(!planLog.some((e) => String(e.fillStyle).includes('NaN')));
    const saw = planLog.filter((e) => e.op === 'stroke' && e.strokeStyle === 'rgba(26,26,26,.72)').at(-1);
    assert.ok(saw.pts.length > 3, 'a sawtooth seam zigzags');
    assert.equal(panelMap(null), null);
  });
  assert.equal(panelMap(airframe(def('wisp'))), null, 'no canvas, no map');
});

test('fitting and panel maps of an airframe with no skin fall back to its size', () => {
  withCanvas(() => {
    const bare = { plan: {}, def: { id: 'nothing', size: { length: 12, span: 8, height: 3 } } };
    const f = fitOf(bare);
    assert.ok([...f.a, ...f.b, ...f.c].every(Number.isFinite));
    assert.ok(Math.abs(-6 * f.b[0] + f.b[1] + 9.6) < 1e-9, 'the size\'s nose meets the scheme\'s');
    const pm = panelMap(bare);
    assert.ok(pm && [...pm.m, ...pm.s].every(Number.isFinite));
  });
});

test('a scheme that glows gets its glowing top and side in its set', () => {
  withCanvas(() => {
    const sc = { id: 'fixture-glow', set: 'Sci-fi', draw(k) { k.fill('#111111'); this.glow(k); }, glow(k) { k.dot(k.rr(-5, 5), 1, 0.5, '#00ffff'); } };
    const set = skinTex(sc.id, sc);
    assert.equal(set.length, 4);
    assert.deepEqual(set.map((t) => [t.image.width, t.image.height]), [[2048, 2048], [2048, 1024], [2048, 2048], [2048, 1024]]);
    const night = set[2].image.getContext('2d').log;
    assert.equal(night[0].fillStyle, '#000');
    const at = (t) => t.image.getContext('2d').log.find((e) => e.fillStyle === '#00ffff').pts[0];
    assert.deepEqual(at(set[0]), at(set[2]), 'by day where it glows at night');
    assert.equal(kept()[0].key, 'fixture-glow');
  });
});

test('a canvas without a 2D context paints nothing and keeps nothing', () => {
  const keep = canvas.make;
  canvas.make = (w, h) => ({ width: w, height: h, getContext: () => null });
  forget();
  try {
    assert.equal(skinTex('grey'), null);
    assert.equal(foeTex('foe'), null);
    assert.equal(panelMap(airframe(def('wisp'))), null);
    assert.deepEqual(kept(), []);
  } finally {
    canvas.make = keep;
  }
});
