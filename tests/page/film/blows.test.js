// A film's blows and people on a bare replay with real aircraft copies: the push-in,
// the sound and shake of a blow filmed near and far, sprays, the final blast tearing
// off what is still on the airframe, the torn parts falling, the impact of the
// see-through shot, the man outside, the throw and the pilots looking about.
import { describe, test, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3, Quaternion, PerspectiveCamera } from 'three';
import * as W from '../fixtures/world.js';
import { Replay } from '../../../page/scripts/features/replay-director.js';
import { atLevel } from '../../../page/scripts/audio/audio.js';
import { loadModel } from '../../../page/scripts/things/assets.js';
import { servePage } from '../things/serve.js';
import { impact, spray, blow, fly, shakes, mend, PIECES } from '../../../page/scripts/film/blows.js';
import { outside, act, cut, drop } from '../../../page/scripts/film/people.js';
import { Film } from '../../../page/scripts/film/director.js';
import { filmOf, ctx as filmCtx, kills } from './director-fixture.js';

const { S } = W;
const DT = 1 / 60;
const ALT = 3000;

before(async () => { servePage(); await loadModel('pilot'); });
beforeEach(() => W.reset({ seed: 7 }));

// A copy of aircraft `body` flying north at 200 m/s, level, drawn where it flies.
function jet(body = 'lancer', at = [0, ALT, 0]) {
  const p = new W.Plane(true, undefined, body);
  p.pos.set(at[0], at[1], at[2]);
  p.vel.set(0, 0, -200);
  p.q.identity();
  p.axes();
  p.shown = true;
  p.J.root.visible = true;
  p.J.root.position.copy(p.pos);
  p.J.root.quaternion.copy(p.q);
  return p;
}

// A replay with nothing to play, given the film's fields, a victim copy and a camera
// `far` metres to its east; particles, sparks, sounds and blasts are only noted.
function film({ body = 'lancer', shot = 'rip', last = false, far = 80 } = {}) {
  const parts = { list: [], add(x, y, z, vx, vy, vz, o) { this.list.push({ x, y, z, vx, vy, vz, ...o }); return 0; } };
  const heard = [];
  const sfx = { boom: (p, k) => heard.push({ k: 'boom', d: p.length(), g: k }), hit: () => heard.push({ k: 'hit' }) };
  const cam = new PerspectiveCamera(50, 1, 1, 60000);
  const F = new Replay([], null, { scene: S.scene, parts, sfx, cam });
  const V = jet(body);
  cam.position.set(far, ALT, 0);
  const sparks = [];
  const blasts = [];
  Object.assign(F, {
    V, c: { dir: [0, 0, -1] }, cur: { n: shot, last }, name: shot, time: 10, shk: [], bits: [], punch: 0, shake: 0,
    lv: new Vector3().copy(V.pos), seats: new Map(), xray: null, jump: null, out: null, man: null, mp: new Vector3(),
    g: 0, beat: 0.5, film: null, mi: 0,
  });
  F.sparks = { add: (...a) => { sparks.push(a); } };
  const real = F.blast.bind(F);
  F.blast = (k, p, v) => { blasts.push({ k, p: p.clone() }); real(k, p, v); };
  return { F, V, parts, heard, sparks, blasts, cam };
}

const near = (a, b, e = 1e-6) => Math.abs(a - b) <= e;
// How loud the loudest boom heard is, as the sound mix weighs distance.
const loudest = (heard) => Math.max(0, ...heard.filter((h) => h.k === 'boom').map((h) => atLevel(2.6 * h.g, h.d)));

