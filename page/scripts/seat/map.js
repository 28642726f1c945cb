// The round map of Last Seat's screen: a disc at the bottom left, turned so the
// player's heading is up and centred on him, the storm outside the eye, where the
// wall is going, and every other jet as a mark.
import { near } from '../core/math.js';
import { L } from './game.js';
import { sheet, pen, dirty, ring, dot, cross, square, INK, HOT, GOLD, ICE, GREEN, PINK } from './paint.js';

const BACK = 'rgba(8,20,34,.62)';
const STORM = 'rgba(190,215,235,.42)';
const DASH = 'rgba(255,255,255,.75)';
const DASHES = [4, 4];
const SOLID = [];

// Where the last frame drew the disc and the eye, in CSS pixels (for the test console).
export const drawn = { x: 0, y: 0, r: 0, ex: 0, ey: 0, er: 0, to: 0, jets: 0 };

// The colour of a piloted jet's dot.
function hue(p, me) {
  const P = p.pilot;
  if (P.peer) return PINK;
  if (P.ally) return ICE;
  if (P.nerve > 0.75) return GOLD;
  const mine = me.plane;
  if ((mine && p.ai && p.ai.tgt === mine) || (P.prey === me && P.hunt > 0)) return HOT;
  return INK;
}

// F: the frame's record (W, H, u, me, jet, h heading, at player's place, list of jets).
export function map(F) {
  const s = sheet();
  if (!s) return;
  const g = s.g, u = F.u, me = F.me;
  const R = 74 * u;
  const cx = 30 * u + R, cy = F.H - (F.jet ? 178 * u : 40 * u) - R;
  const span = Math.max(3200, 1.12 * L.zone.r);
  const k = R / span;
  const fx = Math.sin(F.h), fz = -Math.cos(F.h);
  const ax = F.at.x, az = F.at.z;
  // World offset to the disc: right is (−fz, fx), forward is up.
  const ex = near(L.zone.x, ax) - ax, ez = near(L.zone.z, az) - az;
  const mx = cx + (ex * -fz + ez * fx) * k, my = cy - (ex * fx + ez * fz) * k;
  const er = L.zone.r * k;
  drawn.x = cx; drawn.y = cy; drawn.r = R; drawn.ex = mx; drawn.ey = my; drawn.er = er; drawn.to = 0; drawn.jets = 0;

  g.save();
  pen(BACK, 1);
  g.beginPath();
  g.arc(cx, cy, R, 0, 6.2832);
  g.fill();
  g.clip();
  // The storm: the disc less the eye.
  g.beginPath();
  g.rect(cx - R - 2, cy - R - 2, 2 * R + 4, 2 * R + 4);
  g.arc(mx, my, Math.max(0, er), 0, 6.2832, true);
  pen(STORM, 1);
  g.fill('evenodd');
  const ro = L.ro;
  if (ro && Number.isFinite(ro.to) && ro.to < L.zone.r - 60) {
    DASHES[0] = DASHES[1] = 4 * u;
    g.setLineDash(DASHES);
    ring(mx, my, Math.max(0, ro.to * k), 1.5 * u, DASH);
    g.setLineDash(SOLID);
    drawn.to = ro.to * k;
  }
  const list = F.list, mine = F.jet ? me.plane : null;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === mine) continue;
    const dx = near(p.pos.x, ax) - ax, dz = near(p.pos.z, az) - az;
    const x = (dx * -fz + dz * fx) * k, y = -(dx * fx + dz * fz) * k;
    if (x * x + y * y > R * R) continue;
    const px = cx + x, py = cy + y;
    drawn.jets++;
    if (p.doom || p.gold) {
      cross(px, py, 3.6 * u, 2.4 * u, p.gold ? GOLD : HOT);
      if (p.gold) square(px, py, 6 * u, 1.4 * u, GOLD);
    } else if (!p.pilot) ring(px, py, 3.6 * u, 2 * u, GREEN);
    else dot(px, py, 3 * u, hue(p, me));
  }
  g.restore();
  dirty();
  // The player: a white arrowhead at the centre, pointing up.
  pen(INK, 1);
  g.beginPath();
  g.moveTo(cx, cy - 7 * u);
  g.lineTo(cx + 5 * u, cy + 5 * u);
  g.lineTo(cx, cy + 2.5 * u);
  g.lineTo(cx - 5 * u, cy + 5 * u);
  g.closePath();
  g.fill();
  ring(cx, cy, R, 1.2 * u, INK, 0.35);
}
