// Weapon sounds on a fake audio context: which names play and how, the guards that
// keep a bad value out of an audio parameter, the held loops of the player's weapons
// and the build schedule a rack change sets off.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../../../page/scripts/core/state.js';
import { initAudio, setLevels, audio, graph } from '../../../page/scripts/audio/audio.js';
import { SOUNDS, BUILT, built, play, mixArms, prime } from '../../../page/scripts/arms/sound.js';
import { ARMS } from '../../../page/scripts/arms/index.js';
import { FakeContext } from '../audio/fake.js';

const ctx = new FakeContext(8000);
const made = (fn) => { const n = ctx.nodes.length; fn(); return ctx.since(n); };
const sources = (nodes) => nodes.filter((n) => n.kind === 'source');
const unmuted = () => setLevels({ on: true });
const muted = () => setLevels({ on: false });

// A group as the rack keeps it, with the flags the loops read.
const group = (a, o = {}) => ({ arm: a, left: 10, max: 10, on: false, was: false, spin: 0, charge: 0, heat: 0, cool: 0, ...o });
const byId = (id) => ARMS.find((a) => a.id === id);
function rackOf(gun, store) {
  const groups = store ? [store] : [];
  return { gun, groups, sel: 0, decoys: [], all: () => [gun, ...groups].filter(Boolean) };
}

test('every name the definitions use is a known sound, and only loops are marked as loops', () => {
  for (const a of ARMS) {
    for (const [role, name] of Object.entries(a.sound || {})) assert.ok(SOUNDS.includes(name), `${a.id}: sound.${role} ${name}`);
  }
  for (const name of Object.keys(BUILT)) assert.ok(SOUNDS.includes(name), name);
  assert.deepEqual(Object.keys(BUILT).filter((n) => BUILT[n].loop), ['rotary', 'spin', 'beam', 'charge']);
  assert.deepEqual(Object.keys(BUILT).filter((n) => BUILT[n].pitched), ['spin', 'charge']);
});

test('before the sound starts nothing is built or played and prime answers false', () => {
  S.cam = { position: { x: 0, y: 0, z: 0 } };
  assert.equal(prime(rackOf(group(byId('hornet')))), false);
  assert.doesNotThrow(() => { play('roar', { x: 1, y: 2, z: 3 }); play('roar'); mixArms(true); });
  for (const name of Object.keys(BUILT)) assert.equal(built(name), undefined, name);
});

test('muted: prime answers false, nothing plays and no buffer or loop is made', () => {
  muted();
  initAudio(ctx);
  const hornet = group(byId('hornet'), { on: true, was: true, spin: 1 });
  S.me = { alive: true, arms: rackOf(hornet) };
  const n = made(() => {
    assert.equal(prime(S.me.arms), false);
    for (const name of SOUNDS) { play(name); play(name, { x: 50, y: 0, z: 0 }, 1); }
    mixArms(true);
  });
  assert.deepEqual(n, []);
  for (const name of Object.keys(BUILT)) assert.equal(built(name), undefined, name);
  S.me = null;
});

test('play skips what would put a bad value into the graph, and plays the rest where it belongs', () => {
  unmuted();
  const silent = [
    ['an unknown name', 'zap', undefined, 1],
    ['a name on the prototype', 'constructor', undefined, 1],
    ['none', 'none', undefined, 1],
    ['k NaN', 'roar', undefined, NaN],
    ['k infinite', 'boom', { x: 10, y: 0, z: 0 }, Infinity],
    ['a NaN position', 'roar', { x: NaN, y: 0, z: 0 }, 1],
    ['a position without coordinates', 'boom', {}, 1],
    ['the engine-held cannon loop', 'cannon', undefined, 1],
    ['a held loop fired once', 'rotary', undefined, 1],
  ];
  for (const [what, name, p, k] of silent) assert.deepEqual(made(() => play(name, p, k)), [], what);

  const { B } = graph();
  // In the jet: twice, outside and echo, at the sound's gain × 0.45 and × 0.3.
  const jet = sources(made(() => play('thump', null, 1)));
  assert.equal(jet.length, 2);
  const gains = jet.map((s) => s.outs[0]);
  assert.deepEqual(gains.map((g) => g.outs[0]), [B.ext, B.echo]);
  assert.deepEqual(gains.map((g) => +g.gain.value.toFixed(4)), [1.5 * 0.45, 1.5 * 0.3].map((v) => +v.toFixed(4)));
  for (const s of jet) {
    assert.equal(s.buffer, built('thump'), 'made once, then kept');
    const r = s.playbackRate.value;
    assert.ok(r >= 1 - 0.06 && r <= 1 + 0.06, `rate ${r} within the jitter`);
  }
  assert.equal(sources(made(() => play('thump')))[0].buffer, built('thump'));

  // At a point: k above 1.6 is held there, so 5 and 1.6 sound alike.
  S.cam = { position: { x: 100, y: 50, z: 100 } };
  const at = { x: 100, y: 50, z: 40 };
  const level = (k) => sources(made(() => play('roar', at, k))).map((s) => s.outs[0].gain.value);
  assert.deepEqual(level(5), level(1.6));
  assert.ok(level(1)[0] < level(1.6)[0]);
  const pan = made(() => play('roar', at, 1)).find((n) => n.kind === 'panner');
  assert.deepEqual([pan.positionX.value, pan.positionY.value, pan.positionZ.value], [0, 0, -60], 'relative to the camera');
  // An engine effect: the blast's buffer, nothing built for it.
  assert.equal(sources(made(() => play('boom', at, 1)))[0].buffer, audio().N.boom);
  assert.equal(built('boom'), undefined);
});

