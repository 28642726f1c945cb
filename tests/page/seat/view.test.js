// Last Seat's screen in Node: the result panel's lines for every way a match ends,
// the lessons' stored counts against junk, the key list, and the overlay drawn over
// a real match on a recording stand-in for the canvas (and with no canvas at all):
// the counts turn hot while jets are fewer than pilots, marks behind the camera stay
// off screen, and a missing pixel ratio counts as 1.
import { describe, test, after } from 'node:test';
import assert from 'node:assert/strict';
import { PerspectiveCamera } from 'three';
import * as F from './fixture.js';
import { els } from '../modes/fixture.js';
import * as view from '../../../page/scripts/seat/view.js';
import * as lessons from '../../../page/scripts/seat/lessons.js';
import { ordinal } from '../../../page/scripts/seat/words.js';
import { remember } from '../../../page/scripts/seat/minds.js';
import { place, edge, fit, HOT, INK } from '../../../page/scripts/take/show.js';
import { where } from '../../../page/scripts/seat/game.js';

const { L, S } = F;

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
globalThis.innerWidth = 1280;
globalThis.innerHeight = 720;
delete globalThis.devicePixelRatio;
after(() => { delete globalThis.innerWidth; delete globalThis.innerHeight; });

const texts = () => ctx.calls.filter((c) => c.op === 'fillText');
const drewText = (t) => texts().find((c) => c.a[0] === t);

// The camera a little behind and above the player, looking at the jet in his reach
// or the way he goes.
function behind(me) {
  const c = S.cam;
  const w = where(me);
  const t = me.cand ? me.cand.pos : { x: w.x, y: w.y, z: w.z - 100 };
  const dx = w.x - t.x, dz = w.z - t.z, d = Math.hypot(dx, dz) || 1;
  c.position.set(w.x + (20 * dx) / d, w.y + 6, w.z + (20 * dz) / d);
  c.lookAt(t.x, t.y, t.z);
  c.updateMatrixWorld(true);
}

function frame() {
  ctx.calls.length = 0;
  canvas.getContext = () => ctx;
  behind(L.me);
  view.frame(F.DT);
}

