// One Take's screen in Node, over a run on the world fixture and a recording stand-in
// for the overlay canvas: the clock's texts, the result page's lines, marks on jets
// behind the camera, hints stepping aside by the stored counts, the notices kept to
// five, the wipe between takes, reduced motion and the overlay hidden off a run.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import * as show from '../../../page/scripts/take/show.js';
import { clock, hotClock } from '../../../page/scripts/take/words.js';
import { known, load } from '../../../page/scripts/take/know.js';
import { setCalm } from '../../../page/scripts/take/calm.js';
import * as pack from '../../../page/scripts/take/pack.js';

const { S, K } = F;

// A 2D context that records what is drawn; measureText gives half the size a letter.
function recorder() {
  const calls = [];
  const ctx = { calls, measureText: (t) => ({ width: 0.5 * parseFloat(ctx.font) * t.length }) };
  return new Proxy(ctx, {
    get(o, k) {
      if (k in o) return o[k];
      return (...a) => { calls.push({ op: k, a, fill: o.fillStyle, font: o.font, alpha: o.globalAlpha }); };
    },
    set(o, k, v) { o[k] = v; return true; },
  });
}
const ctx = recorder();
const canvas = Object.assign(F.el('show'), { width: 0, height: 0, getContext: () => ctx });
before(() => { globalThis.innerWidth = 1280; globalThis.innerHeight = 720; delete globalThis.devicePixelRatio; });
after(() => { delete globalThis.innerWidth; delete globalThis.innerHeight; setCalm(null); });

const texts = () => ctx.calls.filter((c) => c.op === 'fillText');
const drew = (t) => texts().find((c) => c.a[0] === t);
const size = (c) => parseFloat(c.font.split(' ')[1]);

// The camera at the player's jet, looking down the route (−z on the straight one).
function look(from = S.me.pos, dz = -100) {
  const c = S.cam;
  c.position.set(from.x, from.y + 4, from.z + 20);
  c.lookAt(from.x, from.y, from.z + dz);
  c.updateMatrixWorld(true);
}
function frame(dt = F.DT) {
  ctx.calls.length = 0;
  show.frame(dt);
}
// A fresh run with the mode's step left out: the screen reads only what a case sets.
function run(o) {
  F.storage.clear();
  load();
  F.take(o);
  S.mode = 'play';
  show.reset();
  look();
}

describe('the clock', () => {
  const CASES = [
    // [seconds left, text, hot]
    [180, '3:00', false], [61, '1:01', false], [60.2, '1:01', false], [59.5, '1:00', false],
    [59.0, '0:59', false], [10.6, '0:11', false], [10.5, '0:11', false], [10.49, '10.5', true],
    [9.94, '9.9', true], [9.96, '10.0', true], [0.04, '0.0', true],
  ];
  for (const [t, s, hot] of CASES) {
    test(`${t} s left reads "${s}"${hot ? ' in hot' : ''}`, () => {
      assert.equal(clock(t), s);
      assert.equal(hotClock(t), hot);
    });
  }
  test('drawn top centre: the tenths in hot, the minutes in ink, "Finish the chain" once out', () => {
    run();
    for (const [t, s, c] of [[9.94, '9.9', show.HOT], [10.6, '0:11', show.INK], [59.5, '1:00', show.INK], [0, 'Finish the chain', show.HOT]]) {
      K.clock = t;
      frame();
      const d = drew(s);
      assert.ok(d, `"${s}" drawn at ${t} s`);
      assert.equal(d.fill, c, `its colour at ${t} s`);
      // The recorder measures a letter as half the font's first number (its weight) at 100 px.
      const w = (0.5 * parseFloat(d.font) * s.length * size(d)) / 100;
      assert.ok(Math.abs(d.a[1] + w / 2 - 640) < 1, 'centred');
    }
  });
});

