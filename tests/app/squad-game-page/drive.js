// Steers the game's own page in the app for the squad game test. Each command comes as
// one line through fixture_next; `eval` runs a function the test sends as source, with the
// page's console G, and answers what it returns through fixture_out. While `run` is on, the
// page is stepped with the wall clock, as its own loop would.
const A = window.__SKARVEL__;
const invoke = (cmd, args = {}) => A.invoke(cmd, args);
const out = (o) => invoke('fixture_out', o).catch(() => {});
const text = (e) => (e && e.message ? String(e.message) + (e.stack ? '\n' + e.stack : '') : String(e));

// What went wrong in the page, for the test to read (bounded: a flood keeps the first few).
const errors = [];
const note = (what) => { if (errors.length < 20) errors.push(String(what).slice(0, 2000)); };
window.addEventListener('error', (e) => note(e.error ? text(e.error) : e.message));
window.addEventListener('unhandledrejection', (e) => note('rejection: ' + text(e.reason)));
// The page's own reports of what it caught (the squad link logs a callback that threw).
const logged = [];
const log = console.error.bind(console);
console.error = (...a) => {
  if (logged.length < 20) logged.push(a.map((x) => (x && x.stack ? x.stack : String(x))).join(' ').slice(0, 2000));
  log(...a);
};

// The stepping clock: the real time passed, in frames of 50 ms at most as the frame loop
// takes them, so that a page starved of time for a moment still flies where the wall clock
// says. The picture is drawn every fifth frame, and on the frames the test asks for (`draw`)
// before a screenshot: software drawing of every frame in several apps at once would starve
// the simulation. The frames between run the same step without a renderer, as the headless
// world does.
const drive = { run: false, frames: 0, errors, logged, hooks: [], busy: 0, draw: 0, at: 0, span: 0, recent: [] };
window.__drive = drive;
let last = 0;
function one(G, dt, draw, at) {
  const R = G.S.R;
  if (!draw) G.S.R = null;
  try {
    G.step(dt);
  } finally {
    G.S.R = R;
  }
  drive.frames++;
  // The wall-clock moment the world now stands at, for the test's comparisons: the time
  // this frame was measured to, not the time its work took to finish.
  drive.at = at;
  for (const h of drive.hooks) h(G, dt);
}
function frame() {
  const now = performance.now();
  const wall = Date.now();
  let left = last ? Math.min(1.5, (now - last) / 1000) : 1 / 60;
  last = now;
  // The wall time this frame steps over: what a page counts as passed since a report it
  // heard at some moment within it.
  if (drive.run) drive.span = left * 1000;
  const G = window.G;
  if (drive.run && G) {
    try {
      while (left > 0.05) {
        left -= 0.05;
        one(G, 0.05, false, wall - left * 1000);
      }
      const draw = drive.draw > 0 || drive.frames % 5 === 0;
      if (left > 0) one(G, left, draw, wall);
      if (drive.draw > 0) drive.draw--;
    } catch (e) {
      note('frame: ' + text(e));
    }
    const ms = performance.now() - now;
    drive.busy += ms;
    drive.recent[drive.frames % 64] = ms;
  }
  setTimeout(frame, 12);
}
setTimeout(frame, 12);

const DO = {
  async eval(c) {
    const f = (0, eval)('(' + c.fn + ')');
    return await f(window.G, c.arg);
  },
};

async function run(c) {
  const f = c && DO[c.do];
  if (!f) return out({ k: 'done', n: c && c.n, error: 'unknown command' });
  try {
    const ok = await f(c);
    out({ k: 'done', n: c.n, ok: ok === undefined ? null : ok });
  } catch (e) {
    out({ k: 'done', n: c.n, error: text(e) });
  }
}

(async () => {
  const pid = await invoke('fixture_loopback');
  out({ k: 'ready', pid, app: true });
  for (;;) run(await invoke('fixture_next'));
})();
