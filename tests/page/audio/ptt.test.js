// Push-to-talk over fake WebCodecs, a fake microphone and the fake audio graph. One
// process in a page's order: lists heard before sound starts, then capture and
// publishing, then hearing with sound on, hostile lists, and engines without Opus.
import test from 'node:test';
import assert from 'node:assert/strict';
import { install, made, mic, feed, FakeEncoder, FakeDecoder } from './ptt-fake.js';
import { FakeContext } from './fake.js';
import { initAudio, audio, ducked } from '../../../page/scripts/audio/audio.js';
import { liveCount } from '../../../page/scripts/audio/radio.js';
import { fromB64, toB64 } from '../../../page/scripts/audio/ptt-b64.js';
import {
  ptt, supported, probe, enable, talk, disable, hear, updatePtt, forget, sounding, NO_VOICE,
} from '../../../page/scripts/audio/ptt.js';

install();

const b64 = (...bytes) => Buffer.from(bytes).toString('base64');
const FRAME = b64(1, 2, 3, 4, 5);
const BAD_FRAME = b64(0xff, 1, 2);
// A packet whose frame carries its own number, so a decoder's input tells what was played.
const pk = (n, first = 1) => [n, b64(first, n & 255, (n >> 8) & 255)];
// Packets [from..to], oldest first.
const list = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => pk(from + i));
// The numbers of the frames the peer's decoders were given, every decoder it ever had.
const fed = (peer) => made.decoders.filter((d) => d.peer === peer)
  .flatMap((d) => d.chunks.map((c) => c.bytes[1] + 256 * c.bytes[2]));
// Tags each new decoder with the peer being heard, so fed() can find them.
let hearing = '';
const base = FakeDecoder.prototype.configure;
FakeDecoder.prototype.configure = function (c) { this.peer = hearing; return base.call(this, c); };
const listen = (peer, l, name = 'Bishop', q = 1) => { hearing = peer; hear(peer, l, name, q); };
const sources = () => audio().C.nodes.filter((n) => n.kind === 'source' && n.buffer && n.buffer.length === 2880);

test('Base64 both ways, and anything else refused', () => {
  const out = new Uint8Array(675);
  for (const n of [1, 2, 3, 4, 104, 675]) {
    const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 37 + n) & 255);
    const text = toB64(bytes);
    assert.equal(text, Buffer.from(bytes).toString('base64'), `encode ${n}`);
    assert.equal(fromB64(text, out), n, `decode ${n}`);
    assert.deepEqual(out.subarray(0, n), bytes);
  }
  for (const bad of ['', 'A', 'AB=', 'AB$=', 'A===', '====', 'AB=C', 'AQ==AQ==', 'AR==', 'AAB=', 'ÄÄÄÄ', 'QUJD\n']) {
    assert.equal(fromB64(bad, out), -1, JSON.stringify(bad));
  }
  assert.equal(fromB64('A'.repeat(904), out), -1, 'longer than the buffer');
});

test('before sound starts a list makes the receiver, keeps name and quality, and plays nothing', () => {
  assert.equal(audio(), undefined);
  listen('early', list(1, 12), 'Early Bird With A Long Name', 0.4);
  const r = ptt.who.get('early');
  assert.equal(r.name, 'Early Bird Wit');
  assert.equal(r.q, 0.4);
  assert.equal(r.seq, -1);
  assert.equal(fed('early').length, 0);
  assert.equal(updatePtt(), '');
  forget('early');
  initAudio(new FakeContext());
});

