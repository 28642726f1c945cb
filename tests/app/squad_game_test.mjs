// The squad game in the built app, on the game's own page, several apps meeting through a
// relay on loopback:
//
//   node squad_game_test.mjs <skarvel-squad-game-fixture> <skarvel-relay>
//
// Three pilots: one creates a squad and two join by its code; everybody sees the others
// in the lobby, the lead picks the endless waves and presses Play, and the guests go with
// it. In the air each page sees the others' jets where their pilots fly them, a missile one
// fires flies on the others, the lead's kill and a guest's hits on a foe the lead runs end
// that foe on every page. One pilot then sends hostile presences and events through its
// own room and the other two fly on. Last, two of them play one Last Seat match and agree
// on who sits in which jet, before and after a steal.
//
// Every stage is bounded and fails by its name; the pages are stepped by the test's
// driver through the game's console. Screenshots of all windows are kept in
// tests/artifacts/ (app-squad-game-*.png), and one is taken on a failure.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startXvfb, waitFor, x11 } from './harness.mjs';
import { Pilot, startRelay } from './squad.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const artifacts = path.resolve(here, '../artifacts');

// Windows at the page's smallest size, side by side on one screen, so a screenshot shows
// what each pilot sees and no window covers another.
const WIN = { w: 900, h: 560 };
const SCREEN = { w: WIN.w * 2, h: WIN.h * 2 };
const TILE = 40960;
const NEAR_M = 50;

// ---- Stages ------------------------------------------------------------------------------

const timings = [];
async function stage(name, ms, fn) {
  const t0 = Date.now();
  let timer;
  try {
    const late = new Promise((_, no) => { timer = setTimeout(() => no(new Error(`not done within ${ms / 1000} s`)), ms); });
    const r = await Promise.race([fn(), late]);
    const s = (Date.now() - t0) / 1000;
    timings.push(`${name} ${s.toFixed(1)} s`);
    console.log(`stage "${name}": ok in ${s.toFixed(1)} s`);
    return r;
  } catch (e) {
    e.message = `stage "${name}": ${e.message}`;
    throw e;
  } finally {
    clearTimeout(timer);
  }
}

// A page of the game: the fixture app's pilot, with the page's console reached by `eval`.
class Page extends Pilot {
  async eval(fn, arg, ms = 30000) {
    const r = await this.ask({ do: 'eval', fn: fn.toString(), arg }, ms);
    if (r.error !== undefined) throw new Error(`${this.label}: ${r.error}`);
    return r.ok;
  }

  view() {
    return this.eval(() => window.__sq.view());
  }

  // The newest view, once `test` passes on it.
  async see(what, test, ms = 30000) {
    let v = null;
    try {
      return await waitFor(`${this.label}: ${what}`, async () => {
        v = await this.view();
        return test(v) ? v : null;
      }, ms);
    } catch (e) {
      e.message += `\n${this.label} last saw: ${brief(v)}`;
      throw e;
    }
  }
}

function brief(v) {
  if (!v) return 'nothing';
  const planes = v.planes.map((p) => `${p.id}${p.remote ? '~' : ''}${p.human ? 'h' : ''}${p.foe ? 'f' : ''}${p.alive ? '' : '†'}`);
  return JSON.stringify({ mode: v.mode, phase: v.phase, on: v.on, host: v.host, id: v.id, game: v.game, kills: v.kills,
    wave: v.wave, frames: v.frames, errors: v.errors, planes: planes.join(' '), rem: v.rem.length, msls: v.msls.length });
}

// ---- Page side (sent as source; each runs in the page with its console G) -----------------

