// The model stand and the developer tools over the headless world, with the page's
// test flag: every named shot's camera, the up that never lies along the view, the
// stand's four steps and what undoes them, `fly`, and the flight figures of all
// eleven aircraft. Without the flag (a second Node process) nothing answers and no
// tool exists.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { Vector3 } from 'three';
import { FakeStorage, installStorage } from '../fixtures/storage.js';

// The flag is read once, as the modules load.
globalThis.location = { search: '?test' };
const storage = installStorage(new FakeStorage());
const { W, S } = await import('../modes/fixture.js');
const T = await import('../../../page/scripts/aircraft/testing.js');
const { flight, turned, turn, fresh } = await import('../../../page/scripts/aircraft/testing-flight.js');
const { camera } = await import('../../../page/scripts/render/camera.js');
const { ask, plug, features } = await import('../../../page/scripts/core/plug.js');
const { start, spawnMe } = await import('../../../page/scripts/modes/session.js');
const { Plane } = await import('../../../page/scripts/sim/plane.js');
const { AIRCRAFT } = await import('../../../page/scripts/aircraft/index.js');

// The ten shots as the stand's sheet gives them: right, up, ahead (lengths), look ahead (m).
const SHOTS = [
  ['quarter', -0.75, 0.32, 0.85, 0], ['rear', 0.7, 0.4, -0.95, 0], ['top', 0.02, 1.35, -0.12, 0], ['side', -1.15, 0.06, 0, 0],
  ['under', 0.5, -0.8, 0.5, 0], ['front', 0, 0.08, 1.35, 0], ['nose', -0.3, 0.16, 0.62, 4.5], ['tail', 0.34, 0.2, -0.72, -6],
  ['belly', 0.02, -1.35, 0.1, 0], ['chase', 0, 0.3, -1.3, 0],
];

// A launch that aims the player at his own jet, so the stand has a target to clear.
let aimAtSelf = false;
plug({ id: 'testing-probe', on: { launch() { if (aimAtSelf) S.target = S.me; } } });

const close = (a, b, eps, what) => assert.ok(a.distanceTo(b) <= eps, `${what}: ${a.toArray().map((v) => v.toFixed(4))} vs ${b.toArray().map((v) => v.toFixed(4))}`);

// The camera after one frame's placement, with its look direction and up axis.
function frameCam() {
  camera(1 / 60);
  const cam = S.cam;
  const e = cam.matrixWorld.elements;
  return { cam, pos: cam.position.clone(), up: new Vector3(e[4], e[5], e[6]), look: new Vector3(-e[8], -e[9], -e[10]) };
}

// A jet rolled, pitched and turned, so every axis of the formula counts.
const tilt = (p) => {
  p.q.setFromAxisAngle(new Vector3(0.3, 1, -0.2).normalize(), 2.1);
  p.axes();
};

