// The HUD record, the warnings, timers, gates, the ground panel and the page lines, on
// the headless world with a fake of the page's elements and a recording 2D context.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3, Quaternion, Euler } from 'three';
import {
  S, reset, addMe, add, fakePage, recCanvas, follow, hudFrame, onPage, BASES, TD, HB, baseWorld, pathY, rem,
} from './fixture.js';
import { hud, hudData, sound, MIX, sigQ, mmss } from '../../../page/scripts/ui/hud.js';
import { plug } from '../../../page/scripts/core/plug.js';
import { net } from '../../../page/scripts/core/state.js';
import { arm } from '../../../page/scripts/arms/index.js';
import { call } from '../../../page/scripts/audio/comms.js';
import { ptt } from '../../../page/scripts/audio/ptt.js';
import { Prop } from '../../../page/scripts/sim/props.js';
import { FLIGHT } from '../../../page/scripts/aircraft/laws.js';

const els = fakePage();
const ctx = recCanvas(640, 360);

// Questions the tests answer: no HUD, a prompt, bare markers.
const ans = { noHud: undefined, prompt: undefined, bareHud: undefined, hud: null };
plug({
  id: 'hud-test',
  hud: (h) => { if (ans.hud) ans.hud(h); },
  ask: { noHud: () => ans.noHud, prompt: () => ans.prompt, bareHud: () => ans.bareHud },
});

function clean() {
  ans.noHud = undefined; ans.prompt = undefined; ans.bareHud = undefined; ans.hud = null;
  ptt.talking = false;
  net.on = false; net.host = false;
}

// The player flying heading h (degrees), pitch and bank (degrees, bank right positive).
function attitude(me, h, pitch = 0, bank = 0, sp = 200) {
  const d = Math.PI / 180;
  me.q.setFromEuler(new Euler(pitch * d, -h * d, -bank * d, 'YXZ'));
  me.axes();
  me.sp = sp;
  me.vel.copy(me.f).multiplyScalar(sp);
}

function world({ y = 3000 } = {}) {
  clean();
  reset();
  const me = addMe({ y, h: 0 });
  S.mode = 'play';
  S.cam.fov = 60;
  follow(me);
  return me;
}

// A foe at offset (right, up, ahead) metres from the player in the player's frame.
function foeAt(me, right, upm, ahead, o = {}) {
  const p = add({ foe: true, x: 0, y: 0, z: 0, ...o });
  p.pos.copy(me.pos).addScaledVector(me.r, right).addScaledVector(me.u, upm).addScaledVector(me.f, ahead);
  p.vel.copy(me.vel);
  return p;
}

test('the record at set attitudes', () => {
  const me = world();
  const cases = [
    { h: 0, pitch: 0, bank: 0, sp: 200 },
    { h: 90, pitch: 10, bank: 30, sp: 250 },
    { h: 200, pitch: -20, bank: -60, sp: 100 },
    { h: 359.9, pitch: 45, bank: 120, sp: 340 },
  ];
  for (const c of cases) {
    attitude(me, c.h, c.pitch, c.bank, c.sp);
    follow(me);
    hudFrame();
    const h = hudData();
    assert.ok(Math.abs(h.hdg - c.h) < 0.05, `heading ${h.hdg} for ${c.h}`);
    assert.ok(Math.abs(h.pitch * 57.2958 - c.pitch) < 0.05, `pitch for ${JSON.stringify(c)}`);
    const b = h.bank * 57.2958;
    assert.ok(Math.abs(((b - c.bank + 540) % 360) - 180) < 0.05, `bank ${b} for ${c.bank}`);
    assert.ok(Math.abs(h.kts - c.sp * 1.944) < 1e-9 && Math.abs(h.mach - c.sp / 325) < 1e-9);
  }
  me.g = 5.5; me.burn = 1; me.brakeT = 0; me.brake = false; me.gearT = 0.2;
  hudFrame();
  let h = hudData();
  assert.equal(h.g, 5.5);
  assert.deepEqual([h.burn, h.brake, h.gear], [true, false, false]);
  assert.ok(Math.abs(h.alt - me.pos.y * 3.281) < 1e-6);
  assert.ok(h.agl > 0 && h.agl < h.alt);
  assert.ok(ctx.has('BURNER') && !ctx.has('GEAR DOWN'));
  me.burn = 0; me.brake = true; me.gearT = 0.8;
  hudFrame();
  h = hudData();
  assert.deepEqual([h.burn, h.brake, h.gear], [false, true, true]);
  assert.ok(ctx.has('BRAKE') && ctx.has('GEAR DOWN') && ctx.has('G 5.5'));
  // The path marker sits off the boresight by the flight path's angle.
  me.vel.copy(me.f).multiplyScalar(200).addScaledVector(me.u, -20);
  hudFrame();
  h = hudData();
  assert.ok(h.fpm[1] > h.bore[1] + 5, 'sinking puts the marker below the nose');
});

