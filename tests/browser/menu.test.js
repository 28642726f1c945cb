// The home screen and the pause panel driven like a player would: keyboard,
// pointer and the gamepad's menu navigation, through the ?test console.
import { describe, test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { open, pageCheck, saveShot } from './harness.js';
import { stubModels } from './boot-page.js';

const TABS = ['menu', 'squad', 'hangar', 'films', 'setup'];

describe('the menus', () => {
  let h;
  before(async () => {
    h = await open({ width: 960, height: 540 });
    await stubModels(h);
    await h.goto('/index.html?test');
    await h.until('window.G && document.getElementById("load").hidden', 300000);
    await h.eval(() => {
      // Counts clicks on the play button: starting a game is the session's.
      window.__plays = 0;
      document.getElementById('play').addEventListener('click', () => window.__plays++);
    });
  });
  after(() => h && h.close());

  // Every test starts on the home screen's Play tab, alone.
  beforeEach(async () => {
    await h.eval(() => {
      G.net.on = false; G.net.host = false; G.net.code = ''; G.net.peers = [];
      G.toMenu();
    });
  });

  const check = pageCheck(test, () => h);

  const state = () => h.eval(() => {
    const $ = (id) => document.getElementById(id);
    const panels = [...document.getElementsByClassName('panel')].filter((p) => !p.hidden).map((p) => p.id);
    const pane = ['menu', 'squad', 'hangar', 'films', 'setup'].filter((id) => !$(id).hidden);
    const sel = [...$('tabs').children].filter((b) => b.getAttribute('aria-selected') === 'true').map((b) => b.dataset.tab);
    return { panels, pane, sel, mode: G.S.mode, focus: document.activeElement && document.activeElement.textContent };
  });
  const onTab = async (id) => {
    const s = await state();
    assert.deepEqual([s.panels, s.pane, s.sel], [['home'], [id], [id]], `on the ${id} tab: ${JSON.stringify(s)}`);
  };
  const play = () => h.eval(() => { G.S.mode = 'play'; document.activeElement.blur(); });

  check('each of the five tabs opens by pointer', async () => {
    for (const id of [...TABS].reverse()) {
      await h.page.click(`#tabs [data-tab="${id}"]`);
      await onTab(id);
    }
    await h.page.click('#chipb:not([hidden]), #tabs [data-tab="menu"]');
    await onTab('menu');
  });

  check('each tab opens from the keyboard: arrows move the focus, Enter clicks', async () => {
    await h.page.focus('#tabs [data-tab="menu"]');
    for (const id of TABS.slice(1)) {
      await h.page.keyboard.press('ArrowRight');
      assert.equal(await h.eval(() => document.activeElement.dataset.tab), id);
      await h.page.keyboard.press('Enter');
      await onTab(id);
      await h.page.focus(`#tabs [data-tab="${id}"]`);
    }
    // Up from the first control wraps round to the last one of the panel.
    await h.page.focus('#tabs [data-tab="menu"]');
    await h.page.keyboard.press('ArrowLeft');
    await h.page.keyboard.press('ArrowRight');
    assert.equal(await h.eval(() => document.activeElement.dataset.tab), 'menu', 'wrapped round and back');
  });

  check('the bumpers walk the tabs and wrap round; "back" returns to Play', async () => {
    for (const id of [...TABS.slice(1), 'menu']) {
      await h.eval(() => G.nav('right'));
      await onTab(id);
    }
    await h.eval(() => G.nav('left'));
    await onTab('setup');
    await h.eval(() => G.nav('back'));
    await onTab('menu');
  });

  check('Space on the home screen with nothing focused clicks Play', async () => {
    const before = await h.eval(() => { document.activeElement.blur(); return window.__plays; });
    await h.page.keyboard.press('Space');
    assert.equal(await h.eval(() => window.__plays), before + 1);
    // Play launched a flight: back to the home screen for the pad's turn.
    await h.eval(() => { G.toMenu(); document.activeElement.blur(); });
    await h.eval(() => G.nav('ok'));
    assert.equal(await h.eval(() => window.__plays), before + 2, 'the pad\'s A does the same');
  });

  check('the pause panel opens and closes from the keyboard', async () => {
    await play();
    await h.page.keyboard.press('Escape');
    let s = await state();
    assert.deepEqual([s.panels, s.mode, s.focus], [['pause'], 'pause', 'Resume']);
    await h.eval(() => { G.nav('right'); G.nav('left'); });
    assert.deepEqual((await state()).panels, ['pause'], 'the bumpers do nothing on the pause panel');
    await h.page.keyboard.press('KeyP');
    s = await state();
    assert.deepEqual([s.panels, s.mode], [[], 'play']);
    await h.page.keyboard.press('KeyP');
    assert.deepEqual((await state()).panels, ['pause']);
    await h.page.keyboard.press('Escape');
    s = await state();
    assert.deepEqual([s.panels, s.mode], [[], 'play']);
  });

  check('the pause panel by pointer and pad: resume, then quit to the menu', async () => {
    await play();
    await h.page.keyboard.press('Escape');
    await h.page.click('#pause [data-a="resume"]');
    let s = await state();
    assert.deepEqual([s.panels, s.mode], [[], 'play']);
    await h.page.keyboard.press('Escape');
    await h.eval(() => G.nav('menu'));
    assert.deepEqual((await state()).mode, 'play', 'the pad\'s menu button resumes');
    await h.eval(() => G.press('KeyP'));
    assert.deepEqual((await state()).panels, ['pause'], 'the pad pauses too');
    await h.page.click('#pause [data-a="quit"]');
    await onTab('menu');
    assert.equal((await state()).mode, 'demo');
  });

  check('"Low" in the pause copy marks the Settings copy and is stored', async () => {
    await play();
    await h.page.keyboard.press('Escape');
    await h.page.click('#o2 [data-o="q"] button[value="low"]');
    const r = await h.eval(() => ({
      marks: ['optbox', 'o2'].map((id) => [...document.querySelectorAll(`#${id} [data-o="q"] button`)]
        .filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.value)),
      stored: localStorage.getItem('skarvel.q'), quality: G.S.quality, rw: G.S.rw, rh: G.S.rh,
    }));
    assert.deepEqual(r, { marks: [['low'], ['low']], stored: '"low"', quality: 'low', rw: 480, rh: 270 });
    await h.page.click('#o2 [data-o="q"] button[value="auto"]');
    assert.equal(await h.eval(() => localStorage.getItem('skarvel.q')), '"auto"');
  });

  check('M toggles sound anywhere, stores it and says so', async () => {
    await h.page.keyboard.press('KeyM');
    let r = await h.eval(() => [localStorage.getItem('skarvel.snd'), document.getElementById('snd').textContent,
      document.getElementById('snd').classList.contains('on'),
      document.querySelector('#optbox [data-o="snd"] [aria-pressed="true"]').value]);
    assert.deepEqual(r, ['false', 'Sound off. M turns it back on', true, 'false']);
    await h.page.keyboard.press('KeyM');
    r = await h.eval(() => [localStorage.getItem('skarvel.snd'), document.getElementById('snd').textContent]);
    assert.deepEqual(r, ['true', 'Sound on']);
    await h.page.waitForFunction(() => !document.getElementById('snd').classList.contains('on'));
  });

  check('a squad guest cannot choose or start a game', async () => {
    const r = await h.eval(async () => {
      const { lobbyUi } = await import('/scripts/ui/lobby.js');
      const was = G.net.state;
      Object.assign(G.net, { on: true, host: false, code: 'ABCD', state: 'ok' });
      lobbyUi();
      const $ = (id) => document.getElementById(id);
      const out = {
        cards: [...$('modes').children].map((b) => b.disabled), play: [$('play').textContent, $('play').disabled],
        wait: $('waitl').textContent, chip: $('chipb').textContent, mode: G.S.mode,
      };
      Object.assign(G.net, { on: false, code: '', state: was });
      lobbyUi();
      out.alone = [$('play').textContent, $('play').disabled, [...$('modes').children].filter((b) => b.disabled).map((b) => b.value)];
      return out;
    });
    assert.deepEqual(r.cards, Array(8).fill(true));
    assert.deepEqual(r.play, ['Waiting', true]);
    assert.equal(r.wait, 'Waiting for Pilot to start.');
    assert.equal(r.chip, 'Squad ABCD');
    assert.equal(r.mode, 'squad');
    assert.deepEqual(r.alone, ['Play', false, ['versus']], 'alone only the squad-only card is disabled');
  });

  check('slot places name the hardpoints from the tips inwards', async () => {
    const got = await h.eval(async () => {
      const { places } = await import('/scripts/ui/hangar.js');
      const wing = (x) => ({ ids: ['a', 'b'], fits: ['pylon'], x });
      const one = (fits, x = 0) => ({ ids: ['c'], fits, x });
      return [
        places([one(['gun']), wing(5), wing(3), one(['decoy'])]),
        places([wing(5), wing(4), wing(3)]),
        places([wing(6), wing(5), wing(4), wing(3)]),
        places([wing(4)]),
        places([one(['bay']), one(['pylon']), { ids: ['l', 'r'], fits: ['bay'], x: 1 }]),
      ];
    });
    assert.deepEqual(got, [
      ['Gun', 'Wing tips', 'Inner wings', 'Decoys'],
      ['Wing tips', 'Mid wings', 'Inner wings'],
      ['Wing tips', 'Wings 2', 'Wings 3', 'Inner wings'],
      ['Wings'],
      ['Bay', 'Centre', 'Bays'],
    ]);
  });

  check('"Surprise me" never picks the scheme already flown', async () => {
    await h.page.click('#tabs [data-tab="hangar"]');
    await h.page.click('#hp');
    const seen = [];
    for (let i = 0; i < 12; i++) {
      const was = await h.eval(() => G.S.skin);
      await h.page.click('#sktabs [data-set="*"]');
      const r = await h.eval(() => ({ skin: G.S.skin, stored: localStorage.getItem('skarvel.sk'),
        name: document.getElementById('skn').textContent }));
      assert.notEqual(r.skin, was);
      assert.equal(r.stored, JSON.stringify(r.skin));
      seen.push(r.skin);
    }
    assert.ok(new Set(seen).size > 2, 'it picks from many');
    const sure = await h.eval(async () => {
      const { surprise } = await import('/scripts/ui/menu.js');
      const list = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
      return [0, 0.5, 0.9999999].map((r) => surprise('c', list, () => r).id).concat(surprise('a', list, () => 0.9999999).id);
    });
    assert.deepEqual(sure, ['a', 'b', 'b', 'c']);
  });

  check('the hangar lists the aircraft and their hardpoints', async () => {
    await h.page.click('#tabs [data-tab="hangar"]');
    const r = await h.eval(() => ({
      craft: document.getElementById('hcraft').children.length, name: document.getElementById('hname').textContent,
      marked: document.querySelector('#hcraft [aria-pressed="true"]').value,
      bars: [...document.getElementById('hbars').children].map((d) => d.firstChild.textContent),
      slots: document.getElementById('hslots').children.length,
    }));
    assert.ok(r.craft >= 8, `${r.craft} aircraft`);
    assert.equal(r.name, 'Lancer');
    assert.equal(r.marked, 'lancer');
    assert.deepEqual(r.bars, ['Speed', 'Turning', 'Roll', 'Toughness', 'Stealth', 'Hardpoints']);
    assert.ok(r.slots > 0);
    await h.page.click('#hc');
    await h.page.click('#hcraft button:nth-child(2)');
    const next = await h.eval(() => [G.S.craft, localStorage.getItem('skarvel.cr'), document.activeElement.value]);
    assert.equal(next[1], JSON.stringify(next[0]));
    assert.equal(next[2], next[0], 'the chosen button keeps the focus');
    await h.eval(() => document.querySelector('#hcraft button[value="lancer"]').click());
  });

  // A click and the style read in one turn of the page: an eased change would still
  // show the old choice here, as its first drawn frame does on a slow machine.
  check('a chosen tab or sub-tab is drawn chosen at once', async () => {
    await h.page.click('#tabs [data-tab="hangar"]');
    const r = await h.eval(() => {
      const look = (b) => [b.getAttribute('aria-pressed') || b.getAttribute('aria-selected'), getComputedStyle(b).borderColor];
      const out = {};
      document.getElementById('hp').click();
      out.paint = [look(document.getElementById('hp')), look(document.getElementById('hc'))];
      const tabs = [...document.querySelectorAll('#sktabs [data-set]')].filter((b) => b.dataset.set !== '*');
      const [a, b] = [tabs.find((t) => t.getAttribute('aria-pressed') !== 'true'), tabs.find((t) => t.getAttribute('aria-pressed') === 'true')];
      a.click();
      out.sets = [a.dataset.set, look(a), b.dataset.set, look(b)];
      b.click();
      out.back = [look(b), look(a)];
      const menu = document.querySelector('#tabs [data-tab="menu"]');
      menu.click();
      out.tab = [getComputedStyle(menu).borderBottomColor, getComputedStyle(document.querySelector('#tabs [data-tab="hangar"]')).borderBottomColor];
      return out;
    });
    const gold = 'rgb(255, 197, 82)', plain = 'rgba(170, 205, 235, 0.16)';
    assert.deepEqual(r.paint, [['true', gold], ['false', plain]], 'Paint lit, Aircraft not');
    assert.deepEqual([r.sets[1], r.sets[3]], [['true', gold], ['false', plain]], `${r.sets[0]} chosen and lit, ${r.sets[2]} not`);
    assert.deepEqual(r.back, [['true', gold], ['false', plain]], 'and back again');
    assert.deepEqual(r.tab, [gold, 'rgba(0, 0, 0, 0)'], 'the home tabs too');
  });

  // The main actions of the Play and Hangar tabs lie inside the window, unscrolled.
  check('the Play and Hangar tabs fit 960x540 and 800x450 without scrolling', async () => {
    try {
      for (const [w, hh] of [[960, 540], [800, 450]]) {
        await h.page.setViewportSize({ width: w, height: hh });
        for (const [tab, sel] of [['menu', '#tabs button, #modes button, #play'], ['hangar', '#tabs button, #htabs button, #hcraft button']]) {
          await h.page.click(`#tabs [data-tab="${tab}"]`);
          if (tab === 'hangar') await h.page.click('#hc');
          const r = await h.eval((sel) => {
            const out = [];
            for (const e of document.querySelectorAll(sel)) {
              const b = e.getBoundingClientRect();
              if (b.left < 0 || b.top < 0 || b.right > innerWidth || b.bottom > innerHeight || !b.width) {
                out.push(`${e.id || e.value || e.textContent.trim()} at ${Math.round(b.left)},${Math.round(b.top)} ` +
                  `to ${Math.round(b.right)},${Math.round(b.bottom)}`);
              }
            }
            const home = document.getElementById('home');
            return { out, n: document.querySelectorAll(sel).length, scroll: home.scrollTop, size: [innerWidth, innerHeight] };
          }, sel);
          assert.deepEqual(r.size, [w, hh]);
          assert.ok(r.n > 10, `${r.n} actions on ${tab}`);
          assert.deepEqual([r.scroll, r.out], [0, []], `${tab} at ${w}x${hh}: outside the window`);
          if (tab === 'menu') {
            // Whichever game is chosen, its notes and blurb leave the play button in view.
            const cut = await h.eval(() => {
              const was = G.S.gameId, out = [];
              for (const card of document.querySelectorAll('#modes button:not(:disabled)')) {
                card.click();
                const b = document.getElementById('play').getBoundingClientRect();
                if (b.bottom > innerHeight || b.right > innerWidth) out.push(`${card.value}: play at ${Math.round(b.bottom)}`);
              }
              document.querySelector(`#modes button[value="${was}"]`).click();
              return out;
            });
            assert.deepEqual(cut, [], `the play button at ${w}x${hh}`);
          }
          await h.eval(() => G.draw());
          await saveShot(h.page, `menu-${tab}-${w}x${hh}`);
        }
      }
    } finally {
      await h.page.setViewportSize({ width: 960, height: 540 });
    }
  });

  check('a slow machine is told so once nothing is left to lower, and offered Low', async () => {
    const feed = (ms, n) => h.eval(async ([ms, n]) => {
      const { tune } = await import('/scripts/render/frame.js');
      for (let i = 0; i < n; i++) tune(ms / 1000);
      const el = document.getElementById('slow');
      return { shown: !el.hidden, text: document.getElementById('slowt').textContent, scale: Math.round(G.S.scale * 1e4) / 1e4 };
    }, [ms, n]);
    await h.eval(() => {
      localStorage.removeItem('skarvel.slowx');
      G.S.quality = 'auto';
      G.S.scale = 0.8;
      G.S.slow.length = 0;
    });
    let r = await feed(625, 3);
    assert.deepEqual([r.shown, r.scale], [false, 0.64], 'first the scale comes down');
    r = await feed(625, 6);
    assert.equal(r.scale, 0.5);
    r = await feed(625, 3);
    assert.deepEqual(r, { shown: true, scale: 0.5,
      text: 'The game is running slow here: 1.6 frames a second, the world at 8 % speed.' });
    await saveShot(h.page, 'menu-slow-notice');
    r = await feed(10, 50);
    assert.equal(r.shown, false, 'fast again, the notice goes');
    r = await feed(625, 6);
    assert.equal(r.shown, true, 'back at the floor and slow, it comes back');
    await h.page.click('#slow [data-a="low"]');
    const after = await h.eval(() => ({
      shown: !document.getElementById('slow').hidden, quality: G.S.quality, stored: localStorage.getItem('skarvel.q'),
      marks: [...document.querySelectorAll('#optbox [data-o="q"] [aria-pressed="true"]')].map((b) => b.value),
      rw: G.S.rw, away: localStorage.getItem('skarvel.slowx'),
    }));
    assert.deepEqual(after, { shown: false, quality: 'low', stored: '"low"', marks: ['low'], rw: 480, away: 'true' });
    await h.eval(() => document.querySelector('#optbox [data-o="q"] button[value="auto"]').click());
    r = await feed(625, 9);
    assert.equal(r.shown, false, 'turned away once, it stays away');
    await h.eval(() => {
      localStorage.removeItem('skarvel.slowx');
      document.querySelector('#optbox [data-o="q"] button[value="auto"]').click();
    });
    await feed(625, 3);
    await h.page.click('#slow [data-a="slowx"]');
    r = await h.eval(() => [document.getElementById('slow').hidden, G.S.quality, localStorage.getItem('skarvel.slowx')]);
    assert.deepEqual(r, [true, 'auto', 'true'], 'the cross only turns it away');
    await h.eval(async () => {
      const { tune } = await import('/scripts/render/frame.js');
      for (let i = 0; i < 50; i++) tune(0.01);
      localStorage.removeItem('skarvel.slowx');
      G.S.scale = 0.95;
    });
  });
});