describe('a blow', () => {
  test('the push-in is at least 0.25 + 0.12 per level, and never lowered', () => {
    // [level, push-in before, after]
    const rows = [[1, 0, 0.37], [3, 0, 0.61], [7, 0, 1.09], [0, 0, 0.37], [9, 0, 1.09], [NaN, 0, 0.37], [-Infinity, 0, 0.37],
      [2, 1.5, 1.5], [5, 0.5, 0.85]];
    for (const [lv, was, want] of rows) {
      const { F } = film({ shot: 'wide' });
      F.punch = was;
      blow(F, lv);
      assert.ok(near(F.punch, want), `level ${lv}: ${F.punch}`);
    }
  });

  test('the last boom is at least as loud from a kilometre as from 50 m; its shake comes later, weaker, at most 2.6 s late', () => {
    // [camera distance, booms heard (distance, strength), shake now, shake due (delay, strength) or null]
    const rows = [
      [50, [[50, 1.79]], 1.75, null],
      [59, [[59, 1.79]], 1.75, null],
      [200, [[200, 1.79], [30, 2.6], [55, 1.6]], 0, [200 / 340, 1.05]],
      [1000, [[1000, 1.79], [30, 2.6], [55, 1.6]], 0, [2.6, 1.05]],
      [5000, [[5000, 1.79], [30, 2.6], [55, 1.6]], 0, [2.6, 1.05]],
    ];
    const loud = {};
    for (const [far, booms, now, due] of rows) {
      const { F, heard } = film({ shot: 'afar', last: true, far });
      blow(F, 7);
      const got = heard.filter((h) => h.k === 'boom').map((h) => [Math.round(h.d), Math.round(h.g * 100) / 100]);
      assert.deepEqual(got, booms, `from ${far} m`);
      assert.ok(near(F.shake, now), `shake at once from ${far} m: ${F.shake}`);
      const l = F.shk.filter((s) => s.t !== Infinity);
      if (!due) assert.equal(l.length, 0);
      else {
        assert.equal(l.length, 1);
        assert.ok(near(l[0].t - F.time, due[0], 1e-9) && near(l[0].k, due[1]), `from ${far} m: ${JSON.stringify(l[0])}`);
        // Not before its time, then at once.
        F.time += due[0] - 0.01;
        shakes(F, DT);
        assert.equal(F.shake, 0);
        F.time += 0.02;
        shakes(F, DT);
        assert.ok(near(F.shake, due[1]));
        assert.equal(F.shk.filter((s) => s.t !== Infinity).length, 0, 'applied once');
      }
      loud[far] = loudest(heard);
    }
    assert.ok(loud[1000] >= loud[50] && loud[5000] >= loud[50], JSON.stringify(loud));
  });

  test('below level 3 nothing is heard or felt; a spent shake slot is used again', () => {
    for (const lv of [1, 2]) {
      const { F, heard } = film({ shot: 'rip', far: 500 });
      blow(F, lv);
      assert.deepEqual(heard, [], `level ${lv}`);
      assert.equal(F.shake, 0);
      assert.equal(F.shk.length, 0);
    }
    const { F } = film({ shot: 'wide', far: 500 });
    blow(F, 4);
    F.time += 5; shakes(F, DT);
    blow(F, 4);
    assert.equal(F.shk.length, 1, 'the spent slot holds the new shake');
  });

  test('rip and canopy add a hit sound; a boom of 0.25 + 0.22 per level from the victim', () => {
    // [shot, level, sounds]
    const rows = [['rip', 4, ['boom 1.13', 'hit']], ['canopy', 5, ['boom 1.35', 'hit']], ['engine', 6, ['boom 1.57']], ['xray', 3, ['boom 0.91']]];
    for (const [shot, lv, want] of rows) {
      const { F, heard } = film({ shot });
      blow(F, lv);
      assert.deepEqual(heard.map((h) => (h.k === 'boom' ? 'boom ' + h.g.toFixed(2) : h.k)), want, shot);
    }
  });
});

