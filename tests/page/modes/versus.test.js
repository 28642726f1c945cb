// Squad vs squad in the headless world: dealing the teams, the corners, hits and deaths
// between the pages, the questions the squad link asks, the score to "Your team wins",
// respawning without the squad rules of the other missions, the HUD, and hostile input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S, W, fly, alone, result } from './fixture.js';
import { net } from '../../../page/scripts/core/state.js';
import { ask, deliver, hearAll, emit } from '../../../page/scripts/core/plug.js';
import { mission } from '../../../page/scripts/modes/index.js';
import game, { GOAL, versus, score, wire, teamOf } from '../../../page/scripts/modes/versus.js';

const sent = [];
wire.tell = (...a) => { sent.push(a); };
const overlord = () => W.calls.filter((c) => c.who === 'Overlord').map((c) => c.text);

// A match of pilots peer0 (this page) .. peerN: `tms` their lobby teams, this page's
// first; every other pilot's jet here, remote, standing still.
function match(tms, { id = 'peer0' } = {}) {
  S.replays = false;
  fly('versus', { pilots: tms.length, wingmen: 0 });
  net.peers[0].peer = id;
  net.id = id;
  S.me.id = id;
  net.peers.forEach((c, i) => { c.presence.tm = tms[i]; });
  S.team = tms[0];
  game.start();
  for (const c of net.peers) {
    if (c.peer === id) continue;
    const p = W.add({ foe: teamOf(c.peer) !== S.team, id: c.peer, x: S.me.pos.x + 3000, y: 4000, z: S.me.pos.z });
    p.human = true;
    p.remote = true;
    p.held = true;
  }
  sent.length = 0;
  W.calls.length = 0;
  return S.me;
}
const jet = (id) => S.planes.find((p) => p.id === id);

test('teams: pilots all on one side are dealt out by their place in id order; two sides are kept', () => {
  const cases = [
    // [lobby teams (own first), own id, own team after, the others' teams after]
    [[0, 0, 0, 0], 'peer0', 0, [1, 0, 1]],
    [[1, 1, 1], 'peer0', 0, [1, 0]],
    [[0, 0, 0], 'peer9', 0, [0, 1]],
    [[0, 0, 0, 0], 'peer9', 1, [0, 1, 0]],
    [[0, 1], 'peer0', 0, [1]],
    [[1, 0, 0], 'peer0', 1, [0, 0]],
  ];
  for (const [tms, id, own, others] of cases) {
    match(tms, { id });
    const ids = net.peers.filter((c) => c.peer !== id).map((c) => c.peer);
    assert.equal(S.team, own, `${tms} as ${id}`);
    assert.deepEqual(ids.map(teamOf), others, `${tms} as ${id}`);
    assert.deepEqual(ids.map((p) => ask('enemyPilot', p)), others.map((t) => t !== own), 'enemies');
  }
  alone();
  assert.equal(ask('enemyPilot', 'peer1'), undefined, 'alone nobody is an enemy pilot');
});

test('the corners: airborne, red to the west facing east, blue to the east facing west, spaced by place', () => {
  const cases = [
    // [lobby teams, own id, x, place]
    [[0, 1], 'peer0', 5700, 0],
    [[1, 0], 'peer0', 12300, 0],
    [[1, 1, 0], 'peer9', 12300, 1],
    [[0, 1, 0, 1], 'peer9', 5700, 1],
  ];
  for (const [tms, id, x, place] of cases) {
    const me = match(tms, { id });
    assert.ok(Math.abs(me.pos.x - x) < 1e-6, `x ${me.pos.x}`);
    const dz = me.pos.z - 14000 - 90 * place;
    assert.ok(dz >= 0 && dz < 300, `z ${me.pos.z} at place ${place}`);
    assert.ok(me.pos.y >= 3600 && me.pos.y >= W.groundH(me.pos.x, me.pos.z) + 900 - 1e-6);
    assert.ok(Math.abs(me.f.x - (x < 9000 ? 1 : -1)) < 1e-6, 'facing the other team');
    assert.deepEqual([me.gs, me.tk, me.gearT, Math.round(me.vel.length())], ['', 0, 0, 250]);
  }
  W.calls.length = 0;
  match([0, 1]);
  game.start();
  assert.deepEqual(overlord(), ['Weapons free. May the best squad win.']);
  assert.equal(S.planes.filter((p) => p.foe && !p.human).length, 0, 'no computer pilots');
  alone();
});

