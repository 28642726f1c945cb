// The replay on the headless world: a recorded fight with real kills re-flown, the
// reel, the shot lists by kind, the speeds, the cameras, starting and stopping through
// the fade, hostile rows from squad friends, and what dispose leaves behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fight, clip, ctx, hostile, finite, C, key } from './fight.js';
import { S, rec } from '../../../page/scripts/core/state.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { shift } from '../../../page/scripts/sim/step.js';
import { arm } from '../../../page/scripts/arms/index.js';
import { Replay } from '../../../page/scripts/features/replay-director.js';
import { HOW, startReplay, stopReplay } from '../../../page/scripts/features/replays.js';
import { NAMES, NEED, ON_IT, ON_HIM, rate } from '../../../page/scripts/features/replay-cameras.js';
import { script } from '../../../page/scripts/features/replay-shots.js';
import { take } from '../../../page/scripts/film/journal.js';
import { ribbonCounts, FADE } from '../../../page/scripts/arms/look-trails.js';

const DT = 1 / 60;
let answers = { film: undefined };
let over = 0;
plug({ id: 'replay-test', ask: { film: () => answers.film, filmOver: () => { over++; } } });

// One fight for the tests that only read its clips: [gun, missile] by kill time.
let shared = null;
const clips = () => {
  if (!shared) { const c = fight(); shared = c.slice().sort((a, b) => a.t - b.t); }
  return shared;
};

// Plays a replay to its end (or n frames); each(rep, r, before) after every step.
function play(rep, each, n = 20000) {
  let i = 0;
  for (; i < n && !rep.done; i++) {
    const before = { name: rep.name, d: rep.T - rep.kill, age: rep.age, n: rep.n };
    const r = rep.step(DT);
    if (each) each(rep, r, before);
  }
  return i;
}

// The errors the page reports while fn runs.
function errors(fn) {
  const was = console.error, seen = [];
  console.error = (...a) => { seen.push(a.map(String).join(' ')); };
  try { fn(); } finally { console.error = was; }
  return seen;
}

test('HOW: the caption of every damage kind, and nothing for names that are no kind', () => {
  assert.deepEqual({ ...HOW }, {
    gun: 'Cannon', missile: 'Missile', blast: 'Blast', beam: 'Beam', emp: 'Pulse', fire: 'Fire',
    avalanche: 'Avalanche', crash: 'Flew into the mountain',
  });
  for (const k of ['__proto__', 'constructor', 'toString']) assert.equal(HOW[k], undefined, k);
});

test('the recorded fight: a gun kill and a missile kill by the player, each with its frames and events', () => {
  const [gun, msl] = clips();
  assert.deepEqual([gun.how, gun.by, gun.arm, msl.how, msl.by, msl.arm], ['gun', 'me', 'cannon', 'missile', 'me', 'heat']);
  assert.ok(gun.f.length > 300 && msl.f.length > 300);
  assert.ok(gun.e.some((e) => e.k === 'gun' && e.by === 'me' && Number.isInteger(e.a)), 'tracer rounds carry a and by');
  const r = new Replay([msl], rec, ctx());
  assert.equal(r.mun && r.mun.id, msl.mid, 'the missile that did it');
  assert.ok(r.mun.launch < msl.t - 1 && r.mun.launch > msl.t - 8);
  r.dispose();
  const g = new Replay([gun], rec, ctx());
  assert.ok(g.rd, 'a round to ride along');
  assert.ok(g.rd.t > gun.t - 1.6 && g.rd.t < gun.t - 0.12);
  g.dispose();
});

test('the reel: of four clips three play, in reverse, best last, with their captions', () => {
  const [gun, msl] = clips();
  const four = [clip(gun, { score: 4 }), clip(msl, { score: 3 }), clip(gun, { score: 2 }), clip(msl, { score: 1 })];
  const r = new Replay(four, rec, ctx());
  const seen = [], texts = [];
  play(r, (rep) => { if (rep.cut && seen[seen.length - 1] !== rep.c) { seen.push(rep.c); texts.push(rep.caption); } });
  assert.deepEqual(seen.map((c) => c.score), [2, 3, 4]);
  assert.deepEqual(texts, ['1 of 3   Cannon: you', '2 of 3   Kestrel: you', '3 of 3   Cannon: you']);
  r.dispose();
});

