// The calls the bridge fixture page makes and the answer each must get; the
// page and the test both import this one module.
//
// Text that is not well-formed UTF-16 (a lone half of a surrogate pair) is
// taken with U+FFFD in place of each lone half, in command names, argument
// keys and values alike, and in raw-body names and headers.

// Extra keys beside { ch: 0, s: "x" } in one room_say.
export const BIG_CALLS = [100_000, 1_000_000];
// Large calls sent all at once, each too large to be read on the event loop.
export const BURST = { calls: 64, chars: 300_000 };

const NOT_HANDLED = { error: 'not handled' };
const SAID = { ok: null }; // no room is open: the text is dropped
export const RAW = [1, 2, 3]; // the body of every raw case

// cmd, then either args (a JSON call; channel: true adds a channel under "on")
// or raw: true with an optional "name" header.
export const LONE_HALVES = [
  { what: 'name, lone high half', cmd: 'version\ud800', args: {}, want: NOT_HANDLED },
  { what: 'name, lone low half', cmd: 'version\udc00', args: {}, want: NOT_HANDLED },
  { what: 'name, reversed pair', cmd: 'version\ude00\ud83d', args: {}, want: NOT_HANDLED },
  { what: 'name, cut inside a pair', cmd: 'version\ud83d', args: {}, want: NOT_HANDLED },
  { what: 'key, lone high half beside the arguments', cmd: 'room_say', args: { ch: 0, s: 'x', 'k\ud800': 1 }, want: SAID },
  {
    what: 'key, lone low half in an argument name',
    cmd: 'room_say',
    args: { 'ch\udc00': 0, s: 'x' },
    want: { error: 'invalid args `ch` for command `room_say`: command room_say missing required key ch' },
  },
  { what: 'say, lone high half', cmd: 'room_say', args: { ch: 0, s: 'x\ud800' }, want: SAID },
  { what: 'say, lone low half', cmd: 'room_say', args: { ch: 1, s: '\udc00x' }, want: SAID },
  { what: 'say, reversed pair', cmd: 'room_say', args: { ch: 0, s: '\ude00\ud83d' }, want: SAID },
  { what: 'say, cut inside a pair', cmd: 'room_say', args: { ch: 0, s: 'hi \ud83d' }, want: SAID },
  { what: 'room code, lone high half', cmd: 'room_open', args: { code: 'ABCD\ud800', host: false }, channel: true, want: { error: 'nobody' } },
  { what: 'room code, lone low half', cmd: 'room_open', args: { code: 'AB\udc00CD', host: true }, channel: true, want: { error: 'nobody' } },
  {
    what: 'echo: each lone half becomes U+FFFD, a whole pair stays',
    cmd: 'fixture_echo',
    args: { s: 'a\ud800b', 'k\udc00': 'c\ude00\ud83dd', pair: '\ud83d\ude00' },
    want: { ok: { s: 'a\ufffdb', 'k\ufffd': 'c\ufffd\ufffdd', pair: '\ud83d\ude00' } },
  },
  { what: 'raw name, lone high half', cmd: 'fixture_raw\ud800', raw: true, want: NOT_HANDLED },
  { what: 'raw name, cut inside a pair', cmd: 'save_file\ud83d', raw: true, want: NOT_HANDLED },
  {
    what: 'raw header, lone high half',
    cmd: 'fixture_raw',
    raw: true,
    header: 'a\ud800.webm',
    want: { ok: { raw: true, bytes: RAW, name: 'a\ufffd.webm' } },
  },
  {
    what: 'raw header, reversed pair',
    cmd: 'fixture_raw',
    raw: true,
    header: 'b\udc00\ud800.webm',
    want: { ok: { raw: true, bytes: RAW, name: 'b\ufffd\ufffd.webm' } },
  },
  // A name header with anything but visible ASCII is taken as absent.
  { what: 'save_file header, lone low half', cmd: 'save_file', raw: true, header: 'film\udc00.webm', want: { saved: 'Skarvel.mp4' } },
];