test('held loops: spin-up, the rotary past 0.65, the charge, the end note, not live and muted', () => {
  unmuted();
  const { B } = graph();
  const N = audio().N;
  const gun = group(byId('hornet'));
  const rail = group(byId('skewer'));
  S.me = { alive: true, arms: rackOf(gun, null) };
  const frame = (live = true) => { ctx.currentTime += 1 / 60; return made(() => mixArms(live)); };
  const loop = (name) => sources(ctx.nodes).find((s) => s.loop && s.buffer === built(name));
  const gainOf = (name) => loop(name).outs[0].gain;
  const ended = (nodes) => sources(nodes).some((s) => s.buffer === N.tail);

  Object.assign(gun, { on: true, was: true, spin: 0.5 });
  frame();
  assert.ok(loop('spin'), 'the barrels heard spinning');
  assert.equal(loop('rotary'), undefined, 'no shots before the spin reaches 0.65');
  assert.ok(Math.abs(gainOf('spin').to - 0.5 * 0.1) < 1e-9);
  assert.equal(gainOf('spin').k, 0.01, 'rising fast');
  assert.ok(Math.abs(loop('spin').playbackRate.to - (0.25 + 0.95 * 0.5)) < 1e-9);
  const send = loop('spin').outs[0].outs.find((n) => n.kind === 'gain');
  assert.deepEqual([send.gain.value, send.outs[0]], [0.4, B.echo], 'a 0.4 send to the echo');

  Object.assign(gun, { spin: 0.9 });
  frame();
  assert.ok(Math.abs(gainOf('rotary').to - 0.8) < 1e-9);
  // The trigger let go: this frame it fired in the step before, the next it did not.
  Object.assign(gun, { on: false, was: true });
  assert.equal(ended(frame()), false);
  Object.assign(gun, { was: false, spin: 0.3 });
  assert.equal(ended(frame()), true, 'the end note');
  assert.equal(gainOf('rotary').to, 0);
  assert.equal(gainOf('rotary').k, 0.03, 'falling slower');
  assert.equal(ended(frame()), false, 'once');

  S.me.arms = rackOf(rail, null);
  Object.assign(rail, { charge: 0.5 });
  frame();
  assert.ok(Math.abs(gainOf('charge').to - (0.3 + 0.7 * 0.5) * 0.34) < 1e-9);
  assert.ok(Math.abs(loop('charge').playbackRate.to - (0.4 + 1.9 * 0.5)) < 1e-9);
  frame(false);
  assert.equal(gainOf('charge').to, 0, 'not live: every loop fades');
  frame();
  muted();
  frame();
  assert.equal(gainOf('charge').to, 0, 'muted: silent');
  unmuted();

  // A firing gun on a page that stops being live plays no end note.
  S.me.arms = rackOf(gun, null);
  Object.assign(gun, { on: true, was: true, spin: 1 });
  frame();
  Object.assign(gun, { on: false, was: false });
  assert.equal(ended(frame(false)), false);
  S.me = null;
});

test('prime: the rack\'s own sounds from 60 ms every 90 ms, the rest from 3 s every 700 ms, nothing scheduled twice', (t) => {
  unmuted();
  t.mock.timers.enable({ apis: ['setTimeout', 'Date'] });
  let timers = 0;
  const set = globalThis.setTimeout;
  globalThis.setTimeout = (...a) => { timers++; return set(...a); };
  t.after(() => { globalThis.setTimeout = set; });
  const left = () => Object.keys(BUILT).filter((n) => !built(n));
  const before = left();
  // A rail gun and rocket pods: charge, rail, crack, then chuff, burst (thump was built above).
  const rack = rackOf(group(byId('skewer')), group(byId('icicle')));
  assert.equal(prime(rack), true);
  const own = ['charge', 'rail', 'crack', 'chuff', 'burst'].filter((n) => before.includes(n));
  const rest = before.filter((n) => !own.includes(n));
  assert.equal(timers, own.length + rest.length);

  // The same rack again, and a new one needing a slow build: only that one moves up.
  timers = 0;
  assert.equal(prime(rack), true);
  assert.equal(timers, 0, 'pending builds are not scheduled again');
  const hail = rackOf(null, group(byId('hail'))); // fizz
  assert.ok(rest.includes('fizz'));
  assert.equal(prime(hail), true);
  assert.equal(timers, 1);

  const at = (ms) => { t.mock.timers.tick(ms); return before.filter((n) => built(n)); };
  assert.deepEqual(at(59), []);
  assert.deepEqual(at(1), [own[0], 'fizz'].sort((a, b) => before.indexOf(a) - before.indexOf(b)));
  for (let i = 1; i < own.length; i++) {
    at(89);
    assert.equal(built(own[i]), undefined, `${own[i]} not before ${60 + i * 90} ms`);
    at(1);
    assert.ok(built(own[i]), `${own[i]} at ${60 + i * 90} ms`);
  }
  t.mock.timers.tick(3000 - 60 - (own.length - 1) * 90 - 1);
  assert.deepEqual(left().filter((n) => rest.includes(n) && n !== 'fizz'), rest.filter((n) => n !== 'fizz'), 'nothing slow before 3 s');
  rest.forEach((n, j) => {
    t.mock.timers.tick(j ? 700 : 1);
    if (n !== 'fizz') assert.ok(built(n), `${n} at ${3000 + j * 700} ms`);
  });
  assert.deepEqual(left(), []);
  const b = built('fizz');
  timers = 0;
  assert.equal(prime(hail), true);
  assert.equal(timers, 0, 'nothing left to build');
  assert.equal(built('fizz'), b, 'built once, never again');
});