test('a victim with no recorded state is skipped; a reel of only such clips is done at once', () => {
  const [gun, msl] = clips();
  const none = [clip(gun, { vic: undefined }), clip(msl, { vic: 'nobody' }), clip(gun, { t: NaN })];
  const r = new Replay(none, rec, ctx());
  assert.equal(r.done, true);
  assert.equal(r.step(DT), 0);
  r.dispose();
  const mixed = new Replay([clip(msl), clip(gun, { vic: 'nobody' })], rec, ctx());
  const played = new Set();
  play(mixed, (rep) => played.add(rep.c));
  assert.deepEqual([...played].map((c) => c.how), ['missile']);
  mixed.dispose();
});

// A shot list for a stub replay: kill at 0, frames from −13 s to +5 s.
const plan = (o) => script({ withS: true, W: null, how: 'gun', last: true, low: false, L: null, beam: null, ride: null,
  t0: -13, t1: 5, ...o });
const within = (l, set) => l.every(([n]) => set.includes(n));

test('shot lists by kind: names from their sets, windows as stated, none under 0.15 s, two different endings', () => {
  const ENDS = ['fall', 'through', 'wide', 'ground', 'hero'];
  const cannon = arm('cannon'), heat = arm('heat'), beam = arm('sunlance'), rail = arm('skewer');
  const rows = [
    // [case, stub, shots before the ending, first names, windows of the first shots]
    ['gun with a round', { W: cannon, ride: -0.5 }, 4, [cannon.film.launch, cannon.film.ride, ['round', 'vtail', 'side'], cannon.film.hit],
      [[-3.6, -2.1], [-2.1, -0.5], [-0.5, 0.004], [-0.05, 0.5]]],
    ['gun without a round', { W: cannon }, 3, [cannon.film.launch, cannon.film.ride, cannon.film.hit], [[-3.6, -2.1], [-2.1, -0.3], [-0.05, 0.5]]],
    ['gun, not last', { W: cannon, last: false }, 2, [cannon.film.ride, cannon.film.hit], [[-1.5, -0.3], [-0.05, 0.5]]],
    ['blast', { how: 'blast' }, 3, [['wing', 'flyby', 'orbitS'], ['tele', 'shoulder', 'vfront'], ['bullet', 'side', 'under']],
      [[-3.4, -2], [-2, -0.35], [-0.35, 0.5]]],
    ['blast low, not last', { how: 'blast', low: true, last: false }, 2, [['ground', 'shoulder', 'vfront'], ['bullet', 'side', 'under']],
      [[-1.6, -0.35], [-0.35, 0.5]]],
    ['beam', { W: beam, how: 'beam', beam: -2 }, 4, [beam.film.launch, beam.film.ride, beam.film.hit, ['vfront', 'under']],
      [[-3.2, -2.05], [-2.05, -0.3], [-0.3, 0.6], [-0.12, 0.35]]],
    ['rail, not last', { W: rail, how: 'gun', beam: -0.9, last: false }, 2, [rail.film.ride, rail.film.hit], [[-1.3, -0.3], [-0.3, 0.45]]],
    ['avalanche', { how: 'avalanche' }, 3, [['tele'], ['vtail', 'vfront'], ['ground']], [[-4.6, -3], [-3, -1.4], [-1.4, 0.5]]],
    ['crash', { how: 'crash' }, 3, [['tele', 'flyby'], ['vtail', 'vfront'], ['ground']], [[-3, -1.2], [-1.2, -0.25], [-0.25, 0.6]]],
  ];
  for (let seed = 1; seed <= 20; seed++) {
    setRandom(seeded(seed));
    for (const [name, o, n, sets, wins] of rows) {
      const l = plan(o);
      const at = `${name}, seed ${seed}: ${JSON.stringify(l)}`;
      assert.ok(l.every(([, a, b]) => b - a > 0.15 && a >= -12.9), at);
      const head = l.slice(0, n);
      head.forEach(([s], i) => assert.ok(sets[i].includes(s), `${at}: shot ${i}`));
      head.forEach(([, a, b], i) => assert.deepEqual([a, b].map((x) => Math.round(x * 1000) / 1000), wins[i], `${at}: window ${i}`));
      const ends = l.slice(n);
      if (o.last === false) assert.equal(ends.length, 0, at);
      else {
        assert.equal(ends.length, 2, at);
        assert.ok(within(ends, ENDS) && ends[0][0] !== ends[1][0], at);
        assert.deepEqual(ends.map(([, a, b]) => [a, b]), [[0.5, 2.1], [2.1, 4.4]], at);
      }
    }
  }
});

