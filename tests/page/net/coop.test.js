// The squad game on the headless world, in a squad of the fake room: what this page
// sends, and what other members' presences and events do to its world.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import { sky, sent, S, net, coop, advance, settle, jet, entry, munition, els, shown, W } from './fixtures/coop.js';
import { follow } from '../../../page/scripts/net/coop-motion.js';
import { pack, num, order, fair } from '../../../page/scripts/net/coop-pack.js';
import { link } from '../../../page/scripts/seat/link.js';
import { spawnMe } from '../../../page/scripts/modes/session.js';

const byId = (id) => S.planes.find((p) => p.id === id);
const remotes = () => S.planes.filter((p) => p.remote && !p.human);
const said = (text) => W.said(text);

// A guest's view: this page flies, the first mate leads with `f` and `w`.
function fromLead(s, o) {
  coop.onState(s.lead, { a: 1, n: 'Lead', k: 'grey', ph: 'play', s: jet({ x: 900, z: 2100 }), ...o });
}

test('pack: 15 numbers, wrapped into the tile, rounded; num: lists of 15 with finite 1 to 14', async () => {
  await sky();
  const p = W.add({ id: 7, x: 41000.04, y: 1234.567, z: -10.06 });
  p.q.set(0.12345, -0.5, 0.0004, 0.85);
  p.vel.set(250.4, -3.6, 0.49);
  p.g = 4.26; p.burn = 0.5; p.hp = 72.5;
  p.gearT = 0.6; p.aiAlly = true; p.ace = true; p.gs = 'taxi'; p.gun = true;
  assert.deepEqual(pack(p), [7, 40, 1234.6, 40949.9, 0.123, -0.5, 0, 0.85, 250, -4, 0, 4.3, 1, 73, 1 | 2 | 4 | 16 | 32 | 64]);
  const flags = [
    // [what, change, flags]
    ['alive only', {}, 1],
    ['dead', { alive: false }, 0],
    ['away', { away: true }, 9],
    ['burner at 0.4 is off, flags alone', { burn: 0.4 }, 1],
  ];
  for (const [what, change, want] of flags) {
    const q = W.add({ id: 'q' });
    Object.assign(q, change);
    assert.equal(pack(q)[14], want, what);
    assert.equal(pack(q)[12], 0, what);
  }
  const full = jet();
  const rows = [
    [full, true], [[...full, 'extra'], true], [full.slice(0, 14), false], [null, false], ['x'.repeat(20), false],
    [{ length: 15 }, false], [[...full.slice(0, 5), NaN, ...full.slice(6)], false], [[...full.slice(0, 13), '3', 1], false],
    [[...full.slice(0, 13), Infinity, 1], false], [[{}, ...full.slice(1)], true],
  ];
  for (const [v, want] of rows) assert.equal(num(v), want, JSON.stringify(v));
});

test('follow: a 0.9 s report aims 0.6 s on; 500 m off jumps, 300 m off glides; no report flies straight', async () => {
  await sky({ lead: false });
  const s = { a: 1, n: 'B', k: 'grey', ph: 'play' };
  coop.onState(net.peers.find((c) => !c.sameTab).peer, { ...s, s: jet({ x: 1000, z: 1500, v: [0, 0, -200] }) });
  const p = S.planes.find((q) => q.remote);
  const t0 = p.net.t;
  // The aim point: 0.6 s of flight at most, however old the report.
  p.pos.set(1000, 3000, 1500 - 200 * 0.6 - 1000);
  follow(p, 1e-9, t0 + 900);
  assert.ok(Math.abs(p.pos.z - (1500 - 120)) < 1e-3, `jumped to ${p.pos.z}`);
  for (const [off, jumps] of [[500, true], [300, false]]) {
    p.pos.set(1000 + off, 3000, 1500);
    follow(p, 1 / 60, t0);
    const d = Math.hypot(p.pos.x - 1000, p.pos.z - 1500);
    if (jumps) assert.ok(d < 1e-6, `${off} m: ${d} from the aim`);
    else assert.ok(d > 250 && d < off, `${off} m glides, now ${d} off`);
  }
  const q = W.add({ id: 'straight' });
  q.vel.set(10, 0, 0);
  follow(q, 0.5);
  assert.equal(q.pos.x, 5);
});

