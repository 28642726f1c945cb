// Bishop over the headless world: when he comes and how he is sent, running and coming
// back two waves on, the last meeting in the mantis, being claimed, killed and shot at,
// what he learns of the player and keeps in storage, the HUD line, and his lines over
// the squad link, which only the lead's own lines of his ever get onto the radio.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as W from '../fixtures/world.js';
import { FakeStorage, installStorage, removeStorage } from '../fixtures/storage.js';
import { emit, ask, plug } from '../../../page/scripts/core/plug.js';
import { Z } from '../../../page/scripts/core/math.js';
import { net } from '../../../page/scripts/core/state.js';
import { arm } from '../../../page/scripts/arms/index.js';
import { launch } from '../../../page/scripts/arms/sim.js';
import { rival, R, mem, recall, SAY, FINAL } from '../../../page/scripts/features/rival.js';
import { claim, claims } from '../../../page/scripts/features/claim.js';
import { wingmen } from '../../../page/scripts/features/wingmen.js';
import { sky as squad, sent, coop } from '../net/fixtures/coop.js';

const { S } = W;
const WAVES = Object.freeze({ id: 'waves' });
const by = (who) => W.calls.filter((c) => c.who === who).map((c) => c.text);
const level = (p, q) => Math.hypot(p.pos.x - q.pos.x, p.pos.z - q.pos.z);

// While set, the player's jet hangs where a test put it (as a mode flying it would).
let frozen = false;
plug({ id: 'rival-test', ask: { flyme: () => (frozen ? true : undefined) } });

let box;
before(() => { box = installStorage(new FakeStorage()); });
after(() => removeStorage());

// The player alone over the valleys in the endless waves, Bishop's flight fresh.
function flight({ seed = 1, diff = 1, game = WAVES, stored } = {}) {
  W.reset({ seed, diff });
  frozen = false;
  box.clear();
  if (stored !== undefined) box.setItem('skarvel.rival', typeof stored === 'string' ? stored : JSON.stringify(stored));
  wingmen.reset();
  claims.reset();
  rival.reset();
  S.game = game;
  S.wave = 0;
  S.best = 0;
  return W.addMe({ x: 1000, y: 3000, z: 1000 });
}

// Waves up to n started; then the flight until he is in the sky (seconds, or Infinity).
function toBishop(n = 3, seconds = 30) {
  for (let w = S.wave + 1; w <= n; w++) { S.wave = w; emit('wave', w); }
  return W.until(() => !!R.jet, seconds);
}

// He is brought low by the world's hand (no source: nothing for him to say about it).
function wound(p, share) {
  p.hp = share * p.max;
}