describe('the result panel', () => {
  const P = (o) => ({ place: 5, by: null, how: 'jet', steals: 0, kills: 0, downs: 0, ...o });
  const moose = { name: 'Moose', who: 'hot' };
  const CASES = [
    // [what, pilot, record, round, place, how, round line, best]
    ['a win among many', P({ place: 1 }), { runs: 6, wins: 3, place: 1 }, { n: 4, ph: 'final' },
      'Last one flying', 'Everybody else is walking home.', '', '3 wins so far.'],
    ['the first win', P({ place: 1 }), { runs: 2, wins: 1, place: 4 }, { n: 4, ph: 'final' },
      'Last one flying', 'Everybody else is walking home.', '', 'Your first win.'],
    ['a rival with a grudge, after a better place', P({ place: 5, by: moose }), { runs: 3, wins: 0, place: 3 }, { n: 2, ph: 'call' },
      '5th', 'Moose got you. Again.', 'Out in round 2', 'Your best is 3rd.'],
    ['a rival without one', P({ place: 2, by: { name: 'Viper', who: 'ice' } }), { runs: 2, wins: 0, place: 3 }, { n: 4, ph: 'final' },
      '2nd', 'Viper got you. Remember that name.', 'Out in the final', 'Your best yet.'],
    ['the same place as the best', P({ place: 4, how: 'mountain' }), { runs: 3, wins: 0, place: 4 }, { n: 3, ph: 'intro' },
      '4th', 'You flew into the mountain.', 'Out in the final', 'Your best yet.'],
    ['the first match', P({ place: 23, how: 'horn' }), { runs: 1, wins: 0, place: 0 }, { n: 1, ph: 'rest' },
      '23rd', 'The horn went, and you had no seat.', 'Out in round 1', ''],
    ['the storm', P({ place: 12, how: 'storm' }), { runs: 1, wins: 0, place: 0 }, { n: 3, ph: 'scramble' },
      '12th', 'The storm took you.', 'Out in round 3', ''],
    ['the snow', P({ place: 21, how: 'snow' }), { runs: 1, wins: 0, place: 0 }, { n: 1, ph: 'scramble' },
      '21st', 'You froze out there.', 'Out in round 1', ''],
    ['shot on foot', P({ place: 11, how: 'shot' }), { runs: 1, wins: 0, place: 0 }, { n: 2, ph: 'scramble' },
      '11th', 'They got you on the ground.', 'Out in round 2', ''],
    ['with the jet', P({ place: 22, how: 'jet' }), { runs: 1, wins: 0, place: 0 }, { n: 1, ph: 'call' },
      '22nd', 'Your jet went, and you went with it.', 'Out in round 1', ''],
    ['anything else', P({ place: 13, how: 'left' }), { runs: 1, wins: 0, place: 0 }, { n: 1, ph: 'call' },
      '13th', 'Your jet went, and you went with it.', 'Out in round 1', ''],
    ['a squad friend is no rival', P({ place: 3, how: 'shot', by: { name: 'Pal', peer: 'peer1' } }), { runs: 1, wins: 0, place: 0 }, { n: 1, ph: 'call' },
      '3rd', 'They got you on the ground.', 'Out in round 1', ''],
  ];

  test('every place, way out, round and record', () => {
    F.storage.clear();
    remember('Moose', 2);
    remember('Viper', 0.5);
    for (const [what, pilot, rec, ro, place, how, round, best] of CASES) {
      L.ro = ro;
      view.results(pilot, rec);
      assert.deepEqual(['lplace', 'lhow', 'lround', 'lbest'].map((id) => F.el(id).textContent), [place, how, round, best], what);
    }
  });

  test('ordinals: 1st, 2nd, 3rd, the teens in th, 21st to 23rd, 101st, 111th', () => {
    const want = { 1: '1st', 2: '2nd', 3: '3rd', 4: '4th', 10: '10th', 11: '11th', 12: '12th', 13: '13th', 14: '14th',
      21: '21st', 22: '22nd', 23: '23rd', 24: '24th', 30: '30th', 101: '101st', 111: '111th', 112: '112th', 113: '113th' };
    assert.deepEqual(Object.fromEntries(Object.keys(want).map((n) => [n, ordinal(Number(n))])), want);
  });

  test('what the player did: one line per count above 0, singular and plural', () => {
    const rows = [
      [{ steals: 1, kills: 2, downs: 0 }, '1 jet stolen\n2 pilots finished'],
      [{ steals: 3, kills: 0, downs: 1 }, '3 jets stolen\n1 jet shot down'],
      [{ steals: 0, kills: 1, downs: 4 }, '1 pilot finished\n4 jets shot down'],
      [{ steals: 0, kills: 0, downs: 0 }, ''],
    ];
    L.ro = { n: 1, ph: 'call' };
    for (const [o, text] of rows) {
      view.results(P(o), { runs: 1, wins: 0, place: 0 });
      assert.equal(F.el('lwhat').textContent, text, JSON.stringify(o));
    }
  });

  test('in a page, the counts are bold numbers and a callsign is only ever text', () => {
    const made = [];
    const node = (tag) => {
      const n = { tag, kids: [], textContent: '', append(...k) { this.kids.push(...k); } };
      made.push(n);
      return n;
    };
    const box = node('p');
    globalThis.document = { createElement: node };
    const before = F.el('lwhat');
    try {
      F.el('lwhat');
      els.set('lwhat', box);
      L.ro = { n: 2, ph: 'scramble' };
      view.results(P({ place: 7, by: { name: '<img src=x onerror=alert(1)>', who: 'joker' }, steals: 2, downs: 1 }), { runs: 1 });
      assert.deepEqual(box.kids.map((s) => [s.tag, s.kids[0].tag, s.kids[0].textContent, s.kids[1]]),
        [['span', 'b', '2', 'jets stolen'], ['span', 'b', '1', 'jet shot down']]);
      assert.equal(F.el('lhow').textContent, '<img src=x onerror=alert(1)> got you. Remember that name.');
    } finally {
      delete globalThis.document;
      els.set('lwhat', before);
    }
  });

  test('the buttons wait 450 ms, then the first one shown takes the focus', async () => {
    const focused = [];
    for (const id of ['lagain', 'lwatch', 'lfilm', 'lquit']) F.el(id).focus = () => focused.push(id);
    F.el('lagain').hidden = true;
    F.el('lwatch').hidden = false;
    S.mode = 'over';
    L.ro = { n: 1, ph: 'call' };
    view.results(P({}), { runs: 1 });
    assert.ok(F.el('lwatch').disabled && F.el('lquit').disabled, 'held at first');
    await new Promise((ok) => setTimeout(ok, 300));
    // Newer results start the wait again.
    view.results(P({}), { runs: 1 });
    await new Promise((ok) => setTimeout(ok, 300));
    assert.ok(F.el('lwatch').disabled, 'still held 300 ms after the newer results');
    await new Promise((ok) => setTimeout(ok, 250));
    assert.deepEqual([F.el('lwatch').disabled, F.el('lquit').disabled, focused], [false, false, ['lwatch']]);
    // Out of "over" by then: free again, and nothing takes the focus.
    view.results(P({}), { runs: 1 });
    S.mode = 'menu';
    await new Promise((ok) => setTimeout(ok, 500));
    assert.deepEqual([F.el('lwatch').disabled, focused], [false, ['lwatch']]);
  });
});