test('apply: clamps, the aircraft\'s own side, away hides; a machine\'s own planes never move', async () => {
  const s = await sky({ lead: false });
  const peer = s.ids[1];
  coop.onState(peer, { a: 1, n: ' Bo<b> ', k: 'nonsense', c: 'wisp', ph: 'play', s: jet({ hp: 0, v: [2000, -5000, 0], g: 99 }) });
  const p = byId(peer);
  assert.deepEqual([p.remote, p.human, p.name, p.skin, p.craft.id, p.hp, p.vel.x, p.vel.y, p.g],
    [true, true, 'Bob', 'grey', 'wisp', 1, 900, -900, 10]);
  coop.onState(peer, { a: 1, ph: 'play', z: 1, s: jet({ flags: 1 | 4 }) });
  assert.deepEqual([p.away, p.J.root.visible, p.gs], [true, false, 'net']);
  coop.onState(peer, { a: 1, ph: 'play', s: jet() });
  assert.deepEqual([p.away, p.J.root.visible, p.gs], [false, true, '']);
  coop.onState(peer, { a: 0, ph: 'play' });
  assert.equal(p.away, true);
  coop.onState(peer, { a: 1, ph: 'lobby', s: null });
  assert.equal(byId(peer), undefined, 'back in the squad screen, its jet leaves the sky');
  assert.equal(p.J.root.parent, null);
  // Own jet under another member's id: never moved by a report.
  const x = S.me.pos.x;
  coop.onState(net.id, { a: 1, ph: 'play', s: jet({ id: net.id, x: 5 }) });
  assert.equal(S.me.pos.x, x);
});

test('deaths: a remote foe dies only by the lead\'s k; a report 1 s after death makes a new plane, 0.5 s does not', async () => {
  const s = await sky({ lead: false });
  fromLead(s, { f: [entry({ id: 40 }), entry({ id: 41, flags: 1 | 32 })] });
  const foe = byId(40), wing = byId(41);
  assert.deepEqual([foe.foe, foe.remote, wing.foe, wing.name], [true, true, false, 'Skarvel Three']);
  fromLead(s, { f: [entry({ id: 40, flags: 0 }), entry({ id: 41, flags: 32 })] });
  assert.deepEqual([foe.alive, wing.alive], [true, false], 'a dead report kills the wingman, not the foe');
  coop.onEvent(s.ids[1], 'k', [40, 0, 'gun']);
  assert.equal(foe.alive, true, 'a k from a guest');
  coop.onEvent(s.lead, 'k', [40, net.id, 'missile']);
  assert.equal(foe.alive, false);
  assert.equal(S.kills, 1, 'credited to own jet');
  // Reborn: the dead plane's place in the list, the old one disposed.
  for (const [dead, fresh] of [[0.5, false], [1, true]]) {
    const old = byId(41);
    old.dead = dead;
    const at = S.planes.indexOf(old);
    let disposed = 0;
    const dispose = old.dispose.bind(old);
    old.dispose = () => { disposed++; dispose(); };
    fromLead(s, { f: [entry({ id: 41, flags: 1 | 32 })] });
    const now = byId(41);
    assert.equal(now !== old, fresh, `${dead} s`);
    assert.equal(now.alive, fresh, `${dead} s`);
    assert.equal(disposed, fresh ? 1 : 0, `${dead} s: the old one disposed`);
    if (fresh) assert.deepEqual([S.planes.indexOf(now), old.J.root.parent], [at, null]);
  }
});

test('h: only the lead hurts its foes, by the sender\'s jet when it has one, up to 500', async () => {
  const guest = await sky({ lead: false });
  fromLead(guest, { f: [entry({ id: 50 })] });
  const local = W.add({ foe: true, id: 51 });
  coop.onEvent(guest.lead, 'h', [51, 30, 'gun']);
  coop.onEvent(guest.ids[1], 'h', [51, 30, 'gun']);
  assert.equal(local.hp, 100, 'a member that does not lead changes nothing');

  const s = await sky();
  const foe = W.add({ foe: true, id: 60 });
  const friend = W.add({ id: 61 });
  coop.onState(s.ids[0], { a: 1, n: 'Ann', ph: 'play', s: jet() });
  const rows = [
    // [what, sender, args, hp after, struck by]
    ['not a number', s.ids[0], [60, 'x', 'gun'], 100, null],
    ['NaN', s.ids[0], [60, NaN, 'gun'], 100, null],
    ['a friend', s.ids[0], [61, 30, 'gun'], 100, null],
    ['a hit', s.ids[0], [60, 20, 'laser'], 80, 'gun'],
    ['below nothing', s.ids[0], [60, -40, 'fire'], 80, 'fire'],
  ];
  for (const [what, from, args, hp, how] of rows) {
    coop.onEvent(from, 'h', args);
    assert.equal(foe.hp, hp, what);
    if (how) assert.equal(foe.struckNote.how, how, what);
  }
  assert.equal(friend.hp, 100);
  coop.onEvent(s.ids[1], 'h', [60, 1e6, 'missile']);
  assert.equal(foe.alive, false, 'from a member without a jet: still the lead\'s to apply');
  assert.equal(S.kills, 0, 'and nobody\'s kill');
});

