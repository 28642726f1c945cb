// The film director: plays a planned film (plain data: shots, trimmed moments, calls,
// blows) over the replay, which re-flies the recorded aircraft. On top it cuts to the
// editor's shot list, bends time around each hit, sits pilots in their seats, strikes
// the blows, mixes the sound, speaks the radio, keeps the music in step, and answers
// the viewer's keys. A film must never stop the game: anything that fails in it ends
// the film, and everything it changed (mix, look, dimming, light) goes back.
import { Vector3, Quaternion } from 'three';
import * as math from '../core/math.js';
import { S } from '../core/state.js';
import { Replay } from '../features/replay-director.js';
import { begin } from '../features/replay-fly.js';
import { prepare, ss } from '../features/replay-world.js';
import { NAMES } from '../features/replay-cameras.js';
import { SIZE } from '../render/gl.js';
import { PU } from '../render/post.js';
import { film as mix } from '../audio/audio.js';
import { norm, has, transmit } from '../audio/radio.js';
import { commsState } from '../audio/comms.js';
import { relight } from '../features/sky.js';
import { LOOKS, ORDER, lookOf } from './looks.js';
import { Seat, XRay, Jumper } from './cast.js';
import { draw, hide } from './titles.js';
import { Player } from './score.js';
import { bend, dice } from './story.js';
import { beatOf } from './story-lay.js';
import * as cams from './cams.js';
import { OWN, HAND } from './cams.js';
import * as blows from './blows.js';
import * as people from './people.js';

// The film's own cameras (any other name is one of the replay's), and the hand-held
// ones worked by an operator who lags and swings: the camera module keeps the lists.
export { OWN, HAND };

const KNOWN = new Set([...OWN, ...NAMES]);
const KILLS = new Set(['kill', 'lost', 'down']);
// The shots that look so close that any other jet near the lens would fill it.
const CLOSE = new Set(['xray', 'rip', 'canopy', 'engine', 'rack']);
const TIGHT = new Set(['rip', 'canopy', 'engine']);
const NEAR = 32;
const NO_ONE = -99;
const NAME = 24;
const TEXT = 300;
const SEED_STEP = 7919;
// A live moment's end, put out of reach, so nobody in it is treated as dead.
const OUT_OF_REACH = 100;
const MOST_BEATS = 64;
const FASTEST = 16;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const text = (v, n) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '').slice(0, n);
const fn = (o, name) => (o && typeof o[name] === 'function' ? o[name] : null);

// A film this page can play: version 1 with its lists.
export function playable(f) {
  return !!f && typeof f === 'object' && f.v === 1 && Array.isArray(f.shots) && Array.isArray(f.moments);
}

// A shot this page can play: its moment in range, a known camera, finite numbers for
// its start, beats and speed (no shot of the editor's is near these bounds; a stored
// one past them would hold the picture for hours).
function shotOk(s, n) {
  if (!s || typeof s !== 'object') return false;
  if (!Number.isInteger(s.m) || s.m < 0 || s.m >= n) return false;
  if (typeof s.n !== 'string' || !KNOWN.has(s.n)) return false;
  return fin(s.t) && fin(s.b) && s.b > 0 && s.b <= MOST_BEATS && fin(s.sp) && s.sp >= 0 && s.sp <= FASTEST;
}

// The canopy over a full pilot goes, so his face is seen.
function openUp(seat, p) { if (p && p.J && p.J.canopy) p.J.canopy.visible = false; }

