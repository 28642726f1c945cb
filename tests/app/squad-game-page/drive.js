// Steers the game's own page in the app for the squad game test. Each command comes as
// one line through fixture_next; `eval` runs a function the test sends as source, with the
// page's console G, and answers what it returns through fixture_out. While `run` is on, the
// page is stepped with the wall clock, one frame per timer turn, as its own loop would.
const A = window.__SKARVEL__;
const invoke = (cmd, args = {}) => A.invoke(cmd, args);
const out = (o) => invoke('fixture_out', o).catch(() => {});
const text = (e) => (e && e.message ? String(e.message) + (e.stack ? '\n' + e.stack : '') : String(e));

// What went wrong in the page, for the test to read (bounded: a flood keeps the first few).
const errors = [];
const note = (what) => { if (errors.length < 20) errors.push(String(what).slice(0, 2000)); };
window.addEventListener('error', (e) => note(e.error ? text(e.error) : e.message));
window.addEventListener('unhandledrejection', (e) => note('rejection: ' + text(e.reason)));

// The stepping clock: frames of the real time passed, 50 ms at most, as the frame loop does.
const drive = { run: false, frames: 0, errors, hooks: [], busy: 0 };
window.__drive = drive;
let last = 0;
function frame() {
  const now = performance.now();
  const dt = last ? Math.min(0.05, (now - last) / 1000) : 1 / 60;
  last = now;
  const G = window.G;
  if (drive.run && G && dt > 0) {
    const t0 = performance.now();
    try {
      G.step(dt);
      drive.frames++;
      for (const h of drive.hooks) h(G, dt);
    } catch (e) {
      note('frame: ' + text(e));
    }
    drive.busy += performance.now() - t0;
  }
  setTimeout(frame, 15);
}
setTimeout(frame, 15);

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