test('d and k count only from the lead, d only for own jet, clamped to 90', async () => {
  const s = await sky({ lead: false });
  fromLead(s, { f: [entry({ id: 70 })] });
  const rows = [
    // [what, sender, type, args, own hp after, foe 70 alive after]
    ['d from a guest', s.ids[1], 'd', [net.id, 20, 'gun', 70], 100, true],
    ['d for another jet', s.lead, 'd', [s.ids[1], 20, 'gun', 70], 100, true],
    ['d of NaN', s.lead, 'd', [net.id, NaN, 'gun', 70], 100, true],
    ['d clamped to 90', s.lead, 'd', [net.id, 500, 'gun', 70], 10, true],
    ['k from a guest', s.ids[1], 'k', [70, 0, 'gun'], 10, true],
    ['k from the lead', s.lead, 'k', [70, 0, 'gun'], 10, false],
  ];
  for (const [what, from, type, args, hp, alive] of rows) {
    coop.onEvent(from, type, args);
    assert.deepEqual([Math.round(S.me.hp), byId(70).alive], [hp, alive], what);
  }
});

test('munitions: seven are ordered sent first, then aimed at humans, then by distance; 24 at most', async () => {
  const s = await sky();
  const me = S.me;
  const human = { id: s.ids[0] }, foe = { id: 3 };
  const at = (d) => new Vector3(me.pos.x + d, me.pos.y, me.pos.z);
  S.msls.push(
    munition('far', at(900), foe), munition('near', at(100), foe), munition('hum-far', at(2000), human),
    munition('was', at(5000), foe, { sent: true }), munition('hum-near', at(300), human), munition('mid', at(500), null),
    munition('farthest', at(8000), foe),
  );
  const first = await sent(s);
  assert.deepEqual(first.o.m.map((e) => e[0]), ['was', 'hum-near', 'hum-far', 'near', 'mid', 'far', 'farthest']);
  // Six or fewer keep their order.
  S.msls.splice(0, 1);
  const six = await sent(s);
  assert.deepEqual(six.o.m.map((e) => e[0]), ['near', 'hum-far', 'was', 'hum-near', 'mid', 'farthest']);
  assert.deepEqual(six.o.m[0].slice(1), [Math.round(me.pos.x + 100), 3000, 2000, 0, 0, -1, 600, 1.2, 3, -1]);
  S.msls.length = 0;
  for (let i = 0; i < 30; i++) S.msls.push(munition('m' + i, at(10 * i), foe));
  for (let i = 0; i < 12; i++) W.add({ foe: true, id: 100 + i, x: 300 * i });
  S.wave = 3;
  const full = await sent(s);
  assert.equal(full.o.m.length, 24);
  assert.equal(full.o.f.length, 9);
  assert.ok(full.text.length < 3700, `presence of ${full.text.length} characters`);
  assert.deepEqual(full.o.w, [3, Math.round(S.lull), 0, S.diff]);
  S.msls.length = 0;
});

