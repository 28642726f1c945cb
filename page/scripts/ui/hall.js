// The hangar scene behind the home screen. Stand-in until the hangar is built:
// it never claims the picture, so the frame loop draws the world (the jet's slow
// circle) behind the menu instead.
export const VIEWS = {
  menu: { from: [-1.7, 1.55, 6.3], at: [-1.35, 1.62, -3], fov: 36 },
  squad: { from: [-1.6, 1.6, 7.6], at: [-2.1, 1.75, -3], fov: 38 },
  hangar: { from: [-7.2, 3.0, 5.2], at: [-3.6, 1.9, -15], fov: 40 },
  films: { from: [-9, 4.6, 6], at: [-6, 2.4, -16], fov: 44 },
  setup: { from: [-9, 4.6, 6], at: [-6, 2.4, -16], fov: 44 },
};

let tab = 'menu';

export function inside() { return false; }
export function look(id) { tab = VIEWS[id] ? id : 'menu'; return tab; }
export function build() { return null; }
export function frame() {}
export function render() {}
export function leave() {}