test('"hit": only at this pilot, only from a living jet of the other team, its damage held to 90 and scaled by kind', () => {
  // peer1 and peer3 on the other team (peer3's jet is dead), peer2 on ours.
  const me = match([0, 1, 0, 1]);
  jet('peer3').alive = false;
  const got = [];
  me.hurt = (d, from, how) => got.push([d, from && from.id, how]);
  const cases = [
    // [sender, arguments, the hurt this pilot's jet takes, or null]
    ['peer1', ['peer0', 100, 'missile'], [67.5, 'peer1', 'missile']],
    ['peer1', ['peer0', 100, 'blast'], [67.5, 'peer1', 'blast']],
    ['peer1', ['peer0', 100, 'gun'], [40.5, 'peer1', 'gun']],
    ['peer1', ['peer0', 50, 'beam'], [22.5, 'peer1', 'beam']],
    ['peer1', ['peer0', 20, 'emp'], [9, 'peer1', 'emp']],
    ['peer1', ['peer0', 1e9, 'fire'], [40.5, 'peer1', 'fire']],
    ['peer1', ['peer0', 10, 'laser'], [4.5, 'peer1', 'gun']],
    ['peer1', ['peer0', 10, { how: 'missile' }], [4.5, 'peer1', 'gun']],
    ['peer1', ['peer0', -30, 'missile'], [0, 'peer1', 'missile']],
    ['peer1', ['peer0', NaN, 'gun'], null],
    ['peer1', ['peer0', '50', 'gun'], null],
    ['peer1', ['peer0', Infinity, 'gun'], null],
    ['peer1', ['peer2', 50, 'gun'], null],
    ['peer1', [['peer0'], 50, 'gun'], null],
    ['peer2', ['peer0', 50, 'gun'], null],
    ['peer3', ['peer0', 50, 'gun'], null],
    ['peer7', ['peer0', 50, 'gun'], null],
    ['peer0', ['peer0', 50, 'gun'], null],
  ];
  for (const [peer, args, want] of cases) {
    got.length = 0;
    deliver(peer, 'versus', ['hit', ...args]);
    assert.deepEqual(got, want ? [want] : [], `${peer} ${JSON.stringify(args)}`);
  }
  got.length = 0;
  me.alive = false;
  deliver('peer1', 'versus', ['hit', 'peer0', 50, 'gun']);
  assert.deepEqual(got, [], 'not on a dead jet');
  alone();
});

