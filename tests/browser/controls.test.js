// The controller and the hangar on the real page, booted once with a fake standard pad
// in the navigator before any script runs. The pad drives the menu and flies: A fires
// the cannon, RT lights the burner, View brings the jet down onto the strip, which
// rumbles. Behind the menu the hangar scene claims the picture: each tab's view, a
// squad of five (three others at stands 1 to 3, the fifth not shown), a scheme change
// that rebuilds only the player's jet, hostile presences, and the menu view at once
// after a flight. Pictures per tab are kept in tests/artifacts/.
import { describe, before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck } from './harness.js';
import { stubModels } from './boot-page.js';

// The pad the page finds: buttons and axes the test sets, an actuator that records.
function fakePad() {
  const pad = {
    connected: true, index: 0, id: 'Test pad (STANDARD GAMEPAD)', mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    vibrationActuator: {
      type: 'dual-rumble', effects: [],
      // With the height the player's jet was at, so a test can tell a landing's rumble.
      playEffect(type, p) {
        const me = window.G && window.G.S && window.G.S.me;
        this.effects.push([type, { ...p }, me ? me.pos.y : NaN]);
        return Promise.resolve('complete');
      },
    },
  };
  window.__pad = pad;
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => [pad, null, null, null] });
}

// After boot: the pad polled with the frame loop's own handlers, the game stepped
// without drawing, and the modules the checks read.
const SETUP = async () => {
  const [padM, hall, frame, room, skins] = await Promise.all(['/scripts/ui/pad.js', '/scripts/ui/hall.js',
    '/scripts/render/frame.js', '/scripts/net/room.js', '/scripts/skins/index.js'].map((m) => import(m)));
  const panel = () => [...document.getElementsByClassName('panel')].some((p) => !p.hidden);
  const args = { key: G.key, press: (c) => frame.input.press(c), menu: panel, nav: (a) => frame.input.nav(a) };
  // Standard layout numbers of the buttons the checks press.
  const b = { A: 0, B: 1, LB: 4, RB: 5, RT: 7, VIEW: 8, MENU: 9, DOWN: 13 };
  const P = (window.P = { padM, hall, room, skins, pad: window.__pad, b });
  // n rounds of 1/60 s: the pad polled, then one quiet simulation round.
  P.poll = (n = 1, dt = 1 / 60, sim = true) => { for (let i = 0; i < n; i++) { padM.pollPad(dt, args); if (sim) G.quiet(1, dt); } };
  P.btn = (b, on) => { const x = P.pad.buttons[b]; x.pressed = on; x.value = on ? 1 : 0; };
  P.tap = (b) => { P.btn(b, true); P.poll(2, 1 / 60, false); P.btn(b, false); P.poll(2, 1 / 60, false); };
  P.tab = () => [...document.getElementById('tabs').children].find((b) => b.getAttribute('aria-selected') === 'true').dataset.tab;
  // The hangar camera settled on its tab without drawing, then one drawn frame.
  P.settle = () => { for (let i = 0; i < 240; i++) hall.frame(1 / 60); G.step(); };
  return true;
};

