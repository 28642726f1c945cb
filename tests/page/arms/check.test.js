// Weapon validation: every fault of a definition at once, each in its exact words.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { check, KINDS, TAGS } from '../../../page/scripts/arms/check.js';
import { ARMS } from '../../../page/scripts/arms/index.js';
import ember from '../../../page/scripts/arms/TEMPLATE.js';

const SHOTS_T = 'wing, nose, rail, flyby, orbitS, shoulder, guncam, through, hero, drop, swarmout, mchase, mside, mfront, '
  + 'seeker, smash, round, swarm, bombfall, highline, beamline, vtail, vfront, tele, bullet, side, under, fall, wide, ground, burst';

// A copy of the template with one edit.
const copy = (v) => (Array.isArray(v) ? v.map(copy) : v && typeof v === 'object' && typeof v !== 'function'
  ? Object.fromEntries(Object.entries(v).map(([k, x]) => [k, copy(x)])) : v);
const w = (edit) => { const d = copy(ember); edit(d); return d; };
const gun = (edit = () => {}) => w((d) => {
  Object.assign(d, { id: 'pea', kind: 'gun', tags: ['gun'], load: 300, fire: { rate: 20 }, round: { speed: 900, dmg: 3 } });
  for (const k of ['motor', 'seek', 'warhead']) delete d[k];
  edit(d);
});
const rail = (edit = () => {}) => w((d) => {
  Object.assign(d, { id: 'pin', kind: 'rail', tags: ['gun'], fire: { charge: 1 }, beam: { range: 3000, r: 3, dmg: 50 } });
  for (const k of ['motor', 'seek', 'warhead']) delete d[k];
  edit(d);
});

test('the template and every listed weapon pass, and the tables hold their names in order', () => {
  assert.equal(check(ember, ARMS), '');
  assert.equal(ARMS.includes(ember), false);
  assert.equal(ARMS.length, 23);
  for (const a of ARMS) assert.equal(check(a, ARMS), '', a.id);
  assert.deepEqual(KINDS, ['gun', 'missile', 'rocket', 'bomb', 'beam', 'rail', 'decoy', 'drone', 'mine', 'round']);
  assert.deepEqual(TAGS, ['gun', 'rail', 'pylon', 'heavy', 'bay', 'decoy', 'special']);
});

