// The editor on small synthetic logs: the generator, the bent clock, which story a
// flight tells, titles and looks, the acts' shots, the layout's times, blows and radio
// calls, the trimmed footage, and logs and stored films that carry garbage.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ME, moment, kill, log, numbers } from './story-fixture.js';
import { KINDS, dice, bend, plan, lay, trim } from '../../../page/scripts/film/story.js';
import { open, cut, beautiful } from '../../../page/scripts/film/story-acts.js';
import { setRandom } from '../../../page/scripts/core/math.js';
import { at } from '../../../page/scripts/film/shots.js';
import { fight as recorded } from '../features/fight.js';

const FIELDS = ['v', 'id', 'date', 'seed', 'kind', 'look', 'bpm', 'key', 'mode', 'title', 'place', 'names', 'count',
  'sky', 'me', 'cast', 'shots', 'moments', 'calls', 'len', 'blows'];
const KEPT = ['kind', 't', 'vic', 'by', 'tc', 'arm', 'mid', 'dir', 'how', 'me', 'hooked', 'f', 'e'];
const ACTS = ['open', 'rise', 'turn', 'climb', 'climax', 'hit', 'after', 'end'];
const beatOf = (film) => 60 / film.bpm;
const seeds = (n) => Array.from({ length: n }, (_, i) => i * 7 + 1);
const names = (film, act) => film.shots.filter((s) => !act || s.act === act).map((s) => s.n);

// A gun kill at 30 s, a missile kill at 40 s, the merge that began it and a hit taken.
const fight = (o = {}) => log([
  moment('merge', 18, { vic: ME, by: 2, d: 120, score: 40 }),
  kill(30, { score: 90 }),
  moment('hit', 38, { vic: ME, by: 3, how: 'gun', score: 60 }),
  kill(41, { vic: 3, how: 'missile', launch: 38, mid: 77, score: 112 }),
], o);

test('dice: the first numbers of seeds 0, 1 and 999999999, the seed taken as a whole 32-bit number', () => {
  const want = {
    0: [0.23606797284446657, 0.278566908556968, 0.8195337599609047],
    1: [0.23645552527159452, 0.3692706737201661, 0.5042420323006809],
    999999999: [0.6628083777613938, 0.35106125683523715, 0.47460164595395327],
  };
  for (const [seed, w] of Object.entries(want)) {
    const r = dice(Number(seed));
    assert.deepEqual([r(), r(), r()], w, `seed ${seed}`);
  }
  const three = (s) => { const r = dice(s); return [r(), r(), r()]; };
  for (const [a, b] of [[-1, 4294967295], [2 ** 32 + 1, 1], [1.9, 1], [NaN, 0], ['5', 5]]) {
    assert.deepEqual(three(a), three(b), `${a} as ${b}`);
  }
  const r = dice(123);
  for (let i = 0; i < 5000; i++) { const x = r(); assert.ok(x >= 0 && x < 1); }
});

test('bend: flight seconds round a hit, slowing in, all but stopped, letting go; no run-up after it', () => {
  const table = [
    [-2, false, -1.131690070733681], [-1, false, -0.40315828286943606], [0, false, 0], [1, false, 0.135],
    [1.7, false, 0.3485], [3, false, 0.836], [-2, true, -0.12], [-1, true, -0.06], [1, true, 0.135], [3, true, 0.836],
  ];
  for (const [x, after, want] of table) assert.ok(Math.abs(bend(x, after) - want) < 1e-9, `bend(${x}, ${after}) = ${bend(x, after)}`);
  // Value and slope meet at 1.7 s; time only ever runs forward.
  const h = 1e-5;
  assert.ok(Math.abs(bend(1.7 - 1e-12) - bend(1.7 + 1e-12)) < 1e-9);
  assert.ok(Math.abs((bend(1.7) - bend(1.7 - h)) / h - (bend(1.7 + h) - bend(1.7)) / h) < 1e-3);
  for (const after of [false, true]) {
    for (let x = -6; x < 6; x += 0.01) assert.ok(bend(x + 0.01, after) > bend(x, after), `falls at ${x}`);
  }
  for (const x of [NaN, Infinity, undefined]) assert.equal(bend(x), 0);
});

