// Last Seat with friends: the lead's packed record and every pilot's record, each field
// at its resolution, and the rules by which each side believes the other.
import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3, Quaternion } from 'three';
import * as X from './link-fixture.js';
import * as C from '../../../page/scripts/seat/link-codec.js';
import { alone } from '../modes/fixture.js';

const { L, S, link, sent } = X;
const close = (a, b, tol, what) => assert.ok(Math.abs(a - b) <= tol + 1e-9, `${what}: ${a} is not within ${tol} of ${b}`);

afterEach(() => { link.stop(); alone(); });

// ---- Each field at its resolution ----

// A plane as the jet record reads one.
function plane(o = {}) {
  return {
    no: 7, craft: { id: C.CRAFTS[3] }, skin: C.PAINTS[5], alive: true, gold: false, doom: false, gun: false, burn: 0,
    gs: '', hp: 80, pilot: { i: 4 }, pos: new Vector3(1234.5678, 2345.678, 30001.2345),
    q: new Quaternion(0.1, -0.2, 0.3, 0.9).normalize(), vel: new Vector3(210.3, -15.55, -99.9), g: 3.27, ...o,
  };
}
const once = (put, p) => { C.begin(); put(p); return C.text(); };
function readBack(text, read) {
  const buf = new Uint8Array(64);
  const n = C.decode(text, buf, 1000);
  return read(buf, n);
}

describe('a jet record', () => {
  const q = new Quaternion(0.1, -0.2, 0.3, 0.9).normalize();
  // [what, the plane's fields, read back (record) => value, expected, tolerance]
  const rows = [
    ['number', {}, (r) => r.no, 7, 0],
    ['a negative number', { no: -3 }, (r) => r.no, -3, 0],
    ['number past int16 clamps', { no: 99999 }, (r) => r.no, 32767, 0],
    ['aircraft', {}, (r) => C.CRAFTS[r.kind], C.CRAFTS[3], 0],
    ['unknown aircraft reads as the first', { craft: { id: 'zeppelin' } }, (r) => r.kind, 0, 0],
    ['paint', {}, (r) => C.PAINTS[r.paint], C.PAINTS[5], 0],
    ['gold paint', { skin: 'gold' }, (r) => C.PAINTS[r.paint], 'gold', 0],
    ['unknown paint reads as the first', { skin: 'no-such-scheme' }, (r) => r.paint, 0, 0],
    ['alive', {}, (r) => r.alive, true, 0],
    ['dead', { alive: false }, (r) => r.alive, false, 0],
    ['gold, doomed, gun, burner, parked cold', { gold: true, doom: true, gun: true, burn: 0.5, gs: 'cold' },
      (r) => [r.gold, r.doom, r.gun, r.burn, r.cold].join(), 'true,true,true,true,true', 0],
    ['burner at 0.4 is off', { burn: 0.4 }, (r) => r.burn, false, 0],
    ['hit points', {}, (r) => r.hp, 80, 0],
    ['hit points past a byte clamp', { hp: 300 }, (r) => r.hp, 255, 0],
    ['hit points below 0 clamp', { hp: -5 }, (r) => r.hp, 0, 0],
    ['pilot', {}, (r) => r.pilot, 4, 0],
    ['no pilot', { pilot: null }, (r) => r.pilot, -1, 0],
    ['x at 2.5 mm', {}, (r) => r.x, 1234.5678, 0.00125],
    ['y at 2.5 mm', {}, (r) => r.y, 2345.678, 0.00125],
    ['z at 2.5 mm', {}, (r) => r.z, 30001.2345, 0.00125],
    ['x wraps into the tile', { pos: new Vector3(-10, 0, 0) }, (r) => r.x, 40950, 0.00125],
    ['y far below clamps at -500', { pos: new Vector3(0, -900, 0) }, (r) => r.y, -500, 0],
    ['quaternion x at 1/32000', {}, (r) => r.qx, q.x, 1 / 64000],
    ['quaternion w at 1/32000', {}, (r) => r.qw, q.w, 1 / 64000],
    ['velocity at 1/30 m/s', {}, (r) => r.vy, -15.55, 1 / 60],
    ['velocity past int16 clamps', { vel: new Vector3(5000, 0, 0) }, (r) => r.vx, 32767 / 30, 1e-9],
    ['held velocity while time stands still', { stilled: true, heldV: new Vector3(0, 0, -180) }, (r) => r.vz, -180, 1 / 60],
    ['g at 0.1', {}, (r) => r.g, 3.3, 1e-9],
    ['g clamps to 12', { g: 20 }, (r) => r.g, 12, 1e-9],
    ['g clamps to -4', { g: -9 }, (r) => r.g, -4, 1e-9],
    ['NaN health packs as 0', { hp: NaN }, (r) => r.hp, 0, 0],
  ];
  for (const [what, o, get, want, tol] of rows) {
    test(what, () => {
      const text = once(C.putJet, plane(o));
      const r = readBack(text, (b) => C.readJet(b, 0));
      const got = get(r);
      if (tol) close(got, want, tol, what);
      else assert.equal(got, want);
    });
  }

  test('31 bytes, in standard base64 as any coder writes it', () => {
    C.begin();
    C.putJet(plane());
    C.putJet(plane({ no: 8 }));
    const text = C.text();
    assert.equal(C.written(), 62);
    const b = X.bytes(text);
    assert.equal(b.length, 62);
    assert.equal(X.base64(b), text);
  });
});

