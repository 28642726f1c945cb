// Sculpted models: a JSON file of base64 vertex arrays beside three JPEG maps
// (`_c` colour in sRGB, `_n` tangent-space normals, `_r` occlusion, roughness,
// metalness). `loadModel` fetches and checks a file once, `model` hands out the
// kept record, `baked` makes its standard material and `piece` a geometry of
// some of its parts that shares the model's buffers.
import {
  BufferAttribute, BufferGeometry, MeshStandardMaterial, NoColorSpace, RepeatWrapping,
  SRGBColorSpace, Texture,
} from 'three';
import { haze } from '../render/jet.js';

const DIR = 'data/models/';
const MAPS = [['map', '_c', SRGBColorSpace], ['normalMap', '_n', NoColorSpace], ['orm', '_r', NoColorSpace]];
const kept = new Map();
const loading = new Map();

function failed(address, why, cause) {
  return new Error('Could not load ' + address + (why ? ': ' + why : ''), cause ? { cause } : undefined);
}

async function fetchOk(address) {
  let res;
  try {
    res = await fetch(address);
  } catch (err) {
    throw failed(address, '', err);
  }
  // fetch resolves on 404 and 500 alike: only a good status counts.
  if (!res.ok) throw failed(address, 'HTTP ' + res.status);
  return res;
}

