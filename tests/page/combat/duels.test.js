// Whole fights in the headless world, seeded: each fighting style against a target
// that flies straight, style against style one on one (the table is printed and kept
// in tests/artifacts/), four against four over ridges at waves 1 and 3, and the same
// seed giving the same fight twice.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as W from './fixture.js';
import { on } from '../../../page/scripts/core/plug.js';

const { S } = W;
const ARTIFACTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../artifacts');

// The aircraft that fly each style.
const STYLE = { turn: 'talon', boom: 'halberd', brawl: 'ironback', stalk: 'umbra', siege: 'nimbus' };

// What happens in a fight: kills, and every hit by shooter.
const kills = [];
const hits = new Map();
const hurtOnce = new Set();
on('kill', (p, from, how) => kills.push([Math.round(S.time * 100) / 100, p.id, from ? from.id : 0, how]));
on('lost', (p, from) => kills.push([Math.round(S.time * 100) / 100, p.id, from ? from.id : 0, 'lost']));
on('hurt', (p, d, from) => { hurtOnce.add(p); if (from) hits.set(from, (hits.get(from) || 0) + 1); });
function clear() { kills.length = 0; hits.clear(); hurtOnce.clear(); }

// On hard, where the enemies' spread is tightest: on normal the slashing styles (boom,
// siege) land most of their hits on the first pass and can take longer than this.
test('each style at wave 1 on hard kills a target flying straight within three minutes', () => {
  for (const [style, body] of Object.entries(STYLE)) {
    W.fresh({ seed: 3, wave: 1, diff: 2 });
    clear();
    const t = W.drone({ id: 'target', body: 'lancer', x: 0, y: 2600, z: 0, h: 0, sp: 165 });
    const e = W.add({ foe: true, id: 'e-' + style, body, x: 0, y: 2700, z: 1200, h: 0 });
    assert.equal(e.craft.ai.style, style);
    const took = W.until(() => !t.alive, 180);
    assert.ok(took < 180, `${style} (${body}) did not kill in 3 minutes; target at ${t.hp.toFixed(0)} %`);
    assert.deepEqual(kills[0].slice(1), ['target', e.id, 'lost'], 'credited to the attacker');
    assert.equal(S.msls.length, 0, 'wave 1: no stores');
  }
});

// One on one: an enemy of style a against a friendly computer pilot of style b.
function duel(a, b, seed) {
  W.fresh({ seed, wave: 1 });
  clear();
  const e = W.add({ foe: true, id: 'E', body: STYLE[a], x: 0, y: 2800, z: -3000, h: Math.PI });
  const f = W.add({ id: 'F', body: STYLE[b], x: 0, y: 2800, z: 3000, h: 0 });
  const time = W.until(() => !e.alive || !f.alive, 180);
  const crashes = (e.gone ? 1 : 0) + (f.gone ? 1 : 0);
  const winner = !e.alive && f.alive ? b + ' (ours)' : !f.alive && e.alive ? a + ' (theirs)' : !f.alive ? 'both down' : 'none';
  return { a, b, winner, time: Number.isFinite(time) ? time.toFixed(1) : '>180', hits: `${hits.get(e) || 0}/${hits.get(f) || 0}`, crashes };
}

test('style against style, one on one: the table is printed and kept', (t) => {
  const rows = [];
  for (const a of Object.keys(STYLE)) for (const b of Object.keys(STYLE)) rows.push(duel(a, b, 21));
  const lines = ['enemy  friend  winner            time   hits(e/f)  crashes'];
  for (const r of rows) lines.push(`${r.a.padEnd(6)} ${r.b.padEnd(7)} ${r.winner.padEnd(17)} ${r.time.padStart(6)} ${r.hits.padStart(10)} ${String(r.crashes).padStart(8)}`);
  const text = lines.join('\n') + '\n';
  t.diagnostic('\n' + text);
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  fs.writeFileSync(path.join(ARTIFACTS, 'combat-duels.txt'), text);
  assert.ok(rows.every((r) => r.crashes === 0), 'nobody flies into the ground');
  assert.ok(rows.filter((r) => r.winner !== 'none').length >= rows.length / 2, 'most duels end');
});

// Four against four over ridges, without a player's jet.
function melee(seed, wave) {
  W.fresh({ seed, wave, height: W.ridged });
  clear();
  const ours = ['lancer', 'wisp', 'mantis', 'quasar'];
  const theirs = ['talon', 'halberd', 'umbra', 'nimbus'];
  for (let i = 0; i < 4; i++) {
    const a = W.add({ id: 'w' + i, body: ours[i], x: -3000 + 300 * i, y: 2900 + 50 * i, z: 200 * i, h: Math.PI / 2 });
    a.aiAlly = true;
    W.add({ foe: true, id: 'e' + i, body: theirs[i], x: 3000 - 300 * i, y: 3000 + 50 * i, z: 300 * i, h: -Math.PI / 2 });
  }
  let bad = false;
  const unhurtCrash = [];
  const seen = new Set(S.planes);
  W.run(300, W.DT, () => {
    for (const p of S.planes) {
      if (!Number.isFinite(p.pos.x + p.pos.y + p.pos.z + p.sp + p.q.x + p.q.w)) bad = true;
    }
    for (const b of S.bullets) if (!Number.isFinite(b.x + b.y + b.z)) bad = true;
    for (const m of S.msls) if (!Number.isFinite(m.pos.x + m.pos.y + m.pos.z)) bad = true;
  });
  // Only a plane that went into the ground is `gone`.
  for (const p of seen) if (p.gone && !hurtOnce.has(p)) unhurtCrash.push(p.id);
  return { kills: kills.filter((k) => k[2] !== 0).length, log: JSON.stringify(kills), bad, unhurtCrash };
}

test('four against four over ridges at waves 1 and 3: kills, nobody unhurt flies into a ridge, nothing goes NaN', () => {
  for (const wave of [1, 3]) {
    const r = melee(5, wave);
    assert.ok(r.kills >= 2, `wave ${wave}: ${r.kills} kills ${r.log}`);
    assert.deepEqual(r.unhurtCrash, [], `wave ${wave}: unhurt pilots in the ground`);
    assert.equal(r.bad, false, `wave ${wave}: a value went NaN`);
  }
});

test('one seed, one fight: the same kill log twice', () => {
  const a = melee(8, 3).log;
  const b = melee(8, 3).log;
  assert.ok(JSON.parse(a).length > 0);
  assert.equal(a, b);
});