test('shot lists with a munition: launch, a ride split 40 to 60 % on it then on him, the hit; smash then bullet', () => {
  const heat = arm('heat');
  for (let seed = 1; seed <= 30; seed++) {
    setRandom(seeded(seed));
    const l = plan({ W: heat, how: 'missile', L: -5 });
    const at = `seed ${seed}: ${JSON.stringify(l)}`;
    const [launch, a, b, hit] = l;
    assert.ok(heat.film.launch.includes(launch[0]), at);
    if (launch[0] === 'rail') assert.deepEqual([launch[1], launch[2]], [-5.35, -4.25], at);
    else assert.deepEqual([launch[1], launch[2]], [-6.5, -4.5], at);
    assert.ok(ON_IT.includes(a[0]) && ON_HIM.includes(b[0]), at);
    assert.equal(a[1], -3.4);
    assert.ok(a[2] === b[1] && b[2] === -0.34, at);
    const k = (a[2] + 3.4) / (3.06);
    assert.ok(k >= 0.4 - 1e-9 && k <= 0.6 + 1e-9, at);
    if (hit[0] === 'smash') assert.deepEqual([hit, l[4]], [['smash', -0.34, 0.004], ['bullet', -0.1, 0.5]], at);
    else assert.deepEqual(hit, [hit[0], -0.34, 0.55], at);
  }
  // A short ride is one camera; a clip whose first frame is late loses the early shots.
  setRandom(seeded(3));
  const short = plan({ W: heat, how: 'missile', L: -1.5, last: false });
  assert.deepEqual(short[0].slice(1), [-0.95, -0.34]);
  const late = plan({ W: heat, how: 'missile', L: -5, t0: -1 });
  assert.ok(late.every(([, a]) => a >= -0.9), JSON.stringify(late));
});

test('over 50 seeds no camera that needs a shooter is chosen without one, though the cannon asks for them', () => {
  const cannon = arm('cannon');
  const only = { film: { launch: ['wing', 'nose'], ride: ['guncam', 'shoulder'], hit: ['through'] } };
  for (let seed = 1; seed <= 50; seed++) {
    setRandom(seeded(seed));
    for (const [W, how] of [[cannon, 'gun'], [only, 'gun'], [arm('heat'), 'missile'], [arm('sunlance'), 'beam'], [null, 'blast']]) {
      const l = plan({ withS: false, W, how, ride: -0.6, L: how === 'missile' ? -4 : null, beam: how === 'beam' ? -1.5 : null });
      assert.ok(l.length >= 3, JSON.stringify(l));
      assert.ok(l.every(([n]) => !NEED.includes(n)), `seed ${seed}, ${how}: ${JSON.stringify(l)}`);
    }
  }
  // The same in a replay of the real gun clip told there is no shooter.
  const [gun] = clips();
  for (let seed = 1; seed <= 10; seed++) {
    setRandom(seeded(seed));
    const r = new Replay([clip(gun, { by: -99 })], rec, ctx());
    assert.equal(r.withS, false);
    assert.ok(r.shots.every(([n]) => !NEED.includes(n) && NAMES.includes(n)), JSON.stringify(r.shots));
    r.dispose();
  }
});

