// The 68 paint schemes: the registry's table (sets, order, names, materials, glows),
// its checks of faulty records, the kit schemes on a recording context (the same calls
// every time, both views from one seed, markings where they must read, no mirrored
// text, no bad radius), painting over a scheme that throws, the fonts wait, and hostile
// squad presences' skin ids.
import test from 'node:test';
import assert from 'node:assert/strict';
import { SETS, SKINS, byId, load, faults, paintSkin, paintGlow, thumb, fonts, dice } from '../../../page/scripts/skins/index.js';
import { paintClassic } from '../../../page/scripts/skins/classic.js';
import { recorder } from './record.js';

// Set, then id and name, in menu order; then the material settings each record carries.
const TABLE = {
  Military: 'grey Air superiority|arctic Arctic splinter|black Black ops|desert Desert|woodland Woodland|digital Digital grey|dazzle Dazzle|carrier High-vis navy|warbird Warbird|jungle Jungle stripe|nightops Night camo',
  Anime: 'yuki Snow spirit|blaze Hot-blooded|manga Manga ink|magical Starlight heroine|mecha Mecha hero|neko Neko patrol|mahou Midnight witch',
  Punk: 'punk Loud and pink|acid Acid checker|skull Skull and spikes|tartan Safety-pin tartan|zine Ransom note|ska Two-tone|riot Riot spray',
  'Sci-fi': 'circuit Neon circuit|starship Starship hull|xeno Xeno|holo Hologram foil|nebula Deep space|cyber Street runner|reactor Reactor core',
  Fantasy: 'dragon Red dragon|frost Frost wyrm|runes Runeblade|phoenix Phoenix|griffin Griffin|grove Enchanted grove|lich Bone lord',
  Feminine: 'sakura Cherry blossom|rosegold Rose gold|lace Black lace|pearl Pearl butterfly|pinkcat Pink leopard|lavender Lavender field|ribbon Bows and hearts',
  Masculine: 'muscle Muscle stripes|carbon Carbon and red|leather Leather and brass|gunmetal Brushed gunmetal|plaid Buffalo plaid|bronze Spartan bronze',
  Steezy: 'sunset Sunset fade|chrome Liquid chrome|gold Gold and ink|retro Retro wave|tiedye Tie-dye|oilslick Oil slick|vapor Vapour grid|candy Candy flake',
  Wild: 'flame Hot rod flames|shark Shark|tiger Tiger|zebra Zebra|hornet Hornet|orca Orca|koi Koi pond|macaw Macaw',
};
const cc = (c, r) => ({ clearcoat: c, clearcoatRoughness: r });
const ir = (i, n, t) => ({ iridescence: i, iridescenceIOR: n, iridescenceThicknessRange: [t, t] });
// [rough, metal, clean, phys]; a scheme not listed is 0.48, 0.28, not clean, no phys.
const MATERIAL = {
  black: [0.62], carrier: [0.36, , 1], warbird: [0.66], nightops: [0.6],
  yuki: [0.34, , 1], blaze: [0.35, , 1], manga: [0.55, , 1], magical: [0.26, , 1, cc(1, 0.08)], mecha: [0.36, 0.3, 1], neko: [0.4, , 1], mahou: [0.3, , 1],
  punk: [0.5], acid: [0.4], skull: [0.5], tartan: [0.7], zine: [0.62], ska: [0.38, , 1], riot: [0.6],
  circuit: [0.3, , 1], starship: [0.5], xeno: [0.25, , 1, cc(1, 0.12)], holo: [0.12, 0.55, 1, ir(1, 2, 240)], nebula: [0.28, , 1], cyber: [0.3, 0.5, 1], reactor: [0.42, 0.7],
  dragon: [0.3, , 1, cc(0.8, 0.2)], frost: [0.16, , 1, cc(1, 0.05)], runes: [0.35, 0.8], phoenix: [0.36, , 1], griffin: [0.5, , 1], grove: [0.38, , 1], lich: [0.55],
  sakura: [0.3, , 1], rosegold: [0.2, 0.95, 1], lace: [0.35, , 1], pearl: [0.2, 0.25, 1, { ...cc(1, 0.05), ...ir(0.9, 1.6, 320) }], pinkcat: [0.36, , 1], lavender: [0.44, , 1], ribbon: [0.3, , 1],
  muscle: [0.16, , 1, cc(1, 0.04)], carbon: [0.24, 0.4, 1, cc(1, 0.06)], leather: [0.6], gunmetal: [0.3, 0.95, 1], plaid: [0.75], bronze: [0.34, 0.9],
  sunset: [0.3], chrome: [0.13, 1, 1], gold: [0.22, 0.75], retro: [0.32], tiedye: [0.5, , 1], oilslick: [0.1, 1, 1, { ...ir(1, 2.2, 270), ...cc(1, 0.03) }], vapor: [0.24, , 1], candy: [0.14, 0.8, 1, cc(1, 0.03)],
  flame: [0.2], shark: [0.38], tiger: [0.4], zebra: [0.42, , 1], hornet: [0.3, , 1], orca: [0.18, , 1, cc(1, 0.06)], koi: [0.24, , 1, cc(0.9, 0.05)], macaw: [0.4, , 1],
};
const GLOWS = ['mahou', 'circuit', 'starship', 'xeno', 'nebula', 'cyber', 'reactor', 'runes', 'phoenix', 'grove', 'lich', 'vapor'];
const BY_NIGHT_ONLY = ['phoenix'];