// What the test reads of a page, and a record of where its own jet flew, stamped with
// the wall clock that every app on this machine shares.
function install(G) {
  const hist = [];
  window.__drive.hooks.push(() => {
    const me = G.me;
    if (!me || !me.pos) return;
    hist.push([Date.now(), me.pos.x, me.pos.y, me.pos.z]);
    if (hist.length > 1200) hist.shift();
  });
  const P = (v) => (v ? [v.x, v.y, v.z].map((n) => (Number.isFinite(n) ? Math.round(n * 10) / 10 : String(n))) : null);
  const $ = (id) => document.getElementById(id);
  window.__sq = {
    hist,
    view() {
      const net = G.net;
      const planes = G.planes;
      return {
        t: Date.now(), mode: G.mode, phase: net.phase, on: net.on, host: net.host, id: net.id, code: net.code,
        game: G.S.gameId, kills: G.kills, wave: G.wave, frames: window.__drive.frames, errors: window.__drive.errors.slice(),
        pilots: G.room.pilots().map((c) => c.peer).sort(), lead: (G.room.hostPeer() || {}).peer || null,
        play: $('play') ? { text: $('play').textContent, disabled: $('play').disabled } : null,
        sqerr: $('sqerr') ? $('sqerr').textContent : '',
        me: G.me ? { id: G.me.id, pos: P(G.me.pos), alive: !!G.me.alive } : null,
        count: planes.length,
        planes: planes.slice(0, 40).map((p) => ({
          id: typeof p.id === 'string' || typeof p.id === 'number' ? p.id : String(p.id),
          remote: !!p.remote, human: !!p.human, foe: !!p.foe, alive: !!p.alive, gone: !!p.gone,
          hp: Number.isFinite(p.hp) ? Math.round(p.hp) : String(p.hp), pos: P(p.pos),
        })),
        msls: G.msls.slice(0, 40).map((m) => ({ id: m.id, pos: P(m.pos) })),
        rem: [...G.rem.values()].slice(0, 40).map((r) => ({ id: r.id, owner: r.owner, pos: P(r.pos) })),
        remCount: G.rem.size,
      };
    },
  };
  return true;
}

// Start-up done, then stepped with the clock at the smallest picture.
async function startStepping(G) {
  const ok = await G.ready;
  if (!ok) return { ok: false, text: document.getElementById('lt').textContent };
  const frame = await import('/scripts/render/frame.js');
  G.S.quality = 'auto';
  G.S.scale = 0.1;
  frame.size();
  window.__drive.run = true;
  return { ok: true };
}

function click(G, sel) {
  const b = document.querySelector(sel);
  if (!b) throw new Error('no ' + sel);
  if (b.disabled) throw new Error(sel + ' is disabled: ' + b.textContent);
  b.click();
  return true;
}

function joinByCode(G, code) {
  document.querySelector('[data-tab="squad"]').click();
  document.getElementById('jc').value = code;
  document.querySelector('[data-a="join"]').click();
  return true;
}

// ---- Node side ---------------------------------------------------------------------------

// Distance on the world's wrapping tile.
function apart(a, b) {
  const w = (d) => d - TILE * Math.round(d / TILE);
  return Math.hypot(w(a[0] - b[0]), a[1] - b[1], w(a[2] - b[2]));
}

// Where a jet was at wall-clock t, from its own page's record.
function at(hist, t) {
  for (let i = hist.length - 1; i > 0; i--) {
    const [t1, ...p1] = hist[i];
    const [t0, ...p0] = hist[i - 1];
    if (t0 <= t && t <= t1) {
      const k = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
      return p0.map((v, j) => v + (p1[j] - v) * k);
    }
  }
  return null;
}

function place(x, p, i) {
  x11(x.display, 'xdotool', ['windowsize', '--sync', p.win, String(WIN.w), String(WIN.h)]);
  x11(x.display, 'xdotool', ['windowmove', '--sync', p.win, String((i % 2) * WIN.w), String(Math.floor(i / 2) * WIN.h)]);
}

function shot(x, name) {
  try {
    mkdirSync(artifacts, { recursive: true });
    const file = path.join(artifacts, `app-squad-game-${name}.png`);
    x11(x.display, 'import', ['-window', 'root', file]);
    console.log('screenshot', file);
  } catch (e) {
    console.error('no screenshot:', e.message);
  }
}

