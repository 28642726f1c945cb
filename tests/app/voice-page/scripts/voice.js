// Loads the core voice pack through the game's own loader, from the app's
// assets, and reports the decoded buffer and every phrase's place in it
// through the fixture-only command "fixture_report".
import { loadVoices, take, clipCount, shifts, measured } from './audio/radio.js';

const bridge = window.__SKARVEL__;
const what = document.getElementById('what');

async function run() {
  let index = null;
  const warnings = [];
  // The game's fetch and decode; the index is kept on the way past.
  const fetchKept = async (url) => {
    const res = await fetch(url);
    if (url.endsWith('.json')) index = await res.clone().json();
    return res;
  };
  const done = await loadVoices({ packs: ['core'], fetch: fetchKept, warn: (...a) => warnings.push(a.map(String).join(' ')) });
  const entries = (Array.isArray(index) ? index : []).filter((e) => e && e.id !== '_onset');
  let buffer = null;
  const outside = [];
  const missing = [];
  for (const e of entries) {
    const c = take(e.id);
    if (!c) { missing.push(e.id); continue; }
    buffer = buffer || c.b;
    if (c.b !== buffer || !(c.start >= 0) || c.start + c.len > c.b.duration) outside.push(e.id);
  }
  const last = entries.reduce((m, e) => Math.max(m, e.start + e.len), 0);
  return {
    done, warnings, entries: entries.length, clips: clipCount(), missing, outside, last,
    duration: buffer && buffer.duration, sampleRate: buffer && buffer.sampleRate,
    channels: buffer && buffer.numberOfChannels, length: buffer && buffer.length,
    shift: shifts.core, measured: measured.core,
  };
}

run()
  .catch((e) => ({ error: String(e && e.stack ? e.stack : e) }))
  .then((results) => {
    what.textContent = JSON.stringify(results, null, 1);
    return bridge.invoke('fixture_report', { results });
  });
