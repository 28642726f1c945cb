// Snow slides. Until the slides are built the set stays empty: nothing is loaded,
// nothing starts, and updating or shifting it does nothing.
export class Avalanches {
  constructor() {
    this.l = [];   // live slides
    this.cd = 0;   // seconds before a sonic boom may start another
    this.most = 1; // a new slide is refused while more than this are live
  }
  loaded() { return false; }
  trigger() { return null; }
  update() {}
  sonic() {}
  shift() {}
}

// Terrain slope at a point; flat until the terrain's slide data exists.
export function slope(x, z, out) {
  if (out) { out.x = 0; out.y = 1; out.z = 0; }
  return out;
}