test('capture: muted until keyed, blocks encoded while talking, the newest 12 published every second frame', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const sent = [];
  assert.equal(supported(), true);
  assert.equal(await enable((l) => sent.push(l)), true);
  assert.equal(ptt.ok, true);
  assert.deepEqual(mic.asks[0], { audio: { echoCancellation: true, noiseSuppression: true, autoGainControl: true, channelCount: 1 } });
  const ctx = made.contexts.at(-1), enc = made.encoders.at(-1), track = made.streams.at(-1).tracks[0];
  assert.equal(ctx.opts.sampleRate, 48000);
  assert.deepEqual(enc.config, { codec: 'opus', sampleRate: 48000, numberOfChannels: 1, bitrate: 14000, bitrateMode: 'constant',
    opus: { frameDuration: 60000 } });
  assert.equal(track.enabled, false, 'muted until the key');
  const proc = ctx.nodes.find((n) => n.kind === 'processor');
  assert.equal(proc.size, 2048);
  const sink = proc.outs[0];
  assert.equal(sink.gain.value, 0, 'the processor runs unheard');
  assert.equal(sink.outs[0], ctx.destination);

  feed(ctx);
  assert.equal(enc.blocks.length, 0, 'nothing encoded before the key');
  talk(true);
  assert.equal(track.enabled, true);
  assert.equal(ctx.state, 'running', 'keying resumes the capture context');
  for (let i = 0; i < 3; i++) feed(ctx);
  assert.deepEqual(enc.blocks.map((b) => b.timestamp), [0, 42667, 85333]);
  assert.ok(enc.blocks.every((b) => b.frames === 2048 && b.rate === 48000 && b.channels === 1 && b.format === 'f32-planar' && b.closed()));
  enc.encodeQueueSize = 5;
  feed(ctx);
  assert.equal(enc.blocks.length, 3, 'a block dropped while the encoder holds over 4');
  enc.encodeQueueSize = 4;
  feed(ctx);
  assert.equal(enc.blocks.length, 4);
  assert.equal(enc.blocks[3].timestamp, 170667, 'a dropped block still moves the clock');

  for (let i = 1; i <= 15; i++) enc.emit(Uint8Array.of(i, 0, 200));
  assert.equal(sent.length, 7);
  assert.deepEqual(sent[0], [[1, b64(1, 0, 200)], [2, b64(2, 0, 200)]]);
  assert.deepEqual(sent[6].map((p) => p[0]), [3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]);
  assert.equal(sent[5].length, 12);
  assert.notEqual(sent[5], sent[6], 'each publication is a list of its own');

  talk(false);
  assert.equal(track.enabled, false);
  t.mock.timers.tick(119);
  assert.equal(sent.length, 7);
  t.mock.timers.tick(1);
  assert.equal(sent.length, 8, 'the release publishes once more 120 ms later');
  assert.deepEqual(sent[7].map((p) => p[0]), [4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]);
  talk(false);
  t.mock.timers.tick(500);
  assert.equal(sent.length, 8, 'a release without a change is ignored');

  talk(true);
  talk(false);
  t.mock.timers.tick(60);
  talk(true);
  t.mock.timers.tick(500);
  assert.equal(sent.length, 8, 'keying again within 120 ms cancels it');

  talk(false);
  disable();
  t.mock.timers.tick(500);
  assert.equal(sent.length, 8, 'disable clears the pending publication');
  assert.equal(ptt.ok, false);
  assert.equal(ptt.talking, false);
  assert.equal(track.stopped, true);
  assert.equal(enc.state, 'closed');
  assert.equal(ctx.state, 'closed');
  talk(true);
  assert.equal(ptt.talking, false, 'talk is ignored while voice is off');
});

test('voice on again: numbers keep rising, the last publish function wins, one microphone for two calls', async () => {
  const a = [], b = [];
  const first = enable((l) => a.push(l));
  const second = enable((l) => b.push(l));
  assert.deepEqual(await Promise.all([first, second]), [true, true]);
  assert.equal(mic.asks.length, 2, 'one more microphone request for both calls');
  const enc = made.encoders.at(-1);
  talk(true);
  enc.emit(Uint8Array.of(9));
  enc.emit(Uint8Array.of(9));
  assert.deepEqual(b, [[[16, 'CQ=='], [17, 'CQ==']]]);
  assert.equal(a.length, 0);
  assert.equal(await enable(), true, 'already on, the publish function is kept');
  enc.emit(Uint8Array.of(9));
  enc.emit(Uint8Array.of(9));
  assert.equal(b.length, 2);
  disable();
});

test('a throwing or rejecting publish is caught; an encoder failure turns voice off', async () => {
  const outcomes = [() => { throw new Error('room gone'); }, () => Promise.reject(new Error('later')), 'not a function'];
  for (const fn of outcomes) {
    await enable(typeof fn === 'function' ? fn : undefined);
    const enc = made.encoders.at(-1);
    talk(true);
    assert.doesNotThrow(() => { for (let i = 0; i < 4; i++) enc.emit(Uint8Array.of(i)); });
    assert.equal(ptt.ok, true);
    disable();
  }
  const warned = [];
  const warn = console.warn;
  console.warn = (...a) => warned.push(a.join(' '));
  try {
    await enable(() => {});
    const enc = made.encoders.at(-1), ctx = made.contexts.at(-1);
    talk(true);
    enc.fail();
    assert.equal(ptt.ok, false);
    assert.equal(ptt.talking, false, 'the HUD stops showing Transmitting');
    assert.equal(made.streams.at(-1).tracks[0].stopped, true);
    assert.equal(ctx.state, 'closed');
    assert.equal(warned.length, 1);
    assert.doesNotThrow(() => feed(ctx));
  } finally {
    console.warn = warn;
  }
});