describe('Bishop arrives', () => {
  test('first in wave 3, 14 ± 5 s after it starts, 6200 m away and 500 m above, at 290 m/s', () => {
    const times = [];
    for (let seed = 1; seed <= 8; seed++) {
      const me = flight({ seed });
      for (let w = 1; w <= 2; w++) { S.wave = w; emit('wave', w); }
      assert.equal(W.until(() => !!R.jet, 25), Infinity, 'not in waves 1 and 2');
      const t = toBishop(3);
      times.push(t);
      assert.ok(t >= 9 - W.DT && t <= 19 + W.DT, `arrived ${t} s into wave 3`);
      const p = R.jet;
      assert.ok(Math.abs(level(p, me) - 6200) < 5, `${level(p, me)} m off`);
      assert.ok(Math.abs(p.pos.y - Math.max(W.groundH(p.pos.x, p.pos.z) + 1200, me.pos.y + 500)) < 5);
      assert.ok(Math.abs(p.sp - 290) < 3, `${p.sp} m/s`);
      // Off the player's nose by 0.5 to 1.5 rad, and heading for him.
      const off = Math.acos((me.f.x * (p.pos.x - me.pos.x) + me.f.z * (p.pos.z - me.pos.z)) / Math.hypot(me.f.x, me.f.z) / level(p, me));
      assert.ok(off > 0.5 - 0.02 && off < 1.5 + 0.02, `${off} rad off the nose`);
      const to = ((me.pos.x - p.pos.x) * p.f.x + (me.pos.z - p.pos.z) * p.f.z) / level(p, me) / Math.hypot(p.f.x, p.f.z);
      assert.ok(to > 0.99, 'flying at the player');
    }
    assert.ok(new Set(times.map((t) => Math.round(t))).size > 2, `the delay varies: ${times}`);
  });

  test('his jet and pilot by difficulty: health 110, 150, 190 + 30 a meeting, skill, missiles, skin', () => {
    for (const [diff, hp, skill] of [[0, 140, 0.93], [1, 180, 1.07], [2, 220, 1.17]]) {
      flight({ diff, stored: { msl: 4 } });
      toBishop();
      const p = R.jet;
      assert.deepEqual([p.hp, p.max], [hp, hp], `difficulty ${diff}`);
      assert.ok(Math.abs(p.skill - skill) < 1e-9, `skill ${p.skill}`);
      assert.deepEqual([p.ace, p.quiet, p.name, p.label, p.skin, p.foe], [true, true, 'Bishop', 'Bishop', 'ace', true]);
      assert.equal(p.arms.guided.left, 4, '3 + meetings heat seekers');
      assert.ok(Math.abs(p.wary - 0.12) < 1e-9, 'wary from the missiles he has seen');
      assert.ok(p.craft.id !== 'mantis');
      assert.equal(typeof p.id, 'number');
    }
  });

  test('the calls: the controller with priority, then his opening by what he remembers', () => {
    for (const [stored, lines] of [
      [{}, SAY.first],
      [{ seen: 2 }, [SAY.back]],
    ]) {
      flight({ stored });
      toBishop();
      const c = W.calls.find((x) => x.who === 'Overlord' && x.text === SAY.contact);
      assert.ok(c && c.pri, 'the controller names him, with priority');
      const his = W.calls.filter((x) => x.who === 'Bishop');
      assert.ok(his.length >= 1 && lines.includes(his[0].text) && his[0].pri, his[0] && his[0].text);
      assert.equal(mem.seen, (stored.seen || 0) + 1, 'one more meeting remembered');
    }
  });

  test('not while the player is not up (4 s more), not outside the waves, not on a guest', () => {
    const me = flight();
    toBishop(3, 0);
    R.eta = 0.5;
    me.away = true;
    W.run(1);
    assert.ok(!R.jet && R.eta > 3 && R.eta <= 4, `waits: ${R.eta}`);
    me.away = false;
    assert.ok(W.until(() => !!R.jet, 5) <= 4, 'then he comes');

    for (const game of [null, { id: 'canyon' }, { id: 'escort' }]) {
      flight({ game });
      assert.equal(toBishop(5, 40), Infinity, `game ${game && game.id}`);
    }
    flight();
    net.on = true;
    net.host = false;
    try {
      assert.equal(toBishop(5, 40), Infinity, 'a guest never sends him');
    } finally {
      net.on = false;
      net.host = false;
    }
  });
});

