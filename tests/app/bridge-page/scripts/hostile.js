// Calls the app the way a hostile page would, through the page's own bridge,
// and reports each answer through the fixture-only command "fixture_report".
// The test reads the answers; this page only records them.
import { BIG_CALLS, BURST, LONE_HALVES, RAW } from './cases.js';

const bridge = window.__SKARVEL__;

const answer = (promise) =>
  promise.then(
    (ok) => ({ ok }),
    (e) => ({ error: typeof e === 'string' ? e : 'not text: ' + String(e) }),
  );

// room_say with { ch: 0, s: "x" } and `extra` more keys, and a version sent
// right behind it; each answer's arrival time is kept.
async function bigCall(extra) {
  const args = { ch: 0, s: 'x' };
  for (let i = 0; i < extra; i++) args['k' + i] = i;
  const at = {};
  const t0 = performance.now();
  const big = answer(bridge.invoke('room_say', args)).finally(() => (at.big = performance.now()));
  const version = answer(bridge.invoke('version', {})).finally(() => (at.version = performance.now()));
  const [b, v] = await Promise.all([big, version]);
  return { extra, big: b, version: v, bigMs: at.big - t0, versionAfterBigMs: at.version - at.big };
}

// BURST.calls large room_says at once, then a version: the order the answers came in.
async function burst() {
  const order = [];
  const calls = [];
  for (let i = 0; i < BURST.calls; i++) {
    const s = String(i).padEnd(BURST.chars, '.');
    calls.push(answer(bridge.invoke('room_say', { ch: 1, s })).then((a) => (order.push(i), a)));
  }
  calls.push(answer(bridge.invoke('version', {})).then((a) => (order.push('version'), a)));
  const answers = await Promise.all(calls);
  return { order, answers };
}

async function main() {
  const results = { big: [], lone: [] };
  for (const extra of BIG_CALLS) results.big.push(await bigCall(extra));
  results.burst = await burst();
  for (const c of LONE_HALVES) {
    const body = c.raw ? new Uint8Array(RAW) : { ...c.args, ...(c.channel ? { on: new bridge.Channel() } : {}) };
    const options = c.header === undefined ? {} : { headers: { name: c.header } };
    results.lone.push({ what: c.what, answer: await answer(bridge.invoke(c.cmd, body, options)) });
  }
  results.after = await answer(bridge.invoke('version', {}));
  await bridge.invoke('fixture_report', { results });
}

addEventListener('load', () => setTimeout(main, 0));
