// Seekers in flight against the things that hide a jet: a ridge, a cloud (a synthetic
// copy of the cloud textures), the sun and the radar notch, with the timing of each
// loss, the player's radio line, and a radar's second look.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { launch, fly } from '../../../page/scripts/arms/sim.js';
import { SEEKERS } from '../../../page/scripts/arms/seek.js';
import { setClouds } from '../../../page/scripts/world/sight.js';
import { SUN, CB, CT } from '../../../page/scripts/render/gl.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';

const { S } = F;
const DT = 1 / 60;

afterEach(() => setClouds(null, null));

// A sky full of cloud between 3100 and 3700 m: full cover, full noise.
const overcast = () => setClouds(new Float32Array(256 * 256).fill(1), new Float32Array(32 ** 3).fill(1));

// A wall of rock 3500 m high across the world at z = zw.
const wallAt = (zw) => (x, z) => (Math.abs(z - zw) < 80 ? 3500 : 600);

// Planes only drift along their velocity, so each test steers its own geometry.
function drift(dt = DT) {
  for (const p of S.planes) p.pos.addScaledVector(p.vel, dt);
}

function shooterAndTarget({ y = 2000, gap = 3000, player = true, height } = {}) {
  F.fresh({ height: height || F.flat(600) });
  const foe = F.add({ foe: true, x: 10000, y, z: 20000 + gap, h: 0, sp: 250 });
  const me = player ? F.addMe({ x: 10000, y, z: 20000, h: 0, sp: 250 }) : F.add({ x: 10000, y, z: 20000, h: 0, sp: 250 });
  return { foe, me };
}

// Flies m until it loses its target (or seconds run out); the age at the loss.
function untilLost(m, seconds, each) {
  for (let t = 0; t < seconds; t += DT) {
    drift();
    if (each) each();
    if (fly(m, DT)) return { ended: m.t };
    if (!m.tgt) return { lost: m.t };
  }
  return {};
}

const hasCall = (text) => F.calls.some((c) => c.text === text && c.who === 'Skarvel Two');

test('a heat missile loses a jet in cloud on the third hidden check, never before 0.5 s or within 260 m', () => {
  overcast();
  const y = CB + 0.2 * (CT - CB);
  const cases = [
    // gap (m), the player is the target, lost?, radio line
    [3000, true, true, true],
    [3000, false, true, false],
    [230, true, false, false],
  ];
  for (const [gap, player, lose, line] of cases) {
    const { foe, me } = shooterAndTarget({ y, gap, player: true });
    // The enemy shoots at the player, or the player at the enemy.
    const [o, T] = player ? [foe, me] : [me, foe];
    const dir = T.pos.clone().sub(o.pos).normalize();
    const m = launch(F.arm('heat'), o, T, { dir });
    // Close in, the target is kept running just ahead of the missile, out of reach.
    const r = untilLost(m, 3, () => { if (gap < 1000) T.pos.copy(m.pos).addScaledVector(m.f, gap); });
    if (!lose) {
      assert.ok(!r.lost, `lost within 260 m at ${r.lost}`);
      continue;
    }
    // Checks every 0.2 s from the first step; the first that may lose it is past 0.5 s.
    assert.ok(r.lost > 0.95 && r.lost < 1.1, `lost at ${r.lost} (gap ${gap}, player ${player})`);
    assert.equal(hasCall('Missile lost you in the cloud!'), line, `radio line for the player only (${player})`);
  }
});

test('a ridge in the way loses heat and radar missiles on the third check; the player hears it', () => {
  for (const id of ['heat', 'longshot']) {
    const { foe, me } = shooterAndTarget({ height: wallAt(20400) });
    const m = launch(F.arm(id), foe, me);
    m.t = 0;
    const r = untilLost(m, 3);
    assert.ok(r.lost > 0.95 && r.lost < 1.1, `${id} lost at ${r.lost}`);
    assert.ok(hasCall("It hit the ridge, you're clear!"), `${id}: the ridge line`);
  }
  // Before launch a ridge counts only where the weapon is fooled by it.
  const a = new Vector3(10000, 2000, 20000), b = new Vector3(10000, 2000, 21000);
  F.heights(wallAt(20400));
  assert.equal(SEEKERS.heat.look(a, b, { ridge: 1 }), 'RIDGE');
  assert.equal(SEEKERS.heat.look(a, b, { ridge: 0 }), '');
  assert.equal(SEEKERS.radar.look(a, b, { ridge: 1 }), 'RIDGE');
  assert.equal(SEEKERS.tv.look(a, b, {}), 'RIDGE');
  assert.equal(SEEKERS.command.look(a, b, {}), '');
});