export class Film extends Replay {
  // ctx: the replay's context plus film, kept, onLook and pool.
  constructor(ctx) {
    // The replay starts with no clips and no offsets; the film's first moment loads
    // when the film begins below.
    super([], null, ctx);
    const c = this.ctx;
    this.film = playable(c.film) ? c.film : null;
    this.kept = !!c.kept;
    this.onLook = typeof c.onLook === 'function' ? c.onLook : null;
    this.pool = c.pool instanceof Map ? c.pool : new Map();
    this.caption = '';
    this.shotI = -1;
    this.cur = null;
    this.mi = -1;
    this.mt = 0;                 // the loaded moment's own time
    this.live = false;
    this.beat = 60 / 84;
    this.time = 0;
    this.g = 0;
    this.blown = false;
    this.seats = new Map();
    this.xray = null;
    this.jump = null;
    this.out = null;
    this.man = null;
    this.mp = new Vector3();
    this.bits = [];
    this.punch = 0;
    this.shk = [];
    this.spoken = 0;
    this.saying = null;
    this.score = null;
    this.look = ORDER[0];
    this.L = LOOKS[this.look];
    this.op = { q: new Quaternion(), w: new Vector3(), tq: new Quaternion(), tw: new Vector3(), on: false };
    this.free = { on: false, d: 60, a: 0, e: 0.2, keys: null };
    this.held = false;
    this.helpT = 0;
    this.lv = new Vector3();
    this.dim = 1;
    this.started = false;
    this.loading = false;
    this.bad = false;
    this.badM = new Set();
    this.stopped = false;
    this.gone = false;
    this.firstStep = false;
    this.rf = false;
    this.frameI = 0;
    // Scratch records handed to the titles each frame.
    this.shown = { who: '', text: '', a: 0 };
    this.painted = { help: '', helpA: 0, call: null };
    // Whatever the camera, blows and people keep of their own is made here, once.
    for (const m of [cams, blows, people]) { const init = fn(m, 'init'); if (init) init(this); }
    try { this.nextClip(); } catch (err) { this.stop(err); }
  }

  // The replay keeps its frame cursor under the name the film gives its shot index:
  // while the replay's own code runs (re-flying, seeking, resetting) the name is the
  // cursor, everywhere else the index of the shot playing.
  get fi() { return this.rf ? this.frameI : this.shotI; }
  set fi(v) { if (this.rf) this.frameI = v; else this.shotI = v; }

  world(r) {
    const was = this.rf;
    this.rf = true;
    try { super.world(r); } finally { this.rf = was; }
  }

  seek(t) {
    const was = this.rf;
    this.rf = true;
    try { super.seek(t); } finally { this.rf = was; }
  }

  // The film begins (or begins again, from time 0, for a recording): no caption, the
  // counters back to the start, the music composing, the film's look and sound mix on,
  // the first shot. Asked for while a moment loads, it only marks that moment bad.
  nextClip() {
    if (this.film === undefined) return;
    if (this.loading) { this.bad = true; return; }
    this.caption = '';
    this.shotI = -1; this.cur = null; this.time = 0; this.g = 0;
    this.spoken = 0; this.saying = null; this.held = false; this.punch = 0; this.shk.length = 0;
    if (!this.film) { this.done = true; return; }
    const f = this.film;
    // The same beat the layout and the score were timed with.
    this.beat = beatOf(f);
    if (!this.started) {
      this.started = true;
      this.score = new Player(f);
      try {
        const p = this.score.compose();
        if (p && typeof p.catch === 'function') p.catch((err) => console.error('film score:', err));
      } catch (err) { console.error('film score:', err); }
      this.setLook(f.look);
      mix.on = true;
    } else if (this.score) this.score.seek(0);
    this.nextShot();
  }

  // The shot list is the film's: the replay writes none.
  script() { return []; }

  // Changes the look: its numbers for the picture and its light for the sky.
  setLook(id) {
    this.look = typeof id === 'string' && LOOKS[id] ? id : ORDER[0];
    this.L = lookOf(this.look);
    relight(this.L);
  }

  // Loads moment mi as the replay's one clip; false when it cannot be shown.
  load(mi) {
    const f = this.film, m = f.moments[mi];
    this.mi = mi;
    if (this.badM.has(mi)) return false;
    let ok = false;
    try { ok = this.loadOne(m); } catch (err) { console.error('film: a moment not loaded:', err); ok = false; }
    if (!ok) this.badM.add(mi);
    return ok;
  }

