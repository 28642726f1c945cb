// Last Seat's squad link: up to four friends in one match. The lead runs the rounds,
// the storm, the rivals and every empty jet and decides who sits where; every other
// machine runs its own player and is believed about him. The lead publishes the whole
// match as `q`, every machine its own pilot as `u` (its jet as `v`, its wrecks as `x`),
// and one-off happenings go as squad events `L`. Off, every answer is a solo match's.
//
// The parts: link-core (who runs what, the senders, damage batches, motion reports),
// link-codec (the packed bytes), link-lead (the lead's record), link-pilot (a pilot's
// record and the events).
import { L } from './game.js';
import { link, stop as stopCore } from './link-core.js';
import { leadState, resetLead } from './link-lead.js';
import { pilotState } from './link-pilot.js';

export {
  link, clock, send, lead, here, mineToRun, own, force, jet, ghost, tell, reward, strike, hurtBody, slay,
  tick, flares, glide, BATCH,
} from './link-core.js';
export { hearLead, seatOther, thrown, HEARD } from './link-lead.js';
export { hearPilot, hearEvent } from './link-pilot.js';
export { PH, HOW, HOWS, PAINTS, CRAFTS } from './link-codec.js';

// This machine's part of every presence during a linked match: its pilot, its jet
// while flying, its wrecks; the lead adds the whole match.
export function state() {
  if (!link.on || !L.on || !L.me) return undefined;
  const st = pilotState();
  if (link.host) st.q = leadState();
  return st;
}

// The match is over for the link: off, leading, no seed, nothing pending.
export function stop() {
  stopCore();
  resetLead();
}