describe('a pilot record', () => {
  function pilot(o = {}) {
    return {
      alive: true, plane: null, chute: true, bounty: false, ph: 'ride', how: '', by: { i: 12 }, place: 0, steals: 2,
      kills: 3, downs: 1, nerve: 0.4567, host: { no: 9 }, grip: 0.733, prying: 0.5, style: 2,
      buck: { on: true, d: 1 }, pos: new Vector3(500.123, 1800.5, 40000.9), vel: new Vector3(12.34, -5.55, 0.1),
      yaw: 2.71828, ...o,
    };
  }
  // [what, the pilot's fields, read back (record) => value, expected, tolerance]
  const rows = [
    ['alive, parachute, loose', {}, (r) => [r.alive, r.chute, r.bounty, r.loose].join(), 'true,true,false,true', 0],
    ['in a jet: eight bytes, not loose', { plane: {} }, (r) => [r.loose, r.size].join(), 'false,8', 0],
    ['dead: not loose', { alive: false, ph: 'dead', how: 'storm' }, (r) => [r.loose, C.PH[r.ph], C.HOW[r.how]].join(), 'false,dead,storm', 0],
    ['bounty', { bounty: true }, (r) => r.bounty, true, 0],
    ['phase', {}, (r) => C.PH[r.ph], 'ride', 0],
    ['ending', { how: 'left' }, (r) => C.HOW[r.how], 'left', 0],
    ['killer', {}, (r) => r.by, 12, 0],
    ['no killer', { by: null }, (r) => r.by, -1, 0],
    ['place, steals, kills, downs', { place: 7 }, (r) => [r.place, r.steals, r.kills, r.downs].join(), '7,2,3,1', 0],
    ['nerve at 1/200', {}, (r) => r.nerve, 0.4567, 0.0025],
    ['the jet held on to', {}, (r) => r.host, 9, 0],
    ['no jet held on to', { host: null }, (r) => r.host, -1, 0],
    ['grip at 1/200', {}, (r) => r.grip, 0.733, 0.0025],
    ['grip unset reads 1', { grip: undefined }, (r) => r.grip, 1, 0],
    ['prying at 1/200', {}, (r) => r.prying, 0.5, 0.0025],
    ['style and a buck to the right', {}, (r) => [r.style, r.buck].join(), '2,1', 0],
    ['a buck to the left', { buck: { on: true, d: -1 } }, (r) => r.buck, -1, 0],
    ['no buck', { buck: { on: false, d: 1 } }, (r) => r.buck, 0, 0],
    ['x at 2.5 mm', {}, (r) => r.x, 500.123, 0.00125],
    ['z wrapped at 2.5 mm', {}, (r) => r.z, 40000.9, 0.00125],
    ['y at 2.5 mm', {}, (r) => r.y, 1800.5, 0.00125],
    ['velocity at 1/30', {}, (r) => r.vx, 12.34, 1 / 60],
    ['yaw at 1/10000', {}, (r) => r.yaw, 2.71828, 0.00005],
    ['yaw brought into -pi to pi', { yaw: 2.71828 + 4 * Math.PI }, (r) => r.yaw, 2.71828, 0.00005],
  ];
  for (const [what, o, get, want, tol] of rows) {
    test(what, () => {
      const text = once(C.putPilot, pilot(o));
      const r = readBack(text, (b, n) => C.readPilot(b, 0, n));
      const got = get(r);
      if (tol) close(got, want, tol, what);
      else assert.equal(got, want);
    });
  }

  test('a loose pilot is 30 bytes and a record cut short is not read', () => {
    const text = once(C.putPilot, pilot());
    const b = X.bytes(text);
    assert.equal(b.length, 30);
    const buf = Uint8Array.from(b);
    assert.equal(C.readPilot(buf, 0, 29), null);
    assert.equal(C.readPilot(buf, 0, 7), null);
    assert.ok(C.readPilot(buf, 0, 30));
  });

  test('a phase or ending beyond its list marks the record unread', () => {
    const b = Uint8Array.from(X.bytes(once(C.putPilot, pilot({ plane: {} }))));
    for (const [ph, how, ok] of [[6, 7, true], [7, 0, false], [0, 8, false], [15, 15, false]]) {
      b[1] = ph * 16 + how;
      assert.equal(C.readPilot(b, 0, 8).ok, ok, `phase ${ph}, ending ${how}`);
    }
  });
});

