// The desktop bridge on a fake native side: rooms, channels, presence deliveries, the
// update banner, keys and saving.
import test from 'node:test';
import assert from 'node:assert/strict';
import { bridgePage, fakeDocument, fakeTimers, flush } from './fixtures/native.js';

const plain = (x) => JSON.parse(JSON.stringify(x));
const ids = (cards) => Array.from(cards, (c) => c.peer).sort();
const state = (peer, s, ch) => (ch === undefined ? { k: 'state', peer, ch: 0, s: JSON.stringify(s) } : { k: 'state', peer, ch, s });

// A page whose room_open waits until the test lets it answer.
function held(extra = {}) {
  let answer;
  let fail;
  const p = bridgePage({
    commands: {
      room_open: () => new Promise((res, rej) => { answer = res; fail = rej; }), ...extra,
    },
  });
  return { p, answer: (id = 'mine') => answer(id), fail: (e) => fail(e) };
}

async function joined(p, name = 'sk-abcdef') {
  const lobby = await p.claude.use('room');
  const api = await lobby.join(name, true);
  const seen = [];
  const ends = [];
  api.onPeers((c) => seen.push(c), () => ends.push(1));
  await flush();
  return { api, lobby, seen, ends, on: p.said('room_open').at(-1)?.args.on };
}

test('a browser page without the native object keeps its own window.claude and its keys', () => {
  const mine = { app: false, use: () => 'host page' };
  const document = fakeDocument();
  const p = bridgePage({ app: false, claude: mine, document });
  assert.equal(p.window.claude, mine);
  assert.deepEqual(Object.keys(document.listeners), []);
  assert.equal(bridgePage({ app: false }).window.claude, undefined);
});

test('the services by name, and squad room names', async () => {
  const p = bridgePage();
  assert.equal(p.claude.app, true);
  const lobby = await p.claude.use('room');
  assert.equal(typeof (await p.claude.use('downloads')).save, 'function');
  assert.equal(await p.claude.use('other'), null);
  assert.deepEqual(plain(lobby.peers()), []);
  assert.equal(typeof lobby.onPeers(() => {}), 'function');
  for (const bad of ['sk-', 'sk-ABC', 'abc', 'sk-ab1', 'sk-ab-x', 'sk-ab-v-v', 7, null]) {
    await assert.rejects(lobby.join(bad, false), Error, String(bad));
  }
  assert.equal(p.said('room_open').length, 0);
  const v = await lobby.join('sk-abcd-v', false);
  assert.equal(p.said('room_open').length, 0, 'the voice channel needs no native call');
  await v.presence({ v: [1] });
  assert.deepEqual(plain(p.said('room_say')[0].args), { ch: 1, s: '{"v":[1]}' });
  await lobby.join('sk-abcd', true);
  const open = p.said('room_open')[0].args;
  assert.equal(open.code, 'abcd');
  assert.equal(open.host, true);
  assert.equal(typeof open.on.onmessage, 'function');
});

test('room_open errors become the player texts', async () => {
  const rows = [
    ['nobody', /No squad with that code is available right now/],
    ['full', /^That squad is full\.$/],
    ['offline', /^Multiplayer is not available: the game cannot reach the internet/],
    ['something else', /^Multiplayer is not available: the game cannot reach the internet/],
  ];
  for (const [native, text] of rows) {
    const p = bridgePage({ commands: { room_open: () => { throw native; } } });
    const lobby = await p.claude.use('room');
    await assert.rejects(lobby.join('sk-abcdef', false), { message: text });
    assert.ok(p.channels[0].closed, 'the failed room\'s channel is closed');
  }
});

