// Wingmen over the headless world: when they go home, the runway they wait for, the
// approach and the go-around, a whole trip to the stand and back into the air, the
// ground paths and their speeds, bumping, being shot down, bail-outs, jumpers and spares.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { chooseTarget } from '../../../page/scripts/sim/ai.js';
import { gearH } from '../../../page/scripts/sim/player.js';
import { nearest, local, world, BASES, HB, HL, TD } from '../../../page/scripts/world/base.js';
import { wingmenBack } from '../../../page/scripts/modes/common.js';
import { wingmen, spares, homeWhy, gunLeft, calm, SAY } from '../../../page/scripts/features/wingmen.js';
import { busy, gateOf, serviceTime, trip, RING, SAY as TRIP } from '../../../page/scripts/features/wingmen-trip.js';
import { wayIn, wayOut, spot, bend, taxiSpeed, standOf, TAXI } from '../../../page/scripts/features/wingmen-taxi.js';
import { bails, jumpers, jumpStep, jumpFrame, DOWN } from '../../../page/scripts/features/wingmen-jump.js';
import { bumps, bumpDamage, SPACING } from '../../../page/scripts/features/wingmen-bump.js';

const { S } = W;
const B = BASES[0];
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finite = (p) => [p.pos.x, p.pos.y, p.pos.z, p.vel.x, p.vel.y, p.vel.z, p.q.x, p.q.w, p.hp].every(fin);
const heard = (who, text) => W.calls.find((c) => c.who === who && c.text === text);

// An empty sky with the player's jet at (x, y, z) and no plug-in state left over.
function sky({ seed = 1, x = 30000, y = 3000, z = 30000 } = {}) {
  W.reset({ seed });
  wingmen.reset();
  S.cleared = 0;
  S.order = 'free';
  const me = W.addMe({ x, y, z, h: 0.4 });
  S.cam.position.copy(me.pos);
  return me;
}

// An AI wingman at base coordinates (a, r) of base b, y metres up, on the runway heading.
function mate(id = 'a1', { b = B, a = 0, r = 0, y = 3000, sp = 230 } = {}) {
  const p = W.add({ id, sp });
  const at = world(b, a, r, y, null, new Vector3());
  p.place(at.x, at.y, at.z, b.h, sp);
  p.aiAlly = true;
  p.name = id === 'a1' ? 'Skarvel Two' : 'Skarvel Three';
  return p;
}

const onTrip = (p, ph, b = B) => { p.trip = trip(ph, b); p.rtb = true; return p.trip; };
const emptyRacks = (p) => { for (const g of p.arms.groups) g.left = 0; };
const gunShare = (p, k) => { p.arms.gun.left = Math.round(k * p.arms.gun.max); };

