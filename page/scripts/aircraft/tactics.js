// Fighting styles of computer pilots, and how far away a pilot can pick an
// aircraft up. A style is called style(p, A, c, dt) while the pilot can see its
// target and nobody threatens it: A is the pilot's memory, c holds dir, maxE,
// burn and brake (which the style may change) and d, los, t, sk. Vectors are
// worked on by their x, y, z, so nothing is allocated.
import { clamp, random } from '../core/math.js';

function unit(v) {
  const l = Math.sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l > 0) { v.x /= l; v.y /= l; v.z /= l; }
  return v;
}

// dir = the nose made level and unit.
function levelNose(dir, f) {
  dir.x = f.x; dir.y = 0; dir.z = f.z;
  return unit(dir);
}


// Get behind and stay there: the computer pilot's own attack, unchanged.
function turn() {}

// Dive in fast, shoot once, run straight out, come back.
function boom(p, A, c, dt) {
  const d = c.d, los = c.los, dir = c.dir;
  A.ext = Math.max(0, (A.ext || 0) - dt);
  if (A.ext <= 0 && (d < 420 || (d < 1300 && p.f.x * los.x + p.f.y * los.y + p.f.z * los.z < 0.3))) A.ext = 5 + 3 * random();
  if (A.ext > 0 && d < 3600) {
    levelNose(dir, p.f);
    dir.x -= 0.7 * los.x; dir.y -= 0.7 * los.y; dir.z -= 0.7 * los.z;
    dir.y = 0.22;
    unit(dir);
    c.maxE *= 0.7;
    c.burn = true;
  } else {
    A.ext = 0;
    if (d > 1500) dir.y += 0.12;
    if (d > 700) c.burn = true;
    unit(dir);
  }
}

// Straight at you, slowing to keep the guns on.
function brawl(p, A, c) {
  const f = p.f, los = c.los;
  if (c.d < 750 && p.sp > 170 && f.x * los.x + f.y * los.y + f.z * los.z > 0.5) {
    c.brake = true;
    c.burn = false;
  }
  c.maxE *= 1.08;
}

// From behind and below, without the burner, leaving when you turn on it.
function stalk(p, A, c) {
  const t = c.t, dir = c.dir;
  const dx = p.pos.x - t.pos.x, dy = p.pos.y - t.pos.y, dz = p.pos.z - t.pos.z;
  const l = Math.sqrt(dx * dx + dy * dy + dz * dz) || 1;
  const b = (dx * t.f.x + dy * t.f.y + dz * t.f.z) / l;
  if (b > -0.35 && c.d > 900) {
    // 1300 m behind the target along its nose line, 280 m below it
    dir.x = t.pos.x - t.f.x * 1300 - p.pos.x;
    dir.y = t.pos.y - 280 - p.pos.y;
    dir.z = t.pos.z - t.f.z * 1300 - p.pos.z;
    unit(dir);
  }
  c.burn = c.d > 4200 || p.sp < 200;
}

// Too heavy to chase: long runs from far out, wide turns between.
function siege(p, A, c, dt) {
  const dir = c.dir;
  A.ext = Math.max(0, (A.ext || 0) - dt);
  if (A.ext <= 0 && c.d < 650) A.ext = 9;
  if (A.ext > 0) {
    levelNose(dir, p.f);
    const s = A.off && A.off.x > 0 ? 0.25 : -0.25;
    dir.x += p.r.x * s; dir.z += p.r.z * s;
    dir.y = clamp((c.t.pos.y + 200 - p.pos.y) / 900, -0.2, 0.2);
    unit(dir);
    c.maxE *= 0.6;
  }
  c.burn = p.sp < 170;
  c.brake = false;
}

export const STYLES = Object.freeze({ turn, boom, brawl, stalk, siege });

// How far away (m) a pilot can pick up aircraft t, from its live signature.
export function seenAt(t) {
  const s = t && t.sig;
  // An ordinary jet is seen as far as the terrain allows.
  if (!s || !(s.radar < 0.9)) return 1e9;
  let r = 320 + 6500 * s.radar;
  if (t.burn > 0.4) r += 2400 * s.heat * 0.6;
  if (t.gun) r += 900;
  return r;
}
