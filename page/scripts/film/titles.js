// The film's words on a layer of their own above the game: the main title, the place,
// the radio subtitles, the help line and the credits. For now nothing is drawn: the
// layer stays unmade and `draw` only notes what it was asked to show.
export const drawn = { n: 0, t: 0, help: '', helpA: 0, call: null, shown: false };

// The titles layer, made on first use (none yet).
export function layer() { return null; }

// One frame of titles for `film` at screen time t; o: help, helpA, call {who, text, a}.
export function draw(film, t, o) {
  drawn.n++;
  drawn.t = typeof t === 'number' && Number.isFinite(t) ? t : 0;
  drawn.help = o && typeof o.help === 'string' ? o.help : '';
  drawn.helpA = o && typeof o.helpA === 'number' && Number.isFinite(o.helpA) ? o.helpA : 0;
  drawn.call = o && o.call ? o.call : null;
  drawn.shown = true;
}

export function hide() { drawn.shown = false; drawn.call = null; }