describe('Bishop runs and returns', () => {
  test('below 30 % he runs, vanishes after 34 s (or 8 s beyond 7500 m), and is back two waves on', () => {
    for (const far of [false, true]) {
      const me = flight();
      toBishop();
      const p = R.jet;
      S.target = p;
      // Held where he is: near, he runs the whole 34 s; far, 8 s are enough.
      frozen = true;
      p.held = true;
      p.pos.set(me.pos.x + (far ? 9000 : 2500), me.pos.y, me.pos.z);
      wound(p, 0.29);
      W.frame();
      assert.equal(p.flee, true, 'running');
      assert.ok(R.scars >= 0.45 && R.scars <= 0.8);
      assert.ok(W.calls.some((c) => c.who === 'Bishop' && c.text === SAY.run && c.pri));
      assert.ok(by('Overlord').includes(SAY.running));
      const t = W.until(() => !R.jet, 40);
      assert.ok(far ? t > 7.5 && t < 9 : t > 33.5 && t < 35, `${far ? 'far' : 'near'}: gone after ${t} s`);
      assert.ok(by('Bishop').includes(SAY.gone));
      assert.equal(S.planes.includes(p), false, 'his jet left the sky');
      assert.equal(S.target, null, 'nobody\'s target');
      assert.ok(JSON.parse(box.getItem('skarvel.rival')).seen === 1, 'memory saved');
      assert.equal(R.due, 5);
      S.wave = 4; emit('wave', 4);
      assert.equal(W.until(() => !!R.jet, 25), Infinity, 'not the next wave');
      const back = toBishop(5);
      assert.ok(back < 20, 'two waves on');
      assert.equal(R.met, 2);
      assert.equal(R.jet.hp, 210, 'sturdier each meeting');
      assert.ok(by('Bishop').includes(SAY.second));
    }
  });

  test('the third meeting is in the mantis, and he never runs', () => {
    flight();
    for (let i = 1; i < FINAL; i++) {
      toBishop(S.wave + (i === 1 ? 3 : 2));
      const p = R.jet;
      p.pos.set(S.me.pos.x + 9000, p.pos.y, S.me.pos.z);
      wound(p, 0.2);
      W.until(() => !R.jet, 40);
    }
    toBishop(S.wave + 2);
    const p = R.jet;
    assert.deepEqual([R.met, p.craft.id, p.hp], [3, 'mantis', 240]);
    assert.ok(by('Bishop').includes(SAY.final));
    wound(p, 0.05);
    W.run(1);
    assert.equal(!!p.flee, false, 'to the death');
  });

  test('claimed, he stops running and stays; a claimed Bishop does not run', () => {
    for (const [met, line] of [[1, SAY.alone[1]], [3, SAY.alone[0]]]) {
      flight();
      toBishop();
      const p = R.jet;
      R.met = met;
      if (met < FINAL) {
        wound(p, 0.25);
        W.frame();
        assert.equal(p.flee, true);
      }
      S.target = p;
      assert.equal(claim(p), true);
      assert.equal(p.flee, false, 'stays');
      assert.ok(W.calls.some((c) => c.who === 'Bishop' && c.text === line && c.pri), line);
      wound(p, 0.1);
      W.run(1);
      assert.equal(p.flee, false, 'claimed: no running');
    }
  });
});

