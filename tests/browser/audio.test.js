// Sound in the browser: the real graph rendered on a 48 kHz offline context with the
// buses tapped to their own channels, the frames run at 60 Hz by suspending the
// render, the radio on a fixture pack, and the committed packs decoded.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';

const near = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} not within ${e} of ${b}`);
const db = (x) => 20 * Math.log10(x);

describe('sound on an offline context', () => {
  let h;
  before(async () => {
    h = await open({ width: 200, height: 100 });
    await h.goto('/test/audio.html');
    await h.until('window.T && T.ready');
  });
  after(() => h && h.close());
  const run = pageCheck(test, () => h);

  run('the mix: bus levels, mute and back, ducking under a call, the cockpit walls', async () => {
    const m = await h.eval(() => T.mix());
    for (const bus of ['out', 'vo', 'mu']) near(m.bus[bus], 0, 0.5, `${bus} against the reference`);
    near(m.bus.outVsVo, -12, 0.5, 'a level of 0.5 is -12 dB');
    assert.ok(db(m.masterMuted / m.masterOn) < -35, `muted: ${db(m.masterMuted / m.masterOn)} dB`);
    near(db(m.masterBack / m.masterOn), 0, 0.5, 'back after unmuting');
    assert.ok(m.backAfter <= 2 / 60 + 0.06, `the master came back ${m.backAfter} s after unmuting`);
    near(db(m.ducked / m.world), -5.2, 0.3, 'the world under a call');
    assert.ok(db(m.cockpit5k / m.outside5k) < -20, `cockpit at 5 kHz: ${db(m.cockpit5k / m.outside5k)} dB`);
  });

  run('a blast 1700 m away is heard 3.5 s later', async () => {
    const b = await h.eval(() => T.blast());
    near(b.heardAt, 3.5, 0.02, 'heard at');
  });

  run('the radio on a fixture pack: click, voice, hiss between words, break-ups, squelch tail, step-on beat', async () => {
    const r = await h.eval(() => T.radio());
    assert.equal(r.before, 0, 'silent before the call');
    assert.ok(r.click > 0.02, `click ${r.click}`);
    assert.ok(r.voice > 0.2, `voice ${r.voice}`);
    assert.ok(r.gap > 0.01 && r.gapTone < 0.05 * r.voice, `hiss between words ${r.gap}, tone ${r.gapTone}`);
    assert.ok(r.squelch > 0.02, `squelch tail ${r.squelch}`);
    assert.ok(r.after < 1e-4, `silent after the close: ${r.after}`);
    assert.equal(r.dropsStrong, 0, 'no break-ups on a strong signal');
    assert.ok(r.dropsWeak >= 1, `break-ups at q 0.3: ${r.dropsWeak}`);
    assert.ok(r.beat > 0.01 && r.beatTone < 0.01, `the beat alone after stepping on: ${r.beat}`);
    assert.ok(r.beatAfter < 1e-4, 'nothing after the beat');
    near(r.strongLen, r.plan.close - r.plan.open + 0.2, 1e-6, 'the answered length');
  });

  run('the committed packs decode, each shift inside the clamp', async () => {
    const p = await h.eval(() => T.packs());
    assert.equal(p.loaded, 10);
    assert.ok(p.has, 'a core phrase is there');
    for (const [pack, s] of Object.entries(p.measured)) {
      // Packs with no phrase yet are silence: nothing to line up.
      if (s === null || Number.isNaN(s)) { assert.equal(p.shifts[pack], 0, pack); continue; }
      assert.ok(s >= -0.02 && s <= 0.12, `${pack}: measured shift ${s}`);
    }
  });

  run('the music: four stereo 15 s layers at 32,000 Hz, each heard; the full mix', async () => {
    const m = await h.eval(async () => {
      const beat = await import('/scripts/take/beat.js');
      const bufs = await beat.make();
      if (!bufs) return null;
      // The mix at full energy: the layers at their levels, then the music's 0.72.
      const FULL = [0.9, 0.7, 2.9, 1.25];
      const n = bufs[0].length, mix = [new Float32Array(n), new Float32Array(n)];
      const layers = bufs.map((b, k) => {
        let sum = 0, bad = 0;
        for (let c = 0; c < b.numberOfChannels; c++) {
          const d = b.getChannelData(c), o = mix[Math.min(c, 1)];
          for (let i = 0; i < d.length; i++) {
            const v = d[i];
            if (!Number.isFinite(v)) { bad++; continue; }
            sum += v * v;
            if (i < n) o[i] += 0.72 * FULL[k] * v;
          }
        }
        return { rate: b.sampleRate, ch: b.numberOfChannels, dur: b.duration, rms: Math.sqrt(sum / (b.length * b.numberOfChannels)), bad };
      });
      // The engine room's bass: in each bar, which of the four roots sounds loudest.
      const e = bufs[0].getChannelData(0), sr = bufs[0].sampleRate, bar = 4 * 60 / 128;
      const amp = (f, a, b) => {
        let re = 0, im = 0;
        for (let i = Math.round(a * sr); i < Math.round(b * sr); i++) { const w = 2 * Math.PI * f * i / sr; re += e[i] * Math.cos(w); im += e[i] * Math.sin(w); }
        return Math.hypot(re, im);
      };
      const hz = (n) => 440 * Math.pow(2, (n - 69) / 12);
      const heard = [];
      for (let b = 0; b < 8; b++) {
        let best = 0, top = -1;
        for (const r of [38, 34, 41, 36]) { const v = amp(hz(r), b * bar + 0.05, (b + 1) * bar - 0.05); if (v > top) { top = v; best = r; } }
        heard.push(best);
      }
      let peak = 0, sum = 0;
      for (const d of mix) for (let i = 0; i < n; i++) { peak = Math.max(peak, Math.abs(d[i])); sum += d[i] * d[i]; }
      return { layers, peak, rms: Math.sqrt(sum / (2 * n)), heard };
    }, null, { timeout: 120000, name: 'music render' });
    assert.ok(m, 'the music rendered (no "no music")');
    assert.equal(m.layers.length, 4);
    for (const [i, l] of m.layers.entries()) {
      assert.equal(l.rate, 32000, `layer ${i} rate`);
      assert.equal(l.ch, 2, `layer ${i} channels`);
      near(l.dur, 15, 1e-6, `layer ${i} length`);
      assert.equal(l.bad, 0, `layer ${i} finite`);
      assert.ok(l.rms > 0.003, `layer ${i} heard: rms ${l.rms}`);
    }
    assert.deepEqual(m.heard, [38, 38, 34, 34, 41, 41, 36, 36], 'the bass root heard in each bar');
    // Into the music bus at full energy: loud, never over full scale.
    assert.ok(m.peak > 0.2 && m.peak < 1, `the full mix peaks at ${m.peak}`);
  });
});