describe('sprays', () => {
  test('counts, start, speed, life, heat, width, drag and the five smoking', () => {
    // [count asked, count made, speed, heat, life, thinness]
    const rows = [[90, 90, 90, 70, 0.4, 1], [26, 26, 40, 30, 0.35, 0.3], [3, 3, 100, 50, 1, 1], [0, 0, 10, 10, 1, 1],
      [-4, 0, 10, 10, 1, 1], [1e9, 500, 10, 10, 1, 1], [7.9, 7, 10, 10, 1, 1]];
    for (const [n, made, speed, heat, life, th] of rows) {
      const { F, V, sparks } = film({ shot: 'wide' });
      const at = new Vector3(5, ALT + 2, -3);
      spray(F, at, n, speed, heat, life, th);
      assert.equal(sparks.length, made, `${n} asked`);
      sparks.forEach(([x, y, z, vx, vy, vz, l, r, g, b, w, drag, smoke], i) => {
        const from = Math.hypot(x - at.x, y - at.y, z - at.z);
        const rel = Math.hypot(vx - V.vel.x, vy - V.vel.y, vz - V.vel.z);
        assert.ok(near(from, 0.5, 1e-9), `starts 0.5 m out: ${from}`);
        assert.ok(rel >= 0.3 * speed - 1e-9 && rel <= 1.3 * speed + 1e-9, `speed ${rel}`);
        // Outward: the spark flies away from the point it started round.
        assert.ok((x - at.x) * (vx - V.vel.x) + (y - at.y) * (vy - V.vel.y) + (z - at.z) * (vz - V.vel.z) > 0);
        assert.ok(l >= 0.4 * life - 1e-9 && l <= 1.4 * life + 1e-9, `life ${l}`);
        assert.ok(r >= 0.5 * heat - 1e-9 && r <= 1.5 * heat + 1e-9 && near(g, 0.42 * r) && near(b, 0.12 * r), `heat ${r}`);
        assert.ok(w >= 0.01 * th - 1e-12 && w <= 0.036 * th + 1e-12, `width ${w}`);
        assert.equal(drag, 1.4);
        assert.equal(smoke, i < 5);
      });
    }
  });

  test('bad numbers make no sparks', () => {
    const bad = [[new Vector3(NaN, 0, 0), 10, 10, 10], [new Vector3(), NaN, 10, 10], [new Vector3(), 10, Infinity, 10],
      [null, 10, 10, 10], [new Vector3(), 10, 10, NaN]];
    for (const [p, n, sp, h] of bad) {
      const { F, sparks } = film({ shot: 'wide' });
      spray(F, p, n, sp, h);
      assert.equal(sparks.length, 0);
    }
    const { F, sparks } = film({ shot: 'wide' });
    F.V.vel.set(NaN, 0, 0);
    spray(F, new Vector3(0, ALT, 0), 10, 10, 10);
    assert.ok(sparks.length === 10 && sparks.every((s) => s.slice(0, 11).every(Number.isFinite)), 'a bad velocity counts as none');
  });
});