test('a friend\'s munitions: 26 read, bad entries skipped, a missile at own jet warns once', async () => {
  const s = await sky({ lead: false });
  const mark = s.ids[1].slice(0, 5);
  const e = (id, t = 0) => [id, 1000, 3000, 1000, 0, 0, 1, 500, 0.5, t, 1];
  const m = [e(mark + 1, net.id), [1, 2, 3], e(mark + 2), [mark + 3, 1, NaN, 3, 0, 0, 1, 1, 1, 0, 1], e('x'.repeat(40))];
  for (let i = 0; i < 40; i++) m.push(e(mark + 'z' + i));
  const { rem } = W;
  coop.onState(s.ids[1], { a: 1, ph: 'play', s: jet(), m });
  assert.equal(rem.size, 26 - 2);
  assert.ok(rem.has('x'.repeat(14)), 'ids cut to 14');
  const warned = W.calls.length;
  coop.onState(s.ids[1], { a: 1, ph: 'play', s: jet(), m: [e(mark + 1, net.id)] });
  assert.equal(W.calls.length, warned, 'no second warning');
  rem.clear();
});

test('a member cannot take the id of another\'s munition: only ids of its own show', async () => {
  const s = await sky({ lead: false });
  const [lead, evil] = [s.ids[0], s.ids[1]];
  const e = (id) => [id, 1000, 3000, 1000, 0, 0, 1, 500, 0.5, 0, 1];
  const { rem } = W;
  // Ids the lead's next missiles will have, a number, a text too short to be anybody's.
  const forged = [...Array.from({ length: 26 }, (_, i) => e(lead.slice(0, 5) + (i + 1))), e(7), e('o')];
  coop.onState(evil, { a: 1, ph: 'play', s: jet(), m: forged });
  assert.deepEqual([...rem.keys()], []);
  coop.onState(lead, { a: 1, ph: 'play', s: jet(), m: [e(lead.slice(0, 5) + 1)] });
  assert.deepEqual([...rem.values()].map((c) => [c.id, c.owner]), [[lead.slice(0, 5) + 1, lead]]);
  rem.clear();
});

test('f: ten of twelve read; ids whole or short texts, never a member\'s; one missing for over a second goes', async () => {
  const s = await sky({ lead: false });
  const f = Array.from({ length: 12 }, (_, i) => entry({ id: 200 + i, x: 1000 + 50 * i }));
  fromLead(s, { f });
  assert.deepEqual(remotes().map((p) => p.id), Array.from({ length: 10 }, (_, i) => 200 + i));
  const bad = [entry({ id: 1.5 }), entry({ id: 'x'.repeat(15) }), entry({ id: net.id }), entry({ id: s.ids[1] }),
    entry({ id: null }), entry({ id: 2 ** 60 })];
  fromLead(s, { f: [...f.slice(0, 9), ...bad] });
  assert.equal(remotes().length, 10, 'none of the bad ids, and 209 is kept for a second');
  assert.equal(S.me.remote, undefined);
  advance(1100);
  fromLead(s, { f: f.slice(0, 9) });
  assert.deepEqual(remotes().map((p) => p.id), Array.from({ length: 9 }, (_, i) => 200 + i));
  // A target and a reason as the lead gives them.
  fromLead(s, { f: [entry({ id: 200 }, net.id, 'a very long reason'), entry({ id: 201 }, 200)] });
  assert.deepEqual([byId(200).ai.tgt, byId(200).ai.why, byId(201).ai.tgt], [S.me, 'a very long ', byId(200)]);
  assert.ok(byId(200).ai.seen <= S.time - 1.5);
  // Ten at once, whoever they are: new ids wait until there is room.
  fromLead(s, { f: Array.from({ length: 10 }, (_, i) => entry({ id: 'n' + i })) });
  assert.ok(remotes().length <= 10);
});

test('w: the wave, lull, clear and difficulty from the lead; out of bounds ignored; over ends here', async () => {
  const s = await sky({ lead: false });
  const rows = [
    // [w, wave, lull, difficulty after]
    [[1, 5, 0, 2], 1, 5, 2],
    [[0, 5, 0, 1], 1, 5, 2],
    [[1000, 5, 0, 1], 1, 5, 2],
    [[1.5, 5, 0, 1], 1, 5, 2],
    [[2, 4000, 0, 1], 1, 5, 2],
    [[2, -1, 0, 1], 1, 5, 2],
    [[2, 30, 0, NaN], 1, 5, 2],
    [['2', 30, 0, 1], 1, 5, 2],
    [[2, 30, 0, 9], 2, 30, 2],
    [[2, 30, 0, -3], 2, 30, 0],
  ];
  for (const [w, wave, lull, diff] of rows) {
    fromLead(s, { w });
    assert.deepEqual([S.wave, S.lull, S.diff], [wave, lull, diff], JSON.stringify(w));
  }
  assert.ok(said('New group inbound.'));
  assert.equal(S.tipT, 9);
  fromLead(s, { w: [2, 30, 1, 1] });
  assert.equal(S.cleared, 0.01);
  coop.onState(s.ids[1], { a: 1, ph: 'over' });
  assert.equal(S.mode, 'play', 'only the lead ends the mission');
  fromLead(s, { ph: 'over' });
  assert.equal(S.mode, 'over');
});

