// What a hostile or broken peer may send a mission: parsed JSON of any shape (no
// getters), as shared mission state, as prop entries and as one-off messages. The
// set-piece missions' tests feed these through the mission plug-in and expect nothing
// to throw and nothing to change.
import assert from 'node:assert/strict';
import { S, W } from './fixture.js';
import { hearAll, deliver } from '../../../page/scripts/core/plug.js';
import { mission } from '../../../page/scripts/modes/index.js';

const deep = (n) => { let v = [5]; for (let i = 0; i < n; i++) v = [v]; return v; };

// Shared mission state (the `m` the lead sends).
export const STATES = Object.freeze([
  undefined, null, 0, -1, 1e308, NaN, Infinity, 'x', '2000', true, {}, { 0: 2000 }, [], [null], [NaN], [Infinity],
  [-Infinity], ['2000'], [[2000]], [{ valueOf: () => 2000 }], [2.5], [-1], [1e9], [-1e9], [1e-300], deep(40),
  new Array(1000).fill(7), ['__proto__'], [true], [{}], [[]],
]);

// Prop entries (the `p`) that must change nothing: bad ids, bad numbers.
export const PROPS = Object.freeze([
  null, 'r0', [], ['r0'], ['r0', NaN], ['r0', Infinity], ['r0', '0'], ['r0', null], ['r0', [0]], [0, 0], [null, 0],
  ['nope', 0], ['__proto__', 0], ['constructor', 0], ['r0'.repeat(40), 0], [['r0'], 0], [{ toString: () => 'r0' }, 0],
  ['atlas', NaN], ['b0', '1'], ['b0', {}],
]);

// One-off messages (the argument lists after the plug-in id).
export const MSGS = Object.freeze([
  [], ['sam'], ['sam', 0], ['sam', null], ['sam', NaN], ['sam', 'r9'], ['sam', 'r0'.repeat(100)], ['sam', ['r0']],
  ['sam', { id: 'r0' }], ['SAM', 'r0'], ['hit', 'r0', 1e9], ['dead', 'me'], [null, 'r0'], [{}, {}], [NaN, Infinity],
  ['sam', 'r0', 'extra', 1, 2], new Array(32).fill('sam'), deep(30), ['__proto__', 'r0'], ['sam', '__proto__'],
]);

export const PEERS = Object.freeze(['peer1', 'peer2', '', null, 5, {}, [], '__proto__', 'peer0', 'x'.repeat(500)]);

// Props' health and life, and the kills, to compare before and after.
export const snapshot = () => ({ props: S.props.map((p) => [p.id, p.hp, p.alive]), kills: S.kills, msls: S.msls.length });

// Feeds every row n times round; `lead` is the peer a guest takes state from.
export function flood(n, lead = 'peer1') {
  const was = console.error;
  let logged = 0;
  console.error = () => { logged++; };
  try {
    for (let i = 0; i < n; i++) {
      const peer = PEERS[i % PEERS.length];
      hearAll(lead, { mission: { p: [PROPS[i % PROPS.length]], m: STATES[i % STATES.length] } });
      hearAll(peer, { mission: { m: STATES[(i + 7) % STATES.length] } });
      deliver(peer, 'mission', MSGS[i % MSGS.length]);
      deliver(lead, 'mission', MSGS[(i + 3) % MSGS.length]);
    }
  } finally {
    console.error = was;
  }
  assert.equal(mission.off, undefined, 'the mission plug-in stays on');
  assert.equal(mission.errors, undefined, 'nothing a peer sends counts against the plug-in');
  assert.equal(logged, 0, 'nor against the mission');
  W.frame();
}
