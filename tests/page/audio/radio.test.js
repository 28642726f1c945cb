// The radio queue on a fake audio graph, voice-pack loading from fake files, and
// hostile calls. One process: the order of the tests is the order of a page's life
// (calls before sound starts, then sound, then packs).
import test from 'node:test';
import assert from 'node:assert/strict';
import { plug } from '../../../page/scripts/core/plug.js';
import { initAudio, audio, graph } from '../../../page/scripts/audio/audio.js';
import {
  call, updateComms, clearComms, initComms, setVoice, setTap, missing, commsState, mateRate, MAX_MISSING,
} from '../../../page/scripts/audio/comms.js';
import {
  norm, has, transmit, loadVoices, take, liveSet, liveCount, MAX_LIVE, shifts, playedCount, prune, silence,
  stepOn, setKey, isPilot, seedRadio, enter, shiftOf, clipCurve,
} from '../../../page/scripts/audio/radio.js';
import { FakeContext, FakeBuffer } from './fake.js';

const close = (a, b, e = 1e-6) => Math.abs(a - b) <= e;
const heard = [];
setTap((c) => heard.push(c));
let hushing = '';
plug({ id: 'last', ask: { hush: (who) => (who === hushing ? true : undefined) } });
let busyNow = false;
initComms({ quality: (who) => (who === 'Weak' ? 0.3 : 1), busy: () => busyNow, load: { packs: [], again: true } });

function el() {
  const doc = {
    createElement: (tag) => ({ tag, textContent: '' }),
    createTextNode: (text) => ({ text }),
  };
  return {
    ownerDocument: doc, kids: [],
    replaceChildren(...k) { this.kids = k; },
    set textContent(v) { this.kids = v ? [{ text: v }] : []; },
    get shown() { return this.kids.map((k) => (k.tag ? `<${k.tag}>${k.textContent}</${k.tag}>` : k.text)).join(''); },
  };
}
const E = el();
// Runs the queue for s seconds in 1/60 s frames.
function run(s, quiet = false) { for (let t = 0; t < s - 1e-9; t += 1 / 60) updateComms(1 / 60, E, quiet); }
const onAir = () => commsState().cur;

test('norm: the role kept, the words lower-cased and stripped', () => {
  assert.equal(norm('Tower', 'Hello, World!'), 'Tower:hello world');
  assert.equal(norm('Skarvel One', "  You're out -- of MISSILES. "), "Skarvel One:youre out  of missiles");
  assert.equal(setKey('Skarvel One'), 'own');
  for (const r of ['Overlord', 'Tower', 'Crew chief', 'Director', 'Atlas', 'Angel Six']) assert.equal(setKey(r), 'cmd', r);
  for (const r of ['Skarvel Two', 'Mate', 'Bishop', 'Coward']) assert.equal(setKey(r), 'flt', r);
  assert.ok(isPilot('Skarvel Three') && isPilot('Mate') && isPilot('Bishop') && !isPilot('Tower'));
  const c = clipCurve();
  assert.equal(c.length, 1024);
  assert.ok(c.every(Number.isFinite) && c[1023] > 0.8 && c[0] < -0.8);
});

test('before sound starts: no transmission, calls timed by their text', () => {
  assert.equal(transmit('Tower', ['Tower:x']), 0);
  assert.equal(liveSet('a'), undefined);
  call('Tower', 'Twenty characters!!!');   // 20 characters
  run(0.02);
  assert.equal(onAir().text, 'Twenty characters!!!');
  assert.equal(E.shown, '<b>Tower</b> Twenty characters!!!');
  assert.ok(close(commsState().left, 1 + 20 * 0.055 - 0.02, 0.02));
  run(2.2);
  assert.equal(onAir(), null);
  assert.equal(E.shown, '', 'the subtitle empties when the call ends');
});

test('repeat gaps: 8 s apart is dropped with gap 9, played with gap 5', () => {
  clearComms();
  heard.length = 0;
  call('Overlord', 'Bandits.', { key: 'b1' });
  run(8);
  call('Overlord', 'Bandits.', { key: 'b1' });
  call('Overlord', 'Again.', { key: 'b2', gap: 5 });
  run(8);
  call('Overlord', 'Again.', { key: 'b2', gap: 5 });
  run(4);
  assert.deepEqual(heard.map((c) => c.text), ['Bandits.', 'Again.', 'Again.']);
});

