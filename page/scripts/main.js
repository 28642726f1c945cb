// The main module: loading it builds the game's registries and plug-ins, then
// `boot` turns the splash into a running home screen, step by step.
import {
  WebGLRenderer, Scene, PerspectiveCamera, DirectionalLight, LinearSRGBColorSpace, NoToneMapping,
  PCFSoftShadowMap,
} from 'three';
import { S, key, hit, net, rec, av, rem, store, TEST, $ } from './core/state.js';
import { features, each, ask } from './core/plug.js';
import { stepTimer } from './core/steps.js';
import './features/index.js';
import { ensure, craft, forPlayer, AIRCRAFT } from './aircraft/index.js';
import { makeCraft, park, sit, warm } from './aircraft/build.js';
import { U, bakeNoise, bakeSky, NEAR, FAR } from './render/gl.js';
import { loadWorld, makeTerrain, makeSky, makeEnv } from './render/world.js';
import { makeClouds, V } from './render/clouds.js';
import { makePost } from './render/post.js';
import { fitAnisotropy } from './render/filtering.js';
import { Particles, Tracers } from './render/fx.js';
import { haze } from './render/jet.js';
import { advance, tick, size, maxS, world, quietRounds } from './render/frame.js';
import { readClouds } from './world/sight.js';
import { makeBase, BASES, nearest, local } from './world/base.js';
import { loadModel } from './things/assets.js';
import { initHud, hudRects } from './ui/hud.js';
import { sigQ } from './ui/view.js';
import { pad } from './ui/pad.js';
import { air } from './sim/air.js';
import { step } from './sim/step.js';
import { breakParts } from './sim/plane.js';
import { setLevels } from './audio/audio.js';
import { initComms, setVoice, call, missing } from './audio/comms.js';
import * as ptt from './audio/ptt.js';
import * as room from './net/room.js';
import * as coop from './net/coop.js';
import { spawnMe, start } from './modes/session.js';
import { startReplay } from './features/replays.js';
import * as testing from './aircraft/testing.js';
import * as claims from './features/claim.js';
import * as slides from './sim/weapons.js';
import { listen, buildSkins, buildModes, syncOpts, show, press, nav, toMenu, refit } from './ui/menu.js';
import { lobbyUi } from './ui/lobby.js';
import { buildHangar } from './ui/hangar.js';
import { fonts as schemeFonts } from './skins/index.js';

// Bytes of both terrain images together, for the splash's bar.
const TERRAIN_BYTES = 9200000;
const GL_MESSAGE = 'This browser has no WebGL 2 float rendering. Try the latest Chrome or Safari.';

const pause = () => new Promise((ok) => setTimeout(ok, 20));

// Each start-up step's time (performance marks and measures; `G.boot` under test).
const bootTimer = stepTimer();

// The splash: caption, rounded percentage and bar.
function progress(pc, caption) {
  const p = Math.max(0, Math.min(100, pc));
  if (caption !== undefined) $('lt').textContent = caption;
  $('lp').textContent = Math.round(p) + '%';
  $('bar').style.width = p + '%';
}

function renderer() {
  let R;
  try {
    R = new WebGLRenderer({
      canvas: $('gl'), antialias: false, powerPreference: 'high-performance', preserveDrawingBuffer: TEST,
    });
  } catch (err) {
    // three throws when no WebGL 2 context can be made at all.
    throw new Error(GL_MESSAGE, { cause: err });
  }
  const gl = R.getContext();
  const two = typeof WebGL2RenderingContext !== 'undefined' && gl instanceof WebGL2RenderingContext;
  if (!two || !R.extensions.has('EXT_color_buffer_float')) {
    R.dispose();
    throw new Error(GL_MESSAGE);
  }
  // Before any texture is uploaded: a software rasterizer draws the world without anisotropy.
  fitAnisotropy(R);
  if (TEST) {
    R.debug.onShaderError = (ctx, program, vs, fs) => {
      const log = (s) => ctx.getShaderInfoLog(s) || '';
      console.error('SHADER ' + (ctx.getProgramInfoLog(program) || '') + '\n' + log(vs) + '\n' + log(fs));
    };
  }
  R.outputColorSpace = LinearSRGBColorSpace;
  R.toneMapping = NoToneMapping;
  R.shadowMap.enabled = true;
  R.shadowMap.type = PCFSoftShadowMap;
  R.shadowMap.autoUpdate = false;
  return R;
}

