// In the app, on the game's own page: a film kept, made into a video from the Films tab
// and saved with "Save the video", which goes through the desktop bridge to save_file.
// Each stage is reported through fixture_report as it begins (the test bounds it and
// names it on a failure); the last report holds what the page saw. The test reads the
// saved file itself.
import { keepFilm, record } from './film-export.js';

const bridge = window.__SKARVEL__;
const wait = (ms) => new Promise((ok) => setTimeout(ok, ms));
const TITLE = 'Snow, Falling';

const tell = (results) => bridge.invoke('fixture_report', { results });
const stage = (name) => tell({ stage: name });

// Polls until fn holds; the test's bound on the stage ends it otherwise.
async function until(fn) {
  while (!fn()) await wait(50);
}

async function main() {
  await stage('the game');
  await until(() => window.G && document.getElementById('load').hidden);
  await stage('the film kept and listed');
  const made = await keepFilm(TITLE);
  document.querySelector('[data-tab="films"]').click();
  await until(() => document.querySelectorAll('#flist .frow').length === 1);
  // Drawn at the smallest render size, so software drawing comes nearest the clock.
  const frame = await import('/scripts/render/frame.js');
  G.S.quality = 'auto';
  G.S.scale = 0.1;
  frame.size();
  const vid = await import('/scripts/film/export.js');
  const type = vid.videoType();
  if (!type) throw new Error('this web view records no video type');
  await stage('the video recorded');
  const make = [...document.querySelectorAll('#flist button')].find((b) => b.textContent === 'Make video');
  make.click();
  // Where the recording is, every few seconds, for a failure's report.
  const { st } = await import('/scripts/film/index.js');
  const where = () => {
    const r = st.rec;
    return { filmAt: r ? +r.f.time.toFixed(2) : null, capturing: !!(r && r.cam), ready: !!vid.out.ready, msg: document.getElementById('fmsg').textContent };
  };
  const ticking = setInterval(() => tell({ progress: where() }), 3000);
  const rec = await record(600000).finally(() => clearInterval(ticking));
  if (!rec.ready) throw new Error('no video: ' + JSON.stringify(rec));
  await stage('the video saved');
  const msg = () => document.getElementById('fmsg').textContent;
  document.getElementById('fsave').click();
  await until(() => msg() !== '' && !/ is ready, /.test(msg()));
  await tell({ done: { made, type, rec, msg: msg(), hidden: document.getElementById('fsave').hidden } });
}

main().catch((e) => tell({ error: `${e && e.message ? e.message : e} (${e && e.stack ? e.stack : ''})` }));