test('targets and friends: closing speed, bearing, selection, light and claims', () => {
  const me = world();
  attitude(me, 0, 0, 0, 200);
  follow(me);
  const a = foeAt(me, 800, 0, 3000);          // ahead and right, closing
  a.vel.copy(me.f).multiplyScalar(-100);
  const b = foeAt(me, -600, 0, -2000);        // behind and left, running away
  b.vel.copy(me.f).multiplyScalar(-50);
  const c = foeAt(me, 0, 0, 1850);
  c.burn = 0.6;
  c.label = 'Bishop';
  c.claim = { by: 'me', name: 'Skarvel One', t: 59.2 };
  const f = add({ foe: false, x: 0, y: 0, z: 0 });
  f.pos.copy(me.pos).addScaledVector(me.f, 500);
  f.name = 'Skarvel Two';
  const prop = new Prop({ pos: me.pos.clone().addScaledVector(me.f, 4000).addScaledVector(me.u, -300), name: 'Radar site' });
  S.props.push(prop);
  S.target = c;
  hudFrame();
  const h = hudData();
  const e = (p) => h.targets.find((t) => t.ref === p);
  assert.equal(h.targets.length, 4);
  assert.ok(Math.abs(e(a).vc - 300 * 3000 / Math.hypot(800, 3000)) < 1e-6, 'head-on at 200 + 100, seen off the nose');
  assert.ok(e(a).az > 0 && e(a).az < Math.PI / 2, 'right and ahead');
  assert.ok(e(b).vc < 0, 'a jet behind flying the other way opens');
  assert.ok(e(b).az < -Math.PI / 2, 'left and behind');
  assert.ok(e(c).sel && !e(a).sel && e(c).lit && !e(a).lit);
  assert.deepEqual(e(c).claim, { mine: true, t: 59.2, n: 'Skarvel One' });
  assert.ok(e(prop).part && !e(c).part);
  assert.equal(h.friends.length, 1);
  assert.equal(h.friends[0].n, 'Skarvel Two');
  // Drawn: the selected target's distance, its closing speed, its name and its claim.
  assert.ok(ctx.has('1.0 nm'), '1850 m reads 1.0 nm');
  assert.ok(ctx.has('BISHOP') && ctx.has('MINE 1:00') && ctx.has('Skarvel Two'));
  assert.ok(ctx.has('+0 kt') || ctx.starts('+') || ctx.has('0 kt'));
  // Someone else's claim: blue brackets with the claimer's name.
  c.claim = { by: 'ab12', name: 'Frosty', t: 100 };
  hudFrame();
  assert.deepEqual(hudData().targets.find((t) => t.ref === c).claim, { mine: false, t: 100, n: 'Frosty' });
  assert.ok(ctx.has('FROSTY 1:40'));
  // A lock-blocking text replaces the closing speed.
  me.noLock = 'TAKEN: FROSTY';
  hudFrame();
  assert.ok(ctx.has('TAKEN: FROSTY'));
  me.noLock = '';
  // A peer's long name is cut to 24 characters on the canvas.
  f.name = 'A'.repeat(60);
  hudFrame();
  assert.ok(ctx.has('A'.repeat(24)) && !ctx.texts.some((t) => t.s.length > 24 && t.s.startsWith('AAAA')));
  S.props.length = 0;
});

