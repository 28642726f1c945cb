import test from 'node:test';
import assert from 'node:assert/strict';
import { seeded } from '../../../page/scripts/core/math.js';
import * as math from '../../../page/scripts/core/math.js';
import {
  RECIPES, impulse, TAPS, lp, norm, loopFix, levels, film, initAudio, setLevels, mute, updateAudio, duck, audio,
  synth, sfx, airframe, graph, doppler, atLevel, atDelay,
} from '../../../page/scripts/audio/audio.js';
import { FakeContext } from './fake.js';
import v8 from 'node:v8';
import vm from 'node:vm';

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const used = () => { gc(); gc(); return process.memoryUsage().heapUsed; };

const SR = 8000;
const close = (a, b, e = 1e-6) => Math.abs(a - b) <= e;
const peak = (d) => d.reduce((m, v) => Math.max(m, Math.abs(v)), 0);

test('recipes: lengths, loop ends and peaks', () => {
  const want = { white: 4, brown: 6, burn: 6, gun: 1, tail: 1.6, boom: 5, whoosh: 3.2, clank: 0.7, pop: 0.6 };
  for (const [name, s] of Object.entries(want)) {
    const { data, loop } = RECIPES[name](SR, seeded(3));
    assert.equal(data.length, s * SR, name);
    assert.ok(data.every(Number.isFinite), name + ' finite');
    assert.equal(loop, name === 'brown' || name === 'burn' ? (s - 0.5) * SR : 0, name + ' loop');
    if (name !== 'white') assert.ok(close(peak(data), 0.95, 1e-5), name + ' normalised');
  }
});

test('recipes are pure: the same generator gives the same bytes', () => {
  for (const name of Object.keys(RECIPES)) {
    assert.deepEqual(RECIPES[name](SR, seeded(11)).data, RECIPES[name](SR, seeded(11)).data, name);
  }
});

test('helpers: norm leaves silence alone, loop fix joins the seam, low-pass passes DC', () => {
  const z = new Float32Array(10);
  assert.deepEqual(norm(z), new Float32Array(10));
  assert.equal(peak(norm(Float32Array.from([0.1, -0.4, 0.2]), 0.5)), 0.5);
  const d = Float32Array.from({ length: 100 }, (_, i) => i);
  const n = loopFix(d, 10);
  assert.equal(n, 90);
  assert.equal(d[0], 90, 'the loop restarts where it ended');
  assert.ok(close(d[9], 9 * Math.sqrt(0.9) + 99 * Math.sqrt(0.1), 1e-4));
  const dc = lp(new Float32Array(4000).fill(1), 500, SR);
  assert.ok(close(dc[3999], 1, 1e-4));
  const varying = lp(new Float32Array(400).fill(1), (t) => 100 + t * 1000, SR);
  assert.ok(varying[10] < varying[300]);
});

test('gun: a hundred shots ten milliseconds apart', () => {
  const sr = 48000;
  const { data } = RECIPES.gun(sr, seeded(5));
  // Each shot's onset is the loudest point near its slot.
  const onsets = [];
  for (let s = 0; s < 100; s++) {
    let best = -1, at = 0;
    for (let i = s * 480 - 40; i < s * 480 + 60; i++) {
      const v = Math.abs(data[(i + data.length) % data.length]);
      if (v > best) { best = v; at = i; }
    }
    onsets.push(at);
  }
  for (let s = 1; s < 100; s++) {
    const gap = (onsets[s] - onsets[s - 1]) / sr;
    assert.ok(gap > 0.007 && gap < 0.013, `gap ${s}: ${gap}`);
  }
});

test('mountain impulse: six reflections, the right channel 37 ms later plus up to 50 ms', () => {
  const { data, at } = impulse(SR, seeded(9));
  assert.equal(data.length, 2);
  assert.equal(data[0].length, 4.5 * SR);
  for (let c = 0; c < 2; c++) {
    TAPS.forEach((t, j) => {
      const off = at[c][j] - t - c * 0.037;
      assert.ok(off >= 0 && off < 0.05, `channel ${c} tap ${j}: ${off}`);
    });
  }
  assert.ok(close(Math.max(peak(data[0]), peak(data[1])), 0.95, 1e-5));
});

test('laws: Doppler held, blast level and delay', () => {
  assert.ok(close(doppler(400), 1.9) && close(doppler(170), 1.9));
  assert.ok(close(doppler(-400), 340 / 640) && close(doppler(-300), 340 / 640));
  assert.equal(doppler(0), 1);
  for (let vr = -1000; vr <= 1000; vr += 37) assert.ok(doppler(vr) >= 0.5 && doppler(vr) <= 1.9);
  assert.equal(atDelay(1700), 3.5);
  assert.ok(close(atDelay(340), 1));
  assert.equal(atLevel(1, 0), 1);
  assert.ok(close(atLevel(2, 1000), 2 * (160 / 1060) ** 0.75));
});

