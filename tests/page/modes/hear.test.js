// The mission plug-in's squad input: the lead's shared props and mission state on a
// guest's page, and whatever a hostile peer sends through hear and msg (parsed JSON,
// so any shape of lists, objects and values, but no getters).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S, W, alone, squad } from './fixture.js';
import { hearAll, deliver } from '../../../page/scripts/core/plug.js';
import { mission } from '../../../page/scripts/modes/index.js';
import { addProp } from '../../../page/scripts/sim/props.js';

const LEAD = 'peer1';

// Three shared props (one dead), one that is not shared, and a mission that trusts
// nothing it is sent.
function world() {
  W.reset();
  squad(3, { lead: false });
  const died = [];
  const onDead = function (from, how) { died.push([this.id, from, how]); };
  const props = [
    addProp({ id: 'b0', sync: true, hp: 240, onDead }), addProp({ id: 'b1', sync: true, hp: 240, onDead }),
    addProp({ id: 'b2', sync: true, hp: 240, onDead }), addProp({ id: 'x', hp: 100, onDead }),
  ];
  props[2].alive = false;
  props[2].hp = 0;
  const heard = [];
  S.game = {
    id: 'fixture', start() {}, run() {},
    hear(m) { heard.push(m); if (!Array.isArray(m) || typeof m[0] !== 'number') throw new Error('bad state'); },
    msg(peer, kind, a) { if (kind !== 'sam' || typeof a !== 'string') throw new Error('bad message'); heard.push(['msg', a]); },
  };
  return { props, died, heard };
}

test('a guest takes the lead\'s prop health, held to 0..max, and a prop at 0 dies with no killer, by "net"', () => {
  const { props, died, heard } = world();
  hearAll(LEAD, { mission: { p: [['b0', 120.5], ['b1', 1e9], ['x', 1], ['b2', 50]], m: [3] } });
  assert.deepEqual(props.map((p) => p.hp), [120.5, 240, 0, 100], 'clamped to max; unshared and dead props untouched');
  hearAll(LEAD, { mission: { p: [['b0', -20]] } });
  assert.deepEqual([props[0].hp, props[0].alive], [0, false]);
  assert.deepEqual(died, [['b0', null, 'net']]);
  assert.deepEqual(heard, [[3]]);
  // No more entries than props: a list longer than that is read only so far.
  world();
  const long = [['c', 1], ['c', 1], ['c', 1], ['c', 1], ['b0', 10]];
  hearAll(LEAD, { mission: { p: long } });
  assert.equal(S.props[0].hp, 240);
  // Only a guest, and only from the lead.
  for (const [what, set, peer] of [['the lead itself', () => squad(3), LEAD], ['alone', alone, LEAD],
    ['another pilot', () => {}, 'peer2']]) {
    world();
    set();
    hearAll(peer, { mission: { p: [['b0', 5]] } });
    assert.equal(S.props[0].hp, 240, what);
  }
  alone();
});

test('100,000 rounds of hostile hear and msg data leave the plug-in on, without errors, and every prop as it was', () => {
  const { props, died } = world();
  const before = props.map((p) => [p.hp, p.alive]);
  const cyclic = []; cyclic.push(cyclic);
  const bare = Object.create(null);
  bare.p = [['b0', NaN]];
  bare.m = 1;
  const states = [
    undefined, null, 0, 1, NaN, 'p', true, [], [1, 2], {}, { p: null }, { p: 'b0' }, { p: {} }, { p: { length: 3 } },
    { p: [null, 0, 'b0', ['b0'], ['b0', NaN], ['b0', Infinity], ['b0', -Infinity], ['b0', '5'], ['b0', null],
      ['b0', [5]], ['b0', { valueOf: () => 5 }], [0, 5], [null, 5], [['b0'], 5], ['x', 5], ['b2', 5], ['nope', 5],
      ['__proto__', 5], ['constructor', 0], ['b0'.repeat(40), 5], [{ toString: () => 'b0' }, 5]] },
    { p: cyclic }, { p: new Array(1e5) }, bare, { m: 'junk' }, { m: { a: 1 } }, { m: [NaN] }, { m: cyclic },
  ];
  const msgs = [
    undefined, null, [], ['sam'], ['sam', 5], ['sam', null], ['hit', 'b0'], [{}, {}], new Array(40).fill('sam'),
    'sam', { 0: 'sam' }, [NaN, Infinity], [['sam', 'r0']],
  ];
  const peers = [LEAD, 'peer2', '', null, 5, {}, '__proto__'];
  const was = console.error;
  let logged = 0;
  console.error = () => { logged++; };
  try {
    for (let i = 0; i < 100000; i++) {
      const peer = peers[i % peers.length];
      const s = states[i % states.length];
      const m = msgs[i % msgs.length];
      // Some hostile entries are real for a moment: a valid entry aimed at a prop
      // this page has no copy of, sent from someone who is not the lead.
      hearAll(peer, { mission: s });
      hearAll(peer, s);
      deliver(peer, 'mission', m);
      if (i % 1000 === 0) hearAll('peer2', { mission: { p: [['b0', 1]] } });
    }
  } finally {
    console.error = was;
  }
  assert.equal(mission.off, undefined);
  assert.equal(mission.errors, undefined, 'nothing a peer sends counts against the plug-in');
  assert.deepEqual(props.map((p) => [p.hp, p.alive]), before);
  assert.deepEqual(died, []);
  assert.ok(logged > 0, 'the mission\'s own faults are reported');
  alone();
});