describe('going home', () => {
  test('hurt below 42, dry with the gun low or the sky calm, a gun nearly empty, hurt below 72 when calm', () => {
    sky();
    const p = mate();
    assert.ok(p.arms.gun && p.arms.gun.max > 0 && p.arms.groups.length > 0, 'the fixture jet carries a gun and missiles');
    const cases = [
      // [what, health, racks empty, gun share ('none': nothing carried), calm, why]
      ['40 health in the fight', 40, false, 1, false, 'hurt'],
      ['empty racks and a full gun in the fight', 100, true, 1, false, ''],
      ['empty racks and a full gun, the sky clear', 100, true, 1, true, 'dry'],
      ['empty racks and the gun at 0.3', 100, true, 0.3, false, 'dry'],
      ['missiles aboard, the gun at 0.04', 100, false, 0.04, false, 'dry'],
      ['missiles aboard, the gun at 0.2', 100, false, 0.2, false, ''],
      ['70 health in the fight', 70, false, 1, false, ''],
      ['70 health, the sky clear', 70, false, 1, true, 'hurt'],
      ['empty racks, no rounds carried', 100, true, 'none', false, ''],
      ['health not a number', NaN, false, 1, false, 'hurt'],
    ];
    for (const [what, hp, empty, gun, quiet, why] of cases) {
      const q = mate('a1');
      q.hp = hp;
      if (empty) emptyRacks(q);
      if (gun === 'none') { q.arms.gun.max = 0; q.arms.gun.left = 0; } else gunShare(q, gun);
      assert.equal(homeWhy(q, quiet), why, what);
      S.planes.pop();
      q.dispose();
    }
    assert.equal(gunLeft(null), 1, 'no rack: a full gun');
    assert.equal(gunLeft({ gun: { max: 0, left: 0 } }), 1, 'none carried: no 0/0');
    assert.equal(gunLeft({ gun: { max: 500, left: NaN } }), 1);
  });

  test('calm: no enemy in the air, or the sky cleared more than 2 s ago', () => {
    sky();
    const rows = [
      // [what, an enemy up, cleared seconds, calm]
      ['nobody about', false, 0, true],
      ['an enemy up', true, 0, false],
      ['an enemy up, cleared 1 s ago', true, 1, false],
      ['an enemy up, cleared 3 s ago', true, 3, true],
    ];
    for (const [what, foe, cleared, want] of rows) {
      sky();
      if (foe) W.add({ foe: true, x: 40000, z: 30000 });
      S.cleared = cleared;
      assert.equal(calm(), want, what);
    }
  });

  test('a wingman at 40 health goes home at once: the trip, its base, the call, and no enemy picks it', () => {
    const me = sky();
    const p = mate('a1', { a: 20000, r: 3000 });
    const foe = W.add({ foe: true, x: p.pos.x + 900, y: p.pos.y, z: p.pos.z });
    foe.held = true;
    p.hp = 40;
    assert.equal(chooseTarget(foe), p, 'before: the wingman is the nearest');
    W.frame();
    assert.equal(p.trip.ph, 'home');
    assert.equal(p.trip.b, nearest(p.pos));
    assert.equal(p.rtb, true);
    assert.equal(p.gun, false);
    const c = heard('Skarvel Two', SAY.hurt);
    assert.ok(c && c.pri === 1, 'said with priority');
    assert.equal(chooseTarget(foe), me, 'a jet going home is not picked');
    // Dry and in the fight it stays; once the sky is calm it goes.
    const q = mate('a2', { a: 20000, r: -3000 });
    emptyRacks(q);
    W.frame();
    assert.equal(q.trip, undefined, 'empty racks, full gun, fight on: stays');
    foe.alive = false;
    W.frame();
    assert.equal(q.trip && q.trip.ph, 'home');
    assert.ok(heard('Skarvel Three', SAY.dry));
  });
});