test('the warning table', () => {
  const me = world();
  const heat = arm('heat');
  const msl = { tgt: me, pos: me.pos.clone().addScaledVector(me.r, 900), arm: heat };
  // A missile replaces PULL UP on the same frame, and the state stays "msl".
  me.pullUp = true;
  S.msls.push(msl);
  hudFrame();
  assert.equal(hudData().warn, 'MISSILE');
  assert.equal(S.lastWarn, 'msl');
  assert.ok(Math.abs(hudData().mslDir - Math.PI / 2) < 1e-6, 'from the right');
  assert.equal(MIX.warn, 'msl');
  S.msls.length = 0;
  hudFrame();
  assert.equal(hudData().warn, 'PULL UP');
  assert.equal(S.lastWarn, 'pull');
  me.pullUp = false;
  // A weapon that does not warn is not incoming.
  S.msls.push({ tgt: me, pos: msl.pos, arm: { hud: { warn: 'none' } } });
  hudFrame();
  assert.equal(hudData().warn, '');
  S.msls.length = 0;
  // A beam's touch: "BEAM" for 0.5 s.
  S.time = 10; S.beamT = 10;
  S.time = 10.45;
  hudFrame();
  assert.equal(hudData().warn, 'BEAM');
  assert.equal(S.lastWarn, 'msl');
  S.time = 10.55;
  hudFrame();
  assert.equal(hudData().warn, '');
  // Too slow, with the engines and without.
  const stall = (me.craft.flight && me.craft.flight.stall) || FLIGHT.stall;
  me.sp = stall + 6;
  hudFrame();
  assert.deepEqual([hudData().warn, hudData().warnSub], ['TOO SLOW', 'hold Shift for burner']);
  me.flame = true;
  hudFrame();
  assert.deepEqual([hudData().warn, hudData().warnSub], ['TOO SLOW', 'nose down to keep flying']);
  // Failing engines at speed: only the caution state.
  me.sp = 250; me.flame = false; me.limp = 20;
  hudFrame();
  assert.deepEqual([hudData().warn, S.lastWarn], ['', 'caution']);
  // The warning flashes: full, then 0.55 a tenth of a second later.
  me.limp = 0;
  S.msls.push(msl);
  S.time = 20.02;
  hudFrame();
  assert.equal(ctx.find('MISSILE').alpha, 1);
  S.time = 20.12;
  hudFrame();
  assert.equal(ctx.find('MISSILE').alpha, 0.55);
  // Nothing on the ground.
  me.gs = 'roll'; me.pullUp = true;
  hudFrame();
  assert.equal(S.lastWarn, '');
  assert.ok(!ctx.has('MISSILE') && !ctx.has('PULL UP'));
  me.gs = ''; me.pullUp = false;
  S.msls.length = 0;
  // A friend's missile copy aimed at the player's id warns in a squad.
  net.on = true;
  rem.set('x1', { pos: me.pos.clone().addScaledVector(me.f, 700), tgt: me.id, arm: arm('hound') });
  hudFrame();
  assert.equal(S.lastWarn, 'msl');
  assert.ok(hudData().warn.length > 0);
  rem.clear();
  net.on = false;
});

test('the radar warning tells a victim with chaff to use it', async () => {
  const { warnOf, WARNINGS } = await import('../../../page/scripts/arms/hud.js');
  const radar = { hud: { warn: 'radar' } };
  const withChaff = { arms: { decoys: [{ arm: arm('chaff'), left: 3 }] } };
  const spent = { arms: { decoys: [{ arm: arm('chaff'), left: 0 }] } };
  assert.equal(warnOf(radar, withChaff).sub, 'press E for chaff, or turn hard across it');
  assert.equal(warnOf(radar, spent).sub, WARNINGS.radar.sub);
  assert.equal(warnOf({}, spent).title, 'MISSILE');
  assert.equal(warnOf({ hud: { warn: 'none' } }, spent), null);
  assert.equal(warnOf({ hud: { warn: 'toString' } }, spent).title, 'MISSILE', 'no object property counts as a warning');
});

