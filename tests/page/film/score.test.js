// The film score without a browser: the sections a film is rendered in, what each act,
// held breath and blow writes, the finishing chain on plain samples, the composer on a
// fake offline context (sections, cancelling), and the player's sync on a fake clock.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { FakeContext } from '../audio/fake.js';
import { HARM, THEME, RISE, compose, Player, RATE } from '../../../page/scripts/film/score.js';
import { write, sections, cues, breaths, blowsOf, lengthOf, inSection, hz } from '../../../page/scripts/film/score-plan.js';
import { finisher } from '../../../page/scripts/film/score-finish.js';
import { scoreFilm, BEAT } from '../../browser/pages/score-film.js';

const near = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} not within ${e} of ${b}`);
const K = 38;
const kinds = (list) => [...new Set(list.map((n) => n.k))].sort();
const within = (notes, a, b) => notes.filter((n) => n.t >= a - 1e-9 && n.t < b - 1e-9);
// The fixture's music alone: no blows, no held breaths.
const plain = (over = {}) => {
  const f = scoreFilm(over);
  f.blows = [];
  for (const s of f.shots) delete s.hold;
  return f;
};

describe('the written score', () => {
  test('the tables', () => {
    assert.deepEqual(HARM.epic.map(([r, q]) => r + q), ['0m', '5m', '8M', '7M']);
    assert.equal(THEME.reduce((s, [, b]) => s + b, 0), 16);
    for (let i = 1; i < RISE.length; i++) assert.ok(RISE[i] >= RISE[i - 1]);
  });

  test('sections every 9 s up to the film\'s end; the recording 3 s longer', () => {
    const cases = [[30, [0, 9, 18, 27], 33], [9, [0], 12], [9.01, [0, 9], 12.01], [60, [0, 9, 18, 27, 36, 45, 54], 63],
      [0, [], 0], [-4, [], 0], [NaN, [], 0], [1e9, null, 603]];
    for (const [len, want, total] of cases) {
      const W = write(scoreFilm({ len }));
      if (want) assert.deepEqual(sections(lengthOf({ len })), want, `len ${len}`);
      near(W.total, total, 1e-9, `recording of a ${len} s film`);
    }
  });

  test('cues join consecutive shots of one act', () => {
    const c = cues(scoreFilm());
    assert.deepEqual(c.map((x) => x.act), ['open', 'rise', 'turn', 'climb', 'climax', 'hit', 'after', 'end']);
    const climb = c[3];
    near(climb.at, 18 * BEAT, 1e-9, 'the climb starts');
    near(climb.len, 6 * BEAT, 1e-9, 'two shots long');
  });

  test('each act writes its own instruments, inside its cue', () => {
    const f = plain(), W = write(f);
    const want = {
      open: ['bow', 'piano'], rise: ['bow', 'spic', 'taiko'], turn: ['bow', 'horn', 'taiko'],
      climb: ['bow', 'horn', 'spic', 'taiko'], climax: ['bow', 'riser', 'spic', 'taiko'], hit: [],
      after: ['bow', 'choir'], end: ['bow', 'piano'],
    };
    for (const c of cues(f)) assert.deepEqual(kinds(within(W.notes, c.at, c.at + c.len)), want[c.act], c.act);
    // Nothing starts past the film's end.
    assert.ok(W.notes.every((n) => n.t >= 0 && n.t < f.len));
  });

  test('bars: the chord by mood, a taiko on each bar of the rise, the turn\'s horn falling a step a bar', () => {
    const f = plain(), W = write(f), c = cues(f);
    const rise = c[1];
    const drums = within(W.notes, rise.at, rise.at + rise.len).filter((n) => n.k === 'taiko').map((n) => n.t - rise.at);
    assert.deepEqual(drums.map((t) => Math.round(t / BEAT)), [0, 4], 'six beats are two bars');
    const turn = c[2];
    const horns = within(W.notes, turn.at, turn.at + turn.len).filter((n) => n.k === 'horn');
    assert.deepEqual(horns.map((n) => n.n), [K - 5]);
    near(horns[0].d, 0.7 * 4 * BEAT, 1e-9, 'the horn holds 0.7 of the bar');
    // The open's lowest bow is the bar's root: dark goes 0, 8 (less 12), 3, 10 (less 12).
    for (const [mood, roots] of [['dark', [0, -4]], ['epic', [0, 5]], ['hope', [3, -2]], ['nonsense', [0, -4]]]) {
      const g = plain({ mode: mood }), o = cues(g)[0];
      const bows = within(write(g).notes, o.at, o.at + o.len).filter((n) => n.k === 'bow');
      const low = [0, 1].map((bar) => Math.min(...bows.filter((n) => Math.abs(n.t - o.at - bar * 4 * BEAT) < 1e-9).map((n) => n.n)));
      assert.deepEqual(low.map((n) => n - K), roots, mood);
    }
  });

  test('the end: the key\'s own chord held on, the theme on the piano ending 2.5 beats early', () => {
    for (const [mood, third] of [['hope', 4], ['epic', 4], ['dark', 3], ['loss', 3]]) {
      const f = plain({ mode: mood }), e = cues(f)[7], W = write(f);
      const bows = within(W.notes, e.at, e.at + e.len).filter((n) => n.k === 'bow');
      assert.deepEqual(bows.map((n) => n.n - K), [0, 7, 24 + third], mood);
      for (const b of bows) near(b.d, e.len + 1.6, 1e-9, 'held 1.6 s longer');
      const chord = within(W.notes, e.at, e.at + 0.5).filter((n) => n.k === 'piano' && n.v === 0.95);
      assert.deepEqual(chord.map((n) => [n.n - K - 12, Math.round((n.t - e.at) / 0.012)]), [[0, 0], [7, 7], [12 + third, 12 + third], [24, 24]]);
      const tune = W.notes.filter((n) => n.k === 'piano' && n.v === 1.15);
      assert.ok(tune.length >= 1 && tune.every((n) => n.t < e.at + e.len - 2.5 * BEAT), 'theme inside the cue');
      assert.deepEqual(tune.map((n) => n.n - K - 36), THEME.slice(0, tune.length).map(([s]) => s));
    }
  });

  test('a held breath: the high note up to the hit, the heartbeat going back from it, a riser into it', () => {
    const f = scoreFilm(); f.blows = [];
    const [[a, b]] = breaths(f);
    const hold = f.shots.find((s) => s.hold);
    near(b, hold.at + 4 * BEAT, 1e-9, 'ends on the hit');
    near(a, b - 2.2 * BEAT, 1e-9, 'starts 2.2 beats before');
    const W = write(f), inside = within(W.notes, a, b);
    const high = inside.filter((n) => n.k === 'bow' && n.n === K + 48);
    assert.equal(high.length, 1);
    near(high[0].t + high[0].d, b - 0.05, 1e-9, 'high note ends');
    const beats = inside.filter((n) => n.k === 'taiko').map((n) => [Math.round((b - n.t) * 100) / 100, n.hz]);
    assert.deepEqual(beats, [[0.95, 40], [0.71, 38]]);
    const r = inside.filter((n) => n.k === 'riser');
    assert.equal(r.length, 1);
    near(r[0].t, b - 0.42, 1e-9, 'riser');
    // Shots not held, or held with no hit, hold no breath.
    assert.equal(breaths(plain()).length, 0);
    assert.equal(breaths({ bpm: 84, shots: [{ act: 'hit', at: 0, d: 4, hold: true }] }).length, 0);
  });

  test('blows: more of the orchestra the higher the level, each louder, higher and longer', () => {
    const at = 5;
    const table = [
      [1, false, ['riser', 'taiko']],
      [2, false, ['braam', 'riser', 'taiko']],
      [3, false, ['braam', 'horn', 'riser', 'steel', 'sub', 'taiko']],
      [3, true, ['braam', 'horn', 'steel', 'sub', 'taiko']],
      [5, true, ['braam', 'choir', 'horn', 'steel', 'sub', 'taiko']],
      [7, true, ['bow', 'braam', 'choir', 'horn', 'steel', 'sub', 'taiko']],
    ];
    let last = null;
    for (const [lv, big, want] of table) {
      const W = write({ bpm: 84, key: 0, mode: 'dark', len: 20, shots: [], blows: [{ at, lv, big }] });
      assert.deepEqual(kinds(W.notes), want, `level ${lv}${big ? ' big' : ''}`);
      const braam = W.notes.find((n) => n.k === 'braam');
      if (braam && last) assert.ok(braam.v >= last.v && braam.d >= last.d && braam.n >= last.n, `level ${lv} no less than before`);
      if (braam) last = braam;
    }
    const top = write({ bpm: 84, len: 20, shots: [], blows: [{ at, lv: 7, big: true }] }).notes;
    assert.equal(top.filter((n) => n.k === 'bow').length, 6);
    assert.deepEqual(top.filter((n) => n.k === 'taiko' && n.t > at).map((n) => Math.round((n.t - at) / BEAT * 2) / 2), [1, 1.5, 2, 3, 4]);
    // Levels out of range are held to 0..7; nonsense is no blow.
    assert.deepEqual(blowsOf({ blows: [{ at: 1, lv: 12 }, { at: 0, lv: -3 }, { at: NaN, lv: 2 }, null] }).map((b) => b.lv), [0, 7]);
  });

  test('the same seed writes the same notes; another seed other ones', () => {
    const a = write(scoreFilm()), b = write(scoreFilm()), c = write(scoreFilm({ seed: 99 }));
    assert.deepEqual(a.notes, b.notes);
    assert.notDeepEqual(a.notes.map((n) => n.cents), c.notes.map((n) => n.cents));
  });

  test('a section plays the notes starting inside it, each once', () => {
    const W = write(scoreFilm());
    const per = sections(W.len).map((s) => inSection(W.notes, s));
    assert.equal(per.reduce((s, l) => s + l.length, 0), W.notes.length);
    assert.ok(per.every((l) => l.length > 0));
    near(hz(69), 440, 1e-9, 'A');
  });
});

describe('the finishing chain', () => {
  const SR = 8000;
  const tone = (secs, a) => {
    const n = secs * SR, L = new Float32Array(n);
    for (let i = 0; i < n; i++) L[i] = a * Math.sin(2 * Math.PI * 220 * i / SR);
    return L;
  };
  const rms = (d, a, b) => { let s = 0; const i0 = a * SR, i1 = b * SR; for (let i = i0; i < i1; i++) s += d[i] * d[i]; return Math.sqrt(s / (i1 - i0)); };

  test('a held breath falls to 0.3 of the level around it and comes back; the end fades to nothing', () => {
    const L = tone(10, 0.1), R = L.slice();
    const F = finisher([[3, 5]], [], SR, L.length);
    F.run(L, R, 0, 4 * SR); // in two stretches, as sections finish
    F.run(L, R, 4 * SR, L.length);
    const around = rms(L, 1, 3);
    near(rms(L, 3.6, 5) / around, 0.3, 0.03, 'inside the breath');
    near(rms(L, 5.5, 7.5) / around, 1, 0.02, 'after it');
    assert.ok(rms(L, 9.9, 10) < 0.05 * around, 'faded out');
    assert.ok(Math.abs(L[L.length - 1]) < 1e-3);
  });

  test('levelling: a loud passage is brought down, a blow swells it back up', () => {
    const quiet = tone(4, 0.1), loud = tone(4, 0.8);
    const run = (d, blows) => { const r = d.slice(), l = d.slice(); finisher([], blows, SR, 100 * SR).run(l, r, 0, d.length); return l; };
    const gainQ = rms(run(quiet, []), 1, 2) / 0.0707, gainL = rms(run(loud, []), 1, 2) / 0.566;
    assert.ok(gainL < 0.6 * gainQ, `loud ${gainL} against quiet ${gainQ}`);
    const pushed = rms(run(quiet, [{ at: 0.5, lv: 7 }]), 1, 2) / 0.0707;
    assert.ok(pushed > 1.5 * gainQ, `a blow of 7: ${pushed} against ${gainQ}`);
    for (const v of run(tone(1, 50), [])) assert.ok(Math.abs(v) <= 1);
  });
});

// An offline context in Node: the fake graph, suspends run in time order, the render
// an empty buffer. Every context made is kept, with the starts its sources got.
class Off extends FakeContext {
  constructor(ch, len, sr) {
    super(sr);
    this.ch = ch; this.len = len; this.waits = [];
    Off.made.push(this);
  }
  suspend(t) { return new Promise((ok) => this.waits.push([t, ok])); }
  resume() { if (this.go) this.go(); return Promise.resolve(); }
  async startRendering() {
    if (Off.hold) await Off.hold;
    this.waits.sort((a, b) => a[0] - b[0]);
    for (const [t, ok] of this.waits) {
      this.currentTime = t;
      const back = new Promise((r) => { this.go = r; });
      ok();
      await back;
    }
    return this.createBuffer(this.ch, this.len, this.sampleRate);
  }
}
Off.made = [];

describe('the composer on a fake offline context', () => {
  test('one context per section, 17 s or to the recording\'s end; each part tells how much is ready', async () => {
    Off.made = [];
    const parts = [];
    const buf = await compose(scoreFilm(), (b, ready) => parts.push([ready, b.length]), RATE, { Off });
    assert.deepEqual(Off.made.map((c) => c.len / RATE), [17, 17, 15, 6]);
    assert.deepEqual(parts.map(([r]) => Math.round(r * 1000) / 1000), [9, 18, 27, 33]);
    assert.ok(parts.every(([, n]) => n === 33 * RATE) && buf.length === 33 * RATE);
    // Every note made in a section starts inside its 9 s, and at its own time.
    for (const C of Off.made) {
      for (const n of C.nodes) if (n.started) assert.ok(n.started.when >= 0 && n.started.when < 9, `start at ${n.started.when}`);
    }
    const W = write(scoreFilm());
    const made = Off.made.reduce((s, C) => s + C.nodes.filter((n) => n.kind === 'osc' && n.started && n.frequency.value < 20).length, 0);
    assert.equal(made, 4 * Off.made.length, 'four vibratos a section');
    assert.ok(W.notes.length > 100);
  });

  test('a hostile film composes without a throw or a bad number reaching the graph', async () => {
    const cases = [
      { bpm: 1e9, key: 1e9, seed: NaN, mode: '__proto__', len: 20 },
      { bpm: -5, key: NaN, seed: -7, mode: 'constructor', len: 20, blows: [{ at: 3, lv: 99, big: true }, { at: 1e12, lv: 3 }] },
      { len: 12, shots: [{ act: 'climax', at: 0, d: 1e9 }, { act: 'hit', at: NaN, d: 2, hold: true, hit: 4 }, { act: 'after', at: 5, d: -1 }, null, 7] },
      { len: 40, shots: [{ act: 'open', at: 1e11, d: 5 }, { act: 'end', at: 30, d: 1e6 }], blows: 'none' },
    ];
    for (const over of cases) {
      Off.made = [];
      const film = Object.assign(scoreFilm(), over);
      const buf = await compose(film, null, RATE, { Off });
      assert.ok(buf && buf.length > 0, JSON.stringify(over));
      assert.ok(Off.made.length <= 5, `${Off.made.length} sections`);
    }
  });

  test('nothing to render: no offline rendering, or no length, gives no score', async () => {
    assert.equal(await compose(scoreFilm()), null, 'Node has no offline context');
    assert.equal(await compose(scoreFilm({ len: 0 }), null, RATE, { Off }), null);
    assert.equal(await compose(null, null, RATE, { Off }), null);
  });

  test('stopping the player cancels the sections still to come', async () => {
    Off.made = [];
    let release;
    Off.hold = new Promise((r) => { release = r; });
    const p = new Player(scoreFilm(), { make: (film, part, rate, o) => compose(film, part, rate, Object.assign({ Off }, o)), sound: () => null });
    assert.equal(Off.made.length, 1, 'the first section is rendering');
    p.stop();
    release();
    Off.hold = null;
    assert.equal(await p.done, null);
    assert.equal(Off.made.length, 1, 'no section after the stop');
    assert.equal(p.buf, null, 'the part finished after the stop is not taken');
  });

  test('without offline rendering, or when composing fails, the film plays silent', async () => {
    const warn = console.warn;
    const said = [];
    console.warn = (...a) => said.push(a.join(' '));
    try {
      const none = new Player(scoreFilm());
      assert.equal(await none.done, null);
      none.sync(1, true); none.play(2, true, 0.016); none.seek(0); none.fade(0.5); none.dispose();
      const bad = new Player(scoreFilm(), { make: () => { throw new Error('boom'); } });
      assert.equal(await bad.done, null);
      const worse = new Player(scoreFilm(), { make: async () => { throw new Error('later'); } });
      assert.equal(await worse.done, null);
      assert.equal(said.filter((s) => s.startsWith('no score for this film')).length, 2);
    } finally { console.warn = warn; }
  });
});

// The player on a fake clock: a recording of 40 s of which `ready` seconds are done.
function rig(ready = 1e9, len = 40) {
  const C = new FakeContext(RATE);
  const mu = C.createGain();
  const rec = C.createBuffer(2, len * RATE, RATE);
  let part = null;
  const p = new Player({ len: len - 3 }, { sound: () => ({ C, mu }), make: (film, take) => { part = take; return new Promise(() => {}); } });
  if (ready) part(rec, ready);
  return { C, p, part, rec, sources: () => C.nodes.filter((n) => n.kind === 'source') };
}

describe('the player in step with the film', () => {
  test('nothing before the first part; then a source at the film time, fading in over 50 ms', () => {
    const { C, p, part, rec, sources } = rig(0);
    p.sync(2, true);
    assert.equal(sources().length, 0);
    part(rec, 9);
    C.currentTime = 1;
    p.sync(2, true, 0.8);
    const [s] = sources();
    assert.deepEqual([s.started.when, s.started.offset], [1, 2]);
    const g = s.outs[0].gain.events;
    assert.deepEqual(g, [['value', 0, 1], ['linear', 0.8, 1.05]]);
  });

  test('the rate: the error is film time less position, nudged by 0.6 a second, held to ±3 %', () => {
    const cases = [[0.01, 1], [-0.015, 1], [0.03, 1.018], [0.04, 1.024], [0.1, 1.03], [-0.04, 0.976], [-0.2, 0.97], [0.29, 1.03]];
    for (const [err, rate] of cases) {
      const { C, p } = rig();
      p.sync(5, true);
      C.currentTime += 1 / 60;
      p.sync(5 + 1 / 60 + err, true);
      near(p.rate, rate, 1e-9, `error ${err}`);
      near(p.src.playbackRate.to, rate, 1e-9, `the source's rate at error ${err}`);
    }
  });

  test('off by more than 0.3 s, it starts again at the film time; close to what is ready, it waits', () => {
    const cases = [
      // [film time at the second sync, ready, sources after, offset of the last]
      [5.5, 1e9, 2, 5.5], [4.6, 1e9, 2, 4.6], [5.2, 1e9, 1, 5], [8.95, 9, 1, 5],
    ];
    for (const [t, ready, n, off] of cases) {
      const { C, p, sources } = rig(ready);
      p.sync(5, true);
      C.currentTime = 0.001;
      p.sync(t, true);
      const s = sources();
      assert.equal(s.length, n, `film at ${t}, ${ready} ready`);
      assert.equal(s[s.length - 1].started.offset, off);
      if (n === 2) assert.ok(Number.isFinite(s[0].stopped), 'the old source stops');
    }
    const { C, p, sources } = rig(9);
    C.currentTime = 0;
    p.sync(8.95, true);
    assert.equal(sources().length, 0, 'waits for more music');
  });

  test('a source whose copy runs out is swapped for the longer one shortly before', () => {
    const { C, p, part, rec, sources } = rig(12);
    let t = 5;
    p.sync(t, true);
    const step = () => { C.currentTime += 1 / 60; t += 1 / 60; p.sync(t, true); };
    while (t < 10.6) step();
    assert.equal(sources().length, 1, 'nothing more ready: the copy plays on');
    part(rec, 18);
    step();
    assert.equal(sources().length, 2);
    near(sources()[1].started.offset, t, 1e-9, 'the new copy from the film time');
    while (t < 12) step();
    assert.equal(sources().length, 2);
  });

  test('starting over: the next sync plays from the film time it is given', () => {
    for (const how of ['seek', 'restart']) {
      const { C, p, sources } = rig();
      p.sync(6, true);
      C.currentTime = 0.5;
      if (how === 'seek') p.seek(0); else p.restart();
      assert.ok(Number.isFinite(sources()[0].stopped), `${how}: the old source stops`);
      C.currentTime = 0.6;
      p.sync(0, true);
      assert.equal(sources().length, 2);
      assert.equal(sources()[1].started.offset, 0, how);
    }
  });

  test('paused, the source stops; playing again starts one at the film time', () => {
    const { C, p, sources } = rig();
    p.sync(3, true);
    C.currentTime = 0.5;
    p.sync(3, false);
    assert.ok(Number.isFinite(sources()[0].stopped));
    assert.equal(p.playing, false);
    C.currentTime = 2;
    p.sync(3, true);
    assert.equal(sources().length, 2);
    assert.equal(sources()[1].started.offset, 3);
  });

  test('a film that drops frames: the music follows within 0.3 s, the rate within ±3 %', () => {
    const { C, p, sources } = rig(1e9, 70);
    let t = 0, worst = 0, lo = 1, hi = 1;
    for (let i = 0; i < 60 * 60; i++) {
      // Every 90th frame the machine stalls for up to 0.35 s; the film's clock moves
      // at most 50 ms a frame. Every 40th frame the music's clock runs 15 ms late.
      const dt = i % 90 === 89 ? 0.1 + (i % 7) * 0.04 : 1 / 60;
      C.currentTime += dt + (i % 40 === 0 ? -0.015 : 0);
      t += Math.min(dt, 0.05);
      p.sync(t, true);
      worst = Math.max(worst, Math.abs(t - p.pos));
      lo = Math.min(lo, p.rate); hi = Math.max(hi, p.rate);
    }
    assert.ok(worst <= 0.3, `worst error ${worst}`);
    assert.ok(lo >= 0.97 && hi <= 1.03, `rates ${lo}..${hi}`);
    assert.ok(sources().length < 60, `${sources().length} starts`);
  });

  test('a lagging player speeds up until it has caught up', () => {
    const { C, p } = rig();
    p.sync(0, true);
    let t = 0;
    const errs = [];
    // The music's clock loses 2 % against the film's.
    for (let i = 0; i < 600; i++) {
      C.currentTime += 0.98 / 60;
      t += 1 / 60;
      p.sync(t, true);
      errs.push(t - p.pos);
    }
    assert.ok(p.rate > 1 && p.rate <= 1.03, `rate ${p.rate}`);
    assert.ok(Math.max(...errs) < 0.06, `error ${Math.max(...errs)}`);
  });

  test('stop: the gain falls with a third of the fade, the source ends after twice it, nothing after', () => {
    const { C, p, sources } = rig();
    p.sync(1, true);
    C.currentTime = 2;
    p.stop(0.6);
    const s = sources()[0];
    assert.equal(s.stopped, 3.2);
    const [kind, to, at, k] = s.outs[0].gain.events.at(-1);
    assert.deepEqual([kind, to, at], ['target', 0, 2]);
    near(k, 0.2, 1e-12, 'time constant');
    p.sync(2, true);
    p.play(2.1, true, 0.016);
    assert.equal(sources().length, 1);
  });
});
