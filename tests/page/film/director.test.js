// The film director on the headless world, over a real recorded fight: the shots cut
// on their beats, the same camera places every time a film is watched, nobody dying
// in a moment without a kill, jets near the lens of the close shots kept out of the
// picture, the blows on their beats, the viewer's keys and the pause, the sound mix,
// the radio, the letterbox, and a film that fails or is fed hostile data ending or
// playing on without a throw, a NaN or a trace left in the game.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Object3D } from 'three';
import { filmOf, ctx, kills, momentOf } from './director-fixture.js';
import * as W from '../fixtures/world.js';
import { S } from '../../../page/scripts/core/state.js';
import { ask } from '../../../page/scripts/core/plug.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { Film } from '../../../page/scripts/film/director.js';
import { LOOKS, ORDER } from '../../../page/scripts/film/looks.js';
import { filmOf as startFilm } from '../../../page/scripts/film/index.js';
import { PU } from '../../../page/scripts/render/post.js';
import { U } from '../../../page/scripts/render/gl.js';
import { film as mix } from '../../../page/scripts/audio/audio.js';
import { playFilm, stopReplay } from '../../../page/scripts/features/replays.js';

const DT = 1 / 60;
const MOST = 6000;   // frames any film here may take (its length is under 50 s)

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finV = (v) => fin(v.x) && fin(v.y) && fin(v.z);

// A film played headless with the page's own replay context.
const make = (film, o = {}) => new Film(ctx({ film, kept: false, pool: new Map(), ...o }));

// Plays film f to its end (at most n frames); each(f, frame) after every step and paint.
function play(f, each, n = MOST) {
  let i = 0;
  for (; i < n && !f.done; i++) {
    f.step(DT);
    f.paint('help');
    if (each && f.cur) each(f, i);
  }
  assert.ok(f.done, `the film ended within ${n} frames`);
  return i;
}

// The errors logged while fn runs.
function errors(fn) {
  const was = console.error, seen = [];
  console.error = (...a) => { seen.push(a.map((x) => (x instanceof Error ? x.message : String(x))).join(' ')); };
  try { fn(); } finally { console.error = was; }
  return seen;
}

// Runs fn with both of the game's random sources (the replay planner's and the
// platform's, which a film's swap gives back) seeded by `seed`.
function seededRun(seed, fn) {
  const was = Math.random;
  Math.random = seeded(seed * 31 + 7);
  setRandom(seeded(seed));
  try { return fn(); } finally { Math.random = was; setRandom(seeded(1)); }
}

test('the shot list: every shot cut once, in order, on its laid-out start, with its pilots in their seats', () => {
  const film = filmOf();
  const f = make(film);
  const cuts = [];
  const canopy = {};
  // The headless airframes have no glass: the victim's copy gets a canopy to hide.
  f.a.get(11).J.canopy = new Object3D();
  play(f, (F) => {
    if (F.cut) cuts.push({ n: F.cur.n, at: F.time - DT, fi: F.fi, seats: [...F.seats.keys()].map((p) => p.id), xray: !!F.xray, jump: !!F.jump });
    const c = F.a.get(11).J.canopy;
    (canopy[F.cur.n] = canopy[F.cur.n] || new Set()).add(c.visible);
  });
  // His face is seen in the fear and canopy shots; every cut gives the canopy back.
  for (const [n, v] of Object.entries(canopy)) assert.deepEqual([...v], [n !== 'helmet' && n !== 'canopy'], n);
  assert.deepEqual(cuts.map((c) => c.n), film.shots.map((s) => s.n));
  const seated = Object.fromEntries(cuts.map((c) => [c.n, c.seats]));
  assert.deepEqual(seated, { drift: [], tele: [], helmet: [11], xray: [11], rip: [], canopy: [11], afar: [], chute: [], ground: [], wide: [], crane: [] });
  assert.deepEqual(cuts.filter((c) => c.xray).map((c) => c.n), ['xray']);
  assert.deepEqual(cuts.filter((c) => c.jump).map((c) => c.n), ['chute']);
  assert.deepEqual(cuts.map((c) => c.fi), film.shots.map((_, i) => i));
  for (let i = 1; i < cuts.length; i++) {
    assert.ok(Math.abs(cuts[i].at - film.shots[i].at) <= DT + 1e-9, `${cuts[i].n} cut at ${cuts[i].at}, laid at ${film.shots[i].at}`);
  }
  assert.ok(Math.abs(f.time - film.len) <= DT + 1e-9, 'the film lasts its length');
  f.dispose();
});