// ---- The graph, on a fake context whose parameters remember what was asked ----

const ctx = new FakeContext(8000);

test('before start every call is silent and answers nothing', () => {
  assert.equal(audio(), undefined);
  assert.equal(synth(), undefined);
  assert.doesNotThrow(() => {
    updateAudio(0.016, { speed: 200 });
    for (const f of Object.values(sfx)) f({ x: 1, y: 0, z: 0 }, 1);
    airframe.servo(1); airframe.move({ x: 0, y: 0, z: 10 }, 'dash', false); airframe.mix(0.016, {});
  });
  assert.equal(mute(), false);
  assert.equal(mute(), true);
});

const S0 = { speed: 0, thr: 0, burn: 0, G: 1, load: 0, rough: 0, hard: 0, low: 0, cockpit: false, gun: false,
  seek: 0, warn: '', foes: [], paused: false };
const frame = (s, dt = 1 / 60) => { ctx.currentTime += dt; updateAudio(dt, { ...S0, ...s }); };

test('start: the bus graph and its levels', () => {
  const mathDraws = [];
  math.setRandom(() => { mathDraws.push(1); return 0.5; });
  setLevels({ vol: 0.5, vfx: 1, vvo: 1, vmu: 1, on: true });
  initAudio(ctx);
  math.setRandom(Math.random);
  assert.equal(mathDraws.length, 0, 'sound draws from its own generator');
  const A = audio();
  assert.equal(A.C, ctx);
  assert.equal(A.master.gain.value, 0.25, 'a level of 0.5 is a quarter of the gain');
  assert.equal(A.out.gain.value, 0.66);
  const { B } = graph();
  assert.equal(B.ext.frequency.value, 20000);
  assert.equal(B.echoGain.gain.value, 0.5);
  assert.deepEqual([B.comp.threshold.value, B.comp.ratio.value], [-16, 5]);
  for (const k of ['white', 'brown', 'burn', 'gun', 'tail', 'boom', 'whoosh', 'clank', 'pop']) assert.ok(A.N[k], k);
  assert.equal(A.N.brown.loopAt, 5.5);
  const W = synth();
  for (const k of ['C', 'out', 'ext', 'echo', 'N', 'buf', 'lp', 'norm', 'R', 'G', 'F', 'shot', 'loop', 'set', 'at', 'muted']) {
    assert.ok(W[k] !== undefined, k);
  }
  const b = W.buf(0.5, (t) => t);
  assert.equal(b.length, 4000);
  assert.ok(close(b.getChannelData(0)[4000 - 1], 3999 / 8000));
  initAudio(); // a second call only resumes
  assert.equal(audio().C, ctx);
});

test('levels: the loudness law on voice and music at once, the master follows in the frame', () => {
  const A = audio();
  setLevels({ vvo: 0.5, vmu: 0.25, vol: 1 });
  assert.equal(A.vo.gain.to, 0.66 * 0.25);
  assert.equal(A.vo.gain.k, 0.03);
  assert.equal(A.mu.gain.to, 0.66 * 0.0625);
  setLevels({ vol: 'loud', vfx: NaN, vvo: 7 });
  assert.equal(levels.vol, 1);
  assert.equal(levels.vvo, 1, 'held to 0..1');
  frame({});
  assert.equal(A.master.gain.to, 1);
  setLevels({ vfx: 0.5 });
  frame({});
  assert.equal(A.out.gain.to, 0.66 * 0.25);
  frame({ paused: true });
  assert.equal(A.master.gain.to, 0);
  frame({});
  assert.equal(A.master.gain.to, 1);
  setLevels({ vfx: 1, vvo: 1, vmu: 1 });
});

test('mute: no one-shot is even made; the next frame after unmuting restores the master', () => {
  const A = audio();
  assert.equal(mute(), false);
  assert.equal(A.master.gain.to, 0);
  const n = ctx.nodes.length;
  for (const f of Object.values(sfx)) f({ x: 10, y: 0, z: 0 }, 1);
  airframe.servo(1); airframe.move({ x: 0, y: 0, z: 10 }, 'dash', false);
  synth().at(A.N.boom, 1, { x: 0, y: 0, z: 1 });
  assert.equal(ctx.nodes.length, n, 'nothing made while off');
  frame({});
  assert.equal(A.master.gain.to, 0);
  assert.equal(mute(), true);
  frame({});
  assert.equal(A.master.gain.to, 1);
});