describe('the result page', () => {
  const R = (o) => ({ score: 0, before: 0, takes: 2, day: F.DAY, ...o });
  const CASES = [
    // [what, result, stunts, best chain, how, what lines, takes line]
    ['beaten', R({ score: 52000, before: 40000 }), { steal: 3, gun: 1 }, 30000,
      'Your best take today, by 12,000.', ['3 jets stolen', '1 shot down with the cannon', '30,000 best chain'], ''],
    ['so close, the gap 15 % exactly', R({ score: 34000, before: 40000 }), { bomb: 2 }, 34000,
      'So close: 6,000 short of your best today.', ['2 jets blown up from their own backs'], ''],
    ['far short', R({ score: 20000, before: 40000 }), { dodge: 1, missile: 2 }, 12000,
      '20,000 short of your best today, 40,000.', ['2 hit with missiles', '1 missile shaken off', '12,000 best chain'], ''],
    ['no best today: the next grade', R({ score: 18500, takes: 1 }), { ghost: 1, gold: 1, last: 2, giant: 1, avalanche: 4 }, 18200,
      "6,500 more and you're the stunt double.", ['1 giant brought down', '1 ghost ride', '1 golden jet', '2 last-second catches'],
      'In a single take.'],
    ['Legend', R({ score: 2100000, takes: 1 }), { giant: 2 }, 2100000,
      'Nobody has ever filmed anything like it.', ['2 giants brought down'], 'In a single take.'],
    ['a single take of 10,000 is not enough', R({ score: 10000, takes: 1 }), {}, 0,
      "15,000 more and you're the stunt double.", [], ''],
  ];
  for (const [name, r, list, bestChain, how, what, takes] of CASES) {
    test(name, () => {
      show.results({ result: r, list, bestChain });
      assert.equal(F.el('tgrade').textContent.length > 0, true);
      assert.equal(F.el('thow').textContent, how);
      const w = F.el('twhat').textContent;
      assert.deepEqual(w ? w.split('\n') : [], what);
      assert.equal(F.el('ttakes').textContent, takes);
      assert.equal(F.el('tscore').textContent, r.score.toLocaleString('en-US'));
    });
  }
  test('the grade by the score', () => {
    for (const [s, g] of [[24999, 'Extra'], [25000, 'Stunt double'], [2000000, 'Legend']]) {
      show.results({ result: R({ score: s }), list: {}, bestChain: 0 });
      assert.equal(F.el('tgrade').textContent, g);
    }
  });
});

describe('marks on the jets', () => {
  test('a jet behind the camera gets no mark, and the gold arrow points the way to turn', () => {
    run();
    const me = S.me;
    K.pack.length = 0;
    const e = pack.add('gold', { rel: 300 });
    // Behind the camera and to its right: mirrored it would land on the left of the picture.
    const right = S.cam.matrixWorld.elements;
    const rx = right[0], rz = right[2];
    e.p.pos.set(me.pos.x + 60 * rx, me.pos.y, me.pos.z + 200);
    e.p.pos.x += 60 * rx; e.p.pos.z += 60 * rz;
    frame();
    assert.equal(show.drawn.gold, 'arrow');
    assert.equal(show.drawn.pointers + show.drawn.dots + show.drawn.rings, 0, 'no mark');
    const tip = ctx.calls.find((c) => c.op === 'moveTo');
    assert.ok(tip.a[0] > 640, `the arrow at x ${tip.a[0].toFixed(0)}, right of the middle`);
    // In front: the gold pointer; a jet behind that is not gold: nothing at all.
    e.p.pos.set(me.pos.x, me.pos.y, me.pos.z - 300);
    frame();
    assert.equal(show.drawn.gold, 'pointer');
    e.role = 'runner';
    e.p.pos.set(me.pos.x, me.pos.y, me.pos.z + 400);
    frame();
    assert.deepEqual([show.drawn.arrows, show.drawn.dots, show.drawn.pointers], [0, 0, 0]);
  });

  test('in the air the jet within reach gets a ring and a "V" chip; flying, the lock brackets and a damaged health bar', () => {
    run();
    const me = S.me;
    K.pack.length = 0;
    const e = pack.add('runner', { rel: 200 });
    e.p.pos.set(me.pos.x, me.pos.y - 10, me.pos.z - 150);
    K.ph = 'leap';
    K.cand = e;
    frame();
    assert.ok(show.drawn.grab && show.drawn.vchip, 'ring and chip');
    assert.ok(drew('V'), 'the V on its cap');
    assert.ok(Math.abs(show.drawn.gx - 640) < 40 && show.drawn.gy > 360, `ring at ${show.drawn.gx}, ${show.drawn.gy}`);
    assert.deepEqual(show.hint(), show.HINT.grab);
    K.ph = 'fly';
    K.cand = null;
    K.lockOn = e.p;
    e.p.hp = e.hp / 2;
    frame();
    assert.deepEqual([show.drawn.grab, show.drawn.brackets, show.drawn.bars], [false, 1, 1]);
  });
});

