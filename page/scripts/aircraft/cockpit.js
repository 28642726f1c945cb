// The view from the seat: eight cockpit styles as data, and the cockpit of an
// aircraft built once and swapped into the cockpit scene.
import {
  CanvasTexture, CircleGeometry, Color, CylinderGeometry, DoubleSide, Group, Mesh, MeshBasicMaterial, MeshStandardMaterial,
  PlaneGeometry, SRGBColorSpace, TorusGeometry, BoxGeometry,
} from 'three';
import { S, cpShade } from '../core/state.js';
import { loft, tube, rod } from './shapes.js';
import { haze } from '../render/jet.js';
import { canvas } from './paint.js';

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


const built = new Map();
const styleOf = (st) => (st && typeof st === 'object' ? st : (typeof st === 'string' && Object.hasOwn(COCKPITS, st) ? COCKPITS[st] : COCKPITS.classic));

function screen(g, tex, u0, u1, w, h, x, y, z, turn, frameMat) {
  const pg = new PlaneGeometry(w, h);
  const uv = pg.attributes.uv;
  for (let i = 0; i < uv.count; i++) uv.setX(i, u0 + (u1 - u0) * uv.getX(i));
  const s = new Mesh(pg, tex);
  const bz = new Mesh(new BoxGeometry(w + 0.04, h + 0.04, 0.02), frameMat);
  bz.position.z = -0.011;
  const o = new Group();
  o.add(s, bz);
  o.position.set(x, y, z);
  o.rotation.set(-0.16, turn, 0, 'YXZ');
  g.add(o);
  return o;
}