const KIT = SKINS.filter((s) => typeof s.draw === 'function');
const size = (side) => [2048, side ? 1024 : 2048];

// One view of a scheme on a recording context: its log as plain data.
function record(s, side, glow = false) {
  const [W, H] = size(side);
  const cv = recorder(W, H), x = cv.getContext('2d');
  if (glow) paintGlow(x, W, H, side, s); else paintSkin(x, W, H, side, s, dice(17));
  assert.equal(x.depth, 0, `${s.id}: the canvas is left as it was`);
  return x.log;
}
const plain = (log) => log.map((e) => [e.op, e.args.map((a) => (typeof a === 'object' && a ? '{}' : a)), e.pts, e.fillStyle && e.fillStyle.stops ? e.fillStyle.stops : e.fillStyle, e.strokeStyle, e.lineWidth, e.globalAlpha, e.font, e.m]);
const mirrored = (e) => e.m[0] * e.m[3] - e.m[1] * e.m[2] < 0;
const texts = (log) => log.filter((e) => e.op === 'fillText');
const silent = (f) => {
  const was = console.error, seen = [];
  console.error = (...a) => seen.push(a.join(' '));
  try { f(); } finally { console.error = was; }
  return seen;
};

test('the registry: 68 schemes by set in menu order, with their names, materials and glows', () => {
  assert.deepEqual(faults, [], 'no scheme file holds a faulty record');
  assert.equal(SKINS.length, 68);
  assert.deepEqual(SETS.map((set) => SKINS.filter((s) => s.set === set).length), [11, 7, 7, 7, 7, 7, 6, 8, 8]);
  const want = SETS.flatMap((set) => TABLE[set].split('|').map((e) => { const i = e.indexOf(' '); return [e.slice(0, i), e.slice(i + 1), set]; }));
  assert.deepEqual(SKINS.map((s) => [s.id, s.name, s.set]), want);
  for (const s of SKINS) {
    const [rough = 0.48, metal = 0.28, clean = 0, phys = null] = MATERIAL[s.id] || [];
    assert.deepEqual([s.rough, s.metal, !!s.clean, s.phys ?? null], [rough, metal, !!clean, phys], `${s.id}: its material`);
    assert.ok(s.sw.startsWith('linear-gradient(120deg,') && s.sw.endsWith(')'), `${s.id}: its swatch`);
  }
  assert.deepEqual(SKINS.filter((s) => typeof s.glow === 'function').map((s) => s.id).sort(), [...GLOWS].sort());
  assert.equal(KIT.length, 55);
  assert.equal(SKINS.filter((s) => Array.isArray(s.pal) || Array.isArray(s.fade)).length, 13);
  for (const id of ['foe', 'ace', 'nope', '__proto__', 'constructor', 42, null, undefined]) assert.equal(byId(id).id, 'grey', String(id));
});

