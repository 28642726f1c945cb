// What the Last Seat tests add to the headless world: a solo match started as the
// menu starts one (the flight launched, then the mode's own start), stored settings
// in memory, and small helpers to find jets and pilots and to drive the player.
import { afterEach } from 'node:test';
import { W, fly, el, shown, panel, alone } from '../modes/fixture.js';
import { FakeStorage, installStorage } from '../fixtures/storage.js';
import { S, key, hit } from '../../../page/scripts/core/state.js';
import mode from '../../../page/scripts/modes/last.js';
import { L } from '../../../page/scripts/seat/game.js';
import { link } from '../../../page/scripts/seat/link.js';
import { figures } from '../../../page/scripts/seat/people.js';
import { features } from '../../../page/scripts/core/plug.js';

// A plug-in that throws is only logged and, after enough, switched off, so a match
// could look whole with its mode dead: every test fails when any plug-in failed in it.
afterEach(() => {
  const failed = features.filter((f) => f.errors > 0).map((f) => `${f.id} (${f.errors})`);
  for (const f of features) f.errors = 0;
  if (failed.length) throw new Error(`plug-ins failed during the test: ${failed.join(', ')}`);
});

export { W, S, L, key, hit, el, shown, panel, mode, link, alone };
export const DT = W.DT;

// The pilot figure needs the sculpted model, which Node tests do not load: a plain
// group with a parachute child stands in, so the pool and the poses still run.
import { Group } from 'three';
figures.make = () => {
  const g = new Group();
  const chute = new Group();
  g.add(chute);
  g.userData.chute = chute;
  return g;
};

export const storage = installStorage(new FakeStorage());

// A fresh solo match on the seeded world.
export function match({ seed = 3, height } = {}) {
  fly('last', { seed, height });
  if (S.game !== mode) {
    S.game = mode;
    S.gameId = 'last';
    mode.start();
  }
  return L;
}

export const empties = () => S.planes.filter((p) => p !== L.dummy && !p.pilot && p.alive && !p.gone && p.gs !== 'cold');
export const colds = () => S.planes.filter((p) => p.gs === 'cold');

// One step with a key pressed for it.
export function tap(code) {
  hit[code] = true;
  key[code] = true;
  W.frame();
  delete key[code];
}

// Steps until done() or the seconds run out; fails naming the stage when it never happens.
export function wait(done, seconds, what, dt = DT) {
  const t = W.until(done, seconds, dt);
  if (t === Infinity) throw new Error(`never happened within ${seconds} s: ${what}`);
  return t;
}
