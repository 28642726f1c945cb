// The hangar scene behind the home screen: the player and up to three squad members
// stand by their jets in a hall of its own light and reflections, the real airfield
// seen through the doors. The camera heads for a place of its own per home tab and
// follows the pointer a little; name tags float over the pilots in a squad.
import { Group, MeshStandardMaterial, PerspectiveCamera, Scene, Vector3 } from 'three';
import { S, net, $ } from '../core/state.js';
import { clamp, ease } from '../core/math.js';
import { U } from '../render/gl.js';
import { V } from '../render/clouds.js';
import { PU } from '../render/post.js';
import { groundH } from '../render/world.js';
import { haze } from '../render/jet.js';
import { craft } from '../aircraft/index.js';
import { makeCraft, park } from '../aircraft/build.js';
import { byId } from '../skins/index.js';
import { Person } from '../things/people.js';
import { clean } from '../net/room.js';
import { lights, reflections, hall } from './hall-room.js';
import { takePhoto } from './hall-photo.js';

export const VIEWS = {
  menu: { from: [-1.7, 1.55, 6.3], at: [-1.35, 1.62, -3], fov: 36 },
  squad: { from: [-1.6, 1.6, 7.6], at: [-2.1, 1.75, -3], fov: 38 },
  hangar: { from: [-7.2, 3.0, 5.2], at: [-3.6, 1.9, -15], fov: 40 },
  films: { from: [-9, 4.6, 6], at: [-6, 2.4, -16], fov: 44 },
  setup: { from: [-9, 4.6, 6], at: [-6, 2.4, -16], fov: 44 },
};

// Stands: pilot (x, z), jet (x, z), the jet's heading offset.
export const STANDS = Object.freeze([
  Object.freeze({ px: 0, pz: 0, jx: 6.2, jz: -15.5, off: -0.52 }),
  Object.freeze({ px: -1.9, pz: -0.9, jx: -15, jz: -25, off: 0.5 }),
  Object.freeze({ px: 1.9, pz: -0.9, jx: 27, jz: -26, off: -0.6 }),
  Object.freeze({ px: -3.7, pz: -2.1, jx: -31, jz: -30, off: 0.7 }),
]);

// A jet is rebuilt at most this often, however fast its owner changes it.
export const REBUILD = 0.5;
const TAG_Y = 2.06, NAME_CUT = 14, CRAFT_CUT = 40;
const CARDS = '.card, #modes button, .over';

let tab = 'menu';
let H = null;
// The next picture starts at its target view (after `leave`, and the very first).
let snap = true;
// The pointer across the window, -1..1; none seen yet reads as the middle.
const pointer = { x: 0, y: 0 };
let aspect = 16 / 9;

export function inside() { return S.mode === 'demo' || S.mode === 'squad'; }

export function look(id) {
  tab = typeof id === 'string' && Object.hasOwn(VIEWS, id) ? id : 'menu';
  return tab;
}

export function leave() {
  snap = true;
  V.uReset.value = 1;
}

// A pilot turns towards the middle of the group.
export const turnOf = (x) => Math.PI + (x < -1 ? 0.2 : x > 1 ? -0.35 : -0.15);

// The window's aspect; a window of no size keeps the last good one.
export function windowAspect(w = S.W, h = S.H) {
  const a = w / h;
  if (Number.isFinite(a) && a > 0) aspect = a;
  return aspect;
}

// How far the camera stands back for a narrow window.
export const slim = (a = windowAspect()) => clamp(1.6 / a, 1, 1.7);

// How far the "hangar" tab pulls out for a wide aircraft.
export function bigOf(def) {
  const span = def && def.size && Number.isFinite(def.size.span) && def.size.span > 0 ? def.size.span : 14;
  return clamp(span / 2 / 7.4, 0.8, 1.8);
}

// Where the camera heads on a tab: written into from and at; returns the field of view.
export function aim(id, big, px, py, t, a, from, at) {
  const v = VIEWS[id] || VIEWS.menu;
  const far = id === 'hangar' ? big : 1;
  const sw = 0.12 * Math.sin(0.22 * t);
  let z = v.from[2] * slim(a);
  if (id === 'hangar') z *= 1 + (big - 1) * 1.2;
  from.set(v.from[0] * far + 0.45 * px + sw, v.from[1] - 0.22 * py, z);
  at.set(v.at[0], v.at[1], v.at[2]);
  return v.fov;
}