describe('the stand with the test flag', () => {
  before(() => W.reset());
  test('the ten named shots are the sheet\'s, and each puts the camera where the formula says, within 1 mm', () => {
    assert.deepEqual(Object.keys(T.VIEWS), SHOTS.map((s) => s[0]));
    for (const [name, x, y, z, a] of SHOTS) {
      assert.deepEqual([...T.VIEWS[name]], [x, y, z, a], name);
      for (const id of ['halberd', 'nimbus']) {
        const p = T.onTurntable(id, { view: name, pose: tilt });
        const L = p.craft.size.length / 2 + p.craft.size.span / 2;
        const c = frameCam();
        const want = p.pos.clone().addScaledVector(p.r, x * L).addScaledVector(p.u, y * L).addScaledVector(p.f, z * L);
        close(c.pos, want, 1e-3, `${id} ${name} position`);
        const at = p.pos.clone().addScaledVector(p.f, a);
        close(c.look, at.sub(want).normalize(), 1e-6, `${id} ${name} looks at the point ${a} m ahead`);
        // The camera's up axis leans toward the nose for the views from above and below.
        const up = Math.abs(y) > 1 ? p.f : p.u;
        assert.ok(c.up.dot(up) > 0.2, `${id} ${name}: up ${c.up.toArray()} leans toward ${Math.abs(y) > 1 ? 'the nose' : 'the jet\'s up'}`);
        assert.equal(c.cam.fov, 42, `${id} ${name} field of view`);
      }
    }
  });

  test('the camera\'s up is never along the view line, for named shots and given places', () => {
    const cases = [
      // place, which of the jet's axes the camera's up leans to
      ['top', 'f'], ['belly', 'f'], ['quarter', 'u'],
      [[0, 0.9, 0, 0], 'f'], [[0.004, -0.7, 0, 0], 'f'], [[0, 1, 0], 'f'],
      // From above, looking at a point far ahead: the nose is nearly along the view.
      [[0, 1.2, 0, 1e7], 'u'],
    ];
    for (const [place, axis] of cases) {
      const p = T.onTurntable('wisp', { view: place, pose: tilt });
      const c = frameCam();
      for (const v of c.cam.matrixWorld.elements) assert.ok(Number.isFinite(v), `${JSON.stringify(place)}: camera matrix ${c.cam.matrixWorld.elements}`);
      assert.ok(c.up.dot(axis === 'f' ? p.f : p.u) > 0.2, `${JSON.stringify(place)}: up ${c.up.toArray()} toward ${axis}`);
      assert.ok(Math.abs(c.up.dot(c.look)) < 1e-6, `${JSON.stringify(place)}: up square to the look`);
    }
  });

  test('an unknown view or a bad place is the quarter view; an unknown aircraft, scheme or sky the fallbacks', () => {
    for (const view of ['sideways', '__proto__', 'toString', [1, 2], [0, 1, Number.NaN, 0], [0, 1, 2, 3, 4], 42, null, { x: 1 }]) {
      assert.equal(T.placeOf(view), T.VIEWS.quarter, JSON.stringify(view));
    }
    assert.deepEqual([...T.placeOf([0.1, 0.2, 0.3])], [0.1, 0.2, 0.3, 0], 'a place without a look point looks at the jet');
    const p = T.onTurntable('no-such-jet', { skin: 'no-such-scheme', sky: 'no-such-sky', view: 'sideways' });
    assert.deepEqual([p.craft.id, p.skin, S.wx, S.craft, S.skin], ['lancer', 'grey', 'day', 'lancer', 'grey']);
    for (const skin of ['__proto__', 42, null]) assert.equal(T.onTurntable('talon', { skin }).skin, 'grey', String(skin));
  });

  test('the four steps: alone in the waves with no wave coming, the shot, an enemy scheme on a new plane, the jet placed', () => {
    storage.clear();
    S.fov = 61;
    const p = T.onTurntable('razor', { view: 'side', gear: 0.5, burn: 1, fov: 30 });
    assert.deepEqual(S.planes, [p], 'nobody else in the sky');
    assert.deepEqual([S.mode, S.gameId, S.replays, S.craft, S.skin, S.wx], ['play', 'waves', false, 'razor', 'grey', 'day']);
    assert.ok(S.lull >= 1e9, `the waves held off (${S.lull})`);
    assert.deepEqual([p.id, p.human, p.craft.id, p.skin], ['me', true, 'razor', 'grey']);
    assert.deepEqual([p.pos.x, p.pos.y, p.pos.z, p.sp, p.gearT, p.burn], [9000, 3900, 14000, 240, 0.5, 1]);
    assert.ok(Math.abs(Math.atan2(p.f.x, -p.f.z) - (5.2 - 2 * Math.PI)) < 1e-9, 'heading 5.2');
    assert.equal(frameCam().cam.fov, 30);
    W.frame();
    assert.ok(S.lull >= 1e9 - 1 && S.planes.length === 1, 'a step later still nobody comes');
    assert.equal(storage.m.size, 0, 'the stand stores none of the settings it changed');

    // An enemy scheme: the jet of the flight is thrown away whole, materials too.
    aimAtSelf = true;
    let gone = 0;
    const probe = () => { gone++; };
    const spy = (q) => { for (const m of Object.values(q.J.mats)) if (m && m.addEventListener) m.addEventListener('dispose', probe); };
    const before = new Plane(false, 'grey', 'bulwark');
    before.dispose();
    let first = null;
    plug({ id: 'testing-spy', on: { launch() { if (aimAtSelf && !first) { first = S.me; spy(first); } } } });
    const ace = T.onTurntable('bulwark', { skin: 'ace' });
    aimAtSelf = false;
    assert.ok(first && ace !== first, 'a new plane');
    assert.ok(gone >= 5, `the replaced plane's materials disposed (${gone})`);
    assert.ok(!first.J.root.parent, 'the replaced plane left the scene');
    assert.deepEqual([S.me, S.focus, S.target, S.planes.length], [ace, ace, null, 1]);
    assert.deepEqual([ace.id, ace.human, ace.craft.id, ace.skin, ace.foe], ['me', true, 'bulwark', 'ace', false]);

    // On the ground: on the runway with the gear down, whatever was asked.
    const g = T.onTurntable('ironback', { ground: true, gear: 0 });
    assert.deepEqual([g.gs, g.gearT, g.sp], ['to', 1, 0]);
    assert.equal(storage.m.size, 0);
  });

  test('freeCamera, a new flight and the menu each end the shot and give back the field of view, the lull and the settings', () => {
    const endings = {
      freeCamera: () => T.freeCamera(),
      // The menu and a later flight both clear the world through spawnMe.
      menu: () => spawnMe(),
      flight: () => { S.gameId = 'waves'; start('waves'); },
    };
    for (const [name, end] of Object.entries(endings)) {
      T.freeCamera();
      Object.assign(S, { craft: 'wisp', skin: 'grey', wx: 'storm', gameId: 'canyon', replays: true, fov: 55 });
      T.onTurntable('mantis', { view: 'top', sky: 'night' });
      assert.equal(ask('camera', 1 / 60), true, name);
      end();
      assert.equal(ask('camera', 1 / 60), undefined, `${name}: no shot any more`);
      assert.equal(S.fov, 55, `${name}: the field of view as it was`);
      assert.ok(S.lull < 10, `${name}: the waves come again (lull ${S.lull})`);
      if (name !== 'freeCamera') {
        assert.deepEqual([S.craft, S.wx, S.replays], ['wisp', 'storm', true], `${name}: the settings as they were`);
      }
    }
    // A setting changed while on the stand stays as changed.
    Object.assign(S, { craft: 'wisp', replays: true });
    T.onTurntable('mantis');
    S.craft = 'quasar';
    spawnMe();
    assert.deepEqual([S.craft, S.replays], ['quasar', true]);
  });

  test('fly stores the choice and respawns the jet; an aircraft not on the player\'s list is refused and nothing is stored', () => {
    for (const id of ['no-such-jet', '__proto__', 42, null, undefined]) {
      storage.clear();
      const me = S.me;
      assert.equal(T.fly(id), null, String(id));
      assert.equal(storage.m.size, 0, `${id}: nothing stored`);
      assert.equal(S.me, me, `${id}: the jet left alone`);
    }
    T.onTurntable('umbra', { view: 'rear' });
    const p = T.fly('quasar');
    assert.deepEqual([p.craft.id, S.me, S.craft], ['quasar', p, 'quasar']);
    assert.deepEqual([...storage.m.entries()], [['skarvel.cr', '"quasar"']]);
    assert.equal(ask('camera', 1 / 60), undefined, 'the shot is over');
  });

  test('the tools on the console: the registry, the stand, flight figures, costs and the move', () => {
    assert.deepEqual(Object.keys(T.helpers).sort(),
      ['AIRCRAFT', 'Plane', 'costs', 'craft', 'flight', 'fly', 'freeCamera', 'turntable', 'useMove'].sort());
    assert.equal(T.helpers.turntable, T.onTurntable);
    const c = T.helpers.costs();
    assert.deepEqual(c.map((r) => r.id), AIRCRAFT.map((d) => d.id));
    for (const r of c) assert.ok(r.tris > 1000 && r.calls > 3, JSON.stringify(r));
    const me = T.fly('halberd');
    me.gs = '';
    assert.equal(T.helpers.useMove(me), true, 'the dash starts');
    assert.equal(me.mv.on, true);
  });

  test('the turntable answers last of all the plug-ins', () => {
    assert.equal(features.filter((f) => !f.id.startsWith('testing-') && f.id !== 'world-fixture').at(-1), T.turntable);
  });
});