describe('what to press', () => {
  const CASES = [
    // [stored counts, start hint shown]
    [undefined, true], [{ jump: 2 }, true], [{ jump: 3 }, false], [{ jump: 12 }, false],
    [{ jump: Infinity }, true], [{ jump: 'three' }, true], [{ jump: -4 }, true], ['junk', true],
  ];
  for (const [stored, shown] of CASES) {
    test(`stored ${JSON.stringify(stored === undefined ? 'nothing' : stored)}: the first keys ${shown ? 'shown' : 'step aside'}`, () => {
      run();
      if (stored !== undefined) F.storage.setItem('skarvel.takeKnow', JSON.stringify(stored));
      load();
      assert.ok(known('jump') >= 0 && known('jump') <= 9, 'a count 0..9');
      K.run = 2;
      frame();
      assert.equal(show.hint() === show.HINT.start, shown);
      assert.equal(!!drew('Steer'), shown);
    });
  }

  test('riding, the three choices over a bar; a jump and a held afterburner are counted', () => {
    run();
    K.pack.length = 0;
    const e = pack.add('runner', { rel: 200 });
    K.ph = 'ride';
    K.on_ = e;
    K.grip = 1;
    frame();
    for (const t of ['Steal it', 'Blow it up', 'Jump off']) assert.ok(drew(t), t);
    K.on_ = null;
    K.ph = 'fly';
    frame();
    K.ph = 'leap';
    frame();
    assert.equal(known('jump'), 1, 'the jump counted');
    K.ph = 'fly';
    S.me.burn = 1;
    for (let i = 0; i < 150; i++) frame(1 / 60);
    assert.equal(known('burn'), 1, 'the afterburner held 2.5 s counts once');
    S.me.burn = 0;
    frame();
    S.me.burn = 1;
    for (let i = 0; i < 30; i++) frame(1 / 60);
    assert.equal(known('burn'), 1, 'half a second more does not');
  });
});

describe('the chain and its notices', () => {
  test('at most five notices, newest first, none above 52 % of the height', () => {
    run();
    K.chain = { base: 2400, n: 8, t: 3, max: 3, pop: 0, used: {} };
    K.pops = Array.from({ length: 8 }, (_, i) => ({ id: 'gun', name: 'Guns ' + i, v: 150, t: 0.5, big: false }));
    frame();
    assert.ok(show.drawn.notices <= 5, `${show.drawn.notices} notices`);
    const n = texts().filter((c) => c.a[0].startsWith('Guns '));
    assert.equal(n[0].a[0], 'Guns 7  +150', 'newest first');
    assert.ok(n.every((c) => c.a[2] > 0.52 * 720), 'all below 48 % from the bottom');
    assert.ok(drew('×8') && drew('2,400'), 'the count and the base');
    K.pops = Array.from({ length: 8 }, (_, i) => ({ id: 'gold', name: 'Big ' + i, v: 2500, t: 0, big: true }));
    frame();
    assert.ok(show.drawn.notices <= 5);
    assert.ok(texts().filter((c) => c.a[0].startsWith('Big ')).every((c) => c.a[2] - size(c) > 0.52 * 720 - 1));
  });

  test('reduced motion: the score jumps, the clock does not swell, the chain does not pop', () => {
    run();
    setCalm(true);
    K.score = 12345;
    K.clock = 8.95;
    K.chain = { base: 100, n: 3, t: 3, max: 4, pop: 1, used: {} };
    frame();
    assert.ok(drew('12,345'), 'the score at once');
    const calmClock = size(drew('9.0')), calmChain = size(drew('×3'));
    setCalm(false);
    show.reset();
    frame();
    assert.ok(!drew('12,345'), 'counting up');
    assert.ok(size(drew('9.0')) > calmClock && size(drew('×3')) > calmChain, 'swelling and popping');
  });
});

describe('between takes and off a run', () => {
  test('"Take 2" on black, "Chain lost" only when worth more than 500', () => {
    run();
    K.ph = 'wipe';
    K.t = 0.3;
    K.takes = 1;
    for (const [lost, line] of [[800, 'Chain lost: 800'], [500, null]]) {
      K.lostChain = lost;
      frame();
      assert.ok(drew('Take 2'));
      assert.equal(texts().length, line ? 2 : 1, 'nothing else');
      if (line) assert.equal(drew(line).fill, show.HOT);
      const black = ctx.calls.find((c) => c.op === 'rect');
      assert.ok(black && black.fill === '#05090d');
    }
  });

  test('hidden off a run; paused, shown but empty', () => {
    run();
    S.mode = 'pause';
    frame();
    assert.equal(canvas.hidden, false);
    assert.equal(texts().length, 0);
    S.mode = 'over';
    frame();
    assert.equal(canvas.hidden, true);
    S.mode = 'play';
    K.on = false;
    frame();
    assert.equal(canvas.hidden, true);
  });
});