test('loading refuses duplicates and records lacking a required field, holds materials, copies phys per read', () => {
  const ok = (id, more) => ({ id, name: id, set: 'Wild', sw: 'x', ...more });
  let got;
  const logged = silent(() => { got = load([[
    ok('a', { rough: 7, metal: -1 }), ok('a'), { id: 'b', set: 'Wild', sw: 'x' }, { name: 'c', set: 'Wild', sw: 'x' },
    ok('d', { sw: '' }), ok('e', { set: undefined }), null, 7,
    ok('f', { rough: NaN, phys: { clearcoat: 3, clearcoatRoughness: 0.1, iridescenceThicknessRange: [270, 270], color: 'red', iridescenceIOR: 9 } }),
    ok('g', { set: 'Nope' }),
  ]]); });
  assert.deepEqual(got.skins.map((s) => s.id), ['a', 'f'], 'sound records only; a set outside the list is left out');
  assert.equal(got.faults.length, 7, got.faults.join('\n'));
  for (const [i, re] of [[0, /^a: id is already used/], [1, /^b: name missing/], [2, /^\(no id\): id missing/], [3, /^d: sw missing/], [4, /^e: set missing/]]) assert.match(got.faults[i], re);
  assert.equal(logged.length, 1, 'the faults are written out once, together');
  const [a, f] = got.skins;
  assert.deepEqual([a.rough, a.metal, f.rough, f.metal], [1, 0, 0.48, 0.28]);
  assert.deepEqual(f.phys, { clearcoat: 1, clearcoatRoughness: 0.1, iridescenceIOR: 2.333, iridescenceThicknessRange: [270, 270] });
  const one = f.phys, two = f.phys;
  assert.notEqual(one, two);
  assert.notEqual(one.iridescenceThicknessRange, two.iridescenceThicknessRange);
  one.iridescenceThicknessRange[0] = 0;
  one.clearcoat = 0;
  assert.deepEqual(f.phys, two, 'a material that changes its options changes nobody else\'s');
  assert.ok(Object.isFrozen(a));
});

test('every kit scheme paints the same calls twice, in both views and its glow, and every radius is above 0', () => {
  for (const s of KIT) {
    for (const side of [0, 1]) {
      const views = [false, ...(s.glow ? [true] : [])];
      for (const glow of views) {
        const a = record(s, side, glow), b = record(s, side, glow);
        assert.ok(a.length > (glow ? 2 : 1), `${s.id} ${side}: paints something`);
        assert.deepEqual(plain(b), plain(a), `${s.id} side ${side}${glow ? ' glow' : ''}: the same calls`);
        for (const e of a) {
          if (e.op === 'arc') assert.ok(e.args[2] > 0, `${s.id} side ${side}: an arc of radius ${e.args[2]}`);
          for (const p of e.pts) assert.ok(Number.isFinite(p[0]) && Number.isFinite(p[1]), `${s.id}: a point ${p}`);
        }
      }
    }
  }
});

test('both views start from seed 77: the first random patch begins at the same u', () => {
  // Top view pixels to u across the jet, side view pixels to u along it.
  const uTop = (px) => ((px - 1024) * 14) / 2048, uSide = (px) => ((px - 0.48 * 2048) * 21) / 2048;
  for (const id of ['woodland', 'nightops']) {
    const [top, side] = [record(byId(id), 0), record(byId(id), 1)];
    const first = (log) => log.find((e) => e.op === 'fill').pts;
    const a = first(top).map((p) => uTop(p[0])), b = first(side).map((p) => uSide(p[0]));
    a.forEach((u, i) => assert.ok(Math.abs(u - b[i]) < 1e-6, `${id}: point ${i} at u ${u} and ${b[i]}`));
  }
  // A view painted after any other is the same as one painted first.
  const ref = plain(record(byId('circuit'), 1));
  record(byId('reactor'), 0);
  record(byId('circuit'), 0);
  assert.deepEqual(plain(record(byId('circuit'), 1)), ref);
});