describe('lessons', () => {
  const CASES = [
    ['missing', null, [0, 0, 0]],
    ['whole counts', '{"grab":2,"jump":9,"steal":0}', [2, 9, 0]],
    ['past 9, below 0, fractions', '{"grab":12,"jump":-3,"steal":2.7}', [9, 0, 2]],
    ['text, null, nested', '{"grab":"5","jump":null,"steal":{"n":1}}', [0, 0, 0]],
    ['a list', '[4,4,4]', [0, 0, 0]],
    ['a number', '7', [0, 0, 0]],
    ['inherited counts', '{"__proto__":{"grab":5,"jump":5,"steal":5}}', [0, 0, 0]],
    ['unparsable', '{grab:', [0, 0, 0]],
    ['huge', '{"grab":1e308,"jump":-1e308,"steal":5}', [9, 0, 5]],
  ];
  test('the stored counts read as whole 0..9 whatever was stored', () => {
    for (const [what, raw, want] of CASES) {
      F.storage.clear();
      if (raw !== null) F.storage.setItem('skarvel.lastKnow', raw);
      lessons.load();
      assert.deepEqual(lessons.LESSONS.map((id) => lessons.known(id)), want, what);
    }
  });

  test('grab, jump and steal are counted on their phase changes, and stop at 9', () => {
    F.storage.clear();
    lessons.load();
    const P = { ph: 'fall' };
    lessons.watch(P);
    for (const ph of ['reel', 'ride', 'fly', 'fall', 'foot', 'reel', 'ride', 'fall', 'reel']) { P.ph = ph; lessons.watch(P); }
    assert.deepEqual(JSON.parse(F.storage.getItem('skarvel.lastKnow')), { grab: 3, jump: 1, steal: 1 });
    for (let i = 0; i < 20; i++) lessons.learn('jump');
    lessons.load();
    assert.equal(lessons.known('jump'), 9);
    lessons.learn('__proto__');
    lessons.load();
    assert.deepEqual(lessons.LESSONS.map((id) => lessons.known(id)), [3, 9, 1]);
  });
});

