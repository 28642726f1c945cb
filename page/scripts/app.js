// Desktop bridge. Inside the desktop app it gives the page a `window.claude` of its own over the
// native commands (squad rooms by code, downloads), shows the update banner and the version label,
// toggles full screen on F11 and keeps the context menu closed. In a browser, where the native
// side injected no `window.__SKARVEL__`, it does nothing at all.
// A classic script: everything it needs (document, timers, clock) is read from the global object,
// so a test can run it in a context of its own making.
(function (g) {
  'use strict';
  const A = g.__SKARVEL__;
  if (!A || typeof A.invoke !== 'function' || typeof A.Channel !== 'function') return;

  const doc = g.document;
  const log = g.console;
  const now = () => g.Date.now();
  const call = (cmd, args, options) => A.invoke(cmd, args, options);

  const TEXT = {
    nobody: 'No squad with that code is available right now. Check the letters. If they are right, one of you may need to update the game.',
    full: 'That squad is full.',
    offline: 'Multiplayer is not available: the game cannot reach the internet. Check your connection.',
  };
  // A squad is four pilots; a host that invents more members makes no more cards here.
  const MAX_CARDS = 4;
  // Messages held while room_open is pending: one state per peer and channel, so bounded by
  // the members a room can hold, plus the few left and closed events around them.
  const MAX_EARLY = 64;
  const MAX_ID = 64;

  let me = 'me';
  let open = null;
  let ping = null;
  const chans = new Map();
  // The room session of the latest join: its page channel, the messages held until its
  // records exist, and whether that replay is done. Only this session's messages are served.
  let cur = null;
  // The room_close in flight, if any: the native side may serve a close and an open sent right
  // after it in either order, so an open waits for it (else the close ends the new room).
  let closing = null;

  const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
  const isId = (v) => typeof v === 'string' && v.length > 0 && v.length <= MAX_ID;
  function parse(s) {
    try {
      return JSON.parse(s);
    } catch (e) {
      return undefined;
    }
  }
  const el = (id) => (doc && typeof doc.getElementById === 'function' ? doc.getElementById(id) : null);

  function card(peer, presence, mine) {
    return Object.freeze({
      peer, by: null, isMe: mine, sameTab: mine, kind: 'viewer', guest: false, presence, updatedAt: now(),
    });
  }

  // ---- channel records ----

  function record(ch, session) {
    const r = {
      ch, session,
      st: new Map([[me, card(me, {}, true)]]),
      // Newest raw text per peer since the last delivery, parsed once when delivered.
      raw: new Map(),
      mine: {}, subs: [], gone: [], prev: new Map(), due: false, live: true,
    };
    r.hear = (peer, s) => {
      if (!r.live || peer === me) return;
      if (!r.st.has(peer) && !r.raw.has(peer) && r.st.size + newcomers(r) >= MAX_CARDS) return;
      r.raw.set(peer, s);
      schedule(r);
    };
    r.lost = (peer) => {
      const had = r.raw.delete(peer);
      if (peer !== me && r.st.delete(peer)) schedule(r);
      else if (had) schedule(r);
    };
    r.shut = () => {
      if (!r.live) return;
      r.live = false;
      r.raw.clear();
      const ends = r.gone.slice();
      r.gone.length = 0;
      for (const f of ends) guard(f);
    };
    r.api = Object.freeze({
      peers: () => {
        settle(r);
        return [...r.st.values()];
      },
      presence: async (o) => {
        if (!r.live) return;
        if (isObj(o)) {
          for (const k of Object.keys(o)) {
            if (o[k] === null) delete r.mine[k];
            else r.mine[k] = o[k];
          }
        }
        const s = JSON.stringify(r.mine);
        r.st.set(me, card(me, JSON.parse(s), true));
        schedule(r);
        try {
          await call('room_say', { ch: r.ch, s });
        } catch (e) {
          // A lost say is replaced by the next presence.
        }
      },
      onPeers: (f, end) => {
        if (!r.live) {
          // A room that has already ended says so at once.
          if (typeof end === 'function') guard(end);
          return () => {};
        }
        if (typeof f === 'function') r.subs.push(f);
        if (typeof end === 'function') r.gone.push(end);
        r.prev = new Map();
        schedule(r);
        return () => {
          const i = r.subs.indexOf(f);
          if (i >= 0) r.subs.splice(i, 1);
        };
      },
      leave: async () => {
        const was = r.live;
        r.live = false;
        if (chans.get(r.ch) === r) chans.delete(r.ch);
        if (r.ch !== 0 || !was || r.session !== cur) return;
        endSession();
        await closeRoom();
      },
    });
    return r;
  }

  function newcomers(r) {
    let n = 0;
    for (const p of r.raw.keys()) if (!r.st.has(p)) n++;
    return n;
  }

  function guard(f, arg) {
    try {
      f(arg);
    } catch (e) {
      if (log) log.error(e);
    }
  }

  function schedule(r) {
    if (r.due || !r.live) return;
    r.due = true;
    g.queueMicrotask(() => deliver(r));
  }

  // Turns the newest raw text of each peer into a card; a text that is not a JSON object is
  // ignored, so the peer keeps its last good presence.
  function settle(r) {
    if (r.raw.size === 0) return;
    for (const [peer, s] of r.raw) {
      const p = parse(s);
      if (!isObj(p)) continue;
      if (!r.st.has(peer) && r.st.size >= MAX_CARDS) continue;
      r.st.set(peer, card(peer, p, false));
    }
    r.raw.clear();
  }

  function deliver(r) {
    r.due = false;
    if (!r.live) return;
    settle(r);
    const cur = new Map(r.st);
    const peers = [...cur.values()];
    const joined = [];
    const updated = [];
    const left = [];
    for (const c of peers) {
      const was = r.prev.get(c.peer);
      if (!was) joined.push(c);
      else if (was !== c) updated.push(c);
    }
    for (const [p, c] of r.prev) if (!cur.has(p)) left.push(c);
    r.prev = cur;
    for (const f of r.subs.slice()) {
      if (!r.live) break;
      guard(f, { peers: peers.slice(), joined: joined.slice(), updated: updated.slice(), left: left.slice() });
    }
  }

  // ---- the room session ----

  function endSession() {
    if (cur && cur.on) cur.on.close();
    cur = null;
    open = null;
    stopPing();
  }

  // The native side sends RoomEvents as JSON values; a text is parsed first.
  function handle(session, raw) {
    if (session !== cur) return;
    const m = typeof raw === 'string' ? parse(raw) : raw;
    if (!isObj(m)) return;
    if (m.k === 'state') {
      const ch = m.ch === undefined ? 0 : m.ch;
      if ((ch !== 0 && ch !== 1) || !isId(m.peer) || typeof m.s !== 'string') return;
      const r = chans.get(ch);
      if (r && r.session === session) r.hear(m.peer, m.s);
      else if (!session.replayed) hold(session, m, ch);
    } else if (m.k === 'left') {
      if (!isId(m.peer)) return;
      if (!session.replayed) hold(session, m, -1);
      for (const r of chans.values()) r.lost(m.peer);
    } else if (m.k === 'closed') {
      if (!session.replayed) {
        hold(session, m, -1);
        return;
      }
      closed();
    }
  }

  // Until the records exist: the newest state per peer and channel, every left and closed, in order.
  function hold(session, m, ch) {
    const e = session.early;
    if (m.k === 'state') {
      const i = e.findIndex((x) => x.k === 'state' && x.peer === m.peer && x.ch === ch);
      if (i >= 0) e.splice(i, 1);
    }
    if (e.length >= MAX_EARLY) {
      const i = e.findIndex((x) => x.k === 'state');
      e.splice(i >= 0 ? i : 0, 1);
    }
    e.push(m.k === 'state' ? { k: 'state', peer: m.peer, ch, s: m.s } : m.k === 'left' ? { k: 'left', peer: m.peer } : { k: 'closed' });
  }

  function closed() {
    endSession();
    const all = [...chans.values()];
    chans.clear();
    for (const r of all) r.shut();
    closeRoom();
  }

  // Failures are ignored: closing a room that is already gone.
  function closeRoom() {
    const p = call('room_close', {}).then(() => {}, () => {});
    closing = p;
    p.then(() => {
      if (closing === p) closing = null;
    });
    return p;
  }

  // The answer to a join that another join or a close overtook.
  function ended(session) {
    session.on.close();
    const dead = record(0, session);
    dead.live = false;
    return dead.api;
  }

  function shutAll() {
    const all = [...chans.values()];
    chans.clear();
    for (const r of all) r.shut();
  }

  async function joinSquad(code, host) {
    // A new join replaces whatever room came before; room_open closes it natively.
    if (cur) endSession();
    shutAll();
    const on = new A.Channel();
    const session = { on, early: [], replayed: false };
    cur = session;
    on.onmessage = (m) => handle(session, m);
    if (closing) {
      await closing;
      if (cur !== session) return ended(session);
    }
    let id;
    try {
      id = await call('room_open', { code, host: !!host, on });
    } catch (e) {
      on.close();
      if (cur === session) cur = null;
      const t = typeof e === 'string' ? e : e && e.message ? String(e.message) : String(e);
      throw new Error(t === 'nobody' ? TEXT.nobody : t === 'full' ? TEXT.full : TEXT.offline);
    }
    if (cur !== session) {
      // Another join or a close came first: this room is already being replaced.
      return ended(session);
    }
    me = isId(id) ? id : String(id).slice(0, MAX_ID) || 'me';
    const r = record(0, session);
    chans.set(0, r);
    open = code;
    const early = session.early;
    session.early = [];
    session.replayed = true;
    for (const m of early) handle(session, m);
    if (cur === session) startPing(session);
    return r.api;
  }

  // ---- link quality ----

  function startPing(session) {
    stopPing();
    const timer = g.setInterval(async () => {
      let q = null;
      try {
        q = await call('room_how', {});
      } catch (e) {
        q = null;
      }
      if (ping !== timer || cur !== session) return;
      const e = el('sqping');
      if (!e) return;
      if (Array.isArray(q) && typeof q[0] === 'boolean' && Number.isFinite(q[1])) {
        e.textContent = (q[0] ? 'Connected directly' : 'Connected through a relay') + ', ' + Math.round(q[1]) + ' ms';
      } else {
        e.textContent = '';
      }
    }, 2000);
    ping = timer;
  }

  function stopPing() {
    if (ping === null) return;
    g.clearInterval(ping);
    ping = null;
    const e = el('sqping');
    if (e) e.textContent = '';
  }

  // ---- the services ----

  const lobby = Object.freeze({
    peers: () => [],
    presence: async () => {},
    onPeers: () => () => {},
    join: async (name, host) => {
      const m = typeof name === 'string' ? /^sk-([a-z]+)(-v)?$/.exec(name) : null;
      if (!m) throw new Error('Not a squad room name: ' + String(name).slice(0, 40));
      if (m[2]) {
        const old = chans.get(1);
        if (old) old.shut();
        const r = record(1, cur);
        chans.set(1, r);
        return r.api;
      }
      return joinSquad(m[1], host);
    },
  });

  const downloads = Object.freeze({
    save: async (o) => {
      const data = o && o.data;
      let bytes;
      if (data && typeof data.arrayBuffer === 'function') bytes = new Uint8Array(await data.arrayBuffer());
      else if (data instanceof ArrayBuffer) bytes = new Uint8Array(data);
      else if (ArrayBuffer.isView(data)) bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
      else throw new Error('Nothing to save.');
      try {
        await call('save_file', bytes, { headers: { name: encodeURIComponent(String(o.filename ?? '')) } });
      } catch (e) {
        throw new Error(typeof e === 'string' ? e : e && e.message ? String(e.message) : String(e));
      }
      return { where: 'Downloads' };
    },
  });

  g.claude = Object.freeze({
    app: true,
    use: async (name) => (name === 'room' ? lobby : name === 'downloads' ? downloads : null),
  });

  // ---- updates, version label, keys, menu ----

  let looking = false;
  let ready = false;

  function show(t, enabled) {
    const b = el('upd');
    if (!b) return;
    b.hidden = !t;
    b.textContent = t;
    b.disabled = enabled !== true;
  }

  async function look() {
    if (looking || ready) return;
    looking = true;
    let ch = null;
    try {
      const u = await call('update_check', {});
      if (!isObj(u)) return;
      const v = String(u.version ?? '').slice(0, 40);
      ch = new A.Channel();
      ch.onmessage = (p) => {
        const n = typeof p === 'number' ? p : Number(p);
        if (!Number.isFinite(n)) return;
        show('Getting version ' + v + ': ' + Math.round(Math.min(1, Math.max(0, n)) * 100) + '%', false);
      };
      show('Getting version ' + v, false);
      await call('update_fetch', { on: ch });
      ch.close();
      ch = null;
      ready = true;
      show('Version ' + v + ' is ready. Restart now', true);
      const b = el('upd');
      if (b) b.title = typeof u.notes === 'string' ? u.notes : '';
    } catch (e) {
      show('', false);
      if (log) log.warn('update', e);
    } finally {
      if (ch) ch.close();
      looking = false;
    }
  }

  async function install() {
    if (!ready) return;
    show('Restarting', false);
    try {
      await call('update_install', {});
    } catch (e) {
      ready = false;
      show('', false);
      if (log) log.warn('install', e);
    }
  }

  async function start() {
    let v = '';
    try {
      const a = await call('version', {});
      v = typeof a === 'string' ? a : '';
    } catch (e) {
      v = '';
    }
    const label = el('ver');
    if (label) label.textContent = 'Skarvel ' + v;
    const b = el('upd');
    if (b && typeof b.addEventListener === 'function') b.addEventListener('click', install);
    g.setTimeout(look, 1500);
    g.setInterval(look, 1800000);
  }

  if (doc && typeof doc.addEventListener === 'function') {
    doc.addEventListener('keydown', (e) => {
      if (e.code !== 'F11' && !(e.code === 'KeyF' && e.metaKey && e.ctrlKey)) return;
      e.preventDefault();
      if (e.repeat) return;
      call('full_screen', {}).catch(() => {});
    });
    doc.addEventListener('contextmenu', (e) => e.preventDefault());
    if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', start, { once: true });
    else start();
  }
})(typeof window !== 'undefined' ? window : globalThis);