test('a log of each kind tells that story, with its tempo, key, mood, looks and titles', () => {
  const steal = (o) => moment('steal', 30, { me: 7, vic: 7, from: ME, leapt: 27, hooked: 28.5, score: 220, ...o,
    planes: [{ id: ME, at: [0, 2600, 0], v: [0, 0, -220] }, { id: 7, at: [30, 2590, -20], v: [0, 0, -215], foe: true }] });
  const cases = [
    ['loss', log([kill(30), moment('down', 40, { vic: ME, by: 2, how: 'missile', score: 200 })],
      { end: { hp: 0, msl: 0, ammo: 0, alive: false } }), ['Down', 'The Last of Skarvel One', 'Snow, Falling']],
    ['heist', log([kill(20), steal({ gold: true })]), ['The Golden Jet', 'All That Glitters']],
    ['heist', log([steal({})]), ['Mine Now', 'Changing Planes', 'Borrowed Wings', 'Wrong Seat']],
    ['revenge', log([kill(30, { owed: 'Viper' })]), ['For Viper']],
    ['revenge', log([kill(30, { paid: 30 })]), ['Paid in Full', 'He Shot First']],
    ['ace', log([kill(30, { ace: true })]), ['The Rival', 'Better Than Me']],
    ['mountain', log([kill(30, { how: 'avalanche', by: -99, mine: false })]), ['The Mountain Took Him', 'White Death']],
    ['survivor', log([kill(30)], { hp: 30 }), ['Still Flying', 'What Was Left of Her']],
    ['survivor', log([kill(30)], { hp: 12 }), ['Held Together by Luck', 'What Was Left of Her']],
    ['last', log([kill(30, { how: 'missile', msl: 0, launch: 27, mid: 77 })]), ['The Last Missile']],
    ['last', log([kill(30, { ammo: 80 })]), ['The Last Rounds']],
    ['double', log([kill(30), kill(32.6, { vic: 3 })]), ['Two in Three']],
    ['close', log([kill(30), moment('near', 20, { vic: ME, by: 2, d: 30.4, score: 69 })]), ['Missed by 30 Metres']],
    ['deck', log([kill(30), moment('low', 20, { d: 60 })]), ['Below the Ridgeline', 'Close to the Snow']],
    ['hunt', log([kill(30)], { mode: 'canyon' }), ['Cold Air', 'Thin Air', 'High Country']],
    // Equal fits: the earlier kind in the table.
    ['survivor', log([kill(30), kill(32.6, { vic: 3 })], { hp: 40 }), ['Still Flying', 'What Was Left of Her']],
  ];
  for (const [kind, L, titles] of cases) {
    const K = KINDS.find((k) => k.id === kind);
    for (const seed of seeds(6)) {
      const f = plan(L, { seed });
      assert.ok(f, `${kind}: a film`);
      assert.equal(f.kind, kind, `${kind} (seed ${seed})`);
      assert.deepEqual([f.bpm, f.key, f.mode], [K.bpm, K.key, K.mood], kind);
      assert.ok(K.looks.includes(f.look), `${kind}: look ${f.look}`);
      assert.ok(titles.includes(f.title), `${kind}: title "${f.title}"`);
    }
  }
  // Shot down is always the loss in black and white, whatever look is to be avoided.
  const down = cases[0][1];
  for (const avoid of [undefined, 'noir', 'cold']) assert.equal(plan(down, { seed: 3, avoid }).look, 'noir');
});

test('titles: the endless waves name the wave as a word up to twelve, as digits beyond', () => {
  for (const [wave, want] of [[7, 'Wave Seven'], [12, 'Wave Twelve'], [14, 'Wave 14']]) {
    const L = log([kill(30)], { mode: 'waves', wave });
    const got = new Set(seeds(24).map((seed) => plan(L, { seed }).title));
    assert.ok(got.has(want), `${want} among ${[...got]}`);
    for (const t of got) assert.ok([want, 'Thin Air', 'High Country'].includes(t), t);
  }
});

test('looks: night, the night storm and the storm turn golden and seventies cold; the day keeps them', () => {
  const L = (sky) => log([kill(30)], { hp: 30, sky });
  const looks = (sky) => new Set(seeds(24).map((seed) => plan(L(sky), { seed }).look));
  assert.deepEqual(looks('day'), new Set(['golden', 'seventies']));
  for (const sky of ['night', 'tempest', 'storm']) assert.deepEqual(looks(sky), new Set(['cold']), sky);
  // A look to avoid is passed over when the kind has another.
  for (const seed of seeds(12)) assert.equal(plan(L('day'), { seed, avoid: 'golden' }).look, 'seventies');
});