describe('flight figures', () => {
  test('every aircraft gives finite figures that agree with its settings, and leaves nothing behind', () => {
    W.reset();
    const kids = S.scene.children.length, fx = S.fxs.children.length;
    const all = flight();
    assert.deepEqual(all.map((r) => r.id), AIRCRAFT.map((d) => d.id));
    for (const r of all) {
      const F = AIRCRAFT.find((d) => d.id === r.id).flight;
      for (const k of ['cruise', 'to300', 'burner', 'sustained', 'held', 'best', 'bestAt', 'roll', 'stall']) {
        assert.ok(Number.isFinite(r[k]), `${r.id} ${k}: ${r[k]}`);
      }
      // Level flight settles at the cruise; a minute of burner at the burner speed or above (the sweep adds).
      assert.ok(Math.abs(r.cruise - F.cruise) <= 2, `${r.id} cruise ${r.cruise} for ${F.cruise}`);
      assert.ok(r.burner >= F.burner - 2, `${r.id} burner ${r.burner} for ${F.burner}`);
      assert.ok(r.to300 > 0 && r.to300 <= 60, `${r.id} to300 ${r.to300}`);
      assert.ok(r.sustained > 5 && r.best >= r.sustained, `${r.id} turns ${r.sustained} sustained, ${r.best} best`);
      assert.ok([140, 180, 220, 260, 300, 340].includes(r.bestAt));
      assert.ok(r.roll > 30 && r.roll < F.roll * 57.3 * 1.5, `${r.id} roll ${r.roll}`);
      // The stall speed is the highest at which the nose falls, never above the setting.
      assert.ok(r.stall >= 0 && r.stall < Math.max(1, F.stall), `${r.id} stall ${r.stall} for ${F.stall}`);
    }
    assert.equal(all.find((r) => r.id === 'quasar').stall, 0, 'the ion drive never stalls');
    assert.equal(all.find((r) => r.id === 'bulwark').to300, 60, 'the bulwark never makes 300 m/s: the minute runs out');
    assert.deepEqual(flight('lancer'), all[0], 'one aircraft, the same figures');
    assert.equal(flight('no-such-jet').id, 'lancer', 'an unknown id measures the fallback');
    assert.deepEqual([S.scene.children.length, S.fxs.children.length], [kids, fx], 'every trial plane disposed');
  });

  test('each stall speed is tried from a fresh start: one slow trial does not carry into the next', () => {
    W.reset();
    const p = new Plane(false, 'grey', 'lancer');
    fresh(p, 80);
    for (let i = 0; i < 120; i++) p.fly(1 / 60, 0, 0, 0, 0, false, true);
    assert.ok(p.f.y < -0.05, 'a slow jet noses over');
    fresh(p, 150);
    p.fly(1 / 60, 0, 0, 0, 0, false, true);
    p.axes();
    assert.ok(Math.abs(p.f.y) < 1e-9 && p.w.length() === 0 && p.g !== undefined, `fresh and level again: ${p.f.y}`);
    p.dispose();
  });

  test('a heading change through ±π is a small turn, not a whole circle', () => {
    const PI = Math.PI;
    for (const [a, b, d] of [[0.2, 0.1, 0.1], [-PI + 0.01, PI - 0.01, 0.02], [PI - 0.01, -PI + 0.01, -0.02], [PI, 0, PI], [-PI, 0, PI],
      [PI, -PI, 0], [3 * PI, 0, PI], [0, 0, 0]]) {
      assert.ok(Math.abs(turned(a, b) - d) < 1e-12, `${a} from ${b}: ${turned(a, b)}, not ${d}`);
    }
    W.reset();
    const p = new Plane(false, 'grey', 'wisp');
    // From just short of south, turning right: the heading passes π within the first second.
    const t = turn(p, 220, 3, true, PI - 0.2);
    assert.ok(Math.abs(Math.atan2(p.f.x, -p.f.z)) < PI - 0.5, 'the turn went through south');
    assert.ok(t.least > 0 && t.best < 2, `every 30-step average a right turn of a sane rate: ${t.least} to ${t.best} rad/s`);
    p.dispose();
  });
});

test('without the test flag the stand never answers and there are no tools', () => {
  const world = fileURLToPath(new URL('../fixtures/world.js', import.meta.url));
  const testing = fileURLToPath(new URL('../../../page/scripts/aircraft/testing.js', import.meta.url));
  const plugs = fileURLToPath(new URL('../../../page/scripts/core/plug.js', import.meta.url));
  const script = `
    const W = await import(${JSON.stringify(world)});
    const T = await import(${JSON.stringify(testing)});
    const { ask } = await import(${JSON.stringify(plugs)});
    W.reset();
    W.addMe();
    T.onTurntable('halberd', { view: 'top' });
    console.log(JSON.stringify({ tools: Object.keys(T.helpers), answer: ask('camera', 1 / 60) ?? null }));`;
  const r = spawnSync(process.execPath, ['--input-type=module', '-e', script], { encoding: 'utf8', timeout: 60000 });
  assert.ok(!r.error, `the process without the flag did not finish: ${r.error}`);
  assert.equal(r.status, 0, r.stderr);
  assert.deepEqual(JSON.parse(r.stdout.trim().split('\n').at(-1)), { tools: [], answer: null });
});