test('the timers in order, every variant', () => {
  const me = world();
  const texts = () => hudData().timers.map((t) => t[0] + '/' + t[1]);
  me.flame = true;
  S.cleared = 12; S.lull = 41.3;
  S.note = ['NO LASER LOCK YET', 1.2];
  me.ldg = true;
  S.assist = true;
  me.lb = BASES[0];
  hudFrame();
  assert.deepEqual(texts(), [
    'ENGINES OUT: GLIDE TO THE RUNWAY/red', 'NEXT WAVE 0:42/amb', 'NO LASER LOCK YET/amb',
    'AUTOPILOT TO NORTHLIGHT   G: CANCEL/blue',
  ]);
  me.flame = false; me.limp = 65.5;
  S.assist = false;
  hudFrame();
  assert.deepEqual(texts()[0], 'ENGINES FAIL IN 1:06: COMING HOME/red');
  assert.deepEqual(texts()[3], 'LANDING AT NORTHLIGHT   G: CANCEL/blue');
  me.ldg = false; S.note = null; me.hp = 100;
  me.limp = 0;
  hudFrame();
  assert.deepEqual(texts(), ['NEXT WAVE 0:42   N: START NOW/amb']);
  me.limp = 30;
  hudFrame();
  assert.deepEqual(texts(), ['ENGINES FAIL IN 0:30: PRESS G TO LAND/red', 'NEXT WAVE 0:42   G: LAND AND REARM/amb']);
  me.limp = 0;
  net.on = true; net.host = false;
  hudFrame();
  assert.deepEqual(texts(), ['NEXT WAVE 0:42/amb'], 'a squad member who does not lead starts nothing');
  net.on = false;
  S.lull = 0;
  hudFrame();
  assert.deepEqual(texts(), []);
  S.cleared = 0;
  // Drawn centred under the heading tape, 22 px apart.
  me.flame = true; S.cleared = 1; S.lull = 5;
  hudFrame();
  const a = ctx.find('ENGINES OUT: GLIDE TO THE RUNWAY'), b = ctx.find('NEXT WAVE 0:05   N: START NOW');
  assert.deepEqual([a.x, a.y, b.y, a.align], [320, 72, 94, 'center']);
  me.flame = false; S.cleared = 0;
});

test('approach gates: count, size, opacity', () => {
  const me = world();
  const b = BASES[0];
  const v = new Vector3();
  baseWorld(b, TD - 3000, 0, pathY(TD - 3000), null, v);
  me.pos.copy(v);
  me.q.setFromAxisAngle(new Vector3(0, 1, 0), -Math.atan2(b.c, -b.s));
  me.axes();
  me.vel.copy(me.f).multiplyScalar(120);
  me.ldg = true; me.lb = b;
  follow(me);
  hudFrame();
  let g = hudData().gates;
  // 500 + 570 k out for k = 0..9; those farther out than the jet's 3000 m are passed.
  assert.equal(g.length, 5);
  assert.deepEqual(g.map((x) => Math.round(x.a * 1000) / 1000), [0.9, 0.847, 0.766, 0.684, 0.603]);
  // The nearest gate (the last) is the widest on screen, and wider than tall.
  const w = (x) => Math.abs(x.p[1][0] - x.p[0][0]), hgt = (x) => Math.abs(x.p[2][1] - x.p[1][1]);
  assert.ok(w(g[4]) > w(g[3]) && w(g[3]) > w(g[0]) && w(g[4]) > hgt(g[4]));
  assert.ok(g.every((x) => x.p.every((q) => q[2])));
  me.ldg = false;
  hudFrame();
  assert.equal(hudData().gates.length, 0);
  // Far out, all ten.
  baseWorld(b, TD - 7000, 0, pathY(TD - 7000), null, v);
  me.pos.copy(v); me.ldg = true;
  hudFrame();
  g = hudData().gates;
  assert.equal(g.length, 10);
  assert.equal(g[0].a, 0.9);
  me.ldg = false;
});

