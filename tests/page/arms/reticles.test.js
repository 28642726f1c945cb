// The weapon reticles on a recording context: the launch-zone ladder's shots and
// colours, the beam's heat gauge, mines marked after the last is out, distances on
// the glass, and values that would divide by nothing or draw at a point that is not one.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { S, fleet, fakePage, recCanvas, follow, Rec } from '../hud/fixture.js';
import { tools, drawHud, initHud, sizeHud } from '../../../page/scripts/ui/hud.js';
import { RETICLES, armsHud, tiny } from '../../../page/scripts/arms/hud.js';
import { ARMS } from '../../../page/scripts/arms/index.js';

// The recording context of the HUD tests, which also keeps each path's points and
// style, and refuses a point that is not finite.
class Pen extends Rec {
  constructor() { super(); this.lines = []; this.fills = []; this.path = []; }
  reset() { super.reset(); if (this.lines) { this.lines.length = 0; this.fills.length = 0; } }
  beginPath() { this.path = []; }
  pt(x, y) { if (!Number.isFinite(x) || !Number.isFinite(y)) throw new Error(`a point at ${x}, ${y}`); this.path.push([x, y]); }
  moveTo(x, y) { this.pt(x, y); }
  lineTo(x, y) { this.pt(x, y); }
  arc(x, y, r, a0, a1) {
    for (const v of [x, y, r, a0, a1]) if (!Number.isFinite(v)) throw new Error(`an arc through ${v}`);
    this.arcs.push({ x, y, r, a0, a1, style: this.strokeStyle, w: this.lineWidth });
  }
  stroke() { super.stroke(); this.lines.push({ pts: this.path, style: this.strokeStyle }); }
  fill() { super.fill(); this.fills.push({ pts: this.path, style: this.fillStyle }); }
}

fakePage();
recCanvas(640, 360);
const pen = new Pen();
// The HUD's tools drawing into the pen, as a frame of the HUD sets them.
const board = () => {
  initHud({ width: 0, height: 0, style: {}, getContext: () => pen });
  sizeHud(640, 360);
  pen.reset();
  Object.assign(tools, { x: pen, W: 640, H: 360, U: 360 / 700, bore: [320, 180, true] });
  pen.lineWidth = 1.8;
  return pen;
};
const { RED, AMB, GOLD } = tools;
const G98 = tools.green(0.98);
const byId = (id) => ARMS.find((a) => a.id === id);
const group = (a, o = {}) => ({ arm: a, left: 1, max: 1, heat: 0, jam: false, charge: 0, cool: 0, spin: 0, ...o });

function player() {
  const me = fleet(1);
  S.mode = 'play';
  me.vel.copy(me.f).multiplyScalar(250);
  me.sp = 250;
  follow(me);
  return me;
}
// A target d metres ahead along the nose, flying away from the player at `away` m/s.
// The player's jet carrying just these groups.
const carrying = (me, gun, store) => {
  me.arms = { groups: store ? [store] : [], sel: 0, gun, decoys: [] };
  return me;
};
const ahead = (me, d, away = 0) => ({
  pos: me.pos.clone().addScaledVector(me.f, d), vel: me.f.clone().multiplyScalar(away), alive: true,
});

test('distances on the glass: metres to 10 below 1852, then nautical miles', () => {
  for (const [d, s] of [[0, '0 m'], [4, '0 m'], [1234, '1230 m'], [1851, '1850 m'], [1852, '1.0 nm'], [13000, '7.0 nm'],
    [-40, '0 m'], [NaN, '0 m'], [Infinity, '0 m']]) assert.equal(tiny(d), s, String(d));
  assert.equal(tiny(1234), tiny(1231), 'kept, not made again');
});

test('launch zone: a target running away shortens the longest shot by 14 s of its speed, never below 1.6 × the shortest', () => {
  const me = player();
  const a = byId('longshot'), g = group(a);
  const zone = (away) => ({ ...RETICLES.zone.data(me, g, ahead(me, 6000, away)) });
  const still = zone(0), running = zone(100), fleeing = zone(1000);
  assert.ok(Math.abs(still.longest - running.longest - 1400) < 1e-6, `${still.longest} against ${running.longest}`);
  assert.equal(fleeing.longest, 1.6 * a.seek.min);
  assert.ok(zone(-300).longest <= a.seek.range, 'a closing target: never past the seeker');
  assert.equal(still.top, a.seek.range);
  assert.ok(Math.abs(running.sure - (a.seek.min + (running.longest - a.seek.min) * 0.42)) < 1e-9);
  assert.equal(RETICLES.zone.data(me, g, null), null, 'nothing without a target');
});

