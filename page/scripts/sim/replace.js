// A plane put where the one of its id flew.
import { S } from '../core/state.js';

function free(p) {
  try { p.dispose(); } catch (err) { console.error(err); }
}

// Puts p where the plane with its id stood in the list (or at the end): the old one and
// any other plane of that id are disposed, and nothing stays aimed at them, so an id is
// never flown twice.
export function replacePlane(p) {
  const list = S.planes;
  let at = -1;
  for (let i = list.length - 1; i >= 0; i--) {
    const q = list[i];
    if (q === p || q.id !== p.id) continue;
    if (q && typeof q.dispose === 'function') free(q);
    if (S.target === q) S.target = null;
    if (S.mine === q) S.mine = null;
    if (S.focus === q) S.focus = null;
    if (at >= 0) list.splice(at, 1);
    at = i;
  }
  if (at >= 0) list[at] = p;
  else list.push(p);
  return p;
}
