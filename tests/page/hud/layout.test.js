// The HUD's layout on windows from 800 x 450 to 2560 x 1440, wide and 4:3: a busy
// display drawn on the recording context keeps every block apart, out of the middle
// zone and on screen, with the page's boxes (subtitle, prompt, key strip) beside them;
// crowded wingmen get labels apart; on the ground the jet claims no cruise and no base.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  S, reset, addMe, add, fakePage, recCanvas, follow, hudFrame, BASES, HB, baseWorld,
} from './fixture.js';
import { drawHud, hudData } from '../../../page/scripts/ui/hud.js';
import { layout, drawnRects } from '../../../page/scripts/ui/layout.js';

fakePage();

const SIZES = [[800, 450], [960, 540], [1280, 720], [1920, 1080], [2560, 1440], [800, 600], [1024, 768], [1600, 1200],
  [2048, 1536]];

const row = (n, v, o = {}) => ({ n, v, sel: false, out: false, k: null, full: true, txt: n.padEnd(4) + ' ' + v, ...o });

// Everything a side column can hold at once: four stores, two decoy kinds, three
// cautions, the weapon's name, four timers, the vision mode, the hidden line, a warning.
function busy(W, H) {
  return {
    bore: [W / 2, H / 2, true], fpm: [W / 2, H / 2 + 30, true], pad: false, bank: 0.3, pitch: 0.1, ppd: H / 60,
    kts: 1234, mach: 1.9, g: -2.5, alt: 45000, agl: 39990, hdg: 359, burn: true, brake: false, gear: true, gnd: false,
    targets: [], friends: [], lock: 0, lockP: 0, noLock: '', lead: null, rng: 0, hot: false,
    arms: {
      gun: row('GUN', 900, { k: 0.4 }),
      list: [row('AAM', 4, { sel: true }), row('SRM', 2), row('LGB', 1), row('RKT', 0, { out: true })],
      decoy: [row('FLR', 24), row('CHF', 12)],
      ret: [], name: 'LONG RANGE MISSILE', style: 'lock',
    },
    ammo: 900, msl: 4, flr: 12, wave: 12, kills: 108, hp: 100, warn: 'MISSILE', warnSub: 'press E for flares, or turn hard',
    mslDir: 1, hitT: 0, t: 0,
    base: { s: [-1e4, -1e4, false], d: 20000, vc: 0, az: 0, need: false, here: false },
    gates: [], marks: [],
    timers: [['ENGINES FAIL IN 1:00: PRESS G TO LAND', 'red'], ['NEXT WAVE 0:30   G: LAND AND REARM', 'amb'],
      ['A NOTE FROM THE MISSION THAT RUNS LONGER THAN ANY OF THE OTHER LINES DO, TO THE CUT', 'amb'],
      ['AUTOPILOT TO NORTH FIELD   G: CANCEL', 'blue']],
    caution: ['L WING HIT', 'FUEL LEAK', 'R ENGINE FIRE'], mode: 'NIGHT VISION', hidden: 'CLOUD',
    hiddenText: 'HIDDEN: CLOUD', hudBad: false, sys: null,
  };
}

const meet = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
const fmt = (r) => r.map((v) => Math.round(v)).join(',');

test('every block apart, out of the middle and on screen, at each size', () => {
  for (const [W, H] of SIZES) {
    const ctx = recCanvas(W, H);
    drawHud(busy(W, H));
    const l = layout(W, H);
    const keep = [l.keep.x, l.keep.y, l.keep.w, l.keep.h];
    const at = `${W} x ${H}`;
    // The middle third of the window lies inside the zone kept clear.
    assert.ok(keep[0] <= W / 3 && keep[0] + keep[2] >= 2 * W / 3 && keep[1] <= H / 3 && keep[1] + keep[3] >= 2 * H / 3, at);
    const blocks = drawnRects();
    // The smallest window has no room for all seven rows, three cautions and the name:
    // the name goes, then the last cautions, counted on the last line.
    const small = H < 500;
    assert.deepEqual(Object.keys(blocks).sort(), ['alt', 'arms', 'caution', 'hidden', ...(small ? [] : ['name']), 'speed',
      'tally', 'tape', 'timers', 'vision', 'warn'], at);
    const cau = ['L WING HIT', 'FUEL LEAK', 'R ENGINE FIRE', '+2 MORE'].filter((t) => ctx.has(t));
    assert.deepEqual(cau, small ? ['L WING HIT', '+2 MORE'] : ['L WING HIT', 'FUEL LEAK', 'R ENGINE FIRE'], at);
    // The page's boxes: the prompt at the top left, subtitle and talk at the top right, keys under the jet.
    blocks.prompt = [l.left.x, l.left.y, l.left.w, l.left.h];
    blocks.comms = [l.right.x, l.right.y, l.right.w, l.right.h];
    blocks.keys = [l.keys.x, l.keys.y, l.keys.w, l.keys.h];
    for (const n of ['prompt', 'comms', 'keys']) assert.ok(blocks[n][2] >= 200 && blocks[n][3] >= 32, `${at}: ${n} room ${fmt(blocks[n])}`);
    const names = Object.keys(blocks);
    for (const n of names) {
      const r = blocks[n];
      assert.ok(r[0] >= 0 && r[1] >= 0 && r[0] + r[2] <= W && r[1] + r[3] <= H, `${at}: ${n} on screen ${fmt(r)}`);
      if (n === 'warn') assert.ok(r[0] >= keep[0] && r[0] + r[2] <= keep[0] + keep[2], `${at}: the warning in the middle`);
      else assert.ok(!meet(r, keep), `${at}: ${n} ${fmt(r)} clear of the middle ${fmt(keep)}`);
      for (const o of names) if (o > n) assert.ok(!meet(r, blocks[o]), `${at}: ${n} ${fmt(r)} and ${o} ${fmt(blocks[o])} apart`);
    }
  }
});

