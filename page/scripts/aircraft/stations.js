// Short ways to write hardpoints. Every station gets its own at and fits lists,
// so no two stations share a list that something could change.

// Two stations: "s" n on the right at [x, y, z], then "s" n+1 mirrored on the
// left. The options are laid over both; a named piece ending in R becomes L on
// the left.
export function pairAt(n, at, fits, o = {}) {
  const [x, y, z] = at;
  const right = { id: 's' + n, at: [x, y, z], wing: 'R', fits: [...fits], ...o };
  const left = { id: 's' + (n + 1), at: [-x, y, z], wing: 'L', fits: [...fits], ...o };
  if (typeof o.on === 'string') left.on = o.on.replace(/R$/, 'L');
  return [right, left];
}

// One station; its wing follows from x (the fuselage within 0.9 m of the centre line).
export function oneAt(id, at, fits, o = {}) {
  const x = at[0];
  const wing = Math.abs(x) < 0.9 ? 'C' : x > 0 ? 'R' : 'L';
  return { id, at: [...at], wing, fits: [...fits], ...o };
}

export const gunAt = at => oneAt('gun', at, ['gun'], { wing: 'C' });
export const decoyAt = at => oneAt('decoy', at, ['decoy'], { wing: 'C' });