describe('the runway', () => {
  test('busy for the player landing, rolling or over the strip, and for other wingmen on final, taking off or on the strip', () => {
    const rows = [
      // [what, setup(me, other), busy]
      ['nobody', () => {}, false],
      ['the player landing 5 km from the site', (me) => { me.ldg = true; world(B, -5000, 0, HB + 600, null, me.pos); }, true],
      ['the player landing 8 km out', (me) => { me.ldg = true; world(B, -8000, 0, HB + 600, null, me.pos); }, false],
      ['the player rolling out', (me) => { me.gs = 'roll'; world(B, -600, 0, HB + 2, null, me.pos); }, true],
      ['the player on service', (me) => { me.gs = 'serv'; world(B, 0, 95, HB + 2, null, me.pos); }, false],
      ['the player 100 m over the strip', (me) => world(B, 300, 20, HB + 100, null, me.pos), true],
      ['the player 200 m over the strip', (me) => world(B, 300, 20, HB + 200, null, me.pos), false],
      ['the player rolling at another base', (me) => { me.gs = 'roll'; world(BASES[2], 0, 0, HB + 2, null, me.pos); }, false],
      ['a wingman on final', (me, o) => { onTrip(o, 'final').a = -3000; o.trip.r = 0; }, true],
      ['a wingman taking off', (me, o) => { onTrip(o, 'to').a = -1000; o.trip.r = 0; }, true],
      ['a wingman climbing out', (me, o) => { onTrip(o, 'climb').a = 1500; o.trip.r = 0; }, false],
      ['a wingman rolling on the strip', (me, o) => { Object.assign(onTrip(o, 'in'), { a: -500, r: 3 }); }, true],
      ['a wingman taxiing in on the taxiway', (me, o) => { Object.assign(onTrip(o, 'in'), { a: -700, r: TAXI, turned: true }); }, false],
      ['a wingman taxiing out onto the runway', (me, o) => { Object.assign(onTrip(o, 'out'), { a: -1100, r: 10 }); }, true],
      ['a wingman on final at another base', (me, o) => { Object.assign(onTrip(o, 'final', BASES[1]), { a: -3000, r: 0 }); }, false],
    ];
    for (const [what, set, want] of rows) {
      const me = sky();
      const self = mate('a1');
      const other = mate('a2');
      set(me, other);
      assert.equal(busy(B, self), want, what);
    }
  });

  test('two wingmen home to one base: the second holds on the circle while the first is on final or rolling on the strip', () => {
    sky();
    const first = mate('a1', { a: TD - 2000, y: HB + 160 });
    Object.assign(onTrip(first, 'final'), { a: TD - 2000, r: 0 });
    first.held = true;   // stays where it is: the step flies nothing held
    const second = mate('a2', { a: TD - 7000, r: 1500, y: HB + 1500, sp: 200 });
    onTrip(second, 'home');
    W.frame();
    assert.equal(second.trip.hold, true, 'holds while the first is on final');
    Object.assign(first.trip, { ph: 'in', a: -500, r: 2 });
    W.run(60);
    assert.equal(second.trip.hold, true, 'holds while the first rolls on the strip');
    assert.ok(finite(second));
    // Flying the circle: 1500 m round its centre 5200 m before the touchdown point, 1500 m up.
    const l = local(B, second.pos);
    const off = Math.hypot(l.a - (TD - RING.back), l.r);
    assert.ok(Math.abs(off - RING.r) < 450, `${off.toFixed(0)} m from the circle's centre`);
    assert.ok(Math.abs(second.pos.y - HB - RING.up) < 350, `${(second.pos.y - HB).toFixed(0)} m over the strip`);
    Object.assign(first.trip, { turned: true, a: -700, r: TAXI });
    W.frame();
    assert.equal(second.trip.hold, false, 'the first off the strip: the second comes in');
  });

  test('lined up but nearer than 1500 m it goes round, joins a gate 7400 m out and is captured from there', () => {
    sky();
    const p = mate('a1', { a: TD - 1400, r: 500, y: HB + 250, sp: 175 });
    Object.assign(onTrip(p, 'home'), { line: true });
    W.frame();
    assert.deepEqual([p.trip.wide, p.trip.line], [true, false]);
    assert.equal(gateOf(p.trip), TD - 7400);
    let lined = Infinity, far = 0;
    const t = W.until(() => p.trip.ph !== 'home', 400, W.DT, () => {
      const l = local(B, p.pos);
      far = Math.max(far, TD - l.a);
      if (p.trip.line && lined === Infinity) lined = Math.hypot(l.a - (TD - 7400), l.r);
    });
    assert.ok(t < Infinity, 'captured in time');
    assert.ok(lined < 1200, `lined up ${lined.toFixed(0)} m from the wide gate`);
    assert.ok(far > 6200, `flew out ${far.toFixed(0)} m`);
    assert.equal(p.trip.ph, 'final');
    assert.ok(heard('Tower', TRIP.cleared));
  });
});