test('ordinary calls: three may wait; a fourth is dropped but its key still noted', () => {
  clearComms();
  busyNow = true;
  call('A', '1'); call('A', '2'); call('A', '3');
  call('A', '4', { key: 'k4' });
  assert.equal(commsState().queue.length, 3);
  call('A', '4', { key: 'k4' });
  busyNow = false;
  clearComms();
  busyNow = true;
  call('A', '1'); call('A', '2'); call('A', '3');
  call('A', '4', { key: 'k4' });
  assert.equal(commsState().keys, 1, 'the dropped call noted its key');
  busyNow = false;
  clearComms();
});

test('a squad member talking holds every call; waiting calls go stale', () => {
  clearComms();
  heard.length = 0;
  busyNow = true;
  call('A', 'Ordinary');
  call('B', 'Urgent', { pri: 1 });
  run(7.5);
  assert.equal(onAir(), null);
  busyNow = false;
  run(0.05);
  assert.deepEqual(heard.map((c) => c.text), ['Urgent'], 'the ordinary call waited 7.5 s: skipped');
  clearComms();
  busyNow = true;
  call('B', 'Urgent', { pri: 1 });
  run(11);
  busyNow = false;
  run(0.05);
  assert.equal(heard.at(-1).text, 'Urgent', 'a priority call that waited 11 s still plays');
  clearComms();
  busyNow = true;
  call('B', 'Late', { pri: 1 });
  run(12.5);
  busyNow = false;
  run(0.05);
  assert.notEqual(heard.at(-1).text, 'Late');
  clearComms();
});

test('priority calls: ahead of ordinary ones, never more than four waiting, the second removed', () => {
  clearComms();
  busyNow = true;
  call('A', 'o1');
  call('P', 'p1', { pri: 1 });
  assert.deepEqual(commsState().queue.map((c) => c.text), ['p1', 'o1']);
  run(1.1);
  call('P', 'p2', { pri: 1 });
  assert.deepEqual(commsState().queue.map((c) => c.text), ['p1', 'p2'], 'stale ordinary calls leave');
  clearComms();
  for (let i = 1; i <= 5; i++) call('P', 'p' + i, { pri: 1 });
  assert.deepEqual(commsState().queue.map((c) => c.text), ['p1', 'p3', 'p4', 'p5']);
  busyNow = false;
  clearComms();
});

test('hush drops the call', () => {
  clearComms();
  heard.length = 0;
  hushing = 'Rival';
  call('Rival', 'Not heard', { key: 'rk' });
  call('Other', 'Heard');
  run(0.05);
  assert.deepEqual(heard.map((c) => c.text), ['Heard']);
  assert.equal(commsState().keys, 0, 'a hushed call notes no key');
  hushing = '';
  clearComms();
});

test('Mate speaks each callsign at its own pitch', () => {
  let h = 0;
  for (const ch of 'Viper') h = (h * 31 + ch.charCodeAt(0)) % 97;
  assert.ok(close(mateRate('Viper'), 0.92 + 0.16 * h / 97));
  assert.equal(mateRate(''), 0.92);
  const r = ['Viper', 'Ghost', 'Skarvel Four', 'x'].map(mateRate);
  assert.ok(r.every((v) => v >= 0.92 && v < 1.08));
  assert.ok(new Set(r).size > 1);
});

test('subtitles: the speaker in bold, peer text as text; emptied after clearComms', () => {
  clearComms();
  call('<img src=x onerror=alert(1)>', 'Hi|there <b>you</b>');
  run(0.02);
  assert.equal(E.kids[0].tag, 'b');
  assert.equal(E.kids[0].textContent, '<img src=x onerror=alert(1)>');
  assert.equal(E.kids[1].text, ' Hi there <b>you</b>');
  clearComms();
  run(0.02);
  assert.equal(E.shown, '');
  call('x'.repeat(500), 'y'.repeat(5000), { say: 'z'.repeat(9000), voice: 'v'.repeat(300) });
  run(0.02);
  const c = onAir();
  assert.ok(c.who.length <= 40 && c.text.length <= 300 && c.say.length <= 300 && c.voice.length <= 40);
  clearComms();
  run(0.02);
});

// ---- With sound started and a fake pack ----

