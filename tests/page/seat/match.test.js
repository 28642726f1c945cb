// Whole solo Last Seat matches on the headless world with the real step: the drop,
// the fall, a hooked and pried jet, a crash into the mountain, the result panel and
// the stored record; a win, with the result's delay in real time even in slow motion.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { said } from '../fixtures/world.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { die } from '../../../page/scripts/seat/bodies.js';

const { L, S } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);
const horizontal = (v) => Math.hypot(v.x, v.z);

// The drop point and the carrier's forward axis, from the match's setting.
function dropFrame() {
  const [x, z, h] = F.link.where;
  const f = { x: Math.sin(h), z: -Math.cos(h) };
  return { D: { x: x - 1500 * f.x, z: z - 1500 * f.z }, f, r: { x: -f.z, z: f.x } };
}
const along = (p, o, a) => (p.x - o.x) * a.x + (p.z - o.z) * a.z;

describe('a solo match from the drop to the result', () => {
  test('the drop: thirty pilots, twenty empty jets, three cold ones, the Director', () => {
    F.storage.clear();
    F.match({ seed: 3 });
    assert.equal(S.game.id, 'last');
    assert.equal(L.P.length, 30);
    const me = L.P[0];
    assert.deepEqual([me.me, me.name, me.nerve, me.side, me.flares, me.ph, me.why], [true, 'You', 0.35, 50, 2, 'fall', 'drop']);
    assert.equal(L.me, me);
    L.P.slice(1).forEach((P, k) => assert.equal(P.side, 99 + k + 1, P.name));
    assert.ok(L.P.slice(1).every((P) => P.pos.y === 4350 && P.nerve >= 0.15 && P.nerve <= 0.5 && P.name !== 'You'));
    assert.equal(new Set(L.P.map((P) => P.name)).size, 30, 'every name once');
    const { D, f, r } = dropFrame();
    // Rows of six, 30 m apart along the carrier, 26 m apart across.
    for (let i = 6; i < 30; i++) close(along(L.P[i].pos, D, f), 40 - 30 * Math.floor(i / 6), 8.01, 'row of pilot ' + i);
    for (let i = 1; i < 6; i++) close(along(L.P[i].pos, D, r), 26 * (i - 2.5), 5.01, 'column of pilot ' + i);
    close(along(me.pos, D, f), -95, 1e-6, 'the player 95 m behind');
    assert.equal(me.pos.y, 4356);
    const empty = F.empties();
    assert.equal(empty.length, 20);
    empty.forEach((p, i) => {
      assert.deepEqual([p.no, p.foe, p.name, p.sp, p.quiet], [i, 900 + i, 'Empty seat', 122, true]);
      assert.ok(p.pos.y <= 4265 - 9 * i + 1e-6 && p.pos.y >= 4135 - 9 * i - 1e-6, `jet ${i} at ${p.pos.y}`);
    });
    const cold = F.colds();
    assert.equal(cold.length, 3);
    for (const p of cold) {
      const h = groundH(p.pos.x, p.pos.z);
      assert.ok(p.sp === 0 && p.pos.y > h && p.pos.y < h + 4, 'parked on the snow');
      const slope = Math.max(Math.abs(groundH(p.pos.x + 24, p.pos.z) - h), Math.abs(groundH(p.pos.x, p.pos.z + 24) - h)) / 24;
      assert.ok(slope <= 0.17, 'on a flat spot');
    }
    assert.ok(said('Drop them! Drop them all!'));
    assert.equal(L.feed[0].text, 'Round one: grab a jet');
    assert.ok(S.me === L.dummy && L.dummy.away && !L.dummy.J.root.visible, 'the dummy stands in, unseen');
  });

  test('the fall: the carrier\'s speed in the drop, then free fall', () => {
    F.match({ seed: 3 });
    const me = L.me;
    F.W.run(15);
    close(me.vel.y, -30, 0.6, 'sink rate in the drop');
    close(horizontal(me.vel), 108.1, 1.5, 'ground speed in the drop');
    F.W.run(16);
    close(me.vel.y, -64, 1, 'sink rate after the drop');
    close(horizontal(me.vel), 46, 1, 'ground speed after the drop');
  });

  test('a hooked jet, pried in 0.2 s, then a crash into the mountain and the result 2 s later', () => {
    F.storage.clear();
    F.match({ seed: 3 });
    const me = L.me;
    F.W.run(0.3);
    const c = me.cand;
    assert.ok(c && !c.pilot, 'an empty jet in reach');
    F.tap('KeyV');
    assert.equal(me.ph, 'reel');
    assert.equal(me.host, c);
    const reel = F.wait(() => me.ph === 'ride', 3, 'the cable reeled in');
    close(reel + F.DT, 0.32 + me.far / 780, 2 * F.DT, 'reel time');
    F.key.Space = true;
    const pry = F.wait(() => me.ph === 'fly', 2, 'the canopy pried open');
    delete F.key.Space;
    close(pry, 0.2, 2 * F.DT, 'pry time of an empty jet');
    assert.equal(me.plane, c);
    assert.equal(S.me, c);
    assert.deepEqual([c.pilot, c.foe, c.name, c.human], [me, false, 'You', true]);
    assert.ok(L.feed.some((n) => n.text === 'Got one' && n.big));
    F.W.run(3);
    assert.equal(me.ph, 'fly', 'still flying');
    // Into the snow.
    c.pos.y = groundH(c.pos.x, c.pos.z) + 1;
    c.vel.y = -40;
    F.wait(() => !me.alive, 1, 'the crash');
    assert.equal(me.how, 'mountain');
    const place = me.place;
    assert.ok(place >= 2 && place <= 30);
    const t = F.wait(() => S.mode === 'over', 4, 'the result');
    close(t, 2, 2 * F.DT, 'the result after a loss');
    assert.equal(F.panel(), 'last');
    assert.deepEqual(JSON.parse(F.storage.getItem('skarvel.last')), { runs: 1, wins: 0, place });
    assert.match(F.el('lplace').textContent, new RegExp('^' + place + '(st|nd|rd|th)$'));
    assert.deepEqual(['lagain', 'lwatch', 'lfilm', 'lquit'].map((id) => [F.el(id).hidden, F.el(id).textContent]),
      [[false, 'Go again'], [true, ''], [false, ''], [false, 'Main menu']]);
  });

  test('a match without a jet: the parachute at 150 m, the snow, the cold after 100 s, the result', () => {
    F.storage.clear();
    F.match({ seed: 5 });
    // The clock held in the first round's scramble: no horn takes the jetless player first.
    L.ro.t = Infinity;
    const me = L.me;
    let chute = NaN;
    F.wait(() => {
      if (me.chute && Number.isNaN(chute)) chute = me.pos.y - groundH(me.pos.x, me.pos.z);
      return me.ph === 'foot';
    }, 150, 'the landing');
    assert.ok(chute <= 150 && chute > 148, 'the parachute opened at ' + chute + ' m');
    assert.equal(me.warm, 1);
    // Every rival in a truce: none comes hunting the man on the snow before the cold does.
    for (const P of L.P) if (!P.me) P.ally = true;
    const t = F.wait(() => !me.alive, 110, 'the cold');
    close(t, 100, 2 * F.DT, 'seconds on the snow');
    assert.equal(me.how, 'snow');
    F.wait(() => S.mode === 'over', 3, 'the result');
    assert.deepEqual(JSON.parse(F.storage.getItem('skarvel.last')), { runs: 1, wins: 0, place: me.place });
    assert.equal(F.el('lhow').textContent, 'You froze out there.');
  });

  // Every other pilot finished off at once: the player is the last one flying.
  for (const [what, scale] of [['at full speed', 1], ['in slow motion', 0.2]]) {
    test(`a win ${what}: the result 3.4 s of real time later, stored once, the best never worse`, () => {
      F.storage.setItem('skarvel.last', JSON.stringify({ runs: 4, wins: 1, place: 3 }));
      F.match({ seed: 5 });
      F.W.run(1);
      for (const P of L.P) if (!P.me) die(P, 'horn', null, true);
      L.ts = scale;
      F.W.frame(F.DT * scale);
      assert.equal(L.over.win, true);
      assert.equal(L.me.place, 1);
      assert.ok(said('Last one flying! Cut! Print it!'));
      let frames = 1;
      while (S.mode !== 'over' && frames < 400) { F.W.frame(F.DT * scale); frames++; }
      close(frames * F.DT, 3.4, 2 * F.DT, 'real seconds to the result');
      F.W.run(1, F.DT * scale);
      assert.deepEqual(JSON.parse(F.storage.getItem('skarvel.last')), { runs: 5, wins: 2, place: 1 });
    });
  }

  test('a player who dies last, with nobody else left, still loses', () => {
    F.storage.clear();
    F.match({ seed: 7 });
    F.W.run(1);
    for (const P of L.P.slice(2)) die(P, 'horn', null, true);
    // Both finalists in one step: the rival first, the player taking the place of the number before.
    die(L.P[1], 'storm');
    die(L.me, 'storm');
    assert.equal(L.me.place, 1);
    F.wait(() => S.mode === 'over', 4, 'the result');
    assert.equal(L.over.win, false);
    assert.deepEqual(JSON.parse(F.storage.getItem('skarvel.last')), { runs: 1, wins: 0, place: 1 });
  });
});