  loadOne(m) {
    if (!m || typeof m !== 'object' || !Array.isArray(m.f) || !fin(m.t)) return false;
    this.live = !KILLS.has(m.kind);
    const idOk = (v) => (typeof v === 'string' && v.length <= 40) || fin(v);
    const me = idOk(m.me) ? m.me : undefined;
    let vic = idOk(m.vic) && m.vic !== NO_ONE ? m.vic : me;
    const by = idOk(m.by) ? m.by : NO_ONE;
    const pr = prepare({ f: m.f, e: Array.isArray(m.e) ? m.e : [] });
    const F = pr.F;
    // A moment without any plane row is nothing to film.
    let first = null;
    for (let i = 0; i < F.length && !first; i++) if (F[i].p.length) first = F[i];
    if (!first) return false;
    if (this.live) {
      // Nobody is treated as dead in a moment without a kill.
      for (let i = 0; i < F.length; i++) { const p = F[i].p; for (let j = 0; j < p.length; j++) if (p[j][13] === -1) p[j][13] = 1; }
    }
    // The footage plays near the origin: the offsets are whole world tiles.
    let row = null;
    for (let i = 0; i < F.length && !row; i++) row = F[i].p.find((r) => r[0] === vic) || null;
    if (!row) { row = first.p[0]; vic = row[0]; }
    this.ox = Math.round(row[1] / SIZE) * SIZE;
    this.oz = Math.round(row[3] / SIZE) * SIZE;
    const t = this.live ? F[F.length - 1].t + OUT_OF_REACH : m.t;
    const c = {
      t, vic, by, how: this.live ? 'live' : typeof m.how === 'string' ? m.how : 'crash', kind: this.live ? 'live' : m.kind,
      f: m.f, e: m.e, arm: m.arm === undefined ? null : m.arm, mid: m.mid === undefined ? null : m.mid,
      dir: Array.isArray(m.dir) ? m.dir : null, score: 0,
    };
    this.mt = m.t;
    this.reel = [c]; this.prep = [pr]; this.casts = [null];
    this.n = 0; this.c = c;
    this.F = F; this.E = pr.E;
    this.rf = true; this.fi = 0; this.rf = false;
    this.kill = t; this.vic = vic;
    this.built = false;
    this.bad = false;
    this.loading = true;
    try { begin(this, c); } finally { this.loading = false; }
    this.caption = '';
    return !this.bad && !!this.V;
  }

  // The flight time of the shot playing at screen age g.
  src(g) {
    const s = this.cur;
    if (!s) return this.T;
    if (!fin(s.hit)) return s.t + g * s.sp;
    const off = fin(s.off) ? s.off : 0;
    return this.mt + off + bend(g - s.hit * this.beat, off > 0);
  }

  // The next playable shot: its moment loaded, the replay sought to its first flight
  // time, the cut flagged, the camera's fixed points planned with the film's own dice.
  nextShot() {
    if (this.loading || !this.film) return;
    this.clearCast();
    const f = this.film, shots = f.shots, n = f.moments.length;
    for (;;) {
      this.shotI++;
      if (this.shotI >= shots.length) { this.cur = null; this.done = true; return; }
      const s = shots[this.shotI];
      if (!shotOk(s, n)) continue;
      if (s.m !== this.mi || this.badM.has(s.m)) { if (!this.load(s.m)) continue; }
      this.cur = s;
      break;
    }
    const s = this.cur;
    this.showAll();
    this.g = 0; this.age = 0;
    this.blown = false;
    this.name = s.n;
    this.seek(this.src(0));
    this.cut = true;
    this.vis = 0; this.dof = 0; this.view.roll = 0;
    this.op.on = false;
    this.punch = 0;
    const V = this.V;
    if (V && V.J && V.J.root && V.J.root.visible) this.lv.copy(V.pos);
    // The replay's planner reads the shot's window relative to the kill; a live
    // moment's reference is the middle of the shot.
    const d = this.dur(s), from = this.src(0), to = this.src(d);
    const kill = this.kill;
    if (this.live) this.kill = (from + to) / 2;
    this.shot = [s.n, from - this.kill, to - this.kill];
    const prev = typeof math.getRandom === 'function' ? math.getRandom() : undefined;
    const seed = fin(f.seed) ? f.seed : 0;
    math.setRandom(dice(seed + SEED_STEP * this.shotI));
    try { this.plan(s.n === 'afar' ? 'tele' : s.n); } finally {
      math.setRandom(prev);
      this.kill = kill;
      this.shot[1] = from - kill; this.shot[2] = to - kill;
    }
    const A = this.subject();
    // The close-ups need the full pilot: in the subject for the helmet, the victim else.
    if (s.n === 'helmet') this.seat(A);
    else if (s.n === 'rack' || s.n === 'canopy') this.seat(V);
    if (s.n === 'xray' && V) { this.seat(V); this.xray = new XRay(V); }
    else if (s.n === 'claim' && A && A.J && A.J.pilot) A.J.pilot.visible = true;
    else if (s.n === 'throw') this.out = A;
    else if (s.n === 'chute' && A) {
      const shown = A.J && A.J.root && A.J.root.visible;
      this.jump = new Jumper(shown ? A.pos : this.lv, A.vel, A.u, !!A.foe);
    }
  }