test('members are reported joined, then updated, then left; a late subscriber sees everyone joined', async () => {
  const p = bridgePage();
  const { api, seen, on } = await joined(p);
  assert.deepEqual(ids(seen[0].joined), ['a1a1a1a1a1a1']);
  const own = seen[0].joined[0];
  assert.equal(own.isMe && own.sameTab, true);
  for (const peer of ['b', 'c', 'd']) on.send(state(peer, { n: peer }));
  await flush();
  assert.equal(seen.length, 2, 'one delivery for one turn of messages');
  assert.deepEqual(ids(seen[1].joined), ['b', 'c', 'd']);
  on.send(state('b', { n: 'B2' }));
  await flush();
  assert.deepEqual(ids(seen[2].updated), ['b']);
  assert.equal(seen[2].joined.length + seen[2].left.length, 0);
  assert.equal(seen[2].peers.find((c) => c.peer === 'b').presence.n, 'B2');
  on.send({ k: 'left', peer: 'c' });
  await flush();
  assert.deepEqual(ids(seen[3].left), ['c']);
  const late = [];
  api.onPeers((c) => late.push(c));
  await flush();
  assert.deepEqual(ids(late[0].joined), ['a1a1a1a1a1a1', 'b', 'd']);
  assert.deepEqual(ids(api.peers()), ['a1a1a1a1a1a1', 'b', 'd']);
});

test('own presence merges, drops null keys and is said on its channel', async () => {
  const p = bridgePage();
  const { api, seen } = await joined(p);
  await api.presence({ a: 0, n: 'X' });
  await api.presence({ a: null });
  assert.deepEqual(p.said('room_say').map((c) => plain(c.args)), [{ ch: 0, s: '{"a":0,"n":"X"}' }, { ch: 0, s: '{"n":"X"}' }]);
  await flush();
  assert.deepEqual(plain(seen.at(-1).updated[0].presence), { n: 'X' });
  const failing = bridgePage({ commands: { room_say: () => { throw 'no room'; } } });
  const f = await joined(failing);
  await f.api.presence({ a: 1 });
});

test('messages before room_open answers: newest state per peer, lefts and closed, replayed in order', async () => {
  const rows = [
    ['two states of one peer keep the newer', [state('b', { n: 1 }), state('b', { n: 2 }), state('c', { n: 3 })],
      (r) => { assert.deepEqual(ids(r.peers), ['b', 'c', 'mine']); assert.equal(r.peers.find((c) => c.peer === 'b').presence.n, 2); }],
    ['a left removes the peer held before it', [state('b', { n: 1 }), { k: 'left', peer: 'b' }, state('c', {})],
      (r) => assert.deepEqual(ids(r.peers), ['c', 'mine'])],
    ['a state after a left brings the peer back', [state('b', { n: 1 }), { k: 'left', peer: 'b' }, state('b', { n: 5 })],
      (r) => assert.equal(r.peers.find((c) => c.peer === 'b').presence.n, 5)],
  ];
  for (const [what, early, check] of rows) {
    const h = held();
    const lobby = await h.p.claude.use('room');
    const joining = lobby.join('sk-abcdef', false);
    const on = h.p.said('room_open')[0].args.on;
    for (const m of early) on.send(m);
    h.answer();
    const api = await joining;
    const seen = [];
    api.onPeers((c) => seen.push(c));
    await flush();
    assert.equal(seen.length, 1, what);
    check(seen[0]);
  }
});

test('a closed before room_open answers ends the room the join made', async () => {
  const h = held();
  const lobby = await h.p.claude.use('room');
  const joining = lobby.join('sk-abcdef', false);
  h.p.said('room_open')[0].args.on.send({ k: 'closed', why: 'bye' });
  h.answer();
  const api = await joining;
  let ended = 0;
  const got = [];
  api.onPeers((c) => got.push(c), () => ended++);
  await flush();
  assert.equal(ended, 1);
  assert.equal(got.length, 0);
  assert.equal(h.p.said('room_close').length, 1);
  assert.equal(h.p.timers.pending(), 2, 'only the update timers run; no link timer');
});