describe('what each shot shows of its blow', () => {
  test('rip: sparks on the side of the torn wing, a small blast 60 % of the way from it to the victim', () => {
    for (const [off, q] of [[1, 1], [0, -1], [-1, -1]]) {
      const { F, V, sparks, blasts } = film({ shot: 'rip' });
      V.wingOff = off;
      blow(F, 4);
      assert.equal(sparks.length, 90);
      const mx = sparks.reduce((s, a) => s + a[0], 0) / 90, mz = sparks.reduce((s, a) => s + a[2], 0) / 90;
      assert.ok(Math.abs(mx - 1.6 * q) < 0.3 && Math.abs(mz - 1) < 0.3, `wing ${off}: sparks round (${mx}, ${mz})`);
      assert.equal(blasts.length, 1);
      assert.equal(blasts[0].k, 0.4);
      // No wing seen torn: 2 m to the right, moved 60 % in.
      assert.ok(blasts[0].p.distanceTo(new Vector3(0.8, ALT, 0)) < 1e-6, JSON.stringify(blasts[0].p));
    }
    const { F, V, blasts } = film({ shot: 'rip' });
    F.tw.on = true; F.tw.of = V;
    F.tw.mesh = { position: new Vector3(-10, ALT, 5) };
    blow(F, 4);
    assert.ok(blasts[0].p.distanceTo(new Vector3(-4, ALT, 2)) < 1e-6, 'from the torn wing itself');
  });

  test('canopy: 240 bits of glass from above the cockpit, one in seven hot, and a thin spray', () => {
    const { F, V, parts, sparks, blasts } = film({ shot: 'canopy' });
    blow(F, 5);
    const eye = V.J.eye;
    const from = new Vector3(eye.x, eye.y + 0.15, eye.z - 0.4).add(V.pos);
    const glass = parts.list.filter((p) => p.alb === 1 && p.s1 === 0.012);
    assert.equal(glass.length, 240);
    assert.equal(glass.filter((p) => p.heat === 3).length, Math.ceil(240 / 7));
    for (const p of glass) {
      assert.ok(new Vector3(p.x, p.y, p.z).distanceTo(from) < 1e-6);
      const v = Math.hypot(p.vx - V.vel.x, p.vy - V.vel.y, p.vz - V.vel.z);
      assert.ok(v >= 5 - 1e-9 && v <= 39 + 1e-9 && p.s0 >= 0.012 && p.s0 <= 0.062 && p.a === 1 && p.life === 0.5 && p.drag === 0.6);
    }
    assert.ok(glass.reduce((s, p) => s + p.vy, 0) > 0, 'tilted up');
    assert.equal(sparks.length, 26);
    assert.ok(sparks.every((s) => s[10] <= 0.036 * 0.3 + 1e-12));
    assert.equal(blasts.length, 0);
  });

  test('engine: a blast and 120 sparks 1.5 m behind the first nozzle', () => {
    const { F, V, sparks, blasts } = film({ shot: 'engine' });
    blow(F, 6);
    const [x, y, z] = V.J.nozzles[0];
    const at = new Vector3(x, y, z + 1.5).add(V.pos);
    assert.equal(blasts.length, 1);
    assert.ok(blasts[0].k === 0.38 && blasts[0].p.distanceTo(at) < 1e-6);
    assert.equal(sparks.length, 120);
  });

  test('a hidden victim takes no blow on screen, but is still heard where it was last seen', () => {
    const { F, V, sparks, blasts, heard } = film({ shot: 'afar', last: true, far: 300 });
    V.J.root.visible = false;
    blow(F, 7);
    assert.equal(sparks.length + blasts.length + F.bits.filter((b) => b.on).length, 0);
    assert.equal(heard.filter((h) => h.k === 'boom').length, 3);
    const G = film({ shot: 'afar', last: true, far: 300 });
    G.V.J.root.visible = false;
    G.F.lv.set(NaN, 0, 0);
    blow(G.F, 7);
    assert.deepEqual(G.heard, []);
    assert.ok(near(G.F.punch, 1.09));
  });
});

test('bad numbers on the victim reach no spark, particle, blast or torn part', () => {
  const spoil = [(V) => V.vel.set(NaN, 0, 0), (V) => { V.J.root.position.y = Infinity; }, (V) => V.J.eye.set(NaN, 1, 1),
    (V) => { V.J.nozzles[0][2] = NaN; }, (V) => { V.J.len = NaN; }];
  const finite = (o) => Object.values(o).every((v) => typeof v !== 'number' || Number.isFinite(v));
  for (const [i, f] of spoil.entries()) {
    for (const shot of ['rip', 'canopy', 'engine', 'xray', 'side']) {
      const { F, V, parts, sparks, blasts } = film({ shot, last: shot === 'side' });
      f(V);
      blow(F, 7);
      // Other shots take the replay's own impact, whose rows are checked as they are read.
      if (shot === 'xray') impact(F);
      for (let k = 0; k < 10; k++) fly(F, DT);
      const where = `case ${i}, ${shot}`;
      assert.ok(parts.list.every(finite), where + ': particles');
      assert.ok(sparks.every((a) => a.slice(0, 11).every(Number.isFinite)), where + ': sparks');
      assert.ok(blasts.every((b) => Number.isFinite(b.p.x + b.p.y + b.p.z)), where + ': blasts');
      assert.ok(F.bits.filter((b) => b.on).every((b) => Number.isFinite(b.o.position.x + b.o.position.y + b.o.position.z + b.v.x + b.v.y)), where + ': parts');
      mend(F);
    }
  }
});

