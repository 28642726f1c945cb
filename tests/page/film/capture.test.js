// The video capture's end: the blob holds every chunk the recorder handed over, in
// order, whichever way its last chunk and its stop event come (the desktop view's
// recorder hands the last chunk seconds after stop() and empty chunks on the way; a
// browser's in the same task); a recorder that never says it stopped still gives the
// video after a bound; the picture's tracks and the mix are let go only at the end; an
// MP4 the recorder wrote a box of twice over comes out mended.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { Camera_, TYPES, STOP_MOST } from '../../../page/scripts/film/capture.js';
import { page, Track } from './library-fixture.js';

// A recorder driven by a script of what it does after stop() is called: 'chunk:<text>'
// hands over a chunk ('chunk:' an empty one), 'wait:<ms>' lets time pass, 'stop' fires
// the stop event. While recording it hands over what `during` lists.
function scripted(during, after) {
  class Recorder {
    static isTypeSupported(t) { return t === TYPES[0]; }
    constructor(stream, opts) {
      this.stream = stream;
      this.mimeType = opts.mimeType;
      this.state = 'inactive';
      this.ondataavailable = null;
      this.onstop = null;
      Recorder.made.push(this);
    }
    hand(part) { if (this.ondataavailable) this.ondataavailable({ data: new Blob(part && part.length ? [part] : []) }); }
    start() {
      this.state = 'recording';
      for (const c of during) this.hand(c);
    }
    stop() {
      this.state = 'inactive';
      Recorder.stopped.push(this.stream.getTracks().map((t) => t.stopped));
      const run = async () => {
        for (const step of after) {
          const [what, arg] = step.split(/:(.*)/s);
          if (what === 'chunk') this.hand(arg);
          else if (what === 'wait') await new Promise((r) => setTimeout(r, Number(arg)));
          else if (what === 'stop' && this.onstop) this.onstop();
        }
      };
      queueMicrotask(run);
    }
  }
  Recorder.made = [];
  Recorder.stopped = [];
  return Recorder;
}

function camera(R) {
  const P = page();
  globalThis.document = P.doc;
  globalThis.MediaRecorder = R;
  const links = [];
  const dest = { stream: { getAudioTracks: () => [new Track('audio')] } };
  const mix = { connect: () => links.push('on'), disconnect: () => links.push('off') };
  const C = { state: 'running', createMediaStreamDestination: () => dest };
  const cam = new Camera_({ src: P.els.gl, over: null, sound: { C, mix } });
  return { cam, links, rec: R.made[0] };
}

afterEach(() => {
  delete globalThis.document;
  delete globalThis.MediaRecorder;
});

// Each bounded: a stop that waits for ever is the fault these look for.
const BOUND = { timeout: 10000 };

test('the video holds every chunk in order, however the last chunk and the stop event come', BOUND, async () => {
  const cases = [
    // As WebKitGTK was seen to: the last chunk some time after stop() (seconds there),
    // an empty one before it, and the stop event right after.
    ['desktop view', ['a', '', 'b'], ['wait:20', 'chunk:', 'chunk:c', 'stop']],
    ['browser', ['a', 'b'], ['chunk:c', 'stop']],
    ['last chunk empty', ['a', 'b', 'c'], ['wait:5', 'chunk:', 'stop']],
    ['nothing recorded', [], ['chunk:', 'stop']],
  ];
  for (const [what, during, after] of cases) {
    const R = scripted(during, after);
    const { cam, links, rec } = camera(R);
    const blob = await cam.stop();
    const want = what === 'nothing recorded' ? '' : 'abc';
    assert.equal(await blob.text(), want, what);
    assert.equal(blob.type, TYPES[0].toLowerCase(), what);
    assert.deepEqual(R.stopped, [[false, false]], `${what}: the tracks run until the recorder has stopped`);
    assert.ok(rec.stream.getTracks().every((t) => t.stopped), `${what}: then every track is stopped`);
    assert.deepEqual(links, ['on', 'off'], `${what}: the mix let go once`);
    assert.equal(await cam.stop(), blob, `${what}: stopping again gives the same video`);
  }
});

test('a recorder that never says it stopped: the video so far after the bound, not a wait for ever', BOUND, async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const R = scripted(['a', 'b'], ['chunk:c']);
  const { cam, links, rec } = camera(R);
  let blob = null;
  const got = cam.stop().then((b) => { blob = b; });
  await new Promise((r) => setImmediate(r));
  t.mock.timers.tick(STOP_MOST - 1);
  await new Promise((r) => setImmediate(r));
  assert.equal(blob, null, 'still waiting for the stop event');
  t.mock.timers.tick(1);
  await got;
  assert.equal(await blob.text(), 'abc');
  assert.ok(rec.stream.getTracks().every((x) => x.stopped));
  assert.deepEqual(links, ['on', 'off']);
  rec.onstop?.();  // a stop event after all changes nothing
  assert.deepEqual(links, ['on', 'off']);
});

test('a recorder whose stop throws gives what it has at once; a late stop event is ignored', BOUND, async () => {
  const R = scripted(['a'], []);
  const { cam, links, rec } = camera(R);
  rec.stop = () => { throw new Error('gone'); };
  const blob = await cam.stop();
  assert.equal(await blob.text(), 'a');
  assert.deepEqual(links, ['on', 'off']);
  if (rec.onstop) rec.onstop();
  assert.deepEqual(links, ['on', 'off']);
});

test('an MP4 whose recorder wrote a box twice over comes mended out of stop', BOUND, async () => {
  const box = (kind, ...body) => Uint8Array.from([0, 0, 0, 8 + body.length, ...[...kind].map((c) => c.charCodeAt(0)), ...body]);
  const ftyp = box('ftyp', 1, 2), moov = box('moov', 3), moof = box('moof', 0, 7), mdat = box('mdat', 9, 9, 9);
  // The repeated header straddles two chunks, as the chunks fall where they will.
  const R = scripted([ftyp, Uint8Array.from([...ftyp, ...moov, ...moof])], []);
  R.prototype.stop = function stop() {
    this.state = 'inactive';
    queueMicrotask(() => { this.hand(Uint8Array.from([...moof, ...mdat])); this.onstop(); });
  };
  const { cam } = camera(R);
  const blob = await cam.stop();
  assert.deepEqual(new Uint8Array(await blob.arrayBuffer()), Uint8Array.from([...ftyp, ...moov, ...moof, ...mdat]));
  assert.equal(blob.type, TYPES[0].toLowerCase());
});
