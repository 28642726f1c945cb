import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Quaternion, Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { S, net } from '../../../page/scripts/core/state.js';
import { ask, each } from '../../../page/scripts/core/plug.js';
import { pad } from '../../../page/scripts/ui/pad.js';
import { FLIGHT } from '../../../page/scripts/aircraft/laws.js';
import { MOVES, moveOf, use, runMove, talking, moves } from '../../../page/scripts/aircraft/moves.js';
import { levelRight, JAM } from '../../../page/scripts/aircraft/moves-table.js';

// One aircraft for each move.
const BODY = { snap: 'lancer', flick: 'wisp', dash: 'halberd', mend: 'ironback', cloak: 'umbra', flip: 'mantis', jam: 'nimbus', blink: 'quasar' };
const I0 = () => ({ ...FLIGHT, p: 0, e: 0, y: 0, wy: 0, burn: false, brake: false, slow: FLIGHT.brake });

// A plane with the move, hurt enough that damage control has work to do.
function withMove(name, o = {}) {
  const p = (o.me ? W.addMe : W.add)({ body: BODY[name], foe: !o.me, y: 3000, ...o.at });
  p.hp = 50;
  return p;
}

// Runs p's move through its flight steps until it ends (bounded).
function runOut(p, dt = W.DT) {
  for (let i = 0; i < 2000 && p.mv.on; i++) p.fly(dt, 0, 0, 0, 0, false, false);
  assert.equal(p.mv.on, false, 'the move ended');
}

function hudLines() {
  const h = { timers: [] };
  moves.hud(h);
  return h.timers.map((t) => t[0]);
}

test('every move of the table: its record and its refusals', () => {
  const refusals = [
    ['dead', (p) => { p.alive = false; }],
    ['on the runway', (p) => { p.gs = 'roll'; }],
    ['being serviced', (p) => { p.gs = 'serv'; }],
    ['in the take-off climb', (p) => { p.tk = 3; }],
    ['already on', (p) => { p.mv.on = true; }],
    ['cooling down', (p) => { p.mv.cool = 0.5; }],
    ['stunned', (p) => { p.stunT = 1; }],
  ];
  for (const name of Object.keys(BODY)) {
    const M = MOVES[name];
    assert.ok(M.name && M.hint && M.time > 0 && M.cool >= 0, name);
    assert.equal(moveOf({ moves: name }), M);
    for (const [why, set] of refusals) {
      W.reset();
      const p = withMove(name);
      set(p);
      const was = p.mv.on;
      assert.equal(use(p), false, `${name} ${why}`);
      assert.equal(p.mv.on, was, `${name} ${why}: state kept`);
    }
    W.reset();
    const p = withMove(name);
    assert.equal(use(p), true, `${name} starts`);
    assert.equal(p.mv.t, 0);
  }
  // Its own refusals.
  W.reset();
  const flip = withMove('flip');
  flip.flame = true;
  assert.equal(use(flip), false, 'flip with both engines out');
  const mend = withMove('mend');
  mend.hp = 100;
  assert.equal(use(mend), false, 'damage control on a whole jet');
  assert.equal(mend.mv.on, false);
  assert.ok(!(mend.mv.cool > 0), 'and the move stays ready');
});

test('moveOf: names, records of its own and everything else', () => {
  const own = { use() {} };
  const got = moveOf({ moves: own });
  assert.deepEqual([got.name, got.time, got.cool], ['Move', 0.1, 10]);
  assert.equal(moveOf({ moves: own }), got, 'completed once');
  assert.equal(moveOf({ moves: { name: 'Hop', time: 1, cool: 0 } }).name, 'Hop');
  for (const bad of [{ time: NaN }, { time: 0 }, { time: -1 }, { cool: NaN }, { cool: -1 }, { step: 3 }, 'nope', '__proto__', 'toString', () => true, 7, null, undefined, []]) {
    const M = moveOf({ moves: bad });
    assert.deepEqual([M.name, M.time, M.cool], ['', 0, 1e9], String(bad && JSON.stringify(bad)));
  }
});

