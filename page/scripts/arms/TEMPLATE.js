// Ember: the model definition to copy when adding a weapon. It passes validation but is
// never in the registry and never loaded by the page.
//
// Adding a weapon: copy this file to <id>.js, change what differs, import it in
// index.js and append it at the END of ARMS (friends name weapons by their place there).
// Units are metres, seconds, m/s and radians. A number may be a triple for easy,
// normal and hard; a value by side may be { me, wing, foe } (a missing member counts
// as `me`). Wherever a field names a table entry ("boost", "lead", "hit", "smoke"...),
// a function of the same shape may stand instead.
export default {
  // Identity and carriage. `id` is saved in loadouts: never change it once released.
  id: 'ember',
  name: 'Ember', // hangar, service line, HUD
  short: 'BURN', // HUD row label, 1 to 6 characters
  blurb: 'Fire missile. Weak hit, but he burns until he lands or falls apart.',
  kind: 'missile', // gun, missile, rocket, bomb, beam, rail, decoy, drone, mine, round
  tags: ['rail', 'pylon', 'bay'], // hangs on any station whose fits share a tag
  load: 1, // per hardpoint
  reload: 1.5, // seconds of ground service per unit

  // Firing: seconds between shots (also rate, hold, salvo, gap, spread, spool, charge,
  // heat, cool, kick, recoil).
  fire: { cooldown: 0.5 },

  // Flight: the motor pushes, the seeker finds, the guidance law steers.
  motor: { type: 'boost', delay: 0.12, thrust: 230, burn: 2.6, coast: 50, vmin: 180, vmax: 820 },
  seek: {
    type: 'heat',
    guide: 'lead',
    cone: 0.93, // cosine off the nose within which it can lock
    range: 5000,
    min: 350,
    lock: [0.7, 1, 1.4], // seconds to lock: easy, normal, hard
    turn: 0.9, // scales the standard heat-seeker turn rates
    lead: 0.92,
    gimbal: 1.25,
    life: 10,
    fooledBy: { flare: 0.9, tow: 0.8, ridge: 1, cloud: 1, sun: 0.5 }, // 0 immune .. 1 helpless
  },

  // What it does on arrival: damage by side, blast radius, fuse, a lasting fire, and how
  // readily a ground hit starts a slide.
  warhead: {
    dmg: { me: 45, wing: 40, foe: [18, 25, 34] },
    radius: 8,
    fuse: 'hit',
    fire: { dps: 9, t: 7 },
    snow: 0.6,
  },

  // Looks and sounds by name.
  look: { trail: 'dark', boom: ['fireball', 0.36], impact: 'blast' },
  sound: { fire: 'whoosh', hit: 'boom' },
  hud: { reticle: 'lock', warn: 'missile' },

  // Radio lines on launch, with and without a lock (recorded lines only).
  say: { lock: ['Fox two!'], none: ['Missile away, no lock.'] },

  // How computer pilots use it.
  ai: { min: 800, max: 3200, cone: 0.95, chance: 0.8, against: 'air' },

  // How films shoot it.
  film: { title: 'Ember', launch: ['rail', 'flyby'], ride: ['mside', 'mchase', 'vtail'], hit: ['bullet', 'side'] },

  // Paint for the parts made of "paint": base colour, bands [z0, z1, colour], panel
  // lines at z, marks (lettering at z and a clock round the body, 0.25 on top, with a
  // warning triangle when `tri`), hazard stripes [z0, z1], tracking squares at z, grime 0..1.
  paint: {
    base: '#8a3b22', bands: [[-1.1, -1.04, '#d8d6cc']], seams: [-0.6, 0.5],
    marks: [{ z: -0.4, clock: 0.05, w: 0.15 }, { z: 0.6, clock: 0.55, w: 0.12, tri: true }], grime: 0.7,
  },

  // The shape, built with the weapon kit: nose to -z, hanging from +y. Materials are MATS
  // names, "paint", or [r, g, b, metalness, roughness, glow] in linear colour.
  model(k) {
    k.body(-1.1, 1.2, 0.08);
    k.nose('dome', -1.1, 0.08, 0.09, 'amber');
    k.fins(4, { z: -0.9, root: 0.14, tip: 0.05, span: 0.07, sweep: 0.08, r: 0.08, t: 0.008 });
    k.fins(4, { z: 0.85, root: 0.3, tip: 0.12, span: 0.13, sweep: 0.18, r: 0.08, t: 0.01 });
    k.band(-0.2, 0.03, 0.08, 'orange');
    k.nozzle(1.15, 0.072, 0.09);
    k.lugs(-0.3, 0.45, 0.08);
  },
};