test('fl, a, c, x: decoys and orders only from a member with a jet here', async () => {
  const s = await sky({ lead: false });
  const rows = [
    // [what, sender has a jet, type, args, decoys added]
    ['fl without a jet', false, 'fl', [], 0],
    ['fl with one', true, 'fl', ['junk'], 1],
  ];
  for (const [what, jetHere, type, args, more] of rows) {
    const peer = jetHere ? s.ids[1] : s.ids[0];
    if (jetHere) coop.onState(peer, { a: 1, n: 'Cy', ph: 'play', s: jet() });
    const n = S.flares.length;
    coop.onEvent(peer, type, args);
    assert.equal(S.flares.length > n, more > 0, what);
  }
  const foe = W.add({ foe: true, id: 90 });
  coop.onEvent(s.ids[0], 'c', [0, 90]);
  assert.equal(S.target, null, 'an order from a member without a jet');
  coop.onEvent(s.ids[1], 'c', [-7, 90]);
  assert.deepEqual([S.target, said('Attack my target!')], [foe, true]);
  coop.onEvent(s.ids[1], 'c', [2.6, 0]);
  assert.ok(said('Weapons free.'));
  for (const args of [[NaN, 1], ['1', 2, 0], [1e308, -1e308, 1e308], []]) coop.onEvent(s.ids[1], 'a', args);
  coop.onEvent(s.ids[1], 'x', ['mission', 1, 2]);
  coop.onEvent(s.ids[1], 'x', [{}, 1]);
  S.mode = 'squad';
  const n = S.flares.length;
  coop.onEvent(s.ids[1], 'fl', []);
  assert.equal(S.flares.length, n, 'nothing while not playing');
});

test('onRole takes the computer jets over and raises the id counter by safe whole ids only; onLeft removes the jet', async () => {
  const s = await sky({ lead: false });
  fromLead(s, { f: [entry({ id: 300 }), entry({ id: 'w9', flags: 33 })] });
  // A huge id, as a lead may have taken from the wire: adding one to it repeats it.
  W.add({ foe: true, id: 1e308 }).remote = true;
  S.pid = 5;
  coop.onRole(false);
  assert.equal(byId(300).remote, true, 'only on becoming lead');
  coop.onRole(true);
  assert.deepEqual([byId(300).remote, byId('w9').remote, byId(1e308).remote, S.pid], [false, false, false, 301]);
  assert.ok(said("You've got the lead now."));
  assert.equal(net.phase, 'play');
  coop.onState(s.ids[1], { a: 1, n: 'Dee', ph: 'play', s: jet() });
  coop.onLeft(s.ids[1]);
  assert.equal(byId(s.ids[1]), undefined);
  assert.ok(said('Dee left the flight.'));
  coop.onLeft(net.id);
  assert.equal(byId(net.id), S.me, 'own jet stays');
});

test('coop: slot by id order, the game from the lead, wingmen for the lead; Play in a squad starts it', async () => {
  const s = await sky({ mode: 'squad', mates: 1 });
  S.gameId = 'waves';
  assert.equal(coop.coop(), true);
  assert.deepEqual([net.phase, S.mode, S.gameId, S.planes.filter((p) => p.aiAlly).length], ['play', 'play', 'waves', 1]);
  const ids = [net.id, ...s.ids].sort();
  assert.equal(S.me.pos.x, 9000 - 60 * ids.indexOf(net.id));
  // A guest flies the lead's game, the waves when it names none, and no wingmen.
  const g = await sky({ lead: false, mode: 'squad', mates: 3 });
  S.gameId = 'canyon';
  assert.equal(coop.coop(), true);
  assert.deepEqual([S.gameId, S.planes.filter((p) => p.aiAlly).length], ['waves', 0]);
  // Back in the squad screen, a lead in play starts the match here too.
  S.mode = 'squad';
  net.phase = 'lobby';
  coop.onState(g.lead, { a: 1, ph: 'play', g: 'waves' });
  assert.equal(S.mode, 'play');
});

