// Mission registry, in menu order, and the `mission` plug-in.
// Stand-in until the missions are built: each record carries its identity and
// menu texts; starting or running one does nothing yet.
import { plug } from '../core/plug.js';

const idle = () => {};
const m = (id, name, short, blurb, more) => Object.freeze(Object.assign({ id, name, short, blurb, start: idle, run: idle }, more));

export const GOAL = 7;

export const modes = [
  m('last', 'Last Seat', 'Solo, or up to four of you against 26 rivals',
    'Musical chairs with jets. Steal a seat before every horn, then fight to be the last one flying.'),
  m('take', 'One Take', 'Three minutes of stunts, new every day',
    'Three minutes, one shot. Chase jets down a valley, jump out of yours, land on theirs, then steal it or blow it up. A new valley every day.',
    { solo: true }),
  m('waves', 'Endless waves', 'Fight until you can’t',
    'Hold the sky as long as you can. Land between waves to repair and rearm.'),
  m('canyon', 'Canyon run', 'Low and fast under the radar',
    'Knock out three radar sites. Stay under 500 feet, or their missiles come up to meet you.'),
  m('escort', 'Bring Atlas home', 'Guard a crippled bomber',
    'A crippled bomber is limping back to base. Stay with her and keep the bandits off.'),
  m('defend', 'Defend the base', 'Hold the airfield',
    'Four attacks are coming for your own airfield. Save at least half of it.'),
  m('carrier', 'Kill Leviathan', 'Bring down a flying carrier',
    'A flying aircraft carrier the size of a stadium. Break its engines, then hit the reactor.'),
  m('versus', 'Squad vs squad', 'Friends against friends',
    'Split into two teams and settle it. First team to ' + GOAL + ' kills wins.', { squadOnly: true }),
];

// A mission by id; an unknown id plays the waves.
export function byMode(id) {
  return modes.find((r) => r.id === id) || modes.find((r) => r.id === 'waves');
}

plug({ id: 'mission' });
