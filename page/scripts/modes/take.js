// One Take mode: the record and the `take` plug-in.
// The plug-in holds its place in the registration order and has no hooks yet; until
// the mode's own run is written, the record flies the endless waves.
import { plug } from '../core/plug.js';
import waves from './waves.js';

plug({ id: 'take' });

export default {
  id: 'take',
  name: 'One Take',
  short: 'Three minutes of stunts, new every day',
  blurb: 'Three minutes, one shot. Chase jets down a valley, jump out of yours, land on theirs, then steal it or blow it up. A new valley every day.',
  solo: true,
  rules: 'waves',
  start() { waves.start(); },
  run(dt) { waves.run(dt); },
};