test('Last Seat: a guest joins only a fair record of a match that names it, not past 25 s', async () => {
  const s = await sky({ lead: false, mode: 'squad', mates: 1 });
  const q = (o = {}) => ({ id: 4242, o: [[s.lead, 'Lead', 'grey'], [net.id, 'Me', 'grey']], c: [1, 2, 3], z: [0, 0, 1, 1], t: 3, j: '', b: '', ...o });
  const rows = [
    // [what, q]
    ['at 26 s', q({ t: 26 })],
    ['no clock', q({ t: null })],
    ['not named', q({ o: [[s.lead, 'Lead', 'grey']] })],
    ['a forged id', q({ id: 1e6 })],
    ['light out of range', q({ z: [0, 0, 1, 3] })],
    ['a zone of texts', q({ z: ['0', 0, 1, 1] })],
    ['people not lists', q({ o: ['a', 'b'] })],
    ['too many rivals', q({ c: Array(40).fill(1) })],
    ['the match played last', q({ id: 77 })],
    ['no record', null],
  ];
  link.played = 77;
  // The lead's presence arrives through the room, as it does on the squad screen.
  for (const [what, rec] of rows) {
    advance(40);
    s.others[0].link.tick({ ph: 'play', g: 'last', q: rec });
    await settle();
    assert.deepEqual([net.phase, S.mode], ['lobby', 'squad'], what);
    assert.equal(coop.coop(), false, what);
  }
  assert.equal(fair(q()), true);
  // At 25 s the match is still open: this page flies it, as the lead's match.
  advance(40);
  s.others[0].link.tick({ ph: 'play', g: 'last', q: q({ t: 25 }) });
  await settle();
  try {
    assert.deepEqual([net.phase, S.mode, S.gameId, link.on, link.id, link.played], ['play', 'play', 'last', true, 4242, 4242]);
    assert.deepEqual(link.people.map((e) => e[0]), [s.lead, net.id]);
    // On the result screen, the lead's next match is joined as soon as it is seen.
    S.mode = 'over';
    advance(40);
    s.others[0].link.tick({ ph: 'play', g: 'last', q: q({ id: 5151, t: 1 }) });
    await settle();
    assert.deepEqual([S.mode, link.on, link.id], ['play', true, 5151]);
  } finally {
    spawnMe();
    link.played = 0;
  }
  assert.equal(link.on, false);
});

test('cutOff and broken: only a Last Seat match is cut off, back to the squad screen with the reason', async () => {
  await sky();
  assert.equal(coop.cutOff(), false);
  link.on = true;
  try {
    assert.equal(coop.cutOff(), true);
    assert.deepEqual([net.phase, shown.at(-1), els.get('sqerr').textContent],
      ['lobby', 'squad', 'Your friend closed the squad, or the connection dropped.']);
    coop.onRole(true);
    assert.equal(els.get('sqerr').textContent, 'The flight lead left, so that match is over.');
  } finally {
    link.on = false;
  }
  // A guest whose lead's presence carries no match record any more: the match ended.
  const g = await sky({ lead: false });
  link.on = true;
  try {
    coop.onState(g.ids[1], { a: 1, ph: 'play', u: [] });
    assert.equal(net.phase, 'play', 'another guest says nothing about the match');
    coop.onState(g.lead, { a: 1, ph: 'play', u: [], q: null });
    assert.deepEqual([net.phase, els.get('sqerr').textContent], ['lobby', 'The flight lead ended the match.']);
  } finally {
    link.on = false;
  }
});

test('sending: a guest sends no f, w or g; not playing sends no jet or munitions; order keeps a list', async () => {
  const s = await sky({ lead: false });
  W.add({ foe: true, id: 9 });
  const g = (await sent(s)).o;
  assert.deepEqual([g.f, g.w, g.g, g.s.length, g.c], [undefined, undefined, undefined, 15, 'lancer']);
  S.mode = 'squad';
  const l = (await sent(s)).o;
  assert.deepEqual([l.s, l.m, l.x], [undefined, undefined, undefined]);
  const out = [];
  order([], S.me, out);
  assert.deepEqual(out, []);
});
