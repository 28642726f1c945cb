// Canyon run: three radar sites in the valleys, below whose radar the player flies.
// Until its own set-up and rules are written the mission flies the endless waves.
import waves from './waves.js';

export default {
  id: 'canyon',
  name: 'Canyon run',
  short: 'Low and fast under the radar',
  blurb: 'Knock out three radar sites. Stay under 500 feet, or their missiles come up to meet you.',
  rules: 'waves',
  start() { waves.start(); },
  run(dt) { waves.run(dt); },
};
