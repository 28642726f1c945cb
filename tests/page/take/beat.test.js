// The music on a fake audio context: the render of the four layers (read back from
// the oscillators it schedules), the layers' levels by energy, a replay, a restart
// inside the fade, the brass hits' notes, and a bare Node process with no sound.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { FakeContext } from '../audio/fake.js';
import { initAudio } from '../../../page/scripts/audio/audio.js';
import { S } from '../../../page/scripts/core/state.js';
import { K } from '../../../page/scripts/take/run.js';
import * as beat from '../../../page/scripts/take/beat.js';

const B = 60 / 128;
const midi = (hz) => Math.round(69 + 12 * Math.log2(hz / 440));
const hzOf = (o) => o.frequency.to;

// Offline contexts the renderer makes, kept to read what each layer scheduled.
const offs = [];
class FakeOffline extends FakeContext {
  constructor(ch, len, sr) { super(sr); this.channels = ch; this.length = len; offs.push(this); }
  startRendering() {
    const b = this.createBuffer(this.channels, this.length, this.sampleRate);
    for (let c = 0; c < this.channels; c++) b.getChannelData(c).fill(0.25).fill(1, this.length / 2);
    return Promise.resolve(b);
  }
}
globalThis.OfflineAudioContext = FakeOffline;

const C = new FakeContext();
initAudio(C);
const bufs = await beat.make();
const M = beat.music();

// Bars of a loop from a start time (the second loop folds onto the first).
const barOf = (t) => Math.floor((t % 15 + 1e-9) / (4 * B));
// The oscillators of the kept, second loop.
const oscs = (ctx, type) => ctx.nodes.filter((n) => n.kind === 'osc' && (!type || n.type === type) && n.started.when >= 15);

test('make: four stereo 15 s buffers at 32,000 Hz, the second of two loops kept, the same promise later', async () => {
  assert.equal(bufs.length, 4);
  assert.equal(offs.length, 4, 'one offline render a layer');
  for (const [i, b] of bufs.entries()) {
    assert.equal(b.sampleRate, 32000, `layer ${i} rate`);
    assert.equal(b.numberOfChannels, 2, `layer ${i} stereo`);
    assert.equal(b.length, 15 * 32000, `layer ${i} length`);
    assert.equal(offs[i].length, 30 * 32000, `layer ${i} renders two loops`);
    assert.ok(b.getChannelData(0).every((v) => v === 1) && b.getChannelData(1).every((v) => v === 1), `layer ${i}: the second loop`);
    // The second loop is whole; of the first only what still rings, hall and all, into
    // the kept half: each such note is the second loop's 15 s earlier.
    const key = (o) => `${o.kind} ${o.type} ${hzOf(o).toFixed(3)} ${(o.started.when % 15).toFixed(6)}`;
    const all = offs[i].nodes.filter((n) => n.started);
    const second = new Set(all.filter((o) => o.started.when >= 15).map(key));
    const first = all.filter((o) => o.started.when < 15);
    const ends = (o) => (o.kind === 'osc' ? o.stopped : o.started.when + o.started.dur);
    assert.ok(first.length > 0, `layer ${i}: the end of the first loop is rendered`);
    for (const o of first) {
      assert.ok(ends(o) > 15 - 1.9, `layer ${i}: a first-loop sound ending at ${ends(o)} s is rendered for nothing`);
      assert.ok(second.has(key(o)), `layer ${i}: ${key(o)} is not in the second loop`);
    }
    const kept = new Set(first.map(key));
    const rings = all.filter((o) => o.started.when >= 15 && ends(o) - 15 > 15 - 1.8);
    assert.ok(rings.length > 0 && rings.every((o) => kept.has(key(o))), `layer ${i}: a sound ringing into the loop's start is missing from the first loop`);
  }
  assert.equal(beat.make(), beat.make());
  assert.equal(await beat.make(), bufs);
});