test('a refused or missing microphone rejects with its own error and leaves voice off', async () => {
  for (const name of ['NotAllowedError', 'NotFoundError']) {
    mic.refuse = name;
    await assert.rejects(enable(() => {}), { name });
    assert.equal(ptt.ok, false);
    talk(true);
    assert.equal(ptt.talking, false);
  }
  mic.refuse = null;
  // Turned off while the microphone was still being asked for.
  let answer;
  mic.wait = new Promise((r) => (answer = r));
  const p = enable(() => {});
  await new Promise((r) => setImmediate(r));
  disable();
  answer();
  mic.wait = null;
  await assert.rejects(p, { name: 'AbortError' });
  assert.equal(ptt.ok, false);
  assert.equal(made.streams.at(-1).tracks[0].stopped, true, 'the late microphone is closed');
  assert.equal(await enable(() => {}), true, 'and voice opens again after it');
  disable();
  const asks = mic.asks.length;
  const early = enable(() => {});
  disable();
  await assert.rejects(early, { name: 'AbortError' }, 'turned off before the microphone was asked for');
  assert.equal(mic.asks.length, asks);
  assert.equal(ptt.ok, false);
});

test('hearing: first lists, repeats, bad packets, restarts and quality', () => {
  const C = audio().C;
  // [what, peer's lists in turn, sequence numbers decoded]
  const cases = [
    ['a first list ending at 40 plays its two newest', [list(29, 40)], [39, 40]],
    ['a first list ending at 10 plays whole', [list(1, 10)], [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]],
    ['the same list twice plays once', [list(1, 12), list(1, 12)], [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]],
    ['overlapping lists play the new ones', [list(1, 4), list(3, 8)], [1, 2, 3, 4, 5, 6, 7, 8]],
    ['only the last 16 elements are looked at', [list(1, 30)], [29, 30]],
    ['a long text and odd numbers are skipped, later packets play',
      [[pk(1), [2, 'A'.repeat(904)], pk(2.5), pk(NaN), ['3', FRAME], pk(2 ** 53), pk(-5), [4, FRAME, 'extra'],
        [[5], FRAME], [5, 42], pk(6)]], [1, 6]],
    ['a text of 900 characters is still a frame', [[[1, b64(1, 1, 0) + 'A'.repeat(896)]]], [1]],
    ['bad Base64 counts as a decode error and its number is used up',
      [[pk(1), [2, 'not base64!'], pk(3)], [pk(2)]], [1, 3]],
    ['a frame that fails its decoder gets a fresh one', [[pk(1), pk(2, 0xff), pk(3)]], [1, 2, 3]],
    ['a reload starts again from 1', [list(489, 500), list(1, 12)], [499, 500, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]],
    ['a reload far along joins near its end', [list(489, 500), list(129, 140)], [499, 500, 139, 140]],
    ['an old list within 64 is a late repeat, not a reload', [list(489, 500), list(425, 436)], [499, 500]],
  ];
  for (const [what, lists, want] of cases) {
    const peer = 'p ' + what;
    for (const l of lists) listen(peer, l);
    assert.deepEqual(fed(peer), want, what);
    forget(peer);
  }
  // Timestamps per decoder, and which sequence numbers went in, for one case in full.
  const before = made.decoders.length;
  listen('stamps', [[1, FRAME], [2, BAD_FRAME], [3, FRAME], [4, FRAME]]);
  const [d1, d2] = made.decoders.slice(before);
  assert.ok(d1.chunks.every((c) => c.type === 'key'));
  assert.deepEqual(d1.chunks.map((c) => c.timestamp), [0, 60000]);
  assert.deepEqual(d2.chunks.map((c) => c.timestamp), [0, 60000], 'a new decoder starts at 0');
  assert.equal(d1.config.codec, 'opus');
  assert.equal(d1.config.sampleRate, 48000);
  assert.equal(d1.config.numberOfChannels, 1);
  forget('stamps');

  // Name and quality as given, held to what is sane.
  const held = [[0.5, 0.5], [NaN, 1], [5, 1], [-1, 0], ['0.2', 1], [undefined, 1], [Infinity, 1]];
  for (const [q, want] of held) {
    listen('q', list(1, 1), 'Bishop', q);
    assert.equal(ptt.who.get('q').q, want, `q ${String(q)}`);
  }
  for (const [name, want] of [['Mate', 'Mate'], [42, 'Pilot'], ['', 'Pilot'], [{ toString: () => 'x' }, 'Pilot'], ['x'.repeat(40), 'x'.repeat(14)]]) {
    listen('q', list(1, 1), name);
    assert.equal(ptt.who.get('q').name, want);
  }
  forget('q');
  assert.equal(C.currentTime, 0);
});

