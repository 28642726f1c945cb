// What Bishop and the controller say about him, as plain data: the rival's module
// speaks them, and a squad mate's page plays only these as his.
export const SAY = Object.freeze({
  contact: "New contact, fast mover. It's Bishop.",
  running: 'Bishop is running.',
  down: "Bishop is down! I don't believe it!",
  final: 'No more running. One of us walks home tonight.',
  second: 'Miss me? You left some holes in my airplane.',
  back: "I'm back. And I've been studying you.",
  first: Object.freeze(["So you're Skarvel One. I expected more.", "I've been listening to your radio. You talk too much."]),
  left: 'You always break left.',
  right: 'You always break right.',
  missile: "Another missile? You're predictable.",
  cloud: 'Hiding in the clouds again?',
  cannon: "You love that cannon, don't you?",
  miss: 'Is that all?',
  run: "Not today. We'll finish this later.",
  gone: "Enjoy it. I'll be back.",
  alone: Object.freeze(['Finally. No more babysitters.', 'Just you and me? I like it.']),
  nice: 'Agh! Nice shot!',
  hide: "That's coming out of your hide.",
  hurt: Object.freeze(['Did that hurt?', 'Too slow.']),
  wing: "You're better than your wingmen. Not by much.",
  last: Object.freeze(["And that's that.", 'Pretty airplane. Shame about it.']),
  bested: Object.freeze(['Well flown, Skarvel One.', 'Huh. It was you after all.']),
});

const OVERLORD = Object.freeze([SAY.contact, SAY.running, SAY.down]);
// Every line of his, in one list.
export const OWN = Object.freeze(Object.keys(SAY).filter((k) => !OVERLORD.includes(SAY[k]))
  .flatMap((k) => (Array.isArray(SAY[k]) ? SAY[k] : [SAY[k]])));

// What these lines are for the voice generator: speaker, pack, calls; `twice` for calls
// made under a key, which get a second take.
const KEYED = Object.freeze([SAY.miss, SAY.nice, SAY.hide, ...SAY.hurt, SAY.wing]);
export const LINES = Object.freeze([
  { voice: 'Bishop', pack: 'ace', words: OWN.filter((w) => !KEYED.includes(w)) },
  { voice: 'Bishop', pack: 'ace', twice: true, words: KEYED },
  { voice: 'Overlord', pack: 'ace', words: OVERLORD },
]);