const ctx = new FakeContext(16000);
const SR = 16000;

// A recording of n phrases: phrase i is a loud half-second from 0.4 + i s (shifted).
function pack(ids, { lead = 0.4, onset = 0.4, extra = [] } = {}) {
  const len = Math.round((lead + ids.length + 1) * SR);
  const b = new FakeBuffer(1, len, SR);
  const d = b.getChannelData(0);
  ids.forEach((_, i) => { for (let j = 0; j < SR / 2; j++) d[Math.round((lead + i) * SR) + j] = 0.5; });
  const index = [{ id: '_onset', start: onset, len: 0 }, ...ids.map((id, i) => ({ id, start: onset + i, len: 0.5 })), ...extra];
  return { index, b };
}
function files(map) {
  return {
    fetch: async (u) => {
      const [name, ext] = u.split('/').pop().split('.');
      const p = map[name];
      if (!p) return { ok: false, status: 404 };
      return { ok: true, json: async () => p.index, arrayBuffer: async () => ({ pack: name }) };
    },
    decode: async (bytes) => map[bytes.pack].b,
  };
}

test('loading: shifts clamped, bad entries skipped, a failing pack warned and skipped', async () => {
  seedRadio(1);
  initAudio(ctx);
  assert.equal(transmit('Tower', ['Tower:anything']), 0, 'no pack yet');
  const warned = [];
  const core = pack(['Tower:good touchdown', 'Tower:good touchdown#1', 'Skarvel Two:break right', 'Mate:on me'], {
    lead: 0.6, onset: 0.4,
    extra: [{ id: 5, start: 1, len: 0.2 }, { id: 'Tower:nan', start: NaN, len: 0.2 }, { id: 'Tower:zero', start: 1, len: 0 },
      { id: 'Tower:past', start: 99, len: 1 }, { id: 'Tower:neg', start: 1, len: -1 }, null, 'text'],
  });
  const late = pack(['Overlord:late'], { lead: 0.3, onset: 0.4 });
  const quiet = { index: [{ id: '_onset', start: 0.2, len: 0 }, { id: 'Director:quiet', start: 0.5, len: 0.5 }], b: new FakeBuffer(1, SR * 2, SR) };
  const n = await loadVoices({ ...files({ core, late, quiet }), packs: ['core', 'broken', 'late', 'quiet'],
    warn: (...a) => warned.push(a.join(' ')), again: true });
  assert.equal(n, 3);
  assert.equal(warned.length, 1);
  assert.match(warned[0], /^voice pack "broken" unavailable/);
  assert.equal(shifts.core, 0.12, 'a late recording held to +0.12');
  assert.equal(shifts.late, -0.02, 'an early one held to -0.02');
  assert.equal(shifts.quiet, 0, 'no loud sample: no shift');
  for (const k of ['Tower:good touchdown', 'Skarvel Two:break right', 'Overlord:late', 'Director:quiet']) assert.ok(has(k), k);
  for (const k of ['Tower:nan', 'Tower:zero', 'Tower:past', 'Tower:neg']) assert.ok(!has(k), k);
  assert.equal(shiftOf(new Float32Array([0, -0.2]), 10, 0), 0.1);
  assert.throws(() => enter('no', core.b));
});

test('takes: a random first pick, then turn about', () => {
  const a = take('Tower:good touchdown'), b = take('Tower:good touchdown'), c = take('Tower:good touchdown');
  assert.notEqual(a, b);
  assert.equal(a, c);
  assert.equal(take('Skarvel Two:break right'), take('Skarvel Two:break right'));
  assert.equal(take('none'), undefined);
});