describe('a whole trip', () => {
  test('40 health: home, final, roll-out, taxi in, service, taxi out, take-off and climb-out, whole again', () => {
    sky({ x: B.x + 4000, z: B.z + 3000 });
    const p = mate('a1', { a: -9000, r: 4000, y: 2600 });
    p.hp = 40;
    emptyRacks(p);
    p.sys.WL = 0.3;
    p.leak = true;
    const seen = [];
    let T = null, serv = 0, low = Infinity;
    const me = S.me, stay = me.pos.clone();
    const was = p.pos.clone();
    let jump = 0, wasSp = p.sp;
    const t = W.until(() => seen.length > 0 && !p.trip, 600, W.DT, () => {
      me.pos.copy(stay);   // the player watches from near the base
      const tr = p.trip;
      // On the ground it never moves farther in a step than its speed takes it.
      if (p.gs) jump = Math.max(jump, was.distanceTo(p.pos) - Math.max(wasSp, p.sp) * W.DT);
      was.copy(p.pos);
      wasSp = p.sp;
      if (tr) {
        const ph = tr.ph === 'in' && tr.turned ? 'taxi in' : tr.ph;
        if (seen[seen.length - 1] !== ph) seen.push(ph);
        if (tr.ph === 'serv') { serv += W.DT; T = tr.T; }
        if (tr.ph !== 'home') low = Math.min(low, p.pos.y - HB - gearH(p));
      }
      assert.ok(finite(p), `finite at ${S.time.toFixed(2)} s in ${tr && tr.ph}`);
    });
    assert.ok(t < Infinity, `the trip ended (phases: ${seen.join(', ')})`);
    assert.deepEqual(seen, ['home', 'final', 'in', 'taxi in', 'serv', 'out', 'to', 'climb']);
    assert.ok(low > -0.01, `never below the strip (${low.toFixed(2)} m)`);
    assert.ok(jump < 1, `a ${jump.toFixed(2)} m jump on the ground`);
    assert.ok(Math.abs(serv - T) < 0.05, `service ${serv.toFixed(2)} s of ${T.toFixed(2)}`);
    assert.ok(T >= 9 && T <= 32);
    assert.equal(p.hp, 100);
    assert.ok(p.arms.groups.every((g) => g.left === g.max), 'rearmed');
    assert.deepEqual([p.sys.WL, p.leak, p.rtb, p.gs, p.alive], [1, false, false, '', true]);
    for (const [who, text] of [['Tower', TRIP.cleared], ['Skarvel Two', TRIP.final], ['Skarvel Two', TRIP.back]]) {
      assert.ok(heard(who, text), text);
    }
  });
});

describe('ground paths', () => {
  test('the ways out and in: from the stand onto the runway, from the roll-out to the stand; other ids use the first stand', () => {
    const ends = (path) => {
      const a = path.at(0, { a: 0, r: 0 }), z = path.at(path.len, { a: 0, r: 0 });
      return [a.a, a.r, z.a, z.r];
    };
    assert.deepEqual(ends(wayOut('a1')), [-48, 98, -HL + 130, 0]);
    assert.deepEqual(ends(wayOut('a2')), [-104, 98, -HL + 130, 0]);
    assert.deepEqual(ends(wayOut('peer7')), ends(wayOut('a1')));
    assert.deepEqual(ends(wayIn(-540, 3, 'a2')), [-540, 3, -104, 98]);
    assert.deepEqual(standOf('x'), standOf('a1'));
    // Corners are cut; a straight stretch does not bend, a right angle does.
    const out = wayOut('a1');
    const corner = out.c[8];   // (−HL + 40, 0): the turn onto the runway
    const at = spot(out, corner, { a: 0, r: 0 });
    assert.ok(Math.hypot(at.a - (-HL + 40), at.r) > 3, 'the corner is cut');
    assert.ok(bend(out, out.c[7] - 200) < 1e-9, 'straight along the taxiway');
    assert.ok(bend(out, corner - 40) > 0.3, 'the turn onto the runway bends ahead');
  });

  test('taxi speeds and service times from any numbers stay finite and in range', () => {
    const speeds = [
      // [left metres, bend, holding, speed]
      [0, 0, false, 6], [5, 0, false, 11], [1e9, 0, false, 27], [1000, 1, false, 7],
      [1000, 0.2, false, 27 - 20 * 0.44], [200, 0, true, 0], [-50, 0, false, 6], [NaN, NaN, false, 6],
      [Infinity, -Infinity, false, 6], ['300', {}, false, 6],
    ];
    for (const [left, b, hold, want] of speeds) {
      const v = taxiSpeed(left, b, hold);
      assert.ok(Math.abs(v - want) < 1e-9, `${String(left)} m, bend ${String(b)}: ${v}`);
    }
    const times = [
      // [health, rack work, seconds]
      [100, 0, 9], [0, 100, 32], [40, 8, 18], [NaN, NaN, 26.8], [Infinity, -5, 26.8], [-40, 1e308, 32], [250, undefined, 9],
    ];
    for (const [hp, work, want] of times) {
      const s = serviceTime(hp, work);
      assert.ok(Math.abs(s - want) < 1e-9, `${String(hp)} health, ${String(work)} work: ${s}`);
    }
  });
});