// ---- Who stands here --------------------------------------------------------------

// Four records reused every frame: shown, name, aircraft id, scheme id, and the raw
// values they were made from, so that an unchanged presence costs no new strings.
const want = [0, 1, 2, 3].map(() => ({ on: false, name: '', craft: 'lancer', skin: 'grey', rn: null, rc: null, rk: null }));

const text = (v, n) => (typeof v === 'string' ? v.slice(0, n) : '');

// A stand's record from raw name, aircraft and scheme; only what changed is looked up again.
function fill(w, n, c, k) {
  w.on = true;
  if (n !== w.rn || w.name === '') { w.rn = n; w.name = n === null ? '' : clean(typeof n === 'string' ? n : '', NAME_CUT); }
  if (c !== w.rc) { w.rc = c; w.craft = craft(text(c, CRAFT_CUT) || 'lancer').id; }
  if (k !== w.rk) { w.rk = k; w.skin = byId(text(k, CRAFT_CUT) || 'grey').id; }
}

// The player, then in a squad up to three other active pilots in the squad's order.
// Everything about the others comes from their presence, through the lookups.
export function gather(out = want) {
  fill(out[0], net.on ? String(net.name ?? '') : null, S.craft, S.skin);
  if (!net.on) out[0].name = '';
  let n = 1;
  const list = net.on && Array.isArray(net.peers) ? net.peers : null;
  if (list) {
    for (let i = 0; i < list.length && n < out.length; i++) {
      const c = list[i];
      if (!c || typeof c !== 'object' || c.sameTab || c.kind === 'agent') continue;
      const p = c.presence;
      if (!p || typeof p !== 'object' || p.a !== 1) continue;
      const v = p.n;
      fill(out[n++], typeof v === 'string' ? v : '', p.c, p.k);
    }
  }
  for (; n < out.length; n++) out[n].on = false;
  return out;
}

// ---- The scene --------------------------------------------------------------------

function glassOf(env) {
  const m = new MeshStandardMaterial({
    color: 0x10161a, roughness: 0.04, metalness: 0.2, envMap: env || null, envMapIntensity: 1.1,
    transparent: true, opacity: 0.42, depthWrite: false,
  });
  return haze(m, null, null);
}

function onPointer(e) {
  const w = globalThis.innerWidth, h = globalThis.innerHeight;
  if (!(w > 0 && h > 0) || !Number.isFinite(e.clientX) || !Number.isFinite(e.clientY)) return;
  pointer.x = clamp((e.clientX / w) * 2 - 1, -1, 1);
  pointer.y = clamp((e.clientY / h) * 2 - 1, -1, 1);
}

function tagLayer() {
  const d = globalThis.document;
  const box = d && $('tags');
  if (!box) return [];
  box.textContent = '';
  const out = [];
  for (let i = 0; i < 4; i++) {
    const el = d.createElement('div');
    el.hidden = true;
    box.append(el);
    out.push({ el, text: '', x: NaN, y: NaN, nx: NaN, ny: NaN, show: false });
  }
  return out;
}

export function build() {
  if (H) return H;
  const scene = new Scene();
  scene.name = 'hangar';
  const envRT = reflections(S.R);
  const env = envRT ? envRT.texture : null;
  const room = hall(env);
  scene.add(room.group);
  const light = lights(scene);
  const cam = new PerspectiveCamera(36, windowAspect(), 0.1, 300);
  const stands = STANDS.map((st, i) => {
    const group = new Group();
    group.position.set(st.px, 0, st.pz);
    group.rotation.y = turnOf(st.px);
    group.visible = false;
    scene.add(group);
    return { st, group, person: null, kit: i === 0 ? 'pilot' : 'aircrew', J: null, skin: '', built: -Infinity, builds: 0, name: '', tag: '' };
  });
  H = {
    scene, envRT, env, glass: glassOf(env), cam, at: new Vector3(...VIEWS.menu.at), room, light, stands,
    t: 0, px: 0, py: 0, tags: tagLayer(), outside: null,
  };
  cam.position.set(...VIEWS.menu.from);
  cam.lookAt(H.at);
  // The picture outside needs the world pass: taken once, here.
  try {
    H.outside = takePhoto(groundH);
    if (H.outside) scene.add(H.outside);
  } catch (e) {
    console.error(e);
  }
  if (globalThis.addEventListener) globalThis.addEventListener('pointermove', onPointer, { passive: true });
  return H;
}