describe('Bishop in the fight', () => {
  test('killed by the player: a kill, his words, memory back to one meeting, no return this flight', () => {
    for (const who of ['me', 'wingman']) {
      const me = flight({ stored: { seen: 4 } });
      toBishop();
      const p = R.jet;
      const a1 = W.add({ id: 'a1', x: 1100, y: 3000, z: 1000 });
      a1.aiAlly = true;
      S.target = p;
      claim(p);
      W.calls.length = 0;
      p.kill(who === 'me' ? me : a1, 'gun');
      assert.equal(S.kills, who === 'me' ? 1 : 0, who);
      assert.ok(W.calls.some((c) => c.who === 'Overlord' && c.text === SAY.down && c.pri));
      const last = by('Bishop');
      assert.equal(last.length, 1);
      assert.ok((who === 'me' ? SAY.bested : [SAY.bested[0]]).includes(last[0]), last[0]);
      assert.deepEqual([S.target, S.mine, p.claim], [null, null, null], 'his target and claim cleared');
      assert.equal(JSON.parse(box.getItem('skarvel.rival')).seen, 1);
      assert.equal(toBishop(12, 60), Infinity, 'not again this flight');
    }
  });

  test('the player\'s missile at him: counted with his health at launch; off him or spent harmlessly, "Is that all?"', () => {
    for (const how of ['lost', 'ended']) {
      const me = flight();
      toBishop();
      const p = R.jet;
      R.hush = 0;
      const m = launch(arm('heat'), me, p);
      assert.deepEqual([mem.msl, m.hp0], [1, p.hp]);
      if (how === 'lost') m.tgt = null;
      else S.msls.splice(S.msls.indexOf(m), 1);
      W.frame();
      assert.ok(by('Bishop').includes(SAY.miss), how);
    }
  });

  test('hurt by the player, the gun damage is remembered and he answers; he taunts the player he hurts', () => {
    const me = flight();
    toBishop();
    const p = R.jet;
    R.hush = 0;
    W.calls.length = 0;
    p.hurt(40, me, 'gun');
    assert.ok(mem.gun > 0, 'gun damage counted');
    assert.deepEqual(by('Bishop'), [SAY.nice]);
    W.calls.length = 0;
    R.hush = 0;
    me.hurt(5, p, 'gun');
    assert.ok(SAY.hurt.includes(by('Bishop')[0]));
  });

  test('a wingman he shoots down, and the player: his words, and the memory saved', () => {
    const me = flight({ stored: { gun: 50 } });
    toBishop();
    const p = R.jet;
    const a1 = W.add({ id: 'a1', x: 1100, y: 3000, z: 1000 });
    a1.aiAlly = true;
    R.hush = 0;
    W.calls.length = 0;
    a1.kill(p, 'gun');
    assert.ok(by('Bishop').includes(SAY.wing), 'a wingman');
    box.clear();
    W.calls.length = 0;
    me.kill(p, 'missile');
    const last = W.calls.filter((c) => c.who === 'Bishop');
    assert.ok(last.length === 1 && SAY.last.includes(last[0].text) && last[0].pri, 'the player');
    assert.equal(JSON.parse(box.getItem('skarvel.rival')).gun, 50, 'saved');
  });

  test('a squad mate\'s claim on him stops his running too', () => {
    flight();
    toBishop();
    const p = R.jet;
    wound(p, 0.25);
    W.frame();
    assert.equal(p.flee, true);
    p.claim = { by: 'o1', name: 'Alpha', t: 120, taken: 'TAKEN: ALPHA' };
    W.frame();
    assert.equal(p.flee, false);
    W.run(40);
    assert.equal(R.jet, p, 'he stays');
  });

  test('he learns the player\'s break: seconds banked right behind him lean his aim right, and he says so', () => {
    for (const [roll, field, sign, line] of [[-1, 'right', 1, SAY.right], [1, 'left', -1, SAY.left]]) {
      const me = flight();
      toBishop();
      const p = R.jet;
      p.held = true;
      frozen = true;
      // Behind the player and pointing at him; the player's wing down to one side.
      me.q.setFromAxisAngle(Z, roll);
      me.axes();
      p.q.identity();
      p.axes();
      p.pos.copy(me.pos).addScaledVector(me.f, -900);
      const t = W.until(() => by('Bishop').includes(line), 200);
      assert.ok(t < 200, `${line} never said`);
      assert.ok(mem[field] > 3 && mem[field === 'left' ? 'right' : 'left'] === 0, field);
      assert.ok(Math.abs(p.lean - 1.4 * sign) < 1e-9, `lean ${p.lean}`);
    }
  });

  test('he is only here for the player while unclaimed and the player is up', () => {
    const me = flight();
    toBishop();
    const p = R.jet;
    assert.equal(ask('target', p), me);
    S.target = p;
    claim(p);
    assert.equal(ask('target', p), me, 'claimed, he hunts his claimer');
    claim(p);
    me.away = true;
    assert.equal(ask('target', p), undefined);
  });

  test('the HUD: his health in red, at least 1 %, or the word that he is running', () => {
    flight();
    toBishop();
    const p = R.jet;
    const h = { timers: [] };
    for (const [hp, flee, text] of [[180, false, 'BISHOP 100%'], [0.5, false, 'BISHOP 1%'], [90, false, 'BISHOP 50%'],
      [40, true, 'BISHOP IS RUNNING: CLAIM HIM TO MAKE HIM STAY']]) {
      p.hp = hp;
      p.flee = flee;
      h.timers.length = 0;
      rival.run.hud(h);
      assert.deepEqual(h.timers.map((l) => [...l]), [[text, 'red']]);
    }
    p.kill(null, 'crash');
    h.timers.length = 0;
    rival.run.hud(h);
    assert.deepEqual(h.timers, [], 'none once he is down');
  });
});