test('the cool-down: the move own time for the player, 1.6 times for computer pilots', () => {
  for (const name of ['snap', 'blink', 'flick']) {
    W.reset();
    const me = withMove(name, { me: true });
    const ai = withMove(name, { at: { x: 3000 } });
    for (const p of [me, ai]) { assert.ok(use(p)); runOut(p); }
    assert.ok(Math.abs(me.mv.cool - MOVES[name].cool) < 0.05, `${name} player ${me.mv.cool}`);
    assert.ok(Math.abs(ai.mv.cool - 1.6 * MOVES[name].cool) < 0.05, `${name} computer ${ai.mv.cool}`);
  }
});

test('damage control mends the worst system, puts out the fire and stops the leak', () => {
  W.reset();
  const p = withMove('mend');
  Object.assign(p.sys, { L: 0, WR: 0.5 });
  p.fireT = 5; p.leak = true; p.hp = 60;
  assert.ok(use(p));
  assert.deepEqual([p.sys.L, p.sys.WR, p.fireT, p.leak], [0.5, 0.5, 0, false]);
  runOut(p);
  assert.ok(p.hp > 75 && p.hp <= 100, `hp ${p.hp}`);
});

test('HUD lines for the player', () => {
  W.reset();
  moves.reset();
  const me = withMove('cloak', { me: true });
  me.tk = 0;
  pad.on = false;
  moves.pilot(W.DT);
  assert.deepEqual(hudLines(), ['Z: CLOAK READY']);
  pad.on = true;
  assert.deepEqual(hudLines(), ['RB: CLOAK READY']);
  pad.on = false;
  assert.ok(use(me));
  assert.deepEqual(hudLines(), ['CLOAK 10']);
  for (let t = 0; t < 3.8 - 1e-9; t += W.DT) me.fly(W.DT, 0, 0, 0, 0, false, false);
  assert.deepEqual(hudLines(), ['CLOAK 7'], '6.2 s left');
  me.fireT = 3;
  assert.deepEqual(hudLines(), ['CLOAK 7', 'FIRE: DIVE TO BLOW IT OUT']);
  me.tk = 2;
  assert.deepEqual(hudLines(), ['FIRE: DIVE TO BLOW IT OUT'], 'no move line in the take-off climb');
  me.gs = 'roll';
  assert.deepEqual(hudLines(), [], 'nothing on the ground');

  for (const [name, on, ready] of [['snap', 'SNAP TURN', 'Z: SNAP TURN READY'], ['dash', 'DASH 5', 'Z: DASH READY'], ['blink', 'BLINK', 'Z: BLINK READY'], ['flick', 'FLICK ROLL', 'Z: FLICK ROLL READY']]) {
    W.reset();
    moves.reset();
    const p = withMove(name, { me: true });
    moves.pilot(W.DT);
    assert.deepEqual(hudLines(), [ready]);
    for (let t = 0; t < 4.1; t += W.DT) moves.pilot(W.DT);
    assert.deepEqual(hudLines(), [], `${name}: the ready line goes after 4 s`);
    assert.ok(use(p));
    assert.deepEqual(hudLines(), [on]);
  }
});

test('canHurt while blinking, noLock while cloaked', () => {
  W.reset();
  const b = withMove('blink');
  const c = withMove('cloak', { at: { x: 2000 } });
  assert.equal(ask('canHurt', b, null, 'gun'), undefined);
  assert.ok(use(b));
  assert.equal(ask('canHurt', b, null, 'gun'), false);
  assert.ok(use(c));
  assert.equal(ask('canHurt', c, null, 'gun'), undefined, 'a cloak does not make it untouchable');
  for (const [veil, says] of [[0.6, 'NO LOCK: CLOAKED'], [0.5, undefined], [0, undefined]]) {
    c.veil = veil;
    assert.equal(moves.ask.noLock(c), says, `veil ${veil}`);
  }
});