test('launch zone: red only when locked inside the no-escape shot; too close is amber; beyond the range at the top', () => {
  const me = player();
  const g = group(byId('longshot'));
  const foot = 180 + 92;
  const cases = [
    // distance, lock, marker colour, line under the distance
    [800, 2, AMB, 'TOO CLOSE'],
    [800, 0, AMB, 'TOO CLOSE'],
    [2500, 2, RED, "CAN'T MISS"],
    [2500, 1, G98, "CAN'T MISS"],
    [9000, 2, G98, 'IN RANGE'],
    [12000, 0, AMB, 'TOO FAR'],
    [20000, 2, AMB, 'TOO FAR'],
  ];
  for (const [d, lock, c, say] of cases) {
    const v = RETICLES.zone.data(me, g, ahead(me, d, 100));
    board();
    RETICLES.zone.draw(tools, v, { lock, lockP: 1 });
    const what = `${d} m, lock ${lock}`;
    assert.equal(pen.fills.length, 1, what);
    const tri = pen.fills[0];
    assert.equal(tri.style, c, what);
    const label = pen.find(say);
    assert.ok(label, `${what}: ${say}`);
    assert.equal(label.style, c, `${what}: the line in the marker's colour`);
    assert.equal(pen.find(tiny(d)).align, 'right');
    const tip = tri.pts[0][1];
    if (d > v.top) assert.equal(tip, foot - 190, `${what}: at the ladder's top`);
    else assert.ok(Math.abs(tip - (foot - (190 * d) / v.top)) < 1e-9, `${what}: at its distance`);
  }
});

test('through the HUD: the zone of the selected store drawn beside the HUD\'s own lock ring', () => {
  const me = player();
  const g = group(byId('longshot'));
  S.target = ahead(me, 800);
  const A = armsHud(carrying(me, null, g));
  assert.equal(A.ret.length, 1);
  assert.equal(A.style, 'zone');
  const h = hudRecord(A);
  h.lock = 1;
  h.lockP = 0.5;
  const ctx = recCanvas(640, 360);
  drawHud(h);
  assert.equal(ctx.find('TOO CLOSE').style, AMB);
  assert.ok(ctx.arcs.some((c) => c.r === 78 * (360 / 700)), 'the lock ring still drawn for a zone');
  S.target = null;
});

test('beam: HOT on the row while jammed, and the red part covers 1.94 rad at full heat', () => {
  const me = player();
  const a = byId('sunlance');
  const cases = [
    // heat, jammed, the hot arc's colour (none below 0.01), COOLING shown
    [1, true, RED, true],
    [0.5, false, AMB, false],
    [0.8, false, RED, false],
    [0.005, false, null, false],
  ];
  for (const [heat, jam, c, cooling] of cases) {
    const g = group(a, { heat, jam, left: 100, max: 100 });
    const A = armsHud(carrying(me, g, null));
    assert.equal(A.gun.v, jam ? 'HOT' : Math.round((1 - heat) * 100) + '%');
    assert.equal(A.ret.length, 1, 'a beam in the gun slot draws its own reticle');
    board();
    A.ret[0].draw(tools, A.ret[0].v, { lock: 0 });
    const arcs = pen.arcs.filter((r) => r.r === 26);
    assert.deepEqual([arcs[0].a0, arcs[0].a1, arcs[0].w], [0.6, 2.54, 4], 'the gauge behind');
    if (!c) { assert.equal(arcs.length, 1, `${heat}: no hot part`); continue; }
    const hot = arcs[1];
    assert.equal(hot.style, c, `${heat}`);
    assert.ok(Math.abs(hot.a1 - hot.a0 - 1.94 * heat) < 1e-9, `${heat}: ${hot.a1 - hot.a0} rad`);
    assert.equal(hot.a1, 2.54);
    assert.equal(pen.has('COOLING'), cooling);
  }
  // A target within the beam's range turns the crosshair red.
  const g = group(a);
  board();
  RETICLES.beam.draw(tools, RETICLES.beam.data(me, g, ahead(me, 1000)), { lock: 0 });
  assert.equal(pen.lines[0].style, RED);
});

