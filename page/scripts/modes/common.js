// Shared mission blocks: enemy groups, being shot down, closing a mission.
// Stand-in until the missions are built: counts answer from the world as it is,
// and nothing is sent, ended or closed.
import { S, net } from '../core/state.js';

export function humans() { return net.on ? Math.max(1, net.peers.length) : 1; }
export function needy() { return false; }
export function foesAlive() {
  let n = 0;
  for (const p of S.planes) if (p.foe && p.alive && !p.gone) n++;
  return n;
}
export function fallen() {}
export function squad() { return []; }
export function wingmenBack() {}
export function finish() {}
export function closing() { return false; }
export function etaHome() { return 55; }