test('the same log and seed make the same film; planning leaves the log as it was', () => {
  const L = fight({ calls: [{ t: 29, who: 'Viper', text: 'Splash one!', say: 'splash|one', voice: 'b' }] });
  const before = structuredClone(L);
  for (const o of [{ seed: 42 }, { seed: 999999999, short: true }, { seed: 7, avoid: 'golden', opened: 'drift' }]) {
    assert.deepEqual(plan(L, o), plan(L, o), JSON.stringify(o));
    assert.equal(plan(L, o).seed, o.seed);
  }
  assert.deepEqual(L, before);
  const f = plan(L);
  assert.ok(Number.isInteger(f.seed) && f.seed >= 0 && f.seed < 1e9, `seed ${f.seed}`);
  assert.deepEqual(plan(L, { seed: f.seed }), f);
});

test('every choice comes from the film generator, none from the game random source', () => {
  const L = fight({ calls: [{ t: 29, who: 'Viper', text: 'Splash one!' }] });
  const want = plan(L, { seed: 8 });
  const system = Math.random;
  const no = (what) => () => { throw new Error(`${what} drawn`); };
  Math.random = no('Math.random');
  setRandom(no('the game random'));
  try {
    assert.deepEqual(plan(L, { seed: 8 }), want);
    assert.deepEqual(plan(L, { seed: 8, short: true }), plan(L, { seed: 8, short: true }));
  } finally {
    Math.random = system;
    setRandom(null);
  }
});

test('no kill, no steal and no shoot-down, or nothing filmable: no film', () => {
  const cases = [
    ['empty', log([])],
    ['the rest of the kinds', log(['hit', 'near', 'merge', 'tailed', 'chase', 'low', 'pull', 'lost', 'calm']
      .map((k, i) => moment(k, 20 + 3 * i, { vic: ME, by: 2, d: 80 })))],
    ['a kill without footage', log([{ ...kill(30), f: [] }])],
    ['a kill at no time', log([{ ...kill(30), t: NaN }])],
    ['an unknown kind', log([{ ...kill(30), kind: 'win' }])],
    ['moments not a list', log('kill')],
    ['no log', null],
    ['a number', 5],
  ];
  for (const [name, L] of cases) assert.equal(plan(L, { seed: 1 }), null, name);
});

test('film data: its fields, id, place, credits and the trimmed moments', () => {
  const L = fight();
  const f = plan(L, { seed: 11 });
  assert.deepEqual(Object.keys(f).sort(), FIELDS.slice().sort());
  assert.equal(f.v, 1);
  assert.equal(f.id, 'f' + L.date.toString(36));
  assert.equal(f.date, L.date);
  assert.deepEqual(f.names, ['Skarvel One', 'Viper']);
  assert.equal(f.count, 2);
  assert.equal(f.me, ME);
  assert.equal(f.sky, 'day');
  assert.ok(f.cast instanceof Map && f.cast.get(5).name === 'Viper');
  for (const m of f.moments) for (const k of Object.keys(m)) assert.ok(KEPT.includes(k), `kept ${k}`);
  const places = [['waves', 'Over the northern range'], ['canyon', 'The canyon'], ['escort', 'Escort, northern range'],
    ['defend', 'The base'], ['carrier', 'The carrier'], ['versus', 'Squad against squad'], ['take', 'Shot in one take'],
    ['seat', 'Over the northern range'], [undefined, 'Over the northern range']];
  for (const [mode, place] of places) assert.equal(plan(fight({ mode }), { seed: 1 }).place, place, mode);
  // The player's own name, except in One Take.
  const cast = new Map([[ME, { name: 'Hawk', foe: false }], [5, { name: 'Hawk', foe: false }], [6, { name: 'Owl', foe: 0 }],
    [2, { name: 'Rook', foe: true }]]);
  assert.deepEqual(plan(fight({ cast, mode: 'versus' }), { seed: 1 }).names, ['Hawk', 'Owl']);
  assert.deepEqual(plan(fight({ cast, mode: 'take' }), { seed: 1 }).names, ['Skarvel One', 'Hawk', 'Owl']);
});

