// The hangar scene without a renderer: who stands where (from hostile presences too),
// jets rebuilt only on a change and at most twice a second, the camera per tab, the
// jump to the menu view after a flight, narrow windows and the mountain photo's aim.
import { describe, test, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { S, net } from '../../../page/scripts/core/state.js';
import { loadModel } from '../../../page/scripts/things/assets.js';
import * as hall from '../../../page/scripts/ui/hall.js';
import { heading, score, stand } from '../../../page/scripts/ui/hall-photo.js';
import { HB, BASES } from '../../../page/scripts/world/base.js';
import { servePage } from '../things/serve.js';

const DT = 1 / 60;
const card = (peer, presence, extra = {}) => ({ peer, presence, ...extra });
const me = card('me0', { n: 'Ace', k: 'grey', c: 'lancer', a: 1 }, { sameTab: true });

function squad(cards) {
  net.on = true;
  net.name = 'Ace';
  net.peers = cards;
}

before(async () => {
  servePage();
  await loadModel('pilot');
});

beforeEach(() => {
  net.on = false;
  net.peers = [];
  S.mode = 'demo';
  S.craft = 'lancer';
  S.skin = 'grey';
  hall.look('menu');
});

describe('who stands in the hangar', () => {
  test('alone: the player only, nameless, in the stored aircraft and scheme', () => {
    S.craft = 'halberd';
    S.skin = 'black';
    const w = hall.gather();
    assert.deepEqual(w.map((x) => [x.on, x.name, x.craft, x.skin]),
      [[true, '', 'halberd', 'black'], [false, '', 'lancer', 'grey'], [false, '', 'lancer', 'grey'], [false, '', 'lancer', 'grey']]);
  });

  test('a squad of five: the three first other pilots at stands 1 to 3, the fifth not shown', () => {
    squad([me, card('b', { n: 'Bo', k: 'black', c: 'halberd', a: 1 }), card('c', { n: 'Cy', a: 1 }),
      card('bot', { n: 'Bot', a: 1 }, { kind: 'agent' }), card('away', { n: 'Zed', a: 0 }),
      card('d', { n: 'Di', k: 'grey', c: 'wisp', a: 1 }), card('e', { n: 'Ed', a: 1 })]);
    const w = hall.gather().map((x) => [x.name, x.craft, x.skin]);
    assert.deepEqual(w, [['Ace', 'lancer', 'grey'], ['Bo', 'halberd', 'black'], ['Cy', 'lancer', 'grey'], ['Di', 'wisp', 'grey']]);
  });

  const HOSTILE = [
    { n: { toString: () => 'x' }, c: '__proto__', k: 'constructor', a: 1 },
    { n: '<b>' + 'W'.repeat(9000) + '</b>', c: 'x'.repeat(100000), k: 12, a: 1 },
    { n: null, c: ['lancer'], k: { id: 'black' }, a: 1 },
    { n: 'hasOwnProperty', c: 'toString', k: '__proto__', a: 1 },
  ];
  test('hostile presences give clean names, known aircraft and known schemes', () => {
    squad([me, ...HOSTILE.map((p, i) => card('h' + i, p))]);
    for (const w of hall.gather().slice(1)) {
      assert.ok(typeof w.name === 'string' && w.name.length <= 14 && !/[<>]/.test(w.name), w.name);
      assert.equal(w.craft, 'lancer');
      assert.equal(w.skin, 'grey');
    }
  });
});

describe('the scene, headless', () => {
  const shown = () => hall.stands().map((s) => [s.on, s.craft, s.skin]);

  test('stands, rebuilds and the old jet released', () => {
    hall.frame(DT);
    assert.deepEqual(shown(), [[true, 'lancer', 'grey'], [false, '', ''], [false, '', ''], [false, '', '']]);
    squad([me, card('b', { n: 'Bo', k: 'black', c: 'halberd', a: 1 }), card('c', { n: 'Cy', c: 'wisp', a: 1 })]);
    hall.frame(DT);
    assert.deepEqual(shown().map((s) => s[0]), [true, true, true, false]);
    const builds = () => hall.stands().map((s) => s.builds);
    const was = builds();
    // The player changes scheme: only stand 0 is rebuilt, once the half second is up.
    const H = hall.scene();
    const old = H.stands[0].J;
    const gone = [];
    old.mats.skin.addEventListener('dispose', () => gone.push('skin'));
    const shared = [];
    old.root.traverse((o) => { if (o.isMesh && o.userData.keep) o.geometry.addEventListener('dispose', () => shared.push(o.name)); });
    S.skin = 'black';
    for (let i = 0; i < 40; i++) hall.frame(DT);
    const now = builds();
    assert.deepEqual(now.map((n, i) => n - was[i]), [1, 0, 0, 0]);
    assert.equal(hall.stands()[0].skin, 'black');
    assert.deepEqual(gone, ['skin'], "the old jet's own materials are released");
    assert.deepEqual(shared, [], 'the shared airframe geometry is kept');
    assert.equal(old.root.parent, null);
    // The pilot's kit on stand 0, the aircrew's on the others, people of empty stands hidden.
    assert.deepEqual(H.stands.map((s) => s.kit), ['pilot', 'aircrew', 'aircrew', 'aircrew']);
    assert.equal(H.stands[3].group.visible, false);
  });

  test('a peer switching aircraft every 36 ms is rebuilt at most twice a second', () => {
    squad([me, card('b', { n: 'Bo', c: 'lancer', a: 1 })]);
    hall.frame(DT);
    const s1 = () => hall.stands()[1].builds;
    const b0 = s1();
    const ids = ['halberd', 'wisp', 'lancer'];
    let t = 0, i = 0;
    for (let f = 0; f < 180; f++) {
      t += DT;
      if (t >= 0.036) { t -= 0.036; net.peers[1].presence.c = ids[i++ % 3]; }
      hall.frame(DT);
    }
    const n = s1() - b0;
    assert.ok(n >= 4 && n <= 7, `${n} rebuilds in 3 s`);
  });

  test('each tab has its own view; after leave the next picture is at it at once', () => {
    const H = hall.scene();
    for (const id of ['menu', 'squad', 'hangar', 'films', 'setup', 'nonsense', '__proto__']) {
      hall.look(id);
      hall.leave();
      hall.frame(DT);
      const v = hall.VIEWS[id] && Object.hasOwn(hall.VIEWS, id) ? hall.VIEWS[id] : hall.VIEWS.menu;
      assert.equal(hall.tabNow(), Object.hasOwn(hall.VIEWS, id) ? id : 'menu');
      assert.ok(Math.abs(H.cam.position.y - v.from[1]) < 1e-9, `${id}: camera height ${H.cam.position.y}`);
      assert.ok(H.at.distanceTo({ x: v.at[0], y: v.at[1], z: v.at[2] }) < 1e-9, `${id}: looks at its point`);
      assert.ok(Math.abs(H.cam.fov - v.fov) < 1e-9);
      assert.ok([H.cam.position.x, H.cam.position.y, H.cam.position.z, H.cam.aspect].every(Number.isFinite));
    }
    // Without leave, a new tab is glided to.
    hall.look('films');
    hall.frame(DT);
    assert.ok(Math.abs(H.cam.position.y - hall.VIEWS.films.from[1]) > 0.5, 'still gliding');
  });
});

describe('camera sums', () => {
  test('a zero-size window keeps the last aspect; narrow windows stand further back', () => {
    const CASES = [[1600, 900, 1], [1000, 1000, 1.6], [500, 1000, 1.7], [0, 0, 1.7], [0, 500, 1.7], [NaN, 3, 1.7], [1920, 1080, 1]];
    for (const [w, h, want] of CASES) {
      const a = hall.windowAspect(w, h);
      assert.ok(Number.isFinite(a) && a > 0, `${w}x${h}`);
      assert.ok(Math.abs(hall.slim(a) - want) < 1e-9, `${w}x${h}: ${hall.slim(a)}`);
    }
  });

  test('a wide aircraft pulls the camera out on the hangar tab only; no pointer, no offset', () => {
    const from = { set(x, y, z) { this.v = [x, y, z]; } }, at = { set() {} };
    const z = (id, span) => { hall.aim(id, hall.bigOf({ size: { span } }), 0, 0, 0, 16 / 9, from, at); return from.v; };
    assert.ok(z('hangar', 30)[2] > z('hangar', 12)[2] + 1);
    assert.ok(z('hangar', 30)[0] < z('hangar', 12)[0], 'and sideways with it');
    assert.deepEqual(z('menu', 30), z('menu', 12));
    assert.deepEqual(z('menu', 12), [-1.7, 1.55, 6.3]);
    assert.equal(hall.bigOf(null), hall.bigOf({ size: { span: 14 } }), 'unknown: 7 m');
    assert.equal(hall.bigOf({ size: { span: 100 } }), 1.8);
  });

  test('pilots turn towards the middle', () => {
    assert.deepEqual([-1.9, 0, 1.9].map((x) => Math.round((hall.turnOf(x) - Math.PI) * 100) / 100), [0.2, -0.15, -0.35]);
  });
});

describe('the view outside', () => {
  test('the heading with the most mountain above the strip wins, the first of equals', () => {
    const at = stand();
    assert.ok(Math.abs(at.y - HB - 5) < 1e-9);
    // A ridge due east (heading pi/2, +x) and nothing elsewhere.
    const ridge = (x, z) => (x - at.x > 1500 && Math.abs(z - at.z) < 2000 ? HB + 900 : HB - 200);
    assert.ok(Math.abs(heading(ridge, at.x, at.z) - Math.PI / 2) < 1e-9);
    const flat = () => HB - 10;
    assert.equal(score(flat, at.x, at.z, 1), 0, 'ground below the strip counts as nothing');
    assert.equal(heading(flat, at.x, at.z), 0);
    assert.equal(BASES[0].name, 'Northlight');
  });
});