describe('the final blast', () => {
  const torn = (F) => F.bits.filter((b) => b.on).map((b) => b.o.name).sort();

  test('tears off only the pieces still on the airframe', () => {
    // [aircraft, wing the replay tore (−1 none), wing whose system is gone, pieces torn]
    const rows = [
      ['lancer', -1, null, ['finL', 'finR', 'tailL', 'tailR', 'wingL', 'wingR']],
      ['lancer', 1, 'WR', ['finL', 'finR', 'tailL', 'tailR', 'wingL']],
      ['lancer', 0, 'WL', ['finL', 'finR', 'tailL', 'tailR', 'wingR']],
      ['lancer', 1, null, ['finL', 'finR', 'tailL', 'tailR', 'wingL']],
      ['lancer', -1, 'WL', ['finL', 'finR', 'tailL', 'tailR', 'wingR']],
      ['talon', -1, null, ['canardL', 'canardR', 'finC', 'wingL', 'wingR']],
      ['razor', 0, 'WL', ['finC', 'wingR']],
    ];
    for (const [body, off, sys, want] of rows) {
      const { F, V, sparks, blasts, parts } = film({ body, shot: 'side', last: true });
      V.wingOff = off;
      if (sys) V.sys[sys] = 0;
      const rest = Object.fromEntries(PIECES.filter((n) => V.J.nodes[n]).map((n) => [n, V.J.nodes[n].position.clone()]));
      blow(F, 7);
      assert.deepEqual(torn(F), want, `${body}, wing ${off}`);
      for (const b of F.bits.filter((x) => x.on)) {
        assert.equal(b.o.parent, S.scene, `${b.o.name} flies free`);
        const dv = b.v.clone().sub(V.vel);
        assert.ok(Math.abs(dv.x) <= 38 && dv.y >= -12 && dv.y <= 40 && Math.abs(dv.z) <= 38, `${b.o.name} ${dv.toArray()}`);
        assert.ok(Math.abs(b.w.x) <= 7 && Math.abs(b.w.y) <= 6 && Math.abs(b.w.z) <= 9);
        // Torn off where it was: its world place is unchanged.
        assert.ok(b.o.position.distanceTo(rest[b.o.name].clone().add(V.pos)) < 1e-6, b.o.name);
      }
      for (const n of PIECES) if (V.J.nodes[n] && !want.includes(n)) assert.notEqual(V.J.nodes[n].parent, S.scene, `${n} stays`);
      assert.equal(sparks.length, 200);
      assert.ok(blasts.some((b) => b.k === 4.4));
      assert.ok(parts.list.some((p) => p.heat === 40 && p.s0 === 14 && p.s1 === 44 && p.life === 0.04), 'the flash, full size');
      // A second final blast finds nothing left to tear.
      const n = F.bits.length;
      blow(F, 7);
      assert.deepEqual(torn(F), want);
      assert.equal(F.bits.length, n);
      // Mended for the next cut: every piece home where it was.
      mend(F);
      assert.equal(torn(F).length, 0);
      for (const [name, p] of Object.entries(rest)) {
        const o = V.J.nodes[name];
        assert.notEqual(o.parent, S.scene, name);
        assert.ok(o.position.distanceTo(p) < 1e-9 && Math.abs(o.quaternion.w - 1) < 1e-9, name);
      }
      // The slots are used again.
      V.wingOff = -1; V.sys.WL = 1; V.sys.WR = 1;
      blow(F, 7);
      assert.ok(F.bits.length <= Math.max(n, PIECES.length));
    }
  });

  test('a torn part falls, slows by exp(−0.35 t), spins, smokes 45 puffs a second and stops on the snow', () => {
    const { F, parts } = film({ shot: 'side', last: true });
    blow(F, 7);
    const b = F.bits.find((x) => x.on);
    const v0 = b.v.clone(), p0 = b.o.position.clone(), q0 = b.o.quaternion.clone();
    parts.list.length = 0;
    for (let i = 0; i < 120; i++) fly(F, DT);
    const k = Math.exp(-0.35 * 2);
    assert.ok(near(b.v.x, v0.x * k, 1e-6) && near(b.v.z, v0.z * k, 1e-6), 'slowed');
    assert.ok(b.v.y < v0.y * k - 10, 'falling');
    assert.ok(b.o.position.distanceTo(p0) > 100);
    assert.ok(b.o.quaternion.angleTo(q0) > 0.05, 'spinning');
    const puffs = parts.list.length / F.bits.filter((x) => x.on).length;
    assert.ok(Math.abs(puffs - 90) <= 1, `${puffs} puffs each`);
    assert.ok(parts.list.every((p) => p.life === 1.5 && p.s0 === 0.5 && p.s1 === 3.4 && p.a === 0.5 && p.alb === 0.1 && p.drag === 2));
    // Long enough, every part lies on the terrain, still.
    for (let i = 0; i < 150 * 60; i++) fly(F, DT);
    for (const x of F.bits.filter((y) => y.on)) {
      assert.ok(near(x.o.position.y, W.groundH(x.o.position.x, x.o.position.z), 1e-6) && x.v.length() === 0, x.o.name);
    }
    // No time, no flight.
    const at = b.o.position.clone();
    for (const r of [0, -1, NaN]) fly(F, r);
    assert.ok(b.o.position.equals(at));
  });
});

