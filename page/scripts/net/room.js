// Squad presence link. Until the link is built this module keeps the shared `net`
// record and answers as if there were never a room service: no squad, no events.
export const net = {
  ready: false, state: 'wait', on: false, host: false, id: null, code: '', name: 'Pilot',
  skin: 'grey', phase: 'lobby', peers: [], app: false,
};

export function long() { return net.app ? 6 : 4; }

export function clean(s, n = 14) {
  const t = String(s ?? '').replace(/[^\p{L}\p{N} _.\-]/gu, '').trim().slice(0, n);
  return t || 'Pilot';
}

export function initNet() {}
export function squads() { return []; }
export function join() { return Promise.resolve(false); }
export function create() { return Promise.resolve(false); }
export function leave() {}
// Events are sent in a squad only; outside one they are dropped.
export function ev() {}
export function pilots() { return []; }
export function hostPeer() { return null; }
export function tick() {}
export function voice() {}
export function away() {}