test('the same film watched twice: the same camera places, orientations and fields of view every frame, whatever the game drew before', () => {
  const film = filmOf();
  const run = (seed) => seededRun(seed, () => {
    const f = make(film);
    const out = [];
    const cam = f.ctx.cam;
    play(f, (F) => out.push([F.cur.n, cam.position.x, cam.position.y, cam.position.z, F.cq.x, F.cq.y, F.cq.z, F.cq.w, cam.fov]));
    f.dispose();
    return out;
  });
  const a = run(1), b = run(2);
  assert.equal(a.length, b.length);
  const names = new Set(a.map((r) => r[0]));
  for (const n of ['tele', 'ground', 'wide']) assert.ok(names.has(n), `the film has a planned ${n} shot`);
  for (let i = 0; i < a.length; i++) {
    for (let k = 1; k < a[i].length; k++) {
      assert.ok(Math.abs(a[i][k] - b[i][k]) < 1e-6, `frame ${i} (${a[i][0]}), value ${k}: ${a[i][k]} against ${b[i][k]}`);
    }
  }
});

test('moments without a kill: every aircraft alive to the end; the same footage as a kill loses its victim', () => {
  const cases = [
    { kind: 'near', dies: false },
    { kind: 'merge', dies: false },
    { kind: 'calm', vic: -99, dies: false },
    { kind: 'kill', dies: true },
  ];
  for (const c of cases) {
    const f = make(filmOf({ kind: c.kind, vic: c.vic }));
    let dead = 0, frames = 0;
    play(f, (F) => {
      frames++;
      for (const p of F.planes) if (!p.alive) dead++;
    });
    assert.ok(frames > 1000, c.kind);
    if (c.dies) assert.ok(dead > 0, `${c.kind}: the victim dies`);
    else assert.equal(dead, 0, `${c.kind}: nobody dies`);
    if (c.vic === -99) assert.equal(f.vic, 'me', 'a moment without a victim is about the player');
    f.dispose();
  }
});

test('close shots: a jet within 32 m of the lens is not drawn, the victim always is, and the cut gives the jet back', () => {
  const [gun] = kills();
  // A second bandit flying 8 m above the victim through the whole footage.
  const f0 = gun.f.map((fr) => {
    const v = fr.p.find((r) => r[0] === 11);
    if (!v) return fr;
    const x = v.slice(); x[0] = 'x9'; x[2] += 8; x[13] = 90;
    return { ...fr, p: fr.p.concat([x]) };
  });
  const T = gun.t;
  const shots = [
    { act: 'hit', n: 'xray', m: 0, t: T, b: 6, sp: 1, hit: 4, lv: 3, big: true, hold: true },
    { act: 'hit', n: 'engine', m: 0, t: T + 0.26, b: 2, sp: 0.1, lv: 6 },
    { act: 'after', n: 'tele', m: 0, t: T + 1.4, b: 4, sp: 0.6 },
  ];
  const film = filmOf({ one: true, shots });
  film.moments[0] = momentOf({ ...gun, f: f0 });
  const f = make(film);
  const seen = { xray: [0, 0], engine: [0, 0], tele: [0, 0] };
  let victimHidden = 0;
  play(f, (F) => {
    const x = F.a.get('x9'), cam = F.ctx.cam.position, n = F.cur.n;
    if (!x.shown) return;
    const near = x.pos.distanceTo(cam) < 32;
    if (near) {
      seen[n][0]++;
      assert.ok(n === 'tele' || !x.J.root.visible, `${n}: a jet ${x.pos.distanceTo(cam).toFixed(1)} m from the lens is drawn`);
    } else {
      seen[n][1]++;
      assert.ok(x.J.root.visible, `${n}: a jet ${x.pos.distanceTo(cam).toFixed(1)} m from the lens is hidden`);
    }
    if (n !== 'tele' && F.V.shown && !F.V.J.root.visible) victimHidden++;
  });
  assert.ok(seen.xray[0] > 30, `the see-through shot had the jet near its lens (${seen.xray})`);
  assert.ok(seen.tele[1] > 30, `the next shot drew it (${seen.tele})`);
  assert.equal(victimHidden, 0);
  f.dispose();
});