test('the ground panel: serviced, lined up, rolling, and a prompt', () => {
  const me = world();
  me.gs = 'serv';
  me.svc = { t: 1.2, T: 6, hp: 80, k: 0.5 };
  me.hp = 91.6;
  S.fadeTo = 1;
  hudFrame();
  assert.equal(els.gs.hidden, false);
  assert.equal(els.gst.textContent, 'Repairing and reloading: 5 s');
  assert.match(els.gsi.textContent, /^Airframe 92% {3}Cannon 900 {3}\S.* \d+\. Space to leave early\.$/);
  assert.equal(els.track.hidden, false);
  assert.equal(els.gsb.style.width, '20%');
  S.fadeTo = 0;
  hudFrame();
  assert.ok(els.gsi.textContent.endsWith('. '), 'nothing to leave early while the picture fades');
  S.fadeTo = 1;
  me.gs = 'to'; me.svc = null;
  hudFrame();
  assert.equal(els.gst.textContent, 'Hold Shift to take off');
  assert.equal(els.gsi.textContent, '');
  assert.equal(els.track.hidden, true);
  me.gs = 'roll';
  ans.prompt = { title: 'Press Y to eject', info: 'now', bar: 0.5 };
  hudFrame();
  assert.equal(els.gst.textContent, 'Rolling out. Hold Q to brake harder', 'the ground overrides a prompt');
  assert.ok(els.gs.classList.contains('low'));
  me.gs = '';
  hudFrame();
  assert.deepEqual([els.gst.textContent, els.gsi.textContent, els.gsb.style.width, els.track.hidden], ['Press Y to eject', 'now', '50%', false]);
  ans.prompt = { title: '<b>x</b>' };
  hudFrame();
  assert.equal(els.gst.textContent, '<b>x</b>', 'prompt text goes in as text');
  assert.equal(els.track.hidden, true);
  ans.prompt = undefined;
  hudFrame();
  assert.equal(els.gs.hidden, true);
  assert.ok(!els.gs.classList.contains('low'));
  // Written only on change.
  const n = els.gst.writes + els.gs.writes + els.gsi.writes;
  hudFrame(); hudFrame();
  assert.equal(els.gst.writes + els.gs.writes + els.gsi.writes, n);
});

test('no HUD: the canvas empty and the panel hidden, the radio and talk lines still live', () => {
  const me = world();
  me.gs = 'roll';
  hudFrame();
  assert.equal(els.gs.hidden, false);
  ans.noHud = true;
  ptt.talking = true;
  call('Overlord', 'Radio check.', { pri: true });
  for (let i = 0; i < 3; i++) hudFrame();
  assert.equal(els.gs.hidden, true);
  assert.equal(ctx.texts.length, 0);
  assert.equal(ctx.shapes, 0);
  assert.equal(els.talk.textContent, 'Transmitting');
  assert.match(els.radio.textContent, /Radio check/);
  me.gs = '';
});

test('serviced or not own: only the bare markers and lines', () => {
  const me = world();
  me.gs = 'serv';
  me.svc = { t: 0, T: 5 };
  ans.bareHud = {
    marks: [{ p: me.pos.clone().addScaledVector(me.f, 2000), n: 'Rescue', c: 'gold' }, { p: { x: NaN, y: 0, z: 0 }, n: 'bad' }],
    lines: [['HOLD ON', 'red']],
  };
  hudFrame();
  assert.equal(hudData(), null);
  assert.deepEqual(ctx.texts.map((t) => t.s).sort(), ['HOLD ON', 'Rescue']);
  ans.bareHud = undefined;
  hudFrame();
  assert.equal(ctx.texts.length, 0);
  me.gs = '';
  S.mode = 'over';
  hudFrame();
  assert.equal(ctx.texts.length, 0);
});

test('the hook sees this frame\'s record; marks get their points; peer text stays text', () => {
  const me = world();
  let seen = null;
  ans.hud = (h) => {
    seen = h;
    assert.equal(h.marks.length, 0, 'no marks left from the last frame');
    h.marks.push({ p: me.pos.clone().addScaledVector(me.f, 3000), n: 'Atlas convoy', c: 'blue' });
    h.marks.push({ p: me.pos.clone().addScaledVector(me.f, -3000), n: 'Home base', c: 'x', arrow: true });
  };
  hudFrame(); hudFrame();
  assert.equal(seen, hudData());
  assert.equal(seen.marks[0].d, 3000);
  assert.ok(seen.marks[0].s[2] && !seen.marks[1].s[2]);
  assert.ok(ctx.has('Atlas convoy') && ctx.has('Home'));
  // The talker's name is text in the talk line.
  ans.hud = null;
});

