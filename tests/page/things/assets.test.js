// The model loader: checked arrays, normalised skin and clips, honest failures,
// and the material and part pieces made from a loaded model.
import { describe, test, before } from 'node:test';
import assert from 'node:assert/strict';
import { Color, MeshStandardMaterial, RepeatWrapping, SRGBColorSpace, NoColorSpace } from 'three';
import { decodeModel, loadModel, model, baked, piece } from '../../../page/scripts/things/assets.js';
import { servePage } from './serve.js';

const b64 = (ta) => Buffer.from(ta.buffer, ta.byteOffset, ta.byteLength).toString('base64');

// Four vertices, two triangles, two bones, one two-frame pose: the smallest whole model.
function tiny(over = {}) {
  const q = new Int16Array([0, 0, 0, 32767, 0, 0, 0, 32767, 0, 0, 0, 32767, 0, 0, 0, 32767]);
  return {
    scale: 2, count: 4,
    pos: b64(new Int16Array([0, 0, 0, 32767, 0, 0, 0, 32767, 0, 32767, 32767, 0])),
    nor: b64(new Int8Array([0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127])),
    uv: b64(new Uint16Array([0, 0, 65535, 0, 0, 65535, 65535, 65535])),
    idx: b64(new Uint16Array([0, 1, 2, 1, 3, 2])), wide: false,
    groups: { a: [0, 3], b: [3, 3] },
    joint: b64(new Uint8Array([0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0])),
    weight: b64(new Uint8Array([255, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0, 250, 0, 0, 0])),
    bones: [{ n: 'root', p: -1, at: [0, 1, 0] }, { n: 'tip', p: 0, at: [0, 2, 0] }],
    clips: { stand: { n: 2, dur: 1, speed: 0, y: [0, 0.1], q: b64(q) } },
    ...over,
  };
}

describe('decoding a model file', () => {
  test('scales positions, normalises skin weights, quaternions and attributes', () => {
    const raw = tiny();
    // A rounded quaternion twice too long must come back of unit length.
    raw.clips.stand.q = b64(new Int16Array([0, 0, 16000, 16000, 0, 0, 0, 32767, 0, 0, 0, 0, 0, 0, 0, 32767]));
    const { d, g } = decodeModel(raw);
    assert.deepEqual(Array.from(g.attributes.position.array.slice(3, 6)), [2, 0, 0]);
    assert.equal(g.attributes.normal.normalized, true);
    assert.equal(g.attributes.uv.normalized, true);
    const w = Array.from(g.attributes.skinWeight.array);
    // 255 -> 1; 100 + 100 -> halves; nothing at all -> the first bone whole.
    assert.deepEqual(w, [1, 0, 0, 0, 0.5, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]);
    const q = d.clips.stand.q;
    assert.deepEqual(Array.from(q.slice(0, 4)).map((v) => Math.round(v * 1e6) / 1e6), [0, 0, 0.707107, 0.707107]);
    // An all-zero quaternion is no rotation rather than NaN.
    assert.deepEqual(Array.from(q.slice(8, 12)), [0, 0, 0, 1]);
    assert.ok(g.boundingSphere.radius > 1.6 * Math.SQRT2 * 0.99, 'the sphere is enlarged for posed people');
  });

  test('keeps part and pose names from the file as plain names', () => {
    const raw = JSON.parse(JSON.stringify(tiny()).replace('"stand"', '"__proto__"').replace('"a":', '"constructor":'));
    const { d } = decodeModel(raw);
    assert.deepEqual(Object.keys(d.clips), ['__proto__']);
    assert.deepEqual(Object.keys(d.groups), ['constructor', 'b']);
    assert.equal(d.clips.toString, undefined);
  });

  test('reads 32-bit indices when the file says so', () => {
    const { g } = decodeModel(tiny({ wide: true, idx: b64(new Uint32Array([0, 1, 2, 1, 3, 2])) }));
    assert.ok(g.index.array instanceof Uint32Array);
    assert.equal(g.index.count, 6);
  });

  // Each case breaks one thing; the error names it.
  const bad = [
    ['a vertex count that is not one', { count: 0 }, /count/],
    ['a scale that is not positive', { scale: -1 }, /scale/],
    ['positions short of the count', { pos: b64(new Int16Array(9)) }, /pos holds 18 bytes, not 24/],
    ['normals that are not base64', { nor: '@@@@' }, /nor/],
    ['uvs of the wrong length', { uv: b64(new Uint16Array(6)) }, /uv holds/],
    ['indices that are not whole triangles', { idx: b64(new Uint16Array([0, 1, 2, 3])) }, /whole triangles/],
    ['an index past the last vertex', { idx: b64(new Uint16Array([0, 1, 4, 1, 3, 2])) }, /names vertex 4 of 4/],
    ['a part running past the indices', { groups: { a: [3, 6] } }, /groups\.a/],
    ['a part starting inside a triangle', { groups: { a: [1, 3] } }, /groups\.a/],
    ['a part that is not a range', { groups: { a: 'all' } }, /groups\.a/],
    ['a joint naming a bone that is not there', { joint: b64(new Uint8Array([0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0])) }, /bone 2 of 2/],
    ['weights short of the count', { weight: b64(new Uint8Array(8)) }, /weight holds/],
    ['a bone whose parent comes after it', { bones: [{ n: 'root', p: -1, at: [0, 0, 0] }, { n: 'tip', p: 1, at: [0, 1, 0] }] }, /bones 1/],
    ['a pose short of frames', { clips: { stand: { n: 3, dur: 1, speed: 0, y: [0, 0, 0], q: b64(new Int16Array(16)) } } }, /clips\.stand/],
    ['a pose with heights for other frames', { clips: { stand: { n: 2, dur: 1, speed: 0, y: [0], q: b64(new Int16Array(16)) } } }, /clips\.stand/],
    ['a tail placement of 12 numbers', { tail: new Array(12).fill(0) }, /tail/],
  ];
  for (const [what, over, message] of bad) {
    test('refuses ' + what, () => assert.throws(() => decodeModel(tiny(over)), message));
  }
});