// The stored aircraft when a player may fly it, else the lancer.
export function storedCraft(id = store.get('cr', 'lancer'), mine = forPlayer()) {
  const d = craft(id);
  return mine.some((m) => m.id === d.id) ? d : craft('lancer');
}

function scenes() {
  S.scene = new Scene();
  S.fxs = new Scene();
  S.cpScene = new Scene();
  S.cam = new PerspectiveCamera(60, 1, NEAR, FAR);
  S.cpCam = new PerspectiveCamera(60, 1, 0.04, 20);
  const sun = new DirectionalLight(0xffffff, 1);
  sun.color.copy(U.uSunE.value);
  sun.castShadow = true;
  sun.shadow.mapSize.set(2048, 2048);
  const c = sun.shadow.camera;
  c.left = -12; c.right = 12; c.top = 12; c.bottom = -12; c.near = 5; c.far = 80;
  c.updateProjectionMatrix();
  sun.shadow.bias = -0.0006;
  sun.shadow.normalBias = 0.03;
  S.scene.add(sun, sun.target);
  S.sunL = sun;
  const cp = new DirectionalLight(0xffffff, 0.55);
  cp.color.copy(U.uSunE.value);
  S.cpScene.add(cp);
  S.cpSun = cp;
  S.terrain = makeTerrain(S.scene);
  S.sky = makeSky(S.scene);
  S.clouds = makeClouds();
  S.post = makePost();
  S.parts = new Particles(S.fxs);
  S.trc = new Tracers(S.fxs, 900);
  const def = storedCraft();
  S.craft = def.id;
  sit(def);
}

// The bases' parked jets: grey, wheels down.
const parked = (id) => park(makeCraft(craft(id), S.env, 'grey'));

function settings() {
  const q = store.get('q', 'auto');
  S.quality = q;
  S.invert = store.get('inv', false);
  air.level = store.get('air', 'normal');
  S.assist = store.get('as', true);
  S.diff = store.get('df', 1);
  S.view = store.get('vw', 0);
  S.best = store.get('best', 0);
  S.voice = store.get('vo', true);
  S.replays = store.get('rp', true);
  S.skin = store.get('sk', 'grey');
  setLevels({
    on: store.get('snd', true), vol: store.get('vol', 1), vfx: store.get('vfx', 1),
    vvo: store.get('vvo', 1), vmu: store.get('vmu', 1),
  });
  setVoice(S.voice);
  initComms({ quality: sigQ, busy: () => ptt.ptt.talking || ptt.sounding() });
  $('cs').value = store.get('cs', '');
  S.gameId = store.get('gm', 'last');
}

// The aircraft that enemy waves can bring first, each group in registry order.
function warmOrder() {
  const foe = AIRCRAFT.filter((d) => d.id === craft('foe', true).id || (d.wave && typeof d.wave === 'object'));
  return foe.concat(AIRCRAFT.filter((d) => !foe.includes(d)));
}

function dropped() {
  if (coop.cutOff() || ask('dropped') === true) return;
  if (S.mode === 'play' || S.mode === 'replay' || S.mode === 'pause') {
    call('Control', "Data link's gone. You're on your own.", { pri: 1 });
  }
  for (const p of S.planes) {
    if (!p.remote) continue;
    p.remote = false;
    if (p.human) { p.human = false; p.ai = p.ai || {}; if (!p.foe) p.ally = true; }
  }
  lobbyUi();
}

function hearVoice(peer, packets) {
  const card = net.peers.find((c) => c.peer === peer);
  const name = room.clean(card && card.presence ? card.presence.n : '');
  const p = S.planes.find((x) => x.id === peer);
  ptt.hear(peer, packets, name, p ? sigQ(p) : 1);
}

function link() {
  return room.initNet({
    voice: hearVoice, lobby: lobbyUi, state: coop.onState, event: coop.onEvent, role: coop.onRole,
    left: coop.onLeft, dropped,
  });
}

// The world's programs, compiled on the driver's own threads where the context
// offers parallel compiling, so that the splash keeps moving meanwhile. Elsewhere
// the first frame compiles them as it draws them, as it always did.
async function compileWorld(R) {
  if (!R.extensions.has('KHR_parallel_shader_compile')) return false;
  await R.compileAsync(S.scene, S.cam);
  await R.compileAsync(S.fxs, S.cam);
  return true;
}

// The splash white-out, or at once under test.
function leaveSplash() {
  const el = $('load');
  if (TEST) { el.hidden = true; return; }
  el.classList.add('out');
  setTimeout(() => { el.hidden = true; }, 900);
}

