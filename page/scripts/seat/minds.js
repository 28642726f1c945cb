// The computer rivals, for now only who they are and what they say: the roll of names
// with their personalities, their lines and the Director's on the radio under their
// plain names, and the grudges kept between matches. They choose no targets and take
// no decisions: the ordinary computer pilot flies a rival's jet, and an empty jet flies
// on level toward the storm's eye. Nobody begs but the cowards and the jokers.
import { store } from '../core/state.js';
import { clamp, random } from '../core/math.js';
import { call } from '../audio/comms.js';
import { L, agl, live, eye } from './game.js';
import { out } from './seats.js';

export { out, agl, live };

export const ROLL = Object.freeze([
  ['Viper', 'ice'], ['Moose', 'hot'], ['Pickles', 'coward'], ['Duchess', 'ice'], ['Sarge', 'old'],
  ['Biscuit', 'joker'], ['Havoc', 'hot'], ['Lucky', 'joker'], ['Grandpa', 'old'], ['Noodle', 'coward'],
  ['Frost', 'ice'], ['Diesel', 'hot'], ['Peanut', 'coward'], ['Smokes', 'old'], ['Jinx', 'joker'],
  ['Mamba', 'ice'], ['Tank', 'hot'], ['Twitch', 'coward'], ['Whiskey', 'old'], ['Zippy', 'joker'],
  ['Raven', 'ice'], ['Bones', 'old'], ['Turbo', 'hot'], ['Waffles', 'joker'], ['Hammer', 'hot'],
  ['Ghost', 'ice'], ['Pops', 'old'], ['Bambi', 'coward'], ['Rooster', 'joker'],
].map(([name, who]) => Object.freeze({ name, who })));

export const WAY = Object.freeze({
  hot: Object.freeze({ skill: 0.72, jumpy: 1.6, beg: 0 }),
  coward: Object.freeze({ skill: 0.5, jumpy: 0.35, beg: 1 }),
  ice: Object.freeze({ skill: 0.86, jumpy: 0.7, beg: 0.1 }),
  joker: Object.freeze({ skill: 0.64, jumpy: 2, beg: 0.5 }),
  old: Object.freeze({ skill: 0.78, jumpy: 0.5, beg: 0.4 }),
});

// Lines by moment, in the personalities' order hot, coward, ice, joker, old.
const ORDER = Object.freeze(['hot', 'coward', 'ice', 'joker', 'old']);
export const SAY = Object.freeze({
  ride: ['Get off my plane!', "Oh no. Oh no, he's on my plane!", "You're on the wrong aircraft.", 'Hey! Get your own!', 'Get off my wing, kid!'],
  hurt: ['No, no, no!', "Don't shoot! I'll help you, I swear!", 'That was a mistake.', "Well, that's not ideal!", "You've got nerve, I'll give you that."],
  lost: ["That's my jet! Give it back!", 'Take it! Take the jet! Just let me live!', 'You owe me a jet.', 'Hope you\'re insured!', "I've had that jet for thirty years!"],
  revenge: ["I'm coming for you!", 'Leave me alone!', 'I never miss twice.', 'Knock knock!', 'Come here, kid.'],
  kill: ["Yeah! Who's next?", 'Did I get him? I got him?', 'One less.', 'Ha! Did you see that?', "That's how it's done."],
  fall: ["You're dead! You hear me? Dead!", "I'm falling! I'm falling!", 'Disappointing.', "Parachute! Where's my parachute?", 'Not like this!'],
  again: ['You again? Good!', "Oh great. It's you again.", 'I remember you.', 'Oh, this guy! I love this guy!', "You. I knew you'd be back."],
  truce: ['Fine. You help me, I help you.', 'Thank you, thank you, thank you.', 'Agreed. For now.', 'Best friends forever!', 'Alright, kid. Stick with me.'],
  betray: ['Truce is over, sucker!', "Sorry. I'm really sorry about this.", 'Nothing personal.', 'Just kidding!', "School's over."],
  mine: ['Out of my way!', "Sorry. I'm really sorry about this.", 'Hold still.', 'Mine now!', 'Too slow.'],
});

const PRI = Object.freeze({ pri: 1 });

export function talk(P, moment, pri = 0) {
  if (!P || P.me || P.peer) return;
  const lines = SAY[moment];
  const k = ORDER.indexOf(P.who);
  if (!lines || k < 0) return;
  call(P.name, lines[k], pri ? PRI : undefined);
}

export function say(text, pri = 0) {
  call('Director', text, pri ? PRI : undefined);
}

// The grudges: a name to a whole or half number 0..9, kept in the stored settings.
export const memory = {};
function loadMemory() {
  const m = store.get('rivals', {});
  for (const k of Object.keys(memory)) delete memory[k];
  if (!m || typeof m !== 'object') return;
  for (const r of ROLL) {
    const v = m[r.name];
    if (typeof v === 'number' && Number.isFinite(v)) memory[r.name] = clamp(v, 0, 9);
  }
}

export function remember(name, k) {
  if (typeof name !== 'string' || !Number.isFinite(k)) return;
  loadMemory();
  memory[name] = clamp((memory[name] || 0) + k, 0, 9);
  store.set('rivals', { ...memory });
}

// The roll indices of a match's rivals, in random order.
export function draw(count) {
  const n = clamp(Math.floor(Number(count) || 0), 0, ROLL.length);
  const all = ROLL.map((_, i) => i);
  for (let i = all.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    const t = all[i]; all[i] = all[j]; all[j] = t;
  }
  return all.slice(0, n);
}

// The rivals' records for those roll indices, after the humans.
export function cast(rolls, humans) {
  loadMemory();
  const list = [];
  const h = Math.max(0, Math.floor(Number(humans) || 0));
  for (let k = 0; k < rolls.length; k++) {
    const r = ROLL[rolls[k]];
    if (!r) continue;
    const w = WAY[r.who];
    const i = h + list.length;
    list.push({
      i, side: 99 + i, name: r.name, who: r.who, skill: w.skill, jumpy: w.jumpy, beg: w.beg,
      hate: clamp((memory[r.name] || 0) / 9, 0, 1), nerve: 0.15 + random() * 0.35,
    });
  }
  return list;
}

export function target() { return undefined; }

const _e = { x: 0, y: 0, z: 0 };
const _dir = { x: 0, y: 0, z: 0 };
// An empty jet flies on level and turns for the eye once it strays past half the radius.
export function drive(p, dt) {
  if (p.pilot || !p.alive || p.gs) return undefined;
  eye(p.pos, _e);
  let dx = _e.x - p.pos.x, dz = _e.z - p.pos.z;
  const d = Math.sqrt(dx * dx + dz * dz);
  if (d > 0.5 * L.zone.r && d > 1) { dx /= d; dz /= d; } else { dx = p.f.x; dz = p.f.z; }
  _dir.x = dx;
  _dir.y = clamp((600 - agl(p.pos)) / 2000, -0.15, 0.3);
  _dir.z = dz;
  p.steer(dt, _dir, 0.3, false, false, 1);
  return true;
}

export function think() {}
export function beg(P) { return !!P && P.beg >= 0.5; }