test('the blows: each strikes once, on its beat, pushing the picture in', () => {
  const film = filmOf();
  const f = make(film);
  const hits = [];
  let before = 0;
  play(f, (F) => {
    // A blow pushes in to at least 0.25 + 0.12 × level at once; between blows it only decays.
    if (F.punch > before * Math.exp(-5 * DT) + 0.05) hits.push({ at: F.time, n: F.cur.n });
    before = F.punch;
  });
  assert.equal(hits.length, film.blows.length, JSON.stringify(hits));
  film.blows.forEach((b, i) => {
    assert.ok(hits[i].at >= b.at - 1e-9 && hits[i].at < b.at + DT + 1e-9, `blow ${i} (lv ${b.lv}) at ${hits[i].at}, due ${b.at}`);
  });
  f.dispose();
});

test('the sound mix follows the shot: helmet muffled with breathing, the held breath silent, the hit loud, after it quieter', () => {
  const film = filmOf();
  const f = make(film);
  const by = new Map();
  play(f, (F) => {
    const n = F.cur.n, s = F.cur;
    const held = s.hold && F.g < s.hit * F.beat && F.g >= (s.hit - 2.2) * F.beat;
    const k = held ? n + ' held' : n;
    if (!by.has(k)) by.set(k, { world: mix.world, tone: mix.tone, breath: mix.breath, on: mix.on });
  });
  const want = {
    drift: [0.8, 19000, 0], helmet: [0.4, 700, 1.5], 'xray held': [0, 19000, 0.7], 'afar held': [0, 19000, 0],
    rip: [1, 6500, 0], canopy: [1, 6500, 0], chute: [0.42, 19000, 0], crane: [0.42, 19000, 0],
  };
  for (const [k, [world, tone, breath]] of Object.entries(want)) {
    const m = by.get(k);
    assert.ok(m, k);
    assert.deepEqual([m.on, m.world, m.tone, m.breath], [true, world, tone, breath], k);
  }
  f.dispose();
  assert.equal(mix.on, false, 'the film mix is off after the film');
});

test('keys: what ends a film and what pauses a kept one; the look and the free camera on any film', () => {
  const cases = [
    { kept: false, key: 'Space', done: true }, { kept: false, key: 'Enter', done: true },
    { kept: false, key: 'Escape', done: true }, { kept: false, key: 'KeyP', done: true },
    { kept: false, key: 'KeyF', done: false },
    { kept: true, key: 'Space', done: false, held: true }, { kept: true, key: 'Escape', done: true },
    { kept: true, key: 'KeyP', done: true }, { kept: true, key: 'KeyF', done: true },
    { kept: true, key: 'Enter', done: false },
  ];
  const film = filmOf({ one: true });
  for (const c of cases) {
    const f = make(film, { kept: c.kept });
    for (let i = 0; i < 30; i++) f.step(DT);
    f.keys({ [c.key]: true });
    assert.equal(f.done, c.done, `${c.kept ? 'kept' : 'new'} film, ${c.key}`);
    assert.equal(f.held, !!c.held, `${c.kept ? 'kept' : 'new'} film, ${c.key}: paused`);
    assert.ok(Math.abs(f.helpT - (f.time + 3)) < 1e-9, 'any key shows the help line for 3 s more');
    f.dispose();
  }
  const looked = [];
  const f = make(film, { onLook: (F) => looked.push(F.look) });
  f.step(DT);
  assert.equal(f.look, 'cold');
  for (let i = 0; i < ORDER.length; i++) f.keys({ KeyL: i % 2 === 0, KeyE: i % 2 === 1 });
  assert.deepEqual(looked, ['seventies', 'noir', 'large', 'golden', 'cold']);
  f.keys({ KeyC: true });
  assert.equal(f.free.on, true);
  f.keys({ KeyV: true });
  assert.equal(f.free.on, false);
  f.dispose();
});

