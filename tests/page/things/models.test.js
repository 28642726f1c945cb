// The committed model files decode to the rig, poses and parts the game uses.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Matrix4, Vector3 } from 'three';
import { decodeModel } from '../../../page/scripts/things/assets.js';
import { KIT } from '../../../page/scripts/things/people.js';
import { PAGE } from './serve.js';

const read = (name) => JSON.parse(fs.readFileSync(path.join(PAGE, 'data/models', name + '.json'), 'utf8'));
const near = (a, b, eps, what) => assert.ok(Math.abs(a - b) <= eps, `${what}: ${a} is not within ${eps} of ${b}`);

const BONES = [
  ['hips', null], ['spine', 'hips'], ['chest', 'spine'], ['neck', 'chest'], ['head', 'neck'],
  ['clavL', 'chest'], ['armL', 'clavL'], ['foreL', 'armL'], ['handL', 'foreL'],
  ['thighL', 'hips'], ['shinL', 'thighL'], ['footL', 'shinL'], ['toeL', 'footL'],
  ['clavR', 'chest'], ['armR', 'clavR'], ['foreR', 'armR'], ['handR', 'foreR'],
  ['thighR', 'hips'], ['shinR', 'thighR'], ['footR', 'shinR'], ['toeR', 'footR'],
];
// name, frames, seconds per cycle, ground speed, root offset of a single-frame pose
const CLIPS = [
  ['run', 24, 0.733, 3.64], ['walk', 24, 0.8, 2.93], ['stand', 1, null, 0, 0], ['kneel', 1, null, 0, -0.2441],
  ['hang', 1, null, 0, 0], ['sit', 1, null, 0, 0], ['fall', 1, null, 0, -0.7967], ['wave', 1, null, 0, 0], ['guard', 1, null, 0, 0],
];

function checkParts(d, g, names) {
  assert.deepEqual(Object.keys(d.groups), names);
  let next = 0;
  for (const n of names) {
    const [first, count] = d.groups[n];
    assert.equal(first, next, `${n} follows the part before it`);
    assert.ok(count > 0 && count % 3 === 0, `${n} is whole triangles`);
    next = first + count;
  }
  assert.equal(next, g.index.count, 'the parts cover every index');
}

// Triangles wound against their vertex normals are culled from the side that
// should show: every part's faces must agree with its normals.
function checkWinding(d, g) {
  const p = g.attributes.position.array, n = g.attributes.normal.array, idx = g.index.array;
  for (const [part, [first, count]] of Object.entries(d.groups)) {
    let bad = 0;
    for (let t = first; t < first + count; t += 3) {
      const [a, b, c] = [idx[t] * 3, idx[t + 1] * 3, idx[t + 2] * 3];
      const e1 = [p[b] - p[a], p[b + 1] - p[a + 1], p[b + 2] - p[a + 2]];
      const e2 = [p[c] - p[a], p[c + 1] - p[a + 1], p[c + 2] - p[a + 2]];
      const f = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
      let dot = 0;
      for (const v of [a, b, c]) dot += f[0] * n[v] + f[1] * n[v + 1] + f[2] * n[v + 2];
      if (dot < 0) bad++;
    }
    assert.ok(bad / (count / 3) < 0.01, `${part}: ${bad} of ${count / 3} triangles face against their normals`);
  }
}

