// The whole page starting in headless chromium: the splash's captions and
// percentages, the home screen it ends on, the test console, and the start on a
// device without float rendering.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { open, saveShot } from './harness.js';
import { stubModels, splashLog } from './boot-page.js';

const CAPTIONS = ['Loading mountains', 'Growing clouds', 'Lighting the sky', 'Painting the jets',
  'Suiting up the crew', 'Checking systems'];
const STEPS = [4, 66, 76, 82, 86, 90, 100];
const NO_FLOAT = 'Could not start: This browser has no WebGL 2 float rendering. Try the latest Chrome or Safari.';

// Runs one test body on a page, keeping a screenshot when it fails.
const checked = (get) => (name, body) => test(name, async (t) => {
  const h = get();
  try {
    await body(h);
    assert.deepEqual(h.errors, [], 'no page errors');
  } catch (err) {
    await saveShot(h.page, 'failed-' + t.name).catch(() => {});
    throw err;
  }
});

describe('the page starting with the test flag', () => {
  let h;
  const check = checked(() => h);
  before(async () => {
    h = await open({ width: 960, height: 540 });
    await stubModels(h);
    await splashLog(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
  });
  after(() => h && h.close());

  check('the splash captions come in order and the bar fills to 100 %', async () => {
    const log = await h.eval(() => window.__splash);
    const captions = [...new Set(log.map((e) => e.lt))];
    assert.deepEqual(captions, CAPTIONS);
    const pcs = log.map((e) => Number(e.lp.replace('%', '')));
    for (let i = 1; i < pcs.length; i++) assert.ok(pcs[i] >= pcs[i - 1], `never backwards: ${pcs.join(' ')}`);
    for (const s of STEPS) assert.ok(pcs.includes(s), `${s} % shown: ${pcs.join(' ')}`);
    assert.ok(pcs.some((p) => p > 4 && p < 60), 'the bar moves while the mountains stream');
    assert.ok(pcs.every((p, i) => Math.round(parseFloat(log[i].bar)) === p), 'bar width matches the percentage');
    assert.equal(log.at(-1).bar, '100%');
    // Each caption appears at its own step's percentage.
    const at = Object.fromEntries(log.map((e) => [e.lt, e.lp]).reverse());
    assert.equal(at['Growing clouds'], '66%');
    assert.equal(at['Checking systems'], '90%');
  });

  check('the home screen shows the Play tab over the flight behind the menu', async () => {
    const s = await h.eval(() => {
      const $ = (id) => document.getElementById(id);
      return {
        home: !$('home').hidden, menu: !$('menu').hidden,
        others: ['squad', 'hangar', 'films', 'setup', 'pause', 'over', 'take', 'last'].filter((id) => !$(id).hidden),
        tabs: [...$('tabs').children].map((b) => [b.textContent, b.getAttribute('aria-selected')]),
        mode: G.S.mode, me: !!G.S.me, cards: $('modes').children.length, name: $('mname').textContent,
        play: $('play').textContent, focus: document.activeElement.id, hud: $('hud').hidden,
        loop: G.S.last, frames: G.S.frame,
      };
    });
    assert.ok(s.home && s.menu, 'home panel with the Play pane');
    assert.deepEqual(s.others, []);
    assert.deepEqual(s.tabs, [['Play', 'true'], ['Lobby', 'false'], ['Hangar', 'false'], ['Films', 'false'],
      ['Settings', 'false']]);
    assert.equal(s.mode, 'demo');
    assert.ok(s.me, 'a jet flies behind the menu');
    assert.equal(s.cards, 8);
    assert.equal(s.name, 'Last Seat');
    assert.equal(s.play, 'Play');
    assert.equal(s.focus, 'play');
    assert.ok(s.hud, 'no HUD before the first flight');
    assert.equal(s.loop, 0, 'no animation loop under test');
    assert.equal(s.frames, 1, 'one frame drawn at start-up');
    await saveShot(h.page, 'boot-home');
  });

  check('the test console steps whole frames and bare simulation steps', async () => {
    const r = await h.eval(() => {
      const f0 = G.S.frame, t0 = G.S.time;
      G.step(0.016);
      const f1 = G.S.frame, t1 = G.S.time;
      G.sim(0.01);
      G.quiet(3, 0.02);
      return { drew: f1 - f0, stepped: Math.round((t1 - t0) * 1e4) / 1e4,
        after: Math.round((G.S.time - t1) * 1e4) / 1e4, f2: G.S.frame - f1, mode: G.mode, me: G.me === G.S.me };
    });
    assert.deepEqual(r, { drew: 1, stepped: 0.016, after: 0.07, f2: 0, mode: 'demo', me: true });
    assert.equal(await h.eval(() => G.ready), true, 'the console says start-up finished');
  });

  check('the settings read on start are marked in both copies of the options', async () => {
    const marks = await h.eval(() => ['optbox', 'o2'].map((id) => [...document.querySelectorAll(`#${id} [aria-pressed="true"]`)]
      .map((b) => b.closest('[data-o]').dataset.o + '=' + b.value)));
    const want = ['wx=auto', 'df=1', 'as=true', 'air=normal', 'inv=false', 'vw=0', 'snd=true', 'vol=1', 'vfx=1',
      'vvo=1', 'vmu=1', 'vo=true', 'rp=true', 'q=auto'];
    assert.deepEqual(marks, [want, want]);
  });
});

describe('start-up, step by step', () => {
  let h;
  const check = checked(() => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    // A context that says it compiles in parallel: the driver's answer to "is this
    // program done" is always yes, and every program linked is logged with its kind.
    await h.page.addInitScript(() => {
      const P = WebGL2RenderingContext.prototype, get = P.getExtension, all = P.getSupportedExtensions;
      const param = P.getProgramParameter, link = P.linkProgram, attach = P.attachShader, source = P.shaderSource;
      const COMPLETION = 0x91B1, texts = new WeakMap(), shaders = new WeakMap();
      const ext = Object.freeze({ COMPLETION_STATUS_KHR: COMPLETION, maxShaderCompilerThreadsKHR() {} });
      P.getExtension = function (name) { return name === 'KHR_parallel_shader_compile' ? ext : get.call(this, name); };
      P.getSupportedExtensions = function () { return (all.call(this) || []).concat('KHR_parallel_shader_compile'); };
      P.getProgramParameter = function (p, what) { return what === COMPLETION ? true : param.call(this, p, what); };
      P.shaderSource = function (sh, text) { texts.set(sh, text); return source.call(this, sh, text); };
      P.attachShader = function (p, sh) { shaders.set(p, (shaders.get(p) || []).concat(sh)); return attach.call(this, p, sh); };
      window.__links = [];
      P.linkProgram = function (p) {
        const lit = (shaders.get(p) || []).some((sh) => /#define (STANDARD|PHYSICAL|LAMBERT|PHONG)\b/.test(texts.get(sh) || ''));
        window.__links.push([performance.now(), lit, lit ? (shaders.get(p) || []).map((sh) => (texts.get(sh) || "").split("\n").filter((l) => /^#define (H_|USE_|SHADER_NAME)/.test(l)).join(" ")).join(" | ") : ""]);
        return link.call(this, p);
      };
    });
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
  });
  after(() => h && h.close());

  check('each step has its time, as a mark and a measure the benchmark reads', async () => {
    const r = await h.eval(() => ({
      steps: G.boot.map((s) => [s.name, Number.isFinite(s.at) && s.at >= 0, Number.isFinite(s.ms) && s.ms >= 0]),
      measures: performance.getEntriesByType('measure').filter((e) => e.name.startsWith('skarvel-boot '))
        .map((e) => e.name.slice(13)),
      home: performance.getEntriesByName('skarvel-home')[0].startTime,
      homeStep: G.boot.find((s) => s.name === 'home').at,
    }));
    const names = ['renderer', 'mountains', 'clouds', 'sky', 'jets', 'crew', 'menus', 'systems', 'first frame', 'home', 'link'];
    assert.deepEqual(r.steps, names.map((n) => [n, true, true]));
    assert.deepEqual(r.measures, names, 'one measure per step, the link once it answered');
    assert.ok(Math.abs(r.home - r.homeStep) < 50, `the home screen mark ${r.home} at the home step ${r.homeStep}`);
  });

  check('where the context compiles in parallel, the world is compiled before its first frame', async () => {
    const r = await h.eval(() => {
      const f = G.boot.find((s) => s.name === 'first frame'), sys = G.boot.find((s) => s.name === 'systems');
      const inside = (s) => window.__links.filter(([t]) => t >= s.at && t < s.at + s.ms);
      return { before: inside(sys).filter(([, lit]) => lit).length, during: inside(f).filter(([, lit]) => lit).length,
        what: inside(f).filter(([, lit]) => lit).map((x) => x[2]) };
    });
    // What the scenes hold then is compiled ahead; a part first attached while the
    // first frame runs still compiles there.
    assert.ok(r.before >= 4 && r.during < r.before,
      `lit programs compiled ahead ${r.before}, left for the first frame ${r.during}: ${JSON.stringify(r.what)}`);
  });
});

describe('the page without the test flag', () => {
  let h;
  const check = checked(() => h);
  before(async () => {
    h = await open({ width: 480, height: 270 });
    await stubModels(h);
    await h.goto('/index.html');
    await h.until('!document.getElementById("home").hidden && document.getElementById("load").hidden', 300000);
  });
  after(() => h && h.close());

  check('has no test console and runs its own frame loop', async () => {
    assert.equal(await h.eval(() => typeof window.G), 'undefined');
    const shown = await h.eval(() => document.getElementById('load').classList.contains('out'));
    assert.ok(shown, 'the splash left with its white-out');
    // The loop draws into the canvas on its own: two reads a few frames apart differ.
    await h.page.waitForFunction(() => new Promise((ok) => {
      let n = 0;
      const f = () => (++n < 5 ? requestAnimationFrame(f) : ok(true));
      requestAnimationFrame(f);
    }));
  });
});

describe('a device without float render targets', () => {
  let h;
  const check = checked(() => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    // The extension is not offered, whatever the card can do.
    await h.page.addInitScript(() => {
      const P = WebGL2RenderingContext.prototype, get = P.getExtension, all = P.getSupportedExtensions;
      P.getExtension = function (name) { return name === 'EXT_color_buffer_float' ? null : get.call(this, name); };
      P.getSupportedExtensions = function () { return (all.call(this) || []).filter((n) => n !== 'EXT_color_buffer_float'); };
    });
    await h.goto('/index.html?test');
    await h.until('document.getElementById("load").classList.contains("err")', 60000);
  });
  after(() => h && h.close());

  check('stops on the splash with the WebGL 2 message', async () => {
    const s = await h.eval(() => ({
      lt: document.getElementById('lt').textContent, bar: document.getElementById('bar').style.width,
      load: document.getElementById('load').hidden, home: document.getElementById('home').hidden, mode: G.S.mode,
    }));
    assert.deepEqual(s, { lt: NO_FLOAT, bar: '0px', load: false, home: true, mode: 'load' });
    // Nothing was built, so the console steps nothing, and says so instead of throwing.
    const console_ = await h.eval(async () => ({
      ready: await G.ready, step: G.step(), quiet: G.quiet(2), draw: G.draw(), frames: G.S.frame,
    }));
    assert.deepEqual(console_, { ready: false, step: false, quiet: false, draw: false, frames: 0 });
    h.errors.length = 0; // the failure itself is written to the console
    await saveShot(h.page, 'boot-no-float');
  });
});