async function fetchTexture(address, colorSpace) {
  const res = await fetchOk(address);
  let bmp;
  try {
    const blob = await res.blob();
    bmp = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch (err) {
    throw failed(address, '', err);
  }
  const tex = new Texture(bmp);
  tex.flipY = false; // texture v runs down the image, as the generator paints it
  tex.wrapS = tex.wrapT = RepeatWrapping;
  tex.anisotropy = 8;
  tex.colorSpace = colorSpace;
  tex.needsUpdate = true;
  return tex;
}

// Base64 text to bytes, length checked against what the file's counts promise.
function bytes(d, key, want, what) {
  if (typeof d[key] !== 'string') throw new Error(key + ' is missing');
  let bin;
  try {
    bin = atob(d[key]);
  } catch {
    throw new Error(key + ' is not base64');
  }
  if (bin.length !== want) throw new Error(`${key} holds ${bin.length} bytes, not ${want} for ${what}`);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

const whole = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;

// Checks a parsed model file and turns its arrays into a geometry and float clips.
// Throws a plain sentence naming the first fault.
export function decodeModel(d) {
  if (!d || typeof d !== 'object') throw new Error('not a model object');
  const n = d.count;
  if (!whole(n, 1, 1 << 24)) throw new Error('count is not a vertex count');
  if (!(Number.isFinite(d.scale) && d.scale > 0)) throw new Error('scale is not a positive number');
  const wide = d.wide === true;
  const vs = n + ' vertices';
  const p16 = new Int16Array(bytes(d, 'pos', n * 6, vs).buffer);
  const pos = new Float32Array(n * 3);
  const k = d.scale / 32767;
  for (let i = 0; i < pos.length; i++) pos[i] = p16[i] * k;
  const nor = new Int8Array(bytes(d, 'nor', n * 3, vs).buffer);
  const uv = new Uint16Array(bytes(d, 'uv', n * 4, vs).buffer);

  const idxText = typeof d.idx === 'string' ? d.idx : '';
  const idxLen = Math.floor((idxText.length * 3) / 4) - (idxText.endsWith('==') ? 2 : idxText.endsWith('=') ? 1 : 0);
  const isz = wide ? 4 : 2;
  if (idxLen % (isz * 3) !== 0) throw new Error('idx is not whole triangles');
  const ib = bytes(d, 'idx', idxLen, 'its own length');
  const idx = wide ? new Uint32Array(ib.buffer) : new Uint16Array(ib.buffer);
  for (let i = 0; i < idx.length; i++) {
    if (idx[i] >= n) throw new Error(`idx ${i} names vertex ${idx[i]} of ${n}`);
  }

  // Names come from the file: tables without a prototype, so no name reaches Object's own.
  const groups = Object.create(null);
  if (!d.groups || typeof d.groups !== 'object') throw new Error('groups is missing');
  for (const [name, r] of Object.entries(d.groups)) {
    if (!Array.isArray(r) || r.length !== 2 || !whole(r[0], 0, idx.length) || !whole(r[1], 0, idx.length - r[0])
      || r[0] % 3 || r[1] % 3) {
      throw new Error(`groups.${name} is not a range of whole triangles inside idx (${idx.length})`);
    }
    groups[name] = [r[0], r[1]];
  }

  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(pos, 3));
  g.setAttribute('normal', new BufferAttribute(nor, 3, true));
  g.setAttribute('uv', new BufferAttribute(uv, 2, true));
  g.setIndex(new BufferAttribute(idx, 1));

  const out = { scale: d.scale, count: n, groups, bones: null, clips: null, tail: null };
  if (d.bones !== undefined) decodeSkin(d, g, out, vs);
  if (d.tail !== undefined) {
    if (!Array.isArray(d.tail) || d.tail.length !== 16 || !d.tail.every(Number.isFinite)) {
      throw new Error('tail is not 16 numbers');
    }
    out.tail = d.tail.slice();
  }
  g.computeBoundingSphere();
  // Posed people reach beyond their rest pose: keep them from being culled.
  g.boundingSphere.radius *= 1.6;
  return { d: out, g };
}

function decodeSkin(d, g, out, vs) {
  if (!Array.isArray(d.bones) || d.bones.length < 1 || d.bones.length > 255) throw new Error('bones is not a list');
  const nb = d.bones.length;
  out.bones = d.bones.map((b, i) => {
    const ok = b && typeof b.n === 'string' && (i === 0 ? b.p === -1 : whole(b.p, 0, i - 1))
      && Array.isArray(b.at) && b.at.length === 3 && b.at.every(Number.isFinite);
    if (!ok) throw new Error(`bones ${i} is not a named bone after its parent with a rest position`);
    return { n: b.n, p: b.p, at: b.at.slice() };
  });
  const n = out.count;
  const joint = bytes(d, 'joint', n * 4, vs);
  const wb = bytes(d, 'weight', n * 4, vs);
  const weight = new Float32Array(n * 4);
  for (let v = 0; v < n; v++) {
    let sum = 0;
    for (let j = 0; j < 4; j++) {
      if (joint[v * 4 + j] >= nb) throw new Error(`joint of vertex ${v} names bone ${joint[v * 4 + j]} of ${nb}`);
      sum += wb[v * 4 + j];
    }
    // Stored bytes rarely add up to exactly 255: the skin needs a sum of 1.
    if (sum > 0) for (let j = 0; j < 4; j++) weight[v * 4 + j] = wb[v * 4 + j] / sum;
    else weight[v * 4] = 1;
  }
  g.setAttribute('skinIndex', new BufferAttribute(joint, 4));
  g.setAttribute('skinWeight', new BufferAttribute(weight, 4));

  out.clips = Object.create(null);
  if (!d.clips || typeof d.clips !== 'object') throw new Error('clips is missing');
  for (const [name, c] of Object.entries(d.clips)) {
    if (!c || !whole(c.n, 1, 4096) || !(Number.isFinite(c.dur) && c.dur > 0) || !Number.isFinite(c.speed)
      || !Array.isArray(c.y) || c.y.length !== c.n || !c.y.every(Number.isFinite)) {
      throw new Error(`clips.${name} is not a clip of frames, duration, speed and heights`);
    }
    const q16 = new Int16Array(bytes(d.clips[name], 'q', c.n * nb * 8, `clips.${name}`).buffer);
    const q = new Float32Array(q16.length);
    for (let i = 0; i < q.length; i += 4) {
      const x = q16[i], y = q16[i + 1], z = q16[i + 2], w = q16[i + 3];
      const len = Math.hypot(x, y, z, w);
      // Rounded to 16 bits a quaternion is no longer of unit length; slerp needs it.
      if (len > 0) { q[i] = x / len; q[i + 1] = y / len; q[i + 2] = z / len; q[i + 3] = w / len; }
      else q[i + 3] = 1;
    }
    out.clips[name] = { n: c.n, dur: c.dur, speed: c.speed, y: c.y.slice(), q };
  }
}

// Fetches a model and its three maps together and keeps it by name.
export function loadModel(name, dir = DIR) {
  if (kept.has(name)) return Promise.resolve(kept.get(name));
  if (!loading.has(name)) {
    const p = fetchModel(name, dir).finally(() => loading.delete(name));
    loading.set(name, p);
  }
  return loading.get(name);
}

async function fetchModel(name, dir) {
  const address = dir + name + '.json';
  const file = fetchOk(address).then(async (res) => {
    let d;
    try {
      d = await res.json();
    } catch (err) {
      throw failed(address, 'not JSON', err);
    }
    try {
      return decodeModel(d);
    } catch (err) {
      throw failed(address, err.message);
    }
  });
  const maps = MAPS.map(([, end, cs]) => fetchTexture(dir + name + end + '.jpg', cs));
  const all = await Promise.allSettled([file, ...maps]);
  const bad = all.find((r) => r.status === 'rejected');
  if (bad) {
    for (const r of all) if (r.status === 'fulfilled' && r.value && r.value.dispose) r.value.dispose();
    throw bad.reason;
  }
  const [{ d, g }, map, normalMap, orm] = all.map((r) => r.value);
  const rec = { d, g, tex: { map, normalMap, orm } };
  kept.set(name, rec);
  return rec;
}

export function model(name) {
  const m = kept.get(name);
  if (!m) throw new Error('The model ' + name + ' is not loaded');
  return m;
}

const FULL_SUN = { value: 1 };

// The model's own surface: every map of the file, roughness and metalness left to the maps.
export function baked(name, env, shade, overrides = {}) {
  const { tex } = model(name);
  const m = new MeshStandardMaterial({
    map: tex.map, normalMap: tex.normalMap,
    roughnessMap: tex.orm, metalnessMap: tex.orm, aoMap: tex.orm,
    roughness: 1, metalness: 1, envMap: env || null, envMapIntensity: 0.9,
    ...overrides,
  });
  return haze(m, null, shade || FULL_SUN);
}

// A geometry over the model's shared buffers with one draw group per part named in
// `mats` (part name -> material). A material used for several parts is listed once.
export function piece(name, mats) {
  const { d, g } = model(name);
  const geo = new BufferGeometry();
  for (const key of Object.keys(g.attributes)) geo.setAttribute(key, g.attributes[key]);
  geo.setIndex(g.index);
  geo.boundingSphere = g.boundingSphere;
  const list = [];
  for (const [part, mat] of Object.entries(mats)) {
    const r = d.groups[part];
    if (!r || !mat) continue;
    let i = list.indexOf(mat);
    if (i < 0) i = list.push(mat) - 1;
    geo.addGroup(r[0], r[1], i);
  }
  return [geo, list];
}