describe('bumping', () => {
  // The player's jet and a wingman 5 m to its right closing at `closing` m/s.
  function pair(closing, { remote = false, gap = 5 } = {}) {
    const me = sky();
    const p = W.add({ id: 'a1', x: me.pos.x + gap, y: me.pos.y, z: me.pos.z });
    p.q.copy(me.q); p.axes();
    p.aiAlly = !remote;
    p.remote = remote;
    p.name = 'Skarvel Two';
    me.vel.set(0, 0, 0);
    p.vel.set(-closing, 0, 0);
    return { me, p };
  }

  test('the player bumping a wingman at 20 m/s takes 7 and so does the mate; at 10 m/s a shake and sparks only', () => {
    const rows = [
      // [closing speed, damage]
      [20, 7], [10, 0], [12, 0], [100, 26],
    ];
    for (const [closing, d] of rows) {
      const { me, p } = pair(closing);
      S.shake = 0;
      const n0 = S.parts.n;
      bumps(W.DT, true);
      assert.ok(Math.abs(100 - me.hp - d) < 1e-9, `${closing} m/s: the player took ${100 - me.hp}`);
      assert.ok(Math.abs(100 - p.hp - d) < 1e-9, `${closing} m/s: the mate lost ${100 - p.hp}`);
      assert.ok(S.shake >= 0.5);
      assert.equal(S.parts.n - n0, 14, 'sparks');
      assert.equal(!!heard('Skarvel Two', SPACING), d > 0);
      assert.equal(bumpDamage(closing), d);
    }
    // At most once every 1.5 s.
    const { me } = pair(20);
    bumps(W.DT, true);
    S.time += 1;
    bumps(W.DT, true);
    assert.equal(me.hp, 93, 'the second bump within 1.5 s costs nothing');
  });

  test('they slide apart and lose 60 % of the closing speed; a remote mate leaves it all to us; at zero distance along the right axis', () => {
    const room = 0.86 * 12.7;
    {
      const { me, p } = pair(20);
      const a = me.pos.clone(), b = p.pos.clone();
      bumps(W.DT, false);
      const push = (room - 5) * Math.min(1, 9 * W.DT);
      assert.ok(Math.abs(a.x - me.pos.x - push / 2) < 1e-9 && Math.abs(p.pos.x - b.x - push / 2) < 1e-9, 'half each');
      assert.ok(Math.abs(p.vel.x - me.vel.x - -8) < 1e-9, '40 % of the closing speed left');
      assert.equal(me.hp, 100, 'not playing: nothing felt');
    }
    {
      const { me, p } = pair(20, { remote: true });
      const b = p.pos.clone();
      bumps(W.DT, false);
      assert.ok(p.pos.equals(b), 'the remote plane is not moved here');
      assert.ok(Math.abs(me.vel.x - -12) < 1e-9, 'all of it on our own jet');
    }
    {
      const { me, p } = pair(0, { gap: 0 });
      bumps(W.DT, false);
      assert.ok(finite(me) && finite(p), 'no NaN at zero distance');
      const d = me.pos.clone().sub(p.pos);
      assert.ok(d.length() > 0.5 && Math.abs(Math.abs(d.clone().normalize().dot(me.r)) - 1) < 1e-9, 'parted along the right axis');
    }
  });
});

