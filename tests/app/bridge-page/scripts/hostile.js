// Calls the app the way a hostile page would, through the page's own bridge,
// and reports each answer through the fixture-only command "fixture_report".
// The test reads the answers; this page only records them.
import { BIG_CALLS, LONE_HALVES, RAW } from './cases.js';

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

async function main() {
  const results = { big: [], lone: [] };
  for (const extra of BIG_CALLS) results.big.push(await bigCall(extra));
  for (const c of LONE_HALVES) {
    const body = c.raw ? new Uint8Array(RAW) : { ...c.args, ...(c.channel ? { on: new bridge.Channel() } : {}) };
    const options = c.header === undefined ? {} : { headers: { name: c.header } };
    results.lone.push({ what: c.what, answer: await answer(bridge.invoke(c.cmd, body, options)) });
  }
  results.after = await answer(bridge.invoke('version', {}));
  await bridge.invoke('fixture_report', { results });
}

addEventListener('load', () => setTimeout(main, 0));