test('mines: with every mine out they are still marked, the woken ones not, seconds never below 0', () => {
  const me = player();
  const a = byId('lurker'), life = a.seek.life;
  const g = group(a, { left: 0, max: 2 });
  const at = (d) => me.pos.clone().addScaledVector(me.f, d);
  S.msls.push(
    { o: me, arm: a, pos: at(400), t: 10, wake: undefined },
    { o: me, arm: a, pos: at(600), t: life + 5, wake: undefined },
    { o: me, arm: a, pos: at(500), t: 3, wake: 2.5 },
    { o: {}, arm: a, pos: at(300), t: 1, wake: undefined },
  );
  const A = armsHud(carrying(me, null, g));
  assert.equal(A.ret.length, 1, 'none left on the rack, still drawn');
  board();
  A.ret[0].draw(tools, A.ret[0].v, { lock: 0 });
  const marks = pen.lines.filter((l) => l.style === GOLD);
  assert.equal(marks.length, 2, 'the two hanging mines of the player, not the woken one or another\'s');
  assert.deepEqual(pen.texts.map((t) => t.s).sort(), [String(Math.ceil(life - 10)), '0'].sort());
  S.msls.length = 0;
  assert.equal(RETICLES.mine.data(me, g, null), null, 'none out: nothing to draw');
});

test('values that would divide by nothing draw finite shapes', () => {
  const me = player();
  const s = [320, 200, true], vv = [320, 100, true];
  const cases = [
    ['ccip at distance 0', 'ccip', { s, vv, t: 0, radius: 40, dist: 0, slope: false }, (p) => p.arcs[0].r === 80],
    ['ccip with no radius at distance 0', 'ccip', { s, vv, t: 0, radius: 0, dist: 0, slope: false }, (p) => p.arcs[0].r === 80],
    ['slope with a NaN time', 'slope', { s, vv, t: NaN, radius: 40, dist: 500, slope: true, loaded: true }, (p) => p.has('0 s') && p.find('SNOW LOADED: DROP').style === GOLD],
    ['charge cooling with no cooldown', 'charge', { k: 0, cool: 0.5, cooldown: 0, left: 3, d: 0, range: 100 },
      (p) => p.arcs.some((a) => a.r === 38 && Math.abs(a.a1 - a.a0 - 2 * Math.PI) < 1e-9)],
    ['charge full', 'charge', { k: 1, cool: 0, cooldown: 1.6, left: 3, d: 0, range: 100 }, (p) => p.find('LET GO').style === RED],
    ['mine with seconds below 0', 'mine', { n: 1, list: [{ s, t: -7 }] }, (p) => p.has('0')],
    ['drone out of time, hunting', 'drone', { n: 1, list: [{ s, t: -1, hunt: true }] }, (p) => p.has('HUNTING 0')],
    ['zone with the target on top of the jet', 'zone', { d: 0, min: 1100, longest: 13000, sure: 6000, top: 13000 }, (p) => p.has('TOO CLOSE')],
    ['wide locked on a target right on the bore', 'wide', { s: [320, 180, true], has: true, dist: 0, cone: 0.3, range: 2600, far: false }, (p) => p.has('SHOOT')],
  ];
  for (const [what, name, v, ok] of cases) {
    board();
    assert.doesNotThrow(() => RETICLES[name].draw(tools, v, { lock: 2, lockP: 1 }), what);
    assert.ok(ok(pen), what);
  }
  // The data side with a jet sitting still at the impact's own height.
  const g = group(byId('sledge'));
  me.vel.set(0, 0, 0);
  me.sp = 0;
  board();
  const v = RETICLES.ccip.data(me, g, null);
  assert.ok(v && Number.isFinite(v.dist), 'a bomb dropped from a jet standing still lands');
  assert.doesNotThrow(() => RETICLES.ccip.draw(tools, v, { lock: 0 }));
});

