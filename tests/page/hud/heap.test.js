// 10,000 HUD frames over thirty planes: the record, the drawing, the screens and the
// sound mix's input keep nothing new after warm-up. The planes move along their
// velocities and the player's jet turns, so the numbers and texts keep changing,
// while the simulation itself (measured on its own elsewhere) stands still.
import test from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import { Quaternion, Vector3 } from 'three';
import { fleet, run, DT, S, fakePage, recCanvas, follow, hudFrame, Rec } from './fixture.js';

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const used = () => { gc(); gc(); return process.memoryUsage().heapUsed; };

test('10,000 HUD frames with 30 planes grow the heap by under 100 KB', () => {
  fakePage();
  const ctx = recCanvas(640, 360);
  const me = fleet(30);
  S.mode = 'play';
  S.target = S.planes.find((p) => p.foe);
  S.cleared = 1; S.lull = 1e6;
  S.note = ['NO LASER LOCK YET', 1e6];
  // A cockpit's screen record, redrawn ten times a second in the cockpit frames.
  const scr = new Rec();
  S.cockpit = { ctx: scr, tex: { needsUpdate: false } };
  run(600 * DT);
  const turn = new Quaternion().setFromAxisAngle(new Vector3(0, 1, 0), 0.003);
  const one = (i) => {
    S.time += DT;
    for (const p of S.planes) p.pos.addScaledVector(p.vel, DT);
    me.q.premultiply(turn);
    me.axes();
    me.vel.copy(me.f).multiplyScalar(me.sp);
    S.hitT = i % 300 < 20 ? 0.2 : 0;
    follow(me, 12);
    hudFrame(DT, i % 2 === 0);
  };
  for (let i = 0; i < 3000; i++) one(i);
  const before = used();
  for (let i = 0; i < 10000; i++) one(i);
  const grown = used() - before;
  console.log(`HUD frames: heap +${(grown / 1024).toFixed(1)} KB over 10,000 frames`);
  assert.ok(ctx.texts.length > 0 && scr.texts.length > 0, 'the HUD and the screens drew');
  S.cockpit = null;
  assert.ok(grown < 100 * 1024, `heap grew by ${(grown / 1024).toFixed(0)} KB`);
});