// Builds the cockpit of an aircraft: glare shield, panel, screens, dials, sight glass, rails, stick and frames.
export function cockpitOf(def) {
  const id = def && def.id;
  if (built.has(id)) return built.get(id);
  const c = (def && def.cockpit) || {};
  const st = styleOf(c.style);
  const col = { dash: 0x141618, panel: 0x2b2f32, frame: 0x3a3f44, ...(c.colors || {}) };
  const env = S.env || null;
  const mat = (colour, o) => haze(new MeshStandardMaterial({ color: colour, envMap: env, envMapIntensity: 0.8, ...o }), null, cpShade);
  const dashM = mat(col.dash, { roughness: 0.82, flatShading: !!st.flat });
  const panelM = mat(col.panel, { roughness: 0.7 });
  const frameM = mat(col.frame, { roughness: 0.6, metalness: 0.2 });
  const D = st.dash ?? 1;
  const g = new Group();
  g.name = 'cockpit';
  const fl = !!st.flat;
  g.add(new Mesh(loft([[-1.55, 0, -0.36, 0.3 * D, 0.1, 0.5, 3], [-1.2, 0, -0.33, 0.42 * D, 0.13, 0.5, 3.4], [-0.86, 0, -0.32, 0.47 * D, 0.13, 0.5, 3.6],
    [-0.8, 0, -0.33, 0.46 * D, 0.115, 0.5, 3.6]], fl ? 10 : 40, fl ? 1 : 4), dashM));
  const board = new Mesh(new BoxGeometry(0.98 * D, 0.74, 0.03), panelM);
  board.position.set(0, -0.6, -0.8);
  board.rotation.x = -0.16;
  const bar = new Mesh(new BoxGeometry(0.8 * D, 0.1, 0.1), dashM);
  bar.position.set(0, -0.29, -0.87);
  g.add(board, bar);
  // The three live displays share one canvas drawn by the HUD.
  const cv = canvas.make(768, 256);
  const tex = cv ? new CanvasTexture(cv) : null;
  if (tex) tex.colorSpace = SRGBColorSpace;
  const scr = new MeshBasicMaterial({ map: tex, toneMapped: false });
  scr.color.setScalar(2.2);
  const sc = st.screens || 'three';
  if (sc === 'three') {
    for (let i = 0; i < 3; i++) {
      const x = 0.27 * (i - 1);
      screen(g, scr, i / 3, (i + 1) / 3, 0.205, 0.205, x, -0.445, -0.755, 0, panelM);
      for (const s of [-1, 1]) for (let b = 0; b < 5; b++) {
        const k = new Mesh(new BoxGeometry(0.018, 0.018, 0.012), dashM);
        k.position.set(x + s * 0.114, -0.445 + 0.08 - b * 0.04, -0.75);
        g.add(k);
      }
    }
  } else if (sc === 'wide') screen(g, scr, 0, 1, 0.72, 0.24, 0, -0.445, -0.755, 0, panelM);
  else if (sc === 'two') {
    const size = st.small ? 0.18 : 0.2, y = st.dials ? -0.49 : -0.45;
    for (let i = 0; i < 3; i++) screen(g, scr, i / 3, (i + 1) / 3, size, size, (i - 1) * (size + 0.055), y, -0.755, 0, panelM);
  } else if (sc === 'curve') {
    for (let i = 0; i < 3; i++) screen(g, scr, i / 3, (i + 1) / 3, 0.25, 0.23, 0.262 * (i - 1), -0.44, -0.76 + 0.045 * Math.abs(i - 1), 0.32 * (1 - i), panelM);
  }
  const faceM = new MeshBasicMaterial({ color: 0x0d0f10 });
  const needleM = new MeshBasicMaterial({ color: 0xe8e4d0 });
  for (let i = 0; i < (st.dials || 0); i++) {
    const side = i % 2 ? 1 : -1, n = Math.floor(i / 2);
    const d = new Group();
    d.position.set(side * (0.1 + 0.085 * n), n > 2 ? -0.5 : -0.342, -0.745);
    d.add(new Mesh(new CircleGeometry(0.033, 20), faceM));
    const ring = new Mesh(new TorusGeometry(0.034, 0.005, 4, 20), frameM);
    const nd = new Mesh(new PlaneGeometry(0.004, 0.028).translate(0, 0.012, 0.002), needleM);
    nd.rotation.z = 1.3 * i - 2;
    d.add(ring, nd);
    g.add(d);
  }
  if (st.hud !== 'none') {
    const base = new Mesh(new BoxGeometry(0.26, 0.035, 0.16), dashM);
    base.position.set(0, -0.2, -0.93);
    const thin = st.hud === 'thin';
    const pane = new Mesh(new PlaneGeometry(thin ? 0.3 : 0.22, 0.24), new MeshBasicMaterial({
      color: 0x9fd8c0, transparent: true, opacity: thin ? 0.02 : 0.035, side: DoubleSide, depthWrite: false,
    }));
    pane.position.set(0, -0.06, -0.95);
    pane.rotation.x = -0.5;
    g.add(base, pane);
    if (!thin) for (const s of [-1, 1]) {
      const p = new Mesh(rod([s * 0.113, -0.19, -0.93], [s * 0.113, 0.02, -1.0], 0.006), frameM);
      g.add(p);
    }
  }
  const sill = st.sill || 0;
  for (const s of [-1, 1]) {
    g.add(new Mesh(tube([[s * 0.43 * D, -0.36 + sill, -1.5], [s * 0.53 * D, -0.31 + sill, -0.6], [s * 0.54 * D, -0.27 + sill, 0.6]], 0.033, 20, 6), frameM));
    if (c.style !== 'classic') {
      const con = new Mesh(new BoxGeometry(0.2, 0.05, 0.9), panelM);
      con.position.set(s * 0.4 * D, -0.6, -0.2);
      g.add(con);
      for (let k = 0; k < 6; k++) {
        const kn = new Mesh(new CylinderGeometry(0.012, 0.012, 0.02, 8), frameM);
        kn.position.set(s * 0.4 * D + (k % 2 ? 0.04 : -0.04), -0.565, -0.5 + 0.12 * k);
        g.add(kn);
      }
    }
  }
  const grip = (x, y, z) => { const m = new Mesh(new CylinderGeometry(0.022, 0.026, 0.11, 10), dashM); m.position.set(x, y, z); g.add(m); };
  if (st.stick === 'centre') { g.add(new Mesh(rod([0, -0.95, -0.42], [0, -0.55, -0.4], 0.014), frameM)); grip(0, -0.51, -0.4); }
  else if (st.stick === 'side') grip(0.38 * D, -0.5, -0.36);
  else if (st.stick === 'yoke') {
    const y = new Mesh(new TorusGeometry(0.13, 0.014, 6, 24, 4.2), dashM);
    y.position.set(0, -0.6, -0.55);
    y.rotation.z = Math.PI / 2 - 2.1 + Math.PI;
    g.add(y);
  }
  if (st.stick) grip(-0.38 * D, -0.52, -0.38);
  const glowM = st.glow ? new MeshBasicMaterial({ color: new Color(...st.glow), toneMapped: false }) : null;
  for (const f of st.frames || []) if (f.length >= 2) g.add(new Mesh(tube(f, st.r ?? 0.017, 40, 6), glowM || frameM));
  // The cockpit camera stands at the eye in the jet's own space, so the cockpit does too.
  if (Array.isArray(c.eye) && c.eye.length >= 3 && c.eye.every(Number.isFinite)) g.position.set(c.eye[0], c.eye[1], c.eye[2]);
  g.userData.style = st;
  g.userData.cv = cv;
  g.userData.tex = tex;
  g.userData.ctx = cv ? cv.getContext('2d') : null;
  g.cv = cv; g.tex = tex; g.ctx = g.userData.ctx;
  built.set(id, g);
  return g;
}

// Puts the cockpit of an aircraft into the cockpit scene; the same one again changes nothing.
export function sit(def) {
  if (!S.cpScene) return null;
  const g = cockpitOf(def);
  if (S.cockpit === g) return g;
  if (S.cockpit && S.cockpit.parent) S.cockpit.parent.remove(S.cockpit);
  S.cpScene.add(g);
  S.cockpit = g;
  return g;
}
