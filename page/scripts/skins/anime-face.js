// The character face of the anime schemes: a head about one unit in radius, drawn
// in the frame the caller has set up (up toward the nose in the top view, up in
// the side view), from options: colours, back hair, bangs, mood and an extra drawing
// called once behind the head and once in front of it.
const TAU = Math.PI * 2;
const INK = '#1a1420';

const shape = (x, pts) => {
  x.beginPath();
  x.moveTo(pts[0][0], pts[0][1]);
  for (let i = 1; i < pts.length; i++) x.lineTo(pts[i][0], pts[i][1]);
  x.closePath();
};

function backHair(x, o) {
  x.fillStyle = o.dark;
  if (o.back === 'long') {
    x.beginPath();
    x.moveTo(-1.15, -0.2);
    x.bezierCurveTo(-1.45, 0.9, -1.3, 1.7, -0.9, 2.05);
    x.lineTo(0.9, 2.05);
    x.bezierCurveTo(1.3, 1.7, 1.45, 0.9, 1.15, -0.2);
    x.arc(0, -0.2, 1.15, 0, Math.PI, true);
    x.fill();
  } else if (o.back === 'spiky') {
    const pts = [];
    for (let i = 0; i < 14; i++) {
      const a = Math.PI * 0.78 + (i / 13) * Math.PI * 1.44, r = i % 2 ? 1.05 : 1.65;
      pts.push([Math.cos(a) * r, -0.1 + Math.sin(a) * r]);
    }
    shape(x, pts);
    x.fill();
  } else {
    x.beginPath();
    x.ellipse(0, -0.15, 1.16, 1.12, 0, 0, TAU);
    x.fill();
  }
}

function bangs(x, o) {
  x.fillStyle = o.hair;
  if (o.bangs === 'straight') {
    x.beginPath();
    x.moveTo(-1.08, 0.05);
    x.bezierCurveTo(-1.15, -1.2, 1.15, -1.2, 1.08, 0.05);
    x.lineTo(1.02, -0.22);
    for (let i = 6; i >= 0; i--) x.lineTo(-0.9 + i * 0.3, i % 2 ? -0.22 : -0.3);
    x.closePath();
    x.fill();
  } else if (o.bangs === 'spiky') {
    // A cap over the crown, then a zigzag of points down over the forehead.
    x.beginPath();
    x.moveTo(-1.1, 0.1);
    x.bezierCurveTo(-1.2, -1.25, 1.2, -1.25, 1.1, 0.1);
    x.lineTo(0.98, -0.3);
    for (let i = 7; i >= 0; i--) {
      const u = -0.98 + (i + 0.5) * 0.245;
      x.lineTo(u + 0.05, -0.08 - (i % 2) * 0.06);
      x.lineTo(u - 0.12, -0.42);
    }
    x.lineTo(-0.98, -0.3);
    x.closePath();
    x.fill();
  } else {
    x.beginPath();
    x.moveTo(-1.08, 0.05);
    x.bezierCurveTo(-1.15, -1.25, 1.15, -1.25, 1.08, 0.05);
    for (let i = 4; i >= 0; i--) {
      const a = -0.86 + (i + 0.5) * 0.43;
      x.quadraticCurveTo(a + 0.2, -0.05, a, -0.38);
    }
    x.closePath();
    x.fill();
  }
  // A highlight band across the crown.
  x.beginPath();
  x.arc(0, -0.25, 0.78, 3.65, 5.05);
  x.lineWidth = 0.09;
  x.strokeStyle = o.light;
  x.stroke();
}

