// The Kestrel: the standard heat seeker. Its turn rates are the standard rates themselves.
export default {
  id: 'heat', name: 'Kestrel', short: 'AAM', kind: 'missile', tags: ['rail', 'pylon', 'bay'], load: 1, reload: 1.5,
  blurb: 'Heat seeker. Get behind him, wait for the tone, let it go. Flares, cloud and the sun fool it.',
  fire: { cooldown: 0.45 },
  motor: { type: 'boost', delay: 0.12, thrust: 240, burn: 3.08, coast: 48, vmin: 180, vmax: 940 },
  seek: {
    type: 'heat', guide: 'lead', lead: 0.92, cone: 0.93, range: 6500, min: 350, gimbal: 1.25,
    lock: [0.6, 0.9, 1.3], turn: { me: [1.5, 1.25, 1], wing: 0.85, foe: [0.42, 0.55, 0.72] }, life: 11,
    fooledBy: { flare: 1, tow: 0.8, ridge: 1, cloud: 1, sun: 0.5 },
  },
  warhead: { dmg: { me: 100, wing: 100, foe: [38, 52, 70] }, fuse: 'hit', snow: 1 },
  look: {
    trail: 'smoke', flame: { len: 2.6, r: 0.1, at: 1.35 }, flash: 42, light: { c: [1, 0.6, 0.3], k: 260, r: 14 },
    boom: ['fireball', 0.42], impact: 'blast',
  },
  sound: { fire: 'whoosh', hit: 'boom' },
  hud: { reticle: 'lock', warn: 'missile' },
  say: { lock: ['Fox two!', 'Fox two!', 'Fox two, missile away.'], none: ['Missile away, no lock.'] },
  ai: { min: 900, max: 3600, cone: 0.95, chance: 1, against: 'any' },
  film: {
    title: 'Kestrel', launch: ['rail', 'flyby', 'wing', 'nose'],
    ride: ['mside', 'mfront', 'mchase', 'seeker', 'vtail', 'tele', 'vfront'], hit: ['bullet', 'side', 'smash', 'under'],
  },
  paint: { base: '#b9bdbb', bands: [{ at: -1.05, w: 0.06, c: '#c9a227' }, { at: 0.2, w: 0.03, c: '#6b4a2b' }, { at: 0.3, w: 0.03, c: '#6b4a2b' }] },
  model(k) {
    k.body(-1.2, 1.35, 0.075);
    k.nose('dome', -1.2, 0.075, 0.1);
    k.fins();
    k.lugs(-0.3, 0.5, 0.075);
  },
};
