// Last Seat mode: the record and the `last` plug-in.
// The plug-in holds its place in the registration order and has no hooks yet; until
// the match is written, the record flies the endless waves.
import { plug } from '../core/plug.js';
import waves from './waves.js';

plug({ id: 'last' });

export default {
  id: 'last',
  name: 'Last Seat',
  short: 'Solo, or up to four of you against 26 rivals',
  blurb: 'Musical chairs with jets. Steal a seat before every horn, then fight to be the last one flying.',
  rules: 'waves',
  start() { waves.start(); },
  run(dt) { waves.run(dt); },
};