function eye(x, o, s) {
  const fierce = o.mood === 'fierce';
  const cx = s * 0.4, cy = 0.12, rx = 0.2, ry = fierce ? 0.19 : 0.27;
  x.save();
  x.beginPath();
  x.ellipse(cx, cy, rx, ry, 0, 0, TAU);
  x.fillStyle = '#ffffff';
  x.fill();
  x.clip();
  const g = x.createLinearGradient(cx, cy - ry, cx, cy + ry);
  g.addColorStop(0, INK);
  g.addColorStop(0.45, o.eye);
  g.addColorStop(1, o.eye2);
  x.fillStyle = g;
  x.beginPath();
  x.ellipse(cx + s * 0.02, cy + 0.03, rx * 0.78, ry * 0.92, 0, 0, TAU);
  x.fill();
  x.fillStyle = INK;
  x.beginPath();
  x.ellipse(cx + s * 0.02, cy + 0.05, rx * 0.3, ry * 0.38, 0, 0, TAU);
  x.fill();
  x.fillStyle = '#ffffff';
  x.beginPath();
  x.arc(cx - s * 0.06, cy - ry * 0.35, 0.06, 0, TAU);
  x.fill();
  x.restore();
  // The upper lid, and a slanted brow when fierce.
  x.beginPath();
  x.ellipse(cx, cy, rx * 1.12, ry * 1.05, 0, Math.PI * 1.05, Math.PI * 1.95);
  x.lineWidth = 0.07;
  x.strokeStyle = INK;
  x.stroke();
  x.beginPath();
  if (fierce) { x.moveTo(cx - s * 0.24, cy - 0.36); x.lineTo(cx + s * 0.22, cy - 0.22); } else { x.moveTo(cx - 0.18, cy - 0.42); x.quadraticCurveTo(cx, cy - 0.5, cx + 0.18, cy - 0.42); }
  x.lineWidth = fierce ? 0.08 : 0.045;
  x.stroke();
}

function mouth(x, o) {
  x.strokeStyle = INK;
  x.lineWidth = 0.045;
  if (o.mood === 'fierce') {
    x.beginPath();
    x.moveTo(-0.2, 0.6); x.lineTo(0.2, 0.6); x.lineTo(0.15, 0.72); x.lineTo(-0.15, 0.72); x.closePath();
    x.fillStyle = '#ffffff'; x.fill(); x.stroke();
    x.beginPath(); x.moveTo(-0.2, 0.66); x.lineTo(0.2, 0.66);
    for (let i = -1; i <= 1; i++) { x.moveTo(i * 0.08, 0.6); x.lineTo(i * 0.08, 0.72); }
    x.lineWidth = 0.02; x.stroke();
  } else if (o.mood === 'happy') {
    x.beginPath();
    x.moveTo(-0.16, 0.56);
    x.quadraticCurveTo(0, 0.86, 0.16, 0.56);
    x.closePath();
    x.fillStyle = '#9b2335'; x.fill(); x.stroke();
    x.beginPath(); x.arc(0, 0.72, 0.07, 0, Math.PI); x.fillStyle = '#ff8f9d'; x.fill();
  } else {
    x.beginPath(); x.moveTo(-0.08, 0.62); x.quadraticCurveTo(0, 0.67, 0.08, 0.62); x.stroke();
  }
}

export function face(x, o) {
  const d = {
    skin: '#ffe6d6', shade: '#f6bfae', hair: '#2a2230', dark: '#17121c', light: '#6a5a78', eye: '#3b7dd8', eye2: '#a7d8ff',
    back: 'short', bangs: 'soft', mood: 'calm', extra: null, ...o,
  };
  if (d.extra) d.extra(x, d, 'behind');
  backHair(x, d);
  // Head with a soft chin, the shade under the bangs, ears.
  x.fillStyle = d.skin;
  x.beginPath();
  x.moveTo(-0.95, -0.1);
  x.bezierCurveTo(-0.95, 0.55, -0.45, 0.95, 0, 0.98);
  x.bezierCurveTo(0.45, 0.95, 0.95, 0.55, 0.95, -0.1);
  x.arc(0, -0.1, 0.95, 0, Math.PI, true);
  x.fill();
  x.beginPath(); x.ellipse(0, -0.18, 0.9, 0.32, 0, 0, Math.PI); x.fillStyle = d.shade; x.fill();
  x.save();
  x.globalAlpha *= 0.5;
  x.fillStyle = '#ff8f9d';
  for (const s of [-1, 1]) { x.beginPath(); x.ellipse(s * 0.55, 0.45, 0.17, 0.08, 0, 0, TAU); x.fill(); }
  x.restore();
  eye(x, d, -1);
  eye(x, d, 1);
  x.beginPath(); x.moveTo(0.02, 0.36); x.lineTo(-0.03, 0.42); x.lineWidth = 0.03; x.strokeStyle = d.shade; x.stroke();
  mouth(x, d);
  bangs(x, d);
  if (d.extra) d.extra(x, d, 'front');
}