test('a closed event shuts both channels once, closes the native room and ends the old channel', async () => {
  const p = bridgePage();
  const { lobby, ends, on } = await joined(p);
  const voice = await lobby.join('sk-abcdef-v', false);
  let voiceEnds = 0;
  voice.onPeers(() => {}, () => voiceEnds++);
  on.send({ k: 'closed', why: '' });
  on.send({ k: 'closed', why: '' });
  await flush();
  assert.equal(ends.length, 1);
  assert.equal(voiceEnds, 1);
  assert.equal(p.said('room_close').length, 1);
  assert.ok(on.closed);
  const says = p.said('room_say').length;
  await voice.presence({ v: [1] });
  assert.equal(p.said('room_say').length, says, 'a shut channel says nothing into a later room');
});

test('an old room\'s channel reaches nothing of the next room', async () => {
  const p = bridgePage();
  const first = await joined(p, 'sk-aaaa');
  await first.api.leave();
  assert.equal(p.said('room_close').length, 1);
  const second = await joined(p, 'sk-bbbb');
  const oldOn = p.said('room_open')[0].args.on;
  assert.notEqual(oldOn, second.on);
  // The native side may still hold messages for the old channel; they must not land here.
  oldOn.onmessage(state('ghost', {}));
  oldOn.onmessage({ k: 'closed', why: '' });
  await flush();
  assert.deepEqual(ids(second.api.peers()), ['a1a1a1a1a1a1']);
  assert.equal(second.ends.length, 0);
  assert.equal(p.said('room_close').length, 1);
});

test('a second join while the first is opening: the first answers an ended room, the second works', async () => {
  const answers = [];
  const p = bridgePage({ commands: { room_open: (a) => new Promise((r) => answers.push(() => r(a.code))) } });
  const lobby = await p.claude.use('room');
  const one = lobby.join('sk-aaaa', true);
  const two = lobby.join('sk-bbbb', true);
  answers[0]();
  const a = await one;
  let ended = 0;
  a.onPeers(() => {}, () => ended++);
  assert.equal(ended, 1, 'onPeers on an ended room calls end at once');
  answers[1]();
  const b = await two;
  const seen = [];
  b.onPeers((c) => seen.push(c));
  await flush();
  assert.deepEqual(ids(seen[0].peers), ['bbbb']);
  await a.leave();
  assert.equal(p.said('room_close').length, 0, 'leaving the replaced room leaves the new one open');
});

test('a room_open waits for the room_close before it, so that close cannot end the new room', async () => {
  const ways = {
    'a closed event': (first) => first.on.send({ k: 'closed', why: 'host left' }),
    'a leave not awaited': (first) => { first.api.leave(); },
  };
  for (const [how, end] of Object.entries(ways)) {
    const order = [];
    let release;
    const p = bridgePage({
      commands: {
        room_open: (a) => (order.push('open ' + a.code), a.code),
        room_close: () => (order.push('close'), new Promise((r) => (release = () => r(null)))),
      },
    });
    const first = await joined(p, 'sk-aaaaaa');
    end(first);
    const next = first.lobby.join('sk-bbbbbb', true);
    await flush();
    assert.deepEqual(order, ['open aaaaaa', 'close'], `${how}: no open while the close is in flight`);
    release();
    const api = await next;
    assert.deepEqual(order, ['open aaaaaa', 'close', 'open bbbbbb'], how);
    const seen = [];
    api.onPeers((c) => seen.push(c));
    await flush();
    assert.deepEqual(ids(seen[0].peers), ['bbbbbb'], `${how}: the new room is live`);
  }
});

