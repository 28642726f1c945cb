// Draws the sculpted pilot and helicopter with the game's loader and Person, for
// the browser test: window.T loads, poses, aims the camera and counts drawn pixels.
import {
  ACESFilmicToneMapping, BackSide, Color, DirectionalLight, Group, HemisphereLight, Matrix4, Mesh, MeshBasicMaterial,
  MeshStandardMaterial, PerspectiveCamera, PlaneGeometry, PMREMGenerator, Scene, ShaderMaterial, SphereGeometry,
  SRGBColorSpace, WebGLRenderer,
} from 'three';
import { loadModel, model, baked, piece } from '/scripts/things/assets.js';
import { Person, KIT } from '/scripts/things/people.js';

const W = innerWidth, H = innerHeight;
const canvas = document.getElementById('view');
const renderer = new WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(1);
renderer.setSize(W, H, false);
renderer.outputColorSpace = SRGBColorSpace;
renderer.toneMapping = ACESFilmicToneMapping;
renderer.shadowMap.enabled = true;

const scene = new Scene();
const camera = new PerspectiveCamera(35, W / H, 0.05, 200);

// A plain sky dome, also baked into the environment map.
function skyScene() {
  const s = new Scene();
  s.add(new Mesh(new SphereGeometry(50, 32, 16), new ShaderMaterial({
    side: BackSide, depthWrite: false,
    vertexShader: 'varying vec3 vP; void main() { vP = position; gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.); }',
    fragmentShader: `varying vec3 vP; void main() { float h = normalize(vP).y;
      vec3 c = mix(vec3(.42, .4, .38), vec3(.55, .7, .95), smoothstep(-.05, .5, h));
      c = mix(c, vec3(.3, .29, .27), smoothstep(0., -.3, h));
      gl_FragColor = vec4(c, 1.); }`,
  })));
  return s;
}
const sky = skyScene();
const env = new PMREMGenerator(renderer).fromScene(sky, 0.02).texture;
scene.background = new Color(0x8fa6c2);

scene.add(new HemisphereLight(0xbcd2ff, 0x4a4238, 0.9));
const sun = new DirectionalLight(0xfff1e0, 2.6);
sun.position.set(-4, 8, -6);
sun.castShadow = true;
sun.shadow.mapSize.set(1024, 1024);
Object.assign(sun.shadow.camera, { left: -8, right: 8, top: 8, bottom: -8, near: 0.5, far: 40 });
scene.add(sun, sun.target);

const ground = new Mesh(new PlaneGeometry(60, 60), new MeshStandardMaterial({ color: 0x7d7a70, roughness: 0.95 }));
ground.rotation.x = -Math.PI / 2;
ground.receiveShadow = true;
scene.add(ground);

// ?dir= points the loader at another folder (a freshly generated copy).
const dir = new URLSearchParams(location.search).get('dir') || undefined;
const T = { ready: false, people: [], heli: null, error: null };
window.T = T;

// The helicopter as the game assembles it: body and glass, the rotor 1.96 m up
// with four blades, the tail rotor where the file's matrix puts it.
function helicopter() {
  const g = new Group();
  const body = baked('heli', env);
  const glass = new MeshStandardMaterial({ color: 0x101418, roughness: 0.05, metalness: 0.2, transparent: true, opacity: 0.42, envMap: env });
  const [bg, bm] = piece('heli', { body });
  const hull = new Mesh(bg, bm);
  const [gg, gm] = piece('heli', { glass });
  const windows = new Mesh(gg, gm);
  windows.renderOrder = 1;
  hull.castShadow = hull.receiveShadow = true;
  g.add(hull, windows);
  const rotor = new Group();
  rotor.position.y = 1.96;
  const [hg, hm] = piece('heli', { hub: body });
  rotor.add(new Mesh(hg, hm));
  const [blg, blm] = piece('heli', { blade: body });
  for (let k = 0; k < 4; k++) {
    const b = new Mesh(blg, blm);
    b.rotation.y = (k * Math.PI) / 2;
    b.rotation.z = 0.022;
    b.castShadow = true;
    rotor.add(b);
  }
  g.add(rotor);
  const tail = new Group();
  tail.matrixAutoUpdate = false;
  tail.matrix.copy(new Matrix4().fromArray(model('heli').d.tail));
  const [tg, tm] = piece('heli', { tail: body });
  tail.add(new Mesh(tg, tm));
  g.add(tail);
  g.userData = { rotor, tail };
  return g;
}

