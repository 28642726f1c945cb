// The presence link on a squad of pages over the desktop bridge and a fake native room.
import test from 'node:test';
import assert from 'node:assert/strict';
import { room, page, squad, frames, settle, lead, advance, wall } from './fixtures/squad.js';

const state = (peer, presence) => ({ k: 'state', peer, ch: 0, s: JSON.stringify(presence) });
const ids = (cards) => Array.from(cards, (c) => c.peer);

test('codes: letters only, upper case, six in the app; the room is sk- and the letters', async () => {
  const hub = room();
  const host = await page(hub, 'p0aaaaaaaaaa');
  await host.link.join('ab-cd-ef', true);
  assert.equal(host.net.code, 'ABCDEF');
  assert.equal(host.p.said('room_open')[0].args.code, 'abcdef');
  const guest = await page(hub, 'p1aaaaaaaaaa');
  await assert.rejects(guest.link.join('abcde', false), { message: 'A squad code is six letters.' });
  await assert.rejects(guest.link.join('zzzzzz', false), { message: /No squad with that code is available/ });
  assert.equal(guest.net.on, false);
  const made = await page(hub, 'p2aaaaaaaaaa');
  await made.link.create();
  assert.match(made.net.code, /^[ABCDEFGHJKLMNPRSTUVWXYZ]{6}$/);
  assert.equal(made.net.host, true);
});

test('without a room service: state off, joins refused; with the host page: four letters', async () => {
  const link = await import('../../../page/scripts/net/room.js?none');
  let lobby = 0;
  await link.initNet({ lobby: () => lobby++ });
  assert.deepEqual([link.net.state, link.net.ready, link.net.app, lobby], ['off', false, false, 1]);
  await assert.rejects(link.join('abcd', false), { message: 'Multiplayer is not available here.' });
  assert.deepEqual(link.squads(), []);
  const web = await import('../../../page/scripts/net/room.js?web');
  globalThis.claude = { use: async () => ({ peers: () => [], presence() {}, onPeers() {}, join() {} }) };
  await web.initNet({});
  delete globalThis.claude;
  assert.equal(web.long(), 4);
  await assert.rejects(web.join('abcdef', false), { message: 'A squad code is four letters.' });
});

test('squads lists advertised codes of the host page\'s lobby, and a full one refuses a guest', async () => {
  const card = (peer, p, mine = false) => ({ peer, sameTab: mine, presence: p });
  const cards = [
    card('me', { sq: 'ABCD', n: 'Me' }, true), card('a', { sq: 'WXYZ', n: ' Ace!! ' }), card('b', { sq: 'abcd' }),
    card('c', { sq: 'WXYZ', n: 'Bo' }), card('d', { sq: 'TOOLONGX' }), card('e', {}), card('f', { sq: 'WXYZ' }),
    card('g', { sq: 'WXYZ' }), null, card('h', null),
  ];
  const web = await import('../../../page/scripts/net/room.js?lobby');
  let joins = 0;
  globalThis.claude = { use: async () => ({ peers: () => cards, presence() {}, onPeers() {}, join() { joins++; } }) };
  await web.initNet({});
  delete globalThis.claude;
  assert.deepEqual(web.squads(), [{ code: 'WXYZ', n: 4, who: ['Ace', 'Bo', 'Pilot', 'Pilot'] }]);
  await assert.rejects(web.join('wxyz', false), { message: 'That squad is full.' });
  assert.equal(joins, 0);
});

test('clean keeps letters, numbers, blanks, _ . - of any script', async () => {
  const { clean } = await import('../../../page/scripts/net/room.js');
  const rows = [[' Maverick!! ', 'Maverick'], ['', 'Pilot'], [null, 'Pilot'], ['!!!', 'Pilot'],
    ['abcdefghijklmnopqrst', 'abcdefghijklmn'], ['Ünal_ž.9-x', 'Ünal_ž.9-x'], ['<b>hi</b>', 'bhib'], ['東京 1', '東京 1']];
  for (const [s, want] of rows) assert.equal(clean(s), want, String(s));
  assert.equal(clean('abcdef', 3), 'abc');
});

test('four join by code: all see four pilots and the same lead; a fifth hears the squad is full', async () => {
  const { pages, code, hub } = await squad(4);
  await frames(pages, 3);
  for (const q of pages) {
    assert.equal(q.link.pilots().length, 4, q.id);
    assert.equal(q.link.hostPeer()?.peer, pages[0].id, q.id);
    assert.equal(q.net.id, q.id);
  }
  assert.deepEqual(lead(pages), [pages[0].id]);
  const fifth = await page(hub, 'p4aaaaaaaaaa');
  await assert.rejects(fifth.link.join(code, false), { message: 'That squad is full.' });
  assert.equal(fifth.net.on, false);
});

