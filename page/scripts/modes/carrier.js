// Kill Leviathan: a flying carrier on a circle, its engines, then its reactor.
// Until its own set-up and rules are written the mission flies the endless waves.
import waves from './waves.js';

export default {
  id: 'carrier',
  name: 'Kill Leviathan',
  short: 'Bring down a flying carrier',
  blurb: 'A flying aircraft carrier the size of a stadium. Break its engines, then hit the reactor.',
  rules: 'waves',
  start() { waves.start(); },
  run(dt) { waves.run(dt); },
};