// The angle of the rotation from a to b.
const turned = (a, b) => 2 * Math.acos(Math.min(1, Math.abs(new Quaternion().copy(a).invert().multiply(b).w)));

test('the flip swaps ends by a half-turn at any speed and step, and never under 95 m/s', () => {
  for (const dt of [1 / 60, 1 / 45]) {
    for (const sp of [120, 300]) {
      W.reset();
      const p = withMove('flip', { at: { sp } });
      p.w.set(0.2, 0.4, 0.1); // turning when it starts
      const q0 = p.q.clone();
      const f0 = p.f.clone();
      assert.ok(use(p));
      let low = Infinity;
      while (p.mv.t < 1.05) {
        p.fly(dt, 0, 0, 0, 0, false, false);
        if (p.mv.t <= 1.05 + dt) low = Math.min(low, p.sp);
      }
      const a = turned(q0, p.q);
      assert.ok(Math.abs(a - Math.PI) < (0.5 * Math.PI) / 180, `dt ${dt} at ${sp}: ${(a * 180) / Math.PI}°`);
      assert.ok(p.f.dot(f0) < -0.999, 'the nose points back');
      assert.ok(low >= 95, `dt ${dt} at ${sp}: ${low} m/s`);
      runOut(p, dt);
      assert.ok(Number.isFinite(p.pos.x + p.q.x + p.sp));
    }
  }
});

test('the flick: a sideways slide that is always a level unit vector', () => {
  const p = { r: new Vector3(), f: new Vector3() };
  const out = new Vector3();
  const cases = [
    ['level', [1, 0, 0], [0, 0, -1], [1, 0, 0]],
    ['90° bank', [0, -1, 0], [0, 0, -1], [1, 0, 0]],
    ['90° bank, heading east', [0, 1, 0], [1, 0, 0], [0, 0, 1]],
    ['nose straight up and the wing vertical', [0, 1, 0], [0, 1, 0], [1, 0, 0]],
  ];
  for (const [what, r, f, want] of cases) {
    p.r.fromArray(r); p.f.fromArray(f);
    assert.deepEqual(levelRight(p, out).toArray().map((v) => Math.round(v * 1e6) / 1e6 + 0), want, what);
  }
  W.reset();
  const w = withMove('flick');
  w.q.setFromAxisAngle(new Vector3(0, 0, 1), Math.PI / 2);
  w.axes();
  assert.ok(use(w));
  runOut(w);
  assert.ok(Number.isFinite(w.pos.x + w.pos.y + w.pos.z), 'no NaN from a flick at 90° bank');
});

test('the jammer: munitions within 2600 m, the other side 700 to 3000 m away, never the player', () => {
  W.reset();
  const me = W.addMe({ x: 1000, y: 3000 });
  const jam = W.add({ body: 'nimbus', foe: true, y: 3000 });
  const mate = W.add({ body: 'talon', foe: true, x: 1200, y: 3000 });
  const at = (x) => W.add({ body: 'lancer', foe: false, x, y: 3000 });
  const near = at(650), mid = at(1500), far = at(3100);
  for (const p of [me, near, mid, far]) { p.ai.seen = S.time; p.ai.why = ''; }
  const m = (tgt, x) => ({ tgt, pos: new Vector3(x, 3000, 0) });
  const msls = [m(jam, 2500), m(jam, -2700), m(mate, 2000), m(me, 100)];
  S.msls.push(...msls);
  S.time = 10;
  for (const p of [me, near, mid, far]) p.ai.seen = 10;
  assert.ok(use(jam));
  runMove(jam, W.DT, I0());
  assert.deepEqual(msls.map((x) => x.tgt), [null, jam, null, me], 'only those aimed at its side, within 2600 m');
  assert.deepEqual([near, mid, far].map((p) => p.ai.why), ['', 'JAMMED', '']);
  assert.ok(mid.ai.seen <= 10 - JAM.blind);
  assert.deepEqual([near.ai.seen, far.ai.seen, me.ai.seen, me.ai.why], [10, 10, 10, '']);
});