test('engine, wind, buffet, cannon and the cockpit walls', () => {
  const { V, B } = graph();
  frame({ thr: 1, burn: 1, speed: 300, G: 6, rough: 0.35, low: 1, hard: 1, load: 0.5, cockpit: true, gun: true });
  assert.ok(close(V.rumble.gain.gain.to, 0.9));
  assert.ok(close(V.hiss.gain.gain.to, 0.15));
  assert.equal(V.hissF.frequency.to, 1700);
  assert.ok(close(V.burner.gain.gain.to, 0.62));
  assert.equal(V.burner.gain.gain.k, 0.12);
  assert.ok(close(V.sub.gain.gain.to, 1.15));
  assert.ok(close(V.burner.src.playbackRate.to, 0.94));
  assert.ok(close(V.whineG.gain.to, 0.024));
  assert.ok(close(V.whine[1].o.frequency.to, 1720 * 1.503));
  assert.equal(V.whine[1].o.frequency.k, 0.35);
  assert.ok(close(V.wind.gain.gain.to, 0.1 + 2 * 0.016 + 0.35 * 0.035 + 0.05 + 0.07));
  assert.equal(V.windF.frequency.to, 1000);
  assert.ok(close(V.buffet.gain.gain.to, 0.3 + 0.55 + 0.2 * 0.5));
  assert.equal(V.cannon.gain.gain.to, 0.85);
  assert.equal(V.cannonEcho.gain.gain.to, 0.35);
  assert.equal(V.cannon.gain.gain.k, 0.006);
  assert.equal(B.ext.frequency.to, 950);
  frame({});
  assert.equal(B.ext.frequency.to, 19000);
  assert.equal(V.cannon.gain.gain.to, 0);
  assert.ok(close(V.wind.gain.gain.to, 0), 'missing values count 0');
});

test('ducking holds while any holder holds it, and the film mix takes over', () => {
  const { B } = graph();
  duck(true, 'radio'); duck(true, 'live:a');
  frame({});
  assert.equal(B.duck.gain.to, 0.55);
  assert.equal(B.duck.gain.k, 0.07);
  duck(false, 'radio');
  frame({});
  assert.equal(B.duck.gain.to, 0.55, 'the live voice still holds it');
  duck(false, 'live:a');
  frame({});
  assert.equal(B.duck.gain.to, 1);
  Object.assign(film, { on: true, world: 0.5, tone: 600, breath: 1 });
  duck(true);
  frame({});
  assert.equal(B.duck.gain.to, 0.275);
  assert.equal(B.duck.gain.k, 0.03);
  assert.equal(B.ext.frequency.to, 600);
  duck(false);
  Object.assign(film, { on: false, world: 1, tone: 20000, breath: 0 });
});

test('breathing: in, pause, out in the cockpit, faster above 5 g; a film sets its own level', () => {
  const { V } = graph();
  const seen = [];
  for (let i = 0; i < 240; i++) { frame({ cockpit: true }); seen.push(V.breath.gain.gain.to); }
  assert.ok(Math.max(...seen) > 0.105 && Math.max(...seen) <= 0.11);
  assert.ok(seen.filter((v) => v === 0).length > 10, 'pauses between breaths');
  const fs = [];
  for (let i = 0; i < 240; i++) { frame({ cockpit: true }); fs.push(V.breathF.frequency.to); }
  assert.ok(fs.includes(1300) && fs.includes(620));
  frame({ cockpit: false });
  assert.equal(V.breath.gain.gain.to, 0, 'outside the cockpit');
  // One breath cycle: 0.27 a second below 5 g, 0.62 above.
  const cycle = (G) => {
    let n = 0, was = 1300, starts = 0;
    for (let i = 0; i < 600; i++) { frame({ cockpit: true, G }, 0.05); const v = V.breathF.frequency.to; if (was === 620 && v === 1300) starts++; was = v; n++; }
    return starts / (n * 0.05);
  };
  assert.ok(Math.abs(cycle(1) - 0.27) < 0.05);
  assert.ok(Math.abs(cycle(7) - 0.62) < 0.08);
  Object.assign(film, { on: true, breath: 0.5 });
  const f = [];
  for (let i = 0; i < 200; i++) { frame({ cockpit: false }); f.push(V.breath.gain.gain.to); }
  assert.ok(close(Math.max(...f), 0.1, 0.01));
  Object.assign(film, { on: false, breath: 0 });
});

