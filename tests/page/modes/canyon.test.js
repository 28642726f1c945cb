// The canyon run in the headless world: where the sites stand, the radar's heat and
// missiles, the gun pits, the sites falling to the result panel, the guest's missile
// request and hostile squad input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S, W, fly, alone, foes, holdFoes, result } from './fixture.js';
import { flood, snapshot } from './hostile.js';
import { deliver, each } from '../../../page/scripts/core/plug.js';
import { near } from '../../../page/scripts/core/math.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { BASES } from '../../../page/scripts/world/base.js';
import { shift } from '../../../page/scripts/sim/step.js';
import { canyon, pickSites, CEIL, LINES } from '../../../page/scripts/modes/canyon.js';

const { sites, C } = canyon;
// The mission's own calls (the chatter's bearing calls are another module's).
const OWN = new Set(LINES.flatMap((l) => l.words));
const overlord = () => W.calls.filter((c) => c.who === 'Overlord' && OWN.has(c.text)).map((c) => c.text);
const flat2 = (a, b) => Math.hypot(a.x - b.x, a.z - b.z);

// Holds the player's jet h metres over the ground, `out` metres east of site s, still
// and unhurt, for the whole run.
function hover(s, h, out = 3000) {
  const me = S.me;
  return () => {
    const x = s.g.x + out, z = s.g.z;
    me.pos.set(x, groundH(x, z) + h, z);
    me.vel.set(0, 0, 0);
    me.hp = 100;
  };
}

test('three sites r0 to r2 of 190, on the same valley floors whatever the game\'s seed, apart from each other and the bases', () => {
  const seen = [];
  for (const seed of [1, 987654]) {
    fly('canyon', { seed });
    assert.deepEqual(S.props.map((p) => [p.id, p.name, p.hp, p.r, p.sync, p.alive]),
      [0, 1, 2].map((i) => ['r' + i, 'Radar', 190, 13, true, true]));
    seen.push(sites.map((s) => [s.g.x, s.g.z]));
    for (const s of sites) {
      assert.ok(Math.abs(s.prop.pos.y - (groundH(s.g.x, s.g.z) + 9)) < 1e-6, '9 m above the ground');
      assert.ok(s.o && s.o.parent === S.scene, 'its model is in the scene');
      for (const b of BASES) assert.ok(Math.hypot(near(b.x, s.g.x) - s.g.x, near(b.z, s.g.z) - s.g.z) >= 3500);
      assert.ok(s.g.y <= 1000);
    }
    for (let i = 0; i < 3; i++) for (let j = i + 1; j < 3; j++) assert.ok(flat2(sites[i].g, sites[j].g) >= 7000);
  }
  assert.deepEqual(seen[0], seen[1]);
  // Ground with no valley anywhere still gives three distinct sites: the skip rules
  // give way in turn rather than leave none (which would be an instant win).
  for (const [what, height] of [['all above 1000 m', W.flat(1300)], ['a high ridged plateau', (x, z) => 1200 + 300 * Math.sin(x / 900) * Math.cos(z / 700)]]) {
    W.reset({ height });
    const at = pickSites();
    assert.equal(at.length, 3, what);
    for (let i = 0; i < 3; i++) for (let j = i + 1; j < 3; j++) assert.ok(flat2(at[i], at[j]) > 1000, what);
  }
  W.reset();
});

test('the radar: 140 m over the floor never heats; 160 m in view brings missiles once the heat is full, by difficulty', () => {
  for (const [diff, h, first] of [[2, 140, Infinity], [2, 160, 7], [1, 160, 10], [0, 160, 15]]) {
    fly('canyon');
    S.diff = diff;
    W.calls.length = 0;
    const hold = hover(sites[0], h);
    hold();
    const t = W.until(() => S.msls.length > 0, 17, W.DT, hold);
    if (first === Infinity) {
      assert.equal(t, Infinity, 'no missile below 500 ft');
      assert.equal(C.heat, 0);
      assert.deepEqual(overlord(), []);
      continue;
    }
    assert.ok(Math.abs(t - first) < 0.1, `diff ${diff}: first missile after ${t} s`);
    const m = S.msls[0];
    assert.equal(m.o, sites[0].prop, 'the site is the launcher');
    assert.equal(m.tgt, S.me);
    assert.ok(m.f.y > 0.95 && Math.abs(m.sp - 80) < 1e-9, 'straight up at 80 m/s');
    assert.deepEqual(overlord(), ["They've got you on radar! Get low!"], 'warned once');
  }
});

test('the heat on the HUD, and "off their radar" once per return to cold', () => {
  fly('canyon');
  S.diff = 2;
  const hud = () => { const h = { timers: [], marks: [] }; each('hud', h); return h.timers.map((t) => t.join(' ')); };
  const up = hover(sites[0], 160), low = hover(sites[0], 140);
  low();
  assert.deepEqual(hud(), ['RADAR SITES LEFT: 3 amb']);
  W.run(3.5, W.DT, up);
  const [left, heat] = hud();
  assert.equal(left, 'RADAR SITES LEFT: 3 amb');
  assert.match(heat, /^ON RADAR (50|51)%: GET BELOW 500 FT red$/);
  W.run(4, W.DT, up);
  assert.deepEqual(hud(), ['RADAR SITES LEFT: 3 amb', 'THEY HAVE YOU: MISSILES UP red']);
  // Out of the dish's sight but above 500 ft.
  S.msls.length = 0;
  W.calls.length = 0;
  W.run(6, W.DT, low);
  assert.equal(C.heat, 0);
  W.run(10, W.DT, low);
  assert.deepEqual(overlord(), ["You're off their radar."], 'said once, not every step at 0');
  assert.deepEqual(hud(), ['RADAR SITES LEFT: 3 amb']);
  S.me.pos.y += 3000;
  assert.deepEqual(hud().slice(1), ['ABOVE 500 FT amb']);
});