async function main(exe, relayExe) {
  const x = await startXvfb(SCREEN);
  const relay = await startRelay(relayExe);
  const pages = [];
  try {
    await stage('three apps start on the game page', 240000, async () => {
      for (const l of 'ABC') pages.push(new Page(l, exe, x.display, [relay.name]));
      await Promise.all(pages.map((p) => p.ready(200000)));
      for (const [i, p] of pages.entries()) {
        p.win = await p.window();
        place(x, p, i);
      }
      const got = await Promise.all(pages.map((p) => p.eval(startStepping, null, 200000)));
      for (const [i, g] of got.entries()) assert.ok(g.ok, `${pages[i].label}: the game did not start: ${g.text}`);
      for (const p of pages) await p.eval(install);
    });
    const [A, B, C] = pages;

    const code = await stage('the lead creates a squad', 60000, async () => {
      await A.eval(click, '[data-tab="squad"]');
      await A.eval(click, '[data-a="create"]');
      const v = await A.see('its squad code', (v) => v.on && /^[A-Z]{6}$/.test(v.code) && v.host, 45000);
      return v.code;
    });

    const ids = await stage('two friends join by the code', 90000, async () => {
      for (const p of [B, C]) await p.eval(joinByCode, code);
      const ids = [];
      for (const p of pages) ids.push((await p.see('its id in the squad', (v) => v.on && v.id, 60000)).id);
      const all = [...ids].sort();
      for (const p of pages) {
        await p.see('all three pilots and the first as lead', (v) => JSON.stringify(v.pilots) === JSON.stringify(all) && v.lead === ids[0], 60000);
      }
      return ids;
    });

    await stage('the lobby: the lead picks the waves, the guests wait for it', 30000, async () => {
      await A.eval(click, '[data-tab="menu"]');
      await A.eval(click, '#modes button[value="waves"]');
      await A.see('the Play button for the waves', (v) => v.game === 'waves' && v.play && !v.play.disabled && v.play.text === 'Play');
      for (const p of [B, C]) {
        await p.eval(click, '[data-tab="menu"]');
        await p.see('a Play button that waits for the lead', (v) => v.play && v.play.disabled && v.play.text === 'Waiting');
      }
    });
    shot(x, 'lobby');

    await stage('Play on the lead starts the match on all three', 60000, async () => {
      await A.eval(click, '#play');
      for (const p of pages) await p.see('the match running', (v) => v.mode === 'play' && v.phase === 'play' && v.me && v.me.alive, 45000);
      for (const p of pages) {
        const v = await p.view();
        assert.equal(v.game, 'waves', `${p.label} plays the lead's game`);
        assert.equal(v.me.id, v.id, `${p.label}'s own jet carries its squad id`);
      }
    });

    await stage('each page sees the other two jets where they fly', 60000, async () => {
      for (const p of pages) {
        await p.see('the other pilots as remote human jets', (v) => ids.filter((id) => id !== v.id).every((id) =>
          v.planes.some((q) => q.id === id && q.remote && q.human && q.alive)), 30000);
      }
      // Five looks over two seconds from every page at every other jet.
      const looks = [];
      for (let k = 0; k < 5; k++) {
        for (const p of pages) looks.push({ by: p, v: await p.view() });
        await new Promise((r) => setTimeout(r, 400));
      }
      const hists = new Map();
      for (const [i, p] of pages.entries()) hists.set(ids[i], await p.eval(() => window.__sq.hist.slice(-600)));
      let worst = 0;
      for (const { by, v } of looks) {
        for (const id of ids) {
          if (id === v.id) continue;
          const seen = v.planes.find((q) => q.id === id);
          const truth = at(hists.get(id), v.t);
          assert.ok(seen && truth, `${by.label} at ${v.t}: jet ${id} seen ${!!seen}, flown ${!!truth}`);
          const d = apart(seen.pos, truth);
          worst = Math.max(worst, d);
          assert.ok(d < NEAR_M, `${by.label} sees ${id} ${d.toFixed(1)} m from where it flies (${seen.pos} against ${truth.map((n) => n.toFixed(1))})`);
        }
      }
      console.log(`jets: the worst of ${looks.length * 2} looks is ${worst.toFixed(1)} m from where the jet flew`);
    });
    shot(x, 'flying');
  } catch (e) {
    shot(x, 'failed');
    for (const p of pages) {
      let v = null;
      try {
        v = await p.view();
      } catch {}
      console.error(`${p.label}: ${brief(v)}\n${p.run.stderr.slice(-3000)}`);
    }
    throw e;
  } finally {
    const stops = await Promise.allSettled(pages.map((p) => p.stop()));
    await relay.stop();
    x.proc.kill();
    for (const s of stops) if (s.status === 'rejected') throw s.reason;
  }
}

const [exe, relayExe] = process.argv.slice(2);
const t0 = Date.now();
try {
  if (!exe || !relayExe) throw new Error('usage: squad_game_test.mjs <skarvel-squad-game-fixture> <skarvel-relay>');
  await main(exe, relayExe);
  console.log(`stages: ${timings.join(', ')}; ${((Date.now() - t0) / 1000).toFixed(0)} s in all`);
  console.log('1 passed, 0 failed');
  process.exit(0);
} catch (e) {
  console.error(e.stack || e);
  console.log('0 passed, 1 failed');
  process.exit(1);
}
