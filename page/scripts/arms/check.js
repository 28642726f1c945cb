// Validation of one weapon definition: every fault at once, one plain sentence a line,
// each naming the definition, the field's path and what is wrong with it.
import { MOTORS } from './motor.js';
import { SEEKERS } from './seek.js';
import { GUIDES } from './guide.js';
import { FUSES, PATTERNS } from './warhead.js';
import { TRAILS, BOOMS, IMPACTS, MUZZLES } from './look.js';
import { SOUNDS } from './sound.js';
import { RETICLES, WARNINGS } from './hud.js';
import { SHOTS } from './shots.js';

export const KINDS = Object.freeze(['gun', 'missile', 'rocket', 'bomb', 'beam', 'rail', 'decoy', 'drone', 'mine', 'round']);
export const TAGS = Object.freeze(['gun', 'rail', 'pylon', 'heavy', 'bay', 'decoy', 'special']);
const STEPS = ['launch', 'fly', 'guide', 'hit', 'expire'];
const FLOWN = ['missile', 'rocket', 'bomb', 'drone', 'mine'];
const BURNING = ['boost', 'sustain', 'late'];

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const namesOf = (t) => (Array.isArray(t) ? t : Object.keys(t));

function read(a, path) {
  let v = a;
  for (const k of path.split('.')) {
    if (!isRecord(v) || !Object.prototype.hasOwnProperty.call(v, k)) return undefined;
    v = v[k];
  }
  return v;
}

const json = (v) => { try { const s = JSON.stringify(v); return s === undefined ? String(v) : s; } catch { return String(v); } };

// Every number of a value: itself, a list's or record's members, one level of lists inside.
function numbersOk(v, lo, hi) {
  const ok = (x) => typeof x === 'number' && Number.isFinite(x) && x >= lo && x <= hi;
  const flat = (x) => (Array.isArray(x) ? x.length > 0 && x.every(ok) : ok(x));
  if (Array.isArray(v)) return v.length > 0 && v.every(flat);
  if (isRecord(v)) { const l = Object.values(v); return l.length > 0 && l.every(flat); }
  return ok(v);
}