test('playing: the lead, a dry stream, the latency bound, who is talking and the squelch', () => {
  const C = audio().C;
  C.currentTime = 10;
  const n0 = sources().length;
  listen('bishop', list(1, 3), 'Bishop', 1);
  const r = ptt.who.get('bishop');
  const played = sources().slice(n0);
  assert.deepEqual(played.map((s) => +(s.started.when - 10).toFixed(3)), [0.24, 0.3, 0.36]);
  assert.ok(played.every((s) => s.outs[0] === r.set.input));
  assert.equal(r.on, true);
  assert.ok(ducked(), 'the world ducks under a friend');
  assert.equal(sounding(), true);
  assert.equal(updatePtt(), 'Bishop');
  C.currentTime = 10.42 + 0.28;
  assert.equal(updatePtt(), 'Bishop', 'talking until 0.28 s past the last frame');
  C.currentTime = 10.42 + 0.281;
  const events = r.set.hiss.gain.events.length;
  assert.equal(updatePtt(), '');
  assert.equal(r.on, false);
  assert.ok(r.set.hiss.gain.events.length > events, 'the set closes with its squelch tail');
  assert.equal(ducked(), false);

  // The stream ran dry mid-transmission: the next frame waits 0.06 s.
  listen('bishop', list(4, 4));
  C.currentTime += 0.5;
  listen('bishop', list(5, 5));
  assert.ok(Math.abs(sources().at(-1).started.when - (C.currentTime + 0.06)) < 1e-9);

  // A suspended context: its clock stands while lists come. A list arriving with over
  // 0.5 s queued is dropped; a first list of twelve plays whole.
  C.currentTime += 5;
  updatePtt();
  const n1 = sources().length;
  const t = C.currentTime;
  for (let k = 0; k < 10; k++) listen('bishop', list(6 + 2 * k, 17 + 2 * k));
  const queued = sources().slice(n1);
  assert.deepEqual(queued.map((s) => +(s.started.when - t).toFixed(2)),
    [0.24, 0.3, 0.36, 0.42, 0.48, 0.54, 0.6, 0.66, 0.72, 0.78, 0.84, 0.9]);
  assert.equal(ptt.who.get('bishop').seq, 35, 'the dropped lists are used up');
  C.currentTime += 0.5;
  listen('bishop', list(24, 37));
  assert.equal(sources().length - n1, 14, 'with the queue under 0.5 s lists play again');

  // Quality below 1 lays break-ups on the frames; at 1 none.
  for (let i = 1; i <= 100; i++) {
    listen('weak', [pk(i)], 'Weak', 0.3);
    C.currentTime += 0.06;
  }
  const drops = ptt.who.get('weak').set.drop.gain.events.filter((e) => e[0] === 'linear' && e[1] === 0.04);
  assert.ok(drops.length > 0, 'break-ups on a weak signal');
  forget('weak');
});

