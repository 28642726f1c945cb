// Squad versus squad: the record and the `versus` plug-in that will carry its squad
// rules. The plug-in holds its place in the registration order and has no hooks yet;
// until the teams are written, the record flies the endless waves.
import { plug } from '../core/plug.js';
import waves from './waves.js';

// Kills that win the match.
export const GOAL = 7;

plug({ id: 'versus' });

export default {
  id: 'versus',
  name: 'Squad vs squad',
  short: 'Friends against friends',
  blurb: 'Split into two teams and settle it. First team to ' + GOAL + ' kills wins.',
  squadOnly: true,
  rules: 'waves',
  start() { waves.start(); },
  run(dt) { waves.run(dt); },
};
