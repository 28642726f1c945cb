// The gamepad over a fake navigator.getGamepads, stepped at 1/60 s: sticks, taps and
// holds, LB's radio, menus, unplugging, switching controllers, vibration and prompts.
import { describe, test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { pad, MAP, HOLD, PADKEYS, pollPad, rumble, lab, curve, resetPad } from '../../../page/scripts/ui/pad.js';

const DT = 1 / 60;
const A = 0, Yb = 3, LB = 4, RT = 7, MENU = 9, L3 = 10, R3 = 11, DOWN = 13, RIGHT = 15;

// A controller as the platform hands it over, with a vibration double that records.
function controller({ index = 0, id = 'Xbox Wireless Controller', mapping = 'standard', effect } = {}) {
  const calls = [];
  return {
    connected: true, index, id, mapping, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
    vibrationActuator: { calls, playEffect: effect || ((type, p) => { calls.push([type, p]); return Promise.resolve('complete'); }) },
  };
}

let list = [];
let source = () => list;
Object.defineProperty(globalThis, 'navigator', { configurable: true, value: { getGamepads: () => source() } });

// The page's side: held keys, a log of presses and menu moves with their times.
function rig() {
  const r = { key: {}, log: [], navs: [], t: 0, panel: false };
  r.args = {
    key: r.key,
    press: (c) => { r.key[c] = true; r.log.push([c, r.t]); },
    menu: () => r.panel,
    nav: (a) => r.navs.push([a, r.t]),
  };
  r.frame = (dt = DT) => { r.t += dt; pollPad(dt, r.args); };
  r.run = (s) => { for (let i = 0, n = Math.round(s / DT); i < n; i++) r.frame(); };
  r.codes = () => r.log.map((e) => e[0]);
  return r;
}

const hold = (g, b, on = true) => { g.buttons[b].pressed = on; g.buttons[b].value = on ? 1 : 0; };

beforeEach(() => {
  list = [];
  source = () => list;
  resetPad();
});

describe('sticks', () => {
  const CASES = [[0.14, 0], [0.1, 0], [0.57, Math.pow(0.5, 1.35)], [1, 1], [-1, -1], [-0.57, -Math.pow(0.5, 1.35)],
    [NaN, 0], [3, 1], [-Infinity, -1], [undefined, 0], ['0.9', 0]];
  for (const [raw, want] of CASES) {
    test(`a raw axis of ${raw} reads ${want.toFixed(3)} on every stick`, () => {
      const g = controller();
      g.axes = [raw, raw, raw, raw];
      list = [g];
      rig().frame();
      assert.ok(Math.abs(curve(raw) - want) < 1e-9);
      for (const v of [pad.x, pad.y, pad.lx, pad.ly]) assert.ok(Math.abs(v - want) < 1e-9, `${v}`);
    });
  }

  test('a stick pushed past 0.3 puts the controller in use; a small drift does not', () => {
    const g = controller();
    list = [g];
    const r = rig();
    g.axes = [0.2, 0.2, 0, 0];
    r.frame();
    assert.equal(pad.on, false);
    g.axes = [0.5, 0.3, 0, 0];
    r.frame();
    assert.equal(pad.on, true);
  });
});

describe('buttons in flight', () => {
  test('the tables: every mapped button presses its key; 17 rows of controls', () => {
    assert.equal(PADKEYS.length, 17);
    assert.deepEqual(Object.keys(HOLD).map(Number), [14, 15]);
    const g = controller();
    list = [g];
    const r = rig();
    for (const b of Object.keys(MAP).map(Number).filter((b) => !HOLD[b])) {
      hold(g, b);
      r.frame();
      assert.equal(r.key[MAP[b]], true, `button ${b} holds ${MAP[b]}`);
      hold(g, b, false);
      r.frame();
      assert.equal(r.key[MAP[b]], undefined, `button ${b} lets go of ${MAP[b]}`);
    }
    assert.equal(pad.on, true);
  });

  // Holding D-pad right for a time, then letting go: what is pressed, and when.
  const DPAD = [
    { held: 0.2, want: [['Digit2', null]] },
    { held: 1.5, want: [['Digit5', 0.28], ['Digit5', 0.75], ['Digit5', 1.21]] },
    { held: 0.5, want: [['Digit5', 0.28]] },
  ];
  for (const { held, want } of DPAD) {
    test(`D-pad right held ${held} s`, () => {
      const g = controller();
      list = [g];
      const r = rig();
      hold(g, RIGHT);
      r.frame();
      const t0 = r.t;
      r.run(held);
      hold(g, RIGHT, false);
      r.frame();
      assert.deepEqual(r.codes(), want.map((w) => w[0]));
      want.forEach(([, at], i) => { if (at !== null) assert.ok(Math.abs(r.log[i][1] - t0 - at) <= DT + 1e-9, `${r.log[i][1] - t0} s`); });
      assert.equal(r.key.Digit5, undefined, 'the weapon key is released at once');
      assert.equal(r.key.Digit2, undefined);
    });
  }

  test('one long frame while a D-pad side is held changes weapon once', () => {
    const g = controller();
    list = [g];
    const r = rig();
    hold(g, RIGHT);
    r.frame();
    r.frame(0.8);
    assert.deepEqual(r.codes(), ['Digit5']);
    r.run(0.44);
    assert.deepEqual(r.codes(), ['Digit5'], 'the repeat starts again from 0.29 s');
    r.run(0.05);
    assert.deepEqual(r.codes(), ['Digit5', 'Digit5']);
  });

  const LB_CASES = [
    { name: 'an LB tap of 0.2 s selects the next target', held: 0.2, talk: false, codes: ['KeyR'] },
    { name: 'an LB hold of 0.3 s talks and selects nothing', held: 0.3, talk: true, codes: [] },
  ];
  for (const c of LB_CASES) {
    test(c.name, () => {
      const g = controller();
      list = [g];
      const r = rig();
      hold(g, LB);
      r.run(c.held);
      assert.equal(r.key.PadLB, true);
      assert.equal(!!r.key.PadTalk, c.talk);
      hold(g, LB, false);
      r.frame();
      assert.deepEqual(r.codes(), c.codes);
      assert.deepEqual([r.key.PadLB, r.key.PadTalk], [undefined, undefined]);
    });
  }

  test('LB and Y time each press afresh', () => {
    const g = controller();
    list = [g];
    const r = rig();
    for (let i = 0; i < 3; i++) {
      hold(g, LB); r.run(0.2); hold(g, LB, false); r.frame();
      hold(g, Yb); r.run(0.15); hold(g, Yb, false); r.frame();
    }
    assert.deepEqual(r.codes().filter((c) => c !== 'KeyV'), ['KeyR', 'KeyY', 'KeyR', 'KeyY', 'KeyR', 'KeyY']);
    assert.equal(r.key.PadTalk, undefined, 'three short presses never add up to a hold');
  });

  test('Y: a tap claims the target, a hold only looks at it', () => {
    const g = controller();
    list = [g];
    const r = rig();
    hold(g, Yb); r.run(0.1); hold(g, Yb, false); r.frame();
    assert.deepEqual(r.codes(), ['KeyV', 'KeyY']);
    r.log.length = 0;
    hold(g, Yb); r.run(0.5);
    assert.equal(r.key.KeyV, true, 'looking while held');
    hold(g, Yb, false); r.frame();
    assert.deepEqual(r.codes(), ['KeyV']);
    assert.equal(r.key.KeyV, undefined);
  });

  test('L3 and R3 together eject once per time they come down together', () => {
    const g = controller();
    list = [g];
    const r = rig();
    hold(g, L3); r.frame(); hold(g, R3); r.run(0.5);
    hold(g, R3, false); r.frame(); hold(g, R3); r.frame();
    assert.deepEqual(r.codes().filter((c) => c === 'KeyJ'), ['KeyJ', 'KeyJ']);
    assert.equal(r.key.KeyJ, undefined);
  });

  test('two buttons on one key: letting go of one keeps the key held', () => {
    const g = controller();
    list = [g];
    const r = rig();
    // A and a second stick click both hold their keys; only A maps to Space.
    hold(g, A); hold(g, RT); r.frame();
    hold(g, A, false); r.frame();
    assert.deepEqual([r.key.Space, r.key.ShiftLeft], [undefined, true]);
  });
});

describe('menus', () => {
  test('in a panel the buttons and the stick move through the menu and press no key', () => {
    const g = controller();
    list = [g];
    const r = rig();
    r.panel = true;
    for (const b of [A, 1, LB, 5, MENU, 12, DOWN, 14, RIGHT, Yb, RT]) { hold(g, b); r.frame(); hold(g, b, false); r.frame(); }
    assert.deepEqual(r.navs.map((n) => n[0]), ['ok', 'back', 'left', 'right', 'menu', -1, 1, -1, 1]);
    assert.deepEqual(r.log, []);
    r.navs.length = 0;
    g.axes = [0, 1, 0, 0];
    const t0 = r.t;
    r.run(0.5);
    assert.deepEqual(r.navs.map((n) => [n[0], Math.round((n[1] - t0) * 100) / 100]), [[1, 0.02], [1, 0.25], [1, 0.47]]);
    g.axes = [0, 0, 0, 0]; r.frame();
    g.axes = [-0.9, 0.2, 0, 0]; r.frame();
    assert.deepEqual(r.navs.at(-1)[0], -1, 'centred resets the wait: the new push moves at once');
  });

  test('a panel opening while LB talks clears the radio keys and the hold', () => {
    const g = controller();
    list = [g];
    const r = rig();
    hold(g, LB); r.run(0.4);
    assert.equal(r.key.PadTalk, true);
    r.panel = true; r.frame();
    assert.deepEqual([r.key.PadLB, r.key.PadTalk], [undefined, undefined]);
    r.panel = false; r.run(0.5);
    assert.deepEqual([r.key.PadLB, r.key.PadTalk], [undefined, undefined], 'still held after the panel: no radio');
    hold(g, LB, false); r.frame();
    assert.deepEqual(r.codes(), [], 'and no next target on release');
  });

  test('a D-pad hold that runs into a panel changes no weapon and gives no order', () => {
    const g = controller();
    list = [g];
    const r = rig();
    hold(g, RIGHT); r.run(0.1);
    r.panel = true; r.run(1);
    hold(g, RIGHT, false); r.frame();
    assert.deepEqual(r.codes(), []);
  });
});

describe('controllers coming and going', () => {
  test('unplugged: pad off, sticks 0, every held key let go', () => {
    const g = controller();
    g.axes = [0.8, -0.8, 0.5, 0.5];
    list = [g];
    const r = rig();
    hold(g, A); hold(g, RT); hold(g, LB); r.run(0.5);
    assert.deepEqual([r.key.Space, r.key.ShiftLeft, r.key.PadLB, r.key.PadTalk, pad.on], [true, true, true, true, true]);
    r.key.KeyW = true;
    list = [null];
    r.frame();
    assert.deepEqual([pad.on, pad.x, pad.y, pad.lx, pad.ly], [false, 0, 0, 0, 0]);
    assert.deepEqual(Object.keys(r.key), ['KeyW'], 'the keyboard keeps its own');
    // Plugged back with the buttons up: nothing left over.
    hold(g, A, false); hold(g, RT, false); hold(g, LB, false);
    list = [g];
    r.frame();
    assert.deepEqual(r.codes(), ['Space', 'ShiftLeft']);
  });

  const BROKEN = [
    ['throws', () => { throw new Error('denied'); }],
    ['gives null', () => null],
    ['gives a number', () => 3],
    ['holds junk', () => [7, 'pad', { connected: false }]],
  ];
  for (const [name, fn] of BROKEN) {
    test(`getGamepads that ${name} means no controller`, () => {
      const g = controller();
      list = [g];
      const r = rig();
      hold(g, A); r.frame();
      source = fn;
      assert.doesNotThrow(() => r.frame());
      assert.deepEqual([pad.on, r.key.Space], [false, undefined]);
    });
  }

  test('no getGamepads at all, and no navigator: no controller, nothing thrown', () => {
    const nav = globalThis.navigator;
    const r = rig();
    Object.defineProperty(globalThis, 'navigator', { configurable: true, value: {} });
    assert.doesNotThrow(() => r.frame());
    Object.defineProperty(globalThis, 'navigator', { configurable: true, value: undefined });
    assert.doesNotThrow(() => r.frame());
    Object.defineProperty(globalThis, 'navigator', { configurable: true, value: nav });
    assert.equal(pad.on, false);
  });

  test('a later "standard" controller takes over and the old one lets go of its keys', () => {
    const old = controller({ index: 0, id: 'Generic', mapping: '' });
    list = [old];
    const r = rig();
    hold(old, A); hold(old, LB); r.run(0.4);
    assert.deepEqual([pad.name, r.key.Space, r.key.PadTalk], ['Generic', true, true]);
    const std = controller({ index: 1, id: 'Xbox' });
    list = [old, std];
    r.frame();
    assert.deepEqual([pad.name, r.key.Space, r.key.PadLB, r.key.PadTalk], ['Xbox', undefined, undefined, undefined]);
    hold(std, A); r.frame();
    assert.equal(r.key.Space, true);
  });
});

describe('vibration', () => {
  const inUse = (g) => { list = [g]; const r = rig(); hold(g, A); r.frame(); hold(g, A, false); r.frame(); return r; };

  test('two rumbles 50 ms apart give one effect; after the guard another plays', () => {
    const g = controller();
    const r = inUse(g);
    rumble(0.5, 0.8);
    r.run(0.05);
    rumble(0.5, 0.8);
    assert.deepEqual(g.vibrationActuator.calls, [['dual-rumble', { startDelay: 0, duration: 90, strongMagnitude: 0.5, weakMagnitude: 0.8 }]]);
    r.run(0.03);
    rumble(1, 1, 40);
    assert.equal(g.vibrationActuator.calls.length, 2);
  });

  const HELD = [
    [[NaN, 7, 99999], [0, 1, 5000]],
    [[-2, 0.3, -50], [0, 0.3, 0]],
    [[1, 1, NaN], [1, 1, 90]],
    [[0.2, 'x', undefined], [0.2, 0, 90]],
  ];
  for (const [args, [s, w, ms]] of HELD) {
    test(`rumble(${args.map(String).join(', ')}) plays ${s}, ${w} for ${ms} ms`, () => {
      const g = controller();
      inUse(g);
      rumble(...args);
      const [, p] = g.vibrationActuator.calls[0];
      assert.deepEqual([p.strongMagnitude, p.weakMagnitude, p.duration], [s, w, ms]);
    });
  }

  test('nothing plays before a controller is in use; a rejected or throwing effect is caught', async () => {
    const g = controller();
    list = [g];
    rig().frame();
    rumble(1, 1);
    assert.equal(g.vibrationActuator.calls.length, 0, 'connected but never touched');
    let unhandled = 0;
    const count = () => unhandled++;
    process.on('unhandledRejection', count);
    for (const effect of [() => Promise.reject(new Error('busy')), () => { throw new Error('gone'); }]) {
      resetPad();
      inUse(controller({ effect }));
      assert.doesNotThrow(() => rumble(1, 1));
    }
    await new Promise((ok) => setTimeout(ok, 10));
    process.off('unhandledRejection', count);
    assert.equal(unhandled, 0);
  });
});

describe('prompts', () => {
  const LABS = [
    ['Space to leave early.', 'A to leave early.'],
    ['N: START NOW', 'D-PAD LEFT: START NOW'],
    ['PRESS G TO LAND', 'PRESS VIEW TO LAND'],
    ['G: LAND  N: NEXT', 'VIEW: LAND  D-PAD LEFT: NEXT'],
    ['Press G to fly home, or press E', 'Press View to fly home, or press X'],
    ['hold Shift, Hold Shift', 'hold RT, Hold RT'],
    ['Hold Q in the turn, hold Q', 'Hold LT in the turn, hold LT'],
    ['E: flare', 'X: flare'],
    ['PRESSG, AG:, press Every, SIGN: x', 'PRESSG, AG:, press Every, SIGN: x'],
  ];
  test('with a controller in use every swap applies, everywhere it occurs', () => {
    const g = controller();
    list = [g];
    const r = rig();
    hold(g, A); r.frame();
    for (const [from, to] of LABS) assert.equal(lab(from), to, from);
    assert.equal(lab(undefined), undefined);
  });

  test('without one the text stays as it is', () => {
    for (const [from] of LABS) assert.equal(lab(from), from);
  });
});