test('faulty definitions give every fault, in their exact words', () => {
  const rows = [
    ['not a record', null, ['a definition must be an object with an id']],
    ['a list', [ember], ['a definition must be an object with an id']],
    ['no id, no name', w((d) => { delete d.id; delete d.name; }),
      ['?: id must be small letters and digits', '?: name is missing']],
    ['a capital in the id', w((d) => { d.id = 'Ember'; }), ['Ember: id must be small letters and digits']],
    ['an id beginning with a digit', w((d) => { d.id = '9mm'; }), ['9mm: id must be small letters and digits']],
    ['an unknown kind drops everything else', w((d) => { d.kind = 'laser'; delete d.name; d.tags = 'rail'; }),
      ['ember: kind is "laser"; it must be one of gun, missile, rocket, bomb, beam, rail, decoy, drone, mine, round']],
    ['tags not a list, no model', w((d) => { d.tags = 'rail'; delete d.model; }),
      ['ember: tags must be a list', 'ember: model(k) is missing']],
    ['unknown tags, one message each', w((d) => { d.tags = ['wing', 'rail', 'belly']; }), [
      'ember: tag "wing" doesn\'t exist; use gun, rail, pylon, heavy, bay, decoy, special',
      'ember: tag "belly" doesn\'t exist; use gun, rail, pylon, heavy, bay, decoy, special']],
    ['short, blurb, load', w((d) => { d.short = 'TOOLONG'; delete d.blurb; delete d.load; }), [
      'ember: short must be 1 to 6 letters for the HUD', 'ember: blurb is missing (the hangar shows it)', 'ember: load is missing']],
    ['an empty short', w((d) => { d.short = ''; }), ['ember: short must be 1 to 6 letters for the HUD']],
    ['load and reload out of range', w((d) => { d.load = 0; d.reload = 61; }), [
      'ember: load should be a number from 1 to 5000, not 0', 'ember: reload should be a number from 0 to 60, not 61']],
    ['a round needs no short, blurb or load', w((d) => {
      Object.assign(d, { kind: 'round', tags: [] });
      for (const k of ['short', 'blurb', 'load', 'reload', 'motor', 'seek', 'warhead']) delete d[k];
    }), []],
    ['fire numbers', w((d) => { d.fire = { cooldown: -1, rate: 400, spread: 2, salvo: 30, charge: 0 }; }), [
      'ember: fire.cooldown should be a number from 0 to 60, not -1',
      'ember: fire.rate should be a number from 0.1 to 300, not 400',
      'ember: fire.spread should be a number from 0 to 1, not 2',
      'ember: fire.salvo should be a number from 1 to 24, not 30',
      'ember: fire.charge should be a number from 0.05 to 10, not 0']],
    ['a number given as text', w((d) => { d.fire.cooldown = '0.5'; }), ['ember: fire.cooldown should be a number from 0 to 60, not "0.5"']],
    ['a gun without rate, speed or damage', gun((d) => { delete d.fire.rate; d.round = {}; }), [
      'pea: fire.rate is missing', 'pea: round.speed is missing', 'pea: round.dmg is missing']],
    ['a gun round too slow', gun((d) => { d.round.speed = 50; }), ['pea: round.speed should be a number from 100 to 6000, not 50']],
    ['a rail without charge or beam', rail((d) => { delete d.fire.charge; delete d.beam; }), [
      'pin: fire.charge is missing', 'pin: beam.range is missing', 'pin: beam.r is missing', 'pin: beam.dmg is missing']],
    ['a beam reads dps, not dmg', rail((d) => { d.kind = 'beam'; }), ['pin: beam.dps is missing']],
    ['a missile without motor or warhead', w((d) => { delete d.motor; delete d.warhead; }), [
      'ember: motor is missing', 'ember: warhead is missing']],
    ['a burning motor needs thrust, burn and top speed', w((d) => { d.motor = { type: 'sustain' }; }), [
      'ember: motor.thrust is missing', 'ember: motor.burn is missing', 'ember: motor.vmax is missing']],
    ['a falling motor needs none of them', w((d) => { d.motor = { type: 'fall' }; }), []],
    ['a missile needs its seeker numbers', w((d) => { d.seek = { type: 'heat' }; }), [
      'ember: seek.cone is missing', 'ember: seek.range is missing', 'ember: seek.lock is missing', 'ember: seek.turn is missing']],
    ['a turn rate by side: one message, the whole record written out',
      w((d) => { d.seek.turn = { me: [1, 2, 30], foe: 0.5 }; }),
      ['ember: seek.turn should be a number from 0 to 20, not {"me":[1,2,30],"foe":0.5}']],
    ['a lock triple with a gap', w((d) => { d.seek.lock = [1, null, 2]; }),
      ['ember: seek.lock should be a number from 0 to 20, not [1,null,2]']],
    ['life, damage and radius', w((d) => { d.seek.life = 0.1; delete d.warhead.dmg; d.warhead.radius = -4; }), [
      'ember: seek.life should be a number from 0.5 to 120, not 0.1', 'ember: warhead.dmg is missing',
      'ember: warhead.radius should be a number from 0 to 2000, not -4']],
    ['a decoy with nothing to throw', w((d) => {
      Object.assign(d, { kind: 'decoy', tags: ['decoy'] });
      for (const k of ['motor', 'seek', 'warhead']) delete d[k];
    }), ['ember: decoy { as, n, life, reach, odds } is missing']],
    ['a pack naming a missile, and a count of nothing', w((d) => {
      Object.assign(d, { kind: 'decoy', tags: ['decoy'], pack: { heat: 4, flares: 0 } });
      for (const k of ['motor', 'seek', 'warhead']) delete d[k];
    }), ['ember: pack names "heat", which is not a decoy', 'ember: pack.flares should be a number from 1 to 5000, not 0']],
    ['a split into something that is no round', w((d) => { d.warhead.splits = { into: 'heat', n: 10 }; }),
      ['ember: warhead.splits.into names "heat", which is not a round']],
    ['a split of no rounds, and a pattern not in the table', w((d) => { d.warhead.splits = { into: 'bomblet', n: 0, pattern: 'spiral' }; }), [
      'ember: warhead.splits.pattern is "spiral"; it must be a function or one of strip, ring, cone',
      'ember: warhead.splits.n should be a number from 1 to 400, not 0']],
    ['decoy counts that would stall a throw', w((d) => {
      Object.assign(d, { kind: 'decoy', tags: ['decoy'], decoy: { as: 'flare', n: 0, life: 3, reach: 1000, odds: { foe: 0.5 } } });
      for (const k of ['motor', 'seek', 'warhead']) delete d[k];
    }), ['ember: decoy.n should be a number from 1 to 32, not 0']],
    ['a drone gun of no rounds at no interval', w((d) => { d.kind = 'drone'; d.gun = { every: 0, n: -1 }; }), [
      'ember: gun.n should be a number from 0 to 10000, not -1', 'ember: gun.every should be a number from 0.005 to 60, not 0']],
    ['flight primitives not in their tables', w((d) => {
      d.motor.type = 'jet'; d.seek.type = 'eye'; d.seek.guide = ['zig', 1]; d.warhead.fuse = ['proximity', 10];
    }), [
      'ember: motor.type is "jet"; it must be a function or one of boost, sustain, fall, late, glide, cruise, hang',
      'ember: seek.type is "eye"; it must be a function or one of none, command, heat, radar, laser, tv, jam',
      'ember: seek.guide is "zig"; it must be a function or one of none, pure, lead, pro, loft, top, swarm, beam, loiter, hunt',
      'ember: warhead.fuse is "proximity"; it must be a function or one of hit, near, time, ground']],
    ['functions stand for table entries', w((d) => {
      d.motor.type = () => {}; d.seek.guide = () => {}; d.look.trail = () => {}; d.film.ride = [() => {}];
    }), []],
    ['looks, HUD and sounds not in their tables', w((d) => {
      d.look = { trail: 'sparkle', boom: ['kaboom', 2], impact: 'thud', muzzle: 'puff' };
      d.hud = { reticle: 'cross', warn: 'klaxon' };
      d.sound = { fire: 'whoosh', hit: 'bang' };
    }), [
      'ember: look.trail is "sparkle"; it must be a function or one of none, smoke, long, whip, wisp, rocket, dark, vapour',
      'ember: look.boom is "kaboom"; it must be a function or one of fireball, pop, flak, flakbig, ground, bomb, snow, split, emp',
      'ember: look.impact is "thud"; it must be a function or one of none, blast, bullet, shell, bomblet, burn, pierce',
      'ember: look.muzzle is "puff"; it must be a function or one of none, flash, rotary, heavy, lance, rail',
      'ember: hud.reticle is "cross"; it must be a function or one of lead, lock, ccip, rocket, slope, zone, wide, multi, laser, steer, beam, charge, mine, drone',
      'ember: hud.warn is "klaxon"; it must be a function or one of none, missile, radar, swarm, emp, mine, drone, beam',
      'ember: sound.hit is "bang"; it must be a function or one of none, whoosh, boom, flare, gun, snap, tail, roar, swish, fizz, chuff, clunk, puff, thump, cannon, rotary, spin, beam, charge, beamoff, rail, burst, crackle, heavy, thud, crack, emp']],
    ['film shots not in the list', w((d) => { d.film.launch = ['rail', 'dolly']; d.film.hit = ['boom']; }), [
      `ember: film.launch names the shot "dolly"; it must be one of ${SHOTS_T}`,
      `ember: film.hit names the shot "boom"; it must be one of ${SHOTS_T}`]],
    ['steps that do not exist', w((d) => { d.steps = { fly() {}, land() {} }; }),
      ['ember: steps.land doesn\'t exist; use launch, fly, guide, hit or expire']],
  ];
  for (const [name, d, want] of rows) assert.deepEqual(check(d, ARMS).split('\n').filter(Boolean), want, name);
});

test('cross-checks need the whole list: with none they are skipped; a second use of an id is caught', () => {
  const d = w((x) => { x.warhead.splits = { into: 'nothing', n: 4 }; });
  assert.equal(check(d, []), '');
  assert.equal(check(d), '');
  assert.equal(check(ember, [ember, copy(ember)]), 'ember: another weapon already uses this id');
});