test('transmit: the phrases in order on the speaker receiver, its length answered', () => {
  ctx.currentTime = 10;
  const i = ctx.nodes.length;
  const d = transmit('Skarvel Two', ['Skarvel Two:break right', 'Skarvel Two:nothing', 'Tower:good touchdown'], { q: 1 });
  const made = ctx.since(i);
  const clips = made.filter((n) => n.kind === 'source' && n.buffer && n.started.dur > 0.4);
  assert.equal(clips.length, 2, 'the key without a recording is skipped');
  const first = clips[0].started;
  assert.ok(first.when >= 10.03 + 0.13 && first.when <= 10.03 + 0.19 + 1e-9);
  assert.ok(close(first.offset, 0.4 + 0.12 + 2 - 0.012), 'from 12 ms before the shifted start');
  assert.ok(close(first.dur, 0.53));
  const gap = clips[1].started.when - (first.when + 0.5);
  assert.ok(gap >= 0.07 && gap <= 0.14 + 1e-9);
  const end = clips[1].started.when + 0.5;
  assert.ok(d >= end - 10.03 + 0.05 + 0.2 - 1e-9 && d <= end - 10.03 + 0.12 + 0.2 + 1e-9);
  // Pilots get cockpit noise; the flight receiver is panned left and rougher.
  const s2 = liveSet('probe');
  assert.ok(s2.pan.pan.value === -0.34 && s2.outG.gain.value === 1.3);
  const q1 = made.filter((n) => n.kind === 'source' && n.buffer && n.started.dur < 0.2);
  assert.ok(q1.length >= 4, 'click, blip, squelch tail and the last click');
});

test('weak signal: break-ups in time order under bursts', () => {
  const i = ctx.nodes.length;
  transmit('Skarvel Two', ['Skarvel Two:break right', 'Skarvel Two:break right', 'Skarvel Two:break right'], { q: 0.3 });
  const made = ctx.since(i);
  const bursts = made.filter((n) => n.kind === 'source' && n.buffer === audio().N.white);
  // 3 phrases of 0.5 s with gaps: about 1.8 s spoken, (1 - 0.3) x 1.8 x 5 = 6.3 -> 7 break-ups at most.
  assert.ok(bursts.length >= 4 + 3, `bursts ${bursts.length}`);
  const i2 = ctx.nodes.length;
  transmit('Skarvel Two', ['Skarvel Two:break right'], { q: 0.9 });
  const strong = ctx.since(i2).filter((n) => n.kind === 'source' && n.buffer === audio().N.white);
  assert.equal(strong.length, 4, 'above 0.86 no break-ups');
});

test('the queue with packs: takes Mate rate, missing keys, a call with nothing recorded timed by its text', () => {
  clearComms();
  missing.clear();
  run(0.02);
  const i = ctx.nodes.length;
  call('Viper', 'On me.', { voice: 'Mate' });
  run(0.02);
  const clip = ctx.since(i).find((n) => n.kind === 'source' && n.buffer && n.started.dur > 0.4);
  assert.ok(close(clip.playbackRate.value, mateRate('Viper')));
  run(3);
  const j = ctx.nodes.length;
  call('Tower', 'Nothing recorded here, friend.');
  run(0.02);
  assert.ok(missing.has('Tower:nothing recorded here friend'));
  const noise = ctx.since(j).filter((n) => n.kind === 'source' && n.buffer === audio().N.white && !n.loop);
  assert.equal(noise.length, 4, 'the receiver still clicks open and closes with its squelch tail');
  assert.ok(commsState().left > 1 + 0.055 * 30 - 0.1, 'timed by the text, not half a second');
  clearComms();
  for (let k = 0; k < MAX_MISSING + 50; k++) { call('Z', 'w' + k); run(0.02); clearComms(); }
  assert.ok(missing.size <= MAX_MISSING);
  clearComms();
});

test('a priority call steps on a running one: cut to 0.16 s, the beat, then the priority call', () => {
  clearComms();
  heard.length = 0;
  call('Skarvel Two', 'Break right|Break right|Break right');
  run(0.02);
  call('Skarvel Two', 'Break right');
  const left = commsState().left;
  assert.ok(left > 2);
  const i = ctx.nodes.length;
  call('Overlord', 'Late', { pri: 1 });
  const beat = ctx.since(i).find((n) => n.kind === 'osc' && n.type === 'sawtooth');
  assert.ok(beat, 'two carriers beat');
  assert.deepEqual(beat.frequency.events.map((e) => e[1]), [1180, 940]);
  assert.ok(close(beat.stopped - beat.started.when, 0.16));
  const st = commsState();
  assert.ok(st.cur.cut && close(st.left, 0.16));
  assert.deepEqual(st.queue.map((c) => c.text), ['Late', 'Break right']);
  run(0.2);
  assert.equal(onAir().text, 'Late');
  clearComms();
});

