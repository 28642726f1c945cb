// Squad Last Seat matches on the headless world, one page at a time: this page leads a
// match of three humans, or joins one from a lead's record made by a leading page of the
// same process. The link's events are caught instead of sent, and its clock is the
// test's own.
import * as F from './fixture.js';
import { squad } from '../modes/fixture.js';
import { net } from '../../../page/scripts/core/state.js';
import { launch } from '../../../page/scripts/modes/session.js';
import * as link from '../../../page/scripts/seat/link.js';

export { F, link };
export const { L, S } = F;

// Events the link sent: [type, ...arguments].
export const sent = [];
link.send.event = (type, ...args) => { sent.push([type, ...args]); };
let now = 10000;
link.clock.now = () => now;
export const later = (ms) => { now += ms; };

export const ID = 4242;
// The squad: the lead, this page's player when it is a guest, a third friend.
export const PEOPLE = Object.freeze([['lead0', 'Lead', 'grey'], ['peer0', 'Viper', 'grey'], ['mate2', 'Mate', 'grey']]);

function play(seed, id, lead, q) {
  F.W.reset({ seed, mode: 'demo' });
  S.pid = 1;
  S.gameId = 'last';
  squad(3, { lead });
  net.id = id;
  link.link.id = ID;
  link.link.people = PEOPLE.map((e) => e.slice());
  link.link.seed = q || null;
  launch(0, 0);
  sent.length = 0;
  return L;
}

// This page leads the match (it is 'lead0', pilot 0).
export const asLead = (seed = 5) => play(seed, 'lead0', true, null);

// This page joins from the lead's record q (it is 'peer0', pilot 1).
export const asGuest = (q, seed = 6) => play(seed, 'peer0', false, q);

// The lead's record after `setup` ran on a leading page (a copy, as it travels).
export function record(setup, seed = 5) {
  asLead(seed);
  if (setup) setup(L);
  return JSON.parse(JSON.stringify(link.state().q));
}

// The jets of the match: numbered, not the dummy, not gone.
export const numbered = () => S.planes.filter((p) => Number.isInteger(p.no) && p !== L.dummy && !p.gone);

// A pilot's record `u` with these fields changed (names as the record's table).
const U = ['id', 'i', 'fk', 'alive', 'ph', 'jet', 'style', 'host', 'x', 'y', 'z', 'yaw', 'vx', 'vy', 'vz',
  'chute', 'grip', 'prying', 'nerve', 'how', 'by', 'steals', 'kills', 'downs', 'lit', 'buck'];
export function u(o = {}) {
  const d = { id: ID, i: 1, fk: 0, alive: 1, ph: 0, jet: -1, style: 0, host: -1, x: 100, y: 3000, z: 100, yaw: 0,
    vx: 0, vy: -20, vz: 0, chute: 0, grip: 1, prying: 0, nerve: 0.35, how: 0, by: -1, steals: 0, kills: 0,
    downs: 0, lit: 0, buck: 0, ...o };
  if (typeof d.ph === 'string') d.ph = link.PH.indexOf(d.ph);
  return U.map((k) => d[k]);
}

// A jet's record `v`: position, attitude, velocity, g, burner, gun, health, roll rate.
export const v = ({ x = 100, y = 3000, z = 100, q = [0, 0, 0, 1], vel = [0, 0, -200], g = 1, burn = 0, gun = 0, hp = 100, wx = 0 } = {}) =>
  [x, y, z, ...q, ...vel, g, burn, gun, hp, wx];

// A base64 text's bytes, and bytes as base64, by Node's own coder.
export function bytes(text) { return [...Buffer.from(text, 'base64')]; }
export const base64 = (list) => Buffer.from(Uint8Array.from(list)).toString('base64');
