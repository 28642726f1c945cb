// Checks what the game needs of the app origin and reports to the shell
// through the fixture-only command "fixture_report".
import { answer } from 'probe-lib';

const bridge = window.__SKARVEL__;

async function check(name, fn) {
  try {
    return [name, await fn()];
  } catch (e) {
    return [name, 'error: ' + (e && e.message ? e.message : String(e))];
  }
}

async function streamedSize(path) {
  const res = await fetch(path);
  const reader = res.body.getReader();
  let size = 0, chunks = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    chunks++;
  }
  return { status: res.status, type: res.headers.get('content-type'), size, chunks: chunks > 0 };
}

async function rejection(promise) {
  try {
    await promise;
    return 'resolved';
  } catch (e) {
    return typeof e === 'string' ? e : 'not text: ' + String(e);
  }
}

function idb() {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('skarvel-fixture', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('films');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('films', 'readwrite');
      tx.objectStore('films').put({ t: 'take one', n: 7 }, 'a');
      tx.oncomplete = () => {
        const get = db.transaction('films').objectStore('films').get('a');
        get.onsuccess = () => resolve(get.result && get.result.n);
        get.onerror = () => reject(get.error);
      };
      tx.onerror = () => reject(tx.error);
    };
  });
}

function channelRun() {
  return new Promise((resolve) => {
    const ch = new bridge.Channel();
    const got = [];
    ch.onmessage = (m) => {
      got.push(m);
      if (got.length === 200) resolve(got.every((m, i) => m.n === i && m.s === '</script>"\'' + i));
    };
    bridge.invoke('fixture_channel', { on: ch, count: 200 }).catch((e) => resolve('error: ' + e));
  });
}

function frameRefused(url) {
  return new Promise((resolve) => {
    const f = document.createElement('iframe');
    f.src = url;
    document.body.appendChild(f);
    // A refused navigation leaves the frame on its first, same-origin empty document.
    setTimeout(() => {
      try {
        resolve(f.contentWindow.location.href);
      } catch (e) {
        resolve('cross-origin');
      }
    }, 1500);
  });
}

// The failure's name, or what was granted: the kind and state of each track.
async function capture(constraints) {
  try {
    const stream = await navigator.mediaDevices.getUserMedia(constraints);
    const tracks = stream.getTracks().map((t) => [t.kind, t.readyState]);
    stream.getTracks().forEach((t) => t.stop());
    return tracks;
  } catch (e) {
    return e && e.name ? e.name : String(e);
  }
}

// A frame of an origin of its own (sandboxed, so opaque) asking for the
// microphone, which the page does not delegate to it: it must be refused.
function frameCapture() {
  return new Promise((resolve) => {
    const f = document.createElement('iframe');
    f.setAttribute('sandbox', 'allow-scripts');
    f.srcdoc = `<script>
      navigator.mediaDevices.getUserMedia({ audio: true }).then(
        (s) => { s.getTracks().forEach((t) => t.stop()); parent.postMessage({ mic: ['granted', origin] }, '*'); },
        (e) => parent.postMessage({ mic: [e.name, origin] }, '*'));
    <\/script>`;
    addEventListener('message', function got(e) {
      if (e.source !== f.contentWindow || !e.data || !e.data.mic) return;
      removeEventListener('message', got);
      f.remove();
      resolve(e.data.mic);
    });
    document.body.appendChild(f);
  });
}

// Top-level navigation elsewhere must be refused: the page stays and goes on.
function topNavigationRefused(url) {
  return new Promise((resolve) => {
    const here = location.href;
    addEventListener('pagehide', () => resolve('left'), { once: true });
    location.assign(url);
    setTimeout(() => resolve(location.href === here ? 'stayed' : 'moved'), 1000);
  });
}