test('a paused kept film: picture frozen, world and breathing silent, the music stopped; Space plays on', () => {
  const f = make(filmOf({ one: true }), { kept: true });
  const cam = f.ctx.cam;
  // Into the helmet shot, where the world is muffled and he breathes.
  while (!f.done && f.cur.n !== 'helmet') f.step(DT);
  for (let i = 0; i < 10; i++) f.step(DT);
  assert.ok(mix.breath > 0 && f.score.playing);
  f.keys({ Space: true });
  f.step(DT);
  const still = { T: f.T, time: f.time, g: f.g, p: cam.position.clone(), q: cam.quaternion.clone(), planes: f.planes.map((p) => p.pos.clone()) };
  for (let i = 0; i < 240; i++) {
    assert.equal(f.step(DT), 0, 'no recorded time flies while paused');
    f.paint('help');
  }
  assert.deepEqual([f.T, f.time, f.g], [still.T, still.time, still.g]);
  assert.ok(cam.position.equals(still.p) && cam.quaternion.equals(still.q), 'the camera holds still');
  f.planes.forEach((p, i) => assert.ok(p.pos.equals(still.planes[i])));
  assert.deepEqual([mix.on, mix.world, mix.breath, f.score.playing], [true, 0, 0, false]);
  f.keys({ Space: true });
  f.step(DT);
  assert.ok(f.time > still.time && f.T > still.T && f.score.playing && mix.breath > 0, 'plays on');
  f.dispose();
});

test('radio calls are spoken once each at their time, named at most 24 characters, shown for their reading time', () => {
  const long = 'N'.repeat(10000);
  const calls = [
    { at: 2, who: 'Skarvel Two', text: 'Splash one', say: 'splash one', voice: 'Mate' },
    { at: 6, who: long, text: 'Good kill|nice', say: long, voice: long },
    { at: NaN, who: 'x', text: 'never' },
    { at: 9, who: {}, text: 7 },
  ];
  const f = make(filmOf({ one: true, calls }));
  const said = [];
  let last = null;
  play(f, (F) => { if (F.saying !== last) { last = F.saying; said.push({ ...F.saying, n: F.spoken }); } });
  assert.deepEqual(said.map((c) => c.who), ['Skarvel Two', 'N'.repeat(24), '']);
  assert.deepEqual(said.map((c) => c.text), ['Splash one', 'Good kill|nice', '7']);
  assert.equal(f.spoken, 4);
  for (const [i, at] of [[0, 2], [1, 6], [2, 9]]) {
    assert.ok(said[i].at >= at && said[i].at < at + DT + 1e-9, `call ${i} at ${said[i].at}`);
    // No recorded voice in the headless world: shown for its reading time.
    assert.ok(Math.abs(said[i].end - said[i].at - (1.2 + 0.05 * said[i].text.length)) < 1e-9);
  }
  f.dispose();
});

test('the letterbox by look and screen shape; the look reaches the picture and the light, and all of it goes back', () => {
  const base = U.uSunE.value.clone();
  const f = make(filmOf({ one: true }));
  const cam = f.ctx.cam;
  const cases = [
    ['large', 16 / 9, (1 - (16 / 9) / 2.2) / 2], ['golden', 16 / 9, (1 - (16 / 9) / 2.39) / 2],
    ['seventies', 16 / 9, (1 - (16 / 9) / 1.85) / 2], ['noir', 1, 0.25], ['noir', 2.4, 0], ['cold', 3, 0],
  ];
  for (const [look, aspect, bar] of cases) {
    cam.aspect = aspect;
    f.setLook(look);
    assert.ok(Math.abs(f.bar - bar) < 1e-12, `${look} at ${aspect}: ${f.bar}`);
    f.step(DT);
    f.paint('');
    const L = LOOKS[look];
    assert.deepEqual([PU.uLk.value, PU.uLA.value.x, PU.uLA.value.y, PU.uLD.value.w], [1, L.sat, L.con, L.flare], look);
    const k = L.sun ? L.sun[0] : 1;
    assert.ok(Math.abs(U.uSunE.value.r - base.r * k) < 1e-9, `${look}: the sun's light`);
  }
  f.dispose();
  assert.deepEqual([PU.uLk.value, PU.uDim.value, PU.uCut.value], [0, 1, 1]);
  assert.ok(U.uSunE.value.equals(base), 'the sky has its own light back');
});

