// Squad voice in the desktop app: whether its engine encodes Opus, the lobby's voice
// button through the shell's microphone question, frames published while keyed and
// heard back through the radio. Reported through the fixture-only "fixture_report".
import * as ptt from '../scripts/audio/ptt.js';
import { initAudio, audio } from '../scripts/audio/audio.js';
import { mic } from '../scripts/ui/lobby.js';

const bridge = window.__SKARVEL__;
const what = document.getElementById('what');
const wait = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Polls for a condition, failing with its name after ms.
async function until(name, fn, ms) {
  const end = performance.now() + ms;
  while (!fn()) {
    if (performance.now() > end) throw new Error('timed out waiting for ' + name);
    await wait(20);
  }
}

async function run() {
  const out = { platform: typeof AudioEncoder === 'function' && typeof AudioDecoder === 'function' };
  out.opus = await ptt.probe();
  out.supported = ptt.supported();
  if (!out.opus) {
    out.enable = await ptt.enable(() => {}).then(() => 'opened', (e) => e.message);
    return out;
  }
  await mic(true);
  out.micText = document.getElementById('micm').textContent;
  out.ok = ptt.ptt.ok;
  if (!ptt.ptt.ok) return out;

  const sent = [];
  await ptt.enable((list) => sent.push(list));
  ptt.talk(true);
  await until('six publications while keyed', () => sent.length >= 6, 20000);
  ptt.talk(false);
  const n = sent.length;
  await until('the publication after the release', () => sent.length > n, 5000);
  out.seqs = sent.map((l) => l.map((p) => p[0]));
  out.longest = Math.max(...sent.flat().map((p) => p[1].length));

  initAudio();
  await audio().C.resume();
  const names = new Set();
  for (const l of sent) {
    ptt.hear('loop', l, 'Bishop', 1);
    names.add(ptt.updatePtt());
    await wait(120);
  }
  await until('the loopback frames', () => ptt.ptt.who.get('loop').t >= 60000 * out.seqs.at(-1).at(-1), 5000);
  names.add(ptt.updatePtt());
  out.heard = [...names].filter(Boolean);
  out.decoded = ptt.ptt.who.get('loop').t / 60000;
  return out;
}

run()
  .catch((e) => ({ error: String(e && e.stack ? e.stack : e) }))
  .then((results) => {
    what.textContent = JSON.stringify(results, null, 1);
    return bridge.invoke('fixture_report', { results });
  });