test('markings that must read: "310" only on the right wing, the star only on the left, no text ever mirrored', () => {
  const top = record(byId('carrier'), 0);
  const num = texts(top).filter((e) => e.args[0] === '310');
  assert.equal(num.length, 1);
  assert.ok(num[0].pts[0][0] > 1024, 'the number at u > 0');
  const stars = top.filter((e) => e.op === 'fill' && e.pts.length === 12);
  assert.equal(stars.length, 2, 'a navy star with a yellow one inside');
  for (const e of stars) assert.ok(e.pts.every((p) => p[0] < 1024), 'the star at u < 0');
  assert.equal(texts(record(byId('carrier'), 1)).length, 0);
  const cases = [['mecha', ['07', '07']], ['muscle', ['9', '9']], ['zine', [...'CATCH', ...'ME', ...'IFYOU', ...'CAN']]];
  for (const [id, want] of cases) {
    const t = texts(record(byId(id), 0));
    assert.deepEqual(t.map((e) => e.args[0]).sort(), [...want].sort(), id);
    if (id !== 'zine') assert.ok(t[0].pts[0][0] > 1024 !== t[1].pts[0][0] > 1024, `${id}: one on each wing`);
  }
  const catchLetters = texts(record(byId('zine'), 0)).slice(0, 5);
  assert.equal(catchLetters.map((e) => e.args[0]).join(''), 'CATCH');
  assert.ok(catchLetters.every((e, i) => !i || e.pts[0][0] > catchLetters[i - 1].pts[0][0]), 'CATCH reads left to right');
  for (const s of KIT) for (const side of [0, 1]) for (const glow of s.glow ? [false, true] : [false]) {
    for (const e of record(s, side, glow)) if (e.op === 'fillText' || e.op === 'strokeText') assert.ok(!mirrored(e), `${s.id}: "${e.args[0]}" mirrored`);
  }
});

test('manga\'s halftone: radii 0 to 0.085 growing back from v -2 (top) and u -3 (side), none ahead', () => {
  for (const side of [0, 1]) {
    const dots = record(byId('manga'), side).filter((e) => e.op === 'arc' && e.fillStyle === '#16151a');
    assert.ok(dots.length > 2000, `${dots.length} dots`);
    for (const e of dots) {
      const [u, v, r] = e.args;
      const back = side ? u + 3 : v + 2;
      assert.ok(r > 0 && r <= 0.085 + 1e-12 && back > 0, `side ${side}: a dot of ${r} at ${u}, ${v}`);
      assert.ok(Math.abs(r - 0.085 * Math.min(1, back / 11)) < 1e-12);
    }
  }
});

test('digital\'s pixels sit on one 0.2 m grid: widths 0.2 to 0.8, heights 0.2 or 0.4', () => {
  const whole = (v) => Math.abs(v / 0.2 - Math.round(v / 0.2)) < 1e-9;
  for (const side of [0, 1]) {
    const px = record(byId('digital'), side).filter((e) => e.op === 'fillRect').slice(1);
    assert.equal(px.length, (60 + 70 + 44) * 16);
    for (const { args: [u, v, w, h] } of px) {
      assert.ok(whole(u) && whole(v) && whole(w) && whole(h), `${u}, ${v}, ${w} x ${h}`);
      assert.ok(w > 0.19 && w < 0.81 && (Math.abs(h - 0.2) < 1e-9 || Math.abs(h - 0.4) < 1e-9), `${w} x ${h}`);
    }
  }
});

test('glow schemes: those that glow by day lay their glow where the glow texture has it', () => {
  const paintOf = (c) => (c && c.stops ? c.stops : c);
  const shape = (e) => [e.op, e.pts, ...(e.op === 'stroke' ? [e.strokeStyle, e.lineWidth] : [paintOf(e.fillStyle)])];
  for (const id of GLOWS) {
    for (const side of [0, 1]) {
      const night = record(byId(id), side, true).slice(1).filter((e) => e.op === 'fill' || e.op === 'stroke' || e.op === 'fillText');
      const day = record(byId(id), side).filter((e) => e.op === 'fill' || e.op === 'stroke' || e.op === 'fillText');
      assert.ok(night.length > 0, `${id} side ${side}: something glows`);
      const tail = day.slice(-night.length);
      if (BY_NIGHT_ONLY.includes(id)) assert.notDeepEqual(tail.map(shape), night.map(shape), `${id}: glows by night only`);
      else assert.deepEqual(tail.map(shape), night.map(shape), `${id} side ${side}: the day paint ends with the glow, in the same places`);
    }
  }
});