test('speeds: each step flies dt times the speed of its shot, as the table says', () => {
  const rows = [
    // [shot, d, age, speed]
    ['rail', -2, 0.5, 0.45], ['rail', -2, 0.8, 0.8], ['round', -0.5, 0, 0.5], ['round', 0, 0, 0.16],
    ['smash', -0.5, 0, 1], ['smash', 0, 0, 0.3], ['drop', 0, 0.5, 0.5], ['swarmout', 0, 1, 0.85], ['beamline', 0, 0, 0.7],
    ['bullet', -0.5, 0, 0.8], ['bullet', -0.09, 0, 0.1], ['bullet', -0.05, 0, 0.026], ['bullet', -0.01, 0, 0.45 * 0.026],
    ['bullet', 0.01, 0, 0.026], ['side', 0.01, 0, 0.042], ['under', 0.16, 0, 0.16], ['burst', 0.5, 0, 0.55],
    ['side', 0.015, 0, 0.042], ['ground', 0, 0, 0.4], ['ground', 1, 0, 1], ['through', 0, 0, 0.7], ['fall', 3, 0, 0.75],
    ['guncam', -1, 0, 0.8], ['wing', -3, 0, 1], ['tele', 0, 0, 1],
  ];
  for (const [n, d, a, k] of rows) assert.ok(Math.abs(rate(n, d, a) - k) < 1e-9, `${n} at ${d}: ${rate(n, d, a)}`);
  const [gun, msl] = clips();
  const r = new Replay([msl, gun], rec, ctx());
  const names = new Set();
  play(r, (rep, got, b) => {
    if (rep.n !== b.n) return;
    const want = DT * rate(b.name, b.d, b.age);
    assert.ok(Math.abs(got - want) < 1e-12, `${b.name} at ${b.d}: ${got / DT} for ${want / DT}`);
    names.add(b.name);
  });
  assert.ok(names.size >= 6, [...names].join(' '));
  r.dispose();
});

test('cameras: every frame finite, 2 m over the ground at least, focus and field of view sound', () => {
  const [gun, msl] = clips();
  for (let seed = 1; seed <= 4; seed++) {
    setRandom(seeded(seed));
    const r = new Replay([gun, msl], rec, ctx());
    const cam = S.cam;
    play(r, (rep) => {
      if (rep.done) return;
      const at = `${rep.name} at ${rep.T - rep.kill}`;
      assert.ok(finite(cam.position) && Number.isFinite(cam.quaternion.w) && Number.isFinite(cam.fov), at);
      assert.ok(cam.position.y >= groundH(cam.position.x, cam.position.z) + 2 - 1e-6, at);
      assert.ok(rep.foc >= 1.5 && Number.isFinite(rep.foc) && rep.focus && rep.focus.pos, at);
      assert.ok(cam.fov >= 3.5 && cam.fov <= 74, at);
    });
    r.dispose();
  }
});

test('every one of the 31 cameras places itself finitely, with and without a munition and a shooter', () => {
  const [gun, msl] = clips();
  for (const c of [msl, gun, clip(gun, { by: -99 })]) {
    const r = new Replay([c], rec, ctx());
    for (const name of NAMES) {
      for (const d of [-0.6, 0.3]) {
        r.shot = [name, d, d + 1]; r.name = name; r.age = 0; r.seek(r.kill + d); r.plan(name);
        for (let i = 0; i < 20; i++) {
          r.world(DT * 0.5); r.age += DT; r.camera(DT);
          assert.ok(finite(S.cam.position) && Number.isFinite(S.cam.quaternion.x + S.cam.quaternion.w), `${name} at ${d}`);
        }
      }
    }
    r.dispose();
  }
});

test('recorded positions stay continuous across a world re-centring in the fight', () => {
  // The tile shift falls in the middle of the gun clip.
  C.fresh({ seed: 5 });
  S.mode = 'play';
  const me = C.addMe({ x: 0, y: 3200, z: 0, h: 0, sp: 250 });
  const foe = C.drone({ foe: true, id: 21, body: 'talon', x: 0, y: 3200, z: -520, h: 0, sp: 200 });
  C.answers.target = () => null;
  C.run(3);
  shift(0, 20000);
  C.run(1);
  key.Space = true;
  C.until(() => !foe.alive, 8);
  delete key.Space;
  C.until(() => rec.ready(), 7);
  assert.equal(rec.clips.length, 1);
  assert.ok(rec.oz === 20000 && me.pos.z < -20000, 'the world moved');
  const r = new Replay(rec.clips, rec, ctx());
  r.seek(r.F[0].t + 0.2);
  const v = r.a.get(21), was = v.pos.clone();
  let most = 0;
  for (let i = 0; i < 300 && r.T < r.kill - 0.1; i++) {
    r.world(DT);
    most = Math.max(most, v.pos.distanceTo(was));
    was.copy(v.pos);
  }
  assert.ok(most < 210 * DT * 1.5, `the bandit moved at most ${most} m a frame`);
  assert.ok(Math.abs(v.pos.z - foe.pos.z) < 2000, 'in the world as it is now');
  r.dispose();
});