test('a heat missile looking into the sun chases the sun point; the player hears it', () => {
  setRandom(seeded(3));
  const { foe, me } = shooterAndTarget();
  // The player sits straight toward the sun from the shooter, both flying that way.
  me.pos.copy(foe.pos).addScaledVector(SUN, 2500);
  foe.vel.copy(SUN).multiplyScalar(250); me.vel.copy(foe.vel);
  const m = launch(F.arm('heat'), foe, me, { dir: SUN });
  const r = untilLost(m, 6);
  assert.ok(r.lost >= 0.5, `lost at ${r.lost}`);
  assert.ok(m.decoy && m.decoy.p, 'it chases a point');
  const toSun = m.decoy.p.clone().sub(m.pos);
  assert.ok(Math.abs(toSun.length() - 40000) < 50, 'the point lies 40 km out');
  assert.ok(toSun.normalize().dot(SUN) > 0.9999, 'toward the sun');
  assert.ok(hasCall("It's chasing the sun!"));
  // Before launch, within 5 degrees of the sun is "SUN" for a weapon the sun fools.
  assert.equal(SEEKERS.heat.look(foe.pos, me.pos, { sun: 0.5 }), 'SUN');
  assert.equal(SEEKERS.heat.look(foe.pos, me.pos, { sun: 0 }), '');
});

test('the radar notch: never on the first two checks, then 0.3 a check for a human and 0.06 otherwise', () => {
  setRandom(seeded(11));
  const T = { pos: new Vector3(0, 2000, -4000), vel: new Vector3(250, 0, 0), alive: true };
  for (const [human, p] of [[true, 0.3], [false, 0.06]]) {
    T.human = human;
    let third = 0, later = 0, laterN = 0;
    const N = 4000;
    for (let i = 0; i < N; i++) {
      const m = { pos: new Vector3(0, 2000, 0), lost: 0, notch: 0 };
      assert.equal(SEEKERS.radar.keep(m, T, { notch: 1 }), '', 'first check');
      assert.equal(SEEKERS.radar.keep(m, T, { notch: 1 }), '', 'second check');
      if (SEEKERS.radar.keep(m, T, { notch: 1 }) === 'NOTCH') third++;
      else { laterN++; if (SEEKERS.radar.keep(m, T, { notch: 1 }) === 'NOTCH') later++; }
    }
    assert.ok(Math.abs(third / N - p) < 0.03, `third check ${third / N} for ${human ? 'a human' : 'a computer pilot'}`);
    assert.ok(Math.abs(later / laterN - p) < 0.035, `later check ${later / laterN}`);
  }
  // Closing along the line, or too slow to notch, never counts; jam never notches.
  const cases = [
    [new Vector3(0, 0, 60), 'closing at 60 m/s'],
    [new Vector3(90, 0, 0), 'crossing at 90 m/s'],
  ];
  for (const [v, what] of cases) {
    const m = { pos: new Vector3(0, 2000, 0), lost: 0, notch: 0 };
    T.vel.copy(v); T.human = true;
    for (let i = 0; i < 40; i++) assert.equal(SEEKERS.radar.keep(m, T, { notch: 1 }), '', what);
  }
  T.vel.set(250, 0, 0);
  const m = { pos: new Vector3(0, 2000, 0), lost: 0, notch: 0 };
  for (let i = 0; i < 40; i++) assert.equal(SEEKERS.jam.keep(m, T, { notch: 1 }), '', 'jam');
});

test('a notched longshot looks again for 2.5 s and takes the player back flying down its line', () => {
  for (const [back, seconds] of [[true, 0.3], [false, 2.6]]) {
    setRandom(seeded(5));
    const { foe, me } = shooterAndTarget({ gap: 5000 });
    // The player crosses the missile's path at 250 m/s.
    me.vel.set(250, 0, 0);
    const m = launch(F.arm('longshot'), foe, me);
    const r = untilLost(m, 12);
    assert.ok(r.lost > 0.5 + 0.4, `notched at ${r.lost}`);
    assert.ok(m.again && m.again.T === me && m.again.t > 2.3, 'a second look starts');
    // Then the player runs straight down the missile's line (or keeps crossing).
    if (back) me.vel.subVectors(me.pos, m.pos).setLength(250);
    let got = -1;
    for (let t = 0; t < seconds; t += DT) {
      drift();
      if (fly(m, DT)) break;
      if (m.tgt === me) { got = t; break; }
    }
    if (back) assert.ok(got >= 0 && got <= 0.25, `taken back after ${got} s`);
    else { assert.equal(got, -1, 'crossing keeps it lost'); assert.ok(!m.again || !m.again.T, 'the second look ended'); }
  }
});
