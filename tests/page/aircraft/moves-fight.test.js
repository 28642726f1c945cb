import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as W from '../fixtures/world.js';
import { S } from '../../../page/scripts/core/state.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { MAX_DEBRIS } from '../../../page/scripts/sim/weapons.js';
import { MOVES } from '../../../page/scripts/aircraft/moves.js';

// The player watches from above, untouchable, and taps Z now and then; the computer
// pilots fight four against four, and a plane that is down is replaced by the next type,
// so every aircraft flies in the three minutes.
let shielded = false;
plug({ id: 'moves-fight-fixture', ask: { canHurt: (p) => (shielded && p === S.me ? false : undefined) } });

const TYPES = ['wisp', 'nimbus', 'mantis', 'umbra', 'halberd', 'nimbus', 'quasar', 'ironback', 'mantis', 'razor', 'bulwark', 'talon', 'lancer'];

const finite = (p) => [p.pos.x, p.pos.y, p.pos.z, p.q.x, p.q.y, p.q.z, p.q.w, p.sp, p.veil, p.mv.t, p.hp].every(Number.isFinite);

test('four against four of every type for three minutes: every move fires, nothing breaks', () => {
  // Seeded and on hard, so the same close fight comes every run: a munition on the
  // jammer, an attacker on the flip's tail. A change to how pilots fight may need another seed.
  W.reset({ seed: 5, diff: 2 });
  shielded = true;
  try {
    const me = W.addMe({ body: 'lancer', y: 4200, z: -9000 });
    let next = 0;
    const flown = new Set(['lancer']);
    const join = (foe, slot) => {
      const body = TYPES[next++ % TYPES.length];
      flown.add(body);
      // Joins where the fight is, 900 m out on its own side, heading in.
      let cx = 0, cz = 0, n = 0;
      for (const q of S.planes) if (q !== me && q.alive) { cx += q.pos.x; cz += q.pos.z; n++; }
      if (n) { cx /= n; cz /= n; }
      const a = slot * 0.5 + (foe ? Math.PI : 0);
      const p = W.add({ foe, body, x: cx + Math.cos(a) * 900, y: 2600 + 60 * slot, z: cz + Math.sin(a) * 900, h: Math.atan2(-Math.cos(a), Math.sin(a)) });
      p.hp = 50 + 10 * (slot % 2); // some start hurt, so damage control has work
      p.slot = slot;
      return p;
    };
    for (let s = 0; s < 3; s++) join(false, s);
    for (let s = 0; s < 4; s++) join(true, s);
    const fired = new Map(Object.keys(MOVES).map((k) => [k, 0]));
    const was = new Map();
    let debrisMost = 0, frames = 0;
    W.run(180, W.DT, (t) => {
      frames++;
      if (frames % (12 * 60) === 1) W.press('KeyZ');
      for (const p of S.planes) {
        assert.ok(finite(p), `${p.craft.id} ${p.id} at ${t.toFixed(2)} s is finite`);
        if (p.mv.on && !was.get(p)) fired.set(p.craft.moves, fired.get(p.craft.moves) + 1);
        was.set(p, p.mv.on);
      }
      debrisMost = Math.max(debrisMost, S.debris.length);
      assert.ok(S.debris.length <= MAX_DEBRIS, `debris ${S.debris.length}`);
      // A downed plane makes room for the next type, on its own side.
      if (frames % 60 === 0) {
        for (const p of S.planes.slice()) {
          if (p === me || (p.alive && !p.gs)) continue;
          if (p.joined) continue;
          p.joined = true;
          join(p.foe, p.slot);
        }
      }
    });
    assert.equal(me.alive, true);
    const missing = [...fired].filter(([, n]) => n === 0).map(([k]) => k);
    assert.deepEqual(missing, [], `moves fired: ${JSON.stringify(Object.fromEntries(fired))}`);
    assert.ok(TYPES.every((t) => flown.has(t)), `types flown: ${[...flown]}`);
  } finally {
    shielded = false;
  }
});