describe('the impact', () => {
  test('in the see-through shot a small flash 4 m behind the nose and 90 sparks, no fireball; elsewhere the replay\'s', () => {
    const x = film({ shot: 'xray' });
    impact(x.F);
    const nose = x.V.pos.clone().addScaledVector(x.V.f, 0.5 * x.V.J.len - 4);
    assert.deepEqual(x.parts.list.map((p) => [p.life, p.s0, p.s1, p.heat]), [[0.012, 3, 9, 26]]);
    assert.ok(new Vector3(x.parts.list[0].x, x.parts.list[0].y, x.parts.list[0].z).distanceTo(nose) < 1e-6);
    assert.equal(x.sparks.length, 90);
    assert.ok(x.sparks.every((s) => s[7] >= 30 - 1e-9 && s[7] <= 90 + 1e-9));
    assert.equal(x.blasts.length, 0);
    assert.deepEqual(x.heard, []);
    const o = film({ shot: 'bullet' });
    impact(o.F);
    assert.deepEqual(o.blasts.map((b) => b.k), [1]);
    assert.equal(o.sparks.length, 110);
    assert.ok(o.heard.some((h) => h.k === 'boom'));
  });
});

// ---- People ----------------------------------------------------------------------------

// Footage of three frames 0.5 s apart; j(i) is frame i's man outside (or none).
const footage = (j) => [0, 0.5, 1].map((t, i) => ({ t, p: [], m: [], ...(j(i) ? { j: j(i) } : {}) }));

describe('the man outside', () => {
  test('drawn where the footage has him, blended, posed by his code; hidden where it has none', () => {
    // [pose code, pose shown]
    const rows = [[0, 'fall'], [1, 'kneel'], [2, 'sit'], [3, 'fall'], [-1, 'fall'], [1.2, 'kneel'], [NaN, 'fall']];
    for (const [code, pose] of rows) {
      const { F } = film({ shot: 'dive' });
      F.ox = 100; F.oz = -40;
      F.c = { f: footage((i) => (i < 2 ? [100 + 10 * i, ALT, -40, 0, 0, 0, 1, code] : null)) };
      F.T = 0.25;
      outside(F);
      const m = F.man.mesh;
      assert.ok(m.visible, `code ${code}`);
      assert.ok(m.position.distanceTo(new Vector3(5, ALT, 0)) < 1e-9, JSON.stringify(m.position));
      assert.deepEqual(Object.keys(F.man.mix), [pose], `code ${code}`);
      // His chest: on him, above his knees when he is not falling.
      assert.ok(F.mp.distanceTo(m.position) < 1.8 && F.mp.y > ALT + (pose === 'fall' ? 0 : 0.5), `chest ${F.mp.toArray()}`);
      // Past the frames that have him: hidden.
      F.T = 1;
      outside(F);
      assert.equal(m.visible, false);
      drop(F);
      assert.equal(F.man, null);
      assert.equal(m.parent, null, 'freed');
    }
  });

  test('footage that never has him builds no figure', () => {
    const { F } = film({ shot: 'wide' });
    F.c = { f: footage(() => null) };
    for (const T of [0, 0.4, 2]) { F.T = T; outside(F); }
    assert.equal(F.man, null);
    F.c = null;
    F.film = { moments: [{ f: [] }] };
    outside(F);
    assert.equal(F.man, null);
  });

  test('hostile footage: no throw, no NaN, nobody drawn', () => {
    const bad = [
      [NaN, ALT, 0, 0, 0, 0, 1, 1], [0, Infinity, 0, 0, 0, 0, 1, 1], [0, ALT, 0, NaN, 0, 0, 1, 0], [1e300, ALT, 0, 0, 0, 0, 1, 0],
      [0, ALT, 0], 'man', { 0: 1 }, [0, ALT, 0, 0, 0, 0, 0, 2],
    ];
    for (const j of bad) {
      const { F } = film({ shot: 'dive' });
      F.c = { f: footage(() => j) };
      for (const T of [0, 0.3, NaN, -Infinity]) {
        F.T = T;
        outside(F);
        act(F, DT);
        if (F.man) {
          const m = F.man.mesh;
          assert.ok([m.position.x, m.position.y, m.position.z, m.quaternion.x, m.quaternion.w].every(Number.isFinite), JSON.stringify(j));
          assert.ok(!m.visible || Array.isArray(j) && j.length >= 8 && j.slice(0, 7).every(Number.isFinite), JSON.stringify(j));
        }
        assert.ok([F.mp.x, F.mp.y, F.mp.z].every(Number.isFinite));
      }
      drop(F);
    }
  });
});