test('events reach every other member once and in order; the 23rd waiting pushes out the oldest', async () => {
  const { pages } = await squad(3);
  await frames(pages, 2);
  pages[1].link.ev('fl', 2);
  pages[1].link.ev('c', 0, 'x');
  await frames(pages, 5);
  for (const q of [pages[0], pages[2]]) assert.deepEqual(q.log.event, [[pages[1].id, 'fl', 2], [pages[1].id, 'c', 0, 'x']]);
  assert.deepEqual(pages[1].log.event, []);
  for (let i = 0; i < 23; i++) pages[2].link.ev('x', 'plug', i);
  await frames(pages, 1);
  const got = pages[0].log.event.filter((e) => e[0] === pages[2].id).map((e) => e[3]);
  assert.deepEqual(got, Array.from({ length: 22 }, (_, i) => i + 1));
});

test('events older than 1.5 s are not sent; a hidden page still bounds its queue', async () => {
  const { pages } = await squad(2);
  await frames(pages, 2);
  pages[1].link.away(true);
  for (let i = 0; i < 100; i++) pages[1].link.ev('x', 'plug', i);
  advance(1600);
  pages[1].link.away(false);
  pages[1].link.ev('fl', 1);
  await frames(pages, 3);
  assert.deepEqual(pages[0].log.event, [[pages[1].id, 'fl', 1]]);
});

test('a newcomer skips the events already listed; later ones arrive once, in order, past a throwing callback', async () => {
  const { pages, hub, code } = await squad(2);
  let calls = 0;
  pages[1].log.event = { push() { calls++; throw new Error('plug-in fault'); } };
  const errors = [];
  const keep = console.error;
  console.error = (e) => errors.push(e);
  try {
    const ev = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => [a + i, 'x', 'p', a + i]);
    hub.inject(code, state('zzzzzzzzzzzz', { a: 1, e: ev(5, 9) }));
    await frames(pages, 1);
    assert.deepEqual(pages[0].log.event, []);
    hub.inject(code, state('zzzzzzzzzzzz', { a: 1, e: ev(5, 11) }));
    hub.inject(code, state('zzzzzzzzzzzz', { a: 1, e: ev(5, 11) }));
    await frames(pages, 1);
    hub.inject(code, state('zzzzzzzzzzzz', { a: 1, e: ev(5, 11) }));
    await frames(pages, 1);
    assert.deepEqual(pages[0].log.event.map((e) => e[0] + e[3]), ['zzzzzzzzzzzz10', 'zzzzzzzzzzzz11']);
    assert.equal(calls, 2, 'a throwing callback is not given the same events again');
    assert.equal(errors.length, 2);
  } finally {
    console.error = keep;
  }
});

test('with no lead, the lowest id claims after 1.8 s; a hidden page never claims; the lead moves when hidden', async () => {
  const { pages } = await squad(3);
  await frames(pages, 2);
  pages[0].link.away(true);
  await frames(pages.slice(1), 2);
  assert.deepEqual(lead(pages), []);
  await frames(pages.slice(1), 60);
  assert.deepEqual(lead(pages), [pages[1].id]);
  assert.deepEqual(pages[1].log.role, [true]);
  for (const q of pages) assert.equal(q.link.hostPeer()?.peer, pages[1].id, q.id);
  pages[0].link.away(false);
  await frames(pages, 60);
  assert.deepEqual(lead(pages), [pages[1].id], 'coming back takes nothing from the lead');
  pages[1].link.away(true);
  pages[2].link.away(true);
  await frames([pages[0]], 100);
  assert.deepEqual(lead(pages), [pages[0].id]);
});

test('a pilot that never claims leaves no squad leaderless', async () => {
  const { pages } = await squad(3);
  await frames(pages, 2);
  pages[0].link.away(true);
  // p1 is frozen: its page runs no frames, yet still counts as an active pilot.
  await frames([pages[2]], 30);
  assert.deepEqual(lead(pages), []);
  await frames([pages[2]], 70);
  assert.deepEqual(lead(pages), [pages[2].id]);
});