T.load = async (names) => {
  await Promise.all(names.map((n) => loadModel(n, dir)));
  const kits = Object.keys(KIT);
  const tints = [{}, { suit: [0.75, 0.85, 1.15], vest: [5, 3.9, 0.25], helmet: [2.1, 2.3, 2.1] }, { helmet: [1.5, 1.45, 1.4] }];
  kits.forEach((kit, k) => {
    const p = new Person(env, { kit, ...tints[k] });
    p.mesh.position.set(k * 0.9, 0, 0);
    p.play('stand', 0);
    scene.add(p.mesh);
    T.people.push(p);
  });
  if (names.includes('heli')) {
    T.heli = helicopter();
    T.heli.position.set(0, 1.8, 0);
    T.heli.visible = false;
    scene.add(T.heli);
  }
  T.ready = true;
};

// Seats the crew where the game puts them: two pilots, a crewman kneeling in the door.
T.crew = () => {
  const put = (kit, at, pose, turn = 0, tint = {}) => {
    const p = new Person(env, { kit, ...tint });
    p.mesh.position.set(...at);
    p.mesh.rotation.y = turn;
    p.play(pose, 0);
    T.heli.add(p.mesh);
    return p;
  };
  put('aircrew', [-0.52, -1.55, -2.6], 'sit');
  put('aircrew', [0.52, -1.55, -2.6], 'sit');
  put('aircrew', [0.62, -1.09, -0.62], 'kneel', -Math.PI / 2, { helmet: [1.5, 1.45, 1.35] });
  put('pilot', [-0.35, -1.52, 0.28], 'sit');
};

// Shows 'people' or 'heli' from a yaw and pitch (radians) at a distance.
T.view = (what, yaw = 0.5, pitch = 0.15, dist = 4.2, at = null) => {
  const heli = what === 'heli';
  if (T.heli) T.heli.visible = heli;
  for (const p of T.people) p.mesh.visible = !heli;
  const c = at || (heli ? [0, 1.4, 2] : [0.9, 0.95, 0]);
  camera.position.set(c[0] + Math.sin(yaw) * Math.cos(pitch) * dist, c[1] + Math.sin(pitch) * dist, c[2] - Math.cos(yaw) * Math.cos(pitch) * dist);
  camera.lookAt(c[0], c[1], c[2]);
  camera.updateMatrixWorld();
};

// Plays a pose on every person at clock t, `steps` times 1/60 s apart.
T.pose = (name, speed = 0, steps = 60, t0 = 0) => {
  for (const p of T.people) for (let i = 0; i <= steps; i++) p.play(name, t0 + i / 60, speed);
};

T.draw = () => {
  renderer.render(scene, camera);
  const gl = renderer.getContext();
  const px = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  return true;
};

function pixels() {
  renderer.render(scene, camera);
  const gl = renderer.getContext();
  const px = new Uint8Array(W * H * 4);
  gl.readPixels(0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, px);
  return px;
}

// Fraction of the frame the shown subject changes: drawn without it, then with it.
T.coverage = (what) => {
  const list = what === 'heli' ? [T.heli] : T.people.map((p) => p.mesh);
  for (const o of list) o.visible = false;
  const empty = pixels();
  for (const o of list) o.visible = true;
  const full = pixels();
  let n = 0;
  for (let i = 0; i < full.length; i += 4) {
    if (Math.abs(full[i] - empty[i]) + Math.abs(full[i + 1] - empty[i + 1]) + Math.abs(full[i + 2] - empty[i + 2]) > 12) n++;
  }
  return n / (W * H);
};

// What the card holds and how the models are laid out, for the test to check.
T.stats = () => ({ textures: renderer.info.memory.textures, programs: renderer.info.programs.length,
  people: T.people.map((p) => ({ parts: p.mesh.geometry.groups.length, bones: p.skeleton.bones.length })) });

const only = new URLSearchParams(location.search).get('only');
T.load(only ? [only] : ['pilot', 'heli']).catch((err) => { T.error = String(err && err.message ? err.message : err); __failed.push(T.error); });