test('"dead": a kill counted once per death of a jet alive here; the killer remembered; repeats and strangers add nothing', () => {
  match([0, 1, 0, 1]);
  const kills = () => [score.mine, S.kills];
  const cases = [
    // [what, sender, killer, jet alive before, own kills after, the sender's jet dies, its killer's id]
    ['an enemy I shot', 'peer1', 'peer0', true, [1, 1], true, 'peer0'],
    ['the same death again', 'peer1', 'peer0', false, [1, 1], false, 'peer0'],
    ['his next life', 'peer1', 'peer0', true, [2, 2], true, 'peer0'],
    ['a mate shot him', 'peer3', 'peer2', true, [2, 2], true, 'peer2'],
    ['no killer', 'peer1', 0, true, [2, 2], true, null],
    ['a killer that is no id', 'peer1', { id: 'peer0' }, true, [2, 2], true, null],
    ['my own mate', 'peer2', 'peer0', true, [2, 2], true, 'peer0'],
    ['a stranger', 'peer7', 'peer0', true, [2, 2], false, undefined],
    ['myself', 'peer0', 'peer0', true, [2, 2], false, undefined],
  ];
  for (const [what, peer, killer, alive, want, dies, by] of cases) {
    const j = jet(peer);
    if (j) j.alive = alive;
    W.calls.length = 0;
    deliver(peer, 'versus', ['dead', killer]);
    assert.deepEqual(kills(), want, what);
    if (j && peer !== 'peer0') assert.equal(j.alive, !(alive && dies) && alive, what);
    if (peer !== 'peer0' && peer !== 'peer7') {
      const k = ask('killer', j);
      assert.equal(k === null ? null : k && k.id, by, what);
    }
  }
  // Kills of enemy pilots are this module's to count and call, not the radio's usual credit.
  jet('peer1').alive = true;
  W.calls.length = 0;
  deliver('peer1', 'versus', ['dead', 'peer0']);
  const said = overlord();
  assert.equal(said.length, 1);
  assert.ok(['Good kill, good kill.', 'Splash one. Nice shooting.'].includes(said[0]), said[0]);
  alone();
});

test('the squad link\'s questions: no ejecting, the death handled here, hits on pilots sent instead of done', () => {
  const me = match([0, 1, 0]);
  assert.equal(ask('noEject'), true);
  assert.equal(ask('handlingDeath'), true);
  const foe = jet('peer1'), mate = jet('peer2');
  foe.hurt(30, me, 'missile');
  mate.hurt(30, me, 'gun');
  foe.hurt(30, mate, 'gun');
  assert.deepEqual([foe.hp, mate.hp], [100, 100], 'each pilot\'s own page decides');
  assert.deepEqual(sent, [['versus', 'hit', 'peer1', 30, 'missile']]);
  assert.equal(ask('canHurt', me, foe, 'gun', 5), undefined, 'this pilot\'s own jet is its own to hurt');
  // Going down says who did it: a pilot's id, else 0.
  for (const [from, id] of [[foe, 'peer1'], [null, 0], [S.props[0] || { id: 'r0' }, 0]]) {
    sent.length = 0;
    emit('down', 'gun', from);
    assert.deepEqual(sent, [['versus', 'dead', id]]);
  }
  alone();
  sent.length = 0;
  emit('down', 'gun', foe);
  assert.deepEqual(sent, [], 'only in a match');
});

test('down: the spare jet comes at 5.5 s in the corner, not at 9 s; the squad is never ended for it', () => {
  const me = match([0, 1]);
  jet('peer1').alive = false;
  me.kill(null, 'crash');
  W.run(5.4);
  assert.equal(S.me, me);
  assert.ok(Math.abs(S.deadT - 5.4) < 2 * W.DT, `one death clock: ${S.deadT}`);
  W.run(0.2);
  assert.notEqual(S.me, me);
  assert.deepEqual([S.me.alive, S.me.gs], [true, ''], 'airborne');
  assert.ok(Math.abs(S.me.pos.x - 5700) < 0.2 * 250, `in the red corner: ${S.me.pos.x}`);
  W.run(10);
  assert.equal(S.mode, 'play');
  alone();
});

test('the score: seven kills, "Your team wins"; seven heard for the other team, "Your team lost"; each rise called', () => {
  match([0, 1, 0, 1]);
  for (let i = 0; i < GOAL; i++) {
    jet('peer1').alive = true;
    deliver('peer1', 'versus', ['dead', 'peer0']);
    W.frame();
  }
  assert.equal(overlord().filter((t) => t === 'Red team scores.').length, GOAL);
  W.until(() => S.mode === 'over', 10);
  assert.deepEqual(result(), { title: 'Your team wins', text: '7 red, 0 blue.', ok: '7 kills.' });
  match([0, 1, 0, 1]);
  assert.equal(mission.run.state().m, null, 'the score travels in the versus plug-in\'s own state');
  assert.deepEqual(versus.run.state(), [0]);
  hearAll('peer2', { versus: [2] });
  hearAll('peer1', { versus: [4] });
  hearAll('peer3', { versus: [2] });
  W.frame();
  assert.deepEqual([score.red, score.blue], [2, 6]);
  hearAll('peer3', { versus: [3] });
  W.frame();
  assert.deepEqual(overlord().filter((t) => t.endsWith('team scores.')), ['Red team scores.', 'Blue team scores.', 'Blue team scores.']);
  W.until(() => S.mode === 'over', 10);
  assert.deepEqual([result().title, result().text], ['Your team lost', '2 red, 7 blue.']);
  alone();
});