test('the loop as written: bass roots, the pulse over them, the strings\' chords and held chords per bar', () => {
  const ROOTS = [38, 38, 34, 34, 41, 41, 36, 36];
  const CHORDS = [[62, 65, 69], [62, 65, 69], [58, 62, 65], [58, 62, 65], [60, 65, 69], [60, 65, 69], [60, 64, 67], [60, 64, 67]];
  const [engine, , strings, brass] = offs;
  const perBar = (list) => {
    const bars = Array.from({ length: 8 }, () => new Set());
    for (const o of list) bars[barOf(o.started.when)].add(midi(hzOf(o)));
    return bars.map((s) => [...s].sort((a, b) => a - b));
  };
  // The bass sine plays the bar's root on every half beat.
  const sines = oscs(engine, 'sine');
  assert.equal(sines.length, 64);
  assert.deepEqual(perBar(sines), ROOTS.map((r) => [r]));
  assert.deepEqual(perBar(oscs(engine, 'sawtooth')), ROOTS.map((r) => [r, r + 7, r + 12]));
  // The strings' run: the chord and the root and third an octave up; held chords every two bars.
  const saws = oscs(strings, 'sawtooth');
  const held = saws.filter((o) => o.stopped - o.started.when > 3);
  const runs = saws.filter((o) => o.stopped - o.started.when < 1);
  assert.equal(runs.length, 2 * 128, 'two bows every sixteenth');
  assert.deepEqual(perBar(runs), CHORDS.map(([a, b, c]) => [a, b, c, a + 12, b + 12].sort((x, y) => x - y)));
  assert.equal(held.length, 4 * 9);
  assert.deepEqual(perBar(held), CHORDS.map((c, i) => (i % 2 ? [] : c)));
  assert.deepEqual([...new Set(held.map((o) => barOf(o.started.when)))], [0, 2, 4, 6]);
  // The tune opens on D, F, A an octave apart, bending into each note.
  const bent = oscs(brass).filter((o) => o.frequency.events.some((e) => e[0] === 'linear'));
  assert.equal(bent.length, 25 * 4);
  const opening = bent.filter((o) => o.started.when < 15 + 4 * B - 1e-9).map((o) => midi(hzOf(o)));
  assert.deepEqual([...new Set(opening)].sort((a, b) => a - b), [62, 65, 69, 74, 77, 81]);
});

// Drives the music with another mode's record until the energy settles.
const MUSIC = { energy: 0, ts: 1 };
function settle(energy, ts = 1, frames = 400) {
  MUSIC.energy = energy; MUSIC.ts = ts;
  for (let i = 0; i < frames; i++) beat.frame(1 / 30, MUSIC);
}
const levels = () => M.run.gains.map((g) => +g.gain.to.toFixed(4));

test('the layers\' levels and the tone by energy and time factor', () => {
  S.mode = 'play';
  beat.start('last');
  assert.ok(M.playing, 'playing once started with the buffers there');
  const cases = [
    // energy, [engine, drums, strings, brass]
    [0, [0.9, 0, 0, 0]],
    [0.24, [0.9, 0, 0, 0]],
    [0.3, [0.9, 0.7, 0, 0]],
    [0.55, [0.9, 0.7, 1.45, 0]],
    [0.8, [0.9, 0.7, 2.9, 0.4167]],
    [1, [0.9, 0.7, 2.9, 1.25]],
    [3, [0.9, 0.7, 2.9, 1.25]],
    [-1, [0, 0, 0, 0]],
  ];
  for (const [e, want] of cases) {
    settle(e);
    assert.deepEqual(levels(), want, `energy ${e}`);
  }
  assert.ok(Math.abs(M.energy) < 1e-3, 'a negative energy eases towards 0');
  const tones = [['play', 1, 18000], ['play', 0.5, 380 + 2600 * 0.25], ['play', 0.84, 380 + 2600 * 0.84 ** 2], ['over', 0.5, 900], ['demo', 0.5, 18000]];
  for (const [mode, ts, hz] of tones) {
    S.mode = mode;
    settle(0.5, ts, 2);
    assert.ok(Math.abs(M.run.tone.frequency.to - hz) < 1e-6, `${mode} at ${ts}: ${M.run.tone.frequency.to}`);
  }
  beat.stop();
});

test('a replay: silent, still looping, the energy drifting to 0.12', () => {
  S.mode = 'play';
  K.on = true; K.ph = 'fly'; K.chain = { base: 100, n: 8 }; K.clock = 20; K.over = null; K.run = 70;
  beat.start();
  for (let i = 0; i < 300; i++) beat.frame(1 / 30);
  assert.ok(Math.abs(M.energy - 1) < 1e-6, `a long chain near the end: ${M.energy}`);
  const run = M.run;
  S.mode = 'replay';
  for (let i = 0; i < 600; i++) beat.frame(1 / 30);
  assert.ok(Math.abs(M.energy - 0.12) < 1e-3, `energy ${M.energy}`);
  assert.deepEqual(levels(), [0, 0, 0, 0]);
  assert.equal(M.run, run, 'the same loop');
  assert.ok(run.srcs.every((s) => s.loop && s.started && s.stopped === undefined), 'looping, never stopped');
  beat.stop();
  K.on = false; K.chain = null; S.mode = 'play';
});