describe('Bishop\'s memory in storage', () => {
  test('each field finite and at least 0, anything else 0', () => {
    const ok = { left: 12.5, right: 3, msl: 7, gun: 420, cloud: 30, seen: 2 };
    const zero = { left: 0, right: 0, msl: 0, gun: 0, cloud: 0, seen: 0 };
    for (const [stored, want] of [
      [ok, ok],
      [{ left: -1, right: null, msl: '5', gun: 1e400, cloud: {}, seen: [3] }, zero],
      ['{"left":1e999,"seen":-0.5,"__proto__":{"msl":9}}', zero],
      ['not json', zero], ['5', zero], ['[1,2,3]', zero], ['null', zero],
    ]) {
      flight({ stored });
      assert.deepEqual({ ...recall() }, want, JSON.stringify(stored));
    }
  });
});

describe('Bishop over the squad link', () => {
  test('the lead sends each of his lines to the squad', async () => {
    const s = await squad({ lead: true, mates: 1 });
    rival.reset();
    S.game = WAVES;
    toBishop();
    const r = await sent(s);
    const lines = r.o.e.filter((e) => e[1] === 'x' && e[2] === 'rival').map((e) => e.slice(3));
    assert.ok(lines.some((l) => l[0] === 'new'));
    assert.ok(lines.some((l) => l[0] === 'say' && SAY.first.includes(l[1]) && l[2] === 1), JSON.stringify(lines));
    net.on = false;
  });

  test('hostile "say" from any member: only the lead\'s own lines of his play, nothing throws', async () => {
    const s = await squad({ lead: false, mates: 2 });
    rival.reset();
    const lead = s.lead, evil = s.ids[1];
    const BIG = 'x'.repeat(65536);
    const texts = [SAY.nice, SAY.nice + ' ', 'Agh! Nice shot!!', 'Skarvel One is a coward.', BIG, '', NaN, 1e308, null,
      undefined, {}, [SAY.nice], { toString: () => SAY.nice }, '__proto__', 'constructor', [[[[[SAY.nice]]]]]];
    const rows = [];
    for (const t of texts) for (const pri of [0, 1, NaN, '1', {}]) rows.push(['say', t, pri]);
    rows.push([], ['say'], ['new', SAY.contact], ['__proto__'], ['say', SAY.nice, 1, ...Array.from({ length: 40 }, () => 0)]);
    for (let i = 0; i < 10000; i++) rows.push(['say', texts[i % texts.length], i]);
    W.calls.length = 0;
    for (const row of rows) {
      for (const peer of [evil, BIG, '__proto__', 7, null]) assert.doesNotThrow(() => coop.onEvent(peer, 'x', ['rival', ...row]));
    }
    assert.deepEqual(W.calls, [], 'nobody but the lead is heard');
    for (const row of rows.slice(0, 200)) assert.doesNotThrow(() => coop.onEvent(lead, 'x', ['rival', ...row]));
    const heard = by('Bishop');
    assert.ok(heard.length > 0 && heard.every((t) => t === SAY.nice), JSON.stringify(heard.slice(0, 5)));
    assert.ok(by('Overlord').every((t) => t === SAY.contact));
    assert.equal(rival.off, undefined, 'the plug-in stays on');
    assert.equal(S.planes.filter((p) => p.ace).length, 0, 'nothing sent into the sky');
    net.on = false;
  });
});
