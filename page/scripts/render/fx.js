// Particles, tracers, trails and explosions. Stand-in until the effects are built:
// the same objects and calls, keeping their counts but drawing nothing.

export class Particles {
  constructor(scene) { this.scene = scene; this.n = 0; }
  add() { this.n++; }
  update() { this.n = 0; }
  shift() {}
}

// Explosion particles only; the whole explosion is the plane module's boom.
export function boom(parts, p, v, k = 1) {
  if (parts && typeof parts.add === 'function') parts.add(p.x, p.y, p.z, v ? v.x : 0, v ? v.y : 0, v ? v.z : 0, null);
}

export class Tracers {
  constructor(scene, n = 700) { this.scene = scene; this.max = n; this.n = 0; }
  begin() { this.n = 0; }
  put() { if (this.n < this.max) this.n++; }
  end() {}
}

// A trail of up to n points; the stand-in keeps only the newest point.
export class Ribbon {
  constructor(scene, n = 90) {
    this.scene = scene;
    this.n = n;
    this.x = 0; this.y = 0; this.z = 0;
    this.has = false;
  }
  update(dt, x, y, z) {
    if (x === null || x === undefined) return;
    this.x = x; this.y = y; this.z = z;
    this.has = true;
  }
  shift(x, z) { this.x -= x; this.z -= z; }
  clear() { this.has = false; }
  dispose() { this.has = false; this.scene = null; }
}
