// One Take as the menu plays it, on the shipped terrain with the real step: the start's
// placement and pack, a whole run to its result panel and stored record, the film
// clock against the time factor, the finish of a chain after the clock ran out, the
// restart key, the director's last word and the day.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { said } from '../fixtures/world.js';
import { today, light, LENGTH } from '../../../page/scripts/take/run.js';
import { best } from '../../../page/scripts/take/stunts.js';
import { list } from '../../../page/scripts/take/notes.js';
import { wipe } from '../../../page/scripts/take/leap.js';

const leapWipe = (me) => wipe(me.pos, true);

const { S, K } = F;

describe('a run from the start to its result', () => {
  test('the start: 900 m along, 42 m above the line, 285 m/s, four jets by role and kind, wingmen gone', () => {
    F.storage.clear();
    F.take();
    const me = S.me;
    assert.equal(S.game.id, 'take');
    assert.equal(K.on, true);
    assert.equal(K.R.seed, F.DAY);
    assert.ok(Math.abs(K.R.find(me.pos, 900) - 900) < 1, 'at 900 m');
    const a = K.R.at(900, me.pos);
    assert.ok(Math.abs(me.pos.y - a.p.y - 42) < 1e-6, '42 m above the line');
    assert.equal(me.sp, 285);
    assert.ok(me.vel.length() > 284.9 && Math.abs(me.vel.y) < 1e-9, 'level along the route');
    assert.ok(me.f.x * a.d.x + me.f.z * a.d.z > 0.999, 'heading along it');
    assert.equal(me.gearT, 0);
    assert.ok(!S.planes.some((p) => p.aiAlly), 'no wingmen');
    assert.deepEqual(K.pack.map((e) => [e.role, e.p.craft.id, e.lat, e.up]),
      [['runner', 'talon', 12, 48], ['flank', 'razor', -70, 60], ['runner', 'razor', -40, 80], ['flank', 'talon', 80, 70]]);
    assert.deepEqual(K.pack.map((e) => Math.round(e.s - 900)), [190, 90, 420, -160]);
    assert.deepEqual([K.clock, K.nerve, K.msl, K.safe, K.takes, K.ph, K.over], [LENGTH, 0.4, 3, 3, 1, 'fly', null]);
    assert.ok(said('Action!'));
  });

  test('a short run plays to its result: the panel, the record, a run of 0 points counted', () => {
    F.storage.clear();
    F.take({ length: 5 });
    // Nobody to buzz or steal from: the run scores nothing by itself.
    K.pack.length = 0;
    F.wait(() => S.mode === 'over', 12, 'the result');
    assert.equal(F.panel(), 'take');
    assert.equal(K.result.score, 0);
    assert.equal(F.el('tgrade').textContent, 'Extra');
    assert.deepEqual([best.get().runs, best.get().d, best.get().day], [1, F.DAY, 0]);
    F.take({ length: 5 });
    K.pack.length = 0;
    F.wait(() => S.mode === 'over', 12, 'the second result');
    assert.equal(best.get().runs, 2);
    assert.ok(!said('So close! Again!'), 'no "so close" against a best of nothing');
  });

  test('a stored record with missing or broken counts reads them as 0', () => {
    const cases = [
      {}, { runs: null, all: 'x', day: -5, d: true }, { runs: '3', all: [], day: {}, d: null },
    ];
    for (const stored of cases) {
      F.storage.clear();
      F.storage.setItem('skarvel.take', JSON.stringify(stored));
      F.take({ length: 2 });
      K.pack.length = 0;
      F.wait(() => S.mode === 'over', 8, 'the result');
      const b = best.get();
      assert.deepEqual([b.runs, b.all, b.day, b.d], [1, 0, 0, F.DAY], JSON.stringify(stored));
    }
  });
});

