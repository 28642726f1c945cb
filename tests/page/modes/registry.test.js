// The mission registry and the mission plug-in: lookups, what plays alone and in a
// squad, and the hooks passed on to the mission in play.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S, W, fly, alone, squad } from './fixture.js';
import { each, ask, features } from '../../../page/scripts/core/plug.js';
import { modes, byMode, mission } from '../../../page/scripts/modes/index.js';
import waves from '../../../page/scripts/modes/waves.js';
import take from '../../../page/scripts/modes/take.js';
import versus from '../../../page/scripts/modes/versus.js';

test('eight records in menu order, each with its name, card line and blurb', () => {
  assert.deepEqual(modes.map((m) => m.id), ['last', 'take', 'waves', 'canyon', 'escort', 'defend', 'carrier', 'versus']);
  assert.deepEqual(modes.map((m) => m.name), ['Last Seat', 'One Take', 'Endless waves', 'Canyon run', 'Bring Atlas home',
    'Defend the base', 'Kill Leviathan', 'Squad vs squad']);
  for (const m of modes) {
    assert.ok(m.short && m.blurb, m.id);
    assert.equal(typeof m.start, 'function', m.id);
    assert.equal(typeof m.run, 'function', m.id);
  }
  assert.equal(waves.short, 'Fight until you can’t');
  assert.equal(versus.blurb, 'Split into two teams and settle it. First team to 7 kills wins.');
  assert.deepEqual(modes.filter((m) => m.solo).map((m) => m.id), ['take']);
  assert.deepEqual(modes.filter((m) => m.squadOnly).map((m) => m.id), ['versus']);
  // The plug-ins of the modes keep their places, the mission plug-in after them.
  const ids = features.map((f) => f.id);
  assert.ok(ids.indexOf('take') < ids.indexOf('last') && ids.indexOf('versus') < ids.indexOf('mission'));
});

test('byMode: exact ids only, everything else the waves; solo and squad-only fall back where they cannot play', () => {
  const cases = [
    // [id, squad, expected]
    ['canyon', undefined, 'canyon'],
    ['versus', undefined, 'versus'],
    ['nope', undefined, 'waves'],
    ['constructor', undefined, 'waves'],
    ['__proto__', undefined, 'waves'],
    ['toString', undefined, 'waves'],
    ['WAVES', undefined, 'waves'],
    [' take', undefined, 'waves'],
    ['', undefined, 'waves'],
    [null, undefined, 'waves'],
    [undefined, undefined, 'waves'],
    [3, undefined, 'waves'],
    [{ id: 'take' }, undefined, 'waves'],
    [['take'], undefined, 'waves'],
    ['versus', false, 'waves'],
    ['versus', true, 'versus'],
    ['take', true, 'waves'],
    ['take', false, 'take'],
    ['last', true, 'last'],
  ];
  for (const [id, sq, want] of cases) assert.equal(byMode(id, sq).id, want, `${String(id)} ${sq}`);
});

test('"versus" chosen alone plays the waves; in a squad a solo game plays the waves too', () => {
  fly('versus');
  assert.equal(S.game, waves);
  assert.equal(S.gameId, 'waves');
  assert.equal(S.mode, 'play');
  fly('take', { pilots: 2 });
  assert.equal(S.game, waves);
  fly('take');
  assert.equal(S.game, take);
  assert.equal(S.lull, 0, 'its own rules, not the waves\' lull');
  assert.equal(S.planes.filter((p) => p.foe).length, 4, 'four jets of its own pack');
  fly('versus', { pilots: 2 });
  assert.equal(S.game, versus);
  alone();
});

test('the mission plug-in passes its hooks and the target question to the mission in play only', () => {
  const got = [];
  const rec = (name) => (...a) => { got.push([name, ...a]); return name === 'target' ? 'prey' : undefined; };
  const fixture = {
    id: 'fixture', start() {}, run() {},
    step: rec('step'), hud: rec('hud'), lights: rec('lights'), shift: rec('shift'), frame: rec('frame'), target: rec('target'),
  };
  W.reset();
  S.game = fixture;
  each('step', 0.5, true);
  each('hud', 'h');
  each('lights', 't');
  each('shift', 40960, 0);
  each('frame', 0.25);
  assert.equal(ask('target', 'p'), 'prey');
  assert.deepEqual(got, [['step', 0.5, true], ['hud', 'h'], ['lights', 't'], ['shift', 40960, 0], ['frame', 0.25], ['target', 'p']]);
  S.game = { id: 'bare', start() {}, run() {} };
  got.length = 0;
  each('step', 0.5, true);
  assert.equal(ask('target', 'p'), undefined);
  assert.deepEqual(got, []);
  assert.ok(!mission.off);
});

test('reset runs every mission\'s reset, even past a faulty one, and clears the game and result', () => {
  const ran = [];
  const bad = modes[3], good = modes[4];
  // Their own resets are put back afterwards: later checks run the real ones.
  const own = [bad.reset, good.reset];
  bad.reset = () => { ran.push('bad'); throw new Error('boom'); };
  good.reset = () => ran.push('good');
  const was = console.error;
  console.error = () => {};
  try {
    S.game = waves;
    S.done = { ok: true, t: 1 };
    each('reset');
    assert.deepEqual(ran, ['bad', 'good']);
    assert.equal(S.game, null);
    assert.equal(S.done, null);
    assert.ok(!mission.errors, 'a mission\'s fault is not the plug-in\'s');
  } finally {
    console.error = was;
    [bad.reset, good.reset] = own;
    if (bad.reset === undefined) delete bad.reset;
    if (good.reset === undefined) delete good.reset;
  }
});

test('state: only the lead shares its sync props (health rounded, never below 0) and the mission state', () => {
  W.reset();
  S.props.push({ id: 'b0', sync: true, alive: true, hp: 12.6 }, { id: 'b1', sync: true, alive: false, hp: -4 },
    { id: 'x', alive: true, hp: 50 });
  S.game = { id: 'f', start() {}, run() {}, state: () => [5] };
  try {
    alone();
    assert.equal(mission.run.state(), undefined, 'alone nothing is shared');
    squad(2, { lead: false });
    assert.equal(mission.run.state(), undefined, 'a guest shares nothing');
    squad(2);
    assert.deepEqual(mission.run.state(), { p: [['b0', 13], ['b1', 0]], m: [5] });
    S.game = waves;
    assert.deepEqual(mission.run.state(), { p: [['b0', 13], ['b1', 0]], m: null });
  } finally {
    alone();
    S.props.length = 0;
  }
});