  // The full pilot of plane p, sat in it on first asking.
  seat(p) {
    if (!p) return null;
    let s = this.seats.get(p);
    if (!s) { s = new Seat(p); this.seats.set(p, s); }
    return s;
  }

  // Between cuts: the people and torn-off parts go, every live aircraft is kept whole
  // in the pool, then the replay's own reset.
  reset() {
    this.clearCast();
    this.clearBits();
    for (let i = 0; i < this.planes.length; i++) {
      const p = this.planes[i];
      if (p.alive) this.pool.set(p.id, p);
    }
    const was = this.rf;
    this.rf = true;
    try { super.reset(); } finally { this.rf = was; }
  }

  impact() { const f = fn(blows, 'impact'); if (f) f(this); else super.impact(); }

  spray(point, n, speed, heat, life, width) { const f = fn(blows, 'spray'); if (f) f(this, point, n, speed, heat, life, width); }

  blow(lv) { const f = fn(blows, 'blow'); if (f) f(this, lv); }

  // One frame: dt screen seconds → the recorded time flown. Any fault ends the film.
  step(dt) {
    if (this.done) return 0;
    try {
      if (this.firstStep) this.cut = false; else this.firstStep = true;
      const d = fin(dt) ? math.clamp(dt, 0, 0.25) : 0;
      if (this.held) {
        this.camera(d);
        this.sound(true, d);
        return 0;
      }
      this.time += d;
      this.g += d;
      let s = this.cur;
      if (s && this.g >= this.dur(s)) {
        const over = this.g - this.dur(s);
        this.nextShot();
        if (this.done) { if (this.score) this.score.fade(0.5); return 0; }
        s = this.cur;
        this.g = over;
      }
      if (!s) { this.done = true; return 0; }
      this.age = this.g;
      this.run = this.time;
      const r = Math.max(0, this.src(this.g) - this.T);
      this.world(r);
      const V = this.V;
      if (V && V.J && V.J.root && V.J.root.visible) this.lv.copy(V.pos);
      // The canopies of the full pilots go where his face has to be seen.
      const open = !!s.fear || s.n === 'canopy';
      if (open) this.seats.forEach(openUp);
      const at = (fin(s.hit) ? s.hit : fin(s.bb) ? s.bb : 0) * this.beat;
      if (fin(s.lv) && !this.blown && this.g >= at) { this.blown = true; this.blow(s.lv); }
      const shakes = fn(blows, 'shakes');
      if (shakes) shakes(this, d);
      this.roll_(r);
      this.outside();
      this.act(d);
      this.camera(d);
      if (CLOSE.has(s.n)) this.clearLens();
      this.sound(false, d);
      this.shake *= Math.exp(-3 * d);
      this.punch *= Math.exp(-5 * d);
      return r;
    } catch (err) {
      this.stop(err);
      return 0;
    }
  }

  // The torn-off parts fly on for r recorded seconds (they keep the footage's slow motion).
  roll_(r) { const f = fn(blows, 'fly'); if (f) f(this, r); }

  // The man outside an aircraft, where the footage has one.
  outside() { const f = fn(people, 'outside'); if (f) f(this); }

  // The pilots look about, the throw, the see-through airframe and the leaving pilot.
  act(dt) { const f = fn(people, 'act'); if (f) f(this, dt); }

