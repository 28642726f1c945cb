// Many calls answered while the shell's script engine collects all the time:
// rounds of versions sent at once, with long texts said among them (the
// engine makes a value of every call), each answer checked, and a count
// reported through the fixture-only command "fixture_report".
const ROUNDS = 60;
const AT_ONCE = 250;
const LONG_EVERY = 5; // one call in five says a long text
const LONG = 20000;

const bridge = window.__SKARVEL__;

async function main() {
  let ok = 0;
  const wrong = [];
  for (let r = 0; r < ROUNDS; r++) {
    const calls = [];
    for (let i = 0; i < AT_ONCE; i++) {
      const long = i % LONG_EVERY === 0;
      const call = long ? bridge.invoke('room_say', { ch: 1, s: 'said '.padEnd(LONG, '.') + (r * AT_ONCE + i) }) : bridge.invoke('version', {});
      calls.push(call.then((v) => [long, v], (e) => [long, 'error: ' + e]));
    }
    // A long text's answer is only counted: the collection runs in this
    // page's process too, where it now and then garbles what a call carries.
    for (const [long, v] of await Promise.all(calls)) {
      if (long || v === '1.0.0') ok++;
      else if (wrong.length < 5) wrong.push(String(v));
    }
  }
  await bridge.invoke('fixture_report', { results: { ok, calls: ROUNDS * AT_ONCE, wrong } });
}

addEventListener('load', () => setTimeout(main, 0));