describe('loading models', () => {
  test('a missing texture rejects with its address', async () => {
    servePage({ status: { 'data/models/pilot_n.jpg': 404 } });
    await assert.rejects(loadModel('pilot'), (err) => err.message.startsWith('Could not load data/models/pilot_n.jpg'));
    assert.throws(() => model('pilot'), /not loaded/);
  });

  const failing = [
    ['a model file answering 404', { status: { 'data/models/heli.json': 404 } }, 'data/models/heli.json'],
    ['a model file that is not JSON', { body: { 'data/models/heli.json': 'not json' } }, 'data/models/heli.json'],
    ['a model file with a broken array', { body: { 'data/models/heli.json': JSON.stringify(tiny({ count: 9 })) } }, 'data/models/heli.json'],
    ['a colour map that is not an image', { body: { 'data/models/heli_c.jpg': 'GIF89a' } }, 'data/models/heli_c.jpg'],
  ];
  for (const [what, serve, address] of failing) {
    test(what + ' rejects with its address', async () => {
      servePage(serve);
      await assert.rejects(loadModel('heli'), (err) => {
        assert.ok(err.message.startsWith('Could not load ' + address), err.message);
        return true;
      });
    });
  }

  test('loads once, keeps the record and makes repeating maps of the right colour spaces', async () => {
    const asked = servePage();
    const [a, b] = await Promise.all([loadModel('heli'), loadModel('heli')]);
    assert.equal(a, b);
    assert.equal(asked.length, 4, 'one fetch for the file and each map');
    assert.equal(model('heli'), a);
    assert.equal(a.tex.map.colorSpace, SRGBColorSpace);
    assert.equal(a.tex.normalMap.colorSpace, NoColorSpace);
    assert.equal(a.tex.orm.colorSpace, NoColorSpace);
    for (const t of Object.values(a.tex)) {
      assert.equal(t.wrapS, RepeatWrapping);
      assert.equal(t.anisotropy, 8);
    }
    await loadModel('heli');
    assert.equal(asked.length, 4, 'a kept model is not fetched again');
  });
});

describe('materials and pieces of a loaded model', () => {
  before(async () => { servePage(); await loadModel('heli'); });

  test('baked uses every map, leaves roughness and metalness to them and takes a tint', () => {
    const env = { isTexture: true };
    const m = baked('heli', env, null, { color: new Color(2, 1, 0.5) });
    assert.ok(m instanceof MeshStandardMaterial);
    const { tex } = model('heli');
    assert.equal(m.map, tex.map);
    assert.equal(m.normalMap, tex.normalMap);
    assert.equal(m.roughnessMap, tex.orm);
    assert.equal(m.metalnessMap, tex.orm);
    assert.equal(m.aoMap, tex.orm);
    assert.deepEqual([m.roughness, m.metalness, m.envMapIntensity], [1, 1, 0.9]);
    assert.equal(m.envMap, env);
    assert.deepEqual(m.color.toArray(), [2, 1, 0.5]);
  });

  test('piece shares the buffers and draws the named parts, each material listed once', () => {
    const { d, g } = model('heli');
    const a = baked('heli'), b = baked('heli');
    const [geo, mats] = piece('heli', { body: a, hub: a, glass: b, nothing: b });
    assert.deepEqual(mats, [a, b]);
    assert.equal(geo.attributes.position, g.attributes.position);
    assert.equal(geo.index, g.index);
    assert.equal(geo.boundingSphere, g.boundingSphere);
    assert.deepEqual(geo.groups, [
      { start: d.groups.body[0], count: d.groups.body[1], materialIndex: 0 },
      { start: d.groups.hub[0], count: d.groups.hub[1], materialIndex: 0 },
      { start: d.groups.glass[0], count: d.groups.glass[1], materialIndex: 1 },
    ]);
  });
});