test('wingmen flying close get their names apart, each with a line to its circle', () => {
  const ctx = recCanvas(960, 540);
  const h = busy(960, 540);
  h.warn = '';
  h.friends = ['Skarvel Two', 'Skarvel Three', 'Skarvel Four'].map((n, i) => ({ s: [500 + 6 * i, 300 + 3 * i, true], d: 900, vc: 0, az: 0, n }));
  h.friends.push({ s: [800, 150, true], d: 900, vc: 0, az: 0, n: 'Alone' });
  drawHud(h);
  const ys = h.friends.map((f) => ctx.find(f.n));
  assert.ok(ys.every(Boolean), 'every name drawn');
  for (let i = 0; i < 3; i++) for (let j = i + 1; j < 3; j++) {
    assert.ok(Math.abs(ys[i].y - ys[j].y) >= 14, `${ys[i].s} at ${ys[i].y} and ${ys[j].s} at ${ys[j].y}`);
  }
  assert.equal(ys[0].y, 300 - 18, 'the first stays over its circle');
  assert.equal(ys[3].y, 150 - 18, 'a name on its own stays over its circle');
});

test('on the ground at the base: no cruise, no base marker; rolling says taxi', () => {
  const cases = [
    // on the ground, speed (m/s): the engine line, and whether the base shows
    { gs: 'to', sp: 0, line: null, base: false },
    { gs: 'roll', sp: 12, line: 'TAXI', base: false },
    { gs: '', sp: 200, line: 'CRUISE', base: true },
  ];
  const ctx = recCanvas(960, 540);
  for (const c of cases) {
    reset();
    const me = addMe({ y: 3000 });
    add({ foe: true, y: 3000, x: 3000 });
    S.mode = 'play';
    S.cleared = 1; // the base is asked for: an edge arrow when it is out of view
    baseWorld(BASES[0], 0, 0, HB + 2, me.pos, me.pos);
    me.gs = c.gs;
    me.sp = c.sp;
    me.vel.copy(me.f).multiplyScalar(c.sp);
    follow(me);
    hudFrame();
    const texts = ctx.texts.map((t) => t.s);
    const line = ['CRUISE', 'TAXI', 'BRAKE', 'BURNER'].filter((s) => texts.includes(s));
    assert.deepEqual(line, c.line ? [c.line] : [], `${c.gs || 'air'}: ${line}`);
    assert.equal(texts.some((s) => /^BASE /.test(s)), c.base, `${c.gs || 'air'}: base shown`);
    assert.equal(hudData().base.here, !!c.gs);
  }
  S.cleared = 0;
});

test('a target passing behind the altitude box: the box and its figures are drawn over it, on a dark plate', () => {
  const ctx = recCanvas(960, 540);
  const h = busy(960, 540);
  const l = layout(960, 540);
  h.targets = [{ s: [l.R + 41, l.cy, true], d: 1850, vc: 100, az: 0.5, sel: true, part: false, lit: false, name: 'Bandit', claim: null }];
  drawHud(h);
  const square = ctx.rects.findIndex((r) => !r.fill && r.w === 38);
  const plate = ctx.rects.findIndex((r) => r.fill && r.x === l.R && r.w === 82);
  assert.ok(square >= 0 && plate > square, `target square ${square}, plate ${plate}`);
  assert.match(ctx.rects[plate].style, /^rgba\(0,16,6,/);
  const alt = ctx.find('45000');
  assert.ok(alt && ctx.texts.indexOf(alt) > ctx.texts.indexOf(ctx.find('BANDIT')), 'the figures after the target\'s name');
});