describe("this machine's own records", () => {
  beforeEach(() => {
    X.asGuest(X.record());
    X.F.W.run(0.2);
  });
  // [what, set up the player, the record, its index, expected]
  const rows = [
    ['match id', () => {}, 'u', 0, X.ID],
    ['own index', () => {}, 'u', 1, 1],
    ['x wrapped at 0.01 m', (P) => { P.pos.x = -0.123; }, 'u', 8, 40959.88],
    ['y at 0.01 m', (P) => { P.pos.y = 1234.5678; }, 'u', 9, 1234.57],
    ['yaw at 0.001 rad', (P) => { P.yaw = 1.23456; }, 'u', 11, 1.235],
    ['velocity at 0.01 m/s', (P) => { P.vel.z = -7.777; }, 'u', 14, -7.78],
    ['nerve at 0.01', (P) => { P.nerve = 0.456; }, 'u', 18, 0.46],
    ['grip at 0.01', (P) => { P.grip = 0.333; }, 'u', 16, 0.33],
    ['lit while a hand flare burns', (P) => { P.lit = 3; }, 'u', 24, 1],
    ['buck direction', (P) => { P.buck.on = true; P.buck.d = -1; }, 'u', 25, -1],
    ['ending and killer', (P) => { P.how = 'snow'; P.by = L.P[5]; }, 'u', 19, C.HOW.indexOf('snow')],
  ];
  for (const [what, set, key, k, want] of rows) {
    test(what, () => {
      set(L.me);
      const st = link.state();
      assert.equal(st[key][k], want);
      assert.equal(st.u.length, 26);
      assert.ok(st.u.every(Number.isFinite));
    });
  }

  test('while flying: the jet at 0.01 m, 0.001, 0.01 m/s, whole hit points; no lead record from a guest', () => {
    const p = X.numbered().find((j) => !j.pilot);
    link.link.acts.sit(L.me.i, p.no);
    p.pos.set(-5.555, 2000.123, 41000.5);
    p.q.set(0.1234, 0.5678, 0, 0.8).normalize();
    p.vel.set(1.006, -2.2222, 300.3333);
    p.hp = 66.6;
    p.g = 4.444;
    p.w.x = 1.234;
    const st = link.state();
    assert.equal(st.q, undefined);
    assert.equal(st.u[5], p.no);
    assert.deepEqual(st.v.slice(0, 3), [40954.45, 2000.12, 40.5]);
    assert.deepEqual(st.v.slice(3, 7), [p.q.x, p.q.y, p.q.z, p.q.w].map((c) => Math.round(c * 1000) / 1000));
    assert.deepEqual(st.v.slice(7, 11), [1.01, -2.22, 300.33, 4.44]);
    assert.deepEqual(st.v.slice(13), [67, 1.23]);
  });
});

// ---- The edge cases ----

