import { test } from 'node:test';
import assert from 'node:assert/strict';
import { problems, check, TAGS } from '../../../page/scripts/aircraft/check.js';

// The smallest definition that passes.
const base = () => ({
  id: 'example',
  name: 'Example',
  role: 'test',
  side: 'any',
  blurb: 'A fixture.',
  size: { length: 15, span: 10, height: 4 },
  engines: [{ at: [0, 0, 7], r: 0.5, side: 'C', kind: 'jet' }],
  stations: [{ id: 's1', at: [3, 0, 1], wing: 'R', fits: ['rail'] }],
  gear: { height: 1.8, nose: { z: -4, r: 0.3 }, main: { x: 1.5, z: 1, r: 0.4 } },
  cockpit: { eye: [0, 1, -4] },
  build() {},
});
const w = (edit) => { const d = base(); edit(d); return d; };

const LAWS_T = 'sweep, delta, stiff, heavy, poststall, thrustvector, ram, ion, flyingwing, float';
const ENG_T = 'jet, fan, rocket, ion';

test('a sound fixture has no problems', () => {
  assert.deepEqual(problems(base()), []);
  const d = base();
  assert.equal(check(d), d);
});

test('problems on broken definitions, with their exact texts', () => {
  const cases = [
    ['not a record', null, ['aircraft: the file has no default export']],
    ['a list', [], ['aircraft: the file has no default export']],
    ['no id', w(d => { delete d.id; }), ['aircraft: id must be 2 to 10 small letters or digits (it travels in co-op messages)']],
    ['id starts with a digit', w(d => { d.id = '1abc'; }), ['1abc: id must be 2 to 10 small letters or digits (it travels in co-op messages)']],
    ['id of one letter', w(d => { d.id = 'a'; }), ['a: id must be 2 to 10 small letters or digits (it travels in co-op messages)']],
    ['id of eleven', w(d => { d.id = 'abcdefghijk'; }), ['abcdefghijk: id must be 2 to 10 small letters or digits (it travels in co-op messages)']],
    ['id of a letter and two digits', w(d => { d.id = 'a12'; }), []],
    ['texts', w(d => { d.name = 3; delete d.blurb; d.role = null; }),
      ['example: name must be text', 'example: blurb must be text', 'example: role must be text']],
    ['side', w(d => { d.side = 'enemy'; }), ['example: side must be us, foe or any']],
    ['size', w(d => { d.size = { length: 0, span: NaN, height: Infinity }; }),
      ['example: size.length must be a number of metres', 'example: size.span must be a number of metres', 'example: size.height must be a number of metres']],
    ['flight: unknown keys come before wrong kinds', w(d => { d.flight = { cruise: '250', warp: 9, approach: 5, stal: 1 }; }),
      ['example: flight.warp is not a known setting; see laws', 'example: flight.stal is not a known setting; see laws',
        'example: flight.cruise must be a number', 'example: flight.approach must be a list']],
    ['flight: NaN and infinity are not numbers', w(d => { d.flight = { roll: NaN, pitch: -Infinity }; }),
      ['example: flight.roll must be a number', 'example: flight.pitch must be a number']],
    ['flight: approach needs four speeds', w(d => { d.flight = { approach: [200, 160, 'x', 84] }; }),
      ['example: flight.approach must be a list of 4 speeds: far, base, final, short']],
    ['laws: records are refused, names and functions pass', w(d => { d.laws = ['sweep', () => {}, 'warp', {}]; }),
      [`example: laws[2] is "warp"; use one of ${LAWS_T}, or a function`,
        `example: laws[3] is "[object Object]"; use one of ${LAWS_T}, or a function`]],
    ['no engines', w(d => { d.engines = []; }), ['example: engines needs at least one engine']],
    ['engine fields', w(d => { d.engines = [{ at: [0, 0], r: 0, side: 'X', nozzle: 'square' }]; }),
      ['example: engines[0].at must be [x, y, z]', 'example: engines[0].r must be the nozzle radius in metres',
        'example: engines[0].side must be L, R or C', `example: engines[0].kind is "undefined"; use one of ${ENG_T}, or a function`,
        'example: engines[0].nozzle must be round, flat, slot, ring or none']],
    ['an engine kind of its own must be whole', w(d => { d.engines[0].kind = { a: [1, 1, 1], b: [1, 1], d: [1, 1, 1], len: 5, glow: [1, 1, 1, 1, 1] }; }),
      ['example: engines[0].kind.b must be [r, g, b]', 'example: engines[0].kind.idle must be a number']],
    ['hull', w(d => { d.hull = { hp: -1, zones: [{ at: [0, 0, 0], does: 'engine:L', r: 1 }, { at: 'x', does: 'boom' }, { half: [1, 1, 1], at: [0, 0, 0], does: () => {} }] }; }),
      ['example: hull.hp must be above zero', 'example: hull.zones[1].at must be [x, y, z]', 'example: hull.zones[1] needs half: [x, y, z] or a radius r',
        'example: hull.zones[1].does is "boom"; use one of engine, wing, tail, hud, fuel, fire, pilot, none, or a function']],
    ['breakup, move, style', w(d => { d.damage = { breakup: 'explode' }; d.moves = 'warp'; d.ai = { style: { fly() {} } }; }),
      ['example: damage.breakup is "explode"; use one of wing, fold, tail, founder, shatter, or a function',
        'example: moves is "warp"; use one of snap, flick, dash, mend, cloak, flip, jam, blink, or a function',
        'example: ai.style is "[object Object]"; use one of turn, boom, brawl, stalk, siege, or a function']],
    ['a move of its own is called, so its members must be functions', w(d => { d.moves = { name: 'Hop', use: true, step() {} }; }),
      ['example: moves.use must be a function']],
    ['a move that would never end or always be ready', w(d => { d.moves = { name: 'Hop', time: NaN, cool: -1, use() { return true; } }; }),
      ['example: moves.time must be a number of seconds above 0', 'example: moves.cool must be a number of seconds, 0 or more']],
    ['cockpit', w(d => { d.cockpit = { eye: [0, 1], style: 'open' }; }),
      ["example: cockpit.eye must be [x, y, z], where the pilot's eyes are",
        'example: cockpit.style is "open"; use one of classic, glass, bubble, steam, tub, facet, deck, halo, or a function']],
    ['stations not a list', w(d => { d.stations = {}; }), ['example: stations must be a list']],
    ['station fields', w(d => { d.stations.push({ id: 's1', at: [1, 1], wing: 'M', fits: [] }, { at: [0, 0, 0], wing: 'C', fits: ['rail', 'laser'] }); }),
      ['example: stations[1].id must be set and different from the others', 'example: stations[1].at must be [x, y, z]',
        'example: stations[1].wing must be L, R or C', `example: stations[1].fits must list tags from ${TAGS.join(', ')}`,
        'example: stations[2].id must be set and different from the others', `example: stations[2].fits must list tags from ${TAGS.join(', ')}`]],
    ['a loadout gun without a gun station', w(d => { d.loadout = { s1: 'heat', gun: 'cannon' }; }),
      ['example: loadout.gun names a station that does not exist']],
    ['no gear: no wheel checks', w(d => { delete d.gear; }), ['example: gear.height must be the distance from the centre of the aircraft to the ground']],
    ['wheels', w(d => { d.gear = { height: 2, nose: { z: -4 }, main: [{ z: 1, r: 0.4 }, { r: 0.4 }] }; }),
      ['example: gear.nose needs z and a wheel radius r', 'example: gear.main needs z and a wheel radius r']],
    ['custom gear needs no legs', w(d => { d.gear = { height: 2, custom: true }; }), []],
    ['build', w(d => { d.build = 'model.glb'; }), ['example: build must be a function that makes the model with the kit']],
    ['values read later must be numbers', w(d => {
      d.size.hit = 0; d.signature = { radar: NaN }; d.hull = { armour: { gun: 0 } }; d.wave = { weight: 2 };
      d.damage = { cut: [5], tail: 'finC' }; d.stiff = [1, 2]; d.camera = { fov: '60' };
    }), ['example: size.hit must be a number above zero', 'example: stiff must be [from, to, share left]',
      'example: hull.armour.gun must be a number above zero', 'example: damage.tail must be a list of part names',
      'example: damage.cut must be [half, gone] in metres of span', 'example: signature.radar must be a number',
      'example: camera.fov must be a number', 'example: wave.from must be the first wave it may fly in']],
  ];
  for (const [name, d, want] of cases) assert.deepEqual(problems(d), want, name);
});

test('every fault is reported at once, in order, and check throws them all', () => {
  const d = w(d => { d.id = 'x'; d.side = 'red'; d.engines = 'jet'; delete d.build; });
  const want = ['x: id must be 2 to 10 small letters or digits (it travels in co-op messages)', 'x: side must be us, foe or any',
    'x: engines needs at least one engine', 'x: build must be a function that makes the model with the kit'];
  assert.deepEqual(problems(d), want);
  assert.throws(() => check(d), { message: want.join('\n') });
});

test('names are looked up as own entries only', () => {
  for (const name of ['toString', '__proto__', 'constructor']) {
    assert.equal(problems(w(d => { d.laws = [name]; d.engines[0].kind = name; })).length, 2, name);
  }
});