test('seeker growl and warning tones', () => {
  const { V } = graph();
  frame({ seek: 2 });
  assert.deepEqual([V.growlG.gain.to, V.growl.frequency.to, V.growlF.frequency.to, V.wobble.frequency.to], [0.15, 620, 1500, 53]);
  frame({ seek: 1 });
  assert.deepEqual([V.growlG.gain.to, V.growl.frequency.to, V.growlF.frequency.to, V.wobble.frequency.to], [0.07, 165, 650, 27]);
  frame({ seek: 0 });
  assert.equal(V.growlG.gain.to, 0);
  const tones = (warn) => {
    const f = new Set(), l = new Set();
    for (let i = 0; i < 120; i++) { frame({ warn }); f.add(Math.round(V.warn.frequency.to)); l.add(V.warnG.gain.to); }
    return { f, l };
  };
  const m = tones('msl');
  assert.deepEqual([...m.f].sort(), [1120, 1480]);
  assert.deepEqual([...m.l], [0.055]);
  const c = tones('caution');
  assert.deepEqual([...c.f].sort(), [1, 760]);
  assert.deepEqual([...c.l].sort(), [0, 0.035]);
  const p = tones('pull');
  assert.ok([...p.f].some((f) => f > 1000) && [...p.f].some((f) => f < 700 && f > 500));
  const x = tones('other');
  assert.deepEqual([...x.f], [1]);
  assert.equal(V.warnG.gain.k, 0.006);
});

test('other jets: placed, filtered, Doppler-shifted; unused voices fall silent', () => {
  const { V } = graph();
  const foes = [
    { d: 350, vr: 400, x: 0, y: 0, z: -350, v: { pitch: 1.2 } },
    { d: 1000, vr: -400, x: 1000, y: 0, z: 0 },
  ];
  frame({ foes });
  assert.equal(V.jets[0].g.gain.to, 1.1);
  assert.equal(V.jets[0].g.gain.k, 0.1);
  assert.equal(V.jets[0].pan.positionZ.to, -350);
  assert.ok(close(V.jets[0].f.frequency.to, 500 + 9000 * Math.exp(-1)));
  assert.ok(close(V.jets[0].burn.src.playbackRate.to, 1.9 * 1.2));
  assert.ok(close(V.jets[1].white.src.playbackRate.to, 340 / 640));
  assert.equal(V.jets[1].burn.src.playbackRate.k, 0.04);
  assert.equal(V.jets[2].g.gain.to, 0);
  assert.equal(V.jets[3].g.gain.to, 0);
  frame({ foes: [{ d: NaN, vr: NaN, x: NaN, y: 1, z: Infinity, v: null }] }); // never throws
  frame({ foes: [] });
  assert.equal(V.jets[0].g.gain.to, 0);
});

test('set skips non-finite values', () => {
  const { V } = graph();
  const W = synth();
  const n = V.wind.gain.gain.events.length;
  W.set(V.wind.gain.gain, NaN);
  W.set(V.wind.gain.gain, Infinity);
  assert.equal(V.wind.gain.gain.events.length, n);
  assert.doesNotThrow(() => frame({ speed: NaN, thr: NaN, burn: 'x', G: undefined, rough: NaN, foes: 'no' }));
});

test('airframe voice: pitch, beat and wave laid over the engine', () => {
  const { V } = graph();
  airframe.voice({ pitch: 1.5, whine: 2, rumble: 0.5, burner: 2, hiss: 0, wave: 'triangle', beat: 2 });
  assert.equal(V.whine[0].o.type, 'triangle');
  const levelsSeen = [];
  for (let i = 0; i < 60; i++) { frame({ thr: 1, burn: 1 }); levelsSeen.push(V.whineG.gain.to); }
  assert.ok(close(V.whine[0].o.frequency.to, 1720 * 1.5));
  assert.ok(close(V.whineF.frequency.to, 2800 * 1.5));
  assert.ok(close(V.rumble.gain.gain.to, 0.45));
  assert.ok(close(V.rumble.src.playbackRate.to, 1.25));
  assert.equal(V.hiss.gain.gain.to, 0);
  assert.ok(close(V.burner.gain.gain.to, 1.24));
  assert.ok(close(V.burner.src.playbackRate.to, 0.94 * 1.3));
  assert.ok(close(Math.max(...levelsSeen), 0.048, 0.001) && close(Math.min(...levelsSeen), 0.024, 0.001), 'the beat wobbles 0.5..1');
  airframe.voice({ wave: 'square', pitch: NaN });
  assert.equal(V.whine[0].o.type, 'sawtooth');
  airframe.voice(undefined);
});

