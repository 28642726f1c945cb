// Squads of the built app, each on a page with the desktop bridge and the squad
// link as the game ships them, meeting by code through a relay on loopback:
//
//   node link_test.mjs check <skarvel-link-fixture> <skarvel-relay>
//   node link_test.mjs bench <skarvel-link-fixture> <skarvel-relay> [events]
//
// check: one app creates a squad and three join by its code alone; all four
// see the same four pilots and the same lead, and say how they are connected;
// a fifth hears that the squad is full; hiding the lead's window moves the lead
// to another pilot, and showing it again leaves it there; the host leaving
// ends the squad for the other three. A failure saves a screenshot to
// tests/artifacts/.
//
// bench: presence and events from one guest to another through the host, and
// the sending page's CPU per presence sent. Prints figures, asserts nothing.
import assert from 'node:assert/strict';
import { screenshot, startXvfb, waitFor, x11 } from './harness.mjs';
import { Pilot, quantile, startRelay } from './squad.mjs';

const PING = /^Connected (directly|through a relay), \d+ ms$/;
// Joining by code under a sanitizer build, or beside a busy test run, takes a while; so does
// any page's reaction, each waited for as a condition.
const SQUAD_TIME = 90000;
const SEE_TIME = 60000;

async function squadOf(exe, relay, x, n) {
  const pilots = [];
  for (let i = 0; i < n; i++) pilots.push(new Pilot('ABCDE'[i], exe, x.display, [relay.name]));
  await Promise.all(pilots.map((p) => p.ready(SQUAD_TIME)));
  const [host, ...guests] = pilots;
  const { code } = await host.must({ do: 'create' }, SQUAD_TIME);
  return { pilots, host, guests, code };
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

async function check(exe, relayExe) {
  const x = await startXvfb();
  const relay = await startRelay(relayExe);
  let all = [];
  try {
    const { pilots, host, guests, code } = await squadOf(exe, relay, x, 5);
    all = pilots;
    const fifth = guests.pop();
    const four = [host, ...guests];
    assert.match(code, /^[A-Z]{6}$/, 'the desktop squad code is six capitals');
    assert.equal(host.app, true, 'the link knows it runs in the app');

    // Typed as a player might: lower case, with hyphens.
    const typed = code.toLowerCase().match(/../g).join('-');
    const joins = await Promise.all(guests.map((g) => g.ask({ do: 'join', code: typed }, SQUAD_TIME)));
    for (const [i, j] of joins.entries()) assert.deepEqual(j.ok, { code }, `${guests[i].label} joined: ${j.error}`);

    // All four see the same four pilots and the host as the lead.
    await host.until('its own id', (s) => s.id);
    const ids = [];
    for (const p of four) ids.push((await p.until('its id', (s) => s.id)).id);
    const everyone = [...ids].sort();
    for (const p of four) {
      await p.until('four pilots and the host as lead', (s) => same(s.pilots, everyone) && s.lead === ids[0], SQUAD_TIME);
    }
    assert.equal(host.status.host, true, 'the squad host starts as the flight lead');
    for (const g of guests) assert.equal(g.status.host, false, `${g.label} is no lead`);

    // Each says how it is connected.
    for (const p of four) {
      const s = await p.until('a connection text', (s) => PING.test(s.sqping), SEE_TIME);
      console.log(`link: ${p.label} ${s.sqping}`);
    }

    // Long presences arrive whole: a guest's (through the host to the other guests) and the
    // host's, up to 60,000 characters, the longest the game's hostile checks send.
    for (const [i, sender] of [[1, guests[0]], [0, host]]) {
      for (const n of [8000, 30000, 60000]) {
        await sender.must({ do: 'pad', chars: n });
        for (const p of four) {
          if (p !== sender) await p.until(`${sender.label}'s presence of ${n} characters`, (s) => s.pads[ids[i]] >= n, SEE_TIME);
        }
      }
      await sender.must({ do: 'pad', chars: 0 });
    }

    // A fifth is turned away with the player's text, and the squad stays four.
    const turned = await fifth.ask({ do: 'join', code }, SQUAD_TIME);
    assert.equal(turned.error, 'That squad is full.');
    assert.equal(fifth.status?.on ?? false, false, 'the fifth is in no squad');
    for (const p of four) assert.deepEqual(p.status.pilots, everyone, `${p.label} still sees four`);
    await fifth.stop();
    all = four;

    // Hiding the lead's window: another pilot leads, the same one for all three.
    const win = await host.window();
    x11(x.display, 'xdotool', ['windowunmap', '--sync', win]);
    await host.until('its page hidden', (s) => s.hidden && !s.host);
    const rest = everyone.filter((id) => id !== ids[0]);
    // The three agree on one new lead, and that one alone thinks it leads.
    const lead = await waitFor('one new lead among the other three', () => {
      const ss = guests.map((g) => (g.poll(), g.status));
      const l = ss[0].lead;
      const agreed = l && l !== ids[0] && ss.every((s) => s.lead === l && same(s.pilots, rest));
      return agreed && ss.filter((s) => s.host).length === 1 ? l : null;
    }, SEE_TIME);
    // The lowest id claims first; a page starved of time for longer than a claim's wait may let
    // the next claim too, and the earlier stamp then leads (the Node tests pin the order).
    assert.ok(rest.includes(lead), 'one of the three active pilots leads');
    const leads = guests.filter((g) => g.status.host).map((g) => g.label);
    assert.equal(leads.length, 1, `one lead: ${leads}`);
    console.log(`link: ${host.label}'s window hidden, ${leads[0]} leads${lead === rest[0] ? ' (the lowest id)' : ''}`);

    // Shown again it flies along, and the lead stays where it went.
    x11(x.display, 'xdotool', ['windowmap', '--sync', win]);
    for (const p of four) await p.until('four pilots again, the new lead kept', (s) => same(s.pilots, everyone) && s.lead === lead, SEE_TIME);
    assert.equal(host.status.host, false, 'the old lead does not take it back');
    assert.deepEqual(host.status.roles, [], 'a hidden lead gives the lead up without a role call');
    assert.deepEqual(guests.find((g) => g.status.host).status.roles, [true], 'the new lead was told once');

    // The host leaving ends the squad under the other three.
    await host.must({ do: 'leave' });
    for (const g of guests) {
      const s = await g.until('the squad to end', (s) => s.dropped === 1 && !s.on, SEE_TIME);
      assert.equal(s.sqping, '', `${g.label} shows no connection any more`);
    }
    await host.until('out of the squad', (s) => !s.on);
    assert.equal(host.status.dropped, 0, 'leaving is no drop');
    for (const p of four) assert.equal(p.run.code, undefined, `${p.label} is still running`);
  } catch (e) {
    screenshot(x.display, 'squad-link');
    for (const p of all) console.error(`${p.label}: ${JSON.stringify(p.status)}\n${p.run.stderr.slice(-4000)}`);
    throw e;
  } finally {
    const stops = await Promise.allSettled(all.map((p) => p.stop()));
    await relay.stop();
    x.proc.kill();
    for (const s of stops) if (s.status === 'rejected') throw s.reason;
  }
}

async function bench(exe, relayExe, events) {
  const x = await startXvfb();
  const relay = await startRelay(relayExe);
  let all = [];
  try {
    const { pilots, guests, code } = await squadOf(exe, relay, x, 4);
    all = pilots;
    for (const g of guests) await g.must({ do: 'join', code }, SQUAD_TIME);
    const [a, b] = guests;
    const ids = [];
    for (const p of pilots) ids.push((await p.until('its id', (s) => s.id)).id);
    for (const p of pilots) await p.until('four pilots', (s) => s.pilots.length === 4, SQUAD_TIME);
    const how = (await a.until('a connection text', (s) => PING.test(s.sqping), SEE_TIME)).sqping;

    await b.must({ do: 'hear', from: ids[1] });
    const cpu0 = a.pageCpu();
    const t0 = performance.now();
    const sent = await a.must({ do: 'events', count: events, every: 50 }, events * 200 + 30000);
    const wallS = (performance.now() - t0) / 1000;
    const cpu = a.pageCpu() - cpu0;
    const got = await b.must({ do: 'figures' });
    const line = (name, samples) => {
      const s = [...samples].sort((p, q) => p - q);
      return { name, median: quantile(s, 0.5), p99: quantile(s, 0.99), n: s.length };
    };
    const out = {
      how,
      wallS,
      presence: line('presence', got.presence),
      event: line('event', got.event),
      events,
      sends: sent.sends,
      tickUs: (sent.tickMs * 1000) / Math.max(1, sent.sends),
      processUs: (cpu * 1e6) / Math.max(1, sent.sends),
    };
    console.log('link-bench ' + JSON.stringify(out));
  } finally {
    await Promise.allSettled(all.map((p) => p.stop()));
    await relay.stop();
    x.proc.kill();
  }
}

const [mode, exe, relayExe, n] = process.argv.slice(2);
try {
  if (mode === 'check') await check(exe, relayExe);
  else if (mode === 'bench') await bench(exe, relayExe, Number(n) || 400);
  else throw new Error('usage: link_test.mjs check|bench <skarvel-link-fixture> <skarvel-relay> [events]');
  if (mode === 'check') console.log('1 passed, 0 failed');
} catch (e) {
  console.error(e.stack || e);
  if (mode === 'check') console.log('0 passed, 1 failed');
  process.exit(1);
}