test('heard kill counts: whole, 0..99, from pilots only; the HUD\'s first line in the team\'s colour', () => {
  match([1, 0, 1]);
  const cases = [
    // [sender, state, that pilot's count after]
    ['peer1', [3.7], 3], ['peer1', [500], 99], ['peer1', [-4], 0], ['peer1', [NaN], 0], ['peer1', ['5'], 0],
    ['peer1', 5, 0], ['peer1', [2, 'x'], 2], ['peer7', [9], 2], ['peer0', [9], 2],
  ];
  for (const [peer, st, want] of cases) {
    hearAll(peer, { versus: st });
    assert.equal(score.heard.get('peer1') || 0, want, `${peer} ${JSON.stringify(st)}`);
  }
  assert.equal(score.heard.has('peer7'), false);
  W.frame();
  const h = { timers: [['NEXT WAVE 0:10', 'amb']] };
  mission.run.hud(h);
  assert.deepEqual(h.timers, [['RED 2   BLUE 0   FIRST TO 7', 'blue'], ['NEXT WAVE 0:10', 'amb']]);
  alone();
});

test('10,000 rounds of hostile squad data: nothing throws, no kill, no damage, no score', () => {
  const me = match([0, 1, 0, 1]);
  jet('peer3').alive = false;
  const hp = me.hp;
  const cyclic = []; cyclic.push(cyclic);
  const vals = [undefined, null, NaN, Infinity, -1e308, 1e308, '', 'peer0', 'x'.repeat(5000), [], ['peer0'], {}, { id: 'peer0' },
    cyclic, true, 0, -0, [[['dead']]], new Array(40).fill('hit')];
  const peers = ['peer3', 'peer2', 'peer7', '', null, 7, {}, '__proto__', 'peer0'];
  const was = console.error;
  let logged = 0;
  console.error = () => { logged++; };
  try {
    for (let i = 0; i < 10000; i++) {
      const v = vals[i % vals.length], w = vals[(i * 7) % vals.length], peer = peers[i % peers.length];
      deliver(peer, 'versus', ['hit', v, w, vals[(i * 3) % vals.length]]);
      deliver(peer, 'versus', ['hit', 'peer0', w, v]);
      deliver(peer, 'versus', ['dead', v]);
      deliver(peer, 'versus', ['dead', 'peer0']);
      deliver(peer, 'versus', [v, w]);
      deliver(peer, 'versus', v);
      hearAll(peer, { versus: v, mission: { p: v, m: w } });
      hearAll(peer, { versus: [typeof w === 'number' && Number.isFinite(w) ? String(w) : w] });
      mission.run.msg(peer, 'hit', v, w);
      versus.run.msg(peer, 'dead', w);
    }
  } finally {
    console.error = was;
  }
  assert.equal(me.hp, hp);
  assert.deepEqual([score.mine, S.kills, score.heard.get('peer1') || 0, score.heard.get('peer3') || 0], [0, 0, 0, 0]);
  assert.equal(jet('peer1').alive, true);
  assert.equal(score.heard.size <= 3, true, 'only pilots are remembered');
  assert.equal(versus.errors, undefined);
  assert.equal(versus.off, undefined);
  assert.equal(logged, 0);
  W.frame();
  assert.deepEqual([score.red, score.blue], [0, 0]);
  alone();
});