export async function boot() {
  const T = bootTimer;
  T.step('renderer');
  const R = renderer();
  S.R = R;
  ensure();
  T.step('mountains');
  progress(4, 'Loading mountains');
  let got = 0;
  await loadWorld(R, (n) => {
    got += n;
    progress(4 + 56 * Math.min(1, got / TERRAIN_BYTES));
  });
  T.step('clouds');
  progress(66, 'Growing clouds');
  await pause();
  bakeNoise(R);
  readClouds(R);
  T.step('sky');
  progress(76, 'Lighting the sky');
  await pause();
  bakeSky(R);
  S.envRT = makeEnv(R);
  S.env = S.envRT.texture;
  T.step('jets');
  progress(82, 'Painting the jets');
  await pause();
  scenes();
  T.step('crew');
  progress(86, 'Suiting up the crew');
  await Promise.all([loadModel('pilot'), loadModel('heli')]);
  S.base = makeBase(S.scene, S.env, haze, parked);
  initHud($('hud'));
  each('init');
  T.step('menus');
  settings();
  buildSkins();
  buildModes();
  buildHangar(refit);
  syncOpts();
  S.scale = Math.min(1.25, maxS());
  size();
  T.step('systems');
  progress(90, 'Checking systems');
  await pause();
  // A scheme's lettering is painted once into its texture, so its fonts come first.
  await schemeFonts();
  spawnMe();
  S.mode = 'demo';
  await compileWorld(R);
  T.step('first frame');
  advance(0.016);
  T.step('home');
  progress(100);
  // The start-up benchmark reads this mark: navigation to the home screen.
  if (globalThis.performance && performance.mark) performance.mark('skarvel-home');
  leaveSplash();
  show('menu');
  if (!TEST) {
    requestAnimationFrame(tick);
    warm(warmOrder());
  }
  if (!ptt.supported()) $('micr').hidden = true;
  T.step('link');
  await link();
  T.end();
}

// The page stops where start-up failed and says why.
function failed(err) {
  console.error(err);
  const el = $('load');
  if (!el) return;
  el.hidden = false;
  el.classList.remove('out');
  el.classList.add('err');
  $('lt').textContent = 'Could not start: ' + (err && err.message ? err.message : String(err));
  $('bar').style.width = '0';
}

const started = () => S.mode !== 'load' && !!S.cam;

// The test console: the game stepped by hand, frame by frame.
function console_() {
  const live = (o, name, get, set) => Object.defineProperty(o, name, { get, set, enumerable: true });
  const G = {
    S, features, ask, claim: claims.claim, call, missing, ptt: ptt.ptt, net, room, pad, press, nav, start,
    key, hit, av, slide: slides.slide, rec, breakParts, startReplay, BASES, nearest, local, test: testing.helpers,
    toMenu, boot: bootTimer.list, hudRects,
    // Until start-up has built the world (or when it failed) there is nothing to
    // step: these do nothing and say so. `G.ready` settles once start-up ends.
    ready: null,
    step: (dt = 1 / 60) => started() && (advance(dt), true),
    sim: (dt = 1 / 60) => started() && (step(dt), true),
    quiet: (n = 1, dt = 1 / 60) => started() && (quietRounds(n, dt), true),
    draw: (dt = 1 / 60) => started() && (world(dt, false), true),
    setView: (v) => { S.view = v; }, setVision: (v) => { S.vision = v; }, setAssist: (v) => { S.assist = v; },
    setLull: (v) => { S.lull = v; }, setWave: (v) => { S.wave = v; },
  };
  const views = {
    claimed: () => S.mine, cam: () => S.cam, me: () => S.me, planes: () => S.planes, wave: () => S.wave,
    kills: () => S.kills, mode: () => S.mode, target: () => S.target, msls: () => S.msls, rem: () => rem,
    parts: () => S.parts, lull: () => S.lull, rep: () => S.rep, hidden: () => S.hiddenBy, fade: () => S.fade,
  };
  for (const [name, get] of Object.entries(views)) live(G, name, get);
  return G;
}

export function run() {
  globalThis.__started = true;
  listen();
  const G = TEST ? (globalThis.G = console_()) : null;
  const done = boot().catch(failed);
  if (G) G.ready = done.then(started);
  return done;
}

// Only the page's own load starts the game; a test importing this module does not.
if (globalThis.document && document.getElementById('load')) run();

// What this module says on the radio, for the voice generator.
export const LINES = Object.freeze([
  { voice: 'Control', pack: 'core', words: ["Data link's gone. You're on your own."] },
]);