test('the key list: a keyboard cap and a gamepad cap per row, one plain cap without a button', () => {
  const made = [];
  const node = (tag) => {
    const n = { tag, kids: [], className: '', textContent: '', append(...k) { this.kids.push(...k); } };
    made.push(n);
    return n;
  };
  const ul = node('ul');
  const before = F.el('kseat');
  globalThis.document = { createElement: node };
  try {
    els.set('kseat', ul);
    view.init();
    const rows = ul.kids.map((li) => li.kids.map((k) => (k.tag === 'kbd' ? k.className + ':' + k.textContent : k.textContent)));
    assert.equal(rows.length, 15);
    assert.deepEqual(rows[0], ['kk:Arrows', 'kp:Left stick', 'Fly, fall, run, steer']);
    assert.deepEqual(rows[8], ['kk:4', 'kp:D-pad left', 'Stop time for everyone but you']);
    assert.deepEqual(rows[13], ['kk:Y', 'kp:Tap Y', 'Accept a truce']);
    assert.deepEqual(rows[14], [':Backspace', 'Start over']);
  } finally {
    delete globalThis.document;
    els.set('kseat', before);
  }
});

describe('the overlay', () => {
  test('without a canvas a whole drop runs and nothing is drawn', () => {
    const keep = canvas.getContext;
    delete canvas.getContext;
    try {
      F.storage.clear();
      F.match({ seed: 4 });
      L.flash = 1;
      for (let i = 0; i < 240; i++) { F.W.frame(); view.frame(F.DT); }
      assert.equal(L.flash, 0, 'the flash faded');
      assert.equal(view.drawn.on, false);
    } finally { canvas.getContext = keep; }
  });

  test('over a match: sized at pixel ratio 1 when none is given, the counts hot while jets are fewer than pilots', () => {
    F.storage.clear();
    F.match({ seed: 3 });
    S.mode = 'play';
    F.W.run(1);
    frame();
    assert.deepEqual([canvas.width, canvas.height, canvas.hidden], [1280, 720, false]);
    const jets = view.drawn.jets;
    const number = texts().find((c) => Math.abs(c.a[1] - jets[0]) < 0.01 && c.font.includes(' 46px'));
    assert.ok(number, 'the jet count was drawn');
    assert.ok(Number(number.a[0]) < 30, 'fewer jets than pilots at the drop: ' + number.a[0]);
    assert.equal(number.fill, HOT);
    assert.ok(drewText('pilots') && drewText('jets'));
    assert.equal(drewText('jets').fill, HOT);
    // Twenty pilots out: more jets than pilots, the count back to ink.
    for (const P of L.P.slice(10)) { P.alive = false; P.ph = 'dead'; }
    frame();
    const again = texts().find((c) => Math.abs(c.a[1] - view.drawn.jets[0]) < 0.01 && c.font.includes(' 46px'));
    assert.equal(again.fill, INK);
    assert.equal(drewText('10').fill, INK, 'ten pilots');
    // Nothing is drawn outside "play".
    S.mode = 'pause';
    frame();
    assert.deepEqual([canvas.hidden, texts().length], [true, 0]);
  });

  test('falling, riding, flying, condemned, the entrance and the breather all draw without throwing', () => {
    F.storage.clear();
    F.match({ seed: 3 });
    S.mode = 'play';
    const me = L.me;
    const look = (what) => { frame(); assert.ok(texts().length > 0, what); };
    F.W.run(0.3);
    assert.ok(me.cand, 'a jet in reach');
    look('falling with a jet in reach');
    assert.ok(view.drawn.marks.grab, 'a grab ring');
    assert.ok(drewText('Grab the empty one') || texts().some((c) => /^Grab /.test(c.a[0])), 'what to press');
    F.tap('KeyV');
    F.wait(() => me.ph === 'ride', 4, 'the ride');
    look('riding');
    // On a jet somebody flies: the grip, the buck, then the choice of how he leaves.
    const host = me.host, rival = L.P[5], was = host.pilot;
    host.pilot = rival;
    Object.assign(me.buck, { on: true, t: 0.5, d: -1 });
    look('riding a flown jet');
    assert.deepEqual(['Grip', 'Hold to pull him out', 'Blow it up', 'Let go', 'Hold on!', '←'].filter((t) => !drewText(t)), []);
    me.fin = { t: 0.4, free: false };
    look('choosing how he leaves');
    assert.deepEqual(['How does he leave?', 'Eject him', 'Over the side', 'Flip and dump him', 'Leave him hanging'].filter((t) => !drewText(t)), []);
    me.fin = null;
    me.buck.on = false;
    host.pilot = was;
    F.key.Space = true;
    F.wait(() => me.ph === 'fly', 2, 'the seat');
    delete F.key.Space;
    look('flying');
    // Somebody on the player's back.
    const R = L.P[7];
    const keep = { ph: R.ph, host: R.host };
    Object.assign(R, { ph: 'ride', host: me.plane, prying: 0.3 });
    look('ridden');
    assert.ok(drewText('Throw him off') && drewText('Roll'), 'throw him off');
    Object.assign(R, keep);
    me.plane.doom = true;
    L.ro.ph = 'call';
    L.ro.t = 4.2;
    look('condemned at last call');
    assert.ok(drewText('Your jet blows up in 5'), 'the condemned clock');
    me.plane.doom = false;
    L.ro.ph = 'intro';
    L.ro.len = 7;
    L.ro.t = 2.5;
    L.ro.cast = L.P.slice(1, 4);
    L.ro.cast[0].stole = true;
    look('the entrance');
    assert.ok(drewText('The final') && drewText('stole your jet') && drewText('3'));
    L.ro.ph = 'rest';
    L.ro.t = 3;
    look('the breather');
    assert.ok(drewText('Nobody can touch you. Breathe'));
    L.short = { t: 0, W: { key: 'Digit3', n: 3, name: 'Bring down the mountain', cost: 1 } };
    me.nerve = 0.4;
    look('a refused power');
    assert.ok(drewText('Not enough nerve'));
  });
});