test('a move ends when its plane dies, lands, is serviced or the flight is cleared', () => {
  const ends = [
    ['dies', (p) => p.kill(null, 'gun')],
    ['lands', (p) => { p.gs = 'roll'; }],
    ['is serviced', (p) => { p.gs = 'serv'; }],
    ['the flight is cleared', () => each('reset')],
  ];
  for (const [why, make] of ends) {
    W.reset();
    W.addMe({ x: 5000 });
    const p = withMove('dash');
    assert.ok(use(p));
    assert.equal(p.sweepSet, 1);
    make(p);
    W.frame();
    assert.deepEqual([p.mv.on, p.sweepSet], [false, 0], why);
  }
});

test('the move key: Z at once alone, a tap on release in a squad, the pad button at once', () => {
  const cases = [
    // squad, what is done (Z held seconds, or 'press' / 'pad'), fired, talked
    [false, 'press', true, false],
    [false, 'pad', true, false],
    [true, 'pad', true, false],
    [true, 0.1, true, false],
    [true, 0.3, false, true],
    [true, 'press', true, false], // pressed and let go inside one step
  ];
  try {
    for (const [squad, act, fired, talked] of cases) {
      W.reset();
      net.on = squad;
      const me = withMove('snap', { me: true });
      let spoke = false;
      if (act === 'press') { W.press('KeyZ'); W.frame(); } else if (act === 'pad') { W.press('PadMove'); W.frame(); } else {
        W.press('KeyZ');
        W.hold('KeyZ');
        for (let t = 0; t < act - 1e-9; t += W.DT) {
          W.frame();
          spoke = spoke || talking();
          if (squad) assert.equal(me.mv.on, false, 'nothing fires while Z is held in a squad');
        }
        W.hold('KeyZ', false);
        W.frame();
      }
      const tag = `squad ${squad}, ${act}`;
      assert.equal(me.mv.on, fired, tag);
      assert.equal(spoke, talked, tag);
      assert.equal(talking(), false, `${tag}: talk ends on release`);
    }
  } finally {
    net.on = false;
  }
});

test('state while the player moves; hostile hear marks nothing', () => {
  W.reset();
  const me = withMove('blink', { me: true });
  assert.equal(moves.state(), undefined);
  use(me);
  assert.equal(moves.state(), 1);

  const friend = W.add({ body: 'umbra', id: 'peerA' });
  friend.remote = true; friend.human = true; friend.net = { moving: false };
  const bot = W.add({ body: 'umbra', id: 'f12' });
  bot.remote = true; bot.net = { moving: false };
  const marked = () => [friend.net.moving, bot.net.moving];
  const bad = [1, null, undefined, {}, [], ['peerA'], NaN, '', '__proto__', 'constructor', 'f12', 'x'.repeat(5000), Symbol('s')];
  const values = [1, 0, NaN, '1', true, [1], { d: 1 }, 1.0000001, Infinity, -1, null];
  for (const peer of bad) for (const d of values) assert.doesNotThrow(() => moves.hear(peer, d));
  assert.deepEqual(marked(), [false, false], 'wrong peers mark nothing');
  for (const d of values.slice(1)) { moves.hear('peerA', d); assert.equal(friend.net.moving, false, String(d)); }
  for (let i = 0; i < 10000; i++) moves.hear('peer' + i, 1);
  assert.deepEqual(marked(), [false, false], '10,000 other peers');
  assert.equal(({}).moving, undefined, 'no prototype touched');
  moves.hear('peerA', 1);
  assert.deepEqual(marked(), [true, false], 'the peer own jet');
  moves.hear('peerA', 0);
  assert.equal(friend.net.moving, false);
  assert.equal(moves.errors || 0, 0);
});