test('acts: in playing order, the title over the first, the credits over the last; a squad film is short', () => {
  const rank = (a) => ACTS.indexOf(a);
  for (const seed of seeds(8)) {
    for (const short of [false, true]) {
      const f = plan(fight(), { seed, short });
      const acts = f.shots.map((s) => s.act);
      for (let i = 1; i < acts.length; i++) assert.ok(rank(acts[i]) >= rank(acts[i - 1]), `${acts[i - 1]} then ${acts[i]}`);
      assert.equal(f.shots[0].act, 'open');
      assert.ok(f.shots[0].title);
      assert.ok(f.shots[f.shots.length - 1].credits && f.shots[f.shots.length - 1].act === 'end');
      assert.equal(f.shots.filter((s) => s.title).length, 1);
      assert.equal(f.shots.filter((s) => s.credits).length, 1);
      const middle = acts.filter((a) => a === 'rise' || a === 'turn' || a === 'climb').length;
      if (short) assert.equal(middle, 0); else assert.ok(acts.includes('rise') && acts.includes('turn') && acts.includes('climb'));
    }
  }
  // Shot down, the credits roll over the last shot of the climax.
  const f = plan(log([kill(30), moment('down', 40, { vic: ME, by: 2, how: 'missile', score: 200 })],
    { end: { alive: false } }), { seed: 2 });
  assert.ok(!f.shots.some((s) => s.act === 'end'));
  assert.ok(f.shots[f.shots.length - 1].credits);
});

test('strikes: the big one of a missile kill, of a gun kill and of a crash; the heist', () => {
  const climax = (L, seed) => {
    const f = plan(L, { seed, short: true });
    return f.shots.filter((s) => s.act !== 'open' && s.act !== 'end');
  };
  for (const seed of seeds(6)) {
    const mis = climax(log([kill(30, { how: 'missile', launch: 26, mid: 77 })]), seed).map((s) => s.n);
    assert.deepEqual(mis.slice(0, 2), ['helmet', 'rail']);
    assert.ok(['mside', 'mfront', 'mchase'].includes(mis[2]), mis[2]);
    assert.deepEqual(mis.slice(3, 8), ['helmet', 'xray', 'rip', 'canopy', 'engine']);
    assert.ok(['afar', 'under', 'side'].includes(mis[8]));
    assert.deepEqual(mis.slice(9), ['through', 'chute']);

    const gun = climax(log([kill(30)]), seed);
    assert.equal(gun[0].n, 'helmet');
    assert.ok(['nose', 'wing', 'orbitS'].includes(gun[1].n) && ['guncam', 'nose'].includes(gun[2].n));
    assert.ok(!gun.some((s) => s.n === 'rail'));
    const last = gun.find((s) => s.last);
    assert.ok(last && last.hold && last.big && last.hit === 2 && last.off === 0.44 && last.lv === 7);
    // Shots timed on the hit start where the bent clock puts them: the last with no run-up, 0.44 s on.
    const beat = 60 / KINDS.find((k) => k.id === 'hunt').bpm, xray = gun.find((s) => s.n === 'xray');
    assert.ok(Math.abs(last.t - (30 + 0.44 - 0.06 * 2 * beat)) < 1e-9 && Math.abs(xray.t - (30 + bend(-4 * beat))) < 1e-9);

    const crash = climax(log([kill(30, { how: 'crash' })]), seed).map((s) => s.n);
    assert.ok(crash.includes('ground') && !crash.includes('xray'));
    assert.equal(crash[crash.length - 1], 'wide');
    // A shooter dead before the kill is not on screen: no shots of him, none through him after.
    const dead = climax(log([kill(30, { by: 3, mine: false, planes: [{ id: ME, at: [0, 2600, 0], v: [0, 0, -220] },
      { id: 2, at: [400, 2600, -300], v: [0, 0, -200], foe: true, dies: 30 }, { id: 3, at: [0, 2600, 600], v: [0, 0, -200], dies: 28 }] })]), seed);
    assert.deepEqual(dead.slice(0, 2).map((s) => [s.n, s.id]), [['helmet', 2], ['xray', undefined]]);
    assert.ok(!dead.some((s) => s.n === 'through'));
    // A victim near the ground is not seen leaving on a parachute.
    assert.equal(names(plan(log([kill(30, { low: true })]), { seed, short: true }), 'after').pop(), 'wide');
  }
  const L = log([moment('steal', 30, { me: 7, vic: 7, from: ME, leapt: 27, hooked: 28.5, score: 220,
    planes: [{ id: ME, at: [0, 2600, 0], v: [0, 0, -220] }, { id: 7, at: [30, 2590, -20], v: [0, 0, -215], foe: true }] })]);
  const h = climax(L, 4);
  assert.deepEqual(h.map((s) => s.n), ['helmet', 'leapout', 'dive', 'dive', 'grab', 'helmet', 'throw', 'claim']);
  assert.deepEqual(h.map((s) => s.act), ['climax', 'climax', 'climax', 'climax', 'climax', 'climax', 'hit', 'hit']);
  assert.deepEqual(h.map((s) => s.lv || 0), [0, 1, 0, 0, 3, 4, 6, 7]);
  assert.deepEqual([h[0].id, h[0].look, h[6].id], [ME, 7, 7]);
  assert.deepEqual([h[2].side, h[3].side, !!h[3].near], [1, -1, true]);
  // Every start time inside the footage, 0.15 s from its ends.
  const f = plan(L, { seed: 4 }), m = f.moments[h[0].m];
  for (const s of f.shots) {
    if (s.hit !== undefined) continue;
    const F = f.moments[s.m].f;
    assert.ok(s.t >= m.t - 11 + 0.15 - 1e-9 && s.t + s.b * beatOf(f) * s.sp <= F[F.length - 1].t, `${s.n} at ${s.t}`);
  }
});

