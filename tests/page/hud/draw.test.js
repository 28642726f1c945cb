// The weapons' rows from the rack, and the drawing on a recording context: where the
// rows, timers and cautions go, opacities, the hit marker, and the cockpit screens'
// damaged frames drawn from the HUD's own coin.
import test from 'node:test';
import assert from 'node:assert/strict';
import { S, fleet, fakePage, recCanvas, follow, hudFrame, Rec } from './fixture.js';
import { hudData, drawHud, drawScreens, seedScreens } from '../../../page/scripts/ui/hud.js';
import { armsHud, RETICLES, WARNINGS } from '../../../page/scripts/arms/hud.js';
import { random, setRandom, seeded } from '../../../page/scripts/core/math.js';
import { layout } from '../../../page/scripts/ui/layout.js';

fakePage();
const ctx = recCanvas(640, 360);

function flying() {
  const me = fleet(1);
  S.mode = 'play';
  follow(me);
  return me;
}

test('the HUD draws lead and lock itself, the weapons every other reticle; every warning is whole', () => {
  for (const [k, r] of Object.entries(RETICLES)) {
    if (k === 'lead' || k === 'lock') assert.equal(r, null, k);
    else assert.ok(typeof r.data === 'function' && typeof r.draw === 'function', k);
  }
  assert.equal(Object.keys(RETICLES).length, 14);
  for (const k of Object.keys(WARNINGS)) {
    if (k === 'none') assert.equal(WARNINGS[k], null);
    else assert.ok(WARNINGS[k].title && WARNINGS[k].sub, k);
  }
});

test('rows from the rack: values, selection, bars, the name while shown', () => {
  const me = flying();
  const rack = me.arms;
  let A = armsHud(me);
  assert.equal(A.gun.txt, 'GUN  900');
  assert.deepEqual(A.list.map((r) => [r.n, r.sel, r.out]), rack.groups.map((g, i) => [g.arm.short, i === rack.sel, !(g.left > 0)]));
  assert.deepEqual(A.decoy.map((r) => r.sel), rack.decoys.map(() => false), 'one decoy group is never marked');
  assert.deepEqual(A.ret, []);
  assert.equal(A.name, '');
  S.armT = 1;
  A = armsHud(me);
  assert.equal(A.name, rack.main.arm.name.toUpperCase());
  S.armT = 0;
  // A store cooling down after a long cooldown shows a bar; a spinning gun shows its spin.
  const g = rack.main;
  const was = g.arm;
  g.arm = { ...was, fire: { ...(was.fire || {}), cooldown: 2 } };
  g.cool = 0.5;
  rack.gun.spin = 0.4;
  A = armsHud(me);
  assert.equal(A.list[rack.sel].k, 0.75);
  assert.equal(A.gun.k, 0.4);
  g.cool = 0; g.arm = was; rack.gun.spin = 0;
  // Empty rows.
  const left = g.left;
  g.left = 0;
  A = armsHud(me);
  assert.ok(A.list[rack.sel].out);
  g.left = left;
  assert.equal(armsHud({}), null, 'no rack, no rows');
});

test('a beam row reads its heat, HOT while jammed; a given reticle record draws', () => {
  const beam = { arm: { kind: 'beam', short: 'LNC', hud: {} }, heat: 0.3, jam: false, left: 1, max: 1 };
  let drew = 0;
  const own = { data: () => ({ k: 1 }), draw: () => { drew++; } };
  const mine = { arm: { kind: 'mine', short: 'MIN', hud: { reticle: own } }, left: 0, max: 4 };
  const p = { arms: { groups: [mine], sel: 0, gun: beam, decoys: [] } };
  let A = armsHud(p);
  assert.deepEqual([A.gun.txt, A.gun.k, A.gun.out], ['LNC  70%', 0.7, false]);
  assert.equal(A.ret.length, 1, 'mines already out stay marked');
  assert.equal(A.style, 'own');
  beam.jam = true;
  A = armsHud(p);
  assert.deepEqual([A.gun.txt, A.gun.out], ['LNC  HOT', true]);
  const h = hudDataFor(A);
  drawHud(h);
  assert.equal(drew, 1);
});