export function check(a, all = []) {
  if (!isRecord(a)) return 'a definition must be an object with an id';
  const id = typeof a.id === 'string' && a.id ? a.id : '?';
  const out = [];
  const say = (m) => out.push(id + ': ' + m);
  const num = (path, lo, hi, need = false) => {
    const v = read(a, path);
    if (v === undefined) { if (need) say(path + ' is missing'); return; }
    if (!numbersOk(v, lo, hi)) say(`${path} should be a number from ${lo} to ${hi}, not ${json(v)}`);
  };
  const list = Array.isArray(all) ? all : [];

  if (typeof a.id !== 'string' || !/^[a-z][a-z0-9]*$/.test(a.id)) say('id must be small letters and digits');
  else if (list.filter((d) => isRecord(d) && d.id === a.id).length > 1) say('another weapon already uses this id');
  if (typeof a.name !== 'string' || !a.name) say('name is missing');
  if (!KINDS.includes(a.kind)) {
    return `${id}: kind is "${String(a.kind)}"; it must be one of ${KINDS.join(', ')}`;
  }
  if (!Array.isArray(a.tags)) say('tags must be a list');
  else for (const t of a.tags) if (!TAGS.includes(t)) say(`tag "${String(t)}" doesn't exist; use ${TAGS.join(', ')}`);
  if (typeof a.model !== 'function') say('model(k) is missing');

  const k = a.kind;
  if (k !== 'round') {
    if (typeof a.short !== 'string' || a.short.length < 1 || a.short.length > 6) say('short must be 1 to 6 letters for the HUD');
    if (typeof a.blurb !== 'string' || !a.blurb) say('blurb is missing (the hangar shows it)');
    num('load', 1, 5000, true);
    num('reload', 0, 60);
  }
  num('fire.cooldown', 0, 60);
  num('fire.rate', 0.1, 300, k === 'gun');
  num('fire.spread', 0, 1);
  num('fire.salvo', 1, 24);
  num('fire.charge', 0.05, 10, k === 'rail');
  if (k === 'gun') { num('round.speed', 100, 6000, true); num('round.dmg', 0, 1000, true); }
  if (k === 'beam' || k === 'rail') {
    num('beam.range', 50, 20000, true);
    num('beam.r', 0.5, 40, true);
    num(k === 'beam' ? 'beam.dps' : 'beam.dmg', 0, 2000, true);
  }
  if (FLOWN.includes(k)) {
    if (!isRecord(a.motor)) say('motor is missing');
    else if (BURNING.includes(a.motor.type === undefined ? 'boost' : a.motor.type)) {
      num('motor.thrust', 0, 5000, true);
      num('motor.burn', 0, 60, true);
      num('motor.vmax', 10, 3000, true);
    }
    if (!isRecord(a.warhead)) say('warhead is missing');
    if (k === 'missile') {
      num('seek.cone', -1, 1, true);
      num('seek.range', 50, 40000, true);
      num('seek.lock', 0, 20, true);
      num('seek.turn', 0, 20, true);
    }
    num('seek.life', 0.5, 120);
    if (isRecord(a.warhead)) num('warhead.dmg', 0, 5000, true);
    num('warhead.radius', 0, 2000);
  }
  if (k === 'decoy' && !isRecord(a.decoy) && !isRecord(a.pack)) say('decoy { as, n, life, reach, odds } is missing');
  if (list.length) {
    if (isRecord(a.pack)) {
      for (const p of Object.keys(a.pack)) {
        const d = list.find((x) => isRecord(x) && x.id === p);
        if (!d || !isRecord(d.decoy)) say(`pack names "${p}", which is not a decoy`);
      }
    }
    const into = read(a, 'warhead.splits.into');
    if (into !== undefined) {
      const d = list.find((x) => isRecord(x) && x.id === into);
      if (!d || !isRecord(d.round)) say(`warhead.splits.into names "${String(into)}", which is not a round`);
    }
  }

  const named = (path, table) => {
    let v = read(a, path);
    if (v === undefined || typeof v === 'function') return;
    if (Array.isArray(v)) v = v[0];
    const names = namesOf(table);
    if (typeof v === 'string' && names.includes(v)) return;
    say(`${path} is "${String(v)}"; it must be a function or one of ${names.join(', ')}`);
  };
  named('motor.type', MOTORS);
  named('seek.type', SEEKERS);
  named('seek.guide', GUIDES);
  named('warhead.fuse', FUSES);
  named('warhead.splits.pattern', PATTERNS);
  named('look.trail', TRAILS);
  named('look.boom', BOOMS);
  named('look.impact', IMPACTS);
  named('look.muzzle', MUZZLES);
  named('hud.reticle', RETICLES);
  named('hud.warn', WARNINGS);
  if (isRecord(a.sound)) for (const m of Object.keys(a.sound)) named('sound.' + m, SOUNDS);
  for (const l of ['launch', 'ride', 'hit']) {
    const shots = read(a, 'film.' + l);
    if (!Array.isArray(shots)) continue;
    for (const s of shots) {
      if (typeof s === 'function' || SHOTS.includes(s)) continue;
      say(`film.${l} names the shot "${String(s)}"; it must be one of ${SHOTS.join(', ')}`);
    }
  }
  if (isRecord(a.steps)) {
    for (const s of Object.keys(a.steps)) if (!STEPS.includes(s)) say(`steps.${s} doesn't exist; use launch, fly, guide, hit or expire`);
  }

  // Counts that the rack and the flight divide by or loop over: bounded, so a zero
  // cannot stall refilling and a huge one cannot stall a step.
  if (isRecord(a.pack)) for (const p of Object.keys(a.pack)) num('pack.' + p, 1, 5000, true);
  if (isRecord(a.decoy)) {
    num('decoy.n', 1, 32, true);
    num('decoy.life', 0.05, 120, true);
    num('decoy.gap', 0, 5);
    num('decoy.reach', 0, 40000);
  }
  if (read(a, 'warhead.splits') !== undefined) num('warhead.splits.n', 1, 400, true);
  if (isRecord(a.gun)) { num('gun.n', 0, 10000, true); num('gun.every', 0.005, 60, true); }
  return out.join('\n');
}