test('layout: shots end to end, the length their sum, blows on their beats', () => {
  for (const seed of seeds(6)) {
    const f = plan(fight(), { seed });
    const beat = beatOf(f);
    let at = 0;
    for (const s of f.shots) {
      assert.ok(Math.abs(s.at - at) < 1e-9);
      assert.ok(Math.abs(s.d - s.b * beat) < 1e-9);
      at += s.d;
    }
    assert.ok(Math.abs(f.len - at) < 1e-9 && f.len > 20);
    const struck = f.shots.filter((s) => s.lv !== undefined);
    assert.equal(f.blows.length, struck.length);
    struck.forEach((s, i) => {
      const b = f.blows[i];
      assert.ok(Math.abs(b.at - (s.at + (s.hit ?? s.bb ?? 0) * beat)) < 1e-9, `${s.n} blow at ${b.at}`);
      assert.equal(b.lv, s.lv);
      assert.equal(b.big, f.shots.some((x) => x.m === s.m && x.last));
    });
    // The last blast lands on the downbeat two beats into its shot; the small strike's blows are not big.
    const last = f.shots.find((s) => s.last);
    assert.ok(f.blows.some((b) => b.lv === 7 && b.big && Math.abs(b.at - (last.at + 2 * beat)) < 1e-9));
    assert.ok(f.blows.some((b) => !b.big));
  }
});

test('radio calls: under 62 characters, 5 s apart, never in a held breath, never on the opening or the end', () => {
  const long = 'Fox two, fox two, bandit is going down hard over the ridge ok!';
  assert.equal(long.length, 62);
  const heard = [];
  for (let t = 10; t < 50; t += 0.25) heard.push({ t, who: 'Viper', text: heard.length % 2 ? long : `Call ${heard.length}`, say: 'x', voice: 'b' });
  let placed = 0;
  for (const seed of seeds(10)) {
    const f = plan(fight({ calls: heard }), { seed });
    const beat = beatOf(f);
    const held = f.shots.filter((s) => s.hit !== undefined && (s.hold || s.big)).map((s) => [s.at, s.at + s.hit * beat + 1.2]);
    assert.ok(held.length >= 2);
    const ends = f.shots.filter((s) => s.act === 'open' || s.act === 'end').map((s) => [s.at, s.at + s.d]);
    let last = -Infinity;
    for (const c of f.calls) {
      assert.ok(c.text.length < 62, c.text);
      assert.ok(c.at >= 5 && c.at >= last + 5, `call at ${c.at} after ${last}`);
      assert.ok(!held.some(([a, b]) => c.at < b && c.at + 2.2 > a), `call at ${c.at} in a held breath`);
      assert.ok(!ends.some(([a, b]) => c.at >= a && c.at < b), `call at ${c.at} on the opening or end`);
      assert.deepEqual(Object.keys(c).sort(), ['at', 'say', 'text', 'voice', 'who']);
      last = c.at;
    }
    placed += f.calls.length;
  }
  assert.ok(placed >= 10, `${placed} calls placed`);
  // Only long calls: none placed. Without a log the calls stay as stored.
  const f = plan(fight({ calls: heard.map((c) => ({ ...c, text: long })) }), { seed: 3 });
  assert.deepEqual(f.calls, []);
  const g = plan(fight({ calls: heard }), { seed: 3 });
  const kept = g.calls.slice();
  assert.deepEqual(lay(g).calls, kept);
});