test('one-shots: buses, filters, delays', () => {
  const A = audio(), { B } = graph();
  const made = (fn) => { const i = ctx.nodes.length; fn(); return ctx.since(i); };
  const far = made(() => sfx.boom({ x: 1700, y: 0, z: 0 }));
  const srcs = far.filter((n) => n.kind === 'source');
  assert.equal(srcs.length, 2, 'a copy into the echo');
  assert.ok(close(srcs[0].started.when - ctx.currentTime, 3.5), 'heard 3.5 s later, not 5');
  const pan = far.find((n) => n.kind === 'panner');
  assert.equal(pan.rolloffFactor, 0);
  assert.equal(pan.positionX.value, 1700);
  const gains = far.filter((n) => n.kind === 'gain').map((g) => g.gain.value);
  assert.ok(close(gains[0], atLevel(2.6, 1700)) && close(gains[1], 0.55 * atLevel(2.6, 1700)));
  assert.ok(srcs[1].outs[0].outs.includes(B.echo));
  srcs[0].end();
  assert.ok(pan.gone && far.find((n) => n.kind === 'filter').gone, 'the panner and filter go when the first copy ends');
  const near = made(() => sfx.whoosh({ x: 0, y: 0, z: 0 }));
  assert.equal(near.find((n) => n.kind === 'source').started.when, ctx.currentTime);
  assert.equal(made(() => sfx.boom({ x: NaN, y: 0, z: 0 })).length, 0, 'a NaN place plays nothing');
  const ch = made(() => sfx.chop(0.01));
  assert.equal(ch.length, 0);
  const sq = made(() => sfx.squelch(1));
  assert.equal(sq.find((n) => n.kind === 'filter').frequency.value, 1900);
  const sn = made(() => sfx.snap());
  assert.ok(sn.find((n) => n.kind === 'gain').outs.includes(A.out), 'no bus given: out');
  const fl = made(() => sfx.flare());
  assert.ok(fl.find((n) => n.kind === 'gain').outs.includes(B.ext));
  const th = made(() => sfx.thunder(1));
  assert.equal(th.filter((n) => n.kind === 'source')[1].started.when, ctx.currentTime + 0.25);
  const dr = made(() => sfx.drop());
  assert.equal(dr.find((n) => n.kind === 'osc').stopped, ctx.currentTime + 1.9);
  const sv = made(() => airframe.servo(2));
  const o = sv.find((n) => n.kind === 'osc');
  const times = o.frequency.events.map((e) => e[2]);
  assert.deepEqual(times, [...times].sort((a, b) => a - b), 'servo times never go back');
  assert.equal(o.stopped, ctx.currentTime + 2.05);
  for (const k of ['dash', 'blink', 'cloak', 'jam', 'mend', 'other']) {
    assert.ok(made(() => airframe.move({ x: 0, y: 0, z: 50 }, k, true)).length > 0);
    assert.ok(made(() => airframe.move({ x: 0, y: 0, z: 50 }, k, false)).some((n) => n.kind === 'panner'));
  }
  assert.doesNotThrow(() => {
    for (const f of Object.values(sfx)) { f(undefined, NaN); f({ x: 'a' }, Infinity); f(null, -1); }
  });
});

test('idle frames allocate nothing', () => {
  const s = { ...S0, speed: 200, thr: 0.7, cockpit: true, seek: 1, warn: 'msl',
    foes: [{ d: 300, vr: 20, x: 1, y: 2, z: 3, v: { pitch: 1 } }] };
  // The fake keeps every event; measure with a graph that forgets them.
  const { V, B } = graph();
  const walk = (o, seen = new Set()) => {
    if (!o || typeof o !== 'object' || seen.has(o)) return;
    seen.add(o);
    if (Array.isArray(o.events)) { o.setTargetAtTime = () => o; o.setValueAtTime = () => o; }
    for (const v of Object.values(o)) walk(v, seen);
  };
  walk(V); walk(B);
  for (let i = 0; i < 2000; i++) updateAudio(1 / 60, s);
  // A frame that allocates grows the heap in every window; the optimiser's own late
  // work on a loaded machine lands in one window only.
  let grown = Infinity;
  for (let w = 0; w < 3 && grown >= 128 * 1024; w++) {
    const h0 = used();
    for (let i = 0; i < 20000; i++) updateAudio(1 / 60, s);
    grown = Math.min(grown, used() - h0);
  }
  assert.ok(grown < 128 * 1024, `heap grew ${grown} bytes over 20,000 frames, in each of three windows`);
});