  // The world's loudness, filter and breathing into the film mix, the music in step
  // with the screen time, the radio calls whose time has come.
  sound(paused, dt) {
    const s = this.cur, n = s ? s.n : '';
    let world = 0.8, tone = 19000, breath = 0;
    if (paused) { world = 0; breath = 0; }
    else if (n === 'helmet') { world = 0.4; tone = 700; breath = s.fear ? 1.5 : 1; }
    else if (s && s.hold && fin(s.hit) && this.g < s.hit * this.beat && this.g >= (s.hit - 2.2) * this.beat) {
      world = 0; breath = n === 'xray' ? 0.7 : 0;
    } else {
      if (s && s.act === 'hit') world = 1;
      if (TIGHT.has(n)) tone = 6500;
      if (s && (s.act === 'after' || s.act === 'end')) world = 0.42;
    }
    mix.on = true;
    mix.world = world; mix.tone = tone; mix.breath = breath;
    const doc = globalThis.document;
    const hidden = !!doc && doc.visibilityState === 'hidden';
    if (this.score) this.score.play(this.time, !paused && !hidden, dt);
    if (paused) return;
    const calls = Array.isArray(this.film.calls) ? this.film.calls : null;
    while (calls && this.spoken < calls.length) {
      const c = calls[this.spoken];
      if (c && fin(c.at) && c.at > this.time) break;
      this.spoken++;
      if (c && fin(c.at)) this.speak(c);
    }
  }

  // Radio call c spoken now: its recorded phrases when there are any, else read.
  speak(c) {
    const who = text(c.who, NAME), words = text(c.text, TEXT);
    const voice = text(c.voice, NAME) || who;
    const say = text(c.say, TEXT) || words;
    const keys = [];
    for (const phrase of say.split('|')) {
      if (!phrase.trim()) continue;
      const k = norm(voice, phrase);
      if (has(k)) keys.push(k);
    }
    let len = 0;
    if (keys.length) {
      let on = true;
      try { on = commsState().voice !== false; } catch { on = true; }
      if (on) { const l = transmit(voice, keys, { q: 0.9 }); len = fin(l) && l > 0 ? l : 0; }
    }
    this.saying = { who, text: words, at: this.time, end: this.time + (len > 0 ? len : 1.2 + 0.05 * words.length) };
  }

  camera(dt) { const f = fn(cams, 'camera'); if (f) f(this, dt); else super.camera(dt); }

  finish() { const f = fn(cams, 'finish'); if (f) f(this); }

  orbit(dt) { const f = fn(cams, 'orbit'); if (f) f(this, dt); }

  toggleFree(on) { const f = fn(cams, 'toggleFree'); if (f) f(this, on); else this.free.on = !!on; }

  // The letterbox, as a fraction of the picture's height, top and bottom.
  get bar() {
    const cam = this.ctx && this.ctx.cam;
    let asp = cam && fin(cam.aspect) && cam.aspect > 0 ? cam.aspect : 0;
    if (!asp && fin(S.W) && fin(S.H) && S.H > 0) asp = S.W / S.H;
    if (!asp) asp = 16 / 9;
    const shape = this.L && fin(this.L.bar) && this.L.bar > 0 ? this.L.bar : 2.2;
    return Math.max(0, (1 - asp / shape) / 2);
  }

  // The viewer's keys pressed this frame.
  keys(hit) {
    if (this.done || !hit) return;
    try {
      let any = false;
      for (const k in hit) if (hit[k]) { any = true; break; }
      if (!any) return;
      this.helpT = this.time + 3;
      if (hit.KeyL || hit.KeyE) {
        const i = ORDER.indexOf(this.look);
        this.setLook(ORDER[(i + 1) % ORDER.length]);
        if (this.onLook) { try { this.onLook(this); } catch (err) { console.error(err); } }
      }
      if (hit.KeyC || hit.KeyV) this.toggleFree(!this.free.on);
      if (this.kept) {
        if (hit.Space) this.held = !this.held;
        if (hit.Escape || hit.KeyP || hit.KeyF) this.end();
      } else if (hit.Space || hit.Enter || hit.Escape || hit.KeyP) this.end();
    } catch (err) { this.stop(err); }
  }

  // The viewer ends the film: done, the music fading out.
  end() {
    this.done = true;
    if (this.score) this.score.fade(0.4);
  }