test('radio calls on a laid film: where each lands, the gap after the last, the held breath', () => {
  // Beats of a second; screen: open 0-6, a 6-8, breath 8-13.2 (hit at 12), b 14-17.5, c -19.5, d -25.5, end -33.5.
  const moments = [{ kind: 'kill', t: 100, f: [] }];
  const shot = (act, n, t, b, o) => ({ act, n, m: 0, t, b, sp: 1, ...o });
  const film = () => ({
    bpm: 60, moments, calls: [],
    shots: [shot('open', 'drift', 90, 6), shot('climb', 'wide', 95, 2), shot('hit', 'xray', 98, 6, { hit: 4, hold: true, big: true }),
      shot('after', 'wide', 104, 3.5), shot('after', 'tele', 110, 2), shot('after', 'ground', 120, 6), shot('end', 'crane', 130, 8)],
  });
  const call = (t, text) => ({ t, who: 'Viper', text, say: text.toLowerCase(), voice: 'b' });
  const cases = [
    // a's call would still be on the air when the breath is held: dropped; the hit's own lands 1.5 s after it.
    [[call(95.5, 'a'), call(101, 'hit')], [[13.5, 'hit']]],
    // The hit's call placed, b's 0.85 s later is too soon, c's 4.35 s later too, d's 6.35 s on lands.
    [[call(101, 'hit'), call(104.5, 'b'), call(110.5, 'c'), call(120.5, 'd')], [[13.5, 'hit'], [19.85, 'd']]],
    // Heard outside every window (the opening's and the end's do not count): nothing.
    [[call(90.2, 'open'), call(115, 'between'), call(117, 'after'), call(130.5, 'end')], []],
    // The hit's window is 0.4 s to 4 s after its moment: one call before it, one after it heard on the next shot.
    [[call(100.3, 'early'), call(104.1, 'late')], [[14.35, 'late']]],
  ];
  for (const [heard, want] of cases) {
    const f = lay(film(), { calls: heard });
    assert.deepEqual(f.calls.map((c) => [Math.round(c.at * 100) / 100, c.text]), want, heard.map((c) => c.text).join());
  }
  const f = lay(film(), { calls: [call(101, 'Splash')] });
  assert.deepEqual(f.calls[0], { at: 13.5, who: 'Viper', text: 'Splash', say: 'splash', voice: 'b' });
});

test('trim keeps only the frames and events in the shots spans, every avalanche, and the used moments', () => {
  const frames = (a, b) => Array.from({ length: (b - a) * 2 + 1 }, (_, i) => ({ t: a + i / 2, p: [], m: [] }));
  const film = {
    bpm: 60,
    moments: [
      { kind: 'kill', t: 10, vic: 2, by: 1, me: 1, how: 'gun', score: 50, f: frames(0, 20),
        e: [{ k: 'boom', t: 1 }, { k: 'boom', t: 9 }, { k: 'boom', t: 19 }, { k: 'av', t: 18 }] },
      { kind: 'calm', t: 50, f: frames(40, 60), e: [] },
      { kind: 'merge', t: 30, tc: 30.2, f: frames(20, 40), e: [{ k: 'hit', t: 35 }] },
    ],
    shots: [
      { act: 'open', n: 'drift', m: 2, t: 25, b: 2, sp: 0.5 },
      { act: 'hit', n: 'xray', m: 0, t: 8, b: 6, sp: 1, hit: 4 },
      { act: 'after', n: 'wide', m: 0, t: 2, b: 1, sp: 1 },
    ],
  };
  trim(film);
  const times = (m) => m.f.map((fr) => fr.t);
  const span = (a, b) => frames(0, 60).map((fr) => fr.t).filter((t) => t >= a && t <= b);
  assert.equal(film.moments.length, 2);
  assert.deepEqual(film.shots.map((s) => s.m), [1, 0, 0]);
  assert.deepEqual(times(film.moments[0]), [...span(-0.4, 3.3), ...span(6.4, 13.4)]);
  assert.deepEqual(film.moments[0].e.map((e) => e.t), [1, 9, 18]);
  assert.deepEqual(times(film.moments[1]), span(22.6, 26.3));
  assert.deepEqual(film.moments[1].e, []);
  assert.equal(film.moments[1].tc, 30.2);
  assert.ok(!('score' in film.moments[0]));
});

