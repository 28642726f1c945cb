// Opens and closes rooms at once, as a restless page would: in every round
// the fixture's own rooms (hosts and guests on loopback) and the room
// commands' room (opened as host and as guest, closed while opens are still
// in flight), with says and a 1 MiB film being saved meanwhile. Every call
// must answer; what each answered is reported through "fixture_report".
const bridge = window.__SKARVEL__;
const RUN_MS = 4000;
const FILM = new Uint8Array(1 << 20).map((_, i) => (i * 31) & 0xff);

// Answers of the room commands that are no fault: an id, or a room not to be had.
const ROOM_OPEN_ANSWERS = new Set(['nobody', 'full']);

const tally = { issued: 0, answered: 0, byCommand: {}, unexpected: [] };

function call(cmd, args, options) {
  tally.issued++;
  const count = (tally.byCommand[cmd] ??= { issued: 0, answered: 0 });
  count.issued++;
  const settled = (outcome) => {
    tally.answered++;
    count.answered++;
    return outcome;
  };
  return bridge.invoke(cmd, args, options).then(
    (value) => settled({ ok: value }),
    (error) => settled({ error: String(error) }),
  );
}

const unexpected = (what, outcome) => {
  if (tally.unexpected.length < 20) tally.unexpected.push({ what, outcome });
};

async function round(n, channel) {
  // Fresh codes of letters each round, so no host key is used twice.
  const letters = (k) => [...k.toString(26)].map((d) => String.fromCharCode(97 + parseInt(d, 26))).join('');
  const code = (kind, i) => `rs${letters(n)}${kind}${letters(i)}`;
  const work = [];
  // Fixture hosts that the page's guests dial, and fixture guests that dial the page's hosts.
  const hosts = [0, 1, 2, 3].map((i) => code('h', i));
  const guestOf = [0, 1, 2, 3].map((i) => code('g', i));
  // The fixture's hosts are up before the page's guests dial them; all else goes at once.
  await call('fixture_rooms_open', { codes: hosts, host: true });
  // The room commands' room, eight opens in flight at once with closes among them.
  for (let i = 0; i < 8; i++) {
    const host = i % 2 === 1;
    const open = call('room_open', { code: host ? guestOf[i >> 1] : hosts[i >> 1], host, on: channel });
    work.push(open.then((o) => {
      if (o.error !== undefined && !ROOM_OPEN_ANSWERS.has(o.error)) unexpected('room_open', o);
      return o;
    }));
    if (i % 3 === 2) work.push(call('room_close', {}));
  }
  work.push(call('fixture_rooms_open', { codes: guestOf, host: false }));
  work.push(call('save_file', FILM, { headers: { name: encodeURIComponent(`stress ${n}`) + '.webm' } }).then((o) => {
    if (o.error !== undefined) unexpected('save_file', o);
    return o;
  }));
  for (let i = 0; i < 40; i++) {
    work.push(call('room_say', { ch: i % 2, s: JSON.stringify({ n, i, pad: 'x'.repeat(i * 50) }) }));
    if (i % 10 === 0) work.push(call('room_how', {}));
    await new Promise((r) => setTimeout(r, 2));
  }
  await Promise.all(work);
  const closed = await Promise.all([call('fixture_rooms_close', {}), call('room_close', {})]);
  for (const c of closed) if (c.error !== undefined) unexpected('close', c);
}

async function main() {
  const results = {};
  const events = { state: 0, left: 0, closed: 0 };
  const channel = new bridge.Channel();
  let waiting = () => {};
  channel.onmessage = (m) => {
    if (m && m.k in events) events[m.k]++;
    waiting(m);
  };
  results.loopback = await call('fixture_loopback', {});
  const start = performance.now();
  let rounds = 0;
  while (performance.now() - start < RUN_MS) await round(rounds++, channel);
  results.rounds = rounds;
  // After the storm a guest still meets a host and hears it.
  const heardHost = new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), 10000);
    waiting = (m) => {
      if (m.k === 'state' && m.s.startsWith('fixture ')) {
        clearTimeout(timer);
        resolve(true);
      }
    };
  });
  const meetHost = await call('fixture_rooms_open', { codes: ['rsmeet'], host: true });
  results.meet = { host: meetHost, guest: await call('room_open', { code: 'rsmeet', host: false, on: channel }) };
  results.meet.heard = await heardHost;
  await call('room_close', {});
  await call('fixture_rooms_close', {});
  results.heard = (await call('fixture_heard', {})).ok;
  results.version = await call('version', {});
  results.events = events;
  results.tally = tally;
  await bridge.invoke('fixture_report', { results });
}

addEventListener('load', () => setTimeout(main, 0));