test('peer text that is no JSON object is ignored; bad ids and our own id change nothing', async () => {
  const p = bridgePage();
  const { seen, on, api } = await joined(p);
  on.send(state('b', { n: 'good' }));
  for (const s of ['null', '5', '[]', '"x"', 'nope', '{']) on.send(state('b', s, 0));
  on.send(state('c', '[1]', 0));
  on.send(state('a1a1a1a1a1a1', { n: 'forged' }));
  on.send({ k: 'left', peer: 'a1a1a1a1a1a1' });
  on.send({ k: 'state', peer: 'x'.repeat(65), ch: 0, s: '{}' });
  on.send({ k: 'state', peer: 'd', ch: 7, s: '{}' });
  on.send({ k: 'state', peer: 'e', ch: '0', s: '{}' });
  on.send({ k: 'state', peer: 'f', ch: 0, s: {} });
  on.send('{"k":"state","peer":"g","ch":0,"s":"{}"}');
  for (const m of [null, 5, [], 'garbage', { k: 'what' }]) on.send(m);
  await flush();
  assert.deepEqual(ids(api.peers()), ['a1a1a1a1a1a1', 'g']);
  assert.equal(seen.length, 2);
  on.send(state('b', { n: 'good' }));
  await flush();
  // 'b' sent one good text and then only bad ones in the same turn: the newest text counts.
  assert.deepEqual(ids(api.peers()), ['a1a1a1a1a1a1', 'b', 'g']);
  assert.equal(api.peers().find((c) => c.isMe).presence.n, undefined);
});

test('a channel keeps four cards, its own included, whatever ids the host invents', async () => {
  const p = bridgePage();
  const { api, on } = await joined(p);
  for (let i = 0; i < 50; i++) on.send(state('p' + i, { i }));
  await flush();
  assert.deepEqual(ids(api.peers()), ['a1a1a1a1a1a1', 'p0', 'p1', 'p2']);
  on.send({ k: 'left', peer: 'p1' });
  on.send(state('p9', {}));
  await flush();
  assert.deepEqual(ids(api.peers()), ['a1a1a1a1a1a1', 'p0', 'p2', 'p9']);
});

test('a throwing subscriber or end callback stops neither the others nor later deliveries', async () => {
  const p = bridgePage();
  const { api, on, seen, ends } = await joined(p);
  api.onPeers(() => { throw new Error('bad plug'); }, () => { throw new Error('bad end'); });
  on.send(state('b', {}));
  await flush();
  assert.ok(seen.at(-1).joined.some((c) => c.peer === 'b'));
  on.send({ k: 'closed', why: '' });
  await flush();
  assert.equal(ends.length, 1);
  assert.ok(p.warnings.length >= 2);
});

test('link quality shows every two seconds and stops with the room', async () => {
  const answers = [[true, 42], [false, 90.4], null, 'junk', [true]];
  const p = bridgePage({ commands: { room_how: () => answers.shift() } });
  const el = p.document.els.get('sqping');
  const { api } = await joined(p);
  const texts = [];
  for (let i = 0; i < 5; i++) {
    await p.timers.advance(2000);
    texts.push(el.textContent);
  }
  assert.deepEqual(texts, ['Connected directly, 42 ms', 'Connected through a relay, 90 ms', '', '', '']);
  const before = p.said('room_how').length;
  await api.leave();
  await p.timers.advance(10000);
  assert.equal(p.said('room_how').length, before);
  const failing = bridgePage({ commands: { room_how: () => { throw 'gone'; } }, document: fakeDocument({ ids: [] }) });
  await joined(failing);
  await failing.timers.advance(4000);
});

test('version label, update banner, restart and failures', async () => {
  const progress = [];
  let fetched;
  const p = bridgePage({
    commands: {
      update_check: () => ({ version: '2.0.0', notes: 'Faster jets' }),
      update_fetch: (a) => new Promise((r) => { progress.push(a.on); fetched = r; }),
      update_install: () => { throw 'not fetched yet'; },
    },
  });
  const upd = p.document.els.get('upd');
  await flush();
  assert.equal(p.document.els.get('ver').textContent, 'Skarvel 1.0.0');
  await p.timers.advance(1499);
  assert.equal(p.said('update_check').length, 0);
  await p.timers.advance(1);
  assert.deepEqual([upd.textContent, upd.disabled, upd.hidden], ['Getting version 2.0.0', true, false]);
  progress[0].send(0.5);
  assert.equal(upd.textContent, 'Getting version 2.0.0: 50%');
  upd.click();
  assert.equal(p.said('update_install').length, 0, 'no install before the update is ready');
  await p.timers.advance(1_800_000);
  assert.equal(p.said('update_check').length, 1, 'no second look while one runs');
  fetched(null);
  await flush();
  assert.deepEqual([upd.textContent, upd.disabled, upd.title], ['Version 2.0.0 is ready. Restart now', false, 'Faster jets']);
  progress[0].send(0.9);
  assert.equal(upd.textContent, 'Version 2.0.0 is ready. Restart now', 'late progress is dropped');
  await p.timers.advance(3_600_000);
  assert.equal(p.said('update_check').length, 1, 'never a look once ready');
  upd.click();
  assert.equal(upd.textContent, 'Restarting');
  await flush();
  assert.deepEqual([upd.hidden, p.warnings.at(-1)[0]], [true, 'install']);
});