describe('the lead record', () => {
  test('a jet list whose length is not a multiple of 31 leaves out the partial record at its end', () => {
    const q = X.record();
    const b = X.bytes(q.j);
    assert.equal(b.length % 31, 0);
    // A 24th jet, cut after 17 of its 31 bytes, numbered 500.
    const extra = b.slice(0, 17);
    extra[0] = 1; extra[1] = 244;
    q.j = X.base64([...b, ...extra]);
    X.asGuest(q);
    assert.equal(X.numbered().length, b.length / 31);
    assert.equal(link.jet(500), null);
  });

  // [what, the lead's clock ahead of this one by, the clock taken]
  for (const [what, ahead, moves] of [['0.4 s ahead leaves the clock', 0.4, false], ['0.6 s ahead sets it', 0.6, true],
    ['0.6 s behind sets it', -0.6, true]]) {
    test(`a record ${what}`, () => {
      const q = X.record();
      X.asGuest(q);
      L.t = 10;
      link.hearLead({ ...q, t: 10 + ahead });
      close(L.t, moves ? 10 + ahead : 10, 1e-9, 'the clock');
    });
  }

  test("a guest whose own jet the lead reports dead dies at once with the lead's ending", () => {
    const q = X.record((M) => {
      const p = X.numbered()[0];
      link.link.acts.sit(1, p.no);
      link.link.acts.die(1, 'storm', 3);
    });
    X.asGuest(q);
    assert.equal(L.me.alive, false);
    assert.deepEqual([L.me.how, L.me.by], ['storm', L.P[3]]);
  });

  test('a player out of the match here takes a new seat order all the same, so his reports count at the lead', () => {
    const q = X.record();
    X.asGuest(q);
    link.link.acts.die(1, 'storm', -1);
    link.hearLead({ ...q, k: [[1, 2], [2, 0]] });
    assert.equal(L.me.fk, 2);
    assert.equal(link.state().u[2], 2);
  });

  test('a guest seated by a seat order takes the jet and the pose the lead gives it', () => {
    let no = -1;
    const q = X.record((M) => {
      const p = X.numbered()[4];
      no = p.no;
      link.link.acts.sit(1, no);
      link.force(M.P[1]);
    });
    X.asGuest(q);
    const p = link.jet(no);
    assert.equal(L.me.plane, p);
    assert.equal(L.me.fk, 1);
    assert.equal(p.remote, false);
    assert.equal(S.me, p);
    assert.ok(L.feed.some((n) => n.text === 'You are in a different jet'));
    assert.equal(L.flash, 0.7);
  });

  test('a lead that takes the jet from under this player without an order changes nothing; with one, he is thrown', () => {
    const q0 = X.record();
    X.asGuest(q0);
    const p = X.numbered()[2];
    link.link.acts.sit(1, p.no);
    // The lead's record still has the jet empty: the seat is own pilot's, no order came.
    link.hearLead(q0);
    assert.equal(L.me.plane, p);
    const k = q0.k.map((e) => (e[0] === 1 ? [1, 1] : e));
    link.hearLead({ ...q0, k });
    assert.equal(L.me.plane, null);
    assert.equal(L.me.ph, 'fall');
    assert.ok(L.feed.some((n) => n.text === 'Somebody stole your jet'));
  });
});