test('spoken radio off: a squelch only, a 20-character subtitle stays 2.1 s', () => {
  clearComms();
  setVoice(false);
  const i = ctx.nodes.length;
  call('Tower', 'Twenty characters!!!');
  run(0.02);
  const made = ctx.since(i);
  assert.ok(made.some((n) => n.kind === 'filter' && n.frequency.value === 1900), 'the squelch');
  assert.ok(!made.some((n) => n.kind === 'stereo'), 'no receiver opened');
  assert.ok(close(commsState().left + 0.02, 2.1, 0.02));
  setVoice(true);
  clearComms();
});

test('ducking: the radio holds it while on air; clearComms lets go but a live voice keeps it', async () => {
  const { B } = graph();
  const { duck, updateAudio } = await import('../../../page/scripts/audio/audio.js');
  clearComms();
  call('Tower', 'Good touchdown.');
  run(0.02);
  updateAudio(0.016, {});
  assert.equal(B.duck.gain.to, 0.55);
  duck(true, 'live:p');
  clearComms();
  updateAudio(0.016, {});
  assert.equal(B.duck.gain.to, 0.55, 'the live voice still talks');
  duck(false, 'live:p');
  updateAudio(0.016, {});
  assert.equal(B.duck.gain.to, 1);
});

test('prune forgets only ended sources; silence still stops the rest', () => {
  silence();
  for (let k = 0; k < 30; k++) transmit('Tower', ['Tower:good touchdown']);
  assert.ok(playedCount() > 60);
  prune();
  assert.ok(playedCount() > 60, 'nothing ended yet: nothing forgotten');
  const srcs = ctx.nodes.filter((n) => n.kind === 'source' && n.started && n.onended && n.done === false);
  srcs.slice(0, srcs.length - 10).forEach((s) => s.end());
  prune();
  assert.ok(playedCount() <= 40 && playedCount() >= 10, `${playedCount()} remembered`);
  const still = srcs.slice(-10);
  silence();
  assert.ok(still.every((s) => s.stopped !== undefined), 'a remembered clip still stops');
  stepOn();
});

test('live receivers: by id, at most eight, the oldest closed', () => {
  const first = liveSet('peer-0');
  assert.equal(liveSet('peer-0'), first);
  for (let k = 1; k < 12; k++) liveSet('peer-' + k);
  assert.ok(liveCount() <= MAX_LIVE);
  assert.ok(first.outG.gone, 'the oldest was closed');
  assert.notEqual(liveSet('peer-0'), first);
  assert.equal(typeof first.open, 'function');
});

test('frames of the queue allocate nothing they keep', async () => {
  const v8 = await import('node:v8');
  const vm = await import('node:vm');
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const used = () => { gc(); gc(); return process.memoryUsage().heapUsed; };
  clearComms();
  run(1);
  // Warmed up first, so the engine's own first-run work is not counted as the queue's.
  for (let k = 0; k < 2000; k++) updateComms(1 / 60, E, false);
  const h0 = used();
  for (let k = 0; k < 10000; k++) updateComms(1 / 60, E, false);
  const grew = used() - h0;
  assert.ok(grew < 64 * 1024, `the heap grew ${grew} bytes over 10,000 frames`);
});

test('10,000 hostile calls: nothing throws, caps hold', () => {
  const junk = [undefined, null, NaN, Infinity, -1, 0, '', 'x'.repeat(2000), {}, [], () => 1, Symbol('s'), 10n,
    { toString() { throw new Error('no'); } }, { pri: 1, key: 5, gap: NaN, say: {}, voice: [] }, true];
  const r = (k) => junk[(k * 7919 + 13) % junk.length];
  assert.doesNotThrow(() => {
    for (let k = 0; k < 10000; k++) {
      call(r(k), r(k + 1), k % 3 ? { key: 'k' + (k % 997), gap: r(k + 2), pri: k % 5 === 0, say: r(k + 3), voice: r(k + 4) } : r(k + 5));
      if (k % 10 === 0) updateComms(r(k + 6) === 0 ? 0.1 : 1 / 60, k % 2 ? E : null, k % 7 === 0);
      const st = commsState();
      assert.ok(st.queue.length <= 4);
    }
  });
  const st = commsState();
  assert.ok(st.keys <= 512 && missing.size <= MAX_MISSING && playedCount() < 1000 && liveCount() <= MAX_LIVE);
  clearComms();
});