describe('shot down', () => {
  test('at 50 m a wingman never ejects: no chute, and its spare rolls out of the stand 130 s later', () => {
    const me = sky({ x: B.x + 3000, z: B.z + 2000 });
    const p = mate('a1', { a: 9000, r: 4000, y: 0 });
    p.pos.y = W.groundH(p.pos.x, p.pos.z) + 50;
    p.kill(null, 'gun');
    assert.ok(heard('Overlord', SAY.none));
    assert.ok(!heard('Skarvel Two', SAY.punch));
    assert.equal(bails.length, 0);
    assert.deepEqual(spares.map((e) => [e.id, e.t, e.told]), [['a1', 130, -1]]);
    p.dead = 30;
    for (let i = 0; i < 129; i++) wingmen.step(1, true);
    assert.equal(spares.length, 1, 'not yet at 129 s');
    wingmen.step(1, true);
    const n = S.planes.filter((q) => q.id === 'a1');
    assert.equal(n.length, 1, 'one jet per id');
    const s = n[0];
    assert.notEqual(s, p);
    assert.deepEqual([s.alive, s.aiAlly, s.name, s.trip.ph, s.trip.spare, s.gs, s.gearT, s.rtb],
      [true, true, 'Skarvel Two', 'out', true, 'taxi', 1, true]);
    const b = nearest(me.pos);
    const l = local(b, s.pos);
    assert.ok(Math.hypot(l.a - -48, l.r - 98) < 1e-6 && Math.abs(s.pos.y - HB - gearH(s)) < 1e-9, 'on its stand');
    assert.equal(spares.length, 0);
  });

  test('the spare\'s clock: six times as fast while the player is serviced; never before the wreck is 6 s dead', () => {
    const rows = [
      // [what, player on service, dead seconds, gone seconds, steps of 1 s, spare rolled]
      ['serviced: not at 21 s', true, 30, 0, 21, false],
      ['serviced: at 22 s', true, 30, 0, 22, true],
      ['unserviced: not at 22 s', false, 30, 0, 22, false],
      ['time up, dead 3 s', false, 3, 0, 130, false],
      ['time up, went in at 2 s and lay 5 s', false, 2, 5, 130, true],
    ];
    for (const [what, serv, dead, gt, n, want] of rows) {
      const me = sky();
      const p = mate('a1', { y: 0 });
      p.pos.y = W.groundH(p.pos.x, p.pos.z) + 50;
      p.kill(null, 'gun');
      p.dead = dead;
      if (gt) { p.gone = true; p.gt = gt; }
      if (serv) me.gs = 'serv';
      for (let i = 0; i < n; i++) wingmen.step(1, true);
      assert.equal(S.planes.some((q) => q.id === 'a1' && q.alive), want, what);
    }
  });

  test('ejecting: the calls, a bail-out within a second, a spare after 75 s and the rescue call at 45 s', () => {
    sky({ x: B.x + 2000, z: B.z + 1000 });
    const p = mate('a1', { y: 2500 });
    setRandom(() => 0.1);
    p.kill(null, 'missile');
    setRandom(seeded(3));
    const punch = heard('Skarvel Two', SAY.punch);
    assert.ok(punch && punch.pri === 1);
    assert.ok(heard('Overlord', SAY.chute));
    assert.equal(bails.length, 1);
    assert.ok(bails[0].t >= 0.5 && bails[0].t <= 1);
    assert.deepEqual(spares.map((e) => [e.t, e.told]), [[75, 45]]);
    for (let i = 0; i < 44; i++) wingmen.step(1, true);
    assert.ok(!heard('Angel Six', SAY.picked));
    wingmen.step(1, true);
    assert.equal(W.calls.filter((c) => c.who === 'Angel Six').length, 1);
    assert.equal(jumpers.length, 1, 'the pilot left the jet');
  });

  test('a spare and the wingmen coming back make one jet: the pending spare is dropped once the id lives', () => {
    sky();
    const p = mate('a1', { y: 2500 });
    p.kill(null, 'gun');
    assert.equal(spares.length, 1);
    p.away = true;
    wingmenBack();
    wingmen.step(1, true);
    assert.equal(spares.length, 0);
    for (let i = 0; i < 140; i++) wingmen.step(1, true);
    assert.equal(S.planes.filter((q) => q.id === 'a1').length, 1);
  });

  test('reset drops trips, bail-outs, jumpers and spares', () => {
    sky({ x: B.x + 2000, z: B.z + 1000 });
    const a = mate('a1');
    onTrip(a, 'home');
    const b = mate('a2', { y: 2500 });
    setRandom(() => 0.1);
    b.kill(null, 'gun');
    jumpStep(1);
    b.alive = true;
    b.kill(null, 'gun');
    assert.ok(bails.length && jumpers.length && spares.length);
    wingmen.reset();
    assert.deepEqual([a.trip, a.rtb, bails.length, jumpers.length, spares.length], [null, false, 0, 0, 0]);
  });
});