describe('whose word counts', () => {
  test('a player moved by the lead whose machine still reports the old seat count is ignored until it has the new one', () => {
    X.asLead();
    const P = L.P[1];
    const R = X.numbered().find((p) => !p.pilot);
    P.pos.copy(R.pos);
    link.force(P);
    const report = (fk) => link.hearPilot('peer0', { u: X.u({ fk, ph: 'fly', jet: R.no, x: R.pos.x, y: R.pos.y, z: R.pos.z }) });
    report(0);
    assert.equal(P.plane, null);
    report(1);
    assert.equal(P.plane, R);
    assert.equal(R.remote, true);
  });

  // A friend seen 500 ms ago keeps his own word; after 900 ms the lead's record moves him.
  // [what, set up the lead's record, the friend's own report, where the record has him]
  // Every place is 1000 m east of the lead at the drop, where both machines have him.
  const rows = [
    ['out of a jet', (M) => { M.P[2].pos.set(M.me.pos.x + 1000, 2500, M.me.pos.z); },
      (x, z) => ({ u: X.u({ i: 2, x, y: 2500, z }) }), (P) => P.aim.x],
    ['flying', (M) => { link.link.acts.sit(2, 3); link.jet(3).pos.set(M.me.pos.x + 1000, 2500, M.me.pos.z); },
      (x, z) => ({ u: X.u({ i: 2, ph: 'fly', jet: 3 }), v: X.v({ x, y: 2500, z }) }), (P) => P.plane.net.p.x],
  ];
  for (const [what, setup, own, at] of rows) {
    test(`a friend ${what} heard 500 ms ago keeps his report; silent 900 ms, the lead's record moves him`, () => {
      const q = X.record(setup);
      X.asGuest(q);
      const P = L.P[2];
      const x0 = L.P[0].pos.x;
      link.hearPilot('mate2', own(x0 + 400, L.P[0].pos.z));
      close(at(P), x0 + 400, 0.01, 'his own report');
      X.later(500);
      link.hearLead(q);
      close(at(P), x0 + 400, 0.01, 'heard 500 ms ago');
      X.later(400);
      link.hearLead(q);
      close(at(P), x0 + 1000, 0.01, 'silent 900 ms');
    });
  }
});

describe('hits on jets run elsewhere', () => {
  // [what, the hits: [jet (0 the lead's empty jet, 1 another), damage, kind, by own jet], the h events]
  const rows = [
    ['3 and 4 on one jet within 0.09 s go as one h of 7', [[0, 3, 'gun'], [0, 4, 'gun']], [[0, 7, 0]]],
    ['two kinds go as two', [[0, 3, 'gun'], [0, 4, 'missile']], [[0, 3, 0], [0, 4, 1]]],
    ['two jets go as two', [[0, 2.25, 'blast'], [1, 1.04, 'blast']], [[0, 2.3, 2], [1, 1, 2]]],
    ['nothing, NaN, infinite or negative damage sends nothing', [[0, 0, 'gun'], [0, NaN, 'gun'], [0, Infinity, 'gun'], [0, -3, 'gun']], []],
    ['an unknown kind counts as gun', [[0, 5, 'custard']], [[0, 5, 0]]],
  ];
  for (const [what, hits, want] of rows) {
    test(what, () => {
      X.asGuest(X.record());
      X.F.W.run(0.1);
      const [a, b, mine] = X.numbered().filter((p) => !p.pilot);
      link.link.acts.sit(1, mine.no);
      const jets = [a, b];
      sent.length = 0;
      for (const [j, d, how] of hits) link.strike(jets[j], mine, how, d);
      X.F.W.run(0.2);
      assert.deepEqual(sent, want.map(([j, d, k]) => ['L', 'h', jets[j].no, d, k, 1]));
    });
  }
  test('a hit by a jet another machine runs is not this machine\'s to send', () => {
    X.asGuest(X.record());
    const [a, b] = X.numbered();
    link.strike(a, b, 'gun', 10);
    X.F.W.run(0.2);
    assert.deepEqual(sent, []);
  });
});