test('a picked picture: the opening passes over the last one when a good other is there; footage bounds the shot', () => {
  const m = moment('calm', 20, { tail: 2 });
  const P = (pics) => ({ moments: [m], beat: 0.5, rnd: dice(1), pics, shots: [], used: [], names: new Set(), down: -1 });
  const pic = (n, s, t = 12) => ({ n, s, m: 0, t, len: 2.8, id: ME, side: -1, p: [1, 2, 3] });
  const cases = [
    [[pic('sun', 80), pic('wall', 45)], 'sun', 'wall'],
    [[pic('sun', 80), pic('wall', 35)], 'sun', 'sun'],
    [[pic('wall', 45)], undefined, 'wall'],
    [[], 'sun', 'drift'],
    [[{ n: 'wall', s: NaN, m: 0, t: 12, len: 2.8 }, { n: 'sun', s: 70, m: 5, t: 12, len: 2.8 }], undefined, 'drift'],
  ];
  for (const [pics, opened, want] of cases) {
    const p = P(pics);
    open(p, opened);
    assert.equal(p.shots.length, 1);
    const s = p.shots[0];
    assert.equal(s.n, want, `${pics.map((x) => x.n)} after ${opened}`);
    assert.ok(s.title && s.b === 8);
    if (want === 'drift') assert.deepEqual([s.t, s.sp, s.side, s.id], [m.f[0].t + 0.5, 0.6, 1, ME]);
    else {
      // Centred in the picture, half speed for the sun, its subject, place and side carried.
      assert.equal(s.sp, want === 'sun' ? 0.275 : 0.55);
      assert.ok(Math.abs(s.t + 8 * 0.5 * s.sp / 2 - (12 + 1.4)) < 1e-9);
      assert.deepEqual([s.id, s.side, s.p], [ME, -1, [1, 2, 3]]);
    }
  }
  // Used cameras, pictures within 5 s of a used one and the shoot-down are passed over.
  const two = (pics, down = -1) => ({ ...P(pics), moments: [m, m], down });
  const p = two([pic('sun', 80), pic('wall', 70, 14), pic('wall', 60, 3), { ...pic('sun', 50), m: 1 }, { ...pic('above', 46), m: 1 }]);
  assert.deepEqual([0, 0, 45].map((least) => beautiful(p, 'rise', 6, 0.7, null, least)?.n), ['sun', 'wall', 'above']);
  assert.equal(beautiful(p, 'rise', 6, 0.7, null, 0), null);
  assert.equal(beautiful(two([pic('sun', 80), { ...pic('wall', 30), m: 1 }], 0), 'end', 8, 0.5, null, 0).n, 'wall');
  // Footage bounds: 13 s of it; a shot too long plays slower, one outside is moved in.
  const f0 = m.f[0].t + 0.15, f1 = m.f[m.f.length - 1].t - 0.15;
  const q = P([]);
  for (const [t, b, sp, wantT, wantSp] of [[0, 4, 1, f0, 1], [99, 4, 1, f1 - 2, 1], [15, 4, 1, 15, 1], [15, 64, 1, f0, (f1 - f0) / 32]]) {
    const s = cut(q, 'rise', 'wide', 0, t, b, sp);
    assert.ok(Math.abs(s.t - wantT) < 1e-9 && Math.abs(s.sp - wantSp) < 1e-9, `${t}, ${b}: ${s.t}, ${s.sp}`);
  }
});

test('hostile logs: "__proto__" ids, NaN times, 10 kB names and texts; no throw, no NaN', () => {
  const big = 'x'.repeat(10000);
  const cast = new Map([[ME, { name: big, foe: false }], ['__proto__', { name: big, foe: false }], [2, null], [NaN, { name: 'n' }]]);
  const k = kill(30, { vic: '__proto__', by: ME, owed: big, how: big });
  k.f.splice(100, 0, { t: NaN, p: [] }, null, { t: 'soon' });
  const calls = [{ t: NaN, text: 'a' }, { t: 29, who: big, text: big }, { t: 31, text: 5 }, null, { t: 32, text: 'ok', who: 7 },
    ...Array.from({ length: 40 }, (_, i) => ({ t: 10 + i, who: big, text: 'Tally', say: big, voice: {} }))];
  const L = log([k, { ...kill(20), t: NaN }, moment('near', 25, { d: NaN }), null, 'x'], {
    cast, calls, hp: NaN, wave: NaN, date: NaN, end: null, mode: { toString: () => 'waves' }, sky: big, me: '__proto__',
  });
  const f = plan(L, { seed: 5, avoid: {}, opened: 42 });
  assert.ok(f);
  for (const [path, v] of numbers({ ...f, moments: [], cast: null })) assert.ok(Number.isFinite(v), `${path} = ${v}`);
  for (const n of f.names) assert.ok(n.length <= 24);
  assert.ok(f.sky.length <= 24 && f.calls.every((c) => c.who.length <= 40 && c.say.length <= 300));
  assert.ok(!/undefined|NaN/.test(f.title), f.title);
  // A plain-object cast read from storage, "__proto__" as an own key.
  const g = plan(log([kill(30)], { cast: JSON.parse('{"__proto__": {"name": "Proto", "foe": false}, "1": {"name": "Me"}}') }), { seed: 5 });
  assert.deepEqual(g.names, ['Me', 'Proto']);
  assert.equal(g.cast.get('__proto__').name, 'Proto');
});