describe('the film clock and the finish', () => {
  test('slow motion saves film: at 0.3 the clock runs at half of real time, at 0.8 at real time', () => {
    const cases = [
      // [time factor, film seconds stepped, clock seconds used]
      [1, 1, 1], [0.8, 0.8, 1], [0.3, 0.3, 0.5], [0.6, 0.6, 1],
    ];
    for (const [ts, film, used] of cases) {
      F.take();
      F.wait(() => K.run > 1, 2, 'the first second');
      const c0 = K.clock;
      K.ts = ts;
      const n = Math.round(film / F.DT);
      for (let i = 0; i < n; i++) { K.ts = ts; F.frame(); }
      assert.ok(Math.abs(c0 - K.clock - used) < 1e-6, `at ${ts}: ${c0 - K.clock}`);
    }
  });

  test('the ten-second call comes once, and again after the clock was above 11 s', () => {
    F.take();
    K.clock = 10.05;
    F.wait(() => K.warned, 1, 'the call');
    assert.ok(said('Ten seconds!'));
    K.clock = 11.5;
    F.frame();
    assert.equal(K.warned, false);
  });

  test('a clock out mid-chain runs on until 14 s, then banks the chain; a flight without one ends at once', () => {
    F.take();
    // No pack jet to buzz: nothing feeds or shortens the chain set here.
    K.pack.length = 0;
    K.chain = { base: 250, n: 4, t: 99, max: 4, used: {}, pop: 0 };
    K.clock = 0.01;
    F.frame();
    assert.equal(K.over, 'last');
    const t = F.wait(() => K.over === 'done', 16, 'the chain banked');
    assert.ok(t > 13.9 && t < 14.2, `banked after ${t} s`);
    assert.equal(K.score, 1000);
    F.wait(() => S.mode === 'over', 1, 'the result half a second later');
    F.take();
    K.clock = 0.01;
    F.frame();
    F.wait(() => K.over === 'done', 0.1, 'no chain: done at once');
  });

  test('within 1500 m of the route\'s end the clock goes out', () => {
    F.take();
    K.s = K.R.len - 1400;
    S.me.pos.copy(K.R.at(K.s, S.me.pos).p);
    S.me.pos.y += 60;
    F.wait(() => K.over === 'last', 0.2, 'the end of the valley');
    assert.equal(K.clock, 0);
  });

  test('the director\'s last word against today\'s best', () => {
    const cases = [
      // [stored record, score, line]
      [{ d: F.DAY, day: 1000 }, 1200, 'Best take yet!'],
      [{ d: F.DAY, day: 1000 }, 900, 'So close! Again!'],
      [{ d: F.DAY, day: 1000 }, 500, null],
      [{ d: F.DAY - 1, day: 1000 }, 900, null],
      [{ d: F.DAY, day: 0 }, 0, null],
    ];
    for (const [stored, score, line] of cases) {
      F.storage.clear();
      F.storage.setItem('skarvel.take', JSON.stringify(stored));
      F.take({ length: 1 });
      K.score = score;
      F.wait(() => S.mode === 'over', 4, 'the result');
      const last = F.W.calls.filter((c) => c.who === 'Director').pop().text;
      if (line) assert.equal(last, line, JSON.stringify(stored) + ' ' + score);
      else assert.ok(["That's a wrap!", "I've seen better. One more?"].includes(last), `${score}: ${last}`);
      assert.equal(best.get().day, Math.max(stored.d === F.DAY ? stored.day : 0, score));
    }
  });
});

describe('the run\'s keys and the day', () => {
  test('Backspace in the first 0.6 s does nothing; later it starts over between two frames', () => {
    F.take();
    F.tap('Backspace');
    assert.equal(K.redo, false);
    assert.ok(K.run < 0.6);
    F.wait(() => K.run > 0.7, 1, 'past 0.6 s');
    const jet = S.me;
    F.tap('Backspace');
    assert.notEqual(S.me, jet, 'a new run, a new jet');
    assert.ok(K.run < 0.1 && K.on && S.mode === 'play');
  });

  test('a wipe cuts the take; 0.36 s later the next one starts 90 m above the line with a whole jet', () => {
    F.take();
    F.wait(() => K.run > 2, 3, 'two seconds in');
    const me = S.me;
    me.hp = 30;
    leapWipe(me);
    assert.equal(K.ph, 'wipe');
    assert.ok(said('Cut!'));
    const t = F.wait(() => K.ph === 'fly', 1, 'the next take');
    assert.ok(t > 0.3 && t < 0.45, `after ${t} s`);
    assert.deepEqual([K.takes, me.alive, me.hp, K.safe > 1.9], [2, true, 100, true]);
    assert.ok(me.sp > 299 && me.sp <= 300, `back in at ${me.sp} m/s`);
    assert.ok(Math.abs(me.pos.y - K.R.at(K.s, me.pos).p.y - 90) < 8, '90 m above the line');
    assert.ok(said('Okay. Going again.'));
  });

  test('the kept route serves only its own seed', () => {
    const a = F.route(F.DAY), b = F.route(F.DAY);
    assert.equal(a, b);
    const c = F.route(F.DAY + 1);
    assert.notEqual(c, a);
    assert.equal(c.seed, F.DAY + 1);
    F.take({ day: F.DAY });
    assert.equal(K.R.seed, F.DAY);
  });

  test('today of 15 January, its light and its notes', () => {
    assert.equal(today(new Date(2027, 0, 15, 23, 59)), 20270115);
    assert.equal(today(new Date(2026, 11, 31, 0, 1)), 20261231);
    assert.equal(light(20270115).sky, 'storm');
    assert.equal(light(20270116).look, 'golden');
    assert.deepEqual(list(20270115).map((n) => n.id), list(20270115).map((n) => n.id), 'the same notes all day');
    assert.equal(list(20270115).length, 3);
  });

  test('the mode\'s answers while a run is loaded, and none after', () => {
    F.take();
    const A = F.mode;
    assert.equal(A.sky(), 'storm');
    F.W.reset({ height: F.W.terrain() });
    F.mode.reset();
    assert.equal(K.on, false);
  });
});