// A full pilot that notes what it is told.
class Noted {
  constructor() { this.calls = []; this.gone = false; }
  update(t, dt, at, shaken) { this.calls.push({ t, dt, at: at ? at.clone() : null, shaken }); }
  dispose() { this.gone = true; }
}

describe('the throw', () => {
  test('0.44 s before the moment the pilot goes: canopy, full pilot and cockpit figure; the cut gives them back', () => {
    const { F, V } = film({ shot: 'throw' });
    // A steal: no kill in reach, the moment's own time.
    F.kill = 120; F.mt = 20;
    F.out = V;
    const seat = new Noted();
    F.seats.set(V, seat);
    F.T = 19.5;
    act(F, DT);
    assert.equal(F.jump, null, 'not yet');
    F.T = 19.57;
    act(F, 0);
    assert.ok(F.jump, 'he goes');
    assert.equal(F.out, null);
    assert.ok(seat.gone && !F.seats.has(V));
    assert.equal(V.J.canopy.visible, false);
    assert.equal(V.J.pilot.visible, false);
    // From 0.6 m above his eyes, the jet's velocity and 13 m/s to its right.
    const e = V.J.eye;
    assert.ok(F.jump.pos.distanceTo(new Vector3(e.x, e.y + 0.6, e.z).add(V.pos)) < 1e-6, F.jump.pos.toArray().join());
    assert.ok(F.jump.foe, 'stands once down');
    assert.ok(F.jump.vel.x > 0.7 * 13 - 1e-6);
    // Once only.
    const j = F.jump;
    act(F, DT);
    assert.equal(F.jump, j);
    cut(F);
    assert.ok(V.J.canopy.visible && V.J.pilot.visible);
  });

  test('not in another shot; a jet of bad numbers throws nobody', () => {
    const a = film({ shot: 'claim' });
    a.F.kill = 0; a.F.T = 1; a.F.out = a.V;
    act(a.F, DT);
    assert.equal(a.F.jump, null);
    for (const spoil of [(p) => p.pos.set(NaN, 0, 0), (p) => p.vel.set(0, Infinity, 0), (p) => { p.J.root.position.x = NaN; }]) {
      const { F, V } = film({ shot: 'throw' });
      F.kill = 0; F.T = 0; F.out = V;
      spoil(V);
      act(F, DT);
      assert.equal(F.jump, null);
      assert.equal(F.out, null);
    }
  });
});