describe('events', () => {
  // [what, this page leads, sender, set up (returns what to check with), the event, the check]
  const rows = [
    ['a bomb left in a jet', true, 'peer0', () => X.numbered()[6], (p) => ['w', p.no], (p) => assert.deepEqual([p.wired, p.wiredBy], [0.95, L.P[1]])],
    ['a friend stops time', true, 'peer0', () => null, () => ['f'], () => assert.deepEqual([L.freezer, L.flash], [L.P[1], 0.7])],
    ['a swap asked of the lead', true, 'peer0', () => {
      const [a, b] = X.numbered();
      link.link.acts.sit(0, a.no);
      link.link.acts.sit(1, b.no);
      return [a, b];
    }, () => ['s', 0], ([a, b]) => assert.deepEqual([L.P[0].plane, L.P[1].plane], [b, a])],
    ['a hit on a jet run here, in the sender\'s name', true, 'peer0', () => {
      const [a, b] = X.numbered();
      link.link.acts.sit(1, b.no);
      return a;
    }, (a) => ['h', a.no, 30, 1, 1], (a) => assert.ok(a.hp < 100 && a.hp >= 70, `health ${a.hp}`)],
    ['a rival finished off by a friend', true, 'peer0', () => L.P[5], () => ['d', 5, link.HOW.indexOf('storm'), 1],
      (R) => assert.deepEqual([R.alive, R.how, R.by], [false, 'storm', L.P[1]])],
    ['a killer other than the sender is not believed', true, 'peer0', () => L.P[5], () => ['d', 5, 4, 2], (R) => assert.equal(R.by, null)],
    ['nerve from a friend who does not lead changes nothing', true, 'peer0', () => L.me.nerve, () => ['n', 0, 0.5], (n) => assert.equal(L.me.nerve, n)],
    ['nerve from the lead', false, 'lead0', () => L.me.nerve, () => ['n', 1, 0.3], (n) => close(L.me.nerve, n + 0.3, 1e-9, 'nerve')],
    ['nerve from the lead for somebody else', false, 'lead0', () => L.me.nerve, () => ['n', 2, 0.3], (n) => assert.equal(L.me.nerve, n)],
    ['this player\'s body shot by the lead\'s rival', false, 'lead0', () => L.me.hp, () => ['p', 1, 10, 7], (hp) => assert.equal(L.me.hp, hp - 15)],
    ['a swap asked of a guest changes nothing', false, 'mate2', () => null, () => ['s', 1], () => assert.equal(L.me.plane, null)],
  ];
  for (const [what, leads, peer, setup, args, check] of rows) {
    test(what, () => {
      if (leads) X.asLead(); else X.asGuest(X.record());
      const o = setup();
      link.hearEvent(peer, args(o));
      check(o);
    });
  }
});

describe('between reports', () => {
  // [what, the target this far off, seconds since it, jumped to where it says he is by now]
  const rows = [['130 m off: a jump', 130, 0, true], ['100 m off: an ease', 100, 0, false],
    ['a target 2 s old says where he is 0.5 s on', 130, 2, true]];
  for (const [what, off, age, there] of rows) {
    test(what, () => {
      X.asGuest(X.record());
      const P = L.P[2];
      P.vel.set(0, 0, -50);
      link.hearPilot('mate2', { u: X.u({ i: 2, x: P.pos.x + off, y: P.pos.y, z: P.pos.z, vx: 0, vy: 0, vz: -50 }) });
      const aim = P.aim.clone().addScaledVector(P.vel, Math.min(age + 1 / 60, 0.5));
      X.later(age * 1000 + 1000 / 60);
      link.glide(P, 1 / 60);
      assert.equal(P.pos.distanceTo(aim) < 0.01, there, `${P.pos.distanceTo(aim)} m from the aim`);
    });
  }
});

describe('who runs what', () => {
  test('a seat change moves the runner: a friend\'s jet is remote at the lead, its report dropped, and local again when he leaves', () => {
    X.asLead();
    const p = X.numbered()[0];
    assert.equal(link.mineToRun(p), true);
    link.link.acts.sit(1, p.no);
    assert.deepEqual([p.remote, link.mineToRun(p), link.here(L.P[1]), link.here(L.P[9])], [true, false, false, true]);
    link.hearPilot('peer0', { u: X.u({ fk: 0, ph: 'fly', jet: p.no }), v: X.v() });
    assert.ok(p.net);
    p.gun = true;
    link.link.acts.out(1, 'jump');
    assert.deepEqual([p.remote, p.net, p.gun], [false, null, false]);
  });

  test('jets the lead no longer lists are gone from a guest', () => {
    const q = X.record();
    X.asGuest(q);
    const n = X.numbered().length;
    const b = X.bytes(q.j);
    link.hearLead({ ...q, j: X.base64(b.slice(0, b.length - 31)) });
    assert.equal(X.numbered().length, n - 1);
  });

  test('off, every answer is a solo match\'s and nothing is sent', () => {
    X.F.match({ seed: 3 });
    const p = X.numbered()[0];
    link.strike(p, L.dummy, 'gun', 5);
    link.tell('f');
    link.hurtBody(L.P[2], 5, L.dummy);
    X.F.W.run(0.2);
    assert.deepEqual([link.lead(), link.here(L.P[3]), link.mineToRun(p), link.state(), sent], [true, true, true, undefined, []]);
  });
});