// A minimal record round a weapons part, for drawing alone.
function hudDataFor(A) {
  return {
    bore: [320, 180, true], fpm: [320, 200, true], pad: false, bank: 0, pitch: 0, ppd: 6, kts: 400, mach: 0.6, g: 1,
    alt: 9000, agl: 3000, hdg: 10, burn: false, brake: false, gear: false, targets: [], friends: [], lock: 0,
    lockP: 0, noLock: '', lead: null, rng: 0, hot: false, arms: A, ammo: 0, msl: 0, flr: 0, wave: 0, kills: 0,
    hp: 100, warn: '', warnSub: '', mslDir: null, hitT: 0, t: 0, base: null, gates: [], marks: [], timers: [],
    caution: [], mode: '', hidden: '', hiddenText: '', hudBad: false, sys: null,
  };
}

test('rows bottom-up from the foot line, cautions above them, the tally at the right', () => {
  const me = flying();
  me.sys.WL = 0.5;
  me.leak = true;
  hudFrame();
  // The foot line: 50 px up, or higher to clear the key strip along the bottom edge.
  const { foot, L } = layout(640, 360);
  assert.ok(foot <= 360 - 50 && foot >= 360 - 70, `foot at ${foot}`);
  const gun = ctx.find('GUN  900');
  assert.deepEqual([gun.x, gun.y], [L - 74, foot]);
  const rows = hudData().arms;
  const n = 1 + rows.list.length + rows.decoy.length;
  // One step all the way up: 21 px, closed up on a window this short to fit the speed block.
  const cau = ctx.find('L WING HIT'), leak = ctx.find('FUEL LEAK'), st = (foot - cau.y) / n;
  assert.ok(st >= 16 && st <= 21, `step ${st}`);
  assert.equal(leak.y, cau.y - st);
  assert.equal(cau.style, 'rgba(255,190,70,.96)');
  const hp = ctx.find('AIRFRAME 100%');
  assert.deepEqual([hp.align, hp.y], ['right', foot]);
  me.hp = 40;
  hudFrame();
  assert.equal(ctx.find('AIRFRAME 40%').style, 'rgba(255,92,70,.96)', 'red below 60');
  me.hp = -5;
  hudFrame();
  assert.ok(ctx.has('AIRFRAME 0%'), 'never below 0');
  me.sys.WL = 1; me.leak = false; me.hp = 100;
});

test('opacity is always within 0..1 and nothing is drawn at 0', () => {
  const me = flying();
  for (const hitT of [0.1, 1, -1, NaN, Infinity]) {
    S.hitT = hitT;
    hudFrame();    // the recording context throws on any draw outside (0, 1]
  }
  S.hitT = 0.1;
  hudFrame();
  assert.ok(ctx.shapes > 0);
  S.hitT = 0;
  void me;
});

test('vision modes and the hidden line', () => {
  const me = flying();
  S.vision = 1;
  S.hiddenBy = 'CLOUD';
  hudFrame();
  assert.ok(ctx.has('THERMAL') && ctx.has('HIDDEN: CLOUD'));
  assert.ok(ctx.texts.filter((t) => t.s === 'KNOTS').every((t) => t.style === 'rgba(255,255,255,1)'), 'white in thermal');
  S.vision = 2;
  hudFrame();
  assert.ok(ctx.has('NIGHT VISION'));
  S.vision = 0; S.hiddenBy = '';
  void me;
});

test('damaged screens go blank on the HUD\'s own coin and leave the game\'s draws alone', () => {
  const me = flying();
  S.cockpit = null;
  hudFrame();
  const h = hudData();
  const scr = { x: new Rec(), tx: { needsUpdate: false } };
  drawScreens(scr, h);
  assert.ok(scr.x.has('GUN  900') && scr.x.has('100%') && scr.x.has('10 KM'));
  assert.ok(scr.tx.needsUpdate);
  h.hudBad = true;
  seedScreens(seeded(5));
  setRandom(seeded(99));
  const a = [random(), random()];
  setRandom(seeded(99));
  let blank = 0;
  for (let i = 0; i < 400; i++) { drawScreens(scr, h); if (!scr.x.has('10 KM')) blank++; }
  assert.deepEqual([random(), random()], a, 'the game\'s random source is untouched');
  assert.ok(blank > 150 && blank < 250, `${blank} of 400 blank`);
  seedScreens(null);
  void me;
});