// A flight in play with real clips ready, the replay asked to start.
function ready() {
  const c = fight({ missile: false });
  // The fight's kills are worth a film, which would answer before this file's own
  // plug-in: the journal's log is taken, so these tests see the plain replay.
  take();
  rec.clips.length = 0;
  rec.clips.push(...c);
  S.replays = true;
  return S.me;
}
const fadeOut = () => C.until(() => S.fadeFn === null && S.fade === 0 || S.fadeTo === 1 && !S.fadeFn, 2);

test('startReplay: switched off, on the runway, down or not in play drops the clips and starts nothing', () => {
  const rows = [
    ['switched off', () => { S.replays = false; }],
    ['rolling on the runway', (me) => { me.gs = 'roll'; }],
    ['shot down', (me) => { me.alive = false; }],
    ['in the menu', () => { S.mode = 'demo'; }],
    ['clips of 60 frames', () => { for (const c of rec.clips) c.f = c.f.slice(0, 60); }],
  ];
  for (const [name, make] of rows) {
    const me = ready();
    make(me);
    assert.equal(startReplay(), false, name);
    assert.equal(rec.clips.length, 0, name);
    C.run(1);
    assert.ok(S.rep === null && S.mode !== 'replay', name);
    S.replays = true;
  }
});

test('startReplay and stopReplay: through the fade, once each, the world back as it was', () => {
  const me = ready();
  over = 0;
  const shown = () => S.planes.filter((p) => p.J.root && p.J.root.visible).length;
  const before = shown();
  assert.equal(startReplay(), true);
  assert.equal(rec.clips.length, 0, 'the replay keeps the clips');
  assert.equal(startReplay(), false, 'a second start during the fade');
  C.until(() => S.mode === 'replay', 1);
  assert.ok(S.rep instanceof Replay && S.rep.from === 'play');
  assert.equal(shown(), 0, 'the world hidden');
  C.frame();
  assert.ok(S.rep.planes.some((p) => p.J.root.visible), 'copies fly');
  const rep = S.rep;
  stopReplay();
  stopReplay();
  C.until(() => S.mode !== 'replay', 2);
  assert.deepEqual([S.mode, S.rep, over, rep.disposed, shown(), S.focus === me], ['play', null, 1, true, before, true]);
  // A later replay still stops.
  rec.clips.push(...shared.filter((c) => c.how === 'gun'));
  assert.equal(startReplay(), true);
  C.until(() => S.mode === 'replay', 1);
  stopReplay();
  C.until(() => S.mode !== 'replay', 2);
  assert.deepEqual([S.mode, over], ['play', 2]);
});

test('a launch during either fade wins: the begin does nothing, the stop finds nothing to stop', () => {
  ready();
  assert.equal(startReplay(), true);
  // A new flight before the picture is black.
  const fn = S.fadeFn;
  C.addMe({ x: 0, y: 3000, z: 0 });
  fn();
  assert.ok(S.rep === null && S.mode === 'play');
  ready();
  assert.equal(startReplay(), true, 'not stuck after the launch');
  C.until(() => S.mode === 'replay', 1);
  const rep = S.rep;
  stopReplay();
  const stop = S.fadeFn;
  rep.dispose();
  S.rep = null;
  S.mode = 'play';
  stop();
  assert.ok(S.rep === null && S.mode === 'play');
  ready();
  assert.equal(startReplay(), true);
  C.until(() => S.mode === 'replay', 1);
  stopReplay();
  C.until(() => S.mode !== 'replay', 2);
  assert.equal(S.mode, 'play', 'a later replay stops');
});