describe('marks and the camera', () => {
  const cam = new PerspectiveCamera(60, 16 / 9, 1, 60000);
  cam.position.set(0, 0, 0);
  cam.lookAt(0, 0, -1);
  cam.updateMatrixWorld(true);
  const q = { x: 0, y: 0, w: 0, sx: 0, sy: 0 };

  test('a point behind the camera is off screen, and its arrow points the way to turn', () => {
    const was = S.cam;
    S.cam = cam;
    S.mode = 'play';
    try {
      fit();
      assert.equal(place({ x: 0, y: 0, z: -100 }, q), true, 'ahead');
      assert.ok(Math.abs(q.sx - 640) < 1e-6 && Math.abs(q.sy - 360) < 1e-6);
      // Straight behind and a little right: dividing by the negative w would put it
      // on screen, left of the middle.
      assert.equal(place({ x: 5, y: 0, z: 100 }, q), false, 'behind');
      assert.ok(q.w < 0 && Number.isNaN(q.sx));
      ctx.calls.length = 0;
      edge({ x: 5, y: 0, z: 100 }, null, 1280, 720, 1, HOT, 14);
      const tip = ctx.calls.find((c) => c.op === 'moveTo');
      assert.ok(tip.a[0] > 1100, 'the arrow at the right rim: ' + tip.a[0]);
      ctx.calls.length = 0;
      edge({ x: -800, y: 0, z: -100 }, null, 1280, 720, 1, HOT, 14);
      assert.ok(ctx.calls.find((c) => c.op === 'moveTo').a[0] < 180, 'far left ahead: the left rim');
    } finally { S.cam = was; }
  });
});