test('a scheme whose drawing throws is painted grey and reported once; its glow is left black', () => {
  const bad = Object.freeze({
    id: 'fixture-broken', name: 'Broken', set: 'Wild', sw: 'x',
    draw(k) { k.fill('#ff0000'); k.at(1, 1, 0.3, 2, () => k.both(() => k.alpha(0.5, () => { throw new Error('no'); }))); },
    glow(k) { k.dot(0, 0, 1, '#fff'); throw new Error('dark'); },
  });
  const greyLog = (side) => {
    const [W, H] = size(side);
    const cv = recorder(W, H);
    paintClassic(cv.getContext('2d'), W, H, side, byId('grey'), dice(17));
    return plain(cv.getContext('2d').log);
  };
  const seen = silent(() => {
    for (let i = 0; i < 3; i++) {
      for (const side of [0, 1]) {
        const log = record(bad, side);
        assert.deepEqual(plain(log.slice(-greyLog(side).length)), greyLog(side), 'grey over whatever it drew');
        const night = record(bad, side, true);
        assert.equal(night.at(-1).op, 'fillRect');
        assert.equal(night.at(-1).fillStyle, '#000');
      }
    }
    const card = recorder(224, 144);
    thumb(card, bad);
    assert.equal(card.getContext('2d').depth, 0);
  });
  assert.equal(seen.length, 2, seen.join('\n'));
  assert.match(seen[0], /fixture-broken: its paint failed/);
  assert.match(seen[1], /fixture-broken: its glow failed/);
});

test('text waits for every font the schemes write with, the Japanese glyphs too, and never for ever', async () => {
  const asked = [];
  const doc = (load) => ({ fonts: { load: (f, t) => { asked.push([f, t]); return load(); }, ready: Promise.resolve() } });
  assert.equal(await fonts(doc(() => Promise.resolve([]))), true);
  assert.ok(asked.some(([f, t]) => /Noto Sans CJK JP|Yu Gothic/.test(f) && t.includes('夜行')), 'the street runner\'s glyphs');
  for (const word of ['310', 'HX-207', 'CATCH', 'LOUD', '07', '9', 'ゴ']) assert.ok(asked.some(([, t]) => t.includes(word)), word);
  assert.ok(asked.every(([f]) => /^\d{3} 100px /.test(f)));
  assert.equal(await fonts(doc(() => new Promise(() => {})), 50), false, 'a font that never comes is waited for 50 ms');
  assert.equal(await fonts(doc(() => { throw new Error('no'); })), true, 'a font that fails is not waited for');
  assert.equal(await fonts(null), false);
});

test('hostile squad presences wear grey and throw nothing: skin "__proto__", 10 kB, 42, null', async () => {
  const { sky, S, coop, W } = await import('../net/fixtures/coop.js');
  const { paint } = await import('../../../page/scripts/net/coop-hear.js');
  const { jet } = await import('../net/fixtures/coop.js');
  const s = await sky({ lead: false, mates: 2 });
  const evil = s.ids[1];
  const cases = [['__proto__', 'grey'], ['constructor', 'grey'], ['x'.repeat(10240), 'grey'], [42, 'grey'], [null, 'grey'], [{}, 'grey'],
    ['k'.repeat(25), 'grey'], ['tiger', 'tiger'], ['cyber', 'cyber']];
  for (const [k, want] of cases) {
    const what = typeof k === 'string' ? k.slice(0, 12) + ` (${k.length})` : String(k);
    assert.equal(paint(k), want, what);
    const errors = silent(() => assert.doesNotThrow(() => coop.onState(evil, { a: 1, n: 'Evil', k, ph: 'play', s: jet({ x: 1200 }) }), what));
    assert.deepEqual(errors, [], what);
    const p = S.planes.find((q) => q.id === evil);
    assert.ok(p, what);
    assert.equal(p.skin, want, `${what}: worn`);
    assert.equal(p.paint.id, want, `${what}: painted`);
    W.frame();
    // Gone to the lobby and back, so the next row builds its jet afresh.
    coop.onState(evil, { a: 1, n: 'Evil', ph: 'lobby' });
  }
});
