// A rigged person of the sculpted pilot model that blends its recorded poses.
import { Bone, Color, Euler, Quaternion, Skeleton, SkinnedMesh } from 'three';
import { random } from '../core/math.js';
import { baked, model, piece } from './assets.js';

// What each kind of person wears: parts of the pilot model.
export const KIT = {
  pilot: ['body', 'vest', 'gear', 'head', 'mask'],
  crew: ['body', 'vest', 'head'],
  aircrew: ['body', 'vest', 'gear', 'head'],
};

// Which tint option colours which part; the other parts share one plain material.
const TINT = { body: 'suit', vest: 'vest', head: 'helmet' };

const _qa = new Quaternion();
const _qb = new Quaternion();
const _qe = new Quaternion();
const _eu = new Euler();

const clamp = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);

function tint(v) {
  if (!v) return null;
  if (Array.isArray(v)) return new Color().setRGB(+v[0], +v[1], +v[2]);
  return new Color(v);
}

export class Person {
  constructor(env, { kit = 'pilot', suit, vest, helmet, shade } = {}) {
    const { d } = model('pilot');
    for (const need of ['stand', 'walk', 'run']) {
      if (!d.clips[need]) throw new Error('The pilot model has no ' + need + ' pose');
    }
    const tints = { suit, vest, helmet };
    this.mats = [];
    let plain = null;
    const mats = {};
    for (const part of KIT[kit] || KIT.pilot) {
      const c = tint(tints[TINT[part]]);
      if (c) {
        mats[part] = baked('pilot', env, shade, { color: c });
        this.mats.push(mats[part]);
      } else {
        if (!plain) this.mats.push((plain = baked('pilot', env, shade)));
        mats[part] = plain;
      }
    }
    const [geo, list] = piece('pilot', mats);

    this.id = {};
    this.bones = d.bones.map((b, i) => {
      const bone = new Bone();
      bone.name = b.n;
      this.id[b.n] = i;
      return bone;
    });
    d.bones.forEach((b, i) => {
      const p = b.p >= 0 ? d.bones[b.p].at : [0, 0, 0];
      this.bones[i].position.set(b.at[0] - p[0], b.at[1] - p[1], b.at[2] - p[2]);
      if (b.p >= 0) this.bones[b.p].add(this.bones[i]);
    });
    this.mesh = new SkinnedMesh(geo, list);
    this.mesh.add(this.bones[0]);
    this.mesh.updateMatrixWorld(true);
    this.skeleton = new Skeleton(this.bones);
    this.mesh.bind(this.skeleton);
    // The enlarged shared sphere: three would otherwise measure every posed vertex.
    this.mesh.boundingSphere = geo.boundingSphere.clone();
    this.mesh.castShadow = this.mesh.receiveShadow = true;

    this.hip = d.bones[0].at[1];
    this.clips = d.clips;
    this.names = Object.keys(d.clips);
    this.want = {};
    for (const n of this.names) this.want[n] = 0;
    this.mix = {};
    this.ph = 0;
    this.seed = Math.min(9, Math.floor(random() * 10));
    this.t = undefined;
    this.chest = this.bones[this.id.chest] || null;
    this.head = this.bones[this.id.head] || null;
  }

  // Poses the person at clock t (seconds): a pose name, or "move" at a ground speed.
  play(name, t, speed = 0, rate = 9) {
    const first = this.t === undefined;
    if (!Number.isFinite(t)) t = first ? 0 : this.t;
    const dt = first ? 0 : clamp(t - this.t, 0, 0.1);
    this.t = t;
    if (!Number.isFinite(speed)) speed = 0;
    if (!Number.isFinite(rate) || rate < 0) rate = 9;
    const { clips, names, want, mix } = this;
    for (let i = 0; i < names.length; i++) want[names[i]] = 0;

    if (name === 'move') {
      const a = Math.abs(speed);
      const r = clamp((a - 2.6) / 1.2, 0, 1);
      const w = Math.min(1, a / 1.4);
      want.walk = (1 - r) * w;
      want.stand = (1 - r) * (1 - w);
      want.run = r;
      const cycle = clips.walk.dur + (clips.run.dur - clips.walk.dur) * r;
      const natural = clips.walk.speed + (clips.run.speed - clips.walk.speed) * r;
      if (a > 0.05) {
        const pace = Math.min(1.5, 0.45 + 0.55 * a / natural);
        this.ph += (dt / cycle) * pace * Math.sign(speed);
        this.ph -= Math.floor(this.ph);
      }
    } else {
      want[typeof name === 'string' && clips[name] ? name : 'stand'] = 1;
    }

    const k = first ? 1 : 1 - Math.exp(-rate * dt);
    for (let i = 0; i < names.length; i++) {
      const n = names[i];
      const had = mix[n] || 0;
      if (!had && !want[n]) continue;
      const v = had + (want[n] - had) * k;
      // A negligible pose leaves the mix unless it is wanted: then it is still rising
      // (a tiny step can leave it under the threshold for a while).
      if (v < 0.004 && want[n] < 0.004) delete mix[n];
      else mix[n] = v;
    }
    this.pose();
    this.breathe(t + 7 * this.seed);
  }

  // Each bone's rotation is the running blend of the poses in the mix.
  pose() {
    const { bones, clips, names, mix } = this;
    const nb = bones.length;
    let total = 0, y = 0;
    for (let i = 0; i < names.length; i++) {
      const w = mix[names[i]];
      if (!(w > 0)) continue;
      const c = clips[names[i]];
      const f = c.n > 1 ? this.ph * c.n : 0;
      const i0 = Math.floor(f) % c.n, i1 = (i0 + 1) % c.n, fr = f - Math.floor(f);
      total += w;
      const s = w / total;
      const q = c.q;
      for (let b = 0; b < nb; b++) {
        const o0 = (i0 * nb + b) * 4, o1 = (i1 * nb + b) * 4;
        _qa.set(q[o0], q[o0 + 1], q[o0 + 2], q[o0 + 3]);
        if (fr > 0) _qa.slerp(_qb.set(q[o1], q[o1 + 1], q[o1 + 2], q[o1 + 3]), fr);
        if (s === 1) bones[b].quaternion.copy(_qa);
        else bones[b].quaternion.slerp(_qa, s);
      }
      y += w * (c.y[i0] + (c.y[i1] - c.y[i0]) * fr);
    }
    if (total === 0) {
      for (let b = 0; b < nb; b++) bones[b].quaternion.identity();
      bones[0].position.y = this.hip;
    } else {
      bones[0].position.y = this.hip + y / total;
    }
  }

  breathe(s) {
    if (this.chest) {
      _qe.setFromEuler(_eu.set(0.012 * Math.sin(1.9 * s), 0.03 * Math.sin(0.31 * s), 0));
      this.chest.quaternion.multiply(_qe);
    }
    if (this.head) {
      _qe.setFromEuler(_eu.set(0.07 * Math.sin(0.53 * s), 0.28 * Math.sin(0.37 * s) + 0.08 * Math.sin(0.9 * s), 0));
      this.head.quaternion.multiply(_qe);
    }
  }

  // Frees what this person owns; the model's geometry buffers and maps stay shared.
  dispose() {
    this.mesh.removeFromParent();
    for (const m of this.mats) m.dispose();
    this.mats.length = 0;
    this.skeleton.dispose();
  }
}
