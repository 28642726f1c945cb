// Who the rivals are and what they say: the roll of 29 names with their personalities,
// how each personality flies and talks, the radio lines by personality and moment, and
// the Director's calls. Every rival line is spoken with its personality's recorded
// voice under the rival's own name; one rival line at a time, shared by all of them.
import { call } from '../audio/comms.js';
import { L } from './game.js';

const H = 'Hothead', C = 'Coward', I = 'Ice', J = 'Joker', O = 'Old Man';

// The personalities, in the order the line tables below list them.
export const WHO = Object.freeze([H, C, I, J, O]);

export const ROLL = Object.freeze([
  ['Viper', I], ['Moose', H], ['Pickles', C], ['Duchess', I], ['Sarge', O],
  ['Biscuit', J], ['Havoc', H], ['Lucky', J], ['Grandpa', O], ['Noodle', C],
  ['Frost', I], ['Diesel', H], ['Peanut', C], ['Smokes', O], ['Jinx', J],
  ['Mamba', I], ['Tank', H], ['Twitch', C], ['Whiskey', O], ['Zippy', J],
  ['Raven', I], ['Bones', O], ['Turbo', H], ['Waffles', J], ['Hammer', H],
  ['Ghost', I], ['Pops', O], ['Bambi', C], ['Rooster', J],
].map(([name, who]) => Object.freeze({ name, who })));

// Base skill, how readily he jumps onto a jet, and how ready he is to beg for a truce.
export const WAY = Object.freeze({
  [H]: Object.freeze({ skill: 0.72, jumpy: 1.6, beg: 0 }),
  [C]: Object.freeze({ skill: 0.5, jumpy: 0.35, beg: 1 }),
  [I]: Object.freeze({ skill: 0.86, jumpy: 0.7, beg: 0.1 }),
  [J]: Object.freeze({ skill: 0.64, jumpy: 2, beg: 0.5 }),
  [O]: Object.freeze({ skill: 0.78, jumpy: 0.5, beg: 0.4 }),
});

export const MOMENTS = Object.freeze(['ride', 'hurt', 'lost', 'revenge', 'kill', 'fall', 'again', 'truce', 'betray', 'mine']);

// By moment, one line per personality in WHO's order: the recorded words exactly.
const TABLE = {
  ride: ['Get off my plane!', "Oh no. Oh no, he's on my plane!", "You're on the wrong aircraft.", 'Hey! Get your own!', 'Get off my wing, kid!'],
  hurt: ['No, no, no!', "Don't shoot! I'll help you, I swear!", 'That was a mistake.', "Well, that's not ideal!", "You've got nerve, I'll give you that."],
  lost: ["That's my jet! Give it back!", 'Take it! Take the jet! Just let me live!', 'You owe me a jet.', "Hope you're insured!", "I've had that jet for thirty years!"],
  revenge: ["I'm coming for you!", 'Leave me alone!', 'I never miss twice.', 'Knock knock!', 'Come here, kid.'],
  kill: ["Yeah! Who's next?", 'Did I get him? I got him?', 'One less.', 'Ha! Did you see that?', "That's how it's done."],
  fall: ["You're dead! You hear me? Dead!", "I'm falling! I'm falling!", 'Disappointing.', "Parachute! Where's my parachute?", 'Not like this!'],
  again: ['You again? Good!', "Oh great. It's you again.", 'I remember you.', 'Oh, this guy! I love this guy!', "You. I knew you'd be back."],
  truce: ['Fine. You help me, I help you.', 'Thank you, thank you, thank you.', 'Agreed. For now.', 'Best friends forever!', 'Alright, kid. Stick with me.'],
  betray: ['Truce is over, sucker!', "Sorry. I'm really sorry about this.", 'Nothing personal.', 'Just kidding!', "School's over."],
  mine: ['Out of my way!', "Sorry. I'm really sorry about this.", 'Hold still.', 'Mine now!', 'Too slow.'],
};

// SAY[personality][moment]: his line.
export const SAY = Object.freeze(Object.fromEntries(WHO.map((who, k) => [who,
  Object.freeze(Object.fromEntries(MOMENTS.map((m) => [m, TABLE[m][k]])))])));

// The Director's calls made by the seats, the bodies and the mode (the rounds and the
// nerve powers record their own): the texts the callers pass to `say`, word for word.
export const DIRECTOR = Object.freeze([
  'Drop them! Drop them all!', 'He dumped him out like garbage!', 'Over the side he goes!',
  "He's hanging off the wing!", 'He stole your jet!', "Every way there is! I'm crying!",
  "He's got no plane!", 'Get off! Get him off!', 'Everybody freeze!', 'Ten left.', 'Five left.',
  'Three left.', 'Two pilots! This is it!', 'Last one flying! Cut! Print it!', "And that's a wrap for you.",
]);

// For the voice generator: each personality's lines in his own voice, and the Director's.
export const LINES = Object.freeze([
  ...WHO.map((who) => Object.freeze({ voice: who, pack: 'last', words: Object.freeze(MOMENTS.map((m) => SAY[who][m])) })),
  Object.freeze({ voice: 'Director', pack: 'last', words: DIRECTOR }),
]);

// The radio options, one record per voice and priority, made once.
const OPT = Object.freeze(Object.fromEntries(WHO.map((who) => [who,
  Object.freeze([Object.freeze({ voice: who }), Object.freeze({ voice: who, pri: 1 })])])));
const LOUD = Object.freeze({ pri: 1 });

const GAP = 3;
const GAP_PRI = 0.8;
let lastLine = -Infinity;

// The match's rivals were cast: the next line may come at once.
export function resetGap() { lastLine = -Infinity; }

// A rival's line for that moment; true when it went on the radio.
export function talk(P, moment, pri = 0) {
  if (!P || P.me || P.peer) return false;
  const lines = SAY[P.who];
  const text = lines && lines[moment];
  if (typeof text !== 'string') return false;
  const hot = pri > 0;
  const now = L.t;
  if (now - lastLine < (hot ? GAP_PRI : GAP)) return false;
  lastLine = now;
  call(P.name, text, OPT[P.who][hot ? 1 : 0]);
  return true;
}

// The Director's line.
export function say(text, pri = 0) {
  call('Director', text, pri > 0 ? LOUD : undefined);
}