test('a throw in a shot ends the film at once through its full disposal, logged once, and the game steps on', () => {
  const base = U.uSunE.value.clone();
  const data = filmOf({ one: true });
  W.reset({ seed: 3 });
  const me = W.addMe({ y: 3000 });
  S.mode = 'play';
  let film = null, back = 0;
  // The effects system fails as soon as the torn wing's sparks fly.
  const parts = S.parts;
  const broken = Object.create(parts);
  broken.add = function add(...a) {
    if (film && film.cur && film.cur.n === 'rip') throw new Error('no more particles');
    return parts.add(...a);
  };
  const seen = errors(() => {
    assert.ok(playFilm((c) => { film = startFilm({ ...c, parts: broken }, data); return film; }, () => { back++; }));
    for (let i = 0; i < MOST && back === 0; i++) {
      W.fade(DT);
      if (S.mode === 'replay' && S.rep) {
        S.rep.step(DT);
        if (S.rep && !S.rep.done) S.rep.paint('help');
        if (S.rep && S.rep.done) stopReplay();
      } else W.step(DT);
    }
  });
  assert.ok(film, 'the film began');
  assert.equal(back, 1, 'the film ended and the game went back');
  assert.equal(film.cur.n, 'rip', 'it ended in the shot that failed');
  assert.deepEqual(seen.filter((s) => s.startsWith('film stopped:')), ['film stopped: no more particles']);
  assert.equal(S.mode, 'play');
  assert.equal(S.rep, null);
  assert.deepEqual([mix.on, PU.uLk.value, PU.uDim.value, PU.uCut.value, film.planes.length], [false, 0, 1, 1, 0]);
  assert.ok(U.uSunE.value.equals(base));
  const z = me.pos.z;
  W.run(1);
  assert.ok(me.alive && me.pos.z < z - 100, 'the player flies on');
});