describe('the pilot model', () => {
  const file = read('pilot');
  const { d, g } = decodeModel(file);

  test('has the 21 named bones, chained, the hips 0.9467 m up', () => {
    assert.deepEqual(d.bones.map((b) => [b.n, b.p < 0 ? null : d.bones[b.p].n]), BONES);
    near(d.bones[0].at[1], 0.9467, 1e-6, 'hip height');
    // A person stands on the ground, about 1.8 m tall, facing -z with the left at -x.
    const y = g.attributes.position.array.filter((_, i) => i % 3 === 1);
    near(Math.min(...y), 0, 0.01, 'the soles');
    near(Math.max(...y), 1.83, 0.05, 'the helmet top');
    for (const [l, r] of [['armL', 'armR'], ['footL', 'footR']]) {
      const a = d.bones.find((b) => b.n === l).at, b = d.bones.find((b) => b.n === r).at;
      assert.ok(a[0] < 0 && b[0] === -a[0], `${l} on the left, mirrored by ${r}`);
    }
    assert.ok(d.bones.find((b) => b.n === 'toeL').at[2] < d.bones.find((b) => b.n === 'footL').at[2], 'toes point to -z');
  });

  test('has the nine poses with their frames, timing and root heights', () => {
    assert.deepEqual(Object.keys(d.clips).sort(), CLIPS.map((c) => c[0]).sort());
    for (const [name, n, dur, speed, y] of CLIPS) {
      const c = d.clips[name];
      assert.equal(c.n, n, name + ' frames');
      if (dur !== null) near(c.dur, dur, 1e-9, name + ' duration');
      near(c.speed, speed, 1e-9, name + ' speed');
      if (y !== undefined) near(c.y[0], y, 1e-9, name + ' root offset');
      assert.equal(c.q.length, n * 21 * 4);
      for (let i = 0; i < c.q.length; i += 4) near(Math.hypot(c.q[i], c.q[i + 1], c.q[i + 2], c.q[i + 3]), 1, 1e-6, name + ' quaternion');
    }
    // The cycles move: some bone turns between frames.
    for (const name of ['walk', 'run']) {
      const q = d.clips[name].q;
      assert.ok(q.slice(0, 84).some((v, i) => Math.abs(v - q[12 * 84 + i]) > 0.05), name + ' changes over its cycle');
    }
  });

  test('has the five parts of the kits, and every vertex skinned to a sum of 1', () => {
    checkParts(d, g, ['body', 'vest', 'gear', 'head', 'mask']);
    for (const kit of Object.values(KIT)) for (const part of kit) assert.ok(d.groups[part], part);
    const w = g.attributes.skinWeight.array, j = g.attributes.skinIndex.array;
    for (let v = 0; v < w.length; v += 4) {
      near(w[v] + w[v + 1] + w[v + 2] + w[v + 3], 1, 1e-6, 'weights of vertex ' + v / 4);
      for (let k = 0; k < 4; k++) assert.ok(j[v + k] < 21);
    }
    assert.equal(file.wide, false, '16-bit indices');
    assert.ok(Array.isArray(file.clips.walk.y) && typeof file.clips.walk.q === 'string');
  });

  test('faces its triangles the way its normals point', () => checkWinding(d, g));
});

describe('the helicopter model', () => {
  const file = read('heli');
  const { d, g } = decodeModel(file);

  test('has its five parts and no rig', () => {
    checkParts(d, g, ['body', 'hub', 'blade', 'glass', 'tail']);
    assert.equal(d.bones, null);
    assert.equal(d.clips, null);
    assert.equal(g.attributes.skinIndex, undefined);
  });

  test('faces its triangles the way its normals point', () => checkWinding(d, g));

  test('places the tail rotor right of the fin, its axis sideways and 19° up', () => {
    const m = new Matrix4().fromArray(d.tail);
    const at = new Vector3().setFromMatrixPosition(m);
    assert.deepEqual(at.toArray().map((v) => Math.round(v * 100) / 100), [0.3, 2.02, 9.72]);
    const axis = new Vector3(0, 1, 0).transformDirection(m);
    near(Math.atan2(axis.y, axis.x) * 180 / Math.PI, 19, 0.01, 'tilt');
    near(axis.z, 0, 1e-6, 'no fore or aft lean');
  });

  test('points its nose to -z with the tail boom behind, the blade along +x', () => {
    const p = g.attributes.position.array, { groups } = d;
    const span = (part, axis) => {
      let lo = Infinity, hi = -Infinity;
      const [first, count] = groups[part];
      for (let i = first; i < first + count; i++) {
        const v = p[g.index.array[i] * 3 + axis];
        lo = Math.min(lo, v); hi = Math.max(hi, v);
      }
      return [lo, hi];
    };
    const [front, back] = span('body', 2);
    assert.ok(front < -4 && back > 10, `body from ${front} to ${back}`);
    const [root, tip] = span('blade', 0);
    assert.ok(root > 0.3 && tip > 7.9 && tip < 8.2, `blade from ${root} to ${tip}`);
    const [tlo, thi] = span('tail', 0);
    assert.ok(tlo < -1.5 && thi > 1.5, 'the tail rotor spans its own centre');
  });
});