test('of two stamps the earlier leads; the lead with the later one steps down and clears h, f and w', async () => {
  const { pages, hub, code } = await squad(1);
  const [p0] = pages;
  const t0 = JSON.parse(p0.p.said('room_say')[0].args.s).h;
  assert.equal(t0, wall());
  await frames(pages, 2);
  // Two honest claims of about now: the earlier stamp keeps the lead, a later one wins nothing.
  hub.inject(code, state('p9aaaaaaaaaa', { a: 1, h: t0 + 100 }));
  await frames(pages, 2);
  assert.equal(p0.link.hostPeer().peer, p0.id);
  hub.inject(code, state('p8aaaaaaaaaa', { a: 1, h: t0 - 100 }));
  await frames(pages, 2);
  assert.equal(p0.link.hostPeer().peer, 'p8aaaaaaaaaa');
  assert.equal(p0.net.host, false);
  assert.deepEqual(p0.log.role, [false]);
  // The bridge drops keys sent as null from the presence it says.
  const now = JSON.parse(p0.p.said('room_say').at(-1).args.s);
  assert.deepEqual(['h' in now, 'f' in now, 'w' in now, now.n], [false, false, false, 'Pilot']);
  await frames(pages, 100);
  assert.deepEqual(p0.log.role, [false], 'no claim while another leads');
});

test('the host leaving ends the squad for the others: their dropped runs once', async () => {
  const { pages } = await squad(3);
  await frames(pages, 2);
  await pages[0].link.leave();
  await frames(pages.slice(1), 2);
  for (const q of pages.slice(1)) {
    assert.equal(q.log.dropped, 1, q.id);
    assert.equal(q.net.on, false, q.id);
    assert.deepEqual(q.net.peers, []);
  }
  const { pages: ps } = await squad(3);
  await frames(ps, 2);
  await ps[2].link.leave();
  await frames(ps.slice(0, 2), 2);
  for (const q of ps.slice(0, 2)) assert.deepEqual([q.log.left, q.log.dropped, q.link.pilots().length], [[ps[2].id], 0, 2]);
});

test('leave while joining leaves the room that join opened; a second join wins over the first', async () => {
  const hub = room();
  const host = await page(hub, 'p0aaaaaaaaaa');
  await host.link.create();
  const code = host.net.code;
  const g = await page(hub, 'p1aaaaaaaaaa');
  const joining = g.link.join(code, false);
  await g.link.leave();
  assert.equal(await joining, false);
  await settle();
  assert.equal(g.net.on, false);
  assert.equal(hub.rooms.get(code.toLowerCase()).members.size, 1, 'the guest is out of the native room');
  const other = await page(hub, 'p2aaaaaaaaaa');
  await other.link.create();
  const a = g.link.join(code, false);
  const b = g.link.join(other.net.code, false);
  assert.deepEqual([await a, await b], [false, true]);
  await frames([host, g, other], 3);
  assert.equal(g.net.code, other.net.code);
  assert.deepEqual(ids(g.net.peers).sort(), [g.id, other.id].sort());
  assert.equal(hub.rooms.get(code.toLowerCase()).members.size, 1);
});

test('voice: a peer\'s newest twelve packets, only from a list', async () => {
  const { pages, hub, code } = await squad(2);
  await frames(pages, 2);
  pages[1].link.voice(Array.from({ length: 20 }, (_, i) => i));
  await settle();
  hub.inject(code, { k: 'state', peer: 'zzzzzzzzzzzz', ch: 1, s: '{"v":{"0":1}}' });
  await settle();
  assert.deepEqual(pages[0].log.voice.map(([p, v]) => [p, v.length, v[0]]), [[pages[1].id, 12, 8]]);
});

test('tick sends at most every 36 ms with the waiting events; a guest sends no f, w or g', async () => {
  const { pages } = await squad(2);
  await frames(pages, 2);
  const says = () => pages[1].p.said('room_say').filter((c) => c.args.ch === 0);
  const n = says().length;
  for (let i = 0; i < 10; i++) {
    advance(5);
    pages[1].link.tick({ f: [1], w: [1], g: 'waves', s: null });
  }
  await settle();
  assert.equal(says().length - n, 1);
  pages[1].link.ev('fl', 3);
  advance(40);
  pages[1].link.tick({ f: [1], w: [1], g: 'waves' });
  await settle();
  const o = JSON.parse(says().at(-1).args.s);
  assert.deepEqual(['f' in o, 'w' in o, 'g' in o, o.a, o.ph], [false, false, false, 1, 'lobby']);
  assert.deepEqual(o.e.at(-1).slice(1), ['fl', 3]);
  assert.equal(o.e.at(-1).length, 3, 'the queue time is not sent');
  for (let i = 0; i < 20; i++) pages[1].link.ev('x', 'plug', 'y'.repeat(300));
  advance(40);
  pages[1].link.tick({});
  await settle();
  assert.equal(JSON.parse(says().at(-1).args.s).e.length, 8, 'a long presence keeps the newest 8 events');
});
