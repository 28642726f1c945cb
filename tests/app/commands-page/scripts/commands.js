// Calls the app's own commands as the game does and reports what came back
// through the fixture-only command "fixture_report".
import { film } from './film.js';

const bridge = window.__SKARVEL__;
const BIG_BYTES = 40 * 1024 * 1024;
const BIG_POSTS = 10;

const size = () => [innerWidth, innerHeight];

// Waits until the viewport differs from `from`, or the deadline passes.
function sizeChange(from, timeoutMs = 10000) {
  return new Promise((resolve) => {
    const done = () => {
      const now = size();
      if (now[0] !== from[0] || now[1] !== from[1]) {
        removeEventListener('resize', done);
        clearTimeout(timer);
        resolve(now);
      }
    };
    const timer = setTimeout(() => {
      removeEventListener('resize', done);
      resolve(size());
    }, timeoutMs);
    addEventListener('resize', done);
    done();
  });
}

async function attempt(fn) {
  try {
    return { ok: await fn() };
  } catch (e) {
    return { error: typeof e === 'string' ? e : 'not text: ' + String(e) };
  }
}

async function main() {
  const results = {};
  results.version = await attempt(() => bridge.invoke('version', {}));

  const start = size();
  const first = await attempt(() => bridge.invoke('full_screen', {}));
  const full = await sizeChange(start);
  const second = await attempt(() => bridge.invoke('full_screen', {}));
  const back = await sizeChange(full);
  results.fullScreen = { start, full, back, answers: [first, second] };

  const bytes = film();
  const hash = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), (b) =>
    b.toString(16).padStart(2, '0')).join('');
  const name = { headers: { name: encodeURIComponent('Skarvel Test Film') + '.webm' } };
  results.film = {
    sha256: hash,
    length: bytes.length,
    first: await attempt(() => bridge.invoke('save_file', bytes, name)),
    second: await attempt(() => bridge.invoke('save_file', new Uint8Array(0), name)),
    notFilm: await attempt(() => bridge.invoke('save_file', bytes, { headers: { name: 'film.mov' } })),
    json: await attempt(() => bridge.invoke('save_file', { name: 'film.webm' })),
  };
  results.caseMatters = await attempt(() => bridge.invoke('Version', {}));

  // Large bodies refused after they were read: the shell must keep none of them.
  const big = new Uint8Array(BIG_BYTES);
  const refuse = () => bridge.invoke('save_file', big, { headers: { name: 'film.mov' } }).catch(String);
  await refuse();
  const before = await bridge.invoke('fixture_memory', {});
  const answers = [];
  for (let i = 0; i < BIG_POSTS; i++) answers.push(await refuse());
  results.bigBodies = { answers, before, after: await bridge.invoke('fixture_memory', {}) };
  await bridge.invoke('fixture_report', { results });
}

addEventListener('load', () => setTimeout(main, 0));