test('One Take\'s energy: chain, the last 25 s, a minute in, wiped', () => {
  const cases = [
    // chain, clock, over, run, phase, mode, energy
    [0, 100, null, 10, 'fly', 'play', 0.3],
    [4, 100, null, 10, 'fly', 'play', 0.6],
    [4, 20, null, 10, 'fly', 'play', 0.9],
    [2, 20, 'last', 70, 'fly', 'play', 0.55],
    [2, 0, null, 70, 'fly', 'play', 0.55],
    [6, 100, null, 10, 'wipe', 'play', 0],
    [6, 100, null, 10, 'fly', 'over', 0.12],
  ];
  K.on = true;
  beat.start();
  for (const [n, clock, over, run, ph, mode, want] of cases) {
    Object.assign(K, { chain: n ? { base: 100, n } : null, clock, over, run, ph });
    S.mode = mode;
    for (let i = 0; i < 400; i++) beat.frame(1 / 30);
    assert.ok(Math.abs(M.energy - want) < 1e-3, `chain ${n}, clock ${clock}, over ${over}, ${ph}, ${mode}: ${M.energy}`);
  }
  beat.stop();
  Object.assign(K, { on: false, chain: null, ph: 'fly', over: null, run: 0 });
  S.mode = 'play';
});

test('a stop then a start within 1.6 s leaves the new loop playing; the old one fades and ends', () => {
  S.mode = 'play';
  beat.start('last');
  const old = M.run;
  C.currentTime = 100;
  beat.stop();
  assert.equal(M.playing, false);
  assert.equal(old.out.gain.to, 0, 'faded');
  assert.ok(old.srcs.every((s) => Math.abs(s.stopped - 101.6) < 1e-9), 'the old sources end 1.6 s on');
  C.currentTime = 100.5;
  beat.start('last');
  const now = M.run;
  assert.notEqual(now, old);
  C.currentTime = 101.7;
  for (const s of old.srcs) s.end();
  settle(0.5, 1, 30);
  assert.ok(M.playing);
  assert.ok(now.srcs.every((s) => s.started && Math.abs(s.started.when - 100.56) < 1e-9 && s.stopped === undefined), 'the new loop not stopped');
  assert.equal(now.out.gain.to, 0.72);
  assert.ok(!now.out.gone && old.out.gone, 'only the old run let go');
  assert.ok(levels()[0] > 0, 'heard');
  beat.stop();
  C.currentTime = 0;
});

test('brass hits: the scale step of a chain, from 1, the top one from 15', () => {
  const cases = [[1, 62], [2, 65], [8, 79], [14, 93], [15, 96], [20, 96], [0, 62], [-3, 62], [NaN, 62]];
  for (const [n, note] of cases) {
    for (const big of [false, true]) {
      const from = C.nodes.length;
      beat.sting(n, big);
      const o = C.since(from).filter((x) => x.kind === 'osc');
      assert.equal(o.length, 4, `${n}: four sawtooths`);
      assert.equal(midi(Math.max(...o.map(hzOf))), note, `sting ${n}${big ? ' big' : ''}`);
      const boom = C.since(from).some((x) => x.kind === 'source' && Math.abs(x.playbackRate.value - 0.7) < 1e-9);
      assert.equal(boom, big, `sting ${n}: the boom only when big`);
    }
  }
});

test('the calls: banking flourish by value, siren, counted seconds, horn', () => {
  const tops = (fn) => {
    const from = C.nodes.length;
    fn();
    const o = C.since(from).filter((x) => x.kind === 'osc');
    // Each hit's top voice is its note.
    const hits = [];
    for (let i = 0; i < o.length; i += 4) hits.push(midi(Math.max(...o.slice(i, i + 4).map(hzOf))));
    return hits;
  };
  const cases = [
    ['cash 500', () => beat.cash(500), [74, 77]],
    ['cash 2001', () => beat.cash(2001), [74, 77, 81]],
    ['cash 10,001', () => beat.cash(10001), [74, 77, 81, 86]],
    ['cash 50,000', () => beat.cash(50000), [74, 77, 81, 86, 89, 93]],
    ['siren', () => beat.siren(), [69, 63, 69, 63, 69, 63]],
    ['tick 3', () => beat.tick(3), [86]],
    ['tick 7', () => beat.tick(7), [74]],
    ['horn', () => beat.horn(), [38, 45, 50, 57, 62]],
  ];
  for (const [name, fn, want] of cases) assert.deepEqual(tops(fn), want, name);
});

test('headless Node: no context, every call a no-op and make resolves', () => {
  const url = new URL('../../../page/scripts/take/beat.js', import.meta.url).href;
  const code = `const b = await import(${JSON.stringify(url)});
    const r = await b.make();
    b.start(); b.frame(0.016); b.frame(0.016, { energy: 1, ts: 0.5 }); b.sting(3, true); b.cash(9e4);
    b.siren(); b.tick(2); b.horn(); b.stop(); b.start('last'); b.stop();
    if (r !== null || b.make() !== b.make()) throw new Error('make');
    console.log('quiet');`;
  const r = spawnSync(process.execPath, ['--input-type=module', '-e', code], { encoding: 'utf8', timeout: 20000, cwd: fileURLToPath(new URL('.', import.meta.url)) });
  assert.equal(r.error, undefined, 'the child ran within 20 s');
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout.trim(), 'quiet');
});