test('every drawn reticle of the arsenal gathers and draws a scene without a point that is not one', () => {
  const me = player();
  // A 30° dive, so that even a store that lights and flies on meets the ground.
  me.f.y = 0;
  me.f.normalize().multiplyScalar(Math.cos(0.52)).y = -Math.sin(0.52);
  me.vel.copy(me.f).multiplyScalar(250);
  S.cam.lookAt(me.pos.clone().add(me.f));
  S.cam.updateMatrixWorld(true);
  const T = ahead(me, 1500, 50);
  T.alive = true;
  me.locks = [{ p: T, d: 1500, k: 1 }, { p: ahead(me, 2000), d: 2000, k: 0.4 }];
  me.spot = { pos: ahead(me, 3000).pos };
  const seen = new Set();
  for (const a of ARMS) {
    const name = a.hud && a.hud.reticle;
    if (!RETICLES[name]) continue;
    S.msls.push({ o: me, arm: a, pos: ahead(me, 700).pos, t: 2, wake: undefined, tgt: T, sp: 300 });
    const v = RETICLES[name].data(me, group(a, { charge: 0.5, heat: 0.4, cool: 0.2 }), T);
    assert.ok(v, `${a.id}: ${name} has something to show`);
    board();
    RETICLES[name].draw(tools, v, { lock: 2, lockP: 1 });
    assert.ok(pen.shapes > 0, `${a.id}: ${name} drew`);
    S.msls.length = 0;
    seen.add(name);
  }
  assert.deepEqual([...seen].sort(), ['beam', 'ccip', 'charge', 'drone', 'laser', 'mine', 'multi', 'rocket', 'slope', 'steer', 'wide', 'zone']);
  me.locks = null;
  me.spot = null;
  // The swarm's complete locks counted in one line; the laser's time to impact.
  board();
  const hail = byId('hail');
  me.locks = [{ p: T, k: 1 }, { p: ahead(me, 1800), k: 1 }, { p: ahead(me, 2100), k: 0.2 }];
  RETICLES.multi.draw(tools, RETICLES.multi.data(me, group(hail), T), { lock: 2 });
  assert.equal(pen.find('SHOOT: 2 TARGETS').style, RED);
  me.locks = null;
  const key = byId('keystone');
  S.msls.push({ o: me, arm: key, pos: ahead(me, 200).pos, t: 2, tgt: { pos: ahead(me, 2600).pos }, sp: 40 });
  board();
  RETICLES.laser.draw(tools, RETICLES.laser.data(me, group(key), T), { lock: 1 });
  assert.ok(pen.has('IMPACT 30 S: KEEP IT IN SIGHT'), 'the bomb 2400 m out at no less than 80 m/s');
  assert.ok(pen.has('PAINTING'));
  S.msls.length = 0;
});

// A HUD record round a weapons part, for drawing alone.
function hudRecord(A) {
  return {
    bore: [320, 180, true], fpm: [320, 200, true], pad: false, bank: 0, pitch: 0, ppd: 6, kts: 400, mach: 0.6, g: 1,
    alt: 9000, agl: 3000, hdg: 10, burn: false, brake: false, gear: false, targets: [], friends: [], lock: 0,
    lockP: 0, noLock: '', lead: null, rng: 0, hot: false, arms: A, ammo: 0, msl: 0, flr: 0, wave: 0, kills: 0,
    hp: 100, warn: '', warnSub: '', mslDir: null, hitT: 0, t: 0, base: null, gates: [], marks: [], timers: [],
    caution: [], mode: '', hidden: '', hiddenText: '', hudBad: false, sys: null,
  };
}

test('the reticle records are reused: gathering again makes nothing new', () => {
  const me = player();
  const T = ahead(me, 3000);
  const g = group(byId('longshot'));
  const a = RETICLES.zone.data(me, g, T), b = RETICLES.zone.data(me, g, T), c = RETICLES.zone.data(me, g, T);
  assert.notEqual(a, b, 'two in turn: a gun-slot weapon and a store may share a reticle');
  assert.equal(a, c);
  assert.ok(new Vector3().copy(T.pos).distanceTo(me.pos) - a.d < 1e-6);
});