describe('bail-outs and jumpers', () => {
  test('an enemy killed high and near the player bails out sometimes; never after a crash, low down or far off', () => {
    const rows = [
      // [what, metres up, metres from the player, how, the dice, bails]
      ['high and near', 1000, 3000, 'gun', 0.3, true],
      ['the dice say no', 1000, 3000, 'gun', 0.6, false],
      ['a crash', 1000, 3000, 'crash', 0.3, false],
      ['80 m up', 80, 3000, 'gun', 0.3, false],
      ['6 km away', 1000, 6000, 'missile', 0.3, false],
      ['a quiet jet: its mode shows its own pilots', 1000, 3000, 'gun', 0.3, false, true],
    ];
    for (const [what, up, d, how, dice, want, quiet] of rows) {
      const me = sky();
      const x = me.pos.x + d, z = me.pos.z;
      const foe = W.add({ foe: true, x, y: W.groundH(x, z) + up, z });
      foe.quiet = !!quiet;
      setRandom(() => dice);
      foe.kill(null, how);
      setRandom(seeded(1));
      assert.equal(bails.length, want ? 1 : 0, what);
    }
  });

  test('the pilot leaves when due, lands, says so, and goes after 60 s; a crowd of five makes the next one wait', () => {
    const me = sky();
    const p = mate('a1', { y: 2500 });
    p.pos.copy(me.pos).add(new Vector3(600, 0, 0));
    setRandom(() => 0.1);
    p.kill(null, 'gun');
    for (let i = 0; i < 12 && !jumpers.length; i++) jumpStep(0.1);
    assert.equal(jumpers.length, 1);
    const e = jumpers[0];
    assert.ok(e.j.pos.distanceTo(p.pos) < 40 && e.ally && e.name === 'Skarvel Two');
    e.j.pos.y = W.groundH(e.j.pos.x, e.j.pos.z) + 0.45;
    e.j.vel.set(0, -1, 0);
    jumpStep(0.1);
    assert.equal(e.down, true);
    assert.ok(heard('Skarvel Two', DOWN));
    for (let i = 0; i < 59; i++) jumpStep(1);
    assert.equal(jumpers.length, 1);
    jumpStep(1.5);
    assert.equal(jumpers.length, 0, 'gone after 60 s');
    // Six pilots due at once: five leave, the sixth waits while they hang in the air.
    for (let i = 0; i < 6; i++) {
      const q = W.add({ foe: true, x: me.pos.x + 300 * i, y: me.pos.y, z: me.pos.z + 500 });
      q.kill(null, 'gun');
    }
    setRandom(seeded(1));
    jumpStep(2);
    assert.deepEqual([jumpers.length, bails.length], [5, 1]);
    // Hidden while a replay plays.
    for (const j of jumpers) j.j.g = { visible: true, position: new Vector3() };
    S.mode = 'replay';
    jumpFrame();
    assert.ok(jumpers.every((j) => j.j.g.visible === false));
    S.mode = 'play';
    jumpFrame();
    assert.ok(jumpers.every((j) => j.j.g.visible === true));
    for (const j of jumpers) j.j.g = null;
    wingmen.reset();
  });
});
