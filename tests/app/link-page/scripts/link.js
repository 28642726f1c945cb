// The squad link as the game page wires it (the link's callbacks, a tick every frame, away on
// visibility), steered by a test: each command comes as one line through fixture_next, and what
// the page sees goes out through fixture_out. The page's `window.claude` is the desktop bridge.
import * as room from './net/room.js';

const { net } = room;
const A = window.__SKARVEL__;
const invoke = (cmd, args = {}) => A.invoke(cmd, args);
const out = (o) => invoke('fixture_out', o).catch(() => {});
const wall = () => performance.timeOrigin + performance.now();
const text = (e) => (e && e.message ? String(e.message) : String(e));

// What the test reads: the squad as this page sees it, sent whenever it changes.
const seen = { roles: [], left: [], dropped: 0, events: 0, pads: {} };
let quiet = false;
let last = '';

// Guest-to-guest figures: presence stamps and event stamps heard from one peer.
const bench = { from: null, presence: [], event: [], lastT: 0, tickMs: 0, sends: 0, ownCard: null };
const MAX_SAMPLES = 20000;

room.initNet({
  lobby() {},
  state(peer, p) {
    // The longest whole padding heard from each peer: a long presence arrives entire or not at all.
    if (p && typeof p.pad === 'string' && p.pad.length === p.pn && !(seen.pads[peer] >= p.pn)) seen.pads[peer] = p.pn;
    if (peer !== bench.from || !p || !Number.isFinite(p.t) || p.t === bench.lastT) return;
    bench.lastT = p.t;
    if (bench.presence.length < MAX_SAMPLES) bench.presence.push(wall() - p.t);
  },
  event(peer, type, args) {
    seen.events++;
    if (peer === bench.from && type === 'B' && Number.isFinite(args[0]) && bench.event.length < MAX_SAMPLES)
      bench.event.push(wall() - args[0]);
  },
  role(lead) {
    seen.roles.push(lead);
  },
  left(peer) {
    seen.left.push(peer);
  },
  dropped() {
    seen.dropped++;
  },
});

document.addEventListener('visibilitychange', () => room.away(document.visibilityState === 'hidden'));

// The game's frame loop sends presence from here; `t` stamps it for the figures.
const st = { t: 0 };
function frame() {
  if (net.on) {
    st.t = wall();
    const t0 = performance.now();
    room.tick(st);
    bench.tickMs += performance.now() - t0;
    // Every send gives this page a new own card (it is delivered a turn later).
    const own = net.peers.find((c) => c.sameTab) || null;
    if (own !== bench.ownCard) {
      bench.ownCard = own;
      bench.sends++;
    }
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);

function status() {
  const ping = document.getElementById('sqping');
  const lead = room.hostPeer();
  return {
    k: 'status',
    on: net.on,
    id: net.id,
    code: net.code,
    lead: lead ? lead.peer : null,
    host: net.host,
    pilots: room.pilots().map((c) => c.peer).sort(),
    sqping: ping ? ping.textContent : '',
    hidden: document.visibilityState === 'hidden',
    ...seen,
  };
}

setInterval(() => {
  if (quiet) return;
  const s = status();
  const t = JSON.stringify(s);
  if (t === last) return;
  last = t;
  document.getElementById('what').textContent = JSON.stringify(s, null, 1);
  out(s);
}, 100);

const DO = {
  async create() {
    await room.create();
    return { code: net.code };
  },
  async join(c) {
    await room.join(c.code, false);
    return { code: net.code };
  },
  async leave() {
    await room.leave();
    return {};
  },
  async away(c) {
    room.away(!!c.hidden);
    return {};
  },
  // Start counting what one peer's presence and events take to arrive here.
  async hear(c) {
    quiet = true;
    Object.assign(bench, { from: c.from, presence: [], event: [], lastT: 0 });
    return {};
  },
  // Queue events stamped with the wall clock, one every `every` ms.
  async events(c) {
    quiet = true;
    bench.tickMs = 0;
    bench.sends = 0;
    for (let i = 0; i < c.count; i++) {
      room.ev('B', wall());
      await new Promise((r) => setTimeout(r, c.every));
    }
    return { tickMs: bench.tickMs, sends: bench.sends };
  },
  async figures() {
    return { presence: bench.presence, event: bench.event };
  },
  // Pads every presence from now on with `chars` characters (0: none), as a long one would be.
  async pad(c) {
    const n = Math.max(0, Math.min(70000, Math.floor(Number(c.chars) || 0)));
    st.pad = n ? 'P'.repeat(n) : null;
    st.pn = n || null;
    return { n };
  },
  async loud() {
    quiet = false;
    last = '';
    return {};
  },
};

async function run(c) {
  const f = c && DO[c.do];
  if (!f) return out({ k: 'done', n: c && c.n, error: 'unknown command' });
  try {
    out({ k: 'done', n: c.n, ok: await f(c) });
  } catch (e) {
    out({ k: 'done', n: c.n, error: text(e) });
  }
}

(async () => {
  const pid = await invoke('fixture_loopback');
  out({ k: 'ready', pid, app: net.app });
  for (;;) run(await invoke('fixture_next'));
})();
