// Cockpit styles. Placeholder until the cockpit is built: the eight styles are
// here as data so definitions can name them; sit puts nothing in the cockpit yet.

const BOW = [[-0.52, -0.33, -0.72], [-0.5, -0.02, -0.8], [-0.36, 0.27, -0.88], [0, 0.4, -0.92],
  [0.36, 0.27, -0.88], [0.5, -0.02, -0.8], [0.52, -0.33, -0.72]];
const bow = (dz, k) => BOW.map(([x, y, z]) => [x * k, y * k, z + dz]);
const mirror = line => line.map(([x, y, z]) => [-x, y, z]);

const TUB_POST = [[-0.3, 0.36, -0.72], [-0.24, 0.08, -1.05], [-0.22, -0.18, -1.2]];
const FACET_BRACE = [[-0.28, 0.35, -0.73], [-0.44, 0.06, -1.02], [-0.52, -0.24, -1.15]];
const DECK_POST = [[-0.42, 0.41, -0.86], [-0.46, 0.1, -1.04], [-0.48, -0.24, -1.16]];

export const COCKPITS = {
  classic: { screens: 'three', frames: [bow(0, 1)], r: 0.017, hud: 'glass', dash: 1, sill: 0 },
  glass: { screens: 'wide', frames: [bow(-0.12, 1.06)], r: 0.011, hud: 'thin', dash: 0.94, sill: 0, stick: 'side' },
  bubble: { screens: 'two', frames: [], r: 0.017, hud: 'thin', dash: 0.82, sill: -0.07, stick: 'centre' },
  steam: { screens: 'two', small: true, frames: [bow(0, 1), bow(0.42, 1.04)], r: 0.026, hud: 'glass', dash: 1.04, sill: 0, stick: 'centre', dials: 7 },
  tub: {
    screens: 'two',
    frames: [[[-0.56, -0.3, -0.62], [-0.36, 0.3, -0.72], [-0.3, 0.36, -0.72], [0.3, 0.36, -0.72], [0.36, 0.3, -0.72], [0.56, -0.3, -0.62]], TUB_POST, mirror(TUB_POST)],
    r: 0.032, hud: 'glass', dash: 1.06, sill: 0.07, stick: 'centre', dials: 5,
  },
  facet: {
    screens: 'wide',
    frames: [[[-0.55, -0.3, -0.55], [-0.3, 0.33, -0.72], [-0.28, 0.35, -0.73], [0.28, 0.35, -0.73], [0.3, 0.33, -0.72], [0.55, -0.3, -0.55]], FACET_BRACE, mirror(FACET_BRACE)],
    r: 0.02, hud: 'thin', dash: 0.98, sill: 0, stick: 'side', flat: true,
  },
  deck: {
    screens: 'curve',
    frames: [[[-1.0, -0.26, -0.55], [-0.8, 0.36, -0.72], [-0.42, 0.4, -0.86], [0, 0.41, -0.88], [0.42, 0.4, -0.86], [0.8, 0.36, -0.72], [1.0, -0.26, -0.55]], DECK_POST, mirror(DECK_POST)],
    r: 0.03, hud: 'thin', dash: 1.5, sill: 0.02, stick: 'yoke',
  },
  halo: { screens: 'curve', frames: [bow(0.1, 1.15)], r: 0.008, hud: 'none', dash: 0.9, sill: -0.05, stick: 'side', glow: [0.25, 0.9, 1.3] },
};

export function sit(def) {}