// Channel ids start again on every page load: what a channel of the last
// load is sent must not reach the new page's channel of the same id.
function reloadKeepsChannelsApart() {
  return new Promise((resolve) => {
    const ch = new bridge.Channel();
    const got = [];
    ch.onmessage = (m) => {
      if (m.tag !== 'new') return resolve('a message of the last page arrived');
      got.push(m.n);
      if (got.length === 3) resolve(got.join(','));
    };
    bridge.invoke('fixture_channel', { on: ch, count: 3, delayMs: 800, tag: 'new' }).catch((e) => resolve('error: ' + e));
  });
}

async function main() {
  if (!sessionStorage.getItem('skarvel.reloaded')) {
    sessionStorage.setItem('skarvel.reloaded', '1');
    const old = new bridge.Channel();
    bridge.invoke('fixture_channel', { on: old, count: 5, delayMs: 400, tag: 'old' });
    location.reload();
    return;
  }
  const afterReload = await reloadKeepsChannelsApart();
  const foreign = (await bridge.invoke('fixture_foreign', {})) || 'http://127.0.0.1:1/';
  const storedBefore = localStorage.getItem('skarvel.fixture');
  const results = [
    ['storedBefore', storedBefore],
    ['afterReload', afterReload],
    ['bridge', typeof bridge === 'object' && bridge.app === true],
    ['origin', location.origin],
    ['secure', window.isSecureContext],
    ['importMap', answer],
    await check('json', async () => {
      const r = await fetch('data/sample.json');
      return [r.status, r.headers.get('content-type'), (await r.json()).values.length];
    }),
    await check('text', async () => {
      const r = await fetch('data/notes.txt');
      return [r.status, r.headers.get('content-type'), await r.text()];
    }),
    await check('module', async () => {
      const r = await fetch('scripts/lib.js');
      return r.headers.get('content-type');
    }),
    await check('font', () => streamedSize('fonts/b612-latin-400-normal.woff2')),
    await check('image', async () => {
      const img = new Image();
      img.src = 'img/marker.png';
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    }),
    await check('missing', async () => {
      const r = await fetch('data/none.json');
      return [r.status, (await r.arrayBuffer()).byteLength];
    }),
    await check('fontFace', async () => (await document.fonts.load('16px B612')).length),
    await check('localStorage', () => {
      localStorage.setItem('skarvel.fixture', 'kept');
      return localStorage.getItem('skarvel.fixture');
    }),
    await check('indexedDB', idb),
    await check('webgl2', () => {
      const gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return 'none';
      return [gl.getParameter(gl.VERSION), !!gl.getExtension('EXT_color_buffer_float')];
    }),
    await check('audio', async () => {
      // Sound may start without a gesture: the context runs without one.
      const ctx = new AudioContext();
      if (ctx.state !== 'running') await Promise.race([ctx.resume(), new Promise((r) => setTimeout(r, 2000))]);
      const state = ctx.state;
      await ctx.close();
      return state;
    }),
    await check('microphone', () => capture({ audio: true })),
    await check('camera', () => capture({ video: true })),
    await check('frameMicrophone', frameCapture),
    await check('unknown', () => rejection(bridge.invoke('no_such_command', {}))),
    await check('caseMatters', () => rejection(bridge.invoke('Fixture_echo', {}))),
    await check('echo', () => bridge.invoke('fixture_echo', { a: [1, 'two', null], s: '\u2028</script>' })),
    await check('raw', () =>
      bridge.invoke('fixture_raw', new Uint8Array([0, 1, 2, 255, 254]), { headers: { name: 'A%20film.webm' } })),
    await check('channel', channelRun),
    await check('rawWithoutToken', async () => {
      const r = await fetch('/__invoke/fixture_echo', { method: 'POST', body: new Uint8Array([1]) });
      return [r.status, JSON.parse(await r.text()).error];
    }),
    await check('invokePathByGet', async () => (await fetch('/__invoke/fixture_echo')).status),
    await check('foreignFrame', () => frameRefused(foreign)),
    await check('popup', () => window.open(foreign) === null),
    await check('topNavigation', () => topNavigationRefused(foreign)),
  ];
  await bridge.invoke('fixture_report', { results: Object.fromEntries(results) });
}

addEventListener('load', () => setTimeout(main, 0));
