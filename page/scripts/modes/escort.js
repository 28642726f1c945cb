// Bring Atlas home: a crippled bomber to guard until she lands.
// Until its own set-up and rules are written the mission flies the endless waves.
import waves from './waves.js';

export default {
  id: 'escort',
  name: 'Bring Atlas home',
  short: 'Guard a crippled bomber',
  blurb: 'A crippled bomber is limping back to base. Stay with her and keep the bandits off.',
  rules: 'waves',
  start() { waves.start(); },
  run(dt) { waves.run(dt); },
};