test('hostile stored films: no throw, no NaN, only the sound shots played, or no film at all', () => {
  const [gun] = kills();
  const T = gun.t;
  const good = { act: 'open', n: 'drift', m: 0, t: T - 3, b: 4, sp: 0.6, id: 'me' };
  const bad = [
    { ...good, m: 5 }, { ...good, m: -1 }, { ...good, m: 0.5 }, { ...good, m: '0' }, { ...good, n: 'nope' },
    { ...good, n: '__proto__' }, { ...good, n: 'constructor' }, { ...good, n: 7 }, { ...good, t: NaN },
    { ...good, b: Infinity }, { ...good, b: 0 }, { ...good, b: 1e9 }, { ...good, sp: 1e9 }, { ...good, sp: NaN }, { ...good, t: '1' }, null, 'shot', 3,
    { ...good, m: 1 },
  ];
  const hostileHit = { act: 'hit', n: 'xray', m: 0, t: T, b: 4, sp: 1, hit: NaN, lv: 1e9, off: Infinity, id: '__proto__', look: {}, side: NaN, p: [NaN, 1, 1e308] };
  const moments = [momentOf(gun), null];
  const films = [
    { name: 'version 2', film: { v: 2, shots: [good], moments }, none: true },
    { name: 'version "1"', film: { v: '1', shots: [good], moments }, none: true },
    { name: 'no shots list', film: { v: 1, moments }, none: true },
    {
      name: 'bad shots among good ones',
      film: { v: 1, seed: NaN, bpm: 1e9, look: '__proto__', shots: [...bad, good, hostileHit, good], moments, calls: 'x', cast: { __proto__: null } },
      played: ['drift', 'xray', 'drift'],
    },
    {
      name: 'moments that cannot load',
      film: { v: 1, bpm: -5, shots: [{ ...good, m: 1 }, { ...good, m: 2 }, { ...good, m: 3 }, good], calls: [{ at: 0.5, who: 'x'.repeat(1e4), text: {} }],
        moments: [momentOf(gun), { f: 'x', t: 1 }, { kind: 'kill', t: NaN, f: [] }, { kind: 'kill', t: 3, f: [{ t: 1, p: [[1, NaN]] }, null, { t: 'x' }] }] },
      played: ['drift'],
    },
  ];
  for (const c of films) {
    let f = null;
    const seen = errors(() => {
      f = make(c.film);
      play(f, (F) => {
        const cam = F.ctx.cam;
        assert.ok(finV(cam.position) && fin(cam.quaternion.w) && fin(cam.fov), `${c.name}: camera finite`);
        for (const u of [PU.uCut, PU.uDim, PU.uLk]) assert.ok(fin(u.value), `${c.name}: picture finite`);
        assert.ok(fin(mix.world) && fin(mix.tone) && fin(mix.breath));
        assert.ok(fin(F.bar));
        if (F.saying) assert.ok(F.saying.who.length <= 24);
      });
    });
    if (c.none) {
      assert.equal(f.cur, null, c.name);
      assert.equal(f.planes.length, 0, c.name);
    }
    assert.deepEqual(seen.filter((s) => s.startsWith('film stopped')), [], c.name);
    f.dispose();
  }
  // The played shots, seen from the cuts.
  for (const c of films.filter((x) => x.played)) {
    const f = make(c.film);
    const cuts = [];
    play(f, (F) => { if (F.cut) cuts.push(F.cur.n); });
    assert.deepEqual(cuts, c.played, c.name);
    f.dispose();
  }
});

test('after a fight worth it the replay\'s question is answered with a film; once taken, a plain replay plays', () => {
  kills();
  const a = ask('film', ctx());
  assert.ok(a instanceof Film, 'a film');
  assert.equal(a.kept, false);
  assert.ok(a.film.v === 1 && a.film.shots.length > 3 && a.film.len > 10);
  assert.ok(a.cur && !a.done, 'it plays');
  let n = 0;
  while (!a.done && n++ < MOST) a.step(DT);
  assert.ok(a.done);
  a.dispose();
  assert.equal(ask('film', ctx()), undefined, 'nothing left worth a film');
});

test('the film\'s own cast: copies built from its entries, "__proto__" an id like any, names cut to 24 characters', () => {
  const [gun] = kills();
  const to = (id) => (id === 11 ? '__proto__' : id);
  const f0 = gun.f.map((fr) => ({ ...fr, p: fr.p.map((r) => [to(r[0]), ...r.slice(1)]) }));
  const film = filmOf({ one: true });
  film.moments[0] = momentOf({ ...gun, f: f0, vic: '__proto__' });
  for (const s of film.shots) if (s.id === 11) s.id = '__proto__';
  const stored = JSON.parse(JSON.stringify({ ...film, cast: { __proto__: null } }));
  const casts = [
    ['a Map', new Map([['__proto__', { name: 'N'.repeat(10000), skin: 'grey', foe: 1, craft: 'nimbus' }]])],
    ['a stored object', Object.assign(JSON.parse('{"__proto__": {"name": "Ace", "foe": 1, "craft": "razor", "skin": {}}}'), {})],
  ];
  for (const [what, cast] of casts) {
    const f = startFilm(ctx(), { ...stored, cast });
    const c = f.a.get('__proto__');
    assert.ok(c && c.J && c.J.root, what);
    assert.equal(f.V, c, `${what}: the victim`);
    const e = cast instanceof Map ? cast.get('__proto__') : cast.__proto__;
    assert.equal(c.name, e.name.slice(0, 24), what);
    assert.equal(c.craft.id, e.craft, what);
    assert.equal(Object.getPrototypeOf(f.a), Map.prototype);
    play(f);
    f.dispose();
  }
});