  // Just before the frame is drawn: the look to the picture, the dimming, the fades,
  // the titles with the help line and the call on screen.
  paint(help) {
    if (this.gone) return;
    try {
      const L = this.L, s = this.cur;
      PU.uLk.value = 1;
      PU.uLA.value.set(L.sat, L.con, L.grain, L.hal);
      PU.uLB.value.set(L.lo[0], L.lo[1], L.lo[2]);
      PU.uLC.value.set(L.hi[0], L.hi[1], L.hi[2]);
      PU.uLD.value.set(L.lift, L.vig, L.weave, L.flare);
      const n = s ? s.n : '';
      this.dim = n === 'xray' && this.xray ? 0.16 : n === 'sun' ? 0.42 : 1;
      PU.uDim.value = this.dim;
      const len = fin(this.film.len) && this.film.len > 0 ? this.film.len : this.time + 10;
      PU.uCut.value = Math.min(ss(0, 1.3, this.time), ss(0, 1.1, len - this.time));
      const h = typeof help === 'string' ? help : '';
      const helpA = !h ? 0 : this.held ? 1 : math.clamp((this.helpT - this.time) / 0.6, 0, 1);
      const c = this.saying;
      let call = null;
      if (c && this.time < c.end) {
        this.shown.who = c.who; this.shown.text = c.text;
        this.shown.a = Math.min(ss(c.at, c.at + 0.2, this.time), 1 - ss(c.end - 0.25, c.end, this.time));
        call = this.shown;
      }
      this.painted.help = h; this.painted.helpA = helpA; this.painted.call = call;
      draw(this, this.time, this.painted);
    } catch (err) { this.stop(err); }
  }

  // Everything the film made or changed, freed or put back; once.
  dispose() {
    if (this.gone) return;
    this.gone = true;
    const safe = (f) => { try { f(); } catch (err) { console.error(err); } };
    safe(() => { const f = fn(people, 'drop'); if (f) f(this); else this.dropMan(); });
    safe(() => { if (this.free.on) this.toggleFree(false); });
    safe(() => { if (this.score) { this.score.fade(0.2); this.score.dispose(); } });
    safe(() => this.clearCast());
    safe(() => this.clearBits());
    const mine = new Set(this.planes);
    safe(() => super.dispose());
    for (const p of this.pool.values()) if (!mine.has(p)) safe(() => p.dispose());
    this.pool.clear();
    mix.on = false; mix.world = 1; mix.tone = 20000; mix.breath = 0;
    PU.uLk.value = 0; PU.uDim.value = 1; PU.uCut.value = 1;
    safe(() => relight(null));
    safe(() => hide());
    this.done = true;
  }

  // ---- helpers ----

  // Ends the film after a fault, logged once; the game goes on.
  stop(err) {
    if (!this.stopped) { this.stopped = true; console.error('film stopped:', err); }
    try { this.dispose(); } catch (e) { console.error(e); }
    this.done = true;
  }

  // A shot's screen length.
  dur(s) { return s.b * this.beat; }

  // The plane the shot is about: its subject, else the victim.
  subject() {
    const s = this.cur;
    const A = s && s.id !== undefined ? this.a.get(s.id) : null;
    return A || this.V;
  }

  // What the last shot hid comes back at the cut: canopies and cockpit figures.
  showAll() {
    for (let i = 0; i < this.planes.length; i++) {
      const J = this.planes[i].J;
      if (!J) continue;
      if (J.canopy) J.canopy.visible = true;
      if (J.pilot) J.pilot.visible = true;
    }
    this.out = null;
    const f = fn(people, 'cut');
    if (f) f(this);
  }

  // Every other aircraft within 32 m of the lens, hidden with its flames.
  clearLens() {
    const cam = this.ctx.cam;
    if (!cam) return;
    const c = cam.position, V = this.V;
    for (let i = 0; i < this.planes.length; i++) {
      const p = this.planes[i];
      if (p === V || !p.J || !p.J.root || !p.J.root.visible) continue;
      if (p.pos.distanceToSquared(c) < NEAR * NEAR) {
        p.J.root.visible = false;
        if (p.pl) for (let j = 0; j < p.pl.length; j++) p.pl[j].visible = false;
      }
    }
  }

  // The see-through airframe, the leaving pilot and every full pilot removed.
  clearCast() {
    if (this.xray) { this.xray.dispose(); this.xray = null; }
    if (this.jump) { this.jump.dispose(); this.jump = null; }
    for (const s of this.seats.values()) s.dispose();
    this.seats.clear();
  }

  clearBits() {
    const f = fn(blows, 'mend');
    if (f) { f(this); return; }
    for (const b of this.bits) { const o = b && (b.o || b.mesh); if (o && o.parent) o.parent.remove(o); }
    this.bits.length = 0;
  }

  dropMan() {
    const o = this.man && (this.man.root || this.man);
    if (o && o.parent) o.parent.remove(o);
    this.man = null;
  }
}