describe('pilots looking about', () => {
  test('the subject watches the watched plane, the victim the munition, shaken after the kill; the see-through airframe and the leaving pilot run', () => {
    const { F, V } = film({ shot: 'helmet' });
    const A = jet('talon', [40, ALT, 0]), B = jet('razor', [0, ALT, -300]);
    F.a.set('a', A); F.a.set('b', B); F.a.set('__proto__', V);
    F.cur = { n: 'helmet', id: 'a', look: 'b', hit: 4 };
    const sa = new Noted(), sv = new Noted();
    F.seats.set(A, sa); F.seats.set(V, sv);
    const m = { shown: true, pos: new Vector3(0, ALT, 60) };
    F.mun = { rec: m };
    const xr = { x: [], update(dt, x) { this.x.push(x); } };
    const jp = { dt: [], update(dt, P) { this.dt.push(dt); this.P = P; }, dispose() {} };
    F.xray = xr; F.jump = jp;
    F.g = 1.5; F.time = 12; F.killed = false; F.shake = 1;
    act(F, 0.02);
    assert.ok(sa.calls[0].at.equals(B.pos) && sa.calls[0].shaken === 0 && sa.calls[0].t === 12 && sa.calls[0].dt === 0.02);
    assert.ok(sv.calls[0].at.equals(m.pos) && sv.calls[0].shaken === 0);
    assert.deepEqual(xr.x, [1.5 - 4 * 0.5]);
    assert.ok(near(jp.dt[0], 0.62 * 0.02) && jp.P === F.ctx.parts);
    // The munition gone, the watched plane hidden, the kill done.
    m.shown = false; B.shown = false; F.killed = true;
    act(F, 0.02);
    assert.equal(sa.calls[1].at, null);
    assert.equal(sv.calls[1].at, null);
    assert.ok(near(sv.calls[1].shaken, 2.6));
    // The victim as the subject, an id like "__proto__".
    F.cur = { n: 'helmet', id: '__proto__', look: 'a' };
    act(F, NaN);
    assert.ok(sv.calls[2].at.equals(A.pos) && sv.calls[2].dt === 0);
    assert.ok(xr.x.every(Number.isFinite));
  });
});

describe('through the film itself', () => {
  test('the last blast of a recorded kill: heard as if close, felt later, tearing off what is left; mended at the cut', () => {
    kills();
    const heard = [];
    const sfx = new Proxy({}, { get: (t, k) => (p, g) => { heard.push({ k, d: p && p.isVector3 ? p.length() : null, g }); } });
    const F = new Film({ ...filmCtx(), sfx, film: filmOf(), kept: false, pool: new Map() });
    const on = () => F.bits.filter((b) => b.on);
    let struck = null, felt = false, mended = false;
    for (let i = 0; i < 20000 && !F.done && !mended; i++) {
      const n = heard.length;
      F.step(DT);
      if (!struck && F.cur && F.cur.last && F.blown) {
        const V = F.V, cam = F.ctx.cam.position;
        struck = { V, d: V.pos.distanceTo(cam), time: F.time, bits: on().map((b) => b.o.name).sort(), booms: heard.slice(n) };
        const due = F.shk.filter((s) => s.t !== Infinity);
        assert.equal(due.length, 1);
        assert.ok(near(due[0].t - F.time, Math.min(2.6, struck.d / 340), 0.02) && near(due[0].k, 1.05), JSON.stringify(due));
      } else if (struck && !felt && F.shake > 0.9) {
        felt = true;
        assert.ok(F.time >= struck.time + Math.min(2.6, struck.d / 340) - 0.02, `felt at ${F.time - struck.time} s`);
      } else if (struck && F.cut) {
        mended = true;
        assert.equal(on().length, 0);
        for (const n of struck.bits) assert.notEqual(struck.V.J.nodes[n].parent, S.scene, n);
      }
    }
    F.dispose();
    assert.ok(struck && felt && mended, JSON.stringify({ struck: !!struck, felt, mended }));
    assert.ok(struck.d > 60, `filmed from ${struck.d} m`);
    const booms = struck.booms.filter((h) => h.k === 'boom').map((h) => [Math.round(h.d), h.g]);
    assert.deepEqual(booms.slice(1), [[30, 2.6], [55, 1.6]]);
    assert.ok(near(booms[0][0], struck.d, 1) && near(booms[0][1], 1.79));
    // The replay tore one wing at the kill: the blast takes the rest.
    const V = struck.V;
    const left = PIECES.filter((n) => V.J.nodes[n] && !(n === 'wingL' && V.wingOff === 0) && !(n === 'wingR' && V.wingOff === 1)).sort();
    assert.deepEqual(struck.bits, left);
    assert.ok(V.wingOff === 0 || V.wingOff === 1);
  });
});