describe('the controller and the hangar on the page', () => {
  let h = null;
  const check = pageCheck(test, () => h);
  before(async () => {
    h = await open({ width: 640, height: 360 });
    await stubModels(h);
    await h.page.addInitScript(fakePad);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 400000);
    assert.equal(await h.eval(SETUP), true);
  });
  after(async () => { if (h) await h.close(); });

  check('the hangar claims the picture behind the menu, its outside photographed once', async () => {
    const s = await h.eval(() => {
      const H = P.hall.scene();
      return {
        inside: P.hall.inside(), mode: G.S.mode, built: !!H, outside: !!(H && H.outside),
        stands: P.hall.stands().map((x) => x.on), planes: G.planes.map((p) => p.J.root.visible), frames: G.S.frame,
      };
    });
    assert.deepEqual(s, { inside: true, mode: 'demo', built: true, outside: true, stands: [true, false, false, false],
      planes: s.planes.map(() => true), frames: 1 });
  });

  check('the pad drives the menu: tabs with the bumpers, focus with the D-pad, A and B', async () => {
    const seen = await h.eval(() => {
      const out = [P.tab()];
      for (let i = 0; i < 5; i++) { P.tap(P.b.RB); out.push(P.tab()); }
      P.tap(P.b.LB); out.push(P.tab());
      P.tap(P.b.B); out.push(P.tab());
      return { tabs: out, on: P.padM.pad.on, keys: Object.keys(G.key) };
    });
    assert.deepEqual(seen.tabs, ['menu', 'squad', 'hangar', 'films', 'setup', 'menu', 'setup', 'menu']);
    assert.equal(seen.on, true, 'the controller is in use');
    assert.deepEqual(seen.keys, [], 'menu buttons press no keys');
    const focus = await h.eval(() => {
      document.getElementById('play').focus();
      P.tap(P.b.DOWN);
      const a = document.activeElement.id || document.activeElement.textContent;
      P.btn(P.b.DOWN, false);
      return a;
    });
    assert.notEqual(focus, 'play', 'the D-pad moved the focus on');
  });

  check("each tab's view, pictures kept", async () => {
    for (const tab of ['menu', 'squad', 'hangar', 'films', 'setup']) {
      const cam = await h.eval((tab) => {
        document.querySelector(`#tabs [data-tab="${tab}"]`).click();
        P.settle();
        const H = P.hall.scene(), v = P.hall.VIEWS[tab];
        return { tab: P.hall.tabNow(), at: H.at.distanceTo({ x: v.at[0], y: v.at[1], z: v.at[2] }), fov: H.cam.fov - v.fov,
          y: H.cam.position.y - v.from[1] };
      }, tab);
      assert.equal(cam.tab, tab);
      assert.ok(Math.abs(cam.at) < 0.01 && Math.abs(cam.fov) < 0.01 && Math.abs(cam.y) < 0.01, `${tab}: ${JSON.stringify(cam)}`);
      await h.shot('controls-hall-' + tab);
    }
  });

  check('a squad of five: three others at stands 1 to 3 with tags; a scheme change rebuilds only stand 0', async () => {
    const r = await h.eval(() => {
      const me = { peer: 'aaaa00000001', sameTab: true, presence: { n: 'Lead', k: G.S.skin, c: G.S.craft, a: 1 } };
      const card = (peer, n, c, k) => ({ peer, presence: { n, c, k, a: 1 } });
      G.net.on = true;
      G.net.name = 'Lead';
      G.net.peers = [me, card('b1', 'Bravo', 'halberd', 'black'), card('c1', 'Charlie', 'wisp', 'grey'),
        card('d1', 'Delta', 'ironback', 'arctic'), card('e1', 'Echo', 'nimbus', 'black')];
      document.querySelector('#tabs [data-tab="squad"]').click();
      P.settle();
      const a = P.hall.stands();
      const other = P.skins.SKINS.find((s) => s.id !== G.S.skin && s.set === 'Military') || P.skins.SKINS[1];
      document.querySelector('#tabs [data-tab="hangar"]').click();
      document.querySelector('#hpb') && (document.querySelector('#hpb').hidden = false);
      // The scheme chosen as the hangar's option does.
      G.S.skin = other.id;
      for (let i = 0; i < 60; i++) P.hall.frame(1 / 60);
      const b = P.hall.stands();
      return { mode: G.S.mode, a, b, other: other.id };
    });
    assert.equal(r.mode, 'squad');
    assert.deepEqual(r.a.map((s) => [s.on, s.name, s.craft]),
      [[true, 'Lead', r.a[0].craft], [true, 'Bravo', 'halberd'], [true, 'Charlie', 'wisp'], [true, 'Delta', 'ironback']]);
    assert.deepEqual(r.a.map((s) => s.tag), ['Lead (you)', 'Bravo', 'Charlie', 'Delta']);
    assert.deepEqual(r.b.map((s, i) => s.builds - r.a[i].builds), [1, 0, 0, 0]);
    assert.equal(r.b[0].skin, r.other);
    await h.eval(() => { document.querySelector('#tabs [data-tab="squad"]').click(); P.settle(); });
    await h.shot('controls-hall-squad-of-four');
    // Over the game cards of the menu a name would read as part of a card: only the names
    // clear of every card show, each on one line.
    const m = await h.eval(() => {
      document.querySelector('#tabs [data-tab="menu"]').click();
      P.settle();
      for (let i = 0; i < 30; i++) P.hall.frame(1 / 60);
      const cards = [...document.querySelectorAll('#menu .card, #modes button')].map((e) => e.getBoundingClientRect());
      const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const tags = [...document.getElementById('tags').children].filter((e) => e.textContent);
      return tags.map((e) => {
        const b = e.getBoundingClientRect();
        return { text: e.textContent, shown: !e.hidden, card: cards.some((c) => meets(b, c)), tall: b.height };
      });
    });
    assert.equal(m.length, 4, JSON.stringify(m));
    assert.deepEqual(m.filter((t) => t.shown && t.card), [], 'no name shows over a card');
    assert.ok(m.filter((t) => t.shown).every((t) => t.tall < 24), `one line each: ${JSON.stringify(m)}`);
    await h.shot('controls-hall-menu-tags');
    await h.eval(() => { document.querySelector('#tabs [data-tab="squad"]').click(); P.settle(); });
  });

  check('hostile presences throw nothing and stand in known aircraft and schemes', async () => {
    const r = await h.eval(() => {
      const me = G.net.peers[0];
      // What JSON can carry: presences arrive as parsed text.
      const junk = JSON.parse(JSON.stringify([
        { n: { toString: 'x', n: ['y'] }, c: '__proto__', k: 'constructor', a: 1 },
        { n: '<img src=x onerror=alert(1)>' + 'W'.repeat(10000), c: 'x'.repeat(100000), k: 7, a: 1 },
        { n: null, c: ['halberd'], k: { id: 'black' }, a: 1 },
        { n: 'Nan', c: NaN, k: null, a: true },
      ]));
      G.net.peers = [me, ...junk.map((p, i) => ({ peer: 'h' + i, presence: p })), { peer: '__proto__', presence: { n: 'Proto', a: 1 } }];
      let thrown = '';
      try { for (let i = 0; i < 120; i++) P.hall.frame(1 / 60); G.step(); } catch (e) { thrown = String(e); }
      const st = P.hall.stands();
      const tags = [...document.getElementById('tags').children].map((d) => d.textContent);
      return { thrown, st, tags, html: document.getElementById('tags').innerHTML.includes('<img') };
    });
    assert.equal(r.thrown, '');
    assert.deepEqual(r.st.slice(1).map((s) => [s.on, s.craft, s.skin]),
      [[true, 'lancer', 'grey'], [true, 'lancer', 'grey'], [true, 'lancer', 'grey']]);
    assert.ok(r.st.every((s) => s.name.length <= 14), JSON.stringify(r.st.map((s) => s.name)));
    assert.equal(r.html, false, 'names reach the tags as text');
    await h.shot('controls-hall-hostile');
    await h.eval(() => { G.net.on = false; G.net.peers = []; document.querySelector('#tabs [data-tab="menu"]').click(); P.settle(); });
    assert.deepEqual(await h.eval(() => P.hall.stands().map((s) => s.on)), [true, false, false, false]);
  });

  check('the pad flies: A fires the cannon, RT lights the burner, LB talks until a panel opens', async () => {
    const r = await h.eval(() => {
      document.querySelector('#modes button[value="waves"]').click();
      document.getElementById('play').focus();
      P.tap(P.b.A);
      const mode = G.S.mode, inside = P.hall.inside();
      const me = G.me;
      const rounds = () => (me.rack && typeof me.rack.frac === 'function' ? me.rack.frac() : null);
      const shots0 = G.S.shotN, f0 = rounds();
      P.btn(P.b.A, true); P.poll(30); P.btn(P.b.A, false); P.poll(2);
      const shots = G.S.shotN - shots0, f1 = rounds();
      P.btn(P.b.RT, true); P.poll(30);
      const burn = me.burn, held = !!G.key.ShiftLeft;
      P.btn(P.b.RT, false); P.poll(2);
      P.btn(P.b.LB, true); P.poll(30);
      const talk = !!G.key.PadTalk;
      P.btn(P.b.MENU, true); P.poll(2); P.btn(P.b.MENU, false); P.poll(2, 1 / 60, false);
      const paused = G.S.mode, keyed = [!!G.key.PadLB, !!G.key.PadTalk];
      P.btn(P.b.LB, false); P.poll(2, 1 / 60, false);
      P.tap(P.b.MENU);
      return { mode, inside, shots, fired: f0 === null || f1 < f0, burn, held, talk, paused, keyed, after: G.S.mode };
    });
    assert.deepEqual([r.mode, r.inside], ['play', false], 'A on Play launched the flight; the world is drawn');
    assert.ok(r.shots > 0 && r.fired, `cannon: ${r.shots} shots`);
    assert.ok(r.held && r.burn > 0, `burner ${r.burn}`);
    assert.equal(r.talk, true, 'LB held talks');
    assert.equal(r.paused, 'pause');
    assert.deepEqual(r.keyed, [false, false], 'the pause panel keys no microphone');
    assert.equal(r.after, 'play', 'Menu resumes');
    await h.eval(() => G.step());
    await h.shot('controls-flying');
  });

  check('View brings the jet down onto the strip, which rumbles; back at the menu the view is there at once', async () => {
    const r = await h.eval(async () => {
      const B = await import('/scripts/world/base.js');
      // On the approach to Northlight, as a player comes home from a fight.
      const me = G.me, b = B.BASES[0];
      const p = B.world(b, B.TD - 5400, 300, B.pathY(B.TD - 3900) + 60, null, {});
      me.place(p.x, p.y, p.z, b.h + 0.3, me.craft.flight.approach[0]);
      // No wave comes up while the jet lands.
      G.setLull(1e4);
      G.setAssist(true);
      const fx = P.pad.vibrationActuator.effects;
      fx.length = 0;
      P.tap(P.b.VIEW);
      let t = 0;
      while (me.alive && me.gs !== 'roll' && t < 330) { P.poll(30); t += 0.5; }
      P.poll(60);
      return { gs: me.gs, alive: me.alive, t, fx: fx.length, low: fx.filter((e) => e[2] < B.HB + 40).length, kinds: [...new Set(fx.map((e) => e[0]))],
        ok: fx.every(([, e]) => e.strongMagnitude >= 0 && e.strongMagnitude <= 1 && e.weakMagnitude >= 0 && e.weakMagnitude <= 1
          && e.duration >= 0 && e.duration <= 5000) };
    });
    assert.ok(r.alive && (r.gs === 'roll' || r.gs === 'serv'), `landed: ${JSON.stringify(r)}`);
    assert.ok(r.low > 0, `the landing rumbled: ${r.low} of ${r.fx} effects below 40 m`);
    assert.deepEqual(r.kinds, ['dual-rumble']);
    assert.ok(r.ok, 'magnitudes and durations within bounds');
    const back = await h.eval(() => {
      G.toMenu();
      G.step();
      const H = P.hall.scene(), v = P.hall.VIEWS.menu;
      return { mode: G.S.mode, inside: P.hall.inside(), y: H.cam.position.y - v.from[1], at: H.at.distanceTo({ x: v.at[0], y: v.at[1], z: v.at[2] }),
        fov: H.cam.fov - v.fov };
    });
    assert.deepEqual([back.mode, back.inside], ['demo', true]);
    assert.ok(Math.abs(back.y) < 1e-6 && back.at < 1e-6 && Math.abs(back.fov) < 1e-6, `no glide: ${JSON.stringify(back)}`);
    await h.shot('controls-hall-after-flight');
  });
});