test('update failures hide the banner; no update shows nothing; no version still labels', async () => {
  const rows = [
    ['check fails', { update_check: () => { throw 'offline'; } }, 'update'],
    ['fetch fails', { update_check: () => ({ version: '3', notes: null }), update_fetch: () => { throw 'bad signature'; } }, 'update'],
    ['no update', { update_check: () => null }, undefined],
  ];
  for (const [what, commands, warning] of rows) {
    const p = bridgePage({ commands: { version: () => { throw 'x'; }, ...commands } });
    await p.timers.advance(1500);
    const upd = p.document.els.get('upd');
    assert.equal(p.document.els.get('ver').textContent, 'Skarvel ', what);
    assert.equal(upd.textContent, '', what);
    assert.equal(p.warnings.at(-1)?.[0], warning, what);
    if (warning) assert.equal(upd.hidden, true, what);
  }
  const bare = bridgePage({ document: fakeDocument({ ids: [] }), commands: { update_check: () => ({ version: '2' }) } });
  await bare.timers.advance(1500);
});

test('the label waits for the document to be parsed', async () => {
  const document = fakeDocument({ readyState: 'loading' });
  const p = bridgePage({ document });
  await flush();
  assert.equal(p.said('version').length, 0);
  document.fire('DOMContentLoaded');
  await flush();
  assert.equal(document.els.get('ver').textContent, 'Skarvel 1.0.0');
});

test('full screen on F11 or Meta+Control+F, once per press; the context menu stays closed', () => {
  const p = bridgePage();
  const rows = [
    [{ code: 'F11' }, true, 1],
    [{ code: 'F11', repeat: true }, true, 0],
    [{ code: 'KeyF', metaKey: true, ctrlKey: true }, true, 1],
    [{ code: 'KeyF', ctrlKey: true }, false, 0],
    [{ code: 'KeyF' }, false, 0],
    [{ code: 'F10' }, false, 0],
  ];
  for (const [key, prevented, calls] of rows) {
    const before = p.said('full_screen').length;
    assert.equal(p.document.fire('keydown', key), prevented, JSON.stringify(key));
    assert.equal(p.said('full_screen').length - before, calls, JSON.stringify(key));
  }
  assert.equal(p.document.fire('contextmenu'), true);
});

test('save sends the raw bytes with the encoded name and answers Downloads', async () => {
  const p = bridgePage();
  const dl = await p.claude.use('downloads');
  const bytes = new Uint8Array([0, 255, 10, 13, 0x7b]);
  const where = await dl.save({ filename: 'Film #1 ü/.webm', data: new Blob([bytes]) });
  assert.deepEqual(plain(where), { where: 'Downloads' });
  const c = p.said('save_file')[0];
  assert.ok(c.args instanceof Uint8Array);
  assert.deepEqual([...c.args], [...bytes]);
  assert.equal(c.options.headers.name, 'Film%20%231%20%C3%BC%2F.webm');
  const failing = bridgePage({ commands: { save_file: () => { throw 'disk full'; } } });
  const d2 = await failing.claude.use('downloads');
  await assert.rejects(d2.save({ filename: 'a', data: new Blob(['x']) }), { message: 'disk full' });
});