test('a film answer is played instead; a replay that faults ends and the game goes on', () => {
  ready();
  const film = { step: () => 0, done: true, dispose() { this.gone = true; }, caption: 'x' };
  answers.film = film;
  startReplay();
  C.until(() => S.mode === 'replay', 1);
  answers.film = undefined;
  assert.equal(S.rep, film);
  C.frame();
  stopReplay();
  C.until(() => S.mode !== 'replay', 2);
  assert.ok(film.gone && S.mode === 'play');
  // A copy that throws in the middle of a replay ends it.
  const [gun] = clips();
  const r = new Replay([gun], rec, ctx());
  r.planes[0].sync = () => { throw new Error('broken copy'); };
  const seen = errors(() => { assert.equal(r.step(DT), 0); });
  assert.equal(r.done, true);
  assert.ok(seen.some((s) => s.includes('broken copy')));
  r.dispose();
});

test('hostile rows: bad numbers, unknown weapons, wing 99 and a 10 kB name never throw nor reach the camera', () => {
  const [gun, msl] = clips();
  for (const c of [hostile(gun), hostile(msl), clip(hostile(gun), { how: 'beam', arm: 15 })]) {
    let r;
    const seen = errors(() => {
      r = new Replay([c], rec, ctx());
      play(r, (rep) => {
        if (rep.done) return;
        assert.ok(finite(S.cam.position) && Number.isFinite(S.cam.quaternion.w + S.cam.fov), rep.name);
        for (const p of rep.planes) assert.ok(finite(p.pos) && Number.isFinite(p.q.x + p.q.y + p.q.z + p.q.w), `copy ${String(p.id).slice(0, 9)}`);
        for (const m of rep.mu) if (m.shown) assert.ok(finite(m.pos) && finite(m.dir), `munition ${m.id}`);
      });
    });
    assert.deepEqual(seen, [], 'no fault ended it');
    assert.equal(r.c.title, c.how === 'beam' ? 'Sunlance' : undefined, 'an unknown weapon has no title');
    assert.ok(r.planes.every((p) => p.wingOff <= 1), 'the torn wing is one of the wings');
    assert.ok(r.caption.length < 60, r.caption);
    r.dispose();
  }
});

test('dispose frees every copy, the torn wing, munitions and the slug: the scenes hold what they held', () => {
  const [gun, msl] = clips();
  const scene = S.scene.children.length, fxs = S.fxs.children.length;
  setRandom(seeded(2));
  const r = new Replay([gun, msl], rec, ctx());
  play(r);
  assert.ok(r.slug || r.tw.mesh, 'something of its own was made');
  assert.ok(S.scene.children.length > scene);
  r.dispose();
  r.dispose();
  assert.deepEqual([S.scene.children.length, S.fxs.children.length], [scene, fxs]);
});

test('a ribbon trail in a replay fades once its munition ends, on the replay\'s own clock', () => {
  // The live game is paused while a replay plays: the replay ages the trails it lays.
  const [, msl] = clips();
  const known = ctx().arm;
  const wisp = (id) => {
    const a = known(id);
    // Another rocket (the heat missile has smoke of its own in replays), burning all the
    // way, so the ribbon is laid whatever part of the flight is replayed.
    return a && a.look ? { ...a, id: 'ribbon', look: { ...a.look, trail: 'wisp' }, motor: { ...a.motor, burn: 60 } } : a;
  };
  const r = new Replay([msl], rec, ctx({ arm: wisp }));
  const before = ribbonCounts().used;
  let most = 0, flown = 0, gone = -1;
  for (let i = 0; i < 20000 && !r.done; i++) {
    flown += r.step(DT);
    const n = ribbonCounts();
    most = Math.max(most, n.used - before);
    if (most > 0 && gone < 0 && n.fading > 0) gone = flown;
    if (gone >= 0 && flown > gone + FADE + 0.5) break;
  }
  assert.ok(most >= 1, 'the missile flew a ribbon in the replay');
  assert.ok(gone >= 0, 'the ribbon began to fade when the missile ended');
  assert.ok(flown > gone + FADE + 0.5 || r.done, `flown ${flown.toFixed(2)} s after the fade began at ${gone.toFixed(2)} s`);
  if (!r.done) assert.equal(ribbonCounts().fading, 0, 'faded out within its time');
  r.dispose();
  assert.equal(ribbonCounts().used - before, 0, 'nothing left in use');
});
