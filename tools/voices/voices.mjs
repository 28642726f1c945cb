// Who sounds like what: an espeak-ng dialect and variant, pitch (0..99) and speed
// (words a minute) per speaker, each pair of speakers apart in at least one of them.
export const VOICES = Object.freeze({
  'Overlord':      { voice: 'en-us+m3',          pitch: 36, speed: 158 },
  'Skarvel One':   { voice: 'en-us+m1',          pitch: 50, speed: 172 },
  'Skarvel Two':   { voice: 'en-gb+m2',          pitch: 56, speed: 176 },
  'Skarvel Three': { voice: 'en-gb-scotland+m4', pitch: 46, speed: 170 },
  'Tower':         { voice: 'en-gb-x-rp+m5',     pitch: 42, speed: 156 },
  'Crew chief':    { voice: 'en-gb-x-gbclan+m7', pitch: 34, speed: 166 },
  'Mate':          { voice: 'en-us+m6',          pitch: 52, speed: 170 },
  'Atlas':         { voice: 'en-029+m2',         pitch: 40, speed: 150 },
  'Bishop':        { voice: 'en-gb-x-gbcwmd+m3', pitch: 30, speed: 150 },
  'Angel Six':     { voice: 'en-us+f2',          pitch: 60, speed: 170 },
  'Director':      { voice: 'en-gb-x-rp+f1',     pitch: 55, speed: 150 },
  'Coward':        { voice: 'en-us+m4',          pitch: 70, speed: 190 },
  'Hothead':       { voice: 'en-gb-scotland+m1', pitch: 48, speed: 196 },
  'Ice':           { voice: 'en-us+f4',          pitch: 44, speed: 144 },
  'Joker':         { voice: 'en-029+m6',         pitch: 62, speed: 182 },
  'Old Man':       { voice: 'en-gb+m8',          pitch: 24, speed: 136 },
  'Control':       { voice: 'en-us+m7',          pitch: 40, speed: 162 },
});
// Anyone else (a callsign the modules name) speaks with this.
export const PLAIN = Object.freeze({ voice: 'en-us+m2', pitch: 50, speed: 165 });

export const SR = 16000;     // the packs' sample rate
export const LEAD = 0.3;     // silence before the first phrase, s
export const GAP = 0.3;      // between phrases, s (at least 0.25)
export const ONSET = 0.12;   // the loudness the page's loader looks for