test('forget closes decoder and set; a frame decoded after it is ignored; at most 8 receivers', () => {
  const C = audio().C;
  for (const p of [...ptt.who.keys()]) forget(p);
  const sets = liveCount();
  listen('gone', list(1, 2), 'Gone');
  const r = ptt.who.get('gone');
  const dec = r.dec;
  dec.hold();
  listen('gone', list(3, 4));
  assert.equal(liveCount(), sets + 1);
  forget('gone');
  assert.equal(dec.state, 'closed');
  assert.equal(ptt.who.has('gone'), false);
  assert.equal(liveCount(), sets, 'its radio set is let go');
  assert.equal(ducked(), false);
  const n = sources().length;
  assert.doesNotThrow(() => dec.release());
  assert.equal(sources().length, n, 'late frames of a forgotten peer play nowhere');
  assert.doesNotThrow(() => forget('gone'));

  for (const p of [...ptt.who.keys()]) forget(p);
  for (let i = 0; i < 9; i++) listen('peer' + i, list(1, 1));
  assert.equal(ptt.who.size, 8);
  assert.equal(ptt.who.has('peer8'), false, 'a ninth waits while all eight sound');
  C.currentTime += 5;
  updatePtt();
  listen('peer8', list(1, 1));
  assert.equal(ptt.who.size, 8);
  assert.equal(ptt.who.has('peer8'), true, 'a silent one makes way');
  assert.equal(ptt.who.has('peer0'), false);
  for (const p of [...ptt.who.keys()]) forget(p);
});

test('10,000 hostile lists throw nothing, and a friend is heard after them', () => {
  let seed = 7;
  const rnd = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  const big = 'A'.repeat(10000);
  const junk = [NaN, Infinity, -1, 2 ** 60, 1.5, null, undefined, '', big, 'x', {}, [], [[[]]], { 0: 1, length: 2 },
    [1], [1, 2], [1, null], [NaN, FRAME], [1e308, FRAME], [3, big], [3, 'AAA'], [3, '===='], [4, BAD_FRAME],
    [5, FRAME, 6], Object.create(null), [7, { length: 3 }], [8, ['AAAA']], true, Symbol('s')];
  const peers = ['__proto__', 'constructor', 'hasOwnProperty', '', 'x'.repeat(200), 'friend', 7, null, {}, ['a']];
  const C = audio().C;
  assert.doesNotThrow(() => {
    for (let i = 0; i < 10000; i++) {
      const n = Math.floor(rnd() * 40);
      const l = Array.from({ length: n }, () => junk[Math.floor(rnd() * junk.length)]);
      const shape = rnd();
      const what = shape < 0.1 ? junk[Math.floor(rnd() * junk.length)] : shape < 0.15 ? [l, l] : l;
      if (i % 97 === 0) l.push([Math.floor(rnd() * 5000), FRAME]);
      hear(peers[Math.floor(rnd() * peers.length)], what, junk[Math.floor(rnd() * junk.length)], junk[Math.floor(rnd() * junk.length)]);
      if (i % 50 === 0) { C.currentTime += 0.05; updatePtt(); }
    }
  });
  assert.ok(ptt.who.size <= 8);
  for (const r of ptt.who.values()) {
    assert.ok(Number.isSafeInteger(r.seq), 'seq stays a safe integer');
    assert.ok(typeof r.name === 'string' && r.name.length <= 14);
    assert.ok(r.q >= 0 && r.q <= 1);
  }
  const proto = ptt.who.get('__proto__');
  for (const p of [...ptt.who.keys()]) forget(p);
  assert.ok(!proto || proto.peer === '__proto__');
  const n = sources().length;
  C.currentTime += 5;
  listen('friend', list(1, 12), 'Friend', 1);
  assert.equal(sources().length - n, 12, 'later packets play');
  assert.equal(updatePtt(), 'Friend');
  forget('friend');
});

test('an engine without Opus: supported() turns false and enable refuses with the text', async () => {
  FakeEncoder.opus = false;
  const fresh = await import('../../../page/scripts/audio/ptt.js?no-opus');
  assert.equal(await fresh.probe(), false);
  assert.equal(fresh.supported(), false);
  await assert.rejects(fresh.enable(() => {}), { message: NO_VOICE });
  FakeEncoder.opus = true;
  const saved = globalThis.AudioEncoder;
  delete globalThis.AudioEncoder;
  const bare = await import('../../../page/scripts/audio/ptt.js?no-encoder');
  assert.equal(bare.supported(), false);
  await assert.rejects(bare.enable(() => {}), { message: NO_VOICE });
  const n = made.decoders.length;
  bare.hear('friend', list(1, 12), 'Friend', 1);
  assert.equal(made.decoders.length, n, 'nothing is heard without voice support');
  globalThis.AudioEncoder = saved;
  assert.equal(await probe(), true);
});
