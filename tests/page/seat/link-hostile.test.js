// Another squad member's records and events during a Last Seat match, at their worst:
// not lists, NaN, "3", 1e308, 64 KB texts, bad base64, forged ids, 10,000 entries. Each
// row is one member's presence or event. Nothing throws, a member moves only his own
// pilot and jet, every number stays finite, the planes stay bounded, and a hundred
// thousand rows leave the heap where it was.
import { describe, test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import * as X from './link-fixture.js';
import { MAX_DECOYS } from '../../../page/scripts/arms/sim.js';
import { alone } from '../modes/fixture.js';

const { L, S, link } = X;
v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');

afterEach(() => { link.stop(); alone(); });

const BIG = 1e308;
const KB64 = 'A'.repeat(65536);
const MANY = Array.from({ length: 10000 }, (_, i) => i % 40);
const JUNK = [undefined, null, NaN, Infinity, '3', BIG, -BIG, KB64, [], {}, MANY, true, 1.5, -1];

// Where everything is: every plane but `mine`, every pilot but `who`.
function where(mine, who) {
  const out = [];
  for (const p of S.planes) if (p !== mine) out.push(p.no, p.pos.x, p.pos.y, p.pos.z);
  for (const P of L.P) if (P !== who) out.push(P.i, P.pos.x, P.pos.y, P.pos.z, P.aim ? P.aim.x : 0, P.plane ? P.plane.no : -1);
  return JSON.stringify(out);
}
// Everything a record could change.
function all() {
  return JSON.stringify([where(null, null), L.t, L.zone, L.still, L.feed.length, L.ro && [L.ro.n, L.ro.ph, L.ro.t, L.ro.tw],
    L.P.map((P) => [P.alive, P.ph, P.nerve, P.fk, P.steals, P.kills, P.lit, P.grip]), S.planes.map((p) => [p.hp, p.wired, p.gold, p.doom])]);
}
function finite() {
  for (const p of S.planes) {
    for (const n of [p.pos.x, p.pos.y, p.pos.z, p.vel.x, p.vel.y, p.vel.z, p.q.x, p.q.w, p.hp, p.g, p.sp]) {
      if (!Number.isFinite(n)) return `plane ${p.no}: ${n}`;
    }
    if (p.net && !(Number.isFinite(p.net.p.x) && Number.isFinite(p.net.q.w))) return `plane ${p.no}'s report`;
  }
  for (const P of L.P) {
    for (const n of [P.pos.x, P.pos.y, P.pos.z, P.vel.x, P.vel.y, P.nerve, P.yaw, P.grip, P.prying]) {
      if (!Number.isFinite(n)) return `pilot ${P.i}: ${n}`;
    }
    if (P.aim && !Number.isFinite(P.aim.x + P.aim.y + P.aim.z)) return `pilot ${P.i}'s aim`;
  }
  return null;
}

// ---- The rows: [what, who may change (none, sender, any), apply] ----

const member = (peer, i) => {
  const P = () => L.P[i];
  const U = (o) => X.u({ i, fk: P().fk, ...o });
  const spoil = (k, val) => { const u = U({}); u[k] = val; return { u }; };
  const hear = (pr) => () => link.hearPilot(peer, pr());
  const ev = (args) => () => link.hearEvent(peer, args());
  const rows = [
    ['a presence that is no object', 'none', () => link.hearPilot(peer, 5)],
    ['u as text', 'none', hear(() => ({ u: 'u' }))],
    ['u as an object', 'none', hear(() => ({ u: { 0: X.ID, length: 26 } }))],
    ['u of 10,000 entries', 'none', hear(() => ({ u: MANY }))],
    ['u one short', 'none', hear(() => ({ u: U({}).slice(0, 25) }))],
    ...JUNK.filter((j) => !Number.isFinite(j)).map((j) => [`u with ${String(j).slice(0, 12)} for a position`, 'none', hear(() => spoil(8, j))]),
    ['u with "3" for its index', 'none', hear(() => spoil(1, '3'))],
    ['u with a half index', 'none', hear(() => spoil(1, i + 0.5))],
    ['u with a jet number of 1.5', 'none', hear(() => spoil(5, 1.5))],
    ['u forging another pilot', 'none', hear(() => ({ u: U({ i: (i + 1) % 3 }) }))],
    ['u of another match', 'none', hear(() => ({ u: U({ id: X.ID + 1 }) }))],
    ['u with 1e308 everywhere it may', 'sender', hear(() => ({ u: U({ x: BIG, y: BIG, z: -BIG, yaw: BIG, vx: BIG, vy: -BIG, vz: BIG, grip: BIG, prying: BIG, nerve: BIG }) }))],
    ['u in a phase beyond the list', 'sender', hear(() => ({ u: U({ ph: 99 }) }))],
    ['u riding a jet that is not there', 'sender', hear(() => ({ u: U({ ph: 'ride', host: 31000 }) }))],
    ['u claiming a far jet', 'sender', hear(() => ({ u: U({ ph: 'fly', jet: 5 }) }))],
    ['u claiming a jet number past any', 'sender', hear(() => ({ u: U({ ph: 'fly', jet: 1e9 }) }))],
    ['u flying with v of NaN', 'sender', hear(() => ({ u: U({ ph: 'fly', jet: P().plane ? P().plane.no : -1 }), v: X.v({ x: NaN }) }))],
    ['u flying with v of 1e308 and no attitude', 'sender', hear(() => ({
      u: U({ ph: 'fly', jet: P().plane ? P().plane.no : -1 }), v: X.v({ x: BIG, y: BIG, z: BIG, q: [0, 0, 0, 0], vel: [BIG, -BIG, BIG], g: BIG, hp: BIG, wx: BIG }),
    }))],
    ['u flying with v of 10,000 entries', 'sender', hear(() => ({ u: U({ ph: 'fly', jet: P().plane ? P().plane.no : -1 }), v: MANY }))],
    ['x of 10,000 forged wrecks', 'sender', hear(() => ({ u: U({}), x: MANY.map((k) => [k, 0, 1]) }))],
    ['x of junk', 'sender', hear(() => ({ u: U({}), x: JUNK }))],
    ['x as 64 KB of text', 'sender', hear(() => ({ u: U({}), x: KB64 }))],
    ['a stranger\'s u', 'none', () => link.hearPilot('stranger', { u: U({}) })],
    ['events that are no list', 'none', () => link.hearEvent(peer, 'h')],
    ['an empty event', 'none', ev(() => [])],
    ['an event of 10,000 entries', 'none', ev(() => ['h', ...MANY])],
    ['an unknown letter', 'none', ev(() => ['zz', 1])],
    ['a letter as a number', 'none', ev(() => [3, 1])],
    ['a hit with "3"', 'none', ev(() => ['h', '3', 4, 0, i])],
    ['a hit with NaN', 'none', ev(() => ['h', 1, NaN, 0, i])],
    ['a hit of 1e308 on a jet numbered 1e308', 'none', ev(() => ['h', BIG, BIG, BIG, BIG])],
    ['a hit of 1e308 on an empty jet, a forged attacker', 'sender', ev(() => ['h', 7, BIG, 99, 0])],
    ['a shot body, forged shooter', 'sender', ev(() => ['p', (i + 1) % 3, BIG, 0])],
    ['a kill of nobody', 'none', ev(() => ['d', 1e6, 2, -1])],
    ['nerve from a member who does not lead', 'sender', ev(() => ['n', 1, BIG])],
    ['a bomb in a jet numbered NaN', 'none', ev(() => ['w', NaN])],
    ['a swap with nobody', 'none', ev(() => ['s', 1e6])],
    ['lightning from a member who does not lead', 'none', ev(() => ['b', 7])],
    ['a shell at 1e308', 'sender', ev(() => ['g', BIG, BIG, BIG])],
    ['a stranger stops time', 'none', () => link.hearEvent('stranger', ['f'])],
    ['decoys of 1e308', 'sender', () => link.flares(peer, BIG)],
    ['decoys of 64 KB', 'sender', () => link.flares(peer, KB64)],
    ['a stranger\'s decoys', 'none', () => link.flares('stranger', 0)],
  ];
  return rows;
};

// The lead's record at its worst; `q` is a sound one to spoil.
const lead = (q) => {
  const hear = (o) => () => link.hearLead(typeof o === 'function' ? o() : o);
  const junkJets = () => X.base64(Array.from({ length: 31 * 64 }, (_, k) => (k * 97 + 13) & 255));
  return [
    ['no record', 'none', hear(undefined)],
    ['a record that is a list', 'none', hear([q])],
    ['another match', 'none', hear({ ...q, id: q.id + 1 })],
    ['the id as text', 'none', hear({ ...q, id: String(q.id) })],
    ['jets as a number', 'none', hear({ ...q, j: 5 })],
    ['pilots as a list', 'none', hear({ ...q, b: [q.b] })],
    ['jets not base64', 'none', hear({ ...q, j: '@@@@' + q.j.slice(4) })],
    ['jets cut to a length base64 never has', 'none', hear({ ...q, j: q.j.slice(0, -1) })],
    ['padding in the middle', 'none', hear({ ...q, j: 'AA==' + q.j })],
    ['pilots not base64', 'none', hear({ ...q, b: q.b.replace(/A/g, '*') })],
    ['64 KB of jets', 'none', hear({ ...q, j: KB64 })],
    ['64 KB of pilots', 'none', hear({ ...q, b: KB64 })],
    ['the clock at 1e308, NaN, as text', 'any', () => { for (const t of [BIG, NaN, '3', -5]) link.hearLead({ ...q, t }); }],
    ['the eye of junk', 'any', () => { for (const e of JUNK) link.hearLead({ ...q, e: [e, e, e] }); }],
    ['stopped time by junk', 'any', () => { for (const f of [[BIG, 5], [0, BIG], [NaN], MANY, 'f']) link.hearLead({ ...q, f }); }],
    ['orders of junk', 'any', () => { for (const k of [MANY.map((n) => [1, n]), [[1, BIG]], [[1, -4]], 'k']) link.hearLead({ ...q, k }); }],
    ['a round of junk', 'any', () => { for (const r of [MANY, JUNK, [1, 'party', 1, 1, 1, 1, 1, 1, 1, 1]]) link.hearLead({ ...q, r, w: MANY }); }],
    ['every pilot in a phase beyond the list', 'any', hear(() => ({ ...q, b: X.base64(X.bytes(q.b).map((b, k) => (k % 30 === 1 ? 0xff : b))) }))],
    ['64 jets of noise', 'any', hear(() => ({ ...q, j: junkJets() }))],
    ['a sound record again', 'any', hear(q)],
  ];
};

// Each row once, checked; then `loops` rows in turn, checked at the end.
function run(rows, sender, loops = 0) {
  const mine = () => (sender && sender.plane) || null;
  const most = S.planes.length + 24;
  for (const [what, who, apply] of rows) {
    // The jet the sender flies as the row comes: his to move.
    const own = mine();
    const before = who === 'none' ? all() : where(own, sender);
    try { apply(); } catch (err) { assert.fail(`${what} threw ${err && err.stack}`); }
    if (who === 'none') assert.equal(all(), before, `${what}: something changed`);
    else if (who === 'sender') assert.equal(where(own, sender), before, `${what}: something not his moved`);
    const bad = finite();
    assert.equal(bad, null, `${what}: ${bad}`);
    assert.ok(S.planes.length <= most, `${what}: ${S.planes.length} planes`);
    assert.ok(S.flares.length <= MAX_DECOYS, `${what}: ${S.flares.length} decoys`);
  }
  if (!loops) return;
  gc();
  const heap = process.memoryUsage().heapUsed;
  for (let n = 0; n < loops; n++) rows[n % rows.length][2]();
  gc();
  const grew = process.memoryUsage().heapUsed - heap;
  assert.equal(finite(), null);
  assert.ok(S.planes.length <= most, `${S.planes.length} planes`);
  assert.ok(grew < 8e6, `the heap grew ${(grew / 1e6).toFixed(1)} MB over ${loops} rows`);
}

describe('a member at his worst', () => {
  test('at the lead: a guest\'s records and events move his own pilot and jet and nothing else', () => {
    X.asLead();
    X.F.W.run(0.3);
    // The guest flies a jet of his own, far from everything else.
    const P = L.P[1];
    const p = X.numbered().find((j) => !j.pilot && j.no !== 7);
    link.link.acts.sit(1, p.no);
    p.pos.x += 8000;
    P.pos.copy(p.pos);
    run(member('peer0', 1), P);
  });

  test('at a guest: the lead\'s record spoilt field by field, a friend\'s rows, the lead\'s events', () => {
    const q = X.record();
    X.asGuest(q);
    X.F.W.run(0.3);
    run(lead(q), null);
    run(member('mate2', 2), L.P[2]);
    run([
      ['nerve of 1e308 from the lead', 'any', () => link.hearEvent('lead0', ['n', 1, BIG])],
      ['lightning on a jet numbered 1e308', 'any', () => link.hearEvent('lead0', ['b', BIG])],
      ['a shell at 1e308 from the lead', 'any', () => link.hearEvent('lead0', ['g', BIG, BIG, BIG])],
      ['a shell of text', 'none', () => link.hearEvent('lead0', ['g', 'x', 1, 1])],
    ], null);
    assert.ok(L.me.nerve <= 1);
  });

  test('a hundred thousand rows: nothing grows', () => {
    const q = X.record();
    X.asGuest(q);
    X.F.W.run(0.3);
    run([...lead(q), ...member('mate2', 2)], L.P[2], 100000);
  });
});
