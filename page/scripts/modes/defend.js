// Defend the base: four attacks on the first base.
// Until its own set-up and rules are written the mission flies the endless waves.
import waves from './waves.js';

export default {
  id: 'defend',
  name: 'Defend the base',
  short: 'Hold the airfield',
  blurb: 'Four attacks are coming for your own airfield. Save at least half of it.',
  rules: 'waves',
  start() { waves.start(); },
  run(dt) { waves.run(dt); },
};
