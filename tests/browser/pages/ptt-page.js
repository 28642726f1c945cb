// Squad voice on its own: the real push-to-talk and the lobby's voice button over
// chromium's fake microphone, published lists kept with their times, and a watch on
// who is talking, read from the game's audio clock every 10 ms.
import * as ptt from '/scripts/audio/ptt.js';
import { initAudio, audio } from '/scripts/audio/audio.js';
import { mic } from '/scripts/ui/lobby.js';

const sent = [];          // { at (ms), seqs, list }
const talkLine = document.getElementById('talk');
// Each change of who is talking: { name, clock, before, next }: the audio clock at the
// watch that saw it and at the watch before, and the talker's next frame time.
const changes = [];
let last = '', lastNext = 0, before = -1, peak = 0, analyser = null, scratch = null;

function watch() {
  const name = ptt.updatePtt();
  const A = audio();
  const clock = A ? A.C.currentTime : -1;
  if (name !== last) {
    changes.push({ name, clock, before, next: lastNext });
    last = name;
  }
  before = clock;
  for (const r of ptt.ptt.who.values()) if (r.on) lastNext = r.next;
  talkLine.textContent = ptt.ptt.talking ? 'TRANSMITTING' : name ? name + ' is talking' : '';
  if (analyser && name) {
    analyser.getFloatTimeDomainData(scratch);
    for (let i = 0; i < scratch.length; i++) peak = Math.max(peak, Math.abs(scratch[i]));
  }
}
setInterval(watch, 10);

window.G = {
  ptt: ptt.ptt,
  sent, changes,
  supported: () => ptt.supported(),
  probe: () => ptt.probe(),
  on: () => ptt.enable((list) => sent.push({ at: performance.now(), seqs: list.map((p) => p[0]), list })),
  talk: (on) => ptt.talk(on),
  off: () => ptt.disable(),
  hear: (peer, list, name, q) => ptt.hear(peer, list, name, q),
  forget: (peer) => ptt.forget(peer),
  receiver: (peer) => {
    const r = ptt.ptt.who.get(peer);
    return r ? { seq: r.seq, on: r.on, next: r.next, name: r.name, q: r.q, t: r.t } : null;
  },
  async sound() {
    initAudio();
    const A = audio();
    await A.C.resume();
    analyser = A.C.createAnalyser();
    analyser.fftSize = 2048;
    scratch = new Float32Array(analyser.fftSize);
    A.vo.connect(analyser);
    return A.C.state;
  },
  clock: () => (audio() ? audio().C.currentTime : -1),
  peak: () => peak,
  // The lobby's voice button, as a click runs it.
  mic: () => mic(true),
  micText: () => document.getElementById('micm').textContent,
  micButton: () => document.getElementById('micb').textContent,
};
window.G.ready = true;