// ---- Stands ------------------------------------------------------------------------

// Frees what a stand's jet owns: its materials and its own geometry, never the
// airframe's shared geometry.
function release(J) {
  const root = J.root;
  root.removeFromParent();
  root.traverse((o) => { if (o.geometry && !o.userData.keep && !o.geometry.userData.keep) o.geometry.dispose(); });
  const M = J.mats || {};
  for (const k in M) { const m = M[k]; if (m && typeof m.dispose === 'function') m.dispose(); }
  if (Array.isArray(M.glow)) for (const m of M.glow) m.dispose();
}

function jet(s, id, skin) {
  const def = craft(id);
  const J = park(makeCraft(def, H.env, skin));
  // The hangar's own canopy glass, in the hangar's reflections.
  J.root.traverse((o) => { if (o.isMesh && o.userData.mat === 'glass') o.material = H.glass; });
  const gh = def.gear && Number.isFinite(def.gear.height) ? def.gear.height : 1.6;
  J.root.position.set(s.st.jx, gh, s.st.jz);
  J.root.rotation.set(0, Math.PI + s.st.off, 0);
  J.root.name = 'stand-jet';
  H.scene.add(J.root);
  return J;
}

function person(s) {
  if (s.person) return s.person;
  try {
    s.person = new Person(H.env, { kit: s.kit });
    s.group.add(s.person.mesh);
  } catch (e) {
    // Without the sculpted pilot model the hangar shows the jets alone.
    s.person = false;
  }
  return s.person;
}

function place() {
  gather(want);
  for (let i = 0; i < H.stands.length; i++) {
    const s = H.stands[i], w = want[i];
    s.group.visible = w.on;
    if (s.J) s.J.root.visible = w.on;
    if (!w.on) continue;
    if (s.name !== w.name || s.tag === '') { s.name = w.name; s.tag = i === 0 ? w.name + ' (you)' : w.name; }
    const p = person(s);
    if (p) p.play('stand', H.t);
    const changed = !s.J || s.J.def.id !== w.craft || s.skin !== w.skin;
    if (changed && H.t - s.built >= REBUILD) {
      if (s.J) release(s.J);
      s.J = jet(s, w.craft, w.skin);
      s.skin = w.skin;
      s.built = H.t;
      s.builds++;
    }
  }
}

// ---- Camera and tags ----------------------------------------------------------------

const _from = new Vector3(), _at = new Vector3(), _v = new Vector3();

// Whether a tag anchored at (x, y), sitting above that point, meets a menu card: its
// middle and both ends are looked at (the tag's width from its text, 12 px type).
function overCard(x, y, chars) {
  const d = globalThis.document;
  if (!d || typeof d.elementFromPoint !== 'function') return false;
  const half = chars * 3.6 + 10, mid = y - 10;
  for (let k = -1; k <= 1; k++) {
    const e = d.elementFromPoint(x + k * half, mid);
    if (e && typeof e.closest === 'function' && e.closest(CARDS)) return true;
  }
  return false;
}