test('a gun pit bursts at the nearest friend within 2100 m: 2.6 a round on the lead\'s page, none beyond, 0 on a guest\'s', () => {
  for (const [what, out, pilots, lead, dmg] of [['alone at 1500 m', 1500, 0, true, 2.6], ['alone at 2500 m', 2500, 0, true, null],
    ['a guest at 1500 m', 1500, 2, false, 0]]) {
    fly('canyon', { pilots, lead, wingmen: 0 });
    const s = sites[1];
    const hold = hover(s, 100, out);
    W.run(4, W.DT, () => { hold(); S.bullets.length = Math.min(S.bullets.length, 2000); });
    const mine = S.bullets.filter((b) => b.o === s.prop);
    if (dmg === null) { assert.equal(mine.length, 0, what); continue; }
    assert.ok(mine.length > 5, `${what}: ${mine.length} rounds`);
    assert.ok(mine.every((b) => b.dmg === dmg), what);
  }
  alone();
});

test('every site down: the calls, a kill each, the second group after the first, then "Canyon cleared"', () => {
  fly('canyon');
  S.diff = 2;
  W.calls.length = 0;
  sites[0].prop.hurt(500, S.me);
  assert.deepEqual([S.kills, foes().length, sites[0].dish.visible, sites[0].gun.visible], [1, 3, false, false]);
  assert.ok(foes().every((p) => Math.abs(Math.hypot(p.pos.x - S.me.pos.x, p.pos.z - S.me.pos.z) - 6400) < 900), '6000 m out');
  holdFoes();
  sites[1].prop.hurt(500, S.me);
  sites[2].prop.hurt(100, null);
  sites[2].prop.hurt(100, null);
  assert.equal(foes().length, 3, 'one second group only');
  assert.deepEqual(overlord(), ['Radar site down.', 'Radar site down.', 'All sites down. Nice flying.']);
  const t = W.until(() => S.mode === 'over', 11);
  assert.ok(t > 8.9 && t < 9.2, String(t));
  assert.deepEqual(result(), { title: 'Canyon cleared', text: 'All three radar sites are scrap.', ok: '2 kills.' });
});

test('a guest sees the sites fall through the lead\'s health, asks rather than fires, and ends when none stand', () => {
  fly('canyon', { pilots: 2, lead: false });
  S.diff = 2;
  W.run(8, W.DT, hover(sites[0], 160));
  assert.equal(C.heat, 1);
  assert.equal(S.msls.length, 0, 'the lead fires it');
  for (const s of sites) s.prop.die(null, 'net');
  W.frame();
  assert.equal(S.done && S.done.title, 'Canyon cleared');
  alone();
});

test('the lead fires a guest\'s missile only for a jet up within 10,500 m of that living site, once a missile interval', () => {
  fly('canyon', { pilots: 2 });
  S.diff = 2;
  const s = sites[0];
  const jet = W.add({ id: 'peer1', x: s.g.x + 6000, y: s.g.y + 400, z: s.g.z });
  jet.human = true;
  jet.remote = true;
  jet.held = true;
  const sam = (peer = 'peer1', id = 'r0') => { const n = S.msls.length; deliver(peer, 'mission', ['sam', id]); return S.msls.length - n; };
  assert.equal(sam(), 1);
  assert.equal(S.msls[S.msls.length - 1].tgt, jet);
  assert.equal(sam(), 0, 'once an interval');
  assert.equal(sam('peer1', 'r1'), 0, 'per pilot, whichever site');
  W.run(9.1);
  const cases = [
    ['another site\'s id', () => {}, 'peer1', 'r2', 0],
    ['a peer with no jet', () => {}, 'peer2', 'r0', 0],
    ['beyond reach', () => jet.pos.set(s.g.x + 10600, s.g.y + 14, s.g.z), 'peer1', 'r0', 0],
    ['on the ground', () => { jet.gs = 'taxi'; }, 'peer1', 'r0', 0],
    ['a dead site', () => s.prop.die(null, 'gun'), 'peer1', 'r0', 0],
  ];
  for (const [what, set, peer, id, n] of cases) {
    jet.pos.set(s.g.x + 6000, s.g.y + 400, s.g.z);
    jet.gs = '';
    set();
    assert.equal(sam(peer, id), n, what);
  }
  jet.pos.set(sites[1].g.x + 1000, sites[1].g.y + 300, sites[1].g.z);
  assert.equal(sam('peer1', 'r1'), 1, 'a living site in reach, the interval past');
  alone();
});

test('a world shift moves the sites with the world; reset frees their models', () => {
  fly('canyon');
  const o = sites[0].o, x = sites[0].g.x, px = sites[0].prop.pos.x;
  shift(40960, 0);
  assert.deepEqual([sites[0].g.x, o.position.x, sites[0].prop.pos.x], [x - 40960, x - 40960, px - 40960]);
  W.reset();
  each('reset');
  assert.equal(o.parent, null);
  assert.equal(sites.length, 0);
});

test('hostile squad input: nothing throws, no prop, kill or missile changes; 10,000 "sam" fire nothing', () => {
  for (const lead of [false, true]) {
    fly('canyon', { pilots: 3, lead });
    holdFoes();
    const before = snapshot();
    flood(10000);
    for (let i = 0; i < 10000; i++) deliver('peer2', 'mission', ['sam', 'r' + (i % 4)]);
    assert.deepEqual(snapshot(), before, lead ? 'the lead' : 'a guest');
  }
  alone();
  assert.equal(CEIL, 152);
});
