// The paint on top of the jets' test page: the menu's thumbnails on one sheet, a
// fixture scheme of red markers laid on a jet, and where the fitted projection
// says each marker lands on the airframe.
import '/test/looks-page.js';
import { SKINS, thumb } from '/scripts/skins/index.js';
import { skinTex } from '/scripts/aircraft/paint.js';

const T = window.T;

// Every classic scheme's menu card at its own size, five to a row.
T.thumbs = () => {
  const tw = 224, th = 144, cols = 5, list = SKINS.slice(0, 13);
  const cv = document.createElement('canvas');
  cv.width = tw * cols; cv.height = th * Math.ceil(list.length / cols);
  const x = cv.getContext('2d');
  x.fillStyle = '#20242a'; x.fillRect(0, 0, cv.width, cv.height);
  const t = document.createElement('canvas');
  t.width = tw; t.height = th;
  list.forEach((s, i) => {
    thumb(t, s);
    const px = (i % cols) * tw, py = Math.floor(i / cols) * th;
    x.drawImage(t, px, py);
    x.fillStyle = '#fff'; x.font = '12px sans-serif'; x.fillText(s.name, px + 6, py + th - 6);
  });
  // How much of each card the jet covers: a card that paints nothing is a fault.
  const cover = list.map((s) => {
    thumb(t, s);
    const d = t.getContext('2d').getImageData(0, 0, tw, th).data;
    let n = 0;
    for (let i = 3; i < d.length; i += 4) if (d[i] > 200) n++;
    return n / (tw * th);
  });
  return { url: cv.toDataURL('image/png'), cover };
};

// Scheme metres of the markers: both wing middles and a point on the spine.
// (The nose is left out: canopies and plain radomes cover it.)
export const MARKS = [[3.7, 2.8], [-3.7, 2.8], [0, 0.5]];
const FIXTURE = {
  id: 'fixture-marks', name: 'Markers', set: 'Sci-fi', sw: '', clean: true,
  draw(k) {
    k.fill('#ffffff');
    if (k.side) return;
    k.both(() => k.dot(3.7, 2.8, 0.42, '#ff0000'));
    k.dot(0, 0.5, 0.32, '#ff0000');
  },
};

// The airframe point a scheme point comes from, by the fitted projection turned
// round (null fit: the classic airframes take raw metres). Wing points assume the
// wing proper (|x| past body + 0.9), spine points x = 0.
T.fromScheme = (fit, u, v) => {
  if (!fit) return [u, v];
  const [ax, ay, az, aw] = fit.a, [bx, by, bz] = fit.b;
  if (u === 0) return [0, (v - by) / bx];
  const X = az + (Math.abs(u) - 3.7) / aw;
  if (X < ax + 0.9) return null;
  return [Math.sign(u) * X, bz + (v - 2.8) / aw];
};

// Puts the fixture scheme on the shown jet in place of its own paint.
T.wearMarks = () => {
  const tex = skinTex(FIXTURE.id, FIXTURE, true);
  const u = T.J.mats.skin.userData.haze;
  u.tTop.value = tex[0];
  u.tSide.value = tex[1];
  const fit = u.uFa ? { a: u.uFa.value.toArray(), b: u.uFb.value.toArray() } : null;
  return MARKS.map(([mu, mv]) => {
    const p = T.fromScheme(fit, mu, mv);
    if (!p) return null;
    const y = T.J.air.skinAt(p[0], p[1], 1);
    return { mark: [mu, mv], at: [p[0], y, p[1]] };
  });
};
// The reddest pixel within d of a canvas point: seams of the panel map may cross a marker.
T.reddest = (px, py, d = 2) => {
  let best = [0, 0, 0], score = -1e9;
  for (let y = py - d; y <= py + d; y++) {
    for (let x = px - d; x <= px + d; x++) {
      const p = T.pixel(x, y), s = p[0] - Math.max(p[1], p[2]);
      if (s > score) { score = s; best = p; }
    }
  }
  return best;
};
T.paintReady = true;
T.skins = () => SKINS.slice(0, 13).map((s) => ({ id: s.id, name: s.name }));