test('a stored film: shots with a bad moment, camera or number are skipped, the rest laid as before', () => {
  const f = plan(fight({ calls: [{ t: 29, who: 'Viper', text: 'Splash one!' }] }), { seed: 9 });
  const good = structuredClone(f);
  const bad = [
    { m: 99 }, { m: -1 }, { m: 0.5 }, { m: '0' }, { n: 'nope' }, { n: '__proto__' }, { n: 'toString' }, { t: NaN },
    { b: Infinity }, { sp: NaN }, { b: -2 }, { sp: 0 }, { hit: NaN }, { lv: 'big' }, { t: undefined },
  ].map((o) => ({ ...f.shots[1], ...o }));
  const stored = structuredClone(f);
  stored.shots.splice(2, 0, ...bad, null, 'x', 7);
  const out = lay(stored);
  assert.equal(out, stored);
  assert.deepEqual(out.shots, good.shots);
  assert.equal(out.len, good.len);
  assert.deepEqual(out.blows, good.blows);
  assert.deepEqual(out.calls, good.calls);
  for (const [path, v] of numbers({ ...out, moments: [] })) assert.ok(Number.isFinite(v), `${path} = ${v}`);
  // Nothing that can be shown: no throw, nothing laid.
  for (const x of [{}, { shots: 'x', moments: 5, bpm: NaN, calls: [{ at: NaN, text: 'a' }] }]) {
    const y = lay(x);
    assert.deepEqual([y.shots, y.len, y.blows, y.calls], [[], 0, [], []]);
  }
  assert.equal(lay(null), null);
});

test('a recorded fight: the missile found in its footage, every shot inside what is kept, its subject there', () => {
  // The player guns one bandit down, then a heat seeker takes another; the recorder's own clips.
  const clips = recorded().sort((a, b) => a.t - b.t);
  // The missile's kill the better one: the climax, the gun's in the climb.
  const moments = clips.map((c) => ({ ...c, kind: 'kill', me: 'me', tail: 5, mine: true, hp: 100, msl: 1, ammo: 300,
    score: c.how === 'missile' ? 150 : 90 }));
  const cast = new Map([['me', { name: 'Skarvel One', foe: false }], ['a1', { name: 'Viper', foe: false }],
    [11, { name: 'Bandit', foe: true }], [12, { name: 'Bandit', foe: true }]]);
  const L = log(moments, { cast, me: 'me', mode: 'waves' });
  const [gun, mis] = clips;
  const launched = mis.f.find((fr) => fr.m.some((r) => r[0] === mis.mid));
  const L0 = launched.t - launched.m.find((r) => r[0] === mis.mid)[7];
  for (const seed of seeds(4)) {
    const f = plan(L, { seed });
    const beat = beatOf(f);
    assert.equal(f.kind, 'double');
    assert.equal(f.title, `Two in ${['Six', 'Seven'][Math.round(mis.t - gun.t) - 6]}`);
    assert.deepEqual(f.names, ['Skarvel One', 'Viper']);
    for (const s of f.shots) {
      const m = f.moments[s.m], F = m.f;
      const from = s.hit !== undefined ? m.t + (s.off || 0) + bend(-s.hit * beat, s.off > 0) : s.t;
      const to = s.hit !== undefined ? from + 0.5 : s.t + s.b * beat * s.sp;
      assert.ok(F[0].t <= from + 1e-9 && F[F.length - 1].t >= Math.min(to, m.t + 4.9), `${s.act} ${s.n}: ${from}..${to} in ${F[0].t}..${F[F.length - 1].t}`);
      if (s.id !== undefined) assert.ok(at(m, s.id, from), `${s.n}: ${s.id} at ${from}`);
    }
    const rail = f.shots.find((s) => s.n === 'rail' && s.act === 'climax');
    assert.ok(rail && Math.abs(rail.t - (L0 - 0.42 * beat)) < 1e-9, `rail at ${rail && rail.t}, launch ${L0}`);
    assert.ok(f.shots.some((s) => s.act === 'climb' && s.hit === 2 && f.moments[s.m].t === gun.t));
  }
});