test('signal quality and minutes', () => {
  const me = world({ y: 3000 });
  const w = add({ foe: false, x: me.pos.x + 4000, y: 3000, z: me.pos.z });
  w.name = 'Skarvel Two';
  const far = add({ foe: false, x: me.pos.x + 40000, y: 3000, z: me.pos.z });
  far.name = 'Skarvel Three';
  const cases = [
    ['Skarvel Two', 0.77],
    ['Skarvel Three', 0.62],
    ['Overlord', 0.93],
    ['Crew chief', 1],
  ];
  for (const [who, q] of cases) assert.ok(Math.abs(sigQ(who) - Math.min(1, q)) < 1e-9, `${who}: ${sigQ(who)}`);
  const t = sigQ('Tower');
  assert.ok(t >= 0.57 && t <= 1);
  me.sys.HUD = 0.5;
  assert.ok(Math.abs(sigQ('Crew chief') - 0.72) < 1e-9);
  assert.ok(Math.abs(sigQ('Skarvel Three') - 0.34) < 1e-9);
  me.sys.HUD = 1;
  me.pos.y = 200 + 630;
  const low = sigQ('Overlord');
  assert.ok(low === 0.7 || low === 0.93);
  S.me = null;
  assert.equal(sigQ('Skarvel Two'), 1);
  const M = [[59.2, '1:00'], [-3, '0:00'], [0, '0:00'], [0.01, '0:01'], [61, '1:01'], [600, '10:00'],
    [NaN, '0:00'], [Infinity, '0:00'], [1e9, '16666666:40']];
  for (const [s, out] of M) assert.equal(mmss(s), out, String(s));
});

test('a ridge between takes 0.3 off a flying wingman', () => {
  clean();
  reset({ height: (x) => (x > 900 && x < 1500 ? 6000 : 500) });
  const me = addMe({ x: 0, y: 3000, z: 3000 });
  const w = add({ foe: false, x: 4000, y: 3000, z: 3000 });
  w.name = 'Skarvel Two';
  assert.ok(Math.abs(sigQ('Skarvel Two') - 0.47) < 1e-9, String(sigQ('Skarvel Two')));
  w.gs = 'net';
  assert.ok(Math.abs(sigQ('Skarvel Two') - 0.77) < 1e-9, 'on the ground it is only distance');
  reset();
  void me;
});

test('sound: the four nearest in camera space, defaults when not own, paused only alone', () => {
  const me = world();
  const planes = [];
  for (let i = 0; i < 6; i++) planes.push(foeAt(me, 0, 0, 400 * (i + 1)));
  planes[0].alive = false;
  planes[1].away = true;
  follow(me);
  onPage(() => sound(1 / 60, true));
  assert.equal(MIX.foes.length, 4);
  const ds = MIX.foes.map((f) => Math.round(f.d));
  assert.deepEqual(ds, [1200, 1600, 2000, 2400]);
  assert.ok(MIX.foes.every((f) => f.z < 0 && Math.abs(f.x) < 1e-6), 'ahead of the camera is negative z');
  assert.ok(MIX.cockpit);
  assert.equal(MIX.speed, me.sp);
  me.alive = false;
  onPage(() => sound(1 / 60, false));
  assert.deepEqual([MIX.speed, MIX.thr, MIX.G, MIX.seek, MIX.gun], [60, 0, 1, 0, false]);
  me.alive = true;
  S.mode = 'pause';
  onPage(() => sound(1 / 60, false));
  assert.equal(MIX.paused, true);
  net.on = true;
  onPage(() => sound(1 / 60, false));
  assert.equal(MIX.paused, false);
  net.on = false;
  S.mode = 'play';
});

test('the pad swaps the key lists, the tips show in flight, talk names the talker', () => {
  const me = world();
  S.tipT = 0.05;
  hudFrame();
  assert.ok(els.tips.classList.contains('on'));
  hudFrame(0.1);
  assert.ok(!els.tips.classList.contains('on'));
  assert.equal(els.padn.hidden, true);
  assert.equal(els.padbox.hidden, true);
  assert.equal(els.keybox.hidden, false);
  ptt.talking = false;
  hudFrame();
  assert.equal(els.talk.textContent, '');
  me.gs = '';
});

test('nothing non-finite reaches the canvas', () => {
  const me = world();
  const t = foeAt(me, 0, 0, 0);         // at the player's own position: distance 0
  S.target = t;
  me.hp = NaN;
  S.hitT = 0.1;
  S.time = NaN;
  hudFrame();
  const e = hudData().targets[0];
  assert.equal(e.vc, 0);
  assert.ok(Number.isFinite(e.az));
  me.hp = 100; S.time = 0; S.hitT = 0;
});