function tags() {
  const on = net.on && (tab === 'menu' || tab === 'squad');
  const w = S.W || globalThis.innerWidth || 0, h = S.H || globalThis.innerHeight || 0;
  // Where each tag goes and whether it shows, before any is moved: the look at the cards
  // then lays the page out once a frame, not once a tag.
  for (let i = 0; i < H.tags.length; i++) {
    const tg = H.tags[i], s = H.stands[i];
    let show = on && s.group.visible;
    if (show) {
      _v.set(s.st.px, TAG_Y, s.st.pz).project(H.cam);
      show = _v.z < 1 && Math.abs(_v.x) < 1.2 && Math.abs(_v.y) < 1.2;
      if (show) {
        tg.nx = Math.round((_v.x * 0.5 + 0.5) * w);
        tg.ny = Math.round((0.5 - _v.y * 0.5) * h);
        // The menu's cards are see-through: a name over one reads as part of the card.
        show = !overCard(tg.nx, tg.ny, s.tag.length);
      }
    }
    tg.show = show;
  }
  for (let i = 0; i < H.tags.length; i++) {
    const tg = H.tags[i], s = H.stands[i];
    if (tg.show) {
      if (s.tag !== tg.text) { tg.text = s.tag; tg.el.textContent = s.tag; }
      if (tg.nx !== tg.x || tg.ny !== tg.y) { tg.x = tg.nx; tg.y = tg.ny; tg.el.style.left = tg.x + 'px'; tg.el.style.top = tg.y + 'px'; }
    }
    if (tg.el.hidden === tg.show) tg.el.hidden = !tg.show;
  }
}

export function frame(dt) {
  build();
  const d = Number.isFinite(dt) && dt > 0 ? dt : 0;
  place();
  H.t += d;
  const k = snap ? 1 : ease(3.4, d);
  const first = snap;
  snap = false;
  const j0 = H.stands[0].J;
  const big = bigOf(j0 ? j0.def : null);
  const pe = first ? 1 : ease(3, d);
  H.px += (pointer.x - H.px) * pe;
  H.py += (pointer.y - H.py) * pe;
  const a = windowAspect();
  const cam = H.cam;
  const fov = aim(tab, big, H.px, H.py, H.t, a, _from, _at);
  cam.position.lerp(_from, k);
  H.at.lerp(_at, k);
  cam.fov += (fov - cam.fov) * k;
  cam.aspect = a;
  cam.updateProjectionMatrix();
  cam.lookAt(H.at);
  cam.updateMatrixWorld();
  tags();
}

// One picture of the hangar through the post chain, without clouds.
export function render(dt) {
  S.frame++;
  frame(dt);
  const R = S.R, cam = H.cam;
  U.uFrame.value = S.frame;
  U.uTime.value = H.t % 4096;
  U.uCam.value.copy(cam.position);
  U.uShOn.value = 0;
  if (U.uJetOn) U.uJetOn.value = 0;
  V.uInvP.value.copy(cam.projectionMatrixInverse);
  V.uCamW.value.copy(cam.matrixWorld);
  V.uPrevVP.value.multiplyMatrices(cam.projectionMatrix, cam.matrixWorldInverse);
  if (!R || !S.rtA) return;
  R.shadowMap.needsUpdate = true;
  R.setRenderTarget(S.rtA);
  R.render(H.scene, cam);
  if (!S.post) return;
  const exp = PU.uExp.value;
  PU.uSunS.value.set(0, 0, -1);
  PU.uG.value = 0; PU.uRed.value = 0; PU.uHit.value = 0; PU.uIce.value = 0;
  PU.uDof.value = 0; PU.uRet.value = 0; PU.uHeat.value = 0; PU.uMode.value = 0; PU.uBar.value = 0;
  PU.uExp.value = 0.37;
  PU.uBlur.value = 0;
  PU.uFade.value = 1;
  PU.uAsp.value = windowAspect();
  S.post.render(R, S.rtA, S.rw, S.rh);
  // The sky's exposure is the world's: it sets it only when the sky moves.
  PU.uExp.value = exp;
}

// What a test or benchmark reads: each stand shown, its name, aircraft, scheme and builds.
export function stands() {
  if (!H) return [];
  return H.stands.map((s, i) => ({
    on: s.group.visible, name: s.name, craft: s.J ? s.J.def.id : '', skin: s.J ? s.skin : '', builds: s.builds,
    tag: H.tags[i] ? (H.tags[i].el.hidden ? '' : H.tags[i].text) : '',
  }));
}

// The scene record, when built.
export const scene = () => H;
export const tabNow = () => tab;
